// TOFMUpdater's merge: the values of a form against the old items of its
// notes, indexed by object (a moved component keeps its items, a renamed
// one leaves its old items unused), lists and collections merged as blocks
// with their markers put right, and the localizable flag of new items.
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "formfiletranslator/PolyxFormMarkers.h"
#include "formfiletranslator/PolyxFormNotes.h"
#include "formfiletranslator/PolyxFormType.h"
#include "formfiletranslator/PolyxOFMIds.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxRepositoryService.h"
#include "translationkernel/PolyxStrs.h"

#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>

namespace {

// Merges the values read from a form into a fresh notes file, reusing the old notes' items so that
// translations survive. UpdateFile gathers the old items, makes the new notes current and lets
// Merge::run walk the form's values object by object; values are paired with old items by ID, and
// leftovers are either kept in place or passed on as unused. The same code serves source runs and
// read-backs, and FUpdateFromOrig decides which text is compared. During the merge order -1 means
// unused and -2 kept but not yet numbered; final numbers are given at the end.
const QString SProblemNotes = QStringLiteral("Problem processing notes file: %1");
// Counted in QString units, that is UTF-16 code units; a longer original text is not offered for
// translation.
constexpr int kMaxLocalizableLength = 20000;

// Throws instead of returning null, so an item of another kind stops the merge rather than being
// dropped from the notes unnoticed.
IPtr<IPolyxFormNotesItem> formItem(const IPtr<IInterface>& item)
{
    IPtr<IPolyxFormNotesItem> f = Supports<IPolyxFormNotesItem>(item);
    if (!f) throw EInvalidCast();
    return f;
}

} // namespace

// The state of one merge. old and matched run in parallel, index groups old into ranges by object,
// and cur is the next form value to take. mergeOne alone moves cur forward, by one each call,
// which is what makes the loops around it end.
struct TOFMUpdater::Merge {
    // A stretch of neighbouring old items with the same object path, both ends included. alive is
    // cleared once the range has been merged or given up, so it is not handled twice.
    struct Range {
        QString path;
        int first;
        int last;
        bool alive = true;
    };

    TOFMUpdater& u;
    TStats& stats;
    std::vector<IPtr<IPolyxFormNotesItem>> old;
    std::vector<bool> matched;
    std::vector<Range> index;
    int cur = 0;
    // Set only for the last sweep in run; it sends even items without an original text to the
    // unused ones.
    bool deletedObject = false;

    IPtr<IPolyxNotesItems> out() const { return u.FNewNotesFile->GetItems(); }
    int valueCount() const { return u.FCurrStrings.Count(); }
    QString valueName(int i) const { return u.FCurrStrings.Strings(i); }

    // Settles an old item for which the form has no value. Setting matched first makes repeated
    // calls harmless, which the callers need because the ranges they sweep overlap.
    void unmatched(int idx)
    {
        if (idx < 0 || idx >= static_cast<int>(old.size()) || matched[static_cast<std::size_t>(idx)]) return;
        matched[static_cast<std::size_t>(idx)] = true;
        const IPtr<IPolyxFormNotesItem> item = old[static_cast<std::size_t>(idx)];
        u.FNewText = item->GetXlatText();
        u.FCurrOpen = item->GetOpen();
        u.FCurrClose = item->GetClose();
        // An original text means the source once had this value and has now lost it, so the item
        // becomes unused. In a read-back, any value missing from the translated form is treated
        // the same way.
        if (deletedObject || !item->GetOrigText().isEmpty() || !u.FUpdateFromOrig) {
            if (item->GetLocalize()) ++stats.UnusedCount;
            u.TakeUnusedString(item);
            return;
        }
        // A text only the translated form has, in an object the form keeps:
        // it stays behind the item that came before it.
        const QString prevId = idx > 0 ? old[static_cast<std::size_t>(idx - 1)]->GetID() : QString();
        const IPtr<IPolyxNotesItems> items = out();
        // The search runs on to the last item with that ID. With old items A, X, B, where only the
        // translated form has X, and A, B already written, A is found at 0 and X goes in at 1. If
        // the predecessor is not in the new notes, the item is appended.
        int pos = -1;
        for (int i = 0; !prevId.isEmpty() && i < items->GetCount(); ++i)
            if (items->GetI(i)->GetID().compare(prevId, Qt::CaseInsensitive) == 0) pos = i;
        if (pos < 0) items->Add(IPtr<IInterface>(item));
        else items->Insert(pos + 1, IPtr<IInterface>(item));
        if (item->GetLocalize()) ++stats.UnchangedCount;
        item->SetOrder(-2);
    }

    // An end before the start is an empty range, as when mergeBlock finds its element at the very
    // first item and passes first - 1.
    void unmatchedRange(int from, int to)
    {
        for (int i = std::max(from, 0); i <= to; ++i) unmatched(i);
    }

    // Class type and markers follow the form just read, not the old notes, since the item may now
    // stand elsewhere in its list. Order -2 lets UpdateFile number the item.
    void takeMarkers(const IPtr<IPolyxFormNotesItem>& item)
    {
        if (item->GetOrder() != -2) item->SetOrder(-2);
        if (item->GetClassType() != u.FCurrClassType) item->SetClassType(u.FCurrClassType);
        if (item->GetOpen() != u.FCurrOpen) item->SetOpen(u.FCurrOpen);
        if (item->GetClose() != u.FCurrClose) item->SetClose(u.FCurrClose);
    }

    // The first remaining value merged against the old items from `first`
    // (-1: it is new).
    void mergeOne(int first)
    {
        const TPolyxFormDataString* d = u.FCurrStrings.Data(cur);
        const QString name = valueName(cur);
        u.FNewText = d->OrigText;
        u.FCurrOrder = -2;
        u.FCurrClassType = d->ObjClass;
        u.FCurrOpen = d->Open;
        u.FCurrClose = d->Close;
        // Moves on before the search, so the value counts as taken whether or not an old item is
        // found.
        ++cur;
        int idx = -1;
        // The search runs to the end of the old items, not just of the object's range, and skips
        // matched ones. With two values of the same name, the first takes the first such item and
        // the second the next.
        for (int x = first; first >= 0 && x < static_cast<int>(old.size()); ++x)
            if (!matched[static_cast<std::size_t>(x)]
                && old[static_cast<std::size_t>(x)]->GetID().compare(name, Qt::CaseInsensitive) == 0) {
                idx = x;
                break;
            }
        if (idx >= 0) {
            const IPtr<IPolyxFormNotesItem> item = old[static_cast<std::size_t>(idx)];
            // A source run compares original texts and a read-back translated ones, so a
            // translation that differs from its original does not count as a change.
            const QString was = u.FUpdateFromOrig ? item->GetOrigText() : item->GetXlatText();
            if (was != u.FNewText) {
                if (item->GetLocalize()) ++stats.ChangedCount;
                u.TakeChangedString(item);
            } else {
                if (item->GetLocalize()) ++stats.UnchangedCount;
                u.AddString(item);
            }
            matched[static_cast<std::size_t>(idx)] = true;
            takeMarkers(item);
            return;
        }
        const IPtr<IPolyxFormNotesItem> item = formItem(u.FNewNotesFile->CreateNotesItem());
        item->SetID(name);
        // Until a translation is found, the form's own text serves as the translated text, so the
        // translated form shows the original rather than nothing.
        item->SetXlatText(u.FNewText);
        if (u.FUpdateFromOrig) {
            item->SetOrigText(u.FNewText);
            item->SetStatus(rsUnTranslated);
            if (PolyxINTOptionProps && PolyxINTOptionProps->AutomaticallyQueryRepository.Value()) {
                QString found;
                if (GetTranslation(u.FOrigLCID, u.FXlatLCID, u._ConvertToRawString(u.FNewText), found)) {
                    item->SetXlatText(u._ConvertFromRawString(found));
                    item->SetStatus(rsAutoTranslated);
                }
            }
        } else {
            // A value found only in the translated form gets an empty original text. That is how
            // unmatched recognizes it in later source runs and keeps it while its object remains.
            item->SetOrigText(QString());
            item->SetStatus(rsTranslated);
        }
        item->SetOrder(-2);
        item->SetClassType(u.FCurrClassType);
        item->SetOpen(u.FCurrOpen);
        item->SetClose(u.FCurrClose);
        // Has to follow the setting of the original text, whose length the check looks at. In a
        // read-back that text is empty, so the length limit does not come into play.
        item->SetLocalize(u.isLocalizable(name, u.FCurrClassType, item->GetOrigText()));
        u.NewString(item);
        if (item->GetLocalize()) ++stats.NewCount;
    }

    // A list or collection element with everything below it, against the
    // object's old items first..last.
    void mergeBlock(const QString& objectPath, int first, int last)
    {
        // Cuts the element's path out of the name, up to the last "]". If the name goes on with
        // ".Columns[2].Caption" after the object path, r is ".Columns[2]" and k is 2; with
        // ".Columns[2].Items[0].Text" r reaches to ".Items[0]" and k is 0.
        const QString after = valueName(cur).mid(objectPath.size());
        const QString r = after.left(after.lastIndexOf(QLatin1Char(']')) + 1);
        const qsizetype open = r.lastIndexOf(QLatin1Char('['));
        const qint64 k = open < 0 ? 0 : r.mid(open + 1, r.size() - open - 2).toLongLong();
        int found = -1;
        for (int x = first; x < last; ++x)
            if (old[static_cast<std::size_t>(x)]->GetID().contains(r)) {
                found = x;
                break;
            }
        // Old items ahead of the element's first one are settled now, before its values are
        // written, so that those kept come out in front of it. If no old item is found for an
        // element with index 0, the unmatched items before last are settled instead.
        if (found >= 0) unmatchedRange(first, found - 1);
        else if (k == 0) unmatchedRange(first, last - 1);
        const QString sub = objectPath + r;
        // j is the last old item that mentions the element, or first if none after it does; it
        // bounds both the nested blocks and the sweep at the end.
        int j = first;
        for (int x = last; x > first; --x)
            if (old[static_cast<std::size_t>(x)]->GetID().contains(sub)) {
                j = x;
                break;
            }
        // The value at cur supplied the path, so it belongs to the block and the body can run
        // before the test. A further "]" behind the path means a deeper element, merged by
        // recursion with a longer path.
        do {
            if (valueName(cur).mid(sub.size()).contains(QLatin1Char(']'))) mergeBlock(sub, first, j);
            else mergeOne(first);
        } while (cur < valueCount() && valueName(cur).contains(sub));
        if (found >= 0) unmatchedRange(first, j);
    }

    // Takes values as long as they belong to the object. For a new object first is -1: there are
    // no old items to line up with, so list elements too are added one by one.
    void mergeObject(const QString& objectPath, int first, int last)
    {
        while (cur < valueCount() && GetFullObjectName(valueName(cur)) == objectPath) {
            if (first >= 0 && valueName(cur).mid(objectPath.size()).contains(QLatin1Char(']')))
                mergeBlock(objectPath, first, last);
            else mergeOne(first);
        }
    }

    // Tells an object that has moved further down the form from one that is gone. at is written
    // only when a value is found.
    bool hasRemainingValues(const QString& objectPath, int* at) const
    {
        for (int i = cur; i < valueCount(); ++i)
            if (GetFullObjectName(valueName(i)).compare(objectPath, Qt::CaseInsensitive) == 0) {
                *at = i;
                return true;
            }
        return false;
    }

    // The markers of the object's items (the last ones of the new notes),
    // put right from their paths.
    void fixMarkers(const QString& objectPath)
    {
        const IPtr<IPolyxNotesItems> items = out();
        int from = items->GetCount();
        while (from > 0) {
            const IPtr<IPolyxFormNotesItem> item = formItem(items->GetI(from - 1));
            // Walks back from the end and stops at an unused item or at another object, so only
            // the object's own trailing run is handed to the repair.
            if (item->GetOrder() == -1
                || GetFullObjectName(item->GetID()).compare(objectPath, Qt::CaseInsensitive) != 0)
                break;
            --from;
        }
        std::vector<IPtr<IPolyxFormNotesItem>> run;
        for (int i = from; i < items->GetCount(); ++i) run.push_back(formItem(items->GetI(i)));
        RepairFormMarkers(run);
    }

    // Visits the objects in the form's order while a cursor moves through the old ranges. Old
    // objects passed over on the way are settled where they stood if the form no longer has them,
    // or left for later if it does.
    void run()
    {
        std::size_t i = 0;
        // Items already unused are carried over and marked as matched before the index is built,
        // so they belong to no range and no value is paired with them.
        while (i < old.size() && old[i]->GetOrder() == -1) {
            u.AddString(old[i]);
            matched[i] = true;
            ++i;
        }
        for (; i < old.size(); ++i) {
            const QString path = GetFullObjectName(old[i]->GetID());
            // Only neighbours are joined: paths A, A, B, A give three ranges, the last of them a
            // second one for A.
            if (!index.empty() && index.back().path.compare(path, Qt::CaseInsensitive) == 0)
                index.back().last = static_cast<int>(i);
            else index.push_back({path, static_cast<int>(i), static_cast<int>(i)});
        }
        std::size_t cursor = 0;
        while (cur < valueCount()) {
            const QString objectPath = GetFullObjectName(valueName(cur));
            // Normally the search starts at the cursor. A value marked by the loop below belongs
            // to an object whose range may lie behind the cursor, so it searches from the start.
            const std::size_t from = u.FCurrStrings.Data(cur)->Order != -1 ? 0 : cursor;
            std::size_t found = index.size();
            for (std::size_t e = from; e < index.size(); ++e)
                if (index[e].alive && index[e].path.compare(objectPath, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            if (found < index.size()) {
                // Take old ranges A, B, C and a form with B, A, C. For B, found is 1 and A is
                // passed over; as A still has values, its first one gets order 0 and the range
                // stays alive. The cursor becomes 2. A is then found at 0 by searching from the
                // start, the cursor stays at 2, and C follows normally.
                for (std::size_t e = cursor; e < found; ++e) {
                    if (!index[e].alive) continue;
                    int at = -1;
                    if (hasRemainingValues(index[e].path, &at)) {
                        u.FCurrStrings.Data(at)->Order = 0;
                        continue;
                    }
                    index[e].alive = false;
                    unmatchedRange(index[e].first, index[e].last);
                }
                if (found >= cursor) cursor = found + 1;
                index[found].alive = false;
                mergeObject(objectPath, index[found].first, index[found].last);
                // Settles what mergeObject left of this range: properties the object no longer has
                // in the form.
                unmatchedRange(index[found].first, index[found].last);
            } else {
                mergeObject(objectPath, -1, -1);
            }
            // Comes right after each object, while its items are still the last ones in the new
            // notes.
            fixMarkers(objectPath);
        }
        for (const Range& r : index) {
            if (!r.alive) continue;
            const QString path = r.path;
            const qsizetype colon = path.lastIndexOf(QLatin1Char(':'));
            // For ranges no value has reached. If the character before the last colon of the path
            // is "I", the object is not treated as deleted, and its items without an original text
            // stay in the notes. The test on colon guards the access when there is no colon or
            // nothing stands before it.
            deletedObject = !(colon >= 1 && path.at(colon - 1) == QLatin1Char('I'));
            unmatchedRange(r.first, r.last);
            deletedObject = false;
        }
    }
};

// Decides whether a new item is offered for translation. The early refusals cover IDs ending in a
// dot, "C:" elements standing for themselves rather than a property, overlong texts, and a form's
// TabStop and TabOrder. The rest is up to the form type registered for the extension; if there is
// none or it fails, the answer is yes, so a text is not hidden by mistake.
bool TOFMUpdater::isLocalizable(const QString& id, const QString& cls, const QString& orig)
{
    if (id.endsWith(QLatin1Char('.'))) return false;
    if (id.endsWith(QLatin1Char(']')) && cls.startsWith(QLatin1String("C:"))) return false;
    if (orig.size() > kMaxLocalizableLength) return false;
    QString className = GetClassName(cls, true, FCurrFormInfo);
    // Frames follow the rules for forms, so this must precede the TabStop test and the question to
    // the form type.
    if (className == QLatin1String("TFrame")) className = QStringLiteral("TForm");
    const QString prop = GetPropName(id);
    if (className == QLatin1String("TForm") && (prop == QLatin1String("TabStop") || prop == QLatin1String("TabOrder")))
        return false;
    TPolyxFormTypes* types = PolyxFormTypes();
    // FCurrName is empty when a translated form is handled on its own, and its own extension then
    // selects the form type.
    const QString formFile = FCurrName.isEmpty() ? FCurrXlatName : FCurrName;
    const IPtr<IPolyxFormType> type = types ? types->IndexOfExt(ExtractFileExt(formFile)) : IPtr<IPolyxFormType>();
    if (!type) return true;
    try {
        return type->IsLocalizable(className, prop, id);
    } catch (const std::exception&) {
        return true;
    }
}

// Builds new notes next to the old ones. Items with a match are carried over as the same objects,
// not as copies. A false result means that the former notes are current again.
bool TOFMUpdater::UpdateFile(TStats& stats)
{
    const IPtr<IPolyxNotesFile> oldNotes = FNewNotesFile;
    try {
        IPtr<IPolyxNotesFile> notes(new TPolyxFormNotesFile);
        notes->GetStats()->SetOrigLCID(FOrigLCID);
        notes->GetStats()->SetXlatLCID(FXlatLCID);
        Merge m{*this, stats, {}, {}, {}};
        if (oldNotes) {
            FXlatStrings = oldNotes->GetItems();
            for (int i = 0; i < FXlatStrings->GetCount(); ++i) m.old.push_back(formItem(FXlatStrings->GetI(i)));
        }
        m.matched.assign(m.old.size(), false);
        // Must come after the old items are gathered and before run, because Merge writes to
        // whatever FNewNotesFile refers to.
        FNewNotesFile = notes;
        m.run();
        const IPtr<IPolyxNotesItems> items = notes->GetItems();
        int order = 0;
        for (int i = 0; i < items->GetCount(); ++i) {
            const IPtr<IPolyxFormNotesItem> item = formItem(items->GetI(i));
            if (item->GetID().startsWith(QLatin1Char('-'))) item->SetID(item->GetID().mid(1));
            // Numbers the items in their final sequence and leaves unused ones at -1: orders -1,
            // -2, -2 become -1, 0, 1.
            if (item->GetOrder() != -1) item->SetOrder(order++);
        }
        const IPtr<IPolyxNotesStats> st = notes->GetStats();
        const IPtr<IPolyxNotesStats> was = oldNotes ? oldNotes->GetStats() : IPtr<IPolyxNotesStats>();
        st->SetVersion(was ? was->GetVersion() : PolyxDefaultNotesVersion);
        // A read-back keeps the recorded source date. Taking the current one would hide a source
        // change that has not been merged yet.
        if (!was || FUpdateFromOrig) st->SetOrigDateTime(DateOfFile(FCurrName));
        else st->SetOrigDateTime(was->GetOrigDateTime());
        // With no translated form on disk, a source run records the source's date for the time
        // being; sourceStep replaces it with the new file's date once that is written.
        if (QFileInfo::exists(FCurrXlatName)) st->SetXlatDateTime(DateOfFile(FCurrXlatName));
        else st->SetXlatDateTime(FUpdateFromOrig ? DateOfFile(FCurrName) : 0);
        st->SetOrigLCID(FOrigLCID);
        st->SetXlatLCID(FXlatLCID);
        // An empty FCurrName means no source form is known, so the name from the old notes is kept
        // rather than lost.
        st->SetOrigFileName(FCurrName.isEmpty() && was ? was->GetOrigFileName() : FCurrName);
        FCurrStrings.Clear();
        FXlatStrings = nullptr;
        // Set after every merge that succeeds, even if no text differed, so that new dates,
        // markers and numbers get saved too.
        FNotesChanged = true;
        return true;
    } catch (const std::exception&) {
        // Makes the former notes current again and leaves FNotesChanged as it was, so a failed
        // merge does not itself cause a save. In a nested read-back no message is shown.
        FNewNotesFile = oldNotes;
        FCurrStrings.Clear();
        FXlatStrings = nullptr;
        if (!FInExecute) ShowError(SProblemNotes.arg(FCurrNotesName));
        return false;
    }
}
