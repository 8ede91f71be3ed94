// Style elements drawn from pieces of a picture.
#include "zuv/Catalog.h"
#include "zuv/Scene.h"
#include "zuv/Styles.h"

#include <cmath>

namespace Zuv {

namespace {

// The scale of the scene the object is drawn in (1 outside any).
double sceneScaleOf(const TZuvObject& object)
{
    // The search begins at the parent, and the nearest scene wins.
    for (TZuvObject* p = object.Parent(); p; p = p->Parent()) {
        void* scene = nullptr;
        if (p->QueryInterface(IScene::IID, &scene) == S_OK && scene)
            return static_cast<IScene*>(scene)->GetSceneScale();
    }
    return 1;
}

} // namespace

// Source wins when it is set; otherwise the name is looked up from the topmost ancestor. The call
// needs its Zuv:: prefix because the member function of the same name hides the free one.
TImage* TCustomStyleObject::SourceImage() const
{
    if (Source) return Source.data();
    if (SourceLookup.isEmpty()) return nullptr;
    TZuvObject* top = const_cast<TCustomStyleObject*>(this);
    while (top->Parent()) top = top->Parent();
    return dynamic_cast<TImage*>(Zuv::FindStyleResource(top, SourceLookup));
}

TBitmapLink* TCustomStyleObject::LinkForScale(const TBitmapLinks& links, double scale)
{
    TBitmapLink* best = nullptr;
    for (int i = 0; i < links.Count(); ++i) {
        TBitmapLink* l = links.Links(i);
        // Only a strictly closer link replaces the best, so a tie goes to the earlier one: of 1
        // and 1.5, in that order, a scene at 1.25 takes 1.
        if (!best || std::abs(l->Scale - scale) < std::abs(best->Scale - scale)) best = l;
    }
    return best;
}

void TCustomStyleObject::DrawLink(TCanvas& canvas, const TBitmap& picture, const TBitmapLink& link, const TRectF& rect,
                                  double opacity)
{
    const TRectF src = TRectF(QPointF(link.SourceRect.Left, link.SourceRect.Top),
                              QPointF(link.SourceRect.Right, link.SourceRect.Bottom))
                           .intersected(TRectF(0, 0, picture.Width(), picture.Height()));
    if (src.isEmpty() || rect.isEmpty()) return;
    const double scale = link.Scale > 0 ? link.Scale : 1;
    // The insets in the picture's pixels, and on the target in its units;
    // insets that do not fit give up the border.
    const TBounds& ci = link.CapInsets;
    double l = std::max(0.0, ci.Left), t = std::max(0.0, ci.Top), r = std::max(0.0, ci.Right),
           b = std::max(0.0, ci.Bottom);
    if (l + r > src.width() || l / scale + r / scale > rect.width()) l = r = 0;
    if (t + b > src.height() || t / scale + b / scale > rect.height()) t = b = 0;
    const double xs[] = {src.left(), src.left() + l, src.right() - r, src.right()};
    const double ys[] = {src.top(), src.top() + t, src.bottom() - b, src.bottom()};
    const double xd[] = {rect.left(), rect.left() + l / scale, rect.right() - r / scale, rect.right()};
    const double yd[] = {rect.top(), rect.top() + t / scale, rect.bottom() - b / scale, rect.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const TRectF s(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const TRectF d(QPointF(xd[col], yd[row]), QPointF(xd[col + 1], yd[row + 1]));
            // Insets that were given up leave empty outer cells, which are skipped while the
            // middle cell covers the whole axis.
            if (s.width() > 0 && s.height() > 0 && d.width() > 0 && d.height() > 0)
                canvas.DrawBitmap(picture, s, d, opacity);
        }
}

void TCustomStyleObject::Paint(TCanvas& canvas)
{
    TImage* image = SourceImage();
    TBitmapLink* link = LinkForScale(SourceLinks, sceneScaleOf(*this));
    if (!image || !link) return;
    // The picture is asked for by the link's scale, not the scene's, since the link's rectangle is
    // in that picture's pixels. Without such an item the plain Bitmap serves, and without either
    // nothing is drawn.
    TCustomBitmapItem* item = image->MultiResBitmap.ItemByScale(link->Scale, false, false);
    const TBitmap* picture = item ? &item->Bitmap() : (image->Bitmap.IsEmpty() ? nullptr : &image->Bitmap);
    if (picture) DrawLink(canvas, *picture, *link, LocalRect(), PaintOpacity());
}

} // namespace Zuv
