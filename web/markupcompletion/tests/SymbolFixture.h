// Helpers of the symbol manager's tests: a text parsed whole under a file
// name, and the names of an element's children.
#pragma once

#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QBuffer>
#include <QStringList>

inline void parseText(TMLSymbolManager& M, const QByteArray& Text, const QString& FileName)
{
    QBuffer b;
    b.setData(Text);
    b.open(QIODevice::ReadOnly);
    M.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, FileName)), nullptr);
}

inline QStringList childNames(const IPtr<IOTAMLTag>& Tag)
{
    QStringList names;
    Tag->SetShowAttributes(false);
    for (int i = 0; i < Tag->GetTagCount(); ++i) names << Tag->GetTags(i)->GetName();
    return names;
}
