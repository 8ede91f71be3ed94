// The image strip of the image-list editor: previews of the visible images
// only, the selection, drag reordering with autoscroll, delete and wheel.
#include "mdcontroleditors/ZuvImageListStrip.h"

#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"
#include "loom/Menus.h"

#include <QPainter>

#include <algorithm>

namespace mdce {

using namespace Zuv;

namespace ilstrip {

qint64 systemColor(const char* ident)
{
    // Stays 0 if IdentToColor does not set it.
    qint64 c = 0;
    IdentToColor(QByteArrayView(ident), c);
    return c;
}

QColor screen(const char* ident) { return ColorToScreen(systemColor(ident)); }

} // namespace ilstrip
using namespace ilstrip;

TImageListStrip::TImageListStrip(THost host) : host_(std::move(host)) {}

// Points into the cache, so the result must not be kept across RemovePreview, ClearPreviews or
// UpdateDest. Null means that no preview has been drawn, and Paint then shows a dotted frame.
const QImage* TImageListStrip::Preview(int index) const
{
    auto it = previews_.find(index);
    return it == previews_.end() ? nullptr : &it->second;
}

void TImageListStrip::RemovePreview(int index) { previews_.erase(index); }

void TImageListStrip::ClearPreviews()
{
    previews_.clear();
    if (host_.Repaint) host_.Repaint();
}

// Works out the picture size, scroll range and visible cells from the panel's size, drops previews
// that have scrolled out and draws the missing ones. Previews already cached are not redrawn, so
// whoever changes the look of an image must remove its preview first.
void TImageListStrip::UpdateDest()
{
    const int count = Images ? Images->Count() : 0;
    if (count == 0) {
        ClearPreviews();
        position_ = range_ = 0;
        first_ = 0;
        // With last_ below first_ the loops over the visible cells do nothing.
        last_ = -1;
        return;
    }
    const int t = PanelClientHeight - 10 - ScrollBarHeight;
    // Leaves 2 pixels and rounds down to a multiple of 8: t = 60 gives 58 / 8 * 8 = 56. The lower
    // bound of 16 makes 8 the smallest size. A new size makes all cached previews useless.
    const int size = (std::max(t, 16) - 2) / 8 * 8;
    if (size != imageSize_) ClearPreviews();
    imageSize_ = size;
    const int c = CellWidth();
    const int total = c * count;
    // Keeps the offset within the strip. When all cells fit, total - ClientWidth is negative and
    // the outer max gives 0.
    const int d = std::max(0, std::min(position_, total - ClientWidth));
    first_ = d / c;
    // The 5 is the margin left of each picture, so a cell of which only this margin shows is not
    // counted. With cells of 66, a width of 300 and an offset of 100, the first cell is 100 / 66 =
    // 1 and the last 395 / 66 = 5.
    last_ = std::min((ClientWidth + d - 5) / c, count - 1);
    range_ = total;
    position_ = d;
    for (auto it = previews_.begin(); it != previews_.end();)
        it = it->first < first_ || it->first > last_ ? previews_.erase(it) : std::next(it);
    for (int i = first_; i <= last_; ++i) {
        if (previews_.count(i)) continue;
        const TBitmap* picture = Images->Bitmap(TSizeF(size, size), i);
        if (!picture || picture->IsEmpty()) continue;
        const TRectF fit = RectOfBitmap(TSizeF(picture->Width(), picture->Height()), TRectF(0, 0, size, size));
        // The background is drawn into the preview, which is why SetImageIndex and FocusChanged
        // remove the previews whose colour changes.
        const qint64 colour = i != imageIndex_ ? systemColor("clWindow")
                              : Focused        ? systemColor("clHighlight")
                                               : systemColor("clBtnFace");
        QImage preview;
        ZuvLoomUtils::CreatePreview(picture, preview, fit.toRect(), colour, colour, 8, true);
        previews_[i] = std::move(preview);
    }
}

// Returns -1 left of the first cell and behind the last image. The hot spot is measured from the
// picture's corner at (5, 10) in the cell: with cells of 66, x = 140 is image 2 and 140 - 132 - 5
// = 3 pixels into it.
int TImageListStrip::ImageAt(QPoint point, QPoint* hotSpot) const
{
    const int c = CellWidth();
    if (c <= 0 || point.x() < 0) return -1;
    const int index = point.x() / c;
    if (hotSpot) *hotSpot = QPoint(point.x() - index * c - 5, point.y() - 10);
    return Images && index < Images->Count() ? index : -1;
}

// Makes another image current and passes the change on through the host. The previews of the old
// and the new image are both dropped, as each has the wrong background now.
void TImageListStrip::SetImageIndex(int index)
{
    if (index == imageIndex_) return;
    RemovePreview(imageIndex_);
    imageIndex_ = index;
    RemovePreview(index);
    const int count = Images ? Images->Count() : 0;
    if (index < 0 || index >= count) {
        if (host_.ForgetLayer) host_.ForgetLayer(-1);
        if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::Layers));
    } else {
        const int layers = Images->Destination().Items(index)->Layers().Count();
        // Keeps the layer index if the new image has such a layer, and otherwise takes its last
        // one: layer 3 becomes 1 in an image with two layers, and -1 in one with none.
        if (host_.LayerIndex && host_.LayerIndex() < layers) {
            if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::Layers));
        } else if (host_.SetLayerIndex) {
            host_.SetLayerIndex(layers - 1);
        }
    }
    // While the sources column is active the editor does not follow the image, so it needs no
    // refresh.
    if (!(host_.SourcesActive && host_.SourcesActive()) && host_.RequestUpdate)
        host_.RequestUpdate(Part(TChangePart::MultiresEdit));
    if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::Destination));
    if (host_.Repaint) host_.Repaint();
}

// Only notes what was pressed. MouseMove turns this into a drag, or MouseUp into a selection.
void TImageListStrip::MouseDown(QPoint point, bool left)
{
    if (!left) return;
    if (!Focused) FocusChanged(true);
    mouseDown_ = true;
    pushed_ = ImageAt(point, &hotSpot_);
    pushedPoint_ = point;
}

bool TImageListStrip::MouseMove(QPoint point)
{
    if (!mouseDown_ || pushed_ < 0) return false;
    const QPoint d = point - pushedPoint_;
    // Compares squared distances, so a drag starts beyond 3 pixels: (3, 0) gives 9 and does not
    // start one, (3, 1) gives 10 and does. Clearing mouseDown_ then keeps MouseUp from selecting.
    if (d.x() * d.x() + d.y() * d.y() <= 9) return false;
    mouseDown_ = false;
    dragging_ = true;
    return true;
}

void TImageListStrip::MouseUp(QPoint point)
{
    if (!mouseDown_) return;
    const int index = ImageAt(point);
    if (index >= 0) SetImageIndex(index);
    mouseDown_ = false;
}

// Sets dropAt_ to the index the dragged image will have after the move, or -1 where a drop changes
// nothing. With cells of 66 and image 1 dragged to x = 200, the nearest gap is 233 / 66 = 3;
// taking the image out shifts that to 2. At x = 130 the gap is 2, which becomes 1, its own place,
// and is refused.
bool TImageListStrip::DragOver(QPoint point)
{
    int at = -1;
    bool accepted = false;
    if (point.y() > 0 && point.y() < ClientHeight && pushed_ >= 0 && Images) {
        const int c = CellWidth();
        at = std::min((point.x() + c / 2) / c, Images->Count());
        if (pushed_ < at) --at;
        accepted = at != pushed_;
        if (!accepted) at = -1;
    }
    if (at != dropAt_) {
        dropAt_ = at;
        if (host_.Repaint) host_.Repaint();
    }
    return accepted;
}

void TImageListStrip::DragDrop()
{
    if (pushed_ >= 0 && dropAt_ >= 0 && Images && pushed_ < Images->Count()) {
        const int to = std::min(dropAt_, Images->Count() - 1);
        Images->Destination().Move(pushed_, to);
        Images->Change();
        // The selection goes along with the moved image.
        SetImageIndex(to);
        if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::MultiresEdit));
    }
    pushed_ = dropAt_ = -1;
    if (host_.Repaint) host_.Repaint();
}

void TImageListStrip::EndDrag()
{
    pushed_ = dropAt_ = -1;
    dragging_ = false;
}

// Scrolls while a dragged image is held within 10 pixels of either edge; the result tells whether
// the drag still goes on. A step is a twentieth of the box height: 10 pixels for 200, and at least
// 1. Only the left end is limited here, as UpdateDest limits the right one.
bool TImageListStrip::TimerTick(int cursorX, bool inside, int boxHeight)
{
    if (!dragging_) {
        dropAt_ = -1;
        if (host_.Repaint) host_.Repaint();
        return false;
    }
    if (!inside) return true;
    const int step = std::max(boxHeight / 20, 1);
    int moved = position_;
    if (cursorX < 10) moved -= step;
    else if (cursorX > ClientWidth - 10) moved += step;
    moved = std::max(0, moved);
    if (moved != position_) {
        position_ = moved;
        if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::Destination));
    }
    return true;
}

QImage TImageListStrip::DragImage() const
{
    if (!Images || pushed_ < 0 || imageSize_ <= 0) return {};
    ::TImageList cells;
    cells.Width = cells.Height = imageSize_;
    ZuvLoomUtils::ZUVImageListToLoomImageList(Images, &cells, false, pushed_);
    // The pushed image is asked for by its index, so it is picture 0 of the result.
    return cells.Picture(0);
}

bool TImageListStrip::CanDelete() const { return Images && imageIndex_ >= 0 && imageIndex_ < Images->Count(); }

// The index stays, so the following image becomes the current one; after deleting the last image
// the new last one is selected. An emptied list brings the index to -1, and the embedded editor is
// closed.
void TImageListStrip::DeleteSelected()
{
    if (!CanDelete()) return;
    Images->Destination().Delete(imageIndex_);
    if (imageIndex_ >= Images->Count()) SetImageIndex(Images->Count() - 1);
    if (imageIndex_ < 0) {
        if (host_.CloseEditor) host_.CloseEditor();
    } else if (host_.RunUpdate) {
        host_.RunUpdate(Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
    }
}

void TImageListStrip::Wheel(int delta)
{
    // A usual wheel notch of 120 scrolls by 40 pixels. The right end is limited in UpdateDest.
    position_ = std::max(0, position_ - delta / 3);
    if (host_.RequestUpdate) host_.RequestUpdate(Part(TChangePart::Destination));
}

void TImageListStrip::FocusChanged(bool focused)
{
    Focused = focused;
    RemovePreview(imageIndex_);
    UpdateDest();
    if (host_.Repaint) host_.Repaint();
}

// Draws from the state UpdateDest left behind and computes no previews itself. The image number is
// centred in the 10 pixels above each picture.
void TImageListStrip::Paint(QPainter& painter)
{
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSize(7);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int size = imageSize_, c = CellWidth();
    const QFontMetrics metrics(font);
    for (int i = first_; i <= last_; ++i) {
        const int x = c * i + 5, y = 10;
        const QString number = QString::number(i);
        QColor text = screen("clWindowText");
        if (i == imageIndex_) {
            const QColor box = Focused ? screen("clHighlight") : screen("clBtnFace");
            text = Focused ? screen("clHighlightText") : screen("clWindowText");
            painter.setPen(box.darker(150));
            painter.setBrush(box);
            painter.drawRect(QRect(QPoint(x - 2, 0), QPoint(x + size + 2, y + size + 2)));
        }
        painter.setPen(text);
        const int w = metrics.horizontalAdvance(number);
        painter.drawText(QPoint(x + (size - w) / 2, (10 - metrics.height()) / 2 + 1 + metrics.ascent()), number);
        if (const QImage* preview = Preview(i)) {
            painter.drawImage(QPoint(x, y), *preview);
        } else {
            painter.setPen(QPen(screen("clBtnFace"), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(x, y, size - 1, size - 1));
        }
    }
    if (dragging_ && pushed_ >= 0 && dropAt_ >= 0) {
        // Turns the final index back into a gap between cells. Dragging image 1 to index 2 draws
        // the mark at the left edge of cell 3, behind image 2; dragging image 3 to index 1 draws
        // it in front of image 1.
        const int m = pushed_ < dropAt_ ? dropAt_ + 1 : dropAt_;
        if (m != pushed_) {
            const int x = c * m;
            painter.setPen(screen("clGrayText"));
            painter.drawLine(x, 10, x, c);
            painter.drawLine(x - 1, 10, x + 2, 10);
            painter.drawLine(x - 1, c, x + 2, c);
        }
    }
}

} // namespace mdce
