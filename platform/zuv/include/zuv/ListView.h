// The ZUV list view: items (each with its purpose, height and data) kept by
// an adapter, drawn through the appearances of ListViewAppearances.h, and
// a presentation that a design package may supply through the platform
// services while the list view is designed.
#pragma once

#include "zuv/Catalog.h"
#include "zuv/ListViewAppearances.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <memory>

namespace Zuv {

class TAppearanceListViewItems;

// One item of a list view.  Its data is kept by object name (ignoring
// case); its drawables are made from the appearance of its purpose.
class ZUV_EXPORT TListItem {
public:
    explicit TListItem(TAppearanceListViewItems* adapter) : adapter_(adapter) {}
    virtual ~TListItem();
    TAppearanceListViewItems* Adapter() const { return adapter_; }
    int Index() const;
    TListItemPurpose Purpose = TListItemPurpose::None;
    QString Text;
    // 0: the appearance's height.
    int Height = 0;
    int EffectiveHeight() const;

    bool HasData(const QString& name) const { return data_.contains(name.toLower()); }
    QVariant Data(const QString& name) const { return data_.value(name.toLower()); }
    void SetData(const QString& name, const QVariant& value);

    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    // Makes the drawables anew from the item's appearance (when they are
    // out of date).
    void CreateObjects();
    void Invalidate() { valid_ = false; }
    const std::vector<std::unique_ptr<TListItemDrawable>>& Drawables() const { return drawables_; }
    // The appearance the item is drawn with (null without a list view).
    TItemAppearanceProperties* Appearance() const;

private:
    TAppearanceListViewItems* adapter_;
    QHash<QString, QVariant> data_;
    std::vector<std::unique_ptr<TListItemDrawable>> drawables_;
    int updates_ = 0;
    bool valid_ = false;
};

class ZUV_EXPORT TListViewItem : public TListItem {
public:
    using TListItem::TListItem;
};

// The items of a list view.  Adding, clearing and the unfiltered list go
// through the Do* operations, which a replacement collection overrides.
class ZUV_EXPORT TAppearanceListViewItems {
public:
    explicit TAppearanceListViewItems(TCustomListView* listView) : listView_(listView) {}
    virtual ~TAppearanceListViewItems();
    TAppearanceListViewItems(const TAppearanceListViewItems&) = delete;
    TAppearanceListViewItems& operator=(const TAppearanceListViewItems&) = delete;

    TCustomListView* ListView() const { return listView_; }
    TListViewItem* Add() { return DoAddItem(-1); }
    TListViewItem* Insert(int index) { return DoAddItem(index); }
    void Clear() { DoClear(); }
    QList<TListViewItem*> UnfilteredItems() { return DoGetUnfilteredItems(); }
    void ResetViews() { DoResetViews(); }
    // The collection's own items.
    int Count() const { return int(items_.size()); }
    TListViewItem* Item(int index) const { return items_.at(size_t(index)).get(); }
    int IndexOf(const TListItem* item) const;

protected:
    virtual TListViewItem* DoAddItem(int index);
    virtual void DoClear();
    virtual QList<TListViewItem*> DoGetUnfilteredItems();
    // Every item's drawables are made anew.
    virtual void DoResetViews();
    void itemsChanged();

private:
    TCustomListView* listView_;
    std::vector<std::unique_ptr<TListViewItem>> items_;
};

// ---- presentation ----------------------------------------------------------------------------------------

// What a list view tells its presentation.
struct IListViewPresentation : IInterface {
    KX_INTERFACE(IListViewPresentation, IInterface, "{C3A1E84F-27B6-4D09-8F5E-61D2B0A7C935}");
    virtual void AncestorVisibleChanged(bool visible) = 0;
    virtual void ParentChanged() = 0;
    virtual void OrderChanged() = 0;
    virtual void SizeChanged() = 0;
    virtual void EditModeChanged() = 0;
    virtual void StatusChanged() = 0;
    virtual void ItemsUpdated() = 0;
    virtual void ItemInvalidated(TListItem* item) = 0;
    virtual void ItemsWillChange() = 0;
    virtual void SetItemSelected(int index, bool selected) = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void StopPullRefresh() = 0;
};

// What a presentation asks of its list view.
struct IListViewPresentationParent : IInterface {
    KX_INTERFACE(IListViewPresentationParent, IInterface, "{8D26F0B4-E1A7-4C53-9B0E-2F7A64C1D8E3}");
    virtual TAppearanceListViewItems* GetAdapter() = 0;
    virtual int GetItemCount() = 0;
    // (0, 0, width, the item's height).
    virtual TRectF GetItemClientRect(int index) = 0;
    virtual TRectF GetClientRect() = 0;
    virtual TAlphaColor GetBackgroundColor() = 0;
    virtual const TListItemStyleResources& GetStyleResources() = 0;
    virtual double GetSceneScale() = 0;
    // The presentation is asked for again (attached anew).
    virtual void RecreateNativePresentation() = 0;
    virtual TCustomListView* GetListView() = 0;
};

// The appearances of a list view.
struct IPublishedAppearanceOwner : IInterface {
    KX_INTERFACE(IPublishedAppearanceOwner, IInterface, "{4B90D7E2-5A3C-41F8-B6D1-E08C2A59F713}");
    virtual TItemAppearanceProperties* GetAppearanceProperties(TItemAppearanceProperties::TKind kind) = 0;
    virtual bool GetEditMode() = 0;
    // Null when the list view publishes none.
    virtual TPublishedObjects* GetPublishedObjects() = 0;
};

// The platform service that hands a designed list view its presentation.
struct IZUVListViewPresentationService : IInterface {
    KX_INTERFACE(IZUVListViewPresentationService, IInterface, "{2D5DA8DF-BC91-4956-93BA-F4BCE5FB38A0}");
    // Null: the list view keeps its own presentation.
    virtual IPtr<IListViewPresentation> AttachPresentation(TCustomListView* listView) = 0;
    virtual void DetachPresentation(TCustomListView* listView) = 0;
};

// The library's platform services by interface id.
class ZUV_EXPORT TPlatformServices {
public:
    // A second service under the same id replaces the first.
    static void AddPlatformService(const TGUID& iid, const IPtr<IInterface>& service);
    static void RemovePlatformService(const TGUID& iid);
    static IPtr<IInterface> GetPlatformService(const TGUID& iid);
    template <class I>
    static IPtr<I> Get()
    {
        IPtr<IInterface> s = GetPlatformService(I::IID);
        return s ? Supports<I>(s.get()) : IPtr<I>();
    }
};

// ---- the control -----------------------------------------------------------------------------------------

class ZUV_EXPORT TCustomListView : public TStyledControl,
                                   public IListViewPresentationParent,
                                   public IPublishedAppearanceOwner {
public:
    explicit TCustomListView(TComponent* owner = nullptr);
    ~TCustomListView() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    using TStyledControl::Parent;

    // The items shown: the list view's own, or a collection put in their
    // place (which the caller owns and takes away again).
    TAppearanceListViewItems* Items() const { return adapter_; }
    void SetAdapter(TAppearanceListViewItems* adapter);
    TAppearanceListViewItems* OwnItems() const { return own_.get(); }
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    bool IsUpdating() const { return updates_ > 0; }
    // The items changed (the presentation reloads).
    void ItemsChanged();

    bool EditMode() const { return editMode_; }
    void SetEditMode(bool value);
    TAlphaColor BackgroundColor = 0xFFFFFFFF;
    TListItemStyleResources StyleResources;

    TItemAppearanceProperties* Appearance(TItemAppearanceProperties::TKind kind) const
    {
        return appearances_[kind].get();
    }
    TPublishedAppearance ItemAppearance{this};
    TPublishedObjects ItemAppearanceObjects{this};

    // The presentation a design package gave the list view (null: its own).
    IListViewPresentation* Presentation() const { return presentation_.get(); }
    // Paints the items (own presentation only).
    void Paint(TCanvas& canvas) override;
    void Loaded() override;

    // IListViewPresentationParent
    TAppearanceListViewItems* GetAdapter() override { return adapter_; }
    int GetItemCount() override { return adapter_ ? adapter_->Count() : 0; }
    TRectF GetItemClientRect(int index) override;
    TRectF GetClientRect() override { return LocalRect(); }
    TAlphaColor GetBackgroundColor() override { return BackgroundColor; }
    const TListItemStyleResources& GetStyleResources() override { return StyleResources; }
    double GetSceneScale() override { return 1; }
    void RecreateNativePresentation() override;
    TCustomListView* GetListView() override { return this; }
    // IPublishedAppearanceOwner
    TItemAppearanceProperties* GetAppearanceProperties(TItemAppearanceProperties::TKind kind) override
    {
        return Appearance(kind);
    }
    bool GetEditMode() override { return editMode_; }
    TPublishedObjects* GetPublishedObjects() override { return &ItemAppearanceObjects; }

protected:
    void Resized() override;

private:
    std::unique_ptr<TAppearanceListViewItems> own_;
    TAppearanceListViewItems* adapter_ = nullptr;
    std::unique_ptr<TItemAppearanceProperties> appearances_[4];
    IPtr<IListViewPresentation> presentation_;
    int updates_ = 0;
    bool editMode_ = false;
    bool pendingChange_ = false;
};

class ZUV_EXPORT TListView : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
};

} // namespace Zuv
