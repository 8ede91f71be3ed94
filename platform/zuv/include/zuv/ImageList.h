// Multi-resolution bitmaps and image lists.
//
// A multi-resolution bitmap is a collection of bitmap items, one picture per
// scale (1 for the plain size, 2 for twice as many pixels, ...).  An image
// list keeps two collections: sources, each a named multi-resolution bitmap,
// and destinations, the images controls show by index, each made of layers
// that name a source and a rectangle of it in scale-1 units.  The list draws
// an image at any size from the source scale that fits it best.
//
// Pictures may be put to sleep (dormant): they keep their PNG bytes and
// drop the decoded pixels until they are asked for again.
//
// In form files a source streams as
//   item  Name = 'Icons'  MultiResBitmap = < item Scale = 2.0 PNG = {...} end >
//         MultiResBitmap.Width = 16  MultiResBitmap.Height = 16 ...  end
// and a destination as  item  Layers = < item Name = 'Icons'
//         SourceRect.Right = 16.0  SourceRect.Bottom = 16.0 end > end.
#pragma once

#include "zuv/Controls.h"
#include "zuv/Graphics.h"

#include "loom/Classes.h"
#include "loom/ImageLinks.h"
#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace Zuv {

// A refused scale, name or position of the image classes.
class ZUV_EXPORT EMultiResBitmap : public Exception {
public:
    explicit EMultiResBitmap(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EMultiResBitmap"); }
};

// A refused argument (an image source's name).
class ZUV_EXPORT EArgumentException : public Exception {
public:
    explicit EArgumentException(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EArgumentException"); }
};

// A component's property refused a value (a text that is no integer, a
// value out of range); the message says which.
class ZUV_EXPORT EComponentError : public Exception {
public:
    explicit EComponentError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EComponentError"); }
};

// How a multi-resolution bitmap's size is given: typed in, the library's
// default size, or the size of its pictures.

enum class TSizeKind { Custom, Default, Source };

// The transparent colour of a multi-resolution bitmap is a Loom colour
// (red in the low byte); these two values are no colour and "the colour of
// the bottom-left pixel".
namespace TTransparentColors {
inline constexpr qint64 None = 0x1FFFFFFF;
inline constexpr qint64 Default = 0x20000000;
} // namespace TTransparentColors

// The largest scale an item takes.
inline constexpr double MaxBitmapScale = 100;

// The rectangle that fits a picture of `size` into `target` keeping its
// aspect, centred; a picture that fits already keeps its size.
ZUV_EXPORT TRectF RectOfBitmap(const TSizeF& size, const TRectF& target);
// By how much a picture of `size` is scaled to fit into `target` (1 when it
// fits already; 0 for an empty picture).
ZUV_EXPORT double ScaleOfBitmap(const TSizeF& size, const TSizeF& target);

class TCustomMultiResBitmap;
class TCustomImageList;

// One scale of a multi-resolution bitmap.
class ZUV_EXPORT TCustomBitmapItem : public ::TCollectionItem {
public:
    explicit TCustomBitmapItem(::TCollection* collection);
    TCustomMultiResBitmap* MultiResBitmap() const;

    double Scale() const { return scale_; }
    // EMultiResBitmap for a scale not above 0, above MaxBitmapScale or that
    // another item of the collection has.  (The editors keep fixed items'
    // scales read-only.)
    void SetScale(double scale);
    // A name of the item's own (empty by default); the editors keep it
    // read-only on fixed items.
    QString Name;
    // The scale as text ("1.5x"), for lists of scales.
    QString ScaleText() const;
    // The item's scale is one of its collection's fixed scales: the item
    // cannot be renamed or rescaled and is not deleted.
    bool Fixed() const;

    // The picture (woken up when dormant).
    TBitmap& Bitmap();
    void SetBitmap(const TBitmap& bitmap);
    bool IsEmpty() const;
    int Width() const;
    int Height() const;
    // The file the picture was loaded from (remembered for the editors).
    QString FileName;
    // A new picture read from FileName, with the collection's transparent
    // colour made transparent; null when FileName is blank.  The codec
    // manager's errors propagate.
    std::unique_ptr<TBitmap> CreateBitmapFromFile() const;

    bool Dormant() const { return dormant_; }
    // Keeps the picture's PNG bytes and drops its pixels (true), or decodes
    // them again (false).
    void SetDormant(bool dormant);

    // Streams the picture as PNG bytes in the binary value "PNG".
    void DefineProperties(TFiler& filer) override;

private:
    void changed();
    double scale_ = 1;
    TBitmap bitmap_;
    bool dormant_ = false;
    QByteArray png_; // the picture while dormant
    QSize dormantSize_;
};

// The pictures of one image at several scales.
class ZUV_EXPORT TCustomMultiResBitmap : public ::TCollection {
public:
    // `component` is the component the collection belongs to (its editors
    // report changes to that component's designer); `fixedScales` are the
    // scales the collection always has, one item each, in order.
    explicit TCustomMultiResBitmap(TComponent* component = nullptr, QList<double> fixedScales = {});
    TComponent* Component() const { return component_; }
    void SetComponent(TComponent* component) { component_ = component; }
    // "<component>.<PropertyName>"; the property name alone without one.
    QString NamePath() const;
    QString PropertyName = QStringLiteral("MultiResBitmap");

    TCustomBitmapItem* Items(int index) const { return static_cast<TCustomBitmapItem*>(::TCollection::Items(index)); }
    // An item with the smallest free whole scale from 1 up.
    TCustomBitmapItem* Add();
    // The same, placed at index (past the end: appended).
    TCustomBitmapItem* Insert(int index);
    // EMultiResBitmap for an item of a fixed scale; out of range does nothing.
    void Delete(int index);
    // The item of that scale; with exactMatch false the one whose scale is
    // nearest (the earlier on equal distance).  Empty items count only with
    // includeEmpty.  Null when none.
    TCustomBitmapItem* ItemByScale(double scale, bool exactMatch, bool includeEmpty) const;
    // The scales of the items, ascending.
    QList<double> ScaleArray() const;
    // The picture of the item nearest to the scale; null when none.
    TBitmap* Bitmaps(double scale);
    bool Fixed() const { return !fixedScales_.isEmpty(); }
    QList<double> FixedScales() const { return fixedScales_; }
    // Fixed: the scales the collection has now become its fixed scales;
    // not fixed: none is.
    void SetFixed(bool fixed);

    TSizeKind SizeKind = TSizeKind::Custom;
    // The typed size (size kind Custom); 0 when not set.
    int Width = 0;
    int Height = 0;
    qint64 TransparentColor = TTransparentColors::None;
    // The size the collection's images have: typed, the default, or the
    // first non-empty item's picture divided by its scale.
    QSize Size() const;
    static QSize DefaultSize() { return {16, 16}; }

    bool Dormant() const;
    void SetDormant(bool dormant);
    // Properties and items of another collection, copied.
    void Assign(const TCustomMultiResBitmap& source);

    // Told after every change (the image list that holds the collection
    // listens here).
    std::function<void()> OnChange;
    void Changed();

private:
    TComponent* component_;
    QList<double> fixedScales_;
};

// A named picture of an image list.
class ZUV_EXPORT TCustomSourceItem : public ::TCollectionItem {
public:
    explicit TCustomSourceItem(::TCollection* collection);
    TCustomImageList* ImageList() const;
    QString Name() const { return name_; }
    // EArgumentException for a name that is not an identifier-like name
    // (letters, digits, "_", " ", ".", "-", starting with a letter or "_")
    // or that another source of the list has (ignoring case).
    void SetName(const QString& name);
    TCustomMultiResBitmap& MultiResBitmap() { return multiRes_; }
    const TCustomMultiResBitmap& MultiResBitmap() const { return multiRes_; }
    // The collection's size and colour as "MultiResBitmap.Width" and so on.
    void DefineProperties(TFiler& filer) override;

private:
    QString name_;
    TCustomMultiResBitmap multiRes_;
};

class ZUV_EXPORT TSourceCollection : public ::TCollection {
public:
    explicit TSourceCollection(TCustomImageList* list);
    TCustomImageList* ImageList() const { return list_; }
    TCustomSourceItem* Items(int index) const { return static_cast<TCustomSourceItem*>(::TCollection::Items(index)); }
    // A source with a free name "Item <n>".
    TCustomSourceItem* Add();
    TCustomSourceItem* Insert(int index);
    void Delete(int index);
    // The position of the source of that name (ignoring case); -1 when none.
    int IndexOf(const QString& name) const;

private:
    TCustomImageList* list_;
};

// A part of an image: a rectangle (scale-1 units) of the source it names.
class ZUV_EXPORT TLayer : public ::TCollectionItem {
public:
    explicit TLayer(::TCollection* collection);
    TCustomImageList* ImageList() const;
    QString Name() const { return name_; }
    void SetName(const QString& name);
    // Left, Top, Right and Bottom of the rectangle.
    TBounds SourceRect;
    TRectF Rect() const;
    void SetRect(const TRectF& rect);

private:
    QString name_;
};

class TCustomDestinationItem;
class ZUV_EXPORT TLayers : public ::TCollection {
public:
    explicit TLayers(TCustomDestinationItem* item);
    TCustomDestinationItem* Destination() const { return item_; }
    TLayer* Items(int index) const { return static_cast<TLayer*>(::TCollection::Items(index)); }
    TLayer* Add();
    TLayer* Insert(int index);
    void Delete(int index);

private:
    TCustomDestinationItem* item_;
};

// An image of the list, drawn from its layers in order.
class ZUV_EXPORT TCustomDestinationItem : public ::TCollectionItem {
public:
    explicit TCustomDestinationItem(::TCollection* collection);
    TCustomImageList* ImageList() const;
    TLayers& Layers() { return layers_; }
    const TLayers& Layers() const { return layers_; }

private:
    TLayers layers_;
};

class ZUV_EXPORT TDestinationCollection : public ::TCollection {
public:
    explicit TDestinationCollection(TCustomImageList* list);
    TCustomImageList* ImageList() const { return list_; }
    TCustomDestinationItem* Items(int index) const
    {
        return static_cast<TCustomDestinationItem*>(::TCollection::Items(index));
    }
    TCustomDestinationItem* Add();
    TCustomDestinationItem* Insert(int index);
    void Delete(int index);

private:
    TCustomImageList* list_;
};

// The link that follows an image list of either library.
using TImageLink = ::TImageLink;

class ZUV_EXPORT TCustomImageList : public ::TBaseImageList {
public:
    explicit TCustomImageList(TComponent* owner = nullptr);
    ~TCustomImageList() override;

    TSourceCollection& Source() { return source_; }
    const TSourceCollection& Source() const { return source_; }
    TDestinationCollection& Destination() { return destination_; }
    const TDestinationCollection& Destination() const { return destination_; }
    // The number of images (destinations).
    int Count() const { return destination_.Count(); }

    // Image `index` drawn at that size (whole pixels, at least 1): each
    // layer's rectangle of its source, from the source's scale nearest to
    // the one the size needs, fitted into the whole picture.  Null when
    // the index is out of range or no layer draws anything.  The list owns
    // the picture; it stays until the list changes.
    TBitmap* Bitmap(const TSizeF& size, int index);
    // Draws image `index` fitted into rect; false when there is nothing to
    // draw.
    bool Draw(TCanvas& canvas, const TRectF& rect, int index, double opacity = 1);
    // The source of that name and its item nearest to scale 1 (non-empty);
    // size is the item's picture in scale-1 units.  False when none.
    bool BitmapItemByName(const QString& name, TCustomBitmapItem*& item, QSize& size);
    // Draws the src rectangle of bitmap into dst of the canvas, opening a
    // scene when none is open; highSpeed takes the nearest pixel when
    // scaling.  Nothing for an empty bitmap or rectangle.
    static void DrawBitmapToCanvas(TCanvas& canvas, const TBitmap& bitmap, const TRectF& src, const TRectF& dst,
                                   double opacity = 1, bool highSpeed = false);

    // Every source picture asleep (true) or awake; rendered pictures go.
    bool Dormant() const;
    void SetDormant(bool dormant);

    // Forgets the rendered pictures and tells the links (later while an
    // update runs: BeginUpdate and EndUpdate are the base's).
    void Change() override;

    // Sources and destinations of another list, copied.
    void Assign(const TCustomImageList& source);
    void Loaded() override;

private:
    TSourceCollection source_;
    TDestinationCollection destination_;
    std::map<std::tuple<int, int, int>, std::unique_ptr<TBitmap>> rendered_;
};

class ZUV_EXPORT TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// The published properties of the image classes by class name (empty for
// other names); the catalogue registers the classes.
std::vector<TPropInfo> ImageClassProperties(QByteArrayView className);

} // namespace Zuv
