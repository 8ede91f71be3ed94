// Shared set-up of the Add-SDK, mirror, SDK check and device tests: the
// process-wide remote profile and SDK services offered by the host, the
// stand-in agent serving a fixture Xcode SDK, the bin folder of the
// default path files, scripted hooks, the answer of the new-profile wizard.
#pragma once

#include "SDKTestSupport.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/Ports.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <QApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// What the new-profile wizard answers when a person fills it in.
class TWizardProfileAnswer : public TInterfacedObject, public RemoteProfileManager::IRemoteProfileWizardInfo {
public:
    KX_INTERFACES(RemoteProfileManager::IRemoteProfileWizardInfo)
    TWizardProfileAnswer(const QString& Name, const QString& Platform, int Port)
        : FName(Name), FPlatform(Platform), FPort(Port)
    {}
    QString GetName() override { return FName; }
    QString GetPlatformName() override { return FPlatform; }
    QString GetHostName() override { return QStringLiteral("127.0.0.1"); }
    int GetPortNumber() override { return FPort; }
    TOTARemoteProfileCredential GetCredential() override { return {}; }
    QString GetSystemRoot() override { return {}; }
    TOTARemoteProfilePathArray GetPaths() override { return {}; }
    void SetName(const QString&) override {}
    void SetPlatformName(const QString&) override {}
    void SetHostName(const QString&) override {}
    void SetPortNumber(int) override {}
    void SetCredential(const TOTARemoteProfileCredential&) override {}
    void SetSystemRoot(const QString&) override {}
    void SetPaths(const TOTARemoteProfilePathArray&) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    TOTASDKInfoArray GetSDKs(const QString&, QString&) override { return {}; }
    QString GetDeveloperTeamID(const QString&, QString&) override { return {}; }
    TProvisionProfileInfoArray GetProvisionProfiles(const QString&, int, QString&) override { return {}; }
    bool GetIsDefault() override { return false; }
    void SetIsDefault(bool) override {}
    bool GetPlatformRestricted() override { return true; }
    IPtr<RemoteProfileManager::IRemoteProfileManager> GetMgr() override { return {}; }

private:
    QString FName;
    QString FPlatform;
    int FPort;
};

class SDKAddTest : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        RemoteProfileManager::initialization();
        qputenv("KPX_BIN_DIR", QFile::encodeName(path("bin")));
        QDir().mkpath(path("bin"));
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        AppIniFile()->EraseSection(QStringLiteral("RemoteProfiles"));
        // What the host offers at main-form creation.
        AddOTAExtension(IPtr<IInterface>(
            static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileManager::RemoteProfileMgr())));
        AddOTAExtension(IPtr<IInterface>(static_cast<IPlatformSDKManager*>(PlatformSDKMgr())));
    }
    void TearDown() override
    {
        qDeleteAll(timers_);
        ExecuteNewSDKDialogFunc = nullptr;
        UpdateAndroidSDKFunc = nullptr;
        RemoteProfileManager::ShowProfileSelectorFunc = nullptr;
        qunsetenv("KPX_BIN_DIR");
        SDKTest::TearDown();
        RemoteProfileManager::finalization();
    }

    QString path(const QString& sub) const { return tmp.filePath(sub); }

    // The local folder of KPXPLATFORMSDKSDIR.
    static QString sdksDir() { return kx::fromWindowsPath(ExpandRootMacro(QStringLiteral("$(KPXPLATFORMSDKSDIR)"))); }

    // An iOS SDK on the agent host: headers, a library stub, a file the
    // default paths leave out.
    QString makeRemoteSDK()
    {
        const QString sdk = path("agent/Xcode/iPhoneOS17.2.sdk");
        writeFile(sdk + "/usr/include/stdio.h", "// stdio");
        writeFile(sdk + "/usr/include/sys/types.h", "// types");
        writeFile(sdk + "/usr/lib/libSystem.tbd", "--- !tapi-tbd");
        writeFile(sdk + "/usr/lib/notes.txt", "not pulled");
        writeFile(path("agent/SDKs/iPhoneOS17.2.sdk/usr/share/extra.txt"), "extra");
        return sdk;
    }

    // The platform's default path file in the bin folder, for an older
    // version than the SDK's (found by probing).
    void writeDefaultPaths(const QString& fileName)
    {
        auto* osx = new TPlatformSDKOSX;
        const OTASDK sdk = osx->CommonView();
        sdk->SetName("iPhoneOS17.2.sdk");
        sdk->SetPlatformName("iOSDevice64");
        TOTARemoteProfilePathItem headers = item("$(SDKROOT)/usr/include", "*", rpptInclude);
        headers.IncludeSubDir = true;
        osx->SetPaths({headers, item("$(SDKROOT)/usr/lib", "*.tbd", rpptLibrary)});
        TPlatformSDKManager writer(nullptr);
        writer.SavePlatformSDKFile(path("bin/") + fileName, sdk, "iOSDevice64");
    }

    std::unique_ptr<StandInAgentProcess> startAgent(QJsonObject config = {})
    {
        config.insert("scratchDir", path("agent/scratch"));
        QDir().mkpath(path("agent/scratch"));
        config.insert("sdkRoot", path("agent/SDKs"));
        config.insert("acceptPlatforms", QJsonArray::fromStringList(kx::standardPlatformNames()));
        return std::make_unique<StandInAgentProcess>(config);
    }

    static IPtr<IOTARemoteProfile> addProfile(const QString& name, const QString& platform, int port)
    {
        TOTARemoteProfileCredential none;
        return RemoteProfileManager::RemoteProfileMgr()->AddProfile(name, platform, QStringLiteral("127.0.0.1"), port,
                                                                    none, QString(), {}, false);
    }

    // The SDK the Add-SDK dialog answers for a Mac's iOS SDK.
    OTASDK iosSDK(const QString& name = QStringLiteral("iPhoneOS17.2.sdk")) const
    {
        auto* osx = new TPlatformSDKOSX;
        const OTASDK sdk = osx->CommonView();
        sdk->SetName(name);
        sdk->SetDisplayName("iOS 17.2");
        sdk->SetVersion("17.2");
        sdk->SetPlatformName("iOSDevice64");
        osx->SetRemotePath(path("agent/Xcode/iPhoneOS17.2.sdk"));
        return sdk;
    }

    // Scripts the dialog: OK with this SDK and profile, or Cancel.
    static void answerDialog(const OTASDK& sdk, const IPtr<IOTARemoteProfile>& profile, bool ok = true,
                             bool makeActive = true)
    {
        ExecuteNewSDKDialogFunc = [=](TPlatformSDKManager*, bool, const QString&, TNewSDKDialogResult& r) {
            r.SDK = sdk;
            r.Profile = profile;
            r.MakeActive = makeActive;
            return ok;
        };
    }

    // Clicks "Close" on the transfer window once it waits for the user
    // after errors (what a person does); the count of such clicks.
    std::shared_ptr<int> closeProgressWhenWaiting()
    {
        auto clicks = std::make_shared<int>(0);
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [clicks] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Close") && b->isVisible() && b->isEnabled()) {
                        ++*clicks;
                        b->click();
                        return;
                    }
            }
        });
        timer->start();
        timers_ << timer;
        return clicks;
    }

    // Every file below a folder, relative, sorted.
    static QStringList filesBelow(const QString& root)
    {
        QStringList r;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) r << QDir(root).relativeFilePath(it.next());
        r.sort();
        return r;
    }

    QTemporaryDir tmp;
    QList<QTimer*> timers_;
};
