// Room for the designer's document nodes, taken from blocks of many.
//
// A page makes a node for every element, close tag, attribute and
// formatting marker, some hundred thousand for a large one, and drops them
// all together when its tree goes.  One heap allocation each made the heap
// sort and merge them again and again; here a thread takes room from its
// own block in order, and a block goes back to the heap once every node in
// it has gone (from any thread: trees are freed on a thread of their own).
// A freed node's room is not handed out again before its whole block
// empties, so a node that lives on keeps its block (a block holds a few
// hundred nodes).
#pragma once

#include "webpagedesigner/Export.h"

#include <cstddef>
#include <new>

namespace kx::designer {

// Room for Size bytes (at most kMaxNodeBytes), aligned to kNodeAlign: nodes
// hold pointers and integers, nothing wider.
WEBPAGEDESIGNER_EXPORT void* takeNodeRoom(std::size_t Size);
// Gives back room from takeNodeRoom, on any thread.
WEBPAGEDESIGNER_EXPORT void giveNodeRoom(void* Room, std::size_t Size) noexcept;

inline constexpr std::size_t kMaxNodeBytes = 1024;
inline constexpr std::size_t kNodeAlign = 8;

// For tests: blocks taken from the heap and not yet given back, over all
// threads.
WEBPAGEDESIGNER_EXPORT long nodeBlocksHeld();

// A class whose objects live in node blocks derives from this.
struct InNodeBlocks {
    static void* operator new(std::size_t Size) { return takeNodeRoom(Size); }
    static void* operator new(std::size_t Size, std::align_val_t) = delete;
    static void operator delete(void* Room, std::size_t Size) noexcept { giveNodeRoom(Room, Size); }
};

} // namespace kx::designer
