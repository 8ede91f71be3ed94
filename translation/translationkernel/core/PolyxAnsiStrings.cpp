// 8-bit string lists and AnsiExtractStrings; the shared list rules come from
// rtl/StringListRules.h.
#include "translationkernel/PolyxAnsiStrings.h"

#include "rtl/CodePages.h"
#include "rtl/FileUtils.h"
#include "rtl/StringListRules.h"
#include "rtl/SysUtils.h"

#include <QFile>

namespace {

// Shared by every index check in TAnsiStringList; it does not return, so callers need no branch
// after it.
[[noreturn]] void ansiListIndexError(int index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
[[noreturn]] void ansiSortedListError()
{
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}
[[noreturn]] void ansiDuplicateError()
{
    throw EStringListError(QStringLiteral("String list does not allow duplicates"));
}

// Tests against the current ANSI code page at each call. Text scanners need this because the
// second byte of a double-byte character can have the same value as a separator or quote.
bool ansiLead(char c) { return kx::isDBCSLeadByte(kx::ansiCodePage(), static_cast<unsigned char>(c)); }

// One character to one byte of the ANSI code page, "?" when it does not fit.
char toAnsiChar(QChar c)
{
    // In a double-byte code page one character may become two bytes. A setting such as the
    // delimiter is a single char, so such a character becomes "?" instead of being cut in half.
    const QByteArray b = kx::toAnsi(QString(c));
    return b.size() == 1 ? b[0] : '?';
}
QChar fromAnsiChar(char c)
{
    // A byte that does not decode to exactly one UTF-16 unit gives "?".
    const QString s = kx::fromAnsi(QByteArray(1, c));
    return s.size() == 1 ? s[0] : QLatin1Char('?');
}

} // namespace

IAnsiStringsAdapter::~IAnsiStringsAdapter() = default;

QByteArray TAnsiStringsEnumerator::GetCurrent() const { return strings_->Get(index_); }

bool TAnsiStringsEnumerator::MoveNext()
{
    // Count is read at each step, so items added during the walk are still visited. On an empty
    // list the bound is -1, so even an index_ of -1 ends the walk at once.
    if (index_ >= strings_->Count() - 1) return false;
    ++index_;
    return true;
}

// ---- TAnsiStrings ---------------------------------------------------------

TAnsiStrings::~TAnsiStrings() { SetStringsAdapter(nullptr); }

// Defaults for lists that keep no objects, capacity or update state: the object is null and a
// stored one is dropped. AddObject, Exchange and Move can thus call these without asking what the
// subclass supports.
void* TAnsiStrings::GetObject(int) const { return nullptr; }
void TAnsiStrings::PutObject(int, void*) {}
void TAnsiStrings::SetCapacity(int) {}
void TAnsiStrings::SetUpdateState(bool) {}

// General replacement built from Delete and InsertObject. The object must be read first, because
// Delete takes it away together with the string.
void TAnsiStrings::Put(int index, const QByteArray& s)
{
    void* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

QByteArray TAnsiStrings::GetTextStr() const
{
    return kx::listrules::joinLines(
        Count(), [&](int i) { return Get(i); }, QByteArrayLiteral("\r\n"), true);
}

// Replaces the content as one update: the Clear and each Add sit inside one BeginUpdate/EndUpdate
// pair. The catch block keeps the count balanced; otherwise a throwing Add would leave the list in
// update state for good.
void TAnsiStrings::SetTextStr(const QByteArray& value)
{
    BeginUpdate();
    try {
        Clear();
        kx::listrules::splitLines(value, [&](const QByteArray& line) { Add(line); });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Both sides are converted to Unicode first, so case is folded for whole characters and not for
// single bytes of a double-byte character. IndexOf and IndexOfName depend on this rule, and
// subclasses may replace it.
int TAnsiStrings::CompareStrings(const QByteArray& s1, const QByteArray& s2) const
{
    return AnsiCompareText(kx::fromAnsi(s1), kx::fromAnsi(s2));
}

int TAnsiStrings::Add(const QByteArray& s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

int TAnsiStrings::Add(const QString& s) { return Add(kx::toAnsi(s)); }

// The object is attached at the index Add returns, not at the end, since a subclass may choose
// another position.
int TAnsiStrings::AddObject(const QByteArray& s, void* object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TAnsiStrings::AddStrings(const TStringList& strings)
{
    BeginUpdate();
    try {
        for (int i = 0; i < strings.Count(); ++i) AddObject(kx::toAnsi(strings[i]), strings.Objects(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::AddStrings(const TAnsiStrings& strings)
{
    BeginUpdate();
    try {
        // A list added to itself adds the items it had at the start.
        const int n = strings.Count();
        for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Works through the virtual accessors only. The first string and object are saved up front because
// the first Put overwrites them.
void TAnsiStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        const QByteArray s = Get(index1);
        void* o = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s);
        PutObject(index2, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Returns a new array that the caller must free with delete[].
char* TAnsiStrings::GetText() const
{
    const QByteArray t = GetTextStr();
    char* r = new char[static_cast<size_t>(t.size()) + 1];
    // The extra byte copies the terminating zero that QByteArray keeps behind its data, so an
    // empty list yields a valid empty C string.
    std::memcpy(r, t.constData(), static_cast<size_t>(t.size()) + 1);
    return r;
}

int TAnsiStrings::IndexOf(const QByteArray& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// Only the part before the first separator counts as the name, and items without a separator are
// skipped. With "=", the item "a=b=c" has the name "a" and the line "abc" never matches.
int TAnsiStrings::IndexOfName(const QByteArray& name) const
{
    const char sep = separatorNow();
    for (int i = 0; i < Count(); ++i) {
        const QByteArray s = Get(i);
        const qsizetype p = s.indexOf(sep);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
    }
    return -1;
}

// Compares pointers only; a null argument finds the first item without an object.
int TAnsiStrings::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

void TAnsiStrings::InsertObject(int index, const QByteArray& s, void* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TAnsiStrings::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    // The check comes before the list is touched, so a file that cannot be opened leaves the old
    // content in place.
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromStream(f);
}

void TAnsiStrings::LoadFromStream(QIODevice& stream)
{
    // Reads from the stream's current position to its end, before the update starts. SetTextStr
    // opens its own nested update, which adds no further notification.
    const QByteArray bytes = stream.readAll();
    BeginUpdate();
    try {
        SetTextStr(bytes);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::SaveToFile(const QString& fileName) const
{
    QString error;
    if (!kx::writeFileAtomically(fileName, GetTextStr(), std::nullopt, &error)) throw EFCreateError(error);
}

void TAnsiStrings::SaveToStream(QIODevice& stream) const
{
    const QByteArray t = GetTextStr();
    // A short write counts as failure, and so does the -1 of a device error, as neither equals the
    // size.
    if (stream.write(t) != t.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

void TAnsiStrings::SetText(const char* text) { SetTextStr(text ? QByteArray(text) : QByteArray()); }

// newIndex is the position in the list after removal, which is also where the item ends up. In A B
// C D, Move(0, 2) first leaves B C D and then gives B C A D.
void TAnsiStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    BeginUpdate();
    try {
        const QByteArray s = Get(curIndex);
        void* o = GetObject(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Updates nest, and only the outermost pair reaches SetUpdateState. The call comes before the
// increment because TAnsiStringList::Changing fires only while the count is zero; the other order
// would swallow OnChanging.
void TAnsiStrings::BeginUpdate()
{
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TAnsiStrings::EndUpdate()
{
    // Decremented first, so that Changed sees a count of zero and OnChange fires once for the
    // whole batch.
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

// Compares the bytes in order, so case matters here even in a list that otherwise ignores it.
// Objects and settings such as the delimiter are not compared.
bool TAnsiStrings::Equals(const TAnsiStrings& other) const
{
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

void TAnsiStrings::Assign(const TAnsiStrings& source)
{
    // Without this test, assigning a list to itself would clear the items before they could be
    // copied.
    if (&source == this) return;
    BeginUpdate();
    try {
        Clear();
        // The flags travel with the values, so a setting the source never defined stays undefined
        // here and still falls back to its default.
        defined_ = source.defined_;
        nameValueSeparator_ = source.nameValueSeparator_;
        quoteChar_ = source.quoteChar_;
        delimiter_ = source.delimiter_;
        lineBreak_ = source.lineBreak_;
        strictDelimiter_ = source.strictDelimiter_;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::Assign(const TStringList& source)
{
    BeginUpdate();
    try {
        Clear();
        nameValueSeparator_ = static_cast<char>(source.NameValueSeparator().unicode() & 0xFF);
        quoteChar_ = toAnsiChar(source.QuoteChar());
        delimiter_ = toAnsiChar(source.Delimiter());
        lineBreak_ = kx::toAnsi(source.LineBreak());
        strictDelimiter_ = source.StrictDelimiter();
        // All five settings were just taken from the source, so all are marked as defined and the
        // lazy defaults no longer apply.
        defined_ = sdDelimiter | sdQuoteChar | sdNameValueSeparator | sdLineBreak | sdStrictDelimiter;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Being const, this cannot use the getters that store a default on first read. It picks the same
// defaults itself: a list with nothing defined passes on a double quote, a comma, CR LF and
// non-strict mode.
void TAnsiStrings::AssignTo(TStringList& dest) const
{
    dest.Clear();
    dest.SetNameValueSeparator(fromAnsiChar(separatorNow()));
    dest.SetQuoteChar(fromAnsiChar((defined_ & sdQuoteChar) ? quoteChar_ : '"'));
    dest.SetDelimiter(fromAnsiChar((defined_ & sdDelimiter) ? delimiter_ : ','));
    dest.SetLineBreak(kx::fromAnsi((defined_ & sdLineBreak) ? lineBreak_ : QByteArrayLiteral("\r\n")));
    dest.SetStrictDelimiter((defined_ & sdStrictDelimiter) ? strictDelimiter_ : false);
    for (int i = 0; i < Count(); ++i) dest.AddObject(kx::fromAnsi(Get(i)), GetObject(i));
}

void TAnsiStrings::DefineProperties(TFiler& filer)
{
    // Without an ancestor, only a non-empty list is written. With one, any difference is written,
    // so a list emptied against an ancestor that had items is still stored, as an empty list. An
    // ancestor of another type always forces writing.
    bool write = Count() > 0;
    if (const TPersistent* ancestor = filer.Ancestor()) {
        const auto* list = dynamic_cast<const TAnsiStrings*>(ancestor);
        write = !list || !Equals(*list);
    }
    filer.DefineProperty(
        QByteArrayLiteral("Strings"),
        [this](TReader& reader) {
            // Reading replaces the items instead of adding to them. Objects are not part of the
            // stored form.
            BeginUpdate();
            try {
                Clear();
                reader.ReadListBegin();
                while (!reader.EndOfList()) Add(reader.ReadString());
                reader.ReadListEnd();
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i) writer.WriteString(kx::fromAnsi(Get(i)));
            writer.WriteListEnd();
        },
        write);
}

// Not const, because the setting getters may store their defaults. The ansiLead argument gives the
// shared routine the means to recognise double-byte characters.
QByteArray TAnsiStrings::DelimitedText()
{
    return kx::listrules::delimitedText<QByteArray>(
        Count(), [&](int i) { return Get(i); }, Delimiter(), QuoteChar(), StrictDelimiter(), ansiLead);
}

void TAnsiStrings::SetDelimitedText(const QByteArray& text)
{
    const char delimiter = Delimiter();
    const char quote = QuoteChar();
    const bool strict = StrictDelimiter();
    BeginUpdate();
    try {
        Clear();
        kx::listrules::parseDelimitedText(text, delimiter, quote, strict, [&](const QByteArray& item) { Add(item); });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QByteArray TAnsiStrings::CommaText()
{
    // The comma form with "," and the double quote; the two settings and
    // their defined-flags are restored afterwards.
    const unsigned oldDefined = defined_;
    const char oldDelimiter = delimiter_;
    const char oldQuote = quoteChar_;
    delimiter_ = ',';
    quoteChar_ = '"';
    defined_ |= sdDelimiter | sdQuoteChar;
    QByteArray r;
    try {
        r = DelimitedText();
    } catch (...) {
        delimiter_ = oldDelimiter;
        quoteChar_ = oldQuote;
        defined_ = oldDefined;
        throw;
    }
    delimiter_ = oldDelimiter;
    quoteChar_ = oldQuote;
    defined_ = oldDefined;
    return r;
}

// Unlike CommaText, this does not restore anything: the comma and the double quote remain the
// list's settings afterwards.
void TAnsiStrings::SetCommaText(const QByteArray& text)
{
    SetDelimiter(',');
    SetQuoteChar('"');
    SetDelimitedText(text);
}

// The first read of an undefined setting stores the default and marks it as defined. The other
// four setting getters follow the same pattern, so merely reading a setting changes defined_,
// which Assign copies.
char TAnsiStrings::Delimiter()
{
    if (!(defined_ & sdDelimiter)) SetDelimiter(',');
    return delimiter_;
}
void TAnsiStrings::SetDelimiter(char c)
{
    defined_ |= sdDelimiter;
    delimiter_ = c;
}
char TAnsiStrings::QuoteChar()
{
    if (!(defined_ & sdQuoteChar)) SetQuoteChar('"');
    return quoteChar_;
}
void TAnsiStrings::SetQuoteChar(char c)
{
    defined_ |= sdQuoteChar;
    quoteChar_ = c;
}
char TAnsiStrings::NameValueSeparator()
{
    if (!(defined_ & sdNameValueSeparator)) SetNameValueSeparator('=');
    return nameValueSeparator_;
}
void TAnsiStrings::SetNameValueSeparator(char c)
{
    defined_ |= sdNameValueSeparator;
    nameValueSeparator_ = c;
}
QByteArray TAnsiStrings::LineBreak()
{
    if (!(defined_ & sdLineBreak)) SetLineBreak(QByteArrayLiteral("\r\n"));
    return lineBreak_;
}
void TAnsiStrings::SetLineBreak(const QByteArray& s)
{
    defined_ |= sdLineBreak;
    lineBreak_ = s;
}
bool TAnsiStrings::StrictDelimiter()
{
    if (!(defined_ & sdStrictDelimiter)) SetStrictDelimiter(false);
    return strictDelimiter_;
}
void TAnsiStrings::SetStrictDelimiter(bool value)
{
    defined_ |= sdStrictDelimiter;
    strictDelimiter_ = value;
}

// An item without a separator has an empty name, and so has one that starts with the separator.
QByteArray TAnsiStrings::GetName(int index) const
{
    const QByteArray s = Get(index);
    const qsizetype p = s.indexOf(separatorNow());
    return p >= 0 ? s.left(p) : QByteArray();
}

// The value starts one byte after the name, past the separator. For the item "Key=a=b" and the
// name "Key", mid(4) gives "a=b". An unknown name gives an empty result, just like an item with an
// empty value.
QByteArray TAnsiStrings::GetValue(const QByteArray& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? Get(i).mid(name.size() + 1) : QByteArray();
}

// An empty value means removal: the item goes if it exists, and nothing is added if it does not.
void TAnsiStrings::SetValue(const QByteArray& name, const QByteArray& value)
{
    int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    // A missing name first gets an empty item at the index Add returns; Put then fills it, so new
    // and existing names share one path.
    if (i < 0) i = Add(QByteArray());
    Put(i, name + separatorNow() + value);
}

QByteArray TAnsiStrings::GetValueFromIndex(int index) const
{
    if (index < 0) return QByteArray();
    return Get(index).mid(GetName(index).size() + 1);
}

void TAnsiStrings::SetValueFromIndex(int index, const QByteArray& value)
{
    if (value.isEmpty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // A negative index asks for a new item. Its name is empty, so the value "x" with the separator
    // "=" is stored as "=x".
    if (index < 0) index = Add(QByteArray());
    Put(index, GetName(index) + separatorNow() + value);
}

// The old adapter is released before the new one is referenced, so at most one is attached through
// this list. Null just detaches, which is how the destructors use it.
void TAnsiStrings::SetStringsAdapter(IAnsiStringsAdapter* adapter)
{
    if (adapter_) adapter_->ReleaseStrings();
    adapter_ = adapter;
    if (adapter_) adapter_->ReferenceStrings(this);
}

// ---- TAnsiStringList ------------------------------------------------------

TAnsiStringList::~TAnsiStringList()
{
    // The handlers are dropped first, so releasing the adapter cannot call them on a dying list.
    // The adapter is detached here because virtual calls from the base destructor would no longer
    // reach this class; the base then finds none left.
    OnChange = nullptr;
    OnChanging = nullptr;
    SetStringsAdapter(nullptr);
}

void TAnsiStringList::checkIndex(int index) const
{
    if (index < 0 || index >= count_) ansiListIndexError(index);
}

QByteArray TAnsiStringList::Get(int index) const
{
    checkIndex(index);
    return list_[static_cast<size_t>(index)].FString;
}

void* TAnsiStringList::GetObject(int index) const
{
    checkIndex(index);
    return list_[static_cast<size_t>(index)].FObject;
}

void TAnsiStringList::Put(int index, const QByteArray& s)
{
    // Replacing a string in place could break the order that Find relies on, so a sorted list
    // refuses it. Otherwise only the string is changed and the item's object stays.
    if (sorted_) ansiSortedListError();
    checkIndex(index);
    Changing();
    list_[static_cast<size_t>(index)].FString = s;
    Changed();
}

// Allowed on a sorted list too, since the order depends on the strings alone.
void TAnsiStringList::PutObject(int index, void* object)
{
    checkIndex(index);
    Changing();
    list_[static_cast<size_t>(index)].FObject = object;
    Changed();
}

// Slots from count_ upwards are spare. Shrinking below count_ would cut off live items and is
// rejected, with the requested capacity reported as the index.
void TAnsiStringList::SetCapacity(int newCapacity)
{
    if (newCapacity < count_) ansiListIndexError(newCapacity);
    list_.resize(static_cast<size_t>(newCapacity));
}

void TAnsiStringList::grow()
{
    const int cap = GetCapacity();
    // Small lists grow in fixed steps, larger ones by a quarter. From 0 the capacities run 4, 8,
    // 12, 28, 44, 60, 76 and then 95, as 76 / 4 is 19.
    const int delta = cap > 64 ? cap / 4 : (cap > 8 ? 16 : 4);
    SetCapacity(cap + delta);
}

void TAnsiStringList::SetUpdateState(bool updating)
{
    if (updating) Changing();
    else Changed();
}

int TAnsiStringList::CompareStrings(const QByteArray& s1, const QByteArray& s2) const
{
    // Find and Sort both use this, so changing caseSensitive_ invalidates an existing order;
    // SetCaseSensitive sorts again for that reason.
    return caseSensitive_ ? AnsiCompareStr(kx::fromAnsi(s1), kx::fromAnsi(s2))
                          : AnsiCompareText(kx::fromAnsi(s1), kx::fromAnsi(s2));
}

int TAnsiStringList::Add(const QByteArray& s) { return AddObject(s, nullptr); }

// In an unsorted list the item goes to the end and duplicates_ has no effect. In a sorted one Find
// supplies the position, whether or not it finds a match. An ignored duplicate returns the index
// of the existing item, whose object is kept; the one passed in is not stored.
int TAnsiStringList::AddObject(const QByteArray& s, void* object)
{
    int index = count_;
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) ansiDuplicateError();
    }
    InsertItem(index, s, object);
    return index;
}

void TAnsiStringList::Clear()
{
    // An empty list raises no change events and keeps its spare slots; otherwise the storage is
    // emptied as well.
    if (count_ == 0) return;
    Changing();
    list_.clear();
    count_ = 0;
    Changed();
}

void TAnsiStringList::Delete(int index)
{
    checkIndex(index);
    Changing();
    const auto at = list_.begin() + index;
    std::move(at + 1, list_.begin() + count_, at);
    --count_;
    // After the move the last used slot is surplus. With four items, deleting index 1 moves slots
    // 2 and 3 down and blanks slot 3, so that no stale string or object pointer stays behind.
    list_[static_cast<size_t>(count_)] = TAnsiStringItem();
    Changed();
}

// Swaps without checks or events, so that sorting can call it many times inside one
// Changing/Changed pair.
void TAnsiStringList::exchangeItems(int index1, int index2)
{
    std::swap(list_[static_cast<size_t>(index1)], list_[static_cast<size_t>(index2)]);
}

void TAnsiStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    Changing();
    exchangeItems(index1, index2);
    Changed();
}

int TAnsiStringList::IndexOf(const QByteArray& s) const
{
    // A linear search works in any order; the bisection below is valid only while the list is
    // sorted.
    if (!sorted_) return TAnsiStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TAnsiStringList::Insert(int index, const QByteArray& s) { InsertObject(index, s, nullptr); }

void TAnsiStringList::InsertObject(int index, const QByteArray& s, void* object)
{
    // A caller-chosen position could break the sort order. AddObject avoids this check by calling
    // InsertItem with the position from Find.
    if (sorted_) ansiSortedListError();
    if (index < 0 || index > count_) ansiListIndexError(index);
    InsertItem(index, s, object);
}

// Checks neither range nor order; both are up to the callers.
void TAnsiStringList::InsertItem(int index, const QByteArray& s, void* object)
{
    Changing();
    if (count_ == GetCapacity()) grow();
    // Iterators are taken only after grow, since resizing may move the storage. The ranges overlap
    // by all but one slot, so the copy must run from the back.
    std::move_backward(list_.begin() + index, list_.begin() + count_, list_.begin() + count_ + 1);
    list_[static_cast<size_t>(index)] = TAnsiStringItem{s, object};
    ++count_;
    Changed();
}

// Silent during an update; EndUpdate brings the one event for the whole batch through
// SetUpdateState.
void TAnsiStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TAnsiStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Needs a list ordered by CompareStrings. On a miss, index receives the place where the string
// belongs, and AddObject inserts there.
bool TAnsiStringList::Find(const QByteArray& s, int& index) const
{
    return kx::listrules::bisect(
        count_, [&](int i) { return CompareStrings(list_[static_cast<size_t>(i)].FString, s); }, index);
}

void TAnsiStringList::Sort()
{
    CustomSort([](TAnsiStringList& list, int a, int b) {
        return list.CompareStrings(list.list_[static_cast<size_t>(a)].FString,
                                   list.list_[static_cast<size_t>(b)].FString);
    });
}

// The callback gets indexes, not strings. Items change places while sorting runs, so it must look
// them up at each call and not remember them. A sorted list is left alone, because a foreign order
// would break Find.
void TAnsiStringList::CustomSort(const TAnsiStringListSortCompare& compare)
{
    if (sorted_ || count_ < 2) return;
    Changing();
    kx::listrules::quickSort(
        0, count_ - 1, [&](int a, int b) { return compare(*this, a, b); }, [&](int a, int b) { exchangeItems(a, b); });
    Changed();
}

void TAnsiStringList::SetSorted(bool value)
{
    if (value == sorted_) return;
    // Sorting must come before the flag is set, as CustomSort returns at once on a sorted list.
    // Switching the flag off keeps the present order.
    if (value) Sort();
    sorted_ = value;
}

void TAnsiStringList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    if (sorted_) {
        // Sort refuses a sorted list: sort under the new comparison directly.
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}

// ---- AnsiExtractStrings ---------------------------------------------------

TAnsiCharSet AnsiCharSet(const char* bytes)
{
    TAnsiCharSet set;
    // A null pointer gives an empty set. Zero ends the input and so cannot be a member. The cast
    // keeps bytes from 0x80 up from becoming negative positions.
    for (const char* p = bytes; p && *p; ++p) set.set(static_cast<unsigned char>(*p));
    return set;
}

// Adds to the list without clearing it and returns the number of Add calls, which can exceed the
// growth of a sorted list that ignores duplicates. Quotes stay part of the item: with "," as
// separator, the text a,"b,c" gives a and "b,c", so 2.
int AnsiExtractStrings(TAnsiCharSet separators, TAnsiCharSet whiteSpace, const char* content, TAnsiStrings* strings)
{
    if (!content || !*content || !strings) return 0;
    whiteSpace.set('\r');
    whiteSpace.set('\n');
    // Zero must be a separator, or the scan would run past the end of the text. Quotes are
    // included so that the inner loop stops at them and can track the quoted run. The sets are
    // passed by value, so the caller's stay unchanged.
    for (const char c : {'\0', '\r', '\n', '\'', '"'}) separators.set(static_cast<unsigned char>(c));
    const auto u = [](const char* p) { return static_cast<unsigned char>(*p); };
    int result = 0;
    strings->BeginUpdate();
    try {
        const char* tail = content;
        for (;;) {
            while (*tail && whiteSpace.test(u(tail))) ++tail;
            const char* head = tail;
            char quote = 0;
            for (;;) {
                // Inside a quoted run, only the matching quote or the end of the text stops the
                // scan; separators, line breaks and the other kind of quote are passed over. An
                // unclosed quote therefore takes everything up to the end.
                while (!separators.test(u(tail)) || (quote && *tail != quote && *tail != 0)) {
                    // Steps over the second byte of a double-byte character, which might look like
                    // a separator. The test of tail[1] prevents a lone lead byte at the end from
                    // carrying the scan past the terminator.
                    if (ansiLead(*tail) && tail[1]) ++tail;
                    ++tail;
                }
                if (*tail == '\'' || *tail == '"') {
                    // A quote opens a run, or closes the run it opened.
                    if (!quote) quote = *tail;
                    else if (quote == *tail) quote = 0;
                    ++tail;
                    continue;
                }
                break;
            }
            // Adjacent separators give no empty items: "a,,b" yields two. White space is skipped
            // only before an item, so a blank before the separator stays unless it is a separator
            // itself.
            if (head != tail && *head != 0) {
                strings->Add(QByteArray(head, tail - head));
                ++result;
            }
            // The end is tested before stepping over the separator, because the terminating zero
            // also counts as one.
            if (*tail == 0) break;
            ++tail;
        }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
    return result;
}
