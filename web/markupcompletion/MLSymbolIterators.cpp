// The symbol manager's iterators: its registered elements, and a snapshot of
// its parser's caret tag stack.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

namespace {

// Reads the manager live through a plain pointer, so the manager must outlive the iterator. A null
// manager gives a count of 0 and null tags.
class TSymbolManagerIterator : public TInterfacedObject, public ISymbolManagerIterator {
public:
    KX_INTERFACES(ISymbolManagerIterator)
    explicit TSymbolManagerIterator(TMLSymbolManager* Manager) : FManager(Manager) {}
    int TagCount() override { return FManager ? FManager->TagCount() : 0; }
    IPtr<IOTAMLTag> GetTag(int Index) override { return FManager ? FManager->GetTag(Index) : nullptr; }

private:
    TMLSymbolManager* FManager;
};

// Copies the tags from the top of the stack outwards when it is made, so later parses do not
// change the walk. A null manager gives an empty walk.
class TTagStackIteration : public TInterfacedObject, public ITagStackIterator {
public:
    KX_INTERFACES(ITagStackIterator)
    explicit TTagStackIteration(TMLSymbolManager* Manager)
    {
        if (Manager)
            for (TTagEntry* e = Manager->Parser()->FCurTagStack.Top; e; e = e->Next) FTags.append(e->Tag);
    }
    bool HasMore() override { return FNext < FTags.size(); }
    // A stack entry may hold a null tag, so null does not prove the end; HasMore does.
    IPtr<IOTAMLTag> NextTag() override { return HasMore() ? FTags.at(FNext++) : nullptr; }

private:
    QList<IPtr<IOTAMLTag>> FTags;
    qsizetype FNext = 0;
};

} // namespace

IPtr<ISymbolManagerIterator> GetSymbolManagerIterator(TMLSymbolManager* Manager)
{
    return IPtr<ISymbolManagerIterator>(new TSymbolManagerIterator(Manager));
}

IPtr<ITagStackIterator> GetTagStackIterator(TMLSymbolManager* Manager)
{
    return IPtr<ITagStackIterator>(new TTagStackIteration(Manager));
}
