// The host's code updater base (CodeUpdater.h).
#include "ornithhostcore/CodeUpdater.h"

#include "hostdesign/DocumentModules.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

// Queues text edits against one source file and applies them in a single commit. Offsets count
// bytes of the UTF-8 source, so callers take positions from SourceBytes; the section numbers are
// ignored. CommitUpdates reads the buffer Editor() gives, or else the file on disk, runs the whole
// queue over those bytes and writes the result back to where it read them.
TCodeUpdater::TCodeUpdater(QString FileName) : FFileName(std::move(FileName)) {}
TCodeUpdater::~TCodeUpdater() = default;

IPtr<TEditBuffer> TCodeUpdater::FindEditor(const QString& FileName)
{
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == FileName) return b;
    if (const IPtr<TDocumentModule> m = kx::findModule(FileName); m && !m->Shown()) return m->Buffer();
    return {};
}

QByteArray TCodeUpdater::SourceBytes() const
{
    if (const IPtr<TEditBuffer> b = Editor()) return b->Utf8();
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool TCodeUpdater::GetReadOnly() const
{
    const IPtr<TEditBuffer> b = Editor();
    return b && b->GetIsReadOnly();
}

void TCodeUpdater::AddBySection(int, qsizetype Offset, const QString& Text, int) { FEdits.append({Offset, 0, Text}); }

void TCodeUpdater::DeleteBySection(int, qsizetype Start, qsizetype End)
{
    // End is exclusive: Start 10 and End 14 delete 4 bytes.
    FEdits.append({Start, End - Start, QString()});
}

void TCodeUpdater::CommitUpdates(int)
{
    // Empties the queue before anything can throw, so edits of a failed commit are not applied
    // again by the next one.
    const QList<Edit> edits = std::exchange(FEdits, {});
    if (edits.isEmpty()) return;
    const IPtr<TEditBuffer> editor = Editor();
    QByteArray bytes;
    if (editor) {
        if (editor->GetIsReadOnly()) throw Exception(QStringLiteral("%1 is read-only").arg(FFileName));
        bytes = editor->Utf8();
    } else {
        QFile f(FFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1: %2").arg(FFileName, f.errorString()));
        bytes = f.readAll();
    }
    TPasEditQueue queue;
    for (const Edit& e : edits) {
        // An insertion outside the source goes to its end: offset 150 in 100 bytes becomes 100.
        // Deletions are not moved.
        if (e.Count == 0 && (e.Offset < 0 || e.Offset > bytes.size())) queue.Insert(bytes.size(), e.Text);
        else queue.Replace(e.Offset, e.Count, e.Text);
    }
    QString error;
    if (!queue.Apply(bytes, &error))
        throw Exception(QStringLiteral("The source of %1 was not changed: %2").arg(FFileName, error));
    if (editor) {
        const QString before = editor->Text();
        editor->SetText(QString::fromUtf8(bytes));
        const IPtr<TDocumentModule> module = kx::findModule(FFileName);
        if (!module || module->Buffer() != editor) return;
        // A module that is not shown is saved at once; if that fails, its buffer gets the old text
        // back and the caller the exception.
        if (!module->Shown()) {
            try {
                module->Save(false, true);
            } catch (const Exception&) {
                editor->SetText(before);
                throw;
            }
        }
        module->ModuleModified();
        return;
    }
    // QSaveFile replaces the target only in commit(), so a failed write leaves the old source
    // whole.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(FFileName, f.errorString()));
}
