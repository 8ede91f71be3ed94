// List-view appearances: drawables, appearance objects, the preset and
// dynamic appearances, the registry of appearances.
#include "zuv/ListViewAppearances.h"

#include "zuv/ListView.h"

#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace Zuv {

// FNV-1a over whole UTF-16 units rather than bytes, so the result differs from a byte-wise hash of
// the same text. The product wraps in 32 unsigned bits and is then read as signed, so it may be
// negative: empty text gives -2128831035.
int StringHashCode(const QString& text)
{
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return qint32(h);
}

// Turns a kind, of which a property has one, into the bit that the registry tests against Kinds,
// where an appearance may carry several.
int AppearanceFilterOf(TItemAppearanceProperties::TKind kind)
{
    switch (kind) {
    case TItemAppearanceProperties::ItemEdit: return rakItemEdit;
    case TItemAppearanceProperties::Header: return rakHeader;
    case TItemAppearanceProperties::Footer: return rakFooter;
    default: return rakItem;
    }
}

// ---- drawables -------------------------------------------------------------------------------------------

void TListItemDrawable::CalculateLocalRect(const TRectF& destination, double sceneScale)
{
    (void)sceneScale;
    // A size of 0 or less means as large as the destination, and alignment then makes no
    // difference. Otherwise the item is aligned first and shifted after: in a destination from 0
    // to 200, a width of 44 starts at 78 centred or 156 trailing, and an offset of -10 makes the
    // latter 146.
    const double w = Width > 0 ? Width : destination.width();
    const double h = Height > 0 ? Height : destination.height();
    auto place = [](TListItemAlign a, double from, double room, double size) {
        switch (a) {
        case TListItemAlign::Center: return from + (room - size) / 2;
        case TListItemAlign::Trailing: return from + room - size;
        default: return from;
        }
    };
    localRect_ = TRectF(place(Align, destination.left(), destination.width(), w) + PlaceOffset.x(),
                        place(VertAlign, destination.top(), destination.height(), h) + PlaceOffset.y(), w, h);
}

void TListItemDrawable::UpdateValuesFromResources(const TListItemStyleResources&, TListItemPurpose) {}

void TListItemText::UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose purpose)
{
    // Set from the resources at each paint, so a colour put into the drawable beforehand does not
    // last. Header and footer text share one colour.
    TextColor = purpose == TListItemPurpose::None ? resources.DefaultTextColor : resources.HeaderTextColor;
}

void TListItemText::Render(TCanvas& canvas, int)
{
    canvas.Fill.Kind = TBrushKind::Solid;
    canvas.Fill.Color = TextColor;
    canvas.FillText(localRect_, Text, false, Opacity, 0, TextAlign, TTextAlign::Center);
}

void TListItemImage::Render(TCanvas& canvas, int)
{
    // An item without picture data gets a null picture from MakeDrawable, which draws nothing.
    if (Picture.isNull()) return;
    TBitmap bitmap;
    bitmap.SetImage(Picture);
    // The whole picture is mapped onto the local rectangle, so its proportions follow that
    // rectangle and not the picture.
    canvas.DrawBitmap(bitmap, TRectF(0, 0, bitmap.Width(), bitmap.Height()), localRect_, Opacity);
}

void TListItemAccessory::UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose)
{
    Color = resources.AccessoryColor;
}

void TListItemAccessory::Render(TCanvas& canvas, int)
{
    // A chevron pointing to the trailing edge.
    const TRectF r = localRect_;
    // A quarter of the shorter side sets the size. In 44 by 44, s is 11: the strokes run from 5.5
    // left and 11 above the centre to a tip 5.5 right of it, and back to 5.5 left and 11 below.
    const double cx = r.center().x(), cy = r.center().y(), s = std::min(r.width(), r.height()) / 4;
    canvas.Stroke.Kind = TBrushKind::Solid;
    canvas.Stroke.Color = Color;
    canvas.Stroke.Thickness = 2;
    canvas.DrawLine({cx - s / 2, cy - s}, {cx + s / 2, cy}, Opacity);
    canvas.DrawLine({cx + s / 2, cy}, {cx - s / 2, cy + s}, Opacity);
}

void TListItemTextButton::UpdateValuesFromResources(const TListItemStyleResources& resources, TListItemPurpose)
{
    TextColor = resources.ButtonTextColor;
}

void TListItemTextButton::Render(TCanvas& canvas, int)
{
    canvas.Stroke.Kind = TBrushKind::Solid;
    canvas.Stroke.Color = TextColor;
    canvas.Stroke.Thickness = 1;
    // Drawn one unit inside the bounds, as a stroke lies half on each side of its line and would
    // otherwise stick out.
    canvas.DrawRect(localRect_.adjusted(1, 1, -1, -1), 4, 4, Opacity);
    canvas.Fill.Kind = TBrushKind::Solid;
    canvas.Fill.Color = TextColor;
    canvas.FillText(localRect_, Text, false, Opacity, 0, TTextAlign::Center, TTextAlign::Center);
}

void TListItemGlyphButton::Render(TCanvas& canvas, int)
{
    // The circle takes 0.6 of the shorter side and sits in the centre: 44 by 30 gives a diameter
    // of 18.
    const double d = std::min(localRect_.width(), localRect_.height()) * 0.6;
    const TRectF circle(localRect_.center().x() - d / 2, localRect_.center().y() - d / 2, d, d);
    canvas.Stroke.Kind = TBrushKind::Solid;
    canvas.Stroke.Color = 0xFF8E8E93;
    canvas.Stroke.Thickness = 1;
    canvas.DrawEllipse(circle, Opacity);
    if (Checked) {
        canvas.Fill.Kind = TBrushKind::Solid;
        canvas.Fill.Color = 0xFF007AFF;
        canvas.FillEllipse(circle, Opacity);
    }
}

// ---- appearance objects ------------------------------------------------------------------------------------

TObjectAppearance::TObjectAppearance() { KeepDefaults(); }

TObjectAppearance::~TObjectAppearance()
{
    // The shim refers back to this object, so it has to hear of the end before the object is gone.
    if (shim_) shim_->PersistentFreed(this);
}

HResult TObjectAppearance::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IDesignablePersistent::IID) {
        *obj = static_cast<IDesignablePersistent*>(this);
        return S_OK;
    }
    if (iid == IDesignablePersistentBounds::IID) {
        *obj = static_cast<IDesignablePersistentBounds*>(this);
        return S_OK;
    }
    if (iid == IDesignerShimBinding::IID) {
        *obj = static_cast<IDesignerShimBinding*>(this);
        return S_OK;
    }
    return TInterfacedPersistent::QueryInterface(iid, obj);
}

// Takes the current values as the defaults that DiffersFromDefault compares with. Whoever builds
// an object sets its initial size first and calls this afterwards; otherwise those initial values
// would count as changes made by the user.
void TObjectAppearance::KeepDefaults()
{
    defaults_ = {Visible, Width, Height, PlaceOffset.Point, int(Align), int(VertAlign), DataMember, TextValue()};
}

// Names are compared exactly, and PlaceOffset can be asked for whole or by coordinate. A property
// not kept among the defaults, such as Opacity, counts as different, so it is not mistaken for
// unchanged.
bool TObjectAppearance::DiffersFromDefault(const char* property) const
{
    const QByteArrayView p(property);
    if (p == "Visible") return Visible != defaults_.Visible;
    if (p == "Width") return Width != defaults_.Width;
    if (p == "Height") return Height != defaults_.Height;
    if (p == "Align") return int(Align) != defaults_.Align;
    if (p == "VertAlign") return int(VertAlign) != defaults_.VertAlign;
    if (p == "DataMember") return DataMember != defaults_.DataMember;
    if (p == "PlaceOffset") return PlaceOffset.Point != defaults_.PlaceOffset;
    if (p == "PlaceOffset.X") return PlaceOffset.X() != defaults_.PlaceOffset.x();
    if (p == "PlaceOffset.Y") return PlaceOffset.Y() != defaults_.PlaceOffset.y();
    if (p == "Text") return TextValue() != defaults_.Text;
    return true;
}

// Climbs from the object through its holder and appearance to the list view; null if the holder or
// the appearance is not linked.
TPersistent* TObjectAppearance::GetDesignParent()
{
    return Holder && Holder->Appearance ? Holder->Appearance->Owner() : nullptr;
}

QRect TObjectAppearance::GetBoundsRect() { return shim_ ? shim_->GetShimBoundsRect() : QRect(); }

void TObjectAppearance::SetBoundsRect(const QRect& rect)
{
    TRectF r;
    {
        // The shim may go with the change below: no reference outlives this.
        IPtr<IListViewDrawableShim> drawable =
            shim_ ? Supports<IListViewDrawableShim>(shim_) : IPtr<IListViewDrawableShim>();
        // Without a shim that can translate the rectangle nothing changes, since the designer's
        // coordinates mean nothing to this object by themselves.
        if (!drawable) return;
        r = drawable->CalcAppearanceBounds(QRectF(rect), TRectF(PlaceOffset.X(), PlaceOffset.Y(), Width, Height));
    }
    // The shim's answer is in the object's own terms: its top left is the new offset from the
    // aligned place, not a position in the list. Changed comes last, so that listeners see the
    // offset and both sizes together.
    PlaceOffset.SetPoint(r.topLeft());
    Width = r.width();
    Height = r.height();
    if (Holder) Holder->Changed();
}

// Copies the settings shared by every kind of drawable. They are copies, so a later change of the
// appearance shows only once the drawable is built again.
void TObjectAppearance::placeDrawable(TListItemDrawable& d) const
{
    d.Name = Name;
    d.Visible = Visible;
    d.Width = Width;
    d.Height = Height;
    d.PlaceOffset = PlaceOffset.Point;
    d.Align = Align;
    d.VertAlign = VertAlign;
    d.Opacity = Opacity;
}

// MakeDrawable supplies the content of the particular class, and the common placement is laid over
// it. A null result is passed on, and TListItem::CreateObjects skips it.
std::unique_ptr<TListItemDrawable> TObjectAppearance::CreateObject(TListItem& item)
{
    std::unique_ptr<TListItemDrawable> d = MakeDrawable(item);
    if (d) placeDrawable(*d);
    return d;
}

namespace {
// The key into the item's data: DataMember if set, otherwise the object's own name.
QString dataName(const TObjectAppearance& o) { return o.DataMember.isEmpty() ? o.Name : o.DataMember; }
} // namespace

std::unique_ptr<TListItemDrawable> TCustomTextObjectAppearance::MakeDrawable(TListItem& item)
{
    auto d = std::make_unique<TListItemText>();
    // Item data wins even when it is an empty string, as only validity is tested. Next comes the
    // object's own Text. The item's Text is used last, and only by an object named "Text", in any
    // case: an object named "Detail" without data or text stays empty.
    const QVariant v = item.Data(dataName(*this));
    d->Text = v.isValid() ? v.toString()
                          : (Text.isEmpty() && Name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ? item.Text
                                                                                                             : Text);
    d->TextAlign = TextAlign;
    return d;
}

std::unique_ptr<TListItemDrawable> TCustomImageObjectAppearance::MakeDrawable(TListItem& item)
{
    auto d = std::make_unique<TListItemImage>();
    d->Picture = item.Data(dataName(*this)).value<QImage>();
    return d;
}

std::unique_ptr<TListItemDrawable> TAccessoryObjectAppearance::MakeDrawable(TListItem&)
{
    return std::make_unique<TListItemAccessory>();
}

std::unique_ptr<TListItemDrawable> TCustomTextButtonObjectAppearance::MakeDrawable(TListItem& item)
{
    auto d = std::make_unique<TListItemTextButton>();
    const QVariant v = item.Data(dataName(*this));
    // Unlike a text object, a button doesn't fall back on the item's Text, whatever its name.
    d->Text = v.isValid() ? v.toString() : Text;
    return d;
}

std::unique_ptr<TListItemDrawable> TCustomGlyphButtonObjectAppearance::MakeDrawable(TListItem& item)
{
    auto d = std::make_unique<TListItemGlyphButton>();
    // Missing data converts to false, so the button starts unchecked.
    d->Checked = item.Data(dataName(*this)).toBool();
    return d;
}

// Case does not matter. An unknown name gives null, which the collection item accepts: it keeps
// the class name and has no object.
std::unique_ptr<TCommonObjectAppearance> CreateObjectAppearance(const QString& className)
{
    const QString n = className.toLower();
    if (n == QLatin1String("ttextobjectappearance")) return std::make_unique<TTextObjectAppearance>();
    if (n == QLatin1String("timageobjectappearance")) return std::make_unique<TImageObjectAppearance>();
    if (n == QLatin1String("taccessoryobjectappearance")) return std::make_unique<TAccessoryObjectAppearance>();
    if (n == QLatin1String("ttextbuttonobjectappearance")) return std::make_unique<TTextButtonObjectAppearance>();
    if (n == QLatin1String("tglyphbuttonobjectappearance")) return std::make_unique<TGlyphButtonObjectAppearance>();
    return {};
}

// ---- holders ------------------------------------------------------------------------------------------------

TItemAppearanceObjects::~TItemAppearanceObjects() = default;

// In the order of publishing, which is also the order of drawing, so later objects lie over
// earlier ones. The pointers are borrowed from the holder.
QList<TObjectAppearance*> TItemAppearanceObjects::Objects() const
{
    QList<TObjectAppearance*> out;
    for (const auto& p : published_) out << p.second.get();
    return out;
}

// Passes the change up: from an object to its holder, to the appearance properties, and from there
// to the listeners and the list view.
void TItemAppearanceObjects::Changed()
{
    if (Appearance) Appearance->Changed();
}

// Takes ownership and returns a borrowed pointer. The property name becomes the object's name, so
// item data stored under it finds its way to the object unless DataMember says otherwise. Sizes
// given before this call become the defaults; those set after it count as changes.
TObjectAppearance* TItemAppearanceObjects::addPublished(const char* property, std::unique_ptr<TObjectAppearance> object)
{
    object->Name = QString::fromLatin1(property);
    object->Holder = this;
    object->KeepDefaults();
    published_.emplace_back(QByteArray(property), std::move(object));
    return published_.back().second.get();
}

// The name is kept in the item as well as in its object, so it may be set before the class and
// survives a change of class.
void TAppearanceObjectItem::SetAppearanceObjectName(const QString& name)
{
    name_ = name;
    if (appearance_) appearance_->Name = name;
    if (auto* c = dynamic_cast<TAppearanceObjectItemCollection*>(Collection())) c->Changed();
}

// Builds a new object, even for the class already set, and frees the old one with its settings.
// Size, place and the like must therefore be set after the class, and pointers to the former
// object are no longer good.
void TAppearanceObjectItem::SetAppearanceClassName(const QString& className)
{
    className_ = className;
    appearance_ = CreateObjectAppearance(className);
    auto* c = dynamic_cast<TAppearanceObjectItemCollection*>(Collection());
    if (appearance_) {
        appearance_->Name = name_;
        // The holder is the dynamic appearance that owns the collection, so a change of the object
        // takes the same way up as that of a published one.
        appearance_->Holder = c ? c->Owner() : nullptr;
        appearance_->Width = 44;
        appearance_->Height = 44;
        // After the sizes, so that 44 by 44 is the default here and not a difference.
        appearance_->KeepDefaults();
    }
    if (c) c->Changed();
}

TAppearanceObjectItemCollection::TAppearanceObjectItemCollection(TDynamicAppearance* owner)
    : TCollection([](TCollection* c) { return std::make_unique<TAppearanceObjectItem>(c); }), owner_(owner)
{}

// Reports at the outermost end without consulting pending_.
void TAppearanceObjectItemCollection::EndUpdate()
{
    // Items may have been added, deleted or moved through the base.
    if (updates_ > 0 && --updates_ == 0) Changed();
}

// Only notes the change while an update runs; otherwise passes it to the owning appearance.
void TAppearanceObjectItemCollection::Changed()
{
    if (updates_ > 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    if (owner_) owner_->Changed();
}

void TAppearanceObjectItemCollection::Assign(const TAppearanceObjectItemCollection& source)
{
    // Clear below would empty the source too if both were the same collection.
    if (&source == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        TAppearanceObjectItem* from = source.Item(i);
        TAppearanceObjectItem* to = AddItem();
        // The name may come first, but the class must precede the settings, because it creates the
        // object they go into. The copy's defaults stay those of a fresh object: a copied width of
        // 60 still differs from 44.
        to->SetAppearanceObjectName(from->AppearanceObjectName());
        to->SetAppearanceClassName(from->AppearanceClassName());
        if (from->Appearance() && to->Appearance()) {
            TCommonObjectAppearance* a = to->Appearance();
            const TCommonObjectAppearance* b = from->Appearance();
            a->Visible = b->Visible;
            a->Width = b->Width;
            a->Height = b->Height;
            a->PlaceOffset.SetPoint(b->PlaceOffset.Point);
            a->Align = b->Align;
            a->VertAlign = b->VertAlign;
            a->DataMember = b->DataMember;
        }
    }
    // The setters above only noted their changes, so the owner hears of the whole copy once.
    EndUpdate();
}

TDynamicAppearance::TDynamicAppearance() = default;
TDynamicAppearance::~TDynamicAppearance() = default;

// Items whose class gave no object are left out, so a position here need not be the position in
// the collection.
QList<TObjectAppearance*> TDynamicAppearance::Objects() const
{
    QList<TObjectAppearance*> out;
    for (int i = 0; i < ObjectsCollection.Count(); ++i)
        if (TCommonObjectAppearance* a = ObjectsCollection.Item(i)->Appearance()) out << a;
    return out;
}

// ---- appearance properties -------------------------------------------------------------------------------------

TItemAppearanceProperties::TItemAppearanceProperties(TCustomListView* owner, TKind kind)
    : owner_(owner), kind_(kind), height_(DefaultHeight())
{}

TItemAppearanceProperties::~TItemAppearanceProperties()
{
    // Listeners may unsubscribe while told.
    auto listeners = std::move(listeners_);
    for (auto& [id, l] : listeners)
        if (l.second) l.second();
}

// A name that is not registered for this kind leaves everything as it is. The registry's spelling
// is stored, not the caller's. Setting the current name again does nothing while its objects
// exist, which keeps their settings; a new name frees the old objects, and pointers to them end
// there.
void TItemAppearanceProperties::SetName(const QString& name)
{
    const TRegisteredAppearance* r = TAppearancesRegistry::Find(name, AppearanceFilterOf(kind_));
    if (!r || (r->Name == name_ && objects_)) return;
    name_ = r->Name;
    objects_ = r->Create ? r->Create() : nullptr;
    // Linked before Changed, as the objects reach the listeners only through this pointer.
    if (objects_) objects_->Appearance = this;
    Changed();
}

QString TItemAppearanceProperties::AppearanceClassName() const
{
    return objects_ ? QString::fromUtf8(ClassOf(*objects_) ? ClassOf(*objects_)->ClassName : QByteArray()) : QString();
}

void TItemAppearanceProperties::SetAppearanceClassName(const QString& className)
{
    // Several names may share a class. Without this test, setting the class already in use could
    // switch to the first name registered with it.
    if (className.compare(AppearanceClassName(), Qt::CaseInsensitive) == 0) return;
    if (const TRegisteredAppearance* r = TAppearancesRegistry::FindByClassName(className, AppearanceFilterOf(kind_)))
        SetName(r->Name);
}

void TItemAppearanceProperties::SetHeight(int height)
{
    // Negative heights become 0. The value 0 is kept as it is and does not stand for the default
    // height.
    height_ = std::max(0, height);
    Changed();
}

// Item and ItemEdit take turns with the edit mode. Without a list view, ItemEdit is inactive and
// the other kinds are active.
bool TItemAppearanceProperties::Active() const
{
    switch (kind_) {
    case Item: return !owner_ || !owner_->EditMode();
    case ItemEdit: return owner_ && owner_->EditMode();
    default: return true;
    }
}

// Ids count up and are not given out again, so an old id can't hit a later listener. Either
// function may be empty; deleted is called from the destructor.
int TItemAppearanceProperties::Subscribe(std::function<void()> changed, std::function<void()> deleted)
{
    const int id = nextListener_++;
    listeners_[id] = {std::move(changed), std::move(deleted)};
    return id;
}

void TItemAppearanceProperties::Unsubscribe(int id) { listeners_.erase(id); }

// Goes by a copy of the ids, as a listener may alter the list. One removed by an earlier listener
// is no longer found and is skipped; one added meanwhile waits for the next change. The list view
// comes last.
void TItemAppearanceProperties::Changed()
{
    std::vector<int> ids;
    for (const auto& [id, l] : listeners_) ids.push_back(id);
    for (int id : ids)
        if (auto it = listeners_.find(id); it != listeners_.end() && it->second.first) it->second.first();
    if (owner_) owner_->ItemsChanged();
}

// ---- published appearance --------------------------------------------------------------------------------------

#define ZUV_PUBLISHED_NAME(Getter, Kind)                                                                               \
    QString TPublishedAppearance::Getter() const                                                                       \
    {                                                                                                                  \
        return owner_->Appearance(TItemAppearanceProperties::Kind)->Name();                                            \
    }                                                                                                                  \
    void TPublishedAppearance::Set##Getter(const QString& name)                                                        \
    {                                                                                                                  \
        owner_->Appearance(TItemAppearanceProperties::Kind)->SetName(name);                                            \
    }
// Each line makes a getter and a setter that go to the list view's properties of that kind. The
// setter uses SetName, so a name not registered for the kind is ignored.
ZUV_PUBLISHED_NAME(ItemAppearance, Item)
ZUV_PUBLISHED_NAME(ItemEditAppearance, ItemEdit)
ZUV_PUBLISHED_NAME(HeaderAppearance, Header)
ZUV_PUBLISHED_NAME(FooterAppearance, Footer)
#undef ZUV_PUBLISHED_NAME

TItemAppearanceObjects* TPublishedObjects::ItemObjects() const
{
    // Looked up afresh at each call, because a new appearance name replaces the objects; the
    // pointer should not be kept across such a change.
    return owner_->Appearance(TItemAppearanceProperties::Item)->Objects();
}
TItemAppearanceObjects* TPublishedObjects::ItemEditObjects() const
{
    return owner_->Appearance(TItemAppearanceProperties::ItemEdit)->Objects();
}
TItemAppearanceObjects* TPublishedObjects::HeaderObjects() const
{
    return owner_->Appearance(TItemAppearanceProperties::Header)->Objects();
}
TItemAppearanceObjects* TPublishedObjects::FooterObjects() const
{
    return owner_->Appearance(TItemAppearanceProperties::Footer)->Objects();
}

// ---- registry ----------------------------------------------------------------------------------------------------

namespace {
// The lock guards both the list and nextId. Order matters: look-ups take the first match.
struct RegistryData {
    std::mutex lock;
    std::vector<std::pair<int, TRegisteredAppearance>> list;
    int nextId = 1;
};
RegistryData& appearances()
{
    static RegistryData d;
    return d;
}
// The library's own appearances are there from the first look-up on.
void ensureDefaults()
{
    static std::once_flag once;
    // RegisterAppearance doesn't come through here. If it did, registering from within the call
    // would wait for itself.
    std::call_once(once, [] { TAppearancesRegistry::RegisterDefaults(); });
}
} // namespace

// Doesn't check for a name already taken. Since the library's own appearances are added at the
// first look-up, one registered before that stands ahead of them and wins under the same name.
int TAppearancesRegistry::RegisterAppearance(TRegisteredAppearance appearance)
{
    RegistryData& d = appearances();
    std::lock_guard g(d.lock);
    const int id = d.nextId++;
    d.list.emplace_back(id, std::move(appearance));
    return id;
}

// An id that is unknown or already removed has no effect.
void TAppearancesRegistry::UnregisterAppearance(int id)
{
    RegistryData& d = appearances();
    std::lock_guard g(d.lock);
    std::erase_if(d.list, [id](const auto& p) { return p.first == id; });
}

QList<TRegisteredAppearance> TAppearancesRegistry::GetRegisteredAppearances(int filter)
{
    // Has to come before the lock: adding an appearance takes the same mutex, which a thread can't
    // lock twice.
    ensureDefaults();
    RegistryData& d = appearances();
    std::lock_guard g(d.lock);
    QList<TRegisteredAppearance> out;
    // A filter of 0 takes each appearance; otherwise one shared bit is enough, so one registered
    // for header and footer turns up for either. The list holds copies, which later registrations
    // don't touch.
    for (const auto& [id, a] : d.list)
        if (filter == 0 || (a.Kinds & filter)) out << a;
    return out;
}

// Case does not matter in the name, and the first match in order of registration wins. The filter
// allows one name to stand for different appearances in different kinds.
const TRegisteredAppearance* TAppearancesRegistry::Find(const QString& name, int filter)
{
    ensureDefaults();
    RegistryData& d = appearances();
    std::lock_guard g(d.lock);
    for (const auto& [id, a] : d.list)
        if ((filter == 0 || (a.Kinds & filter)) && a.Name.compare(name, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// The same search by class. Where several names share a class the first registered is answered, so
// a class name alone may not lead back to the name it came from.
const TRegisteredAppearance* TAppearancesRegistry::FindByClassName(const QString& className, int filter)
{
    ensureDefaults();
    RegistryData& d = appearances();
    std::lock_guard g(d.lock);
    for (const auto& [id, a] : d.list)
        if ((filter == 0 || (a.Kinds & filter)) && a.AppearanceClassName.compare(className, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

} // namespace Zuv
