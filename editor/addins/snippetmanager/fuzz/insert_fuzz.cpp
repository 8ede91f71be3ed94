// libFuzzer harness of template insertion text: the first byte chooses the
// selected indent and the indent steps, the bytes up to the first 0 byte are
// the template's code (points "a" and "b" declared), the rest is the
// selected text.  The tokenizer's tokens must cover the code in order, and
// Process must give points whose every offset lies inside the text it
// built (a line of the text, a character index within that line's bytes).
#include "snippetmanager/CodeTemplatePoints.h"
#include "snippetmanager/CodeTemplates.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The byte length of each line of the text (breaks as Process counts them).
QList<qsizetype> lineLengths(const QByteArray& text)
{
    QList<qsizetype> lines{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            if (i + 1 < text.size() && (text.at(i + 1) == '\r' || text.at(i + 1) == '\n') && text.at(i + 1) != c) ++i;
            lines.append(0);
        } else {
            ++lines.last();
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int choice = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype zero = rest.indexOf('\0');
    const QByteArray code = zero < 0 ? rest : rest.left(zero);
    const QByteArray selected = zero < 0 ? QByteArray() : rest.mid(zero + 1);

    // The tokenizer's tokens follow each other over the whole code.
    const QByteArray delimiter = (choice & 0x80) ? QByteArray("%%") : QByteArray("$");
    TSyncEditTemplateParser tokens(code, delimiter);
    qsizetype covered = 0;
    while (tokens.Next()) {
        if (tokens.Start() != covered || tokens.End() <= tokens.Start()) std::abort();
        covered = tokens.End();
    }
    if (covered != code.size()) std::abort();

    IPtr<IOTACodeTemplate> t(new TCodeTemplate);
    t->SetCode(QString::fromUtf8(code));
    t->SetDelimiter(QString::fromUtf8(delimiter));
    for (const char* id : {"a", "b"}) {
        IPtr<IOTACodeTemplatePoint> p(new TCodeTemplatePoint);
        p->SetID(QString::fromLatin1(id));
        p->SetValue(QStringLiteral("v\u00e9"));
        p->SetEditable(true);
        t->AddPoint(p);
    }
    IPtr<IOTATemplateArgs> args(new TTemplateArgs);
    args->SetValue(QStringLiteral("selected"), QString::fromUtf8(selected));
    IPtr<TCodeTemplatePoints> points(new TCodeTemplatePoints);
    points->SetSelectedIndent(QString(choice & 7, QLatin1Char(' ')));
    points->Process(t, args, (choice >> 3) & 3, (choice >> 5) & 3);

    const QList<qsizetype> lines = lineLengths(points->GetUpdatedCode().toUtf8());
    for (int i = 0; i < points->GetCount(); ++i) {
        const auto p = points->GetPoints(i);
        for (int o = 0; o < p->GetCount(); ++o) {
            const TOTACharPos pos = p->GetOffset(o);
            if (pos.Line < 0 || pos.Line >= lines.size() || pos.CharIndex < 0 || pos.CharIndex > lines[pos.Line]) std::abort();
        }
    }
    return 0;
}
