// The style-sheet schema's symbol table: properties, types, values and
// value editors, the completion lists and their filtering (see CSSParser.h).
#include "markupcompletion/CSSParser.h"

#include <algorithm>

namespace {
// Compares with ASCII letters raised to upper case, byte by byte.
int compareText(const QByteArray& A, const QByteArray& B)
{
    // Going through unsigned char makes bytes above 127 sort after ASCII; with a signed char they
    // would come out negative and sort first.
    const auto up = [](char C) {
        const auto u = static_cast<unsigned char>(C);
        return int(u >= 'a' && u <= 'z' ? u - 32 : u);
    };
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = up(A.at(i)) - up(B.at(i))) return d;
    // With an equal common part the shorter name comes first: "font" against "font-size" gives 4 -
    // 9 = -5.
    return int(A.size() - B.size());
}
} // namespace

// Comparing pointers is enough to find duplicates, because NewValue keeps one object per name.
// EndIndex is moved to the last value on each call, so the visible range takes in what was added.
void TCSSProperty::AddValue(TCSSValue* V)
{
    if (V && !ValueList.contains(V)) ValueList.append(V);
    EndIndex = ValueCount() - 1;
}

void TCSSProperty::AddType(TCSSType* T)
{
    if (T && !TypeList.contains(T)) TypeList.append(T);
}

// Does not look for an existing name; the New... methods do that before calling. The new symbol
// goes to the head of its bucket, while the list keeps the order of insertion until it is sorted.
void TCSSSymbolTable::SymbolSet::add(TCSSSymbol* S)
{
    TCSSSymbol*& head = buckets[size_t(Hash(QByteArrayView(S->Name)))];
    S->NextInBucket = head;
    head = S;
    list.append(S);
}

// Names match without regard to ASCII case, so Hash must put names that differ only in case into
// the same bucket.
TCSSSymbol* TCSSSymbolTable::SymbolSet::lookup(const QByteArray& Name) const
{
    for (TCSSSymbol* s = buckets[size_t(Hash(QByteArrayView(Name)))]; s; s = s->NextInBucket)
        if (compareText(s->Name, Name) == 0) return s;
    return nullptr;
}

TCSSSymbolTable::TCSSSymbolTable(TStyleSheetParser* AParser) : FParser(AParser) {}

// The four sets own their symbols. The value and type lists of properties only borrow them and
// must not delete anything.
TCSSSymbolTable::~TCSSSymbolTable()
{
    for (SymbolSet* set : {&FProps, &FTypes, &FValues, &FEditors}) qDeleteAll(set->list);
}

TCSSProperty* TCSSSymbolTable::NewProperty(const QByteArray& AName)
{
    if (TCSSProperty* p = LookupProperty(AName)) return p;
    auto* p = new TCSSProperty(AName);
    FProps.add(p);
    // Keeps the visible range of properties reaching to the end of the list as it grows.
    FPropEndIndex = PropCount() - 1;
    return p;
}

TCSSType* TCSSSymbolTable::NewType(const QByteArray& AName)
{
    if (TCSSType* t = LookupType(AName)) return t;
    auto* t = new TCSSType(AName);
    FTypes.add(t);
    return t;
}

TCSSValue* TCSSSymbolTable::NewValue(const QByteArray& AName)
{
    if (TCSSValue* v = LookupValue(AName)) return v;
    auto* v = new TCSSValue(AName);
    FValues.add(v);
    return v;
}

TCSSProperty* TCSSSymbolTable::LookupProperty(const QByteArray& AName) const
{
    // The cast holds because NewProperty is what adds symbols to this set, and it adds properties.
    // The other lookups rely on the same pairing of set and type.
    return static_cast<TCSSProperty*>(FProps.lookup(AName));
}
TCSSType* TCSSSymbolTable::LookupType(const QByteArray& AName) const
{
    return static_cast<TCSSType*>(FTypes.lookup(AName));
}
TCSSValue* TCSSSymbolTable::LookupValue(const QByteArray& AName) const
{
    return static_cast<TCSSValue*>(FValues.lookup(AName));
}
TCSSEditor* TCSSSymbolTable::LookupEditor(const QByteArray& AName) const
{
    return static_cast<TCSSEditor*>(FEditors.lookup(AName));
}

// Takes ownership and does not check the name. Of two editors with equal names, the one added last
// is found first.
void TCSSSymbolTable::AddEditor(TCSSEditor* AEditor)
{
    if (AEditor) FEditors.add(AEditor);
}

template <class T>
void TCSSSymbolTable::SortList(QList<T*>& List, int L, int R)
{
    // Quicksort with the middle element as pivot.
    while (L < R) {
        int i = L, j = R;
        // A copy of the name, because the swaps below may move the pivot element to another place.
        const QByteArray pivot = List.at((L + R) / 2)->Name;
        while (i <= j) {
            while (compareText(List.at(i)->Name, pivot) < 0) ++i;
            while (compareText(List.at(j)->Name, pivot) > 0) --j;
            // Elements equal to the pivot are swapped as well. Both indexes then move on, which
            // guarantees that the loop ends.
            if (i <= j) List.swapItemsAt(i++, j--);
        }
        // The smaller part is sorted by recursion and the larger by the loop, which keeps the
        // recursion depth near log2 of the length even for unlucky pivots.
        if (j - L < R - i) {
            SortList(List, L, j);
            L = i;
        } else {
            SortList(List, i, R);
            R = j;
        }
    }
}
// The template body is in this file, so the two forms used elsewhere have to be instantiated here.
template void TCSSSymbolTable::SortList<TCSSSymbol>(QList<TCSSSymbol*>&, int, int);
template void TCSSSymbolTable::SortList<TCSSValue>(QList<TCSSValue*>&, int, int);

// SetFilter and FindIdent stop at the first name that is not below their key, so they need this
// order. The bucket chains are left alone, and lookups work before and after.
void TCSSSymbolTable::AlphaSort() { SortList(FProps.list, 0, PropCount() - 1); }

// A property's values are sorted once, when it is first chosen. Values added after that are not
// put in order, so the schema must be resolved by then. Null clears the choice.
void TCSSSymbolTable::SetKibitzProperty(TCSSProperty* Value)
{
    FKibitzProperty = Value;
    if (Value && !Value->Sorted) {
        Value->Sorted = true;
        SortList(Value->ValueList, 0, Value->ValueCount() - 1);
    }
}

// Index counts from the start of the visible range: with a start of 12, index 3 is property 15.
QByteArray TCSSSymbolTable::GetKibitzProp(int Index) const
{
    const TCSSProperty* p = GetProp(FPropStartIndex + Index);
    return p ? p->Name : QByteArray();
}

QByteArray TCSSSymbolTable::GetKibitzValue(int Index) const
{
    if (!FKibitzProperty) return {};
    const TCSSValue* v = FKibitzProperty->GetKibitzValue(Index);
    if (!v) return {};
    // The suffix makes the text equal to an editor's name, as with "color" and the editor
    // registered as "color...".
    return v->Kind == cssVkType ? v->Name + "..." : v->Name;
}

// The current property's own range has to be reset before the pointer to it is dropped.
void TCSSSymbolTable::ResetKibitz()
{
    if (FKibitzProperty) FKibitzProperty->ResetKibitz();
    FKibitzProperty = nullptr;
    FPropStartIndex = 0;
    FPropEndIndex = PropCount() - 1;
}

// Picks the list and range that fit the parser's position. Start and End point at the live bounds,
// so writing through them changes what is shown, whereas Names is a copy. Without a parser, or at
// a value with no property chosen, the result is false.
bool TCSSSymbolTable::ActiveRange(QList<TCSSSymbol*>& Names, int*& Start, int*& End)
{
    const TKibitzPos pos = FParser ? FParser->KibitzPos() : kpNone;
    if (pos == kpExpr && FKibitzProperty) {
        Names.clear();
        for (TCSSValue* v : std::as_const(FKibitzProperty->ValueList)) Names.append(v);
        Start = &FKibitzProperty->StartIndex;
        End = &FKibitzProperty->EndIndex;
        return true;
    }
    if (pos == kpProperty) {
        Names = FProps.list;
        Start = &FPropStartIndex;
        End = &FPropEndIndex;
        return true;
    }
    return false;
}

// Narrows the visible range to names beginning with Filter. For background, border, bottom, color
// and the filter "bo", the first name not below "bo" is border at 1. The upper key "bp" is first
// reached by color at 3, so the range becomes 1 to 2.
void TCSSSymbolTable::SetFilter(const QByteArray& Filter)
{
    // A filter at least as long as the last one searches inside the range already narrowed. A
    // shorter or empty one may let names back in, so the ranges are opened fully first.
    if (Filter.isEmpty() || Filter.size() < FFilter.size()) {
        FPropStartIndex = 0;
        FPropEndIndex = PropCount() - 1;
        if (FKibitzProperty) FKibitzProperty->ResetKibitz();
    }
    FFilter = Filter;
    QList<TCSSSymbol*> names;
    int* start = nullptr;
    int* end = nullptr;
    if (Filter.isEmpty() || !ActiveRange(names, start, end)) return;
    int first = -1;
    for (int i = std::max(0, *start); i <= *end && i < names.size(); ++i)
        if (compareText(Filter, names.at(i)->Name) <= 0) {
            first = i;
            break;
        }
    // A start above the end marks an empty range. FindIdent tests for it, and a longer filter
    // finds nothing in it either.
    if (first < 0) {
        *start = 1;
        *end = 0;
        return;
    }
    // The upper key: the filter with its last character raised by one.
    QByteArray key = Filter;
    // One above 'z' is '{', which compareText does not fold and which sorts beyond '_'. One above
    // 'Z' is '[', directly after the folded letters.
    if (key.endsWith('z')) key.back() = 'Z';
    FFilter = key;
    key.back() = char(key.back() + 1);
    // Stays as it is when no name reaches the upper key, that is, when the matches run to the end
    // of the range.
    int newEnd = *end;
    for (int i = first; i <= *end && i < names.size(); ++i)
        if (compareText(key, names.at(i)->Name) <= 0) {
            newEnd = i - 1;
            break;
        }
    *start = first;
    *end = newEnd;
}

// The result counts from the start of the visible range, so a hit at 6 in a range starting at 4
// gives 2. It is the first name not below Ident, which need not be equal to it. An empty range or
// no such name gives -1.
int TCSSSymbolTable::FindIdent(const QByteArray& Ident) const
{
    QList<TCSSSymbol*> names;
    int* start = nullptr;
    int* end = nullptr;
    // ActiveRange hands out writable bounds and so is not const; here they are only read.
    if (!const_cast<TCSSSymbolTable*>(this)->ActiveRange(names, start, end) || *start > *end) return -1;
    for (int i = *start; i <= *end && i < names.size(); ++i)
        if (compareText(names.at(i)->Name, Ident) >= 0) return i - *start;
    return -1;
}
