// The Android platform: its tables and fixed answers, Initialize, templates,
// project checks, defaults and nodes, and the environment file.
#include "androidtarget/AndroidPlatform.h"

#include "TargetTestSupport.h"

#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ToolsAPI.h"

using namespace AndroidPlatform;
using namespace kx::targettest;

namespace {
// Constructing the platform already has an effect: its constructor copies template files into the
// application data folder. That is why each caller creates its PrivateFolders first.
IPtr<TAndroidPlatform> newPlatform() { return IPtr<TAndroidPlatform>(new TAndroidPlatform); }
} // namespace

TEST(AndroidPlatformTest, IdentityMapsAndFixedAnswers)
{
    PrivateFolders folders;
    auto p = newPlatform();
    EXPECT_EQ(p->GetName(), QStringLiteral("Android"));
    EXPECT_EQ(p->GetId(), 16);
    EXPECT_EQ(p->GetImageIndex(), 5);
    EXPECT_EQ(p->GetOSFamily(), 3);
    EXPECT_EQ(p->GetPathDelim(), QStringLiteral("/"));
    EXPECT_EQ(p->GetCppPreprocessorToolName(), QStringLiteral("cppaarm"));
    EXPECT_EQ(p->GetPlatformRemoteDir(), QStringLiteral(".\\assets\\internal\\"));
    EXPECT_FALSE(p->IsRemoteProfileRequiredToCompile());
    EXPECT_FALSE(p->IsRemoteProfileRequiredToRun());
    EXPECT_TRUE(p->IsSDKRequiredToCompile());
    EXPECT_TRUE(p->IsSDKRequiredToRun());
    // Out of the operations 0 to 13, exactly 0, 1, 5, 7 and 10 are supported. The number streamed
    // at the end names the operation that failed.
    for (int op = 0; op < 14; ++op)
        EXPECT_EQ(p->PlatformSupports(op), op == 0 || op == 1 || op == 5 || op == 7 || op == 10) << op;
    struct Row {
        const char* type;
        const char* ext;
        const char* prefix;
    };
    // Prefix and extension are looked up separately by project type, so they need not go together:
    // CppGuiApplication gives ".so" without "lib", while ZuvGuiApplication gives ".so" with it.
    for (const Row& r :
         {Row{"Application", ".so", "lib"}, Row{"Console", ".so", "lib"}, Row{"Library", ".so", "lib"},
          Row{"Package", ".a", "lib"}, Row{"CppStaticLibrary", ".a", "lib"}, Row{"CppGuiApplication", ".so", ""},
          Row{"ZuvGuiApplication", ".so", "lib"}, Row{"CppManagedDynamicLibrary", ".so", ""}}) {
        EXPECT_EQ(p->GetOutputExtension(QString::fromLatin1(r.type)), QString::fromLatin1(r.ext)) << r.type;
        EXPECT_EQ(p->GetOutputFilePrefix(QString::fromLatin1(r.type)), QString::fromLatin1(r.prefix)) << r.type;
    }
    // Entry 0 is a filler, so that the index equals the file kind: kinds[4] is ".a" and kinds[7]
    // is ".ocu". Kind 9 has no extension and must give an empty string.
    const char* kinds[] = {"", ".so", ".so", ".so", ".a", ".so", ".o", ".ocu", ".so", ""};
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(p->GetFileExtension(k), QString::fromLatin1(kinds[k])) << k;

    // The project type is compared without regard to case, but the whole name has to match:
    // "Service" alone is refused.
    EXPECT_TRUE(p->SupportsPlatformProjectType(QStringLiteral("androidSERVICE")));
    EXPECT_FALSE(p->SupportsPlatformProjectType(QStringLiteral("Service")));
    // The answer depends on both the type and the operation: a service refuses 11 and accepts 7.
    // An empty type, which stands for an ordinary project, accepts 12 and refuses 2.
    EXPECT_FALSE(p->ProjectTypeSupportsOperation(QStringLiteral("androidservice"), 11));
    EXPECT_TRUE(p->ProjectTypeSupportsOperation(QStringLiteral("AndroidService"), 7));
    EXPECT_TRUE(p->ProjectTypeSupportsOperation(QString(), 12));
    EXPECT_FALSE(p->ProjectTypeSupportsOperation(QString(), 2));
}

TEST(AndroidPlatformTest, BuildTypesWithTheirSigningKeys)
{
    PrivateFolders folders;
    auto p = newPlatform();
    // Supports starts from an interface pointer, so the object is first cast to IOTAPlatform and
    // the provisioning interface is then queried from there.
    auto info = Supports<IPlatformProvisionInformation>(static_cast<IOTAPlatform*>(p.get()));
    ASSERT_TRUE(info);
    // The newer interface answers with an empty list, while the older one below names both build
    // types. A caller that asks only the newer one sees none.
    EXPECT_TRUE(
        Supports<IPlatformProvisionInformation180>(static_cast<IOTAPlatform*>(p.get()))->GetBuildTypes().isEmpty());
    EXPECT_EQ(info->AllBuildTypes(), (QStringList{QStringLiteral("AppStore"), QStringLiteral("Debug")}));
    EXPECT_EQ(info->GetBuildTypeDisplayName(QStringLiteral("AppStore")), QStringLiteral("Application Store"));
    EXPECT_EQ(info->GetBuildTypeImageIndex(QStringLiteral("Debug")), 30);
    EXPECT_EQ(info->AllBuildTypeProperties(QStringLiteral("AppStore")),
              (QStringList{QStringLiteral("KeyStore"), QStringLiteral("KeyStorePass"), QStringLiteral("AliasKey"),
                           QStringLiteral("AliasKeyPass")}));
    // The keys are the property name behind a fixed prefix: AliasKeyPass becomes PF_AliasKeyPass
    // for the project options, and KeyStore becomes ENV_PF_KeyStore for the environment file.
    EXPECT_EQ(info->GetProjectOptionKey(QStringLiteral("AppStore"), QStringLiteral("AliasKeyPass")),
              QStringLiteral("PF_AliasKeyPass"));
    EXPECT_EQ(info->GetEnvironmentKey(QStringLiteral("AppStore"), QStringLiteral("KeyStore")),
              QStringLiteral("ENV_PF_KeyStore"));
    // Debug has no signing properties, so there is nothing for a user to fill in for it.
    EXPECT_TRUE(info->AllBuildTypeProperties(QStringLiteral("Debug")).isEmpty());
    EXPECT_EQ(info->GetBuildTypeFinalExtension(QStringLiteral("Debug")), QStringLiteral(".apk"));
    EXPECT_TRUE(info->GetBuildTypeAllowRun(QStringLiteral("AppStore")));
    // The lookup must cope with a build type that has no page and return null. The page is
    // registered by the Initialize of CertificatesManagementFrame, which this test does not call.
    EXPECT_EQ(info->GetBuildTypeFrame(QStringLiteral("AppStore")), nullptr) << "no provisioning page registered";
}

TEST(AndroidPlatformTest, InitializeAddsOnceAndRegistersOneCallback)
{
    PrivateFolders folders;
    // The list of known platforms must lack Android here, because Initialize adds its own platform
    // only when the name is not taken yet.
    kx::setKnownPlatforms({QStringLiteral("Win32")});
    Initialize();
    IPtr<IOTAPlatform> first = PlatformManager().GetPlatform(QStringLiteral("Android"));
    ASSERT_TRUE(dynamic_cast<TAndroidPlatform*>(first.get()));
    // A second call must keep the first object. The comparison is by reference, so a replacement
    // of the same class would fail as well.
    Initialize();
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Android")), first);

    // The settings are filled before the file is saved, since the registered callback takes the
    // values from there at the time of saving. The section name is made of platform and build
    // type.
    AppIniFile()->WriteString(QStringLiteral("Provision\\Android-AppStore"), QStringLiteral("KeyStore"),
                              QStringLiteral("/keys/release.keystore"));
    // The ampersand and the angle brackets have a meaning in XML, so this value comes back
    // unchanged only if writing escapes them and loading undoes it.
    AppIniFile()->WriteString(QStringLiteral("Provision\\Android-AppStore"), QStringLiteral("AliasKey"),
                              QStringLiteral("release & <main>"));
    const QString file = saveAndLintEnvFile();
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(file));
    const QString cond = QStringLiteral("'$(Platform)'=='Android'");
    // All four names are written, in the order of the build type's properties, although the
    // settings hold values for just two of them.
    EXPECT_EQ(env.PropertyNames(cond),
              (QStringList{QStringLiteral("ENV_PF_KeyStore"), QStringLiteral("ENV_PF_KeyStorePass"),
                           QStringLiteral("ENV_PF_AliasKey"), QStringLiteral("ENV_PF_AliasKeyPass")}));
    EXPECT_EQ(env.GetProperty(QStringLiteral("ENV_PF_KeyStore"), cond), QStringLiteral("/keys/release.keystore"));
    EXPECT_EQ(env.GetProperty(QStringLiteral("ENV_PF_AliasKey"), cond), QStringLiteral("release & <main>"));
    // Initialize ran twice. A single group under this condition shows that the second call did not
    // register another callback.
    EXPECT_EQ(env.Conditions().count(cond), 1);

    finalization(); // the callback leaves with the package
    // The settings still hold the keystore, so a callback left behind would write the property
    // back at the next save. Taking it out of the file first makes that visible.
    EXPECT_TRUE(env.RemoveProperty(QStringLiteral("ENV_PF_KeyStore"), cond));
    ASSERT_TRUE(env.Save(file));
    SaveEnvironmentOptions();
    // The flag starts as true, so the false expected below has to come from the read itself.
    bool found = true;
    ReadEnvOption(QStringLiteral("ENV_PF_KeyStore"), cond, &found);
    EXPECT_FALSE(found);
}

TEST(AndroidPlatformTest, KnownPlatformMeansInitializeDoesNothing)
{
    PrivateFolders folders;
    // Now the host already knows a platform of this name. Initialize has to leave that object in
    // place and skip its callback too.
    kx::setKnownPlatforms({QStringLiteral("Android")});
    IPtr<IOTAPlatform> host = PlatformManager().GetPlatform(QStringLiteral("Android"));
    Initialize();
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Android")), host);
    SaveEnvironmentOptions();
    bool found = true;
    ReadEnvOption(QStringLiteral("ENV_PF_KeyStore"), QStringLiteral("'$(Platform)'=='Android'"), &found);
    EXPECT_FALSE(found) << "no callback was registered";
}

TEST(AndroidPlatformTest, TemplatesCopiedAtConstructionNeverOverwritten)
{
    PrivateFolders folders;
    // Each template contains its own file name, so a copy can be traced to its source:
    // AndroidManifest.xml holds "template AndroidManifest.xml".
    for (const QString& f : TAndroidPlatform::TemplateFiles())
        folders.writeTemplate(QStringLiteral("Android/") + f, "template " + f.toUtf8());
    // This file is in place before the first construction and has to keep its content while its
    // missing neighbours are filled in.
    folders.writeAppData(QStringLiteral("LocalSrv.java"), "mine");
    // The returned object is dropped at once, as only the copying done by the constructor matters
    // here.
    newPlatform();
    EXPECT_EQ(folders.appDataFile(QStringLiteral("AndroidManifest.xml")), "template AndroidManifest.xml");
    EXPECT_EQ(folders.appDataFile(QStringLiteral("IntentRemoteSrvProxyIntf.java")),
              "template IntentRemoteSrvProxyIntf.java");
    EXPECT_EQ(folders.appDataFile(QStringLiteral("LocalSrv.java")), "mine");
    // The second construction meets a file that the first one copied and the user then changed. An
    // existing file wins, wherever it came from.
    folders.writeAppData(QStringLiteral("AndroidManifest.xml"), "edited");
    newPlatform();
    EXPECT_EQ(folders.appDataFile(QStringLiteral("AndroidManifest.xml")), "edited");

    PrivateFolders empty; // no template folder at all
    EXPECT_NO_THROW(newPlatform());
    // With nothing to copy from, the constructor must neither throw nor leave empty files behind.
    EXPECT_TRUE(QDir(empty.appData()).entryList(QDir::Files).isEmpty());
}

TEST(AndroidPlatformTest, CheckProjectAsksTheFrameworkServices)
{
    PrivateFolders folders;
    auto p = newPlatform();
    // One registered framework lists Android and the other only Win32, which gives the check a
    // case to accept and a case to refuse.
    kx::registerFramework(QStringLiteral("ZUV"), sOrnithPersonality, QStringLiteral("Multi-Device"),
                          {QStringLiteral("Android")});
    kx::registerFramework(QStringLiteral("Loom"), sOrnithPersonality, QStringLiteral("Loom"),
                          {QStringLiteral("Win32")});
    struct Row {
        const char* framework;
        bool passes;
        const char* message;
    };
    // Only a registered framework that does not list Android fails. A project without a framework,
    // or with one nobody registered, passes.
    for (const Row& r : {Row{"", true, nullptr}, Row{"Unknown", true, nullptr}, Row{"ZUV", true, nullptr},
                         Row{"Loom", false, "The project's framework (Loom) does not support Android."}}) {
        auto project = newProject();
        project->SetFrameworkType(QString::fromLatin1(r.framework));
        // The list starts with an old entry to show that CheckProject replaces the content on
        // success as well as on failure, instead of appending to it.
        QStringList messages{QStringLiteral("stale")};
        EXPECT_EQ(p->CheckProject(asProject(project), messages), r.passes) << r.framework;
        EXPECT_EQ(messages, r.message ? QStringList{QString::fromLatin1(r.message)} : QStringList()) << r.framework;
    }
}

TEST(AndroidPlatformTest, ServiceProjectsAndTheirNodes)
{
    PrivateFolders folders;
    kx::setKnownPlatforms({});
    Initialize();
    IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(QStringLiteral("Android"));
    auto creator = Supports<IPlatformContainerCreator>(platform);
    auto categories = Supports<IPlatformContainerCategoryCreator>(platform);
    ASSERT_TRUE(creator && categories);

    auto library = newProject();
    library->SetApplicationType(QStringLiteral("Library"));
    // The service type is present but empty, which has to count the same as not being a service.
    library->BaseConfiguration()
        ->PlatformConfiguration(QStringLiteral("Android"))
        ->SetValue(QStringLiteral("AndroidServiceType"), QString());
    EXPECT_EQ(platform->GetPlatformProjectType(asProject(library)), QString());
    const auto nodes = creator->GetPlatformContainer(nullptr, asProject(library), QStringLiteral("loc"));
    // An ordinary library gets two nodes in a fixed order, the target folder and then the build
    // type folder. GetPlatformContainerId names them in the same order.
    ASSERT_EQ(nodes.size(), 2);
    auto target = Supports<IModelContainer>(nodes[0]);
    EXPECT_EQ(target->GetDisplayName(), sTargetFolderName);
    // The caller passed no parent, and the target node reports the project manager's hidden root
    // as its parent.
    EXPECT_EQ(dynamic_cast<TPlatformNode*>(target.get())->ParentContainer(), ProjectManagerHiddenRoot());
    EXPECT_EQ(Supports<IModelContainer>(nodes[1])->GetDisplayName(), sBuildTypeConfigurationFolderName);
    EXPECT_EQ(creator->GetPlatformContainerId(), (QStringList{sTargetFolderName, sBuildTypeConfigurationFolderName}));
    EXPECT_EQ(categories->GetPlatformContainerCategories(nullptr, asProject(library), QString()).size(), 1);
    EXPECT_EQ(categories->GetPlatformContainerCategoriesId(), QStringList{QStringLiteral("ClassesdexFile")});

    // The same project turns into a service as soon as the value is not empty. The type is worked
    // out at each call, so no new project or platform is needed.
    library->BaseConfiguration()
        ->PlatformConfiguration(QStringLiteral("Android"))
        ->SetValue(QStringLiteral("AndroidServiceType"), QStringLiteral("local"));
    EXPECT_EQ(platform->GetPlatformProjectType(asProject(library)), QStringLiteral("AndroidService"));
    // A service project gets neither nodes nor categories, so callers have to accept empty lists.
    EXPECT_TRUE(creator->GetPlatformContainer(nullptr, asProject(library), QString()).isEmpty());
    EXPECT_TRUE(categories->GetPlatformContainerCategories(nullptr, asProject(library), QString()).isEmpty());

    // No service type was ever set on this project, unlike the empty value above. It too is
    // treated as a plain library and gets both nodes.
    auto bare = newProject(QStringLiteral("Bare"), false);
    bare->SetApplicationType(QStringLiteral("Library"));
    EXPECT_EQ(platform->GetPlatformProjectType(asProject(bare)), QString());
    EXPECT_EQ(creator->GetPlatformContainer(nullptr, asProject(bare), QString()).size(), 2);
}

TEST(AndroidPlatformTest, DisplayNamesDropThePrefixAndExtensionOfApplications)
{
    PrivateFolders folders;
    auto p = newPlatform();
    struct Row {
        const char* type;
        const char* name;
        const char* shown;
    };
    // For applications the added "lib" and extension are dropped, but not letters of the name
    // itself: LibTool stays LibTool and does not become Tool. The other types show the full output
    // name, so Pkg becomes lib + Pkg + .a.
    for (const Row& r : {Row{"Application", "Project1", "Project1"}, Row{"Console", "LibTool", "LibTool"},
                         Row{"Package", "Pkg", "libPkg.a"}, Row{"Library", "Lib1", "libLib1.so"}}) {
        auto project = newProject(QString::fromLatin1(r.name));
        project->SetApplicationType(QString::fromLatin1(r.type));
        EXPECT_EQ(p->GetProjectDisplayName(asProject(project)), QString::fromLatin1(r.shown)) << r.type;
    }
}

TEST(AndroidPlatformTest, InitializeProjectWritesTheDefaults)
{
    PrivateFolders folders;
    auto p = newPlatform();
    auto project = newProject();
    project->SetOffersVersionInfo(true);
    project->SetOffersCodeManager(true);
    project->SetApplicationKind(1);
    p->InitializeProject(asProject(project));
    TBuildConfiguration* android = project->BaseConfiguration()->PlatformConfiguration(QStringLiteral("Android"));
    // The project name stays in the value as an unexpanded macro, so the defaults follow a renamed
    // project. The last key, apiKey, is present with an empty value.
    EXPECT_EQ(android->GetValue(QStringLiteral("VerInfo_Keys")),
              QStringLiteral("package=com.vantrel.$(MSBuildProjectName);label=$(MSBuildProjectName);versionCode=1;"
                             "versionName=1.0.0;persistent=False;restoreAnyVersion=False;installLocation=auto;"
                             "largeHeap=False;theme=TitleBar;hardwareAccelerated=true;apiKey="));
    EXPECT_EQ(android->GetValue(QStringLiteral("BT_BuildType")), QStringLiteral("Debug"));
    EXPECT_TRUE(android->GetBoolean(QStringLiteral("VerInfo_IncludeVerInfo")));

    // This project offers none of the features switched on above, and the version info option must
    // then be absent, not merely false.
    auto plain = newProject();
    p->InitializeProject(asProject(plain));
    EXPECT_FALSE(plain->BaseConfiguration()
                     ->PlatformConfiguration(QStringLiteral("Android"))
                     ->HasValue(QStringLiteral("VerInfo_IncludeVerInfo")));
    // A project created with false as its second argument must pass through without an exception.
    EXPECT_NO_THROW(p->InitializeProject(asProject(newProject(QStringLiteral("Bare"), false))));
}

TEST(AndroidPlatformTest, NamespaceSearchPathsFromTheSettings)
{
    PrivateFolders folders;
    auto p = newPlatform();
    EXPECT_EQ(p->GetNamespaceSearchPaths(), QStringLiteral("System.Android;Androidapi;Posix"));
    // An entry of another type under the same name must neither throw nor be read as text. The
    // built-in list is used instead.
    AppIniFile()->WriteBinaryData(QStringLiteral("NamespaceSearchPaths"), QStringLiteral("Android"), "\x01\x02");
    EXPECT_EQ(p->GetNamespaceSearchPaths(), QStringLiteral("System.Android;Androidapi;Posix"))
        << "wrong type: the default";
    // The same platform object gives the new value, so the setting is read at each call and not
    // kept from the first one.
    AppIniFile()->WriteString(QStringLiteral("NamespaceSearchPaths"), QStringLiteral("Android"),
                              QStringLiteral("Mine"));
    EXPECT_EQ(p->GetNamespaceSearchPaths(), QStringLiteral("Mine"));
}
