// The SDK Manager page against the stand-in agent over TCP: the whole Add
// (the "Add a New SDK" dialog, default paths, first pull, list entry),
// Update Local File Cache, and the import of an exported SDK file over an
// existing SDK, whose cache is rebuilt through a temporary folder; and the
// imports that must fail: a cache folder outside the SDKs' root, a
// temporary folder that cannot be deleted, a rename that fails.
#include "SDKAddTestSupport.h"

#include "../SDKManagerOptionsPage.h"
#include "../SelectProfilePlatformDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/PlatformsComboBox.h"

#include <QComboBox>
#include <QJsonArray>
#include <QTreeWidget>

using SDKManagerOptionsPage::TSDKManagerOptions;
using SelectProfilePlatformDlg::TSelectProfilePlatformDialog;

namespace {

const QString kPageRemoteSDKName = QStringLiteral("iPhoneOS17.2.sdk");

class SDKManagerPageRemoteTest : public SDKAddTest {
protected:
    void SetUp() override
    {
        SDKAddTest::SetUp();
        makeRemoteSDK();
        writeDefaultPaths("iPhoneOS17.1.defaultsdkpaths");
        QJsonObject config;
        config.insert("xcodeSDKs", QJsonArray::fromStringList({kPageRemoteSDKName, "iOS 17.2", "1",
                                                               path("agent/Xcode/iPhoneOS17.2.sdk"), "17.2", "17.2",
                                                               "21C52", "15.1", "15C65"}));
        agent = startAgent(config);
        addProfile("mac", "iOSDevice64", agent->port());
        SelectProfilePlatformDlg::initialization();
    }
    void TearDown() override
    {
        SelectProfilePlatformDlg::finalization();
        if (!immutable.isEmpty()) QProcess::execute("chattr", {"-i", immutable});
        agent.reset();
        SDKAddTest::TearDown();
    }
    QString cache() const { return sdksDir() + "/" + kPageRemoteSDKName; }
    QString temporal() const { return sdksDir() + "/" + kPageRemoteSDKName + "_temp"; }

    // An iOS SDK in the service as the Add leaves it, with its root.
    void serviceSDK(const QString& root)
    {
        const OTASDK sdk = iosSDK();
        sdk->SetSystemRoot(root);
        Supports<IOTAPlatformSDKOSX>(sdk)->SetPaths(PlatformSDKMgr()->GetDefaultPaths(sdk));
        ASSERT_FALSE(Supports<IOTAPlatformSDKOSX>(sdk)->GetPaths().isEmpty());
        PlatformSDKMgr()->AddPlatformSDK(sdk);
    }
    // An SDK file of that SDK naming another root.
    QString sdkFileWithRoot(const QString& root)
    {
        const OTASDK sdk = iosSDK();
        sdk->SetSystemRoot(root);
        Supports<IOTAPlatformSDKOSX>(sdk)->SetPaths(PlatformSDKMgr()->GetDefaultPaths(sdk));
        const QString file = path("import.sdk");
        TPlatformSDKManager(nullptr).SavePlatformSDKFile(file, sdk, "iOSDevice64");
        return file;
    }
    static QStringList messages()
    {
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Message) r << d.text;
        return r;
    }
    // Imports the file (answering the overwrite question with Yes).
    static void import(TSDKManagerOptions& page, const QString& file)
    {
        kx::DialogScript::clearAsked();
        kx::DialogScript::pushText(file);
        kx::DialogScript::push(mrYes);
        page.ImportPlatformSDKActionExecute();
    }

    std::unique_ptr<StandInAgentProcess> agent;
    QString immutable;
};

TEST_F(SDKManagerPageRemoteTest, AddUpdateAndImportOverTheExistingSDK)
{
    closeProgressWhenWaiting();
    TSDKManagerOptions page;
    page.PageShown();
    EXPECT_TRUE(page.Items().isEmpty());

    // Add: the dialog on the iOS device platform, with the platform's
    // profile and the host's SDK chosen.
    QString version;
    kx::DialogAnswer a;
    a.onForm = [&](QWidget* form) {
        auto* d = static_cast<TSelectProfilePlatformDialog*>(form);
        d->cbPlatforms->SelectPlatform("iOSDevice64");
        version = d->SDKVersionsComboBox->currentText();
    };
    a.press = {"OKButton"};
    kx::DialogScript::push(a);
    page.AddActionExecute();
    EXPECT_EQ(version, "iOS 17.2");
    ASSERT_EQ(page.Items().size(), 1) << qPrintable(messages().join("\n"));
    EXPECT_EQ(page.GroupPlatform(page.SelectedItem()), "iOSDevice64");
    EXPECT_EQ(page.SelectedItem()->text(0), "iOS 17.2");
    EXPECT_TRUE(page.IsBold(page.SelectedItem()));
    EXPECT_TRUE(QFile::exists(cache() + "/usr/include/stdio.h"));
    // The frame shows the SDK's root and its default paths.
    auto* frame = page.SDKOptionsDirsFrame();
    EXPECT_EQ(frame->LocalRootCombo->currentText(), "$(KPXPLATFORMSDKSDIR)\\" + kPageRemoteSDKName);
    EXPECT_EQ(frame->Rows().size(), 2);
    EXPECT_TRUE(frame->PullRemoteFilesAction->isEnabled());
    // Nothing reached the service before OK.
    EXPECT_EQ(PlatformSDKMgr()->GetPlatformSDKCount("iOSDevice64"), 0);

    // Update Local File Cache fills an emptied cache again.
    ASSERT_TRUE(QDir(cache()).removeRecursively());
    frame->PullRemoteFilesAction->trigger();
    EXPECT_TRUE(QFile::exists(cache() + "/usr/include/sys/types.h"));

    // Export, leave a stale file in the cache and import the file: the
    // cache is pulled into the temporary folder, which then replaces it.
    kx::DialogScript::pushText(path("ios.sdk"));
    page.ExportPlatformSDKActionExecute();
    ASSERT_TRUE(QFile::exists(path("ios.sdk")));
    writeFile(cache() + "/stale.txt", "old");
    import(page, path("ios.sdk"));
    EXPECT_FALSE(QFile::exists(cache() + "/stale.txt"));
    EXPECT_TRUE(QFile::exists(cache() + "/usr/include/stdio.h"));
    EXPECT_FALSE(QFileInfo::exists(temporal()));
    EXPECT_EQ(page.Items().size(), 1);
    EXPECT_EQ(
        kx::fromWindowsPath(ExpandRootMacro(page.WorkingCopy()->GetPlatformSDK(kPageRemoteSDKName)->GetSystemRoot())),
        cache());
    EXPECT_EQ(messages().size(), 1) << qPrintable(messages().join("\n")); // the overwrite question

    // OK copies the new SDK into the service.
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    page.PropertySheetBroadcast(cmPropertySheetClose, 1);
    EXPECT_EQ(names(*PlatformSDKMgr(), "iOSDevice64"), QStringList({kPageRemoteSDKName}));
}

TEST_F(SDKManagerPageRemoteTest, ImportsThatFailLeaveEverythingAsItWas)
{
    closeProgressWhenWaiting();
    serviceSDK("$(KPXPLATFORMSDKSDIR)\\" + kPageRemoteSDKName);
    writeFile(cache() + "/keep.txt", "kept");
    TSDKManagerOptions page;
    page.PageShown();
    ASSERT_EQ(page.Items().size(), 1);

    // A file naming a cache folder outside the SDKs' root: that folder is
    // not deleted.
    writeFile(path("outside/mine.txt"), "mine");
    import(page, sdkFileWithRoot(path("outside")));
    EXPECT_TRUE(QFile::exists(path("outside/mine.txt")));
    EXPECT_FALSE(QFileInfo::exists(temporal()));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(),
              QString("Unable to import the SDK: The %1 folder cannot be deleted. Please, check that "
                      "you have write permissions on that folder and try again.")
                  .arg(path("outside")));
    EXPECT_EQ(page.Items().size(), 1);
    EXPECT_TRUE(page.WorkingCopy()->GetPlatformSDK(kPageRemoteSDKName));

    // A cache folder whose parent is a file: the rename fails with the
    // system's text.
    writeFile(sdksDir() + "/blocker", "a file");
    import(page, sdkFileWithRoot("$(KPXPLATFORMSDKSDIR)\\blocker\\sdk"));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_FALSE(QFileInfo::exists(temporal()));
    EXPECT_TRUE(QFile::exists(cache() + "/keep.txt"));

    // A temporary folder that cannot be deleted.
    writeFile(temporal() + "/locked.txt", "locked");
    if (QProcess::execute("chattr", {"+i", temporal()}) != 0) GTEST_SKIP() << "chattr +i is not available here";
    immutable = temporal();
    import(page, sdkFileWithRoot("$(KPXPLATFORMSDKSDIR)\\" + kPageRemoteSDKName));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), QString("Unable to import the SDK: The %1 temporal folder cannot be deleted. Please, "
                                         "check that you have write permissions on that folder and try again.")
                                     .arg(temporal()));
    EXPECT_TRUE(QFile::exists(cache() + "/keep.txt"));
}

} // namespace
