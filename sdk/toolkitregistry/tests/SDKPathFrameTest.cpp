// The remote path list frame and its item dialog, driven offscreen through
// the dialog service: the dialog's shape and checks, adding the first item
// (the default root), editing that keeps the hidden fields, moving within a
// group, deleting, the keys, reset to the defaults and save as default, and
// the root check.
#include "SDKAddTestSupport.h"

#include "../SDKManagerOptionsDirsFrame.h"
#include "../SDKManagerPathEditDlg.h"

#include "hostcontrols/HistoryComboBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

using SDKManagerOptionsDirsFrame::TRemoteProfileDirsFrame;
using SDKManagerPathEditDlg::TPathEditDlg;

namespace {

class SDKPathFrameTest : public SDKAddTest {
protected:
    // Answers the next item dialog: fills it and presses OK; the answer's
    // result closes it when OK did not.
    static void answerItem(const QString& path, const QString& mask, int type, bool subDirs = false,
                           TModalResult otherwise = mrCancel)
    {
        kx::DialogAnswer a;
        a.result = otherwise;
        a.onForm = [=](QWidget* form) {
            auto* d = static_cast<TPathEditDlg*>(form);
            d->RemotePathCombo->setEditText(path);
            d->FileMaskCombo->setEditText(mask);
            d->IncludeSubDirCheck->setChecked(subDirs);
            QRadioButton* buttons[] = {d->IncludePathButton, d->LibraryPathButton, d->FrameworkButton,
                                       d->OtherPathButton};
            buttons[type]->setChecked(true);
        };
        a.press = {QStringLiteral("OKButton")};
        kx::DialogScript::push(a);
    }
    static OTASDK osxSDK(const QString& name, const QString& platform, const QString& root = QString())
    {
        const OTASDK sdk = described(name, platform);
        sdk->SetSystemRoot(root);
        return sdk;
    }
    static QStringList captions(TRemoteProfileDirsFrame& f)
    {
        QStringList r;
        for (QTreeWidgetItem* row : f.Rows()) r << QString::number(f.GroupOf(row)) + ":" + row->text(0);
        return r;
    }
};

TEST_F(SDKPathFrameTest, ItemDialogShapeLabelsAndChecks)
{
    TPathEditDlg with;
    TOTARemoteProfilePathItem framework = item("/System/Library/Frameworks", "Foundation", rpptFramework);
    framework.DestinationDir = "dest";
    framework.Reserved = "kept";
    with.Prepare(framework, true, QString(), {});
    TPathEditDlg without;
    without.Prepare(item("/usr/lib", "*", rpptOther), false, "Edit Remote Path Item", {});
    EXPECT_EQ(with.height() - without.height(), TPathEditDlg::RadioStep);
    EXPECT_TRUE(without.FrameworkButton->isHidden());
    EXPECT_EQ(without.OtherPathButton->y(), with.FrameworkButton->y());
    EXPECT_EQ(with.windowTitle(), "Add Remote Path Item");
    EXPECT_EQ(without.windowTitle(), "Edit Remote Path Item");
    // Labels follow the type, also when the dialog is filled.
    EXPECT_EQ(with.FileMaskLabel->text(), "&Framework name:");
    EXPECT_EQ(with.IncludeSubDirCheck->text(), "Include non-e&ssential framework files");
    with.LibraryPathButton->setChecked(true);
    EXPECT_EQ(with.FileMaskLabel->text(), "&File mask:");
    EXPECT_EQ(with.IncludeSubDirCheck->text(), "Include &subdirectories");
    with.FrameworkButton->setChecked(true);

    // Changing only the name keeps destination and reserved text.
    with.FileMaskCombo->setEditText("CoreData");
    ASSERT_TRUE(with.FormCloseQuery());
    EXPECT_EQ(with.PathItem.Mask, "CoreData");
    EXPECT_EQ(with.PathItem.DestinationDir, "dest");
    EXPECT_EQ(with.PathItem.Reserved, "kept");
    EXPECT_EQ(with.PathItem.PathType, rpptFramework);

    // Blank path, then blank mask: refused, with the field named.
    struct Case {
        const char* path;
        const char* mask;
        const char* field;
    };
    for (const Case c : {Case{"  ", "*", "Path on remote machine"}, Case{"/usr", "", "File mask"}}) {
        kx::DialogScript::clearAsked();
        TPathEditDlg d;
        d.Prepare(item("/x", "*", rpptInclude), false, QString(), {});
        d.RemotePathCombo->setEditText(c.path);
        d.FileMaskCombo->setEditText(c.mask);
        EXPECT_FALSE(d.FormCloseQuery()) << c.field;
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains(c.field))
            << qPrintable(kx::DialogScript::asked()[0].text);
    }

    // The validator is asked only for a changed item.
    int asked = 0;
    const auto refuse = [&](const TOTARemoteProfilePathItem&) {
        ++asked;
        return false;
    };
    TPathEditDlg same;
    same.Prepare(item("/usr/include", "*.h", rpptInclude), false, QString(), refuse);
    EXPECT_TRUE(same.FormCloseQuery());
    EXPECT_EQ(asked, 0);
    same.IncludeSubDirCheck->setChecked(true);
    EXPECT_FALSE(same.FormCloseQuery());
    EXPECT_EQ(asked, 1);
}

TEST_F(SDKPathFrameTest, AddingEditingAndTheDefaultRoot)
{
    TRemoteProfileDirsFrame f;
    const OTASDK sdk = osxSDK("MacOSX14.2.sdk", "OSX64");
    f.SetData(sdk);
    EXPECT_TRUE(f.EnabledUI());
    EXPECT_TRUE(f.AddAction->isEnabled());
    EXPECT_FALSE(f.EditAction->isEnabled());

    // With no row selected the new item starts as an "other path"; the
    // dialog offers frameworks for macOS.
    bool offered = false;
    kx::DialogAnswer a;
    a.onForm = [&](QWidget* form) {
        auto* d = static_cast<TPathEditDlg*>(form);
        offered = !d->FrameworkButton->isHidden();
        EXPECT_EQ(d->SelectedType(), rpptOther);
        d->RemotePathCombo->setEditText("/usr/include");
        d->FileMaskCombo->setEditText("*.h");
        d->IncludePathButton->setChecked(true);
    };
    a.press = {"OKButton"};
    kx::DialogScript::push(a);
    f.AddEditActionExecute(f.AddAction);
    EXPECT_TRUE(offered);
    EXPECT_EQ(captions(f), QStringList({"0:/usr/include"}));
    EXPECT_EQ(f.LocalRootCombo->currentText(), "$(KPXPROFILESDIR)\\MacOSX14.2.sdk");

    // A second item leaves the root alone.
    f.LocalRootCombo->setEditText("/cache/mac");
    answerItem("/System/Library/Frameworks", "Foundation", rpptFramework);
    f.AddEditActionExecute(f.AddAction);
    EXPECT_EQ(f.LocalRootCombo->currentText(), "/cache/mac");

    // A duplicate is refused and the dialog closed by its own answer.
    answerItem("/usr/include", "*.h", rpptInclude);
    f.AddEditActionExecute(f.AddAction);
    EXPECT_EQ(f.Rows().size(), 2);
    bool duplicate = false;
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        duplicate = duplicate || r.text == "A duplicate path item already exists";
    EXPECT_TRUE(duplicate);

    // Editing moves a row to its new group and keeps its hidden fields.
    QString root;
    TOTARemoteProfilePathArray paths;
    TOTARemoteProfilePathItem framework = item("/System/Library/Frameworks", "Foundation", rpptFramework);
    framework.Reserved = "r1";
    framework.DestinationDir = "d1";
    f.SetData("p", "/cache/mac", {framework}, {}, "OSX64");
    f.SelectRow(f.Rows()[0]);
    answerItem("/System/Library/Frameworks", "AppKit", rpptFramework, true);
    f.AddEditActionExecute(f.EditAction);
    f.GetData(root, paths, false);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0].Mask, "AppKit");
    EXPECT_TRUE(paths[0].IncludeSubDir);
    EXPECT_EQ(paths[0].Reserved, "r1");
    EXPECT_EQ(paths[0].DestinationDir, "d1");

    // No framework choice for iOS and Linux 64.
    for (const char* platform : {"iOSDevice64", "Linux64"}) {
        TRemoteProfileDirsFrame g;
        g.SetData(osxSDK("x", platform));
        bool shown = true;
        kx::DialogAnswer b;
        b.result = mrCancel;
        b.onForm = [&](QWidget* form) { shown = !static_cast<TPathEditDlg*>(form)->FrameworkButton->isHidden(); };
        kx::DialogScript::push(b);
        g.AddEditActionExecute(g.AddAction);
        EXPECT_FALSE(shown) << platform;
        EXPECT_TRUE(g.Rows().isEmpty()) << platform;
    }
}

TEST_F(SDKPathFrameTest, MovingDeletingAndKeys)
{
    TRemoteProfileDirsFrame f;
    f.SetData("s", "/r",
              {item("/a", "*", rpptInclude), item("/b", "*", rpptInclude), item("/l", "*", rpptLibrary),
               item("/o", "*", rpptOther)},
              {}, "OSX64");
    EXPECT_EQ(captions(f), QStringList({"0:/a", "0:/b", "1:/l", "3:/o"}));
    // Up on the first row of a group does nothing, though a row of another
    // group is shown above it.
    f.SelectRow(f.Rows()[2]);
    EXPECT_FALSE(f.UpAction->isEnabled());
    f.UpActionExecute();
    EXPECT_EQ(f.Rows()[2]->text(0), "/l");
    // Ctrl+Down moves within the group.
    f.SelectRow(f.Rows()[0]);
    EXPECT_TRUE(f.DownAction->isEnabled());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QCoreApplication::sendEvent(f.RemotePathsList, &down);
    EXPECT_EQ(captions(f), QStringList({"0:/b", "0:/a", "1:/l", "3:/o"}));
    EXPECT_EQ(f.SelectedRow()->text(0), "/a");
    f.UpActionExecute();
    EXPECT_EQ(captions(f), QStringList({"0:/a", "0:/b", "1:/l", "3:/o"}));

    // Delete on the first row selects the new first row; No keeps it.
    f.SelectRow(f.Rows()[0]);
    kx::DialogScript::push(mrNo);
    f.DeleteActionExecute();
    EXPECT_EQ(f.Rows().size(), 4);
    kx::DialogScript::push(mrYes);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(f.RemotePathsList, &del);
    EXPECT_EQ(captions(f), QStringList({"0:/b", "1:/l", "3:/o"}));
    ASSERT_TRUE(f.SelectedRow());
    EXPECT_EQ(f.SelectedRow()->text(0), "/b");

    // Disabled input: no action.
    f.EnableUI(false);
    EXPECT_FALSE(f.AddAction->isEnabled());
    EXPECT_FALSE(f.DeleteAction->isEnabled());
    EXPECT_FALSE(f.LocalRootCombo->isEnabled());
}

TEST_F(SDKPathFrameTest, ResetAndSaveAsDefaultGoThroughTheService)
{
    TRemoteProfileDirsFrame f;
    const OTASDK sdk = osxSDK("iPhoneOS17.2.sdk", "iOSDevice64");
    sdk->SetVersion("17.2");
    const auto osx = Supports<IOTAPlatformSDKOSX>(sdk);
    osx->SetPaths({item("/mine", "*", rpptOther)});
    f.SetData(sdk);

    // Save as default writes the SDK's own default file at once.
    f.SaveAsDefaultActionExecute();
    const QString own = PlatformSDKMgr()->GetDefaultFileName("iPhoneOS17.2.sdk");
    ASSERT_TRUE(QFile::exists(own));

    // Reset: No changes nothing; Yes deletes the own file and takes the
    // platform's defaults (here from the bin folder).
    writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
    kx::DialogScript::push(mrNo);
    f.ResetActionExecute();
    EXPECT_TRUE(QFile::exists(own));
    kx::DialogScript::push(mrYes);
    f.ResetActionExecute();
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(captions(f), QStringList({"0:$(SDKROOT)/usr/include", "1:$(SDKROOT)/usr/lib"}));
    EXPECT_EQ(f.LocalRootCombo->currentText(), "$(KPXPROFILESDIR)\\iPhoneOS17.2.sdk");
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    const QString display = RemoteProfileManager::GetPlatformDisplayName("iOSDevice64");
    ASSERT_FALSE(display.isEmpty());
    EXPECT_EQ(asked.last().text, QString("Are you sure you want to reset the path list for this SDK to the defaults "
                                         "for the %1 platform?")
                                     .arg(display));
}

TEST_F(SDKPathFrameTest, RootCheck)
{
    TRemoteProfileDirsFrame f;
    struct Case {
        QString root;
        bool rows;
        bool blankOK;
        bool valid;
        bool message;
    };
    const Case cases[] = {
        {"", false, true, true, false},
        {"", true, false, false, false},
        {"/cache", false, false, false, false},
        {"/cache", true, false, true, false},
        {"$(KPXPLATFORMSDKSDIR)/x", true, false, true, false},
        {"/cache/a|b", true, false, false, true},
        {"/cache/<x>", true, true, false, true},
    };
    for (const Case& c : cases) {
        kx::DialogScript::clearAsked();
        f.SetData("s", c.root, c.rows ? TOTARemoteProfilePathArray{item("/a", "*", 0)} : TOTARemoteProfilePathArray{},
                  {}, "Linux64");
        EXPECT_EQ(f.HasValidData(c.blankOK), c.valid) << qPrintable(c.root);
        EXPECT_EQ(kx::DialogScript::asked().size(), c.message ? 1 : 0) << qPrintable(c.root);
        if (c.message) {
            EXPECT_EQ(kx::DialogScript::asked()[0].text, "Please specify a valid root directory");
        }
    }
}

} // namespace
