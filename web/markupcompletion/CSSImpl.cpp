// The style-sheet syntax tree (see CSSImpl.h).
#include "markupcompletion/CSSImpl.h"

void TCSSStringList::Add(const QByteArray& S)
{
    if (!FItems.contains(S)) FItems.append(S);
}

void TCSSStringList::Remove(const QByteArray& S)
{
    const qsizetype i = FItems.indexOf(S);
    if (i < 0) return;
    FItems[i] = FItems.last();
    FItems.removeLast();
}

QByteArray TCSSStringList::GetItem(int Index) const
{
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : QByteArray();
}
