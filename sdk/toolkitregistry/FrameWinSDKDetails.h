// The tools frame of a Windows 10 SDK: the paths of makeappx, signtool,
// makecert and pvk2pfx, each with a browse button and a warning image.  The
// Windows 10 SDK wizard's second page and the SDK Manager options page show
// it.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/PlatformSDKIntf.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace FrameWinSDKDetails {

struct TEditorItem {
    QLineEdit* Edit = nullptr;
    QPushButton* SelBtn = nullptr;
    QLabel* Img = nullptr;
    // "Cannot locate <tool> in the specified path. ..."
    QString GetInvalidPathWarningMassage() const;
};

class TOOLKITREGISTRY_EXPORT TFrmWinSDKDetails : public QWidget {
public:
    // WizardCaptions: the longer captions of the wizard's page.
    explicit TFrmWinSDKDetails(QWidget* AOwner = nullptr, bool WizardCaptions = false);
    ~TFrmWinSDKDetails() override;

    // Windows 10 SDKs only; the others change nothing.
    void SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    void GetData(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    // True when valid; else asks whether to save anyway (the first invalid
    // tool in the order MakeAppx, MakeCert, Pvk2Pfx, SignTool).
    bool UpdateProperties();
    static bool HasValidate(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    void EnableUI(bool DoEnable);
    bool IsDataValid() const { return FIsDataValid; }
    std::function<void(QObject* Sender)> OnPathChanged;
    // Shows a warning for every tool whose file is missing.
    void Validate();
    void BrowseClick(QPushButton* Button);

    QScrollArea* ScrollBox = nullptr;
    QLineEdit* MakeAppxEdit = nullptr;
    QLineEdit* SignToolEdit = nullptr;
    QLineEdit* MakeCertEdit = nullptr;
    QLineEdit* Pvk2PfxEdit = nullptr;
    QLabel* ImageWarning = nullptr;
    const QList<TEditorItem>& EditsList() const { return FEditsList; }

private:
    QList<TEditorItem> FEditsList;
    IPtr<IOTAPlatformSDKWin10> FPlatformSDK;
    bool FIsDataValid = true;
};

} // namespace FrameWinSDKDetails
