// The values of schema attributes, the character entities of a schema and the
// symbol manager's part in the tag model (see MLParserTags.h).
#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupText.h"

#include <algorithm>

using kx::markup::compareText;
using kx::markup::windowCount;

// ---- TAttributeData -------------------------------------------------------------

int TAttributeData::count() const { return FHasAttrs ? windowCount(FStartPos, FEndPos, FAttrs.size()) : 0; }

QString TAttributeData::value(int Index) const
{
    // Index counts from the start of the filter window: with FStartPos 3, value(2) reads
    // FAttrs[5]. The bounds are those of the whole list, so a caller has to stay below count() to
    // remain inside the window.
    const int i = FStartPos + Index;
    return Index >= 0 && i >= 0 && i < FAttrs.size() ? FAttrs[i] : QString();
}

void TAttributeData::setValue(int Index, const QString& Value)
{
    if (FHasAttrs && Index >= 0 && Index < FAttrs.size()) FAttrs[Index] = Value;
}

void TAttributeData::addValue(const QString& Value)
{
    FHasAttrs = true;
    for (const QString& v : FAttrs)
        if (compareText(v, Value) == 0) return;
    FAttrs.append(Value);
    // The window's end is inclusive, so one more value moves it by one; a duplicate has returned
    // above and leaves it alone.
    ++FEndPos;
    // A filter window is one contiguous range, so values sharing a prefix have to stand next to
    // each other.
    std::stable_sort(FAttrs.begin(), FAttrs.end(),
                     [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
}

void TAttributeData::setFilter(const QString& Value)
{
    if (!FHasAttrs) return;
    // A lone type word or editor marker stays offered whatever is typed.
    if (count() == 1 && !FAttrs.isEmpty()) {
        const QString only = value(0);
        if (!IdentIsNotDTDType(only) || IdentIsAttributeEditor(only)) return;
    }
    QString filter = Value;
    kx::markup::applyFilterWindow(
        filter, FFilter, int(FAttrs.size()), [this](int i) { return FAttrs[i]; }, FStartPos, FEndPos);
    FFilter = filter;
}

int TAttributeData::findSymbol(const QString& Prefix) const
{
    // The result is relative to the window, as value() expects it. An empty Prefix matches the
    // first value; an empty window gives -1.
    const int n = count();
    for (int i = 0; i < n; ++i) {
        if (kx::markup::startsWithText(value(i), Prefix)) return i;
    }
    return -1;
}

// ---- TAsciiCharList -------------------------------------------------------------

void TAsciiCharList::AddEntity(const QString& Name, int Code)
{
    Entry e{Name, Code};
    if (FSorted) {
        // Once sorted, the list stays so by inserting at the first name not less than Name; an
        // equal name goes in front of the existing one.
        const auto at = std::lower_bound(FAsciiList.begin(), FAsciiList.end(), Name,
                                         [](const Entry& a, const QString& n) { return compareText(a.name, n) < 0; });
        FAsciiList.insert(at - FAsciiList.begin(), e);
    } else {
        FAsciiList.append(e);
    }
    ++FEndPos;
}

void TAsciiCharList::AlphaSort()
{
    FSorted = true;
    // Names that differ in case alone, such as "Aacute" and "aacute", compare as equal, and the
    // stable sort keeps them in the order they had.
    std::stable_sort(FAsciiList.begin(), FAsciiList.end(),
                     [](const Entry& a, const Entry& b) { return compareText(a.name, b.name) < 0; });
}

void TAsciiCharList::Clear()
{
    FAsciiList.clear();
    // 0 and -1 make the empty inclusive window: -1 - 0 + 1 = 0 entries. FSorted stays as it is, so
    // a sorted list goes on inserting in order.
    FStartPos = 0;
    FEndPos = -1;
    FFilter.clear();
}

int TAsciiCharList::GetCount() const { return windowCount(FStartPos, FEndPos, FAsciiList.size()); }

QString TAsciiCharList::GetItem(int Index) const
{
    const int i = FStartPos + Index;
    return Index >= 0 && i >= 0 && i < FAsciiList.size() ? FAsciiList[i].name : QString();
}

int TAsciiCharList::GetAsciiVal(int Index) const
{
    const int i = FStartPos + Index;
    return Index >= 0 && i >= 0 && i < FAsciiList.size() ? FAsciiList[i].code : 0;
}

int TAsciiCharList::FindIndex(const QString& S) const
{
    // Finds the first name at or after S, which needs a sorted list: among "amp" and "lt", "b"
    // gives 1.
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (compareText(GetItem(i), S) >= 0) return i;
    return -1;
}

void TAsciiCharList::SetFilter(const QString& Value)
{
    QString filter = Value;
    kx::markup::applyFilterWindow(
        filter, FFilter, int(FAsciiList.size()), [this](int i) { return FAsciiList[i].name; }, FStartPos, FEndPos);
    FFilter = filter;
}

// ---- TMLSymbolManager -----------------------------------------------------------

TTagCase TMLSymbolManager::NameCase() const
{
    // The names of an XML schema are case-sensitive: they keep their case.
    return FKibitzMode == kmXML ? tcNormal : FTagCase;
}

QString TMLSymbolManager::CaseTag(const QString& S) const
{
    switch (NameCase()) {
    case tcLowerCase: return S.toLower();
    case tcUpperCase: return S.toUpper();
    case tcNormal: break;
    }
    return S;
}

int TMLSymbolManager::InsertCustomElements(QList<IPtr<IOTAMLTag>>& List, THTMLTag* Tag)
{
    for (const auto& closing : FClosedTags) {
        // A null Tag inserts at the front, and an index beyond the list is clamped to its end.
        // With start index 2 in a longer list, a second closing tag also goes in at 2 and pushes
        // the first to 3.
        const qsizetype at = std::clamp<qsizetype>(Tag ? Tag->GetStartIndex() : 0, 0, List.size());
        List.insert(at, closing);
    }
    return int(FClosedTags.size());
}

int TMLSymbolManager::RemoveCustomElements(QList<IPtr<IOTAMLTag>>& List)
{
    // Takes out whatever supports IOTAMLClosingTag, whether or not it came from FClosedTags.
    return int(List.removeIf([](const IPtr<IOTAMLTag>& t) { return bool(Supports<IOTAMLClosingTag>(t)); }));
}
