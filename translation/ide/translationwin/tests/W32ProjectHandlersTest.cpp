// The Win32 project handlers (which projects, the ORC file and its switch,
// the questions before the updaters run) and the creator of a language's
// resource-module project (name, settings, files, a second run), as the
// package registers them with the wizard's registry.
#include "W32BuildTestSupport.h"

#include "translationwin/PolyxW32Project.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "hostdesign/ProjectVersionOptions.h"
#include "hostdesign/ResourceFiles.h"
#include "rtl/Languages.h"

namespace {

// The tests give a handler or the creator an open source project in app and look at the questions
// asked, the compiles recorded and the project written for the language. Whether a question comes
// up depends on files: the program in app/bin must be newer than the project file, and the ORC
// file must lie beside the program. The globals a test may redirect are noted when the fixture is
// constructed and put back in TearDown.
class W32ProjectTest : public W32BuildTest {
protected:
    void TearDown() override
    {
        if (PolyxINTOptionProps) PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(false);
        // This must happen before the fixture is destroyed, since the global may point at its
        // member types_.
        PolyxFileTypes = savedTypes_;
        InIDE = savedInIDE_;
        W32BuildTest::TearDown();
    }
    // The creator runs inside the IDE, with a script type registered.
    void insideTheIDE()
    {
        types_.Add(IPtr<IPolyxFileType>(new TPolyxFileTypeStub(QStringLiteral("RCFileType"), {QStringLiteral(".rc")})));
        PolyxFileTypes = &types_;
        InIDE = true;
    }
    // The two saved values are taken when the object is built, before a test can call
    // insideTheIDE, so they hold the state from outside the test.
    TPolyxFileTypes* savedTypes_ = PolyxFileTypes;
    bool savedInIDE_ = InIDE;
    TPolyxFileTypes types_;
    // An open project of the personality in <tmp>/app, its program in
    // <tmp>/app/bin.
    IPtr<TDocumentProject> sourceProject(const QString& personality = sOrnithPersonality)
    {
        QDir().mkpath(path(QStringLiteral("app/bin")));
        const IPtr<TDocumentProject> p =
            kx::newDocumentProject(path(QStringLiteral("app/Project1.oproj")), personality);
        // The output file fixes more than the program's place: the ORC file is looked for beside
        // it, and the language's target is derived from it.
        p->SetOutputFile(p->GetCurrentConfiguration(), p->GetCurrentPlatform(),
                         path(QStringLiteral("app/bin/Project1.exe")));
        kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get())));
        // The project object was not read from this file. It is written so that the project has a
        // file on disk with a time to compare the program's with.
        writeFile(path(QStringLiteral("app/Project1.oproj")), "<KestrixProject/>");
        return p;
    }
    static IPtr<IOTAProject> ota(const IPtr<TDocumentProject>& p)
    {
        return IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get()));
    }
    // The compiled program, newer than the project file.
    void programUpToDate()
    {
        writeFile(path(QStringLiteral("app/bin/Project1.exe")), "MZ");
        QFile program(path(QStringLiteral("app/bin/Project1.exe")));
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        // A minute ahead makes the program newer beyond doubt; two files written one after the
        // other could otherwise carry the same time.
        program.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    // The name follows the program and not the project: bin/Project1.exe gives bin/Project1.orc.
    QString orcFile() const { return path(QStringLiteral("app/bin/Project1.orc")); }
};

TEST_F(W32ProjectTest, ThePackageRegistersThePascalHandlerFirstAndOneCreator)
{
    // Both handlers lead to one creator. The handler found for a source project names the
    // personality of its language projects, and that personality is the key by which the creator
    // is found.
    EXPECT_EQ(ResDLLProjectHandlerCount(), 2);
    EXPECT_EQ(ResDLLProjectCreatorCount(), 1);
    const auto pascal = sourceProject();
    const auto handler = FindProjectHandler(ota(pascal), false);
    ASSERT_TRUE(handler);
    EXPECT_NE(dynamic_cast<TPolyxOrnithResDLLProjectHandler*>(handler.get()), nullptr);
    EXPECT_EQ(handler->GetResDLLPersonality(ota(pascal)), sW32ResourceDLLPersonality);
    const auto creator = FindProjectCreator(sW32ResourceDLLPersonality, false);
    ASSERT_TRUE(creator);
    // For this creator the extension of a language is not open to editing.
    EXPECT_FALSE(creator->CanEditExtension());
    EXPECT_EQ(creator->GetPersonality(), sW32ResourceDLLPersonality);
}

TEST_F(W32ProjectTest, TheUnitsEndTakesTheHandlersAndTheCreatorAway)
{
    PolyxW32Project::initialization(); // started already: nothing more
    EXPECT_EQ(ResDLLProjectHandlerCount(), 2);
    EXPECT_EQ(ResDLLProjectCreatorCount(), 1);
    // The end of the unit must empty the registry completely; the failed lookup shows that the
    // creator can no longer be reached by its personality either.
    PolyxW32Project::finalization();
    EXPECT_EQ(ResDLLProjectHandlerCount(), 0);
    EXPECT_EQ(ResDLLProjectCreatorCount(), 0);
    EXPECT_FALSE(FindProjectCreator(sW32ResourceDLLPersonality, false));
    // The test leaves the unit started, as it found it, because the package will run its own end
    // later.
    PolyxW32Project::initialization(); // as the package is, for its own end
    EXPECT_EQ(ResDLLProjectHandlerCount(), 2);
}

TEST_F(W32ProjectTest, EachHandlerTakesItsPersonalityWithoutRegardToCase)
{
    IPtr<IPolyxResDLLProjectHandler> pascal(new TPolyxOrnithResDLLProjectHandler);
    IPtr<IPolyxResDLLProjectHandler> cpp(new TPolyxQRVResDLLProjectHandler);
    // Each personality is tried in two spellings. The last row is that of the language projects
    // themselves: both handlers refuse it, so such a project is not taken for a source.
    const struct {
        const char* personality;
        bool pascal, cpp;
    } cases[] = {{"Ornith.Personality", true, false},
                 {"ORNITH.personality", true, false},
                 {"Corvane.Personality", false, true},
                 {"corvane.PERSONALITY", false, true},
                 {"W32ResourceDLL.Personality", false, false}};
    for (const auto& c : cases) {
        const auto p = ota(kx::newDocumentProject(path(QStringLiteral("x.oproj")), QLatin1String(c.personality)));
        EXPECT_EQ(pascal->CanHandleProject(p), c.pascal) << c.personality;
        EXPECT_EQ(cpp->CanHandleProject(p), c.cpp) << c.personality;
    }
}

TEST_F(W32ProjectTest, TheORCSwitchIsOnDuringACompileAndTheModifiedMarkComesBack)
{
    const auto p = sourceProject();
    // The two compilers name the switch differently, so each handler is paired with the option it
    // has to turn on.
    const struct {
        IPtr<IPolyxResDLLProjectHandler> handler;
        QString option;
    } cases[] = {{IPtr<IPolyxResDLLProjectHandler>(new TPolyxOrnithResDLLProjectHandler), sGenORCOption},
                 {IPtr<IPolyxResDLLProjectHandler>(new TPolyxQRVResDLLProjectHandler), sGenerateORCOption}};
    for (const auto& c : cases) {
        const auto options = kx::compilerOptions(IPtr<IInterface>(ota(p).get()));
        // The mark is cleared first to give both halves a known start. Turning the switch on sets
        // the mark, and the end of the compile has to clear it again, or the project would look
        // changed just because it was compiled.
        options->SetModified(false);
        c.handler->BeginORCCompile(ota(p));
        EXPECT_TRUE(options->GetOptionValue(c.option).toBool()) << c.option.toStdString();
        EXPECT_TRUE(options->GetModified());
        c.handler->EndORCCompile(ota(p));
        EXPECT_FALSE(options->GetModified());
    }
}

TEST_F(W32ProjectTest, AnUpToDateProjectWithItsORCFilePassesWithoutAQuestion)
{
    const auto p = sourceProject();
    // Both conditions are met here, a program newer than the project file and an ORC file beside
    // it, so PrepareORC has nothing to ask and nothing to compile.
    programUpToDate();
    writeFile(orcFile(), "orc");
    IPtr<IPolyxResDLLProjectHandler> h(new TPolyxOrnithResDLLProjectHandler);
    QString file, name;
    // The call fills two results, and for this handler both are the same path.
    h->GetORCFileNames(ota(p), file, name);
    EXPECT_EQ(file, orcFile());
    EXPECT_EQ(name, orcFile());
    EXPECT_TRUE(h->PrepareORC(ota(p), TPolyxIntegerList()));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_TRUE(kx::compiledProjects().isEmpty());
}

TEST_F(W32ProjectTest, CancelToTheMissingORCQuestionSkipsTheORCFile)
{
    const auto p = sourceProject();
    programUpToDate();
    IPtr<IPolyxResDLLProjectHandler> h(new TPolyxOrnithResDLLProjectHandler);
    // The program is up to date and only the ORC file is missing, so this question is the one that
    // comes up. Cancel still returns true: the project goes on, without its ORC file.
    kx::DialogScript::push(mrCancel);
    EXPECT_TRUE(h->PrepareORC(ota(p), TPolyxIntegerList()));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains(QStringLiteral("The ORC file is not found.")));
    EXPECT_TRUE(kx::compiledProjects().isEmpty());
    // Both names start as "x" to prove that the call empties them. The handler remembers the
    // Cancel from PrepareORC, so the two calls must be made on the same object.
    QString file = QStringLiteral("x"), name = QStringLiteral("x");
    h->GetORCFileNames(ota(p), file, name);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(name.isEmpty());

    // No: the project is skipped.
    kx::DialogScript::clear();
    kx::DialogScript::push(mrNo);
    EXPECT_FALSE(h->PrepareORC(ota(p), TPolyxIntegerList()));
}

TEST_F(W32ProjectTest, AProjectThatMustBeCompiledIsAskedOrCompiledAutomatically)
{
    const auto p = sourceProject();
    IPtr<IPolyxResDLLProjectHandler> h(new TPolyxOrnithResDLLProjectHandler);

    // No to the question: skipped, nothing compiled.
    kx::DialogScript::push(mrNo);
    // No program was written in this test, so the project counts as one that must be compiled.
    EXPECT_FALSE(h->PrepareORC(ota(p), TPolyxIntegerList()));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains(QStringLiteral("This project needs to be compiled")));
    EXPECT_TRUE(kx::compiledProjects().isEmpty());

    // With the option on: compiled without a question.
    ASSERT_NE(PolyxINTOptionProps, nullptr);
    // The option belongs to the process; TearDown turns it off again.
    PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(true);
    kx::DialogScript::clear();
    EXPECT_TRUE(h->PrepareORC(ota(p), TPolyxIntegerList()));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // One compile is recorded, in the form of the file name, a bar and the kind of compile.
    EXPECT_EQ(kx::compiledProjects(), QStringList{p->GetFileName() + QStringLiteral("|make")});

    // A compile that fails is reported and skips the project.
    p->SetCompileFails(true);
    EXPECT_FALSE(h->PrepareORC(ota(p), TPolyxIntegerList()));
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_TRUE(kx::DialogScript::asked().last().text.contains(QStringLiteral("Unable to compile project")));
}

TEST_F(W32ProjectTest, TheLanguagesAreTheClassLibrarysLocales)
{
    QList<TResDLLLanguage> list;
    TPolyxResourceDLLProjectCreator().GetLanguages(list);
    ASSERT_EQ(list.size(), Languages().Count());
    // The list keeps the order of Languages(), so one index serves both. 1031 is the locale id of
    // German; the index is checked before it is used on the list.
    const int deu = Languages().IndexOf(1031);
    ASSERT_GE(deu, 0);
    // A line joins the extension and the name with the character of code 4, so the two can be
    // split again even when the name contains blanks or brackets.
    EXPECT_EQ(list[deu].Line, Languages().Ext(deu) + QChar(4) + Languages().Name(deu));
    EXPECT_EQ(list[deu].LCID, 1031u);
}

TEST_F(W32ProjectTest, TheCreatorWritesTheLanguagesProjectAndASecondRunAddsOnlyNewFiles)
{
    // This has to come before the creator runs, because it needs the script type and the IDE flag.
    insideTheIDE();

    const auto source = sourceProject();
    kx::compilerOptions(IPtr<IInterface>(ota(source).get()))
        ->SetOptionValue(QStringLiteral("IncludePath"), QStringLiteral("inc"));
    TProj proj;
    proj.FName = source->GetFileName();
    proj.FBaseLang = 1033;
    TLang lang;
    lang.FPath = path(QStringLiteral("app/DEU"));
    lang.FExt = QStringLiteral("DEU");
    lang.FLCID = 1031;
    const QString res = path(QStringLiteral("app/DEU/Res.rc")), form = path(QStringLiteral("app/DEU/Unit1.ofm"));
    // Empty files are enough: the creator enters them in the project and compiles nothing.
    writeFile(res, "");
    writeFile(form, "");

    TPolyxResourceDLLProjectCreator creator;
    const IPtr<IOTAProject> made = creator.CreateResDLLProject(ota(source), &proj, {res, form}, &lang);
    ASSERT_TRUE(made);
    const QString projFile = path(QStringLiteral("app/DEU/Project1_DEU.kpxproj"));
    EXPECT_EQ(made->GetFileName(), projFile);
    // The free function must arrive at the same name as the creator, for Project1.oproj and
    // app/DEU the file app/DEU/Project1_DEU.kpxproj. Code that looks for a language's project
    // relies on this.
    EXPECT_EQ(PolyxW32ResDLLProjectFileName(source->GetFileName(), lang.FPath), projFile);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("app/DEU/Project1.opr"))));
    auto* w32 = dynamic_cast<TPolyxW32Project*>(made.get());
    ASSERT_NE(w32, nullptr);
    EXPECT_EQ(w32->MainSource(), QStringLiteral("Project1.opr"));
    auto* options = w32->OptionsObject();
    // The target is the source's program with the language's extension, seen from the language's
    // directory: app/bin/Project1.exe becomes ..\bin\Project1.DEU from app/DEU.
    EXPECT_EQ(options->GetOption(QStringLiteral("TargetName")).toString(), QStringLiteral("..\\bin\\Project1.DEU"));
    EXPECT_EQ(options->GetOption(QStringLiteral("BaseLang")).toInt(), 1033);
    EXPECT_EQ(options->GetOption(QStringLiteral("LocaleID")).toInt(), 1031);
    // The source's IncludePath arrives under another option name; the base language and the locale
    // come from proj and lang.
    EXPECT_EQ(options->GetOption(QStringLiteral("RSCXIncludePath")).toString(), QStringLiteral("inc"));
    ASSERT_EQ(w32->EntryCount(), 2);
    EXPECT_EQ(w32->Entry(0)->ContainerId, sW32RCContainerId);
    EXPECT_EQ(w32->Entry(1)->ContainerId, sW32FormContainerId);
    // The creator saves the project itself, so nothing is left to be written.
    EXPECT_FALSE(w32->GetModified());

    // Saved: the file holds the personality, the type and the settings.
    const IPtr<TDocumentProject> reread = kx::loadDocumentProject(projFile);
    auto* again = dynamic_cast<TPolyxW32Project*>(reread.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->EntryCount(), 2);
    EXPECT_EQ(again->OptionsObject()->GetOption(QStringLiteral("TargetName")).toString(),
              QStringLiteral("..\\bin\\Project1.DEU"));
    QFile text(projFile);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("ResourceDLL"));

    // A second run: the same project, the target set again, one new file added.
    source->SetOutputFile(source->GetCurrentConfiguration(), source->GetCurrentPlatform(),
                          path(QStringLiteral("app/out/Project1.exe")));
    // The value differs from the source's "inc" so that an overwrite by the second run would show.
    options->SetOption(QStringLiteral("RSCXIncludePath"), QStringLiteral("kept"));
    const QString extra = path(QStringLiteral("app/DEU/Extra.txt"));
    writeFile(extra, "");
    // The list repeats the two known files and adds one. The count must go from two to three and
    // not to five, so files already entered are recognized.
    const IPtr<IOTAProject> second = creator.CreateResDLLProject(ota(source), &proj, {res, form, extra}, &lang);
    // The same object comes back, which also keeps w32 and options valid for the checks that
    // follow.
    EXPECT_EQ(second.get(), made.get());
    EXPECT_EQ(w32->EntryCount(), 3);
    EXPECT_EQ(w32->Entry(2)->FileName, extra);
    // The second run treats the settings differently: the target follows the program's new folder,
    // while the include path set in the language's project is left alone.
    EXPECT_EQ(options->GetOption(QStringLiteral("TargetName")).toString(), QStringLiteral("..\\out\\Project1.DEU"));
    EXPECT_EQ(options->GetOption(QStringLiteral("RSCXIncludePath")).toString(), QStringLiteral("kept"));
}

TEST_F(W32ProjectTest, ANewProjectTakesTheSourcesVersionInformation)
{
    insideTheIDE();
    const auto source = sourceProject();
    TProj proj;
    proj.FName = source->GetFileName();
    TLang deu;
    deu.FPath = path(QStringLiteral("app/DEU"));
    deu.FExt = QStringLiteral("DEU");
    deu.FLCID = 1031;
    // French starts as a copy of German, so the path, the extension and the locale must each be
    // replaced.
    TLang fra = deu;
    fra.FPath = path(QStringLiteral("app/FRA"));
    fra.FExt = QStringLiteral("FRA");
    fra.FLCID = 1036;
    // The result points into the project's own options, so it is good only while the project is
    // held. It is null if the project has no version options.
    auto versionOf = [](const IPtr<IOTAProject>& p) {
        const auto v = Supports<IProjectVersionOptions>(IPtr<IInterface>(p.get()));
        return v ? v->GetVersionInfo() : nullptr;
    };
    TPolyxResourceDLLProjectCreator creator;

    // Without version information in the source the new project's stays as it was.
    const IPtr<IOTAProject> plain = creator.CreateResDLLProject(ota(source), &proj, {}, &fra);
    ASSERT_TRUE(plain);
    ASSERT_NE(versionOf(plain), nullptr);
    EXPECT_EQ(*versionOf(plain), TVersionInfo());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("app/FRA/Project1_FRA.res"))));

    // A resource file left beside the German project keeps its resources
    // and gets the version resource.
    QDir().mkpath(path(QStringLiteral("app/DEU")));
    TResourceFile leftOver(path(QStringLiteral("app/DEU/Project1_DEU.res")));
    leftOver.Put({TResourceId::Of(10), TResourceId{0, QStringLiteral("EXTRA")}, 1031, 0x30, 0, 0, 0, "extra"});
    leftOver.Save();

    // The pointer leads to the source's live information, so the changes below are what the
    // creator reads; no call is needed to store them.
    TVersionInfo* info = kx::projectVersionOptions(IPtr<IInterface>(ota(source).get()))->GetVersionInfo();
    info->IncludeVersionInfo = true;
    info->MajorVersion = 2;
    info->MinorVersion = 3;
    info->Release = 4;
    info->Build = 5;
    info->AutoIncBuild = true;
    info->SetValue(QStringLiteral("CompanyName"), QStringLiteral("Acme"));
    const IPtr<IOTAProject> made = creator.CreateResDLLProject(ota(source), &proj, {}, &deu);
    ASSERT_TRUE(made);
    TVersionInfo* copied = versionOf(made);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IncludeVersionInfo);
    // The four numbers appear in the order major, minor, release, build.
    EXPECT_EQ(copied->VersionText(), QStringLiteral("2.3.4.5"));
    EXPECT_TRUE(copied->AutoIncBuild);
    EXPECT_EQ(copied->Value(QStringLiteral("CompanyName")), QStringLiteral("Acme"));
    // The locale is the language's own and not copied from the source.
    EXPECT_EQ(copied->Locale, 1031u);
    TResourceFile res(path(QStringLiteral("app/DEU/Project1_DEU.res")));
    res.Load();
    // Read back from disk, the file holds the old entry first and unchanged, and the version
    // resource after it.
    ASSERT_EQ(res.Entries().size(), 2);
    EXPECT_EQ(res.Entries()[0].Data, QByteArray("extra"));
    const TResourceEntry* version = res.Find(TResourceId::Of(TResourceFile::RT_VERSION), TResourceId::Of(1));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Language, 1031);
    EXPECT_EQ(version->Data, kx::versionResourceData(*copied, TResourceFile::VFT_DLL));
    // Version strings are stored as UTF-16, so four letters take eight bytes. The length is given
    // because the zero bytes would otherwise end the text after the first letter.
    EXPECT_TRUE(version->Data.contains(QByteArray("A\0c\0m\0e\0", 8)));
}

} // namespace

namespace {

TEST_F(W32ProjectTest, WithoutVersionInformationInTheSourceTheVersionResourceLeavesTheModule)
{
    // The source has no version information while the target has some, both in its options and in
    // the resource file beside it. The copy must clear both, so that the module doesn't keep
    // numbers the program no longer has.
    const auto source = sourceProject(); // no version information
    QDir().mkpath(path(QStringLiteral("app/DEU")));
    IPtr<TPolyxW32Project> target(new TPolyxW32Project(path(QStringLiteral("app/DEU/Project1_DEU.kpxproj"))));
    const IPtr<IInterface> asInterface(static_cast<IOTAProject*>(target.get()));
    TVersionInfo* info = Supports<IProjectVersionOptions>(asInterface)->GetVersionInfo();
    ASSERT_NE(info, nullptr);
    info->IncludeVersionInfo = true;
    TResourceFile res(path(QStringLiteral("app/DEU/Project1_DEU.res")));
    res.Put({TResourceId::Of(10), TResourceId{0, QStringLiteral("EXTRA")}, 1031, 0x30, 0, 0, 0, "extra"});
    res.SetVersionInfo(*info, TResourceFile::VFT_DLL);
    res.Save();
    ASSERT_NE(kx::moduleResourceFile(asInterface), nullptr); // the module holds the file beside it
    // The mark is cleared so that the later check shows the copy itself setting it.
    target->OptionsObject()->SetModified(false);
    TLang deu;
    deu.FPath = path(QStringLiteral("app/DEU"));
    deu.FExt = QStringLiteral("DEU");
    deu.FLCID = 1031;

    // The function is called directly because the target must already have version information,
    // which a project freshly made by the creator would not.
    PolyxW32CopyVersionInfo(ota(source), target.get(), deu);
    EXPECT_FALSE(info->IncludeVersionInfo);
    EXPECT_TRUE(target->OptionsObject()->GetModified());
    EXPECT_EQ(kx::moduleResourceFile(asInterface), nullptr); // let go
    // A new object reads the file again, since res still holds the version entry in memory. Only
    // the version resource may be gone; the other entry must survive.
    TResourceFile saved(res.FileName());
    saved.Load();
    ASSERT_EQ(saved.Entries().size(), 1);
    EXPECT_EQ(saved.Entries()[0].Data, QByteArray("extra"));
}

} // namespace
