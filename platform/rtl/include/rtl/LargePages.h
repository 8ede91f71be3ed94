// Large pages for large buffers.  Touching each fresh small page of a
// buffer of several megabytes for the first time costs more than writing
// into it; where the system gives large pages on request, a buffer asks for
// them before anything is written (a page touched already stays small).
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kx {

// The whole large pages inside [Data, Data + Size).  Only advice: the
// contents are the same whether the system takes it or not.
inline void AdviseLargePages(const void* Data, std::size_t Size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(Data);
    const std::uintptr_t begin = (from + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (from + Size) & ~(kLarge - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)Data;
    (void)Size;
#endif
}

} // namespace kx
