// Fuzz harness of the Pascal tokenizer: any bytes (read as UTF-8 and, the
// first byte odd, as Latin-1) scan to the end.  Every token lies inside the
// text after the one before, what lies between tokens is white space, and
// each token's line and column agree with the line breaks before it.  Read
// as UTF-8, the bytes also go through the byte comment walker, which must
// find the tokenizer's comments with the same texts.
#include "ornithhostcore/PascalScanner.h"
#include "ornithhostcore/Scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sfzIsBreakAt(const QString& T, qsizetype I)
{
    const char16_t u = T.at(I).unicode();
    return u == '\n' || (u == '\r' && (I + 1 >= T.size() || T.at(I + 1).unicode() != '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString text = Size > 0 && (Data[0] & 1) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    TPascalScanner s(text, true);
    TPascalCommentWalker walker;
    const bool utf8 = !(Size > 0 && (Data[0] & 1));
    if (utf8) walker.StartScannerString(bytes);
    qsizetype at = 0; // the end of the token before
    int line = 1;
    qsizetype lineStart = 0;
    for (;;) {
        const TPascalToken t = s.Next();
        if (t.Position < at || t.Position > text.size()) std::abort();
        for (qsizetype i = at; i < t.Position; ++i) {
            const char16_t u = text.at(i).unicode();
            const bool escape = t.Escaped && i == t.Position - 1 && u == '&';
            if (u > ' ' && u != 0xFEFF && u != 0xA0 && !escape) std::abort();
            if (sfzIsBreakAt(text, i)) {
                ++line;
                lineStart = i + 1;
            }
        }
        if (t.Line != line || t.Column != t.Position - lineStart) std::abort();
        if (utf8 && (t.Kind == ptkEnd || t.Kind == ptkComment)) {
            walker.NextToken();
            if (walker.TokenKind()
                != (t.Kind == ptkEnd ? TPascalCommentWalker::tkEnd : TPascalCommentWalker::tkComment))
                std::abort();
            if (t.Kind == ptkComment && QString::fromUtf8(walker.GetTokenIdent()) != s.TokenText(t)) std::abort();
        }
        if (t.Kind == ptkEnd) break;
        if (t.Length <= 0 || t.Position + t.Length > text.size()) std::abort();
        if (t.Escaped && (t.Position < 1 || text.at(t.Position - 1) != u'&')) std::abort();
        for (qsizetype i = t.Position; i < t.Position + t.Length; ++i) {
            if (sfzIsBreakAt(text, i)) {
                ++line;
                lineStart = i + 1;
            }
        }
        at = t.Position + t.Length;
        if (s.IsKeyword(t, u"begin") && s.TokenText(t).compare(u"begin", Qt::CaseInsensitive) != 0) std::abort();
    }
    return 0;
}
