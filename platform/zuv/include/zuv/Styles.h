// Styles: the root a style file holds (TStyleContainer), its description
// (TStyleDescription: author, version, the platforms it is made for) and
// the style files' two formats (TStyleStreaming, zuv/Behaviors.h):
//
// - text (format value 2): the object text of the style root, as a form
//   file is written;
// - indexed binary (format value 0): the header "ZUV_STYLE 2.5", an index
//   of the root's top-level objects (each with its style name, offset and
//   size), the root's own binary component stream without children, then
//   one binary component stream per top-level object.  The layout is in
//   the library's README.md ("Style files").
//
// A bare binary component stream ("TPF0", format value 1) is read and
// written too.
//
// A style book keeps its items in its form as the binary property
// "StyleItems", little-endian: the item count (uint32) and the current
// index (int32), then per item the platform (uint32 length, UTF-8 bytes)
// and the style (uint32 length, the indexed format).
#pragma once

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Behaviors.h"
#include "zuv/Controls.h"
#include "zuv/Devices.h"
#include "zuv/Shapes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The style formats by their values (TStyleStreaming reads and writes them).
enum class TStyleFormat { Indexed = 0, Binary = 1, Text = 2 };

// The indexed binary format's header and its entries.
inline constexpr char kIndexedStyleHeader[] = "ZUV_STYLE 2.5";
struct TStyleIndexEntry {
    QString StyleName;
    quint32 Offset = 0;
    quint32 Size = 0;
};

class ZUV_EXPORT EStyleStreamError : public EFilerError {
public:
    explicit EStyleStreamError(QString message) : EFilerError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EStyleStreamError"); }
};

namespace Zuv {

// The root object of a style: its top-level objects are the styles.
class ZUV_EXPORT TStyleContainer : public TControl {
public:
    explicit TStyleContainer(TComponent* owner = nullptr) : TControl(owner) {}
};

// What a style says about itself.  PlatformTarget names the platforms it
// is made for, each in brackets in capitals ("[ANDROID]", "[IOS][MACOS]");
// a target naming no operating-system platform is a style of its own
// platform (a custom one).
class ZUV_EXPORT TStyleDescription : public TZuvObject {
public:
    explicit TStyleDescription(TComponent* owner = nullptr) : TZuvObject(owner) {}
    QString Author;
    QString AuthorEMail;
    QString AuthorURL;
    QString Title;
    QString Version;
    QString PlatformTarget;
    bool MobilePlatform = false;

    // The operating-system platforms a style can be made for, four entries:
    // "Windows", "OSX", "iOS", "Android".
    static QStringList PlatformNames();
    // The target's tag of one of those names (any case): "[MSWINDOWS]",
    // "[MACOS]", "[IOS]", "[ANDROID]"; empty for any other name.
    static QString PlatformTag(const QString& platformName);
    // Whether the target names the platform (a name of PlatformNames, any
    // case, or a tag as the target writes it).
    bool SupportsPlatform(const QString& platform) const;
    // The operating-system platforms the target names, in PlatformNames
    // order.
    QList<TOSPlatform> TargetPlatforms() const;
};

class TStyleCollection;

// One style of a style book: the platform it is for (empty: the default
// style) and the style, kept as the object tree while it is edited and as
// its stream (the indexed format) once written.  Its published rows are
// "Platform" and "Resource" (the style as object text); the book's items
// still go with the form only as its "StyleItems" data.
class ZUV_EXPORT TStyleCollectionItem : public TCollectionItem {
public:
    explicit TStyleCollectionItem(TStyleCollection* collection);
    ~TStyleCollectionItem() override;
    TStyleCollectionItem(const TStyleCollectionItem&) = delete;
    TStyleCollectionItem& operator=(const TStyleCollectionItem&) = delete;

    TStyleBook* Book() const;
    QString Platform;
    // The platform, or "Default" without one.
    QString DisplayName() const;
    // The style, read from the stream on first use (no stream: an empty
    // style container); the item owns it.  A stream that does not read
    // raises, and the item keeps no style.
    TZuvObject* Style();
    // Takes the style (null: an empty style container).
    void SetStyle(std::unique_ptr<TZuvObject> style);
    // Reads a style in any format; the item is unchanged when it raises.
    void LoadFromStream(const QByteArray& data);
    // The stream as last written or read.
    const QByteArray& Binary() const { return binary_; }
    // Writes the style (when it has been read or set) to the stream.
    void SaveToBinary();
    // Takes the other item's platform and stream; the style is read again
    // from the stream when asked for.
    void Assign(const TStyleCollectionItem& source);

private:
    QByteArray binary_;
    std::unique_ptr<TZuvObject> style_;
};

// A style book's items, in order: the book's published "Styles", never
// written itself (its items go as "StyleItems").
class ZUV_EXPORT TStyleCollection : public TCollection {
public:
    explicit TStyleCollection(TStyleBook* book);
    TStyleBook* Book() const { return book_; }
    TStyleCollectionItem* Item(int index) const;

private:
    TStyleBook* book_;
};

// The first object of that style name below the style (depth first), as
// it stands, or a copy of it (the caller owns it) made by writing the
// object and reading it back: a control that takes a style gets its own
// copy.  Null when none has the name.
ZUV_EXPORT TZuvObject* FindStyleResource(TZuvObject* style, const QString& styleName);
ZUV_EXPORT std::unique_ptr<TZuvObject> CloneStyleResource(TZuvObject* style, const QString& styleName);

// The description among the style's top-level objects; null when none.
ZUV_EXPORT TStyleDescription* FindStyleDescription(TZuvObject* style);

} // namespace Zuv
