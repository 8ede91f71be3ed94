// Any text through both code writers' literal escaping and comment
// neutralisers.  The first byte chooses how the rest becomes text (UTF-8,
// or raw UTF-16 code units, lone surrogates included).  Checked:
// - the Pascal literal, read back by the host's Pascal scanner, is a run of
//   adjoining string tokens (quoted parts and "#" codes) that spells the
//   text and nothing follows it;
// - the C++ literal decodes to the text and holds no bare quote or line break;
// - a Pascal comment text holds no brace or line break, and "{ text }" scans
//   as one comment;
// - a C++ comment text holds no "*/" or line break and does not end in a
//   backslash that would join the next line to a "//" comment.
#include "ornithhostcore/PascalScanner.h"
#include "webserviceeditors/WSDLCppWriter.h"
#include "webserviceeditors/WSDLPasWriter.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

// The characters a run of Pascal string tokens spells.
QString decodePascal(const QString& literal)
{
    TPascalScanner scanner(literal);
    QString text;
    qsizetype expected = 0;
    for (const TPascalToken* t = &scanner.Next(); t->Kind != ptkEnd; t = &scanner.Next()) {
        check(t->Kind == ptkString && !t->Unterminated && t->Position == expected);
        expected = t->Position + t->Length;
        const QStringView token = scanner.TokenText(*t);
        if (token.startsWith(u'#')) {
            bool ok = false;
            const uint code = token.mid(1).toUInt(&ok);
            check(ok && code <= 0xFFFF);
            text += QChar(char16_t(code));
        } else {
            check(token.size() >= 2 && token.front() == u'\'' && token.back() == u'\'');
            text += token.mid(1, token.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
        }
    }
    check(expected == literal.size());
    return text;
}

QString decodeCpp(const QString& inner)
{
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        check(c != u'"' && c != u'\r' && c != u'\n');
        if (c != u'\\') {
            text += c;
            continue;
        }
        check(i + 1 < inner.size());
        const QChar e = inner[++i];
        switch (e.unicode()) {
        case u'\\': text += u'\\'; break;
        case u'"': text += u'"'; break;
        case u'r': text += u'\r'; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        default: {
            check(i + 2 < inner.size());
            bool ok = false;
            const uint code = inner.mid(i, 3).toUInt(&ok, 8);
            check(ok);
            text += QChar(char16_t(code));
            i += 2;
        }
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = static_cast<qsizetype>(size - 1);
    const QString text =
        data[0] & 1 ? QString(reinterpret_cast<const QChar*>(rest), n / 2) : QString::fromUtf8(rest, n);

    TWSDLPasWriter pas;
    check(decodePascal(u'\'' + pas.Escape(text) + u'\'') == text);
    const QString pasComment = pas.CommentSafe(text);
    for (QChar c : pasComment) check(c != u'{' && c != u'}' && c != u'\r' && c != u'\n');
    TPascalScanner comment(QStringLiteral("{ ") + pasComment + QStringLiteral(" }"), true);
    const TPascalToken& token = comment.Next();
    check(token.Kind == ptkComment && !token.Unterminated && token.Length == pasComment.size() + 4);
    check(comment.Next().Kind == ptkEnd);

    TWSDLCppWriter cpp;
    check(decodeCpp(cpp.Escape(text)) == text);
    const QString cppComment = cpp.CommentSafe(text);
    check(!cppComment.contains(QLatin1String("*/")) && !cppComment.contains(u'\r') && !cppComment.contains(u'\n'));
    qsizetype end = cppComment.size();
    while (end > 0 && cppComment[end - 1].isSpace()) --end;
    check(end == 0 || cppComment[end - 1] != u'\\');
    return 0;
}
