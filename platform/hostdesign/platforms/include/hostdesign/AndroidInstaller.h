// The host's Android installer service: downloads and installs the Android
// SDK or its tools when asked.  Packages find it by id on the services
// object and call only its fifth and sixth own methods.  The stand-in
// (TAndroidInstallerStandIn) records each call and answers what its owner
// set; the host adds none by itself.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QStringList>

#include <functional>

struct IOTAAndroidInstallerServices : IInterface {
    KX_INTERFACE(IOTAAndroidInstallerServices, IInterface, "{6DA2C99A-212A-4A24-B3CA-8C67CF4B7123}");
    // Slots 3 to 6 belong to the host's own installer pages; nothing here
    // calls them.
    virtual bool IsInstalling() = 0;
    virtual void CancelInstall() = 0;
    virtual QString GetInstallFolder() = 0;
    virtual void SetInstallFolder(const QString& Folder) = 0;
    // Fifth own method: installs the Android SDK.
    virtual bool InstallAndroidSDK() = 0;
    // Sixth own method: installs the Android SDK tools.
    virtual bool InstallAndroidSDKTools() = 0;
};

class HOSTDESIGN_EXPORT TAndroidInstallerStandIn : public TInterfacedObject, public IOTAAndroidInstallerServices {
public:
    KX_INTERFACES(IOTAAndroidInstallerServices)

    bool IsInstalling() override { return false; }
    void CancelInstall() override { Calls << QStringLiteral("CancelInstall"); }
    QString GetInstallFolder() override { return FInstallFolder; }
    void SetInstallFolder(const QString& Folder) override { FInstallFolder = Folder; }
    bool InstallAndroidSDK() override;
    bool InstallAndroidSDKTools() override;

    // What was asked, in order ("InstallAndroidSDK", "InstallAndroidSDKTools").
    QStringList Calls;
    bool SDKAnswer = false;
    bool ToolsAnswer = false;
    // Runs inside a call, before it answers (tests ask again from here).
    std::function<void()> OnCall;

private:
    QString FInstallFolder;
};
