// The 3D core of the multi-device library: 3D objects with position,
// rotation, size and scale (TControl3D, TDummy, TAbstractLayer3D), the
// camera, and the viewport that shows them inside a 2D form and projects
// them onto the screen.
//
// Coordinates are right-handed: a camera looks along its own -Z with +Y
// up; the default camera stands at (0, 0, 20) looking at the origin.  The
// projection is a perspective of the camera's angle of view over the
// viewport's aspect, near plane 1 and far plane 1000; screen points are the
// viewport's pixels, y downwards.  An object in screen projection is
// placed in those pixels directly (x and y; z only orders).
#pragma once

#include "zuv/Controls.h"

#include <QImage>
#include <QMatrix4x4>
#include <QPointer>
#include <QVector3D>

#include <functional>
#include <memory>
#include <vector>

namespace Zuv {

class TCamera;
class TControl3D;
class TViewport3D;

enum class TProjection { Camera, Screen };

// A ray: where it starts and where it goes (normalised).
struct TRay3D {
    QVector3D Pos;
    QVector3D Dir;
};

// Where the ray meets the plane through PlanePos with normal PlaneNormal:
// false when the ray runs along the plane or the plane lies behind its
// start (Hit then unchanged).
ZUV_EXPORT bool RayCastPlaneIntersect(const TRay3D& Ray, const QVector3D& PlanePos, const QVector3D& PlaneNormal,
                                      QVector3D& Hit);

// A mesh: points, and triangles as triples of indices into them; normals
// (one per point) when the mesh has them.
struct TMeshData3D {
    std::vector<QVector3D> Vertices;
    std::vector<int> Indices;
    std::vector<QVector3D> Normals;
    // Texture coordinates (0..1 across the picture), one per point, when
    // the mesh is textured.
    std::vector<QPointF> TexCoords;
};

// One thing a 3D object drew, as the context keeps it: lines from A to B,
// boxes about A of size B (filled or as wires), meshes of so many vertices
// and indices (their data kept in Data); each with the context's matrix at
// the time.
struct TDrawRecord3D {
    enum TKind { Line, FillCube, WireCube, Mesh, Lines, ScreenQuad };
    TKind Kind;
    QMatrix4x4 Matrix;
    QVector3D A, B;
    quint32 Color; // $AARRGGBB
    double Opacity;
    int Vertices = 0, Indices = 0;
    std::shared_ptr<const TMeshData3D> Data = nullptr;
    // The picture of a screen quad or of a textured mesh.
    std::shared_ptr<const QImage> Texture = nullptr;
    // Under a screen projection the points are the viewport's pixels (x,
    // y) with z ordering them: nearer the smaller, seen from -1000 to 1000.
    TProjection Projection = TProjection::Camera;
};

// What a viewport gives its objects: the view and projection, the
// conversion of a world point to the viewport's pixels, and the drawing
// of lines, boxes and meshes, which it records.
class ZUV_EXPORT TContext3D : public QObject {
public:
    TContext3D(double width, double height, const QMatrix4x4& view, double angleOfView);
    double Width() const { return width_; }
    double Height() const { return height_; }
    const QMatrix4x4& View() const { return view_; }
    const QMatrix4x4& Projection() const { return projection_; }
    // The world point in the viewport's pixels.
    QPointF WorldToScreen(TProjection projection, const QVector3D& point) const;
    // The ray from the eye through a pixel of the viewport, in the world:
    // from the near plane away from the camera; under screen projection
    // straight into the screen (+Z) from the pixel.  A zero-sized
    // viewport gives a ray without direction.
    TRay3D ScreenToRay(TProjection projection, const QPointF& point) const;

    // The matrix the next drawings are made under (an object's absolute
    // matrix while it renders).
    void SetMatrix(const QMatrix4x4& matrix) { matrix_ = matrix; }
    const QMatrix4x4& CurrentMatrix() const { return matrix_; }
    // The projection the next drawings are made under (an object's while
    // it renders).
    void SetProjection(TProjection projection) { drawProjection_ = projection; }
    TProjection CurrentProjection() const { return drawProjection_; }
    void DrawLine(const QVector3D& from, const QVector3D& to, double opacity, quint32 color);
    void FillCube(const QVector3D& centre, const QVector3D& size, double opacity, quint32 color);
    void DrawCube(const QVector3D& centre, const QVector3D& size, double opacity, quint32 color);
    void DrawMesh(const TMeshData3D& mesh, double opacity, quint32 color);
    // A mesh with a picture on it: each point's texture coordinates say
    // where on the picture it lies (a record of kind Mesh with the
    // picture as its texture).
    void DrawTexturedMesh(const TMeshData3D& mesh, const QImage& texture, double opacity);
    // Line segments: pairs of indices into the vertices.
    void DrawLines(const TMeshData3D& lines, double opacity, quint32 color);
    // A textured quad in the viewport's pixels (the 2D scene state: no
    // matrix, both faces, no depth test or write), drawn under what comes
    // after it; the texture coordinates of the quad's points pick the
    // picture's parts.
    void DrawScreenQuad(const TMeshData3D& quad, const QImage& texture, double opacity);
    // Where a pixel's centre lies for the context: none here, drawing
    // lands on whole pixels.
    QPointF PixelOffset() const { return {0, 0}; }
    const std::vector<TDrawRecord3D>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }

private:
    double width_, height_;
    QMatrix4x4 view_;
    QMatrix4x4 projection_;
    QMatrix4x4 matrix_;
    TProjection drawProjection_ = TProjection::Camera;
    std::vector<TDrawRecord3D> records_;
    void push(TDrawRecord3D record)
    {
        record.Projection = drawProjection_;
        records_.push_back(std::move(record));
    }
};

// A light as the software renderer uses it, in the world.
struct TSceneLight3D {
    bool Point = false;
    QVector3D Direction{0, 0, -1}; // where a directional light shines
    QVector3D Position;            // where a point light stands
    quint32 Color = 0xFFFFFFFF;
};

// Draws the context's records onto the image (sized to the context, and
// painted over): meshes and filled cubes as triangles with a depth buffer,
// lit by the lights (none: their plain colours), then lines and wire cubes,
// each at its opacity; screen quads are pictures in pixels, drawn where
// they come.  Triangles that reach behind the eye are left out.
ZUV_EXPORT void RasterizeRecords(const TContext3D& context, const std::vector<TSceneLight3D>& lights, QImage& image);
// Renders the visible 3D objects below the parent into the context,
// parents first, each under its absolute matrix.
ZUV_EXPORT void RenderChildren3D(TZuvObject* parent, TContext3D& context);
// The enabled lights among the 3D objects below the object.
ZUV_EXPORT std::vector<TSceneLight3D> SceneLights(TZuvObject* root);

// What shows 3D objects: a viewport inside a 2D form, or a 3D form
// itself.  Its pixels are the viewport's (or the form's client area's).
struct IViewport3D : IInterface {
    KX_INTERFACE(IViewport3D, IInterface, "{2E3A9C71-6B04-4D8F-A1E5-7C9B0D3F5A62}");
    // Null while the viewport has no size.
    virtual const TContext3D* GetContext() = 0;
    // The camera the objects are seen through.
    virtual TCamera& GetCurrentCamera() = 0;
    // The context the objects are being rendered into; null while they
    // are not.
    virtual TContext3D* GetRenderingContext() = 0;
    // A world point in screen coordinates.
    virtual QPointF WorldToScreen(TProjection projection, const QVector3D& point) = 0;
    // The nearest visible 3D object whose box the ray through the pixel
    // meets; null for none.
    virtual TControl3D* ObjectAtPixel(const QPointF& pixel) = 0;
};

// A 3D object: a box of Width x Height x Depth about its position, turned
// about X, then Y, then Z (degrees) and scaled.  As a control it answers for
// its projected screen rectangle; it takes no input of its own.
class ZUV_EXPORT TControl3D : public TZuvObject, public IControl {
public:
    explicit TControl3D(TComponent* owner = nullptr);
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    using TZuvObject::Parent;
    QVector3D Position;
    QVector3D RotationAngle;
    QVector3D Scale{1, 1, 1};
    double Width = 1;
    double Height = 1;
    double Depth = 1;
    TProjection Projection = TProjection::Camera;
    // Set while the designer shows the object through a selection item.
    bool DesignedThroughItem = false;

    // Scale, rotation, then the position.
    QMatrix4x4 LocalMatrix() const;
    // Local to world through the 3D parents.
    QMatrix4x4 AbsoluteMatrix() const;
    // What the object is shown in: the nearest parent that shows 3D
    // objects (a viewport or a 3D form).
    IViewport3D* Viewport() const;
    const TContext3D* Context() const;
    // The screen rectangle of the projected box; empty without a context.
    QRectF GetScreenBounds() const;
    // Points and directions between the object's coordinates and the
    // world's.
    QVector3D LocalToAbsolute3D(const QVector3D& point) const { return AbsoluteMatrix().map(point); }
    QVector3D AbsoluteToLocal3D(const QVector3D& point) const { return AbsoluteMatrix().inverted().map(point); }
    QVector3D LocalToAbsoluteDirection(const QVector3D& dir) const { return AbsoluteMatrix().mapVector(dir); }
    QVector3D AbsoluteToLocalDirection(const QVector3D& dir) const
    {
        return AbsoluteMatrix().inverted().mapVector(dir);
    }
    // The mouse in 3D: the pixel and the ray through it, both in this
    // object's coordinates.  Nothing by default.
    virtual void MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TRay3D& Ray)
    {
        (void)Button, (void)Shift, (void)X, (void)Y, (void)Ray;
    }
    virtual void MouseMove3D(TShiftState Shift, double X, double Y, const TRay3D& Ray)
    {
        (void)Shift, (void)X, (void)Y, (void)Ray;
    }
    virtual void MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TRay3D& Ray)
    {
        (void)Button, (void)Shift, (void)X, (void)Y, (void)Ray;
    }
    // Draws the object into the context, whose matrix is the object's
    // absolute one: OnRender when set, else nothing of its own.
    virtual void Render(TContext3D& Context)
    {
        if (OnRender) OnRender(this, Context);
    }
    std::function<void(TControl3D*, TContext3D&)> OnRender;
    // The opacity through the 3D parents.
    double AbsoluteOpacity() const;
    // Set while the mouse is over the object.
    bool IsMouseOver = false;
    // Whether the mouse finds the object (its children are found either way).
    bool HitTest = true;
    // Keeps the mouse after a press until the release.
    bool AutoCapture = false;
    bool Locked = false;
    double Opacity = 1;
    // Whether other objects may be put into this one.
    bool AcceptsControls = false;
    bool Visible = true;

    // IControl
    TZuvObject* GetObject() override { return this; }
    bool GetVisible() override { return Visible; }
    bool GetParentedVisible() override;
    bool GetEnabled() override { return true; }
    bool GetAcceptsControls() override { return AcceptsControls; }
    IControl* ObjectAtPoint(const TPointF& screenPoint) override;
    // Local points are offsets from the screen rectangle's top left.
    TPointF LocalToScreen(const TPointF& point) override;
    TPointF ScreenToLocal(const TPointF& point) override;
    void MouseDown(TMouseButton, TShiftState, double, double) override {}
    void MouseMove(TShiftState, double, double) override {}
    void MouseUp(TMouseButton, TShiftState, double, double) override {}
    void MouseWheel(TShiftState, int, bool&) override {}
    void DblClick() override {}
    void KeyDown(int&, QChar&, TShiftState) override {}
    void KeyUp(int&, QChar&, TShiftState) override {}
    void SetFocus() override {}
    bool GetIsFocused() override { return false; }
    bool GetDesignInteractive() override { return false; }
};

// A 3D object that only groups and places its children.
class ZUV_EXPORT TDummy : public TControl3D {
public:
    explicit TDummy(TComponent* owner = nullptr) : TControl3D(owner) { AcceptsControls = true; }
};

// A flat layer in 3D space that would hold 2D content.
class ZUV_EXPORT TAbstractLayer3D : public TControl3D {
public:
    explicit TAbstractLayer3D(TComponent* owner = nullptr) : TControl3D(owner)
    {
        Depth = 0;
        AcceptsControls = true;
    }
};

// A layer of the scene with 2D content: the flat rectangle of its width
// and height about its position, showing its fill colour (none while
// transparent), over it its bitmap stretched to the rectangle, and over
// that its 2D child controls, laid out in the layer's picture of
// Resolution pixels per unit.  A layer of a fill alone is drawn as a flat
// box of that colour; otherwise its picture goes onto the rectangle.
class ZUV_EXPORT TCustomLayer3D : public TAbstractLayer3D {
public:
    explicit TCustomLayer3D(TComponent* owner = nullptr) : TAbstractLayer3D(owner) {}
    quint32 Fill = 0; // $AARRGGBB
    QImage Bitmap;
    double Resolution = 50;
    // The pictures of layers are kept to this many pixels a side.
    static constexpr int MaxPictureSide = 2048;
    // The layer's picture: the size of its rectangle in pixels (within
    // MaxPictureSide); empty for a rectangle of no pixels.
    QImage MakePicture();
    void Render(TContext3D& Context) override;
};

// The eye of a viewport; its view is the inverse of its matrix.
class ZUV_EXPORT TCamera : public TControl3D {
public:
    explicit TCamera(TComponent* owner = nullptr) : TControl3D(owner) { Position = {0, 0, 20}; }
    double AngleOfView = 45;
    QMatrix4x4 ViewMatrix() const { return AbsoluteMatrix().inverted(); }
};

// The 3D side shared by the viewport and the 3D form: the design camera,
// the context of the current size, rendering, and the mouse going to the
// 3D objects below the root as rays (in the root's pixels).
class ZUV_EXPORT TScene3D {
public:
    explicit TScene3D(TZuvObject& root);
    ~TScene3D();
    TCamera& DesignCamera() { return *designCamera_; }
    // A new context of the size through the camera; null without a size.
    const TContext3D* MakeContext(double width, double height, TCamera& camera);
    // Renders the visible 3D objects below the root, parents first.
    void RenderTo(TContext3D& Context);
    TContext3D* RenderingContext() const { return rendering_; }
    TControl3D* ObjectAtPixel(const TContext3D* context, const QPointF& pixel);
    // The mouse goes to the 3D object under it (or to the one that
    // captured it on a press), as a ray in that object's coordinates; the
    // object under the mouse is marked.
    void MouseDown(const TContext3D* context, TMouseButton button, TShiftState shift, double x, double y);
    void MouseMove(const TContext3D* context, TShiftState shift, double x, double y);
    void MouseUp(const TContext3D* context, TMouseButton button, TShiftState shift, double x, double y);
    TControl3D* Captured() const { return captured_.data(); }

private:
    TZuvObject& root_;
    std::unique_ptr<TCamera> designCamera_;
    std::unique_ptr<TContext3D> context_;
    TContext3D* rendering_ = nullptr;
    QPointer<TControl3D> captured_;
    QPointer<TControl3D> over_;
};

// A 2D control that shows the 3D objects among its children through a
// camera: the one set, else its own design camera.
class ZUV_EXPORT TViewport3D : public TControl, public IViewport3D {
public:
    explicit TViewport3D(TComponent* owner = nullptr);
    ~TViewport3D() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    QPointer<TCamera> Camera;
    TCamera& DesignCamera() { return scene_.DesignCamera(); }
    TCamera& CurrentCamera() { return Camera ? *Camera : scene_.DesignCamera(); }
    // IViewport3D
    const TContext3D* GetContext() override;
    TCamera& GetCurrentCamera() override { return CurrentCamera(); }
    TContext3D* GetRenderingContext() override { return scene_.RenderingContext(); }
    QPointF WorldToScreen(TProjection projection, const QVector3D& point) override;
    // In viewport coordinates.
    TControl3D* ObjectAtPixel(const QPointF& pixel) override { return scene_.ObjectAtPixel(GetContext(), pixel); }
    // Renders the visible 3D objects below the viewport, parents first,
    // each under its absolute matrix.
    void RenderTo(TContext3D& Context) { scene_.RenderTo(Context); }
    // The context RenderTo is drawing into; null while it is not.
    TContext3D* RenderingContext() const { return scene_.RenderingContext(); }
    // The mouse in the viewport goes to the 3D objects (TScene3D).
    void MouseDown(TMouseButton button, TShiftState shift, double x, double y) override;
    void MouseMove(TShiftState shift, double x, double y) override;
    void MouseUp(TMouseButton button, TShiftState shift, double x, double y) override;
    TControl3D* Captured3D() const { return scene_.Captured(); }
    // A picture of the objects through the camera, lit by the lights below
    // the viewport, of the viewport's size (empty without a size).
    QImage RenderToImage();

protected:
    void Paint(TCanvas& canvas) override;

private:
    TScene3D scene_;
};

} // namespace Zuv
