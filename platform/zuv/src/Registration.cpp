// The published properties of the ZUV classes and their registration.
#include "zuv/Registration.h"

#include "zuv/Catalog.h"
#include "zuv/ListViewAppearances.h"

#include "zuv/Forms.h"
#include "zuv/Shapes.h"
#include "zuv/Styles.h"

#include "rtl/KnownCast.h"

#include <QHash>
#include <QMutex>
#include <QSizeF>

#include <climits>
#include <memory>
#include <optional>
#include <typeinfo>

#include <deque>
#include <mutex>
#include <type_traits>

namespace Zuv {

namespace {

// Describes the classes as run-time records: each property has a name, a kind and accessors that
// work on a plain TPersistent, which this cast turns into the holder class or throws
// std::bad_cast. The helper templates make the properties, Registry::build collects them into
// class records with parent links and factories, and registerAll hands the records to the class
// system. The table is built once, on first use, and kept for the life of the program.
// RegisterZuvClasses and UnregisterZuvClasses count their calls, so the classes stay registered
// until the last user has gone. FindZuvClass searches the table directly, then the catalog and the
// list view classes.
template <class T>
T& as(TPersistent& o)
{
    T* t = kx::KnownCast<T>(&o);
    if (!t) throw std::bad_cast();
    return *t;
}

// A property over a getter and a setter of the holder class T.
template <class T, class V>
TPropInfo prop(const char* name, TPropKind kind, std::function<V(T&)> get, std::function<void(T&, V)> set,
               QVariant def = {})
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    // Get and Set hide T and V behind TPersistent and QVariant. In Set, a variant that cannot be
    // converted to V gives a default-constructed V, as QVariant::value does, and that value goes
    // to the setter.
    p.Get = [get](TPersistent& o) { return QVariant::fromValue(get(as<T>(o))); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(as<T>(o), v.value<V>()); };
    // When no default is passed this stays an invalid QVariant, which is different from a default
    // of 0 or false.
    p.Default = std::move(def);
    return p;
}

// A property over a data member.
template <class T, class V>
TPropInfo field(const char* name, TPropKind kind, V T::*member, QVariant def = {})
{
    // The pointer to member is captured by value, so the property works on any object of class T
    // and holds no instance.
    return prop<T, V>(
        name, kind, [member](T& o) { return o.*member; }, [member](T& o, V v) { o.*member = v; }, std::move(def));
}

template <class T>
TPropInfo text(const char* name, QString T::*member)
{
    return field<T, QString>(name, pkString, member, QString());
}

// An event property: the handler's name.
template <class T>
TPropInfo event(const char* name, QString T::*member)
{
    // Nothing is called or bound here. The value is an ordinary string property; IsEvent alone
    // tells it from the others.
    TPropInfo p = text<T>(name, member);
    p.IsEvent = true;
    return p;
}

template <class T>
TPropInfo flag(const char* name, bool T::*member, bool def)
{
    return field<T, bool>(name, pkBoolean, member, def);
}

// A number the library keeps in single precision: its rows are bound by
// the type name "Single".
template <class T>
TPropInfo real(const char* name, double T::*member, double def)
{
    // Only the type name says Single. The member, the variant and the default remain doubles, so
    // nothing is rounded here.
    TPropInfo p = field<T, double>(name, pkFloat, member, def);
    p.TypeName = "Single";
    return p;
}

// The size a control of the class of Control is made with (0 by 0 when
// its class makes none); found once per class.
QSizeF madeSize(const TControl& control)
{
    static QMutex lock;
    // Keyed by the address of the type_info, which lasts as long as the program. Both statics are
    // shared by all calls, so the map is touched only under the lock.
    static QHash<const std::type_info*, QSizeF> known;
    const std::type_info* type = &typeid(control);
    {
        // The lock is released before a control is made. QMutex is not recursive, so a constructor
        // that led back here would otherwise block for good. Two threads may therefore both make a
        // control of the same class; the second insert just replaces the first.
        QMutexLocker guard(&lock);
        if (auto it = known.constFind(type); it != known.cend()) return *it;
    }
    QSizeF size;
    TPersistentClass cls = ClassOf(control);
    if (cls && cls->Create) {
        // Made without an owner and destroyed at the end of this block; only its size is kept.
        std::unique_ptr<TComponent> fresh(cls->Create(nullptr));
        // The size counts only when the new object has exactly the type asked about. A record that
        // belongs to an ancestor would make an ancestor, whose size may differ.
        if (auto* made = dynamic_cast<TControl*>(fresh.get()); made && typeid(*made) == *type)
            size = QSizeF(made->Width(), made->Height());
    }
    QMutexLocker guard(&lock);
    known.insert(type, size);
    return size;
}

// An enumeration member stored as a C++ enum.
template <class T, class E>
TPropInfo enumeration(const char* name, E T::*member, QStringList names, E def)
{
    // The value travels as an int in both directions, the default included. The setter casts it
    // straight to E, so the caller has to pass a number that belongs to the enum.
    TPropInfo p = prop<T, int>(
        name, pkEnumeration, [member](T& o) { return int(o.*member); }, [member](T& o, int v) { o.*member = E(v); },
        int(def));
    p.Names = std::move(names);
    return p;
}

// A colour: an integer whose named values stream as "cla" identifiers and
// the others as "x" identifiers.
template <class T>
TPropInfo color(const char* name, TAlphaColor T::*member, std::optional<TAlphaColor> def)
{
    // The colour travels as qint64, and the default is wrapped in the same type. Without a default
    // the variant stays invalid, which TBrush and TGradientPoint rely on because they have no
    // fixed default colour.
    TPropInfo p = prop<T, qint64>(
        name, pkInteger, [member](T& o) { return qint64(o.*member); },
        [member](T& o, qint64 v) { o.*member = TAlphaColor(v); }, def ? QVariant::fromValue(qint64(*def)) : QVariant());
    p.TypeName = "TAlphaColor";
    p.IdentToInt = [](QByteArrayView ident, qint64& v) {
        TAlphaColor c = 0;
        // An unknown name returns false and leaves v untouched, so the caller can tell it from a
        // colour whose value is 0.
        if (!IdentToAlphaColor(ident.toByteArray(), c)) return false;
        v = c;
        return true;
    };
    p.IntToIdent = [](qint64 v, QByteArray& ident) {
        // Reports success for every value, because a colour without a name also gets an
        // identifier.
        ident = AlphaColorToIdent(TAlphaColor(v));
        return true;
    };
    return p;
}

// Depends on the template parameter, so the static_assert below fires only when subTypeName is
// used with a type that has no branch. A plain false could stop the build even when no such type
// is used.
template <class>
inline constexpr bool kNoName = false;

// The registered name of a sub-object's type, which the inspector shows
// and finds the type's editor by.
template <class S>
constexpr const char* subTypeName()
{
    // Chosen at compile time. A new kind of sub-object needs a branch here before sub() accepts
    // it, and the text has to match the name its class gets in build().
    if constexpr (std::is_same_v<S, TBrush>) return "TBrush";
    else if constexpr (std::is_same_v<S, TStrokeBrush>) return "TStrokeBrush";
    else if constexpr (std::is_same_v<S, TGradient>) return "TGradient";
    else if constexpr (std::is_same_v<S, TFont>) return "TFont";
    else if constexpr (std::is_same_v<S, TTextSettings>) return "TTextSettings";
    else if constexpr (std::is_same_v<S, TBounds>) return "TBounds";
    else if constexpr (std::is_same_v<S, TPosition>) return "TPosition";
    else if constexpr (std::is_same_v<S, TControlSize>) return "TControlSize";
    else if constexpr (std::is_same_v<S, TBitmap>) return "TBitmap";
    else if constexpr (std::is_same_v<S, TTouchManager>) return "TTouchManager";
    else if constexpr (std::is_same_v<S, TFontColorForState>) return "TFontColorForState";
    else if constexpr (std::is_same_v<S, TFormFactor>) return "TFormFactor";
    else static_assert(kNoName<S>, "a sub-object type needs its registered name here");
}

// A sub-object member.
template <class T, class S>
TPropInfo sub(const char* name, S T::*member)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = subTypeName<S>();
    // Returns the address of the member inside its holder, so the pointer is valid only while the
    // holder lives. There is no Get or Set: a sub-object is changed in place through its own
    // properties.
    p.Object = [member](TPersistent& o) -> TPersistent* { return &(as<T>(o).*member); };
    return p;
}

// An image's pictures by scale, written only when there are any.
TPropInfo multiResBitmap()
{
    TPropInfo p;
    p.Name = "MultiResBitmap";
    p.Kind = pkClass;
    p.TypeName = "TCustomMultiResBitmap";
    // Set up by hand because the type name has no branch in subTypeName, which sub() would need.
    p.Object = [](TPersistent& o) -> TPersistent* { return &as<TImage>(o).MultiResBitmap; };
    p.Stored = [](TPersistent& o) { return as<TImage>(o).MultiResBitmap.Count() > 0; };
    return p;
}

// A style book's items: shown as the book's "Styles", never written (the
// book writes them itself as "StyleItems").
TPropInfo styleItems()
{
    TPropInfo p;
    p.Name = "Styles";
    p.Kind = pkClass;
    p.TypeName = "TStyleCollection";
    // Styles() is a call, not a data member, so sub() cannot describe it. The address is that of
    // the book's own collection, not of a copy.
    p.Object = [](TPersistent& o) -> TPersistent* { return &as<TStyleBook>(o).Styles(); };
    p.Stored = [](TPersistent&) { return false; };
    return p;
}

// An item's style as object text; a stream that does not read (a damaged
// one, or a platform's style this program may not load) shows as empty.
// Setting reads a style in any format, or raises and keeps the old one.
TPropInfo styleResource()
{
    TPropInfo p;
    p.Name = "Resource";
    p.Kind = pkString;
    p.Get = [](TPersistent& o) -> QVariant {
        auto& item = as<TStyleCollectionItem>(o);
        try {
            // The text is made anew at each read from the item's current style; nothing is cached.
            return QString::fromUtf8(TStyleStreaming::SaveToStream(*item.Style(), TStyleFormat::Text));
        } catch (const Exception&) {
            return QString();
        }
    };
    p.Set = [](TPersistent& o, const QVariant& v) {
        as<TStyleCollectionItem>(o).LoadFromStream(v.toString().toUtf8());
    };
    return p;
}

// The form's style book: a reference to a style book component.
TPropInfo styleBookRef()
{
    TPropInfo p;
    p.Name = "StyleBook";
    p.Kind = pkComponent;
    p.TypeName = "TStyleBook";
    // The reference is handed out as a QObject pointer, the form the setter expects back.
    p.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<TCustomForm>(o).StyleBook.data()); };
    // Anything but a style book leaves the form without one.
    p.Set = [](TPersistent& o, const QVariant& v) {
        as<TCustomForm>(o).StyleBook = dynamic_cast<TStyleBook*>(v.value<QObject*>());
    };
    return p;
}

// Used for Align, whose value travels as int(TAlignLayout). This list and the enum have to be
// changed together.
const QStringList kAlignNames{"None",       "Top",       "Left",   "Right",    "Bottom",  "MostTop",    "MostBottom",
                              "MostLeft",   "MostRight", "Client", "Contents", "Center",  "VertCenter", "HorzCenter",
                              "Horizontal", "Vertical",  "Scale",  "Fit",      "FitLeft", "FitRight"};
// Shared by HorzAlign and VertAlign, since both members hold a TTextAlign. Along the vertical axis
// Leading and Trailing are used as well.
const QStringList kTextAlignNames{"Center", "Leading", "Trailing"};

struct Registry {
    // A deque, because emplace_back leaves references to its elements valid. Parent links,
    // zuvObject, the local references in build() and the pointers given to RegisterClass all aim
    // at these elements; a vector would move them as it grew.
    std::deque<TPersistentClassInfo> classes;
    // The record of the tree's root class. build() sets it, and registerAll() starts the class
    // group with it.
    TPersistentClassInfo* zuvObject = nullptr;

    // The parent is passed as a pointer to its record, so it has to be added before its children,
    // and the deque therefore lists ancestors before descendants. With no create function the
    // class cannot be made through its record, as with TShape and TAnimation. The returned
    // reference stays valid while later classes are added.
    TPersistentClassInfo& add(const char* name, TPersistentClassInfo* parent, std::vector<TPropInfo> props,
                              std::function<TComponent*(TComponent*)> create = {})
    {
        TPersistentClassInfo& c = classes.emplace_back();
        c.ClassName = name;
        c.Parent = parent;
        c.Properties = std::move(props);
        c.Create = std::move(create);
        return c;
    }

    template <class T>
    static std::function<TComponent*(TComponent*)> maker()
    {
        // The caller gets a raw pointer and the owner goes to the constructor. With a null owner,
        // as in madeSize, the caller has to delete the object.
        return [](TComponent* owner) -> TComponent* { return new T(owner); };
    }

    // Runs once, from registry(). Several records are adjusted after add(), by position or by
    // name, so reordering a property list means checking the lines that follow it.
    void build()
    {
        // Sub-objects.
        auto& position =
            add("TPosition", nullptr,
                {prop<TPosition, double>(
                     "X", pkFloat, [](TPosition& p) { return p.X(); }, [](TPosition& p, double v) { p.SetX(v); }),
                 prop<TPosition, double>(
                     "Y", pkFloat, [](TPosition& p) { return p.Y(); }, [](TPosition& p, double v) { p.SetY(v); })});
        // Index 0 is X and index 1 is Y, as listed above. Each object is compared with its own
        // Default: where Default.x() is 1, an X of 1 is left out and an X of 0 is written.
        position.Properties[0].Stored = [](TPersistent& o) {
            return as<TPosition>(o).X() != as<TPosition>(o).Default.x();
        };
        position.Properties[1].Stored = [](TPersistent& o) {
            return as<TPosition>(o).Y() != as<TPosition>(o).Default.y();
        };
        auto& size = add("TControlSize", nullptr,
                         {real("Width", &TControlSize::Width, 0.0), real("Height", &TControlSize::Height, 0.0)});
        // A side is written unless it is 0 in a class made with 0 there: a
        // control sized down to nothing keeps that size when read back.
        for (int side = 0; side < 2; ++side) {
            // real() has set 0.0 as the default. It is removed because a 0 sometimes has to be
            // written, and the Stored test below decides that.
            size.Properties[size_t(side)].Default = QVariant();
            // side is captured by value, since the function runs long after the loop has ended.
            size.Properties[size_t(side)].Stored = [side](TPersistent& o) {
                const TControlSize& s = as<TControlSize>(o);
                // A side other than 0 is written at once, without a look at the class. Only a 0
                // needs madeSize: for a class made 50 wide, a width of 0 is written, and for one
                // made 0 wide it is not.
                if ((side == 0 ? s.Width : s.Height) != 0) return true;
                const QSizeF made = s.Owner ? madeSize(*s.Owner) : QSizeF();
                return (side == 0 ? made.width() : made.height()) != 0;
            };
        }
        auto& bounds = add("TBounds", nullptr,
                           {real("Left", &TBounds::Left, 0.0), real("Top", &TBounds::Top, 0.0),
                            real("Right", &TBounds::Right, 0.0), real("Bottom", &TBounds::Bottom, 0.0)});
        // A gradient's points: a collection whose items write their colour
        // and offset, read into the gradient's own collection.
        add("TGradientPoints", nullptr, {});
        auto& gradientPoint =
            add("TGradientPoint", nullptr,
                {color("Color", &TGradientPoint::Color, std::nullopt),
                 field<TGradientPoint, double>("Offset", pkFloat, &TGradientPoint::Offset, QVariant())});
        // The offset uses field() because real() always sets a default; the type name that real()
        // would have given is added here.
        gradientPoint.Properties[1].TypeName = "Single";
        // Built by hand, as subTypeName has no branch for TGradientPoints.
        TPropInfo points;
        points.Name = "Points";
        points.Kind = pkClass;
        points.TypeName = "TGradientPoints";
        points.Object = [](TPersistent& o) -> TPersistent* { return &as<TGradient>(o).Points; };
        auto& gradient =
            add("TGradient", nullptr,
                {enumeration("Style", &TGradient::Style, {"Linear", "Radial"}, TGradientStyle::Linear), points});
        auto& brush = add(
            "TBrush", nullptr,
            {enumeration("Kind", &TBrush::Kind, {"None", "Solid", "Gradient", "Bitmap", "Resource"}, TBrushKind::Solid),
             color("Color", &TBrush::Color, std::nullopt), sub("Gradient", &TBrush::Gradient)});
        // The helper's fixed default of Solid is dropped, since each brush carries its own
        // DefaultKind. A brush whose DefaultKind is None writes its Kind when it is Solid, and
        // leaves it out when it is None.
        brush.Properties[0].Default = QVariant();
        brush.Properties[0].Stored = [](TPersistent& o) { return as<TBrush>(o).Kind != as<TBrush>(o).DefaultKind; };
        brush.Properties[1].Stored = [](TPersistent& o) { return as<TBrush>(o).Color != as<TBrush>(o).DefaultColor; };
        // Replaces the function that sub() made. It returns null for every other kind of brush, so
        // whoever calls Object has to be ready for null.
        brush.Properties[2].Object = [](TPersistent& o) -> TPersistent* {
            // Only a gradient brush writes its gradient.
            return as<TBrush>(o).Kind == TBrushKind::Gradient ? &as<TBrush>(o).Gradient : nullptr;
        };
        // The parent is the TBrush record, so Kind, Color and Gradient come from there with their
        // Stored tests and are not listed again.
        auto& stroke =
            add("TStrokeBrush", &brush,
                {real("Thickness", &TStrokeBrush::Thickness, 1.0),
                 enumeration("Dash", &TStrokeBrush::Dash, {"Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom"},
                             TStrokeDash::Solid),
                 enumeration("Cap", &TStrokeBrush::Cap, {"Flat", "Round"}, TStrokeCap::Flat),
                 enumeration("Join", &TStrokeBrush::Join, {"Miter", "Round", "Bevel"}, TStrokeJoin::Miter)});
        TPropInfo fontStyle =
            field<TFont, qulonglong>("Style", pkSet, &TFont::Style, QVariant::fromValue(qulonglong(0)));
        // A set travels as one qulonglong, and Names gives the texts of its members. The default
        // above is wrapped in the same type, so the two compare as equals.
        fontStyle.Names = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        auto& font = add("TFont", nullptr,
                         {field<TFont, QString>("Family", pkString, &TFont::Family, QStringLiteral("DejaVu Sans")),
                          real("Size", &TFont::Size, 12.0), fontStyle});
        // A state's colour; the null colour (inherited) is not written.
        std::vector<TPropInfo> stateColors;
        // One property for each state, named by NameOf, so a new state needs no change here.
        for (int i = 0; i < TFontColorForState::kCount; ++i) {
            const auto index = TFontColorForState::TIndex(i);
            const QByteArray name = TFontColorForState::NameOf(index).toLatin1();
            // color() serves only as a pattern for the kind, the type name, the default and the
            // identifier functions. Its accessors work on TTextSettings and would throw on a
            // TFontColorForState, so both are replaced below.
            TPropInfo p = color("Color", &TTextSettings::FontColor, TAlphaColor(0));
            p.Name = name;
            // index is captured by value; each property keeps its own state after the loop has
            // moved on.
            p.Get = [index](TPersistent& o) {
                return QVariant::fromValue(qint64(as<TFontColorForState>(o).Color(index)));
            };
            p.Set = [index](TPersistent& o, const QVariant& v) {
                as<TFontColorForState>(o).SetColor(index, TAlphaColor(v.toLongLong()));
            };
            stateColors.push_back(std::move(p));
        }
        auto& colorForState = add("TFontColorForState", nullptr, std::move(stateColors));
        auto& textSettings =
            add("TTextSettings", nullptr,
                {sub("Font", &TTextSettings::Font), color("FontColor", &TTextSettings::FontColor, TAlphaColors::Black),
                 enumeration("HorzAlign", &TTextSettings::HorzAlign, kTextAlignNames, TTextAlign::Leading),
                 enumeration("VertAlign", &TTextSettings::VertAlign, kTextAlignNames, TTextAlign::Center),
                 flag("WordWrap", &TTextSettings::WordWrap, false),
                 enumeration("Trimming", &TTextSettings::Trimming, {"None", "Character", "Word"}, TTextTrimming::None),
                 sub("FontColorForState", &TTextSettings::FontColorForState)});
        auto& bitmap = add("TBitmap", nullptr, {});
        // The gestures themselves stream as the defined property "GestureData".
        TPropInfo gestureManager;
        gestureManager.Name = "GestureManager";
        gestureManager.Kind = pkComponent;
        gestureManager.TypeName = "TCustomGestureManager";
        gestureManager.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(as<TTouchManager>(o).GestureManager.data());
        };
        gestureManager.Set = [](TPersistent& o, const QVariant& v) {
            // A component of another class gives null in the cast, which clears the reference.
            as<TTouchManager>(o).GestureManager = dynamic_cast<TCustomGestureManager*>(v.value<QObject*>());
        };
        auto& touch = add("TTouchManager", nullptr, {gestureManager});
        // Does nothing at run time: it only marks these references as used.
        for (TPersistentClassInfo* c : {&position, &size, &bounds, &gradient, &brush, &stroke, &font, &textSettings,
                                        &bitmap, &touch, &colorForState})
            (void)c;

        // The tree.
        zuvObject = &add("TZuvObject", nullptr, {text("StyleName", &TZuvObject::StyleName)}, maker<TZuvObject>());
        // Collected in a vector first so that Align and TabOrder can be completed before the list
        // is moved into the TControl record. Members declared in TZuvObject name that class as the
        // holder, and the cast accepts a TControl there.
        std::vector<TPropInfo> controlProps{
            prop<TControl, int>(
                "Align", pkEnumeration, [](TControl& c) { return int(c.Align()); },
                [](TControl& c, int v) { c.SetAlign(TAlignLayout(v)); }, 0),
            flag("ClipChildren", &TControl::ClipChildren, false),
            flag("Enabled", &TControl::Enabled, true),
            flag<TZuvObject>("HitTest", &TZuvObject::HitTest, true),
            flag<TZuvObject>("Locked", &TZuvObject::Locked, false),
            sub("Margins", &TControl::Margins),
            real<TZuvObject>("Opacity", &TZuvObject::Opacity, 1.0),
            sub("Padding", &TControl::Padding),
            sub("Position", &TControl::Position),
            prop<TControl, double>(
                "RotationAngle", pkFloat, [](TControl& c) { return c.RotationAngle(); },
                [](TControl& c, double v) { c.SetRotationAngle(v); }, 0.0),
            sub("RotationCenter", &TControl::RotationCenter),
            sub("Scale", &TControl::Scale),
            sub("Size", &TControl::Size),
            sub("Touch", &TControl::Touch),
            prop<TControl, qint64>(
                "TabOrder", pkInteger, [](TControl& c) { return qint64(c.StoredTabOrder()); },
                [](TControl& c, qint64 v) { c.SetStoredTabOrder(int(std::clamp<qint64>(v, -1, INT_MAX))); }),
            flag<TZuvObject>("Visible", &TZuvObject::Visible, true),
            event("OnClick", &TControl::OnClick),
            event("OnDblClick", &TControl::OnDblClick),
            event("OnMouseDown", &TControl::OnMouseDown),
            event("OnMouseUp", &TControl::OnMouseUp),
            event("OnPaint", &TControl::OnPaint),
        };
        // Relies on Align being the first entry of the list above.
        controlProps[0].Names = kAlignNames;
        // Written once the order was set.
        for (TPropInfo& p : controlProps)
            if (p.Name == QByteArrayLiteral("TabOrder"))
                p.Stored = [](TPersistent& o) { return as<TControl>(o).StoredTabOrder() >= 0; };
        // The size is set as a whole, so that alignment sees both values.
        auto& control = add("TControl", zuvObject, std::move(controlProps), maker<TControl>());
        auto& styled = add("TStyledControl", &control, {text("StyleLookup", &TStyledControl::StyleLookup)},
                           maker<TStyledControl>());
        add("TTextControl", &styled,
            {text("Text", &TTextControl::Text), sub("TextSettings", &TTextControl::TextSettings)},
            maker<TTextControl>());
        // Has no factory: only its descendants can be made from their records. They get Fill and
        // Stroke through the parent link.
        auto& shape = add("TShape", &control, {sub("Fill", &TShape::Fill), sub("Stroke", &TShape::Stroke)});
        add("TRectangle", &shape,
            {real("XRadius", &TRectangle::XRadius, 0.0), real("YRadius", &TRectangle::YRadius, 0.0)},
            maker<TRectangle>());
        add("TEllipse", &shape, {}, maker<TEllipse>());
        add("TLine", &shape,
            {enumeration("LineType", &TLine::LineType, {"Diagonal", "Top", "Left", "Bottom", "Right"},
                         TLineType::Diagonal)},
            maker<TLine>());
        add("TText", &control, {text("Text", &TText::Text), sub("TextSettings", &TText::TextSettings)}, maker<TText>());
        add("TImage", &control,
            {enumeration("WrapMode", &TImage::WrapMode, {"Fit", "Stretch", "Original", "Tile", "Center", "Place"},
                         TImageWrapMode::Fit),
             flag("DisableInterpolation", &TImage::DisableInterpolation, false), sub("Bitmap", &TImage::Bitmap),
             multiResBitmap()},
            maker<TImage>());
        add("TLayout", &control, {}, maker<TLayout>());
        add("TTimer", zuvObject,
            {prop<TTimer, bool>(
                 "Enabled", pkBoolean, [](TTimer& t) { return t.Enabled(); },
                 [](TTimer& t, bool v) { t.SetEnabled(v); }, true),
             prop<TTimer, qint64>(
                 "Interval", pkInteger, [](TTimer& t) { return qint64(t.Interval()); },
                 [](TTimer& t, qint64 v) { t.SetInterval(int(std::clamp<qint64>(v, 0, INT_MAX))); },
                 QVariant::fromValue(qint64(1000))),
             event("OnTimer", &TTimer::OnTimer)},
            maker<TTimer>());
        // The common base of the float and the colour animation. It has no factory, and its
        // descendants add only their start and stop values and StartFromCurrent.
        auto& animation =
            add("TAnimation", zuvObject,
                {enumeration("AnimationType", &TAnimation::AnimationType, {"In", "Out", "InOut"}, TAnimationType::In),
                 flag("AutoReverse", &TAnimation::AutoReverse, false), real("Delay", &TAnimation::Delay, 0.0),
                 real("Duration", &TAnimation::Duration, 0.2), flag("Enabled", &TAnimation::Enabled, false),
                 enumeration("Interpolation", &TAnimation::Interpolation,
                             {"Linear", "Quadratic", "Cubic", "Sinusoidal"}, TInterpolationType::Linear),
                 flag("Inverse", &TAnimation::Inverse, false), flag("Loop", &TAnimation::Loop, false),
                 text("PropertyName", &TAnimation::PropertyName), text("Trigger", &TAnimation::Trigger),
                 text("TriggerInverse", &TAnimation::TriggerInverse), event("OnFinish", &TAnimation::OnFinish)});
        add("TFloatAnimation", &animation,
            {real("StartValue", &TFloatAnimation::StartValue, 0.0), real("StopValue", &TFloatAnimation::StopValue, 0.0),
             flag("StartFromCurrent", &TFloatAnimation::StartFromCurrent, false)},
            maker<TFloatAnimation>());
        add("TColorAnimation", &animation,
            {color("StartValue", &TColorAnimation::StartValue, TAlphaColors::Black),
             color("StopValue", &TColorAnimation::StopValue, TAlphaColors::Black),
             flag("StartFromCurrent", &TColorAnimation::StartFromCurrent, false)},
            maker<TColorAnimation>());
        add("TStyleCollection", nullptr, {});
        // The style itself is published through Resource as text, next to the name of the
        // platform.
        add("TStyleCollectionItem", nullptr, {text("Platform", &TStyleCollectionItem::Platform), styleResource()});
        add("TStyleBook", zuvObject, {styleItems(), flag("UseStyleManager", &TStyleBook::UseStyleManager, false)},
            maker<TStyleBook>());
        add("TStyleContainer", &control, {}, maker<TStyleContainer>());
        add("TStyleDescription", zuvObject,
            {text("Author", &TStyleDescription::Author), text("AuthorEMail", &TStyleDescription::AuthorEMail),
             text("AuthorURL", &TStyleDescription::AuthorURL),
             flag("MobilePlatform", &TStyleDescription::MobilePlatform, false),
             text("PlatformTarget", &TStyleDescription::PlatformTarget), text("Title", &TStyleDescription::Title),
             text("Version", &TStyleDescription::Version)},
            maker<TStyleDescription>());

        {
            // Sizes stream as qint64 values; the devices as a set of names.
            auto size = [](const char* name, int TFormFactor::*m) {
                // Values from a stream are clamped before they are narrowed to int: -5 becomes 0
                // and 250000 becomes 100000. Inside this block the name size means this function,
                // not the TControlSize record above.
                return prop<TFormFactor, qint64>(
                    name, pkInteger, [m](TFormFactor& f) { return qint64(f.*m); },
                    [m](TFormFactor& f, qint64 v) { f.*m = int(std::clamp<qint64>(v, 0, 100000)); },
                    QVariant::fromValue(qint64(0)));
            };
            // The set holds one bit for each device kind, so the default 1u << dkDesktop means the
            // desktop alone.
            TPropInfo devices = field<TFormFactor, qulonglong>("Devices", pkSet, &TFormFactor::Devices,
                                                               QVariant::fromValue(qulonglong(1u << dkDesktop)));
            devices.Names = DeviceKindNames();
            add("TFormFactor", nullptr,
                {size("Width", &TFormFactor::Width), size("Height", &TFormFactor::Height), devices});
        }
        // Publishes nothing itself; it only gives TCustomForm a parent between it and TZuvObject.
        auto& common = add("TCommonCustomForm", zuvObject, {});
        // Goes through the form's methods rather than a member, with the limits 0 and 100000
        // applied first. No default is given, and the same holds for the width.
        TPropInfo clientHeight = prop<TCustomForm, qint64>(
            "ClientHeight", pkInteger, [](TCustomForm& f) { return qint64(f.ClientHeight()); },
            [](TCustomForm& f, qint64 v) { f.SetClientHeight(int(std::clamp<qint64>(v, 0, 100000))); });
        TPropInfo clientWidth = prop<TCustomForm, qint64>(
            "ClientWidth", pkInteger, [](TCustomForm& f) { return qint64(f.ClientWidth()); },
            [](TCustomForm& f, qint64 v) { f.SetClientWidth(int(std::clamp<qint64>(v, 0, 100000))); });
        auto& custom =
            add("TCustomForm", &common,
                {field<TCustomForm, int>("Left", pkInteger, &TCustomForm::Left),
                 field<TCustomForm, int>("Top", pkInteger, &TCustomForm::Top), text("Caption", &TCustomForm::Caption),
                 clientHeight, clientWidth, flag("FullScreen", &TCustomForm::FullScreen, false),
                 enumeration("BorderStyle", &TCustomForm::BorderStyle,
                             {"None", "Single", "Sizeable", "ToolWindow", "SizeToolWin"}, TFormBorderStyle::Sizeable),
                 sub("Fill", &TCustomForm::Fill), sub("Padding", &TCustomForm::Padding),
                 sub("FormFactor", &TCustomForm::FormFactor), text("FormFamily", &TCustomForm::FormFamily),
                 field<TCustomForm, int>("DesignerMasterStyle", pkInteger, &TCustomForm::DesignerMasterStyle),
                 text("DesignerDeviceName", &TCustomForm::DesignerDeviceName), styleBookRef(),
                 event("OnCreate", &TCustomForm::OnCreate), event("OnDestroy", &TCustomForm::OnDestroy),
                 event("OnShow", &TCustomForm::OnShow), event("OnClose", &TCustomForm::OnClose),
                 event("OnKeyUp", &TCustomForm::OnKeyUp)});
        // Integers stream as qint64 values.
        for (TPropInfo& p : custom.Properties)
            if (p.Name == "Left" || p.Name == "Top" || p.Name == "DesignerMasterStyle") {
                const QByteArray n = p.Name;
                // Picks the member by name once, while the table is built. The accessors keep only
                // the pointer to member and compare no names later.
                int TCustomForm::*m = n == "Left"  ? &TCustomForm::Left
                                      : n == "Top" ? &TCustomForm::Top
                                                   : &TCustomForm::DesignerMasterStyle;
                // field() made accessors that deal in int. They are replaced so that the variant
                // holds a qint64 like the other integer properties of the form.
                p.Get = [m](TPersistent& o) { return QVariant::fromValue(qint64(as<TCustomForm>(o).*m)); };
                p.Set = [m](TPersistent& o, const QVariant& v) {
                    // Clamping comes before the cast, so 3000000000 becomes 2147483647 instead of
                    // wrapping to a negative number. Left and Top may be negative, hence the lower
                    // limit INT_MIN.
                    as<TCustomForm>(o).*m = int(std::clamp<qint64>(v.toLongLong(), INT_MIN, INT_MAX));
                };
            }
        // TForm and TForm3D publish the same properties, those of TCustomForm, and differ only in
        // what their factories make.
        add("TForm", &custom, {}, maker<TForm>());
        add("TForm3D", &custom, {}, maker<TForm3D>());
        // Its parent is TControl, not a form class, so it has the properties of a control and none
        // of a form.
        add("TFrame", &control, {}, maker<TFrame>());
        // Has no parent record and so lies outside the TZuvObject tree; registerAll() brings it
        // into the group separately.
        add("TDataModule", nullptr,
            {field<TDataModule, int>("Height", pkInteger, &TDataModule::Height),
             field<TDataModule, int>("Width", pkInteger, &TDataModule::Width),
             event("OnCreate", &TDataModule::OnCreate), event("OnDestroy", &TDataModule::OnDestroy)},
            maker<TDataModule>());
        // classes.back() is the TDataModule record only while this loop directly follows its
        // add(). A class added in between would be searched instead.
        for (TPropInfo& p : classes.back().Properties)
            if (p.Name == "Height" || p.Name == "Width") {
                int TDataModule::*m = p.Name == "Height" ? &TDataModule::Height : &TDataModule::Width;
                p.Get = [m](TPersistent& o) { return QVariant::fromValue(qint64(as<TDataModule>(o).*m)); };
                p.Set = [m](TPersistent& o, const QVariant& v) {
                    // Unlike Left and Top of a form, these are sizes, so the lower limit is 0.
                    as<TDataModule>(o).*m = int(std::clamp<qint64>(v.toLongLong(), 0, 100000));
                };
            }
    }

    // Joins the C++ type T to the record of that name. A name that build() did not add registers
    // nothing and raises no error, so a new class needs both its add() there and its line in
    // registerAll(), spelled alike.
    template <class T>
    void reg(const char* name)
    {
        for (const TPersistentClassInfo& c : classes)
            if (c.ClassName == name) {
                RegisterClass<T>(&c);
                return;
            }
    }

    // Runs on the first registration, and again if all users have left and a new one comes. It
    // reads the finished table and changes none of the records.
    void registerAll()
    {
        // The group has to exist before other classes can be placed in it and before any class is
        // registered, so this comes first.
        StartClassGroup(zuvObject);
        // Classes outside the TZuvObject tree join its group too, so that
        // their names (TFont, TBitmap, TDataModule, ...) stay apart from Loom's.
        for (const TPersistentClassInfo& c : classes)
            if (!c.InheritsFrom(zuvObject)) GroupDescendentsWith(&c, zuvObject);
        // From here each record that build() made is registered under its C++ type. T and the name
        // have to belong together, as only the name is used to find the record.
        reg<TPosition>("TPosition");
        reg<TControlSize>("TControlSize");
        reg<TBounds>("TBounds");
        reg<TGradient>("TGradient");
        reg<TGradientPoints>("TGradientPoints");
        reg<TGradientPoint>("TGradientPoint");
        reg<TBrush>("TBrush");
        reg<TStrokeBrush>("TStrokeBrush");
        reg<TFont>("TFont");
        reg<TTextSettings>("TTextSettings");
        reg<TBitmap>("TBitmap");
        reg<TTouchManager>("TTouchManager");
        reg<TFontColorForState>("TFontColorForState");
        reg<TFormFactor>("TFormFactor");
        reg<TZuvObject>("TZuvObject");
        reg<TControl>("TControl");
        reg<TStyledControl>("TStyledControl");
        reg<TTextControl>("TTextControl");
        reg<TShape>("TShape");
        reg<TRectangle>("TRectangle");
        reg<TEllipse>("TEllipse");
        reg<TLine>("TLine");
        reg<TText>("TText");
        reg<TImage>("TImage");
        reg<TLayout>("TLayout");
        reg<TTimer>("TTimer");
        reg<TAnimation>("TAnimation");
        reg<TFloatAnimation>("TFloatAnimation");
        reg<TColorAnimation>("TColorAnimation");
        reg<TStyleBook>("TStyleBook");
        reg<TStyleCollection>("TStyleCollection");
        reg<TStyleCollectionItem>("TStyleCollectionItem");
        reg<TStyleContainer>("TStyleContainer");
        reg<TStyleDescription>("TStyleDescription");
        reg<TCommonCustomForm>("TCommonCustomForm");
        reg<TCustomForm>("TCustomForm");
        reg<TForm>("TForm");
        reg<TForm3D>("TForm3D");
        reg<TFrame>("TFrame");
        reg<TDataModule>("TDataModule");
    }
};

// The static is initialised once even when several threads arrive together, as C++ guarantees for
// local statics. The first caller of any function that needs the table builds it, whether or not
// the classes are registered.
Registry& registry()
{
    static Registry* r = [] {
        auto* x = new Registry; // never freed: the class registry points at it
        x->build();
        return x;
    }();
    return *r;
}

} // namespace

namespace {
// Held through the whole of registering and unregistering, so a second thread returns only when
// the work is complete. std::mutex is not recursive: nothing called under it may call either
// function again.
std::mutex gRegistrationLock;
// The number of calls to RegisterZuvClasses not yet matched by a call to UnregisterZuvClasses.
int gRegistrations = 0;
} // namespace

void RegisterZuvClasses()
{
    std::lock_guard guard(gRegistrationLock);
    // Only the step from 0 to 1 registers. After two calls here and one to UnregisterZuvClasses
    // the count is 1 and the classes remain.
    if (gRegistrations++ == 0) {
        // The classes of this table go first, the catalog and the list view classes after them;
        // UnregisterZuvClasses takes them away in the opposite order.
        registry().registerAll();
        RegisterCatalogClasses();
        RegisterListViewClasses();
    }
}

void UnregisterZuvClasses()
{
    std::lock_guard guard(gRegistrationLock);
    // A call without a matching registration ends at the first test, so the count cannot fall
    // below 0. Otherwise the count drops by one, and only the last user goes on to unregister.
    if (gRegistrations == 0 || --gRegistrations > 0) return;
    // The list view and catalog classes leave before the records of this table. Those records are
    // only unregistered, not destroyed, so they can be found or registered again later.
    UnregisterListViewClasses();
    UnregisterCatalogClasses();
    // The group's class last: unregistering it ends the group.
    for (auto it = registry().classes.rbegin(); it != registry().classes.rend(); ++it) UnRegisterClass(&*it);
}

// Works without a prior registration, since it builds the table if needed. The pointer stays valid
// until the program ends.
TPersistentClass ZuvObjectClass() { return registry().zuvObject; }

// Ignores case, so tcontrol finds TControl. This table wins over the catalog, and the catalog over
// the list view classes, whose answer is returned as it is when nothing matched before.
TPersistentClass FindZuvClass(const QString& className)
{
    for (const TPersistentClassInfo& c : registry().classes)
        if (QString::fromUtf8(c.ClassName).compare(className, Qt::CaseInsensitive) == 0) return &c;
    if (TPersistentClass c = FindCatalogClass(className)) return c;
    return FindListViewClass(className);
}

// Makes the group of TZuvObject the active one for the lifetime of this object and remembers the
// group that was active before, which ActivateClassGroup returns.
TZuvClassGroupScope::TZuvClassGroupScope() : previous_(ActivateClassGroup(ZuvObjectClass())) {}

// Puts the remembered group back, also when an exception leaves the scope. Nested scopes have to
// end in the reverse order of their creation, or an outdated group would become active again.
TZuvClassGroupScope::~TZuvClassGroupScope() { ActivateClassGroup(previous_); }

} // namespace Zuv
