// The image-list editor's strip of images ("List of Images"): one row of
// numbered square previews of the working copy's images, the selected
// image, reordering by dragging with automatic scrolling, deleting, and the
// wheel.  The strip keeps the scroll box's state (position, client size,
// focus) that the window's widgets report, renders only the visible
// previews and asks the window for its other updates through THost.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/ImageList.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <map>

class QPainter;

namespace mdce {

// The parts of the image-list editor that an update refreshes, run in this
// order.
enum class TChangePart { Source, Destination, Layers, MultiresEdit };
using TChangeParts = unsigned;
constexpr TChangeParts Part(TChangePart p) { return 1u << unsigned(p); }
constexpr TChangeParts AllParts = 0xF;

class MDCONTROLEDITORS_EXPORT TImageListStrip {
public:
    // What the strip needs of the editor window.
    struct THost {
        std::function<void(TChangeParts)> RequestUpdate; // coalesced
        std::function<void(TChangeParts)> RunUpdate;     // at once
        std::function<int()> LayerIndex;
        std::function<void(int)> SetLayerIndex; // the window's LayerIndex := i
        std::function<void(int)> ForgetLayer;   // the current layer without updates
        std::function<bool()> SourcesActive;    // the sources list is the active control
        std::function<void()> CloseEditor;      // the embedded bitmap editor
        std::function<void()> Repaint;
    };

    explicit TImageListStrip(THost host);

    Zuv::TCustomImageList* Images = nullptr;

    // The scroll box's state, as its widget reports it.
    int PanelClientHeight = 56; // of PanelDestination
    int ScrollBarHeight = 17;   // the system's horizontal scroll-bar height
    int ClientWidth = 200;
    int ClientHeight = 39;
    bool Focused = false;
    int Position() const { return position_; }
    void SetPosition(int position) { position_ = position; }
    int Range() const { return range_; }

    // The Destination update: preview size, visible range, previews.
    void UpdateDest();
    int ImageSize() const { return imageSize_; }
    int CellWidth() const { return imageSize_ + 10; }
    int FirstImage() const { return first_; }
    int LastImage() const { return last_; }
    // The rendered preview of an image, null when there is none.
    const QImage* Preview(int index) const;
    int PreviewCount() const { return int(previews_.size()); }
    void RemovePreview(int index);
    void ClearPreviews();

    // The image at a paint-box position (-1 for none) and the position
    // inside its preview.
    int ImageAt(QPoint point, QPoint* hotSpot = nullptr) const;

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    // Mouse and drag handling (paint-box coordinates).
    void MouseDown(QPoint point, bool left);
    // True when a drag starts.
    bool MouseMove(QPoint point);
    void MouseUp(QPoint point);
    bool Dragging() const { return dragging_; }
    int PushedImage() const { return pushed_; }
    QPoint HotSpot() const { return hotSpot_; }
    int DropPosition() const { return dropAt_; }
    // Accepted or refused.
    bool DragOver(QPoint point);
    void DragDrop();
    void EndDrag();
    // The drag timer: scrolls near the edges while dragging (x in the
    // scroll box's client coordinates); false once the drag ended.
    bool TimerTick(int cursorX, bool inside, int boxHeight);
    // The picture of the pressed image that follows the cursor.
    QImage DragImage() const;

    // "Delete"
    bool CanDelete() const;
    void DeleteSelected();
    // The wheel over the strip: handled.
    void Wheel(int delta);
    // Focus of the scroll box.
    void FocusChanged(bool focused);

    void Paint(QPainter& painter);

private:
    THost host_;
    std::map<int, QImage> previews_;
    int imageSize_ = 0;
    int first_ = 0;
    int last_ = -1;
    int position_ = 0;
    int range_ = 0;
    int imageIndex_ = 0;
    int pushed_ = -1;
    int dropAt_ = -1;
    bool mouseDown_ = false;
    bool dragging_ = false;
    QPoint pushedPoint_;
    QPoint hotSpot_;
};

} // namespace mdce
