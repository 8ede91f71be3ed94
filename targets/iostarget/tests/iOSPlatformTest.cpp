// The iOS platforms: identities, build types and their keys, project
// defaults and nodes, the universal-binary build action and the
// environment file.
#include "iostarget/iOSPlatform.h"

#include "TargetTestSupport.h"

#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ToolsAPI.h"

using namespace iOSPlatform;
using namespace kx::targettest;

namespace {
// Hands back the concrete class rather than an interface, so tests can call its members directly.
// A temporary such as make<TiOSSimulatorPlatform>()->AllBuildTypes() stays alive until the end of
// the full expression.
template <class T>
IPtr<T> make()
{
    return IPtr<T>(new T);
}

// Registered as the 32-bit compiler in the universal-binary test. The class stores nothing itself;
// the test reads what was asked for from kx::compilerRequests().
class TRecordingAdapter : public TCompilerAdapter {
    TCompiler* CreateCompiler() override
    {
        return new TCompiler(QStringLiteral("pqciosarm.dll"), sOrnithPersonality, QStringLiteral("iOSDevice32"), false);
    }
};
} // namespace

TEST(iOSPlatformTest, IdentitiesAndAnswers)
{
    // Declared first, so it is destroyed only after the platforms created below it.
    PrivateFolders folders;
    auto sim = make<TiOSSimulatorPlatform>();
    auto d32 = make<TiOSDevice32Platform>();
    auto d64 = make<TiOSDevice64Platform>();
    EXPECT_EQ(sim->GetId(), 8);
    EXPECT_EQ(d32->GetId(), 64);
    EXPECT_EQ(d64->GetId(), 1024);
    EXPECT_EQ(d64->GetDisplayName(), QStringLiteral("iOS Device 64-bit"));
    EXPECT_EQ(sim->GetOSFamily(), 2);
    EXPECT_TRUE(sim->ForceShowWhenUnique());
    EXPECT_TRUE(sim->IsSDKRequiredToCompile(QStringLiteral("ornith.personality")));
    EXPECT_FALSE(sim->IsSDKRequiredToRun(sCorvanePersonality));
    EXPECT_TRUE(d32->IsSDKRequiredToCompile(sCorvanePersonality));
    EXPECT_EQ(sim->GetSDKFamilyName(), QStringLiteral("iOSSimulator"));
    EXPECT_EQ(d32->GetSDKFamilyName(), QStringLiteral("iOSDevice"));
    EXPECT_EQ(d32->GetCppPreprocessorToolName(), QStringLiteral("cppiosarm"));
    EXPECT_EQ(d64->GetCppPreprocessorToolName(), QStringLiteral("cppiosarm64"));
    // Walks 0 to 11 so that the unsupported numbers are pinned down too. The simulator answers yes
    // to 1, 4 and 9; the 64-bit device adds 0, 3 and 10. Streaming op names the number that
    // failed.
    for (int op = 0; op < 12; ++op) {
        EXPECT_EQ(sim->PlatformSupports(op), op == 1 || op == 4 || op == 9) << op;
        EXPECT_EQ(d64->PlatformSupports(op), op == 0 || op == 1 || op == 3 || op == 4 || op == 9 || op == 10) << op;
    }
    // The same file kind 9 has an extension on the simulator and an empty one on the device, so
    // the answer depends on the platform and not on the number alone.
    EXPECT_EQ(sim->GetFileExtension(9), QStringLiteral(".rsm"));
    EXPECT_EQ(d32->GetFileExtension(9), QString());
    EXPECT_EQ(d32->GetFileExtension(2), QStringLiteral(".dylib"));
    EXPECT_EQ(d32->GetOutputExtension(QStringLiteral("CppManagedDynamicLibrary")), QStringLiteral(".dylib"));
    EXPECT_EQ(d32->GetOutputFilePrefix(QStringLiteral("CppStaticLibrary")), QStringLiteral("lib"));
    EXPECT_EQ(d32->GetOutputFilePrefix(QStringLiteral("Library")), QString());
    EXPECT_EQ(d64->GetNamespaceSearchPaths(), QStringLiteral("System.iOS;iOSapi;Posix"));
    // The simulator object already exists when this entry is written, so the override has to be
    // looked up at the call and not kept from construction. The key is the platform name, which is
    // why the device still answers with its built-in paths afterwards.
    AppIniFile()->WriteString(QStringLiteral("NamespaceSearchPaths"), QStringLiteral("iOSSimulator"),
                              QStringLiteral("Sim"));
    EXPECT_EQ(sim->GetNamespaceSearchPaths(), QStringLiteral("Sim"));
    EXPECT_EQ(d64->GetNamespaceSearchPaths(), QStringLiteral("System.iOS;iOSapi;Posix"));
}

TEST(iOSPlatformTest, BuildTypesKeepTheirSpellings)
{
    PrivateFolders folders;
    auto d32 = make<TiOSDevice32Platform>();
    auto d64 = make<TiOSDevice64Platform>();
    EXPECT_EQ(d32->AllBuildTypes(), (QStringList{QStringLiteral("Debug"), QStringLiteral("Adhoc")}));
    EXPECT_EQ(d64->AllBuildTypes(),
              (QStringList{QStringLiteral("Debug"), QStringLiteral("Adhoc"), QStringLiteral("AppStore")}));
    // A build type that the platform does not offer gives null, so callers have to test the result
    // before using it.
    EXPECT_EQ(d32->BuildType(QStringLiteral("AppStore")), nullptr);
    EXPECT_TRUE(make<TiOSSimulatorPlatform>()->AllBuildTypes().isEmpty());

    // One expected key for a pair of build type and property. The spellings are irregular and
    // stored settings depend on them: Ad hoc ends in "AdHoc" for DeveloperIdentity but in "Adhoc"
    // for KeyChainAccess, and AutoDeveloperCertificate shortens to PF_AutoCertificate. A key can
    // therefore not be built by joining the two names.
    struct Row {
        const char* type;
        const char* property;
        const char* key;
    };
    for (const Row& r :
         {Row{"Debug", "DeveloperIdentity", "PF_DevDebug"}, Row{"Adhoc", "DeveloperIdentity", "PF_DevAdHoc"},
          Row{"Adhoc", "KeyChainAccess", "PF_KeyChainAccessAdhoc"},
          Row{"Adhoc", "EntitlementExtraKeyValues", "PF_EntitlementExtraKeyValuesAdhoc"},
          Row{"Adhoc", "AutoDeveloperCertificate", "PF_AutoCertificateAdHoc"},
          Row{"AppStore", "DeveloperProgramID", "PF_DevTeamIdAppStore"},
          Row{"AppStore", "KeyChainAccess", "PF_KeyChainAccessAppStore"}}) {
        EXPECT_EQ(d64->GetProjectOptionKey(QString::fromLatin1(r.type), QString::fromLatin1(r.property)),
                  QString::fromLatin1(r.key));
        // For these rows the environment key is the project option key with ENV_ in front.
        EXPECT_EQ(d64->GetEnvironmentKey(QString::fromLatin1(r.type), QString::fromLatin1(r.property)),
                  QStringLiteral("ENV_") + QString::fromLatin1(r.key));
    }
    // Eleven is the ten properties that Debug has as well, plus the install flag, which comes
    // last.
    EXPECT_EQ(d64->AllBuildTypeProperties(QStringLiteral("Adhoc")).size(), 11);
    EXPECT_EQ(d64->AllBuildTypeProperties(QStringLiteral("Adhoc")).last(), QStringLiteral("InstallAppOnDeviceAdhoc"));
    // The install flag exists only in the environment. Its project option key is empty, so the
    // ENV_ rule from the rows above does not extend to it and the environment key has to be asked
    // for separately.
    EXPECT_EQ(d64->GetProjectOptionKey(QStringLiteral("Adhoc"), QStringLiteral("InstallAppOnDeviceAdhoc")), QString());
    EXPECT_EQ(d64->GetEnvironmentKey(QStringLiteral("Adhoc"), QStringLiteral("InstallAppOnDeviceAdhoc")),
              QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc"));
    EXPECT_EQ(d64->AllBuildTypeProperties(QStringLiteral("Debug")).size(), 10);

    const auto rows = d64->GetBuildTypes();
    // ASSERT rather than EXPECT, because rows[1] and rows[2] are read next and a shorter list
    // would be indexed out of range.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (TOTABuildTypeConfig{QStringLiteral("PF_AdHoc"), QStringLiteral("PF_DevAdHoc"),
                                            QStringLiteral("PF_DevAdHoc"), QStringLiteral("iOSDevice64"),
                                            QStringLiteral("Ad-hoc"), QStringLiteral("iOSDevice64-Ad-hoc"),
                                            sHostBuildTypeAdHoc}));
    EXPECT_EQ(rows[2].environmentKey, QStringLiteral("PF_DevTeamIdAppStore"));
    EXPECT_EQ(d32->GetBuildTypes().size(), 2);

    EXPECT_FALSE(d32->GetBuildTypeAllowRun(QStringLiteral("Adhoc")));
    // The 32-bit platform does not offer AppStore, yet it still answers false here: the test is on
    // the name alone, not on the platform's own list of build types.
    EXPECT_FALSE(d32->GetBuildTypeAllowRun(QStringLiteral("AppStore")));
    EXPECT_TRUE(d32->GetBuildTypeAllowRun(QStringLiteral("adhoc"))) << "exact comparison";
    EXPECT_TRUE(d32->GetBuildTypeAllowRun(QStringLiteral("Debug")));
    EXPECT_EQ(d64->GetBuildTypeFrame(QStringLiteral("Debug")), nullptr);
}

TEST(iOSPlatformTest, InitializeProjectAndRemoteDebugPerConfiguration)
{
    PrivateFolders folders;
    auto d64 = make<TiOSDevice64Platform>();
    auto project = newProject();
    project->SetOffersVersionInfo(true);
    // Four sources for the remote debug choice: Debug has the flag for debug information in the
    // executable, Release has level 0, Info2 has level 2 and the base has level 1. Debug and Info2
    // are to get PQC_RemoteDebug; Release and the base are not.
    TBuildConfiguration* debug = project->Configuration(QStringLiteral("Debug"));
    TBuildConfiguration* release = project->Configuration(QStringLiteral("Release"));
    TBuildConfiguration* info2 = project->AddConfiguration(QStringLiteral("Info2"), project->BaseConfiguration());
    debug->SetBoolean(QStringLiteral("PQC_DebugInfoInExe"), true);
    release->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("0"));
    info2->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("2"));
    project->BaseConfiguration()->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("1"));
    // The debug settings must be in place before this call, since the remote debug values checked
    // below depend on them.
    d64->InitializeProject(asProject(project));

    // The defaults land in the iOSDevice64 child of the base configuration, not in the base
    // itself, so other platforms of the project keep their own.
    TBuildConfiguration* base = project->BaseConfiguration()->PlatformConfiguration(QStringLiteral("iOSDevice64"));
    EXPECT_TRUE(base->GetValue(QStringLiteral("VerInfo_Keys"))
                    .startsWith(QStringLiteral(
                        "CFBundleName=$(MSBuildProjectName);CFBundleDevelopmentRegion=en;CFBundleDisplayName=")));
    EXPECT_TRUE(base->GetValue(QStringLiteral("VerInfo_Keys"))
                    .endsWith(QStringLiteral("Siri;ITSAppUsesNonExemptEncryption=false")));
    EXPECT_EQ(base->GetValue(QStringLiteral("VerInfo_UIDeviceFamily")), QStringLiteral("iPhoneAndiPad"));
    EXPECT_TRUE(base->GetBoolean(QStringLiteral("VerInfo_IncludeVerInfo")));
    EXPECT_EQ(base->GetValue(QStringLiteral("BT_BuildType")), QStringLiteral("Debug"));
    EXPECT_EQ(base->GetValue(QStringLiteral("VerInfo_BundleId")), QStringLiteral("$(MSBuildProjectName)"));
    EXPECT_FALSE(base->HasValue(QStringLiteral("PQC_RemoteDebug"), false)) << "never for the base itself";
    EXPECT_TRUE(
        debug->PlatformConfiguration(QStringLiteral("iOSDevice64"))->GetBoolean(QStringLiteral("PQC_RemoteDebug")));
    EXPECT_TRUE(
        info2->PlatformConfiguration(QStringLiteral("iOSDevice64"))->GetBoolean(QStringLiteral("PQC_RemoteDebug")));
    EXPECT_FALSE(release->PlatformConfiguration(QStringLiteral("iOSDevice64"))
                     ->HasValue(QStringLiteral("PQC_RemoteDebug"), false));

    // The simulator has no build types, so its project must not receive a BT_BuildType default.
    auto sim = make<TiOSSimulatorPlatform>();
    auto simProject = newProject();
    sim->InitializeProject(asProject(simProject));
    EXPECT_FALSE(simProject->BaseConfiguration()
                     ->PlatformConfiguration(QStringLiteral("iOSSimulator"))
                     ->HasValue(QStringLiteral("BT_BuildType")));
    EXPECT_NO_THROW(d64->InitializeProject(asProject(newProject(QStringLiteral("Bare"), false))));
}

TEST(iOSPlatformTest, ContainersAndUniversalBinary)
{
    PrivateFolders folders;
    kx::setKnownPlatforms({});
    PlatformManager().Add(IPtr<IOTAPlatform>(new TiOSDevice64Platform));
    auto sim = make<TiOSSimulatorPlatform>();
    auto project = newProject();
    EXPECT_EQ(sim->GetPlatformContainer(nullptr, asProject(project), QString()).size(), 1);
    EXPECT_EQ(sim->GetPlatformContainerId(), QStringList{sTargetFolderName});
    // Fetched back through the manager as an interface, so the container and build action below
    // are reached by interface query, not through the concrete class.
    IPtr<IOTAPlatform> d64 = PlatformManager().GetPlatform(QStringLiteral("iOSDevice64"));
    const auto nodes = Supports<IPlatformContainerCreator>(d64)->GetPlatformContainer(nullptr, asProject(project),
                                                                                      QStringLiteral("L"));
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(dynamic_cast<TPlatformNode*>(Supports<IModelContainer>(nodes[1]).get())->Number(), 2);

    // The request list is shared by the whole process; without clearing it the counts below could
    // include earlier requests.
    kx::clearCompilerRequests();
    auto build = Supports<IPlatformSpecificBuildAction>(d64);
    ASSERT_TRUE(build);
    project->SetCurrent(QStringLiteral("iOSDevice64"), QStringLiteral("Release"));
    project->SetPlatforms({QStringLiteral("iOSDevice32"), QStringLiteral("iOSDevice64")});
    // The Release configuration for iOSDevice64, which SetCurrent has just made the current pair.
    // The universal-binary flag is set here further down.
    TBuildConfiguration* active =
        project->Configuration(QStringLiteral("Release"))->PlatformConfiguration(QStringLiteral("iOSDevice64"));
    build->DoBuildAction(asProject(project), 1);
    EXPECT_TRUE(kx::compilerRequests().isEmpty()) << "no universal binary asked for";
    active->SetBoolean(QStringLiteral("PQC_GenerateUniversalBinaryFile"), true);
    build->DoBuildAction(asProject(project), 1);
    EXPECT_TRUE(kx::compilerRequests().isEmpty()) << "no compiler registered: nothing, no error";
    // The action of the 64-bit platform asks for the 32-bit half, so the compiler is registered
    // under iOSDevice32.
    PlatformManager().RegisterCompiler(QStringLiteral("iOSDevice32"), sOrnithPersonality,
                                       IPtr<ICompiler>(new TRecordingAdapter));
    // Mode 3 differs from the 1 of the earlier calls, so the recorded value shows that the mode is
    // passed on.
    build->DoBuildAction(asProject(project), 3);
    ASSERT_EQ(kx::compilerRequests().size(), 1);
    EXPECT_EQ(kx::compilerRequests()[0].settingsPlatform, QStringLiteral("iOSDevice32"));
    EXPECT_EQ(kx::compilerRequests()[0].compileMode, 3);
    // Two calls that must add nothing: first iOSDevice32 is missing from the project's platforms,
    // then it is back but the personality is the other one. The count stays at the 1 left by the
    // successful call.
    project->SetPlatforms({QStringLiteral("iOSDevice64")});
    build->DoBuildAction(asProject(project), 3);
    project->SetPlatforms({QStringLiteral("iOSDevice32")});
    project->SetPersonality(sCorvanePersonality);
    build->DoBuildAction(asProject(project), 3);
    EXPECT_EQ(kx::compilerRequests().size(), 1);
}

TEST(iOSPlatformTest, EnvironmentFileAndTemplates)
{
    PrivateFolders folders;
    // Templates and the user's own file have to exist before the platforms are created, because
    // creating a platform copies missing templates to the application data folder. A file already
    // there, "mine", is kept.
    folders.writeTemplate(QStringLiteral("iOS/Entitlement.TemplateiOS.xml"), "<e/>");
    folders.writeTemplate(QStringLiteral("iOS/info.plist.TemplateiOS.xml"), "<i/>");
    folders.writeAppData(QStringLiteral("info.plist.TemplateiOS.xml"), "mine");
    // The objects are dropped at once; only the effect of creating them matters.
    make<TiOSDevice32Platform>();
    make<TiOSDevice64Platform>();
    EXPECT_EQ(folders.appDataFile(QStringLiteral("Entitlement.TemplateiOS.xml")), "<e/>");
    EXPECT_EQ(folders.appDataFile(QStringLiteral("info.plist.TemplateiOS.xml")), "mine");

    // Has to run before the file is saved, so that the platforms' values get into it;
    // finalization() at the end is its counterpart.
    initialization();
    // The quotes inside the value must come back unchanged from the saved file. This entry and the
    // next spell the section differently, and both have to be found.
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-Adhoc"), QStringLiteral("DeveloperIdentity"),
                              QStringLiteral("iPhone Distribution: A \"B\""));
    AppIniFile()->WriteString(QStringLiteral("Provision\\iOSDevice64-AdHoc"), QStringLiteral("InstallAppOnDeviceAdhoc"),
                              QStringLiteral("true"));
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(saveAndLintEnvFile()));
    // Values are kept per platform under a condition, so one property name can hold different
    // values for the two devices.
    const QString c64 = QStringLiteral("'$(Platform)'=='iOSDevice64'");
    const QString c32 = QStringLiteral("'$(Platform)'=='iOSDevice32'");
    EXPECT_EQ(env.GetProperty(QStringLiteral("ENV_PF_DevAdHoc"), c64), QStringLiteral("iPhone Distribution: A \"B\""));
    EXPECT_EQ(env.GetProperty(QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc"), c64), QStringLiteral("true"))
        << "sections meet whatever the case";
    EXPECT_TRUE(env.HasProperty(QStringLiteral("ENV_PF_DevAppStore"), c32))
        << "the 32-bit callback writes AppStore too";
    EXPECT_EQ(env.PropertyNames(c64).size(), 31);
    finalization();
}
