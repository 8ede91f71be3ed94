// An edit queue over a source text: inserts and deletes given at offsets of
// the original text, applied together so earlier edits do not move later
// ones.  The source updaters of the language services build on it.
#pragma once

#include "ornithhostcore/Export.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ORNITHHOSTCORE_EXPORT TPasEditQueue {
public:
    // Offsets and counts are in characters of the original text.
    void Insert(qsizetype Offset, const QString& Text);
    void Delete(qsizetype Offset, qsizetype Count);
    void Replace(qsizetype Offset, qsizetype Count, const QString& Text);
    bool IsEmpty() const { return FEdits.isEmpty(); }
    void Clear() { FEdits.clear(); }

    // Applies every edit to Source.  Refused (false, Source unchanged, the
    // reason in Error) when an edit lies outside the text or two deletes
    // overlap, or an insert falls inside a deleted range.  Inserts at one
    // offset keep the order they were queued in and come before a delete
    // that starts there.
    bool Apply(QString& Source, QString* Error = nullptr) const;
    // The same over UTF-8 bytes: offsets and counts are bytes of Source and
    // the inserted texts go in as UTF-8.
    bool Apply(QByteArray& Source, QString* Error = nullptr) const;

private:
    template <class Text>
    bool ApplyTo(Text& Source, QString* Error) const;
    struct Edit {
        qsizetype Offset;
        qsizetype Count; // characters deleted
        QString Text;    // inserted
        int Order;
    };
    QList<Edit> FEdits;
};
