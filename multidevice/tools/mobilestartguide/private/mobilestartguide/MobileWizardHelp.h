// The mobile help wizard: the menu command "Mo&bile Help Wizard", the
// walk-through window that shows a help page (from the web root, else from
// the local help folder), and the notifiers that open the page fitting an
// opened project that is not set up, or a failed deployment or run; after
// a successful run on the iOS simulator a small message tells where the
// application was launched, until the user switches it off.
#pragma once

#include "mobilestartguide/Export.h"

#include "hostdesign/MenuWizards.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsIntf.h"
#include "loom/Controls.h"
#include "webbrowser/WebBrowserEx.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace MobileWizardHelp {

// The window of a help page.  Addresses below the web root stay in it;
// other http(s) addresses go to the shell's open verb; a page the web
// cannot give is loaded from the local help folder.
class MOBILESTARTGUIDE_EXPORT TfrmWalkThrough : public TCustomForm {
public:
    explicit TfrmWalkThrough(TComponent* Owner = nullptr);
    ~TfrmWalkThrough() override;
    // Stores the page (a path below the roots) and loads it.
    void NavigateTo(const QString& Page);
    void LoadPage();

    QLineEdit* ebURL = nullptr;
    TWebBrowserEx* WebBrowser = nullptr;
    QString fPage;
    bool fError = false;
    QString fRootDir;
    bool fNavigating = false;
    bool fNavigatingToLocal = false;

private:
    void BeforeNavigate(const QString& Url, bool& Cancel);
    void DocumentComplete(const QString& Url);
    void NavigateError(const QString& Url);
    void TitleChange(const QString& Title);
};

// The menu wizard.
class MOBILESTARTGUIDE_EXPORT TMobileWizardHelp : public TInterfacedObject, public IOTAMenuWizard {
public:
    KX_INTERFACES(IOTAWizard, IOTAMenuWizard)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return QStringLiteral("VNTL.HelpMobileWizard"); }
    QString GetName() override { return QStringLiteral("Mobile Help Wizard"); }
    TWizardState GetState() override { return wsEnabled; }
    QString GetMenuText() override { return QStringLiteral("Mo&bile Help Wizard"); }
    // The help index of the active project's platform (iOS or Android).
    void Execute() override;
};

class MOBILESTARTGUIDE_EXPORT TMobileWizardIDENotifier : public TInterfacedObject, public IOTAIDENotifier {
public:
    KX_INTERFACES(IOTAIDENotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool& Cancel) override;
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
};

class MOBILESTARTGUIDE_EXPORT TMobileWizardRemoteProfileNotifier : public TInterfacedObject,
                                                                   public IOTARemoteProfileNotifier170 {
public:
    KX_INTERFACES(IOTARemoteProfileNotifier, IOTARemoteProfileNotifier170)
    void RemoteProfileRenamed(const IPtr<IOTARemoteProfile>&, const QString&) override {}
    void RemoteProfileChanged(const IPtr<IOTARemoteProfile>&) override {}
    void RemoteProfileAdded(const IPtr<IOTARemoteProfile>&) override {}
    void RemoteProfileRemoved(const IPtr<IOTARemoteProfile>&) override {}
    void AfterDeploy(bool Success, const IPtr<IOTARemoteProfile>& Profile) override;
    void AfterRun(bool Success, const IPtr<IOTARemoteProfile>& Profile) override;
};

// The walk-through window (null until a page was shown) and the launch
// message (null until one was shown).
MOBILESTARTGUIDE_EXPORT TfrmWalkThrough* WalkThrough();
MOBILESTARTGUIDE_EXPORT QDialog* LaunchMessage();
// Shows the page (formatted with the language) in the walk-through window.
MOBILESTARTGUIDE_EXPORT void ShowPage(const QString& Page);
// The message after a run on the iOS simulator, for the profile's name.
MOBILESTARTGUIDE_EXPORT void ShowLaunchMessage(const QString& ProfileName);

MOBILESTARTGUIDE_EXPORT void Register();
MOBILESTARTGUIDE_EXPORT void finalization();

} // namespace MobileWizardHelp
