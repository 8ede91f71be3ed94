// The list view's appearances in the class registry and the library's own
// appearances: their objects, published properties and registry entries.
#include "zuv/ListView.h"
#include "zuv/Registration.h"

#include <deque>

namespace Zuv {

namespace {

// One object of a preset appearance: kind 0 text, 1 image, 2 accessory,
// 3 text button, 4 glyph button; its size and place.
struct PresetObject {
    // Handed to addPublished as the object's published name. The class records later read each
    // object's Name to create one property per object, so names within one preset must be
    // distinct.
    const char* property;
    int kind;
    // Both offsets are signed. In the presets below, leading objects have a positive x and
    // trailing ones a negative x, so each is shifted inward from the edge it is aligned to.
    double width, height, x, y;
    TListItemAlign align, vertAlign;
    // Read only for kinds 0 and 3; the rows of the other kinds pass an empty string that is
    // ignored.
    const char* text;
};

// Short aliases that keep a preset row readable. The same three values fill both the align and the
// vertAlign column, in that order.
constexpr auto L = TListItemAlign::Leading;
constexpr auto C = TListItemAlign::Center;
constexpr auto T = TListItemAlign::Trailing;

// Common base of the presets. Each preset's constructor passes its table to build, and the base is
// also recorded as a class of its own between TItemAppearanceObjects and the presets.
class TPresetAppearanceObjects : public TItemAppearanceObjects {
protected:
    // Turns each row into one owned object: the kind selects the class, then the fields shared by
    // every kind are copied, then the holder takes the object over.
    void build(std::initializer_list<PresetObject> objects)
    {
        for (const PresetObject& p : objects) {
            std::unique_ptr<TObjectAppearance> o;
            switch (p.kind) {
            case 0: {
                // Text is not reached through the base pointer o, so the object is made under its
                // own type, given its text, and only then moved into o.
                auto t = std::make_unique<TTextObjectAppearance>();
                t->Text = QString::fromLatin1(p.text);
                o = std::move(t);
                break;
            }
            case 1: o = std::make_unique<TImageObjectAppearance>(); break;
            case 2: o = std::make_unique<TAccessoryObjectAppearance>(); break;
            case 3: {
                auto b = std::make_unique<TTextButtonObjectAppearance>();
                b->Text = QString::fromLatin1(p.text);
                o = std::move(b);
                break;
            }
            // Takes kind 4 and any other value outside 0 to 3, so o is non-null when the shared
            // fields are set below.
            default: o = std::make_unique<TGlyphButtonObjectAppearance>(); break;
            }
            o->Width = p.width;
            o->Height = p.height;
            o->PlaceOffset.SetPoint({p.x, p.y});
            o->Align = p.align;
            o->VertAlign = p.vertAlign;
            // Ownership passes to the holder here, so every field has to be filled in before this
            // call and o must not be used after it.
            addPublished(p.property, std::move(o));
        }
    }
};

// The rows are variadic because the preprocessor splits arguments at commas even inside braces;
// __VA_ARGS__ joins them again into the initializer list that build expects.
#define ZUV_PRESET(Name, ...)                                                                                          \
    class Name : public TPresetAppearanceObjects {                                                                     \
    public:                                                                                                            \
        Name() { build({__VA_ARGS__}); }                                                                               \
    };
// The x values leave room for what stands before the text. With an image at 4 that is 40 wide, the
// image ends at 44 and the text starts at 52. With a check button as well, the button covers 4 to
// 34, the image moves to 40 and ends at 80, and the text starts at 88. Changing one width or
// offset means adjusting the objects after it.
ZUV_PRESET(TListItemAppearance, {"Text", 0, 0, 0, 8, 0, L, C, ""}, {"Accessory", 2, 16, 0, -4, 0, T, C, ""})
ZUV_PRESET(TListItemDeleteAppearance, {"Text", 0, 0, 0, 8, 0, L, C, ""}, {"Accessory", 2, 16, 0, -4, 0, T, C, ""},
           {"TextButton", 3, 64, 30, -24, 0, T, C, "Delete"})
ZUV_PRESET(TListItemShowCheckAppearance, {"Text", 0, 0, 0, 40, 0, L, C, ""}, {"Accessory", 2, 16, 0, -4, 0, T, C, ""},
           {"GlyphButton", 4, 30, 30, 4, 0, L, C, ""})
ZUV_PRESET(TImageListItemAppearance, {"Text", 0, 0, 0, 52, 0, L, C, ""}, {"Image", 1, 40, 40, 4, 0, L, C, ""},
           {"Accessory", 2, 16, 0, -4, 0, T, C, ""})
ZUV_PRESET(TImageListItemDeleteAppearance, {"Text", 0, 0, 0, 52, 0, L, C, ""}, {"Image", 1, 40, 40, 4, 0, L, C, ""},
           {"Accessory", 2, 16, 0, -4, 0, T, C, ""}, {"TextButton", 3, 64, 30, -24, 0, T, C, "Delete"})
ZUV_PRESET(TImageListItemBottomDetailAppearance, {"Text", 0, 0, 20, 52, 2, L, L, ""},
           {"Detail", 0, 0, 18, 52, -2, L, T, ""}, {"Image", 1, 40, 40, 4, 0, L, C, ""},
           {"Accessory", 2, 16, 0, -4, 0, T, C, ""})
ZUV_PRESET(TImageListItemBottomDetailShowCheckAppearance, {"Text", 0, 0, 20, 88, 2, L, L, ""},
           {"Detail", 0, 0, 18, 88, -2, L, T, ""}, {"Image", 1, 40, 40, 40, 0, L, C, ""},
           {"Accessory", 2, 16, 0, -4, 0, T, C, ""}, {"GlyphButton", 4, 30, 30, 4, 0, L, C, ""})
ZUV_PRESET(TListHeaderObjects, {"Text", 0, 0, 0, 8, 0, L, C, ""})
#undef ZUV_PRESET

template <class Holder>
TRegisteredAppearance preset(const char* name, const char* className, int kinds)
{
    // Describes one preset for the appearance registry. className is passed apart from Holder, so
    // the caller must keep the two naming the same type. kinds is a set of rak flags that may be
    // combined, as the list header does for header and footer. The factory makes a new holder on
    // each call.
    return {QString::fromLatin1(name), QString::fromLatin1(className), kinds,
            QStringLiteral("ZUV.ListView.Appearances"),
            [] { return std::unique_ptr<TItemAppearanceObjects>(std::make_unique<Holder>()); }};
}

// Casts to a reference, so an object of the wrong type raises std::bad_cast instead of yielding a
// null pointer. The property accessors below rely on this and do not check the type themselves.
template <class T>
T& as(TPersistent& o)
{
    return dynamic_cast<T&>(o);
}

// Wraps a typed getter and setter in the QVariant form that TPropInfo uses. Stored and Default
// stay unset, so a caller that needs either fills it in on the returned value.
TPropInfo stringProp(const char* name, std::function<QString(TPersistent&)> get,
                     std::function<void(TPersistent&, const QString&)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Get = [get](TPersistent& o) { return QVariant(get(o)); };
    // toString converts what it can, so a number arrives as its digits and an invalid variant as
    // an empty string.
    p.Set = [set](TPersistent& o, const QVariant& v) { set(o, v.toString()); };
    return p;
}

// Publishes a nested object by pointer, with neither Get nor Set. The object stays owned by its
// holder, and the callback may return null when there is nothing to show, as the preset lookup
// below does.
TPropInfo subProp(const char* name, std::function<TPersistent*(TPersistent&)> object, const char* typeName = nullptr)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.Object = std::move(object);
    if (typeName) p.TypeName = typeName;
    return p;
}

// Indexed by the integer value of TListItemAlign, so the order here must follow the enum. The
// alignment setters clamp to 0 to 2, which keeps every value they store within these three names.
const QStringList kAlignNames{"Leading", "Center", "Trailing"};

// An object's own property, written when it differs from what the object
// was made with.
template <class V>
TPropInfo objectProp(const char* name, TPropKind kind, std::function<V(TObjectAppearance&)> get,
                     std::function<void(TObjectAppearance&, V)> set)
{
    // V has to be named by the caller, since it cannot be deduced from a lambda passed as
    // std::function. It fixes the type that the variant is converted to and from.
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [get](TPersistent& o) { return QVariant::fromValue(get(as<TObjectAppearance>(o))); };
    p.Set = [set](TPersistent& o, const QVariant& v) {
        set(as<TObjectAppearance>(o), v.value<V>());
        // Runs after the new value is in place, so whoever reacts to Changed reads the new state.
        // An object outside any holder has a null Holder and is just updated.
        if (TItemAppearanceObjects* h = as<TObjectAppearance>(o).Holder) h->Changed();
    };
    // The name is copied into the lambda, so Stored does not depend on how long the caller's
    // pointer lives.
    const QByteArray n(name);
    p.Stored = [n](TPersistent& o) { return as<TObjectAppearance>(o).DiffersFromDefault(n.constData()); };
    return p;
}

// Holds the class records and the ids of registered appearances. The constructor fills classes and
// types once; appearanceIds changes with RegisterDefaults and UnregisterDefaults.
struct Records {
    // Must remain a deque or another container with stable addresses. Parent links, the references
    // returned by add and the pointers given to RegisterClass all point at elements, and growing a
    // vector would invalidate them.
    std::deque<TPersistentClassInfo> classes;
    // Runs parallel to classes: types[i] is the C++ type of classes[i]. add is the one place that
    // extends either, and it extends both.
    std::vector<const std::type_info*> types;
    // Empty means that the default appearances are not registered; RegisterDefaults tests exactly
    // this.
    std::vector<int> appearanceIds;

    // Appends a record and returns a reference that later calls can use as a parent. Because a
    // parent has to exist before its address can be passed, parents precede their descendants in
    // classes, and unregistration depends on that order.
    TPersistentClassInfo& add(const char* name, TPersistentClass parent, const std::type_info& type,
                              std::vector<TPropInfo> props = {})
    {
        TPersistentClassInfo& c = classes.emplace_back();
        c.ClassName = name;
        c.Parent = parent;
        c.Properties = std::move(props);
        types.push_back(&type);
        return c;
    }

    TPersistentClassInfo* find(const char* name)
    {
        for (TPersistentClassInfo& c : classes)
            if (c.ClassName == name) return &c;
        return nullptr;
    }

    // Builds the records from the base classes down: first the object appearances, then the
    // holders and presets, then the dynamic appearance, and last the two objects through which a
    // list view publishes its settings.
    Records()
    {
        // The setter clamps before casting back to the enum, so 7 becomes 2 (Trailing) and -1
        // becomes 0 (Leading) instead of a value without a name.
        TPropInfo align = objectProp<int>(
            "Align", pkEnumeration, [](TObjectAppearance& o) { return int(o.Align); },
            [](TObjectAppearance& o, int v) { o.Align = TListItemAlign(std::clamp(v, 0, 2)); });
        align.Names = kAlignNames;
        TPropInfo vertAlign = objectProp<int>(
            "VertAlign", pkEnumeration, [](TObjectAppearance& o) { return int(o.VertAlign); },
            [](TObjectAppearance& o, int v) { o.VertAlign = TListItemAlign(std::clamp(v, 0, 2)); });
        vertAlign.Names = kAlignNames;
        // Returns the address of a member, so the pointer is valid only as long as the object
        // appearance itself.
        TPropInfo offset = subProp(
            "PlaceOffset", [](TPersistent& o) -> TPersistent* { return &as<TObjectAppearance>(o).PlaceOffset; });
        offset.Stored = [](TPersistent& o) { return as<TObjectAppearance>(o).DiffersFromDefault("PlaceOffset"); };
        // The offset's coordinates, each against the object's own.
        auto coordinate = [](const char* name, bool x) {
            // One builder serves both coordinates; x is captured by value and selects X or Y in
            // each callback. The names compared in Stored are dotted, "PlaceOffset.X" and
            // "PlaceOffset.Y", to set them apart from the check on the whole offset.
            TPropInfo p;
            p.Name = name;
            p.Kind = pkFloat;
            p.Get = [x](TPersistent& o) { return QVariant(x ? as<TPlaceOffset>(o).X() : as<TPlaceOffset>(o).Y()); };
            p.Set = [x](TPersistent& o, const QVariant& v) {
                TPlaceOffset& offset = as<TPlaceOffset>(o);
                if (x) offset.SetX(v.toDouble());
                else offset.SetY(v.toDouble());
                // The offset reaches its holder through two links, the owning object and that
                // object's holder. Either may be null, and then the coordinate changes without a
                // notification.
                if (offset.Owner && offset.Owner->Holder) offset.Owner->Holder->Changed();
            };
            p.Stored = [x](TPersistent& o) {
                TPlaceOffset& offset = as<TPlaceOffset>(o);
                // An offset without an owner has no default to be compared with, so its
                // coordinates count as stored.
                return !offset.Owner || offset.Owner->DiffersFromDefault(x ? "PlaceOffset.X" : "PlaceOffset.Y");
            };
            return p;
        };
        add("TPlaceOffset", nullptr, typeid(TPlaceOffset), {coordinate("X", true), coordinate("Y", false)});
        // Properties shared by every object appearance, kept in alphabetical order. The size
        // setters raise negative input to zero: a Width of -5 is stored as 0. With 0.0 as the
        // first argument of std::max, a NaN becomes 0 as well.
        auto& object = add("TObjectAppearance", nullptr, typeid(TObjectAppearance),
                           {align,
                            objectProp<QString>(
                                "DataMember", pkString, [](TObjectAppearance& o) { return o.DataMember; },
                                [](TObjectAppearance& o, QString v) { o.DataMember = v; }),
                            objectProp<double>(
                                "Height", pkFloat, [](TObjectAppearance& o) { return o.Height; },
                                [](TObjectAppearance& o, double v) { o.Height = std::max(0.0, v); }),
                            offset, vertAlign,
                            objectProp<bool>(
                                "Visible", pkBoolean, [](TObjectAppearance& o) { return o.Visible; },
                                [](TObjectAppearance& o, bool v) { o.Visible = v; }),
                            objectProp<double>(
                                "Width", pkFloat, [](TObjectAppearance& o) { return o.Width; },
                                [](TObjectAppearance& o, double v) { o.Width = std::max(0.0, v); })});
        // Adds no properties of its own; it is the common parent under which the text, image,
        // accessory and button branches are recorded.
        auto& common = add("TCommonObjectAppearance", &object, typeid(TCommonObjectAppearance));
        // Text belongs to a derived class, so it is built with stringProp and its own cast, and
        // the comparison with the default that objectProp would supply is attached by hand.
        TPropInfo text = stringProp(
            "Text", [](TPersistent& o) { return as<TCustomTextObjectAppearance>(o).Text; },
            [](TPersistent& o, const QString& v) { as<TCustomTextObjectAppearance>(o).Text = v; });
        text.Stored = [](TPersistent& o) { return as<TObjectAppearance>(o).DiffersFromDefault("Text"); };
        auto& customText = add("TCustomTextObjectAppearance", &common, typeid(TCustomTextObjectAppearance), {text});
        add("TTextObjectAppearance", &customText, typeid(TTextObjectAppearance));
        auto& customImage = add("TCustomImageObjectAppearance", &common, typeid(TCustomImageObjectAppearance));
        add("TImageObjectAppearance", &customImage, typeid(TImageObjectAppearance));
        add("TAccessoryObjectAppearance", &common, typeid(TAccessoryObjectAppearance));
        // The text button is recorded beside the text object, not under it, so its Text needs
        // separate accessors that cast to the button class.
        TPropInfo buttonText = stringProp(
            "Text", [](TPersistent& o) { return as<TCustomTextButtonObjectAppearance>(o).Text; },
            [](TPersistent& o, const QString& v) { as<TCustomTextButtonObjectAppearance>(o).Text = v; });
        buttonText.Stored = [](TPersistent& o) { return as<TObjectAppearance>(o).DiffersFromDefault("Text"); };
        auto& customButton =
            add("TCustomTextButtonObjectAppearance", &common, typeid(TCustomTextButtonObjectAppearance), {buttonText});
        add("TTextButtonObjectAppearance", &customButton, typeid(TTextButtonObjectAppearance));
        auto& customGlyph =
            add("TCustomGlyphButtonObjectAppearance", &common, typeid(TCustomGlyphButtonObjectAppearance));
        add("TGlyphButtonObjectAppearance", &customGlyph, typeid(TGlyphButtonObjectAppearance));

        // Holders: a preset's published objects by property.
        auto& holder = add("TItemAppearanceObjects", nullptr, typeid(TItemAppearanceObjects));
        auto& presetBase = add("TPresetAppearanceObjects", &holder, typeid(TPresetAppearanceObjects));
        // Derives a preset's properties from a sample instance, so the preset table stays the only
        // place that lists its objects. The sample is a temporary that ends with the call; nothing
        // taken from it may be kept by pointer.
        auto presetClass = [&](const char* name, const std::type_info& type, TItemAppearanceObjects&& sample) {
            std::vector<TPropInfo> props;
            for (TObjectAppearance* o : sample.Objects()) {
                const QString property = o->Name;
                // Captures the name by value and searches the holder it is given, so the same
                // property works for every instance of the preset. For "Accessory" on a
                // TListItemAppearance it returns that instance's accessory object, or null when no
                // object has the name.
                props.push_back(subProp(property.toLatin1().constData(), [property](TPersistent& h) -> TPersistent* {
                    for (TObjectAppearance* x : as<TItemAppearanceObjects>(h).Objects())
                        if (x->Name == property) return x;
                    return nullptr;
                }));
            }
            add(name, &presetBase, type, std::move(props));
        };
// Takes the recorded name, the type and the sample from a single token, so they cannot drift
// apart. A new preset needs an entry in three places: its ZUV_PRESET table, this list and
// RegisterDefaults.
#define ZUV_PRESET_CLASS(Name) presetClass(#Name, typeid(Name), Name());
        ZUV_PRESET_CLASS(TListItemAppearance)
        ZUV_PRESET_CLASS(TListItemDeleteAppearance)
        ZUV_PRESET_CLASS(TListItemShowCheckAppearance)
        ZUV_PRESET_CLASS(TImageListItemAppearance)
        ZUV_PRESET_CLASS(TImageListItemDeleteAppearance)
        ZUV_PRESET_CLASS(TImageListItemBottomDetailAppearance)
        ZUV_PRESET_CLASS(TImageListItemBottomDetailShowCheckAppearance)
        ZUV_PRESET_CLASS(TListHeaderObjects)
#undef ZUV_PRESET_CLASS
        add("TDynamicAppearance", &holder, typeid(TDynamicAppearance),
            {subProp(
                "ObjectsCollection",
                [](TPersistent& o) -> TPersistent* { return &as<TDynamicAppearance>(o).ObjectsCollection; },
                "TAppearanceObjectItemCollection")});
        add("TAppearanceObjectItemCollection", nullptr, typeid(TAppearanceObjectItemCollection));
        // Describes one entry of a dynamic appearance: its object's name, its object's class name,
        // and the object itself, which is asked for on each access instead of being remembered.
        add("TAppearanceObjectItem", nullptr, typeid(TAppearanceObjectItem),
            {stringProp(
                 "AppearanceObjectName",
                 [](TPersistent& o) { return as<TAppearanceObjectItem>(o).AppearanceObjectName(); },
                 [](TPersistent& o, const QString& v) { as<TAppearanceObjectItem>(o).SetAppearanceObjectName(v); }),
             stringProp(
                 "AppearanceClassName",
                 [](TPersistent& o) { return as<TAppearanceObjectItem>(o).AppearanceClassName(); },
                 [](TPersistent& o, const QString& v) { as<TAppearanceObjectItem>(o).SetAppearanceClassName(v); }),
             subProp("Appearance",
                     [](TPersistent& o) -> TPersistent* { return as<TAppearanceObjectItem>(o).Appearance(); })});
        add("TItemAppearanceProperties", nullptr, typeid(TItemAppearanceProperties));

        // What a list view publishes.
        std::vector<TPropInfo> names;
        // names goes to TPublishedAppearance and objects to TPublishedObjects. Both are filled in
        // the same loop because they cover the same four kinds.
        std::vector<TPropInfo> objects;
        // The index into these arrays is also cast to TItemAppearanceProperties::TKind, so their
        // order must match the enum: item, item edit, header, footer, counted from 0.
        static const char* const kNames[4] = {"ItemAppearance", "ItemEditAppearance", "HeaderAppearance",
                                              "FooterAppearance"};
        static const char* const kObjects[4] = {"ItemObjects", "ItemEditObjects", "HeaderObjects", "FooterObjects"};
        static const char* const kHeights[4] = {"ItemHeight", "ItemEditHeight", "HeaderHeight", "FooterHeight"};
        for (int k = 0; k < 4; ++k) {
            auto kind = TItemAppearanceProperties::TKind(k);
            // Each accessor goes from the published object to its owner and from there to the
            // appearance of the captured kind. The published object is thus only a view, and the
            // values live in TItemAppearanceProperties.
            names.push_back(stringProp(
                kNames[k],
                [kind](TPersistent& o) { return as<TPublishedAppearance>(o).Owner()->Appearance(kind)->Name(); },
                [kind](TPersistent& o, const QString& v) {
                    as<TPublishedAppearance>(o).Owner()->Appearance(kind)->SetName(v);
                }));
            objects.push_back(subProp(
                kObjects[k],
                [kind](TPersistent& o) -> TPersistent* {
                    return as<TPublishedObjects>(o).Owner()->Appearance(kind)->Objects();
                },
                "TItemAppearanceObjects"));
        }
        // A second loop, so that the heights come after all four names in the property list
        // instead of alternating with them.
        for (int k = 0; k < 4; ++k) {
            auto kind = TItemAppearanceProperties::TKind(k);
            TPropInfo h;
            h.Name = kHeights[k];
            h.Kind = pkInteger;
            h.Get = [kind](TPersistent& o) {
                return QVariant::fromValue(qint64(as<TPublishedAppearance>(o).Owner()->Appearance(kind)->Height()));
            };
            h.Set = [kind](TPersistent& o, const QVariant& v) {
                // The clamp is done in 64 bits before narrowing to int, so 5000000000 becomes
                // 10000 instead of wrapping, and -3 becomes 0.
                as<TPublishedAppearance>(o).Owner()->Appearance(kind)->SetHeight(
                    int(std::clamp<qint64>(v.toLongLong(), 0, 10000)));
            };
            // The appearance itself decides whether its height is written; no fixed default is
            // recorded here.
            h.Stored = [kind](TPersistent& o) {
                return as<TPublishedAppearance>(o).Owner()->Appearance(kind)->HeightStored();
            };
            names.push_back(h);
        }
        add("TPublishedAppearance", nullptr, typeid(TPublishedAppearance), std::move(names));
        add("TPublishedObjects", nullptr, typeid(TPublishedObjects), std::move(objects));
    }
};

// Builds the records on the first call and returns the same object afterwards, which keeps the
// class addresses handed to the registry valid. The constructor copies kAlignNames, so the first
// call must come after this file's static objects are initialized.
Records& records()
{
    static Records* r = new Records; // never freed, as the library's other records
    return *r;
}

} // namespace

// Builds a new list on each call: the four appearance class names, the two published sub-objects
// and EditMode. Every accessor casts to TCustomListView, so the properties can be used only on
// objects of that type.
std::vector<TPropInfo> ListViewPublishedProperties()
{
    std::vector<TPropInfo> props;
    static const char* const kClassNames[4] = {"ItemAppearanceClassName", "ItemEditAppearanceClassName",
                                               "HeaderAppearanceClassName", "FooterAppearanceClassName"};
    // Indexed by kind like kClassNames. These are class names such as TListItemAppearance, not the
    // shorter registry names such as ListItem, because the property they belong to holds a class
    // name.
    static const char* const kDefaults[4] = {"TListItemAppearance", "TListItemDeleteAppearance", "TListHeaderObjects",
                                             "TListHeaderObjects"};
    for (int k = 0; k < 4; ++k) {
        auto kind = TItemAppearanceProperties::TKind(k);
        TPropInfo p = stringProp(
            kClassNames[k],
            [kind](TPersistent& o) { return as<TCustomListView>(o).Appearance(kind)->AppearanceClassName(); },
            [kind](TPersistent& o, const QString& v) {
                as<TCustomListView>(o).Appearance(kind)->SetAppearanceClassName(v);
            });
        p.Default = QString::fromLatin1(kDefaults[k]);
        props.push_back(p);
    }
    // Both sub-objects are members of the list view, so the pointers they yield must not outlive
    // it or be deleted by the receiver.
    props.push_back(subProp(
        "ItemAppearance", [](TPersistent& o) -> TPersistent* { return &as<TCustomListView>(o).ItemAppearance; },
        "TPublishedAppearance"));
    props.push_back(subProp(
        "ItemAppearanceObjects",
        [](TPersistent& o) -> TPersistent* { return &as<TCustomListView>(o).ItemAppearanceObjects; },
        "TPublishedObjects"));
    TPropInfo editMode;
    editMode.Name = "EditMode";
    editMode.Kind = pkBoolean;
    editMode.Get = [](TPersistent& o) { return QVariant(as<TCustomListView>(o).EditMode()); };
    editMode.Set = [](TPersistent& o, const QVariant& v) { as<TCustomListView>(o).SetEditMode(v.toBool()); };
    editMode.Default = false;
    props.push_back(editMode);
    return props;
}

void TAppearancesRegistry::RegisterDefaults()
{
    Records& r = records();
    // A repeated call does nothing while the ids of an earlier one are held, so no appearance is
    // registered twice. UnregisterDefaults clears the ids and thereby allows registration again.
    if (!r.appearanceIds.empty()) return;
    // Elements of an initializer list are const and cannot be moved from, so the loop takes each
    // by value and moves that copy into the registry.
    for (TRegisteredAppearance a :
         {preset<TListItemAppearance>("ListItem", "TListItemAppearance", rakItem),
          preset<TListItemDeleteAppearance>("ListItemDelete", "TListItemDeleteAppearance", rakItemEdit),
          preset<TListItemShowCheckAppearance>("ListItemShowCheck", "TListItemShowCheckAppearance", rakItemEdit),
          preset<TImageListItemAppearance>("ImageListItem", "TImageListItemAppearance", rakItem),
          preset<TImageListItemDeleteAppearance>("ImageListItemDelete", "TImageListItemDeleteAppearance", rakItemEdit),
          preset<TImageListItemBottomDetailAppearance>("ImageListItemBottomDetail",
                                                       "TImageListItemBottomDetailAppearance", rakItem),
          preset<TImageListItemBottomDetailShowCheckAppearance>(
              "ImageListItemBottomDetailShowCheck", "TImageListItemBottomDetailShowCheckAppearance", rakItemEdit),
          preset<TListHeaderObjects>("ListHeader", "TListHeaderObjects", rakHeader | rakFooter)})
        r.appearanceIds.push_back(RegisterAppearance(std::move(a)));
    // Written out instead of using preset, because that helper fixes the unit name to
    // ZUV.ListView.Appearances and this entry has a different one. It is offered for all four
    // kinds.
    r.appearanceIds.push_back(RegisterAppearance(
        {QStringLiteral("DynamicAppearance"), QStringLiteral("TDynamicAppearance"),
         rakItem | rakItemEdit | rakHeader | rakFooter, QStringLiteral("ZUV.ListView.DynamicAppearance"),
         [] { return std::unique_ptr<TItemAppearanceObjects>(std::make_unique<TDynamicAppearance>()); }}));
}

void TAppearancesRegistry::UnregisterDefaults()
{
    Records& r = records();
    for (int id : r.appearanceIds) UnregisterAppearance(id);
    // Without this, RegisterDefaults would take the old ids as a sign that the appearances are
    // still registered and return early.
    r.appearanceIds.clear();
}

// Enters every record in the class registry together with its C++ type, and assigns each one to
// the group of ZuvObjectClass first. The registry receives addresses of the records themselves,
// which stay valid because classes does not grow after construction.
void RegisterListViewClasses()
{
    Records& r = records();
    TPersistentClass group = ZuvObjectClass();
    for (size_t i = 0; i < r.classes.size(); ++i) {
        GroupDescendentsWith(&r.classes[i], group);
        RegisterClass(&r.classes[i], *r.types[i]);
    }
}

void UnregisterListViewClasses()
{
    Records& r = records();
    // Goes backwards so that descendants are removed before the parents their records point to.
    // &*it turns the reverse iterator into the address that was registered.
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it) UnRegisterClass(&*it);
}

// Searches this library's own records, not the registry, so it gives the same answer before and
// after registration. Case is ignored: "tlistitemappearance" finds TListItemAppearance. An unknown
// name gives null.
TPersistentClass FindListViewClass(const QString& className)
{
    for (const TPersistentClassInfo& c : records().classes)
        if (QString::fromUtf8(c.ClassName).compare(className, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

} // namespace Zuv
