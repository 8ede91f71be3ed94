// The symbol manager's fix-ups around a parse: the children of elements
// whose start tag may be left out, the XSL elements of the other kind, and
// the attributes the current tag has written already, hidden while it is
// completed and given back after.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupText.h"

namespace {

// The children of a tag as its child list shows them.
QList<IPtr<IOTAMLTag>> childrenOf(const IPtr<IOTAMLTag>& Tag)
{
    QList<IPtr<IOTAMLTag>> children;
    if (!Tag) return children;
    const bool shown = Tag->GetShowAttributes();
    // GetTagCount and GetTags follow this switch, so it is turned off for the copy and then put
    // back. Callers loop over the copy, which lets them add or remove children of Tag meanwhile.
    Tag->SetShowAttributes(false);
    for (int i = 0, n = Tag->GetTagCount(); i < n; ++i) children << Tag->GetTags(i);
    Tag->SetShowAttributes(shown);
    return children;
}

bool isXSLName(const QString& Name) { return Name.startsWith(u"xsl:", Qt::CaseInsensitive); }

} // namespace

// Must be paired with RemoveFixupElements on the same Tag: the written attributes wait in
// FRemovedAttrs until then, and the added wrappers stay in the child list.
void TMLSymbolManager::InsertFixupElements(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTag>& AdditionalSource)
{
    InsertOptionalElements(Tag, AdditionalSource);
    InsertXSLElements(Tag);
    RemoveAlreadyExistingAttrs(Tag);
}

void TMLSymbolManager::RemoveFixupElements(const IPtr<IOTAMLTag>& Tag)
{
    RemoveXSLElements(Tag);
    RemoveOptionalElements(Tag);
    RepopulateAttrs(Tag);
}

void TMLSymbolManager::InsertOptionalElements(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTag>& AdditionalSource)
{
    if (!Tag) return;
    const bool unknown = Supports<IOTAMLNamedTag>(Tag) || Supports<IOTAMLNamedTag>(AdditionalSource);
    if (FMLParser->FInTag && !unknown) return;
    QList<IPtr<IOTAMLTag>> sources{Tag};
    if (AdditionalSource) sources << AdditionalSource;
    for (const IPtr<IOTAMLTag>& source : std::as_const(sources))
        for (const IPtr<IOTAMLTag>& child : childrenOf(source)) {
            if (!child || child->GetRequiresOpeningTag() || Supports<IOTAMLCustomTag>(child)) continue;
            // For a TABLE whose child TBODY may omit its start tag, a TR below TBODY is wrapped
            // and added to TABLE itself. The wrapper type is what lets RemoveOptionalElements pick
            // these entries out again.
            for (const IPtr<IOTAMLTag>& grandchild : childrenOf(child))
                if (grandchild && !Supports<IOTAMLCustomTag>(grandchild))
                    Tag->AddTag(IPtr<IOTAMLTag>(new TTagWrapper(grandchild, -1, this)));
        }
    Tag->AlphaSort();
}

void TMLSymbolManager::RemoveOptionalElements(const IPtr<IOTAMLTag>& Tag)
{
    for (const IPtr<IOTAMLTag>& child : childrenOf(Tag))
        if (Supports<IOTAMLWrapperTag>(child)) Tag->RemoveTag(child);
}

void TMLSymbolManager::InsertXSLElements(const IPtr<IOTAMLTag>& Tag)
{
    if (!Tag || FKibitzMode != kmXSL || FMLParser->FInTag) return;
    const bool xsl = isXSLName(Tag->GetName());
    // Walks outwards from the top of the stack to the nearest element of the other kind. With Tag
    // xsl:if inside td, the children of td without the xsl: prefix are added; with td inside
    // xsl:template, the xsl: children are.
    for (TTagEntry* e = FMLParser->FCurTagStack.Top; e; e = e->Next) {
        if (!e->Tag || isXSLName(e->Tag->GetName()) == xsl) continue;
        e->Tag->SetShowAttributes(false);
        for (const IPtr<IOTAMLTag>& child : childrenOf(e->Tag))
            if (child && isXSLName(child->GetName()) != xsl) Tag->AddTag(IPtr<IOTAMLTag>(new TXSLTag(child, -1, this)));
        Tag->AlphaSort();
        return;
    }
}

void TMLSymbolManager::RemoveXSLElements(const IPtr<IOTAMLTag>& Tag)
{
    for (const IPtr<IOTAMLTag>& child : childrenOf(Tag))
        if (Supports<IOTAMLXSLTag>(child)) Tag->RemoveTag(child);
}

void TMLSymbolManager::RemoveAlreadyExistingAttrs(const IPtr<IOTAMLTag>& Tag)
{
    if (!Tag) return;
    // The names come from the manager's own parser. A name that Tag does not have gives null and
    // is not kept, so RepopulateAttrs adds back just what was taken.
    for (int i = 0, n = FMLParser->GetCurrentTagAttrCount(); i < n; ++i)
        if (const IPtr<IOTAMLTagAttribute> a = Tag->RemoveAttribute(FMLParser->GetCurrentTagAttrName(i)))
            FRemovedAttrs.append(a);
    Tag->AlphaSort();
}

void TMLSymbolManager::RepopulateAttrs(const IPtr<IOTAMLTag>& Tag)
{
    if (Tag)
        for (const IPtr<IOTAMLTagAttribute>& a : std::as_const(FRemovedAttrs)) Tag->AddAttribute(a);
    // Emptied even for a null Tag, so the next parse does not add these attributes to another
    // element.
    FRemovedAttrs.clear();
}

IPtr<IOTAMLTagAttribute> TMLSymbolManager::FindHiddenAttr(const QString& Name) const
{
    for (const IPtr<IOTAMLTagAttribute>& a : FRemovedAttrs)
        if (kx::markup::compareText(a->GetName(), Name) == 0) return a;
    return nullptr;
}
