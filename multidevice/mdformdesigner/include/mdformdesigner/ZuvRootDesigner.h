// The design root of one ZUV form, 3D form, frame or single control: how
// its host form comes about, the edit actions and their states, the
// clipboard, where pasted components go, creation order, alignment
// states, going dormant and waking up, writing the root or a view, the
// new root's default bounds and the conversion to the dark tile look.
// TZuvHostFormWrapper shows a ZUV form to the host when the form has no
// container around it.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvDesignPreview.h"
#include "mdformdesigner/ZuvEditors.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignSurface.h"
#include "zuv/Forms.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>

#include <optional>

namespace ZuvRootDesigner {

// The host form of a ZUV form shown without a container.
class MDFORMDESIGNER_EXPORT TZuvHostFormWrapper : public TInterfacedObject, public IHostForm {
public:
    KX_INTERFACES(IHostForm)
    TZuvHostFormWrapper(TCommonCustomForm* Form, const IPtr<IDesignEnvironment>& Environment);
    ~TZuvHostFormWrapper() override;

    void BringToFront() override {}
    void Close() override {}
    // A component other than the form goes out of the form (and out of its
    // tree); the form is freed.
    void Release(TComponent* Component) override;
    int GetBorderStyle() override { return 0; }
    QString GetCaption() override;
    bool IsContainerHost() override { return false; }
    int GetWindowState() override { return 0; }
    TComponent* GetForm() override { return form_; }
    QObject* GetWindow() override { return nullptr; }
    QObject* GetParentWindow() override { return nullptr; }
    bool GetVisible() override;
    int GetScrollPosition() override { return 0; }
    void Hide() override;
    int ShowModal() override { return 0; }
    void SetCaption(const QString& Caption) override;
    void SetDesigner(const IPtr<IDesigner>& Designer) override;
    void SetDesigning(bool Designing) override;
    void Show() override;
    void ShowAs(int) override { Show(); }
    // At the environment's default position plus (2, 2); scaled sizes by
    // the width / 640 and height / 480 of the monitor under that position.
    void SetDefaultBounds(int Width, int Height, bool Scaled) override;
    void SurfaceReady() override {}

private:
    QPointer<TCommonCustomForm> form_;
    IPtr<IDesignEnvironment> environment_;
};

// The host's creation-order, alignment-state and scaling questions.
struct IOTACreateOrderable : IInterface {
    KX_INTERFACE(IOTACreateOrderable, IInterface, "{1A3C5E79-2B4D-4F61-8A0C-E2D4F6A8B0C1}");
    virtual int GetCount() = 0;
    virtual QString GetName(int Index) = 0;
    virtual QString GetTypeName(int Index) = 0;
    // Null for a visual or a no-icon component.
    virtual TComponent* GetComponent(int Index) = 0;
    virtual void SetComponentIndex(TComponent* Component, int Index) = 0;
};
struct IOTAAlignableState : IInterface {
    KX_INTERFACE(IOTAAlignableState, IInterface, "{6E8A0C2D-4F71-4B93-A5D7-0F2B4D6E8A13}");
    // 0 disabled, 1 enabled, 3 checked.
    virtual int GetAlignableState(int Command) = 0;
    virtual bool CanAlign(int Command) = 0;
};
struct IOTAScaleable : IInterface {
    KX_INTERFACE(IOTAScaleable, IInterface, "{B7D9F1A3-5C6E-4082-94B6-D8FA1C3E5072}");
    virtual void Scale(int Factor) = 0;
};

// The host's tab-order questions: the tab list of the current parent's
// tab parent, its entries, a control's place in it.
struct IOTATabOrderable : IInterface {
    KX_INTERFACE(IOTATabOrderable, IInterface, "{3C5E7A91-4D2F-4B68-8E0A-C1F3B5D7E924}");
    // Builds the list and answers its length.
    virtual int BuildTabList() = 0;
    // False beyond the end of the list built.
    virtual bool GetTabEntry(int Index, QString& Name, QString& ClassName, TPersistent*& Object) = 0;
    virtual void SetTabOrder(TPersistent* Control, int Order) = 0;
};

// Alignment states.
enum : int { asDisabled = 0, asEnabled = 1, asChecked = 3 };

// What a root answers of the host's open road.
class MDFORMDESIGNER_EXPORT TZuvRootDesigner : public TComponentRoot,
                                               public IEditHandler,
                                               public ZuvEditors::IEditHandlerDelegateTrait,
                                               public IOTACreateOrderable,
                                               public IOTAAlignableState,
                                               public IOTAScaleable,
                                               public IOTATabOrderable {
public:
    KX_INTERFACES(IDesigner, IRoot, IInternalRoot, ISurfaceHost, IForm, IComponentDesignerName, IEditHandler,
                  ZuvEditors::IEditHandlerDelegateTrait, IOTACreateOrderable, IOTAAlignableState, IOTAScaleable,
                  IOTATabOrderable)
    using TComponentRoot::TComponentRoot;
    ~TZuvRootDesigner() override;

    // ---- opening and closing ----
    // TZuvObject when the module has no class group, else the module's.
    TPersistentClass ClassGroup() override;
    std::unique_ptr<TComponent> NewRoot() override;
    std::unique_ptr<TComponent> ReadRoot(const QByteArray& Stream) override;
    // Through the root's custom module (ICustomDesignForm, then
    // ICustomDesignFormOld), then the fallbacks; a root that is not a ZUV
    // object raises "ZUV datamodules not supported".
    void CreateHostForm() override;
    void CloseDesignerForm() override;
    // The design surface of the root over its host form.
    void CreateSurface() override;
    // The surface while the root is open; null otherwise.
    IPtr<IComponentDesignSurface> Surface() const { return surface_; }
    IPtr<IInterface> DesignSurface() const override { return IPtr<IInterface>(surface_.get()); }
    // The host's answer (HostFormReadError, by default 1) mapped: 1 → 0,
    // 42 → 2, anything else → 1.
    int FormReadError(const QString& Message) override;
    // The host's read-error dialog; tests put their answer in its place.
    std::function<int(const QString& Message, const QString& RootName)> HostFormReadError;
    TZuvObject* Container() const { return container_; }
    bool IsHosted();

    // ---- showing ----
    using TComponentRoot::Activate;
    void Activate(bool Activating);
    void Show() override;
    void ShowAs(int WindowState) override;
    QString GetRootCaption() override;
    void SaveDormantState() override;
    void RestoreDormantState() override;
    // A new root's bounds: a control root 435 x 300 scaled to the
    // monitor, others 215 x 150.
    void DefaultBounds() override;
    // The size the root is designed at.
    QSize DesignSize();
    // The orientation of the view around the designed form (its parent's
    // view-design support); 0 without one.
    int ViewOrientation();
    void SetCaption(const QString& Caption);

    // ---- previews ----
    // The designed form painted (0 x 0 while dormant).
    QImage MasterViewPreview();
    // The designed form copied for the named device view and painted;
    // the copy is kept for the next view and made again when the host
    // marked the preview stale.  0 x 0 while dormant, without a host form,
    // for a form holding a frame, and on any failure.
    QImage DeviceViewPreview(const QString& ViewName);
    void MarkPreviewStale() { previewStale_ = true; }
    ZuvDesignPreview::TPreviewForm* PreviewForm() const { return previewForm_.get(); }
    void GoDormant() override;

    // ---- editing ----
    bool EditAction(int Action) override;
    TEditState GetEditState() override;
    void SetEditHandlerDelegate(const IPtr<IInterface>& EditHandler) override;
    void CopySelection();
    void CutSelection();
    // Any error while looking answers False.
    bool CanPaste();
    void PasteSelection();
    // All or none of the stream's components, under the current parent,
    // placed and selected.
    void SelectReadStream(const QByteArray& Stream) override;
    // A drop's paste: all or none of the stream's components (after the
    // drop header, when it starts with one) into Parent, or the current
    // parent when Parent takes no controls; the first control's top-left
    // corner at Rect's, the others kept relative to it; selected.
    void PasteSelectionFromStream(const QByteArray& Stream, TComponent* Parent, const QRect& Rect);
    // What a drop writes before component text it converted: the integers
    // 0, 0, 1 and 1 as the writer writes them.
    static QByteArray DropHeader();
    // A palette drop: a component of the class (of the ZUV class group)
    // in the nearest container under the client point, its top-left corner
    // there at its own size, or a non-visual one's icon there; selected.
    // Null for a class the root takes not.
    TComponent* CreateComponentPos(TPersistentClass ComponentClass, int X, int Y) override;
    // Places a placed or pasted component: offset by the move from
    // OldRect to NewRect when both are non-empty, else cascaded by the
    // step point inside its parent.
    void PlaceComponent(TComponent* Component, const QRectF& NewRect, const QRectF& OldRect);
    // The cascade step (the designer's grid).
    QPoint StepPoint{8, 8};
    bool ControlsLocked = false;
    // The designer option command 18 shows checked.
    bool AlignToGridOption = false;

    int GetCount() override;
    QString GetName(int Index) override;
    QString GetTypeName(int Index) override;
    TComponent* GetComponent(int Index) override;
    void SetComponentIndex(TComponent* Component, int Index) override;
    using TComponentRoot::GetComponent;
    // With a selection (and not all levels) each selected item's children
    // are mirrored; otherwise every level of the container's.  Both mark
    // the root modified before and after.
    void FlipChildren(bool AllLevels);

    // The tab parent: from the current parent outwards, the designed form
    // or a control that takes controls; null when the current parent is no
    // ZUV object.
    TZuvObject* TabParent();
    int BuildTabList() override;
    bool GetTabEntry(int Index, QString& Name, QString& ClassName, TPersistent*& Object) override;
    void SetTabOrder(TPersistent* Control, int Order) override;

    // ---- what the host asks of the ZUV tree ----
    static bool IsZuvObject(TPersistent* Object);
    // 0 and null for what is no ZUV object.
    static int ChildrenCount(TPersistent* Object);
    static TPersistent* Child(TPersistent* Object, int Index);
    // A ZUV object's parent, another component's owner.
    static TPersistent* ParentOf(TPersistent* Object);
    // A control or a form.
    static bool IsVisual(TComponent* Component);
    // Adds the class of an object that is no persistent (a plain Qt object,
    // known by its meta object) once.
    static void CollectClasses(QStringList& Classes, QObject* Object);
    // Whether the designer of the persistent's root takes the ZUV designer
    // hook (a ZUV form's designer); False for anything else.
    static bool IsDesigningHook(TPersistent* Persistent);

    int GetAlignableState(int Command) override;
    bool CanAlign(int Command) override;
    void Scale(int Factor) override;

    // ---- the dark tile look ----
    // After the user's OK: the first of the three style folders that holds
    // "TilescapeUIDark.Style" gives the form a style book loaded from it,
    // full screen at (0, 0); none: nothing changes.
    void ConvertToTileStyle() override;
    static QStringList TileStyleFolders();

    // The missing-link question: Yes 0 (remove or redirect), No 1 (keep),
    // anything else 2 (cancel).
    int LinksToMissingModule(const QString& Module, const QString& LinkedModule);
    // The two constant host questions.
    int HostQuestion1() { return 0; }
    int HostQuestion2() { return 2; }

    // The object that becomes the parent of inserted components.
    TZuvObject* CurrentParent();
    void insertRead(const QByteArray& Stream, TZuvObject* parent, std::optional<QPoint> at);

private:
    // The registered class name of a component; empty for none.
    static QString ClassNameOf(const TComponent* Component);
    // The edit handler's answer, with gettingEditState_ set during the call
    // (a handler that asks the root back gets the root's own handling).
    template <class Call>
    auto delegated(Call&& call)
    {
        gettingEditState_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{gettingEditState_};
        return call(*editHandler_);
    }
    bool isNoIcon(TComponent* Component);

    TZuvObject* container_ = nullptr;
    int windowState_ = 0;
    bool visible_ = false;
    bool gettingEditState_ = false;
    IPtr<IEditHandler> editHandler_;
    QList<QPointer<Zuv::TControl>> tabList_;
    std::unique_ptr<ZuvDesignPreview::TPreviewForm> previewForm_;
    bool previewStale_ = false;
    IPtr<IComponentDesignSurface> surface_;
};

// The question and texts the root shows.
MDFORMDESIGNER_EXPORT extern const QString sConvertToTileStyleConfirmation;
MDFORMDESIGNER_EXPORT extern const QString sLinksToMissingModule;

} // namespace ZuvRootDesigner
