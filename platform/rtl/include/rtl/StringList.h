// TStringList: a list of strings, each with an associated pointer, with the
// class library's rules for sorting, duplicates, name=value lines and the
// comma/delimited text forms.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class RTL_EXPORT TStringList {
public:
    // Compares the items at two positions: <0, 0 or >0.
    using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;
    using const_iterator = QStringList::const_iterator;

    TStringList() = default;
    explicit TStringList(const QStringList& items);
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;
    TStringList(TStringList&&) = default;
    TStringList& operator=(TStringList&&) = default;
    virtual ~TStringList();

    int Count() const { return static_cast<int>(strings_.size()); }
    bool IsEmpty() const { return strings_.isEmpty(); }

    // Item access; an index out of range raises EStringListError.
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    // Replaces an item; not allowed on a sorted list.
    void Put(int index, const QString& s);
    void* Objects(int index) const;
    void PutObject(int index, void* object);

    // Adds at the end, or at the sorted position when Sorted (where
    // Duplicates decides about an equal item: dupIgnore returns the index of
    // the one there, dupError raises).  Returns the new item's index.
    int Add(const QString& s);
    int AddObject(const QString& s, void* object);
    void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& items);
    // Insert at a position; not allowed on a sorted list.
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, void* object);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Replaces items and pointers with those of `other` (settings stay).
    void Assign(const TStringList& other);
    void Assign(const QStringList& items);
    // Same items in the same order (pointers not compared).
    bool Equals(const TStringList& other) const { return strings_ == other.strings_; }

    // Position of the first equal item (per CaseSensitive), or -1.  Binary
    // search on a sorted list.
    int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const void* object) const;
    // On a sorted list: binary search; true when found, `index` is the
    // position of the (first) equal item or where s would be inserted.  On
    // an unsorted list: linear search, `index` = Count when not found.
    bool Find(const QString& s, int& index) const;

    void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar c) { delimiter_ = c; }
    QChar QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(QChar c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }
    QChar NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(QChar c) { nameValueSeparator_ = c; }
    QString LineBreak() const { return lineBreak_; }
    void SetLineBreak(const QString& s) { lineBreak_ = s; }
    bool TrailingLineBreak() const { return trailingLineBreak_; }
    void SetTrailingLineBreak(bool value) { trailingLineBreak_ = value; }

    // The items as lines, each followed by LineBreak (the last one only with
    // TrailingLineBreak).  Setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);

    // The items joined with ",": an item that is empty while it is the only
    // one, or that holds a blank, control character, comma or double quote
    // is written in double quotes with inner quotes doubled.  Setting reads
    // that form back; outside quotes blanks separate items too.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    // As CommaText with Delimiter and QuoteChar; with StrictDelimiter only
    // the delimiter separates items and blanks need no quotes.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);

    // name=value lines (NameValueSeparator): the name of item i ("" when it
    // has no separator), the value for a name ("" when none), and setting it
    // (an empty value deletes the line; a new name is added).
    QString Names(int index) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);

    // Reads a text file (byte-order mark, else UTF-8, else the ANSI code
    // page); raises EFOpenError.
    void LoadFromFile(const QString& fileName);
    // Writes the Text as UTF-8 through a temporary file and a rename; raises
    // EFCreateError (the old file is then untouched).
    void SaveToFile(const QString& fileName, std::optional<QFileDevice::Permissions> permissions = std::nullopt) const;

    const QStringList& toQStringList() const { return strings_; }
    const_iterator begin() const { return strings_.cbegin(); }
    const_iterator end() const { return strings_.cend(); }

protected:
    // Compares two strings per CaseSensitive.
    virtual int CompareStrings(const QString& a, const QString& b) const;

private:
    void checkIndex(int index) const;
    void insertItem(int index, const QString& s, void* object);
    void exchangeItems(int index1, int index2);
    void quickSort(int lo, int hi, const TStringListSortCompare& compare);
    QString delimitedText(QChar delimiter, QChar quote, bool strict) const;
    void setDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict);

    QStringList strings_;
    QList<void*> objects_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    QChar delimiter_ = QLatin1Char(',');
    QChar quoteChar_ = QLatin1Char('"');
    bool strictDelimiter_ = false;
    QChar nameValueSeparator_ = QLatin1Char('=');
    QString lineBreak_ = QStringLiteral("\n");
    bool trailingLineBreak_ = true;
};
