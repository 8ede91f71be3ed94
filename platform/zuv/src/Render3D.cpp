// Software rendering of what 3D objects drew: triangles with a depth
// buffer and flat shading, lines over them, and the viewport's and the 3D
// form's pictures made that way.
#include "zuv/Model3D.h"
#include "zuv/Objects3D.h"

#include "zuv/Forms.h"

#include <QPainter>
#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>

namespace Zuv {

namespace {

// Light that reaches a face however it is turned.
constexpr float kAmbient = 0.3f;

// Under a screen projection q stays 1 for each corner, so weighing by it changes nothing and the
// interpolation is plainly linear.
struct TScreenPoint {
    float x, y, z; // pixels; z the depth, 0 (near) to 1 (far)
    float q = 1;   // 1 / w: what perspective-correct interpolation weighs by
};

// The texel of a texture coordinate along a side of n texels: the picture
// repeats beyond 0..1, as model files expect; a coordinate that is not
// finite takes the first.
int texel(double t, int n)
{
    // Turning a NaN or infinite value into an int is undefined, so this test has to come before
    // the cast below.
    if (!std::isfinite(t)) return 0;
    // Wraps into 0..1: -0.25 becomes 0.75, which on a side of 4 texels gives texel 3, and 1.0
    // wraps round to texel 0.
    t -= std::floor(t);
    // For a tiny negative t the subtraction can round to exactly 1, which would give n, one past
    // the last texel; the clamp keeps it at n - 1.
    return std::clamp(int(t * n), 0, n - 1);
}

// A picture's part that a triangle shows: texture coordinates of its
// corners (0..1 across the picture from its top left).
struct TTexturing {
    // Borrowed, not owned: the picture must live as long as the triangle call that reads it. Null
    // means the triangle takes its plain colour.
    const QImage* picture = nullptr;
    std::array<QPointF, 3> uv;
};

// Draws into one image for one pass over the records. The depth buffer lasts for the whole pass,
// so triangles of different records hide each other, while lines neither read nor write it. The
// lights and the image are held by reference and must outlive the raster.
class TRaster {
public:
    // Depth starts at 1, the far end, so the first face within range wins each pixel and anything
    // beyond 1 is refused. The sizes become size_t before they are multiplied, so a large picture
    // does not overflow an int. The view is applied to a point before the projection.
    TRaster(const TContext3D& context, const std::vector<TSceneLight3D>& lights, QImage& image)
        : lights_(lights), image_(image), width_(image.width()), height_(image.height()),
          depth_(size_t(std::max(0, width_)) * size_t(std::max(0, height_)), 1.0f),
          viewProjection_(context.Projection() * context.View())
    {}

    // The projection of the record being drawn.
    void setProjection(TProjection projection) { projection_ = projection; }

    // False when the point lies behind the eye (under a screen projection:
    // outside the depths from -1000 to 1000).
    bool project(const QMatrix4x4& model, const QVector3D& local, TScreenPoint& out, QVector3D& world) const
    {
        // The world position is filled in even when the point is refused, so callers must look at
        // the result first.
        world = model.map(local);
        if (projection_ == TProjection::Screen) {
            // Depths from -1000 to 1000 map to 0..1: a z of 0 gives 0.5. The negated test below
            // also refuses a NaN, which fails every comparison.
            const float depth = (world.z() + 1000) / 2000;
            if (!std::isfinite(world.x()) || !std::isfinite(world.y()) || !(depth >= 0 && depth <= 1)) return false;
            out = {world.x(), world.y(), depth, 1};
            return true;
        }
        const QVector4D clip = viewProjection_ * QVector4D(world, 1.0f);
        // A w near zero would blow up the division and a negative one would mirror the point
        // through the eye. Written as a negation, the test refuses NaN too.
        if (!(clip.w() > 1e-4f)) return false;
        const float x = clip.x() / clip.w(), y = clip.y() / clip.w(), z = clip.z() / clip.w();
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
        // From -1..1 to pixels, with y turned over because rows count downwards: on a 200 by 100
        // picture, x 0.5 and y 0.5 land at pixel 150, 25.
        out = {(x + 1) / 2 * float(width_), (1 - y) / 2 * float(height_), (z + 1) / 2, 1 / clip.w()};
        return true;
    }

    // How much light of each colour reaches a face: the ambient part and
    // that of each light (both faces take it: meshes of files wind either
    // way).  Without lights, all of it.
    QVector3D lightOn(const QVector3D& normal, const QVector3D& centre) const
    {
        // A triangle without area has a null normal, for which no angle to a light exists, so it
        // counts as fully lit.
        if (lights_.empty() || normal.isNull()) return {1, 1, 1};
        QVector3D amount(kAmbient, kAmbient, kAmbient);
        for (const TSceneLight3D& light : lights_) {
            // A point light's direction is taken from the face's centre, so one amount serves the
            // whole face. Distance does not weaken the light.
            const QVector3D towards =
                light.Point ? (light.Position - centre).normalized() : -light.Direction.normalized();
            // Share is the cosine of the angle between normal and light. At 60 degrees it is 0.5,
            // so one white light brings the amount to 0.3 + 0.5 = 0.8, and a channel of 200 shows
            // as 160.
            const float share = std::abs(QVector3D::dotProduct(normal, towards));
            const QColor lc = QColor::fromRgba(light.Color);
            amount += share * QVector3D(float(lc.redF()), float(lc.greenF()), float(lc.blueF()));
        }
        // Several lights can add up to more than 1; the sum is left as it is here and the channels
        // are limited when the pixel is written.
        return amount;
    }

    // Projects the corners, then walks the pixels of their bounding box. Three edge products give
    // each pixel centre its weights, which decide whether it is inside and interpolate its depth
    // and texture point. Light is worked out once, for the whole face.
    void triangle(const QMatrix4x4& model, const QVector3D& a, const QVector3D& b, const QVector3D& c, quint32 color,
                  double opacity, const TTexturing* texturing = nullptr)
    {
        std::array<TScreenPoint, 3> p;
        std::array<QVector3D, 3> w;
        // There is no clipping: if one corner cannot be projected, the whole triangle is left out.
        if (!project(model, a, p[0], w[0]) || !project(model, b, p[1], w[1]) || !project(model, c, p[2], w[2])) return;
        // Taken from world positions rather than screen ones, so the shading does not change with
        // the camera.
        const QVector3D normal = QVector3D::crossProduct(w[1] - w[0], w[2] - w[0]).normalized();
        const QVector3D light = lightOn(normal, (w[0] + w[1] + w[2]) / 3);
        const QImage* picture =
            texturing && texturing->picture && !texturing->picture->isNull() ? texturing->picture : nullptr;
        const QColor plain = QColor::fromRgba(color);
        // With a picture the plain colour is not used, so its alpha matters only without one. The
        // negated comparison also stops a NaN opacity.
        if (!(opacity > 0) || (!picture && plain.alpha() == 0)) return;
        // In double: the corners of a model's triangle may lie far out.
        const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - bx * ay; };
        // Twice the signed area. Its sign depends on the winding, but the weights are divided by
        // it, so it cancels and both windings are drawn.
        const double area =
            cross(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y, double(p[2].x) - p[0].x, double(p[2].y) - p[0].y);
        // The weights divide by this area, so triangles seen edge-on or shrunk to almost nothing
        // stop here.
        if (!std::isfinite(area) || std::abs(area) < 1e-6) return;
        // The pixels the triangle may cover, within the picture: a point
        // far outside it is taken at its edge before it becomes a number
        // of pixels.
        const auto within = [](float v, int size) { return int(std::clamp(v, -1.0f, float(size))); };
        // The limits -1 and size leave an empty loop for a triangle wholly outside: left of the
        // picture x1 is -1 while x0 is 0, and right of it x0 is the width while x1 is one less.
        const int x0 = std::max(0, within(std::floor(std::min({p[0].x, p[1].x, p[2].x})), width_));
        const int x1 = std::min(width_ - 1, within(std::ceil(std::max({p[0].x, p[1].x, p[2].x})), width_));
        const int y0 = std::max(0, within(std::floor(std::min({p[0].y, p[1].y, p[2].y})), height_));
        const int y1 = std::min(height_ - 1, within(std::ceil(std::max({p[0].y, p[1].y, p[2].y})), height_));
        const int tw = picture ? picture->width() : 0, th = picture ? picture->height() : 0;
        for (int y = y0; y <= y1; ++y) {
            // Reading a row as QRgb needs a 32-bit format; RasterizeRecords makes sure of ARGB32
            // before the raster exists.
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // For corners (0,0), (4,0), (0,4) the area is 16. Pixel 1,1 has its centre at
                // 1.5,1.5, which gives w0 = 4/16 = 0.25, w1 = 6/16 = 0.375 and w2 = 0.375; w1
                // times 4 leads back to x 1.5.
                const float w0 = float(cross(p[1].x - px, p[1].y - py, p[2].x - px, p[2].y - py) / area);
                const float w1 = float(cross(p[2].x - px, p[2].y - py, p[0].x - px, p[0].y - py) / area);
                const float w2 = 1 - w0 - w1;
                // A centre exactly on an edge counts as inside.
                if (!(w0 >= 0 && w1 >= 0 && w2 >= 0)) continue;
                const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
                float& stored = depth_[size_t(y) * size_t(width_) + size_t(x)];
                // An equal depth passes, so of two faces in the same plane the one drawn later
                // shows. Negative depths lie before the near plane.
                if (!(z >= 0) || z > stored) continue;
                QRgb source = plain.rgba();
                if (picture) {
                    // The texture point, interpolated in perspective.
                    const float q0 = w0 * p[0].q, q1 = w1 * p[1].q, q2 = w2 * p[2].q, sum = q0 + q1 + q2;
                    if (!(std::abs(sum) > 0)) continue;
                    const auto& uv = texturing->uv;
                    // Example: halfway on screen between corners with w 1 and 3 and u 0 and 1, q0
                    // is 0.5 and q1 is 1/6, so u is (1/6) / (2/3) = 0.25. Plain interpolation
                    // would give 0.5 and make the picture swim across the face.
                    const double u = (q0 * uv[0].x() + q1 * uv[1].x() + q2 * uv[2].x()) / sum;
                    const double v = (q0 * uv[0].y() + q1 * uv[1].y() + q2 * uv[2].y()) / sum;
                    source = picture->pixel(texel(u, tw), texel(v, th));
                }
                // Opacity and the colour's own alpha multiply: opacity 0.5 with an alpha of 102
                // (0.4) gives 0.2.
                const float alpha = float(std::clamp(opacity * qAlpha(source) / 255.0, 0.0, 1.0));
                // Leaves before the depth is stored, so a fully transparent texel does not hide
                // what is drawn behind it later.
                if (alpha <= 0) continue;
                // Translucent pixels store their depth as well, so a farther face drawn afterwards
                // does not show through them; what should be seen through a face has to be
                // recorded before it.
                stored = z;
                auto lit = [](int channel, float amount) { return std::clamp(float(channel) * amount, 0.0f, 255.0f); };
                const QRgb under = line[x];
                line[x] = qRgba(int(lit(qRed(source), light.x()) * alpha + float(qRed(under)) * (1 - alpha)),
                                int(lit(qGreen(source), light.y()) * alpha + float(qGreen(under)) * (1 - alpha)),
                                int(lit(qBlue(source), light.z()) * alpha + float(qBlue(under)) * (1 - alpha)),
                                int(255 * alpha + float(qAlpha(under)) * (1 - alpha)));
            }
        }
    }

    // Draws without a depth test or light, so the line covers all triangles drawn so far, even
    // nearer ones. If either end cannot be projected, the whole line is left out.
    void line(QPainter& painter, const QMatrix4x4& model, const QVector3D& a, const QVector3D& b, quint32 color,
              double opacity)
    {
        TScreenPoint p, q;
        QVector3D wp, wq;
        if (!project(model, a, p, wp) || !project(model, b, q, wq)) return;
        QColor c = QColor::fromRgba(color);
        c.setAlphaF(float(std::clamp(opacity * c.alphaF(), 0.0, 1.0)));
        painter.setPen(QPen(c, 1));
        painter.drawLine(QPointF(p.x, p.y), QPointF(q.x, q.y));
    }

private:
    const std::vector<TSceneLight3D>& lights_;
    QImage& image_;
    // Must stay declared before depth_: members are initialised in the order of declaration, and
    // the buffer's size is computed from these two.
    int width_, height_;
    // One depth per pixel, row by row: pixel x, y is at y * width_ + x.
    std::vector<float> depth_;
    QMatrix4x4 viewProjection_;
    TProjection projection_ = TProjection::Camera;
};

// The corners of a box about the centre; corner i has bit 0 for +x, 1 for
// +y, 2 for +z.
std::array<QVector3D, 8> boxCorners(const QVector3D& centre, const QVector3D& size)
{
    std::array<QVector3D, 8> c;
    // Corner 5 is binary 101, so it lies at +x, -y, +z. The face and edge tables below rely on
    // this numbering.
    for (int i = 0; i < 8; ++i)
        c[size_t(i)] = centre
                       + QVector3D(i & 1 ? size.x() / 2 : -size.x() / 2, i & 2 ? size.y() / 2 : -size.y() / 2,
                                   i & 4 ? size.z() / 2 : -size.z() / 2);
    return c;
}

// Two triangles for each side, in the order -z, +z, -y, +y, -x, +x. Their winding does not matter,
// since area sign and light are both taken either way.
constexpr int kBoxFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                  {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
// Four edges along x, then four along y, then four along z; the corner numbers of a pair differ in
// just the bit of that axis.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Draws the texture into the upright rectangle around the quad's vertices, read directly as
// pixels. The record's matrix, the camera and the depth buffer play no part.
void screenQuad(QPainter& painter, const TDrawRecord3D& r)
{
    if (!r.Data || !r.Texture || r.Texture->isNull() || r.Data->Vertices.size() < 4) return;
    // The quad's bounds in pixels take the picture's part between its
    // texture coordinates.
    double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
    for (const QVector3D& v : r.Data->Vertices) {
        left = std::min(left, double(v.x()));
        right = std::max(right, double(v.x()));
        top = std::min(top, double(v.y()));
        bottom = std::max(bottom, double(v.y()));
    }
    QRectF source(0, 0, r.Texture->width(), r.Texture->height());
    if (r.Data->TexCoords.size() == r.Data->Vertices.size()) {
        // The bounds start turned inside out so that the first coordinate sets them. For a picture
        // 100 wide, coordinates from 0.25 to 0.75 select 50 pixels starting at 25.
        double u0 = 1, v0 = 1, u1 = 0, v1 = 0;
        for (const QPointF& t : r.Data->TexCoords) {
            u0 = std::min(u0, t.x());
            u1 = std::max(u1, t.x());
            v0 = std::min(v0, t.y());
            v1 = std::max(v1, t.y());
        }
        source = QRectF(u0 * r.Texture->width(), v0 * r.Texture->height(), (u1 - u0) * r.Texture->width(),
                        (v1 - v0) * r.Texture->height());
    }
    painter.setOpacity(std::clamp(r.Opacity, 0.0, 1.0));
    painter.drawImage(QRectF(QPointF(left, top), QPointF(right, bottom)), *r.Texture, source);
    // The painter belongs to the caller, so its opacity is put back.
    painter.setOpacity(1);
}

} // namespace

// Turns the context's records into a picture with a transparent ground. The caller's image is
// reused if size and format already fit; a context that rounds to no pixels leaves a null image,
// which callers must check for.
void RasterizeRecords(const TContext3D& context, const std::vector<TSceneLight3D>& lights, QImage& image)
{
    const int width = int(std::lround(context.Width())), height = int(std::lround(context.Height()));
    if (width <= 0 || height <= 0) {
        image = QImage();
        return;
    }
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_ARGB32)
        image = QImage(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels and a reused one the last picture, so it is cleared
    // either way.
    image.fill(Qt::transparent);
    TRaster raster(context, lights, image);
    // Records are drawn in their order; the lines of a record come after
    // the triangles before them, so an outline is not hidden by its box.
    for (const TDrawRecord3D& r : context.Records()) {
        // Set for every record, because project() reads it and neighbouring records may differ.
        raster.setProjection(r.Projection);
        switch (r.Kind) {
        case TDrawRecord3D::FillCube: {
            // For cubes A is the centre and B the size; for a single line the same two fields are
            // its ends.
            const auto c = boxCorners(r.A, r.B);
            for (const auto& f : kBoxFaces)
                raster.triangle(r.Matrix, c[size_t(f[0])], c[size_t(f[1])], c[size_t(f[2])], r.Color, r.Opacity);
            break;
        }
        case TDrawRecord3D::Mesh: {
            if (!r.Data) break;
            const auto& v = r.Data->Vertices;
            const auto& idx = r.Data->Indices;
            const auto& uv = r.Data->TexCoords;
            // A picture is put on the mesh where every point has its place on it.
            const bool textured = r.Texture && !r.Texture->isNull() && uv.size() == v.size();
            TTexturing texturing;
            // The record shares ownership of its texture, so the bare pointer holds while the
            // record is drawn.
            if (textured) texturing.picture = r.Texture.get();
            // Indices left over at the end that do not make up three are ignored: 7 indices give
            // two triangles.
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
                // Indices come from mesh data, so each is checked, negatives before the cast to
                // size_t; a bad one drops only its own triangle.
                if (a < 0 || b < 0 || c < 0 || size_t(a) >= v.size() || size_t(b) >= v.size() || size_t(c) >= v.size())
                    continue;
                if (textured) texturing.uv = {uv[size_t(a)], uv[size_t(b)], uv[size_t(c)]};
                raster.triangle(r.Matrix, v[size_t(a)], v[size_t(b)], v[size_t(c)], r.Color, r.Opacity,
                                textured ? &texturing : nullptr);
            }
            break;
        }
        case TDrawRecord3D::Line:
        case TDrawRecord3D::WireCube:
        case TDrawRecord3D::Lines:
        case TDrawRecord3D::ScreenQuad: {
            // The painter lives for this one record, so it has finished with the image before a
            // later triangle writes to the rows directly.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (r.Kind == TDrawRecord3D::Line) raster.line(painter, r.Matrix, r.A, r.B, r.Color, r.Opacity);
            else if (r.Kind == TDrawRecord3D::WireCube) {
                const auto c = boxCorners(r.A, r.B);
                for (const auto& e : kBoxEdges)
                    raster.line(painter, r.Matrix, c[size_t(e[0])], c[size_t(e[1])], r.Color, r.Opacity);
            } else if (r.Kind == TDrawRecord3D::Lines && r.Data) {
                const auto& v = r.Data->Vertices;
                const auto& idx = r.Data->Indices;
                for (size_t i = 0; i + 1 < idx.size(); i += 2) {
                    const int a = idx[i], b = idx[i + 1];
                    if (a < 0 || b < 0 || size_t(a) >= v.size() || size_t(b) >= v.size()) continue;
                    raster.line(painter, r.Matrix, v[size_t(a)], v[size_t(b)], r.Color, r.Opacity);
                }
            } else if (r.Kind == TDrawRecord3D::ScreenQuad) screenQuad(painter, r);
            break;
        }
        }
    }
}

// Collects lights from the whole tree below root, a parent before its children. A light that is
// switched off or hidden is left out itself, but the search still goes on below it.
std::vector<TSceneLight3D> SceneLights(TZuvObject* root)
{
    std::vector<TSceneLight3D> out;
    if (!root) return out;
    for (int i = 0; i < root->ChildrenCount(); ++i) {
        TZuvObject* child = root->Children(i);
        if (auto* light = dynamic_cast<TLight*>(child); light && light->Enabled && light->Visible) {
            TSceneLight3D l;
            l.Point = light->LightType == TLightType::Point;
            l.Direction = light->Direction();
            l.Position = light->LocalToAbsolute3D({0, 0, 0});
            l.Color = light->Color;
            out.push_back(l);
        }
        const std::vector<TSceneLight3D> below = SceneLights(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// Records the mesh for later drawing with its own copies of mesh and picture, so the caller may
// pass locals. White is what the rasterizer falls back on when the picture is null or the texture
// coordinates do not match the vertices in number.
void TContext3D::DrawTexturedMesh(const TMeshData3D& mesh, const QImage& texture, double opacity)
{
    TDrawRecord3D r{TDrawRecord3D::Mesh,
                    matrix_,
                    {},
                    {},
                    0xFFFFFFFF,
                    opacity,
                    int(mesh.Vertices.size()),
                    int(mesh.Indices.size()),
                    std::make_shared<const TMeshData3D>(mesh)};
    r.Texture = std::make_shared<const QImage>(texture);
    push(std::move(r));
}

// The matrix is the identity, unlike for a mesh: the vertices are already in pixels and the
// current transformation must not move them.
void TContext3D::DrawScreenQuad(const TMeshData3D& quad, const QImage& texture, double opacity)
{
    TDrawRecord3D r{TDrawRecord3D::ScreenQuad,
                    QMatrix4x4(),
                    {},
                    {},
                    0xFFFFFFFF,
                    opacity,
                    int(quad.Vertices.size()),
                    int(quad.Indices.size()),
                    std::make_shared<const TMeshData3D>(quad)};
    r.Texture = std::make_shared<const QImage>(texture);
    push(std::move(r));
}

// Paints the layer's 2D content bottom to top: the fill, the bitmap stretched over it, then the
// child controls. A side under one pixel, or a scene that cannot begin, gives a null picture.
QImage TCustomLayer3D::MakePicture()
{
    const double side[2] = {Width * Resolution, Height * Resolution};
    int pixels[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (!(side[i] >= 1)) return {};
        // Each side is limited by itself, so a layer with one overlong side gets a picture of
        // other proportions; the quad it is put on stretches it back.
        pixels[i] = int(std::lround(std::min(side[i], double(MaxPictureSide))));
    }
    TBitmap picture(pixels[0], pixels[1]);
    TCanvas& canvas = picture.Canvas();
    if (!canvas.BeginScene()) return {};
    canvas.Clear(TAlphaColor(Fill));
    if (!Bitmap.isNull()) canvas.Painter()->drawImage(QRectF(0, 0, pixels[0], pixels[1]), Bitmap);
    // Children laid out for the full resolution are shrunk with the picture.
    QTransform base;
    // With a side of 4000 and a limit of, say, 1000, the scale is 0.25, so a child at 2000 is
    // painted at 500.
    base.scale(pixels[0] / side[0] * 1.0, pixels[1] / side[1] * 1.0);
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(Children(i))) c->PaintTree(canvas, base, 1.0);
    // The scene has to end before the picture is read.
    canvas.EndScene();
    return picture.Image();
}

// A layer with a bitmap or at least one child control is drawn as a textured quad, any other as a
// flat box in its fill colour. The base class's drawing follows in either case, even if no picture
// could be made.
void TCustomLayer3D::Render(TContext3D& Context)
{
    bool content = !Bitmap.isNull();
    for (int i = 0; i < ChildrenCount() && !content; ++i) content = dynamic_cast<TControl*>(Children(i)) != nullptr;
    if (!content) {
        // The top byte of Fill is its alpha; at zero there is nothing to see and no record is
        // made.
        if (Fill >> 24) Context.FillCube({0, 0, 0}, {float(Width), float(Height), 0}, AbsoluteOpacity(), Fill);
    } else if (const QImage picture = MakePicture(); !picture.isNull()) {
        // The rectangle, its picture's top left at its top left (up is -y
        // in a screen projection's pixels).
        const float w = float(Width) / 2, h = float(Projection == TProjection::Screen ? -Height : Height) / 2;
        TMeshData3D quad;
        quad.Vertices = {{-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}};
        quad.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Two triangles that share the diagonal between corners 1 and 3.
        quad.Indices = {0, 1, 3, 3, 1, 2};
        Context.DrawTexturedMesh(quad, picture, AbsoluteOpacity());
    }
    TAbstractLayer3D::Render(Context);
}

// Draws through a temporary context with the size and view of the viewport's own, so the records
// made for the picture go there.
QImage TViewport3D::RenderToImage()
{
    const TContext3D* made = GetContext();
    if (!made) return {};
    TContext3D context(made->Width(), made->Height(), made->View(), CurrentCamera().AngleOfView);
    RenderTo(context);
    QImage image;
    RasterizeRecords(context, SceneLights(this), image);
    return image;
}

void TViewport3D::Paint(TCanvas& canvas)
{
    TControl::Paint(canvas);
    const QImage picture = RenderToImage();
    if (picture.isNull()) return;
    TBitmap bitmap;
    bitmap.SetImage(picture);
    // The picture has whole pixels while the control's size may be fractional, so it is stretched
    // to the local rectangle.
    canvas.DrawBitmap(bitmap, TRectF(0, 0, picture.width(), picture.height()), LocalRect(), PaintOpacity());
}

} // namespace Zuv

namespace Zuv {

TForm3D::TForm3D(TComponent* owner) : TCustomForm(owner), scene_(*this) {}

TForm3D::~TForm3D() = default;

HResult TForm3D::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IViewport3D::IID) {
        *obj = static_cast<IViewport3D*>(this);
        return S_OK;
    }
    return TCustomForm::QueryInterface(iid, obj);
}

// A fresh context for one picture, owned by the caller; GetContext() returns the one scene_
// provides instead. Null while the client area is empty.
std::unique_ptr<TContext3D> TForm3D::MakeContext()
{
    if (ClientWidth() <= 0 || ClientHeight() <= 0) return nullptr;
    TCamera& camera = CurrentCamera();
    return std::make_unique<TContext3D>(ClientWidth(), ClientHeight(), camera.ViewMatrix(), camera.AngleOfView);
}

const TContext3D* TForm3D::GetContext() { return scene_.MakeContext(ClientWidth(), ClientHeight(), CurrentCamera()); }

// Without a context the result is the point 0, 0, which cannot be told from a real position there.
QPointF TForm3D::WorldToScreen(TProjection projection, const QVector3D& point)
{
    const TContext3D* context = GetContext();
    if (!context) return {};
    return ClientToScreen(context->WorldToScreen(projection, point));
}

void TForm3D::RenderTo(TContext3D& Context)
{
    // The device frame lies under the objects.
    if (Designer()) Designer()->Decorate(&Context);
    scene_.RenderTo(Context);
}

// Mouse messages go to the 2D form first and then, if no control has a claim on them, to the 3D
// scene. Others take the form's usual way alone.
void TForm3D::WndProc(TMessage& message)
{
    const unsigned msg = message.Msg;
    if (msg < WM_MOUSEMOVE || msg > WM_MBUTTONDBLCLK) {
        TCustomForm::WndProc(message);
        return;
    }
    const TPointF client(LParamX(message.LParam), LParamY(message.LParam));
    // Asked before the form handles the message, because that handling may release the capture or
    // change which control lies under the mouse.
    const bool to2D = Captured() || ControlAt(client);
    TCustomForm::WndProc(message);
    if (to2D) return;
    const TShiftState shift = KeysToShiftState(message.WParam);
    // A mouse move also ends up as Left here, but its branch does not use the button.
    const TMouseButton button = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP   ? TMouseButton::Right
                                : msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP ? TMouseButton::Middle
                                                                               : TMouseButton::Left;
    switch (msg) {
    case WM_MOUSEMOVE: scene_.MouseMove(GetContext(), shift, client.x(), client.y()); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: scene_.MouseDown(GetContext(), button, shift, client.x(), client.y()); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: scene_.MouseUp(GetContext(), button, shift, client.x(), client.y()); break;
    default: break;
    }
}

void TForm3D::MouseUp(TMouseButton button, TShiftState shift, double x, double y, bool doClick)
{
    TCustomForm::MouseUp(button, shift, x, y, doClick);
    // A 3D object that took the mouse lets it go.
    if (scene_.Captured()) scene_.MouseUp(GetContext(), button, shift, x, y);
}

// The rasterizer leaves a transparent ground, so its picture is laid over one filled with the
// form's colour.
QImage TForm3D::RenderToImage()
{
    std::unique_ptr<TContext3D> context = MakeContext();
    if (!context) return {};
    RenderTo(*context);
    QImage picture;
    RasterizeRecords(*context, SceneLights(this), picture);
    QImage out(picture.size(), QImage::Format_ARGB32);
    out.fill(QColor::fromRgba(Color));
    // The temporary painter ends with this statement, before out is returned.
    QPainter(&out).drawImage(0, 0, picture);
    return out;
}

// The whole 3D scene serves as the form's background, so what the form paints afterwards lies over
// it.
void TForm3D::PaintBackground(TCanvas& canvas)
{
    const QImage picture = RenderToImage();
    if (picture.isNull()) return;
    TBitmap bitmap;
    bitmap.SetImage(picture);
    canvas.DrawBitmap(bitmap, TRectF(0, 0, picture.width(), picture.height()),
                      TRectF(0, 0, ClientWidth(), ClientHeight()), 1);
}

} // namespace Zuv
