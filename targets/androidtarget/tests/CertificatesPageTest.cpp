// The Android provisioning page: enabling rules, the listing and its
// errors, the values in project options, environment file and settings
// (passwords enciphered), validation, the password cache across keystores;
// with a scripted key tool, and one pass with the JDK's keytool through the
// keystore wizard.
#include "CertificateCreationPages.h"
#include "CertificateWizard.h"
#include "CertificatesManagementFrame.h"
#include "KeyToolsTestSupport.h"
#include "SdkServicesDouble.h"

#include "androidtarget/AndroidPlatform.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace CertificatesManagementFrame;
using keytooltest::ScriptedKeyTool;

namespace {

// A page whose key tool is the scripted one.
std::unique_ptr<TCertificatesManagement> PageWith(const QString& tool)
{
    // Setting the location afterwards replaces whatever the page found for itself, so the tests do
    // not depend on an SDK or a JDK on the machine.
    auto page = std::make_unique<TCertificatesManagement>();
    page->SetToolLocation(tool);
    return page;
}

// The content is no real keystore. That is enough here, because the page only needs an existing
// file and the scripted tool prints its listing whatever the file holds. The assertion is fatal
// for this helper alone; a calling test goes on after it.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("store");
}

// These are commands for the scripted tool that imitate a keytool listing. The doubled backslash
// leaves \n for printf to turn into line ends. The second alias comes without dates.
const QString kTwoAliases =
    QStringLiteral("printf 'Alias name: one\\nCreation date: c1\\nValid from: v1\\nAlias name: two\\n'");
const QString kOneAlias = QStringLiteral("printf 'Alias name: one\\nCreation date: c1\\nValid from: v1\\n'");

// Each test gets a scripted tool, a temporary folder and an existing keystore file of its own. The
// dialog script is shared by the whole process, so it is cleared before and after each test to
// keep answers from leaking into the next one.
class CertificatesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        // The space in the file name makes sure that the path survives being handed to the tool
        // and stored in options.
        store = dir.filePath(QStringLiteral("keys/app store.keystore"));
        // The folder has to exist before Touch, as opening a QFile for writing does not create
        // missing folders.
        QDir().mkpath(dir.filePath(QStringLiteral("keys")));
        Touch(store);
    }
    void TearDown() override { kx::DialogScript::clear(); }
    ScriptedKeyTool tool;
    QTemporaryDir dir;
    QString store;
};

} // namespace

TEST(CertificatesDName, TakesTheFilledPartsInOrder)
{
    // Empty parts vanish together with their label and comma, so the first call gives three parts
    // and no gaps between them. With nothing filled in, the result is an empty string.
    EXPECT_EQ(DistinguishedName("Ann Lee", "", "Org", "", "", "XX"), QStringLiteral("cn=Ann Lee,o=Org,c=XX"));
    EXPECT_EQ(DistinguishedName("", "Unit", "", "Town", "State", ""), QStringLiteral("ou=Unit,l=Town,s=State"));
    EXPECT_EQ(DistinguishedName("", "", "", "", "", ""), QString());
}

TEST_F(CertificatesPage, ButtonsFollowTheKeystoreAndItsAliases)
{
    auto page = PageWith(tool.path());
    // The element type is spelled out because the list mixes buttons, edits and a combo box, from
    // which the compiler cannot deduce a common type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{page->btnGetCertificates, page->btnChangeStorePassword, page->btnAddAlias,
                                         page->btnDeleteAlias, page->edKeyStorePass, page->cbAlias, page->edAliasPass})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    tool.behave(kOneAlias);
    // Setting the text is enough to update the buttons. Fetching needs only an existing file, and
    // the password may still be empty.
    page->edKeyStore->setText(store);
    EXPECT_TRUE(page->btnGetCertificates->isEnabled());
    EXPECT_TRUE(page->btnChangeStorePassword->isEnabled());
    EXPECT_TRUE(page->edKeyStorePass->isEnabled());
    // Adding an alias has to wait until a listing has succeeded, even though the keystore file is
    // already known.
    EXPECT_FALSE(page->btnAddAlias->isEnabled());
    page->GetCertificatesClick();
    // The listing fills the combo box and selects the first alias, which in turn fills the two
    // date labels from the same output.
    EXPECT_EQ(page->cbAlias->count(), 1);
    EXPECT_EQ(page->cbAlias->currentText(), QStringLiteral("one"));
    EXPECT_EQ(page->lblCreationDate->text(), QStringLiteral("c1"));
    EXPECT_EQ(page->lblValidSince->text(), QStringLiteral("v1"));
    for (QPushButton* b :
         {page->btnAddAlias, page->btnChangeAliasPassword, page->btnAliasInfo, page->btnCheckPasswords})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(page->edAliasPass->isEnabled());
    // A keystore with one alias cannot lose it.
    EXPECT_FALSE(page->btnDeleteAlias->isEnabled());
    tool.behave(kTwoAliases);
    // Taking the selection away first shows that the listing selects the first alias on its own
    // and does not merely keep the old choice.
    page->cbAlias->setCurrentIndex(-1);
    page->GetCertificatesClick();
    EXPECT_EQ(page->cbAlias->count(), 2);
    EXPECT_EQ(page->cbAlias->currentText(), QStringLiteral("one"));
    EXPECT_TRUE(page->btnDeleteAlias->isEnabled());
    // A new password empties the list until it is fetched again.
    page->edKeyStorePass->setText(QStringLiteral("other"));
    // Changing the password drops the aliases, and the controls that work on a selected alias are
    // switched off with them.
    EXPECT_EQ(page->cbAlias->count(), 0);
    EXPECT_FALSE(page->btnDeleteAlias->isEnabled());
    EXPECT_FALSE(page->edAliasPass->isEnabled());
}

namespace {

// An Android SDK whose key tool is the given one.
class TKeyToolSdk : public sdkdouble::TAndroidSdkDouble {
public:
    explicit TKeyToolSdk(const QString& keyTool) : keyTool_(keyTool) {}
    // An empty path stands for an SDK without a key tool, which is a different case from having no
    // SDK at all.
    QString GetJDKKeyToolPath() override { return keyTool_; }

private:
    QString keyTool_;
};

// The SDK service added to the IDE services for the guard's life.
class SdkServiceAdded {
public:
    // AddOTAExtension returns an index, and that index is all the guard needs to take the service
    // out again. The double is created inside the call and held by the reference passed along.
    SdkServiceAdded(const QString& platform, const OTASDK& sdk)
        : index_(AddOTAExtension(
            IPtr<IInterface>(static_cast<IOTAPlatformSDKServices*>(new sdkdouble::TSdkServicesDouble(platform, sdk)))))
    {}
    ~SdkServiceAdded() { RemoveOTAExtension(index_); }
    // A copy would remove the same index a second time when it is destroyed.
    SdkServiceAdded(const SdkServiceAdded&) = delete;
    SdkServiceAdded& operator=(const SdkServiceAdded&) = delete;

private:
    int index_;
};

} // namespace

TEST_F(CertificatesPage, TheKeyToolComesFromTheDefaultAndroidSdk)
{
    // The expectations below mean something only if no earlier test left an SDK service
    // registered.
    ASSERT_FALSE(Supports<IOTAPlatformSDKServices>(KestrixIDEServices()));
    EXPECT_EQ(TCertificatesManagement().ToolLocation(), QString()); // no SDK service: the JDK search
    struct Case {
        const char* what;
        QString platform;   // the platform the service has a default SDK for
        QString sdkKeyTool; // that SDK's key tool; null: no SDK
        QString expected;
    };
    // The literal "" is empty but not null, while QString() is null. The table uses this
    // difference to tell an SDK without a tool from a missing SDK.
    const QList<Case> cases = {
        {"the Android SDK's key tool", QStringLiteral("Android"), tool.path(), tool.path()},
        {"an Android SDK without a key tool", QStringLiteral("Android"), QStringLiteral(""), QString()},
        {"no default Android SDK", QStringLiteral("Android"), QString(), QString()},
        {"a default SDK of another platform", QStringLiteral("Linux64"), tool.path(), QString()},
    };
    for (const Case& c : cases) {
        const OTASDK sdk = c.sdkKeyTool.isNull() ? OTASDK() : OTASDK(new TKeyToolSdk(c.sdkKeyTool));
        // The guard lives for one round of the loop, so its service is gone before the next case
        // adds another.
        const SdkServiceAdded added(c.platform, sdk);
        EXPECT_EQ(TCertificatesManagement().ToolLocation(), c.expected) << c.what;
    }

    // The page runs the SDK's tool.
    const SdkServiceAdded added(QStringLiteral("Android"), OTASDK(new TKeyToolSdk(tool.path())));
    // The page is created after the service was added, since it takes the tool's path from there.
    // No SetToolLocation is called this time.
    TCertificatesManagement page;
    tool.behave(kOneAlias);
    page.edKeyStore->setText(store);
    page.edKeyStorePass->setText(QStringLiteral("secret"));
    page.GetCertificatesClick();
    // Exactly one run: filling in the keystore and the password does not start the tool, only the
    // click does.
    EXPECT_EQ(tool.runs(), 1);
    EXPECT_EQ(page.cbAlias->currentText(), QStringLiteral("one"));
}

TEST_F(CertificatesPage, ListingErrorsAreRaised)
{
    auto page = PageWith(tool.path());
    // The script prints the error as the real tool does and ends with exit code 1. The exception
    // is expected to carry that line without its line end.
    tool.behave(QStringLiteral("echo 'keytool error: java.io.IOException: keystore password was incorrect'; exit 1"));
    page->edKeyStore->setText(store);
    page->edKeyStorePass->setText(QStringLiteral("wrong"));
    try {
        page->GetCertificatesClick();
        ADD_FAILURE() << "no exception";
    } catch (const ENonAIRException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("keytool error: java.io.IOException: keystore password was incorrect"));
    }
    const QString missing = dir.filePath(QStringLiteral("gone.keystore"));
    // The script still answers with the password error. Getting the other message shows that the
    // missing file is reported before the tool's answer counts.
    page->edKeyStore->setText(missing);
    try {
        page->GetCertificatesClick();
        ADD_FAILURE() << "no exception";
    } catch (const ENonAIRException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid file: \"") + missing + "\"");
    }
    // The button went off when the path of a missing file was entered. The method above was called
    // directly and so did not depend on it.
    EXPECT_FALSE(page->btnGetCertificates->isEnabled());
    // The button shows the error as the host does.
    page->btnGetCertificates->setEnabled(true);
    // Qt ignores click() on a disabled button, hence the forced enabling before it. On this route
    // the exception must end in an error dialog, as it may not pass through Qt's signal handling.
    page->btnGetCertificates->click();
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().type, mtError);
}

TEST_F(CertificatesPage, AnotherKeystoreForgetsTheCachedPasswords)
{
    tool.behave(kOneAlias);
    auto page = PageWith(tool.path());
    page->edKeyStore->setText(store);
    page->edKeyStorePass->setText(QStringLiteral("store secret"));
    page->GetCertificatesClick();
    page->edAliasPass->setText(QStringLiteral("alias secret"));
    // The alias password is remembered under the alias name as soon as it is typed, without a run
    // of the tool.
    EXPECT_EQ(page->KeyTools()->RecoveryPassword(QStringLiteral("one")), QStringLiteral("alias secret"));
    // Listing again finds the alias password in the cache.
    page->edAliasPass->clear();
    page->edAliasPass->setText(QStringLiteral("alias secret"));
    // Without a selection, the next listing has to choose the alias anew, and that choice is what
    // fills the password edit from the cache.
    page->cbAlias->setCurrentIndex(-1);
    page->GetCertificatesClick();
    EXPECT_EQ(page->edAliasPass->text(), QStringLiteral("alias secret"));
    const QString other = dir.filePath(QStringLiteral("other.keystore"));
    Touch(other);
    page->edKeyStorePass->clear();
    // The new path alone has to drop the cache. An alias called "one" in another keystore could
    // have a different password, so a remembered one must not be offered for it.
    page->edKeyStore->setText(other);
    EXPECT_EQ(page->KeyTools()->RecoveryPassword(store), QString());
    EXPECT_EQ(page->KeyTools()->RecoveryPassword(QStringLiteral("one")), QString());
    // The wrapper follows the edit: its file name is the new keystore as soon as the text changes.
    EXPECT_EQ(page->KeyTools()->FileName(), other);
}

TEST_F(CertificatesPage, ProjectOptionsKeepRelativePathsAndEncipheredPasswords)
{
    tool.behave(kTwoAliases);
    auto project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("App"), true));
    // The project file's folder is the base for relative paths, which is why the project needs a
    // file name inside the temporary folder.
    project->SetFileName(dir.filePath(QStringLiteral("App.oproj")));
    const IPtr<IInterface> asProject(static_cast<ICustomProject*>(project.get()));
    TBuildConfiguration* release =
        project->Configuration(QStringLiteral("Release"))->PlatformConfiguration(QStringLiteral("Android"));

    auto page = PageWith(tool.path());
    page->SetConfiguration(release, asProject);
    EXPECT_EQ(page->Project(), asProject);
    page->edKeyStore->setText(store);
    page->GetCertificatesClick();
    // Index 1 is the alias "two". Choosing something other than the default shows that the
    // selection is stored and not simply the first entry.
    page->cbAlias->setCurrentIndex(1);
    TBuildConfiguration* debug =
        project->Configuration(QStringLiteral("Debug"))->PlatformConfiguration(QStringLiteral("Android"));
    // SetValues writes to the configuration it is given, which need not be the one the page was
    // loaded from: the page shows Release and the values go to Debug.
    page->SetValues(debug);
    // The folder of App.oproj is cut off and the separators become backslashes, which leaves
    // keys\app store.keystore.
    EXPECT_EQ(debug->GetValue(QStringLiteral("PF_KeyStore")), QStringLiteral("keys\\app store.keystore"));
    EXPECT_EQ(debug->GetValue(QStringLiteral("PF_AliasKey")), QStringLiteral("two"));
    // No password typed: none written.
    EXPECT_FALSE(debug->HasValue(QStringLiteral("PF_KeyStorePass"), false));
    EXPECT_FALSE(debug->HasValue(QStringLiteral("PF_AliasKeyPass"), false));
    page->edKeyStorePass->setText(QStringLiteral("store secret"));
    // The password change above emptied the alias list, so the aliases have to be fetched and
    // "two" selected again before the values are saved.
    page->GetCertificatesClick();
    page->cbAlias->setCurrentIndex(1);
    page->edAliasPass->setText(QStringLiteral("alias secret"));
    page->SetValues(release);
    // The stored text must not show the password, yet must decrypt to it. Both checks are needed,
    // as either one alone would accept a broken cipher.
    const QString stored = release->GetValue(QStringLiteral("PF_KeyStorePass"));
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    EXPECT_EQ(Cryptutils::DecryptPassword(stored), QStringLiteral("store secret"));
    EXPECT_EQ(Cryptutils::DecryptPassword(release->GetValue(QStringLiteral("PF_AliasKeyPass"))),
              QStringLiteral("alias secret"));

    // Another page shows the stored values.
    auto again = PageWith(tool.path());
    again->SetConfiguration(release, asProject);
    // On loading, the relative path is resolved against the project's folder again, so the edit
    // shows the full path.
    EXPECT_EQ(again->edKeyStore->text(), store);
    EXPECT_EQ(again->edKeyStorePass->text(), QStringLiteral("store secret"));
    EXPECT_EQ(again->cbAlias->currentText(), QStringLiteral("two"));
    EXPECT_EQ(again->edAliasPass->text(), QStringLiteral("alias secret"));
    // Another platform's configuration is left alone.
    TBuildConfiguration* ios =
        project->Configuration(QStringLiteral("Release"))->PlatformConfiguration(QStringLiteral("iOSDevice64"));
    // The page holds complete Android values at this point, and still nothing may be written to a
    // configuration of another platform.
    again->SetValues(ios);
    EXPECT_TRUE(ios->ValueNames().isEmpty());

    // A keystore that is gone empties all four options.
    QFile::remove(store);
    auto third = PageWith(tool.path());
    // Loading can write: the options are emptied in the configuration itself as well as in the
    // edits. Opening the page for a project whose keystore was moved therefore changes that
    // project's options.
    third->SetConfiguration(release, asProject);
    for (const char* name : {"PF_KeyStore", "PF_KeyStorePass", "PF_AliasKey", "PF_AliasKeyPass"})
        EXPECT_EQ(release->GetValue(QString::fromLatin1(name)), QString()) << name;
    EXPECT_EQ(third->edKeyStore->text(), QString());
}

TEST_F(CertificatesPage, EnvironmentOptionsGoToTheEnvironmentFileAndTheSettings)
{
    tool.behave(kTwoAliases);
    auto page = PageWith(tool.path());
    page->edKeyStore->setText(store);
    page->edKeyStorePass->setText(QStringLiteral("store secret"));
    page->GetCertificatesClick();
    page->cbAlias->setCurrentIndex(1);
    page->edAliasPass->setText(QStringLiteral("alias secret"));
    // One call fills two places, the environment file and the settings. The checks below read each
    // of them separately.
    page->WriteEnvOptions();
    const QString condition = QStringLiteral("'$(Platform)'=='Android'");
    // The full path is written here, unlike in the project options, as there is no project folder
    // to resolve a relative one against.
    EXPECT_EQ(ReadEnvOption(QStringLiteral("ENV_PF_KeyStore"), condition), store);
    EXPECT_EQ(ReadEnvOption(QStringLiteral("ENV_PF_AliasKey"), condition), QStringLiteral("two"));
    EXPECT_EQ(Cryptutils::DecryptPassword(ReadEnvOption(QStringLiteral("ENV_PF_KeyStorePass"), condition)),
              QStringLiteral("store secret"));
    EXPECT_EQ(Cryptutils::DecryptPassword(ReadEnvOption(QStringLiteral("ENV_PF_AliasKeyPass"), condition)),
              QStringLiteral("alias secret"));
    QFile env(EnvOptionsFileName());
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    // Both passwords contain the word "secret", so one search through the raw bytes covers them
    // both.
    EXPECT_FALSE(env.readAll().contains("secret"));
    // Masking with the two read bits and comparing with no permissions shows that neither the
    // group nor others may read the file.
    EXPECT_EQ(env.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(Cryptutils::DecryptPassword(
                  AppIniFile()->ReadString(sSettingsSection, QStringLiteral("AliasKeyPass"), QString())),
              QStringLiteral("alias secret"));

    auto again = PageWith(tool.path());
    // Loading runs a listing as well, so the script with two aliases must still be active for
    // "two" to be found and selected.
    again->LoadEnvOptions();
    EXPECT_EQ(again->edKeyStore->text(), store);
    EXPECT_EQ(again->edKeyStorePass->text(), QStringLiteral("store secret"));
    EXPECT_EQ(again->cbAlias->currentText(), QStringLiteral("two"));
    EXPECT_EQ(again->edAliasPass->text(), QStringLiteral("alias secret"));

    // A listing that fails clears all four.
    tool.behave(QStringLiteral("echo 'keytool error: broken'; exit 1"));
    auto failing = PageWith(tool.path());
    // The tool's error is swallowed on this route, unlike after a click on the fetch button, where
    // it is raised.
    failing->LoadEnvOptions();
    EXPECT_EQ(failing->edKeyStore->text(), QString());
    EXPECT_EQ(failing->edKeyStorePass->text(), QString());
    EXPECT_EQ(failing->edAliasPass->text(), QString());
    // A keystore that is gone is not shown.
    QFile::remove(store);
    // The environment file still names the keystore, so the page has to check the disk before it
    // shows the path.
    auto gone = PageWith(tool.path());
    gone->LoadEnvOptions();
    EXPECT_EQ(gone->edKeyStore->text(), QString());
}

TEST_F(CertificatesPage, ValidationWantsAllFourOrNone)
{
    tool.behave(kOneAlias);
    auto page = PageWith(tool.path());
    // An empty page counts as valid, since signing may be left unconfigured. The result lists the
    // names of the properties that are missing or wrong.
    EXPECT_TRUE(page->GetValidateProperties().isEmpty());
    page->edKeyStore->setText(store);
    EXPECT_FALSE(page->GetValidateProperties().isEmpty());
    page->edKeyStorePass->setText(QStringLiteral("pw"));
    page->GetCertificatesClick();
    // The listing has selected the alias by itself, so three of the four values are there and only
    // the alias password is reported.
    EXPECT_EQ(page->GetValidateProperties(), QStringList{QStringLiteral("AliasKeyPass")});
    page->edAliasPass->setText(QStringLiteral("apw"));
    EXPECT_TRUE(page->GetValidateProperties().isEmpty());
    // The edits stay as they are and only the file goes. Validation looks at the disk each time it
    // is asked and does not rely on an earlier check.
    QFile::remove(store);
    EXPECT_EQ(page->GetValidateProperties(), QStringList{QStringLiteral("KeyStore")});
}

TEST_F(CertificatesPage, DeleteAskFirstAndCheckPasswordsWantsEverything)
{
    tool.behave(kTwoAliases);
    auto page = PageWith(tool.path());
    page->edKeyStore->setText(store);
    page->edKeyStorePass->setText(QStringLiteral("pw"));
    page->GetCertificatesClick();
    // The run counter starts again at zero, which keeps the listing above out of the counts below.
    tool.reset();
    // The answer has to be queued before the click, because the question is asked and answered
    // inside the call.
    kx::DialogScript::push(mrNo);
    page->DeleteAliasClick();
    EXPECT_EQ(tool.runs(), 0);
    EXPECT_EQ(kx::DialogScript::asked().last().text,
              QStringLiteral("Are you sure that you want to permanently delete the selected certificate: \"one\"?"));
    kx::DialogScript::push(mrYes);
    page->DeleteAliasClick();
    // Runs are numbered from 1, so args(1) belongs to the delete and not to the listing that
    // follows it. Only the first three arguments are compared.
    EXPECT_EQ(tool.args(1).mid(0, 3), QStringList({"-delete", "-alias", "one"}));
    EXPECT_EQ(tool.runs(), 2); // the delete and the listing after it
    page->CheckPasswordsClick();
    EXPECT_EQ(kx::DialogScript::asked().last().text, sAllFieldsRequired);
    // The count is still 2: with the alias password missing, the check stops at the message and
    // does not start the tool.
    EXPECT_EQ(tool.runs(), 2);
    page->ResetAllClick();
    EXPECT_EQ(page->edKeyStore->text(), QString());
    EXPECT_EQ(page->edKeyStorePass->text(), QString());
}

TEST_F(CertificatesPage, TheFrameIsRegisteredForTheStoreBuildType)
{
    // The platform's Initialize registers the page with the platform.
    AndroidPlatform::Initialize();
    // The page is registered for a platform by name, so the platform has to be there before the
    // frame's own Initialize is called.
    ASSERT_TRUE(PlatformManager().PlatformExists(QStringLiteral("Android")));
    CertificatesManagementFrame::Initialize();
    // Comparing the addresses shows that this very class was registered for the build type, and
    // not merely some page.
    EXPECT_EQ(FindPlatformConfigurationFrame(QStringLiteral("Android"), QStringLiteral("AppStore")),
              &TCertificatesManagement::FrameClass);
    // Finalization takes the registration back, after which the lookup answers null as it does for
    // a build type without a page.
    CertificatesManagementFrame::finalization();
    EXPECT_EQ(FindPlatformConfigurationFrame(QStringLiteral("Android"), QStringLiteral("AppStore")), nullptr);
}

namespace {

// Queues one dialog answer that fills in and completes the certificate wizard. It has to be called
// before the click that opens the wizard, and each call serves one wizard run.
void ScriptWizard(const QString& file, const QString& storePass, const QString& alias, const QString& aliasPass)
{
    kx::DialogAnswer a;
    a.result = mrCancel;
    a.press = {QStringLiteral("Next >"), QStringLiteral("Finish")};
    // The values are captured by copy, as the function runs when the wizard opens, long after
    // ScriptWizard has returned and its parameters may be gone.
    a.onForm = [=](QWidget* form) {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // The pages are found by their type, so a wizard without page 1 simply skips this part
            // and the values meant for it are not used.
            if (auto* p1 = dynamic_cast<CertificateCreationFramePage1::TCertificateCreationPage1*>(w)) {
                p1->edFile->setText(file);
                p1->edPassword->setText(storePass);
                p1->edConfirm->setText(storePass);
            }
        }
        // Page 2 exists once page 1 is left: fill it when it is shown.
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Next >") && b->isEnabled()) b->click();
        // The children are searched again because the list from the first search was made before
        // page 2 existed.
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (auto* p2 = dynamic_cast<CertificateCreationFramePage2::TCertificateCreationPage2*>(w)) {
                p2->edAlias->setText(alias);
                p2->edPassword->setText(aliasPass);
                p2->edConfirm->setText(aliasPass);
                // Of the name parts only the name and the organization are filled in. The tool
                // then reports the owner as CN=Ann Lee, O=Org, which the test looks for.
                p2->edFirstLastName->setText(QStringLiteral("Ann Lee"));
                p2->edOrganization->setText(QStringLiteral("Org"));
                p2->edValidity->setText(QStringLiteral("40"));
            }
        }
    };
    kx::DialogScript::push(a);
}

} // namespace

TEST(CertificatesPageReal, NewKeystoreAndAliasesThroughTheWizard)
{
    const QString tool = keytooltest::RealKeyTool();
    // The scripted tool cannot show whether the arguments really work, so this test needs a JDK
    // and is skipped, not failed, where there is none.
    if (tool.isEmpty()) GTEST_SKIP() << "no JDK key tool on this machine";
    // This test does not use the fixture, so it has to clear the shared dialog script itself, here
    // and at the end.
    kx::DialogScript::clear();
    QTemporaryDir dir;
    auto page = PageWith(tool);
    const QString store = dir.filePath(QStringLiteral("made here.keystore"));
    // The space, the double quotes and the dollar sign would be changed by a shell or by careless
    // quoting, so the password arrives intact only if the arguments are passed exactly.
    const QString storePass = QStringLiteral("st \"o\" $re");
    // The alias gets the password of the store, because PKCS12 keystores, the default of newer
    // JDKs, do not support a different one for the key.
    ScriptWizard(store, storePass, QStringLiteral("first"), storePass);
    page->NewKeystoreClick();
    EXPECT_EQ(kx::DialogScript::asked().last().text, sKeystoreCreated);
    // After the wizard the page takes over the new file and password and lists the aliases,
    // without any input from the test.
    EXPECT_EQ(page->edKeyStore->text(), store);
    EXPECT_EQ(page->edKeyStorePass->text(), storePass);
    EXPECT_EQ(page->cbAlias->count(), 1);
    EXPECT_EQ(page->cbAlias->currentText(), QStringLiteral("first"));
    EXPECT_FALSE(page->lblCreationDate->text().isEmpty());
    EXPECT_FALSE(page->btnDeleteAlias->isEnabled());
    // The wrapper is asked directly, so the owner is checked against what the tool recorded and
    // not against the page's own fields.
    const QString info = page->KeyTools()->GetAliasInfo(store, storePass, QStringLiteral("first"));
    EXPECT_TRUE(info.contains(QLatin1String("CN=Ann Lee, O=Org"))) << info.toStdString();

    // The new alias goes into the keystore already open on the page, so the file and store
    // password for page 1 are left empty.
    ScriptWizard(QString(), QString(), QStringLiteral("second"), storePass);
    page->AddAliasClick();
    EXPECT_EQ(kx::DialogScript::asked().last().text, sCertificateAdded);
    EXPECT_EQ(page->cbAlias->count(), 2);
    // The alias just added is selected, not the first one as after a plain listing.
    EXPECT_EQ(page->cbAlias->currentText(), QStringLiteral("second"));
    EXPECT_TRUE(page->btnDeleteAlias->isEnabled());

    // No password is typed before this check, so it succeeds only if the page kept the one given
    // in the wizard for the new alias.
    page->CheckPasswordsClick();
    EXPECT_EQ(kx::DialogScript::asked().last().text, sPasswordsValid);

    kx::DialogScript::push(mrYes);
    page->DeleteAliasClick();
    // One alias remains after the delete and the listing that follows it, and the last one may not
    // be deleted.
    EXPECT_EQ(page->cbAlias->count(), 1);
    EXPECT_FALSE(page->btnDeleteAlias->isEnabled());

    // A first alias that fails leaves the new keystore in the wrapper while
    // the edits show the previous one.
    const QString other = dir.filePath(QStringLiteral("second.keystore"));
    // The letters outside ASCII in the password make the real tool fail, which gives the error
    // needed here without a script.
    ScriptWizard(other, QStringLiteral("pässwörd"), QStringLiteral("x"), QStringLiteral("pässwörd"));
    EXPECT_THROW(page->NewKeystoreClick(), ENonAIRException);
    // After such a failure the wrapper and the edits name different keystores. Code that uses the
    // wrapper's file name must not assume that it matches what the page shows.
    EXPECT_EQ(page->KeyTools()->FileName(), other);
    EXPECT_EQ(page->edKeyStore->text(), store);
    kx::DialogScript::clear();
}
