// The Win32 resource-module personality: the project's file entries, the
// project documents and traits of the personality, and the build with the
// real rscq, windres and the host's Win32 compiler stand-in: include path,
// working directory, command lines, failures of the scripts and of the
// programs, a project without scripts, and the default project's options
// put back afterwards.
#include "W32BuildTestSupport.h"

#include <QDateTime>

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformCompilers.h"
#include "rtl/Paths.h"

namespace {

// A script the resource compiler accepts. Where a test builds it and still expects a failure, the
// cause must lie elsewhere, in another script or in a missing program.
const QByteArray kGoodScript = "STRINGTABLE\r\nBEGIN\r\n  101, \"Hallo Welt\"\r\nEND\r\n";
// A form in text format. Its name and class match the 'Form1:TForm1' in the resource directives
// that tests pass to makeProject.
const QByteArray kForm = "object Form1: TForm1\r\n  Caption = 'Hallo'\r\nend\r\n";

// The tests build one small project and drive it either through its module object or through the
// builder interface the project supports. What happened is read from three places: the message
// groups, the files on disk and the recorded calls of the library compiler.
class W32PersonalityTest : public W32BuildTest {
protected:
    // A resource-module project in <tmp>/app/DEU whose library source names
    // the given resources; its target is ..\Project1.DEU.
    IPtr<TPolyxW32Project> makeProject(const QStringList& files, const QString& directives)
    {
        const QString lang = path(QStringLiteral("app/DEU"));
        QDir().mkpath(lang);
        // The directives are set directly before {$E DEU}, so a caller's text must end with a line
        // break or be empty.
        writeFile(lang + QStringLiteral("/Project1.opr"),
                  "library Project1;\r\n\r\n" + directives.toUtf8() + "{$E DEU}\r\n\r\nbegin\r\nend.\r\n");
        IPtr<TPolyxW32Project> p(new TPolyxW32Project(lang + QStringLiteral("/Project1_DEU.kpxproj")));
        p->SetMainSource(QStringLiteral("Project1.opr"));
        // The target is relative to the project's directory and uses a backslash: from app/DEU it
        // leads to app/Project1.DEU.
        p->OptionsObject()->SetOption(QStringLiteral("TargetName"), QStringLiteral("..\\Project1.DEU"));
        // The files are entered in the project but not created; a test writes those it wants
        // compiled. The last argument, false, keeps the project from being marked as modified.
        for (const QString& f : files) p->AddFile(lang + QLatin1Char('/') + f, QString(), false);
        return p;
    }
    QString lang() const { return path(QStringLiteral("app/DEU")); }
};

// The extension decides the container id, whatever its case and whatever id the caller passes. For
// "a.RC" the given id is replaced by W32RC, while "e.txt" keeps "Given" and remains an ordinary
// entry. The files need not exist for this.
TEST_F(W32PersonalityTest, ScriptsAndFormsGetTheirContainerIds)
{
    IPtr<TPolyxW32Project> p(new TPolyxW32Project(path(QStringLiteral("P_DEU.kpxproj"))));
    const struct {
        const char* file;
        const char* id;
        bool resourceEntry;
    } cases[] = {{"a.RC", "W32RC", true},
                 {"b.rc", "W32RC", true},
                 {"c.ofm", "W32Form", true},
                 {"d.OFM", "W32Form", true},
                 {"e.txt", "Given", false}};
    for (const auto& c : cases) {
        TCustomFileEntry* e = p->AddFile(path(QLatin1String(c.file)), QStringLiteral("Given"), false);
        EXPECT_EQ(e->ContainerId, QLatin1String(c.id)) << c.file;
        EXPECT_EQ(dynamic_cast<TPolyxW32ResourceFileEntry*>(e) != nullptr, c.resourceEntry) << c.file;
    }
    EXPECT_EQ(p->EntryCount(), 5);
    // Five files were added with false as the last argument and left the mark alone; the sixth is
    // added with true and sets it.
    EXPECT_FALSE(p->GetModified());
    p->AddFile(path(QStringLiteral("f.rc")), QString(), true);
    EXPECT_TRUE(p->GetModified());
    EXPECT_EQ(p->GetDefaultProjectPersonality(), sW32ResourceDLLPersonality);
    // Asking twice gives the same module object, so callers may ask again instead of keeping it.
    EXPECT_EQ(p->GetModuleIntf(), p->GetModuleIntf());
    EXPECT_TRUE(Supports<IOTAProjectBuilder>(IPtr<IInterface>(static_cast<IOTAProject*>(p.get()))));
    // A new options object starts with the project's name and ".dll".
    EXPECT_EQ(p->OptionsObject()->GetTargetName(), path(QStringLiteral("P_DEU.dll")));
}

TEST_F(W32PersonalityTest, DocumentsOfThePersonalityOpenAsItsProjectWithTheirEntries)
{
    // The block ends the test's hold on the first project before the document is loaded, so the
    // checks below look at an object made from the file. That it is a TPolyxW32Project again shows
    // that the document alone leads to the right class.
    const QString file = path(QStringLiteral("P_DEU.kpxproj"));
    {
        IPtr<TPolyxW32Project> p(new TPolyxW32Project(file));
        p->SetMainSource(QStringLiteral("P.opr"));
        p->AddFile(path(QStringLiteral("Res.rc")), QString(), true);
        p->AddFile(path(QStringLiteral("Unit1.ofm")), QString(), true);
        p->SaveFile();
    }
    const IPtr<TDocumentProject> loaded = kx::loadDocumentProject(file);
    auto* p = dynamic_cast<TPolyxW32Project*>(loaded.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->MainSource(), QStringLiteral("P.opr"));
    ASSERT_EQ(p->EntryCount(), 2);
    // No ids were passed when the files were added, yet the loaded entries have them.
    EXPECT_EQ(p->Entry(0)->ContainerId, sW32RCContainerId);
    EXPECT_EQ(p->Entry(1)->ContainerId, sW32FormContainerId);

    // The node of the project names the project.
    IPtr<TPolyxResDLLProjectContainer> node = p->GetProjectContainer({});
    auto* w32 = dynamic_cast<TPolyxW32ResDLLProjectContainer*>(node.get());
    ASSERT_NE(w32, nullptr);
    EXPECT_EQ(w32->FIdent, QStringLiteral("P_DEU"));
    // The ident joins the directory and the name with a backslash even where the directory itself
    // is written with slashes.
    EXPECT_EQ(w32->GetIdent(), ExtractFileDir(file) + QStringLiteral("\\P_DEU"));
}

TEST_F(W32PersonalityTest, TheTraitsAreRegisteredOnceAndTakenAway)
{
    InitPersonalityServices();
    const IPtr<IOTAPersonalityServices> services = PersonalityServices();
    // The second registration must change nothing; the count below is two traits and not four.
    RegisterW32ResourceDLLPersonality();
    RegisterW32ResourceDLLPersonality();
    const auto compiler = Supports<ICompilerTrait>(services->GetTrait(sW32ResourceDLLPersonality, ICompilerTrait::IID));
    const auto creation =
        Supports<IProjectCreationTrait>(services->GetTrait(sW32ResourceDLLPersonality, IProjectCreationTrait::IID));
    ASSERT_TRUE(compiler);
    ASSERT_TRUE(creation);
    EXPECT_EQ(services->TraitIds(sW32ResourceDLLPersonality).size(), 2);

    // The creator is handed over as an interface and supplies the file name; the made project has
    // to be of the personality's own class and carry that name.
    const IPtr<IInterface> made =
        creation->NewProject(IPtr<IInterface>(static_cast<IProjectCreator*>(
                                 new TPolyxBaseResDLLProjectCreator(path(QStringLiteral("N.kpxproj"))))),
                             QStringLiteral("ResourceDLL"));
    const auto madeProject = Supports<IOTAProject>(made);
    ASSERT_TRUE(madeProject);
    EXPECT_NE(dynamic_cast<TPolyxW32Project*>(madeProject.get()), nullptr);
    EXPECT_EQ(madeProject->GetFileName(), path(QStringLiteral("N.kpxproj")));

    // One call is enough after two registrations, so registrations are not counted. Afterwards the
    // personality itself is gone, not just its traits.
    UnregisterW32ResourceDLLPersonality();
    EXPECT_FALSE(services->PersonalityExists(sW32ResourceDLLPersonality));
    EXPECT_FALSE(services->GetTrait(sW32ResourceDLLPersonality, ICompilerTrait::IID));
    EXPECT_FALSE(services->GetTrait(sW32ResourceDLLPersonality, IProjectCreationTrait::IID));
    // Registered again after being taken away.
    RegisterW32ResourceDLLPersonality();
    EXPECT_TRUE(services->GetTrait(sW32ResourceDLLPersonality, ICompilerTrait::IID));
    UnregisterW32ResourceDLLPersonality();
}

TEST_F(W32PersonalityTest, EveryScriptRunsInTheProjectDirectoryWithTheExpandedIncludePath)
{
    // "$(KPX)\include" names the host's root; ";.." the project's parent,
    // and a relative folder is found from the project's directory.
    const QString root = path(QStringLiteral("kpxroot"));
    // Each header can be reached by one part of the include path only: kpx.h through the expanded
    // variable and parent.h through "..". Res.rc includes both, so it compiles only if both parts
    // work.
    writeFile(root + QStringLiteral("/include/kpx.h"), "#define KPX_TEXT \"from kpx\"\r\n");
    writeFile(path(QStringLiteral("app/parent.h")), "#define PARENT_TEXT \"from parent\"\r\n");
    EnvironmentList().AddVariable(QStringLiteral("KPX"), root, vutOverride);
    // The form stands between two scripts, one of them with an upper-case extension. The form has
    // no file on disk and must be passed over, while both scripts must be compiled.
    auto p = makeProject({QStringLiteral("Res.rc"), QStringLiteral("Unit1.ofm"), QStringLiteral("More.RC")}, QString());
    writeFile(lang() + QStringLiteral("/Res.rc"),
              "#include \"kpx.h\"\r\n#include \"parent.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n  101, KPX_TEXT\r\n  102, "
              "PARENT_TEXT\r\nEND\r\n");
    writeFile(lang() + QStringLiteral("/More.RC"), kGoodScript);
    p->OptionsObject()->SetOption(QStringLiteral("RSCXIncludePath"), QStringLiteral("$(KPX)\\include"));
    // The current directory belongs to the whole process, so a run that needs the project's
    // directory has to put the old one back.
    const QString before = QDir::currentPath();

    kx::SetShowToolCommandLines(true);
    EXPECT_TRUE(p->GetModuleIntf()->RunResourceCompiler())
        << groupLines(sRSCQOutputGroup).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(lang() + QStringLiteral("/Res.res")));
    EXPECT_TRUE(QFileInfo::exists(lang() + QStringLiteral("/More.res")));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_GE(kx::MessageView().GetMessageGroup(sRSCQOutputGroup), 0);

    // The command lines, one part per line, under their heading.
    const QStringList build = groupLines(kx::TMessageView::DefaultGroupName());
    // The option was set without ";..", so the build appends the parent folder itself. The
    // variable is replaced by its value and the backslash after it stays.
    const QString inc = root + QStringLiteral("\\include;..");
    // There are four lines for each script, in the order of the entries, and none for the form.
    const QStringList expected{QStringLiteral("RSCQ Command Line:"), QStringLiteral("RSCQ.exe"),
                               lang() + QStringLiteral("/Res.rc"),   QStringLiteral("-I") + inc,
                               QStringLiteral("RSCQ Command Line:"), QStringLiteral("RSCQ.exe"),
                               lang() + QStringLiteral("/More.RC"),  QStringLiteral("-I") + inc};
    EXPECT_EQ(build, expected);

    // Without the host option no command line is shown.
    kx::MessageView().ClearAllMessages();
    kx::SetShowToolCommandLines(false);
    EXPECT_TRUE(p->GetModuleIntf()->RunResourceCompiler());
    EXPECT_TRUE(groupLines(kx::TMessageView::DefaultGroupName()).isEmpty());
}

TEST_F(W32PersonalityTest, ARejectedScriptFailsTheBuildButEveryScriptRuns)
{
    // The bad script is entered first on purpose: if the run stopped at the first failure,
    // Good.res would be missing. The directive names Good.res, so the library itself would have
    // had what it needs.
    auto p = makeProject({QStringLiteral("Bad.rc"), QStringLiteral("Good.rc")},
                         QStringLiteral("{$R 'Good.res' 'Good.rc'}\r\n"));
    writeFile(lang() + QStringLiteral("/Bad.rc"), "STRINGTABLE\r\nBEGIN\r\n  101 \"unterminated\r\n");
    writeFile(lang() + QStringLiteral("/Good.rc"), kGoodScript);

    const auto builder = Supports<IOTAProjectBuilder>(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())));
    ASSERT_TRUE(builder);
    EXPECT_FALSE(builder->BuildProject(cmOTABuild, true));
    // The later script still ran; the library was not compiled.
    EXPECT_TRUE(QFileInfo::exists(lang() + QStringLiteral("/Good.res")));
    EXPECT_FALSE(QFileInfo::exists(lang() + QStringLiteral("/Bad.res")));
    // No recorded call means that the compiler of the library was not even started after the
    // failed script.
    EXPECT_TRUE(kx::resourceLibraryCalls().isEmpty());
    const QString output = groupLines(sRSCQOutputGroup).join(QLatin1Char('\n'));
    // The message has to name the script and say that it was rejected, so that a person can tell
    // which of several files is at fault.
    EXPECT_TRUE(output.contains(QStringLiteral("Bad.rc"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("rejected"))) << output.toStdString();
}

TEST_F(W32PersonalityTest, AMissingProgramIsNamed)
{
    auto p = makeProject({QStringLiteral("Res.rc")}, QString());
    writeFile(lang() + QStringLiteral("/Res.rc"), kGoodScript);

    // The adapter is not in the package folder.
    const QString empty = path(QStringLiteral("nopackages"));
    QDir().mkpath(empty);
    // The variable points the search for rscq at an empty folder. The message must give the full
    // path that was tried, not just the program's name.
    qputenv("KPX_PACKAGE_DIR", QFile::encodeName(empty));
    EXPECT_FALSE(p->GetModuleIntf()->Build());
    QString output = groupLines(sRSCQOutputGroup).join(QLatin1Char('\n'));
    EXPECT_TRUE(output.contains(empty + QStringLiteral("/rscq"))) << output.toStdString();

    // The adapter runs, but the compiler the settings name is missing.
    qputenv("KPX_PACKAGE_DIR", qgetenv("KX_BUILD_DIR") + "/bin/packages");
    // The first failure's lines are dropped so that they can't satisfy the check for the second.
    kx::MessageView().ClearAllMessages();
    auto& store = kx::SettingsStore::instance();
    store.setValue(QStringLiteral("Software\\Vantrel\\QDK\\26.0\\RSCQ"), QStringLiteral("Compiler"),
                   kx::SettingsValue::string(QStringLiteral("no-such-windres")));
    // The adapter is a program of its own and can't see values held in this process, so the
    // setting must be stored before it starts.
    store.flush();
    EXPECT_FALSE(p->GetModuleIntf()->Build());
    output = groupLines(sRSCQOutputGroup).join(QLatin1Char('\n'));
    EXPECT_TRUE(output.contains(QStringLiteral("no-such-windres"))) << output.toStdString();
    // The calls were not cleared in between, so this covers both failed builds.
    EXPECT_TRUE(kx::resourceLibraryCalls().isEmpty());
}

TEST_F(W32PersonalityTest, AProjectWithoutScriptsCompilesTheLibraryAndPutsTheDefaultOptionsBack)
{
    // These are the live options of the host's default project, which the build borrows for its
    // own compile. Three different values are set so that each one can be seen to return.
    TBaseCompilerOptions* defaults = kx::defaultProjectCompilerOptions(sOrnithPersonality);
    ASSERT_NE(defaults, nullptr);
    defaults->OutputDir = QStringLiteral("out");
    defaults->UnitDirectories = QStringLiteral("units");
    defaults->ObjectOutput = QStringLiteral("obj");
    // The blank in the path is deliberate: it makes the quotes around the -U switch necessary.
    EnvironmentList().AddVariable(QStringLiteral("KPXLIB"), QStringLiteral("/opt/kpx lib"), vutOverride);
    auto p = makeProject({QStringLiteral("Unit1.ofm")}, QStringLiteral("{$R 'Unit1.ofm' 'Form1:TForm1'}\r\n"));
    writeFile(lang() + QStringLiteral("/Unit1.ofm"), kForm);

    EXPECT_TRUE(p->GetModuleIntf()->Build())
        << groupLines(kx::TMessageView::DefaultGroupName()).join(QLatin1Char('\n')).toStdString();
    // With no script in the project rscq is not run at all, and the form alone produces no .res
    // file.
    EXPECT_TRUE(groupLines(sRSCQOutputGroup).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(lang() + QStringLiteral("/Unit1.res")));
    const QList<kx::ResourceLibraryCall> calls = kx::resourceLibraryCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].source, lang() + QStringLiteral("/Project1.opr"));
    // The unit path is the default project's "units" followed by the release and debug folders
    // under KPXLIB, quoted because of the blank. The -E switch gives the folder of the target:
    // app/DEU with "..\Project1.DEU" comes to app.
    EXPECT_EQ(calls[0].switches,
              QStringLiteral(" -U\"units;/opt/kpx lib\\win32\\release;/opt/kpx lib\\win32\\debug\" -E")
                  + path(QStringLiteral("app")));
    EXPECT_TRUE(calls[0].flag);
    EXPECT_EQ(calls[0].output, path(QStringLiteral("app/Project1.DEU")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("app/Project1.DEU"))));
    EXPECT_EQ(defaults->OutputDir, QStringLiteral("out"));
    EXPECT_EQ(defaults->UnitDirectories, QStringLiteral("units"));
    EXPECT_EQ(defaults->ObjectOutput, QStringLiteral("obj"));

    // A failing compile (a form that is missing) puts them back as well.
    QFile::remove(lang() + QStringLiteral("/Unit1.ofm"));
    EXPECT_FALSE(p->GetModuleIntf()->Build());
    EXPECT_EQ(defaults->OutputDir, QStringLiteral("out"));
    EXPECT_EQ(defaults->UnitDirectories, QStringLiteral("units"));
    const QString errors = groupLines(kx::TMessageView::DefaultGroupName()).join(QLatin1Char('\n'));
    EXPECT_TRUE(errors.contains(QStringLiteral("Unit1.ofm"))) << errors.toStdString();
}

TEST_F(W32PersonalityTest, TheObjectInspectorCannotRenameTheProjectItsScriptsOrForms)
{
    auto p = makeProject({QStringLiteral("Strings.rc"), QStringLiteral("Unit1.ofm"), QStringLiteral("notes.txt")},
                         QString());
    const QString projectFile = p->GetFileName();
    const auto selecting = Supports<IContainerSelection>(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())));
    ASSERT_TRUE(selecting);
    std::unique_ptr<TProjectContainerSelection> selection = selecting->GetSelection();
    ASSERT_TRUE(dynamic_cast<TPolyxW32ProjectContainerSelection*>(selection.get()));
    EXPECT_EQ(selection->GetPublished(QStringLiteral("FileName")), projectFile);
    // The setter reports that it handled the property, although the name stays as it was. Callers
    // can't tell from the result that the rename was ignored.
    EXPECT_TRUE(selection->SetPublished(QStringLiteral("FileName"), path(QStringLiteral("Other.kpxproj"))));
    EXPECT_EQ(p->GetFileName(), projectFile);

    const struct {
        int entry;
        bool fixed;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    // The first two entries, a script and a form, refuse a new name; the text file accepts one.
    // The old name is copied first because the entry may change under the wrapper.
    for (const auto& c : cases) {
        TCustomFileEntry* entry = p->Entry(c.entry);
        const QString name = entry->FileName;
        const auto wrapper = kx::fileEntryWrapper(entry);
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(dynamic_cast<TPolyxW32ResourceFileEntryWrapper*>(wrapper.get()) != nullptr, c.fixed) << c.entry;
        EXPECT_EQ(wrapper->GetPublished(QStringLiteral("FileName")), name);
        wrapper->SetPublished(QStringLiteral("FileName"), path(QStringLiteral("renamed")));
        EXPECT_EQ(entry->FileName == name, c.fixed) << c.entry;
    }

    // A module object that outlives its project has no selection to give.
    const IPtr<TPolyxW32ClueqProject> module = p->GetModuleIntf();
    // The selection is released before the project it was made from. The module object is held by
    // its own reference and must notice that the project is gone instead of reaching for it.
    selection.reset();
    p = {};
    EXPECT_FALSE(module->GetSelection());
}

TEST_F(W32PersonalityTest, TheModuleObjectCompilesThroughTheContainerManagerAndSaysWhenItMust)
{
    auto p = makeProject({QStringLiteral("Unit1.ofm")}, QStringLiteral("{$R 'Unit1.ofm' 'Form1:TForm1'}\r\n"));
    writeFile(lang() + QStringLiteral("/Unit1.ofm"), kForm);
    QFile form(lang() + QStringLiteral("/Unit1.ofm"));
    // A file must be open before its time can be set, and ReadWrite is used because WriteOnly
    // would empty it.
    ASSERT_TRUE(form.open(QIODevice::ReadWrite));
    // The form is dated a minute back so that the module built below is clearly newer, even where
    // file times are coarse.
    ASSERT_TRUE(form.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    form.close();
    const auto builder = Supports<IOTAProjectBuilder>(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())));
    ASSERT_TRUE(builder);
    EXPECT_TRUE(builder->ShouldCompile()); // no module yet

    EXPECT_TRUE(p->GetModuleIntf()->Compile(cmOTAMake, QStringLiteral("Resource DLL")))
        << groupLines(kx::TMessageView::DefaultGroupName()).join(QLatin1Char('\n')).toStdString();
    // Exactly one compile was recorded, and with the module newer than the form no other is due.
    EXPECT_EQ(kx::resourceLibraryCalls().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("app/Project1.DEU"))));
    EXPECT_FALSE(builder->ShouldCompile());

    // A form changed after the build asks for another.
    ASSERT_TRUE(form.open(QIODevice::ReadWrite));
    // A time a minute ahead is later than the module's for certain, without the test having to
    // wait.
    ASSERT_TRUE(form.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    form.close();
    EXPECT_TRUE(builder->ShouldCompile());
}

TEST_F(W32PersonalityTest, WithoutADefaultPascalProjectTheCppOneIsUsedWithItsLibraryPath)
{
    // Taking the Pascal default project away forces the build to fall back on the C++ one for its
    // options.
    kx::setDefaultProjectAvailable(sOrnithPersonality, false);
    TBaseCompilerOptions* cpp = kx::defaultProjectCompilerOptions(sCorvanePersonality);
    ASSERT_NE(cpp, nullptr);
    cpp->UnitDirectories = QStringLiteral("cppunits");
    // The value begins with its own semicolon, and the expected switch has a single one before
    // cpplib.
    cpp->LibraryPath = QStringLiteral(";cpplib");
    EnvironmentList().AddVariable(QStringLiteral("KPXLIB"), QStringLiteral("/lib"), vutOverride);
    auto p = makeProject({QStringLiteral("Unit1.ofm")}, QStringLiteral("{$R 'Unit1.ofm' 'Form1:TForm1'}\r\n"));
    writeFile(lang() + QStringLiteral("/Unit1.ofm"), kForm);
    EXPECT_TRUE(p->GetModuleIntf()->CompileResourceLibrary());
    ASSERT_EQ(kx::resourceLibraryCalls().size(), 1);
    // Only the start is compared, as -E is followed by the temporary directory. No folder contains
    // a blank here, so the -U switch has no quotes, unlike the one with "/opt/kpx lib".
    EXPECT_TRUE(kx::resourceLibraryCalls()[0].switches.startsWith(
        QStringLiteral(" -Ucppunits;/lib\\win32\\release;/lib\\win32\\debug;cpplib -E")));
    EXPECT_EQ(cpp->UnitDirectories, QStringLiteral("cppunits"));

    // Without either default project nothing is compiled, and that is said.
    kx::setDefaultProjectAvailable(sCorvanePersonality, false);
    EXPECT_FALSE(p->GetModuleIntf()->CompileResourceLibrary());
    // The count is still the one from the first compile: the second attempt failed before the
    // compiler was called.
    EXPECT_EQ(kx::resourceLibraryCalls().size(), 1);
}

} // namespace
