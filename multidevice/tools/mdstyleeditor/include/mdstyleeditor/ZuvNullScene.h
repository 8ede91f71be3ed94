// A scene without a window: a style object given this scene draws itself
// onto whatever canvas the caller sets, at the scale the caller sets (the
// bitmap links editor draws its preview so).
#pragma once

#include "mdstyleeditor/Export.h"

#include "zuv/Scene.h"

class MDSTYLEEDITOR_EXPORT TFMNullScene : public TZuvObject, public Zuv::IScene, public Zuv::IRoot {
public:
    explicit TFMNullScene(TComponent* owner = nullptr) : TZuvObject(owner) {}

    double Scale() const { return FScale; }
    void SetScale(double value) { FScale = value; }
    // Not owned.
    Zuv::TCanvas* Canvas() const { return FCanvas; }
    void SetCanvas(Zuv::TCanvas* canvas) { FCanvas = canvas; }

    // Lets the object draw itself into rect of the canvas (which must be in
    // a scene); nothing without a canvas.
    void DrawObject(Zuv::TControl& object, const Zuv::TRectF& rect);

    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    // IScene
    void AddUpdateRect(const Zuv::TRectF&) override {}
    int GetUpdateRectsCount() override { return 0; }
    Zuv::TRectF GetUpdateRect(int) override { return {}; }
    TZuvObject* GetObject() override { return this; }
    Zuv::TCanvas* GetCanvas() override { return FCanvas; }
    double GetSceneScale() override { return FScale; }
    Zuv::TPointF LocalToScreen(const Zuv::TPointF& p) override { return p; }
    Zuv::TPointF ScreenToLocal(const Zuv::TPointF& p) override { return p; }
    void ChangeScrollingState(Zuv::TControl*, bool) override {}
    void DisableUpdating() override {}
    void EnableUpdating() override {}
    Zuv::TStyleBook* GetStyleBook() override { return nullptr; }
    void SetStyleBook(Zuv::TStyleBook*) override {}

    // IRoot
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

private:
    double FScale = 1.0;
    Zuv::TCanvas* FCanvas = nullptr;
};
