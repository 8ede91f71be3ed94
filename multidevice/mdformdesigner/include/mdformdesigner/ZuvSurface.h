// The design surface of one ZUV design root: the ZUV form's designer hook,
// the object under a point, the tab cycle over the designed objects, new
// components drawn inside 3D containers, the designer options and the
// validation of renames.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignLocalMenu.h"
#include "hostdesign/DesignSurface.h"
#include "loom/Menus.h"
#include "zuv/Controls.h"
#include "zuv/Forms.h"
#include "zuv/Graphics.h"
#include "zuv/Objects3D.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the designer's other parts ask of the surface: the ZUV form that
// shows the root and the surface host (the root designer).
struct IZuvSurface : IInterface {
    KX_INTERFACE(IZuvSurface, IInterface, "{72FAB471-44DF-4669-87F0-B4EFE8D9FDFA}");
    virtual TCommonCustomForm* GetForm() = 0;
    virtual IPtr<ISurfaceHost> GetSurfaceHost() = 0;
};

namespace ZuvSurface {

// The object under a client point of the object's form: the form's own
// hit first; otherwise the children that accept controls, last to first,
// by their rounded rectangles (right and bottom edges exclusive),
// descending into the first hit.  Null when nothing was hit.
MDFORMDESIGNER_EXPORT TZuvObject* HitTest(TZuvObject* object, const Zuv::TPointF& clientPoint);

// The entries of the tab cycle: the ZUV objects below the root (depth
// first) owned by Form and not skipped, then the components owned by the
// root that have icons; each once.  The children of a skipped object are
// not visited.
MDFORMDESIGNER_EXPORT QList<TPersistent*> TabCycle(TComponent* root, TComponent* form,
                                                   const std::function<bool(TZuvObject*)>& skip,
                                                   const std::function<bool(TComponent*)>& isNoIconComponent);
// The next index in a cycle of Count entries from Index (-1 when the
// entry is not in the cycle), wrapping both ways.
MDFORMDESIGNER_EXPORT int TabStep(int count, int index, bool forward);

// A rectangle made relative to Origin with left <= right and top <= bottom.
MDFORMDESIGNER_EXPORT Zuv::TRectF RelativeNormalized(const Zuv::TRectF& rect, const Zuv::TPointF& origin);

// What stays selected when non-visual components are hidden: a lone form,
// frame or 3D form; otherwise only the ZUV controls.
MDFORMDESIGNER_EXPORT QList<TPersistent*> VisibleSelection(const QList<TPersistent*>& selection);

// True for a ZUV form, and for a ZUV object whose IControl accepts child
// controls; false for anything else.
MDFORMDESIGNER_EXPORT bool ZUVIsContainer(TPersistent* persistent);

// Whether the item of Owner holds Other: a component without a ZUV parent
// when Owner owns it, else a ZUV object that is Owner or lies below it.
MDFORMDESIGNER_EXPORT bool ItemContains(TComponent* owner, TPersistent* other);

class TGrabHandles;
class TZuvDesignerDropTarget;

// The design surface of one root: the host's surface over the ZUV form, its
// designer hook, the owner of the grab handles and the maker of the items
// and drag boxes; it answers the host's local-menu interfaces.  The surface
// host (the root designer) and the designer are known weakly: the root
// designer closes the surface before it goes.
class MDFORMDESIGNER_EXPORT TZuvDesignSurface : public TDesignSurface,
                                                public IZuvSurface,
                                                public Zuv::IDesignerHook,
                                                public IDesignLocalMenu140 {
public:
    KX_INTERFACES(IComponentDesignSurface, IZuvSurface, Zuv::IDesignerHook, IDesignLocalMenu140)
    // Raises EInvalidCast when the host form's form is not a ZUV form.
    TZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root, ISurfaceHost* host,
                      const IPtr<IEditHandler>& editHandler, IDesigner* designer);
    ~TZuvDesignSurface() override;
    // Takes the surface off its form and lets go of the host.
    void Close() override;

    // IZuvSurface
    TCommonCustomForm* GetForm() override { return form_; }
    IPtr<ISurfaceHost> GetSurfaceHost() override { return IPtr<ISurfaceHost>(Host()); }

    TZuvObject* Container() const { return container_; }
    TComponent* Root() const { return RootComponent(); }
    // The tag object of the surface's design-tool shapes.
    QObject* ToolTag() { return &toolTag_; }
    TGrabHandles* Handles() const { return handles_; }
    // True while drag boxes exist.
    bool Dragging() const { return dragging_; }
    void SetDragging(bool value) { dragging_ = value; }

    // The object an item at the client point stands for: the hit ZUV
    // object, else the root.
    TPersistent* ObjectAtPoint(const Zuv::TPointF& clientPoint);
    // The next (or previous) entry of the tab cycle after Current; an empty
    // cycle answers Current.
    TPersistent* NextObject(TPersistent* current, bool forward);
    // The class the user draws next (the palette's choice); none: drawing
    // makes nothing.
    TPersistentClass CurrentClass = nullptr;
    // The icons of non-visual components, in the order they were made.
    const QList<IPtr<IComponentIcon>>& Icons() const { return icons_; }
    // The first icon of Component; null without one.
    IPtr<IComponentIcon> IconOf(TComponent* Component) const;
    // Takes an icon off the list (its component went).
    void ForgetIcon(const IPtr<IComponentIcon>& Icon) { icons_.removeAll(Icon); }
    // The icon whose shape (or name) Object is; null for none.
    IPtr<IComponentIcon> IconOfShape(TZuvObject* Object) const;
    // The item of an icon's component: its parent is the root item when
    // the icon is drawn in the container, else the item of the object it
    // is drawn in.
    IPtr<IItem> IconItem(const IPtr<IComponentIcon>& Icon);
    // The shift state the surface reports: always empty.
    Zuv::TShiftState ShiftState() { return {}; }
    // The selection changed: the handles go to its one item (none for
    // several or none).
    void SelectionChanged();

    // IComponentDesignSurface
    IPtr<IDragBoxes> MakeDragBoxes(const IPtr<IItem>& Item) override;
    // A component of CurrentClass drawn in Rect under the parent item's
    // object, made by the designer, selected; relative to a 3D container's
    // bounds and normalised there.  A class outside the ZUV class group or
    // a parent that takes no children is refused: nothing is made.
    IPtr<IItem> CreateComponentIn(const IPtr<IItem>& Parent, const QRect& Rect) override;
    // The same for a class of the caller's; a Rect of size 0 x 0 places
    // the component at its top-left corner at the class's own size.
    IPtr<IItem> CreateComponentOf(TPersistentClass Class, const IPtr<IItem>& Parent, const QRect& Rect);
    // The nearest container item under the client point (the item of the
    // root when none); what drops land in.
    IPtr<IItem> ContainerItemAt(const QPoint& ClientPoint);
    QPoint GetCursorPos() override;
    QPoint ClientToScreen(const QPoint& point) override;
    QPoint ScreenToClient(const QPoint& point) override;
    IPtr<IItem> FindNextItem(const IPtr<IItem>& Item, bool Forward) override;
    IPtr<IItem> ItemAtPoint(const QPoint& ClientPoint) override;
    // Icons first, the container answers the root item, a root
    // that is no ZUV object its own item, then the custom module's item
    // provider, then the factory.  A freed component answers the root item.
    IPtr<IItem> GetItem(TPersistent* Object) override;
    void ApplyDesignerOptions(const TDesignerOptions& options) override;
    // Icons, their names, then the grab handles to the front.
    void BringToFront() override;
    void SyncIcons() override;
    void UpdateIcons() override;
    void InstanceRemoved(TPersistent* Object) override;
    void InstanceInserted(TComponent* Component) override;
    int GetShiftState() override { return 0; }
    // Modified also serves the designer hook.
    void Modified() override;

    // Zuv::IDesignerHook
    // Insertions and removals of components of the root while it is not
    // being read.
    void Notification(TComponent* component, int operation) override;
    bool CanInsertComponent(TComponent* component) override { return TDesignSurface::CanInsertComponent(component); }
    // The form's messages, message by message: activation, focus, the
    // local menu, keys and characters to the input handler and in-place
    // editing, the mouse to the input handler with the item under the
    // point, except where a design-tool object, a 3D handle drag or a
    // design-interactive control takes it through ZUV.  True only for the
    // messages the designer eats.
    bool IsDesignMsg(TZuvObject* sender, Zuv::TMessage& message) override;
    // The design-tool object ZUV routes the mouse to; null while the
    // designer takes it.
    TZuvObject* MouseObj() const { return mouseObj_.data(); }
    // A drag of the 3D gizmo is under way.
    bool Drag3DObject() const;
    // The ZUV object under a client point: the top control, or the 3D
    // object under it in a viewport; null for the form itself.
    TZuvObject* ControlUnder(const QPoint& ClientPoint);
    // The local menu at a screen point; (-1, -1), as from the keyboard:
    // at the top-right corner of the handles' selection, else at the
    // form's client origin.  Never twice at once; a drag is cancelled.
    void ShowLocalMenu(const QPoint& ScreenPoint);
    // The local menu of the selection (Filter: bits of TLocalMenuFilter:
    // 1 the designer's own items, 2 the module's verbs, 4 the selection
    // editors', 8 the component editor's), built afresh; the surface keeps
    // it until the next build.
    TPopupMenu* MakeLocalMenu(int Filter) { return MakeLocalMenu(Selection(), Filter); }
    // The same for a selection of the caller's.
    TPopupMenu* MakeLocalMenu(const QList<TPersistent*>& Selection, int Filter);

    // IDesignLocalMenu140: the menus above through the menu bridge.
    IPtr<IPopupMenu> BuildLocalMenu(int Filter) override;
    void ShowLocalMenu(int X, int Y) override { ShowLocalMenu(QPoint(X, Y)); }
    IPtr<IPopupMenu> BuildLocalMenuFor(const IPtr<IDesignerSelections>& Selection, int Filter) override;
    TPopupMenu* LocalMenu() const { return localMenu_.get(); }
    // Whether the style entries are offered for the selected object: a
    // styled control of a form that is no view and no single-control
    // design form.
    bool StyleEntriesOffered(TPersistent* Selected);
    // The two style entries: the control's form gets a style book (the
    // first of the root's, else a new one the root owns), which carries
    // the request and whose component editor opens.
    void EditStyle(Zuv::TStyledControl* Control, bool Custom);
    // The form's drop target (it takes the window's drags once there is one).
    TZuvDesignerDropTarget* DropTarget() const { return dropTarget_.get(); }
    void UpdateBorder() override {}
    // The grid of a 2D form with the display grid on: a tile of ten by ten
    // grid steps with a dot at each step, repeated over the client area
    // of the canvas the form is painting on.
    void PaintGrid() override;
    // Corner marks of 4 screen pixels on a 2D control, a dashed outline
    // around a 3D object (a flat one for a layer) in the context its
    // viewport is rendering into.
    void DrawSelectionMarks(TZuvObject* object) override;
    // The grid's tile as last built.
    const Zuv::TBitmap& GridImage() const { return gridImage_; }
    bool IsSelected(TPersistent* instance) override;
    bool IsView() override;
    bool GetHasFixedSize() override;
    void DesignerModified(bool activate) override;
    // Refuses (raises) a name that is no identifier or that another
    // component of the root has; renaming a frame or control root sets the
    // caption of the form that hosts it.
    void ValidateRename(TComponent* component, const QString& currentName, const QString& newName) override;
    QString UniqueName(const QString& baseName) override { return TDesignSurface::UniqueName(baseName); }
    TComponent* GetRoot() override { return RootComponent(); }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent* instance) override;
    // The device frame of a form shown in a device: the view's mask, then
    // the screen part of its background (from the device layout's left
    // and top), over the container form's client area.  Nothing without
    // a view, a mask, the device service or a device of the view's name.
    // A 3D form's context is not drawn into (there are no 3D forms yet).
    void Decorate(QObject* context) override;

protected:
    IPtr<IItem> MakeItem(TPersistent* Object) override;

private:
    TZuvObject* outermostForm() const;
    // An icon for Component when the icon maker finds one due.
    void makeIconIfDue(TComponent* Component, bool Show);
    // Icons for the components Owner owns, entering modifiable frames.
    void makeIcons(TComponent* Owner);

    // The designer's own entries of the local menu.
    void addDesignerItems(TPopupMenu* menu);
    bool mouseMessage(Zuv::TMessage& message);
    void keyMessage(Zuv::TMessage& message);
    // The form's own release of the message's button at P.
    void formMouseUp(unsigned Msg, Zuv::TShiftState Shift, const QPoint& P);

    QPointer<TCommonCustomForm> form_;
    QPointer<TZuvObject> container_;
    IPtr<IEditHandler> editHandler_;
    IPtr<IGrabHandles> handlesRef_;
    TGrabHandles* handles_ = nullptr;
    QObject toolTag_;
    bool dragging_ = false;
    QPointer<TZuvObject> mouseObj_;
    bool localMenuOpen_ = false;
    std::unique_ptr<TPopupMenu> localMenu_;
    QPointer<Zuv::TStyledControl> selectedItem_;
    std::unique_ptr<TZuvDesignerDropTarget> dropTarget_;
    kx::RegistrationHandle notification_;
    QList<IPtr<IComponentIcon>> icons_;
    Zuv::TBitmap gridImage_;
};

// The dashes of an edge from P to Q with dash length L: the edge cut into
// n + 1 equal parts, n = trunc(|Q - P| / L) div 2, the first half of each
// part drawn; pairs of points, in order.
MDFORMDESIGNER_EXPORT std::vector<std::pair<QVector3D, QVector3D>> DashedEdge(const QVector3D& P, const QVector3D& Q,
                                                                              double L);
// The dashes of the twelve edges of the box about Centre, as one line
// buffer (pairs of indices).
MDFORMDESIGNER_EXPORT Zuv::TMeshData3D DashedBox(const QVector3D& Centre, const QVector3D& Size, double L);

// Makes the surface of a root; the root designer calls it once per root.
MDFORMDESIGNER_EXPORT IPtr<IComponentDesignSurface>
GetZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root, ISurfaceHost* host,
                    const IPtr<IEditHandler>& editHandler, IDesigner* designer);

} // namespace ZuvSurface
