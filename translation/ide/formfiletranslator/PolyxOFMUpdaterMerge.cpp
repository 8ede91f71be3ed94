// TOFMUpdater's merge: the values of a form against the old items of its
// notes, indexed by object (a moved component keeps its items, a renamed
// one leaves its old items unused), lists and collections merged as blocks
// with their markers put right, and the localizable flag of new items.
#include "formfiletranslator/PolyxOFMUpdater.h"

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

const QString SProblemNotes = QStringLiteral("Problem processing notes file: %1");
constexpr int kMaxLocalizableLength = 20000;

IPtr<IPolyxFormNotesItem> formItem(const IPtr<IInterface>& item)
{
    IPtr<IPolyxFormNotesItem> f = Supports<IPolyxFormNotesItem>(item);
    if (!f) throw EInvalidCast();
    return f;
}

// The markers of a collection run split into tokens: "item" and "end" as
// words, any other character alone.
QStringList markerTokens(const QString& s)
{
    QStringList r;
    for (qsizetype i = 0; i < s.size();) {
        if (s.mid(i, 4) == QLatin1String("item")) {
            r << QStringLiteral("item");
            i += 4;
        } else if (s.mid(i, 3) == QLatin1String("end")) {
            r << QStringLiteral("end");
            i += 3;
        } else {
            r << s.mid(i, 1);
            ++i;
        }
    }
    return r;
}

} // namespace

struct TOFMUpdater::Merge {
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
    bool deletedObject = false;

    IPtr<IPolyxNotesItems> out() const { return u.FNewNotesFile->GetItems(); }
    int valueCount() const { return u.FCurrStrings.Count(); }
    QString valueName(int i) const { return u.FCurrStrings.Strings(i); }

    void unmatched(int idx)
    {
        if (idx < 0 || idx >= static_cast<int>(old.size()) || matched[static_cast<std::size_t>(idx)]) return;
        matched[static_cast<std::size_t>(idx)] = true;
        const IPtr<IPolyxFormNotesItem> item = old[static_cast<std::size_t>(idx)];
        u.FNewText = item->GetXlatText();
        u.FCurrOpen = item->GetOpen();
        u.FCurrClose = item->GetClose();
        if (deletedObject || !item->GetOrigText().isEmpty() || !u.FUpdateFromOrig) {
            if (item->GetLocalize()) ++stats.UnusedCount;
            u.TakeUnusedString(item);
            return;
        }
        // A text only the translated form has, in an object the form keeps:
        // it stays behind the item that came before it.
        const QString prevId = idx > 0 ? old[static_cast<std::size_t>(idx - 1)]->GetID() : QString();
        const IPtr<IPolyxNotesItems> items = out();
        int pos = -1;
        for (int i = 0; !prevId.isEmpty() && i < items->GetCount(); ++i)
            if (items->GetI(i)->GetID().compare(prevId, Qt::CaseInsensitive) == 0) pos = i;
        if (pos < 0) items->Add(IPtr<IInterface>(item));
        else items->Insert(pos + 1, IPtr<IInterface>(item));
        if (item->GetLocalize()) ++stats.UnchangedCount;
        item->SetOrder(-2);
    }

    void unmatchedRange(int from, int to)
    {
        for (int i = std::max(from, 0); i <= to; ++i) unmatched(i);
    }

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
        ++cur;
        int idx = -1;
        for (int x = first; first >= 0 && x < static_cast<int>(old.size()); ++x)
            if (!matched[static_cast<std::size_t>(x)] &&
                old[static_cast<std::size_t>(x)]->GetID().compare(name, Qt::CaseInsensitive) == 0) {
                idx = x;
                break;
            }
        if (idx >= 0) {
            const IPtr<IPolyxFormNotesItem> item = old[static_cast<std::size_t>(idx)];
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
            item->SetOrigText(QString());
            item->SetStatus(rsTranslated);
        }
        item->SetOrder(-2);
        item->SetClassType(u.FCurrClassType);
        item->SetOpen(u.FCurrOpen);
        item->SetClose(u.FCurrClose);
        item->SetLocalize(u.isLocalizable(name, u.FCurrClassType, item->GetOrigText()));
        u.NewString(item);
        if (item->GetLocalize()) ++stats.NewCount;
    }

    // A list or collection element with everything below it, against the
    // object's old items first..last.
    void mergeBlock(const QString& objectPath, int first, int last)
    {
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
        if (found >= 0) unmatchedRange(first, found - 1);
        else if (k == 0) unmatchedRange(first, last - 1);
        const QString sub = objectPath + r;
        int j = first;
        for (int x = last; x > first; --x)
            if (old[static_cast<std::size_t>(x)]->GetID().contains(sub)) {
                j = x;
                break;
            }
        do {
            if (valueName(cur).mid(sub.size()).contains(QLatin1Char(']'))) mergeBlock(sub, first, j);
            else mergeOne(first);
        } while (cur < valueCount() && valueName(cur).contains(sub));
        if (found >= 0) unmatchedRange(first, j);
    }

    void mergeObject(const QString& objectPath, int first, int last)
    {
        while (cur < valueCount() && GetFullObjectName(valueName(cur)) == objectPath) {
            if (first >= 0 && valueName(cur).mid(objectPath.size()).contains(QLatin1Char(']')))
                mergeBlock(objectPath, first, last);
            else
                mergeOne(first);
        }
    }

    bool hasRemainingValues(const QString& objectPath, int* at) const
    {
        for (int i = cur; i < valueCount(); ++i)
            if (GetFullObjectName(valueName(i)).compare(objectPath, Qt::CaseInsensitive) == 0) {
                *at = i;
                return true;
            }
        return false;
    }

    void fixListRun(const IPtr<IPolyxNotesItems>& items, int& i)
    {
        const auto keyOf = [&](int x) {
            const QString id = items->GetI(x)->GetID();
            return id.left(id.lastIndexOf(QLatin1Char('[')));
        };
        const QString key = keyOf(i);
        int end = i + 1;
        while (end < items->GetCount() && items->GetI(end)->GetID().contains(QLatin1Char('[')) && keyOf(end) == key)
            ++end;
        bool closed = false;
        for (int x = i; x < end; ++x) {
            const IPtr<IPolyxFormNotesItem> f = formItem(items->GetI(x));
            if (x != i && f->GetOpen().contains(QLatin1Char('('))) f->SetOpen(f->GetOpen().remove(QLatin1Char('(')));
            if (x != end - 1 && f->GetClose().contains(QLatin1Char(')'))) {
                f->SetClose(f->GetClose().remove(QLatin1Char(')')));
                closed = true;
            }
        }
        const IPtr<IPolyxFormNotesItem> lastItem = formItem(items->GetI(end - 1));
        if (closed && !lastItem->GetClose().contains(QLatin1Char(')')))
            lastItem->SetClose(QLatin1Char(')') + lastItem->GetClose());
        i = end;
    }

    void fixCollectionRun(const IPtr<IPolyxNotesItems>& items, int& i)
    {
        const auto keyOf = [&](int x) {
            const QString id = items->GetI(x)->GetID();
            const qsizetype at = id.indexOf(QLatin1Char('['), GetFullObjectName(id).size());
            return at < 0 ? QString() : id.left(at);
        };
        const QString key = keyOf(i);
        int end = i + 1;
        while (end < items->GetCount() && !key.isEmpty() && keyOf(end) == key) ++end;
        std::vector<IPtr<IPolyxFormNotesItem>> run;
        bool nested = false;
        for (int x = i; x < end; ++x) {
            run.push_back(formItem(items->GetI(x)));
            if (run.back()->GetID().mid(key.size()).count(QLatin1Char('[')) > 1) nested = true;
        }
        i = end;
        if (key.isEmpty() || nested) return; // nested collections keep the markers of the walk
        struct Tok {
            std::size_t item;
            bool close;
            QString text;
            bool keep = true;
        };
        std::vector<Tok> toks;
        std::vector<qint64> group;
        for (std::size_t x = 0; x < run.size(); ++x) {
            const QString rest = run[x]->GetID().mid(key.size() + 1);
            group.push_back(rest.left(rest.indexOf(QLatin1Char(']'))).toLongLong());
            for (const QString& t : markerTokens(run[x]->GetOpen())) toks.push_back({x, false, t});
            for (const QString& t : markerTokens(run[x]->GetClose())) toks.push_back({x, true, t});
        }
        const auto keepOnce = [&](const QString& t, bool first, bool perItem) {
            std::vector<bool> seen(run.size() + 1, false);
            QList<qint64> seenGroups;
            const auto visit = [&](Tok& tok) {
                if (tok.text != t) return;
                const qint64 g = perItem ? group[tok.item] : 0;
                if (seenGroups.contains(g)) tok.keep = false;
                else seenGroups << g;
            };
            if (first) for (Tok& tok : toks) visit(tok);
            else for (auto it = toks.rbegin(); it != toks.rend(); ++it) visit(*it);
        };
        keepOnce(QStringLiteral("<"), true, false);
        keepOnce(QStringLiteral(">"), false, false);
        keepOnce(QStringLiteral("item"), true, true);
        keepOnce(QStringLiteral("end"), false, true);
        int opens = 0, closes = 0;
        for (const Tok& tok : toks) {
            if (tok.text == QLatin1String("(")) ++opens;
            if (tok.text == QLatin1String(")")) ++closes;
        }
        for (auto it = toks.rbegin(); it != toks.rend() && opens > closes; ++it)
            if (it->keep && it->text == QLatin1String("(")) it->keep = false, --opens;
        for (auto it = toks.begin(); it != toks.end() && closes > opens; ++it)
            if (it->keep && it->text == QLatin1String(")")) it->keep = false, --closes;
        for (std::size_t x = 0; x < run.size(); ++x) {
            QString open, close;
            for (const Tok& tok : toks)
                if (tok.item == x && tok.keep) (tok.close ? close : open) += tok.text;
            if (run[x]->GetOpen() != open) run[x]->SetOpen(open);
            if (run[x]->GetClose() != close) run[x]->SetClose(close);
        }
    }

    void fixMarkers(int from)
    {
        const IPtr<IPolyxNotesItems> items = out();
        for (int i = std::max(from, 0); i < items->GetCount();) {
            const QString open = formItem(items->GetI(i))->GetOpen();
            if (open == QLatin1String("(")) fixListRun(items, i);
            else if (open.startsWith(QLatin1Char('<')) || open == QLatin1String("item")) fixCollectionRun(items, i);
            else ++i;
        }
    }

    void run()
    {
        std::size_t i = 0;
        while (i < old.size() && old[i]->GetOrder() == -1) {
            u.AddString(old[i]);
            matched[i] = true;
            ++i;
        }
        for (; i < old.size(); ++i) {
            const QString path = GetFullObjectName(old[i]->GetID());
            if (!index.empty() && index.back().path.compare(path, Qt::CaseInsensitive) == 0)
                index.back().last = static_cast<int>(i);
            else
                index.push_back({path, static_cast<int>(i), static_cast<int>(i)});
        }
        std::size_t cursor = 0;
        while (cur < valueCount()) {
            const QString objectPath = GetFullObjectName(valueName(cur));
            const std::size_t from = u.FCurrStrings.Data(cur)->Order != -1 ? 0 : cursor;
            std::size_t found = index.size();
            for (std::size_t e = from; e < index.size(); ++e)
                if (index[e].alive && index[e].path.compare(objectPath, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            const int addedFrom = out()->GetCount();
            if (found < index.size()) {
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
                unmatchedRange(index[found].first, index[found].last);
            } else {
                mergeObject(objectPath, -1, -1);
            }
            fixMarkers(addedFrom);
        }
        for (const Range& r : index) {
            if (!r.alive) continue;
            const QString path = r.path;
            const qsizetype colon = path.lastIndexOf(QLatin1Char(':'));
            deletedObject = !(colon >= 1 && path.at(colon - 1) == QLatin1Char('I'));
            unmatchedRange(r.first, r.last);
            deletedObject = false;
        }
    }
};

bool TOFMUpdater::isLocalizable(const QString& id, const QString& cls, const QString& orig)
{
    if (id.endsWith(QLatin1Char('.'))) return false;
    if (id.endsWith(QLatin1Char(']')) && cls.startsWith(QLatin1String("C:"))) return false;
    if (orig.size() > kMaxLocalizableLength) return false;
    QString className = GetClassName(cls, true, FCurrFormInfo);
    if (className == QLatin1String("TFrame")) className = QStringLiteral("TForm");
    const QString prop = GetPropName(id);
    if (className == QLatin1String("TForm") &&
        (prop == QLatin1String("TabStop") || prop == QLatin1String("TabOrder")))
        return false;
    TPolyxFormTypes* types = PolyxFormTypes();
    const QString formFile = FCurrName.isEmpty() ? FCurrXlatName : FCurrName;
    const IPtr<IPolyxFormType> type = types ? types->IndexOfExt(ExtractFileExt(formFile)) : IPtr<IPolyxFormType>();
    if (!type) return true;
    try {
        return type->IsLocalizable(className, prop, id);
    } catch (const std::exception&) {
        return true;
    }
}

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
        FNewNotesFile = notes;
        m.run();
        const IPtr<IPolyxNotesItems> items = notes->GetItems();
        int order = 0;
        for (int i = 0; i < items->GetCount(); ++i) {
            const IPtr<IPolyxFormNotesItem> item = formItem(items->GetI(i));
            if (item->GetID().startsWith(QLatin1Char('-'))) item->SetID(item->GetID().mid(1));
            if (item->GetOrder() != -1) item->SetOrder(order++);
        }
        const IPtr<IPolyxNotesStats> st = notes->GetStats();
        const IPtr<IPolyxNotesStats> was = oldNotes ? oldNotes->GetStats() : IPtr<IPolyxNotesStats>();
        st->SetVersion(was ? was->GetVersion() : PolyxDefaultNotesVersion);
        if (!was || FUpdateFromOrig) st->SetOrigDateTime(DateOfFile(FCurrName));
        else st->SetOrigDateTime(was->GetOrigDateTime());
        if (QFileInfo::exists(FCurrXlatName)) st->SetXlatDateTime(DateOfFile(FCurrXlatName));
        else st->SetXlatDateTime(FUpdateFromOrig ? DateOfFile(FCurrName) : 0);
        st->SetOrigLCID(FOrigLCID);
        st->SetXlatLCID(FXlatLCID);
        st->SetOrigFileName(FCurrName.isEmpty() && was ? was->GetOrigFileName() : FCurrName);
        FCurrStrings.Clear();
        FXlatStrings = nullptr;
        FNotesChanged = true;
        return true;
    } catch (const std::exception&) {
        FNewNotesFile = oldNotes;
        FCurrStrings.Clear();
        FXlatStrings = nullptr;
        if (!FInExecute) ShowError(SProblemNotes.arg(FCurrNotesName));
        return false;
    }
}
