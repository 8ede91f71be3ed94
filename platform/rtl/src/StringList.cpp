/*
 * Keeps a list of strings, each with an untyped object pointer at the same index in a second
 * container. Adding goes through AddObject, which on a sorted list uses Find to pick the position
 * and to apply the duplicates rule; loading, assigning and parsing clear the list and then add
 * item by item, so they follow the same path. Sorting and searching share CompareStrings, because
 * the binary search works only on a list ordered by the same comparison. Calls that would place a
 * string at a chosen index throw while the list is sorted.
 */
#include "rtl/StringList.h"

#include "rtl/CodePages.h"
#include "rtl/FileUtils.h"
#include "rtl/StringListRules.h"
#include "rtl/SysUtils.h"

namespace {

[[noreturn]] void listIndexError(int index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

[[noreturn]] void sortedListError() { throw EStringListError(QStringLiteral("Operation not allowed on sorted list")); }

} // namespace

TStringList::TStringList(const QStringList& items) { Assign(items); }

TStringList::~TStringList() = default;

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count()) listIndexError(index);
}

// The reference points into the list, so it holds only until the list is next changed.
const QString& TStringList::Strings(int index) const
{
    checkIndex(index);
    return strings_[index];
}

void TStringList::Put(int index, const QString& s)
{
    if (sorted_) sortedListError();
    checkIndex(index);
    strings_[index] = s;
}

void* TStringList::Objects(int index) const
{
    checkIndex(index);
    return objects_[index];
}

void TStringList::PutObject(int index, void* object)
{
    checkIndex(index);
    objects_[index] = object;
}

// Every change to what this depends on must be followed by a new sort of a sorted list, as
// SetCaseSensitive does.
int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Both containers must grow together, as an index is checked against one count and then used on
// either.
void TStringList::insertItem(int index, const QString& s, void* object)
{
    strings_.insert(index, s);
    objects_.insert(index, object);
}

int TStringList::Add(const QString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const QString& s, void* object)
{
    // An unsorted list appends and does not look at duplicates_ at all.
    int index = Count();
    if (sorted_) {
        if (Find(s, index)) {
            // The existing entry keeps its own object; the one passed in is not stored.
            if (duplicates_ == dupIgnore) return index;
            if (duplicates_ == dupError)
                throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        }
    }
    insertItem(index, s, object);
    return index;
}

void TStringList::AddStrings(const TStringList& other)
{
    // Appending an unsorted list to itself would raise Count() with every step and the loop would
    // never end, so a copy is walked instead.
    if (&other == this) {
        const TStringList copy(other);
        AddStrings(copy);
        return;
    }
    for (int i = 0; i < other.Count(); ++i) AddObject(other.strings_[i], other.objects_[i]);
}

void TStringList::AddStrings(const QStringList& items)
{
    for (const QString& s : items) Add(s);
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, void* object)
{
    if (sorted_) sortedListError();
    // An index equal to Count() is allowed here and appends, unlike in checkIndex.
    if (index < 0 || index > Count()) listIndexError(index);
    insertItem(index, s, object);
}

// Only the pointer leaves the list; the object it points to is not destroyed.
void TStringList::Delete(int index)
{
    checkIndex(index);
    strings_.removeAt(index);
    objects_.removeAt(index);
}

void TStringList::Clear()
{
    strings_.clear();
    objects_.clear();
}

void TStringList::exchangeItems(int index1, int index2)
{
    strings_.swapItemsAt(index1, index2);
    objects_.swapItemsAt(index1, index2);
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    exchangeItems(index1, index2);
}

void TStringList::Move(int curIndex, int newIndex)
{
    // Equal indexes return before any check, so they pass on a sorted list too.
    if (curIndex == newIndex) return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    if (sorted_) sortedListError();
    strings_.move(curIndex, newIndex);
    objects_.move(curIndex, newIndex);
}

void TStringList::Assign(const TStringList& other)
{
    // Clearing first would otherwise empty the source as well. The other list's sorting and
    // duplicates settings are not taken over.
    if (&other == this) return;
    Clear();
    AddStrings(other);
}

void TStringList::Assign(const QStringList& items)
{
    Clear();
    AddStrings(items);
}

int TStringList::IndexOf(const QString& s) const
{
    int index;
    if (sorted_) return Find(s, index) ? index : -1;
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(strings_[i], s) == 0) return i;
    return -1;
}

// Walks the whole list even when it is sorted, since the order is that of full lines, not of
// names. Lines without a separator are skipped, and "=x" matches an empty name.
int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const qsizetype p = strings_[i].indexOf(nameValueSeparator_);
        if (p >= 0 && CompareStrings(strings_[i].left(p), name) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (objects_[i] == object) return i;
    return -1;
}

bool TStringList::Find(const QString& s, int& index) const
{
    if (!sorted_) {
        for (int i = 0; i < Count(); ++i)
            if (CompareStrings(strings_[i], s) == 0) {
                index = i;
                return true;
            }
        // Not found in an unsorted list: the index is where an append would go.
        index = Count();
        return false;
    }
    return kx::listrules::bisect(
        Count(), [&](int i) { return CompareStrings(strings_[i], s); }, index);
}

// The comparison gets indexes, not strings, so that it can look at the objects too. Swaps go
// through exchangeItems to keep each object with its string.
void TStringList::quickSort(int lo, int hi, const TStringListSortCompare& compare)
{
    kx::listrules::quickSort(
        lo, hi, [&](int a, int b) { return compare(*this, a, b); }, [&](int a, int b) { exchangeItems(a, b); });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (Count() > 1) quickSort(0, Count() - 1, compare);
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int a, int b) { return list.CompareStrings(list.strings_[a], list.strings_[b]); });
}

void TStringList::SetSorted(bool value)
{
    if (value == sorted_) return;
    // Sorts before the flag is set, because Find starts to bisect as soon as sorted_ is true.
    // Switching it off leaves the order as it is.
    if (value) Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // The two comparisons order strings differently, so the old order would mislead the binary
    // search.
    if (sorted_) Sort();
}

QString TStringList::Text() const
{
    return kx::listrules::joinLines(
        Count(), [&](int i) -> const QString& { return strings_[i]; }, lineBreak_, trailingLineBreak_);
}

void TStringList::SetText(const QString& text)
{
    Clear();
    // Each line passes through Add, so a sorted list reorders the lines and may drop or refuse
    // duplicates.
    kx::listrules::splitLines(text, [&](const QString& line) { Add(line); });
}

QString TStringList::delimitedText(QChar delimiter, QChar quote, bool strict) const
{
    return kx::listrules::delimitedText<QString>(
        Count(), [&](int i) -> const QString& { return strings_[i]; }, delimiter, quote, strict,
        [](QChar) { return false; });
}

void TStringList::setDelimitedText(const QString& value, QChar delimiter, QChar quote, bool strict)
{
    Clear();
    kx::listrules::parseDelimitedText(value, delimiter, quote, strict, [&](const QString& item) { Add(item); });
}

// Uses a fixed comma and double quote, whatever delimiter_, quoteChar_ and strictDelimiter_ say.
QString TStringList::CommaText() const { return delimitedText(QLatin1Char(','), QLatin1Char('"'), false); }

void TStringList::SetCommaText(const QString& text)
{
    setDelimitedText(text, QLatin1Char(','), QLatin1Char('"'), false);
}

QString TStringList::DelimitedText() const { return delimitedText(delimiter_, quoteChar_, strictDelimiter_); }

void TStringList::SetDelimitedText(const QString& text)
{
    setDelimitedText(text, delimiter_, quoteChar_, strictDelimiter_);
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.left(p) : QString();
}

// A name that is absent and a name with nothing after the separator both give an empty string.
QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValue(const QString& name, const QString& value)
{
    int i = IndexOfName(name);
    // An empty value removes the line: with "a=1" in the list, setting "a" to "" deletes it
    // instead of leaving "a=".
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const QString line = name + nameValueSeparator_ + value;
    if (i < 0) Add(line);
    else Put(i, line);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    // Splits at the first separator only, so "a=b=c" has the value "b=c".
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    if (value.isEmpty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // A negative index asks for a new line; its name is empty, so the value "v" is stored as "=v"
    // with the separator "=".
    if (index < 0) index = Add(QString());
    Put(index, Names(index) + nameValueSeparator_ + value);
}

void TStringList::LoadFromFile(const QString& fileName)
{
    QByteArray bytes;
    QString error;
    // Throws before SetText clears anything, so a failed read leaves the list as it was.
    if (!kx::readFileBytes(fileName, &bytes, &error)) throw EFOpenError(error);
    SetText(kx::decodeTextFile(bytes));
}

void TStringList::SaveToFile(const QString& fileName, std::optional<QFileDevice::Permissions> permissions) const
{
    QString error;
    // The text is written as UTF-8, whatever encoding it was once decoded from.
    if (!kx::writeFileAtomically(fileName, Text().toUtf8(), permissions, &error)) throw EFCreateError(error);
}
