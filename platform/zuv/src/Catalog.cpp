// The catalogue classes in the class registry.
#include "zuv/Catalog.h"
#include "zuv/ListView.h"

#include "zuv/Registration.h"

#include "rtl/ObjectStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <type_traits>

namespace Zuv {

namespace {

// One row of the table from which catalog() builds the registry's records. The base is held as a
// name, not a pointer, because the record it refers to may not exist yet when the row is written.
struct CatalogEntry {
    const char* name;
    const char* base; // null: a class outside the library's tree
    const std::type_info* type;
    // Left empty for a class that is not a TComponent, so test it before calling.
    std::function<TComponent*(TComponent*)> create;
    // The class's own published properties (none for most).
    std::vector<TPropInfo> properties{};
};

// Fills the row for T with its name, base and type identity. The entry functions below start from
// such a row and add the published properties.
template <class T>
CatalogEntry catalogEntry(const char* name, const char* base)
{
    CatalogEntry e{name, base, &typeid(T), {}};
    // The branch is compiled for components only. Without the constexpr test, T would need a
    // constructor taking an owner even for plain persistent classes such as TBitmapLink.
    if constexpr (std::is_base_of_v<::TComponent, T>)
        e.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return e;
}

// TPath publishes its data (a sub-object of type TPathData whose text is
// "Data.Path").
CatalogEntry pathEntry()
{
    CatalogEntry e = catalogEntry<TPath>("TPath", "TShape");
    TPropInfo data;
    data.Name = "Data";
    data.Kind = pkClass;
    data.TypeName = "TPathData";
    // Returns the address of the path's own Data, so whatever a reader or editor changes there
    // changes the path at once. There is no Get or Set for the property as a whole.
    data.Object = [](TPersistent& o) -> TPersistent* { return &static_cast<TPath&>(o).Data; };
    e.properties.push_back(data);
    return e;
}

// Bitmap links: a collection written only when it has links.
TPropInfo linksProperty(const char* name, std::function<TBitmapLinks*(TPersistent&)> links)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = "TBitmapLinks";
    // The accessor is captured by value here and in Stored, because both functions live on in the
    // property record long after this call has returned.
    p.Object = [links](TPersistent& o) -> TPersistent* { return links(o); };
    p.Stored = [links](TPersistent& o) { return links(o)->Count() > 0; };
    return p;
}

// A style element publishes the name of the object its picture comes from,
// the picture itself and its links.
CatalogEntry customStyleObjectEntry()
{
    CatalogEntry e = catalogEntry<TCustomStyleObject>("TCustomStyleObject", "TControl");
    TPropInfo lookup;
    lookup.Name = "SourceLookup";
    lookup.Kind = pkString;
    lookup.Default = QString();
    // The cast relies on the property being used with the class it was published for. The record
    // itself does not check the object.
    lookup.Get = [](TPersistent& o) { return QVariant(static_cast<TCustomStyleObject&>(o).SourceLookup); };
    lookup.Set = [](TPersistent& o, const QVariant& v) {
        static_cast<TCustomStyleObject&>(o).SourceLookup = v.toString();
    };
    e.properties.push_back(lookup);
    TPropInfo source;
    source.Name = "Source";
    source.Kind = pkComponent;
    source.TypeName = "TImage";
    // Component references travel in the variant as plain QObject pointers. Get and Set must agree
    // on that type, or value<QObject*>() yields null and the reference is lost.
    source.Get = [](TPersistent& o) {
        return QVariant::fromValue<QObject*>(static_cast<TCustomStyleObject&>(o).Source.data());
    };
    // Anything but an image leaves the object without a source.
    source.Set = [](TPersistent& o, const QVariant& v) {
        static_cast<TCustomStyleObject&>(o).Source = dynamic_cast<TImage*>(v.value<QObject*>());
    };
    e.properties.push_back(source);
    // The links are a sub-object of the element, reached through linksProperty, so an element
    // without links is not written with an empty collection.
    e.properties.push_back(
        linksProperty("SourceLinks", [](TPersistent& o) { return &dynamic_cast<TCustomStyleObject&>(o).SourceLinks; }));
    return e;
}

// A link's scale (always written: it tells the links apart) and its two
// rectangles.
CatalogEntry bitmapLinkEntry()
{
    CatalogEntry e = catalogEntry<TBitmapLink>("TBitmapLink", nullptr);
    TPropInfo scale;
    scale.Name = "Scale";
    scale.Kind = pkFloat;
    scale.TypeName = "Single";
    scale.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TBitmapLink&>(o).Scale); };
    // Scales that name no display are refused as the editor refuses them.
    scale.Set = [](TPersistent& o, const QVariant& v) {
        const double s = v.toDouble();
        // The test comes before the assignment, so a refused value leaves the old scale in place.
        // 1.5 is stored, while 0, -1, infinity and NaN raise the error; NaN needs isfinite, as it
        // would pass the comparison with 0.
        if (!std::isfinite(s) || s <= 0) throw EReadError(QStringLiteral("Invalid scale value"));
        dynamic_cast<TBitmapLink&>(o).Scale = s;
    };
    e.properties.push_back(scale);
    // Both rectangles have the same shape of property and differ only in the member they lead to.
    for (const char* name : {"SourceRect", "CapInsets"}) {
        TPropInfo r;
        r.Name = name;
        r.Kind = pkClass;
        r.TypeName = "TBounds";
        // Compares the characters, since comparing two char pointers would compare addresses. The
        // answer is worked out once and captured as a flag, so the accessor does no string work on
        // each call.
        const bool source = QByteArrayView(name) == "SourceRect";
        r.Object = [source](TPersistent& o) -> TPersistent* {
            auto& link = dynamic_cast<TBitmapLink&>(o);
            return source ? &link.SourceRect : &link.CapInsets;
        };
        e.properties.push_back(r);
    }
    return e;
}

// A tinted style object's stages, each with its links.
CatalogEntry tintedStagesEntry()
{
    // With no base name the record's Parent stays null, and RegisterCatalogClasses later puts the
    // class into the group of the TZuvObject classes.
    CatalogEntry e = catalogEntry<TTintedStages>("TTintedStages", nullptr);
    e.properties.push_back(
        linksProperty("Normal", [](TPersistent& o) { return &dynamic_cast<TTintedStages&>(o).Normal; }));
    e.properties.push_back(
        linksProperty("Pressed", [](TPersistent& o) { return &dynamic_cast<TTintedStages&>(o).Pressed; }));
    return e;
}

CatalogEntry tintedStyleObjectEntry()
{
    CatalogEntry e = catalogEntry<TTintedStyleObject>("TTintedStyleObject", "TStyleObject");
    TPropInfo stages;
    stages.Name = "Stages";
    stages.Kind = pkClass;
    stages.TypeName = "TTintedStages";
    // Leads to the second level of the nesting: the object holds Stages, and the TTintedStages
    // record in turn publishes the Normal and Pressed links.
    stages.Object = [](TPersistent& o) -> TPersistent* { return &dynamic_cast<TTintedStyleObject&>(o).Stages; };
    e.properties.push_back(stages);
    return e;
}

// A tab control publishes its tab index and the tab shown.
CatalogEntry tabControlEntry()
{
    CatalogEntry e = catalogEntry<TTabControl>("TTabControl", "TStyledControl");
    TPropInfo index;
    index.Name = "TabIndex";
    index.Kind = pkInteger;
    // -1 stands for no tab shown. Default and Get both use qint64, so that the two variants hold
    // the same type when they are compared.
    index.Default = qint64(-1);
    index.Get = [](TPersistent& o) { return QVariant(qint64(static_cast<TTabControl&>(o).TabIndex)); };
    index.Set = [](TPersistent& o, const QVariant& v) { static_cast<TTabControl&>(o).TabIndex = int(v.toLongLong()); };
    e.properties.push_back(index);
    TPropInfo active;
    active.Name = "ActiveTab";
    active.Kind = pkComponent;
    active.TypeName = "TTabItem";
    // The tab is worked out from TabIndex on each read. The control keeps no second reference that
    // could disagree with the index.
    active.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<TTabControl&>(o).ActiveTab()); };
    active.Set = [](TPersistent& o, const QVariant& v) {
        // A value that is not a control becomes null in the cast, and SetActiveTab(nullptr)
        // matches no tab, which leaves TabIndex at -1.
        static_cast<TTabControl&>(o).SetActiveTab(dynamic_cast<TControl*>(v.value<QObject*>()));
    };
    active.Stored = [](TPersistent&) { return false; };
    e.properties.push_back(active);
    return e;
}

// A glyph publishes its automatic hiding, its image list and image index.
CatalogEntry customEditEntry()
{
    CatalogEntry e = catalogEntry<TCustomEdit>("TCustomEdit", "TStyledControl");
    // The text is read and set directly on the control's Text member, with the empty string as its
    // default.
    TPropInfo text;
    text.Name = "Text";
    text.Kind = pkString;
    text.Default = QString();
    text.Get = [](TPersistent& o) { return QVariant(static_cast<TCustomEdit&>(o).Text); };
    text.Set = [](TPersistent& o, const QVariant& v) { static_cast<TCustomEdit&>(o).Text = v.toString(); };
    e.properties.push_back(text);
    return e;
}

// Publishes one flag, one component reference and one index. The defaults differ from zero values
// on purpose of the code that reads them: AutoHide starts true, and ImageIndex starts at -1 for no
// image.
CatalogEntry glyphEntry()
{
    CatalogEntry e = catalogEntry<TGlyph>("TGlyph", "TControl");
    TPropInfo hide;
    hide.Name = "AutoHide";
    hide.Kind = pkBoolean;
    hide.Default = true;
    hide.Get = [](TPersistent& o) { return QVariant(static_cast<TGlyph&>(o).AutoHide); };
    hide.Set = [](TPersistent& o, const QVariant& v) { static_cast<TGlyph&>(o).AutoHide = v.toBool(); };
    e.properties.push_back(hide);
    TPropInfo images;
    images.Name = "Images";
    images.Kind = pkComponent;
    images.TypeName = "TCustomImageList";
    images.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<TGlyph&>(o).Images.data()); };
    images.Set = [](TPersistent& o, const QVariant& v) {
        // Any component that is not an image list clears the reference instead of being stored
        // under the wrong type.
        static_cast<TGlyph&>(o).Images = dynamic_cast<TCustomImageList*>(v.value<QObject*>());
    };
    e.properties.push_back(images);
    TPropInfo index;
    index.Name = "ImageIndex";
    index.Kind = pkInteger;
    index.TypeName = "TImageIndex";
    index.Default = qint64(-1);
    index.Get = [](TPersistent& o) { return QVariant::fromValue(qint64(static_cast<TGlyph&>(o).ImageIndex)); };
    index.Set = [](TPersistent& o, const QVariant& v) {
        // Clamped before narrowing to int. A stream value of 5000000000 becomes INT_MAX, where a
        // bare cast to 32 bits would give 705032704, a plausible but wrong index; -7 becomes -1,
        // which means no image.
        static_cast<TGlyph&>(o).ImageIndex = int(std::clamp<qint64>(v.toLongLong(), -1, INT_MAX));
    };
    e.properties.push_back(index);
    return e;
}

// TLang publishes its current language.
CatalogEntry langEntry()
{
    CatalogEntry e = catalogEntry<TLang>("TLang", "TZuvObject");
    TPropInfo lang;
    lang.Name = "Lang";
    lang.Kind = pkString;
    lang.Default = QString();
    // Only the name of the language is published here; no other state of the TLang object is
    // reached through this record.
    lang.Get = [](TPersistent& o) { return QVariant(static_cast<TLang&>(o).Lang); };
    lang.Set = [](TPersistent& o, const QVariant& v) { static_cast<TLang&>(o).Lang = v.toString(); };
    e.properties.push_back(lang);
    return e;
}

// A model publishes its mesh collection (the meshes of the last load, a
// dynamic array of meshes), which the designer edits as a whole and which
// is not written: it comes from the model file.
CatalogEntry model3DEntry()
{
    CatalogEntry e = catalogEntry<TModel3D>("TModel3D", "TControl3D");
    TPropInfo meshes;
    meshes.Name = "MeshCollection";
    meshes.Kind = pkClass;
    meshes.TypeName = "TMeshDynArray";
    // No sub-object is handed out, so code that walks class properties must accept null from
    // Object. The entry serves to make the property's name and type known.
    meshes.Object = [](TPersistent&) -> TPersistent* { return nullptr; };
    meshes.Stored = [](TPersistent&) { return false; };
    e.properties.push_back(meshes);
    return e;
}

// The base's name as the registry knows it: none for Loom's own bases.
const char* catalogBaseName(const char* written)
{
    // The test is case-sensitive and looks at the start of the name only: "TControl" is returned
    // unchanged, while a name beginning with "Loom" gives null, and the class then gets no Parent.
    // The returned pointer is the argument itself, so it must outlive the table, as string
    // literals do.
    return QByteArrayView(written).startsWith("Loom") ? nullptr : written;
}

// Builds the table once and returns the same vector on each call. catalog() walks it twice and
// matches rows to records by position, so the contents and order must not change after the first
// call.
const std::vector<CatalogEntry>& catalogEntries()
{
    static const std::vector<CatalogEntry> list = [] {
        std::vector<CatalogEntry> l{
            // Library classes with behaviour of their own that no other
            // table registers.
            catalogEntry<TScrollBar>("TScrollBar", "TStyledControl"),
            catalogEntry<TEffect>("TEffect", "TZuvObject"),
            catalogEntry<TControl3D>("TControl3D", "TZuvObject"),
            catalogEntry<TDummy>("TDummy", "TControl3D"),
            catalogEntry<TAbstractLayer3D>("TAbstractLayer3D", "TControl3D"),
            catalogEntry<TCamera>("TCamera", "TControl3D"),
            catalogEntry<TViewport3D>("TViewport3D", "TControl"),
            catalogEntry<TCustomLayer3D>("TCustomLayer3D", "TAbstractLayer3D"),
            catalogEntry<TLight>("TLight", "TControl3D"),
            catalogEntry<TShape3D>("TShape3D", "TControl3D"),
            catalogEntry<TCustomMesh>("TCustomMesh", "TShape3D"),
            catalogEntry<TMesh>("TMesh", "TCustomMesh"),
            model3DEntry(),
            catalogEntry<TMultiView>("TMultiView", "TStyledControl"),
            catalogEntry<TCustomListView>("TCustomListView", "TStyledControl"),
            catalogEntry<TListView>("TListView", "TCustomListView"),
            pathEntry(),
            langEntry(),
            catalogEntry<TCommonDialog>("TCommonDialog", "TZuvObject"),
            tabControlEntry(),
            glyphEntry(),
            customEditEntry(),
            customStyleObjectEntry(),
            tintedStyleObjectEntry(),
            bitmapLinkEntry(),
            catalogEntry<TBitmapLinks>("TBitmapLinks", nullptr),
            tintedStagesEntry(),
            catalogEntry<TBrushObject>("TBrushObject", "TZuvObject"),
            catalogEntry<TCustomImageList>("TCustomImageList", nullptr),
            catalogEntry<TImageList>("TImageList", "TCustomImageList"),
            catalogEntry<TCustomBitmapItem>("TCustomBitmapItem", nullptr),
            catalogEntry<TCustomMultiResBitmap>("TCustomMultiResBitmap", nullptr),
            catalogEntry<TCustomSourceItem>("TCustomSourceItem", nullptr),
            catalogEntry<TSourceCollection>("TSourceCollection", nullptr),
            catalogEntry<TLayer>("TLayer", nullptr),
            catalogEntry<TLayers>("TLayers", nullptr),
            catalogEntry<TCustomDestinationItem>("TCustomDestinationItem", nullptr),
            catalogEntry<TDestinationCollection>("TDestinationCollection", nullptr),
            catalogEntry<TCustomActionList>("TCustomActionList", nullptr),
            catalogEntry<TActionList>("TActionList", "TCustomActionList"),
            catalogEntry<TCustomAction>("TCustomAction", nullptr),
            catalogEntry<TCustomGestureCollectionItem>("TCustomGestureCollectionItem", nullptr),
            catalogEntry<TCustomGestureManager>("TCustomGestureManager", nullptr),
            catalogEntry<TGestureManager>("TGestureManager", "TCustomGestureManager"),
        };
// The name is made from the type's own token, so the registered name and the C++ type cannot drift
// apart. The base is passed as text through catalogBaseName, because it may name a class that gets
// no parent here.
#define ZUV_CATALOG_ENTRY(Name, Base) l.push_back(catalogEntry<Name>(#Name, catalogBaseName(#Base)));
#define ZUV_CATALOG_EFFECT(Name) l.push_back(catalogEntry<Name>(#Name, "TEffect"));
        // Each list macro applies the macro it is given to its classes, so a class added to a list
        // gets its row without a change here. Effects and animations need no base argument, as
        // each list has one fixed base.
        ZUV_PLAIN_CLASSES(ZUV_CATALOG_ENTRY)
        ZUV_EFFECT_CLASSES(ZUV_CATALOG_EFFECT)
#define ZUV_CATALOG_ANIMATION(Name) l.push_back(catalogEntry<Name>(#Name, "TAnimation"));
        ZUV_ANIMATION_CLASSES(ZUV_CATALOG_ANIMATION)
#undef ZUV_CATALOG_ANIMATION
#undef ZUV_CATALOG_EFFECT
#undef ZUV_CATALOG_ENTRY
        return l;
    }();
    return list;
}

// What an action shows and the list it is in, published: an action is
// saved with its form and read back the same.
TPropInfo actionString(const char* name, QString TCustomAction::*member)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Default = QString();
    // The member pointer lets one function serve every string field of an action. The cast is to a
    // reference, so an object of another class raises std::bad_cast instead of being read as an
    // action.
    p.Get = [member](TPersistent& o) { return QVariant(dynamic_cast<TCustomAction&>(o).*member); };
    p.Set = [member](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomAction&>(o).*member = v.toString(); };
    return p;
}

// Works as actionString does, for a flag whose default differs from field to field: Enabled and
// Visible start true, Checked starts false.
TPropInfo actionFlag(const char* name, bool TCustomAction::*member, bool byDefault)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkBoolean;
    p.Default = byDefault;
    p.Get = [member](TPersistent& o) { return QVariant(dynamic_cast<TCustomAction&>(o).*member); };
    p.Set = [member](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomAction&>(o).*member = v.toBool(); };
    return p;
}

// Publishes a numeric field of either signedness. Get widens the value to qint64, so signed and
// unsigned members look alike to the streaming code, and Set narrows it again.
template <class N>
TPropInfo actionNumber(const char* name, N TCustomAction::*member)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger;
    p.Default = qint64(0);
    p.Get = [member](TPersistent& o) { return QVariant::fromValue(qint64(dynamic_cast<TCustomAction&>(o).*member)); };
    p.Set = [member](TPersistent& o, const QVariant& v) {
        const qint64 x = v.toLongLong();
        // The limits follow the member's signedness. A value of -5 becomes 0 in an unsigned member
        // instead of wrapping to a huge number, and stays -5 in a signed one; 5000000000 becomes
        // 2147483647 in a signed member.
        if constexpr (std::is_unsigned_v<N>)
            dynamic_cast<TCustomAction&>(o).*member = N(std::clamp<qint64>(x, 0, qint64(UINT32_MAX)));
        else dynamic_cast<TCustomAction&>(o).*member = N(std::clamp<qint64>(x, INT_MIN, INT_MAX));
    };
    return p;
}

// An action list publishes the images its actions' indexes point into.
std::vector<TPropInfo> actionListProperties()
{
    TPropInfo images;
    images.Name = "Images";
    images.Kind = pkComponent;
    images.TypeName = "TCustomImageList";
    images.Get = [](TPersistent& o) {
        return QVariant::fromValue<QObject*>(dynamic_cast<TCustomActionList&>(o).Images.data());
    };
    images.Set = [](TPersistent& o, const QVariant& v) {
        // The outer cast finds the action list and raises std::bad_cast on another object. The
        // inner one is a pointer cast, so a value that is not an image list just clears Images.
        dynamic_cast<TCustomActionList&>(o).Images = dynamic_cast<TCustomImageList*>(v.value<QObject*>());
    };
    return {images};
}

// Collects the properties that catalog() gives to the TCustomAction record, in alphabetical order.
// Descendants reach them through their Parent chain, so they are not repeated elsewhere in this
// table.
std::vector<TPropInfo> actionProperties()
{
    std::vector<TPropInfo> props;
    TPropInfo list;
    list.Name = "ActionList";
    list.Kind = pkComponent;
    list.TypeName = "TCustomActionList";
    list.Get = [](TPersistent& o) {
        return QVariant::fromValue<QObject*>(dynamic_cast<TCustomAction&>(o).ActionList.data());
    };
    list.Set = [](TPersistent& o, const QVariant& v) {
        // This reference is the whole of an action's membership in a list:
        // TCustomActionList::Actions() finds the action by comparing it. Reading it back from a
        // stream is therefore enough to rejoin the list.
        dynamic_cast<TCustomAction&>(o).ActionList = dynamic_cast<TCustomActionList*>(v.value<QObject*>());
    };
    props.push_back(std::move(list));
    props.push_back(actionString("Category", &TCustomAction::Category));
    props.push_back(actionFlag("Checked", &TCustomAction::Checked, false));
    props.push_back(actionString("CustomText", &TCustomAction::CustomText));
    props.push_back(actionFlag("Enabled", &TCustomAction::Enabled, true));
    props.push_back(actionNumber("HelpContext", &TCustomAction::HelpContext));
    props.push_back(actionString("Hint", &TCustomAction::Hint));
    TPropInfo image;
    image.Name = "ImageIndex";
    image.Kind = pkInteger;
    image.TypeName = "TImageIndex";
    image.Default = qint64(-1);
    image.Get = [](TPersistent& o) { return QVariant::fromValue(qint64(dynamic_cast<TCustomAction&>(o).ImageIndex)); };
    image.Set = [](TPersistent& o, const QVariant& v) {
        // The same limits as for a glyph's ImageIndex: nothing goes below -1, the value for no
        // image, or above what an int holds.
        dynamic_cast<TCustomAction&>(o).ImageIndex = int(std::clamp<qint64>(v.toLongLong(), -1, INT_MAX));
    };
    props.push_back(std::move(image));
    props.push_back(actionNumber("ShortCut", &TCustomAction::ShortCut));
    props.push_back(actionString("Text", &TCustomAction::Text));
    props.push_back(actionNumber("UnsupportedArchitectures", &TCustomAction::UnsupportedArchitectures));
    props.push_back(actionNumber("UnsupportedPlatforms", &TCustomAction::UnsupportedPlatforms));
    props.push_back(actionFlag("Visible", &TCustomAction::Visible, true));
    return props;
}

// The class records, made once (the class registry points at them).
struct Catalog {
    // A deque keeps its elements in place when more are added at the end. In a vector, growth
    // would move the records and leave dangling the pointers held by Parent fields and by the
    // registry.
    std::deque<TPersistentClassInfo> classes;
    // Runs parallel to classes: types[i] is the C++ type of classes[i], so the two must be filled
    // together.
    std::vector<const std::type_info*> types;
};

// Set while the records are made: lookups by name then answer from the
// library's own classes only.
thread_local bool gBuilding = false;

// Builds the records on the first call in three passes: one makes them, one links each to its
// base, and one replaces the properties of certain classes. Later calls return the same object, so
// record addresses can be compared as class identities.
Catalog& catalog()
{
    static Catalog* c = [] {
        // Raised before anything is looked up. A lookup that came back to FindCatalogClass during
        // the build would otherwise enter this static's initialiser again, which C++ leaves
        // undefined.
        gBuilding = true;
        auto* x = new Catalog; // never freed, as the library's other records
        for (const CatalogEntry& e : catalogEntries()) {
            TPersistentClassInfo& info = x->classes.emplace_back();
            info.ClassName = e.name;
            info.Create = e.create;
            info.Properties = e.properties;
            // This class has its properties listed elsewhere, so they take the place of the empty
            // list from its row.
            if (QByteArrayView(e.name) == "TCustomListView") info.Properties = ListViewPublishedProperties();
            x->types.push_back(e.type);
        }
        // Bases after all records exist: a base is a library class or an
        // earlier catalogue class.
        size_t i = 0;
        for (const CatalogEntry& e : catalogEntries()) {
            // The first pass added exactly one record for each row, so the counter moves in step
            // with the table. It must advance before the test for a missing base, or the later
            // rows would be linked to the wrong records.
            TPersistentClassInfo& info = x->classes[i++];
            if (!e.base) continue;
            TPersistentClass base = nullptr;
            for (const TPersistentClassInfo& k : x->classes)
                if (k.ClassName == e.base) base = &k;
            // A record of this catalogue takes precedence, and the library's lookup is asked only
            // when none matches. TListView, for instance, finds TCustomListView among the
            // catalogue's own records.
            info.Parent = base ? base : FindZuvClass(QString::fromLatin1(e.base));
        }
        for (TPersistentClassInfo& info : x->classes) {
            // This pass assigns the lists instead of appending to them, so properties given in the
            // table row would be lost for the classes treated here. A non-empty answer from
            // ImageClassProperties comes last and wins.
            if (info.ClassName == "TCustomAction") info.Properties = actionProperties();
            if (info.ClassName == "TCustomActionList") info.Properties = actionListProperties();
            if (auto image = ImageClassProperties(info.ClassName); !image.empty()) info.Properties = std::move(image);
        }
        gBuilding = false;
        return x;
    }();
    return *c;
}

} // namespace

// Enters each record in the class registry together with its C++ type. The first call also builds
// the catalogue.
void RegisterCatalogClasses()
{
    Catalog& c = catalog();
    TPersistentClass group = ZuvObjectClass();
    for (size_t i = 0; i < c.classes.size(); ++i) {
        // Classes whose parent chain does not reach TZuvObject, such as TBitmapLink, are tied to
        // its group before they are registered.
        if (!c.classes[i].InheritsFrom(group)) GroupDescendentsWith(&c.classes[i], group);
        RegisterClass(&c.classes[i], *c.types[i]);
    }
}

// Takes the classes out in the reverse of the order in which they were registered. The records
// themselves stay alive, so pointers to them remain valid and the classes can be registered again.
void UnregisterCatalogClasses()
{
    Catalog& c = catalog();
    for (auto it = c.classes.rbegin(); it != c.classes.rend(); ++it) UnRegisterClass(&*it);
}

// Finds a record by name without regard to case, so "tlistview" gives TListView. An unknown name
// gives null.
TPersistentClass FindCatalogClass(const QString& className)
{
    // The flag belongs to the building thread alone. Another thread does not get this early null
    // but waits in catalog() until the records are complete.
    if (gBuilding) return nullptr;
    for (const TPersistentClassInfo& c : catalog().classes)
        if (QString::fromUtf8(c.ClassName).compare(className, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The pointers lead to the permanent records, in table order. The list itself is a fresh copy that
// the caller may change.
QList<TPersistentClass> CatalogClasses()
{
    QList<TPersistentClass> out;
    for (const TPersistentClassInfo& c : catalog().classes) out << &c;
    return out;
}

// Matches by the record's address, not by its name, so a class record from outside this catalogue
// gives null even if it is called the same.
const std::type_info* CatalogType(TPersistentClass cls)
{
    Catalog& c = catalog();
    for (size_t i = 0; i < c.classes.size(); ++i)
        if (&c.classes[i] == cls) return c.types[i];
    return nullptr;
}

} // namespace Zuv

namespace Zuv {

// The list is worked out on each call from the actions' own ActionList references, so an action
// that changes lists needs no update here. An action with a different owner is not found even when
// it refers to this list, and a list without an owner is empty.
QList<TCustomAction*> TCustomActionList::Actions() const
{
    QList<TCustomAction*> out;
    // The actions of the list's owner that joined the list, in creation order.
    if (TComponent* owner = Owner())
        for (TComponent* c : owner->ComponentList())
            if (auto* a = dynamic_cast<TCustomAction*>(c); a && a->ActionList == this) out << a;
    return out;
}

// Sets only the reference and leaves the action's owner alone, so the action shows up in Actions()
// only if it shares the list's owner. Null is ignored.
void TCustomActionList::AddAction(TCustomAction* action)
{
    if (action) action->ActionList = this;
}

} // namespace Zuv

namespace Zuv {

namespace {

// A presentation that holds nothing but its display name and whether it can be shown and hidden at
// design time. makePresenter chooses both values by mode.
class TModePresentation : public TMultiViewPresentation {
public:
    TModePresentation(QString name, bool showHide) : name_(std::move(name)), showHide_(showHide) {}
    QString DisplayName() const override { return name_; }
    bool CanShowHideInDesignTime() const override { return showHide_; }

private:
    QString name_;
    bool showHide_;
};

} // namespace

TMultiView::TMultiView(TComponent* owner) : TStyledControl(owner) {}

TMultiView::~TMultiView() = default;

// Makes a new presenter even when the mode stays the same. The previous one is destroyed, so a
// pointer to it must not be kept across this call.
void TMultiView::SetMode(TMultiViewMode mode)
{
    mode_ = mode;
    makePresenter();
}

void TMultiView::Loaded()
{
    TStyledControl::Loaded();
    // Gives a presenter to a control whose mode was never set while loading, as otherwise only
    // SetMode makes one.
    makePresenter();
}

void TMultiView::makePresenter()
{
    // The platform behaviour on this desktop is the docked panel's.
    switch (mode_) {
    case TMultiViewMode::PlatformBehaviour:
    case TMultiViewMode::Panel:
        presenter_ = std::make_unique<TModePresentation>(QStringLiteral("Docked Panel"), false);
        break;
    case TMultiViewMode::Popover:
        presenter_ = std::make_unique<TModePresentation>(QStringLiteral("Popover"), true);
        break;
    case TMultiViewMode::Drawer:
        presenter_ = std::make_unique<TModePresentation>(QStringLiteral("Drawer"), true);
        break;
    // Custom mode leaves the control without a presenter, so callers must be ready for null.
    case TMultiViewMode::Custom: presenter_.reset(); break;
    case TMultiViewMode::NavigationPane:
        presenter_ = std::make_unique<TModePresentation>(QStringLiteral("Navigation Pane"), true);
        break;
    }
}

// ---- tab controls and item containers ----------------------------------------------------------------------

int TTabControl::TabCount() const
{
    // Children that are not tab items do not count, so this may be smaller than ChildrenCount().
    int n = 0;
    for (int i = 0; i < ChildrenCount(); ++i) n += dynamic_cast<TTabItem*>(Children(i)) != nullptr;
    return n;
}

// The index counts tab items only, not all children. With the children tab A, a button and tab B,
// Tab(1) is B. The counter moves only when the cast succeeds, and an index below zero or past the
// last tab gives null.
TControl* TTabControl::Tab(int index) const
{
    for (int i = 0, n = 0; i < ChildrenCount(); ++i)
        if (auto* tab = dynamic_cast<TTabItem*>(Children(i)); tab && n++ == index) return tab;
    return nullptr;
}

// A TabIndex of -1, or one left too high after tabs were removed, gives null.
TControl* TTabControl::ActiveTab() const { return Tab(TabIndex); }

void TTabControl::SetActiveTab(TControl* tab)
{
    // Reset first, so a control that is not one of this control's tabs, or null, ends with no tab
    // shown instead of keeping the old one.
    TabIndex = -1;
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i) == tab) TabIndex = i;
}

namespace {
// Shows an object's children as a list of items. It keeps a plain pointer and does not own the
// object, so it must not outlive it.
class TChildItems : public IItemsContainer {
public:
    explicit TChildItems(TZuvObject* object) : object_(object) {}
    int GetItemsCount() const override { return object_->ChildrenCount(); }
    TZuvObject* GetItem(int index) const override
    {
        // An index outside the children gives null instead of being passed on to Children().
        return index >= 0 && index < object_->ChildrenCount() ? object_->Children(index) : nullptr;
    }
    TZuvObject* GetObject() const override { return object_; }

private:
    TZuvObject* object_;
};
} // namespace

// Returns a wrapper that the caller owns, or null when the object is null, not a TZuvObject, or
// not of a listed kind. The casts accept descendants too, so a class derived from a listed one
// needs no entry of its own.
std::unique_ptr<IItemsContainer> ItemsContainerOf(TPersistent* object)
{
    auto* o = dynamic_cast<TZuvObject*>(object);
    if (!o) return nullptr;
    const bool container =
        dynamic_cast<TCustomListBox*>(o) || dynamic_cast<TCustomComboBox*>(o) || dynamic_cast<TCustomTreeView*>(o)
        || dynamic_cast<TTreeViewItem*>(o) || dynamic_cast<TMainMenu*>(o) || dynamic_cast<TCustomPopupMenu*>(o)
        || dynamic_cast<TMenuBar*>(o) || dynamic_cast<TMenuItem*>(o) || dynamic_cast<THeader*>(o)
        || dynamic_cast<TTabControl*>(o) || dynamic_cast<TCustomGrid*>(o) || dynamic_cast<TCustomEdit*>(o);
    if (!container) return nullptr;
    return std::make_unique<TChildItems>(o);
}

QList<TPersistentClass> RegisteredColumns()
{
    QList<TPersistentClass> out;
    // Names without a catalogue record are left out, so the result may be shorter than this list
    // but keeps its order.
    for (const char* name : {"TColumn", "TCheckColumn", "TStringColumn", "TProgressColumn", "TPopupColumn",
                             "TImageColumn", "TDateColumn", "TTimeColumn"})
        if (TPersistentClass c = FindCatalogClass(QString::fromLatin1(name))) out << c;
    return out;
}

} // namespace Zuv

namespace Zuv {

// Draws the text alone, aligned to the leading edge of the control's rectangle.
void TCustomEdit::Paint(TCanvas& canvas)
{
    canvas.FillText(LocalRect(), Text, false, PaintOpacity(), 0, TTextAlign::Leading);
}

} // namespace Zuv
