// The scene and root interfaces: what a control asks of the window-like
// object that hosts it (a form, or an off-screen host of the designer's):
// where it draws, which parts must be repainted, the coordinates of the
// screen, and which of its controls has the focus, the mouse or the hover.
#pragma once

#include "zuv/Controls.h"

namespace Zuv {

class TStyleBook;

struct IScene : IInterface {
    KX_INTERFACE(IScene, IInterface, "{16A0F0B3-8F2A-4E0C-9D7A-2C5B1E4F6A01}");
    virtual void AddUpdateRect(const TRectF& rect) = 0;
    virtual int GetUpdateRectsCount() = 0;
    virtual TRectF GetUpdateRect(int index) = 0;
    virtual TZuvObject* GetObject() = 0;
    // Null when the scene draws nowhere (yet).
    virtual TCanvas* GetCanvas() = 0;
    virtual double GetSceneScale() = 0;
    virtual TPointF LocalToScreen(const TPointF& p) = 0;
    virtual TPointF ScreenToLocal(const TPointF& p) = 0;
    virtual void ChangeScrollingState(TControl* control, bool active) = 0;
    virtual void DisableUpdating() = 0;
    virtual void EnableUpdating() = 0;
    virtual TStyleBook* GetStyleBook() = 0;
    virtual void SetStyleBook(TStyleBook* book) = 0;
};

// Left to right (0) or right to left (1).
enum class TBiDiMode { LeftToRight, RightToLeft };

struct IRoot : IInterface {
    KX_INTERFACE(IRoot, IInterface, "{16A0F0B3-8F2A-4E0C-9D7A-2C5B1E4F6A02}");
    virtual IControl* GetActiveControl() = 0;
    virtual void SetActiveControl(IControl* control) = 0;
    virtual IControl* GetCaptured() = 0;
    virtual void SetCaptured(IControl* control) = 0;
    virtual IControl* GetFocused() = 0;
    virtual void SetFocused(IControl* control) = 0;
    virtual IControl* GetHovered() = 0;
    virtual void SetHovered(IControl* control) = 0;
    virtual bool NewFocusedControl(IControl* control) = 0;
    virtual void BeginInternalDrag(TZuvObject* source, const TBitmap* image) = 0;
    virtual TZuvObject* GetObject() = 0;
    virtual TBiDiMode GetBiDiMode() = 0;
};

// A root that lays out its children itself.
struct IAlignRoot : IInterface {
    KX_INTERFACE(IAlignRoot, IInterface, "{16A0F0B3-8F2A-4E0C-9D7A-2C5B1E4F6A03}");
    virtual void Realign() = 0;
    virtual void ChildrenAlignChanged() = 0;
};

} // namespace Zuv
