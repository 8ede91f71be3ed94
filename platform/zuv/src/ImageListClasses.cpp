// The published properties of the image classes: what a form file holds
// of an image list, its sources and their pictures, and its images.
#include "zuv/ImageList.h"

#include <algorithm>

namespace Zuv {

namespace {

// Casts by reference, so an object of another class throws std::bad_cast here instead of yielding
// a null that a getter would then use.
template <class T>
T& as(TPersistent& o)
{
    return dynamic_cast<T&>(o);
}

// Describes a property that is itself an object. It has no Get, Set or Default: a caller reaches
// the live sub-object through Object and works on that one's own properties. Single objects such
// as MultiResBitmap use it as well as real collections.
TPropInfo collection(const char* name, const char* typeName, std::function<TPersistent*(TPersistent&)> object)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = typeName;
    p.Object = std::move(object);
    return p;
}

// Wraps typed accessors into the QVariant ones of TPropInfo. Both lambdas capture their function
// by value, because the TPropInfo outlives this call. A value that does not convert to a number
// reaches set as 0, the result of toLongLong on failure.
TPropInfo integer(const char* name, qint64 byDefault, std::function<qint64(TPersistent&)> get,
                  std::function<void(TPersistent&, qint64)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger;
    p.Default = byDefault;
    p.Get = [get](TPersistent& o) { return QVariant::fromValue(get(o)); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(o, v.toLongLong()); };
    return p;
}

// The Name property shared by source items, bitmap items and layers; its default is the empty
// string.
TPropInfo name(std::function<QString(TPersistent&)> get, std::function<void(TPersistent&, const QString&)> set)
{
    TPropInfo p;
    p.Name = "Name";
    p.Kind = pkString;
    p.Default = QString();
    p.Get = [get](TPersistent& o) { return QVariant(get(o)); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(o, v.toString()); };
    return p;
}

// Sizes of a multi-resolution bitmap stay within what a picture may have.
int side(qint64 v) { return int(std::clamp<qint64>(v, 0, TBitmapCodecManager::MaxImageSide)); }

} // namespace

// Class names are matched exactly, case included, and an unknown one gives an empty list. The
// accessors hold no object: each gets its object as an argument, so one list serves every instance
// of the class.
std::vector<TPropInfo> ImageClassProperties(QByteArrayView className)
{
    if (className == "TCustomImageList")
        return {
            collection("Source", "TSourceCollection", [](TPersistent& o) { return &as<TCustomImageList>(o).Source(); }),
            collection("Destination", "TDestinationCollection",
                       [](TPersistent& o) { return &as<TCustomImageList>(o).Destination(); })};
    if (className == "TCustomSourceItem")
        return {name([](TPersistent& o) { return as<TCustomSourceItem>(o).Name(); },
                     [](TPersistent& o, const QString& v) { as<TCustomSourceItem>(o).SetName(v); }),
                collection("MultiResBitmap", "TCustomMultiResBitmap",
                           [](TPersistent& o) { return &as<TCustomSourceItem>(o).MultiResBitmap(); })};
    if (className == "TCustomMultiResBitmap") {
        // Read as "MultiResBitmap.Width" and so on; the holder writes them.
        TPropInfo kind;
        kind.Name = "SizeKind";
        kind.Kind = pkEnumeration;
        // The position in this list is the number Get returns and Set casts back to TSizeKind, so
        // the order has to follow that enumeration. A stored 1 reads as "Default".
        kind.Names = {QStringLiteral("Custom"), QStringLiteral("Default"), QStringLiteral("Source")};
        kind.Default = 0;
        kind.Get = [](TPersistent& o) { return QVariant(int(as<TCustomMultiResBitmap>(o).SizeKind)); };
        kind.Set = [](TPersistent& o, const QVariant& v) {
            // Clamped before the cast, so a stray 7 ends as 2 and SizeKind can't hold a number
            // without a name in the list above.
            as<TCustomMultiResBitmap>(o).SizeKind = TSizeKind(std::clamp(v.toInt(), 0, 2));
            // As in the other setters of this class, the field is stored first and Changed called
            // after it, so whoever reacts sees the new value. Setting an equal value also calls
            // Changed.
            as<TCustomMultiResBitmap>(o).Changed();
        };
        return {integer(
                    "Height", 0, [](TPersistent& o) { return qint64(as<TCustomMultiResBitmap>(o).Height); },
                    [](TPersistent& o, qint64 v) {
                        as<TCustomMultiResBitmap>(o).Height = side(v);
                        as<TCustomMultiResBitmap>(o).Changed();
                    }),
                kind,
                integer(
                    "TransparentColor", TTransparentColors::None,
                    [](TPersistent& o) { return as<TCustomMultiResBitmap>(o).TransparentColor; },
                    [](TPersistent& o, qint64 v) {
                        as<TCustomMultiResBitmap>(o).TransparentColor = v;
                        as<TCustomMultiResBitmap>(o).Changed();
                    }),
                integer(
                    "Width", 0, [](TPersistent& o) { return qint64(as<TCustomMultiResBitmap>(o).Width); },
                    [](TPersistent& o, qint64 v) {
                        as<TCustomMultiResBitmap>(o).Width = side(v);
                        as<TCustomMultiResBitmap>(o).Changed();
                    })};
    }
    if (className == "TCustomBitmapItem") {
        // Always written: the scale tells the items apart.
        TPropInfo scale;
        scale.Name = "Scale";
        scale.Kind = pkFloat;
        // No Default is set for this property, unlike the name, integer and enumeration properties
        // here.
        scale.Get = [](TPersistent& o) { return QVariant(as<TCustomBitmapItem>(o).Scale()); };
        scale.Set = [](TPersistent& o, const QVariant& v) { as<TCustomBitmapItem>(o).SetScale(v.toDouble()); };
        return {name([](TPersistent& o) { return as<TCustomBitmapItem>(o).Name; },
                     [](TPersistent& o, const QString& v) { as<TCustomBitmapItem>(o).Name = v; }),
                scale};
    }
    if (className == "TLayer") {
        TPropInfo rect;
        rect.Name = "SourceRect";
        rect.Kind = pkClass;
        rect.TypeName = "TBounds";
        // Hands out the address of the layer's own field, so edits to the rectangle act on the
        // layer directly and the pointer is good only while the layer lives.
        rect.Object = [](TPersistent& o) { return &as<TLayer>(o).SourceRect; };
        return {name([](TPersistent& o) { return as<TLayer>(o).Name(); },
                     [](TPersistent& o, const QString& v) { as<TLayer>(o).SetName(v); }),
                rect};
    }
    if (className == "TCustomDestinationItem")
        return {
            collection("Layers", "TLayers", [](TPersistent& o) { return &as<TCustomDestinationItem>(o).Layers(); })};
    return {};
}

} // namespace Zuv
