// Notes-file naming of form files, the walk-order sort, the switches and the
// form editor's columns.
#include "formfiletranslator/PolyxOFMCommon.h"

#include "formfiletranslator/PolyxFormType.h"

#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

// Holds the shared state and small helpers of the form translator: the creator and updater
// interfaces, the switches, the editor's column table, the mapping between form and notes
// extensions, and the sort that puts notes items in form order. The extension helpers ask the
// registered form types first and otherwise fall back to the extension in lower case. The sort
// works in place on the list it is given, so a caller that must keep its own order passes a copy.
IPtr<IPolyxTranslatorCreator> Creator;
IPtr<IPolyxTranslatorUpdater> Updater;
bool bFormAsText = true;
// While true, the creator puts the old modification time back on a form file it overwrites.
bool bKeepFormTimeStamp = true;
bool bShowAllProperties = false;
TStringList* RegisteredComponents = nullptr;

const QString SForms = QStringLiteral("Forms");

const std::array<TColInfo, PolyxColIdCount>& PolyxColInfo()
{
    static const std::array<TColInfo, PolyxColIdCount> table = [] {
        const QString sep = QString(QChar(QLatin1Char(PolyxSeparator)));
        auto col = [](const QString& caption, const QString& search, TSyncIndex sync) {
            TColInfo c;
            c.DisplayIt = true;
            c.Caption = caption;
            c.Search = search;
            c.Sync = sync;
            return c;
        };
        // Created and Modified stand before the two previous-value columns here but after them in
        // DefColIds, so a position in one list is not a position in the other.
        return std::array<TColInfo, PolyxColIdCount>{
            col(QString(), QString(), SyncNull),
            col(QStringLiteral("Id"), QStringLiteral("ID:"), SyncId),
            col(QStringLiteral("Original value"), sep + QStringLiteral("Orig:"), SyncOrigText),
            col(QStringLiteral("Status"), sep + QStringLiteral("Status:"), SyncStatus),
            col(QStringLiteral("Current value"), sep + QStringLiteral("Curr:"), SyncCurrText),
            col(QStringLiteral("Created"), sep + QStringLiteral("Created:"), SyncCreated),
            col(QStringLiteral("Modified"), sep + QStringLiteral("Modified:"), SyncModified),
            col(QStringLiteral("Previous original Value"), sep + QStringLiteral("PrevOrig:"), SyncPrevOrigText),
            col(QStringLiteral("Previous current Value"), sep + QStringLiteral("PrevCurr:"), SyncPrevCurrText),
            col(QStringLiteral("Comment"), sep + QStringLiteral("Comment:"), SyncComment),
        };
    }();
    return table;
}

const TPolyxColIds& DefColIds()
{
    static const TPolyxColIds ids{idColIndex,    idColId,       idColOrig,    idColStatus,   idColCurr,
                                  idColPrevOrig, idColPrevCurr, idColCreated, idColModified, idColComment};
    return ids;
}

QString FileExtToNoteExt(const QString& ext)
{
    // Both a missing registry and an extension that no form type claims end in the fallback.
    if (TPolyxFormTypes* types = PolyxFormTypes())
        if (const IPtr<IPolyxFormType> t = types->IndexOfExt(ext)) return t->GetNotesExt();
    return ext.toLower();
}

QString NoteExtToFileExt(const QString& notesExt)
{
    if (TPolyxFormTypes* types = PolyxFormTypes())
        if (const IPtr<IPolyxFormType> t = types->IndexOfNotesExt(notesExt)) return t->GetFormExt();
    return notesExt.toLower();
}

QString FileNameToNoteName(const QString& fileName)
{
    return ChangeFileExt(fileName, FileExtToNoteExt(ExtractFileExt(fileName)));
}

namespace {

// Throws when the item is not a form item. In the middle of a sort this leaves the list partly
// reordered.
std::int32_t orderOf(const IPtr<IPolyxNotesItems>& items, int index)
{
    const IPtr<IPolyxFormNotesItem> form = Supports<IPolyxFormNotesItem>(items->GetI(index));
    if (!form) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return form->GetOrder();
}

} // namespace

// Both bounds are inclusive, and a range of one item or none is left alone. Items with equal order
// may change places.
void QuickSortReOrder(const IPtr<IPolyxNotesItems>& items, int l, int r)
{
    // The class library's list sort: recursion on the left part, a loop on
    // the right one.
    while (l < r) {
        int i = l;
        int j = r;
        // The pivot is kept as a value, not an index, because Exchange may move the item it came
        // from.
        const std::int32_t pivot = orderOf(items, (l + r) / 2);
        do {
            while (orderOf(items, i) < pivot) ++i;
            while (pivot < orderOf(items, j)) --j;
            // Orders 3, 1, 2 have pivot 1: i stays at 0, j stops at 1, and the exchange gives 1,
            // 3, 2. The loop then goes on with the last two items.
            if (i <= j) {
                if (i != j) items->Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSortReOrder(items, l, j);
        l = i;
    }
}

namespace PolyxOFMCommon {
void finalization()
{
    Creator = nullptr;
    Updater = nullptr;
}
} // namespace PolyxOFMCommon
