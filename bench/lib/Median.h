// The median of a benchmark's timings: the upper middle value of an even
// count; 0 for none.
#pragma once

#include <algorithm>
#include <vector>

namespace kx::bench {

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace kx::bench
