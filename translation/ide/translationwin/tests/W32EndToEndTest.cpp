// Win32 resource modules from end to end, headless: a Pascal project with a
// resource script and a form, the localized-project wizard's run for two
// languages (the Win32 handler compiles the project, file types translate
// the script and the form, the Win32 creator writes each language's
// library source and resource-module project), the host building those
// projects (rscq with windres, then the host's Win32 compiler linking the
// resource-only library), and the built modules listed by our executable
// resource reader, wrestool and python3-pefile with the translated strings
// and forms.
#include "W32BuildTestSupport.h"

#include "translationwin/PolyxW32Project.h"

#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxExeImage.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "rtl/Paths.h"
#include "rtl/StringList.h"

#include <QProcess>

namespace {

// Builds a small Pascal project in a temporary folder, runs the localized-project wizard for
// German and French, compiles the two projects it creates and reads each finished module with
// three separate readers. Two simple file types do the translating: their updater writes changed
// copies of the sources, and FormatItem supplies the directives that link them. The fixture
// installs these types and an options list in process-wide state before the run and removes them
// afterwards. The script and form texts, the updater's word tables and the expected strings depend
// on one another and must change together.
const QByteArray kE2EScript = "STRINGTABLE\r\nBEGIN\r\n  101, \"Hello World\"\r\n  102, \"Goodbye\"\r\nEND\r\n";
const QByteArray kE2EForm = "object Form1: TForm1\r\n  Caption = 'Hello'\r\nend\r\n";

// Translates a file by replacing the source texts with the language's, and
// gives the directive the library source links it with: a script's ".res"
// and the script, a form and its name and class.
class TW32TranslatingUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    KX_INTERFACES(IPolyxTranslatorUpdater)
    explicit TW32TranslatingUpdater(QString ext) : ext_(std::move(ext)) {}
    void AfterSave(const QString&) override {}
    // The list serves both ways: source names come in, and the names of the written translations
    // go out. An empty list means the project's own files with this extension. A file that can't
    // be opened or written is passed over and gets neither an entry nor a count.
    void Execute(TStringList& files, const QString&, const QString& projectName, const QString& baseDir,
                 const QString& xlatPath, TStats& stats, bool, std::uint32_t, std::uint32_t xlatLCID, void*,
                 const TCallBackFunc&) override
    {
        // Copied first, because the same list is cleared below to take the results.
        QStringList sources;
        for (int i = 0; i < files.Count(); ++i) sources << files.Strings(i);
        if (sources.isEmpty())
            if (const auto p = Supports<ICustomProject>(ProjectFromName(projectName)))
                for (const QString& f : p->GetProjectFileList())
                    if (ExtractFileExt(f).compare(ext_, Qt::CaseInsensitive) == 0) sources << f;
        files.Clear();
        // 0x407 selects the German words; any other language gets the French ones, which here
        // means 0x40C.
        const QHash<QString, QString> words =
            xlatLCID == 0x407
                ? QHash<QString, QString>{{"Hello", "Hallo"}, {"Goodbye", "Auf Wiedersehen"}, {"World", "Welt"}}
                : QHash<QString, QString>{{"Hello", "Bonjour"}, {"Goodbye", "Au revoir"}, {"World", "le monde"}};
        for (const QString& s : sources) {
            QFile in(s);
            if (!in.open(QIODevice::ReadOnly)) continue;
            QString text = QString::fromUtf8(in.readAll());
            // The hash has no fixed order, which does no harm because no replacement contains
            // another source word. "Hello World" becomes "Hallo Welt" or "Bonjour le monde"
            // whichever word is replaced first.
            for (auto it = words.begin(); it != words.end(); ++it) text.replace(it.key(), it.value());
            // The path below the base folder is kept under the language's folder: with base app
            // and language folder app/DEU, app/Res.rc gives app/DEU/Res.rc. The language folder
            // may arrive in Windows form and is converted first.
            const QString xlat = QDir(kx::fromWindowsPath(xlatPath)).filePath(QDir(baseDir).relativeFilePath(s));
            QDir().mkpath(QFileInfo(xlat).absolutePath());
            QFile out(xlat);
            if (!out.open(QIODevice::WriteOnly)) continue;
            // The sources and both word tables are plain ASCII, so Latin-1 loses nothing here.
            out.write(text.toLatin1());
            files.Add(xlat);
            ++stats.NewCount;
        }
    }
    QString GetXlatFileName(const QString&, const QString&, const QString&, void*) override { return {}; }
    std::int32_t GetTranslatorCount(std::int32_t& count) override { return count; }

private:
    QString ext_;
};

class TW32FileType : public TPolyxFileTypeStub {
public:
    TW32FileType(const QString& name, const QString& ext) : TPolyxFileTypeStub(name, {ext}, name)
    {
        // Each file type has its own updater, bound to the type's extension, so neither picks up
        // the other's files from the project.
        FUpdater = IPtr<IPolyxTranslatorUpdater>(new TW32TranslatingUpdater(ext));
    }
    QString FormatItem(const QString& text, void*) override
    {
        // The type's name chooses the form of the directive. Res.rc gives {$R 'Res.res' 'Res.rc'},
        // and Unit1.ofm gives {$R 'Unit1.ofm' 'Form1:TForm1'}; the form's name and class are fixed
        // and fit only the form of this test.
        if (FName == QLatin1String("RCFileType"))
            return QStringLiteral("{$R '%1' '%2'}\r\n").arg(ChangeFileExt(text, QStringLiteral(".res")), text);
        return QStringLiteral("{$R '%1' 'Form1:TForm1'}\r\n").arg(text);
    }
};

class W32EndToEndTest : public W32BuildTest {
protected:
    void SetUp() override
    {
        W32BuildTest::SetUp();
        // The global points at a member of the fixture, so it must be cleared before the fixture
        // is destroyed.
        PolyxOptionsList = &list_;
        savedErrorFunc_ = ShowErrorFunc;
        ShowErrorFunc = nullptr;
        savedInIDE_ = InIDE;
        InIDE = true;
        SetPolyxTranslatorFolder(path(QStringLiteral("no-translators")));
        for (const auto& [name, ext] : {std::pair{"RCFileType", ".rc"}, std::pair{"OFMFileType", ".ofm"}}) {
            // The same pointers are kept in types_, since TearDown needs them to unregister the
            // types.
            types_.append(IPtr<IPolyxFileType>(new TW32FileType(QString::fromLatin1(name), QString::fromLatin1(ext))));
            RegisterPolyxFileType(types_.back());
        }
        ASSERT_NE(PolyxINTOptionProps, nullptr);
        // Lets the wizard's run compile the source project on its own; the case later expects one
        // make and no question.
        PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(true);
    }
    void TearDown() override
    {
        // The wizard goes first, while the file types and options it worked with are still in
        // place.
        wizard_.reset();
        for (const auto& t : types_) UnRegisterPolyxFileType(t);
        PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(false);
        SetPolyxTranslatorFolder(QString());
        InIDE = savedInIDE_;
        ShowErrorFunc = savedErrorFunc_;
        W32BuildTest::TearDown();
        // Left set until the base class has closed the projects.
        PolyxOptionsList = nullptr;
    }

    TPolyxOptionsList list_;
    QList<IPtr<IPolyxFileType>> types_;
    std::unique_ptr<TfrmLocalizedProjectWizard> wizard_;
    std::function<void(const QString&)> savedErrorFunc_;
    bool savedInIDE_ = false;
};

TEST_F(W32EndToEndTest, TheWizardsResourceModulesBuildAndListTheirTranslations)
{
    // The source project: a Pascal program with a script and a form, its
    // program going to bin.
    const QString app = path(QStringLiteral("app"));
    writeFile(app + QStringLiteral("/Res.rc"), kE2EScript);
    writeFile(app + QStringLiteral("/Unit1.ofm"), kE2EForm);
    const IPtr<TDocumentProject> source =
        kx::newDocumentProject(app + QStringLiteral("/Project1.oproj"), sOrnithPersonality);
    source->SetOutputFile(source->GetCurrentConfiguration(), source->GetCurrentPlatform(),
                          app + QStringLiteral("/bin/Project1.exe"));
    source->AddFile(app + QStringLiteral("/Res.rc"));
    source->AddFile(app + QStringLiteral("/Unit1.ofm"));
    kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(source.get())));
    // Add reports the position through index. From here on the options are reached through the
    // list, not through fresh, whose ownership may have passed on.
    auto fresh = std::make_unique<TPolyxOptions>(source->GetFileName());
    int index = -1;
    list_.Add(fresh, index);
    list_.PolyxOptionsFromIndex(index)->SetBaseDir(app + QLatin1Char('/'));
    list_.PolyxOptionsFromIndex(index)->SetProjLang(0x409);

    // The wizard: two languages chosen, then its run after OK.
    wizard_ = std::make_unique<TfrmLocalizedProjectWizard>();
    // Mode and pages are set before FormShow, which is called directly because no window is
    // opened; the project list is checked right after it.
    wizard_->SetRun(rdmNormal, PolyxWizardPagesFor(rdmNormal));
    wizard_->FormShow();
    ASSERT_EQ(wizard_->ProjCount(), 1);
    TProj* proj = wizard_->GetProj(0);
    proj->FLangList.clear();
    // The extension is used three times over: DEU names the folder app/DEU, the project
    // Project1_DEU.kpxproj and the module bin/Project1.DEU.
    for (const auto& [lcid, ext] : {std::pair{0x407u, "DEU"}, std::pair{0x40Cu, "FRA"}}) {
        auto l = std::make_unique<TLang>();
        l->FName = LCIDToLangName(lcid);
        l->FLCID = lcid;
        l->FExt = QString::fromLatin1(ext);
        l->FPath = app + QLatin1Char('/') + l->FExt;
        l->FUpdateMode = sCreateNew;
        proj->FLangList.push_back(std::move(l));
    }
    kx::DialogScript::clear();
    wizard_->ProcessRequest(false, false);
    for (const kx::DialogRecord& d : kx::DialogScript::asked()) ADD_FAILURE() << "asked: " << d.text.toStdString();
    // The Win32 handler had the project compiled first.
    EXPECT_EQ(kx::compiledProjects(), QStringList{source->GetFileName() + QStringLiteral("|make")});

    const struct {
        const char* ext;
        const char* hello;
        const char* goodbye;
    } langs[] = {{"DEU", "Hallo Welt", "Auf Wiedersehen"}, {"FRA", "Bonjour le monde", "Au revoir"}};
    for (const auto& lang : langs) {
        SCOPED_TRACE(lang.ext);
        const QString ext = QString::fromLatin1(lang.ext);
        const QString dir = app + QLatin1Char('/') + ext;
        const QString projFile = dir + QStringLiteral("/Project1_") + ext + QStringLiteral(".kpxproj");
        const IPtr<IOTAProject> resProject = ProjectFromName(projFile);
        // Fatal, because the lines below dereference the project; a failure here also skips the
        // remaining language.
        ASSERT_TRUE(resProject);
        auto* w32 = dynamic_cast<TPolyxW32Project*>(resProject.get());
        ASSERT_NE(w32, nullptr);
        ASSERT_EQ(w32->EntryCount(), 2);
        EXPECT_EQ(w32->MainSource(), QStringLiteral("Project1.opr"));
        // The target is relative to the language's folder: from app/DEU, one level up and into bin
        // gives app/bin/Project1.DEU, beside the program.
        EXPECT_EQ(w32->OptionsObject()->GetOption(QStringLiteral("TargetName")).toString(),
                  QStringLiteral("..\\bin\\Project1.") + ext);

        // The host builds the resource-module project.
        kx::MessageView().ClearAllMessages();
        // The messages were emptied just before, so a failure prints the output of this language's
        // build alone.
        ASSERT_TRUE(CompileProject(projFile, false))
            << kx::MessageView().Messages().size()
            << " messages: " << groupLines(sRSCQOutputGroup).join(QLatin1Char('\n')).toStdString()
            << groupLines(kx::TMessageView::DefaultGroupName()).join(QLatin1Char('\n')).toStdString();
        const QString module = app + QStringLiteral("/bin/Project1.") + ext;
        ASSERT_TRUE(QFileInfo::exists(module));

        // Our executable resource reader: the string table with the
        // translated strings, the form under its class name.
        const auto [strings, form] = readModule(module);
        EXPECT_TRUE(strings.contains(QLatin1String(lang.hello))) << strings.toStdString();
        EXPECT_TRUE(strings.contains(QLatin1String(lang.goodbye))) << strings.toStdString();
        // TPF0 opens a binary form stream, so this also shows that the textual form was converted
        // during the build.
        EXPECT_TRUE(form.startsWith("TPF0")) << form.toHex().toStdString();
        // The caption holds only the first word: for "Bonjour le monde" the search is for
        // "Bonjour".
        EXPECT_TRUE(form.contains(QByteArray(lang.hello).split(' ').first())) << form.toStdString();

        // wrestool lists both and gives the strings back.
        const QString listing =
            QString::fromLocal8Bit(toolOutput(QStringLiteral("wrestool"), {QStringLiteral("-l"), module}));
        // String tables are stored in blocks of 16, numbered from 1: 101 / 16 + 1 = 7. 102 falls
        // in the same block, so one resource holds both strings. The closing space keeps 7 from
        // matching a longer number.
        EXPECT_TRUE(listing.contains(QStringLiteral("--type=6 --name=7 "))) << listing.toStdString();
        EXPECT_TRUE(listing.contains(QStringLiteral("--type=10 --name='TFORM1' "))) << listing.toStdString();
        const QByteArray table = toolOutput(QStringLiteral("wrestool"), {QStringLiteral("-x"), QStringLiteral("--raw"),
                                                                         QStringLiteral("--type=6"), module});
        const QString hello = QString::fromLatin1(lang.hello);
        // The raw table holds UTF-16 text, so the search uses the string's own code units at two
        // bytes each: 20 bytes for the 10 characters of "Hallo Welt".
        EXPECT_TRUE(table.contains(QByteArray(reinterpret_cast<const char*>(hello.utf16()), hello.size() * 2)));

        // python3-pefile reads the same resources and strings.
        const QString py = pefileListing(module);
        EXPECT_TRUE(py.contains(QStringLiteral("string ") + QLatin1String(lang.hello))) << py.toStdString();
        EXPECT_TRUE(py.contains(QStringLiteral("string ") + QLatin1String(lang.goodbye))) << py.toStdString();
        // Type, name and first four bytes as pefileListing prints them; type 10 is raw data, under
        // which the form is stored.
        EXPECT_TRUE(py.contains(QStringLiteral("10 TFORM1 TPF0"))) << py.toStdString();
    }
}

} // namespace
