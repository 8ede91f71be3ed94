// The macOS platforms: build types, Initialize with its callbacks, the Loom
// check and the project defaults.
#include "macostarget/OSXPlatform.h"

#include "TargetTestSupport.h"

#include "hostdesign/FrameworkServices.h"

using namespace OSXPlatform;
using namespace kx::targettest;

// Builds both platforms directly, without Initialize or the platform manager, and compares the
// answers in which they differ.
TEST(OSXPlatformTest, BuildTypesAndAnswers)
{
    // Declared first and therefore destroyed last, after the platforms created below.
    PrivateFolders folders;
    IPtr<TOSX32Platform> p32(new TOSX32Platform);
    IPtr<TOSX64Platform> p64(new TOSX64Platform);
    // The order of the build types is compared too. The third one on OSX64 goes with
    // HasDeveloperID, which that class alone overrides to return true.
    EXPECT_EQ(p32->AllBuildTypes(), (QStringList{QStringLiteral("Debug"), QStringLiteral("AppStore")}));
    EXPECT_EQ(p64->AllBuildTypes(),
              (QStringList{QStringLiteral("Debug"), QStringLiteral("AppStore"), QStringLiteral("DeveloperID")}));
    // These keys are the names the signing pages write: ENV_PF_StapleTicket in the Developer ID
    // page's WriteEnvOptions, PF_DevSandBox in the App Store page's SetValues. Renaming one means
    // changing page and platform together.
    EXPECT_EQ(p64->GetEnvironmentKey(QStringLiteral("DeveloperID"), QStringLiteral("StapleTicket")),
              QStringLiteral("ENV_PF_StapleTicket"));
    EXPECT_EQ(p32->GetProjectOptionKey(QStringLiteral("AppStore"), QStringLiteral("MacDeveloper")),
              QStringLiteral("PF_DevSandBox"));
    EXPECT_EQ(p64->GetBuildTypeFinalExtension(QStringLiteral("Debug")), QStringLiteral(".app"));
    EXPECT_EQ(p32->GetId(), 4);
    EXPECT_EQ(p64->GetId(), 4096);
    // TOSX32Platform has its own InitExtensionMaps and TOSX64Platform does not, so the same number
    // has an extension on one and an empty string on the other.
    EXPECT_EQ(p32->GetFileExtension(11), QStringLiteral(".dylib.rsm"));
    EXPECT_EQ(p64->GetFileExtension(11), QString());
    EXPECT_EQ(p64->GetOutputFilePrefix(QStringLiteral("Package")), QStringLiteral("kpl"));
    EXPECT_FALSE(p64->IsAvailable(sOrnithPersonality));
    // The cast picks the IOTAPlatform base, and the Supports calls below then ask the object for
    // its other interfaces from there.
    IPtr<IOTAPlatform> asPlatform(static_cast<IOTAPlatform*>(p64.get()));
    EXPECT_TRUE(Supports<IOTAPlatform190>(asPlatform));
    EXPECT_FALSE(Supports<IOTAPlatform210>(asPlatform));
    EXPECT_TRUE(Supports<IPlatformProvisionInformation>(asPlatform));
    EXPECT_EQ(p64->GetPlatformContainerId(), QStringList{sBuildTypeConfigurationFolderName});
}

// Covers a manager that already knows one of the two platforms: Initialize must leave OSX32 alone
// and add OSX64 with its callback.
TEST(OSXPlatformTest, InitializeOnceWithBothCallbacksWritingValidXml)
{
    PrivateFolders folders;
    // Has to exist before Initialize; the test later expects its content in the application data
    // folder, under the file name without OSX64.
    folders.writeTemplate(QStringLiteral("OSX64/info.plist.TemplateOSX.xml"), "<osx64/>");
    kx::setKnownPlatforms({QStringLiteral("OSX32")});
    Initialize();
    // The repeated call must change nothing, as the platform added by the first is now found.
    Initialize();
    // The cast gives null both for a missing platform and for one of another class, so this proves
    // that no TOSX32Platform was put in.
    EXPECT_FALSE(dynamic_cast<TOSX32Platform*>(PlatformManager().GetPlatform(QStringLiteral("OSX32")).get()));
    EXPECT_TRUE(dynamic_cast<TOSX64Platform*>(PlatformManager().GetPlatform(QStringLiteral("OSX64")).get()));
    EXPECT_EQ(folders.appDataFile(QStringLiteral("info.plist.TemplateOSX.xml")), "<osx64/>");
    // Written after Initialize and before the save. The value can reach the file only if the
    // callback reads the settings when the file is saved, not when it is registered.
    AppIniFile()->WriteString(QStringLiteral("Provision\\OSX64-DeveloperID"), QStringLiteral("AppleID"),
                              QStringLiteral("dev@example.org"));
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(saveAndLintEnvFile()));
    EXPECT_EQ(env.GetProperty(QStringLiteral("ENV_PF_AppleID"), QStringLiteral("'$(Platform)'=='OSX64'")),
              QStringLiteral("dev@example.org"));
    EXPECT_FALSE(env.Conditions().contains(QStringLiteral("'$(Platform)'=='OSX32'"))) << "OSX32 was known: no callback";
    finalization();
}

// Runs CheckProject on three projects: one with Loom namespaces, one that breaks several rules at
// once, and one without findings.
TEST(OSXPlatformTest, LoomCheck)
{
    PrivateFolders folders;
    IPtr<TOSX64Platform> p(new TOSX64Platform);
    // Packages registered earlier in the same process would otherwise take part in the dependency
    // search.
    kx::clearDesignPackages();
    // The packages form a graph with two cycles. mycomps needs middle, which needs mycomps again
    // and loomrtl, the one marked LOOM; ring1 and ring2 need each other and never reach it. A
    // search has to follow indirect references and still come to an end.
    kx::registerDesignPackage({QStringLiteral("mycomps"), QStringLiteral("mycomps"), {QStringLiteral("middle")}});
    kx::registerDesignPackage(
        {QStringLiteral("middle"), QStringLiteral("middle"), {QStringLiteral("mycomps"), QStringLiteral("loomrtl")}});
    kx::registerDesignPackage({QStringLiteral("loomrtl"), QStringLiteral("LOOM"), {}});
    kx::registerDesignPackage({QStringLiteral("ring1"), QStringLiteral("ring1"), {QStringLiteral("ring2")}});
    kx::registerDesignPackage({QStringLiteral("ring2"), QStringLiteral("ring2"), {QStringLiteral("ring1")}});
    // ZUV lists OSX64 and LoomFw lists only Win32, which gives one supporting and one unsupporting
    // framework.
    kx::registerFramework(QStringLiteral("ZUV"), sOrnithPersonality, QStringLiteral("Multi-Device"),
                          {QStringLiteral("OSX64")});
    kx::registerFramework(QStringLiteral("LoomFw"), sOrnithPersonality, QStringLiteral("Loom"),
                          {QStringLiteral("Win32")});

    // The three configurations hold four Loom entries: two in Debug, one in Release, a lower-case
    // one in the base. Exactly two messages are expected, so the count is neither one per entry
    // nor one per configuration.
    const QString nsMsg = QStringLiteral("The project explicitly uses the Loom namespace.");
    auto project = newProject();
    project->SetApplicationType(QStringLiteral("Console"));
    project->Configuration(QStringLiteral("Debug"))
        ->SetValue(QStringLiteral("PQC_Namespace"), QStringLiteral("System;Loom.Controls;Loom.Forms"));
    project->Configuration(QStringLiteral("Release"))
        ->SetValue(QStringLiteral("PQC_Namespace"), QStringLiteral("System;Loom.Controls"));
    project->BaseConfiguration()->SetValue(QStringLiteral("PQC_Namespace"), QStringLiteral("loom.Forms"));
    QStringList messages;
    EXPECT_FALSE(p->CheckProject(asProject(project), messages));
    EXPECT_EQ(messages, (QStringList{nsMsg, nsMsg}));

    // The namespaces are still set, and messages still holds the two texts of the previous call.
    // The empty list expected below thus also requires CheckProject to drop what the caller passed
    // in.
    project->SetFrameworkType(QStringLiteral("ZUV"));
    EXPECT_TRUE(p->CheckProject(asProject(project), messages)) << "a supporting framework ends the check";
    EXPECT_TRUE(messages.isEmpty());

    auto app = newProject();
    app->SetFrameworkType(QStringLiteral("LoomFw"));
    app->SetOffersCodeManager(true);
    app->SetOffersModuleUpdater(true);
    app->SetFrameworkKind(sLoomFrameworkName);
    // ring1 leads only into the ring, so the runtime package message has to come from mycomps, by
    // way of middle to loomrtl. Loom.Graphics.pas supplies the namespaced unit despite its folder
    // and extension.
    app->SetModuleUpdaterLists({{0, QStringLiteral("src/Loom.Graphics.pas")}}, {{11, QStringLiteral("ring1.kpk")}});
    app->SetModuleEntries({{11, QStringLiteral("mycomps.kpk")}, {2, QStringLiteral("Other.pas")}});
    EXPECT_FALSE(p->CheckProject(asProject(app), messages));
    // Compares the whole list, so an additional message or a changed order fails as well.
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("The project's framework (Loom) does not support macOS 64-bit."),
                     QStringLiteral("The project is of type \"Application\" which is not supported by macOS 64-bit."),
                     QStringLiteral("The project uses Loom forms or has references to the Loom designer."),
                     QStringLiteral("The project references the Loom core runtime package."),
                     QStringLiteral("The project references explicitly namespaced Loom units.")}));

    auto clean = newProject(QStringLiteral("Clean"), false);
    clean->SetApplicationType(QStringLiteral("cppstaticlibrary"));
    EXPECT_TRUE(p->CheckProject(asProject(clean), messages));
}

// Checks what InitializeProject stores for OSX32 at two levels: below the base configuration, and
// below Debug and Release.
TEST(OSXPlatformTest, InitializeProjectDefaults)
{
    PrivateFolders folders;
    IPtr<TOSX32Platform> p(new TOSX32Platform);
    auto project = newProject();
    project->SetOffersVersionInfo(true);
    // Debug is given debug information and Release is not. That difference decides where
    // PQC_RemoteDebug is expected further down.
    project->Configuration(QStringLiteral("Debug"))
        ->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("2"));
    p->InitializeProject(asProject(project));
    TBuildConfiguration* pc = project->BaseConfiguration()->PlatformConfiguration(QStringLiteral("OSX32"));
    // Looks at the end of the key list only, so the entries before the last one can change without
    // failing the test.
    EXPECT_TRUE(pc->GetValue(QStringLiteral("VerInfo_Keys"))
                    .endsWith(QStringLiteral("NSContactsUsageDescription=The reason for accessing the contacts")));
    EXPECT_EQ(pc->GetValue(QStringLiteral("BT_BuildType")), QStringLiteral("Debug"));
    // Two checks are needed: the first shows that a value is stored, the second that it is false.
    // GetBoolean alone would not tell a stored False from a missing entry that reads as false.
    EXPECT_TRUE(pc->HasValue(QStringLiteral("VerInfo_IncludeVerInfo"), false));
    EXPECT_FALSE(pc->GetBoolean(QStringLiteral("VerInfo_IncludeVerInfo")));
    EXPECT_TRUE(project->Configuration(QStringLiteral("Debug"))
                    ->PlatformConfiguration(QStringLiteral("OSX32"))
                    ->GetBoolean(QStringLiteral("PQC_RemoteDebug")));
    // Asks for the presence of the value, not its content: Release must get no entry at all, not
    // even a False.
    EXPECT_FALSE(project->Configuration(QStringLiteral("Release"))
                     ->PlatformConfiguration(QStringLiteral("OSX32"))
                     ->HasValue(QStringLiteral("PQC_RemoteDebug"), false));
}
