// Style roots, descriptions and the style files' formats.
#include "zuv/Styles.h"

#include "loom/Classes.h"
#include "loom/UnresolvedReferences.h"
#include "rtl/Filer.h"
#include "rtl/PackageResources.h"
#include "zuv/Registration.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace Zuv {

// ---- descriptions ---------------------------------------------------------------------------------------

namespace {

// Reads, writes and keeps user interface styles. TStyleStreaming turns bytes in indexed, binary or
// text form into a tree of objects and back; loading checks names, platform and, unless the input
// was text, that the style survives a trip through text. A style book's items hold a style as
// bytes and as a live tree, which is built from the bytes on first use. TStyleManager maps
// platforms to named package resources and caches the styles it has read; one mutex guards its
// list and its cache and is not held while a style is read.
struct PlatformName {
    const char* name;
    const char* tag;
    TOSPlatform platform;
};
// The brackets are part of the tag, so a substring search of PlatformTarget finds whole tags only.
constexpr std::array<PlatformName, 4> kPlatforms{{{"Windows", "[MSWINDOWS]", ospWindows},
                                                  {"OSX", "[MACOS]", ospMacOS},
                                                  {"iOS", "[IOS]", ospiOS},
                                                  {"Android", "[ANDROID]", ospAndroid}}};
// Linux has a tag of its own but is not a platform a style is designed for.
constexpr PlatformName kLinux{"Linux", "[LINUX]", ospLinux};

} // namespace

QStringList TStyleDescription::PlatformNames()
{
    QStringList out;
    for (const PlatformName& p : kPlatforms) out << QString::fromLatin1(p.name);
    return out;
}

QString TStyleDescription::PlatformTag(const QString& platformName)
{
    for (const PlatformName& p : kPlatforms)
        if (platformName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(p.tag);
    return {};
}

// Takes a platform name or a tag. OSX becomes [MACOS] through the table; Linux is not in the table
// and becomes [Linux], which matches [LINUX] because case is ignored.
bool TStyleDescription::SupportsPlatform(const QString& platform) const
{
    QString tag = PlatformTag(platform);
    if (tag.isEmpty()) tag = platform.trimmed();
    if (tag.isEmpty()) return false;
    if (!tag.startsWith(QLatin1Char('['))) tag = QLatin1Char('[') + tag + QLatin1Char(']');
    return PlatformTarget.contains(tag, Qt::CaseInsensitive);
}

QList<TOSPlatform> TStyleDescription::TargetPlatforms() const
{
    QList<TOSPlatform> out;
    for (const PlatformName& p : kPlatforms)
        if (PlatformTarget.contains(QLatin1String(p.tag), Qt::CaseInsensitive)) out << p.platform;
    if (PlatformTarget.contains(QLatin1String(kLinux.tag), Qt::CaseInsensitive)) out << kLinux.platform;
    return out;
}

TStyleDescription* FindStyleDescription(TZuvObject* style)
{
    if (!style) return nullptr;
    for (int i = 0; i < style->ChildrenCount(); ++i)
        if (auto* d = dynamic_cast<TStyleDescription*>(style->Children(i))) return d;
    return nullptr;
}

TZuvObject* FindStyleResource(TZuvObject* style, const QString& styleName)
{
    return style ? style->FindStyleResource(styleName) : nullptr;
}

// Copies by streaming: the found object is written as a root of its own and read back as a new
// one, which the caller owns. The result is null when the name is not found.
std::unique_ptr<TZuvObject> CloneStyleResource(TZuvObject* style, const QString& styleName)
{
    TZuvObject* found = FindStyleResource(style, styleName);
    if (!found) return nullptr;
    QByteArray stream("TPF0");
    WriteComponent(stream, *found, found);
    TZuvClassGroupScope group;
    qsizetype pos = 0;
    std::unique_ptr<TComponent> copy(ReadComponentAt(stream, pos, nullptr));
    auto* object = dynamic_cast<TZuvObject*>(copy.get());
    if (!object) return nullptr;
    // Ownership moves only once the cast has succeeded; until then copy frees the object.
    copy.release();
    return std::unique_ptr<TZuvObject>(object);
}

// ---- streaming ------------------------------------------------------------------------------------------

namespace {

constexpr qsizetype kHeaderSize = sizeof(kIndexedStyleHeader) - 1; // without the terminator
// Header text, a zero byte, the root block's size, the number of entries.
constexpr qsizetype kFixedSize = kHeaderSize + 1 + 4 + 4;
// An entry: offset, size, name length (then the name).
constexpr qsizetype kEntryFixedSize = 4 + 4 + 1;

[[noreturn]] void damaged(const QString& what)
{
    throw EStyleStreamError(QStringLiteral("Damaged style index: %1").arg(what));
}

// Does no range check: the caller must know that four bytes remain at pos. The address needs no
// alignment.
quint32 readU32(const QByteArray& data, qsizetype pos)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + pos));
}

void appendU32(QByteArray& out, quint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// The length takes one byte, so s must not exceed 255 bytes: 300 would be written as 44 and a
// reader would lose its place.
void appendShortString(QByteArray& out, const QByteArray& s)
{
    out += char(quint8(s.size()));
    out += s;
}

struct Index {
    // Not stored in the data: the root block begins right after the last entry.
    quint32 rootOffset = 0;
    quint32 rootSize = 0;
    QList<TStyleIndexEntry> entries;
};

// Checks the whole index before any object is read, so loadIndexed can cut out the blocks without
// range checks of its own.
Index readIndex(const QByteArray& data)
{
    if (data.size() < kFixedSize) damaged(QStringLiteral("the header is cut short"));
    if (!data.startsWith(kIndexedStyleHeader) || data.at(kHeaderSize) != '\0')
        throw EStyleStreamError(QStringLiteral("Invalid style stream header"));
    Index index;
    index.rootSize = readU32(data, kHeaderSize + 1);
    const quint32 count = readU32(data, kHeaderSize + 5);
    // Each entry takes at least its fixed part.
    if (count > quint64(data.size() - kFixedSize) / kEntryFixedSize) damaged(QStringLiteral("%1 entries").arg(count));
    qsizetype pos = kFixedSize;
    for (quint32 i = 0; i < count; ++i) {
        if (data.size() - pos < kEntryFixedSize) damaged(QStringLiteral("entry %1 is cut short").arg(i));
        TStyleIndexEntry e;
        e.Offset = readU32(data, pos);
        e.Size = readU32(data, pos + 4);
        // Without the cast a length above 127 would turn negative where char is signed.
        const int nameLength = quint8(data.at(pos + 8));
        pos += kEntryFixedSize;
        if (data.size() - pos < nameLength) damaged(QStringLiteral("the name of entry %1 is cut short").arg(i));
        e.StyleName = QString::fromUtf8(data.constData() + pos, nameLength);
        pos += nameLength;
        index.entries << e;
    }
    index.rootOffset = quint32(pos);
    // The sum is made in 64 bits, as in 32 bits it could wrap to a small number and pass.
    if (quint64(index.rootOffset) + index.rootSize > quint64(data.size()))
        damaged(QStringLiteral("the root lies past the end"));
    const quint64 objectsStart = quint64(index.rootOffset) + index.rootSize;
    for (int i = 0; i < index.entries.size(); ++i) {
        const TStyleIndexEntry& e = index.entries[i];
        // Offsets count from the start of the data, and an object may not begin inside the header,
        // the index or the root block.
        if (e.Offset < objectsStart || quint64(e.Offset) + e.Size > quint64(data.size()))
            damaged(QStringLiteral("entry %1 points past the end").arg(i));
    }
    return index;
}

// Reads exactly one binary component stream (its "TPF0" and nothing after
// it) into a new object of its class.
std::unique_ptr<TZuvObject> readObject(const QByteArray& stream, const QString& what)
{
    qsizetype pos = 0;
    std::unique_ptr<TComponent> read(ReadComponentAt(stream, pos, nullptr));
    if (pos != stream.size()) damaged(QStringLiteral("%1 has bytes after its end").arg(what));
    auto* object = dynamic_cast<TZuvObject*>(read.get());
    if (!object) throw EStyleStreamError(QStringLiteral("%1 is no ZUV object").arg(what));
    read.release();
    return std::unique_ptr<TZuvObject>(object);
}

// Reads the root first, then each entry as a child of it, and last sets the references between
// them. The names in the index are not used here; the objects get their properties from their own
// streams.
std::unique_ptr<TZuvObject> loadIndexed(const QByteArray& data)
{
    const Index index = readIndex(data);
    std::unique_ptr<TZuvObject> root =
        readObject(data.mid(index.rootOffset, index.rootSize), QStringLiteral("The style root"));
    if (root->ChildrenCount() != 0) damaged(QStringLiteral("the style root holds objects of its own"));
    // Each object is a stream of its own: a reference from one to another
    // (a style element's source picture) is set once all are read.
    struct Pending {
        TPersistent* holder;
        const TPropInfo* property;
        QString name;
    };
    QList<Pending> pending;
    // Must be in place before the first entry is read, as it collects the references met on the
    // way.
    TUnresolvedReferenceScope scope([&pending](TPersistent& holder, const TPropInfo& property, const QString& name) {
        pending.append({&holder, &property, name});
    });
    for (int i = 0; i < index.entries.size(); ++i) {
        const TStyleIndexEntry& e = index.entries[i];
        std::unique_ptr<TZuvObject> object =
            readObject(data.mid(e.Offset, e.Size), QStringLiteral("Style object %1").arg(i));
        // The parent is set before the release, so an exception from SetParent still frees the
        // object.
        object->SetParent(root.get());
        object.release(); // the root frees the objects it holds
    }
    for (const Pending& p : std::as_const(pending)) {
        TComponent* target = nullptr;
        for (int i = 0; i < root->ChildrenCount() && !target; ++i) {
            // An object's own name is tried before the names inside it, and the first object that
            // yields a target ends the search. A name found nowhere leaves the property alone.
            TZuvObject* top = root->Children(i);
            if (top->Name().compare(p.name, Qt::CaseInsensitive) == 0) target = top;
            else target = top->FindComponent(p.name);
        }
        if (target) p.property->Set(*p.holder, QVariant::fromValue<QObject*>(target));
    }
    return root;
}

// The root's own stream: its class, name and properties, no children.
QByteArray rootAlone(TZuvObject& root)
{
    TPersistentClass cls = ClassOf(root);
    if (!cls) throw EFilerError(QStringLiteral("Class of %1 is not registered").arg(root.Name()));
    // Put together by hand rather than with WriteComponent, because the children go into streams
    // of their own and loadIndexed refuses a root that holds any.
    QByteArray out("TPF0");
    appendShortString(out, cls->ClassName);
    appendShortString(out, root.Name().toUtf8());
    TWriter writer;
    WriteProperties(writer, root);
    writer.WriteListEnd();
    out += writer.Data();
    out += char(0); // no children
    return out;
}

// Streams the children first, since the index in front needs their sizes, then writes header,
// entries, root block and objects in that order.
QByteArray saveIndexed(TZuvObject& root)
{
    QList<QByteArray> objects;
    QList<QByteArray> names;
    root.GetChildren(
        [&](TComponent* child) {
            QByteArray stream("TPF0");
            WriteComponent(stream, *child, child);
            objects << stream;
            auto* object = dynamic_cast<TZuvObject*>(child);
            QByteArray name = object ? object->StyleName.toUtf8() : QByteArray();
            // Names are cut to what the entry holds, at a character's start.
            if (name.size() > 255) {
                // A byte of the form 10xxxxxx continues a character. If a two-byte character
                // starts at 254, byte 255 is such a byte, so n steps back to 254 and the whole
                // character is dropped.
                qsizetype n = 255;
                while (n > 0 && (quint8(name.at(n)) & 0xC0) == 0x80) --n;
                name.truncate(n);
            }
            names << name;
        },
        &root);
    const QByteArray rootStream = rootAlone(root);
    QByteArray out(kIndexedStyleHeader, kHeaderSize);
    out += char(0);
    appendU32(out, quint32(rootStream.size()));
    appendU32(out, quint32(objects.size()));
    qsizetype indexSize = 0;
    for (const QByteArray& n : names) indexSize += kEntryFixedSize + n.size();
    // At this point out holds just the fixed part. One object named "abc" takes 9 + 3 index bytes,
    // so with a root block of 100 bytes its offset is kFixedSize + 112.
    quint64 offset = quint64(out.size()) + indexSize + rootStream.size();
    for (int i = 0; i < objects.size(); ++i) {
        // Offsets and sizes are stored in 32 bits, so the end of each object is checked before its
        // entry is narrowed.
        if (offset + objects[i].size() > 0xFFFFFFFFu) throw EStyleStreamError(QStringLiteral("The style is too large"));
        appendU32(out, quint32(offset));
        appendU32(out, quint32(objects[i].size()));
        appendShortString(out, names[i]);
        offset += objects[i].size();
    }
    out += rootStream;
    for (const QByteArray& o : objects) out += o;
    return out;
}

// Names as the class library takes them: empty, or a letter or an
// underscore followed by letters, digits and underscores.
bool validName(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && (i == 0 || c < u'0' || c > u'9')) return false;
    }
    return true;
}

// A binary stream may carry any bytes as a component's name, which no
// style file could then be written with: such a style is refused.
void checkNames(TComponent& component, TComponent& root)
{
    if (!validName(component.Name()))
        throw EReadError(QStringLiteral("Component name \"%1\" is not a valid identifier").arg(component.Name()));
    component.GetChildren([&](TComponent* child) { checkNames(*child, root); }, &root);
}

// A hook, when set, decides alone, even for Linux; without one, only Linux is supported.
bool platformSupported(int platform)
{
    const TSupportedPlatformHook& hook = TStyleStreaming::SupportedPlatformHook();
    return hook ? hook(platform) : platform == ospLinux;
}

// A style made for operating-system platforms loads where one of them is
// supported.
void checkPlatform(TZuvObject& root)
{
    // A style without a description, or with no known tag in its target, is accepted everywhere.
    const TStyleDescription* description = FindStyleDescription(&root);
    if (!description) return;
    const QList<TOSPlatform> platforms = description->TargetPlatforms();
    if (platforms.isEmpty()) return;
    for (TOSPlatform p : platforms)
        if (platformSupported(p)) return;
    throw EStyleStreamError(
        QStringLiteral("The style is made for %1, which is not supported here").arg(description->PlatformTarget));
}

} // namespace

} // namespace Zuv

using namespace Zuv;

TStyleFormat TStyleStreaming::DetectFormat(const QByteArray& data)
{
    // The common prefix is tested first, so that another version is reported as such and not as an
    // invalid stream.
    if (data.startsWith("ZUV_STYLE ")) {
        if (data.size() > kHeaderSize && data.startsWith(kIndexedStyleHeader) && data.at(kHeaderSize) == '\0')
            return TStyleFormat::Indexed;
        throw EStyleStreamError(QStringLiteral("Unsupported style version"));
    }
    switch (TestStreamFormat(data)) {
    case sofBinary: return TStyleFormat::Binary;
    case sofText:
    case sofUTF8Text: return TStyleFormat::Text;
    default: throw EStyleStreamError(QStringLiteral("Invalid style stream"));
    }
}

// Each format ends in readObject: text is converted to binary first, and indexed data is split
// into binary streams. A refused style is freed as the exception leaves.
std::unique_ptr<TZuvObject> TStyleStreaming::LoadFromStream(const QByteArray& data)
{
    TZuvClassGroupScope group;
    std::unique_ptr<TZuvObject> root;
    switch (DetectFormat(data)) {
    case TStyleFormat::Indexed: root = loadIndexed(data); break;
    case TStyleFormat::Binary: root = readObject(data, QStringLiteral("The style root")); break;
    case TStyleFormat::Text: {
        qsizetype pos = 0;
        const QByteArray binary = ObjectTextToBinary(data, pos);
        if (!data.mid(pos).trimmed().isEmpty()) throw EParserError(QStringLiteral("Text after the style's end"));
        root = readObject(binary, QStringLiteral("The style root"));
        break;
    }
    }
    checkNames(*root, *root);
    // A binary stream carries values the text format cannot (a size that
    // is not a number is written as "Nan", which no reader takes): such a
    // style could be read once but never saved and read again, so it is
    // refused with the reader's error.
    if (DetectFormat(data) != TStyleFormat::Text) {
        qsizetype pos = 0;
        // Only the attempt counts: this second tree is dropped at once and the first one is
        // returned.
        readObject(ObjectTextToBinary(SaveToStream(*root, TStyleFormat::Text), pos), QStringLiteral("The style root"));
    }
    checkPlatform(*root);
    return root;
}

std::unique_ptr<TZuvObject> TStyleStreaming::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // The open error already names the file and stays outside the try. Catching by reference and
    // rethrowing with a bare throw keeps the exception's type while its message gains the name.
    try {
        return LoadFromStream(data);
    } catch (Exception& e) {
        e.SetMessage(QStringLiteral("%1: %2").arg(fileName, e.Message()));
        throw;
    }
}

QByteArray TStyleStreaming::SaveToStream(TZuvObject& style, TStyleFormat format)
{
    switch (format) {
    case TStyleFormat::Indexed: return saveIndexed(style);
    case TStyleFormat::Binary: return WriteRootComponent(style);
    case TStyleFormat::Text: return ObjectBinaryToText(WriteRootComponent(style));
    }
    throw EStyleStreamError(QStringLiteral("Unknown style format %1").arg(int(format)));
}

// Makes the full check of the index but creates no objects.
QList<TStyleIndexEntry> TStyleStreaming::ReadIndex(const QByteArray& data) { return readIndex(data).entries; }

// ---- style books ----------------------------------------------------------------------------------------

namespace Zuv {

TStyleCollectionItem::TStyleCollectionItem(TStyleCollection* collection) : TCollectionItem(collection) {}

TStyleCollectionItem::~TStyleCollectionItem() = default;

TStyleBook* TStyleCollectionItem::Book() const
{
    auto* styles = static_cast<TStyleCollection*>(Collection());
    return styles ? styles->Book() : nullptr;
}

TStyleCollection::TStyleCollection(TStyleBook* book)
    : TCollection([](TCollection* owner) -> std::unique_ptr<TCollectionItem> {
          return std::make_unique<TStyleCollectionItem>(static_cast<TStyleCollection*>(owner));
      }),
      book_(book)
{}

// An index out of range gives null, which CurrentItem relies on when the book is empty and its
// index is -1.
TStyleCollectionItem* TStyleCollection::Item(int index) const
{
    return index >= 0 && index < Count() ? static_cast<TStyleCollectionItem*>(Items(index)) : nullptr;
}

QString TStyleCollectionItem::DisplayName() const { return Platform.isEmpty() ? QStringLiteral("Default") : Platform; }

// Builds the tree on first use and keeps it; without bytes it is an empty container. If reading
// throws, style_ stays null and the next call tries again.
TZuvObject* TStyleCollectionItem::Style()
{
    if (!style_)
        style_ = binary_.isEmpty() ? std::make_unique<TStyleContainer>() : TStyleStreaming::LoadFromStream(binary_);
    return style_.get();
}

// Takes ownership; null stands for an empty container. The bytes in binary_ stay as they were
// until SaveToBinary.
void TStyleCollectionItem::SetStyle(std::unique_ptr<TZuvObject> style)
{
    style_ = style ? std::move(style) : std::make_unique<TStyleContainer>();
}

// The tree is read into a local first, so bad data leaves the item as it was. The bytes are kept
// in indexed form, whatever form came in.
void TStyleCollectionItem::LoadFromStream(const QByteArray& data)
{
    std::unique_ptr<TZuvObject> style = TStyleStreaming::LoadFromStream(data);
    style_ = std::move(style);
    binary_ = TStyleStreaming::SaveToStream(*style_, TStyleFormat::Indexed);
}

// An item whose tree was never built keeps its bytes untouched, which saves reading it just to
// write it.
void TStyleCollectionItem::SaveToBinary()
{
    if (style_) binary_ = TStyleStreaming::SaveToStream(*style_, TStyleFormat::Indexed);
}

// Copies the bytes, not the live tree, so changes in the source's tree count only after its
// SaveToBinary. The item's own tree is dropped and built from the new bytes when next asked for.
void TStyleCollectionItem::Assign(const TStyleCollectionItem& source)
{
    // Without this test, assigning an item to itself would drop a tree with unsaved changes.
    if (&source == this) return;
    Platform = source.Platform;
    binary_ = source.binary_;
    style_.reset();
}

TStyleBook::TStyleBook(TComponent* owner) : TZuvObject(owner), styles_(std::make_unique<TStyleCollection>(this)) {}

TStyleBook::~TStyleBook() = default;

namespace {

void appendUInt32(QByteArray& to, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    to.append(b, 4);
}

// Reads a length-prefixed value; EReadError when the data ends first.
QByteArray takeBlock(const QByteArray& data, qsizetype& at)
{
    // The position must lie within data on entry. The size is compared with what remains, not
    // added to at, and afterwards at stands on the byte after the block.
    if (data.size() - at < 4) throw EReadError(QStringLiteral("Style book items are damaged"));
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + at);
    at += 4;
    if (quint64(size) > quint64(data.size() - at)) throw EReadError(QStringLiteral("Style book items are damaged"));
    const QByteArray block = data.mid(at, qsizetype(size));
    at += qsizetype(size);
    return block;
}

} // namespace

// Stores all items as one binary value: count, current index, then for each item its platform and
// its style, both behind a four-byte length. One item for "Windows" without a style takes 8 + 4 +
// 7 + 4 = 23 bytes.
void TStyleBook::DefineProperties(TFiler& filer)
{
    TZuvObject::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QByteArrayLiteral("StyleItems"),
        [this](const QByteArray& data) {
            qsizetype at = 0;
            if (data.size() < 8) throw EReadError(QStringLiteral("Style book items are damaged"));
            const quint32 count = qFromLittleEndian<quint32>(data.constData());
            const qint32 current = qFromLittleEndian<qint32>(data.constData() + 4);
            at = 8;
            // Each item takes at least its two lengths.
            if (quint64(count) * 8 > quint64(data.size() - at))
                throw EReadError(QStringLiteral("Style book items are damaged"));
            // Everything is read into a book of its own first: a damaged
            // item leaves this book as it was.
            TStyleBook read;
            for (quint32 i = 0; i < count; ++i) {
                const QByteArray platform = takeBlock(data, at);
                const QByteArray style = takeBlock(data, at);
                TStyleCollectionItem* item = read.AddStyleItem();
                item->Platform = QString::fromUtf8(platform);
                if (!style.isEmpty()) item->LoadFromStream(style);
            }
            if (at != data.size()) throw EReadError(QStringLiteral("Style book items are damaged"));
            ClearStyles();
            for (int i = 0; i < read.StyleCount(); ++i) AddStyleItem()->Assign(*read.StyleItem(i));
            // Must follow the adding, because the index is clamped to the items present and
            // AddStyleItem changes a missing one to 0.
            SetCurrentItemIndex(current);
        },
        [this]() {
            QByteArray data;
            appendUInt32(data, quint32(StyleCount()));
            char b[4];
            qToLittleEndian(qint32(CurrentItemIndex()), b);
            data.append(b, 4);
            for (int i = 0; i < StyleCount(); ++i) {
                TStyleCollectionItem* item = StyleItem(i);
                // Brings the bytes up to date with a live tree before their size is written.
                item->SaveToBinary();
                const QByteArray platform = item->Platform.toUtf8();
                appendUInt32(data, quint32(platform.size()));
                data.append(platform);
                appendUInt32(data, quint32(item->Binary().size()));
                data.append(item->Binary());
            }
            return data;
        },
        StyleCount() > 0);
}

int TStyleBook::StyleCount() const { return styles_->Count(); }

TStyleCollectionItem* TStyleBook::StyleItem(int index) const { return styles_->Item(index); }

TStyleCollectionItem* TStyleBook::AddStyleItem()
{
    auto* item = static_cast<TStyleCollectionItem*>(styles_->Add());
    // The first item added becomes the current one.
    if (current_ < 0) current_ = 0;
    return item;
}

void TStyleBook::DeleteStyleItem(int index)
{
    if (index < 0 || index >= StyleCount()) return;
    styles_->Delete(index);
    // Keeps the same item current when an earlier one goes: with current 2, deleting 0 gives 1.
    // Deleting the current item selects the one before it, or at index 0 the one that moves up.
    if (current_ > index || (current_ == index && current_ > 0)) --current_;
    if (StyleCount() == 0) current_ = -1;
}

void TStyleBook::ClearStyles()
{
    styles_->Clear();
    current_ = -1;
}

void TStyleBook::SetCurrentItemIndex(int index)
{
    // std::clamp needs a lower bound that is not above the upper one, and an empty book would give
    // 0 and -1.
    current_ = StyleCount() == 0 ? -1 : std::clamp(index, 0, StyleCount() - 1);
}

TStyleCollectionItem* TStyleBook::CurrentItem() const { return StyleItem(current_); }

// Gives null for an empty book. Otherwise it may have to build the tree from the item's bytes, and
// so can throw.
TZuvObject* TStyleBook::Style() const
{
    TStyleCollectionItem* item = CurrentItem();
    return item ? item->Style() : nullptr;
}

TZuvObject* TStyleBook::CustomFindStyleResource(const QString& styleName)
{
    TZuvObject* style = Style();
    return style ? style->FindStyleResource(styleName) : nullptr;
}

} // namespace Zuv

// ---- registered style resources --------------------------------------------------------------------------

namespace {

struct StyleResource {
    QString name;
    int platform = 0;
};

// Guards the list and the kept styles. It is not recursive, so it is released before a style is
// read, a callback runs or the scenes are updated.
std::mutex gResourcesLock;

// At namespace scope, not a function's static: made when the library loads,
// it goes after the packages' handles that take their styles away, at exit
// as when the library is unloaded.
QList<StyleResource> gStyleResources;

QList<StyleResource>& styleResources() { return gStyleResources; }

// The platforms' styles as read, by resource name in capitals; never
// freed at exit (forms may still point into them).
std::map<QString, std::unique_ptr<TZuvObject>>& keptStyles()
{
    static auto* kept = new std::map<QString, std::unique_ptr<TZuvObject>>;
    return *kept;
}

} // namespace

void TStyleManager::RegisterPlatformStyleResource(int platform, const QString& resourceName)
{
    // Removes an entry of the same name and its kept style, so that a name occurs once. It takes
    // the lock itself and must therefore run before the guard below.
    UnregisterPlatformStyleResource(resourceName);
    std::lock_guard g(gResourcesLock);
    styleResources().append({resourceName, platform});
}

void TStyleManager::UnregisterPlatformStyleResource(const QString& resourceName)
{
    // Declared outside the block so that the old tree outlives the lock and the call that updates
    // the scenes; it is freed on return.
    std::unique_ptr<TZuvObject> gone;
    {
        std::lock_guard g(gResourcesLock);
        styleResources().removeIf(
            [&](const StyleResource& r) { return r.name.compare(resourceName, Qt::CaseInsensitive) == 0; });
        auto& kept = keptStyles();
        if (auto it = kept.find(resourceName.toUpper()); it != kept.end()) {
            gone = std::move(it->second);
            kept.erase(it);
        }
    }
    // The scenes drawn with that style paint again without it.
    if (gone) UpdateScenes();
}

// The returned tree belongs to the cache: callers must not free it, and it is gone once its
// resource is unregistered.
TZuvObject* TStyleManager::PlatformStyle(int platform)
{
    QString name;
    {
        std::lock_guard g(gResourcesLock);
        // There is no break, so the resource registered last for a platform wins.
        for (const StyleResource& r : styleResources())
            if (r.platform == platform) name = r.name;
        if (name.isEmpty()) return nullptr;
        if (auto it = keptStyles().find(name.toUpper()); it != keptStyles().end()) return it->second.get();
    }
    std::unique_ptr<TZuvObject> style;
    {
        const TSupportedPlatformHook before = TStyleStreaming::SupportedPlatformHook();
        // The style of another platform may be asked for, so checkPlatform is made to accept every
        // platform during the read. The guard puts the earlier hook back even when reading throws.
        TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
        auto restore = qScopeGuard([&] { TStyleStreaming::SetSupportedPlatformHook(before); });
        try {
            style = GetStyleResource(name);
        } catch (const Exception&) {
            // Nothing is kept for a failed read, so the next call tries again.
            return nullptr;
        }
    }
    std::lock_guard g(gResourcesLock);
    // Kept only while the resource is still registered under that name.
    bool registered = false;
    for (const StyleResource& r : styleResources()) registered |= r.name.compare(name, Qt::CaseInsensitive) == 0;
    if (!registered) return nullptr;
    auto& slot = keptStyles()[name.toUpper()];
    // Another thread may have filled the slot meanwhile. Its tree stays, as callers may already
    // hold it, and this one is freed.
    if (!slot) slot = std::move(style);
    return slot.get();
}

void TStyleManager::EnumStyleResources(const std::function<bool(const QString&, int)>& proc)
{
    // The callback works through a copy without the lock, so it may register or unregister
    // resources itself. It ends the walk by returning false.
    QList<StyleResource> list;
    {
        std::lock_guard g(gResourcesLock);
        list = styleResources();
    }
    for (const StyleResource& r : list)
        if (!proc(r.name, r.platform)) return;
}

// Reads a new tree on each call and hands it to the caller; PlatformStyle adds the caching. The
// platform check applies here unless the hook lets the style through.
std::unique_ptr<TZuvObject> TStyleManager::GetStyleResource(const QString& resourceName)
{
    const QString path = kx::findPackageResource(QString::fromLatin1(kx::rtRcData), resourceName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EStyleStreamError(QStringLiteral("Style resource %1 not found").arg(resourceName));
    return TStyleStreaming::LoadFromStream(file.readAll());
}

TZuvObject* TStyleManager::FindStyleDescriptor(TZuvObject* style) { return FindStyleDescription(style); }
