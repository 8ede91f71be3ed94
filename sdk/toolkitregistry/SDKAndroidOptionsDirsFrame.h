// The options frame of an Android SDK: its SDK, NDK and Java paths in three
// tabs, a warning image and a "..." button per entry, the copy from and to
// the SDK object and the question whether to save invalid entries anyway.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/PlatformSDKIntf.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace SDKAndroidOptionsDirsFrame {

struct TEditWarning {
    QLabel* WarningImage = nullptr;
    QPushButton* SearchButton = nullptr;
};

class TOOLKITREGISTRY_EXPORT TSDKAndroidOptionsFrame : public QWidget {
public:
    explicit TSDKAndroidOptionsFrame(QWidget* AOwner = nullptr);
    ~TSDKAndroidOptionsFrame() override;

    // Android SDKs only; the others are ignored.
    void SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    void GetData(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    // The SDK object's own values (not the edits).
    static bool HasValidate(const IPtr<IOTAPlatformSDKAndroid>& PlatformSDK);
    // False when every entry is valid; else points at the first invalid
    // one and answers whether the user wants to save anyway.
    bool UpdateProperties();
    void EnableUI(bool DoEnable);
    bool EnabledUI() const { return FEnabledUI; }
    // Runs every entry's change handler.
    void UpdateWarnings();
    TEditWarning WarningOf(QLineEdit* Edit) const;
    // The warning of an entry is shown (also while the frame is hidden).
    bool WarningShown(QLineEdit* Edit) const;
    // What a double-click on the entry (or its button) does.
    void ShowDialogFor(QLineEdit* Edit);

    QTabWidget* SDKCategories = nullptr;
    QWidget* pnSDK = nullptr;
    QWidget* pnNDK = nullptr;
    QWidget* pnJava = nullptr;
    QLineEdit* SDKBasePathEdit = nullptr;
    QLineEdit* ZipAlignEdit = nullptr;
    QLineEdit* AndroidEdit = nullptr;
    QLineEdit* AdbLocationEdit = nullptr;
    QLineEdit* AaptEdit = nullptr;
    QLineEdit* SDKApiLevelEdit = nullptr;
    QLineEdit* NDKBasePathEdit = nullptr;
    QLineEdit* ArmLinuxFileEdit = nullptr;
    QLineEdit* ArmLinuxAndroidStripEdit = nullptr;
    QLineEdit* NDKGdbServerEdit = nullptr;
    QLineEdit* NDKApiEdit = nullptr;
    QLineEdit* CorvaneNDKLibraryPathEdit = nullptr;
    QLineEdit* OrnithNDKLibraryPathEdit = nullptr;
    QLineEdit* KeyToolEdit = nullptr;
    QLineEdit* JarsignerEdit = nullptr;
    QLabel* Image1 = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    enum class THandler { None, Tool, Path, SDKBasePath, SDKApiLevel, NDKApi };
    enum class TDialog { Open, Directory, OrderedList };
    struct TEntry {
        QLineEdit* Edit = nullptr;
        THandler Handler = THandler::None;
        TDialog Dialog = TDialog::Open;
        TEditWarning Warning;
    };
    QLineEdit* addEdit(QWidget* Panel, const QString& Label, const QString& Hint, THandler Handler, TDialog Dialog);
    const TEntry* entryOf(QLineEdit* Edit) const;
    void change(const TEntry& Entry);

    QList<TEntry> FEditWarning;
    bool FEnabledUI = true;
};

} // namespace SDKAndroidOptionsDirsFrame
