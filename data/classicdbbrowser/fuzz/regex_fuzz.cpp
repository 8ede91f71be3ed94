// Fuzz harness of the classic explorer's regular expressions: the first
// byte picks the options (bit 0 case-insensitive, bit 1 a word class of
// letters), the second the pattern's length; then the pattern, then the
// text.  It compiles and matches; every sub-match lies inside the text, and
// a match nests no deeper than the matcher's bound (a deeper one raises
// EREError).
#include "classicdbbrowser/RegExp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int options = data[0];
    const std::size_t patternLen = std::min<std::size_t>(data[1], size - 2);
    const QByteArray pattern(reinterpret_cast<const char*>(data + 2), qsizetype(patternLen));
    const QByteArray text(reinterpret_cast<const char*>(data + 2 + patternLen), qsizetype(size - 2 - patternLen));
    try {
        RegExp::TRegularExpression re(pattern, (options & 1) ? RegExp::reCaseInsensitive : 0);
        if (options & 2) {
            RegExp::TCharSet letters;
            for (int c = 'A'; c <= 'Z'; ++c) letters.set(std::size_t(c)).set(std::size_t(c + 32));
            re.SetWordChars(letters);
        }
        if (!re.Match(text)) return 0;
        const qsizetype end = text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0');
        for (int i = 0; i < re.MatchCount(); ++i) {
            const int pos = re.GetMatchPos(i);
            const int len = re.GetMatchLen(i);
            if (pos < 0) {
                if (len != 0) std::abort();
                continue;
            }
            if (len < 0 || pos + len > end) std::abort();
        }
        if (re.GetMatchPos(0) < 0) std::abort();
    } catch (const RegExp::EREError&) {
    }
    return 0;
}
