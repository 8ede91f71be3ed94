// Room for the document nodes from blocks: a block goes back to the heap
// once every node in it has gone and its thread has moved on, whichever
// thread gives the last node back, and not before.
#include "NodeBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

using kx::designer::giveNodeRoom;
using kx::designer::nodeBlocksHeld;
using kx::designer::takeNodeRoom;

constexpr std::size_t kNode = 200;

// Rooms enough for several blocks, each written over (the room is the
// caller's to use whole).
std::vector<void*> takeRooms(int Count)
{
    std::vector<void*> rooms;
    for (int i = 0; i < Count; ++i) {
        void* r = takeNodeRoom(kNode);
        std::fill_n(static_cast<unsigned char*>(r), kNode, static_cast<unsigned char>(i));
        rooms.push_back(r);
    }
    return rooms;
}

TEST(NodeBlocks, ABlockGoesBackOnlyWhenEmptyAndRetiredFromAnyThread)
{
    const long before = nodeBlocksHeld();
    std::vector<void*> rooms;
    // Taken on a thread of its own, which ends: its last block retires with
    // it, and every block is then held by its rooms alone.
    std::thread([&] { rooms = takeRooms(2000); }).join();
    const long held = nodeBlocksHeld() - before;
    EXPECT_GE(held, 5);
    // Rooms are apart and keep what was written into them.
    for (int i = 0; i < int(rooms.size()); ++i)
        ASSERT_EQ(static_cast<unsigned char*>(rooms[i])[kNode - 1], static_cast<unsigned char>(i));
    // One room left in the first block keeps that block; the rest go back
    // in any order, on two threads at once.
    void* kept = rooms.front();
    rooms.erase(rooms.begin());
    std::shuffle(rooms.begin(), rooms.end(), std::mt19937(7));
    const auto half = rooms.begin() + rooms.size() / 2;
    std::thread other([&] {
        for (auto it = rooms.begin(); it != half; ++it) giveNodeRoom(*it, kNode);
    });
    for (auto it = half; it != rooms.end(); ++it) giveNodeRoom(*it, kNode);
    other.join();
    EXPECT_EQ(nodeBlocksHeld() - before, 1);
    giveNodeRoom(kept, kNode);
    EXPECT_EQ(nodeBlocksHeld(), before);
}

TEST(NodeBlocks, TheBlockAThreadTakesFromStaysUntilItMovesOn)
{
    std::thread([] {
        const long before = nodeBlocksHeld();
        void* a = takeNodeRoom(kNode);
        const long current = nodeBlocksHeld();
        giveNodeRoom(a, kNode);
        // Empty but still the one rooms come from: not given back yet.
        EXPECT_EQ(nodeBlocksHeld(), current);
        void* b = takeNodeRoom(kNode);
        EXPECT_EQ(nodeBlocksHeld(), current);
        // Fill it: the next block retires this one, whose last room goes
        // with it.
        std::vector<void*> more = takeRooms(1000);
        giveNodeRoom(b, kNode);
        for (void* r : more) giveNodeRoom(r, kNode);
        EXPECT_LE(nodeBlocksHeld(), before + 1);
        EXPECT_THROW(takeNodeRoom(kx::designer::kMaxNodeBytes + 1), std::bad_alloc);
    }).join();
}

} // namespace
