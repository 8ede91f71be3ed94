// The macOS signing pages: registration by the platforms present, the
// values of a configuration (the password stored encrypted and shown
// decrypted), of the legacy settings and of the environment file.
#include "macostarget/OSXSigningPages.h"
#include "macostarget/OSXPlatform.h"

#include "TargetTestSupport.h"

#include "hostcore/Cryptutils.h"
#include "kxtest/QtPrinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace OSXSigningPages;
using namespace kx::targettest;

namespace {

// Checks that the macOS signing pages appear only for platforms the platform manager holds, and
// that their values survive each store they pass through. The first test starts and ends the page
// units under different sets of known platforms. The other two fill frames, write them to a
// platform's configuration with SetValues and to the settings with WriteEnvOptions, save the
// environment file, and read the values back. Each test sets the known platforms first, because
// registration depends on what the manager holds at that moment.
const QString kCondition64 = QStringLiteral("'$(Platform)'=='OSX64'");

// Ends all three page units, whichever of them registered a page. In the first half of the
// registration test the 32-bit page has none, so a unit's finalization must accept that.
void endPageUnits()
{
    OSXSandBoxPage::finalization();
    OSX64SandBoxPage::finalization();
    OSX64DeveloperIDPage::finalization();
}

TEST(OSXSigningPagesTest, PagesAreRegisteredForThePlatformsTheManagerHolds)
{
    PrivateFolders folders;
    kx::setKnownPlatforms({});
    OSXSandBoxPage::Initialize();
    OSX64DeveloperIDPage::Initialize();
    EXPECT_FALSE(FindPlatformConfigurationFrame("OSX32", "AppStore"));
    EXPECT_FALSE(FindPlatformConfigurationFrame("OSX64", "DeveloperID"));

    // The manager already holds "OSX32": Initialize adds only "OSX64" and
    // its two pages.
    kx::setKnownPlatforms({QStringLiteral("OSX32")});
    OSXPlatform::Initialize();
    EXPECT_FALSE(FindPlatformConfigurationFrame("OSX32", "AppStore"));
    // A platform object made here, not the manager's, so the null results come from the missing
    // page registration and not from the kind of object the host holds for OSX32.
    IPtr<OSXPlatform::TOSX32Platform> p32(new OSXPlatform::TOSX32Platform);
    EXPECT_EQ(p32->GetBuildTypeFrame("AppStore"), nullptr);
    EXPECT_EQ(p32->GetBuildTypeFrame("DeveloperID"), nullptr);
    const auto p64 = Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform("OSX64"));
    ASSERT_TRUE(p64);
    ASSERT_TRUE(p64->GetBuildTypeFrame("AppStore"));
    EXPECT_EQ(p64->GetBuildTypeFrame("AppStore")->className, "TOSX64SandBoxFrame");
    ASSERT_TRUE(p64->GetBuildTypeFrame("DeveloperID"));
    EXPECT_EQ(p64->GetBuildTypeFrame("DeveloperID")->className, "TOSX64DeveloperIDFrame");
    // The registered entry works as a factory: create builds the frame and, with no parent passed,
    // the unique_ptr is its owner.
    std::unique_ptr<TBasePlatformConfigFrame> f(p64->GetBuildTypeFrame("AppStore")->create(nullptr));
    EXPECT_EQ(dynamic_cast<TOSXSandBoxFrameBase*>(f.get())->Platform(), "OSX64");
    EXPECT_EQ(f->HelpContext, 16305);
    EXPECT_TRUE(f->GetValidateProperties().isEmpty());
    // The pages end before the platform unit, and the lookup that follows must fail although OSX64
    // has not been removed from the manager by name yet.
    endPageUnits();
    EXPECT_FALSE(FindPlatformConfigurationFrame("OSX64", "AppStore"));
    OSXPlatform::finalization();
    PlatformManager().Remove("OSX64");

    // A manager without either: both platforms and all three pages.
    kx::setKnownPlatforms({});
    OSXPlatform::Initialize();
    EXPECT_EQ(FindPlatformConfigurationFrame("OSX32", "AppStore")->className, "TOSXSandBoxFrame");
    EXPECT_FALSE(FindPlatformConfigurationFrame("OSX32", "DeveloperID"));
    endPageUnits();
    OSXPlatform::finalization();
    PlatformManager().Remove("OSX32");
    PlatformManager().Remove("OSX64");
}

TEST(OSXSigningPagesTest, SandBoxPageValues)
{
    PrivateFolders folders;
    kx::setKnownPlatforms(kx::standardPlatformNames());
    auto p = newProject();
    TBuildConfiguration* c32 = p->Configuration("Release")->PlatformConfiguration("OSX32");
    TBuildConfiguration* c64 = p->Configuration("Release")->PlatformConfiguration("OSX64");
    // Each value has two names: PF_DevSandBox is the page's MacDeveloper value and PF_SandBox its
    // ThirdPartyInstaller. The legacy settings use the page's names, the environment file the PF
    // names with ENV_ in front.
    c32->SetValue("PF_DevSandBox", "3rd Party Mac Developer Application: Shop");
    c32->SetValue("PF_SandBox", "3rd Party Mac Developer Installer: Shop");
    TOSXSandBoxFrame page;
    EXPECT_EQ(page.lbMacDeveloper->text(), "3rd Party Mac &Developer Certificate");
    EXPECT_EQ(page.lbThirdParty->buddy(), page.edThirdParty);
    page.SetConfiguration(c64, asProject(p));
    EXPECT_EQ(page.MacDeveloperProfile(), "") << "another platform's configuration changes nothing";
    page.SetConfiguration(c32, asProject(p));
    EXPECT_EQ(page.edMacDeveloper->text(), "3rd Party Mac Developer Application: Shop");
    EXPECT_EQ(page.ThirdPartyInstaller(), "3rd Party Mac Developer Installer: Shop");
    page.edThirdParty->setText("Installer 2");
    EXPECT_EQ(page.ThirdPartyInstaller(), "Installer 2");
    // SetValues checks the platform as SetConfiguration does: the OSX32 page writes nothing into
    // the OSX64 configuration, which stays without any value.
    page.SetValues(c64);
    EXPECT_TRUE(c64->ValueNames().isEmpty());
    page.SetValues(c32);
    EXPECT_EQ(c32->GetValue("PF_SandBox"), "Installer 2");

    page.WriteEnvOptions();
    // The section name is platform and build type joined by a hyphen, so each page has its own.
    // The values come from the page's edits, including the text changed above.
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\OSX32-AppStore", "ThirdPartyInstaller", ""), "Installer 2");
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\OSX32-AppStore", "MacDeveloper", ""),
              "3rd Party Mac Developer Application: Shop");
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(saveAndLintEnvFile()));
    const QString c = QStringLiteral("'$(Platform)'=='OSX32'");
    EXPECT_EQ(env.GetProperty("ENV_PF_DevSandBox", c), "3rd Party Mac Developer Application: Shop");
    EXPECT_EQ(env.GetProperty("ENV_PF_SandBox", c), "Installer 2");

    TOSX64SandBoxFrame other;
    other.LoadEnvOptions();
    EXPECT_EQ(other.MacDeveloperProfile(), "") << "the 64-bit page has its own section";
    TOSXSandBoxFrame again;
    again.LoadEnvOptions();
    EXPECT_EQ(again.ThirdPartyInstaller(), "Installer 2");
}

TEST(OSXSigningPagesTest, DeveloperIDPasswordIsStoredEncryptedAndShownDecrypted)
{
    PrivateFolders folders;
    kx::setKnownPlatforms(kx::standardPlatformNames());
    auto p = newProject();
    TBuildConfiguration* c64 = p->Configuration("Debug")->PlatformConfiguration("OSX64");
    TOSX64DeveloperIDFrame page;
    EXPECT_EQ(page.edAppSpecificPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page.cbStapleTicket->text(), "Attach a ticket to the notarized application to allow it to run offline");
    EXPECT_EQ(page.HelpContext, 0);
    page.SetAppleID("dev@example.org");
    page.SetAppSpecificPassword("abcd-efgh-ijkl-mnop");
    page.SetDeveloperIDCert("Developer ID Application: Shop (TEAM)");
    page.SetStapleTicket(true);
    EXPECT_EQ(page.AppSpecificPassword(), "abcd-efgh-ijkl-mnop");
    EXPECT_TRUE(page.StapleTicket());
    page.SetValues(c64);
    // The encrypted text is not compared with a fixed cipher text: the test asks that it differ
    // from the plain password and decrypt back to it.
    const QString stored = c64->GetValue("PF_AppSpecificPassword");
    EXPECT_NE(stored, "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(Cryptutils::DecryptPassword(stored), "abcd-efgh-ijkl-mnop");
    EXPECT_TRUE(c64->GetBoolean("PF_StapleTicket"));

    TOSX64DeveloperIDFrame shown;
    shown.SetConfiguration(p->Configuration("Debug")->PlatformConfiguration("OSX32"), asProject(p));
    EXPECT_EQ(shown.AppleID(), "");
    shown.SetConfiguration(c64, asProject(p));
    EXPECT_EQ(shown.edAppSpecificPassword->text(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(shown.AppleID(), "dev@example.org");
    EXPECT_EQ(shown.DeveloperIDCert(), "Developer ID Application: Shop (TEAM)");
    EXPECT_TRUE(shown.cbStapleTicket->isChecked());

    // An empty password goes through the encryption too.
    shown.SetAppSpecificPassword(QString());
    // The box was loaded as checked, so one click clears it, by the path a user takes; SetValues
    // then has to overwrite the stored true with false.
    shown.cbStapleTicket->click();
    EXPECT_FALSE(shown.StapleTicket());
    shown.SetValues(c64);
    // Comparing two encryptions works only while EncryptPassword gives the same result for the
    // same input; a random salt would break this line.
    EXPECT_EQ(c64->GetValue("PF_AppSpecificPassword"), Cryptutils::EncryptPassword(QString()));
    EXPECT_FALSE(c64->GetBoolean("PF_StapleTicket"));

    // The first frame still holds the full password and the checked box; clearing them in the
    // other frame and in the configuration did not touch it.
    page.WriteEnvOptions();
    const QString legacy = AppIniFile()->ReadString("Provision\\OSX64-DeveloperID", "AppSpecificPassword", "");
    EXPECT_NE(legacy, "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(Cryptutils::DecryptPassword(legacy), "abcd-efgh-ijkl-mnop");
    EXPECT_TRUE(AppIniFile()->ReadBool("Provision\\OSX64-DeveloperID", "StapleTicket", false));
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(saveAndLintEnvFile()));
    QStringList names;
    // The platform's group may hold other properties, so only the signing ones are kept. The
    // comparison below is ordered: PropertyNames has to give them in that sequence.
    for (const QString& n : env.PropertyNames(kCondition64))
        if (n.startsWith("ENV_PF_")) names << n;
    EXPECT_EQ(names, (QStringList{"ENV_PF_AppleID", "ENV_PF_AppSpecificPassword", "ENV_PF_DeveloperIDCert",
                                  "ENV_PF_StapleTicket"}));
    EXPECT_EQ(Cryptutils::DecryptPassword(env.GetProperty("ENV_PF_AppSpecificPassword", kCondition64)),
              "abcd-efgh-ijkl-mnop");
    EXPECT_NE(env.GetProperty("ENV_PF_AppSpecificPassword", kCondition64), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(env.GetProperty("ENV_PF_StapleTicket", kCondition64), "True");

    // A new frame closes the circle: LoadEnvOptions has to decrypt the stored password, as
    // SetConfiguration does for a configuration.
    TOSX64DeveloperIDFrame loaded;
    loaded.LoadEnvOptions();
    EXPECT_EQ(loaded.AppSpecificPassword(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(loaded.AppleID(), "dev@example.org");
    EXPECT_TRUE(loaded.StapleTicket());
}

} // namespace
