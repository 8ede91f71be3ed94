// The list and collection markers of a component's items, rebuilt from the
// items' paths: between two values the lists and collections that the
// first lies in and the second does not are closed, a new collection item
// is opened where the item index changes, and the ones the second lies in
// are opened.  The spelled markers so made are turned into the listed ones
// that the walker gives and the notes keep.
#include "formfiletranslator/PolyxFormMarkers.h"

#include "formfiletranslator/PolyxOFMIds.h"

#include <QHash>

namespace {

enum class MarkerKind { Unknown, List, Collection };

// One list or collection a value lies in: its key (the property path up to
// its "["), and the element or collection item the value is in.
struct MarkerLevel {
    QString key;
    qint64 slot = 0;
    bool named = true; // a property name stands before its "["
};

struct MarkerValue {
    std::vector<MarkerLevel> levels;
    QString tail; // the property name after the last index
    bool indexOnly = false;
    bool binary = false; // "{" before the value, "}" behind it
    bool empty = false;
    QString open, close; // as the item had them
};

MarkerValue describeValue(const IPtr<IPolyxFormNotesItem>& item)
{
    MarkerValue v;
    const QString id = item->GetID();
    const QString prop = id.mid(GetFullObjectName(id).size());
    v.open = item->GetOpen();
    v.close = item->GetClose();
    // Both forms give binary data its "{" (the listed one may lose its "}"
    // to a list's ")").
    v.binary = v.open.endsWith(QLatin1Char('{'));
    v.empty = item->GetOrigText().isEmpty() && item->GetXlatText().isEmpty();
    qsizetype nameStart = 0;
    for (qsizetype i = 0; i < prop.size(); ++i) {
        if (prop.at(i) != QLatin1Char('[')) continue;
        const qsizetype close = prop.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) break;
        v.levels.push_back({prop.left(i).toUpper(), prop.mid(i + 1, close - i - 1).toLongLong(),
                            i > 0 && prop.at(i - 1) != QLatin1Char(']')});
        i = close;
        nameStart = i + 1 < prop.size() && prop.at(i + 1) == QLatin1Char('.') ? i + 2 : i + 1;
    }
    v.tail = v.levels.empty() ? prop : prop.mid(nameStart);
    v.indexOnly = !v.levels.empty() && v.tail.isEmpty();
    return v;
}

QString textOf(const IPtr<IPolyxFormNotesItem>& item)
{
    const QString orig = item->GetOrigText();
    return orig.isEmpty() ? item->GetXlatText() : orig;
}

} // namespace

QStringList FormMarkerWords(const QString& s)
{
    QStringList r;
    for (qsizetype i = 0; i < s.size();) {
        if (QStringView(s).mid(i, 4) == QLatin1String("item")) {
            r << QStringLiteral("item");
            i += 4;
        } else if (QStringView(s).mid(i, 3) == QLatin1String("end")) {
            r << QStringLiteral("end");
            i += 3;
        } else {
            r << s.mid(i, 1);
            ++i;
        }
    }
    return r;
}

std::vector<FormMarkers> SpelledFormMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    std::vector<MarkerValue> values;
    values.reserve(items.size());
    for (const IPtr<IPolyxFormNotesItem>& item : items) values.push_back(describeValue(item));

    // What each list or collection is: the paths tell for all but those
    // holding only index-only values; for those the markers do, in either
    // form: an Open that ends with "item" or whose last "(" or "<" is a "<"
    // (the last opening before the value is a collection's), a Close that
    // starts with "end" (the first closing after it is a collection
    // item's), or an empty value (an empty collection item).  Binary data
    // is a list element.
    const auto opensCollection = [](const QString& open) {
        const qsizetype list = open.lastIndexOf(QLatin1Char('('));
        return open.endsWith(QLatin1String("item")) || open.lastIndexOf(QLatin1Char('<')) > list;
    };
    QHash<QString, MarkerKind> kinds;
    QHash<QString, MarkerKind> hints;
    for (const MarkerValue& v : values)
        for (std::size_t j = 0; j < v.levels.size(); ++j) {
            const QString& key = v.levels[j].key;
            if (j + 1 < v.levels.size()) {
                // Followed by a name: a collection item's property; by an
                // index alone: an element that is a list or collection.
                kinds[key] = v.levels[j + 1].named ? MarkerKind::Collection : MarkerKind::List;
            } else if (!v.tail.isEmpty()) {
                kinds[key] = MarkerKind::Collection;
            } else if (!v.binary && (opensCollection(v.open) || v.close.startsWith(QLatin1String("end")) || v.empty)) {
                hints[key] = MarkerKind::Collection;
            }
        }
    const auto kindOf = [&](const QString& key) {
        const MarkerKind k = kinds.value(key, MarkerKind::Unknown);
        if (k != MarkerKind::Unknown) return k;
        return hints.value(key, MarkerKind::List);
    };
    // An order value stands one index before the properties of its item.
    for (MarkerValue& v : values)
        if (v.indexOnly && !v.empty && kindOf(v.levels.back().key) == MarkerKind::Collection) ++v.levels.back().slot;

    std::vector<QString> opens(values.size()), closes(values.size());
    const auto closeDown = [&](std::size_t a, std::size_t keep) {
        const MarkerValue& v = values[a];
        for (std::size_t j = v.levels.size(); j > keep; --j)
            closes[a] +=
                kindOf(v.levels[j - 1].key) == MarkerKind::Collection ? QStringLiteral("end>") : QStringLiteral(")");
    };
    for (std::size_t b = 0; b < values.size(); ++b) {
        const MarkerValue& v = values[b];
        std::size_t shared = 0;
        if (b > 0) {
            const MarkerValue& p = values[b - 1];
            while (shared < p.levels.size() && shared < v.levels.size() && p.levels[shared].key == v.levels[shared].key)
                ++shared;
            closeDown(b - 1, shared);
            if (shared > 0 && shared <= p.levels.size() && p.levels[shared - 1].slot != v.levels[shared - 1].slot
                && kindOf(v.levels[shared - 1].key) == MarkerKind::Collection) {
                closes[b - 1] += QStringLiteral("end");
                opens[b] += QStringLiteral("item");
            }
        }
        for (std::size_t j = shared; j < v.levels.size(); ++j)
            opens[b] +=
                kindOf(v.levels[j].key) == MarkerKind::Collection ? QStringLiteral("<item") : QStringLiteral("(");
    }
    if (!values.empty()) closeDown(values.size() - 1, 0);
    std::vector<FormMarkers> r(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        r[i].open = opens[i] + (values[i].binary ? QStringLiteral("{") : QString());
        r[i].close = (values[i].binary ? QStringLiteral("}") : QString()) + closes[i];
    }
    return r;
}

FormMarkers ListedFormMarkers::next(const QString& id, const QString& text, const FormMarkers& spelled)
{
    // An order value: an index-only value with a text that opens its
    // collection item.  An empty list or collection ("()", "<>") is listed
    // after its own Open was cleared.
    QStringList opens = FormMarkerWords(spelled.open);
    const bool order = id.endsWith(QLatin1Char(']')) && !text.isEmpty() && !opens.isEmpty()
                       && opens.constLast() == QLatin1String("item");
    if (order) opens.removeLast();
    FormMarkers r;
    r.open = pending_;
    for (const QString& w : opens) {
        if (w == QLatin1String("item")) r.open += w;
        else r.open = w;
    }
    if (text == QLatin1String("()") || text == QLatin1String("<>")) r.open.clear();
    for (const QString& w : FormMarkerWords(spelled.close)) {
        if (w == QLatin1String("end") || w == QLatin1String(">")) r.close += w;
        else r.close = w;
    }
    // The item's "item" stays pending after its order value until the
    // item's first value, or the collection's end.
    pending_ = order && !spelled.close.contains(QLatin1Char('>')) ? r.open + QStringLiteral("item") : QString();
    return r;
}

void RepairFormMarkers(const std::vector<IPtr<IPolyxFormNotesItem>>& items)
{
    const std::vector<FormMarkers> spelled = SpelledFormMarkers(items);
    ListedFormMarkers listed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FormMarkers m = listed.next(items[i]->GetID(), textOf(items[i]), spelled[i]);
        if (items[i]->GetOpen() != m.open) items[i]->SetOpen(m.open);
        if (items[i]->GetClose() != m.close) items[i]->SetClose(m.close);
    }
}
