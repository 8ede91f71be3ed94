// Shared pieces of the iOS provisioning tests: generated provisioning-profile
// lists in the agent's flat form, the stand-in agent serving them, the real
// remote profile service with a connection profile pointing at it, and a
// device project.
#pragma once

#include "TargetTestSupport.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "remoteagentclient/RAClientBase.h"
#include "standinagent/StandInAgentProcess.h"

#include <QJsonArray>

namespace iostest {

// One profile of a fixture.
struct Profile {
    QString name, uuid, team, appId;
    QStringList devices, certificates, keychain, extra;
};

// Profile i of the generated fixtures: three teams; App IDs in turn
// explicit for another bundle, the partial wildcard "com.example.*", the
// full wildcard and explicit for "com.example.shop"; every fifth without
// certificates; every other one listing devices.
inline Profile generated(int i)
{
    Profile p;
    p.uuid = QStringLiteral("%1-UUID").arg(i, 4, 10, QLatin1Char('0'));
    p.name = QStringLiteral("Profile %1").arg(i);
    p.team = QStringLiteral("TEAM%1").arg(i % 3);
    static const char* const ids[] = {".com.other.app%1", ".com.example.*", ".*", ".com.example.shop"};
    p.appId = p.team + QString::fromLatin1(ids[i % 4]).arg(i);
    if (i % 5 != 0) {
        p.certificates << QStringLiteral("Apple Development: Dev %1").arg(i);
        if (i % 2) p.certificates << QStringLiteral("Apple Distribution: Dev %1").arg(i);
    }
    if (i % 2) p.devices = QStringList{QStringLiteral("dev-a"), QStringLiteral("dev-b")};
    p.keychain = QStringList{p.team + QStringLiteral(".*"), QStringLiteral("SHARED.group")};
    if (i % 3 == 0) p.extra << QStringLiteral("aps-environment=development");
    return p;
}

inline QList<Profile> generatedList(int n)
{
    QList<Profile> r;
    for (int i = 0; i < n; ++i) r << generated(i);
    return r;
}

// The agent's flat list: five texts, counted devices and certificates, the
// App ID, counted keychain groups and extra values, per profile.
inline QJsonArray flat(const QList<Profile>& profiles)
{
    QJsonArray a;
    auto counted = [&a](const QStringList& l) {
        a.append(QString::number(l.size()));
        for (const QString& s : l) a.append(s);
    };
    for (const Profile& p : profiles) {
        for (const QString& s : {p.name,
                                 QStringLiteral("/Users/dev/Library/MobileDevice/Provisioning Profiles/") + p.uuid
                                     + QStringLiteral(".mobileprovision"),
                                 p.team, QStringLiteral("Team of ") + p.team, p.uuid})
            a.append(s);
        counted(p.devices);
        counted(p.certificates);
        a.append(p.appId);
        counted(p.keychain);
        counted(p.extra);
    }
    return a;
}

inline TProvisionProfileInfo info(const Profile& p)
{
    return {p.name,         QStringLiteral("/p/") + p.uuid,
            p.team,         QStringLiteral("Team of ") + p.team,
            p.uuid,         p.devices,
            p.certificates, p.appId,
            p.keychain,     p.extra};
}

inline TProvisionProfileInfoArray infos(const QList<Profile>& l)
{
    TProvisionProfileInfoArray r;
    for (const Profile& p : l) r << info(p);
    return r;
}

// The same list for every build type.
inline QJsonObject agentConfig(const QJsonValue& list, int delayMs = 0)
{
    QJsonObject c{{"provisionProfiles", QJsonObject{{"debug", list}, {"adhoc", list}, {"appstore", list}}},
                  {"acceptPlatforms", QJsonArray::fromStringList(kx::standardPlatformNames() + QStringList{"osx64"})}};
    if (delayMs > 0)
        c.insert(QStringLiteral("failures"),
                 QJsonObject{{"GetProvisionProfiles", QJsonObject{{"kind", "delay"}, {"ms", delayMs}}}});
    return c;
}

// The remote profile service as the host's extension, started and ended
// with the test.
class ProfileService {
public:
    ProfileService()
    {
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        RemoteProfileManager::initialization();
        mgr_ =
            IPtr<RemoteProfileManager::TRemoteProfileManager>(new RemoteProfileManager::TRemoteProfileManager(nullptr));
        handle_ =
            kx::addExtension(IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(mgr_.get())));
    }
    ~ProfileService()
    {
        handle_.reset();
        mgr_ = nullptr;
        RemoteProfileManager::finalization();
    }
    // A profile of the iOS devices (kept under the macOS parent).
    OTAProfile add(const QString& name, int port, bool isDefault = false)
    {
        return mgr_->AddProfile(name, QStringLiteral("iOSDevice64"), QStringLiteral("127.0.0.1"), port,
                                TOTARemoteProfileCredential{QString(), true, false}, QStringLiteral("/tmp/") + name, {},
                                isDefault);
    }
    RemoteProfileManager::TRemoteProfileManager* mgr() const { return mgr_.get(); }

private:
    IPtr<RemoteProfileManager::TRemoteProfileManager> mgr_;
    kx::ExtensionHandle handle_;
};

// A project of one device platform whose version information names the
// bundle "com.example.$(MSBuildProjectName)" ("com.example.shop").
inline IPtr<TConfigurableProject> deviceProject(const QString& platform, const QString& buildType,
                                                const QString& profileName = QString())
{
    IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("shop"), true));
    p->SetPlatforms({platform});
    p->SetCurrent(platform, QStringLiteral("Debug"));
    if (!profileName.isEmpty()) p->SetProfile(platform, profileName);
    TBuildConfiguration* c = p->Configuration(QStringLiteral("Debug"))->PlatformConfiguration(platform);
    c->SetValue(QStringLiteral("VerInfo_Keys"),
                QStringLiteral("CFBundleName=$(MSBuildProjectName);CFBundleIdentifier=com.example.$(MSBuildProjectName)"
                               ";CFBundleVersion=1.0.0"));
    c->SetValue(QStringLiteral("BT_BuildType"), buildType);
    p->BaseConfiguration()->PlatformConfiguration(platform)->SetValue(QStringLiteral("Device"),
                                                                      QStringLiteral("%iosdevice%dev-a"));
    return p;
}

inline TBuildConfiguration* activeConfig(const IPtr<TConfigurableProject>& p)
{
    return p->Configuration(p->GetCurrentConfiguration())->PlatformConfiguration(p->GetCurrentPlatform());
}

} // namespace iostest
