// The form updater inside the IDE: without files it takes the forms of the
// active project's modules that have a form (the first registered form type
// whose file is there), and the class library's forms that the project's
// program holds as form resources (a Windows program built with mingw-w64);
// a project without a program, or with a missing one, is reported.
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "FormCreatorTestSupport.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"

#include "loom/Dialogs.h"
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// Runs the updater with an empty file list, so that it has to find the forms itself through the
// active project and the program that project names. The fixture points LibDir at a temporary
// folder before Initialize, opens a fresh project for each case and gathers errors from both ways
// they can be shown. A case adds modules and form files, sets InIDE, perhaps names a program, and
// then compares the returned names, the facts about each form and the errors.
extern "C" const char* Initialize();

namespace {

const QByteArray kProjectForm = "object Form1: TForm1\r\n  Caption = 'Main'\r\nend\r\n";

// The ASSERT leaves only this helper, so after a failed open the caller goes on, with the test
// already marked as failed.
void writeProjectFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A Windows program whose RCDATA resources are TLOGINDIALOG (a form),
// TMISSINGDIALOG (a form of no known kind) and NOTAFORM (other data);
// empty when the mingw-w64 tools are missing.
QString buildProgram(const QString& dir)
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-gcc"));
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    if (gcc.isEmpty() || windres.isEmpty()) return QString();
    // Both form resources hold the same binary form, so only their names can tell the known one
    // from the unknown one.
    writeProjectFile(dir + QStringLiteral("/login.bin"), ObjectTextToBinary(kProjectForm));
    writeProjectFile(dir + QStringLiteral("/other.bin"), "not a form");
    writeProjectFile(dir + QStringLiteral("/res.rc"), "TLOGINDIALOG RCDATA \"login.bin\"\n"
                                                      "TMISSINGDIALOG RCDATA \"login.bin\"\n"
                                                      "NOTAFORM RCDATA \"other.bin\"\n");
    writeProjectFile(dir + QStringLiteral("/main.c"), "int main(void) { return 0; }\n");
    // The working directory lets windres find res.rc and the files it names, and gcc find main.c
    // and res.o, by their bare names.
    const auto run = [&](const QString& program, const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir); // the child's only
        p.start(program, args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QString exe = dir + QStringLiteral("/App.exe");
    // gcc runs only when windres has made res.o. A failed build gives an empty name just as
    // missing tools do, so the case that needs the program is skipped, not failed.
    if (!run(windres, {QStringLiteral("-i"), QStringLiteral("res.rc"), QStringLiteral("-o"), QStringLiteral("res.o")})
        || !run(gcc, {QStringLiteral("-o"), exe, QStringLiteral("main.c"), QStringLiteral("res.o")}))
        return QString();
    return exe;
}

class FormUpdaterProject : public ::testing::Test {
protected:
    // The folder belongs to the whole suite, not to one case, because the path read at the first
    // case must stay valid for the later ones.
    static void SetUpTestSuite() { libDir_ = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete libDir_;
        libDir_ = nullptr;
    }

    void SetUp() override
    {
        // The class library's forms: LibDir is read once per process, at
        // the first case.
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey(), true));
            reg.WriteString(QStringLiteral("LibDir"), libDir_->path());
        }
        // Initialize gives null on success. It runs after the registry value is written, so that
        // LibDir() finds the temporary folder.
        ASSERT_EQ(Initialize(), nullptr);
        // Both sides go through QDir so that a trailing slash in one of them makes no difference.
        ASSERT_EQ(QDir(LibDir()).absolutePath(), QDir(libDir_->path()).absolutePath());
        ofm_ = std::make_unique<OfmTypeRegistration>();
        ASSERT_TRUE(dir_.isValid());
        // The trailing slash is needed: module names are appended to base_ directly, as in 'src/'
        // + 'Main.pas'.
        base_ = dir_.filePath(QStringLiteral("src/"));
        project_ = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("App")));
        project_->SetFileName(base_ + QStringLiteral("App.oproj"));
        // The cases name their output file for this same pair of platform and configuration; with
        // another pair current, their SetOutputFile calls would not be for the current build.
        project_->SetCurrent(QStringLiteral("Win32"), QStringLiteral("Debug"));
        project_->SetPlatforms({QStringLiteral("Win32")});
        kx::openProject(IPtr<IOTAProject>(project_));
        // The handler holds `this`, so TearDown must take it away before the fixture is destroyed.
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
        kx::DialogScript::clear();
        savedInIDE_ = InIDE;
    }
    // InIDE, ShowErrorFunc and the open projects are global state, and each is put back here so
    // that the next case does not inherit it.
    void TearDown() override
    {
        InIDE = savedInIDE_;
        ShowErrorFunc = nullptr;
        kx::closeAllProjects();
        ofm_.reset();
    }

    // The errors shown: inside the IDE as message boxes.
    QStringList shown() const
    {
        // Errors caught by the handler come first and dialog texts after them, so the list is not
        // in order of time when both kinds occur.
        QStringList r = shown_;
        for (const kx::DialogRecord& d : kx::DialogScript::asked()) r << d.text;
        return r;
    }

    // Both sources have to be emptied, since shown() joins them and an error from an earlier run
    // would otherwise count again.
    void clearShown()
    {
        shown_.clear();
        kx::DialogScript::clear();
    }

    // A module of the project, with a form name or none.
    void addModule(const QString& name, const QString& formName)
    {
        project_->AddFile(base_ + name);
        writeProjectFile(base_ + name, "unit x;\n");
        project_->SetFormName(base_ + name, formName);
    }

    // A run without files; the translated names it gives.
    QStringList runWithoutFiles(std::vector<TFormInfo*>* facts = nullptr)
    {
        TStringList files;
        TStats stats;
        // The empty list is what makes Execute look for forms; it fills `files` with the
        // translated names and attaches a TFormInfo to each.
        updater_->Execute(files, QString(), project_->GetFileName(), base_, dir_.filePath(QStringLiteral("de")), stats,
                          false, 1033, 1031, nullptr, TCallBackFunc());
        QStringList r;
        for (int i = 0; i < files.Count(); ++i) {
            // Names relative to the target folder let the cases compare with fixed strings,
            // whatever the temporary path is.
            r << QDir(dir_.filePath(QStringLiteral("de"))).relativeFilePath(files.Strings(i));
            // The callers read these pointers after `files` is gone, so the facts must not belong
            // to the list. They stand in the same order as the returned names.
            if (facts) facts->push_back(static_cast<TFormInfo*>(files.Objects(i)));
        }
        return r;
    }

    static QTemporaryDir* libDir_;
    QTemporaryDir dir_;
    QString base_;
    IPtr<TConfigurableProject> project_;
    QStringList shown_;
    bool savedInIDE_ = false;
    std::unique_ptr<OfmTypeRegistration> ofm_;
    // One updater serves all runs of a case, so a case with several runs also covers using it
    // again.
    IPtr<TOFMUpdater> updater_{new TOFMUpdater};
};

QTemporaryDir* FormUpdaterProject::libDir_ = nullptr;

TEST_F(FormUpdaterProject, TheActiveProjectsModulesWithForms)
{
    InIDE = false;
    addModule(QStringLiteral("Main.pas"), QStringLiteral("Form1"));
    writeProjectFile(base_ + QStringLiteral("Main.ofm"), kProjectForm);
    // The upper-case extension and the subfolder are deliberate: the module must still count as a
    // unit, and 'sub/' must come back in the translated name.
    addModule(QStringLiteral("sub/Data.PAS"), QStringLiteral("DataModule1"));
    writeProjectFile(base_ + QStringLiteral("sub/Data.ofm"), kProjectForm);
    addModule(QStringLiteral("Util.pas"), QString()); // no form: its form file is not taken
    writeProjectFile(base_ + QStringLiteral("Util.ofm"), kProjectForm);
    addModule(QStringLiteral("Gone.cpp"), QStringLiteral("Form2"));  // no form file
    addModule(QStringLiteral("Notes.txt"), QStringLiteral("Form3")); // not a unit
    writeProjectFile(base_ + QStringLiteral("Notes.ofm"), kProjectForm);
    std::vector<TFormInfo*> facts;
    EXPECT_EQ(runWithoutFiles(&facts), QStringList({QStringLiteral("Main.ofm"), QStringLiteral("sub/Data.ofm")}));
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_FALSE(facts[0]->IsLoom);
    EXPECT_EQ(facts[0]->FormClass, QStringLiteral("TForm1"));
    EXPECT_EQ(facts[0]->ObjectName, QStringLiteral("Form1"));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("de/Main.ofm"))));
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FormUpdaterProject, TheClassLibrarysFormsThatTheProgramHolds)
{
    const QString program = buildProgram(dir_.filePath(QStringLiteral("out")));
    if (program.isEmpty()) GTEST_SKIP() << "the mingw-w64 tools are missing";
    project_->SetOutputFile(QStringLiteral("Debug"), QStringLiteral("Win32"), program);
    // The library form lies in LibDir under its file name, DBLOGDLG, while the program knows it by
    // its resource name, TLOGINDIALOG.
    writeProjectFile(QDir(libDir_->path()).filePath(QStringLiteral("DBLOGDLG.ofm")), kProjectForm);
    addModule(QStringLiteral("Main.pas"), QStringLiteral("Form1"));
    writeProjectFile(base_ + QStringLiteral("Main.ofm"), kProjectForm);
    InIDE = true;
    std::vector<TFormInfo*> facts;
    const QStringList names = runWithoutFiles(&facts);
    QStringList sortedNames = names;
    // Only a copy is sorted, because the index into `facts` below needs the names in the order
    // they were returned.
    sortedNames.sort();
    EXPECT_EQ(sortedNames, QStringList({QStringLiteral("Main.ofm"), QStringLiteral("loom/DBLOGDLG.ofm")}));
    ASSERT_EQ(facts.size(), 2u);
    const TFormInfo* loom = facts[static_cast<std::size_t>(names.indexOf(QStringLiteral("loom/DBLOGDLG.ofm")))];
    EXPECT_TRUE(loom->IsLoom);
    // These facts do not come from the form's text, which says 'Form1: TForm1'; the class is the
    // resource name as the program spells it.
    EXPECT_EQ(loom->FormClass, QStringLiteral("TLOGINDIALOG"));
    EXPECT_EQ(loom->ObjectName, QStringLiteral("LoginDialog"));
    EXPECT_EQ(loom->Ancestor, QStringLiteral("TForm"));
    EXPECT_EQ(loom->DesignClass, QStringLiteral("TForm"));
    // TMISSINGDIALOG counts here although it gives no translated file and no error.
    EXPECT_EQ(updater_->FormResList().Count(), 2); // the two forms; NOTAFORM holds other data
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("de/loom/DBLOGDLG.ofm"))));
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(FormUpdaterProject, AProgramThatCannotBeAnalyzedIsReported)
{
    InIDE = true;
    addModule(QStringLiteral("Main.pas"), QStringLiteral("Form1"));
    writeProjectFile(base_ + QStringLiteral("Main.ofm"), kProjectForm);
    // Nothing is written at this path yet, so the first run meets a missing program. The project's
    // own form is translated all the same.
    const QString missing = dir_.filePath(QStringLiteral("out/App.exe"));
    project_->SetOutputFile(QStringLiteral("Debug"), QStringLiteral("Win32"), missing);
    EXPECT_EQ(runWithoutFiles(), QStringList({QStringLiteral("Main.ofm")}));
    EXPECT_EQ(shown(),
              QStringList({QStringLiteral("File not found: %1\n\nUnable to analyze form resources.").arg(missing)}));

    clearShown();
    // The file now exists but is no complete program. Only the end of the message is compared, so
    // the reason given before it may vary.
    writeProjectFile(missing, "MZ but nothing more");
    runWithoutFiles();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].endsWith(QStringLiteral("\n\nUnable to analyze form resources.")))
        << shown()[0].toStdString();

    // A project name that names no open project has no program.
    clearShown();
    TStringList files;
    TStats stats;
    // Called directly because runWithoutFiles passes the name of the open project. That project
    // still has its broken program, yet the error must be about the name given here.
    updater_->Execute(files, QString(), QStringLiteral("/elsewhere/Other.oproj"), base_,
                      dir_.filePath(QStringLiteral("de")), stats, false, 1033, 1031, nullptr, TCallBackFunc());
    EXPECT_EQ(shown(), QStringList({QStringLiteral("Unable to determine program name: /elsewhere/Other.oproj\n\n"
                                                   "Unable to analyze form resources.")}));
}

} // namespace
