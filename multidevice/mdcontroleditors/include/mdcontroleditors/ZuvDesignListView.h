// Designing a list view's item appearances on the form (unit
// ZUV.Design.ListView).  While design mode is on for a list view, it shows
// three prototype items (header, item, footer) filled with sample data in
// place of its real items; each is represented by an item shim, and each
// visible drawable of the item by a drawable shim inside it.  Clicking a
// shim selects the appearance or appearance object it stands for; moving
// or sizing a drawable shim changes the appearance object's rectangle.
// The shims are never stored with the form.
//
// The list view asks the platform service (TDesignPresentationService) for
// its presentation; the manager answers with a design presentation only
// for list views in design mode.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/ListView.h"
#include "zuv/Shapes.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace ZuvDesignListView {

class TListViewDesignPresentation;
class TPosticheItems;

// Which appearance an item of a purpose is drawn with, and how its shim's
// bindings are dropped.
class MDCONTROLEDITORS_EXPORT TUtils {
public:
    // Header and footer appearances by purpose; for a plain item the edit
    // appearance in edit mode, else the item appearance (the owner's edit
    // mode when none is given).
    static Zuv::TItemAppearanceProperties* GetAppearanceProperties(Zuv::IPublishedAppearanceOwner* owner,
                                                                   Zuv::TListItemPurpose purpose);
    static Zuv::TItemAppearanceProperties* GetAppearanceProperties(Zuv::IPublishedAppearanceOwner* owner,
                                                                   Zuv::TListItemPurpose purpose, bool editMode);
    // Unbinds the designer object of the appearance of the purpose (and,
    // for a plain item, of the other edit mode).
    static void ResetSprigBinding(Zuv::TListItemPurpose purpose, Zuv::IPublishedAppearanceOwner* owner);
};

class TListItemDrawableShim;

// The design-surface stand-in of one prototype item.
class MDCONTROLEDITORS_EXPORT TListItemShim : public Zuv::TControl,
                                              public Zuv::IPersistentProvider,
                                              public Zuv::IPersistentShim {
public:
    TListItemShim(Zuv::TItemAppearanceProperties* appearance, Zuv::IPublishedAppearanceOwner* owner);
    ~TListItemShim() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    Zuv::TListItem* ListItem() const { return item_; }
    Zuv::TListItemPurpose Purpose() const { return purpose_; }
    const Zuv::TListItemStyleResources* StyleResources() const { return resources_; }
    // Takes the item: the name, the drawables and their shims.
    void SetItem(Zuv::TListItem* item, const Zuv::TListItemStyleResources* resources);
    const std::vector<std::unique_ptr<TListItemDrawableShim>>& DrawableShims() const { return drawables_; }
    Zuv::TItemAppearanceProperties* AppearanceProperties() const { return appearance_; }

    // IPersistentProvider: the appearance's designer object (else the
    // appearance itself).
    TPersistent* GetPersistent() override;
    // IPersistentShim
    QRect GetDesignBoundsRect();
    QRect GetShimBoundsRect() override { return GetDesignBoundsRect(); }
    void PersistentFreed(TPersistent*) override {}

protected:
    void Paint(Zuv::TCanvas& canvas) override;

private:
    // Binds the appearance objects that match the drawable (all of them
    // without one) to the shim, or unbinds them without a shim.
    void bind(Zuv::TListItemDrawable* drawable, TListItemDrawableShim* shim);
    void freeDrawableShims();

    Zuv::TListItem* item_ = nullptr;
    Zuv::TListItemPurpose purpose_ = Zuv::TListItemPurpose::None;
    const Zuv::TListItemStyleResources* resources_ = nullptr;
    Zuv::TItemAppearanceProperties* appearance_;
    Zuv::IPublishedAppearanceOwner* owner_;
    std::vector<std::unique_ptr<TListItemDrawableShim>> drawables_;
};

// The stand-in of one drawable of a prototype item.  Its published values
// answer fixed values (size 50 x 50, alignments 0, visible, opacity 1, a zero
// offset) whose setters do nothing; only the drawable's name is its own.
class MDCONTROLEDITORS_EXPORT TListItemDrawableShim : public Zuv::TControl,
                                                      public Zuv::IPersistentProvider,
                                                      public Zuv::IListViewDrawableShim,
                                                      public Zuv::IPersistentShim {
public:
    TListItemDrawableShim();
    ~TListItemDrawableShim() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    Zuv::TListItemDrawable* Drawable() const { return drawable_; }
    void SetDrawable(Zuv::TListItemDrawable* drawable);
    Zuv::TListItem* ListItem() const { return item_; }
    void SetListItem(Zuv::TListItem* item) { item_ = item; }
    TListItemShim* ItemShim() const { return itemShim_; }
    void SetItemShim(TListItemShim* shim) { itemShim_ = shim; }
    QString DrawableName() const { return drawableName_; }
    void SetDrawableName(const QString&) {}
    QSizeF ShimSize() const { return {50, 50}; }
    void SetShimSize(const QSizeF&) {}
    int ShimAlign() const { return 0; }
    void SetShimAlign(int) {}
    int ShimVertAlign() const { return 0; }
    void SetShimVertAlign(int) {}
    bool ShimVisible() const { return true; }
    void SetShimVisible(bool) {}
    double ShimOpacity() const { return 1; }
    void SetShimOpacity(double) {}
    QPointF PlaceOffset() const { return {}; }
    void SetPlaceOffset(const QPointF&) {}
    void SetPersistent(TPersistent* persistent) { persistent_ = persistent; }

    // IPersistentProvider: the appearance object.
    TPersistent* GetPersistent() override { return persistent_; }
    // IPersistentShim: in the list view's coordinates.
    QRect GetShimBoundsRect() override;
    void PersistentFreed(TPersistent* persistent) override;
    // IListViewDrawableShim
    Zuv::TRectF CalcAppearanceBounds(const Zuv::TRectF& newShimRect, const Zuv::TRectF& appearanceRect) override;

protected:
    virtual void DoSetDrawable() {}
    void Paint(Zuv::TCanvas& canvas) override;

private:
    Zuv::TListItemDrawable* drawable_ = nullptr;
    Zuv::TListItem* item_ = nullptr;
    TListItemShim* itemShim_ = nullptr;
    QString drawableName_;
    TPersistent* persistent_ = nullptr;
};

#define MDCE_DRAWABLE_SHIM(Name)                                                                                       \
    class MDCONTROLEDITORS_EXPORT Name : public TListItemDrawableShim {                                                \
    public:                                                                                                            \
        using TListItemDrawableShim::TListItemDrawableShim;                                                            \
    };
MDCE_DRAWABLE_SHIM(TListItemTextShim)
MDCE_DRAWABLE_SHIM(TListItemImageShim)
MDCE_DRAWABLE_SHIM(TListItemAccessoryShim)
MDCE_DRAWABLE_SHIM(TListItemTextButtonShim)
MDCE_DRAWABLE_SHIM(TListItemGlyphButtonShim)
#undef MDCE_DRAWABLE_SHIM

// The prototype items: three items of their own; while locked, adding,
// clearing and listing the unfiltered items reach the real items.
class MDCONTROLEDITORS_EXPORT TPosticheItems : public Zuv::TAppearanceListViewItems {
public:
    TPosticheItems(Zuv::TCustomListView* listView, Zuv::TAppearanceListViewItems* realItems)
        : TAppearanceListViewItems(listView), real_(realItems)
    {}
    Zuv::TAppearanceListViewItems* RealItems() const { return real_; }
    void Lock() { locked_ = true; }
    void Unlock() { locked_ = false; }
    bool Locked() const { return locked_; }

protected:
    Zuv::TListViewItem* DoAddItem(int index) override;
    void DoClear() override;
    QList<Zuv::TListViewItem*> DoGetUnfilteredItems() override;
    void DoResetViews() override;

private:
    Zuv::TAppearanceListViewItems* real_;
    bool locked_ = false;
};

// The presentation of one list view in design mode: a background and the
// item shims.
class MDCONTROLEDITORS_EXPORT TListViewDesignPresentation : public TInterfacedObject,
                                                            public Zuv::IListViewPresentation {
public:
    KX_INTERFACES(Zuv::IListViewPresentation)
    explicit TListViewDesignPresentation(Zuv::TCustomListView* listView);
    ~TListViewDesignPresentation() override;

    void AncestorVisibleChanged(bool) override {}
    void ParentChanged() override {}
    void OrderChanged() override {}
    void SizeChanged() override {}
    void EditModeChanged() override {}
    void StatusChanged() override {}
    void ItemsUpdated() override { ReloadData(); }
    void ItemInvalidated(Zuv::TListItem*) override { ReloadData(); }
    // The item shims are freed.
    void ItemsWillChange() override { freeShims(); }
    void SetItemSelected(int, bool) override {}
    void SetItemIndex(int) override {}
    void StopPullRefresh() override {}

    // Ignored while reloading or switching design mode off.
    void ReloadData();
    void SetDisabling(bool value) { disabling_ = value; }
    bool Disabling() const { return disabling_; }
    const std::vector<std::unique_ptr<TListItemShim>>& ItemShims() const { return shims_; }
    Zuv::TRectangle* Background() const { return background_.get(); }

private:
    void freeShims();
    void fillSampleData(Zuv::TListViewItem* item);

    QPointer<Zuv::TCustomListView> listView_;
    Zuv::IListViewPresentationParent* parent_;
    Zuv::IPublishedAppearanceOwner* owner_;
    const Zuv::TListItemStyleResources* resources_;
    std::unique_ptr<Zuv::TRectangle> background_;
    std::vector<std::unique_ptr<TListItemShim>> shims_;
    bool reloading_ = false;
    bool disabling_ = false;
};

// Which list views are in design mode and their presentations.
class MDCONTROLEDITORS_EXPORT TListViewDesignPresentationManager {
public:
    static TListViewDesignPresentationManager& Instance();
    bool IsEnabled(Zuv::TCustomListView* listView) const;
    void Enable(Zuv::TCustomListView* listView);
    void Disable(Zuv::TCustomListView* listView);
    // Design mode on or off, then the list view asks for its presentation
    // anew.
    void ToggleVerb(Zuv::TCustomListView* listView);
    IPtr<Zuv::IListViewPresentation> AttachPresentation(Zuv::TCustomListView* listView);
    void DetachPresentation(Zuv::TCustomListView* listView);
    // The sample value of an appearance object for an item (invalid: none).
    QVariant SampleValue(Zuv::TObjectAppearance* object, Zuv::TListViewItem* item);
    // The list views in design mode, presentations and cached items, for
    // checks that nothing is kept of a list view that went.
    int EnabledCount() const { return int(enabled_.size()); }
    int PresentationCount() const { return int(presentations_.size()); }
    int CachedCount() const { return int(cached_.size()); }

private:
    TListViewDesignPresentation* presentationOf(Zuv::TCustomListView* listView) const;
    QHash<Zuv::TCustomListView*, bool> enabled_;
    QHash<Zuv::TCustomListView*, IPtr<TListViewDesignPresentation>> presentations_;
    QHash<Zuv::TCustomListView*, Zuv::TAppearanceListViewItems*> cached_;
    QHash<Zuv::TCustomListView*, std::shared_ptr<TPosticheItems>> postiches_;
    std::vector<std::pair<std::function<bool(Zuv::TObjectAppearance*)>,
                          std::function<QVariant(Zuv::TObjectAppearance*, Zuv::TListViewItem*)>>>
        prototypeData_;
};

// The platform service: forwards to the manager.
class MDCONTROLEDITORS_EXPORT TDesignPresentationService : public TInterfacedObject,
                                                           public Zuv::IZUVListViewPresentationService {
public:
    KX_INTERFACES(Zuv::IZUVListViewPresentationService)
    IPtr<Zuv::IListViewPresentation> AttachPresentation(Zuv::TCustomListView* listView) override
    {
        return TListViewDesignPresentationManager::Instance().AttachPresentation(listView);
    }
    void DetachPresentation(Zuv::TCustomListView* listView) override
    {
        TListViewDesignPresentationManager::Instance().DetachPresentation(listView);
    }
};

// The 100 x 100 sample picture of an appearance object's name: the colour
// the name's hash picks, a black frame, the name in white.
MDCONTROLEDITORS_EXPORT QImage SamplePicture(const QString& name);
// The colour the name's hash picks among the eleven sample colours.
MDCONTROLEDITORS_EXPORT Zuv::TAlphaColor SampleColor(const QString& name);

// Registers the item shim's class and adds the platform service;
// finalization takes the service away.
MDCONTROLEDITORS_EXPORT void initialization();
MDCONTROLEDITORS_EXPORT void finalization();

} // namespace ZuvDesignListView
