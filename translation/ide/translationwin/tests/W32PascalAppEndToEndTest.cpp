// Win32 resource modules from the localized-project wizard's fixture
// (translationstudio's pascalapp: a Pascal program with a form, a resource
// script and the compiler's resource-string file), headless: the Resource
// DLL Wizard with the real form and resource-script translators, the Win32
// handler and creator, the host building each language's resource-module
// project, and the modules read back by our executable resource reader,
// wrestool and python3-pefile.  The translation itself is a person's work
// in the editor; here the translated files are edited the way a saved
// translation changes them, before the build.
#include "W32BuildTestSupport.h"

#include "translationwin/PolyxW32Project.h"
#include "translationwin/PolyxW32ResourceDLLWizard.h"

#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/HostEvents.h"
#include "hostcore/PackageLoader.h"
#include "hostdesign/MainMenu.h"
#include "rtl/StringList.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxExeImage.h"
#include "translationkernel/PolyxINTOptionProp.h"

#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A file that can't be opened reads the same as an empty one: both give an empty array. Callers
// therefore test for expected text and not for size, so a missing file shows up as a failed
// contains check.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture opens a private copy of the Pascal project in the host, with the two translators the
// wizard needs, and leaves the building to the test. Much of what SetUp changes belongs to the
// process and not to this object, such as the error function, the translator folder, the options
// and the menu state, so TearDown has to put it back for the next test.
class W32PascalAppTest : public W32BuildTest {
protected:
    void SetUp() override
    {
        W32BuildTest::SetUp();
        const QString packages = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
        QString error;
        // Zero is the failure value of loadPackage; the reason then stands in error, which the
        // assertion prints.
        ASSERT_NE(loader_.loadPackage(packages + QStringLiteral("translationkernel.so"), &error), 0u)
            << qUtf8Printable(error);
        QDir().mkpath(path(QStringLiteral("pkgs")));
        // The translator folder gets links to two packages instead of being the whole package
        // directory, so that these two are the ones found there. QFile::link fails if the name
        // exists already, so pkgs must start out empty.
        for (const QString& name : {QStringLiteral("formfiletranslator"), QStringLiteral("resscripttranslator")})
            ASSERT_TRUE(
                QFile::link(packages + name + QStringLiteral(".so"), path(QStringLiteral("pkgs/%1.so").arg(name))));
        SetPolyxTranslatorFolder(path(QStringLiteral("pkgs")));

        const QDir fixtures(qEnvironmentVariable("KX_STUDIO_FIXTURES") + QStringLiteral("/pascalapp"));
        ASSERT_TRUE(fixtures.exists()) << qUtf8Printable(fixtures.path());
        // QFile::copy creates no directories, so src/ must exist before the loop. The build and
        // the edited translations then touch the copies and leave the fixture directory as it was.
        QDir().mkpath(src(QString()));
        for (const QString& f : fixtures.entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(fixtures.filePath(f), src(f)));

        // The host's main form: the options list, the update command and
        // the gallery wizard.
        kx::fireMainFormCreated();
        ASSERT_TRUE(PolyxOptionsList);
        ASSERT_NE(PolyxW32ResourceDLLWizard::Wizard(), nullptr);
        kx::resetMainMenu(false); // nothing unsaved
        savedErrorFunc_ = ShowErrorFunc;
        // With no error function set, errors are not passed to the one the process had. The old
        // one is kept above for TearDown.
        ShowErrorFunc = nullptr;
        ASSERT_NE(PolyxINTOptionProps, nullptr);
        // A project that needs compiling is then compiled without a question. The scripted answer
        // below covers just the wizard's form, and a message box counts as a failure there.
        PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(true);

        project_ = kx::newDocumentProject(src(QStringLiteral("App.kpxproj")), sOrnithPersonality);
        // The output file decides where the language modules go: bin/App.exe here leads to
        // bin/App.DEU and bin/App.FRA, which the test looks for after each build.
        project_->SetOutputFile(project_->GetCurrentConfiguration(), project_->GetCurrentPlatform(),
                                src(QStringLiteral("bin/App.exe")));
        // The form's own file is not listed, only its unit and, below, the form's name. The form
        // still reaches each language, as the entry Unit1.ofm.
        for (const QString& f : {QStringLiteral("App.opr"), QStringLiteral("Unit1.pas"), QStringLiteral("Strings.rc")})
            project_->AddFile(src(f));
        project_->SetFormName(src(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"));
        // The resource-string file is tied to the project's file name, so this must follow the
        // creation of the project and use the same name.
        kx::setORCFixture(project_->GetFileName(), src(QStringLiteral("App.orc")));
        kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(project_.get())));
    }
    void TearDown() override
    {
        // The fixture's own settings are undone before the base class takes its part down.
        PolyxINTOptionProps->AutomaticallyCompileProjects.SetValue(false);
        ShowErrorFunc = savedErrorFunc_;
        kx::clearORCFixtures();
        SetPolyxTranslatorFolder(QString());
        kx::resetMainMenu(true);
        W32BuildTest::TearDown();
    }
    QString src(const QString& relative) const { return path(QStringLiteral("src/") + relative); }

    kx::PackageLoader loader_;
    IPtr<TDocumentProject> project_;
    std::function<void(const QString&)> savedErrorFunc_;
};

TEST_F(W32PascalAppTest, TheWizardsLanguagesBuildIntoResourceModules)
{
    // The person: on to the languages, German and French, on to Finish.
    kx::DialogAnswer answer;
    // The callback walks the wizard up to the Finish page, and the press of NextBtn set below is
    // what completes it. The limit of 12 steps keeps a page that refuses to advance from hanging
    // the test; the later checks then fail instead.
    answer.onForm = [&](QWidget* form) {
        auto* w = static_cast<TfrmLocalizedProjectWizard*>(form);
        for (int step = 0; step < 12 && w->FCurrPage != pgFinish; ++step) {
            // The languages must be checked before the click at the end of this step, because that
            // click leaves the page. Rows are found by the extension in column 2, so their order
            // and their display names don't matter.
            if (w->FCurrPage == pgSelectLanguages)
                for (int i = 0; i < w->lvLanguages->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* row = w->lvLanguages->topLevelItem(i);
                    if (row->text(2) == QStringLiteral("DEU") || row->text(2) == QStringLiteral("FRA"))
                        row->setCheckState(0, Qt::Checked);
                }
            w->NextBtn->click();
        }
    };
    answer.press = {QStringLiteral("NextBtn")};
    kx::DialogScript::clear();
    kx::DialogScript::push(answer);
    PolyxW32ResourceDLLWizard::Wizard()->Execute();
    // An unexpected message doesn't stop the test: ADD_FAILURE records it and goes on, so its text
    // appears beside whatever fails later because of it.
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kx::DialogKind::Message) ADD_FAILURE() << "message: " << d.text.toStdString();

    // Each row gives the language's extension, then the new text for "Hello there" in the script
    // and for "Main window" in the form. The texts are plain ASCII, so the same bytes can be
    // searched for in the sources, the module and the tools' output.
    const struct {
        const char* ext;
        const char* hello;
        const char* caption;
    } langs[] = {{"DEU", "Hallo zusammen", "Hauptfenster"}, {"FRA", "Bonjour", "Fenetre principale"}};
    for (const auto& lang : langs) {
        SCOPED_TRACE(lang.ext);
        const QString ext = QString::fromLatin1(lang.ext);
        const QString dir = src(ext);
        // For German this is src/DEU/App_DEU.kpxproj: the program's name, an underscore and the
        // extension, in the language's own directory.
        const QString projFile = dir + QStringLiteral("/App_") + ext + QStringLiteral(".kpxproj");
        auto* w32 = dynamic_cast<TPolyxW32Project*>(ProjectFromName(projFile).get());
        ASSERT_NE(w32, nullptr);
        QStringList entries;
        // Paths are taken relative to the language's directory so that one list fits both
        // languages. The comparison includes the order, and the third entry has no counterpart
        // among the files added to the source project.
        for (int i = 0; i < w32->EntryCount(); ++i) entries << QDir(dir).relativeFilePath(w32->Entry(i)->FileName);
        EXPECT_EQ(entries, (QStringList{"Unit1.ofm", "Strings.rc", "bin/App_ORC.rc"}));
        const QByteArray library = readAll(dir + QStringLiteral("/App.opr"));
        // The directive carries the language's extension, the one the finished module has as well.
        EXPECT_TRUE(library.contains("{$E " + QByteArray(lang.ext) + "}")) << library.toStdString();

        // The translation, as a saved translation leaves the files.
        for (const auto& [file, from, to] : {std::tuple{"Strings.rc", "Hello there", lang.hello},
                                             std::tuple{"Unit1.ofm", "Main window", lang.caption}}) {
            QByteArray text = readAll(dir + QLatin1Char('/') + QLatin1String(file));
            // The check comes before the replacement because replace does nothing when the text is
            // absent; the failure would then surface only in the module, far from its cause.
            ASSERT_TRUE(text.contains(from)) << file;
            text.replace(from, to);
            writeFile(dir + QLatin1Char('/') + QLatin1String(file), text);
        }

        // The host builds the resource-module project.
        ASSERT_TRUE(CompileProject(projFile, false))
            << groupLines(sRSCQOutputGroup).join(QLatin1Char('\n')).toStdString() << "\n"
            << groupLines(kx::TMessageView::DefaultGroupName()).join(QLatin1Char('\n')).toStdString() << "\n"
            << library.toStdString();
        // The module lies beside the program and not in the language's directory, with the
        // extension in place of "exe": src/bin/App.DEU.
        const QString module = src(QStringLiteral("bin/App.") + ext);
        ASSERT_TRUE(QFileInfo::exists(module));

        // Our reader: the strings of the script and of the resource-string
        // file, and the form.
        const auto [strings, form] = readModule(module);
        EXPECT_TRUE(strings.contains(QLatin1String(lang.hello))) << strings.toStdString();
        // This string and the one after it were not edited above, so they must come through the
        // build unchanged in both languages.
        EXPECT_TRUE(strings.contains(QStringLiteral("Goodbye for now"))) << strings.toStdString();
        EXPECT_TRUE(strings.contains(QStringLiteral("Unable to open the file"))) << strings.toStdString();
        // TPF0 is the signature of a form in its binary stream format. Unit1.ofm was edited as
        // text, so finding it shows that the build converted the form.
        EXPECT_TRUE(form.startsWith("TPF0"));
        EXPECT_TRUE(form.contains(lang.caption)) << form.toStdString();
        // A text of the form that was left untranslated is still there.
        EXPECT_TRUE(form.contains("Name of the file"));

        // wrestool and pefile agree.
        const QString listing =
            QString::fromLocal8Bit(toolOutput(QStringLiteral("wrestool"), {QStringLiteral("-l"), module}));
        // Windows numbers raw data resources 10 and string tables 6. The space after each number
        // and name is part of the search, so that "--type=6 " can't match a longer number such as
        // 60.
        EXPECT_TRUE(listing.contains(QStringLiteral("--type=10 --name='TFORM1' "))) << listing.toStdString();
        EXPECT_TRUE(listing.contains(QStringLiteral("--type=6 "))) << listing.toStdString();
        const QString py = pefileListing(module);
        // A second, independent parser has to find the same translated string and the same form,
        // so a mistake shared by our reader and our writer would not pass unnoticed.
        EXPECT_TRUE(py.contains(QStringLiteral("string ") + QLatin1String(lang.hello))) << py.toStdString();
        EXPECT_TRUE(py.contains(QStringLiteral("10 TFORM1 TPF0"))) << py.toStdString();
    }
}

} // namespace
