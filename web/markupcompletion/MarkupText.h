// Name comparison of the markup model: without regard to the case of ASCII
// letters, which compare as capitals (so "_" sorts after every letter).
#pragma once

#include <QStringView>

#include <algorithm>

namespace kx::markup {

inline char16_t upperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

inline int compareText(QStringView A, QStringView B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = upperAscii(A[i].unicode()), b = upperAscii(B[i].unicode());
        if (a != b) return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Whether Name begins with Prefix, without case.
inline bool startsWithText(QStringView Name, QStringView Prefix)
{
    return Name.size() >= Prefix.size() && compareText(Name.left(Prefix.size()), Prefix) == 0;
}

// The size of an inclusive window [Start, End], never more than Length.
inline int windowCount(int Start, int End, qsizetype Length)
{
    return int(std::min<qsizetype>(std::max(0, End - Start + 1), Length));
}

} // namespace kx::markup
