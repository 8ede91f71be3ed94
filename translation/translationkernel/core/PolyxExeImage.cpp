// TExeImage and its resource lists and items: the PE checks, the resource
// tree with its hidden icon and cursor images, and the renderings.
#include "translationkernel/PolyxExeImage.h"

#include "rtl/FileUtils.h"

#include <QBuffer>

#include <cstring>

namespace {

// Copies the bytes out instead of casting the pointer, because structures in the mapped file may
// sit at unaligned addresses. It checks no bounds: callers get the pointer from at() or test the
// size first.
template <class T>
T exeRead(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Type of the root list, whose entries are themselves resource types. Lists below it carry the
// real type number, which can't be negative.
constexpr int kTopLevel = -1;
constexpr int kMaxListDepth = 32;

} // namespace

// Type 5 gives "Dialog", while 24 lies beyond the table and gives "24".
QString ResTypeName(int resType)
{
    static const char* const names[] = {"Unknown0", "CursorEntry", "Bitmap", "IconEntry",    "Menu",   "Dialog",
                                        "String",   "FontDir",     "Font",   "Accelerators", "RCData", "MessageTable",
                                        "Cursor",   "Unknown13",   "Icon",   "Unknown15",    "Version"};
    if (resType >= 0 && resType <= 16) return QString::fromLatin1(names[resType]);
    return QString::number(resType);
}

// ---- TExeImage ------------------------------------------------------------

TExeImage::TExeImage(TComponent* owner, const QString& fileName) : TComponent(owner), FFileName(fileName)
{
    FFile = std::make_unique<QFile>(fileName);
    if (!FFile->open(QIODevice::ReadOnly)) formatError();
    FFileSize = static_cast<std::uint64_t>(FFile->size());
    // 64 bytes is the size of the DOS header, so the reads at offsets 0 and 60 below are covered.
    if (FFileSize < 64) formatError();
    FFileBase = FFile->map(0, FFile->size());
    if (!FFileBase) formatError();
    const std::uint8_t* dos = at(0, 64);
    if (dos[0] != 'M' || dos[1] != 'Z') formatError();
    FNTHeader = exeRead<std::uint32_t>(dos + 60);
    // The optional header's magic follows the 4-byte signature and the 20-byte file header, hence
    // 24. It has to be read first because it decides how long the headers are.
    const std::uint16_t magic = exeRead<std::uint16_t>(at(std::uint64_t(FNTHeader) + 24, 2));
    if (magic == 0x10B) FPE32Plus = false;
    else if (magic == 0x20B) FPE32Plus = true;
    else formatError();
    // 248 is 4 + 20 + 224 for PE32 and 264 is 4 + 20 + 240 for PE32+. Resources() uses the same
    // two sizes to find the section table.
    const std::uint8_t* nt = at(FNTHeader, FPE32Plus ? 264 : 248);
    if (std::memcmp(nt, "PE\0\0", 4) != 0) formatError();
}

TExeImage::~TExeImage()
{
    // The lists and items go first (they point into the view).
    DestroyComponents();
    if (FFile && FFileBase) FFile->unmap(const_cast<std::uint8_t*>(FFileBase));
}

// Always throws, so the checks that call it need no return or else branch after them.
void TExeImage::formatError() const
{
    throw EExeError(QStringLiteral("Unable to decompile resources in %1.").arg(FFileName));
}

// The gate to the mapped view: it turns a file offset into a pointer once the whole range is known
// to lie in the file. The size is compared with what remains, since adding offset and size could
// wrap. In a 1000-byte file, offset 990 with size 20 fails because only 10 bytes remain.
const std::uint8_t* TExeImage::at(std::uint64_t fileOffset, std::uint64_t size) const
{
    if (fileOffset > FFileSize || size > FFileSize - fileOffset) formatError();
    return FFileBase + fileOffset;
}

// Finds the resource section on the first call and keeps the root list, which this object owns.
// Until then FResourceRVA, FResourceSize and FResourceBase aren't set, and the directory readers
// below depend on them.
TResourceList* TExeImage::Resources()
{
    if (FResourceList) return FResourceList;
    const std::uint16_t sections = exeRead<std::uint16_t>(at(std::uint64_t(FNTHeader) + 6, 2));
    const std::uint64_t table = std::uint64_t(FNTHeader) + (FPE32Plus ? 264 : 248);
    for (std::uint16_t i = 0; i < sections; ++i) {
        const std::uint8_t* s = at(table + 40ull * i, 40);
        // A section name may fill all 8 bytes without a terminator; the ninth byte supplies one.
        char name[9] = {};
        std::memcpy(name, s, 8);
        if (qstrnicmp(name, ".rsrc", 8) != 0) continue;
        // In the section header, 12 holds the virtual address, 16 the size of the data in the file
        // and 20 its file offset.
        FResourceRVA = exeRead<std::uint32_t>(s + 12);
        FResourceSize = exeRead<std::uint32_t>(s + 16);
        FResourceBase = exeRead<std::uint32_t>(s + 20);
        at(FResourceBase, FResourceSize); // the section's data lies in the file
        FResourceList = new TResourceList(this, 0, this, kTopLevel);
        return FResourceList;
    }
    throw EExeError(QStringLiteral("No resources in %1.").arg(FFileName));
}

// Reads a directory header and checks that its whole entry table fits in the section, so entries
// can then be read by index. Two named and three numbered entries at offset 0 need 16 + 5 * 8 = 56
// bytes.
IMAGE_RESOURCE_DIRECTORY TExeImage::directoryAt(std::uint32_t ofs) const
{
    if (std::uint64_t(ofs) + sizeof(IMAGE_RESOURCE_DIRECTORY) > FResourceSize) formatError();
    IMAGE_RESOURCE_DIRECTORY d = exeRead<IMAGE_RESOURCE_DIRECTORY>(at(FResourceBase + ofs, sizeof d));
    const std::uint64_t end =
        std::uint64_t(ofs) + sizeof d + 8ull * (std::uint64_t(d.NumberOfNamedEntries) + d.NumberOfIdEntries);
    if (end > FResourceSize) formatError();
    return d;
}

// Reads the directory again on each call so that the index is tested against the counts in the
// file. Named and numbered entries form one table, the named ones first.
IMAGE_RESOURCE_DIRECTORY_ENTRY TExeImage::entryAt(std::uint32_t dirOfs, int index) const
{
    const IMAGE_RESOURCE_DIRECTORY d = directoryAt(dirOfs);
    if (index < 0 || index >= d.NumberOfNamedEntries + d.NumberOfIdEntries) formatError();
    return exeRead<IMAGE_RESOURCE_DIRECTORY_ENTRY>(
        at(FResourceBase + dirOfs + sizeof(IMAGE_RESOURCE_DIRECTORY) + 8ull * index, 8));
}

IMAGE_RESOURCE_DATA_ENTRY TExeImage::dataEntryAt(std::uint32_t ofs) const
{
    if (std::uint64_t(ofs) + sizeof(IMAGE_RESOURCE_DATA_ENTRY) > FResourceSize) formatError();
    return exeRead<IMAGE_RESOURCE_DATA_ENTRY>(at(FResourceBase + ofs, sizeof(IMAGE_RESOURCE_DATA_ENTRY)));
}

// A resource name is a 16-bit count followed by that many UTF-16 units, with no terminator. A name
// of 5 units therefore takes 12 bytes, and both parts must lie within the section.
QString TExeImage::nameAt(std::uint32_t ofs) const
{
    if (std::uint64_t(ofs) + 2 > FResourceSize) formatError();
    const std::uint16_t len = exeRead<std::uint16_t>(at(FResourceBase + ofs, 2));
    if (std::uint64_t(ofs) + 2 + 2ull * len > FResourceSize) formatError();
    const std::uint8_t* p = at(FResourceBase + ofs + 2, 2ull * len);
    QString s(len, Qt::Uninitialized);
    for (int i = 0; i < len; ++i) s[i] = QChar(exeRead<std::uint16_t>(p + 2 * i));
    return s;
}

// Data entries hold a virtual address, unlike directory offsets, which count from the start of the
// section. With the section at address 0x5000 and file offset 0x2000, address 0x5120 is found at
// 0x2120. The range is checked against the file, not against the section.
const std::uint8_t* TExeImage::dataAt(std::uint32_t rva, std::uint32_t size) const
{
    if (rva < FResourceRVA) formatError();
    return at(FResourceBase + (rva - FResourceRVA), size);
}

// ---- Lists ----------------------------------------------------------------

TResourceList::TResourceList(TComponent* owner, std::uint32_t resDirOfs, TExeImage* exeImage, int resType)
    : TComponent(owner), FResDir(resDirOfs), FExeImage(exeImage), FResType(resType)
{}

// Reads the directory only when someone first asks for the count or an item, so opening an image
// doesn't walk the whole tree.
void TResourceList::ensureListed()
{
    if (FListed) return;
    // Set before List() runs, so the reading starts only once, even if it throws part way.
    FListed = true;
    List();
}

int TResourceList::Count()
{
    ensureListed();
    return static_cast<int>(FList.size());
}

TResourceItem* TResourceList::GetResourceItem(int index)
{
    ensureListed();
    if (index < 0 || index >= FList.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[index];
}

// Builds one item per directory entry, choosing the class by the type this list was created with.
// The items are owned by the list. Subdirectories aren't followed here, apart from wrapping the
// two hidden ones; an item makes its own list in GetResourceList().
void TResourceList::List()
{
    // A directory met again on the way down is a cycle; the depth is bounded.
    int depth = 0;
    // The parents alternate between items and lists up to the image and its owner, and each of
    // them counts towards the depth.
    for (QObject* o = parent(); o; o = o->parent()) {
        if (auto* l = dynamic_cast<TResourceList*>(o); l && l->FResDir == FResDir && l->FExeImage == FExeImage)
            FExeImage->formatError();
        if (++depth > kMaxListDepth) FExeImage->formatError();
    }
    const IMAGE_RESOURCE_DIRECTORY d = FExeImage->directoryAt(FResDir);
    const int n = d.NumberOfNamedEntries + d.NumberOfIdEntries;
    for (int i = 0; i < n; ++i) {
        const IMAGE_RESOURCE_DIRECTORY_ENTRY e = FExeImage->entryAt(FResDir, i);
        // In a directory entry the top bit of Name marks a string name, and the top bit of
        // OffsetToData marks a subdirectory. The other 31 bits are then an offset into the
        // section.
        const bool numbered = (e.Name & 0x80000000u) == 0;
        // Single icon and cursor images don't appear as items of the root list. They go into
        // hidden lists, where the group resources look up their images by number.
        if (FResType == kTopLevel && numbered && (e.Name == rtCursorEntry || e.Name == rtIconEntry)) {
            if (!(e.OffsetToData & 0x80000000u)) FExeImage->formatError();
            auto* hidden = new TResourceList(this, e.OffsetToData & 0x7FFFFFFFu, FExeImage, static_cast<int>(e.Name));
            // setHiddenLists() takes both lists at once, so the one not being changed is passed
            // back as it was.
            if (e.Name == rtIconEntry) FExeImage->setHiddenLists(hidden, FExeImage->cursorResources());
            else FExeImage->setHiddenLists(FExeImage->iconResources(), hidden);
            continue;
        }
        TResourceItem* item = nullptr;
        // The root list has type -1 and so gets plain items; the specific classes appear one level
        // down, where the list's type is a resource number.
        switch (FResType) {
        case rtCursorEntry: item = new TCursorResEntry(this, e); break;
        case rtBitmap: item = new TBitMapResource(this, e); break;
        case rtIconEntry: item = new TIconResEntry(this, e); break;
        case rtMenu: item = new TMenuResource(this, e); break;
        case rtString: item = new TStringResource(this, e); break;
        case rtCursor: item = new TCursorResource(this, e); break;
        case rtIcon: item = new TIconResource(this, e); break;
        default: item = new TResourceItem(this, e); break;
        }
        FList.append(item);
    }
}

TIconResourceList::TIconResourceList(TComponent* owner, TResourceItem* group, TExeImage* exeImage, int resType,
                                     bool cursors)
    : TResourceList(owner, 0, exeImage, resType), FGroup(group), FCursors(cursors)
{}

// Lists the images of one icon or cursor group. The group's data is a 6-byte header, with the
// count at offset 4, followed by 14-byte records, so two images need 6 + 28 = 34 bytes. Each
// record names an image by number, which is looked up in the hidden list.
void TIconResourceList::List()
{
    // Count() makes the root list read its directory, which is what fills in the hidden lists.
    // Without it the next line could get null although the images exist.
    FExeImage->Resources()->Count(); // the hidden image lists
    TResourceList* images = FCursors ? FExeImage->cursorResources() : FExeImage->iconResources();
    const QByteArray group = FGroup->DirectoryData();
    if (group.size() < 6) FExeImage->formatError();
    const std::uint16_t count = exeRead<std::uint16_t>(reinterpret_cast<const std::uint8_t*>(group.constData()) + 4);
    if (6 + 14ll * count > group.size()) FExeImage->formatError();
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* rec = reinterpret_cast<const std::uint8_t*>(group.constData()) + 6 + 14 * k;
        const TIconResInfo info = exeRead<TIconResInfo>(rec);
        if (!images) continue;
        // The search doesn't stop at the first match, so every hidden entry with that number is
        // added.
        for (int i = 0; i < images->Count(); ++i) {
            auto* entry = dynamic_cast<TIconResEntry*>(images->GetResourceItem(i));
            if (!entry || entry->Id() != info.wNameOrdinal) continue;
            // The entry belongs to the hidden list and is only referred to here. The size and
            // colour details exist only in the group record, so they are stored in the entry for
            // GetName() and SaveToStream().
            entry->FResInfo = info;
            entry->FHasResInfo = true;
            // The same record is also read in the cursor layout, in which width and height are
            // 16-bit fields.
            entry->FCursorInfo = exeRead<TCursorResInfo>(rec);
            FList.append(entry);
        }
    }
}

// ---- Items ----------------------------------------------------------------

TResourceItem::TResourceItem(TResourceList* owner, const IMAGE_RESOURCE_DIRECTORY_ENTRY& dirEntry)
    : TComponent(owner), FDirEntry(dirEntry), FOwnerList(owner)
{}

// A resource with a string name has no number and gives -1.
int TResourceItem::Id() const { return (FDirEntry.Name & 0x80000000u) ? -1 : static_cast<int>(FDirEntry.Name); }

bool TResourceItem::IsList() { return directoryIsList(); }

// Tells a branch from a single resource by the first entry alone. If that entry leads to another
// directory, or there are no entries, the item is a list. If it leads to data, the directory is
// the language level and the item counts as one resource.
bool TResourceItem::directoryIsList()
{
    if (!pointsToDirectory()) return false;
    const IMAGE_RESOURCE_DIRECTORY d = exe()->directoryAt(subDirOffset());
    if (d.NumberOfNamedEntries + d.NumberOfIdEntries == 0) return true;
    return (exe()->entryAt(subDirOffset(), 0).OffsetToData & 0x80000000u) != 0;
}

// Finds the data description either directly or through the language directory, of which only the
// first entry is used. Callers rule out lists first; an empty directory fails in entryAt() and a
// nested one here.
IMAGE_RESOURCE_DATA_ENTRY TResourceItem::dataEntry()
{
    if (!pointsToDirectory()) return exe()->dataEntryAt(FDirEntry.OffsetToData);
    const IMAGE_RESOURCE_DIRECTORY_ENTRY first = exe()->entryAt(subDirOffset(), 0);
    if (first.OffsetToData & 0x80000000u) exe()->formatError();
    return exe()->dataEntryAt(first.OffsetToData);
}

// Returns a copy of the bytes, empty for a list. It asks directoryIsList() and not IsList(), so
// the answer depends only on the directory in the file.
QByteArray TResourceItem::DirectoryData()
{
    if (directoryIsList()) return QByteArray();
    const IMAGE_RESOURCE_DATA_ENTRY e = dataEntry();
    return QByteArray(reinterpret_cast<const char*>(exe()->dataAt(e.OffsetToData, e.Size)), e.Size);
}

// The language number is the low 16 bits of the first entry's name. Lists, and data reached
// without a language directory, give 0.
int TResourceItem::Language()
{
    if (!pointsToDirectory() || directoryIsList()) return 0;
    return static_cast<int>(exe()->entryAt(subDirOffset(), 0).Name & 0xFFFF);
}

// The meaning depends on the item: an offset within the resource section for a list, a virtual
// address for data.
std::uint32_t TResourceItem::Offset() { return IsList() ? subDirOffset() : dataEntry().OffsetToData; }

std::uint32_t TResourceItem::Size() { return IsList() ? 0 : dataEntry().Size; }

// Points into the mapped file, so the pointer is valid only while the image exists. A list gives
// null.
const std::uint8_t* TResourceItem::RawData()
{
    if (IsList()) return nullptr;
    const IMAGE_RESOURCE_DATA_ENTRY e = dataEntry();
    return exe()->dataAt(e.OffsetToData, e.Size);
}

QString TResourceItem::GetName()
{
    if (FDirEntry.Name & 0x80000000u) return exe()->nameAt(FDirEntry.Name & 0x7FFFFFFFu);
    if (FOwnerList->ResType() == kTopLevel && FDirEntry.Name <= 16)
        return ResTypeName(static_cast<int>(FDirEntry.Name));
    return QString::number(FDirEntry.Name);
}

// Creates the sublist on first use and owns it. The sublist inherits the resource type, so the
// entries under type 4 become menu items in TResourceList::List().
TResourceList* TResourceItem::GetResourceList()
{
    if (!IsList()) throw EExeError(QStringLiteral("ResourceItem is not a list"));
    if (!FList) {
        int type = FOwnerList->ResType();
        if (type == kTopLevel) type = Id() >= 0 ? Id() : 0x7FFF; // a named type has no number
        FList = new TResourceList(this, subDirOffset(), exe(), type);
    }
    return FList;
}

void TResourceItem::SaveToStream(QIODevice& stream)
{
    const QByteArray data = Data();
    if (stream.write(data) != data.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

void TResourceItem::SaveToFile(const QString& fileName)
{
    // Rendered in memory, then written through a temporary file and a rename.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An exception while rendering leaves here before the target file has been touched.
    SaveToStream(buffer);
    QString error;
    if (!kx::writeFileAtomically(fileName, buffer.data(), std::nullopt, &error)) throw EFCreateError(error);
}

// The base class has no text form, so the caller is left with an empty list.
void TResourceItem::AssignTo(TStringList& dest) { dest.Clear(); }

void TResourceItem::AssignTo(TPicture&)
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 resource to a TPicture").arg(ResTypeStr()));
}

// A picture error is turned into the image's own format error, so callers see one kind of
// exception for damaged data.
void TIconResEntry::AssignTo(TPicture& dest)
{
    try {
        dest.Icon().LoadFromResource(Data(), ResType() == rtIconEntry);
    } catch (const EInvalidGraphic&) {
        exe()->formatError();
    }
}

void TBitMapResource::AssignTo(TPicture& dest)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(buffer);
    // Writing left the position at the end; the bitmap has to be read from the start.
    buffer.seek(0);
    try {
        dest.Bitmap().LoadFromStream(buffer);
    } catch (const EInvalidGraphic&) {
        exe()->formatError();
    }
}

// The sublist comes from the group's records and not from a subdirectory, so the IsList() test of
// the base class isn't made.
TResourceList* TIconResource::GetResourceList()
{
    if (!FList) FList = new TIconResourceList(this, this, exe(), rtIconEntry, false);
    return FList;
}

TResourceList* TCursorResource::GetResourceList()
{
    if (!FList) FList = new TCursorResourceList(this, this, exe(), rtCursorEntry);
    return FList;
}

// Before a group has listed this image its size is unknown, and the plain name is used. Afterwards
// it reads, for example, "32 X 32 16 Colors".
QString TIconResEntry::GetName()
{
    if (!FHasResInfo) return TResourceItem::GetName();
    return QStringLiteral("%1 X %2 %3 Colors").arg(FResInfo.bWidth).arg(FResInfo.bHeight).arg(FResInfo.bColorCount);
}

QString TCursorResEntry::GetName()
{
    if (!FHasResInfo) return TResourceItem::GetName();
    return QStringLiteral("%1 X %2 %3 Bit(s)")
        .arg(FCursorInfo.wWidth)
        .arg(FCursorInfo.wWidth)
        .arg(FCursorInfo.wBitCount);
}

// Writes a complete icon or cursor file holding this one image: a 6-byte header, a 16-byte
// directory entry and the image. The entry's values come from the group record if one has been
// seen, otherwise from the image's own bitmap header.
void TIconResEntry::SaveToStream(QIODevice& stream)
{
    QByteArray image = Data();
    std::uint16_t planes = FHasResInfo ? FResInfo.wPlanes : 1;
    std::uint16_t bits = FHasResInfo ? FResInfo.wBitCount : 0;
    std::uint8_t width = FHasResInfo ? FResInfo.bWidth : 0;
    std::uint8_t height = FHasResInfo ? FResInfo.bHeight : 0;
    std::uint8_t colors = FHasResInfo ? FResInfo.bColorCount : 0;
    if (isCursor()) {
        // A cursor image starts with its hot spot, which the file keeps in
        // the directory entry.
        if (image.size() < 4) exe()->formatError();
        // In a cursor file these two fields of the entry hold the hot spot's x and y, not planes
        // and bit depth. They must be read before the 4 bytes are removed.
        planes = exeRead<std::uint16_t>(reinterpret_cast<const std::uint8_t*>(image.constData()));
        bits = exeRead<std::uint16_t>(reinterpret_cast<const std::uint8_t*>(image.constData()) + 2);
        image.remove(0, 4);
        if (FHasResInfo) {
            width = static_cast<std::uint8_t>(FCursorInfo.wWidth);
            // The stored height covers the colour image and the mask together, so 64 means a
            // cursor 32 high.
            height = static_cast<std::uint8_t>(FCursorInfo.wHeight / 2);
            colors = 0;
        }
    }
    // Without a group record the width is read at offset 4 of the bitmap header, the doubled
    // height at 8 and the bit depth at 14. A width of 256 becomes 0 in one byte, which is how the
    // icon format writes 256.
    if (!FHasResInfo && image.size() >= 16) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(image.constData());
        width = static_cast<std::uint8_t>(exeRead<std::int32_t>(h + 4));
        height = static_cast<std::uint8_t>(exeRead<std::int32_t>(h + 8) / 2);
        if (!isCursor()) bits = exeRead<std::uint16_t>(h + 14);
    }
    QByteArray out;
    const auto put16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto put32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put16(0);
    put16(isCursor() ? 2 : 1);
    put16(1);
    out += static_cast<char>(width);
    out += static_cast<char>(height);
    out += static_cast<char>(colors);
    out += '\0';
    put16(planes);
    put16(bits);
    put32(static_cast<std::uint32_t>(image.size()));
    // The image starts right after the header and the single entry: 6 + 16 = 22.
    put32(22);
    out += image;
    if (stream.write(out) != out.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

// A bitmap resource lacks the 14-byte file header, so one is built and put in front. Its main
// value is the offset of the pixels, which lie behind the bitmap header and the palette.
void TBitMapResource::SaveToStream(QIODevice& stream)
{
    const QByteArray data = Data();
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    if (data.size() < 12) exe()->formatError();
    const std::uint32_t headerSize = exeRead<std::uint32_t>(p);
    std::uint32_t offset = 0;
    // Palette length for a bit depth; the depths not listed count as having no palette.
    const auto coloursOf = [](std::uint16_t bits) -> std::uint32_t {
        return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    };
    if (headerSize == 12) {
        // The old 12-byte header has 3-byte palette entries. With 8 bits the pixels start at 14 +
        // 12 + 3 * 256 = 794.
        offset = 26 + 3 * coloursOf(exeRead<std::uint16_t>(p + 10));
    } else {
        if (headerSize < 40 || data.size() < 40) exe()->formatError();
        std::uint32_t colours = exeRead<std::uint32_t>(p + 32);
        // A colour count of 0 means the full palette for the bit depth. A 40-byte header with 8
        // bits gives 14 + 40 + 4 * 256 = 1078.
        if (colours == 0) colours = coloursOf(exeRead<std::uint16_t>(p + 14));
        offset = 14 + headerSize + 4 * colours;
    }
    QByteArray out("BM");
    const std::uint32_t total = static_cast<std::uint32_t>(data.size()) + 14;
    out.append(reinterpret_cast<const char*>(&total), 4);
    out.append(4, '\0');
    out.append(reinterpret_cast<const char*>(&offset), 4);
    out += data;
    if (stream.write(out) != out.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

// Decodes a block of up to 16 strings, each a 16-bit length followed by its UTF-16 text. Each
// non-empty string becomes one line with its number and the text escaped as in a C literal.
void TStringResource::AssignTo(TStringList& dest)
{
    dest.Clear();
    const std::uint8_t* p = RawData();
    const std::uint32_t size = Size();
    std::uint32_t pos = 0;
    for (int k = 0; k < 16 && pos < size; ++k) {
        if (pos + 2 > size) exe()->formatError();
        const std::uint16_t len = exeRead<std::uint16_t>(p + pos);
        pos += 2;
        if (pos + 2ull * len > size) exe()->formatError();
        // An empty slot adds no line but still uses up its number, because k advances.
        if (len > 0) {
            QString text;
            for (int i = 0; i < len; ++i) {
                const char16_t c = exeRead<std::uint16_t>(p + pos + 2 * i);
                static const char esc[] = "abtnvfr";
                if (c == 0) text += QStringLiteral("\\0");
                else if (c >= 7 && c <= 13) text += QString(QLatin1Char('\\')) + QLatin1Char(esc[c - 7]);
                else if (c < 32)
                    text += QStringLiteral("\\x")
                            + QStringLiteral("%1").arg(unsigned(c), 2, 16, QLatin1Char('0')).toUpper();
                else if (c == '"') text += QStringLiteral("\\\"");
                else if (c == '\\') text += QStringLiteral("\\\\");
                else text += QChar(c);
            }
            // Blocks are numbered from 1 and hold 16 strings each: slot 3 of block 7 is string (7
            // - 1) * 16 + 3 = 99.
            const qint64 id = (static_cast<qint64>(Id()) - 1) * 16 + k;
            dest.Add(QStringLiteral("%1,  \"%2\"").arg(id).arg(text));
        }
        pos += 2u * len;
    }
}

void TMenuResource::AssignTo(TStringList& dest)
{
    dest.Clear();
    const std::uint8_t* p = RawData();
    const std::uint32_t size = Size();
    std::uint32_t pos = 4; // the menu header
    FNestLevel = 0;
    // Two spaces per level. The level can drop below zero, and the clamp keeps the length valid.
    const auto nest = [&] { return QString(qMax(0, FNestLevel) * 2, QLatin1Char(' ')); };
    while (pos < size) {
        if (pos + 2 > size) exe()->formatError();
        const std::uint16_t flags = exeRead<std::uint16_t>(p + pos);
        pos += 2;
        const bool popup = (flags & 0x10) != 0;
        std::uint16_t id = 0;
        // A popup has no command number in the template; its text follows the flags directly.
        if (!popup) {
            if (pos + 2 > size) exe()->formatError();
            id = exeRead<std::uint16_t>(p + pos);
            pos += 2;
        }
        QString text;
        for (;;) {
            // Checked for every character, so text without a terminator ends in a format error and
            // not in a read past the data.
            if (pos + 2 > size) exe()->formatError();
            const char16_t c = exeRead<std::uint16_t>(p + pos);
            pos += 2;
            if (c == 0) break;
            text += QChar(c);
        }
        QString line;
        if (text.isEmpty()) line = QStringLiteral("MENUITEM SEPARATOR");
        else if (popup) line = QStringLiteral("POPUP \"%1\"").arg(text);
        else line = QStringLiteral("MENUITEM \"%1\",  %2").arg(text).arg(id);
        FNestStr = nest();
        dest.Add(FNestStr + line);
        if (flags & 0x80) {
            --FNestLevel;
            FNestStr = nest();
            dest.Add(FNestStr + QStringLiteral("ENDPOPUP"));
        }
        // Raised only after the popup's own line is written, so that its entries are indented one
        // step further.
        if (popup) ++FNestLevel;
    }
}
