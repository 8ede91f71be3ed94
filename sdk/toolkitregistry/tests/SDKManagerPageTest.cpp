// The SDK Manager page over a working copy of the SDK service, driven
// offscreen through the dialog service: filling once with groups, bold
// defaults and the preselected SDK, delete and set as default, export,
// the import of bad files, OK with the Android check and "save anyway",
// Cancel, and the page's registration with the options dialog.
#include "SDKAddTestSupport.h"

#include "../SDKManagerOptionsPage.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/IDERegistry.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QTreeWidget>

using SDKManagerOptionsPage::TSDKManagerOptions;

namespace {

class SDKManagerPageTest : public SDKAddTest {
protected:
    // An SDK added to the process-wide service.
    static OTASDK addSDK(const QString& name, const QString& platform, const QString& display)
    {
        const OTASDK sdk = described(name, platform);
        sdk->SetDisplayName(display);
        return PlatformSDKMgr()->AddPlatformSDK(sdk);
    }
    // "<group platform>:<caption>[*]" per item, * for bold.
    static QStringList listing(TSDKManagerOptions& page)
    {
        QStringList r;
        for (QTreeWidgetItem* item : page.Items())
            r << page.GroupPlatform(item) + ":" + item->text(0) + (page.IsBold(item) ? "*" : "");
        return r;
    }
    static QTreeWidgetItem* itemAt(TSDKManagerOptions& page, const QString& platform, const QString& caption)
    {
        for (QTreeWidgetItem* item : page.Items())
            if (page.GroupPlatform(item) == platform && item->text(0) == caption) return item;
        return nullptr;
    }
    static void select(TSDKManagerOptions& page, QTreeWidgetItem* item)
    {
        page.SelectItem(int(page.Items().indexOf(item)));
    }
    void standardSDKs()
    {
        addSDK("old32", "OSX32", "macOS 10.15");
        addSDK("mac14", "OSX64;OSX32", "macOS 14");
        addSDK("droid", "Android", "Android SDK 26");
    }
};

TEST_F(SDKManagerPageTest, FillsOnceWithGroupsDefaultsAndThePreselectedSDK)
{
    standardSDKs();
    TPlatformSDKManager::FSelectedPlatformSDK = "droid";
    TSDKManagerOptions page;
    page.PageShown();
    page.PageShown();
    TPlatformSDKManager::FSelectedPlatformSDK.clear();
    // The group SDK stands under both platforms, bold only where it is the
    // default.
    EXPECT_EQ(listing(page),
              QStringList({"OSX32:macOS 10.15*", "OSX32:macOS 14", "OSX64:macOS 14*", "Android:Android SDK 26*"}));
    EXPECT_TRUE(TPlatformSDKManager::FDisableNotifications);
    EXPECT_FALSE(page.WorkingCopy()->GetAutoCloseProgressDialog());
    ASSERT_TRUE(page.SelectedItem());
    EXPECT_EQ(page.SDKOf(page.SelectedItem())->GetName(), "droid");
    bool dirs = false, android = false, windows = false;
    page.HasFrames(dirs, android, windows);
    EXPECT_TRUE(android);
    EXPECT_FALSE(dirs);
    EXPECT_FALSE(windows);
    EXPECT_FALSE(page.SetAsDefaultAction->isEnabled());

    // Without a preselection the first item is shown, in the path frame.
    TSDKManagerOptions second;
    second.PageShown();
    EXPECT_EQ(second.SDKOf(second.SelectedItem())->GetName(), "old32");
    second.HasFrames(dirs, android, windows);
    EXPECT_TRUE(dirs);
    EXPECT_FALSE(android);

    // A selection change commits the shown SDK's edits into the copy.
    second.SDKOptionsDirsFrame()->LocalRootCombo->setEditText("/cache/old32");
    select(second, itemAt(second, "Android", "Android SDK 26"));
    EXPECT_EQ(second.WorkingCopy()->GetPlatformSDK("old32")->GetSystemRoot(), "/cache/old32");
    EXPECT_EQ(PlatformSDKMgr()->GetPlatformSDK("old32")->GetSystemRoot(), QString());

    // The working copy holds its own objects: the service's stay apart.
    EXPECT_FALSE(SameSDK(page.SDKOf(page.SelectedItem()).get(), PlatformSDKMgr()->GetPlatformSDK("droid").get()));
    EXPECT_EQ(page.GroupFromPlatform("osx64"), 3);
    EXPECT_EQ(page.GroupFromPlatform("Win16"), -1);
    EXPECT_TRUE(page.ItemExists(3, "MACOS 14"));
}

TEST_F(SDKManagerPageTest, EditsStayInTheCopyUntilOK)
{
    standardSDKs();
    {
        // Cancel after edits leaves the service as it was.
        TSDKManagerOptions page;
        page.PageShown();
        select(page, itemAt(page, "OSX32", "macOS 14"));
        EXPECT_TRUE(page.SetAsDefaultAction->isEnabled());
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(page.ProfileList, &space);
        EXPECT_EQ(listing(page).mid(0, 3), QStringList({"OSX32:macOS 10.15", "OSX32:macOS 14*", "OSX64:macOS 14*"}));
        page.PropertySheetBroadcast(cmPropertySheetClose, 0);
        EXPECT_FALSE(TPlatformSDKManager::FDisableNotifications);
        EXPECT_EQ(names(*PlatformSDKMgr(), "OSX32"), QStringList({"old32", "mac14"}));
    }

    TSDKManagerOptions page;
    page.PageShown();
    // Delete under one platform: No keeps it, Yes takes it from that
    // platform only and selects the item before it.
    select(page, itemAt(page, "OSX32", "macOS 14"));
    kx::DialogScript::push(mrNo);
    page.DeleteSelected();
    EXPECT_EQ(page.Items().size(), 4);
    kx::DialogScript::push(mrYes);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(page.ProfileList, &del);
    EXPECT_EQ(kx::DialogScript::asked().last().text, "Are you sure you want to delete the SDK named 'macOS 14'?");
    EXPECT_EQ(listing(page), QStringList({"OSX32:macOS 10.15*", "OSX64:macOS 14*", "Android:Android SDK 26*"}));
    EXPECT_EQ(page.SDKOf(page.SelectedItem())->GetName(), "old32");
    EXPECT_EQ(page.WorkingCopy()->GetPlatformSDK("mac14")->GetPlatformName(), "OSX64");

    // OK: the Android SDK is incomplete; refusing keeps the dialog open
    // (shown on the Android SDK), saving anyway copies the edits back.
    kx::DialogScript::push(mrCancel);
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    EXPECT_EQ(page.SDKOf(page.SelectedItem())->GetName(), "droid");
    kx::DialogScript::push(mrOk);
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    page.PropertySheetBroadcast(cmPropertySheetClose, 1);
    EXPECT_EQ(names(*PlatformSDKMgr(), "OSX32"), QStringList({"old32"}));
    EXPECT_EQ(names(*PlatformSDKMgr(), "OSX64"), QStringList({"mac14"}));
    TPlatformSDKManager reread(AppIniFile());
    EXPECT_EQ(names(reread, "OSX32"), QStringList({"old32"}));
    EXPECT_TRUE(readFile(fnAppDataDir() + "/EnvOptions.proj").contains("mac14"));

    // Deleting the only item of a page leaves the properties disabled.
    PlatformSDKMgr()->GetPlatformSDKs().clear();
    addSDK("only", "Linux64", "Linux");
    TSDKManagerOptions single;
    single.PageShown();
    EXPECT_TRUE(single.PropertiesGroup->isEnabled());
    kx::DialogScript::push(mrYes);
    single.DeleteSelected();
    EXPECT_TRUE(single.Items().isEmpty());
    EXPECT_FALSE(single.SelectedItem());
    EXPECT_FALSE(single.PropertiesGroup->isEnabled());
    EXPECT_FALSE(single.DeleteAction->isEnabled());
}

TEST_F(SDKManagerPageTest, ExportAndImportOfBadFiles)
{
    standardSDKs();
    TSDKManagerOptions page;
    page.PageShown();
    select(page, itemAt(page, "OSX32", "macOS 14"));

    // Export to B.txt writes B.sdk with the group platform; the dialog
    // first offers the SDK's name.
    kx::DialogScript::pushText(path("B.txt"));
    page.ExportPlatformSDKActionExecute();
    EXPECT_EQ(kx::DialogScript::asked().last().value, "mac14");
    EXPECT_EQ(page.SaveDialog->Title, "Export 'macOS 14' SDK");
    ASSERT_TRUE(QFile::exists(path("B.sdk")));
    EXPECT_FALSE(QFile::exists(path("B.txt")));
    expectWellFormed(path("B.sdk"));
    TPlatformSDKManager reader(nullptr);
    QString none;
    const OTASDK back = reader.LoadPlatformSDK(path("B.sdk"), none);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPlatformName(), "OSX32");
    // An existing file is replaced only on Yes.
    const QByteArray before = readFile(path("B.sdk"));
    kx::DialogScript::pushText(path("B.sdk"));
    kx::DialogScript::push(mrNo);
    select(page, itemAt(page, "OSX64", "macOS 14"));
    page.ExportPlatformSDKActionExecute();
    EXPECT_EQ(readFile(path("B.sdk")), before);
    EXPECT_EQ(kx::DialogScript::asked().last().type, mtConfirmation);

    // "x.PROFILE" is read as an SDK file (the extension test is exact):
    // an Android SDK file of a platform the host does not list is refused
    // with the invalid-platform message, nothing is listed.
    const OTASDK android = described("droid2", "Android");
    android->SetDisplayName("Android SDK 27");
    reader.SavePlatformSDKFile(path("x.PROFILE"), android, "Android");
    kx::setKnownPlatforms(
        {"Win32", "Win64", "OSX32", "OSX64", "iOSSimulator", "iOSDevice32", "iOSDevice64", "Linux64"});
    TSDKManagerOptions narrow;
    narrow.PageShown();
    const int count = int(narrow.Items().size());
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(path("x.PROFILE"));
    narrow.ImportPlatformSDKActionExecute();
    EXPECT_EQ(narrow.Items().size(), count);
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().text, "The imported SDK has an invalid platform");
    EXPECT_TRUE(narrow.WorkingCopy()->GetPlatformSDK("droid2"));

    // A malformed file: nothing happens.
    writeFile(path("bad.sdk"), "<?xml version=\"1.0\"?><Profile><Unclosed>");
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(path("bad.sdk"));
    narrow.ImportPlatformSDKActionExecute();
    EXPECT_EQ(narrow.Items().size(), count);
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        EXPECT_NE(r.kind, kx::DialogKind::Message) << qPrintable(r.text);
}

TEST_F(SDKManagerPageTest, RegisteredWithTheOptionsDialog)
{
    standardSDKs();
    SDKManagerOptionsPage::initialization();
    SDKManagerAddInOptions::initialization();
    ASSERT_TRUE(SDKManagerAddInOptions::SDKManagerAddInEnvironmentOptions);
    EXPECT_TRUE(TEnvironmentOptions::PropertySheets().contains("TSDKManagerOptions"));
    QStringList sheets{"TSDKManagerOptions"};
    SDKManagerAddInOptions::SDKManagerAddInEnvironmentOptions->CustomizeDialog(sheets);
    EXPECT_EQ(sheets, QStringList({"TSDKManagerOptions"}));

    // EditPlatformSDK opens the dialog at the page with that SDK shown; OK
    // copies a change back.
    QString shown;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) {
        for (TPropertySheet* p : state.pages)
            if (auto* page = dynamic_cast<TSDKManagerOptions*>(p)) {
                if (state.selected == p) p->PageShown();
                shown = page->SDKOf(page->SelectedItem())->GetName();
                page->SetSelectedAsDefault();
            }
        return mrOk;
    });
    kx::DialogScript::push(mrOk); // the Android SDK: save anyway
    PlatformSDKMgr()->EditPlatformSDK("mac14");
    kx::setOptionsDialogRunner({});
    EXPECT_EQ(kx::lastOptionsDialogPage(), "Deployment.SDK Manager");
    EXPECT_EQ(shown, "mac14");
    EXPECT_EQ(names(*PlatformSDKMgr(), "OSX32"), QStringList({"mac14", "old32"}));
    SDKManagerAddInOptions::finalization();
    SDKManagerOptionsPage::finalization();
    EXPECT_FALSE(SDKManagerAddInOptions::SDKManagerAddInEnvironmentOptions);
    EXPECT_FALSE(TEnvironmentOptions::PropertySheets().contains("TSDKManagerOptions"));
}

} // namespace
