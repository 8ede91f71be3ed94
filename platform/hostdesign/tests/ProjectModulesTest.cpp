// The project modules: notifiers told about files and renames, the project
// state, output files, the personalities' traits and the path helpers.
#include "hostdesign/ProjectModules.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"

#include <QTemporaryDir>

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Records every call as one line.
class TModuleRecorder : public TInterfacedObject, public IOTAModuleNotifier90, public IOTAProjectNotifier {
public:
    // One object hears both module renames and file changes, and a single list shows their order
    // relative to each other.
    KX_INTERFACES(IOTAModuleNotifier90, IOTAProjectNotifier)
    QStringList calls;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override { calls << QStringLiteral("destroyed"); }
    void Modified() override {}
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const QString&) override {}
    bool AllowSave() override { return true; }
    int GetOverwriteFileNameCount() override { return 0; }
    QString GetOverwriteFileName(int) override { return {}; }
    void SetSaveFileName(const QString&) override {}
    // Passing both names to one arg call fills the placeholders in a single pass, so a "%1" or
    // "%2" inside the first name is not replaced by the second.
    void BeforeRename(const QString& o, const QString& n) override
    {
        calls << QStringLiteral("before %1 %2").arg(o, n);
    }
    void AfterRename(const QString& o, const QString& n) override { calls << QStringLiteral("after %1 %2").arg(o, n); }
    void ModuleAdded(const QString& f) override { calls << QStringLiteral("added ") + f; }
    void ModuleRemoved(const QString& f) override { calls << QStringLiteral("removed ") + f; }
    // This overload with two names reports a renamed project file; the one with a single name is
    // left silent.
    void ModuleRenamed(const QString& o, const QString& n) override
    {
        calls << QStringLiteral("renamed %1 %2").arg(o, n);
    }
};

// Makes a project in memory, named after its file, in Debug and with the given platform as its
// only one. Nothing is written, so paths such as "/w/App.oproj" need not exist.
IPtr<TConfigurableProject> makeProject(const QString& file, const QString& platform = QStringLiteral("Win32"))
{
    IPtr<TConfigurableProject> p(new TConfigurableProject(ExtractModuleName(file)));
    p->SetFileName(file);
    p->SetCurrent(platform, QStringLiteral("Debug"));
    p->SetPlatforms({platform});
    return p;
}

TEST(ProjectModules, NotifiersHearFilesAndRenamesUntilRemoved)
{
    auto p = makeProject("/w/App.oproj");
    IPtr<TModuleRecorder> r(new TModuleRecorder);
    const auto module = Supports<IOTAModule>(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())));
    ASSERT_TRUE(module);
    // Registered through the module interface alone, the recorder still receives the file events
    // of IOTAProjectNotifier.
    const int index = module->AddNotifier(IPtr<IOTAModuleNotifier>(static_cast<IOTAModuleNotifier90*>(r.get())));
    p->AddFile("/w/readme.txt");
    p->AddFile("/w/README.TXT"); // listed already: told, not added twice
    p->RenameFile("/w/readme.txt", "/w/notes.txt");
    // The file is found despite the capital letter, and the notifier is told the spelling that was
    // passed in.
    p->RemoveFile("/w/Notes.txt");
    // Renaming the project gives a before and after pair, while renaming a file in it gives one
    // "renamed" call.
    p->Rename("/w/Renamed.oproj");
    EXPECT_EQ(r->calls, QStringList({"added /w/readme.txt", "added /w/README.TXT", "renamed /w/readme.txt /w/notes.txt",
                                     "removed /w/Notes.txt", "before /w/App.oproj /w/Renamed.oproj",
                                     "after /w/App.oproj /w/Renamed.oproj"}));
    // One removal empties the list, which shows that the second spelling of the readme was not
    // stored as another file.
    EXPECT_TRUE(p->GetProjectFileList().isEmpty());
    EXPECT_EQ(p->GetModuleName(), QStringLiteral("Renamed"));
    module->RemoveNotifier(index);
    p->AddFile("/w/b.txt");
    // Still six calls: the file added after the removal is not reported.
    EXPECT_EQ(r->calls.size(), 6);
}

TEST(ProjectModules, ModulesListTheFilesWithTheirForms)
{
    const IPtr<TConfigurableProject> p = makeProject(QStringLiteral("/p/App.oproj"));
    p->AddFile(QStringLiteral("/p/Main.pas"));
    p->AddFile(QStringLiteral("/p/Util.pas"));
    // The file is matched in any case, and the list keeps the spelling it was added with.
    p->SetFormName(QStringLiteral("/P/MAIN.PAS"), QStringLiteral("MainForm"));
    const auto modules = Supports<IOTAProjectModules>(IPtr<IOTAProject>(p));
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->GetModuleCount(), 2);
    EXPECT_EQ(modules->GetModuleInfo(0).FileName, QStringLiteral("/p/Main.pas"));
    EXPECT_EQ(modules->GetModuleInfo(0).FormName, QStringLiteral("MainForm"));
    EXPECT_EQ(modules->GetModuleInfo(1).FileName, QStringLiteral("/p/Util.pas"));
    EXPECT_TRUE(modules->GetModuleInfo(1).FormName.isEmpty());
    // An index past the end gives an empty record instead of an error.
    EXPECT_TRUE(modules->GetModuleInfo(2).FileName.isEmpty());
    // An empty form name takes the form away; the file stays in the list.
    p->SetFormName(QStringLiteral("/p/Main.pas"), QString());
    EXPECT_TRUE(modules->GetModuleInfo(0).FormName.isEmpty());
}

TEST(ProjectModules, StateOutputsAndNames)
{
    QTemporaryDir dir;
    auto p = makeProject(dir.filePath("My App.oproj"), "Android");
    p->MarkModified();
    // The state holds platform, configuration and the modified flag. All three are changed below,
    // so the checks show that each one is restored.
    const TProjectState state = p->GetProjectState();
    p->SetCurrent("Win64", "Release");
    p->SetModified(false);
    p->SetProjectState(state);
    EXPECT_EQ(p->GetCurrentPlatform(), QStringLiteral("Android"));
    EXPECT_EQ(p->GetCurrentConfiguration(), QStringLiteral("Debug"));
    EXPECT_TRUE(p->GetModified());

    EXPECT_EQ(p->GetSanitizedProjectName(), QStringLiteral("My_App"));
    // Without an explicit output the path is built as project folder, platform, configuration and
    // sanitized name.
    EXPECT_EQ(p->GetOutputFile("Debug", "Android"), dir.filePath("Android/Debug/My_App"));
    // A path set for this configuration and platform takes the place of the built one and is
    // returned as given.
    p->SetOutputFile("Debug", "Android", "/o/libMy_App.so");
    EXPECT_EQ(p->GetOutputFile("Debug", "Android"), QStringLiteral("/o/libMy_App.so"));
    // The properties carry the name with its space; only the sanitized form has the underscore.
    EXPECT_TRUE(p->GetProjectProperties().startsWith("Config=Debug;Platform=Android;PROJECTNAME=My App;"));

    EXPECT_EQ(p->GetMSBuildOutputKind(), QStringLiteral("Application"));
    // The output kind follows the AppType property at the time of the call and is Application when
    // none is set.
    p->GetMSProjectFile().SetProperty("AppType", "Library");
    EXPECT_EQ(p->GetMSBuildOutputKind(), QStringLiteral("Library"));

    EXPECT_FALSE(p->GetRemoteDebugSymbols("Debug", "Android"));
    // Set on one platform of one configuration only, so Release does not see it.
    p->Configuration("Debug")->PlatformConfiguration("Android")->SetBoolean("RemoteDebugSymbols", true);
    EXPECT_TRUE(p->GetRemoteDebugSymbols("Debug", "Android"));
    EXPECT_FALSE(p->GetRemoteDebugSymbols("Release", "Android"));
    // An unknown configuration answers false instead of failing.
    EXPECT_FALSE(p->GetRemoteDebugSymbols("Nope", "Android"));
}

TEST(ProjectModules, PascalInterfaceOnlyForOrnithProjects)
{
    auto p = makeProject("/w/App.oproj");
    const IPtr<IInterface> i(static_cast<IOTAProject*>(p.get()));
    p->SetProjectKind(5);
    ASSERT_TRUE(Supports<IOrnithProject>(i));
    EXPECT_EQ(Supports<IOrnithProject>(i)->GetProjectKind(), 5);
    // The same object stops answering IOrnithProject once its personality changes, so a caller
    // should ask again instead of keeping an earlier answer.
    p->SetPersonality(sCorvanePersonality);
    EXPECT_FALSE(Supports<IOrnithProject>(i));
}

// One object carries two traits, which lets the test register it through one interface and find it
// through the other.
class TTraits : public TInterfacedObject, public IOTADebugSymbolsTrait, public IProjectSupportsDeploymentTrait {
public:
    KX_INTERFACES(IOTADebugSymbolsTrait, IProjectSupportsDeploymentTrait)
    QString GetDebugSymbolsExtension(const QString& P) override { return P == "Win32" ? ".tds" : ".rsm"; }
    bool SupportsDeployment() override { return true; }
    bool SupportsDeploymentView() override { return true; }
    bool ProjectSupportsDeployment(const IPtr<IInterface>&) override { return true; }
};

TEST(ProjectModules, PersonalityTraitsByInterface)
{
    // Traits belong to a personality: lookups succeed only for this one and only for interfaces
    // the object implements.
    kx::setPersonalityTraits(sOrnithPersonality, IPtr<IInterface>(static_cast<IOTADebugSymbolsTrait*>(new TTraits)));
    ASSERT_TRUE(PersonalityTrait<IOTADebugSymbolsTrait>(sOrnithPersonality));
    EXPECT_EQ(PersonalityTrait<IOTADebugSymbolsTrait>(sOrnithPersonality)->GetDebugSymbolsExtension("Win32"), ".tds");
    EXPECT_TRUE(PersonalityTrait<IProjectSupportsDeploymentTrait>(sOrnithPersonality));
    EXPECT_FALSE(PersonalityTrait<IOTARuntimePackagesTrait>(sOrnithPersonality));
    EXPECT_FALSE(PersonalityTrait<IProjectSupportsDeploymentTrait>(sCorvanePersonality));
    // The registry is shared, so it is emptied to keep these traits out of other tests.
    kx::clearPersonalityTraits();
    EXPECT_FALSE(PersonalityTrait<IProjectSupportsDeploymentTrait>(sOrnithPersonality));
}

// The base is the project file, and paths are taken from its folder. From "/w/p" to "/w/lib/x.so"
// is one step up, giving "..\lib\x.so". Relative results use backslashes.
TEST(ProjectModules, PathHelpers)
{
    struct Case {
        const char *base, *path, *relative;
    } cases[] = {
        {"/w/p/App.oproj", "/w/p/Android/Debug/libApp.so", "Android\\Debug\\libApp.so"},
        {"/w/p/App.oproj", "/w/lib/x.so", "..\\lib\\x.so"},
        {"/w/p/App.oproj", "/w/p/sub/a.txt", "sub\\a.txt"},
        {"/w/p/App.oproj", "sub\\a.txt", "sub\\a.txt"},       // relative already
        {"/w/p/App.oproj", "$(KPX)\\x.kpl", "$(KPX)\\x.kpl"}, // a macro path stays
    };
    for (const auto& c : cases) EXPECT_EQ(MakeRelativePath(c.base, c.path), QString(c.relative)) << c.path;
    // The opposite direction: the path is joined to the project's folder, "sub\.." cancels out,
    // and the result uses forward slashes.
    EXPECT_EQ(QualifyPath("/w/p/App.oproj", "sub\\..\\a.txt"), QStringLiteral("/w/p/a.txt"));
    EXPECT_EQ(QualifyPath("/w/p/App.oproj", "/x/./y"), QStringLiteral("/x/y"));
    // Space, hyphen and dot become underscores, while digits and letters stay, including accented
    // ones.
    EXPECT_EQ(ReplaceUnwantedCharacters("a b-c.d_é1"), QStringLiteral("a_b_c_d_é1"));
    EXPECT_FALSE(CoreProductName.isEmpty());
}

TEST(ProjectModules, WindowsStoreBuildType)
{
    auto p = makeProject("/w/App.oproj", "Win64");
    const IPtr<IInterface> i(static_cast<IOTAProject*>(p.get()));
    EXPECT_FALSE(IsWinAppStoreBuildType(i));
    // The build type is read from the current configuration and platform, so the value has to be
    // set on Debug and Win64.
    p->Configuration("Debug")->PlatformConfiguration("Win64")->SetValue("BT_BuildType", "appstore");
    EXPECT_TRUE(IsWinAppStoreBuildType(i));
    // The Win64 value is still there, but the answer is for the current platform, so switching to
    // Android makes it false.
    p->SetCurrent("Android", "Debug");
    EXPECT_FALSE(IsWinAppStoreBuildType(i));
}

} // namespace
