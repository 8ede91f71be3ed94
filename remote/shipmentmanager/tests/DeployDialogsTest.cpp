// The deployment view's dialogs offscreen: Select Platforms keeps one
// platform checked and changes exactly what was changed on OK; Revert to
// Default confirms with Enter only on OK, and its choices reach the list.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeployDialogs.h"
#include "shipmentmanager/DeployFeatures.h"
#include "shipmentmanager/DeploymentController.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

// Fixture for the dialog tests: a Linux64 project, with Android and Win32 as further supported
// platforms, whose list holds one Debug entry for a.txt. Dialogs are answered from a queue of
// scripted answers, which is cleared before and after each test so that an unused answer can't
// reach the next one.
class DeployDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        const auto platforms = Supports<IOTAProjectPlatforms>(p.project);
        platforms->SetSupported(QStringLiteral("Android"), true);
        platforms->SetSupported(QStringLiteral("Win32"), true);
        f = p.deployment()->CreateFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QStringLiteral("a.txt"));
        f->SetDeploymentClass(QStringLiteral("File"));
        f->SetEnabled(QStringLiteral("Linux64"), true);
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    // Finds a platform's row by its exact text. Callers use the result unchecked, so the name must
    // be one the dialog lists.
    static QListWidgetItem* item(QWidget* form, const QString& text)
    {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("cbPlatforms"));
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Declared before f, so the entry's reference is released before the project, members being
    // destroyed in reverse order.
    TDeployProject p{QStringLiteral("Linux64")};
    IPtr<IProjectDeploymentFile> f;
};

TEST_F(DeployDialogsTest, SelectPlatformsKeepsOneCheckedAndAppliesTheChanges)
{
    QStringList seen;
    kx::DialogAnswer answer;
    answer.result = mrOk;
    // Runs on the open form before BtnOK is pressed, so the states set here are the ones OK
    // applies.
    answer.onForm = [&](QWidget* form) {
        EXPECT_EQ(form->windowTitle(), "Select Platforms");
        for (const char* name : {"Linux64", "Android", "Win32"})
            seen << QStringLiteral("%1=%2").arg(name).arg(item(form, name)->checkState() == Qt::Checked);
        item(form, "Linux64")->setCheckState(Qt::Unchecked); // the only one: stays
        seen << QStringLiteral("after=%1").arg(item(form, "Linux64")->checkState() == Qt::Checked);
        // The order matters: with Android checked, Linux64 is no longer the only platform and can
        // be unchecked. The other way round it would stay checked, as in the attempt above.
        item(form, "Android")->setCheckState(Qt::Checked);
        item(form, "Linux64")->setCheckState(Qt::Unchecked);
    };
    answer.press = {QStringLiteral("BtnOK")};
    kx::DialogScript::push(answer);
    EXPECT_TRUE(SelectPlatform(p.project, f));
    EXPECT_EQ(seen, (QStringList{"Linux64=1", "Android=0", "Win32=0", "after=1"}));
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Android"), f));
    EXPECT_FALSE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Linux64"), f));
    EXPECT_FALSE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Win32"), f));
    // A platform gained through the dialog takes the file-name part of the local name as its
    // remote name.
    EXPECT_EQ(f->GetRemoteName(QStringLiteral("Android")), "a.txt");

    // Cancelled: nothing changes.
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    // The check mark lives in the form alone until OK, so cancelling has nothing to undo in the
    // entry.
    cancel.onForm = [&](QWidget* form) { item(form, "Win32")->setCheckState(Qt::Checked); };
    kx::DialogScript::push(cancel);
    EXPECT_FALSE(SelectPlatform(p.project, f));
    EXPECT_FALSE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Win32"), f));
    // No project: no dialog.
    kx::DialogScript::clear();
    // The clear above also empties the record of dialogs asked; otherwise the two forms shown
    // earlier would still be listed in the next check.
    EXPECT_FALSE(SelectPlatform(IPtr<IOTAProject>(), f));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(DeployDialogsTest, RevertToDefaultEnterConfirmsOnlyOnOK)
{
    // Each pass builds a fresh form, so the result of one can't show up in the other.
    for (const bool onOK : {false, true}) {
        TRevertToDefaultForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        // The cast gives both arms of the conditional a common type, as the button and the check
        // box are different classes.
        QWidget* focus = onOK ? static_cast<QWidget*>(form.BtnOK) : form.chkKeepAddedFiles;
        focus->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers at once and without an event loop, so the form's result can be read
        // right after the release.
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
        EXPECT_EQ(form.result(), onOK ? mrOk : mrCancel) << onOK;
    }
}

TEST_F(DeployDialogsTest, RevertToDefaultChoicesReachTheList)
{
    TDeploymentController view;
    // Binding also registers the view with the list and reconciles it, so the checks below start
    // from a reconciled list.
    view.InitializeData(p.project);
    RecordFeatureFilesAdded(p.module(), QStringLiteral("Feature1"));
    // Cancelled: the added file stays in its platform.
    kx::DialogScript::push(mrCancel);
    view.ResetDefault();
    EXPECT_TRUE(TDeploymentViewModel::IsInPlatform(QStringLiteral("Linux64"), f));
    EXPECT_EQ(ReadFeatureFilesAdded(p.module()), "Feature1");
    // All platforms without keeping added files: it leaves every platform.
    kx::DialogAnswer answer;
    // Pressed in this order. The keep box starts checked, so one press clears it, and BtnOK comes
    // last because it ends the dialog.
    answer.press = {QStringLiteral("RBAllPlatforms"), QStringLiteral("chkKeepAddedFiles"), QStringLiteral("BtnOK")};
    kx::DialogScript::push(answer);
    view.ResetDefault();
    // The test holds its own reference to the entry, so it can be asked for its platforms whatever
    // the revert did to the list.
    EXPECT_TRUE(f->GetPlatforms().isEmpty());
    EXPECT_EQ(ReadFeatureFilesAdded(p.module()), "");
    // Notifications must be on again after the revert, or views would miss later changes to the
    // list.
    EXPECT_FALSE(p.deployment()->GetBlockNotification());
    EXPECT_TRUE(p.project->GetModified());
}

} // namespace
