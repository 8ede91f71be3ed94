#include "NodeBlocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_NODE_BLOCKS_POISON 1
#endif
#endif
#if !defined(KX_NODE_BLOCKS_POISON) && defined(__SANITIZE_ADDRESS__)
#define KX_NODE_BLOCKS_POISON 1
#endif
#ifdef KX_NODE_BLOCKS_POISON
#include <sanitizer/asan_interface.h>
#define KX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KX_POISON(p, n) ((void)(p), (void)(n))
#define KX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kx::designer {

namespace {

// A block's head.  Live counts the nodes in it that are still there, but
// only once the block is retired (no longer the one its thread takes room
// from): until then it counts down the nodes given back, and retiring adds
// the number taken.  So it reaches zero exactly once, on the last of the
// two events, and whoever brings it there gives the block back.
struct alignas(16) Block {
    std::atomic<long> Live{0};
};

// Below the heap's threshold for mapping memory of its own, so that a
// block given back is merged into the heap and met again warm.
constexpr std::size_t kBlockBytes = 64 * 1024 - 64;
constexpr std::size_t kAlign = kNodeAlign;
// Each node's room is preceded by its block's address.
constexpr std::size_t kHeadBytes = sizeof(void*);
static_assert(kHeadBytes % kAlign == 0 && sizeof(Block) % kAlign == 0);

std::atomic<long> gBlocksHeld{0};

constexpr std::size_t roundUp(std::size_t N) { return (N + kAlign - 1) & ~(kAlign - 1); }

void release(Block* B) noexcept
{
    KX_UNPOISON(B, kBlockBytes);
    B->~Block();
    std::free(B);
    gBlocksHeld.fetch_sub(1, std::memory_order_relaxed);
}

struct Current {
    Block* block = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    long taken = 0;

    void retire() noexcept
    {
        if (!block) return;
        Block* b = block;
        const long n = taken;
        block = nullptr;
        next = end = nullptr;
        taken = 0;
        if (b->Live.fetch_add(n, std::memory_order_acq_rel) + n == 0) release(b);
    }
    void fresh()
    {
        retire();
        void* raw = std::malloc(kBlockBytes);
        if (!raw) throw std::bad_alloc();
        gBlocksHeld.fetch_add(1, std::memory_order_relaxed);
        block = new (raw) Block;
        next = static_cast<char*>(raw) + sizeof(Block);
        end = static_cast<char*>(raw) + kBlockBytes;
        KX_POISON(next, std::size_t(end - next));
    }
    ~Current() { retire(); }
};

thread_local Current tCurrent;

} // namespace

void* takeNodeRoom(std::size_t Size)
{
    if (Size > kMaxNodeBytes) throw std::bad_alloc();
    const std::size_t need = kHeadBytes + roundUp(Size);
    Current& c = tCurrent;
    if (!c.block || std::size_t(c.end - c.next) < need) c.fresh();
    char* slot = c.next;
    c.next += need;
    ++c.taken;
    KX_UNPOISON(slot, need);
    *reinterpret_cast<Block**>(slot) = c.block;
    return slot + kHeadBytes;
}

void giveNodeRoom(void* Room, std::size_t Size) noexcept
{
    if (!Room) return;
    char* slot = static_cast<char*>(Room) - kHeadBytes;
    Block* b = *reinterpret_cast<Block**>(slot);
    KX_POISON(slot, kHeadBytes + roundUp(Size));
    if (b->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) release(b);
}

long nodeBlocksHeld() { return gBlocksHeld.load(std::memory_order_relaxed); }

} // namespace kx::designer
