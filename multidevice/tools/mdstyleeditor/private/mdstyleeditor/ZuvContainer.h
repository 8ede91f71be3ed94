// A Loom control that hosts ZUV controls: its scene paints them into an
// off-screen ZUV bitmap, which is then copied onto the control.
#pragma once

#include "mdstyleeditor/Export.h"

#include "loom/Graphics.h"
#include "mdstyleeditor/ZuvWindowlessScene.h"
#include "zuv/Scene.h"

#include <QList>
#include <QVector>
#include <QWidget>

#include <memory>

class QPainter;
class QRegion;
class TFMContainer;

class MDSTYLEEDITOR_EXPORT TFMContainerScene : public TZuvObject,
                                               public TWindowlessScene,
                                               public TWindowlessRoot,
                                               public Zuv::IAlignRoot {
public:
    explicit TFMContainerScene(TFMContainer* control);
    ~TFMContainerScene() override;

    // A change of size resizes the buffer and realigns the children.
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    Zuv::TBitmap& Buffer() { return *FBuffer; }
    ::TBitmap& LoomBuffer() { return *FLoomBuffer; }
    const QList<Zuv::TControl*>& Controls() const { return FControls; }
    // The areas still to repaint.
    const QVector<Zuv::TRectF>& UpdateRects() const { return FUpdateRects; }
    void AppendUpdateRect(const Zuv::TRectF& rect) { FUpdateRects << rect; }

    // Readies the visible children that the coming paint will draw.
    void PrepareForPaint();
    // Prepares for painting, then draws the children whose area meets an update rectangle into the
    // buffer (white underneath), copies the buffer onto the painter at
    // (0, 0) and forgets the update rectangles.
    void RenderScene(QPainter& painter);

    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    // IScene
    void AddUpdateRect(const Zuv::TRectF& rect) override;
    int GetUpdateRectsCount() override { return int(FUpdateRects.size()); }
    Zuv::TRectF GetUpdateRect(int index) override { return FUpdateRects.value(index); }
    TZuvObject* GetObject() override { return this; }
    Zuv::TCanvas* GetCanvas() override { return &FBuffer->Canvas(); }
    double GetSceneScale() override { return 1.0; }

    // IAlignRoot: the children laid out in the buffer's size.
    void Realign() override;
    void ChildrenAlignChanged() override {}

protected:
    // Keeps the list of child controls in step; a new control that is not
    // aligned is repainted at once.
    void ChildrenChanged() override;

private:
    bool needsPaint(Zuv::TControl& control) const;

    TFMContainer* FControl;
    std::unique_ptr<::TBitmap> FLoomBuffer;
    std::unique_ptr<Zuv::TBitmap> FBuffer;
    int FWidth = 0;
    int FHeight = 0;
    QList<Zuv::TControl*> FControls;
    QVector<Zuv::TRectF> FUpdateRects;
    double FLastWidth = 0;
    double FLastHeight = 0;
    bool FDisableAlign = false;
};

// The Loom control: nothing is erased under it; a paint takes the update
// region's rectangles as the scene's update rectangles and renders the
// scene.
class MDSTYLEEDITOR_EXPORT TFMContainer : public QWidget {
public:
    explicit TFMContainer(QWidget* parent = nullptr);
    ~TFMContainer() override;
    TFMContainerScene& Scene() { return *FScene; }
    // What a paint message does: an empty region draws nothing.
    void PaintRegion(const QRegion& region, QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TFMContainerScene> FScene;
};
