// TRCMgr: the resource-script translator's manager of a notes file.  Item
// texts are C literals with their quotes; the repository and the
// pseudo-translation see them through RCStringToRaw and RawToRCString.
#include "resscripttranslator/PolyxRCMgr.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCCreator.h"
#include "resscripttranslator/PolyxRCNotes.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxEggSupport.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <QFileInfo>

namespace {

// Keeps a translated script and its notes in step: the constructor opens the notes, CheckStats
// compares recorded dates with the files on disk, and Save writes the notes and can then have
// Creator rebuild the script from them. FFileName stays the script's name, while FNotesFile may
// have been opened from either file. Purge and EggBuild change the items in memory and end in
// Save, which Purge calls without rebuilding the script. The free GetStats answers from a manager
// FindMgr already knows, or from a temporary one.
const QString SNotAScript = QStringLiteral("\"%1\" is not a resource script: its notes would overwrite it");
const QString SXlatNotWritten = QStringLiteral("The translated script \"%1\" was not written: %2");

bool rcMgrFileExists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

} // namespace

TRCMgr::TRCMgr(const QString& fileName, bool performCheck) : TPolyxTranslatorMgr(RCMgrClass())
{
    const QString notes = ::FileNameToNoteName(fileName);
    // The script itself is opened when its notes name equals its own name or no such notes file
    // exists. CheckStats needs FFileName, so it runs only after the next line has set it.
    FNotesFile->Open(notes != fileName && rcMgrFileExists(notes) ? notes : fileName);
    FFileName = fileName;
    if (performCheck) CheckStats();
}

QString TRCMgr::ConvertFromRawString(const QString& text) { return RawToRCString(text); }
QString TRCMgr::ConvertToRawString(const QString& text) { return RCStringToRaw(text); }

QString TRCMgr::FileNameToNoteName(const QString& fileName)
{
    // The leading :: reaches the free function; without it the member would call itself. Unlike
    // that function, this one returns the notes name only if the file exists.
    const QString notes = ::FileNameToNoteName(fileName);
    return rcMgrFileExists(notes) ? notes : fileName;
}

TPolyxBaseNotesFileClass TRCMgr::GetNotesClass() { return PolyxRCNotesClass(); }

TPolyxTranslatorMgrClass RCMgrClass() { return PolyxMgrClassOf<TRCMgr>(); }

TColInfo TRCMgr::GetColInfo(TPolyxAllColId col)
{
    const auto& info = PolyxColInfo();
    const auto i = static_cast<std::size_t>(col);
    // A column id beyond the table gets a default TColInfo instead of an out-of-range read.
    return i < info.size() ? info[i] : TColInfo();
}

void TRCMgr::CheckStats()
{
    const auto stats = Stats();
    // A recorded date of -1 is not compared. Dates are compared in their text form, so a
    // difference that PolyxFloatToStr does not show counts as no change.
    bool changed =
        stats->GetSelfDateTime() != -1
        && PolyxFloatToStr(stats->GetSelfDateTime()) != PolyxFloatToStr(DateOfFile(FNotesFile->GetFileName()));
    if (stats->GetVersion() != QLatin1String("5.0") && stats->GetXlatDateTime() != -1
        && PolyxFloatToStr(stats->GetXlatDateTime()) != PolyxFloatToStr(DateOfFile(FFileName))) {
        changed = true;
        if (!IsNoMergeMode() && Updater) {
            // The empty list and scratch statistics only satisfy the call; what it puts into
            // scratch is dropped. Even when no merge is run, `changed` is set, so Save still
            // records the current dates.
            TStringList none;
            TStats scratch;
            Updater->Execute(none, FFileName, QString(), QString(), QString(), scratch, false, 0, 0, nullptr,
                             TCallBackFunc());
        }
    }
    if (changed) Save(true, 0, 0, false);
}

void TRCMgr::Save(bool createXlat, std::uint32_t origLCID, std::uint32_t xlatLCID, bool ignoreOrigDate)
{
    const QString notesName = ::FileNameToNoteName(FFileName);
    // Thrown before any statistic is touched, so a refused save leaves the notes in memory as they
    // were.
    if (notesName == FFileName) throw Exception(SNotAScript.arg(FFileName));
    const auto stats = Stats();
    // A pending original name is handed over once and then cleared. This has to come before the
    // original's date is read below, since that date is taken from the name held in the
    // statistics.
    if (!FOrigFileName.isEmpty()) {
        stats->SetOrigFileName(FOrigFileName);
        FOrigFileName.clear();
    }
    if (stats->GetVersion().isEmpty()) stats->SetVersion(PolyxDefaultNotesVersion);
    if (!ignoreOrigDate) stats->SetOrigDateTime(DateOfFile(stats->GetOrigFileName()));
    stats->SetXlatDateTime(DateOfFile(FFileName));
    // An LCID of 0 means "keep the recorded one".
    if (origLCID != 0) stats->SetOrigLCID(origLCID);
    if (xlatLCID != 0) stats->SetXlatLCID(xlatLCID);
    // The notes go to disk first because Creator is given their file name, not the items in
    // memory. If it fails, the notes stay saved and the error is shown, not thrown.
    FNotesFile->SaveAs(notesName);
    if (createXlat && rcMgrFileExists(FFileName) && Creator
        && !Creator->Execute(notesName, FFileName, stats->GetXlatLCID(), nullptr)) {
        // The script is left as it was; say so rather than pass for done.
        const auto* writer = dynamic_cast<TPolyxCreator*>(Creator.get());
        ShowError(SXlatNotWritten.arg(FFileName, writer ? writer->LastError() : QString()));
    }
}

void TRCMgr::Purge()
{
    const auto items = Items();
    // Runs backwards, so a deletion does not shift the items still to be visited.
    for (int i = items->GetCount() - 1; i >= 0; --i)
        if (items->GetI(i)->GetStatus() == rsUnused) items->Delete(i);
    Save(false, 0, 0, true);
}

void TRCMgr::EggBuild()
{
    const auto items = Items();
    const QString kind = QStringLiteral("RC");
    for (int i = 0; i < items->GetCount(); ++i) {
        const auto item = items->GetI(i);
        QString result;
        // The patterns are written in literal syntax around the original
        // literal; the result goes back into the items' literal form.
        if (GetEggString(item->GetStatus(), kind, item->GetOrigText(), result, item->GetXlatText())) {
            item->SetXlatText(ConvertFromRawString(ConvertToRawString(result)));
            item->SetStatus(GetEggStatus(item->GetStatus(), kind));
        }
    }
    Save(true, 0, 0, true);
}

void TRCMgr::MakeDictionary(TStringList& list)
{
    const auto items = Items();
    const QString q = QStringLiteral("\"");
    const QString sep = QStringLiteral("\",\"");
    for (int i = 0; i < items->GetCount(); ++i) {
        const auto item = items->GetI(i);
        list.Add(q + FFileName + sep + item->GetID() + sep + item->GetOrigText() + sep + item->GetXlatText() + q);
    }
}

TFileStats GetStats(const QString& fileName, bool performCheck)
{
    // With performCheck even this query can write files, since CheckStats saves when a date
    // differs. The temporary manager below lives only for the call.
    if (TPolyxTranslatorMgr* mgr = FindMgr(fileName)) {
        if (performCheck) mgr->CheckStats();
        return mgr->Stats()->GetFileStats();
    }
    TRCMgr mgr(fileName, performCheck);
    return mgr.Stats()->GetFileStats();
}
