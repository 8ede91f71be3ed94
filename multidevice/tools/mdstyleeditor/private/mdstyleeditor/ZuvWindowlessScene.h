// What the designer's scenes without a window of their own answer alike:
// local and screen points are the same, there is no scrolling state, no
// updating bracket and no style book of their own; as roots they have no
// active, captured, focused or hovered control, start no internal drag and
// lay out left to right.
#pragma once

#include "mdstyleeditor/Export.h"

#include "zuv/Scene.h"

class MDSTYLEEDITOR_EXPORT TWindowlessScene : public Zuv::IScene {
public:
    Zuv::TPointF LocalToScreen(const Zuv::TPointF& p) override { return p; }
    Zuv::TPointF ScreenToLocal(const Zuv::TPointF& p) override { return p; }
    void ChangeScrollingState(Zuv::TControl*, bool) override {}
    void DisableUpdating() override {}
    void EnableUpdating() override {}
    Zuv::TStyleBook* GetStyleBook() override { return nullptr; }
    void SetStyleBook(Zuv::TStyleBook*) override {}
};

class MDSTYLEEDITOR_EXPORT TWindowlessRoot : public Zuv::IRoot {
public:
    Zuv::IControl* GetActiveControl() override { return nullptr; }
    void SetActiveControl(Zuv::IControl*) override {}
    Zuv::IControl* GetCaptured() override { return nullptr; }
    void SetCaptured(Zuv::IControl*) override {}
    Zuv::IControl* GetFocused() override { return nullptr; }
    void SetFocused(Zuv::IControl*) override {}
    Zuv::IControl* GetHovered() override { return nullptr; }
    void SetHovered(Zuv::IControl*) override {}
    bool NewFocusedControl(Zuv::IControl*) override { return false; }
    void BeginInternalDrag(TZuvObject*, const Zuv::TBitmap*) override {}
    Zuv::TBiDiMode GetBiDiMode() override { return Zuv::TBiDiMode::LeftToRight; }
};
