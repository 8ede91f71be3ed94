// Schema elements (THTMLTag) and the filter window shared by the model's
// lists (see MLParserTags.h).
#include "markupcompletion/MLParserTags.h"

#include "MarkupText.h"

#include <algorithm>

namespace kx::markup {

// Filter is changed on the way: it comes back with a last letter z turned into Z, and the caller
// stores that text as the next Previous. The names have to be sorted in compareText order, since
// both ends of the window are found as the first name not below a bound.
void applyFilterWindow(QString& Filter, const QString& Previous, int Count, const std::function<QString(int)>& NameAt,
                       int& Start, int& End)
{
    // A shorter or empty filter can match names the old window had left out, so the search starts
    // again over the whole list. Otherwise it goes on from the current Start, and End keeps its
    // value unless a nearer one is found below.
    if (Filter.isEmpty() || Filter.size() < Previous.size()) {
        Start = 0;
        End = Count - 1;
    }
    if (Filter.isEmpty()) return;
    int first = -1;
    for (int i = std::max(0, Start); i < Count; ++i)
        if (compareText(NameAt(i), Filter) >= 0) {
            first = i;
            break;
        }
    if (first < 0) {
        // No name reaches the filter: an end before the start marks an empty window.
        Start = 1;
        End = 0;
        return;
    }
    Start = first;
    // Raising the last character gives the first bound beyond the prefix. With a, table, tbody, td
    // and the filter "ta", Start is 1, the bound becomes "tb", tbody at 2 reaches it, and End is
    // 1.
    QChar& last = Filter[Filter.size() - 1];
    if (last == u'z') last = u'Z';
    last = QChar(char16_t(last.unicode() + 1));
    for (int i = Start; i < Count; ++i)
        if (compareText(NameAt(i), Filter) >= 0) {
            End = i - 1;
            break;
        }
    // Undoes the raise, so that the caller does not store the bound as the filter.
    last = QChar(char16_t(last.unicode() - 1));
}

} // namespace kx::markup

using kx::markup::compareText;
using kx::markup::startsWithText;
using kx::markup::windowCount;

// ---- THTMLTag -------------------------------------------------------------------

THTMLTag::THTMLTag(const QString& Name, int ID, TMLSymbolManager* SymbolManager)
    : FName(Name), FLowerName(Name.toLower()), FUpperName(Name.toUpper()), FSymbolManager(SymbolManager), FID(ID)
{}

THTMLTag::~THTMLTag() = default;

IPtr<IOTAMLTagAttribute> THTMLTag::GetAttribute(int Index)
{
    // Index counts from the start of the window, not of the list. The check is against the list,
    // so FEndIndex does not limit it; callers stay within the window by GetAttributeCount.
    if (!FHasAttrList || Index < 0 || FStartIndex + Index >= FAttrList.size() || FStartIndex + Index < 0)
        return nullptr;
    return FAttrList[FStartIndex + Index];
}

IPtr<IOTAMLTag> THTMLTag::GetTags(int Index)
{
    const int i = FStartIndex + Index;
    return Index >= 0 && i >= 0 && i < FTagList.size() ? FTagList[i] : nullptr;
}

int THTMLTag::GetTagCount() { return windowCount(FStartIndex, FEndIndex, FTagList.size()); }

int THTMLTag::GetAttributeCount()
{
    // While children are shown the window's indices belong to FTagList, so the attributes are
    // counted without it.
    if (!FShowAttributes) return int(FAttrList.size());
    return windowCount(FStartIndex, FEndIndex, FAttrList.size());
}

QString THTMLTag::GetName()
{
    // The manager's CaseTag, with both cased forms made once.
    if (!FSymbolManager) return FName;
    switch (FSymbolManager->NameCase()) {
    case tcLowerCase: return FLowerName;
    case tcUpperCase: return FUpperName;
    case tcNormal: break;
    }
    return FName;
}

QString THTMLTag::GetEntityName(int Index)
{
    return Index >= 0 && Index < FEntityNames.size() ? QString::fromLatin1(FEntityNames[Index]) : QString();
}

QString THTMLTag::entryName(int Index)
{
    // Index is a position in the whole list here, and it is not checked.
    if (FShowAttributes) return FAttrList[Index]->GetName();
    return FTagList[Index]->GetName();
}

void THTMLTag::applyWindow(const QString& Value)
{
    QString filter = Value;
    kx::markup::applyFilterWindow(
        filter, FFilterText, listCount(), [this](int i) { return entryName(i); }, FStartIndex, FEndIndex);
    FFilterText = filter;
}

void THTMLTag::SetFilter(const QString& Value)
{
    const bool children = !FShowAttributes;
    // The manager's custom elements are taken out while the window is computed and put back
    // afterwards, so the filter does not hide them. FEndIndex and FNonPureTagCount move by the
    // same counts as the list.
    if (children && FSymbolManager) {
        const int removed = FSymbolManager->RemoveCustomElements(FTagList);
        FNonPureTagCount -= removed;
        FEndIndex -= removed;
    }
    const auto reinsert = [&] {
        if (!children || !FSymbolManager) return;
        const int inserted = FSymbolManager->InsertCustomElements(FTagList, this);
        FNonPureTagCount += inserted;
        FEndIndex += inserted;
    };
    try {
        applyWindow(Value);
    } catch (...) {
        // The elements go back on failure too, or the list would stay without them.
        reinsert();
        throw;
    }
    reinsert();
}

IPtr<IOTAMLTagAttribute> THTMLTag::FindAttribute(const QString& Name)
{
    // Hash ignores the case of ASCII letters, so "ID" and "id" share a chain; the comparison then
    // sorts out other names with the same sum.
    for (const auto& a : FAttrHashList[Hash(Name)])
        if (compareText(a->GetName(), Name) == 0) return a;
    return nullptr;
}

int THTMLTag::FindSymbol(const QString& Prefix)
{
    const int count = FShowAttributes ? GetAttributeCount() : GetTagCount();
    if (count == 0) return -1;
    const int length = listCount();
    // The result counts from the window's start, as GetTags and GetAttribute expect: with
    // FStartIndex 4, a match at list position 6 gives 2.
    for (int i = 0; i < count && FStartIndex + i < length; ++i)
        if (FStartIndex + i >= 0 && startsWithText(entryName(FStartIndex + i), Prefix)) return i;
    return -1;
}

void THTMLTag::SetShowAttributes(bool Value)
{
    FShowAttributes = Value;
    FStartIndex = 0;
    // The window covers the whole list now shown; an end of -1 leaves it empty.
    FEndIndex = Value ? (FHasAttrList ? int(FAttrList.size()) - 1 : -1) : int(FTagList.size()) - 1;
}

void THTMLTag::AlphaSort()
{
    // Filtering depends on this order, because AddTag and AddAttribute append at the end.
    const auto tagName = [](const IPtr<IOTAMLTag>& t) { return t->GetName(); };
    const auto attrName = [](const IPtr<IOTAMLTagAttribute>& a) { return a->GetName(); };
    if (!FTagList.isEmpty()) kx::markup::quickSortByName(FTagList, 0, int(FTagList.size()) - 1, tagName);
    if (!FAttrList.isEmpty()) kx::markup::quickSortByName(FAttrList, 0, int(FAttrList.size()) - 1, attrName);
}

void THTMLTag::ClearTags()
{
    while (!FTagList.isEmpty()) {
        // A copy, not a reference into the list: RemoveTag still needs the tag for the hash chains
        // after it has removed the list entry.
        const IPtr<IOTAMLTag> t = FTagList.last();
        if (!RemoveTag(t)) FTagList.removeLast();
    }
}

void THTMLTag::ClearAttrs()
{
    for (auto& chain : FAttrHashList) chain.clear();
    FAttrList.clear();
}

void THTMLTag::AddTag(const IPtr<IOTAMLTag>& Tag)
{
    if (!Tag) return;
    const QString name = Tag->GetName();
    auto& chain = FTagHashList[Hash(name)];
    // The first tag of a name stays and later ones are dropped. The window is not widened for a
    // new tag.
    for (const auto& t : chain)
        if (compareText(t->GetName(), name) == 0) return;
    FTagList.append(Tag);
    chain.prepend(Tag);
}

bool THTMLTag::RemoveTag(const IPtr<IOTAMLTag>& Tag)
{
    const qsizetype at = FTagList.indexOf(Tag);
    if (at < 0) return false;
    FTagList.removeAt(at);
    // The chains are searched by pointer, so the removal does not depend on the tag's name still
    // giving the hash it was added under.
    for (auto& chain : FTagHashList) {
        const qsizetype node = chain.indexOf(Tag);
        if (node >= 0) {
            chain.removeAt(node);
            break;
        }
    }
    return true;
}

void THTMLTag::AddAttribute(const IPtr<IOTAMLTagAttribute>& Attribute)
{
    if (!Attribute) return;
    FHasAttrList = true;
    const QString name = Attribute->GetName();
    auto& chain = FAttrHashList[Hash(name)];
    for (const auto& a : chain)
        if (compareText(a->GetName(), name) == 0) return;
    FAttrList.append(Attribute);
    chain.prepend(Attribute);
}

IPtr<IOTAMLTagAttribute> THTMLTag::RemoveAttribute(const QString& Name)
{
    auto& chain = FAttrHashList[Hash(Name)];
    for (qsizetype i = 0; i < chain.size(); ++i)
        if (compareText(chain[i]->GetName(), Name) == 0) {
            // Holds the attribute while both the chain and the list let go of it, so that the
            // caller receives it alive.
            const IPtr<IOTAMLTagAttribute> a = chain.takeAt(i);
            FAttrList.removeOne(a);
            return a;
        }
    return nullptr;
}

IPtr<IOTAMLTag> THTMLTag::LookupTag(const QString& Name)
{
    for (const auto& t : FTagHashList[Hash(Name)])
        if (compareText(t->GetName(), Name) == 0) return t;
    return nullptr;
}

TXMLElement::TXMLElement(const QString& Name, int ID, TMLSymbolManager* SymbolManager)
    : THTMLTag(Name, ID == -1 ? NewID() : ID, SymbolManager)
{
    FRequiresClosingTag = true;
    FRequiresOpeningTag = true;
    FAny = true;
    FEmpty = false;
}
