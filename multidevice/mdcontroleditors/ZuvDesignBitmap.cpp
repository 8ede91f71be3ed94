// The bitmap editor's window and what its controls do.
#include "mdcontroleditors/ZuvDesignBitmap.h"

#include "DesignHandlers.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "mdcontroleditors/ZuvDesignModal.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

// Runs a window in which a bitmap is loaded, saved, cleared, zoomed, cropped and resized. A caller
// passes a picture in with AssignFromBitmap, runs ShowModal and, on OK, fetches the result with
// AssignToBitmap, which cuts out the crop frame if there is one. The work is done on the window's
// own FBitmap; the zoom does not alter its pixels, but FCropRect is kept in zoomed pixels, so the
// frame must be rescaled whenever the zoom changes. The global pointer is reset by the destructor
// only if it still points to that window.
TBitmapDesigner* BitmapDesigner = nullptr;

namespace {
const QString kCropCaption = QStringLiteral("Crop");
const QString kCropCaptionFull = QStringLiteral("Full");
const QString kScaleCaption = QStringLiteral("Scale:");
constexpr double kGripSize = 4;

// The class library's fit ratio: how much `r` must shrink to fit `bounds`
// (above 1 when it is larger, below 1 when it could grow).
double fitRatio(const QRectF& r, const QRectF& bounds)
{
    // An empty side would lead to a division by zero here or in the callers, which use 1 /
    // fitRatio, so the answer is then 1. Otherwise the tighter side decides: 800 x 400 in 400 x
    // 300 gives max(2, 1.33) = 2, and FitClick shows it at zoom 0.5.
    if (r.width() <= 0 || r.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0) return 1;
    return std::max(r.width() / bounds.width(), r.height() / bounds.height());
}
} // namespace

TBitmapDesigner::TBitmapDesigner(TComponent* owner) : Zuv::TForm(owner)
{
    Caption = QStringLiteral("Bitmap Editor");
    SetClientSize(651, 523);
    QWidget& w = Window();
    auto* row = new QHBoxLayout(&w);
    ScrollBox1 = new QScrollArea(&w);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    Preview = new QLabel;
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label is sized by updatePreview and not by the scroll box, so the scroll bars follow the
    // zoomed picture.
    ScrollBox1->setWidget(Preview);
    row->addWidget(ScrollBox1, 1);

    Layout1 = new QWidget(&w);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    auto* column = new QVBoxLayout(Layout1);
    auto add = [&](QPushButton*& b, const char* name, const char* caption, QWidget* parent, QVBoxLayout* into) {
        b = AddZuvButton(*this, QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setParent(parent);
        into->addWidget(b);
    };
    add(Button1, "Button1", "Load...", Layout1, column);
    add(btnSave, "btnSave", "Save...", Layout1, column);
    add(btnOk, "btnOk", "OK", Layout1, column);
    btnOk->setDefault(true);
    add(Button2, "Button2", "Cancel", Layout1, column);
    editControl = new QWidget(Layout1);
    editControl->setObjectName(QStringLiteral("editControl"));
    auto* edit = new QVBoxLayout(editControl);
    add(Button3, "Button3", "Clear", editControl, edit);
    add(cropButton, "cropButton", "Crop", editControl, edit);
    labelScale = new QLabel(QStringLiteral("Scale: 100%"), editControl);
    labelScale->setObjectName(QStringLiteral("labelScale"));
    edit->addWidget(labelScale);
    add(btnFit, "btnFit", "Fit", editControl, edit);
    add(btnOriginal, "btnOriginal", "1:1", editControl, edit);
    add(btnResize, "btnResize", "Resize...", editControl, edit);
    column->addWidget(editControl);
    column->addStretch();
    row->addWidget(Layout1);

    // This panel is not put into the row layout. It floats over the other controls and is placed
    // by code, which is what lets it slide in from above the window.
    resizeLayout = new QWidget(&w);
    resizeLayout->setObjectName(QStringLiteral("resizeLayout"));
    auto* panel = new QHBoxLayout(resizeLayout);
    newWidth = new QSpinBox(resizeLayout);
    newWidth->setObjectName(QStringLiteral("newWidth"));
    newHeight = new QSpinBox(resizeLayout);
    newHeight->setObjectName(QStringLiteral("newHeight"));
    for (QSpinBox* box : {newWidth, newHeight}) {
        box->setRange(1, 4000);
        box->setSingleStep(10);
        panel->addWidget(box);
    }
    ScaleLabel = new QLabel(QStringLiteral("100%"), resizeLayout);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    panel->addWidget(ScaleLabel);
    Button4 = AddZuvButton(*this, QStringLiteral("Button4"), QStringLiteral("OK"));
    Button4->setParent(resizeLayout);
    panel->addWidget(Button4);
    Button5 = AddZuvButton(*this, QStringLiteral("Button5"), QStringLiteral("Cancel"));
    Button5->setParent(resizeLayout);
    panel->addWidget(Button5);
    resizeLayout->hide();
    resizeLayout->resize(resizeLayout->sizeHint());
    // The layout has to run now, because PlaceResizePanel reads the x position of newHeight, which
    // the layout sets.
    resizeLayout->layout()->activate();
    PlaceResizePanel();
    ResizeEvent = [this](TComponent*) { PlaceResizePanel(); };
    slideTimer = new QTimer(resizeLayout);
    slideTimer->setInterval(15);
    QObject::connect(slideTimer, &QTimer::timeout, resizeLayout,
                     [this] { SlideTick(slideTimer->interval() / 1000.0); });

    ActnHelp = new QAction(QStringLiteral("Help"), &w);
    ActnHelp->setObjectName(QStringLiteral("ActnHelp"));
    ActnHelp->setShortcut(QKeySequence(Qt::Key_F1));
    ActnHelp->setShortcutContext(Qt::WindowShortcut);
    w.addAction(ActnHelp);
    QObject::connect(ActnHelp, &QAction::triggered, ActnHelp, [this] { HelpClick(); });

    SaveDialog1 = new ::TSaveDialog(this);

    QObject::connect(btnOk, &QPushButton::clicked, btnOk, [this] { EndZuvModal(*this, mrOk); });
    QObject::connect(Button2, &QPushButton::clicked, Button2, [this] { EndZuvModal(*this, mrCancel); });
    auto on = [this](QPushButton* b, void (TBitmapDesigner::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, b,
                         [this, handler] { mdcontroleditors::guarded([&] { (this->*handler)(); }); });
    };
    on(Button1, &TBitmapDesigner::LoadClick);
    on(btnSave, &TBitmapDesigner::SaveClick);
    on(Button3, &TBitmapDesigner::ClearClick);
    on(cropButton, &TBitmapDesigner::CropClick);
    on(btnFit, &TBitmapDesigner::FitClick);
    on(btnOriginal, &TBitmapDesigner::OriginalClick);
    on(btnResize, &TBitmapDesigner::ResizeClick);
    on(Button4, &TBitmapDesigner::ResizeOkClick);
    on(Button5, &TBitmapDesigner::ResizeCancelClick);
    QObject::connect(newWidth, &QSpinBox::valueChanged, newWidth, [this](int v) { SetNewWidth(v); });
    QObject::connect(newHeight, &QSpinBox::valueChanged, newHeight, [this](int v) { SetNewHeight(v); });
    setEditEnabled(false);
    btnOk->setEnabled(false);
}

TBitmapDesigner::~TBitmapDesigner()
{
    if (BitmapDesigner == this) BitmapDesigner = nullptr;
}

void TBitmapDesigner::setEditEnabled(bool value) { editControl->setEnabled(value); }

// A null b keeps the current bitmap and only refreshes the source rectangle and the preview. The
// file name is cleared in either case, so a caller that wants to keep it must put it back, as
// ResizeOkClick does.
void TBitmapDesigner::AssignFromBitmap(const Zuv::TBitmap* b)
{
    FFileName.clear();
    if (b) FBitmap.Assign(*b);
    FSourceRect = QRectF(0, 0, FBitmap.Width(), FBitmap.Height());
    updatePreview();
    if (b && b->Width() >= 2) {
        setEditEnabled(true);
        btnOk->setEnabled(true);
    }
}

// With a crop frame b gets only the framed part, otherwise the whole bitmap. The frame is divided
// by the zoom first: at zoom 2, a frame at (20, 10) of 100 x 60 gives a 50 x 30 piece from (10,
// 5).
void TBitmapDesigner::AssignToBitmap(Zuv::TBitmap* b) const
{
    if (!b) return;
    if (FCropRect && FCropRect->width() > 0 && FCropRect->height() > 0) {
        const double z = zoom_;
        const QRectF r(
            QPointF(FCropRect->left() / z, FCropRect->top() / z),
            QPointF((FCropRect->left() + FCropRect->width()) / z, (FCropRect->top() + FCropRect->height()) / z));
        // Sizes are cut down to whole pixels, so a frame narrower than one source pixel gives
        // width 0, and b is then left at that empty size.
        const int w = int(std::trunc(r.width())), h = int(std::trunc(r.height()));
        b->SetSize(w, h);
        if (w <= 0 || h <= 0) return;
        const QRect src(int(std::lround(r.left())), int(std::lround(r.top())), w, h);
        b->SetImage(FBitmap.Image().copy(src));
        return;
    }
    b->Assign(FBitmap);
}

const Zuv::TBitmap& TBitmapDesigner::CheckboardBitmap() const
{
    // Made on first use and then kept. The 32 x 32 tile holds squares of 8 pixels: (0, 0) is
    // white, (8, 0) grey and (8, 8) white again, so it repeats without a seam.
    if (!FCheckboardBitmap) {
        FCheckboardBitmap = std::make_unique<Zuv::TBitmap>(32, 32);
        Zuv::TBitmapData data;
        if (FCheckboardBitmap->Map(Zuv::TMapAccess::Write, data)) {
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    data.SetPixel(x, y, ((x / 8) % 2 == (y / 8) % 2) ? 0xFFFFFFFF : 0xFFA0A0A0);
            FCheckboardBitmap->Unmap(data);
        }
    }
    return *FCheckboardBitmap;
}

// The checkerboard goes down first so that it shows through the transparent parts of the bitmap.
// It is tiled at its own size, so its squares do not grow with the zoom.
void TBitmapDesigner::PreviewPaint(Zuv::TCanvas& canvas) const
{
    const QRectF area(0, 0, zoom_ * FSourceRect.width(), zoom_ * FSourceRect.height());
    canvas.Fill.Kind = Zuv::TBrushKind::Bitmap;
    canvas.Fill.Bitmap().Assign(CheckboardBitmap());
    canvas.Fill.WrapMode = Zuv::TWrapMode::TileOriginal;
    canvas.FillRect(area, 0, 0, 1);
    if (!FBitmap.IsEmpty()) canvas.DrawBitmap(FBitmap, FSourceRect, area, 1, zoom_ > 1);
}

QImage TBitmapDesigner::ZoomedBitmap() const
{
    const int w = int(std::lround(FBitmap.Width() * zoom_)), h = int(std::lround(FBitmap.Height() * zoom_));
    Zuv::TBitmap out(w, h);
    if (w > 0 && h > 0 && out.Canvas().BeginScene()) {
        out.Canvas().DrawBitmap(FBitmap, FSourceRect, QRectF(0, 0, w, h), 1, zoom_ > 1);
        out.Canvas().EndScene();
    }
    return out.Image();
}

void TBitmapDesigner::updatePreview()
{
    const int w = int(std::lround(FBitmap.Width() * zoom_)), h = int(std::lround(FBitmap.Height() * zoom_));
    if (w <= 0 || h <= 0) {
        Preview->setPixmap(QPixmap());
        Preview->resize(0, 0);
        return;
    }
    Zuv::TBitmap shown(w, h);
    if (shown.Canvas().BeginScene()) {
        PreviewPaint(shown.Canvas());
        shown.Canvas().EndScene();
    }
    Preview->setPixmap(QPixmap::fromImage(shown.Image()));
    Preview->resize(w, h);
}

// The preview and the crop minimum both read zoom_, so it is set before they run. FOldScale
// changes last, because the frame has to be converted from the old scale: from zoom 1 to 2, a
// frame at 10 with width 40 moves to 20 with width 80.
void TBitmapDesigner::SetZoom(double value)
{
    value = std::clamp(value, 0.1, 10.0);
    zoom_ = value;
    updatePreview();
    if (FCropRect) {
        QRectF& f = *FCropRect;
        f = QRectF(f.left() / FOldScale * value, f.top() / FOldScale * value, f.width() / FOldScale * value,
                   f.height() / FOldScale * value);
        updateCropMinSize();
    }
    FOldScale = value;
    labelScale->setText(kScaleCaption + QLatin1Char(' ') + QString::number(std::lround(value * 100))
                        + QLatin1Char('%'));
}

void TBitmapDesigner::SetCropFrame(const QRectF& frame)
{
    FCropRect = frame;
    updateCropMinSize();
    cropButton->setText(kCropCaptionFull);
}

void TBitmapDesigner::updateCropMinSize()
{
    // Both sides must show at least 4 * 4 = 16 pixels for a minimum of 15; a 10 x 10 bitmap gets 1
    // at zoom 1 and 15 at zoom 2.
    cropMinSize_ = (4 * kGripSize <= FBitmap.Width() * zoom_ && 4 * kGripSize <= FBitmap.Height() * zoom_) ? 15 : 1;
}

QRectF TBitmapDesigner::GetScrollBoxRect() const
{
    const QSize client = ScrollBox1->viewport()->size();
    return QRectF(0, 0, client.width(), client.height());
}

void TBitmapDesigner::removeCrop()
{
    FCropRect.reset();
    cropButton->setText(kCropCaption);
    updatePreview();
}

void TBitmapDesigner::CropClick()
{
    if (FCropRect) {
        removeCrop();
        return;
    }
    const QRectF area = GetScrollBoxRect();
    const QRectF bmp(0, 0, FBitmap.Width(), FBitmap.Height());
    // A small image is enlarged to fill the area first.
    if (area.width() > bmp.width() && area.height() > bmp.height()) {
        // For a 100 x 50 bitmap in a 400 x 300 area the ratio is max(0.25, 0.17), so the zoom
        // becomes 4. A larger current zoom is kept.
        const double fit = 1 / fitRatio(bmp, area);
        if (zoom_ < fit) SetZoom(fit);
    }
    const double vx = ScrollBox1->horizontalScrollBar()->value(), vy = ScrollBox1->verticalScrollBar()->value();
    const double cw = area.width(), ch = area.height(), w = FBitmap.Width(), h = FBitmap.Height(), z = zoom_;
    // Each edge lies at 10% or 90% of the visible area plus the scroll position, or of the zoomed
    // bitmap if that is smaller. In the same example, without scrolling, the frame goes from (40,
    // 20) to (360, 180).
    const double left = std::trunc(std::min(0.1 * cw + vx, 0.1 * w * z));
    const double right = std::trunc(std::min(0.9 * cw + vx, 0.9 * w * z));
    const double top = std::trunc(std::min(0.1 * ch + vy, 0.1 * h * z));
    const double bottom = std::trunc(std::min(0.9 * ch + vy, 0.9 * h * z));
    SetCropFrame(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void TBitmapDesigner::FitClick()
{
    SetZoom(1 / fitRatio(QRectF(0, 0, FBitmap.Width(), FBitmap.Height()), GetScrollBoxRect()));
}

void TBitmapDesigner::LoadClick()
{
    if (FCropRect) removeCrop();
    ::TOpenDialog dialog;
    dialog.Filter = Zuv::TBitmapCodecManager::GetFilterString();
    if (!dialog.Execute()) return;
    // The codec's error leaves the bitmap as it was.
    Zuv::TBitmap loaded;
    loaded.LoadFromFile(dialog.FileName);
    FBitmap.Assign(loaded);
    FFileName = dialog.FileName;
    FSourceRect = QRectF(0, 0, FBitmap.Width(), FBitmap.Height());
    updatePreview();
    setEditEnabled(true);
    btnOk->setEnabled(true);
    Window().raise();
    Window().activateWindow();
}

void TBitmapDesigner::SaveClick()
{
    SaveDialog1->Filter = Zuv::TBitmapCodecManager::GetFilterString();
    SaveDialog1->FileName = FFileName;
    if (SaveDialog1->Execute()) FBitmap.SaveToFile(SaveDialog1->FileName);
}

// The frame goes before the zoom is reset, so SetZoom has none to rescale. OK stays available,
// which lets the user hand back an empty picture.
void TBitmapDesigner::ClearClick()
{
    setEditEnabled(false);
    btnOk->setEnabled(true);
    if (FCropRect) removeCrop();
    SetZoom(1);
    FBitmap.SetSize(0, 0);
    FSourceRect = QRectF();
    updatePreview();
}

// The button column stays disabled until ResizeCancelClick has slid the panel out again. filling_
// is set while both boxes receive the real size; otherwise setting the width would recompute the
// height.
void TBitmapDesigner::ResizeClick()
{
    if (FBitmap.IsEmpty()) return;
    Layout1->setEnabled(false);
    filling_ = true;
    newWidth->setValue(FBitmap.Width());
    newHeight->setValue(FBitmap.Height());
    filling_ = false;
    PlaceResizePanel();
    resizeLayout->move(resizeLayout->x(), -resizeLayout->height());
    resizeLayout->show();
    resizeLayout->raise();
    slide(0, {});
}

// Keeps the proportions of the current bitmap: for 200 x 100, a width of 50 sets the height to 25.
// The range of the box turns a result of 0 into 1 and one above 4000 into 4000.
void TBitmapDesigner::SetNewWidth(int value)
{
    if (newWidth->value() != value) newWidth->setValue(value); // runs this again through the box
    if (filling_ || FBitmap.IsEmpty()) return;
    filling_ = true;
    newHeight->setValue(int(std::lround(double(FBitmap.Height()) / FBitmap.Width() * value)));
    filling_ = false;
}

void TBitmapDesigner::SetNewHeight(int value)
{
    if (newHeight->value() != value) newHeight->setValue(value);
    if (filling_ || FBitmap.IsEmpty()) return;
    filling_ = true;
    newWidth->setValue(int(std::lround(double(FBitmap.Width()) / FBitmap.Height() * value)));
    filling_ = false;
}

// Both sides are computed from the bitmap and not from the boxes, so repeated changes do not add
// up rounding errors. A factor of 0.25 on 200 x 100 gives 50 x 25.
void TBitmapDesigner::SetResizeScale(double value)
{
    resizeScale_ = std::clamp(value, 0.1, 2.0);
    filling_ = true;
    newWidth->setValue(int(std::lround(FBitmap.Width() * resizeScale_)));
    newHeight->setValue(int(std::lround(FBitmap.Height() * resizeScale_)));
    filling_ = false;
    ScaleLabel->setText(QString::number(std::lround(resizeScale_ * 100)) + QLatin1Char('%'));
}

// The stretched picture replaces FBitmap through AssignFromBitmap, which clears the file name, so
// that is saved first and restored after. The panel then leaves the same way as on cancel.
void TBitmapDesigner::ResizeOkClick()
{
    Zuv::TBitmap scaled(newWidth->value(), newHeight->value());
    if (scaled.Canvas().BeginScene()) {
        scaled.Canvas().DrawBitmap(FBitmap, QRectF(0, 0, FBitmap.Width(), FBitmap.Height()),
                                   QRectF(0, 0, scaled.Width(), scaled.Height()), 1, false);
        scaled.Canvas().EndScene();
    }
    const QString file = FFileName;
    AssignFromBitmap(&scaled);
    FFileName = file;
    ResizeCancelClick();
}

// The button column is enabled again only when the slide has ended, in the callback.
void TBitmapDesigner::ResizeCancelClick()
{
    if (resizeLayout->isHidden()) return;
    slide(-resizeLayout->height(), [this] {
        resizeLayout->hide();
        Layout1->setEnabled(true);
    });
}

// Starts from where the panel is now, so a slide begun during another one turns round without a
// jump. The callback of the interrupted slide is replaced and does not run.
void TBitmapDesigner::slide(double to, std::function<void()> done)
{
    slideFrom_ = resizeLayout->y();
    slideTo_ = to;
    slideTime_ = 0;
    slideDone_ = std::move(done);
    slideTimer->start();
}

bool TBitmapDesigner::Sliding() const { return slideTimer->isActive(); }

void TBitmapDesigner::SlideTick(double seconds)
{
    if (!Sliding()) return;
    slideTime_ += seconds;
    const double t = std::min(1.0, slideTime_ / kSlideSeconds);
    resizeLayout->move(resizeLayout->x(), int(std::lround(slideFrom_ + (slideTo_ - slideFrom_) * t)));
    if (t < 1) return;
    slideTimer->stop();
    // The callback is taken out of the member before it runs, so a new slide started inside it
    // keeps its own callback.
    if (auto done = std::exchange(slideDone_, {})) done();
}

void TBitmapDesigner::PlaceResizePanel()
{
    // Centres the panel, but in a window that is too narrow it keeps the newHeight box from
    // passing the window's left edge. The y position is left alone because the slide controls it.
    const double centred = (ClientWidth() - resizeLayout->width()) / 2.0;
    resizeLayout->move(int(std::lround(std::max(centred, double(-newHeight->x())))), resizeLayout->y());
}

void TBitmapDesigner::HelpClick()
{
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(kHelpContext);
}

TModalResult TBitmapDesigner::ShowModal() { return ShowZuvModal(*this, QStringLiteral("TBitmapDesigner")); }
