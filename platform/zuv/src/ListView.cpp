// The list view, its items and adapter, and the platform services.
#include "zuv/ListView.h"

#include <mutex>

namespace Zuv {

// ---- items -------------------------------------------------------------------------------------------------

TListItem::~TListItem() = default;

// Searched for on each call, so the answer follows insertions; -1 without an adapter or when the
// adapter does not hold the item.
int TListItem::Index() const { return adapter_ ? adapter_->IndexOf(this) : -1; }

// Headers and footers have one appearance each, while other items switch with the list view's edit
// mode. Null when the item has no adapter or the adapter no list view.
TItemAppearanceProperties* TListItem::Appearance() const
{
    TCustomListView* lv = adapter_ ? adapter_->ListView() : nullptr;
    if (!lv) return nullptr;
    switch (Purpose) {
    case TListItemPurpose::Header: return lv->Appearance(TItemAppearanceProperties::Header);
    case TListItemPurpose::Footer: return lv->Appearance(TItemAppearanceProperties::Footer);
    default:
        return lv->Appearance(lv->EditMode() ? TItemAppearanceProperties::ItemEdit : TItemAppearanceProperties::Item);
    }
}

// The item's own height wins if positive, then the height of its appearance, which may be 0; 44
// serves only when there is no appearance.
int TListItem::EffectiveHeight() const
{
    if (Height > 0) return Height;
    TItemAppearanceProperties* a = Appearance();
    return a ? a->Height() : 44;
}

// Names are folded to lower case, so "Detail" and "DETAIL" share one value and the later call
// wins. The drawables built from the old data are marked stale, not rebuilt here.
void TListItem::SetData(const QString& name, const QVariant& value)
{
    data_.insert(name.toLower(), value);
    valid_ = false;
}

// A surplus call is ignored, so the count can't go below zero and upset a later pair.
void TListItem::EndUpdate()
{
    if (updates_ > 0) --updates_;
}

// Rebuilds the drawables from the current appearance. The old ones go first and the item counts as
// valid even if there is no appearance, in which case it stays empty. Appearance objects that make
// no drawable are passed over.
void TListItem::CreateObjects()
{
    drawables_.clear();
    valid_ = true;
    TItemAppearanceProperties* a = Appearance();
    if (!a || !a->Objects()) return;
    for (TObjectAppearance* o : a->Objects()->Objects())
        if (std::unique_ptr<TListItemDrawable> d = o->CreateObject(*this)) drawables_.push_back(std::move(d));
}

// ---- adapter -----------------------------------------------------------------------------------------------

TAppearanceListViewItems::~TAppearanceListViewItems() = default;

int TAppearanceListViewItems::IndexOf(const TListItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

// The adapter owns the item; the returned pointer is good until the item is removed. Any index
// outside the list appends: with three items, -1, 3 and 9 all add at the end, while 1 inserts
// before the second.
TListViewItem* TAppearanceListViewItems::DoAddItem(int index)
{
    auto item = std::make_unique<TListViewItem>(this);
    TListViewItem* raw = item.get();
    if (index < 0 || index >= int(items_.size())) items_.push_back(std::move(item));
    else items_.insert(items_.begin() + index, std::move(item));
    itemsChanged();
    return raw;
}

void TAppearanceListViewItems::DoClear()
{
    items_.clear();
    itemsChanged();
}

QList<TListViewItem*> TAppearanceListViewItems::DoGetUnfilteredItems()
{
    QList<TListViewItem*> out;
    for (const auto& i : items_) out << i.get();
    return out;
}

void TAppearanceListViewItems::DoResetViews()
{
    for (const auto& i : items_) i->Invalidate();
}

// Only the adapter the list view currently uses may report. One replaced through SetAdapter can
// still be filled without disturbing the view.
void TAppearanceListViewItems::itemsChanged()
{
    if (listView_ && listView_->Items() == this) listView_->ItemsChanged();
}

// ---- platform services -------------------------------------------------------------------------------------

namespace {
// The lock guards the list, which holds at most one service for an interface, because adding a
// second replaces the first.
struct Services {
    std::mutex lock;
    std::vector<std::pair<TGUID, IPtr<IInterface>>> list;
};
// Created on first use, so registering works even from static initialisers that run before those
// of this file.
Services& services()
{
    static Services s;
    return s;
}
} // namespace

void TPlatformServices::AddPlatformService(const TGUID& iid, const IPtr<IInterface>& service)
{
    Services& s = services();
    std::lock_guard g(s.lock);
    for (auto& p : s.list)
        if (p.first == iid) {
            p.second = service;
            return;
        }
    s.list.emplace_back(iid, service);
}

void TPlatformServices::RemovePlatformService(const TGUID& iid)
{
    // Declared before the guard and so destroyed after it: the service is released with the lock
    // already free. If its destructor called back into these functions while the mutex was held,
    // it would block itself.
    IPtr<IInterface> gone;
    Services& s = services();
    std::lock_guard g(s.lock);
    for (auto it = s.list.begin(); it != s.list.end(); ++it)
        if (it->first == iid) {
            gone = std::move(it->second);
            s.list.erase(it);
            break;
        }
}

IPtr<IInterface> TPlatformServices::GetPlatformService(const TGUID& iid)
{
    Services& s = services();
    std::lock_guard g(s.lock);
    // The result is copied while the lock is held, so a removal at the same time can't pull the
    // entry away during the copy.
    for (const auto& p : s.list)
        if (p.first == iid) return p.second;
    return {};
}

// ---- the list view -------------------------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner)
    : TStyledControl(owner), own_(std::make_unique<TAppearanceListViewItems>(this)), adapter_(own_.get())
{
    // The index is both the place in this table and the TKind, so the names follow the order of
    // that enumeration. Header and footer start with the same appearance.
    static const char* const kDefaults[4] = {"ListItem", "ListItemDelete", "ListHeader", "ListHeader"};
    for (int k = 0; k < 4; ++k) {
        appearances_[k] = std::make_unique<TItemAppearanceProperties>(this, TItemAppearanceProperties::TKind(k));
        appearances_[k]->SetName(QString::fromLatin1(kDefaults[k]));
    }
    Size.Width = 200;
    Size.Height = 240;
}

TCustomListView::~TCustomListView()
{
    // The presentation goes first: a design package's service forgets the
    // list view (design mode off) before anything of it is freed.
    if (IPtr<IZUVListViewPresentationService> s = TPlatformServices::Get<IZUVListViewPresentationService>())
        s->DetachPresentation(this);
    presentation_ = nullptr;
    // Done by hand while the list view's other members still exist, because each appearance tells
    // its listeners of its end.
    for (auto& a : appearances_) a.reset();
}

HResult TCustomListView::QueryInterface(const TGUID& iid, void** obj)
{
    // Each interface base has its own address within the object, so the pointer must be cast to
    // the very base asked for before it goes into the untyped result.
    if (iid == IListViewPresentationParent::IID) {
        *obj = static_cast<IListViewPresentationParent*>(this);
        return S_OK;
    }
    if (iid == IPublishedAppearanceOwner::IID) {
        *obj = static_cast<IPublishedAppearanceOwner*>(this);
        return S_OK;
    }
    return TStyledControl::QueryInterface(iid, obj);
}

// The list view does not own a foreign adapter; the caller keeps it alive while it is set. Null
// returns to the built-in one.
void TCustomListView::SetAdapter(TAppearanceListViewItems* adapter)
{
    adapter_ = adapter ? adapter : own_.get();
    ItemsChanged();
}

// Only the outermost call reports, and only if something changed meanwhile. The count is already 0
// by then, so ItemsChanged goes through instead of deferring again.
void TCustomListView::EndUpdate()
{
    if (updates_ > 0 && --updates_ == 0 && pendingChange_) ItemsChanged();
}

// Within an update it only notes the change: ten items added between BeginUpdate and EndUpdate
// reach the presentation as one ItemsUpdated.
void TCustomListView::ItemsChanged()
{
    if (updates_ > 0) {
        pendingChange_ = true;
        return;
    }
    pendingChange_ = false;
    if (presentation_) presentation_->ItemsUpdated();
}

void TCustomListView::SetEditMode(bool value)
{
    if (editMode_ == value) return;
    // Stored before anyone is told, because TListItem::Appearance reads the mode to choose between
    // the Item and ItemEdit appearances.
    editMode_ = value;
    if (adapter_) adapter_->ResetViews();
    if (presentation_) presentation_->EditModeChanged();
    ItemsChanged();
}

// The rectangle is relative to the item, with its top at 0 whatever the index; Paint moves it down
// to the item's place. An index out of range gives an empty rectangle.
TRectF TCustomListView::GetItemClientRect(int index)
{
    if (!adapter_ || index < 0 || index >= adapter_->Count()) return {};
    return TRectF(0, 0, Width(), adapter_->Item(index)->EffectiveHeight());
}

void TCustomListView::RecreateNativePresentation()
{
    IPtr<IZUVListViewPresentationService> s = TPlatformServices::Get<IZUVListViewPresentationService>();
    // Without a registered service there is no presentation, and Paint draws the items itself.
    presentation_ = s ? s->AttachPresentation(this) : IPtr<IListViewPresentation>();
}

void TCustomListView::Loaded()
{
    TStyledControl::Loaded();
    // Only a design-time list view asks for a presentation here, and only after the base has
    // finished loading.
    if (IsDesigning()) RecreateNativePresentation();
}

void TCustomListView::Resized()
{
    if (presentation_) presentation_->SizeChanged();
}

void TCustomListView::Paint(TCanvas& canvas)
{
    canvas.Fill.Kind = TBrushKind::Solid;
    canvas.Fill.Color = BackgroundColor;
    canvas.FillRect(LocalRect(), 0, 0, PaintOpacity());
    // With a presentation, only the background is drawn here.
    if (presentation_ || !adapter_) return;
    double y = 0;
    // Stacks items from the top and stops at the first that would start below the control. At
    // height 240 and 44 for each item, they start at 0, 44 and so on to 220: six are drawn, the
    // last one in part.
    for (int i = 0; i < adapter_->Count() && y < Height(); ++i) {
        TListViewItem* item = adapter_->Item(i);
        const TRectF r = GetItemClientRect(i).translated(0, y);
        // The drawables are built anew on each paint, so they match the current data and edit
        // mode. They take their colours first, then their place, and are then rendered, as Render
        // relies on both.
        item->CreateObjects();
        for (const auto& d : item->Drawables()) {
            d->UpdateValuesFromResources(StyleResources, item->Purpose);
            d->CalculateLocalRect(r, 1);
            if (d->Visible) d->Render(canvas, 0);
        }
        y += r.height();
    }
}

} // namespace Zuv
