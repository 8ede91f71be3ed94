// TOFMMgr: the form translator's manager of a notes file.
#include "formfiletranslator/PolyxOFMMgr.h"

#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxEggSupport.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Keeps a notes file in step with the translated form it describes. The constructor opens the
// notes, CheckStats compares their recorded dates with the files, and Save sorts, checks, stamps
// and writes them, then can have Creator rebuild the form from them. Purge and EggBuild change
// items and finish through Save, while the query methods look items up by index. GetStats works
// from an already open manager if it finds one, else from a temporary one.
constexpr int kMaxTranslationLength = 20000;

IPtr<IPolyxFormNotesItem> mgrFormItem(const IPtr<IPolyxNotesItems>& items, int index)
{
    // Throws instead of returning null, so callers can use the result untested.
    IPtr<IPolyxFormNotesItem> f = Supports<IPolyxFormNotesItem>(items->GetI(index));
    if (!f) throw EInvalidCast();
    return f;
}

} // namespace

TOFMMgr::TOFMMgr(const QString& fileName, bool performCheck) : TPolyxTranslatorMgr(OFMMgrClass())
{
    FNotesFile->Open(FileNameToNoteName(fileName));
    FFileName = fileName;
    // The check reads the opened notes and FFileName, so it has to come last.
    if (performCheck) CheckStats();
}

QString TOFMMgr::ConvertFromRawString(const QString& text) { return RawToPasString(text); }
QString TOFMMgr::ConvertToRawString(const QString& text) { return PasStringToRaw(text); }
QString TOFMMgr::FileNameToNoteName(const QString& fileName) { return ::FileNameToNoteName(fileName); }
TPolyxBaseNotesFileClass TOFMMgr::GetNotesClass() { return PolyxFormNotesClass(); }

TPolyxTranslatorMgrClass OFMMgrClass() { return PolyxMgrClassOf<TOFMMgr>(); }

TColInfo TOFMMgr::GetColInfo(TPolyxAllColId col)
{
    const auto& info = PolyxColInfo();
    const auto i = static_cast<std::size_t>(col);
    return i < info.size() ? info[i] : TColInfo();
}

// This query can change the item: a translation of more than 20000 characters loses its localize
// flag and is marked translated. One of exactly 20000 still passes.
bool TOFMMgr::CanLocalize(int index)
{
    const IPtr<IPolyxFormNotesItem> item = mgrFormItem(Items(), index);
    if (!item->GetLocalize()) return false;
    if (item->GetXlatText().size() > kMaxTranslationLength) {
        item->SetLocalize(false);
        item->SetStatus(rsTranslated);
        return false;
    }
    return true;
}

// CanLocalize comes first so that its length limit is applied even when all properties are shown.
bool TOFMMgr::IsLineVisible(int index) { return CanLocalize(index) || bShowAllProperties; }

int TOFMMgr::GetItemCount(TResStatuses statuses)
{
    const auto items = Items();
    int n = 0;
    // The flag is read directly, not through CanLocalize, so counting leaves the items unchanged.
    for (int i = 0; i < items->GetCount(); ++i)
        if ((bShowAllProperties || mgrFormItem(items, i)->GetLocalize())
            && statuses.contains(items->GetI(i)->GetStatus()))
            ++n;
    return n;
}

bool TOFMMgr::IsStringType(int index)
{
    const auto items = Items();
    if (index < 0 || index >= items->GetCount()) return false;
    const auto item = items->GetI(index);
    return IsValidPasString(item->GetOrigText()) && IsValidPasString(item->GetXlatText());
}

bool TOFMMgr::IsStorable(int index) { return IsStringType(index); }

void TOFMMgr::CheckStats()
{
    bool stale = false;
    const auto stats = Stats();
    const QString notesName = FileNameToNoteName(FFileName);
    // A date of -1 means none was recorded and skips the comparison. Dates are compared as text,
    // so a difference too small to show in that text does not count.
    if (stats->GetSelfDateTime() != -1
        && PolyxFloatToStr(stats->GetSelfDateTime()) != PolyxFloatToStr(DateOfFile(notesName)))
        stale = true;
    if (stats->GetXlatDateTime() != -1
        && PolyxFloatToStr(stats->GetXlatDateTime()) != PolyxFloatToStr(DateOfFile(FFileName))) {
        // The form changed since its date was recorded, so its contents are first taken into the
        // notes; otherwise the Save below would rebuild the form without them. In no-merge mode
        // this step is skipped, but the save still happens.
        if (!IsNoMergeMode() && Updater) {
            TStringList none;
            TStats scratch;
            Updater->Execute(none, FFileName, QString(), QString(), QString(), scratch, false, 0, 0, nullptr,
                             TCallBackFunc());
        }
        stale = true;
    }
    if (stale) Save(true, 0, 0, false);
}

void TOFMMgr::Save(bool createXlat, std::uint32_t origLCID, std::uint32_t xlatLCID, bool ignoreOrigDate)
{
    const auto items = Items();
    // Sorting comes before the check below, which expects the items of one object to stand
    // together.
    if (items->GetCount() > 1) QuickSortReOrder(items, 0, items->GetCount() - 1);
    // The consistency check only reports; saving goes on.
    QHash<QString, bool> seen;
    QString previous;
    for (int i = 0; i < items->GetCount(); ++i) {
        QString record;
        try {
            const IPtr<IPolyxFormNotesItem> item = mgrFormItem(items, i);
            if (item->GetOrder() == -1) continue;
            record = item->GetID();
            QString path = GetFullObjectName(record);
            // GetFullObjectName leaves a trailing dot when the id has a property part. An id
            // without a colon names no object, so its path is emptied and reported.
            if (path.endsWith(QLatin1Char('.'))) path.chop(1);
            if (!path.contains(QLatin1Char(':'))) path.clear();
            record = path;
            QString problem;
            if (path.isEmpty())
                problem = QStringLiteral("Invalid record #%1 - Unable to find object: %2").arg(i + 1).arg(path);
            else if (seen.contains(path) && path != previous)
                problem = QStringLiteral("Invalid record #%1 - Object out of sync: %2").arg(i + 1).arg(path);
            if (!problem.isEmpty()) {
                ShowError(QStringLiteral("Bad file: %1: Data = %2").arg(FFileName, problem));
                break;
            }
            seen.insert(path, true);
            previous = path;
        } catch (const std::exception&) {
            ShowError(QStringLiteral("Invalid record: %1").arg(record));
            break;
        }
    }
    const auto stats = Stats();
    // The pending name is used once and must be set before the original's date is taken, because
    // that date is read through the name in the stats.
    if (!FOrigFileName.isEmpty()) {
        stats->SetOrigFileName(FOrigFileName);
        FOrigFileName.clear();
    }
    stats->SetVersion(PolyxDefaultNotesVersion);
    if (!ignoreOrigDate) stats->SetOrigDateTime(DateOfFile(stats->GetOrigFileName()));
    stats->SetXlatDateTime(DateOfFile(FFileName));
    // A language of 0 keeps the one already recorded.
    if (origLCID != 0) stats->SetOrigLCID(origLCID);
    if (xlatLCID != 0) stats->SetXlatLCID(xlatLCID);
    const QString notesName = FileNameToNoteName(FFileName);
    // The notes must be on disk before Creator runs, as it is given their file name.
    FNotesFile->SaveAs(notesName);
    if (createXlat && Creator) {
        TPolyxFormCreatorData data{false, bFormAsText ? iffFormattedText : iffBinary};
        Creator->Execute(notesName, FFileName, stats->GetXlatLCID(), &data);
    }
}

void TOFMMgr::Purge()
{
    const auto items = Items();
    // Runs backwards so that a deletion does not shift the items still to be visited.
    for (int i = items->GetCount() - 1; i >= 0; --i) {
        const IPtr<IPolyxFormNotesItem> item = mgrFormItem(items, i);
        if (item->GetStatus() == rsUnused || item->GetOrder() == -1) items->Delete(i);
    }
    Save(false, 0, 0, true);
}

void TOFMMgr::EggBuild()
{
    const auto items = Items();
    for (int i = 0; i < items->GetCount(); ++i) {
        const IPtr<IPolyxFormNotesItem> item = mgrFormItem(items, i);
        if (!item->GetLocalize() || item->GetID().contains(QLatin1String("Font.Name"))) continue;
        const QString orig = item->GetOrigText();
        // Only string literals go on, which start with a quote or a # character code; numbers and
        // other values are skipped.
        if (!orig.startsWith(QLatin1Char('\'')) && !orig.startsWith(QLatin1Char('#'))) continue;
        QString result;
        // The literals are converted to raw text for the call, and the result is turned back into
        // a literal before it is stored.
        if (GetEggString(item->GetStatus(), QStringLiteral("OFM"), ConvertToRawString(orig), result,
                         ConvertToRawString(item->GetXlatText()))) {
            item->SetXlatText(ConvertFromRawString(result));
            item->SetStatus(GetEggStatus(item->GetStatus(), QStringLiteral("OFM")));
        }
    }
    Save(true, 0, 0, true);
}

void TOFMMgr::MakeDictionary(TStringList& list)
{
    const auto items = Items();
    const QString q = QStringLiteral("\"");
    for (int i = 0; i < items->GetCount(); ++i) {
        const auto item = items->GetI(i);
        const QString orig = item->GetOrigText();
        // Unlike EggBuild, this leaves out originals that start with #. Each line added holds file
        // name, id, original and translation, in that order.
        if (!orig.startsWith(QLatin1Char('\''))) continue;
        list.Add(q + FFileName + q + QLatin1Char(',') + q + item->GetID() + q + QLatin1Char(',') + q + orig + q
                 + QLatin1Char(',') + q + item->GetXlatText() + q);
    }
}

void TOFMMgr::RecreateXlat()
{
    if (!Creator) return;
    TPolyxFormCreatorData data{false, bFormAsText ? iffFormattedText : iffBinary};
    // Passes the open notes object where Save passes a file name, so changes not yet saved reach
    // the form and the notes file is not written here.
    Creator->Execute(FNotesFile, FFileName, Stats()->GetXlatLCID(), &data);
}

TFileStats GetStats(const QString& fileName, bool performCheck)
{
    // An open manager is preferred because it may hold unsaved changes. With performCheck either
    // path can write files, since CheckStats may save.
    if (TPolyxTranslatorMgr* mgr = FindMgr(fileName)) {
        if (performCheck) mgr->CheckStats();
        return mgr->Stats()->GetFileStats();
    }
    // Without a notes file there is nothing to open, and default stats are returned.
    if (!QFileInfo(::FileNameToNoteName(fileName)).isFile()) return TFileStats();
    TOFMMgr mgr(fileName, performCheck);
    return mgr.Stats()->GetFileStats();
}
