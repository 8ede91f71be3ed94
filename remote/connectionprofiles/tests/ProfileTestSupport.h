// Shared set-up of the connection-profile tests: the unit started and
// stopped around each test, the host knowing the standard platforms, and
// small builders of profiles.
#pragma once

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

using namespace RemoteProfileManager;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        // Each test starts from an empty store and no files, also when the
        // tests run one after the other in one process.
        AppIniFile()->EraseSection(QStringLiteral("RemoteProfiles"));
        QDir data(fnAppDataDir());
        for (const QString& f : data.entryList({"*.profile", "*.defaultprofilepaths", "EnvOptions.proj"}, QDir::Files))
            data.remove(f);
        RemoteProfileManager::initialization();
    }
    void TearDown() override
    {
        RemoteProfileManager::finalization();
        TRemoteProfileManager::FDisableNotifications = false;
        kx::closeAllProjects();
        kx::resetIDEServices();
        kx::DialogScript::clear();
    }

    static TOTARemoteProfileCredential password(const QString& text, bool encrypted = false)
    {
        return {text, true, encrypted};
    }
    static TOTARemoteProfilePathItem item(const QString& path, const QString& mask, std::uint8_t kind)
    {
        TOTARemoteProfilePathItem i;
        i.Path = path;
        i.Mask = mask;
        i.PathType = kind;
        return i;
    }
    // A profile added to `mgr` with a few values.
    static OTAProfile add(TRemoteProfileManager& mgr, const QString& name, const QString& platform,
                          bool isDefault = false, const QString& host = QStringLiteral("build.example"),
                          int port = 64211)
    {
        return mgr.AddProfile(name, platform, host, port, password(QStringLiteral("pw")),
                              QStringLiteral("/home/u/Profiles/") + name, {}, isDefault);
    }
    static QStringList names(TRemoteProfileManager& mgr, const QString& platform)
    {
        QStringList r;
        for (int i = 0; i < mgr.GetProfileCount(platform); ++i) r << mgr.GetProfile(platform, i)->GetName();
        return r;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // xmllint's verdict on a file (skipped when xmllint is missing).
    static void expectWellFormed(const QString& path)
    {
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(p.readAllStandardError()));
    }
};
