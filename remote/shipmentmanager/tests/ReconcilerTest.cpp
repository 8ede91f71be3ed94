// The reconciler's package step, the package search and the project
// output step, over real file trees.
#include "ReconcileTestSupport.h"

#include "kxtest/PEImages.h"

namespace {

// The four packages are four cases: kplrtl.so has an .ocp and two language files, kplloom.so has
// an .rsm, kplApp.so shares the output's file name, and kplmissing.so has no file at all. The
// second run then checks that entries without a reason to exist are removed again.
TEST_F(ReconcileTest, PackagesWithSymbolsAndLanguageResources)
{
    open("Linux64");
    config("Linux64")->SetBoolean("RemoteDebugSymbols", true);
    traits->symbols.insert("Linux64", ".rsm");
    traits->folders.insert(pfcOrnithPackages, dir.filePath("pkgs"));
    // The order counts: the expected lists below name kplrtl before kplloom, as here, and not
    // alphabetically.
    traits->packages = {"kplrtl.so", "kplloom.so", "kplApp.so", "kplmissing.so"};
    for (const char* f :
         {"kplrtl.so", "kplrtl.ocp", "kplrtl.de", "kplrtl.ja", "kplloom.so", "kplloom.rsm", "kplApp.so"})
        touch(dir.filePath(QString("pkgs/") + f));
    // The output lies in another folder than pkgs/kplApp.so, so it is the bare file name that
    // makes the reconciler leave the package out.
    project->SetOutputFile("Debug", "Linux64", dir.filePath("proj/Linux64/Debug/kplApp.so"));
    ASSERT_EQ(reconcile(), rrSuccess);
    // The folder keeps its own separators and the file name is joined with a backslash, so
    // expected local names mix both.
    const QString pkgs = dir.filePath("pkgs") + "\\";
    // Each string reads class, local name, remote name. A package that is found gets its full path
    // as local name and the bare name as remote name.
    EXPECT_EQ(entriesOf("Linux64", "DependencyPackage"),
              QStringList({"DependencyPackage|" + pkgs + "kplrtl.so|kplrtl.so",
                           "DependencyPackage|" + pkgs + "kplloom.so|kplloom.so",
                           "DependencyPackage|kplmissing.so|kplmissing.so"}))
        << "the package named like the output is skipped; one not found keeps its name";
    // Both kinds of symbol file count: kplrtl has no .rsm but an .ocp, while kplloom has the
    // platform's .rsm.
    EXPECT_EQ(entriesOf("Linux64", "DependencyPackageDebugSymbols"),
              QStringList({"DependencyPackageDebugSymbols|" + pkgs + "kplrtl.ocp|kplrtl.ocp",
                           "DependencyPackageDebugSymbols|" + pkgs + "kplloom.rsm|kplloom.rsm"}));
    EXPECT_EQ(entriesOf("Linux64", "DependencyPackageResource"),
              QStringList({"DependencyPackageResource|" + pkgs + "kplrtl.de|kplrtl.de",
                           "DependencyPackageResource|" + pkgs + "kplrtl.ja|kplrtl.ja"}));

    // One package fewer: its entry, symbols and resources go; the other
    // entry stays the same object.
    const auto loom = list->FindFiles(pkgs + "kplloom.so", "Debug", "DependencyPackage", "Linux64").value(0);
    traits->packages = {"kplloom.so"};
    // kplloom.rsm is still on disk, so the empty symbol list checked below can only come from this
    // option.
    config("Linux64")->SetBoolean("RemoteDebugSymbols", false);
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(entriesOf("Linux64", "DependencyPackage"),
              QStringList({"DependencyPackage|" + pkgs + "kplloom.so|kplloom.so"}));
    // This compares identity, not content. The list check above shows that an entry exists, so two
    // null results cannot pass as equal.
    EXPECT_EQ(list->FindFiles(pkgs + "kplloom.so", "Debug", "DependencyPackage", "Linux64").value(0), loom);
    EXPECT_TRUE(entriesOf("Linux64", "DependencyPackageDebugSymbols").isEmpty());
    EXPECT_TRUE(entriesOf("Linux64", "DependencyPackageResource").isEmpty());
    EXPECT_TRUE(entries("Linux64", "Release").isEmpty()) << "other configurations are not touched";
}

// Three ways of having no packages give three results: a declining trait keeps the entries, an
// internal run removes them, and a missing trait makes the whole run unsupported.
TEST_F(ReconcileTest, PackageTraitAnswersDecideWhatHappens)
{
    open("Linux64");
    traits->packages = {"kplrtl.so"};
    ASSERT_EQ(reconcile(), rrSuccess);
    ASSERT_EQ(entriesOf("Linux64", "DependencyPackage").size(), 1);

    traits->usesPackages = false; // the trait declines: entries stay as they are
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(entriesOf("Linux64", "DependencyPackage").size(), 1);

    // The count tells a trait that was not asked from one that was asked and declined; a declined
    // call would also have left the entry in place.
    const int calls = traits->packageCalls;
    ASSERT_EQ(reconcile("", "", true), rrSuccess); // internal: the list is empty, the trait not asked
    EXPECT_EQ(traits->packageCalls, calls);
    EXPECT_TRUE(entriesOf("Linux64", "DependencyPackage").isEmpty());

    kx::clearPersonalityTraits(); // no trait: not supported, the output not looked at
    open("Linux64");
    EXPECT_EQ(reconcile(), rrNotSupported);
    // The list is wholly empty, so not even a ProjectOutput entry was made before the result was
    // returned.
    EXPECT_TRUE(list->GetFiles().isEmpty());
}

// The same file name exists as a 64-bit and a 32-bit image in two PATH folders, so a search by
// name alone would give the wrong answer for one of the platforms.
TEST_F(ReconcileTest, FindModuleSkipsImagesOfTheOtherBitness)
{
    open("Win32");
    QString error;
    ASSERT_TRUE(kxtest::makePEImage(true, dir.filePath("path64/pkg.kpl"), &error)) << error.toStdString();
    ASSERT_TRUE(kxtest::makePEImage(false, dir.filePath("path32/pkg.kpl"), &error)) << error.toStdString();
    ASSERT_TRUE(kxtest::makePEImage(false, kpx() + "/Redist/Win32/redist.kpl", &error));
    touch(dir.filePath("path32/text.kpl"));
    // path64 comes first, so the Win32 row passes only if the first hit is rejected and the search
    // goes on to path32.
    qputenv("PATH", (dir.filePath("path64") + ":" + dir.filePath("path32") + ":" + qgetenv("PATH")).toLocal8Bit());
    TDeployModuleReconciler r(module(), "", "", false);
    const QString absolute = dir.filePath("path64/pkg.kpl");
    // An expected value equal to the bare name means nothing suitable was found: FindModule then
    // hands the name back unchanged. The absolute path row also returns its input, but because
    // that file exists.
    struct Case {
        QString name, platform, expected;
    } cases[] = {
        {"pkg.kpl", "Win32", dir.filePath("path32") + "\\pkg.kpl"},
        {"pkg.kpl", "Win64", dir.filePath("path64") + "\\pkg.kpl"},
        {"redist.kpl", "Win32", "$(KPX)\\Redist\\Win32\\redist.kpl"}, // answered unexpanded
        {"text.kpl", "Win32", "text.kpl"},                            // no image
        {"pkg.kpl", "Android", "pkg.kpl"},                            // no image qualifies
        {"pkg.kpl", "Linux64", "pkg.kpl"},                            // PATH is not searched
        {absolute, "Linux64", absolute},                              // an existing absolute path
        {"nothere.kpl", "Win32", "nothere.kpl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.FindModule(c.name, c.platform), c.expected)
            << c.name.toStdString() << " " << c.platform.toStdString();
}

// The three files separate the sources: a.so is only in the Ornith folder, c.so only in the
// options' folder, and b.so in both package folders, so that its answer shows which folder is
// searched first.
TEST_F(ReconcileTest, FindModuleFolderTraitsPerPersonality)
{
    open("Linux64");
    auto corvane = IPtr<TTestTraits>(new TTestTraits);
    kx::setPersonalityTraits(sCorvanePersonality, traitsObject(corvane.get()));
    traits->folders.insert(pfcOrnithPackages, dir.filePath("ornith"));
    corvane->folders.insert(pfcCorvanePackages, dir.filePath("corvane"));
    touch(dir.filePath("ornith/a.so"));
    touch(dir.filePath("ornith/b.so"));
    touch(dir.filePath("corvane/b.so"));
    touch(dir.filePath("options/c.so"));
    config("Linux64")->SetValue("LibraryPath", dir.filePath("options"));
    TDeployModuleReconciler pascal(module(), "", "", false);
    EXPECT_EQ(pascal.FindModule("a.so", "Linux64"), dir.filePath("ornith") + "\\a.so");
    EXPECT_EQ(pascal.FindModule("c.so", "Linux64"), "c.so") << "the options' folders are searched for C++ only";
    project->SetPersonality(sCorvanePersonality);
    // A second reconciler is made after the personality changed, so the result does not depend on
    // when a reconciler reads it.
    TDeployModuleReconciler cpp(module(), "", "", false);
    EXPECT_EQ(cpp.FindModule("b.so", "Linux64"), dir.filePath("corvane") + "\\b.so") << "code 104 first";
    EXPECT_EQ(cpp.FindModule("a.so", "Linux64"), dir.filePath("ornith") + "\\a.so") << "then code 1";
    EXPECT_EQ(cpp.FindModule("c.so", "Linux64"), dir.filePath("options") + "\\c.so");
}

// The rows show how the names depend on platform and kind: project App becomes libApp.so as an
// Android application, kplApp.so as a Linux package and App.kpl as a Windows package. A null local
// name marks a combination for which only the result is checked.
TEST_F(ReconcileTest, ProjectOutputPerPlatformAndKind)
{
    struct Case {
        const char *platform, *appType;
        TReconcileResult result;
        const char *local, *remote;
    } cases[] = {
        {"Android", "Application", rrSuccess, "Android\\Debug\\libApp.so", "libApp.so"},
        {"Win32", "Application", rrSuccess, "Win32\\Debug\\App.exe", "App.exe"},
        {"Win32", "Package", rrSuccess, "Win32\\Debug\\App.kpl", "App.kpl"},
        {"Linux64", "Package", rrSuccess, "Linux64\\Debug\\kplApp.so", "kplApp.so"},
        {"Android", "Package", rrNotSupported, nullptr, nullptr},
        {"iOSDevice64", "Package", rrNotSupported, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        open(c.platform, "App", c.appType);
        project->AddFile(dir.filePath("proj/readme.txt"));
        // Read after AddFile, so the comparison below covers only what the reconcile run itself
        // does to the flag.
        const bool modified = project->GetModified();
        EXPECT_EQ(reconcile(), c.result) << c.platform << c.appType;
        if (!c.local) continue;
        EXPECT_EQ(entriesOf(c.platform, "ProjectOutput"),
                  QStringList(QString("ProjectOutput|%1|%2").arg(c.local, c.remote)));
        // readme.txt is deployed as a project file with an application but not with a package.
        EXPECT_EQ(entriesOf(c.platform, "ProjectFile").size(), QString(c.appType) == "Package" ? 0 : 1) << c.platform;
        EXPECT_EQ(project->GetModified(), modified) << "the project state is put back";
    }
}

TEST_F(ReconcileTest, BaseChangesNothingAndTheOutputFollowsTheProject)
{
    open("Win64");
    ASSERT_EQ(reconcile("", "Base"), rrSuccess);
    EXPECT_TRUE(list->GetFiles().isEmpty());
    ASSERT_EQ(reconcile(), rrSuccess);
    const auto output = list->FindFiles("", "Debug", "ProjectOutput", "Win64").value(0);
    ASSERT_TRUE(output);
    // The new output lies beside the project folder, so its local name has to climb: from proj to
    // out/Other.exe is ..\out\Other.exe. The remote name stays App.exe, as it was when the entry
    // was made.
    project->SetOutputFile("Debug", "Win64", dir.filePath("out/Other.exe"));
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(output->GetLocalName(), "..\\out\\Other.exe") << "the same entry, renamed";
    EXPECT_EQ(output->GetRemoteName("Win64"), "App.exe");
}

TEST_F(ReconcileTest, DebugSymbolsOfTheOutput)
{
    open("Linux64");
    traits->symbols.insert("Linux64", ".rsm");
    // The symbol extension is known here, but the option is not yet set, so no entry may appear.
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entriesOf("Linux64", "DebugSymbols").isEmpty());
    config("Linux64")->SetBoolean("RemoteDebugSymbols", true);
    list->SetProjectRoot("Linux64", "");
    const auto cls = list->CreateClass("ProjectOutput");
    // The folder is set on the ProjectOutput class only, so finding it on the symbols entry shows
    // that it was taken over from the output.
    cls->SetRemoteDir("Linux64", "bin\\");
    ASSERT_EQ(reconcile(), rrSuccess);
    const auto symbols = list->FindFiles("", "Debug", "DebugSymbols", "Linux64");
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols[0]->GetLocalName(), "Linux64\\Debug\\App.rsm");
    EXPECT_EQ(symbols[0]->GetRemoteName("Linux64"), "App.rsm");
    EXPECT_EQ(symbols[0]->GetRemoteDir("Linux64"), "bin\\") << "the output's remote folder";
    // Switching the option off must remove the existing entry, not just stop new ones.
    config("Linux64")->SetBoolean("RemoteDebugSymbols", false);
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entriesOf("Linux64", "DebugSymbols").isEmpty());
}

// For an OSX application, ".Tool" belongs to the name, so an extension is appended. For a library,
// or on Windows, the text after the last dot is replaced.
TEST_F(ReconcileTest, AppleNamesKeepTheirDots)
{
    open("OSX64", "My.Tool");
    project->SetOutputFile("Debug", "OSX64", dir.filePath("proj/OSX64/Debug/My.Tool"));
    ASSERT_EQ(reconcile(), rrSuccess);
    TDeployModuleReconciler r(module(), "", "", false);
    EXPECT_EQ(r.ChangeFileExtension("a\\My.Tool", ".dSYM"), "a\\My.Tool.dSYM");
    EXPECT_EQ(r.ChangeFileExtension("a\\MyTool", ".dSYM"), "a\\MyTool.dSYM");
    EXPECT_EQ(entriesOf("OSX64", "ProjectOSXInfoPList"),
              QStringList("ProjectOSXInfoPList|OSX64\\Debug\\My.Tool.info.plist|Info.plist"));
    project->SetApplicationType("Library");
    TDeployModuleReconciler lib(module(), "", "", false);
    EXPECT_EQ(lib.ChangeFileExtension("a\\My.Tool", ".dSYM"), "a\\My.dSYM");
    TDeployModuleReconciler win(module(), "Win32", "", false);
    // The type is an application again, so only the platform explains why My.Tool now becomes
    // My.map rather than My.Tool.map.
    project->SetApplicationType("Application");
    EXPECT_EQ(win.ChangeFileExtension("a\\My.Tool", ".map"), "a\\My.map");
}

} // namespace
