// The interfaces through which every part of the translation tools reaches
// items, item lists, header statistics, notes files, updaters and
// translated-file writers, and the notes-file base class.  Methods stand in
// their slot order.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include "rtl/Interfaces.h"
#include "rtl/StringList.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Progress report of long runs: a message and the caller's data; the result
// says whether to go on (see the updaters).
using TCallBackFunc = std::function<bool(const QString& message, void* data)>;

// The class library's list of interfaces, as the item list extends it.
struct IInterfaceList : IInterface {
    // IPolyxNotesItems derives from this interface, so its own slots follow these; a method
    // inserted or moved here shifts every slot after it, there too.
    KX_INTERFACE(IInterfaceList, IInterface, "{0787CBB4-E5FC-45D5-AD5C-E2920A01DB05}");
    virtual IPtr<IInterface> Get(int index) = 0;
    virtual int GetCapacity() = 0;
    virtual int GetCount() = 0;
    virtual void Put(int index, const IPtr<IInterface>& item) = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void SetCount(int count) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2) = 0;
    virtual IPtr<IInterface> First() = 0;
    virtual int IndexOf(const IPtr<IInterface>& item) = 0;
    virtual int Add(const IPtr<IInterface>& item) = 0;
    virtual void Insert(int index, const IPtr<IInterface>& item) = 0;
    virtual IPtr<IInterface> Last() = 0;
    virtual int Remove(const IPtr<IInterface>& item) = 0;
    // Each Lock needs a matching Unlock on every way out of the block, including an exception.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// An item holds one current pair of texts, original and translation, and an indexed history of
// earlier pairs. The history has its own accessors, the ones with Prev in their names.
struct IPolyxNotesItem : IInterface {
    KX_INTERFACE(IPolyxNotesItem, IInterface, "{8B82EAE6-E57A-4983-B93A-0A2DD8BAF51A}");
    // One byte string can carry both texts, so each side has its own code page argument. SetText
    // takes the same two; bytes written with one pair of code pages must be read back with that
    // pair.
    virtual QByteArray GetText(std::int32_t origCodePage, std::int32_t xlatCodePage, bool withTranslation) = 0;
    virtual void SetText(std::int32_t origCodePage, std::int32_t xlatCodePage, const QByteArray& text) = 0;
    // No time is passed in, although a history entry has one; a caller that needs a particular
    // time sets it through SetPrevModified.
    virtual void AddPrev(const QString& prevOrig, const QString& prevXlat, const QString& tagName) = 0;
    virtual void DelPrev(int index) = 0;
    virtual void MoveCurrentToHistory(const QString& tagName) = 0;
    // The source comes as the base interface, so what derived items add, such as the localize flag
    // or the order of a form item, is not reachable through this parameter without asking for the
    // derived interface.
    virtual void Assign(const IPtr<IPolyxNotesItem>& source) = 0;
    virtual QString GetID() = 0;
    virtual QString GetResName() = 0;
    virtual TDateTime GetCreated() = 0;
    virtual QString GetOrigText() = 0;
    // The 8-bit form of the text GetOrigText gives as UTF-16. No code page is passed here, unlike
    // in GetText, so the caller must know from elsewhere how to read the bytes.
    virtual QByteArray GetOrigTextCP() = 0;
    virtual QString GetXlatText() = 0;
    virtual QByteArray GetXlatTextCP() = 0;
    virtual QString GetXlatEscapedText() = 0;
    virtual TDateTime GetModified() = 0;
    // Bounds the index of the four getters below: with a count of 2, the entries are 0 and 1. One
    // entry is read by passing the same index to all four.
    virtual int GetPrevCount() = 0;
    virtual QString GetPrevOrigText(int index) = 0;
    virtual QString GetPrevXlatText(int index) = 0;
    virtual QString GetPrevTagName(int index) = 0;
    virtual TDateTime GetPrevModified(int index) = 0;
    virtual TResStatus GetStatus() = 0;
    virtual QString GetComment() = 0;
    virtual void SetID(const QString& value) = 0;
    virtual void SetResName(const QString& value) = 0;
    virtual void SetCreated(TDateTime value) = 0;
    virtual void SetOrigText(const QString& value) = 0;
    virtual void SetOrigTextCP(const QByteArray& value) = 0;
    virtual void SetXlatText(const QString& value) = 0;
    virtual void SetXlatTextCP(const QByteArray& value) = 0;
    virtual void SetXlatEscapedText(const QString& value) = 0;
    virtual void SetModified(TDateTime value) = 0;
    virtual void SetPrevOrigText(int index, const QString& value) = 0;
    virtual void SetPrevXlatText(int index, const QString& value) = 0;
    virtual void SetPrevTagName(int index, const QString& value) = 0;
    virtual void SetPrevModified(int index, TDateTime value) = 0;
    virtual void SetStatus(TResStatus value) = 0;
    virtual void SetComment(const QString& value) = 0;
};

// Form items and managed-resource items both derive from this, so code that needs just the flag
// can ask for this interface without knowing which kind it holds.
struct IPolyxNotesItemWithLocalize : IPolyxNotesItem {
    KX_INTERFACE(IPolyxNotesItemWithLocalize, IPolyxNotesItem, "{E9A8C358-6B49-420D-B0BA-A73B29D0DE12}");
    virtual bool GetLocalize() = 0;
    virtual void SetLocalize(bool value) = 0;
};

struct IPolyxFormNotesItem : IPolyxNotesItemWithLocalize {
    KX_INTERFACE(IPolyxFormNotesItem, IPolyxNotesItemWithLocalize, "{EF1D5F50-0790-4B35-97DB-A343B69E2F6F}");
    virtual std::int32_t GetOrder() = 0;
    virtual QString GetClassType() = 0;
    virtual QString GetOpen() = 0;
    virtual QString GetClose() = 0;
    virtual void SetOrder(std::int32_t value) = 0;
    virtual void SetClassType(const QString& value) = 0;
    virtual void SetOpen(const QString& value) = 0;
    virtual void SetClose(const QString& value) = 0;
};

// Implemented and called only by the outside managed-resource translator.
struct IPolyxResXNotesItem : IPolyxNotesItemWithLocalize {
    KX_INTERFACE(IPolyxResXNotesItem, IPolyxNotesItemWithLocalize, "{61B6AAD6-0A71-42DC-87F6-1A9CE1717379}");
    virtual QString GetResXType() = 0;
    virtual void SetResXType(const QString& value) = 0;
    virtual QString GetResXMimeType() = 0;
    virtual void SetResXMimeType(const QString& value) = 0;
};

// The inherited Add, Insert and Put still accept any IInterface, so the compiler does not stop an
// object that is no notes item from entering the list.
struct IPolyxNotesItems : IInterfaceList {
    KX_INTERFACE(IPolyxNotesItems, IInterfaceList, "{76B5A396-2EDB-4125-B5A9-D306AD21AD42}");
    // Typed counterpart of the inherited Get, which saves the caller asking each element for
    // IPolyxNotesItem.
    virtual IPtr<IPolyxNotesItem> GetI(int index) = 0;
    virtual void PutI(int index, const IPtr<IPolyxNotesItem>& item) = 0;
};

struct IPolyxNotesStats : IInterface {
    KX_INTERFACE(IPolyxNotesStats, IInterface, "{9EFC322E-F341-4F89-A8DE-FC1782442F37}");
    // Moves the statistics as one TFileStats value, while the accessors further down reach single
    // values.
    virtual TFileStats GetFileStats() = 0;
    virtual void SetFileStats(const TFileStats& stats) = 0;
    virtual QByteArray GetText() = 0;
    virtual void SetText(const QByteArray& text) = 0;
    virtual QString GetVersion() = 0;
    virtual TDateTime GetSelfDateTime() = 0;
    virtual TDateTime GetOrigDateTime() = 0;
    virtual TDateTime GetXlatDateTime() = 0;
    virtual std::int32_t GetTranslated() = 0;
    virtual std::int32_t GetUnTranslated() = 0;
    virtual std::uint32_t GetOrigLCID() = 0;
    virtual std::uint32_t GetXlatLCID() = 0;
    virtual QString GetOrigFileName() = 0;
    virtual void SetVersion(const QString& value) = 0;
    virtual void SetSelfDateTime(TDateTime value) = 0;
    virtual void SetOrigDateTime(TDateTime value) = 0;
    virtual void SetXlatDateTime(TDateTime value) = 0;
    virtual void SetTranslated(std::int32_t value) = 0;
    virtual void SetUnTranslated(std::int32_t value) = 0;
    virtual void SetOrigLCID(std::uint32_t value) = 0;
    virtual void SetXlatLCID(std::uint32_t value) = 0;
    virtual void SetOrigFileName(const QString& value) = 0;
};

struct IPolyxNotesFile : IInterface {
    KX_INTERFACE(IPolyxNotesFile, IInterface, "{1CD7163B-9D72-4A79-9438-13628A7B08CC}");
    // Takes no arguments and returns the base interface; the caller fills the item through its
    // setters and asks for a derived interface where it needs the further fields.
    virtual IPtr<IPolyxNotesItem> CreateNotesItem() = 0;
    virtual void Open(const QString& fileName) = 0;
    // Has no name argument, so the name must come from the object's own state; SaveAs is the form
    // that is given one. None of the saving methods returns a status, so a caller can't test a
    // result for failure.
    virtual void Save() = 0;
    virtual void SaveAs(const QString& fileName) = 0;
    virtual void SaveAsNewVersion(const QString& fileName, const QString& version) = 0;
    virtual QString GetFileName() = 0;
    virtual IPtr<IPolyxNotesStats> GetStats() = 0;
    virtual IPtr<IPolyxNotesItems> GetItems() = 0;
    virtual QString GetType() = 0;
};

struct IPolyxTranslatorUpdater : IInterface {
    KX_INTERFACE(IPolyxTranslatorUpdater, IInterface, "{47D38865-C8AE-4C63-B2E7-05C3D9CAB5FF}");
    virtual void AfterSave(const QString& fileName) = 0;
    // sourceFiles and stats are non-const references, so the caller's own objects may change
    // during the run. The data pointer is untyped, as is the one callBack receives. An empty
    // std::function throws std::bad_function_call when called, so an implementation must test
    // callBack before using it if callers may pass none.
    virtual void Execute(TStringList& sourceFiles, const QString& singleFileName, const QString& projectName,
                         const QString& baseDir, const QString& xlatPath, TStats& stats, bool overwrite,
                         std::uint32_t origLCID, std::uint32_t xlatLCID, void* data, const TCallBackFunc& callBack) = 0;
    // Nothing checks the type behind object; caller and implementation have to agree on it.
    virtual QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                                    void* object) = 0;
    // Two numbers come back, one through the reference and one as the result; don't take one for
    // the other.
    virtual std::int32_t GetTranslatorCount(std::int32_t& count) = 0;
};

struct IPolyxTranslatorCreator : IInterface {
    KX_INTERFACE(IPolyxTranslatorCreator, IInterface, "{27ADE7FF-2A7C-446F-91B6-92DC9D58A55E}");
    virtual bool Execute(const QString& notesFileName, const QString& xlatFileName, std::uint32_t xlatLCID,
                         void* data) = 0;
    // Works on notes that are already an object, where the other overload gets a file name. A
    // class that declares just one of the two hides the other from calls made through that class.
    virtual bool Execute(const IPtr<IPolyxNotesFile>& notes, const QString& xlatFileName, std::uint32_t xlatLCID,
                         void* data) = 0;
};

class TPolyxBaseNotesFile;

// The class reference of a notes class: its virtual constructor and its
// class function GetExts (the extensions it serves, separated by ";").
struct TPolyxBaseNotesFileClassInfo {
    // A plain function pointer, because C++ constructors can't be virtual. It returns a raw
    // pointer, whose type says nothing about ownership, to an object that counts its references.
    TPolyxBaseNotesFile* (*Create)();
    // Needs no instance, so a notes class can be chosen by extension before anything is created.
    QString (*GetExts)();
};
using TPolyxBaseNotesFileClass = const TPolyxBaseNotesFileClassInfo*;

// The base of the notes classes; a manager names its notes class through
// a TPolyxBaseNotesFileClass.
class TRANSLATIONKERNEL_EXPORT TPolyxBaseNotesFile : public TInterfacedObject, public IInterface {
public:
    TPolyxBaseNotesFile() = default;
    // Virtual, so destroying an object through the base pointer that Create returns also runs the
    // destructor of the actual notes class.
    ~TPolyxBaseNotesFile() override;
    // Names IInterface alone: the base is not an IPolyxNotesFile, and a notes class that serves as
    // one must add that interface itself.
    KX_INTERFACES(IInterface)
};
