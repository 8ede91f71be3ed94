// Gumbo's allocator for one parse of the browser control's parser (one
// translation unit uses it).
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kx::web::parser {

// Gumbo's blocks for one parse: small ones carved from chunks taken from
// the heap, a freed one kept on the list of its size for the next request
// of that size; large ones from the heap each, linked into a list.  The
// parse frees everything at its end in one pass, without gumbo's own
// (recursive) tree destruction, and nothing outlives it.  Gumbo's structs
// hold pointers, sizes and enums, nothing aligned beyond 8 bytes, so a
// block is 8-aligned with its size class in the one word before it.
// Chunks and large blocks come zeroed: gumbo reads a few bytes of its
// blocks before it writes them (on a table, for one), and the tree must not
// depend on what the heap held before; a block used again holds what gumbo
// wrote into it in this parse.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena()
    {
        for (Large* b = large_.next; b != &large_;) {
            Large* n = b->next;
            std::free(b);
            b = n;
        }
        for (void* c : chunks_) std::free(c);
    }

    void* allocate(std::size_t size)
    {
        if (size > kSmallMost) return allocateLarge(size);
        // An empty block takes one word too, so that a freed one holds its link.
        const std::size_t cls = size ? (size + kAlign - 1) / kAlign : 1;
        if (void* p = free_[cls]) {
            free_[cls] = *static_cast<void**>(p);
            return p;
        }
        const std::size_t need = kHeader + cls * kAlign;
        if (std::size_t(end_ - next_) < need) {
            auto* chunk = static_cast<char*>(std::calloc(1, kChunk));
            if (!chunk) std::abort();
            chunks_.push_back(chunk);
            next_ = chunk;
            end_ = chunk + kChunk;
        }
        char* block = next_;
        next_ += need;
        reinterpret_cast<std::size_t*>(block)[0] = cls;
        return block + kHeader;
    }

    void release(void* p)
    {
        if (!p) return;
        const std::size_t cls = static_cast<std::size_t*>(p)[-1];
        if (cls == kLargeClass) {
            Large* b = reinterpret_cast<Large*>(static_cast<char*>(p) - sizeof(Large));
            b->prev->next = b->next;
            b->next->prev = b->prev;
            std::free(b);
            return;
        }
        *static_cast<void**>(p) = free_[cls];
        free_[cls] = p;
    }

private:
    static constexpr std::size_t kAlign = 8;
    static constexpr std::size_t kHeader = 8; // the size class
    static constexpr std::size_t kSmallMost = 512;
    static constexpr std::size_t kChunk = std::size_t(64) << 10;
    static constexpr std::size_t kLargeClass = ~std::size_t(0);
    static_assert(alignof(GumboNode) <= kAlign && alignof(GumboAttribute) <= kAlign
                  && alignof(std::max_align_t) >= kAlign);

    // A large block's header: its links, then its class word.
    struct Large {
        Large* prev;
        Large* next;
        std::size_t cls;
    };
    static_assert(sizeof(Large) % kAlign == 0);

    void* allocateLarge(std::size_t size)
    {
        auto* b = static_cast<Large*>(std::malloc(sizeof(Large) + size));
        if (!b) std::abort();
        b->cls = kLargeClass;
        b->next = large_.next;
        b->prev = &large_;
        large_.next->prev = b;
        large_.next = b;
        return std::memset(b + 1, 0, size);
    }

    Large large_{&large_, &large_, 0};
    void* free_[kSmallMost / kAlign + 1] = {};
    std::vector<void*> chunks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

inline void* arenaAlloc(void* user, size_t size) { return static_cast<Arena*>(user)->allocate(size); }

inline void arenaFree(void* user, void* p) { static_cast<Arena*>(user)->release(p); }

} // namespace kx::web::parser
