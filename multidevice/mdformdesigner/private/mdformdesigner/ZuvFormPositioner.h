// The form screen-position display: a small picture of the primary
// monitor in a corner of the form container, with a thumbnail of each
// open desktop form where it will appear on the screen.  The designed
// form's thumbnail can be dragged to move the form.  Collapsed the picture
// is a button; a click expands it, and about half a second after the
// mouse left it collapses again.
//
// Shown only with the environment option "VirtualScreenPosition" on; with
// it off every positioner operation does nothing and Busy answers True.
// The wallpaper is the host setting "DesktopWallpaper" (an image file),
// else the plain desktop colour; an unreadable file gives the colour.
#pragma once

#include "mdformdesigner/Export.h"

#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QDateTime>
#include <QSizeF>

#include <functional>

namespace ZuvFormPositioner {

class TVirtualScreen;

// A form's thumbnail on the screen.
class MDFORMDESIGNER_EXPORT TFormShape : public Zuv::TShape {
public:
    explicit TFormShape(TVirtualScreen* Screen);
    Zuv::TCustomForm* Form() const { return form_; }
    void SetForm(Zuv::TCustomForm* Form) { form_ = Form; }
    bool DesignedForm = true;
    int TitleBarHeight = 0;
    // The form's client area painted on white.
    void UpdateThumbnail();
    const Zuv::TBitmap& Thumbnail() const { return thumbnail_; }

protected:
    void Paint(Zuv::TCanvas& canvas) override;

private:
    QPointer<Zuv::TCustomForm> form_;
    Zuv::TBitmap thumbnail_;
};

// The picture of the monitor (MonitorSize: the primary monitor's unless
// given).
class MDFORMDESIGNER_EXPORT TVirtualScreen : public Zuv::TImage {
public:
    enum TAnchorPoint { apTopLeft = 0, apBottomLeft = 1, apTopRight = 2, apBottomRight = 3 };

    explicit TVirtualScreen(TComponent* Owner = nullptr, QSize MonitorSize = {});
    ~TVirtualScreen() override;

    QSize MonitorSize() const { return monitor_; }
    // 64 (256) wide, as high as the monitor's proportions make it.
    QSizeF OriginalSize() const { return original_; }
    QSizeF ExpandedSize() const { return expanded_; }
    TAnchorPoint AnchorPoint = apBottomRight;
    bool ButtonMode() const { return buttonMode_; }
    // The hint shows while collapsed.
    QString Hint() const;

    // A shape for the form (the designed one or a dimmed one at the back).
    TFormShape* AddForm(Zuv::TCustomForm* Form, bool DesignedForm);
    // The form's shape becomes the designed one, in front.
    void ActivateForm(Zuv::TCustomForm* Form);
    // Every shape with a form fitted again (a shape whose form went goes
    // too); the designer root's thumbnail drawn again.
    void UpdateShapes(TComponent* DesignerRoot);
    void AdjustShape(Zuv::TCustomForm* Form, TFormShape* Shape);
    QList<TFormShape*> Shapes() const;
    // Keeps to its corner of the parent, 8 pixels in, with that size.
    void AdjustAnchorPosition(double Width, double Height);
    // Toggles collapsed and expanded.
    void Click() override;
    // The expanded screen collapses when the point (in the parent's
    // coordinates) lies outside its rectangle grown by 8 and no thumbnail
    // is dragged; what the 500 ms timer asks with the mouse position.
    void CheckCollapse(const QPointF& MouseInParent);
    Zuv::TTimer& Timer() { return *timer_; }

    // Dragging the designed form's thumbnail (points in the shape).
    void ShapeMouseDown(TFormShape* Shape, const QPointF& Point);
    void ShapeMouseMove(TFormShape* Shape, const QPointF& Point);
    void ShapeMouseUp(TFormShape* Shape, const QPointF& Point);
    bool Dragging() const { return mouseDown_; }

    // The wallpaper (the host setting) over the desktop colour, at the
    // expanded size; loaded again only when the file or its date changed.
    void LoadDesktopWallpaper();

    TNotifyEvent OnFormMoved, OnZoomIn, OnZoomOut, OnResize;

protected:
    void Resized() override;

private:
    void placeForm(TFormShape* Shape);

    QSize monitor_;
    QSizeF original_, expanded_;
    bool buttonMode_ = true;
    Zuv::TTimer* timer_;
    bool mouseDown_ = false;
    QPointF offset_;
    bool moved_ = false;
    QString desktopPath_;
    QDateTime desktopDate_;
    bool desktopDrawn_ = false;
};

// The one display of the process.
class MDFORMDESIGNER_EXPORT TFormPositioner {
public:
    static void Initialize();
    static void Finalize();
    // The screen, made when the option is on (the option is read again only
    // while there is none).
    static bool EnsureVirtualDisplay();
    static TVirtualScreen* Screen();
    // Shows the screen in a container's boundary for its designed form, or
    // hides it (no form root, or the option off).
    static void Activate(TZuvObject* Boundary, Zuv::TCustomForm* Root, bool Visible, TNotifyEvent FormMoved);
    static void AddForm(Zuv::TCustomForm* Form, bool DesignedForm);
    static void UpdateShapes(TComponent* DesignerRoot);
    // True while nothing may refresh the shapes: a drag, or no display.
    static bool Busy();
    static bool GetVisible();
    // Expanding and collapsing animate the screen's width (0.25 s, any
    // running animation stopped first); every step keeps the screen's
    // height in the monitor's proportions.  A clock ticks the animation
    // while it runs; tests tick it themselves.
    static void ZoomIn();
    static void ZoomOut();
    static void ProcessAnimation();
    static Zuv::TFloatAnimation* ZoomAnimation();
};

} // namespace ZuvFormPositioner
