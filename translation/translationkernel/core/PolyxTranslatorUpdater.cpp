// The updater base and the custom updater's merge: new, changed, unchanged
// and unused strings with their history and the repository's translations,
// the dates the notes record, and the header statistics of a file's notes.
// (The run over files is in PolyxTranslatorUpdaterRun.cpp.)
#include "translationkernel/PolyxTranslatorUpdater.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxRepositoryService.h"
#include "translationkernel/PolyxStrs.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModelIntf.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The first place takes the source name, or the translated file's name when a read-back has no
// source; the second takes the exception's text.
const QString SUpdateFailed = QStringLiteral("Unable to update the notes of \"%1\": %2");
const QString SNotesItemWithoutId = QStringLiteral("Item %1 of the notes file \"%2\" has no id");

bool updFileExists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

} // namespace

// ---- the base ---------------------------------------------------------------------------

TPolyxTranslatorUpdater::TPolyxTranslatorUpdater() = default;
TPolyxTranslatorUpdater::~TPolyxTranslatorUpdater() = default;

// Appends to the end of the notes. UpdateFile empties the list first, so the order of these calls
// becomes the order of the strings in the saved notes.
void TPolyxTranslatorUpdater::AddString(const IPtr<IPolyxNotesItem>& item)
{
    FNewNotesFile->GetItems()->Add(IPtr<IInterface>(item));
}

void TPolyxTranslatorUpdater::AddUnusedString(const IPtr<IPolyxNotesItem>& item)
{
    FNewNotesFile->GetItems()->Add(IPtr<IInterface>(item));
}

// Gives a known item its new text from FNewText, which ActionForString must have set. A source
// change resets both texts and makes the item untranslated, unless the repository supplies a
// translation; a change in the translated file replaces just the translation and keeps the
// original text.
void TPolyxTranslatorUpdater::TakeChangedString(const IPtr<IPolyxNotesItem>& item)
{
    item->SetModified(Now());
    if (FUpdateFromOrig) {
        // This has to come before the two setters below, which overwrite the texts the history
        // call works on. An untranslated item has no translation worth recording, so it skips the
        // step.
        if (item->GetStatus() != rsUnTranslated) item->MoveCurrentToHistory(QString());
        item->SetOrigText(FNewText);
        item->SetXlatText(FNewText);
        item->SetStatus(rsUnTranslated);
        // The options object may be null; the item then simply stays untranslated with the source
        // text as its translation.
        if (PolyxINTOptionProps && PolyxINTOptionProps->AutomaticallyQueryRepository.Value()) {
            QString found;
            // The repository is asked with the raw form of the text, so its answer has to be
            // converted back before it goes into the item.
            if (GetTranslation(FOrigLCID, FXlatLCID, _ConvertToRawString(FNewText), found)) {
                item->SetXlatText(_ConvertFromRawString(found));
                item->SetStatus(rsAutoTranslated);
            }
        }
    } else {
        item->SetXlatText(FNewText);
        item->SetStatus(TranslatedStatus);
    }
    AddString(item);
}

// Only the date and the status change here. The texts stay, so the item can be matched by its id
// again if the string returns.
void TPolyxTranslatorUpdater::TakeUnusedString(const IPtr<IPolyxNotesItem>& item)
{
    item->SetModified(Now());
    item->SetStatus(rsUnused);
    AddUnusedString(item);
}

// Common end of creating an item: a subclass sets id, texts and status first, then calls this to
// set the dates, empty the first history slot and append the item.
void TPolyxTranslatorUpdater::NewString(const IPtr<IPolyxNotesItem>& item)
{
    item->SetCreated(Now());
    // Copied from the creation date instead of calling Now() again, so a new item has exactly
    // equal dates.
    item->SetModified(item->GetCreated());
    item->SetPrevOrigText(0, QString());
    item->SetPrevXlatText(0, QString());
    item->SetPrevTagName(0, QString());
    item->SetPrevModified(0, 0);
    item->SetComment(QString());
    AddString(item);
}

QString TPolyxTranslatorUpdater::GetXlatFileName(const QString& fileName, const QString& xlatPath,
                                                 const QString& baseDir, void*)
{
    // The leading :: is needed, because inside the class the member of the same name hides the
    // global function.
    return ::GetXlatFileName(fileName, xlatPath, baseDir);
}

void TPolyxTranslatorUpdater::AfterSave(const QString&) {}

// Passing -1 just reads the counter; another value replaces it first. So 0 resets the counter and
// returns 0, while the caller's variable is left as it was.
std::int32_t TPolyxTranslatorUpdater::GetTranslatorCount(std::int32_t& count)
{
    if (count != -1) FTranslatorCount = count;
    return FTranslatorCount;
}

// Compares the date recorded in the notes with the date of the file on disk, for the source or for
// the translated file. A missing file counts as unchanged, and without a notes object an existing
// file counts as changed.
bool TPolyxTranslatorUpdater::DataHasChanged(bool fromOrig)
{
    const QString file = fromOrig ? FCurrName : FCurrXlatName;
    if (!updFileExists(file)) return false;
    if (!FNewNotesFile) return true;
    const auto stats = FNewNotesFile->GetStats();
    const TDateTime recorded = fromOrig ? stats->GetOrigDateTime() : stats->GetXlatDateTime();
    // The dates are floating-point numbers, so they are compared in their text form. DateOfFile
    // rounds down to even seconds, so recorded dates must come from the same rule or the file
    // looks changed on each run.
    return PolyxFloatToStr(recorded) != PolyxFloatToStr(DateOfFile(file));
}

// ---- the custom updater -----------------------------------------------------------------

TPolyxCustomUpdater::TPolyxCustomUpdater(TPolyxTranslatorMgrClass mgrClass) : FMgrClass(mgrClass) {}
TPolyxCustomUpdater::~TPolyxCustomUpdater() = default;

QString TPolyxCustomUpdater::GetString(int index) { return FCurrStrings.Get2(index); }

// With this answer sourceStep treats the notes as a file apart from the translated one and skips
// its branches for combined notes.
bool TPolyxCustomUpdater::IsSeparatedNotes(bool, bool) { return true; }

QString TPolyxCustomUpdater::GetDefaultNotesVersion() { return PolyxDefaultNotesVersion; }

// Looks the project up in the open project group by exact, case-sensitive file name; the first
// match decides. No IDE, no group or no match gives false, and Execute then reads resource files
// without re-encoding them.
bool TPolyxCustomUpdater::IsCppPersonalityProject(const QString& projectName)
{
    if (projectName.isEmpty() || !InIDE) return false;
    const auto services = kx::hostModuleServices();
    const auto group = services ? services->MainProjectGroup() : nullptr;
    for (int i = 0; group && i < group->GetProjectCount(); ++i) {
        const auto project = group->GetProject(i);
        if (!project || project->GetFileName() != projectName) continue;
        const auto custom = Supports<ICustomProject>(project);
        return custom && custom->GetPersonality() == sCorvanePersonality;
    }
    return false;
}

// Prefers the manager already open for the file. Otherwise a temporary manager is built and
// destroyed on return, which is why the statistics are returned by value.
TFileStats TPolyxCustomUpdater::GetStats(const QString& fileName, bool performCheck)
{
    if (TPolyxTranslatorMgr* mgr = FindMgr(fileName)) {
        if (performCheck) mgr->CheckStats();
        return mgr->Stats()->GetFileStats();
    }
    std::unique_ptr<TPolyxTranslatorMgr> mgr(FMgrClass->Create(fileName, performCheck));
    return mgr->Stats()->GetFileStats();
}

// Pairs the current string with an old item of the same id and tells UpdateFile what to do with
// it. Repeated ids are paired in order: with old positions 0 and 3 for one id, the first new
// string takes 0, the second takes 3 and a third is new. On a match it also sets FCurrItem and
// FNewText for the steps that follow.
TResAction TPolyxCustomUpdater::ActionForString()
{
    const QString id = FCurrStrings.Strings(FCurrStringIndex);
    const auto positions = FOldById.constFind(id);
    if (positions == FOldById.constEnd()) return raNew;
    // The first lookup of an id creates its cursor at 0; each match then moves it on, so no old
    // item is handed out twice.
    std::size_t& cursor = FOldCursor[id];
    if (cursor >= positions->size()) return raNew;
    const int at = (*positions)[cursor++];
    FCurrItem = FOldItems[static_cast<std::size_t>(at)];
    FOldUsed[static_cast<std::size_t>(at)] = true;
    --FNotesCount;
    FNewText = GetString(FCurrStringIndex);
    const QString old = FUpdateFromOrig ? FCurrItem->GetOrigText() : FCurrItem->GetXlatText();
    if (old != FNewText) return raUpdate;
    // An unused item whose string is back needs an update even with equal text, because
    // raUnchanged would leave it marked as unused.
    return FCurrItem->GetStatus() == rsUnused ? raUpdate : raUnchanged;
}

// Fills a new item from the current string. From the source, both texts start equal and a
// repository hit may replace the translation.
void TPolyxCustomUpdater::NewString(const IPtr<IPolyxNotesItem>& item)
{
    item->SetID(FCurrStrings.Strings(FCurrStringIndex));
    item->SetResName(FCurrStrings.GetResName(FCurrStringIndex));
    const QString text = GetString(FCurrStringIndex);
    if (FUpdateFromOrig) {
        item->SetOrigText(text);
        item->SetXlatText(text);
        item->SetStatus(rsUnTranslated);
        if (PolyxINTOptionProps && PolyxINTOptionProps->AutomaticallyQueryRepository.Value()) {
            QString found;
            if (GetTranslation(FOrigLCID, FXlatLCID, FMgrClass->ConvertToRawString(text), found)) {
                item->SetXlatText(FMgrClass->ConvertFromRawString(found));
                item->SetStatus(rsAutoTranslated);
            }
        }
    } else {
        // The translated file does not tell the source text, so the original stays empty.
        item->SetOrigText(QString());
        item->SetXlatText(text);
        item->SetStatus(TranslatedStatus);
    }
    TPolyxTranslatorUpdater::NewString(item);
}

void TPolyxCustomUpdater::UpdateString(const IPtr<IPolyxNotesItem>& item) { TakeChangedString(item); }

void TPolyxCustomUpdater::UnusedString(const IPtr<IPolyxNotesItem>& item) { TakeUnusedString(item); }

// Merges the strings loaded by LoadStrings into FNewNotesFile. For old ids A, B, C and new strings
// C, D and a changed A, the list becomes C, D, A, B, with one string counted as unchanged, new,
// changed and unused respectively, if deleted items are marked as unused. On failure it reports
// the error, returns false and leaves FNotesChanged alone.
bool TPolyxCustomUpdater::UpdateFile(TStats& stats)
{
    const auto items = FNewNotesFile->GetItems();
    // The old items leave the list and come back in the new order; on a
    // failure the list is restored as it was.
    FOldItems.clear();
    FOldById.clear();
    FOldCursor.clear();
    FNotesCount = items->GetCount();
    FOldItems.reserve(static_cast<std::size_t>(FNotesCount));
    for (int i = 0; i < FNotesCount; ++i) FOldItems.push_back(items->GetI(i));
    FOldUsed.assign(FOldItems.size(), false);
    // Kept so that a file that fails halfway adds nothing to the counts of the run.
    const TStats before = stats;
    try {
        for (int i = 0; i < FNotesCount; ++i) {
            const QString id = FOldItems[static_cast<std::size_t>(i)]->GetID();
            // Matching works by id alone, so an item without one stops the merge, before the list
            // has been emptied. The message counts items from 1.
            if (id.isEmpty()) throw Exception(SNotesItemWithoutId.arg(i + 1).arg(FCurrNotesName));
            FOldById[id].push_back(i);
        }
        // The items survive this because FOldItems still holds references to them.
        items->Clear();
        for (FCurrStringIndex = 0; FCurrStringIndex < FCurrStrings.Count(); ++FCurrStringIndex) {
            switch (ActionForString()) {
            case raNew:
                ++stats.NewCount;
                NewString(FNewNotesFile->CreateNotesItem());
                break;
            case raUpdate:
                ++stats.ChangedCount;
                UpdateString(FCurrItem);
                break;
            case raUnchanged:
                ++stats.UnchangedCount;
                AddString(FCurrItem);
                break;
            case raUnused: break;
            }
        }
        FCurrStrings.Clear();
        FCurrStringIndex = 0;
        // Old items that no string claimed follow the current ones, in their old order.
        for (std::size_t i = 0; i < FOldItems.size(); ++i) {
            if (FOldUsed[i]) continue;
            const auto& item = FOldItems[i];
            // In a read-back, a string missing from the translated file has lost its translation,
            // so the old text must not stay.
            if (!FUpdateFromOrig) item->SetXlatText(QString());
            if (MarkDeletedItemAsUnused()) {
                ++stats.UnusedCount;
                UnusedString(item);
            } else {
                // When deleted items are not marked, the item stays in the list with its old
                // status and counts as unchanged.
                ++stats.UnchangedCount;
                AddString(item);
            }
        }
        FNotesCount = 0;
        const auto st = FNewNotesFile->GetStats();
        if (st->GetVersion().isEmpty()) st->SetVersion(GetDefaultNotesVersion());
        if (FUpdateFromOrig || st->GetVersion().isEmpty()) st->SetOrigDateTime(DateOfFile(FCurrName));
        // An existing translated file gives its own date. If one is still to be generated, the
        // source's date stands in until sourceStep records the real one; otherwise 0 means there
        // is no file.
        if (updFileExists(FCurrXlatName)) st->SetXlatDateTime(DateOfFile(FCurrXlatName));
        else if (FUpdateFromOrig && GenerateXlat()) st->SetXlatDateTime(DateOfFile(FCurrName));
        else st->SetXlatDateTime(0);
        st->SetOrigLCID(FOrigLCID);
        st->SetXlatLCID(FXlatLCID);
        // The name is empty in a top-level read-back, and the recorded source name must then
        // survive.
        if (!FCurrName.isEmpty()) st->SetOrigFileName(FCurrName);
        FNotesChanged = true;
    } catch (const std::exception& e) {
        items->Clear();
        for (const auto& item : FOldItems) items->Add(IPtr<IInterface>(item));
        stats = before;
        FCurrStrings.Clear();
        FCurrStringIndex = 0;
        FOldItems.clear();
        FOldById.clear();
        const auto* ex = dynamic_cast<const Exception*>(&e);
        ShowError(SUpdateFailed.arg(FCurrName.isEmpty() ? FCurrXlatName : FCurrName,
                                    ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    FOldItems.clear();
    FOldById.clear();
    FOldCursor.clear();
    return true;
}
