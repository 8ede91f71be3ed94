// The "Device Settings" dialog (unit DeviceEditorDlg): one design device's
// name, OS family, form factor and, per orientation, whether it is
// available, its background picture, the screen rectangle inside it and
// the status bar.  A zoomable preview shows the picture with the screen
// rectangle and five grab handles that drag it.  The dialog only edits
// values; the device manager page fills it and copies the results back.
#pragma once

#include "devicecatalog/Export.h"

#include "hostdesign/DesignerDevicesIntf.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPoint>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabBar;
class QWidget;

namespace DeviceEditorDlg {

enum TDraggingHandle { dhNone, dhTopLeft, dhTopRight, dhBottomLeft, dhBottomRight, dhStatusBarPos };

class DEVICECATALOG_EXPORT TfrmMobileDevices : public QDialog {
public:
    explicit TfrmMobileDevices(QWidget* Parent = nullptr);
    ~TfrmMobileDevices() override;
    static constexpr int HelpContext = 1990;

    // The trimmed name.
    QString DeviceName() const;
    void SetDeviceName(const QString& Value);
    // The value at the combo's position; a value not offered selects nothing.
    TOTAOSFamily DevicePlatform() const;
    void SetDevicePlatform(TOTAOSFamily Value);
    TOTADeviceFormFactor FormFactor() const;
    void SetFormFactor(TOTADeviceFormFactor Value);
    bool DefaultDevice() const;
    void SetDefaultDevice(bool Value);
    TOTADeviceLayout GetOrientation(TOTADeviceOrientation Orientation) const;
    void SetOrientation(TOTADeviceOrientation Orientation, const TOTADeviceLayout& Value);
    // True when the name may be used (asked when closing with OK).
    std::function<bool(TfrmMobileDevices* Sender)> OnCheckForDuplicates;
    void ChangeToAddDevice();

    // Closing with OK: true when the full validation passes; the current
    // orientation is then saved and "Autozoom" written.
    bool CloseWithOk();
    // Validate (full, messages): the Part's checks in order.
    bool Validate(bool Full, bool Messages);
    TOTADeviceOrientation CurrentOrientation() const;
    // Changing the orientation page: false (page kept) when the current
    // orientation does not pass.
    bool ChangeOrientation(TOTADeviceOrientation To);

    // The preview.
    double Zoom() const { return FZoom; }
    QPoint ViewOffset() const { return FOffset; }
    QString ZoomLabel() const;
    void SetZoomPosition(int Position);
    int ZoomPosition() const;
    // Mouse wheel over the preview or the zoom bar.
    void WheelOverPreview(int Delta);
    // Loads the picture (path as typed; macros expanded) and sets the
    // default screen rectangle.
    void LoadPicture(const QString& Path);
    QImage Picture() const { return FPicture; }
    QImage Shadow() const { return FShadow; }
    bool ShowHandles() const { return FShowHandles; }
    TDraggingHandle CheckHandle(int X, int Y) const;
    // The status-bar handle in picture pixels.
    QPoint StatusBarHandle() const;
    void PreviewMouseDown(int X, int Y);
    void PreviewMouseMove(int X, int Y);
    void PreviewMouseUp();
    void PreviewRightClick(int X, int Y);
    bool AutozoomActive() const { return FAutozoomActive; }
    QSize PreviewSize() const;

    QLineEdit* ebDescription = nullptr;
    QComboBox* cbPlatform = nullptr;
    QComboBox* cbFormFactor = nullptr;
    QCheckBox* cbDefaultDevice = nullptr;
    QTabBar* pcOrientations = nullptr;
    QWidget* OrientationPane = nullptr;
    QCheckBox* cbEnableOrientation = nullptr;
    QLineEdit* ebDeviceBackground = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLineEdit* ebLeft = nullptr;
    QLineEdit* ebTop = nullptr;
    QLineEdit* ebWidth = nullptr;
    QLineEdit* ebHeight = nullptr;
    QLineEdit* ebStatusbarSize = nullptr;
    QComboBox* cbStatusbarPosition = nullptr;
    QLabel* imPreview = nullptr;
    QSlider* tbZoom = nullptr;
    QLabel* lblZoomFactor = nullptr;
    QCheckBox* cbAutozoom = nullptr;
    QLabel* lblNoAvailableOrientations = nullptr;
    QPushButton* btnOk = nullptr;

    // What the combos offer, by position.
    QList<TOTAOSFamily> OfferedFamilies() const { return FFamilies; }
    QList<TOTADeviceFormFactor> OfferedFormFactors() const { return FFormFactors; }

    void accept() override;

private:
    void ReadOrientation(TOTADeviceOrientation Orientation);
    void SaveOrientation();
    void UpdateFormFactorUI();
    void UpdateOrientationUI();
    void RefreshTabIcon(int Index);
    void ApplyShadow();
    void RefreshPreview();
    void SetZoom(double Z);
    void SetAutozoom(bool Active);
    bool Fail(const QString& Message, QWidget* Focus, bool Messages);
    QPoint PicturePoint(int X, int Y) const;
    int EditValue(QLineEdit* Edit) const;
    void WriteScreen(int L, int T, int W, int H);

    std::array<TOTADeviceLayout, 4> FLayouts{};
    QList<TOTAOSFamily> FFamilies;
    QList<TOTADeviceFormFactor> FFormFactors;
    QImage FPicture, FShadow;
    double FZoom = 1, FZoomBeforeAutozoom = 0;
    QPoint FOffset, FLastMouse;
    bool FDragging = false, FDragged = false, FShowHandles = false, FAutozoomActive = false, FLoading = false;
    bool FClosingWithOk = false;
    TDraggingHandle FHandle = dhNone, FPreviousHandle = dhNone;
    int FWheelRemainder = 0;
    int FCurrent = 0;
};

} // namespace DeviceEditorDlg
