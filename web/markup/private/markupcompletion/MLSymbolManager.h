// The markup symbol manager, as far as the tag model needs it: the tag case
// in which names are emitted, and the close-tag entries that completion
// shows among an element's children.
#pragma once

#include "markupcompletion/MLParserUtils.h"

#include <QList>
#include <QString>

class THTMLTag;

class MARKUPCOMPLETION_EXPORT TMLSymbolManager {
public:
    virtual ~TMLSymbolManager() = default;
    void SetTagCase(TTagCase Value) { FTagCase = Value; }
    TTagCase GetTagCase() const { return FTagCase; }
    // The name in the tag case.
    QString CaseTag(const QString& S) const;
    // The close-tag entries made by the last parse.
    QList<IPtr<IOTAMLTag>>& ClosedTags() { return FClosedTags; }
    // Inserts each close-tag entry in turn at Tag's window start (so they
    // end up in reverse order); answers how many.
    virtual int InsertCustomElements(QList<IPtr<IOTAMLTag>>& List, THTMLTag* Tag);
    // Deletes every close-tag entry from List; answers the close-tag count.
    virtual int RemoveCustomElements(QList<IPtr<IOTAMLTag>>& List);

protected:
    TTagCase FTagCase = tcNormal;
    QList<IPtr<IOTAMLTag>> FClosedTags;
};
