// The device settings dialog's preview: loading the picture, the shadow
// around the screen rectangle, zoom and wheel steps, the grab handles'
// hit test and dragging, and autozoom.
#include "devicecatalog/DeviceEditorDlg.h"

#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "zuv/Graphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>

#include <cmath>

namespace DeviceEditorDlg {

namespace {
const QColor kBox(Qt::blue);
const QColor kSelectedHandle(Qt::red);

// A handle's target is 9 picture pixels square: around x 100 it takes 96 to 104. Zooming in makes
// it larger on screen.
bool inHandle(QPoint p, int x, int y) { return p.x() >= x - 4 && p.x() < x + 5 && p.y() >= y - 4 && p.y() < y + 5; }
} // namespace

QSize TfrmMobileDevices::PreviewSize() const { return imPreview->size(); }

int TfrmMobileDevices::EditValue(QLineEdit* Edit) const { return std::max(0, Edit->text().toInt()); }

// Loads the picture, resets the view and writes a default screen rectangle over the edits. A
// missing file or empty path clears the picture. The path goes into the edit as given, and the
// root macro is expanded just for opening the file.
void TfrmMobileDevices::LoadPicture(const QString& Path)
{
    // ReadOrientation calls this while FLoading is already true, so the former value is put back
    // at the end instead of false.
    const bool wasLoading = FLoading;
    FLoading = true;
    const QString file = ExpandRootMacro(Path);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        Zuv::TBitmap bitmap;
        bool read = false;
        try {
            read = ZuvDeviceDesignerTypes::LoadEncryptedImage(&bitmap, file) && !bitmap.Image().isNull();
        } catch (...) {
            read = false;
        }
        if (read) {
            FPicture = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
            FShadow = FPicture;
        } else {
            MessageDlg(QStringLiteral("Image format is not supported"), mtError, mbOK);
        }
    } else {
        FPicture = QImage();
        FShadow = QImage();
    }
    FOffset = {};
    FLastMouse = {imPreview->width() / 2, imPreview->height() / 2};
    ebDeviceBackground->setText(Path);
    // The default screen rectangle.
    const int w = FPicture.width(), h = FPicture.height();
    // A margin of 10 on both sides needs more than 20 pixels: a width of 100 gives 10 and 80, and
    // 21 gives 10 and 1, while 20 would leave nothing and so gives 0 and 20.
    ebLeft->setText(QString::number(w < 21 ? 0 : 10));
    ebWidth->setText(QString::number(w < 21 ? w : w - 20));
    ebTop->setText(QString::number(h < 21 ? 0 : 10));
    ebHeight->setText(QString::number(h < 21 ? h : h - 20));
    FShowHandles = !Path.isEmpty() && QFileInfo::exists(Path);
    FLoading = wasLoading;
    ApplyShadow();
    RefreshPreview();
}

// Paints grey around the screen rectangle on a fresh copy, then draws the picture over it at
// 150/255. Inside the rectangle an opaque picture looks unchanged; outside, a white pixel drops to
// about 216. Starting from FPicture and not FShadow keeps repeated calls from adding up.
void TfrmMobileDevices::ApplyShadow()
{
    if (FPicture.isNull()) return;
    const int L = ebLeft->text().toInt(), T = ebTop->text().toInt(), W = ebWidth->text().toInt(),
              H = ebHeight->text().toInt();
    QImage shadow = FPicture;
    QPainter p(&shadow);
    const QColor grey(Qt::gray);
    const int sw = shadow.width(), sh = shadow.height();
    p.fillRect(QRect(QPoint(0, 0), QPoint(sw, T - 1)), grey);
    p.fillRect(QRect(QPoint(0, T - 1), QPoint(L - 1, sh)), grey);
    p.fillRect(QRect(QPoint(L + W + 1, T - 1), QPoint(sw, sh)), grey);
    p.fillRect(QRect(QPoint(L - 1, T + H + 1), QPoint(L + W + 1, sh)), grey);
    p.setOpacity(150.0 / 255.0);
    p.drawImage(0, 0, FPicture);
    p.end();
    FShadow = shadow;
}

// The middle of the bar's inner edge, in picture pixels: L 10, T 20, W 300, H 500 and size 24 give
// (160, 44) for a top bar and (160, 496) for a bottom one.
QPoint TfrmMobileDevices::StatusBarHandle() const
{
    const int L = EditValue(ebLeft), T = EditValue(ebTop), W = EditValue(ebWidth), H = EditValue(ebHeight);
    const int S = ebStatusbarSize->text().toInt();
    switch (cbStatusbarPosition->currentIndex()) {
    case 1: return {L + W / 2, T + H - S};
    case 2: return {L + S, T + H / 2};
    case 3: return {L + W - S, T + H / 2};
    default: return {L + W / 2, T + S};
    }
}

void TfrmMobileDevices::RefreshPreview()
{
    if (!imPreview) return;
    const int VW = std::max(0, int(std::trunc(imPreview->width() / FZoom)));
    const int VH = std::max(0, int(std::trunc(imPreview->height() / FZoom)));
    // With 400 picture pixels and 100 of them visible, the offset ends at 300. A picture smaller
    // than the view gives a negative limit, which the outer max turns into 0.
    FOffset.setX(std::max(0, std::min(FOffset.x(), FShadow.width() - VW)));
    FOffset.setY(std::max(0, std::min(FOffset.y(), FShadow.height() - VH)));
    if (VW == 0 || VH == 0) return;
    QImage view(VW, VH, QImage::Format_ARGB32);
    view.fill(palette().color(QPalette::Window));
    QPainter p(&view);
    p.drawImage(QPoint(0, 0), FShadow, QRect(FOffset, QSize(VW, VH)));
    if (FShowHandles) {
        p.translate(-FOffset);
        const int L = EditValue(ebLeft), T = EditValue(ebTop), W = EditValue(ebWidth), H = EditValue(ebHeight);
        p.setPen(QPen(kBox, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(L, T, W, H);
        const QPoint bar = StatusBarHandle();
        for (const QPoint h : {QPoint(L, T), QPoint(L + W, T), QPoint(L, T + H), QPoint(L + W, T + H), bar}) {
            p.fillRect(QRect(QPoint(h.x() - 4, h.y() - 4), QPoint(h.x() + 5, h.y() + 5)),
                       palette().color(QPalette::Window));
            p.setPen(kBox);
            p.setBrush(kSelectedHandle);
            p.drawRect(QRect(QPoint(h.x() - 3, h.y() - 3), QPoint(h.x() + 4, h.y() + 4)));
        }
    }
    p.end();
    imPreview->setPixmap(QPixmap::fromImage(view.scaled(imPreview->size())));
}

QString TfrmMobileDevices::ZoomLabel() const { return lblZoomFactor->text(); }
void TfrmMobileDevices::SetZoomPosition(int Position) { tbZoom->setValue(Position); }
int TfrmMobileDevices::ZoomPosition() const { return tbZoom->value(); }

void TfrmMobileDevices::SetZoom(double Z)
{
    if (Z <= 0) return;
    const bool over = imPreview->underMouse();
    const QPoint anchor =
        over ? FLastMouse
             : QPoint(int(std::trunc(imPreview->width() / FZoom)), int(std::trunc(imPreview->height() / FZoom)));
    // Keeps the picture point under the anchor in place, so it needs the old FZoom and must
    // precede its assignment. With anchor 150, going from x1 to x3 moves offset 0 to 150 - 50 =
    // 100, and 100 + 150 / 3 is 150 again. RefreshPreview then limits the result.
    FOffset = QPoint(int(std::lround(FOffset.x() + anchor.x() / FZoom - anchor.x() / Z)),
                     int(std::lround(FOffset.y() + anchor.y() / FZoom - anchor.y() / Z)));
    FZoom = Z;
    lblZoomFactor->setText(Z >= 1 ? QStringLiteral("x%1").arg(int(std::trunc(Z)))
                                  : QStringLiteral("x1/%1").arg(std::lround(1 / Z)));
    RefreshPreview();
}

void TfrmMobileDevices::WheelOverPreview(int Delta)
{
    // Fine wheel movements add up: deltas of 50, 50 and 50 make one slider step and leave 30 over.
    FWheelRemainder += Delta;
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps) tbZoom->setValue(tbZoom->value() + steps);
}

QPoint TfrmMobileDevices::PicturePoint(int X, int Y) const
{
    return {int(std::trunc(X / FZoom)) + FOffset.x(), int(std::trunc(Y / FZoom)) + FOffset.y()};
}

// The bottom right corner is tested first, so a rectangle shrunk to nothing, where the four
// corners coincide, can be dragged open again.
TDraggingHandle TfrmMobileDevices::CheckHandle(int X, int Y) const
{
    const QPoint p = PicturePoint(X, Y);
    const int L = EditValue(ebLeft), T = EditValue(ebTop), W = EditValue(ebWidth), H = EditValue(ebHeight);
    if (inHandle(p, L + W, T + H)) return dhBottomRight;
    if (inHandle(p, L, T)) return dhTopLeft;
    if (inHandle(p, L + W, T)) return dhTopRight;
    if (inHandle(p, L, T + H)) return dhBottomLeft;
    const QPoint bar = StatusBarHandle();
    if (inHandle(p, bar.x(), bar.y())) return dhStatusBarPos;
    return dhNone;
}

// Acts on a change of state alone, so a second activation cannot store 3 as the zoom to go back
// to. The slider is not moved.
void TfrmMobileDevices::SetAutozoom(bool Active)
{
    if (Active && !FAutozoomActive) {
        if (FZoom < 3) {
            FZoomBeforeAutozoom = FZoom;
            SetZoom(3);
        }
        FAutozoomActive = true;
    } else if (!Active && FAutozoomActive) {
        if (FZoomBeforeAutozoom > 0) SetZoom(FZoomBeforeAutozoom);
        FAutozoomActive = false;
    }
}

void TfrmMobileDevices::PreviewMouseDown(int X, int Y)
{
    FPreviousHandle = FHandle;
    // The handle is looked up before autozoom changes the zoom, since X and Y belong to the view
    // as it was when pressed.
    FHandle = CheckHandle(X, Y);
    if (FHandle != dhNone) {
        if (cbAutozoom->isChecked()) SetAutozoom(true);
        else if (FHandle != FPreviousHandle) RefreshPreview();
    }
    FDragging = true;
    FDragged = false;
    FLastMouse = {X, Y};
}

// Writes the four edits as one change: FLoading stops their handlers and ApplyShadow runs once,
// leaving RefreshPreview to the caller. FLoading ends up false whatever it was before, so this
// must not be called during a load.
void TfrmMobileDevices::WriteScreen(int L, int T, int W, int H)
{
    FLoading = true;
    ebLeft->setText(QString::number(L));
    ebTop->setText(QString::number(T));
    ebWidth->setText(QString::number(W));
    ebHeight->setText(QString::number(H));
    FLoading = false;
    ApplyShadow();
}

void TfrmMobileDevices::PreviewMouseMove(int X, int Y)
{
    if (!FDragging) {
        FLastMouse = {X, Y};
        return;
    }
    const QPoint P = PicturePoint(X, Y);
    const int pw = FPicture.width(), ph = FPicture.height();
    int L = EditValue(ebLeft), T = EditValue(ebTop), W = EditValue(ebWidth), H = EditValue(ebHeight);
    bool corner = true;
    switch (FHandle) {
    case dhNone:
        corner = false;
        FOffset -= QPoint(X, Y) - FLastMouse;
        break;
    case dhTopLeft: {
        // The opposite corner stays fixed, so the sizes are worked out before L and T change: L 10
        // and W 380 dragged to 50 give W 340, with the right edge still at 390.
        const int nl = std::clamp(P.x(), 0, pw), nt = std::clamp(P.y(), 0, ph);
        W = std::max(0, L + W - nl);
        H = std::max(0, T + H - nt);
        L = nl;
        T = nt;
        break;
    }
    case dhTopRight: {
        const int nt = std::clamp(P.y(), 0, ph);
        W = std::min(pw, P.x()) - L;
        H = std::max(0, T + H - nt);
        T = nt;
        // Dragged past the left edge: L 100 and the mouse at 70 give W -30, so L becomes 70 and W
        // 0.
        if (W < 0) {
            L = std::max(L + W, 0);
            W = 0;
        }
        break;
    }
    case dhBottomLeft: {
        const int nl = std::clamp(P.x(), 0, pw);
        W = std::max(0, L + W - nl);
        L = nl;
        H = std::min(ph, P.y()) - T;
        if (H < 0) {
            T = std::max(T + H, 0);
            H = 0;
        }
        break;
    }
    case dhBottomRight:
        W = std::min(pw, P.x()) - L;
        H = std::min(ph, P.y()) - T;
        if (W < 0) {
            L = std::max(L + W, 0);
            W = 0;
        }
        if (H < 0) {
            T = std::max(T + H, 0);
            H = 0;
        }
        break;
    // The mouse is clamped to the screen area, so the bar cannot outgrow it: T 10, H 500 and y 480
    // give a bottom bar of 30. The rectangle is unchanged, so WriteScreen is skipped.
    case dhStatusBarPos: {
        corner = false;
        int size = 0;
        switch (cbStatusbarPosition->currentIndex()) {
        case 1: size = T + H - std::clamp(P.y(), T, T + H); break;
        case 2: size = std::clamp(P.x(), L, L + W) - L; break;
        case 3: size = L + W - std::clamp(P.x(), L, L + W); break;
        default: size = std::clamp(P.y(), T, T + H) - T; break;
        }
        ebStatusbarSize->setText(QString::number(size));
        break;
    }
    }
    FDragged = true;
    if (corner) WriteScreen(L, T, W, H);
    FOffset.setX(std::max(0, FOffset.x()));
    FOffset.setY(std::max(0, FOffset.y()));
    FLastMouse = {X, Y};
    RefreshPreview();
}

void TfrmMobileDevices::PreviewMouseUp()
{
    FDragging = false;
    FHandle = dhNone;
    if (FAutozoomActive && cbAutozoom->isChecked()) SetAutozoom(false);
}

void TfrmMobileDevices::PreviewRightClick(int X, int Y)
{
    const QPoint P = PicturePoint(X, Y);
    // Moves the bottom right corner to the click while the top left stays. A click left of or
    // above that corner gives a negative size, which Validate rejects.
    WriteScreen(EditValue(ebLeft), EditValue(ebTop), P.x() - EditValue(ebLeft), P.y() - EditValue(ebTop));
    RefreshPreview();
}

} // namespace DeviceEditorDlg
