// TExeImage: a read-only browser of the resource section of a Windows
// executable (PE32 or PE32+).  The file is mapped into memory; its resource
// directory is a tree of lists and items; bitmaps render as ".bmp" data,
// icons and cursors as ".ico" and ".cur" files, string tables and menus as
// resource-script lines, everything else as raw data.  Every offset, size,
// name length and count is checked against the mapped file; a damaged file
// raises EExeError "Unable to decompile resources in %s.".
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxRxTypes.h"

#include "loom/Component.h"
#include "loom/Graphics.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class TRANSLATIONKERNEL_EXPORT EExeError : public Exception {
public:
    explicit EExeError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EExeError"); }
};

// The display form of a resource type: its enumeration name without "rt"
// ("Bitmap", "Icon", "Unknown13"); other numbers as "%d".
TRANSLATIONKERNEL_EXPORT QString ResTypeName(int resType);

class TExeImage;
class TResourceItem;

class TRANSLATIONKERNEL_EXPORT TResourceList : public TComponent {
public:
    // The list of the resource directory at ResDirOfs (from the resource base).
    TResourceList(TComponent* owner, std::uint32_t resDirOfs, TExeImage* exeImage, int resType);
    int Count();
    TResourceItem* GetResourceItem(int index);
    int ResType() const { return FResType; }
    TExeImage* ExeImage() const { return FExeImage; }

protected:
    virtual void List();
    void ensureListed();

    QList<TResourceItem*> FList;
    bool FListed = false;
    std::uint32_t FResDir;
    TExeImage* FExeImage;
    int FResType;
};

// The images of a group icon (or cursor): read from the group's data.
class TRANSLATIONKERNEL_EXPORT TIconResourceList : public TResourceList {
public:
    TIconResourceList(TComponent* owner, TResourceItem* group, TExeImage* exeImage, int resType, bool cursors);

protected:
    void List() override;
    TResourceItem* FGroup;
    bool FCursors;
};
class TRANSLATIONKERNEL_EXPORT TCursorResourceList : public TIconResourceList {
public:
    TCursorResourceList(TComponent* owner, TResourceItem* group, TExeImage* exeImage, int resType)
        : TIconResourceList(owner, group, exeImage, resType, true)
    {}
};

class TRANSLATIONKERNEL_EXPORT TResourceItem : public TComponent {
public:
    TResourceItem(TResourceList* owner, const IMAGE_RESOURCE_DIRECTORY_ENTRY& dirEntry);

    virtual QString GetName();
    virtual TResourceList* GetResourceList();
    virtual bool IsList();
    virtual void SaveToStream(QIODevice& stream);

    QString Name() { return GetName(); }
    TResourceList* List() { return GetResourceList(); }
    int ResType() const { return FOwnerList->ResType(); }
    QString ResTypeStr() const { return ResTypeName(ResType()); }
    // The numeric identifier (-1 for a named entry).
    int Id() const;
    std::uint32_t Offset();
    std::uint32_t Size();
    // The item's data in the mapped file (Size() bytes).
    const std::uint8_t* RawData();
    QByteArray Data() { return QByteArray(reinterpret_cast<const char*>(RawData()), Size()); }
    void SaveToFile(const QString& fileName);
    // The language of the data (the first language of the resource).
    int Language();
    // The data as stored in the directory (its first language), also for a
    // group icon or cursor, which lists its images.
    QByteArray DirectoryData();
    // The item's resource-script lines (string tables and menus).
    virtual void AssignTo(TStringList& dest);
    // The item as a picture (bitmaps, icon and cursor images); other kinds
    // raise EConvertError.
    virtual void AssignTo(TPicture& dest);

    IMAGE_RESOURCE_DIRECTORY_ENTRY FDirEntry;

protected:
    TExeImage* exe() const { return FOwnerList->ExeImage(); }
    bool pointsToDirectory() const { return (FDirEntry.OffsetToData & 0x80000000u) != 0; }
    // True when the entry leads to further directories (not to data).
    bool directoryIsList();
    std::uint32_t subDirOffset() const { return FDirEntry.OffsetToData & 0x7FFFFFFFu; }
    // The data entry of the item (its own, or its first language's).
    IMAGE_RESOURCE_DATA_ENTRY dataEntry();

    TResourceList* FOwnerList;
    TResourceList* FList = nullptr;
};

class TRANSLATIONKERNEL_EXPORT TIconResource : public TResourceItem {
public:
    using TResourceItem::TResourceItem;
    bool IsList() override { return true; }
    TResourceList* GetResourceList() override;
};
class TRANSLATIONKERNEL_EXPORT TCursorResource : public TIconResource {
public:
    using TIconResource::TIconResource;
    TResourceList* GetResourceList() override;
};

class TRANSLATIONKERNEL_EXPORT TIconResEntry : public TResourceItem {
public:
    using TResourceItem::TResourceItem;
    QString GetName() override;
    // An ".ico" file of the one image (".cur" for a cursor).
    void SaveToStream(QIODevice& stream) override;
    using TResourceItem::AssignTo;
    // The picture's icon: an icon when the list holds icon images, a
    // cursor (with its hot spot) otherwise.
    void AssignTo(TPicture& dest) override;
    bool HasResInfo() const { return FHasResInfo; }
    TIconResInfo FResInfo{};
    // The same group entry read as a cursor's (for cursor images).
    TCursorResInfo FCursorInfo{};
    bool FHasResInfo = false;

protected:
    virtual bool isCursor() const { return false; }
};
class TRANSLATIONKERNEL_EXPORT TCursorResEntry : public TIconResEntry {
public:
    using TIconResEntry::TIconResEntry;
    QString GetName() override;

protected:
    bool isCursor() const override { return true; }
};

class TRANSLATIONKERNEL_EXPORT TBitMapResource : public TResourceItem {
public:
    using TResourceItem::TResourceItem;
    // A ".bmp" file: the 14-byte file header, then the resource data.
    void SaveToStream(QIODevice& stream) override;
    using TResourceItem::AssignTo;
    // The picture's bitmap, loaded from the ".bmp" file.
    void AssignTo(TPicture& dest) override;
};

class TRANSLATIONKERNEL_EXPORT TStringResource : public TResourceItem {
public:
    using TResourceItem::AssignTo;
    using TResourceItem::TResourceItem;
    void AssignTo(TStringList& dest) override;
};

class TRANSLATIONKERNEL_EXPORT TMenuResource : public TResourceItem {
public:
    using TResourceItem::AssignTo;
    using TResourceItem::TResourceItem;
    void AssignTo(TStringList& dest) override;

private:
    QString FNestStr;
    int FNestLevel = 0;
};

class TRANSLATIONKERNEL_EXPORT TExeImage : public TComponent {
public:
    // Opens and maps the file; raises EExeError when it is no PE image.
    TExeImage(TComponent* owner, const QString& fileName);
    ~TExeImage() override;

    const QString& FileName() const { return FFileName; }
    // The top-level list (built on first use); "No resources in %s." when
    // the image has no ".rsrc" section.
    TResourceList* Resources();
    bool IsPE32Plus() const { return FPE32Plus; }

    // For the lists and items: bounds-checked access to the mapped file.
    [[noreturn]] void formatError() const;
    const std::uint8_t* at(std::uint64_t fileOffset, std::uint64_t size) const;
    // The resource directory at `ofs` from the resource base, checked.
    IMAGE_RESOURCE_DIRECTORY directoryAt(std::uint32_t ofs) const;
    IMAGE_RESOURCE_DIRECTORY_ENTRY entryAt(std::uint32_t dirOfs, int index) const;
    IMAGE_RESOURCE_DATA_ENTRY dataEntryAt(std::uint32_t ofs) const;
    QString nameAt(std::uint32_t ofs) const;
    const std::uint8_t* dataAt(std::uint32_t rva, std::uint32_t size) const;
    TResourceList* iconResources() { return FIconResources; }
    TResourceList* cursorResources() { return FCursorResources; }
    void setHiddenLists(TResourceList* icons, TResourceList* cursors)
    {
        FIconResources = icons;
        FCursorResources = cursors;
    }

private:
    QString FFileName;
    std::unique_ptr<QFile> FFile;
    const std::uint8_t* FFileBase = nullptr;
    std::uint64_t FFileSize = 0;
    std::uint32_t FNTHeader = 0;
    bool FPE32Plus = false;
    TResourceList* FResourceList = nullptr;
    TResourceList* FIconResources = nullptr;
    TResourceList* FCursorResources = nullptr;
    std::uint64_t FResourceBase = 0; // file offset of the section's raw data
    std::uint64_t FResourceSize = 0;
    std::uint32_t FResourceRVA = 0;
};
