// libFuzzer harness of template insertion.  The first byte chooses the
// delimiter, the selected indent and the indent steps; the second the
// caret (column from its low six bits, line from its top two) and whether
// a selection runs from the caret to the text's end.  The rest is the
// template's code (points "a" and "b" declared), a 0 byte, the selected
// text, a 0 byte and the buffer's text.
//
// The tokenizer's tokens must cover the code in order; Process must give
// points whose every offset lies inside the text it built; InsertCode into
// an edit buffer must leave every point offset inside the buffer, and one
// undo must give the original text back.
#include "snippetmanager/CodeTemp.h"
#include "snippetmanager/CodeTemplatePoints.h"
#include "snippetmanager/CodeTemplates.h"

#include "hostdesign/EditorAPI.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The byte length of each line of the text, breaks as Process counts them
// (CR, LF, and either followed by the other) or, for a buffer, as the
// editor does (CR, LF, CR LF).
QList<qsizetype> lineLengths(const QByteArray& text, bool editor = false)
{
    QList<qsizetype> lines{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            const char next = i + 1 < text.size() ? text.at(i + 1) : 0;
            if (editor ? (c == '\r' && next == '\n') : ((next == '\r' || next == '\n') && next != c)) ++i;
            lines.append(0);
        } else {
            ++lines.last();
        }
    }
    return lines;
}

// Every offset of every point on a line of `lines` (0-based lines when
// `firstLine` is 0, 1-based when 1) within that line's bytes.
void checkOffsets(const IPtr<IOTASyncEditPoints>& points, const QList<qsizetype>& lines, int firstLine)
{
    for (int i = 0; points && i < points->GetCount(); ++i) {
        const auto p = points->GetPoints(i);
        for (int o = 0; o < p->GetCount(); ++o) {
            const TOTACharPos pos = p->GetOffset(o);
            const int line = pos.Line - firstLine;
            if (line < 0 || line >= lines.size() || pos.CharIndex < 0 || pos.CharIndex > lines[line]) std::abort();
        }
    }
}

TCodeTemplateManager* service()
{
    static auto* m = [] {
        auto* s = new TCodeTemplateManager;
        s->_AddRef(); // lives as long as the process
        return s;
    }();
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int choice = data[0];
    const int place = data[1];
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QList<QByteArray> parts = rest.split('\0');
    const QByteArray code = parts.value(0);
    const QByteArray selected = parts.value(1);
    const QByteArray text = parts.size() > 2 ? rest.mid(code.size() + selected.size() + 2) : QByteArray();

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
    t->SetShortcut(QStringLiteral("fz"));
    t->SetEditorOpts(QStringLiteral("Kestrix.EditOptions.C"));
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
    checkOffsets(IPtr<IOTASyncEditPoints>(points.get()), lineLengths(points->GetUpdatedCode().toUtf8()), 0);

    // The same template into a buffer, and back out with one undo.
    TCodeTemplateManager* s = service();
    const int index = s->AddTemplate(t);
    const IPtr<TEditBuffer> buffer = kx::openEditor(QStringLiteral("/fuzz/f.c"), QString::fromUtf8(text));
    const QString original = buffer->Text();
    const IPtr<TEditView> view(buffer->View(0));
    view->SetCursorPos({(place & 63) + 1, (place >> 6) + 1});
    if (choice & 0x40) view->Select(view->GetCursorPos(), view->OffsetToEditPos(original.size()));
    s->SetUseSelectedIndent(choice & 0x20);
    const bool written = s->InsertCode(index, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())),
                                       (choice & 0x10) != 0, nullptr);
    checkOffsets(SyncEditManager().Points(view.get()), lineLengths(buffer->Utf8(), true), 1);
    SyncEditManager().End(view.get(), 1);
    if (written || buffer->Text() != original) {
        if (!buffer->Undo() || buffer->Text() != original) std::abort();
    }
    kx::closeEditor(buffer);
    s->RemoveTemplate(t);
    return 0;
}
