// The bitmap editor (caption "Bitmap Editor"): loads, shows at any zoom,
// crops, resizes, clears and saves one ZUV bitmap.  Callers hand it a
// bitmap (AssignFromBitmap), show it modally and on OK take the result
// (AssignToBitmap).  The preview is drawn by the ZUV canvas over a
// checkerboard; the crop frame is a rectangle in preview coordinates.
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/Dialogs.h"
#include "zuv/Forms.h"
#include "zuv/Graphics.h"

#include <QRectF>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QWidget;

class MDCONTROLEDITORS_EXPORT TBitmapDesigner : public Zuv::TForm {
public:
    explicit TBitmapDesigner(TComponent* owner = nullptr);
    ~TBitmapDesigner() override;

    void AssignFromBitmap(const Zuv::TBitmap* b);
    void AssignToBitmap(Zuv::TBitmap* b) const;

    const Zuv::TBitmap& Bitmap() const { return FBitmap; }
    const QString& FileName() const { return FFileName; }
    // The zoom bar (0.1 to 10): the preview, the crop frame and the label
    // follow a change.
    double Zoom() const { return zoom_; }
    void SetZoom(double value);
    // The crop frame in preview coordinates; none while not cropping.
    const std::optional<QRectF>& CropFrame() const { return FCropRect; }
    void SetCropFrame(const QRectF& frame);
    double CropMinSize() const { return cropMinSize_; }
    // The part of the scroll box the preview shows: its client area.
    QRectF GetScrollBoxRect() const;

    // The background tile: 8-pixel squares, white and grey.
    const Zuv::TBitmap& CheckboardBitmap() const;
    // The preview as painted: the tile under the bitmap at the zoom (nearest
    // pixels above zoom 1, smooth at or below).
    void PreviewPaint(Zuv::TCanvas& canvas) const;
    // The bitmap alone at the zoom, drawn as the preview draws it.
    QImage ZoomedBitmap() const;

    void LoadClick();
    void SaveClick();
    void ClearClick();
    void CropClick();
    void FitClick();
    void OriginalClick() { SetZoom(1); }
    void ResizeClick();
    // The resize panel's boxes and scale bar.
    void SetNewWidth(int value);
    void SetNewHeight(int value);
    void SetResizeScale(double value);
    void ResizeOkClick();
    void ResizeCancelClick();
    // The resize panel slides down from above the window when it opens and
    // back up before it closes, in kSlideSeconds.  slideTimer moves it a
    // step of its interval per tick; SlideTick advances it by the given
    // time (the timer's ticks, or a test).
    static constexpr double kSlideSeconds = 0.3;
    bool Sliding() const;
    void SlideTick(double seconds);
    // The panel's left edge: centred, but never further left than keeps
    // the height box in the window.
    void PlaceResizePanel();
    // "Help" (F1): the host's help on the editor.
    void HelpClick();
    static constexpr int kHelpContext = 16510;

    TModalResult ShowModal();

    QPushButton* Button1 = nullptr; // Load...
    QPushButton* btnSave = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* Button2 = nullptr; // Cancel
    QWidget* editControl = nullptr;
    QPushButton* Button3 = nullptr; // Clear
    QPushButton* cropButton = nullptr;
    QLabel* labelScale = nullptr;
    QPushButton* btnFit = nullptr;
    QPushButton* btnOriginal = nullptr;
    QPushButton* btnResize = nullptr;
    QWidget* Layout1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Preview = nullptr;
    QWidget* resizeLayout = nullptr;
    QSpinBox* newWidth = nullptr;
    QSpinBox* newHeight = nullptr;
    QLabel* ScaleLabel = nullptr;
    QPushButton* Button4 = nullptr; // the panel's OK
    QPushButton* Button5 = nullptr; // the panel's Cancel
    ::TSaveDialog* SaveDialog1 = nullptr;
    QAction* ActnHelp = nullptr;
    QTimer* slideTimer = nullptr;

private:
    void updatePreview();
    void removeCrop();
    void updateCropMinSize();
    void setEditEnabled(bool value);
    void slide(double to, std::function<void()> done);
    double slideFrom_ = 0, slideTo_ = 0, slideTime_ = 0;
    std::function<void()> slideDone_;

    Zuv::TBitmap FBitmap;
    mutable std::unique_ptr<Zuv::TBitmap> FCheckboardBitmap;
    QRectF FSourceRect;
    std::optional<QRectF> FCropRect;
    double FOldScale = 1;
    double zoom_ = 1;
    double cropMinSize_ = 15;
    double resizeScale_ = 1;
    QString FFileName;
    bool filling_ = false;
};

// The editor being shown by a caller (the unit's global).
MDCONTROLEDITORS_EXPORT extern TBitmapDesigner* BitmapDesigner;
