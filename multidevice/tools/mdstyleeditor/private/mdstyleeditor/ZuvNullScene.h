// A scene without a window: a style object given this scene draws itself
// onto whatever canvas the caller sets, at the scale the caller sets (the
// bitmap links editor draws its preview so).
#pragma once

#include "mdstyleeditor/Export.h"

#include "mdstyleeditor/ZuvWindowlessScene.h"
#include "zuv/Scene.h"

class MDSTYLEEDITOR_EXPORT TFMNullScene : public TZuvObject, public TWindowlessScene, public TWindowlessRoot {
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

private:
    double FScale = 1.0;
    Zuv::TCanvas* FCanvas = nullptr;
};
