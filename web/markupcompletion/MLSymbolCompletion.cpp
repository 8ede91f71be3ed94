// What completion reads from the symbol manager after a parse: the current
// element, the element below, its entries, the close-tag entries, the
// written attributes and the element editors (see MLSymbolManager.h).
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

// The parser in FCurrentParser, when set, is asked before the manager's own. With no current
// element, or with an IOTAMLNamedTag that has no previous element, the hidden root stands in; that
// can itself be null before StartReload has made one.
IPtr<IOTAMLTag> TMLSymbolManager::GetCurrentTag() const
{
    const TMLParser* p = FCurrentParser ? FCurrentParser : FMLParser.get();
    if (!p->FCurrentTag) return FHiddenRootNode;
    if (Supports<IOTAMLNamedTag>(p->FCurrentTag) && !p->FPrevCurrentTag) return FHiddenRootNode;
    return p->FCurrentTag;
}

// An IOTAMLNamedTag gives way to the previous element, then the next outer tag is tried, and the
// current element comes last. GetMLTag, and through it GetLineNumber, indexes the children of this
// result.
IPtr<IOTAMLTag> TMLSymbolManager::GetElementBelow() const
{
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    if (!current) return nullptr;
    const TMLParser* p = FCurrentParser ? FCurrentParser : FMLParser.get();
    if (Supports<IOTAMLNamedTag>(current) && p->FPrevCurrentTag) return p->FPrevCurrentTag;
    if (p->FNextOuterTag) return p->FNextOuterTag;
    return current;
}

IPtr<IOTAMLTag> TMLSymbolManager::GetMLTag(int Index) const
{
    const IPtr<IOTAMLTag> below = GetElementBelow();
    return below ? below->GetTags(Index) : nullptr;
}

int TMLSymbolManager::GetLineNumber(int Index) const
{
    const auto closing = Supports<IOTAMLClosingTag>(GetMLTag(Index));
    return closing ? closing->GetLineNumber() : 0;
}

void TMLSymbolManager::DeleteClosedTag(int Index)
{
    if (Index >= 0 && Index < FClosedTags.size()) FClosedTags.removeAt(Index);
}

bool TMLSymbolManager::FindTagAttr(const IPtr<IOTAMLTagAttribute>& Attr) const
{
    if (!Attr) return false;
    const TMLParser* p = FCurrentParser ? FCurrentParser : FMLParser.get();
    for (int i = 0, n = p->GetCurrentTagAttrCount(); i < n; ++i)
        if (p->GetCurrentTagAttrs(i) == Attr) return true;
    return false;
}

// Closing tags are refused, and an unknown element is registered before its editor is stored. Keys
// are in lower case here and in GetTagEditorFromHashList, so both must fold names the same way.
void TMLSymbolManager::RegisterEditor(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLEditor>& Editor)
{
    if (!Tag || Supports<IOTAMLClosingTag>(Tag)) return;
    if (!GetTagFromHashList(Tag->GetName())) RegisterTag(Tag);
    FTagEditors.insert(Tag->GetName().toLower(), Editor);
}

void TMLSymbolManager::UnRegisterEditor(const IPtr<IOTAMLEditor>& Editor)
{
    FTagEditors.removeIf([&](auto it) { return it.value() == Editor; });
}

IPtr<IOTAMLEditor> TMLSymbolManager::GetTagEditorFromHashList(const QString& Name) const
{
    return FTagEditors.value(Name.toLower());
}
