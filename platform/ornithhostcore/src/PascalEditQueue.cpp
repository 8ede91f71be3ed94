// The edit queue of the language services (see PascalEditQueue.h).
#include "ornithhostcore/PascalEditQueue.h"

#include <algorithm>
#include <type_traits>

void TPasEditQueue::Insert(qsizetype Offset, const QString& Text)
{
    FEdits.append({Offset, 0, Text, int(FEdits.size())});
}

void TPasEditQueue::Delete(qsizetype Offset, qsizetype Count)
{
    FEdits.append({Offset, Count, QString(), int(FEdits.size())});
}

void TPasEditQueue::Replace(qsizetype Offset, qsizetype Count, const QString& Text)
{
    FEdits.append({Offset, Count, Text, int(FEdits.size())});
}

template <class Text>
bool TPasEditQueue::ApplyTo(Text& Source, QString* Error) const
{
    QList<Edit> edits = FEdits;
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        // At one offset the inserts go first (in queued order), so a delete
        // and an insert at its start replace the range in either order.
        if (a.Offset != b.Offset) return a.Offset < b.Offset;
        if ((a.Count == 0) != (b.Count == 0)) return a.Count == 0;
        return a.Order < b.Order;
    });
    auto fail = [&](const QString& Why) {
        if (Error) *Error = Why;
        return false;
    };
    qsizetype deletedTo = 0; // the end of the last deleted range
    for (const Edit& e : edits) {
        if (e.Offset < 0 || e.Count < 0 || e.Offset > Source.size() || e.Count > Source.size() - e.Offset)
            return fail(QStringLiteral("An edit at %1 lies outside the text").arg(e.Offset));
        if (e.Offset < deletedTo) return fail(QStringLiteral("The edit at %1 overlaps a deleted range").arg(e.Offset));
        deletedTo = std::max(deletedTo, e.Offset + e.Count);
    }
    Text out;
    out.reserve(Source.size());
    qsizetype at = 0;
    for (const Edit& e : edits) {
        out.append(Source.sliced(at, e.Offset - at));
        if constexpr (std::is_same_v<Text, QString>) out.append(e.Text);
        else out.append(e.Text.toUtf8());
        at = e.Offset + e.Count;
    }
    out.append(Source.sliced(at));
    Source = out;
    return true;
}

bool TPasEditQueue::Apply(QString& Source, QString* Error) const { return ApplyTo(Source, Error); }
bool TPasEditQueue::Apply(QByteArray& Source, QString* Error) const { return ApplyTo(Source, Error); }
