// The shared containers of unit PolyxUtils.
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <algorithm>

// ---- integer lists --------------------------------------------------------------

TPolyxIntegerList::~TPolyxIntegerList() = default;

// Shared range check of the indexed methods: with three values, 0 to 2 pass, while -1 and 3 throw.
void TPolyxIntegerList::checkIndex(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TPolyxIntegerList::Add(std::int32_t value)
{
    items_.push_back(value);
    return Count() - 1;
}

std::int32_t TPolyxIntegerList::Integers(int index) const
{
    checkIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void TPolyxIntegerList::SetIntegers(int index, std::int32_t value)
{
    checkIndex(index);
    items_[static_cast<std::size_t>(index)] = value;
}

// Later values move down by one, so a loop that deletes while it counts upwards would skip
// entries.
void TPolyxIntegerList::Delete(int index)
{
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

// Linear search for a stored value, returning the first position that holds it, or -1.
int TPolyxDirtyList::IndexOf(std::int32_t index) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)] == index) return i;
    return -1;
}

TPolyxObject::~TPolyxObject() = default;

// ---- owning string lists ---------------------------------------------------------

TPolyxStringObjectList::~TPolyxStringObjectList() { Clear(); }

// Entries go one by one through Delete, because that is where the attached object is freed.
void TPolyxStringObjectList::Clear()
{
    while (Count() > 0) Delete(0);
}

void TPolyxStringObjectList::Delete(int index)
{
    // Fetched first, since the entry that leads to the object is gone after the next line. An
    // entry without an object is fine, as deleting null does nothing.
    TPolyxObject* o = Object(index);
    TStringList::Delete(index);
    delete o;
}

// The number itself is stored in the pointer slot and nothing is allocated, so the slot must not
// be dereferenced or deleted. The cast through intptr_t keeps the sign: -5 comes back from Ints as
// -5.
int TPolyxStringIntegerList::AddItem(const QString& s, std::int32_t value)
{
    return AddObject(s, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

std::int32_t TPolyxStringIntegerList::Ints(int index) const
{
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(Objects(index)));
}

void TPolyxStringIntegerList::SetInts(int index, std::int32_t value)
{
    PutObject(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

// Moves the values beyond a point, for example after text was inserted there. With values 10, 20,
// 30, start 20 and difference 4, the result is 10, 20, 34: a value equal to the start stays.
void TPolyxStringIntegerList::AdjustList(std::int32_t aStart, std::int32_t diff)
{
    if (diff == 0) return;
    for (int i = 0; i < Count(); ++i)
        if (Ints(i) > aStart) SetInts(i, Ints(i) + diff);
}

// On success the new pair belongs to the list. If adding throws, the list has not taken it, so it
// is deleted here before the exception goes on.
int TPolyxStringIntPairList::AddItem(const QString& id, const QString& resName, std::int32_t aStart, std::int32_t aSize,
                                     const QString& str)
{
    auto* pair = new TPolyxIntPair(resName, aStart, aSize, str);
    try {
        return AddObject(id, pair);
    } catch (...) {
        delete pair;
        throw;
    }
}

// Walks through entries with the same text: pass -1 for the first, then the last result, until -1
// comes back. For A, B, A, the calls with -1, 0 and 2 give 0, 2 and -1.
int TPolyxStringIntPairList::NextOf(const QString& s, int startIdx)
{
    for (int i = std::max(startIdx + 1, 0); i < Count(); ++i)
        if (Strings(i) == s) return i;
    return -1;
}

int TPolyxStringIntPairList::NumberOfResName(const QString& resName)
{
    int n = 0;
    // Entries without a pair are passed over, so an empty name matches just the pairs that really
    // have an empty name.
    for (int i = 0; i < Count(); ++i)
        if (Pair(i) && Pair(i)->ResName == resName) ++n;
    return n;
}

// Shifts the start positions beyond aStart, looking only at entries from index on. An index
// outside the list is ignored, not reported as an error.
void TPolyxStringIntPairList::AdjustList(int index, std::int32_t aStart, std::int32_t diff)
{
    if (diff == 0 || index < 0 || index >= Count()) return;
    for (int i = index; i < Count(); ++i)
        if (TPolyxIntPair* p = Pair(i); p && p->Start > aStart) p->Start += diff;
}

// ---- string pairs ---------------------------------------------------------------

int TPolyxStringPairList::AddPair(const QString& id, const QString& resName, const QString& s2)
{
    // The object takes the text first and the resource name second, the reverse of this method's
    // parameters.
    auto* o = new TPolyxStringObject(s2, resName);
    try {
        return AddObject(id, o);
    } catch (...) {
        delete o;
        throw;
    }
}

// Returns the object of an entry and attaches an empty one if there is none, so the two setters
// can write without a null check. The list owns the new object.
TPolyxStringObject* TPolyxStringPairList::ensure(int index)
{
    auto* o = static_cast<TPolyxStringObject*>(Object(index));
    if (!o) {
        o = new TPolyxStringObject(QString(), QString());
        PutObject(index, o);
    }
    return o;
}

// Reading does not create an object; an entry without one gives an empty string, the same as an
// entry with empty text.
QString TPolyxStringPairList::Get2(int index) const
{
    auto* o = static_cast<TPolyxStringObject*>(Object(index));
    return o ? o->Value : QString();
}
void TPolyxStringPairList::Put2(int index, const QString& value) { ensure(index)->Value = value; }
QString TPolyxStringPairList::GetResName(int index) const
{
    auto* o = static_cast<TPolyxStringObject*>(Object(index));
    return o ? o->Value2 : QString();
}
void TPolyxStringPairList::PutResName(int index, const QString& value) { ensure(index)->Value2 = value; }

// An unknown name also gives an empty string, so a caller that must tell it from an empty value
// has to use IndexOf.
QString TPolyxStringPairList::GetV(const QString& name) const
{
    const int i = TStringList::IndexOf(name);
    return i >= 0 ? Get2(i) : QString();
}

// Changes the entry found by name, or adds a new one with an empty resource name.
void TPolyxStringPairList::SetV(const QString& name, const QString& value)
{
    const int i = TStringList::IndexOf(name);
    if (i >= 0) Put2(i, value);
    else AddPair(name, QString(), value);
}

int TPolyxStringPairList::NextOf(const QString& s, int startIdx)
{
    for (int i = std::max(startIdx + 1, 0); i < Count(); ++i)
        if (Strings(i) == s) return i;
    return -1;
}

int TPolyxStringPairList::NumberOfResName(const QString& resName)
{
    int n = 0;
    // GetResName gives an empty string for an entry without an object, so here such entries do
    // count when an empty name is asked for.
    for (int i = 0; i < Count(); ++i)
        if (GetResName(i) == resName) ++n;
    return n;
}

int TPolyxStringWideStringList::AddPair(const QString& s1, const QString& s2)
{
    auto* o = new TPolyxWideStringObject(s2);
    try {
        return AddObject(s1, o);
    } catch (...) {
        delete o;
        throw;
    }
}

// As in the pair list, a missing name and an empty value look the same to the caller.
QString TPolyxStringWideStringList::GetV(const QString& name) const
{
    const int i = TStringList::IndexOf(name);
    return i >= 0 ? GetW(i) : QString();
}

void TPolyxStringWideStringList::SetV(const QString& name, const QString& value)
{
    const int i = TStringList::IndexOf(name);
    if (i >= 0) PutW(i, value);
    else AddPair(name, value);
}

QString TPolyxStringWideStringList::GetW(int index) const
{
    auto* o = static_cast<TPolyxWideStringObject*>(Object(index));
    return o ? o->Value : QString();
}

void TPolyxStringWideStringList::PutW(int index, const QString& value)
{
    auto* o = static_cast<TPolyxWideStringObject*>(Object(index));
    // An entry added without an object gets one on its first write.
    if (!o) {
        o = new TPolyxWideStringObject();
        PutObject(index, o);
    }
    o->Value = value;
}

int TPolyxStringWideStringList::NextOf(const QString& s, int startIdx)
{
    for (int i = std::max(startIdx + 1, 0); i < Count(); ++i)
        if (Strings(i) == s) return i;
    return -1;
}

// The entries of this list carry a single text and no resource name, so no name can match.
int TPolyxStringWideStringList::NumberOfResName(const QString&) { return 0; }

// ---- wide strings ------------------------------------------------------------------

int TPolyxWideStringList::Add(const QString& s)
{
    items_.emplace_back(s);
    return GetCount() - 1;
}

QString TPolyxWideStringList::Get(int index)
{
    if (index < 0 || index >= GetCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[static_cast<std::size_t>(index)].Value;
}

void TPolyxWideStringList::Put(int index, const QString& s)
{
    if (index < 0 || index >= GetCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    items_[static_cast<std::size_t>(index)].Value = s;
}

// Removes entries that are empty or hold just white space. The test works on a trimmed copy, so
// the entries that stay keep their own leading and trailing spaces; later indexes shift down.
void TPolyxWideStringList::TrimList()
{
    std::erase_if(items_, [](const TPolyxWideStringObject& o) { return o.Value.trimmed().isEmpty(); });
}

// ---- queue -------------------------------------------------------------------------

TPolyxStringQue::TPolyxStringQue() { list_.SetDuplicates(dupAccept); }

void TPolyxStringQue::Push(const QString& s)
{
    // Duplicates are always kept: the list is never sorted.
    list_.Add(s);
}

// Takes from the front, so strings leave in the order they were pushed: after "a" and "b" the
// first call gives "a". An empty queue gives an empty string, which cannot be told from an empty
// string that was pushed.
QString TPolyxStringQue::Pop()
{
    if (list_.Count() == 0) return QString();
    const QString s = list_.Strings(0);
    list_.Delete(0);
    return s;
}

// ---- stub dispatch ---------------------------------------------------------------

HResult TPolyxStubIDispatch::GetTypeInfoCount(int*) { return E_NOTIMPL; }
// Like its neighbours, this reports "not implemented" and leaves the output parameters untouched,
// so a caller must check the result before reading them.
HResult TPolyxStubIDispatch::GetTypeInfo(int, std::uint32_t, void**) { return E_NOTIMPL; }
HResult TPolyxStubIDispatch::GetIDsOfNames(const TGUID&, const QStringList&, std::uint32_t, std::int32_t*)
{
    return E_NOTIMPL;
}
HResult TPolyxStubIDispatch::Invoke(std::int32_t, const TGUID&, std::uint32_t, std::uint16_t, void*, void*, void*,
                                    std::uint32_t*)
{
    return E_NOTIMPL;
}
