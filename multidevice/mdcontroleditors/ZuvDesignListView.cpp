/*
 * Shows prototype items in a list view at design time and ties what is drawn to the appearance
 * objects behind it. The singleton manager keeps its state per list view: enabling one swaps its
 * adapter for a TPosticheItems holding a header, a plain item and a footer, and disabling puts the
 * cached items back. ReloadData in the presentation fills those items with sample data and lays a
 * TListItemShim over each one in view, which in turn creates a child shim per visible drawable and
 * binds it to the appearance object of the same name. AttachPresentation yields a presentation
 * only for an enabled view.
 */
#include "mdcontroleditors/ZuvDesignListView.h"

#include "mdcontroleditors/ZuvDsnConst.h"

#include "zuv/Registration.h"

#include "hostcore/RegistrationList.h"
#include "rtl/Format.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

using namespace Zuv;

namespace ZuvDesignListView {

namespace {

// Prototype item names by purpose (none, header, footer).
const char* const kPrototypeNames[3] = {"Item%s%d", "Header%s%d", "Footer%s%d"};

// SampleColor takes a hash modulo 11 to index this table, so the divisor there and the length here
// must change together.
const TAlphaColor kSampleColors[11] = {0xFF00008B, 0xFF008B8B, 0xFFB8860B, 0xFFA9A9A9, 0xFF006400, 0xFFA9A9A9,
                                       0xFFBDB76B, 0xFF8B008B, 0xFF556B2F, 0xFFFF8C00, 0xFF9932CC};

QString purposeText(TListItemPurpose purpose)
{
    switch (purpose) {
    case TListItemPurpose::Header: return SHeaderPurpose;
    case TListItemPurpose::Footer: return SFooterPurpose;
    default: return SItemPurpose;
    }
}

// Draws the shim's dashed outline.
void dashedOutline(Zuv::TControl& control, TCanvas& canvas, double opacity)
{
    // Only the dash style is put back at the end; kind, colour and thickness stay changed on the
    // canvas, so later drawing must set its own. The half-unit inset centres the 1-unit line
    // inside the control's edge instead of straddling it.
    canvas.Stroke.Kind = TBrushKind::Solid;
    canvas.Stroke.Color = 0xA0909090;
    canvas.Stroke.Thickness = 1;
    canvas.Stroke.Dash = TStrokeDash::Dash;
    canvas.DrawRect(control.LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, opacity);
    canvas.Stroke.Dash = TStrokeDash::Solid;
}

// The designer-object binding of a persistent (null when it has none).
IPtr<IDesignerShimBinding> bindingOf(TPersistent* persistent)
{
    return persistent ? PersistentSupports<IDesignerShimBinding>(persistent) : IPtr<IDesignerShimBinding>();
}

// Does nothing when there is no appearance, no designer object, or no binding interface on that
// object, so callers can pass lookup results straight in.
void unbindDesignerObject(TItemAppearanceProperties* appearance)
{
    if (!appearance) return;
    if (IPtr<IDesignerShimBinding> b = bindingOf(appearance->DesignerObject())) b->Unbind();
}

// The class record of the item shim: a ZUV control the surface may ask the
// class registry about.
TPersistentClassInfo& itemShimClass()
{
    // One static record, because registering and unregistering must both pass the same address.
    // Its Parent is filled in later by initialization(), once the ZUV classes can be looked up.
    static TPersistentClassInfo info = [] {
        TPersistentClassInfo i;
        i.ClassName = "TListItemShim";
        return i;
    }();
    return info;
}

// The ZUV classes, the shim class and the presentation service, taken away
// newest first.
kx::RegistrationList gRegistrations;

} // namespace

// Builds a 100 by 100 picture: a background colour derived from the name, a black frame and the
// name in white along the top. If BeginScene fails, the plain coloured square is still returned.
QImage SamplePicture(const QString& name)
{
    TBitmap bitmap(100, 100);
    bitmap.Clear(SampleColor(name));
    TCanvas& canvas = bitmap.Canvas();
    if (canvas.BeginScene()) {
        canvas.Stroke.Kind = TBrushKind::Solid;
        canvas.Stroke.Color = TAlphaColors::Black;
        canvas.Stroke.Thickness = 5;
        // The stroke is 5 thick and centred on its line, so an inset of 2.5 makes it cover exactly
        // 0 to 5 at one edge and 95 to 100 at the other.
        canvas.DrawLine({0, 2.5}, {100, 2.5}, 1);
        canvas.DrawLine({0, 97.5}, {100, 97.5}, 1);
        canvas.DrawLine({2.5, 0}, {2.5, 100}, 1);
        canvas.DrawLine({97.5, 0}, {97.5, 100}, 1);
        canvas.Font.Size = 24;
        canvas.Fill.Kind = TBrushKind::Solid;
        canvas.Fill.Color = TAlphaColors::White;
        // The text is centred vertically in a band 20 taller than itself, leaving 10 above and
        // below: a text height of 30 gives a band from 0 to 50.
        const double band = canvas.TextHeight(name) + 20;
        canvas.FillText(TRectF(0, 0, 100, band), name, false, 1, 0, TTextAlign::Center, TTextAlign::Center);
        canvas.EndScene();
    }
    return bitmap.Image();
}

// The same name gives the same colour within a run of the table. Widening to 64 bits before taking
// the absolute value keeps the lowest 32-bit value from overflowing, and the index stays in 0 to
// 10: a hash of -25 becomes 25, and 25 % 11 picks entry 3.
TAlphaColor SampleColor(const QString& name) { return kSampleColors[std::llabs(qint64(StringHashCode(name))) % 11]; }

// ---- TUtils -------------------------------------------------------------------------------------------------

TItemAppearanceProperties* TUtils::GetAppearanceProperties(IPublishedAppearanceOwner* owner, TListItemPurpose purpose)
{
    return owner ? GetAppearanceProperties(owner, purpose, owner->GetEditMode()) : nullptr;
}

// The edit mode matters only for plain items, which have separate normal and edit appearances;
// headers and footers have one each and ignore the flag.
TItemAppearanceProperties* TUtils::GetAppearanceProperties(IPublishedAppearanceOwner* owner, TListItemPurpose purpose,
                                                           bool editMode)
{
    if (!owner) return nullptr;
    switch (purpose) {
    case TListItemPurpose::Header: return owner->GetAppearanceProperties(TItemAppearanceProperties::Header);
    case TListItemPurpose::Footer: return owner->GetAppearanceProperties(TItemAppearanceProperties::Footer);
    default:
        return owner->GetAppearanceProperties(editMode ? TItemAppearanceProperties::ItemEdit
                                                       : TItemAppearanceProperties::Item);
    }
}

// Unbinds the designer object for the given purpose. Plain items have two appearances, so the one
// for the opposite edit mode is unbound as well; otherwise it could go on pointing at a shim that
// is being destroyed.
void TUtils::ResetSprigBinding(TListItemPurpose purpose, IPublishedAppearanceOwner* owner)
{
    if (!owner) return;
    unbindDesignerObject(GetAppearanceProperties(owner, purpose));
    if (purpose == TListItemPurpose::None)
        unbindDesignerObject(GetAppearanceProperties(owner, purpose, !owner->GetEditMode()));
}

// ---- item shim ---------------------------------------------------------------------------------------------

TListItemShim::TListItemShim(TItemAppearanceProperties* appearance, IPublishedAppearanceOwner* owner)
    : appearance_(appearance), owner_(owner)
{
    Stored = false;
    Size.Height = 44;
}

// Both unbinding steps go through owner_ and purpose_, so the owner has to outlive the shim. The
// appearance's designer object is released first, then the objects bound to the drawable shims,
// then the shims themselves.
TListItemShim::~TListItemShim()
{
    MarkDestroying();
    TUtils::ResetSprigBinding(purpose_, owner_);
    freeDrawableShims();
}

// Answers for the two designer interfaces itself and leaves the rest to TControl. The casts
// matter: with several bases, each interface pointer may have a different address within the
// object.
HResult TListItemShim::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IPersistentProvider::IID) {
        *obj = static_cast<IPersistentProvider*>(this);
        return S_OK;
    }
    if (iid == IPersistentShim::IID) {
        *obj = static_cast<IPersistentShim*>(this);
        return S_OK;
    }
    return TControl::QueryInterface(iid, obj);
}

// Prefers the appearance's designer object and falls back to the appearance itself; null when the
// shim was made without an appearance.
TPersistent* TListItemShim::GetPersistent()
{
    if (!appearance_) return nullptr;
    return appearance_->DesignerObject() ? appearance_->DesignerObject() : appearance_;
}

QRect TListItemShim::GetDesignBoundsRect()
{
    const TRectF r(Position.X(), Position.Y(), Width(), Height());
    return r.toRect();
}

void TListItemShim::freeDrawableShims()
{
    // With both arguments null, bind() unbinds every object of the current purpose. This comes
    // before the clear so that no object keeps a pointer to a destroyed shim.
    bind(nullptr, nullptr);
    drawables_.clear();
}

// Attaches the shim to an item and rebuilds its child shims. The shim's bounds must already be
// set, since the drawables are laid out within LocalRect(). A null item is only recorded: purpose
// and child shims stay as they were, and Paint then draws no drawables.
void TListItemShim::SetItem(TListItem* item, const TListItemStyleResources* resources)
{
    item_ = item;
    resources_ = resources;
    if (!item) return;
    purpose_ = item->Purpose;
    // The purpose doubles as the index into the name table: a plain item at index 1 is named
    // "ItemPrototype1". The child shims build their names from this one, so it has to be set
    // before the loop.
    SetName(Format(QString::fromLatin1(kPrototypeNames[int(purpose_)]), {QStringLiteral("Prototype"), item->Index()}));
    // The drawables have to exist before they are enumerated below.
    item->CreateObjects();
    freeDrawableShims();
    const auto& drawables = item->Drawables();
    for (size_t i = 0; i < drawables.size(); ++i) {
        TListItemDrawable* d = drawables[i].get();
        if (!d->Visible) continue;
        std::unique_ptr<TListItemDrawableShim> shim;
        // The first matching type decides the shim class; a drawable of none of these types gets
        // no shim, though Paint still renders it when visible.
        if (dynamic_cast<TListItemText*>(d)) shim = std::make_unique<TListItemTextShim>();
        else if (dynamic_cast<TListItemImage*>(d)) shim = std::make_unique<TListItemImageShim>();
        else if (dynamic_cast<TListItemAccessory*>(d)) shim = std::make_unique<TListItemAccessoryShim>();
        else if (dynamic_cast<TListItemTextButton*>(d)) shim = std::make_unique<TListItemTextButtonShim>();
        else if (dynamic_cast<TListItemGlyphButton*>(d)) shim = std::make_unique<TListItemGlyphButtonShim>();
        else continue;
        TListItemDrawableShim* s = shim.get();
        drawables_.push_back(std::move(shim));
        s->SetItemShim(this);
        s->SetListItem(item);
        s->SetDrawable(d);
        // The suffix is the position among all drawables, counting the skipped ones, so numbers
        // can have gaps. A drawable "Text" at position 0 in "ItemPrototype1" becomes
        // "ItemPrototype1_Text0".
        s->SetName(Format(QStringLiteral("%s_%s%d"), {Name(), d->Name, int(i)}));
        s->SetParent(this);
        // The rectangle has to be calculated before it is read, as it supplies the child shim's
        // bounds relative to this item.
        d->CalculateLocalRect(LocalRect(), 1);
        const TRectF r = d->LocalRect();
        s->SetBounds(r.x(), r.y(), r.width(), r.height());
        bind(d, s);
    }
}

// Links appearance objects to a shim, or unlinks them when shim is null. With a drawable, only the
// first object whose name matches, ignoring case, is touched; with a null drawable, the whole set
// for the current purpose is. A missing owner, published set or holder makes it a no-op.
void TListItemShim::bind(TListItemDrawable* drawable, TListItemDrawableShim* shim)
{
    if (!owner_) return;
    TPublishedObjects* published = owner_->GetPublishedObjects();
    if (!published) return;
    TItemAppearanceObjects* holder = nullptr;
    switch (purpose_) {
    case TListItemPurpose::Header: holder = published->HeaderObjects(); break;
    case TListItemPurpose::Footer: holder = published->FooterObjects(); break;
    default: holder = owner_->GetEditMode() ? published->ItemEditObjects() : published->ItemObjects(); break;
    }
    if (!holder) return;
    for (TObjectAppearance* o : holder->Objects()) {
        if (drawable && o->Name.compare(drawable->Name, Qt::CaseInsensitive) != 0) continue;
        if (shim) {
            // The link runs both ways: the object knows its shim, and the shim keeps the object so
            // its destructor can unbind it.
            o->Bind(shim);
            shim->SetPersistent(o);
        } else {
            o->Unbind();
        }
        if (drawable) break;
    }
}

void TListItemShim::Paint(TCanvas& canvas)
{
    TControl::Paint(canvas);
    // The outline belongs to the design surface only, so it is left out when the control is being
    // painted to another target through PaintTo.
    if (!InPaintTo()) dashedOutline(*this, canvas, PaintOpacity());
    if (!item_) return;
    item_->CreateObjects();
    int passes = 1;
    // The largest pass count among the drawables sets the number of rounds. With counts of 1 and 2
    // there are two rounds, and pass 0 of every visible drawable is done before pass 1 of any.
    for (const auto& d : item_->Drawables()) passes = std::max(passes, d->GetRenderPassCount());
    const TListItemStyleResources defaults;
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& d : item_->Drawables()) {
            // Values are refreshed before the rectangle is calculated and Visible is read, so that
            // layout and visibility reflect the current resources. Default resources stand in when
            // none were given.
            d->UpdateValuesFromResources(resources_ ? *resources_ : defaults, purpose_);
            d->CalculateLocalRect(LocalRect(), 1);
            if (d->Visible) d->Render(canvas, pass);
        }
}

// ---- drawable shim ---------------------------------------------------------------------------------------------

TListItemDrawableShim::TListItemDrawableShim() { Stored = false; }

// The object may outlive this shim, so its binding is dropped here. PersistentFreed covers the
// opposite order by clearing persistent_, which makes this step a no-op.
TListItemDrawableShim::~TListItemDrawableShim()
{
    MarkDestroying();
    if (IPtr<IDesignerShimBinding> b = bindingOf(persistent_)) b->Unbind();
}

HResult TListItemDrawableShim::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IPersistentProvider::IID) {
        *obj = static_cast<IPersistentProvider*>(this);
        return S_OK;
    }
    if (iid == IListViewDrawableShim::IID) {
        *obj = static_cast<IListViewDrawableShim*>(this);
        return S_OK;
    }
    if (iid == IPersistentShim::IID) {
        *obj = static_cast<IPersistentShim*>(this);
        return S_OK;
    }
    return TControl::QueryInterface(iid, obj);
}

// DoSetDrawable runs last so that overrides see both the new drawable and its name. A null
// drawable clears the name too.
void TListItemDrawableShim::SetDrawable(TListItemDrawable* drawable)
{
    drawable_ = drawable;
    drawableName_ = drawable ? drawable->Name : QString();
    DoSetDrawable();
}

void TListItemDrawableShim::PersistentFreed(TPersistent* persistent)
{
    if (persistent_ == persistent) persistent_ = nullptr;
}

// A child's position is relative to its item shim, so the item's top left is added to reach the
// list view's coordinates: a child at (10, 5) in an item at (0, 44) gives (10, 49).
QRect TListItemDrawableShim::GetShimBoundsRect()
{
    QRect own = TRectF(Position.X(), Position.Y(), Width(), Height()).toRect();
    if (itemShim_) own.translate(itemShim_->GetDesignBoundsRect().topLeft());
    return own;
}

// Translates a move or resize of the shim into new bounds for the appearance. The top left shifts
// by as much as the shim's did, while right and bottom follow the shim's own edges, so the
// appearance keeps its offset from the shim.
TRectF TListItemDrawableShim::CalcAppearanceBounds(const TRectF& newShimRect, const TRectF& appearanceRect)
{
    const TRectF S = QRectF(GetShimBoundsRect());
    const QPointF d = newShimRect.topLeft() - S.topLeft();
    const QPointF topLeft = appearanceRect.topLeft() + d;
    double right = appearanceRect.right();
    double bottom = appearanceRect.bottom();
    // A width near zero has no real right edge to shift, so the full new shim width is added
    // instead. If the shim goes from x 10..40 to 10..50, an appearance of 0..30 ends at 30 + 10 =
    // 40, while one of 0..0 ends at 0 + 40 = 40. Height works alike.
    right += std::abs(appearanceRect.width()) < 0.001 ? newShimRect.width() : newShimRect.right() - S.right();
    bottom += std::abs(appearanceRect.height()) < 0.001 ? newShimRect.height() : newShimRect.bottom() - S.bottom();
    return TRectF(topLeft, QPointF(right, bottom));
}

void TListItemDrawableShim::Paint(TCanvas& canvas)
{
    if (!InPaintTo()) dashedOutline(*this, canvas, PaintOpacity());
}

// ---- prototype items -----------------------------------------------------------------------------------------

TListViewItem* TPosticheItems::DoAddItem(int index)
{
    return locked_ && real_ ? real_->Insert(index) : TAppearanceListViewItems::DoAddItem(index);
}

void TPosticheItems::DoClear()
{
    if (locked_ && real_) real_->Clear();
    else TAppearanceListViewItems::DoClear();
}

QList<TListViewItem*> TPosticheItems::DoGetUnfilteredItems()
{
    return locked_ && real_ ? real_->UnfilteredItems() : TAppearanceListViewItems::DoGetUnfilteredItems();
}

// The lock is lifted for the base call so that the reset reaches the prototypes themselves and not
// the real items, then put back to whatever it was.
void TPosticheItems::DoResetViews()
{
    const bool was = locked_;
    locked_ = false;
    TAppearanceListViewItems::DoResetViews();
    locked_ = was;
}

// ---- presentation ----------------------------------------------------------------------------------------------

TListViewDesignPresentation::TListViewDesignPresentation(TCustomListView* listView)
    : listView_(listView), parent_(listView), owner_(listView), resources_(&listView->GetStyleResources())
{
    background_ = std::make_unique<TRectangle>();
    background_->SetName(QStringLiteral("background_rect"));
    background_->Locked = true;
    background_->Stored = false;
    background_->SetAlign(TAlignLayout(10));
    background_->Fill.Color = 0xFFFFC0CB;
    background_->SetParent(listView);
}

// The shims go first, because their destructors still reach the owner to unbind.
TListViewDesignPresentation::~TListViewDesignPresentation()
{
    freeShims();
    background_.reset();
}

void TListViewDesignPresentation::freeShims() { shims_.clear(); }

void TListViewDesignPresentation::ReloadData()
{
    // A nested call would clear shims_ while the loop below is still filling it, hence reloading_.
    // The manager sets disabling_ while it takes the prototypes away, so no shims are built for
    // items about to go.
    if (reloading_ || disabling_ || !listView_) return;
    reloading_ = true;
    background_->Fill.Color = parent_->GetBackgroundColor();
    // The old shims must go before new ones are bound: their destructors unbind by purpose and
    // would otherwise cut the fresh bindings.
    freeShims();
    TAppearanceListViewItems* adapter = parent_->GetAdapter();
    double offset = 0;
    const double clientHeight = parent_->GetClientRect().height();
    for (int i = 0; adapter && i < parent_->GetItemCount(); ++i) {
        const TRectF r = parent_->GetItemClientRect(i).translated(0, offset);
        // Stops at the first item starting below the client area; a partly visible one still gets
        // its shim.
        if (r.top() > clientHeight) break;
        TListViewItem* item = adapter->Item(i);
        fillSampleData(item);
        // Only the appearance for the current edit mode may stay bound to a plain item, so the
        // other mode's binding is released before the new shim is bound.
        if (item->Purpose == TListItemPurpose::None)
            unbindDesignerObject(TUtils::GetAppearanceProperties(owner_, item->Purpose, !owner_->GetEditMode()));
        TItemAppearanceProperties* appearance = TUtils::GetAppearanceProperties(owner_, item->Purpose);
        auto shim = std::make_unique<TListItemShim>(appearance, owner_);
        if (IPtr<IDesignerShimBinding> b = bindingOf(appearance ? appearance->DesignerObject() : nullptr))
            b->Bind(shim.get());
        TListItemShim* s = shim.get();
        shims_.push_back(std::move(shim));
        s->SetParent(listView_);
        // Bounds come before SetItem, which lays the drawables out inside them.
        s->SetBounds(r.x(), r.y(), r.width(), r.height());
        s->SetItem(item, resources_);
        offset += r.height();
    }
    reloading_ = false;
}

// Gives sample values to the appearance objects for which the item has no data yet; existing data
// is kept. An invalid sample means there is nothing to show, so it is not stored.
void TListViewDesignPresentation::fillSampleData(TListViewItem* item)
{
    item->BeginUpdate();
    item->CreateObjects();
    TItemAppearanceProperties* appearance = TUtils::GetAppearanceProperties(owner_, item->Purpose);
    if (appearance && appearance->Objects())
        for (TObjectAppearance* o : appearance->Objects()->Objects()) {
            if (item->HasData(o->Name)) continue;
            const QVariant v = TListViewDesignPresentationManager::Instance().SampleValue(o, item);
            if (v.isValid()) item->SetData(o->Name, v);
        }
    item->EndUpdate();
}

// ---- manager ----------------------------------------------------------------------------------------------------

TListViewDesignPresentationManager& TListViewDesignPresentationManager::Instance()
{
    // Goes with the package: nothing of it may outlive the package's code.
    static TListViewDesignPresentationManager manager;
    return manager;
}

// Returns null for an unknown view. The pointer is borrowed: the map holds the reference, so it
// should not be kept past DetachPresentation.
TListViewDesignPresentation* TListViewDesignPresentationManager::presentationOf(TCustomListView* listView) const
{
    return presentations_.value(listView).get();
}

bool TListViewDesignPresentationManager::IsEnabled(TCustomListView* listView) const
{
    return listView && enabled_.contains(listView);
}

// Swaps the view's items for prototypes; a null or already enabled view is left alone, so the
// cached items are never overwritten by the prototypes.
void TListViewDesignPresentationManager::Enable(TCustomListView* listView)
{
    if (!listView || IsEnabled(listView)) return;
    if (TListViewDesignPresentation* p = presentationOf(listView)) p->SetDisabling(false);
    enabled_.insert(listView, true);
    listView->BeginUpdate();
    cached_.insert(listView, listView->Items());
    auto postiche = std::make_shared<TPosticheItems>(listView, listView->Items());
    // SetAdapter is given a raw pointer, so this map entry is what keeps the prototypes alive
    // while the view uses them.
    postiches_.insert(listView, postiche);
    listView->SetAdapter(postiche.get());
    postiche->Add()->Purpose = TListItemPurpose::Header;
    postiche->Add();
    postiche->Add()->Purpose = TListItemPurpose::Footer;
    // Locking comes last: once locked, additions go to the real items, and these three would have
    // landed there.
    postiche->Lock();
    listView->EndUpdate();
}

// Undoes Enable. Without cached items there is nothing to restore and it stops early, so a
// repeated call does no harm to the adapter.
void TListViewDesignPresentationManager::Disable(TCustomListView* listView)
{
    if (!listView) return;
    enabled_.remove(listView);
    TListViewDesignPresentation* p = presentationOf(listView);
    if (p) p->SetDisabling(true);
    if (!cached_.contains(listView)) return;
    listView->BeginUpdate();
    // The local pointer keeps the prototypes alive after they leave the map. They are released
    // only after SetAdapter has put the cached items back, so the view does not hold a dangling
    // adapter.
    std::shared_ptr<TPosticheItems> postiche = postiches_.take(listView);
    if (postiche) postiche->Unlock();
    if (p) p->ItemsWillChange();
    listView->SetAdapter(cached_.take(listView));
    postiche.reset();
    listView->EndUpdate();
}

void TListViewDesignPresentationManager::ToggleVerb(TCustomListView* listView)
{
    if (!listView) return;
    if (IsEnabled(listView)) Disable(listView);
    else Enable(listView);
    // The enabled state is flipped beforehand because AttachPresentation decides by it whether to
    // return a presentation.
    listView->RecreateNativePresentation();
}

IPtr<IListViewPresentation> TListViewDesignPresentationManager::AttachPresentation(TCustomListView* listView)
{
    if (!listView) return {};
    // Read before detaching, which disables the view. An enabled view is then enabled again, so
    // each attach starts with fresh prototypes; a disabled one gets an empty pointer.
    const bool was = IsEnabled(listView);
    DetachPresentation(listView);
    if (was) Enable(listView);
    if (!IsEnabled(listView)) return {};
    IPtr<TListViewDesignPresentation> p(new TListViewDesignPresentation(listView));
    presentations_.insert(listView, p);
    p->ReloadData();
    return IPtr<IListViewPresentation>(static_cast<IListViewPresentation*>(p.get()));
}

void TListViewDesignPresentationManager::DetachPresentation(TCustomListView* listView)
{
    // Disabling needs the presentation still in the map, to mark it as disabling and tell it that
    // the items will change, so the entry is removed afterwards.
    if (IsEnabled(listView)) Disable(listView);
    presentations_.remove(listView);
}

QVariant TListViewDesignPresentationManager::SampleValue(TObjectAppearance* object, TListViewItem* item)
{
    // The table of test and value pairs is built on first use. It is searched in order and the
    // first match wins, so a narrower type has to be added ahead of a type it derives from.
    if (prototypeData_.empty()) {
        prototypeData_.emplace_back(
            [](TObjectAppearance* o) { return dynamic_cast<TCustomTextObjectAppearance*>(o) != nullptr; },
            [](TObjectAppearance* o, TListViewItem* i) {
                return QVariant(Format(SPrototypeText,
                                       {purposeText(i->Purpose), o->DataMember.isEmpty() ? o->Name : o->DataMember}));
            });
        prototypeData_.emplace_back(
            [](TObjectAppearance* o) { return dynamic_cast<TCustomImageObjectAppearance*>(o) != nullptr; },
            [](TObjectAppearance* o, TListViewItem*) { return QVariant(SamplePicture(o->Name)); });
        // Text buttons deliberately match with an invalid value, which fillSampleData skips,
        // leaving them without sample data.
        prototypeData_.emplace_back(
            [](TObjectAppearance* o) { return dynamic_cast<TCustomTextButtonObjectAppearance*>(o) != nullptr; },
            [](TObjectAppearance*, TListViewItem*) { return QVariant(); });
        prototypeData_.emplace_back(
            [](TObjectAppearance* o) { return dynamic_cast<TCustomGlyphButtonObjectAppearance*>(o) != nullptr; },
            [](TObjectAppearance*, TListViewItem*) { return QVariant(true); });
    }
    if (!object || !item) return {};
    for (const auto& [matches, value] : prototypeData_)
        if (matches(object)) return value(object, item);
    return {};
}

// ---- unit ------------------------------------------------------------------------------------------------------

void initialization()
{
    // Running the undo steps of an earlier call first keeps a repeated initialization from
    // stacking up registrations.
    gRegistrations.reset();
    RegisterZuvClasses();
    gRegistrations << kx::RegistrationHandle([] { UnregisterZuvClasses(); });
    TPersistentClassInfo& shim = itemShimClass();
    // The lookup needs the ZUV classes registered above, and the record is completed before
    // RegisterClass receives it.
    shim.Parent = FindZuvClass(QStringLiteral("TControl"));
    if (TPersistentClass group = ZuvObjectClass()) GroupDescendentsWith(&shim, group);
    RegisterClass<TListItemShim>(&shim);
    gRegistrations << kx::RegistrationHandle([] { UnRegisterClass(&itemShimClass()); });
    const IPtr<IInterface> service(static_cast<IZUVListViewPresentationService*>(new TDesignPresentationService));
    TPlatformServices::AddPlatformService(IZUVListViewPresentationService::IID, service);
    // Only our own service goes (one registered since stays).
    gRegistrations << kx::RegistrationHandle([service] {
        if (TPlatformServices::GetPlatformService(IZUVListViewPresentationService::IID) == service)
            TPlatformServices::RemovePlatformService(IZUVListViewPresentationService::IID);
    });
}

void finalization()
{
    // The service and the class live in this package: both go with it,
    // before the ZUV classes.
    gRegistrations.reset();
}

} // namespace ZuvDesignListView
