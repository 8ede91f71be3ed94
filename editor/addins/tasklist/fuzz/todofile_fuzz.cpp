// Fuzz harness of the project to-do file: any bytes as a ".todo" file.
// The tokenizer moves forward inside the text and ends, in both modes, and
// every comment token lies inside the text; then the file's updater reads
// the items, and the first item's rewrite changes no byte outside its
// comment and parses back to the values set (an option's value may be
// followed by stray words that stood before the colon).
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUpdaters.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void tffScan(const QByteArray& Bytes, bool CommentMode)
{
    TToDoFileScanner s;
    s.StartScannerString(Bytes);
    int last = 0;
    for (int steps = 0; s.TokenKind() != TToDoFileScanner::tkEnd; CommentMode ? s.NextTokenComment() : s.NextToken()) {
        const int pos = s.GetTokenPos();
        if (pos <= last || s.GetTokenLength() <= 0 || pos + s.GetTokenLength() > Bytes.size() + 1) std::abort();
        // The start reads its token in comment mode (the first may be a comment).
        if (s.TokenKind() == TToDoFileScanner::tkComment && !CommentMode && steps > 0) std::abort();
        if (s.SymbolCol() < 1 || s.SymbolCol() > pos) std::abort();
        last = pos;
        if (++steps > Bytes.size() + 1) std::abort();
    }
    if (s.GetTokenPos() != Bytes.size() + 1) std::abort();
}

QByteArray tffRead(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    tffScan(bytes, false);
    tffScan(bytes, true);

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fuzz.todo"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
    }
    IPtr<TSourceToDoManager> m(new TSourceToDoManager(path, {}, false));
    m->SetUpdater(IPtr<IToDoUpdater>(new TToDoFileUpdater(path)));
    m->Parse();
    if (m->GetItemCount() == 0) return 0;
    auto* item = static_cast<TSourceToDoItem*>(m->GetItem(0).get());
    const int start = item->Comment().StartPos, end = item->Comment().EndPos;
    if (start < 1 || end > bytes.size() + 1 || bytes.mid(start - 1, end - start) != item->Comment().Text) std::abort();
    const int priority = item->GetPriority() == 3 ? 1 : 3;
    // A line comment's text ends with its line break, which the new text keeps.
    const QString oldText = item->GetText();
    const QString text = QStringLiteral(" new")
                         + (oldText.endsWith(QStringLiteral("\r\n")) ? QStringLiteral("\r\n")
                            : oldText.endsWith(u'\n')                ? QStringLiteral("\n")
                                                                     : QString());
    if (!item->ApplyChanges({.Text = text,
                             .Owner = QStringLiteral("Ann"),
                             .Category = QStringLiteral("UI"),
                             .Priority = priority,
                             .Checked = !item->GetChecked()}))
        std::abort();
    const QByteArray after = tffRead(path);
    if (!after.startsWith(bytes.left(start - 1)) || !after.endsWith(bytes.mid(end - 1))) std::abort();
    const bool checked = !item->GetChecked();
    m->Parse();
    for (int i = 0; i < m->GetItemCount(); ++i) {
        const IPtr<INTAToDoItem> again = m->GetItem(i);
        if (again->GetData() != start) continue;
        // Words that stood before the colon outside any option now follow an
        // option and belong to it: an option starts with its value.
        if (again->GetText() != text || !again->GetOwner().startsWith(QStringLiteral("Ann"))
            || !again->GetCategory().startsWith(QStringLiteral("UI")) || again->GetPriority() != priority
            || again->GetChecked() != checked)
            std::abort();
        return 0;
    }
    std::abort(); // the rewritten item is gone
}
