// The Windows 10 SDK wizard over fixture SDK folders: the default root
// setting, the manifest questions, the root taken from the manifest's
// folder, the tool paths re-derived on every showing and Finish only with
// valid tools.
#include "SDKTestSupport.h"

#include "../WindowsSDKWizard.h"

#include "toolkitregistry/WindowsSDKUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace WindowsSDKWizard;

namespace {

void win10Touch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// Queues the steps for the next dialog that opens, so it has to be called before ExecuteWizard.
// The steps run later, inside that call, and the locals they capture by reference must still be
// alive then. mrCancel is the answer for steps that do not close the form themselves.
void scriptWin10Wizard(std::function<void(TSimpleWizardForm*)> steps)
{
    kx::DialogAnswer a;
    a.onForm = [steps = std::move(steps)](QWidget* form) {
        auto* f = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(f);
        steps(f);
    };
    a.result = mrCancel;
    kx::DialogScript::push(a);
}

class Win10WizardTest : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        AppIniFile()->EraseSection(WindowsSDKUtils::Win10SDKSettingsSection);
    }
    void TearDown() override
    {
        AppIniFile()->EraseSection(WindowsSDKUtils::Win10SDKSettingsSection);
        SDKTest::TearDown();
    }
    QString path(const QString& sub) const { return tmp.filePath(sub); }
    // The first page takes its starting text from this setting, so write it before the wizard is
    // made.
    void setDefaultRoot(const QString& root)
    {
        AppIniFile()->WriteString(WindowsSDKUtils::Win10SDKSettingsSection, WindowsSDKUtils::Win10SDKDefaultRootIdent,
                                  root);
    }
    // An SDK whose manifest lies in the version subfolder "sub", with the
    // tools of two versions below its bin folder.
    QString makeSDK(bool allTools = true)
    {
        // The manifest names 10.0.17763.0, while 10.0.17134.0 is the first tool folder by name.
        // The two differ so that a test can tell the version read from the manifest from the
        // folder found by the search.
        win10Touch(path("kits/sub/SDKManifest.xml"),
                   "<FileList PlatformIdentity=\"UAP, Version=10.0.17763.0\" DisplayName=\"Windows\"/>");
        for (const char* v : {"10.0.17134.0", "10.0.17763.0"}) {
            const QString x64 = path(QString("kits/sub/bin/") + v + "/x64/");
            win10Touch(x64 + "signtool.exe");
            if (allTools)
                for (const char* t : {"makeappx.exe", "makecert.exe", "pvk2pfx.exe"}) win10Touch(x64 + t);
        }
        // The parent of "sub" is returned, so the wizard has to find the manifest one level down.
        return path("kits");
    }
    QTemporaryDir tmp;
};

TEST_F(Win10WizardTest, FirstPageStartsAtTheDefaultRootAndNeedsAnExistingFolder)
{
    // No default root is set yet, so this page shows the fixed text for the system's bitness. The
    // page is made without opening a dialog.
    IPtr<TWindows10SDKWizard> w(new TWindows10SDKWizard("Win64"));
    auto* page = dynamic_cast<TfrmWindowsSDKWizardPageBase*>(w->GetFirstPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->edSDKBasePath->text(), WindowsSDKUtils::IsWin64BitSystem()
                                               ? "C:\\Program Files (x86)\\Windows Kits\\10"
                                               : "C:\\Program Files\\Windows Kits\\10");
    setDefaultRoot(makeSDK());
    scriptWin10Wizard([&](TSimpleWizardForm* f) {
        auto* p = dynamic_cast<TfrmWindowsSDKWizardPageBase*>(f->CurrentPage());
        ASSERT_TRUE(p);
        EXPECT_EQ(f->windowTitle(), "Create a new Windows 10 SDK");
        EXPECT_EQ(f->TitleLabel->text(), "Setting Windows Development Kit (SDK)");
        EXPECT_EQ(p->edSDKBasePath->text(), path("kits"));
        EXPECT_TRUE(f->NextButton->isEnabled());
        EXPECT_TRUE(p->ImageWarn->isHidden());
        // An empty text, blanks only, a path to a file and a folder that does not exist: each one
        // blocks Next and shows the warning.
        for (const QString& bad : {QString(), QString("   "), path("kits/sub/SDKManifest.xml"), path("none")}) {
            p->edSDKBasePath->setText(bad);
            EXPECT_FALSE(f->NextButton->isEnabled()) << qPrintable(bad);
            EXPECT_FALSE(p->ImageWarn->isHidden()) << qPrintable(bad);
        }
        EXPECT_FALSE(f->FinishButton->isEnabled());
        EXPECT_FALSE(f->BackButton->isEnabled());
        f->CancelClick();
    });
    // A cancelled wizard gives a null result, so callers have to test it before use.
    EXPECT_FALSE(TWindows10SDKWizard::ExecuteWizard("Win64"));
}

TEST_F(Win10WizardTest, RunTakesTheManifestFolderAndTheFirstVersionsTools)
{
    setDefaultRoot(makeSDK());
    // The first version folder by name supplies the tools, although the manifest says
    // 10.0.17763.0.
    const QString tools = path("kits/sub/bin/10.0.17134.0/x64/");
    scriptWin10Wizard([&](TSimpleWizardForm* f) {
        // Leaving the first page finds the manifest in kits/sub and reads its version, so no
        // question comes up and no answer has to be queued for one.
        f->NextClick();
        auto* p = dynamic_cast<TfrmWindowsSDKWizardPageDetails*>(f->CurrentPage());
        ASSERT_TRUE(p);
        EXPECT_EQ(f->TitleLabel->text(), "Setting Windows tools locations");
        EXPECT_TRUE(f->DescriptionLabel->text().startsWith("Kestrix automatically detects"));
        EXPECT_EQ(p->Frame->MakeAppxEdit->text(), tools + "makeappx.exe");
        EXPECT_EQ(p->Frame->Pvk2PfxEdit->text(), tools + "pvk2pfx.exe");
        EXPECT_TRUE(f->FinishButton->isEnabled());
        EXPECT_FALSE(f->NextButton->isEnabled());
        // A missing tool blocks Finish and shows its warning.
        p->Frame->MakeCertEdit->setText(path("nothing.exe"));
        EXPECT_FALSE(f->FinishButton->isEnabled());
        // Index 1 is the row of MakeCertEdit, the field just given a missing file.
        EXPECT_FALSE(p->Frame->EditsList()[1].Img->isHidden());
        // Back and forward again: the tools are derived afresh.
        f->BackClick();
        f->NextClick();
        // Showing the page again has replaced nothing.exe with the derived path. A user's edits on
        // this page are therefore lost by going back.
        EXPECT_EQ(p->Frame->MakeCertEdit->text(), tools + "makecert.exe");
        EXPECT_TRUE(f->FinishButton->isEnabled());
        // This edit comes after the last showing and is followed directly by Finish, so it reaches
        // the result: signtool.exe from 10.0.17763.0 beside the other tools from 10.0.17134.0.
        p->Frame->SignToolEdit->setText(path("kits/sub/bin/10.0.17763.0/x64/signtool.exe"));
        f->FinishClick();
    });
    // The platform name is carried into the result and does not choose the tools: with "Win32"
    // they still come from an x64 folder.
    const IPtr<IWindows10PlatformSDKWizardInfo> r = TWindows10SDKWizard::ExecuteWizard("Win32");
    ASSERT_TRUE(r);
    // The user's root was kits, but the result holds the manifest's folder, with a delimiter at
    // its end.
    EXPECT_EQ(r->GetSDKBasePath(), path("kits/sub") + "/");
    EXPECT_EQ(r->GetSDKVersion(), "10.0.17763.0");
    EXPECT_EQ(r->GetPlatformName(), "Win32");
    EXPECT_EQ(r->GetMakeAppx(), tools + "makeappx.exe");
    EXPECT_EQ(r->GetSignTool(), path("kits/sub/bin/10.0.17763.0/x64/signtool.exe"));
    EXPECT_EQ(r->GetPvk2pfx(), tools + "pvk2pfx.exe");
}

TEST_F(Win10WizardTest, ManifestQuestionsDecideWhetherThePageMayBeLeft)
{
    QDir().mkpath(path("plain"));
    // This manifest can be read but its identity has no Version part, which leads to a different
    // question than the missing file in "plain".
    win10Touch(path("noversion/SDKManifest.xml"), "<FileList PlatformIdentity=\"UAP\"/>");
    struct Case {
        QString root;
        TModalResult answer;
        bool left;
        QString message;
    };
    const Case cases[] = {
        {path("plain"), mrNo, false,
         "Unable to determine SDK version, file SDKManifest.xml not found. Do you want to continue?"},
        {path("plain"), mrYes, true,
         "Unable to determine SDK version, file SDKManifest.xml not found. Do you want to continue?"},
        {path("noversion"), mrNo, false,
         "Unable to determine SDK version from file SDKManifest.xml. Do you want to continue?"},
        {path("noversion"), mrYes, true,
         "Unable to determine SDK version from file SDKManifest.xml. Do you want to continue?"},
    };
    for (const Case& c : cases) {
        IPtr<TWindows10SDKWizard> w(new TWindows10SDKWizard("Win64"));
        // The old version is a marker. Answering No must leave it alone, while Yes must replace it
        // with an empty version, so that no stale number stays with the new root.
        w->SetSDKVersion("old");
        auto* page = dynamic_cast<TfrmWindowsSDKWizardPageBase*>(w->GetFirstPage());
        page->edSDKBasePath->setText(c.root);
        // Questions from the case before are dropped, so the count of one below belongs to this
        // case alone.
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(c.answer);
        // Hide runs the check on leaving the page and returns whether it may be left. It is called
        // directly here, so the queued answer goes to the question and not to a wizard form.
        EXPECT_EQ(page->Hide(false), c.left) << qPrintable(c.root);
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].text, c.message);
        EXPECT_EQ(kx::DialogScript::asked()[0].type, mtError);
        EXPECT_EQ(kx::DialogScript::asked()[0].buttons, unsigned(mbYesNo));
        if (c.left) {
            // A manifest found gives its folder (with a delimiter), else the text.
            EXPECT_EQ(w->GetSDKBasePath(), c.root.endsWith("noversion") ? c.root + "/" : c.root);
            EXPECT_EQ(w->GetSDKVersion(), QString());
        } else {
            EXPECT_EQ(w->GetSDKVersion(), "old");
        }
    }
}

TEST_F(Win10WizardTest, HelpLinkIsAHostSettingEmptyByDefault)
{
    IPtr<TWindows10SDKWizard> w(new TWindows10SDKWizard("Win64"));
    EXPECT_EQ(w->GetHelpLinkText(), QString());
    // The same wizard object gives the new text afterwards, so the setting is read on each call
    // and not kept from construction.
    AppIniFile()->WriteString(WindowsSDKUtils::Win10SDKSettingsSection, Win10SDKHelpLinkIdent, "help-page");
    EXPECT_EQ(w->GetHelpLinkText(), "help-page");
}

} // namespace
