// Shared set-up of the SDK manager's tests: the units of the profile
// service and of the SDK service started and stopped around each test, the
// host knowing the standard platforms, an empty store, and small builders.
#pragma once

#include "toolkitregistry/AndroidSDKWizard.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace PlatformSDKManager;

// A handler of a class-wide event for the time of one test.
class EventHook {
public:
    // Add returns a cookie, and the destructor passes it back to Remove so that just this handler
    // goes. The event is kept by reference and must therefore outlive the hook.
    EventHook(TMulticastEvent<const OTASDK&>& event, std::function<void(const OTASDK&)> handler)
        : event_(event), cookie_(event.Add(std::move(handler)))
    {}
    ~EventHook() { event_.Remove(cookie_); }
    // A copy would hold the same cookie and remove the handler a second time, so copying is ruled
    // out.
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;

private:
    TMulticastEvent<const OTASDK&>& event_;
    int cookie_;
};

class SDKTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        // The stored section and the files below go before initialization runs, so SDKs left by an
        // earlier test cannot reach the service that starts for this one.
        AppIniFile()->EraseSection(QStringLiteral("PlatformSDKs"));
        QDir data(fnAppDataDir());
        for (const QString& f : data.entryList({"*.sdk", "*.defaultsdkpaths", "EnvOptions.proj"}, QDir::Files))
            data.remove(f);
        PlatformSDKManager::initialization();
    }
    void TearDown() override
    {
        // The service stops first, while the host services it may still use are in place; those
        // are reset afterwards.
        PlatformSDKManager::finalization();
        // This flag is static and outlives the manager, so a test that sets it would otherwise
        // pass it on to the next one.
        TPlatformSDKManager::FDisableNotifications = false;
        kx::closeAllProjects();
        kx::resetIDEServices();
        kx::DialogScript::clear();
    }

public:
    static TOTARemoteProfilePathItem item(const QString& path, const QString& mask, std::uint8_t kind)
    {
        TOTARemoteProfilePathItem i;
        i.Path = path;
        i.Mask = mask;
        i.PathType = kind;
        return i;
    }
    // A described SDK (no callback) of the platform's kind.
    static OTASDK described(const QString& name, const QString& group, const QString& kindPlatform = QString())
    {
        // The group may be a list parted by semicolons, and its first entry picks the class:
        // "Win32;Win64" gives "Win32", which ends in the last branch as a TPlatformSDKWin10. A
        // kindPlatform that is given overrides this, while the SDK still gets the whole group as
        // its platform name.
        const QString p = kindPlatform.isEmpty() ? group.section(QLatin1Char(';'), 0, 0) : kindPlatform;
        TPlatformSDK* sdk = nullptr;
        if (p.startsWith("OSX") || p.startsWith("iOS")) sdk = new TPlatformSDKOSX;
        else if (p == "Linux64") sdk = new TPlatformSDKLinux;
        else if (p == "Android") sdk = new TPlatformSDKAndroid;
        else sdk = new TPlatformSDKWin10;
        const OTASDK r = sdk->CommonView();
        r->SetName(name);
        r->SetPlatformName(group);
        return r;
    }
    static QStringList names(TPlatformSDKManager& mgr, const QString& platform)
    {
        QStringList r;
        // The manager's own order is kept, so a comparison with a list checks the order too.
        for (int i = 0; i < mgr.GetPlatformSDKCount(platform); ++i) r << mgr.GetPlatformSDK(platform, i)->GetName();
        return r;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a test that cares about the difference
        // has to check that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // xmllint's verdict on a file (skipped when xmllint is missing).
    static void expectWellFormed(const QString& path)
    {
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        // The skip returns from this helper only, so the statements after the call still run.
        if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(p.readAllStandardError()));
    }
};
