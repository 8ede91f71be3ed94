// The list view's item appearances: what an item of a ZUV list view shows
// (texts, images, accessories, buttons: the appearance objects) and where,
// one appearance per purpose (plain item, item in edit mode, header,
// footer), chosen by name from the registry of appearances.
//
// An appearance object makes one drawable per item; the drawable computes
// its rectangle inside the item's and renders itself.  At design time an
// appearance object is designed through a stand-in on the form (a shim):
// bound to it, it answers the shim's bounds and moves through it.
#pragma once

#include "zuv/Controls.h"
#include "zuv/Designable.h"
#include "zuv/Graphics.h"

#include "loom/Classes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Zuv {

class TCustomListView;
class TListItem;
class TItemAppearanceObjects;
class TItemAppearanceProperties;

enum class TListItemPurpose { None, Header, Footer };
enum class TListItemAlign { Leading, Center, Trailing };

// The string hash the library picks sample colours and buckets with: FNV-1a
// (32 bits) over the UTF-16 code units, as a signed 32-bit value.
ZUV_EXPORT int StringHashCode(const QString& text);

// What the style gives an item's drawables.
struct TListItemStyleResources {
    TAlphaColor DefaultTextColor = 0xFF000000;
    TAlphaColor HeaderTextColor = 0xFF6D6D72;
    TAlphaColor ButtonTextColor = 0xFF007AFF;
    TAlphaColor AccessoryColor = 0xFFC7C7CC;
    TFont Font;
};

// One part of an item as it is drawn: a rectangle in the item's and a
// rendering.
class ZUV_EXPORT TListItemDrawable {
public:
    virtual ~TListItemDrawable() = default;
    QString Name;
    bool Visible = true;
    // The place: a size (0: the item's on that axis), alignments within the
    // item's rectangle and an offset.
    double Width = 0, Height = 0;
    TPointF PlaceOffset;
    TListItemAlign Align = TListItemAlign::Leading;
    TListItemAlign VertAlign = TListItemAlign::Center;
    double Opacity = 1;
    TRectF LocalRect() const { return localRect_; }
    // The rectangle within the item's (destination) rectangle.
    void CalculateLocalRect(const TRectF& destination, double sceneScale);
    virtual int GetRenderPassCount() const { return 1; }
    virtual void UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose purpose);
    virtual void Render(TCanvas& canvas, int pass) = 0;

protected:
    TRectF localRect_;
};

class ZUV_EXPORT TListItemText : public TListItemDrawable {
public:
    QString Text;
    TAlphaColor TextColor = 0xFF000000;
    TTextAlign TextAlign = TTextAlign::Leading;
    void UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose purpose) override;
    void Render(TCanvas& canvas, int pass) override;
};

class ZUV_EXPORT TListItemImage : public TListItemDrawable {
public:
    QImage Picture;
    void Render(TCanvas& canvas, int pass) override;
};

class ZUV_EXPORT TListItemAccessory : public TListItemDrawable {
public:
    TAlphaColor Color = 0xFFC7C7CC;
    void UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose purpose) override;
    void Render(TCanvas& canvas, int pass) override;
};

class ZUV_EXPORT TListItemTextButton : public TListItemDrawable {
public:
    QString Text;
    TAlphaColor TextColor = 0xFF007AFF;
    void UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose purpose) override;
    void Render(TCanvas& canvas, int pass) override;
};

class ZUV_EXPORT TListItemGlyphButton : public TListItemDrawable {
public:
    bool Checked = false;
    void Render(TCanvas& canvas, int pass) override;
};

// ---- design-time links --------------------------------------------------------------------------------

// A design-surface stand-in: its rounded bounds in the list view's
// coordinates.
struct IPersistentShim : IInterface {
    KX_INTERFACE(IPersistentShim, IInterface, "{5A0C6B1E-3F7D-4E2A-9B84-D6C2E1F0A793}");
    virtual QRect GetShimBoundsRect() = 0;
    // The persistent the shim stands for is being freed.
    virtual void PersistentFreed(TPersistent* persistent) = 0;
};

// The stand-in of one drawable: turns a new shim rectangle into the
// appearance object's new rectangle.
struct IListViewDrawableShim : IInterface {
    KX_INTERFACE(IListViewDrawableShim, IInterface, "{9E4B2D71-6C08-4F3A-A1D5-7B3E8C2F6049}");
    virtual TRectF CalcAppearanceBounds(const TRectF& newShimRect, const TRectF& appearanceRect) = 0;
};

// A designable part bound to the stand-in that shows it on the form.
struct IDesignerShimBinding : IInterface {
    KX_INTERFACE(IDesignerShimBinding, IInterface, "{2F7E0B93-84C1-4D6A-B5E2-0C9A7D3F1E68}");
    virtual void Bind(IPersistentShim* shim) = 0;
    virtual void Unbind() = 0;
};

// ---- appearance objects ----------------------------------------------------------------------------------

class TObjectAppearance;
// An appearance object's offset: each coordinate is written when it
// differs from the one the object was made with.
class ZUV_EXPORT TPlaceOffset : public TPosition {
public:
    explicit TPlaceOffset(TObjectAppearance* owner) : Owner(owner) {}
    TObjectAppearance* const Owner;
};

// One object of an appearance: its name, the item data it shows (the data
// member, its name when empty), its place and visibility.
class ZUV_EXPORT TObjectAppearance : public TInterfacedPersistent,
                                     public IDesignablePersistent,
                                     public IDesignablePersistentBounds,
                                     public IDesignerShimBinding {
public:
    TObjectAppearance();
    ~TObjectAppearance() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    QString Name;
    QString DataMember;
    bool Visible = true;
    double Width = 0, Height = 0;
    TPlaceOffset PlaceOffset{this};
    TListItemAlign Align = TListItemAlign::Leading;
    TListItemAlign VertAlign = TListItemAlign::Center;
    double Opacity = 1;
    // The holder the object belongs to (null for a loose object).
    TItemAppearanceObjects* Holder = nullptr;

    // The rectangle the object asks for: its offset and size.
    TRectF AppearanceRect() const { return {PlaceOffset.X(), PlaceOffset.Y(), Width, Height}; }
    // A drawable of the object's kind for the item, filled from its data.
    std::unique_ptr<TListItemDrawable> CreateObject(TListItem& item);
    // Sets the values the object was made with (what a stream leaves out).
    void KeepDefaults();
    // "Visible", "Width", "Height", "Align", "VertAlign", "DataMember",
    // "PlaceOffset.X", "PlaceOffset.Y", "Text".
    bool DiffersFromDefault(const char* property) const;
    // The object's text (texts and text buttons); empty for others.
    virtual QString TextValue() const { return {}; }

    // IDesignablePersistent: the owning list view; the bound shim's bounds.
    TPersistent* GetDesignParent() override;
    QRect GetBoundsRect() override;
    bool BeingDesigned() override { return shim_ != nullptr; }
    // IDesignablePersistentBounds: the new shim rectangle moves and sizes the
    // object through its shim.
    void SetBoundsRect(const QRect& rect) override;
    // IDesignerShimBinding
    void Bind(IPersistentShim* shim) override { shim_ = shim; }
    void Unbind() override { shim_ = nullptr; }
    IPersistentShim* BoundShim() const { return shim_; }

protected:
    virtual std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) = 0;
    void placeDrawable(TListItemDrawable& d) const;

private:
    struct Defaults {
        bool Visible;
        double Width, Height;
        TPointF PlaceOffset;
        int Align, VertAlign;
        QString DataMember;
        QString Text;
    } defaults_{};
    IPersistentShim* shim_ = nullptr;
};

class ZUV_EXPORT TCommonObjectAppearance : public TObjectAppearance {};

class ZUV_EXPORT TCustomTextObjectAppearance : public TCommonObjectAppearance {
public:
    // The text shown when the item has no data for the object.
    QString Text;
    TTextAlign TextAlign = TTextAlign::Leading;
    QString TextValue() const override { return Text; }

protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) override;
};
class ZUV_EXPORT TTextObjectAppearance : public TCustomTextObjectAppearance {};

class ZUV_EXPORT TCustomImageObjectAppearance : public TCommonObjectAppearance {
protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) override;
};
class ZUV_EXPORT TImageObjectAppearance : public TCustomImageObjectAppearance {};

class ZUV_EXPORT TAccessoryObjectAppearance : public TCommonObjectAppearance {
protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) override;
};

class ZUV_EXPORT TCustomTextButtonObjectAppearance : public TCommonObjectAppearance {
public:
    QString Text;
    QString TextValue() const override { return Text; }

protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) override;
};
class ZUV_EXPORT TTextButtonObjectAppearance : public TCustomTextButtonObjectAppearance {};

class ZUV_EXPORT TCustomGlyphButtonObjectAppearance : public TCommonObjectAppearance {
protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem& item) override;
};
class ZUV_EXPORT TGlyphButtonObjectAppearance : public TCustomGlyphButtonObjectAppearance {};

// An object appearance of one of the five class names ("TTextObjectAppearance",
// ...); null for any other name.
ZUV_EXPORT std::unique_ptr<TCommonObjectAppearance> CreateObjectAppearance(const QString& className);

// ---- appearances ----------------------------------------------------------------------------------------------

// The objects of one appearance.  A preset appearance publishes each of its
// objects as a property ("Text", "Image", ...); a dynamic one lists them in
// a collection.
class ZUV_EXPORT TItemAppearanceObjects : public TInterfacedPersistent {
public:
    ~TItemAppearanceObjects() override;
    // Every object, in order.
    virtual QList<TObjectAppearance*> Objects() const;
    // The appearance the objects are of (null while loose).
    TItemAppearanceProperties* Appearance = nullptr;
    // The objects changed (added, removed, renamed).
    void Changed();

protected:
    // A published object, made with its place (the preset tables).
    TObjectAppearance* addPublished(const char* property, std::unique_ptr<TObjectAppearance> object);

private:
    friend class TAppearancesRegistry;
    std::vector<std::pair<QByteArray, std::unique_ptr<TObjectAppearance>>> published_;
};

// One object of a dynamic appearance: its name, its class name (which makes
// the object) and the object.
class ZUV_EXPORT TAppearanceObjectItem : public ::TCollectionItem {
public:
    using ::TCollectionItem::TCollectionItem;
    QString AppearanceObjectName() const { return name_; }
    void SetAppearanceObjectName(const QString& name);
    QString AppearanceClassName() const { return className_; }
    // Makes a new object of that class (keeping the name); an unknown class
    // name leaves no object.
    void SetAppearanceClassName(const QString& className);
    TCommonObjectAppearance* Appearance() const { return appearance_.get(); }

private:
    QString name_;
    QString className_;
    std::unique_ptr<TCommonObjectAppearance> appearance_;
};

class TDynamicAppearance;
class ZUV_EXPORT TAppearanceObjectItemCollection : public ::TCollection {
public:
    explicit TAppearanceObjectItemCollection(TDynamicAppearance* owner);
    TAppearanceObjectItem* AddItem() { return static_cast<TAppearanceObjectItem*>(Add()); }
    TAppearanceObjectItem* Item(int index) const { return static_cast<TAppearanceObjectItem*>(Items(index)); }
    TDynamicAppearance* Owner() const { return owner_; }
    // Changes between BeginUpdate and EndUpdate are told once, at the end
    // (EndUpdate always tells: the base's Add, Delete and Move tell nothing).
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    void Changed();
    // The items of another collection, copied.
    void Assign(const TAppearanceObjectItemCollection& source);

private:
    TDynamicAppearance* owner_;
    int updates_ = 0;
    bool pending_ = false;
};

// An appearance whose objects the user lists.
class ZUV_EXPORT TDynamicAppearance : public TItemAppearanceObjects {
public:
    TDynamicAppearance();
    ~TDynamicAppearance() override;
    QList<TObjectAppearance*> Objects() const override;
    TAppearanceObjectItemCollection ObjectsCollection{this};
};

// The appearance of one purpose of a list view: its name in the registry,
// its height and its objects.
class ZUV_EXPORT TItemAppearanceProperties : public TInterfacedPersistent {
public:
    enum TKind { Item = 0, ItemEdit = 1, Header = 2, Footer = 3 };
    TItemAppearanceProperties(TCustomListView* owner, TKind kind);
    ~TItemAppearanceProperties() override;

    TKind Kind() const { return kind_; }
    TCustomListView* Owner() const { return owner_; }
    // The registered appearance's name; setting an unknown name does nothing.
    QString Name() const { return name_; }
    void SetName(const QString& name);
    // The class name of the objects (their holder), empty without one.
    QString AppearanceClassName() const;
    // Chooses the registered appearance of that holder class (the first so
    // named); an unknown class name does nothing.
    void SetAppearanceClassName(const QString& className);
    int Height() const { return height_; }
    void SetHeight(int height);
    // Written when it is not the kind's default.
    bool HeightStored() const { return height_ != DefaultHeight(); }
    int DefaultHeight() const { return kind_ == Header || kind_ == Footer ? 24 : 44; }
    TItemAppearanceObjects* Objects() const { return objects_.get(); }
    // The appearance is in use: the item appearance outside edit mode, the
    // edit appearance in it, headers and footers always.
    bool Active() const;

    // The designer's object of the appearance (not owned; null when none).
    TPersistent* DesignerObject() const { return designer_; }
    void SetDesignerObject(TPersistent* object) { designer_ = object; }

    // Told when the objects change and when the appearance goes.
    int Subscribe(std::function<void()> changed, std::function<void()> deleted);
    void Unsubscribe(int id);
    void Changed();

private:
    TCustomListView* owner_;
    TKind kind_;
    QString name_;
    int height_;
    std::unique_ptr<TItemAppearanceObjects> objects_;
    TPersistent* designer_ = nullptr;
    std::map<int, std::pair<std::function<void()>, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

// The appearance names a list view publishes ("ItemAppearance" in the form
// file).
class ZUV_EXPORT TPublishedAppearance : public ::TPersistent {
public:
    explicit TPublishedAppearance(TCustomListView* owner) : owner_(owner) {}
    TCustomListView* Owner() const { return owner_; }
    QString ItemAppearance() const;
    void SetItemAppearance(const QString& name);
    QString ItemEditAppearance() const;
    void SetItemEditAppearance(const QString& name);
    QString HeaderAppearance() const;
    void SetHeaderAppearance(const QString& name);
    QString FooterAppearance() const;
    void SetFooterAppearance(const QString& name);

private:
    TCustomListView* owner_;
};

// The appearances' objects a list view publishes ("ItemAppearanceObjects").
class ZUV_EXPORT TPublishedObjects : public ::TPersistent {
public:
    explicit TPublishedObjects(TCustomListView* owner) : owner_(owner) {}
    TCustomListView* Owner() const { return owner_; }
    TItemAppearanceObjects* ItemObjects() const;
    TItemAppearanceObjects* ItemEditObjects() const;
    TItemAppearanceObjects* HeaderObjects() const;
    TItemAppearanceObjects* FooterObjects() const;

private:
    TCustomListView* owner_;
};

// ---- the registry ---------------------------------------------------------------------------------------------

// Kinds an appearance serves, and the filters of GetRegisteredAppearances.
enum TRegisteredAppearanceKind { rakFooter = 1, rakHeader = 2, rakItem = 4, rakItemEdit = 8 };

struct TRegisteredAppearance {
    QString Name;
    // The class name of the objects holder.
    QString AppearanceClassName;
    int Kinds = 0;
    // The unit a form with the appearance uses (may be empty).
    QString UnitName;
    std::function<std::unique_ptr<TItemAppearanceObjects>()> Create;
};

class ZUV_EXPORT TAppearancesRegistry {
public:
    // Registered at the end; answers an id for UnregisterAppearance.
    static int RegisterAppearance(TRegisteredAppearance appearance);
    static void UnregisterAppearance(int id);
    // In registration order; filter 0: all, otherwise those whose kinds
    // share a bit with it.
    static QList<TRegisteredAppearance> GetRegisteredAppearances(int filter = 0);
    // The first registered of that name for the kind's filter (ignoring
    // case); null when none.
    static const TRegisteredAppearance* Find(const QString& name, int filter);
    static const TRegisteredAppearance* FindByClassName(const QString& className, int filter);
    // The library's own appearances, registered before the first look-up.
    static void RegisterDefaults();
    static void UnregisterDefaults();
};

// The filter of an appearance kind.
ZUV_EXPORT int AppearanceFilterOf(TItemAppearanceProperties::TKind kind);

// The list-view classes in the class registry (with RegisterZuvClasses).
void RegisterListViewClasses();
void UnregisterListViewClasses();
// A list-view class by name (ignoring case); null when none.
TPersistentClass FindListViewClass(const QString& className);
// The published properties of TCustomListView.
std::vector<TPropInfo> ListViewPublishedProperties();

} // namespace Zuv
