/*
 * A scene for drawing alone: it answers for the scene and root interfaces and paints a control
 * onto the canvas it was given, if there is one.
 */
#include "mdstyleeditor/ZuvNullScene.h"

HResult TFMNullScene::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == Zuv::IScene::IID || iid == IInterface::IID) {
        *obj = static_cast<Zuv::IScene*>(this);
        return S_OK;
    }
    if (iid == Zuv::IRoot::IID) {
        *obj = static_cast<Zuv::IRoot*>(this);
        return S_OK;
    }
    return TZuvObject::QueryInterface(iid, obj);
}

void TFMNullScene::DrawObject(Zuv::TControl& object, const Zuv::TRectF& rect)
{
    if (FCanvas) object.PaintTo(*FCanvas, rect);
}
