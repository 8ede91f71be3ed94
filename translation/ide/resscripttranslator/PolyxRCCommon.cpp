// Naming of resource-script notes files and the grid columns of the
// resource-script translator.
#include "resscripttranslator/PolyxRCCommon.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxNotes.h"

#include <QFileInfo>

#include <algorithm>

// Supplies the shared column table, the file naming rules and the two global service references of
// the resource-script translator. The captions below feed the table that PolyxColInfo builds on
// its first call, and DefColIds lists the columns in the same order as that table's rows. The two
// naming functions work on the path text alone and never touch the disk. Creator and Updater stay
// set until finalization drops them.
const QString SColIndex = QStringLiteral("None");
const QString SColId = QStringLiteral("Id");
const QString SColOrig = QStringLiteral("Original text");
const QString SColStatus = QStringLiteral("Status");
const QString SColCurr = QStringLiteral("Current text");
const QString SColCreated = QStringLiteral("Created");
const QString SColModified = QStringLiteral("Modified");
const QString SColPrevOrig = QStringLiteral("Previous original text");
const QString SColPrevCurr = QStringLiteral("Previous current text");
const QString SColComment = QStringLiteral("Comment");
const QString SFiles = QStringLiteral("Resource Scripts");

IPtr<IPolyxTranslatorCreator> Creator;
IPtr<IPolyxTranslatorUpdater> Updater;

// The table is built once and shared by reference. It copies the captions above, so the first call
// must come after this file's static strings are constructed.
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
        // Rows are positional: keep them in the order DefColIds uses. A row left out would compile
        // and leave an empty entry at the end.
        return std::array<TColInfo, PolyxColIdCount>{
            col(SColIndex, QString(), SyncNull),
            col(SColId, QStringLiteral("ID:"), SyncId),
            col(SColOrig, sep + QStringLiteral("Orig:"), SyncOrigText),
            col(SColStatus, sep + QStringLiteral("Status:"), SyncStatus),
            col(SColCurr, sep + QStringLiteral("Curr:"), SyncCurrText),
            col(SColCreated, sep + QStringLiteral("Created:"), SyncCreated),
            col(SColModified, sep + QStringLiteral("Modified:"), SyncModified),
            col(SColPrevOrig, sep + QStringLiteral("PrevOrig:"), SyncPrevOrigText),
            col(SColPrevCurr, sep + QStringLiteral("PrevCurr:"), SyncPrevCurrText),
            col(SColComment, sep + QStringLiteral("Comment:"), SyncComment),
        };
    }();
    return table;
}

const TPolyxColIds& DefColIds()
{
    static const TPolyxColIds ids{idColIndex,   idColId,       idColOrig,     idColStatus,   idColCurr,
                                  idColCreated, idColModified, idColPrevOrig, idColPrevCurr, idColComment};
    return ids;
}

QString FileNameToNoteName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString ext = info.suffix();
    // The cut keeps the dot: "app.rc" has 6 characters and a suffix of 2, so the first 4, "app.",
    // are joined to "rcn". Case is ignored on input, and a name with another extension comes back
    // unchanged.
    const int cut = static_cast<int>(fileName.size() - ext.size());
    if (ext.isEmpty() || cut <= 0) return fileName;
    if (ext.compare(QLatin1String("rc"), Qt::CaseInsensitive) == 0) return fileName.left(cut) + QStringLiteral("rcn");
    if (ext.compare(QLatin1String("orc"), Qt::CaseInsensitive) == 0) return fileName.left(cut) + QStringLiteral("orn");
    return fileName;
}

QString RCFormatItem(const QString& fileName)
{
    if (!InOrnith()) return QStringLiteral("USERC(\"%1\");\r\n").arg(fileName);
    // The extension is what follows the last dot of the last name, whichever
    // separator the path uses.
    const qsizetype sep = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // A dot inside a directory name must not count: in "a.b\strings" the dot is at 1 and the
    // separator at 3, so ".res" is added to the whole name. With neither present both are -1 and
    // the same happens.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString res = (dot > sep ? fileName.left(dot) : fileName) + QStringLiteral(".res");
    return QStringLiteral("{$R '%1' '%2'}\r\n").arg(res, fileName);
}

namespace PolyxRCCommon {
void finalization()
{
    Creator = nullptr;
    Updater = nullptr;
}
} // namespace PolyxRCCommon
