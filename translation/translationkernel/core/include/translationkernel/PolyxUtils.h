// Containers and helpers the translation core, editor and translators
// share: owning string lists with resource names and source positions, an
// integer list, a string queue, the temporary-file list, settings reads that
// never fail, the one file-date rule, path normalisation, locale-independent
// numbers, a stub dispatch object, and the literal codecs
// (PolyxLiterals.h).
//
// Paths: input may use "/" or "\".  A leading "/" is the drive part of a
// POSIX path; drive letters ("C:") and UNC prefixes ("\\server") are the
// drive part of Windows-form paths that data files carry.  Results use "\"
// for Windows-form paths and "/" otherwise.
//
// File dates: local time truncated to even seconds (the resolution of the
// file systems the notes were first written on).  DateOfFile, PolyxSetFileDate
// and the time stamps of the notes files all keep that rule, and every
// date-time stored as a number is written by PolyxFloatToStr (general
// format, 15 significant digits, "."), so a date written and read back
// compares equal as text.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxLiterals.h"

#include "hostcore/Settings.h"
#include "rtl/Interfaces.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

// ---- containers ---------------------------------------------------------------

// Signed 32-bit integers in list order.
class TRANSLATIONKERNEL_EXPORT TPolyxIntegerList {
public:
    virtual ~TPolyxIntegerList();
    int Add(std::int32_t value);
    std::int32_t Integers(int index) const;
    void SetIntegers(int index, std::int32_t value);
    int Count() const { return static_cast<int>(items_.size()); }
    void Delete(int index);
    void Clear() { items_.clear(); }

protected:
    void checkIndex(int index) const;
    std::vector<std::int32_t> items_;
};

// The editor rows that hold unsaved changes.
class TRANSLATIONKERNEL_EXPORT TPolyxDirtyList : public TPolyxIntegerList {
public:
    // Position of the row number (linear scan from the front), -1 if absent.
    int IndexOf(std::int32_t index) const;
};

// The base of objects owned by the lists below.
class TRANSLATIONKERNEL_EXPORT TPolyxObject {
public:
    virtual ~TPolyxObject();
};

// Where one string was found in a source text.
class TRANSLATIONKERNEL_EXPORT TPolyxIntPair : public TPolyxObject {
public:
    TPolyxIntPair(const QString& resName, std::int32_t start, std::int32_t size, const QString& str)
        : ResName(resName), Start(start), Size(size), Str(str)
    {}
    QString ResName;
    std::int32_t Start;
    std::int32_t Size;
    QString Str;
};

class TRANSLATIONKERNEL_EXPORT TPolyxStringObject : public TPolyxObject {
public:
    TPolyxStringObject(const QString& value, const QString& value2) : Value(value), Value2(value2) {}
    QString Value;
    QString Value2;
};

class TRANSLATIONKERNEL_EXPORT TPolyxWideStringObject : public TPolyxObject {
public:
    explicit TPolyxWideStringObject(const QString& value = QString()) : Value(value) {}
    QString Value;
};

// A string list that owns the objects of its entries (TPolyxObject).
class TRANSLATIONKERNEL_EXPORT TPolyxStringObjectList : public TStringList {
public:
    TPolyxStringObjectList() = default;
    TPolyxStringObjectList(const TPolyxStringObjectList&) = delete;
    TPolyxStringObjectList& operator=(const TPolyxStringObjectList&) = delete;
    ~TPolyxStringObjectList() override;
    // Deletes entry 0 until none is left, freeing each object.
    void Clear();
    // Removes the entry, then frees its object.
    void Delete(int index);
    TPolyxObject* Object(int index) const { return static_cast<TPolyxObject*>(Objects(index)); }
    virtual int NextOf(const QString& s, int startIdx) = 0;
    virtual int NumberOfResName(const QString& resName) = 0;
};

// Strings with an integer each.
class TRANSLATIONKERNEL_EXPORT TPolyxStringIntegerList : public TStringList {
public:
    int AddItem(const QString& s, std::int32_t value);
    std::int32_t Ints(int index) const;
    void SetInts(int index, std::int32_t value);
    // With Diff not 0: every integer above AStart gets Diff added.
    void AdjustList(std::int32_t aStart, std::int32_t diff);
};

// Entry id with the place of its string (TPolyxIntPair).
class TRANSLATIONKERNEL_EXPORT TPolyxStringIntPairList : public TPolyxStringObjectList {
public:
    int AddItem(const QString& id, const QString& resName, std::int32_t aStart, std::int32_t aSize, const QString& str);
    TPolyxIntPair* Pair(int index) const { return static_cast<TPolyxIntPair*>(Object(index)); }
    QString ResName(int index) const { return Pair(index)->ResName; }
    std::int32_t Start(int index) const { return Pair(index)->Start; }
    std::int32_t Size(int index) const { return Pair(index)->Size; }
    QString Str(int index) const { return Pair(index)->Str; }
    // NextOf(s, -1).
    int IndexOf(const QString& s) { return NextOf(s, -1); }
    // The first entry after startIdx whose string equals s exactly, in list
    // order; -1 when none.
    int NextOf(const QString& s, int startIdx) override;
    int NumberOfResName(const QString& resName) override;
    // With Diff not 0 and Index a valid entry: every entry from Index on
    // whose Start is above AStart gets Diff added.
    void AdjustList(int index, std::int32_t aStart, std::int32_t diff);
};

// Entry id with a second string (Value) and a resource name (Value2).
class TRANSLATIONKERNEL_EXPORT TPolyxStringPairList : public TPolyxStringObjectList {
public:
    int AddPair(const QString& id, const QString& resName, const QString& s2);
    QString Get2(int index) const;
    void Put2(int index, const QString& value);
    QString GetResName(int index) const;
    void PutResName(int index, const QString& value);
    // Looked up with the list's own IndexOf (its case and sort settings).
    QString GetV(const QString& name) const;
    // Adds a pair with an empty resource name when the id is absent.
    void SetV(const QString& name, const QString& value);
    int NextOf(const QString& s, int startIdx) override;
    int NumberOfResName(const QString& resName) override;

private:
    TPolyxStringObject* ensure(int index);
};

// A string with a second text.
class TRANSLATIONKERNEL_EXPORT TPolyxStringWideStringList : public TPolyxStringObjectList {
public:
    int AddPair(const QString& s1, const QString& s2);
    QString GetV(const QString& name) const;
    void SetV(const QString& name, const QString& value);
    QString GetW(int index) const;
    void PutW(int index, const QString& value);
    int NextOf(const QString& s, int startIdx) override;
    int NumberOfResName(const QString& resName) override;
};

struct IPolyxWideStrings : IInterface {
    KX_INTERFACE(IPolyxWideStrings, IInterface, "{145F6662-74AB-471C-89FC-659B33759533}");
    virtual int Add(const QString& s) = 0;
    virtual void Clear() = 0;
    virtual QString Get(int index) = 0;
    virtual int GetCount() = 0;
    virtual void Put(int index, const QString& s) = 0;
    // Deletes every entry that is empty after trimming blanks.
    virtual void TrimList() = 0;
};

class TRANSLATIONKERNEL_EXPORT TPolyxWideStringList : public TInterfacedObject, public IPolyxWideStrings {
public:
    KX_INTERFACES(IPolyxWideStrings)
    int Add(const QString& s) override;
    void Clear() override { items_.clear(); }
    QString Get(int index) override;
    int GetCount() override { return static_cast<int>(items_.size()); }
    void Put(int index, const QString& s) override;
    void TrimList() override;

private:
    std::vector<TPolyxWideStringObject> items_;
};

// Strings compared as file names: whole paths case-sensitively (two names
// that differ in case are two files on Linux).
class TRANSLATIONKERNEL_EXPORT TPolyxFileNameList : public TStringList {
protected:
    int CompareStrings(const QString& a, const QString& b) const override;
};

// Files to delete: destroying the list deletes every listed file that
// exists, read-only ones too, from the last entry to the first.
class TRANSLATIONKERNEL_EXPORT TPolyxTempFileList : public TPolyxFileNameList {
public:
    ~TPolyxTempFileList() override;
};

// First in, first out.
class TRANSLATIONKERNEL_EXPORT TPolyxStringQue {
public:
    TPolyxStringQue();
    void Push(const QString& s);
    // The first string, removed; empty when the queue is empty.
    QString Pop();
    bool IsEmpty() const { return list_.Count() == 0; }
    void Clear() { list_.Clear(); }
    bool AllowDuplicates() const { return list_.Duplicates() == dupAccept; }
    void SetAllowDuplicates(bool value) { list_.SetDuplicates(value ? dupAccept : dupIgnore); }
    int Count() const { return list_.Count(); }

private:
    TStringList list_;
};

// Settings reads that never fail.
class TRANSLATIONKERNEL_EXPORT TPolyxRegistry : public TRegistry {
public:
    // The value when it is a number, or text that is a whole number;
    // otherwise (and on any settings error) the default.
    int SafeReadInt(const QString& key, int defaultValue);
    // The value when it is text; otherwise (and on any error) the default.
    QString SafeReadStr(const QString& key, const QString& defaultValue);
};

// The COM dispatch interface, as far as the stub needs it.
using HRESULT = HResult;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
struct IDispatch : IInterface {
    KX_INTERFACE(IDispatch, IInterface, "{00020400-0000-0000-C000-000000000046}");
    virtual HResult GetTypeInfoCount(int* count) = 0;
    virtual HResult GetTypeInfo(int index, std::uint32_t localeID, void** typeInfo) = 0;
    virtual HResult GetIDsOfNames(const TGUID& iid, const QStringList& names, std::uint32_t localeID,
                                  std::int32_t* dispIDs) = 0;
    virtual HResult Invoke(std::int32_t dispID, const TGUID& iid, std::uint32_t localeID, std::uint16_t flags,
                           void* params, void* varResult, void* exceptInfo, std::uint32_t* argErr) = 0;
};

// Every dispatch method answers E_NOTIMPL.
class TRANSLATIONKERNEL_EXPORT TPolyxStubIDispatch : public TInterfacedObject, public IDispatch {
public:
    KX_INTERFACES(IDispatch)
    HResult GetTypeInfoCount(int* count) override;
    HResult GetTypeInfo(int index, std::uint32_t localeID, void** typeInfo) override;
    HResult GetIDsOfNames(const TGUID& iid, const QStringList& names, std::uint32_t localeID,
                          std::int32_t* dispIDs) override;
    HResult Invoke(std::int32_t dispID, const TGUID& iid, std::uint32_t localeID, std::uint16_t flags, void* params,
                   void* varResult, void* exceptInfo, std::uint32_t* argErr) override;
};

// ---- routines -----------------------------------------------------------------

// The system's temporary-files folder with a trailing delimiter.
TRANSLATIONKERNEL_EXPORT QString GetTempDir();
// The tools' private temporary folder: one per user and process, mode
// 0700, created on first use and removed with its content at unit
// shut-down; with a trailing delimiter.  Empty when it cannot be made.
TRANSLATIONKERNEL_EXPORT QString PolyxPrivateTempDir();
// A new empty file in the private temporary folder, created exclusively,
// named after `baseName` (a number is added when that name is taken); its
// path, or empty when it cannot be made.
TRANSLATIONKERNEL_EXPORT QString PolyxCreateTempFile(const QString& baseName);
// "form.ofm" -> "form.~ofm"; "name" -> "name.~".
TRANSLATIONKERNEL_EXPORT QString PolyxMakeBackupFileName(const QString& fileName);
// "" -> "./"; leading backslashes removed (a leading "/" stays); a
// trailing delimiter added.
TRANSLATIONKERNEL_EXPORT QString FormatPath(const QString& s);
// FileName made absolute against Base2, then Base1, with "." and ".."
// resolved (see PolyxUtilsFiles.cpp).
TRANSLATIONKERNEL_EXPORT QString AbsoluteFileName(const QString& base1, const QString& base2, const QString& fileName);
TRANSLATIONKERNEL_EXPORT int PolyxAddTempFile(const QString& fileName);
TRANSLATIONKERNEL_EXPORT void PolyxRemoveTempFile(const QString& fileName, bool deleteFile);
// The file-date rule: modification time in local time truncated to even
// seconds; 0 when the file does not exist.
TRANSLATIONKERNEL_EXPORT TDateTime DateOfFile(const QString& fileName);
// Modification time in local time with milliseconds; 0 when the file
// cannot be opened for reading.
TRANSLATIONKERNEL_EXPORT TDateTime PolyxGetFileDate(const QString& fileName);
// Sets the modification time to the date-time (local time) truncated to
// even seconds; nothing when the file cannot be opened for writing.
TRANSLATIONKERNEL_EXPORT void PolyxSetFileDate(const QString& fileName, TDateTime dateTime);
// A date-time truncated to even seconds (the file-date resolution).
TRANSLATIONKERNEL_EXPORT TDateTime PolyxFileDateResolution(TDateTime dateTime);
// General format, 15 significant digits, "." as separator, any locale.
TRANSLATIONKERNEL_EXPORT QString PolyxFloatToStr(double x);
// Raises EConvertError on text that is not a number.
TRANSLATIONKERNEL_EXPORT double PolyxStrToFloat(const QString& s);
// "&File" -> "File"; "A&&B" stays; a final "&" stays.
TRANSLATIONKERNEL_EXPORT QString TrimPickLetter(const QString& s);
// False when the character at the 1-based position before or after the
// match is an ASCII letter or digit.
TRANSLATIONKERNEL_EXPORT bool IsWholeWordW(const QString& text, int posBefore, int posAfter);
inline int CondInt(bool flag, int first, int second) { return flag ? first : second; }
inline QString CondStr(bool flag, const QString& first, const QString& second) { return flag ? first : second; }
// The stored text without its terminating zero; empty when absent; raises
// ERegistryException when the value is not text.
TRANSLATIONKERNEL_EXPORT QString PolyxRegReadWideString(TRegistry& registry, const QString& name);
// Stores the text as a text value.
TRANSLATIONKERNEL_EXPORT void PolyxRegWriteWideString(TRegistry& registry, const QString& name, const QString& value);
// Window-procedure instances do not exist here: clears the reference.
template <class T>
void FreeAndNilObjectInstance(T*& p)
{
    p = nullptr;
}

namespace PolyxUtils {
void initialization();
void finalization();
} // namespace PolyxUtils
