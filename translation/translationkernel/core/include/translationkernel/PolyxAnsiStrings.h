// 8-bit string lists: TAnsiStrings (the abstract list contract), the sorted
// or unsorted TAnsiStringList, its enumerator and AnsiExtractStrings.  Items
// are bytes in the system's ANSI code page; the line, delimited and sorting
// rules are the class library's (rtl/StringListRules.h), shared with
// TStringList.
#pragma once

#include "translationkernel/Export.h"

#include "rtl/Exceptions.h"
#include "rtl/Filer.h"
#include "rtl/StringList.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <bitset>
#include <functional>
#include <vector>

class TAnsiStrings;

// An adapter attached to a list: told the list when attached, released when
// detached (replaced, or the list destroyed).
class TRANSLATIONKERNEL_EXPORT IAnsiStringsAdapter {
public:
    virtual ~IAnsiStringsAdapter();
    virtual void ReferenceStrings(TAnsiStrings* strings) = 0;
    virtual void ReleaseStrings() = 0;
};

class TRANSLATIONKERNEL_EXPORT TAnsiStringsEnumerator {
public:
    explicit TAnsiStringsEnumerator(TAnsiStrings* strings) : strings_(strings) {}
    QByteArray GetCurrent() const;
    QByteArray Current() const { return GetCurrent(); }
    bool MoveNext();

private:
    int index_ = -1;
    TAnsiStrings* strings_;
};

using TAnsiNotifyEvent = std::function<void(TAnsiStrings* sender)>;

class TRANSLATIONKERNEL_EXPORT TAnsiStrings : public TPersistent {
public:
    // Which settings were set explicitly.
    enum DefinedFlag {
        sdDelimiter = 1,
        sdQuoteChar = 2,
        sdNameValueSeparator = 4,
        sdLineBreak = 8,
        sdStrictDelimiter = 16
    };

    TAnsiStrings() = default;
    TAnsiStrings(const TAnsiStrings&) = delete;
    TAnsiStrings& operator=(const TAnsiStrings&) = delete;
    ~TAnsiStrings() override;

    // The list contract (abstract here: Get, GetCount, Clear, Delete, Insert).
    virtual QByteArray Get(int index) const = 0;
    virtual int GetCapacity() const { return GetCount(); }
    virtual int GetCount() const = 0;
    virtual void* GetObject(int index) const;
    virtual QByteArray GetTextStr() const;
    virtual void Put(int index, const QByteArray& s);
    virtual void PutObject(int index, void* object);
    virtual void SetCapacity(int newCapacity);
    virtual void SetTextStr(const QByteArray& value);
    virtual void SetUpdateState(bool updating);
    virtual int CompareStrings(const QByteArray& s1, const QByteArray& s2) const;
    virtual int Add(const QByteArray& s);
    // Converts s to the ANSI code page first.
    virtual int Add(const QString& s);
    int Add(const char* s) { return Add(QByteArray(s)); }
    virtual int AddObject(const QByteArray& s, void* object);
    virtual void AddStrings(const TStringList& strings);
    virtual void AddStrings(const TAnsiStrings& strings);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2);
    // Text as a newly allocated zero-terminated block; the caller frees it
    // with delete[].
    virtual char* GetText() const;
    virtual int IndexOf(const QByteArray& s) const;
    virtual int IndexOfName(const QByteArray& name) const;
    virtual int IndexOfObject(const void* object) const;
    virtual void Insert(int index, const QByteArray& s) = 0;
    virtual void InsertObject(int index, const QByteArray& s, void* object);
    virtual void LoadFromFile(const QString& fileName);
    virtual void LoadFromStream(QIODevice& stream);
    virtual void Move(int curIndex, int newIndex);
    virtual void SaveToFile(const QString& fileName) const;
    virtual void SaveToStream(QIODevice& stream) const;
    virtual void SetText(const char* text);

    void Append(const QByteArray& s) { Add(s); }
    void BeginUpdate();
    void EndUpdate();
    bool Equals(const TAnsiStrings& other) const;
    void Assign(const TAnsiStrings& source);
    void Assign(const TStringList& source);
    void AssignTo(TStringList& dest) const;
    // Streams the items as the property "Strings", a list of strings: written
    // when they differ from the filer's ancestor, or without an ancestor when
    // there are any.
    void DefineProperties(TFiler& filer) override;
    TAnsiStringsEnumerator GetEnumerator() { return TAnsiStringsEnumerator(this); }

    int Count() const { return GetCount(); }
    int Capacity() const { return GetCapacity(); }
    QByteArray Strings(int index) const { return Get(index); }
    QByteArray operator[](int index) const { return Get(index); }
    void* Objects(int index) const { return GetObject(index); }

    QByteArray Text() const { return GetTextStr(); }
    void SetText(const QByteArray& text) { SetTextStr(text); }
    QByteArray CommaText();
    void SetCommaText(const QByteArray& text);
    QByteArray DelimitedText();
    void SetDelimitedText(const QByteArray& text);

    char Delimiter();
    void SetDelimiter(char c);
    char QuoteChar();
    void SetQuoteChar(char c);
    char NameValueSeparator();
    void SetNameValueSeparator(char c);
    QByteArray LineBreak();
    void SetLineBreak(const QByteArray& s);
    bool StrictDelimiter();
    void SetStrictDelimiter(bool value);
    unsigned Defined() const { return defined_; }

    QByteArray GetName(int index) const;
    QByteArray GetValue(const QByteArray& name) const;
    void SetValue(const QByteArray& name, const QByteArray& value);
    QByteArray GetValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QByteArray& value);

    IAnsiStringsAdapter* StringsAdapter() const { return adapter_; }
    void SetStringsAdapter(IAnsiStringsAdapter* adapter);

protected:
    int UpdateCount() const { return updateCount_; }
    // The name part, measured with the current separator (no defaulting).
    char separatorNow() const { return (defined_ & sdNameValueSeparator) ? nameValueSeparator_ : '='; }

private:
    unsigned defined_ = 0;
    char delimiter_ = ',';
    QByteArray lineBreak_ = QByteArrayLiteral("\r\n");
    char quoteChar_ = '"';
    char nameValueSeparator_ = '=';
    bool strictDelimiter_ = false;
    int updateCount_ = 0;
    IAnsiStringsAdapter* adapter_ = nullptr;
};

struct TAnsiStringItem {
    QByteArray FString;
    void* FObject = nullptr;
};

class TAnsiStringList;
using TAnsiStringListSortCompare = std::function<int(TAnsiStringList& list, int index1, int index2)>;

class TRANSLATIONKERNEL_EXPORT TAnsiStringList : public TAnsiStrings {
public:
    TAnsiStringList() = default;
    ~TAnsiStringList() override;

    QByteArray Get(int index) const override;
    int GetCapacity() const override { return static_cast<int>(list_.size()); }
    int GetCount() const override { return count_; }
    void* GetObject(int index) const override;
    void Put(int index, const QByteArray& s) override;
    void PutObject(int index, void* object) override;
    void SetCapacity(int newCapacity) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QByteArray& s1, const QByteArray& s2) const override;
    using TAnsiStrings::Add;
    int Add(const QByteArray& s) override;
    int AddObject(const QByteArray& s, void* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const QByteArray& s) const override;
    void Insert(int index, const QByteArray& s) override;
    void InsertObject(int index, const QByteArray& s, void* object) override;

    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int index, const QByteArray& s, void* object);
    virtual bool Find(const QByteArray& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TAnsiStringListSortCompare& compare);

    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    TAnsiNotifyEvent OnChange;
    TAnsiNotifyEvent OnChanging;

private:
    void checkIndex(int index) const;
    void grow();
    void exchangeItems(int index1, int index2);

    std::vector<TAnsiStringItem> list_; // its size is the capacity
    int count_ = 0;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
};

// A set of bytes, as the separators and blanks of AnsiExtractStrings.
using TAnsiCharSet = std::bitset<256>;
TRANSLATIONKERNEL_EXPORT TAnsiCharSet AnsiCharSet(const char* bytes);

// Splits the zero-terminated content into items at the separators, skipping
// the white space before each item; quoted runs (single or double quotes)
// hide separators.  Returns the number of items added.
TRANSLATIONKERNEL_EXPORT int AnsiExtractStrings(TAnsiCharSet separators, TAnsiCharSet whiteSpace, const char* content,
                                                TAnsiStrings* strings);
