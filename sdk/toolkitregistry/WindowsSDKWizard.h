// The Windows 10 SDK wizard: the SDK root (and version from its manifest)
// on the first page, the four tool paths derived from it on the second.
// Its answers come back through IWindows10PlatformSDKWizardInfo.
#pragma once

#include "FrameWinSDKDetails.h"

#include "hostdesign/SimpleWizard.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace WindowsSDKWizard {

struct IWindows10PlatformSDKWizardInfo : IInterface {
    KX_INTERFACE(IWindows10PlatformSDKWizardInfo, IInterface, "{4B8CA121-222F-4498-930B-72FEF7C27C14}");
    virtual QString GetMakeAppx() = 0;
    virtual QString GetMakeCert() = 0;
    virtual QString GetPvk2pfx() = 0;
    virtual QString GetSDKVersion() = 0;
    virtual QString GetSDKBasePath() = 0;
    virtual QString GetSignTool() = 0;
    virtual void SetMakeAppx(const QString& Value) = 0;
    virtual void SetMakeCert(const QString& Value) = 0;
    virtual void SetPvk2pfx(const QString& Value) = 0;
    virtual void SetSignTool(const QString& Value) = 0;
    virtual void SetSDKBasePath(const QString& Value) = 0;
    virtual void SetSDKVersion(const QString& Value) = 0;
    virtual QString GetPlatformName() = 0;
};

// The host setting that holds the wizard's help link (empty by default).
inline const QString Win10SDKHelpLinkIdent = QStringLiteral("WizardHelpLink");

class TOOLKITREGISTRY_EXPORT TfrmWindowsSDKWizardPageBase : public TWizardFrame {
public:
    TfrmWindowsSDKWizardPageBase(IWizard* AWizard, QWidget* Parent);
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }
    QString GetTitle() override;
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    void UpdateButtons();
    void BrowseClick();

    QLineEdit* edSDKBasePath = nullptr;
    QPushButton* btnSelectSDKPath = nullptr;
    QLabel* ImageWarn = nullptr;
    QLabel* ImageWarning = nullptr;
};

class TOOLKITREGISTRY_EXPORT TfrmWindowsSDKWizardPageDetails : public TWizardFrame {
public:
    TfrmWindowsSDKWizardPageDetails(IWizard* AWizard, QWidget* Parent);
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }
    QString GetTitle() override;
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    void UpdateButtons();

    FrameWinSDKDetails::TFrmWinSDKDetails* Frame = nullptr;

private:
    IPtr<IOTAPlatformSDKWin10> FData;
};

class TOOLKITREGISTRY_EXPORT TWindows10SDKWizard : public TWizard, public IWindows10PlatformSDKWizardInfo {
public:
    KX_INTERFACES(IWizard, IWindows10PlatformSDKWizardInfo)
    explicit TWindows10SDKWizard(const QString& PlatformName = QString());
    ~TWindows10SDKWizard() override;

    // Null unless the user finished.
    static IPtr<IWindows10PlatformSDKWizardInfo> ExecuteWizard(const QString& PlatformName);

    TWizardFrame* GetFirstPage() override;
    TWizardFrame* GetNextPage(TWizardFrame* Page) override;
    TWizardFrame* GetPreviousPage(TWizardFrame* Page);
    QString GetTitle() override;
    // The host setting; no address is built in.
    QString GetHelpLinkText() override;
    bool Run();
    bool Execute() override { return Run(); }

    QString GetMakeAppx() override { return FMakeAppx; }
    QString GetMakeCert() override { return FMakeCert; }
    QString GetPvk2pfx() override { return FPvk2pfx; }
    QString GetSDKVersion() override { return FSDKVersion; }
    QString GetSDKBasePath() override { return FSDKBasePath; }
    QString GetSignTool() override { return FSignTool; }
    void SetMakeAppx(const QString& Value) override { FMakeAppx = Value; }
    void SetMakeCert(const QString& Value) override { FMakeCert = Value; }
    void SetPvk2pfx(const QString& Value) override { FPvk2pfx = Value; }
    void SetSignTool(const QString& Value) override { FSignTool = Value; }
    void SetSDKBasePath(const QString& Value) override { FSDKBasePath = Value; }
    void SetSDKVersion(const QString& Value) override { FSDKVersion = Value; }
    QString GetPlatformName() override { return FPlatformName; }

    TfrmWindowsSDKWizardPageBase* BasePage() const { return FBasePage; }
    TfrmWindowsSDKWizardPageDetails* DetailsPage() const { return FDetailsPage; }

private:
    QString FSDKBasePath;
    QString FSDKVersion;
    QString FMakeAppx;
    QString FMakeCert;
    QString FPvk2pfx;
    QString FSignTool;
    TfrmWindowsSDKWizardPageBase* FBasePage = nullptr;
    TfrmWindowsSDKWizardPageDetails* FDetailsPage = nullptr;
    QString FPlatformName;
};

} // namespace WindowsSDKWizard
