// The design surface of one ZUV design root: the ZUV form's designer hook,
// the object under a point, the tab cycle over the designed objects, new
// components drawn inside 3D containers, the designer options and the
// validation of renames.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/ComponentRoot.h"
#include "zuv/Controls.h"
#include "zuv/Forms.h"

#include <QList>
#include <QPointer>

#include <functional>

// What the designer's other parts ask of the surface: the ZUV form that
// shows the root and the surface host (the root designer).
struct IZuvSurface : IInterface {
    KX_INTERFACE(IZuvSurface, IInterface, "{72FAB471-44DF-4669-87F0-B4EFE8D9FDFA}");
    virtual TCommonCustomForm* GetForm() = 0;
    virtual IPtr<ISurfaceHost> GetSurfaceHost() = 0;
};

namespace ZuvSurface {

// The designer options, fields in the host's order.
struct TDesignerOptions {
    bool DisplayGrid = true;
    int GridSizeX = 8;
    int GridSizeY = 8;
    bool ShowCaptions = false;
    // No effect on the ZUV surface.
    bool ShowDesignHints = false;
    bool ShowNonVisualComponents = true;
};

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

// The design surface of one root.
class MDFORMDESIGNER_EXPORT TZuvDesignSurface : public TInterfacedObject, public IZuvSurface, public Zuv::IDesignerHook {
public:
    KX_INTERFACES(IZuvSurface, Zuv::IDesignerHook)
    // Raises EInvalidCast when the host form's form is not a ZUV form.
    TZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container, TComponent* root,
                      const IPtr<ISurfaceHost>& host, const IPtr<IDesigner>& designer);
    ~TZuvDesignSurface() override;
    // Takes the surface off its form.
    void Close();

    // IZuvSurface
    TCommonCustomForm* GetForm() override { return form_; }
    IPtr<ISurfaceHost> GetSurfaceHost() override { return host_; }

    TZuvObject* Container() const { return container_; }
    TComponent* Root() const { return root_; }
    QSize GridSize() const { return gridSize_; }
    bool DisplayGrid() const { return displayGrid_; }
    bool ShowCaptions() const { return showCaptions_; }
    bool ShowNonVisualComponents() const { return showNonVisual_; }

    // The object an item at the client point stands for: the hit ZUV
    // object, else the root.
    TPersistent* ObjectAtPoint(const Zuv::TPointF& clientPoint);
    // The next (or previous) entry of the tab cycle after Current; an empty
    // cycle answers Current.
    TPersistent* NextObject(TPersistent* current, bool forward);
    void ApplyDesignerOptions(const TDesignerOptions& options);
    QPoint ClientToScreen(const QPoint& point);
    QPoint ScreenToClient(const QPoint& point);
    // The shift state the surface reports: always empty.
    Zuv::TShiftState ShiftState() { return {}; }

    // Zuv::IDesignerHook
    void Modified() override;
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent* component) override;
    bool IsDesignMsg(TZuvObject*, Zuv::TMessage&) override { return false; }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent* instance) override;
    bool IsView() override;
    bool GetHasFixedSize() override;
    void DesignerModified(bool activate) override;
    // Refuses (raises) a name that is no identifier or that another
    // component of the root has; renaming a frame or control root sets the
    // caption of the form that hosts it.
    void ValidateRename(TComponent* component, const QString& currentName, const QString& newName) override;
    QString UniqueName(const QString& baseName) override;
    TComponent* GetRoot() override { return root_; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent* instance) override;
    void Decorate(QObject*) override {}

private:
    TZuvObject* outermostForm() const;

    QPointer<TCommonCustomForm> form_;
    QPointer<TZuvObject> container_;
    QPointer<TComponent> root_;
    IPtr<ISurfaceHost> host_;
    IPtr<IDesigner> designer_;
    QSize gridSize_{8, 8};
    bool displayGrid_ = true;
    bool showCaptions_ = false;
    bool showNonVisual_ = true;
};

// Makes the surface of a root; the root designer calls it once per root.
MDFORMDESIGNER_EXPORT IPtr<IZuvSurface> GetZuvDesignSurface(const IPtr<IHostForm>& form, TZuvObject* container,
                                                            TComponent* root, const IPtr<ISurfaceHost>& host,
                                                            const IPtr<IDesigner>& designer);

} // namespace ZuvSurface
