// The translator manager base: the notes object of the class's notes class,
// the list of open managers, counts and statistics, the repository
// transfers driven by the request records, the bulk status change and the
// search.
#include "translationkernel/PolyxTranslatorMgr.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxRepositoryService.h"

#include "rtl/Collation.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// The open managers, oldest first (not owned).
std::vector<TPolyxTranslatorMgr*>* openMgrs = nullptr;

QString mgrDateText(TDateTime dt)
{
    // A zero date counts as no date, so a search finds nothing in that column rather than a
    // formatted zero date.
    if (dt == 0) return QString();
    return QLocale().toString(kx::toQDateTime(dt), QLocale::ShortFormat);
}

// The comment rule of the transfers: add the text when it is missing, or
// remove its first occurrence.
QString applyCommentRule(const QString& comment, bool add, const QString& text)
{
    if (text.isEmpty()) return comment;
    // Adding twice changes nothing: "ok" with "[R]" becomes "ok[R]" and then stays. No separator
    // is put between the two, and the comparison is case-sensitive.
    if (add) return comment.contains(text) ? comment : comment + text;
    QString result = comment;
    const int at = result.indexOf(text);
    if (at >= 0) result.remove(at, text.size());
    return result;
}

// Starts a batch of the repository service for the notes' languages; a
// repository that cannot be read is reported and ends the transfer before
// anything changed.
bool startRepositoryBatch(const IPtr<IPolyxNotesStats>& stats)
{
    auto* service = PolyxRepositoryServices;
    if (!service) return false;
    try {
        service->Init();
    } catch (const Exception& e) {
        ShowError(e.Message());
        return false;
    }
    // Init leaves the languages alone, so they are set anew for each batch from the notes being
    // worked on.
    service->OrigLCID = stats->GetOrigLCID();
    service->XlatLCID = stats->GetXlatLCID();
    return true;
}

} // namespace

TPolyxSearchSettings::TPolyxSearchSettings() : Lines(std::make_unique<TPolyxIntegerList>()) {}

TPolyxTranslatorMgr::TPolyxTranslatorMgr(TPolyxTranslatorMgrClass cls)
    : FSearchSettings(std::make_unique<TPolyxSearchSettings>()), FClass(cls)
{
    TPolyxBaseNotesFile* notes = cls->GetNotesClass()->Create();
    FNotesFile = Supports<IPolyxNotesFile>(static_cast<IInterface*>(notes));
    if (!FNotesFile) {
        // Without the interface there is no reference to hold the object, so it is deleted by
        // hand. The manager is not yet in the open list, which matters because the destructor does
        // not run after a throw here.
        delete notes;
        throw Exception(QStringLiteral("The notes class does not implement the notes-file interface"));
    }
    if (!openMgrs) openMgrs = new std::vector<TPolyxTranslatorMgr*>;
    openMgrs->push_back(this);
}

TPolyxTranslatorMgr::~TPolyxTranslatorMgr()
{
    if (openMgrs) {
        std::erase(*openMgrs, this);
        // The list goes with the last manager; FindMgr and OpenMgrCount read a null list as no
        // managers, and the next constructor makes a new one.
        if (openMgrs->empty()) {
            delete openMgrs;
            openMgrs = nullptr;
        }
    }
}

int TPolyxTranslatorMgr::GetItemCount(TResStatuses statuses)
{
    const auto items = Items();
    int n = 0;
    for (int i = 0, c = items->GetCount(); i < c; ++i)
        if (statuses.contains(items->GetI(i)->GetStatus())) ++n;
    return n;
}

IPtr<IPolyxNotesItems> TPolyxTranslatorMgr::Items() { return FNotesFile->GetItems(); }
IPtr<IPolyxNotesStats> TPolyxTranslatorMgr::Stats() { return FNotesFile->GetStats(); }
int TPolyxTranslatorMgr::GetCount() { return Items()->GetCount(); }

// These defaults let every line through: the repository transfers leave out lines that are not
// storable, and Search without a line list leaves out invisible ones.
bool TPolyxTranslatorMgr::IsLineVisible(int) { return true; }
bool TPolyxTranslatorMgr::IsStorable(int) { return true; }
bool TPolyxTranslatorMgr::IsStringType(int) { return true; }
void TPolyxTranslatorMgr::RecreateXlat() {}

void TPolyxTranslatorMgr::CalcStats(int& translated, int& untranslated)
{
    // An item whose status is in neither set is not counted at all, so the two numbers need not
    // add up to GetCount.
    translated = GetItemCount({rsTranslated, rsAutoTranslated, rsNewlyTranslated, rsDoNotTranslate});
    untranslated = GetItemCount({rsUnTranslated, rsHold});
}

void TPolyxTranslatorMgr::ReCalcStats(int& translated, int& untranslated)
{
    const auto items = Items();
    for (int i = 0, c = items->GetCount(); i < c; ++i) {
        const auto item = items->GetI(i);
        // Only untranslated items whose text differs from the original are promoted; held ones
        // stay. This runs before CalcStats so that the new statuses are in the counts.
        if (item->GetStatus() == rsUnTranslated && item->GetXlatText() != item->GetOrigText())
            item->SetStatus(TranslatedStatus);
    }
    CalcStats(translated, untranslated);
}

void TPolyxTranslatorMgr::AddItemToRepository(int index)
{
    const auto item = Items()->GetI(index);
    // Uses the service without a null check and with the languages already in it, so
    // startRepositoryBatch must have succeeded before.
    PolyxRepositoryServices->SetTranslation(toRaw(item->GetOrigText()), toRaw(item->GetXlatText()));
}

QString TPolyxTranslatorMgr::GetItemFromRepository(int index)
{
    const auto item = Items()->GetI(index);
    auto* service = PolyxRepositoryServices;
    // The current translation is the seed, so the caller gets it back when the repository has
    // nothing or the user skips.
    service->Seed = toRaw(item->GetXlatText());
    return fromRaw(service->GetTranslation(toRaw(item->GetOrigText())));
}

QString TPolyxTranslatorMgr::itemContext(int index)
{
    // File name and item ID together keep equal texts apart: item 12 of main.txt gives
    // "main.txt:12". Storing and fetching both use this form and must go on agreeing, or contexts
    // stored earlier would no longer match.
    return FFileName + QLatin1Char(':') + Items()->GetI(index)->GetID();
}

void TPolyxTranslatorMgr::AddToRepository(const TPolyxAddToRepositoryData& data)
{
    if (!startRepositoryBatch(Stats())) return;
    auto* service = PolyxRepositoryServices;
    const auto items = Items();
    const bool useComment = data.Comment && !data.CommentString.isEmpty();
    // Cancel is checked before each item, so what was stored before it stays stored.
    for (int i = 0; i < items->GetCount() && !service->UserCanceled(); ++i) {
        const auto item = items->GetI(i);
        if (!IsStorable(i) || !data.Status.contains(item->GetStatus())) continue;
        const bool same = item->GetXlatText() == item->GetOrigText();
        // ValueType 0 takes only items whose translation differs from the original, 1 only those
        // where both are equal, and other values take both.
        if ((data.ValueType == 0 && same) || (data.ValueType == 1 && !same)) continue;
        // With CommentAction true the comment must contain the text, with false it must not.
        if (useComment && item->GetComment().contains(data.CommentString) != data.CommentAction) continue;
        service->SkipEnabled = true;
        if (data.IncludeContext) service->ContextID = itemContext(i);
        AddItemToRepository(i);
        // Init does not clear the context, so it is emptied here; otherwise a later lookup without
        // context would still carry this item's.
        service->ContextID.clear();
    }
}

void TPolyxTranslatorMgr::GetFromRepository(const TPolyxGetFromRepositoryData& data)
{
    if (!startRepositoryBatch(Stats())) return;
    auto* service = PolyxRepositoryServices;
    const auto items = Items();
    bool changed = false;
    for (int i = 0; i < items->GetCount() && !service->UserCanceled(); ++i) {
        const auto item = items->GetI(i);
        if (!IsStorable(i) || !data.CurrentStatus.contains(item->GetStatus())) continue;
        service->SkipEnabled = true;
        // The comment travels in the service during the lookup and is read back below, so a change
        // made to it there is kept unless the user skips or cancels.
        service->Comment = item->GetComment();
        service->CommentEnabled = true;
        if (data.UseContext) service->ContextID = itemContext(i);
        const QString translation = GetItemFromRepository(i);
        service->ContextID.clear();
        // Done without a check because a lookup that pulled nothing returns the item's own text,
        // taken from the seed.
        item->SetXlatText(translation);
        if (!service->UserSkipped() && !service->UserCanceled()) item->SetComment(service->Comment);
        // True only for a pulled text. A single stored translation equal to the current one leaves
        // status and date alone.
        if (service->FromRepository()) {
            item->SetStatus(data.NewStatus);
            item->SetModified(Now());
            if (data.Comment)
                item->SetComment(applyCommentRule(item->GetComment(), data.CommentAction, data.CommentString));
            changed = true;
        }
    }
    // Also reached after a cancel, so the items pulled up to then are saved.
    if (changed) Save(true, 0, 0, false);
}

void TPolyxTranslatorMgr::ChangeStatus(const TPolyxChangeStatusData& data)
{
    const auto items = Items();
    auto apply = [&](const IPtr<IPolyxNotesItem>& item) {
        item->SetStatus(data.NewStatus);
        // Only a revert touches the text and the modified date; a plain status change keeps both.
        if (data.Revert) {
            item->SetXlatText(item->GetOrigText());
            item->SetModified(Now());
        }
        if (data.Comment)
            item->SetComment(applyCommentRule(item->GetComment(), data.CommentAction, data.CommentString));
    };
    bool changed = false;
    if (!data.UseRepository) {
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto item = items->GetI(i);
            if (!data.CurrentStatus.contains(item->GetStatus())) continue;
            apply(item);
            changed = true;
        }
    } else {
        if (!startRepositoryBatch(Stats())) return;
        auto* service = PolyxRepositoryServices;
        // Has to follow startRepositoryBatch, whose Init reloads this from the options. Taking the
        // first hit keeps the loop from asking the user about several finds.
        service->MultipleFind = mfaUseFirst;
        for (int i = 0; i < items->GetCount() && !service->UserCanceled(); ++i) {
            const auto item = items->GetI(i);
            if (!data.CurrentStatus.contains(item->GetStatus())) continue;
            service->SkipEnabled = true;
            if (data.UseContext) service->ContextID = itemContext(i);
            // The returned text is dropped; the call is made only to set FoundInRepository. That
            // flag, unlike FromRepository, is also true when the stored translation equals the
            // current one.
            GetItemFromRepository(i);
            service->ContextID.clear();
            if (!service->FoundInRepository) continue;
            apply(item);
            changed = true;
        }
    }
    if (changed) Save(true, 0, 0, false);
}

void TPolyxTranslatorMgr::InitSearchLocale()
{
    const std::uint32_t orig = Stats()->GetOrigLCID();
    const std::uint32_t xlat = Stats()->GetXlatLCID();
    // Without the grid fonts or the reference font the search compares in the notes' own
    // languages.
    if (!PolyxGridFonts || !ReferenceFont) {
        FSearchSettings->OrigLCID = orig;
        FSearchSettings->XlatLCID = xlat;
        return;
    }
    FSearchSettings->OrigLCID = ReferenceFont->GetLCID(PolyxGridFonts->GetFont(orig), orig, xlat);
    FSearchSettings->XlatLCID = ReferenceFont->GetLCID(PolyxGridFonts->GetFont(xlat), orig, xlat);
}

// Slides the pattern over the text of each chosen column and reports the hits through
// OnSearchFound. It returns false only when that handler asks to stop, which ends the whole
// search.
bool TPolyxTranslatorMgr::searchItem(int index, int displayIndex)
{
    auto& s = *FSearchSettings;
    const auto item = Items()->GetI(index);
    const QString& pattern = s.Pattern;
    const int patLen = static_cast<int>(pattern.size());
    for (int c = idColIndex; c <= idColComment; ++c) {
        const auto col = static_cast<TPolyxAllColId>(c);
        // An empty column set means all columns, not none.
        if (!s.Columns.empty() && !s.Columns.contains(col)) continue;
        QString text;
        std::uint32_t lcid = PolyxDefaultLCID();
        switch (col) {
        case idColIndex: continue;
        case idColId: text = item->GetID(); break;
        case idColOrig:
            text = item->GetOrigText();
            lcid = s.OrigLCID;
            break;
        case idColStatus: text = StatusDisplayName(item->GetStatus()); break;
        case idColCurr:
            text = item->GetXlatText();
            lcid = s.XlatLCID;
            break;
        case idColCreated: text = mgrDateText(item->GetCreated()); break;
        case idColModified: text = mgrDateText(item->GetModified()); break;
        case idColPrevOrig:
            text = item->GetPrevOrigText(0);
            lcid = s.OrigLCID;
            break;
        case idColPrevCurr:
            text = item->GetPrevXlatText(0);
            lcid = s.XlatLCID;
            break;
        case idColComment: text = item->GetComment(); break;
        default: continue;
        }
        // Done before matching, so reported positions count in the shortened text, which is also
        // the text the handler receives.
        if (s.IgnorePickLetters) text = TrimPickLetter(text);
        const std::uint32_t flags = s.CaseSensitive ? 0 : kx::NORM_IGNORECASE;
        // The last possible start: 10 characters and a pattern of 3 give 7. A text shorter than
        // the pattern gives a negative number and the loop does not run, nor does it for an empty
        // pattern.
        const int last = static_cast<int>(text.size()) - patLen;
        for (int at = 0; patLen > 0 && at <= last; ++at) {
            // 2 means equal, as in the Windows CompareString convention. The start moves on by one
            // even after a hit, so overlapping hits count: "aa" is found three times in "aaaa".
            if (kx::compareStringLocale(lcid, flags, QStringView(text).mid(at, patLen), pattern) != 2) continue;
            const int position = at + 1;
            // In the 1-based count these are the places just before and just after the hit: 3
            // characters at position 5 give 4 and 8.
            if (s.WholeWordsOnly && !IsWholeWordW(text, position - 1, position + patLen)) continue;
            ++FSearchCount;
            bool goOn = true;
            if (OnSearchFound)
                OnSearchFound(this, pattern, text, s.Name, c, index, displayIndex, position, s.OrigLCID, s.XlatLCID,
                              goOn);
            if (!goOn) return false;
        }
    }
    return true;
}

void TPolyxTranslatorMgr::Search()
{
    auto& s = *FSearchSettings;
    FSearchCount = 0;
    bool goOn = true;
    // The destructor reports the end on every way out: after the last line, after a stop from a
    // hit, and when OnSearchStart declines. It must therefore be declared before that call.
    struct EndEvent {
        TPolyxTranslatorMgr* mgr;
        bool& goOn;
        ~EndEvent()
        {
            if (mgr->OnSearchEnd)
                mgr->OnSearchEnd(mgr, mgr->FSearchSettings->Pattern, mgr->FSearchSettings->Name, mgr->FSearchCount,
                                 goOn);
        }
    } end{this, goOn};
    if (OnSearchStart) OnSearchStart(this, s.Pattern, s.Name, goOn);
    if (!goOn) return;
    // Listed lines are searched as given, without the visibility check and with display index -1.
    // Otherwise the visible lines are numbered from 1: if 0 and 2 are visible, they get 1 and 2.
    if (s.Lines->Count() > 0) {
        for (int i = 0; i < s.Lines->Count(); ++i)
            if (!searchItem(s.Lines->Integers(i), -1)) return;
    } else {
        int display = 0;
        for (int i = 0; i < GetCount(); ++i) {
            if (!IsLineVisible(i)) continue;
            if (!searchItem(i, ++display)) return;
        }
    }
}

// Returns the oldest open manager with exactly this file name, but only if its notes file exists
// on disk; otherwise null. The caller does not own the result.
TPolyxTranslatorMgr* FindMgr(const QString& fileName)
{
    if (!openMgrs) return nullptr;
    for (auto* mgr : *openMgrs) {
        if (mgr->FileName() != fileName) continue;
        if (QFileInfo::exists(mgr->ClassType()->FileNameToNoteName(fileName))) return mgr;
    }
    return nullptr;
}

// The reverse of StatusDisplayName, ignoring case; -1 when no status has that name.
int StrToStatusOrd(const QString& name)
{
    for (int i = 0; i < ResStatusCount; ++i)
        if (StatusDisplayName(static_cast<TResStatus>(i)).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int OpenMgrCount() { return openMgrs ? static_cast<int>(openMgrs->size()) : 0; }
