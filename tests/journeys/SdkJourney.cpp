// Journey 4: a Linux 64 SDK added through Tools > Options > Deployment >
// SDK Manager for a connection profile made through the profile wizard, its
// files mirrored from the stand-in agent into the local file cache, and the
// project's Linux 64 platform set to it through the project manager's
// platform properties.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostcore/Folders.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformSDKAPI.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace journeys {
namespace {

const QString kSdkName = QStringLiteral("debian12.sdk");
const QString kSdkDisplayName = QStringLiteral("Debian 12");

// The files below a folder, relative to it, with their contents.
QMap<QString, QByteArray> filesOf(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        files.insert(QDir(root).relativeFilePath(f.fileName()),
                     f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

void writeFile(const QString& name, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
    f.write(data);
}

// The SDK entries of the SDK Manager page's list, by display name.
QStringList listedSDKs()
{
    QStringList names;
    if (QWidget* page = windowTitled(QStringLiteral("SDK Manager")))
        for (QTreeWidget* tree : page->findChildren<QTreeWidget*>())
            if (tree->headerItem()->text(0) == QLatin1String("Profiles"))
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->parent()) names << (*it)->text(0);
    return names;
}

TEST(Journey, LinuxSDKFromTheAgentForTheProjectsPlatform)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());

    // The agent's host: a small Linux system tree, of which the SDK's paths
    // name the headers and the C run-time's library folder, not the
    // documentation.
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    const QString root = QDir(system.path()).canonicalPath();
    const QMap<QString, QByteArray> named{
        {"usr/include/stdio.h", "/* stdio */\n"},    {"usr/include/sys/types.h", "/* types */\n"},
        {"usr/lib/x86_64-linux-gnu/crt1.o", "crt1"}, {"usr/lib/x86_64-linux-gnu/crti.o", "crti"},
        {"usr/lib/x86_64-linux-gnu/crtn.o", "crtn"}, {"usr/lib/x86_64-linux-gnu/libc.so", "libc"}};
    for (auto it = named.cbegin(); it != named.cend(); ++it) writeFile(root + QLatin1Char('/') + it.key(), it.value());
    writeFile(root + QStringLiteral("/usr/share/doc/readme.txt"), "not an SDK file");
    // Its SDK as the agent lists it: name, display name, the Linux kind,
    // path, version, product version, build; then the tool versions.
    QJsonObject config;
    config.insert(QStringLiteral("xcodeSDKs"),
                  QJsonArray{kSdkName, kSdkDisplayName, QStringLiteral("3"), QStringLiteral("/"), QStringLiteral("12"),
                             QStringLiteral("12"), QStringLiteral("12.0"), QString(), QString()});
    StandInAgentProcess agent(config);
    ASSERT_GT(agent.port(), 0);
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());

    // The default paths of that SDK name, as a person saved them from an
    // earlier SDK (the page's "Save paths as the default").
    const QString sdkRoot = QStringLiteral("$(SDKROOT)") + root;
    writeFile(
        fnAppDataDir() + QStringLiteral("/debian12.defaultsdkpaths"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
            "  <PropertyGroup>\n"
            "    <Profile_platform>Linux64</Profile_platform>\n"
            "    <Profile_startupobj>crt1.o;crti.o</Profile_startupobj>\n"
            "    <Profile_endcodeobj>crtn.o</Profile_endcodeobj>\n"
            "  </PropertyGroup>\n"
            "  <ItemGroup>\n"
            "    <ProfileInclude "
            "Include=\"%1/usr/include\"><FileMask>*</FileMask><SubDirs>True</SubDirs></ProfileInclude>\n"
            "    <ProfileLibrary "
            "Include=\"%1/usr/lib/x86_64-linux-gnu\"><FileMask>*</FileMask><SubDirs>False</SubDirs></ProfileLibrary>\n"
            "  </ItemGroup>\n"
            "</Project>\n")
            .arg(sdkRoot)
            .toUtf8());

    // A Pascal console project for Linux 64 and a profile for the agent.
    const IPtr<IOTAProject> project = newPascalConsoleProjectFor(host, QStringLiteral("Linux64"));
    ASSERT_TRUE(project);
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    const OTAProfile profile =
        addConnectionProfile(host, QStringLiteral("buildhost"), QStringLiteral("Linux 64-bit"), agent.port());
    ASSERT_TRUE(profile);

    // A person closes the transfer window once it has done (what it last
    // said is kept).
    int closes = 0;
    QStringList transferTexts;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&closes, &transferTexts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Close") && b->isVisible() && b->isEnabled()) {
                        ++closes;
                        for (QLabel* l : w->findChildren<QLabel*>()) transferTexts << l->text();
                        b->click();
                        return;
                    }
    });
    closer.start();

    // Tools > Options > Deployment > SDK Manager > Add...: the project's
    // platform and its profile come chosen, the agent's SDK is offered.
    QString offered;
    kx::DialogAnswer addDialog;
    addDialog.onForm = [&](QWidget* form) {
        auto* platform = form->findChild<TPlatformsComboBox*>(QStringLiteral("cbPlatforms"));
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->SelectedPlatform(), QStringLiteral("Linux64"));
        auto* remote = form->findChild<QComboBox*>(QStringLiteral("cbRemote"));
        ASSERT_TRUE(remote);
        EXPECT_TRUE(remote->currentText().startsWith(QStringLiteral("buildhost,")))
            << qPrintable(remote->currentText());
        auto* versions = form->findChild<QComboBox*>(QStringLiteral("SDKVersionsComboBox"));
        ASSERT_TRUE(versions);
        offered = versions->currentText();
    };
    addDialog.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(addDialog);
    bool added = false;
    QStringList listedBeforeOK;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        if (!state.ShowPage(QStringLiteral("Deployment.SDK Manager"))) return mrCancel;
        added = trigger(windowTitled(QStringLiteral("SDK Manager")), QStringLiteral("&Add..."));
        listedBeforeOK = listedSDKs();
        return mrOk;
    });
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    // The transfer window stays open once done until the person closes it,
    // which happens in the event loop: it runs until then (or a long while).
    for (QDeadlineTimer patience(30000); closes == 0 && !patience.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(added) << "the page offers Add...";
    EXPECT_EQ(offered, kSdkDisplayName);
    EXPECT_EQ(listedBeforeOK, QStringList{kSdkDisplayName});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(transferTexts.contains(QStringLiteral("Operation completed")))
        << qPrintable(transferTexts.join(QLatin1Char('\n')));
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kx::DialogKind::Message) ADD_FAILURE() << "message: " << qPrintable(d.text);

    // The SDK is the service's, Linux 64's active one, and the page lists it
    // when opened again.
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    ASSERT_TRUE(sdks);
    const OTASDK sdk = sdks->GetPlatformSDK(kSdkName);
    ASSERT_TRUE(sdk) << "the SDK did not reach the SDK service";
    EXPECT_EQ(sdk->GetPlatformName(), QStringLiteral("Linux64"));
    EXPECT_TRUE(Supports<IOTAPlatformSDKLinux>(sdk));
    const OTASDK active = sdks->GetDefaultForPlatform(QStringLiteral("Linux64"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->GetName(), kSdkName);
    QStringList listedAgain;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        if (!state.ShowPage(QStringLiteral("Deployment.SDK Manager"))) return mrCancel;
        listedAgain = listedSDKs();
        return mrCancel;
    });
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner({});
    EXPECT_EQ(listedAgain, QStringList{kSdkDisplayName});

    // The local file cache mirrors what the paths name on the agent's host,
    // file for file, below the remote path.
    const QString cache = kx::fromWindowsPath(ExpandRootMacro(sdk->GetSystemRoot()));
    EXPECT_EQ(QFileInfo(cache).fileName(), kSdkName);
    EXPECT_EQ(filesOf(cache + root), named);
    EXPECT_EQ(filesOf(cache).size(), named.size()) << "nothing else in the cache";

    // The project manager's Properties... of the project's Linux 64 node:
    // the new SDK chosen, and the project's platform uses it.
    kx::DialogAnswer properties;
    properties.onForm = [&](QWidget* form) {
        auto* versions = form->findChild<QComboBox*>(QStringLiteral("cbversion"));
        ASSERT_TRUE(versions);
        EXPECT_TRUE(versions->isEnabled());
        ASSERT_TRUE(choose(versions, kSdkDisplayName));
        auto* remote = form->findChild<QComboBox*>(QStringLiteral("cbRemote"));
        ASSERT_TRUE(remote);
        for (int i = 0; i < remote->count(); ++i)
            if (remote->itemText(i).startsWith(QStringLiteral("buildhost,"))) {
                ASSERT_TRUE(choose(remote, remote->itemText(i)));
            }
    };
    properties.press = {QStringLiteral("OKButton")};
    kx::DialogScript::push(properties);
    EXPECT_TRUE(kx::projectPlatformProperties(project, QStringLiteral("Linux64")));
    EXPECT_EQ(platforms->GetSDK(QStringLiteral("Linux64")), kSdkName);
    EXPECT_EQ(platforms->GetProfile(QStringLiteral("Linux64")), QStringLiteral("buildhost"));
    closer.stop();
}

} // namespace
} // namespace journeys
