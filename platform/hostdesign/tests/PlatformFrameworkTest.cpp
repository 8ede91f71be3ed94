// The platform framework: maps, build types and frames, compilers, the
// project model and template copying.
#include "hostcore/Folders.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/PlatformTemplates.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Follows platform support from the tables a platform subclass supplies to the compilers,
// configurations and templates that a build draws on. The sample platform only overrides Init
// hooks; the tests never call these but ask for a value and let the base class run them. Frames
// and compilers are found by platform name together with a build type or personality, and since
// those registrations are shared, the tests that add them also take them out. Projects are created
// directly, without opening them, and the template test works in a temporary folder chosen through
// environment variables.
class TSample : public TBaseSignablePlatform {
public:
    // Makes InitExtensionMaps add "Package" a second time. It can be set after construction
    // because the maps are not filled until a lookup needs them.
    bool twice = false;
    TSample() : TBaseSignablePlatform(QStringLiteral("Sample"), QStringLiteral("Sample OS"), QStringLiteral("/"), 3) {}

protected:
    void InitExtensionMaps() override
    {
        AddOutputExtension(QStringLiteral("Application"), QString());
        AddOutputExtension(QStringLiteral("Package"), QStringLiteral(".so"));
        // Numbered file types are looked up in both directions: ".so" gives 2, and a number that
        // was not added, such as 9, gives an empty extension.
        AddFileExtension(2, QStringLiteral(".so"));
        if (twice) AddOutputExtension(QStringLiteral("Package"), QStringLiteral(".a"));
    }
    void InitPrefixMaps() override { AddOutputFilePrefix(QStringLiteral("Package"), QStringLiteral("kpl")); }
    void InitBuildTypes() override
    {
        // The first string is the key and the second the display name. GetBuildTypeKey goes from
        // the second to the first, so "Development" below leads to "Debug".
        TBuildType* b = AddBuildType(QStringLiteral("Store"), QStringLiteral("Application Store"), 32);
        // The property's own name comes first, then its project option key, then its environment
        // key; the provisioning queries return the last two separately.
        b->AddProperty({QStringLiteral("Key"), QStringLiteral("PF_Key"), QStringLiteral("ENV_PF_Key")});
        AddBuildType(QStringLiteral("Debug"), QStringLiteral("Development"), 30);
    }
};

// Creates the missing folders first, because QFile does not. Opening for writing truncates, so a
// second call replaces the contents. A failed ASSERT_TRUE leaves only this helper, not the calling
// test, and needs the void return type.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so callers compare
// against text that is not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PlatformFrameworkTest, MapsAreFilledByTheSubclassOnFirstUse)
{
    IPtr<TSample> p(new TSample);
    EXPECT_EQ(p->GetOutputExtension(QStringLiteral("Package")), QStringLiteral(".so"));
    EXPECT_EQ(p->GetOutputFilePrefix(QStringLiteral("Package")), QStringLiteral("kpl"));
    EXPECT_EQ(p->GetFileType(QStringLiteral(".so")), 2);
    EXPECT_EQ(p->GetOutputType(QStringLiteral("Application")), 1);
    EXPECT_EQ(p->GetFileExtension(9), QString());

    auto project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("Pkg1")));
    // The application type selects the prefix and extension put around the project name: "kpl" +
    // "Pkg1" + ".so" gives "kplPkg1.so".
    project->SetApplicationType(QStringLiteral("Package"));
    EXPECT_EQ(p->GetProjectDisplayName(IPtr<IInterface>(static_cast<ICustomProject*>(project.get()))),
              QStringLiteral("kplPkg1.so"));

    IPtr<TSample> dup(new TSample);
    dup->twice = true;
    // The duplicate surfaces at the first lookup, not in the constructor, because that is when the
    // hook runs.
    EXPECT_THROW(dup->GetOutputExtension(QStringLiteral("Package")), EStringListError);
}

TEST(PlatformFrameworkTest, BuildTypesAndTheFrameFoundOnceRegistered)
{
    IPtr<TSample> p(new TSample);
    auto info = Supports<IPlatformProvisionInformation>(static_cast<IOTAPlatform*>(p.get()));
    ASSERT_TRUE(info);
    EXPECT_TRUE(Supports<IPlatformProvisionInformation180>(static_cast<IOTAPlatform*>(p.get())));
    // Build types come back in the order they were added, not sorted by name.
    EXPECT_EQ(info->AllBuildTypes(), (QStringList{QStringLiteral("Store"), QStringLiteral("Debug")}));
    EXPECT_EQ(info->GetEnvironmentKey(QStringLiteral("Store"), QStringLiteral("Key")), QStringLiteral("ENV_PF_Key"));
    EXPECT_EQ(info->GetProjectOptionKey(QStringLiteral("Store"), QStringLiteral("Key")), QStringLiteral("PF_Key"));
    EXPECT_EQ(info->GetBuildTypeKey(QStringLiteral("Development")), QStringLiteral("Debug"));
    EXPECT_EQ(info->GetBuildTypeImageIndex(QStringLiteral("store")), -1) << "keys are exact";

    EXPECT_EQ(info->GetBuildTypeFrame(QStringLiteral("Store")), nullptr);
    // The registry hands back this same address, so the object has to outlive its registration;
    // static storage ensures that.
    static const TPlatformConfigFrameClass frame{QStringLiteral("TStoreFrame"), nullptr};
    RegisterPlatformConfigurationFrame(QStringLiteral("Sample"), QStringLiteral("Store"), &frame);
    EXPECT_EQ(info->GetBuildTypeFrame(QStringLiteral("Store")), &frame);
    EXPECT_EQ(info->GetBuildTypeFrame(QStringLiteral("Debug")), nullptr);
    UnregisterPlatformConfigurationFrame(QStringLiteral("Sample"), QStringLiteral("Store"));
    EXPECT_EQ(FindPlatformConfigurationFrame(QStringLiteral("Sample"), QStringLiteral("Store")), nullptr);
}

namespace {
class TSampleAdapter : public TCompilerAdapter {
protected:
    TCompiler* CreateCompiler() override
    {
        // The test reads this library name through the registered adapter, which shows that the
        // adapter obtained its compiler from this method.
        return new TCompiler(QStringLiteral("pqcsample.dll"), sOrnithPersonality, QStringLiteral("Sample"), true);
    }
};
} // namespace

TEST(PlatformFrameworkTest, CompilersByPlatformAndPersonalityRecordTheirRuns)
{
    // The request log is shared, and the test expects exactly one entry in it after its single
    // Compile call.
    kx::clearCompilerRequests();
    PlatformManager().RegisterCompiler(QStringLiteral("Sample"), sOrnithPersonality,
                                       IPtr<ICompiler>(new TSampleAdapter));
    // The platform matches but the personality does not, so there is no compiler: both parts of
    // the key count. The next lookup shows that the personality's case does not.
    EXPECT_FALSE(Compiler(sCorvanePersonality, QStringLiteral("Sample"), 1));
    IPtr<ICompiler> c = Compiler(QStringLiteral("ornith.personality"), QStringLiteral("Sample"), 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetLibraryName(), QStringLiteral("pqcsample.dll"));
    auto project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("P")));
    // Deliberately different from the "Sample" platform the compiler is registered for, so the
    // recorded run shows that the settings platform is kept separately.
    c->SetPlatformSettings(QStringLiteral("Other"));
    EXPECT_TRUE(c->Compile(IPtr<IInterface>(static_cast<ICustomProject*>(project.get())), 2));
    const auto runs = kx::compilerRequests();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].settingsPlatform, QStringLiteral("Other"));
    EXPECT_EQ(runs[0].project, QStringLiteral("P"));
    EXPECT_EQ(runs[0].compileMode, 2);
    EXPECT_TRUE(runs[0].flag);
    PlatformManager().UnregisterCompiler(QStringLiteral("Sample"), sOrnithPersonality);
    EXPECT_FALSE(PlatformManager().GetCompiler(QStringLiteral("Sample"), sOrnithPersonality));
}

TEST(PlatformFrameworkTest, ConfigurationsInheritAndPlatformValuesOverride)
{
    IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("P")));
    TBuildConfiguration* base = p->BaseConfiguration();
    TBuildConfiguration* debug = p->Configuration(QStringLiteral("debug"));
    ASSERT_TRUE(base && debug);
    base->SetValue(QStringLiteral("PQC_Namespace"), QStringLiteral("System"));
    EXPECT_EQ(debug->GetValue(QStringLiteral("PQC_Namespace")), QStringLiteral("System"));
    TBuildConfiguration* android = debug->PlatformConfiguration(QStringLiteral("Android"));
    // The value is found two steps up: Android has none of its own, nor has debug, so it comes
    // from the base configuration.
    EXPECT_EQ(android->GetValue(QStringLiteral("PQC_Namespace")), QStringLiteral("System"));
    android->SetBoolean(QStringLiteral("PQC_RemoteDebug"), true);
    EXPECT_TRUE(android->GetBoolean(QStringLiteral("PQC_RemoteDebug")));
    // Values are inherited downwards only: setting one on the platform configuration leaves its
    // parent without it.
    EXPECT_FALSE(debug->HasValue(QStringLiteral("PQC_RemoteDebug")));
    // Asking again returns the same object, so values set on it earlier are not lost.
    EXPECT_EQ(debug->PlatformConfiguration(QStringLiteral("Android")), android);

    // With false as the second argument the project has no build configurations, and the query
    // returns null; callers must be ready for that.
    IPtr<TConfigurableProject> bare(new TConfigurableProject(QStringLiteral("Bare"), false));
    EXPECT_FALSE(ProjectBuildConfigurations(IPtr<IInterface>(static_cast<ICustomProject*>(bare.get()))));
    // Drops the folder, even with a backslash, and only the last extension; cutting at the first
    // dot would give "Loom".
    EXPECT_EQ(ExtractModuleName(QStringLiteral("src\\Loom.Forms.pas")), QStringLiteral("Loom.Forms"));
}

TEST(PlatformFrameworkTest, TemplatesAreCopiedOnceAndNeverOverwritten)
{
    QTemporaryDir dir;
    // Both folders must be redirected before the first copy, so that it reads and writes inside
    // the temporary directory.
    qputenv("KPX_TEMPLATE_DIR", dir.filePath(QStringLiteral("templates")).toLocal8Bit());
    qputenv("KPX_APPDATA_DIR", dir.filePath(QStringLiteral("appdata")).toLocal8Bit());
    writeFile(dir.filePath(QStringLiteral("templates/Sample/a.xml")), "template a");
    writeFile(dir.filePath(QStringLiteral("templates/Sample/b.xml")), "template b");
    writeFile(dir.filePath(QStringLiteral("appdata/b.xml")), "user's b");

    // Returns only the names really copied: b.xml already exists at the target and c.xml has no
    // template, which leaves a.xml.
    EXPECT_EQ(kx::copyPlatformTemplates(QStringLiteral("Sample"),
                                        {QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml")}),
              QStringList{QStringLiteral("a.xml")});
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("appdata/a.xml"))), "template a");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("appdata/b.xml"))), "user's b");
    writeFile(dir.filePath(QStringLiteral("appdata/a.xml")), "edited");
    // The earlier copy has been edited since, so the existing file wins and the list comes back
    // empty.
    EXPECT_TRUE(kx::copyPlatformTemplates(QStringLiteral("Sample"), {QStringLiteral("a.xml")}).isEmpty());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("appdata/a.xml"))), "edited");
    EXPECT_TRUE(kx::copyPlatformTemplates(QStringLiteral("Missing"), {QStringLiteral("a.xml")}).isEmpty());
}

TEST(PlatformFrameworkTest, ApplicationTypeAndDistributionTypes)
{
    // The application type is the Pascal project's kind; other
    // personalities report none.
    IPtr<TConfigurableProject> pascal(new TConfigurableProject(QStringLiteral("P")));
    pascal->SetProjectKind(5);
    EXPECT_EQ(GetProjectApplicationType(IPtr<IInterface>(static_cast<ICustomProject*>(pascal.get()))), 5);
    IPtr<TConfigurableProject> cpp(new TConfigurableProject(QStringLiteral("C")));
    cpp->SetPersonality(sCorvanePersonality);
    EXPECT_EQ(GetProjectApplicationType(IPtr<IInterface>(static_cast<ICustomProject*>(cpp.get()))), 0);
    // A null project is accepted and gives 0, the same answer as for the other personality.
    EXPECT_EQ(GetProjectApplicationType({}), 0);

    // Case is ignored, so "DTSTORE" matches, but the rest must be exact: "Store" lacks the prefix
    // and "dtStore " has a trailing space that is not trimmed, so both give -1.
    const struct {
        const char* name;
        int value;
    } names[] = {{"", dtNone},         {"dtNone", dtNone}, {"dtAdHoc", dtAdHoc},
                 {"DTSTORE", dtStore}, {"Store", -1},      {"dtStore ", -1}};
    for (const auto& n : names) EXPECT_EQ(DistributionTypeFromName(QString::fromLatin1(n.name)), n.value) << n.name;
}
