// The workspace's main window offscreen: a failed open keeps the current
// projects, file name and caption; opening a translation project and saving
// it as a workspace project; the history of 30 files and its keys.
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxCmdLine.h"
#include "translationkernel/PolyxProjectPage.h"

#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <exception>
#include <stdexcept>

#include "ScriptedDirFixture.h"
#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Adds nothing of its own. The cases use the base fixture's folder, its write helper and the
// scripted dialog answers.
class MainFormTest : public ScriptedDirTest {};

} // namespace

TEST_F(MainFormTest, AFailedOpenKeepsTheProjectsTheFileNameAndTheCaption)
{
    TPolyxfrmMain form;
    const QString qdk = write(QStringLiteral("p/a.qdk"), "[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\n"
                                                         "[Files]\n1=Main.ofm,ofm\n");
    // A good open comes first, so that there is a project, a file name and a caption for the
    // failed opens to leave untouched.
    form.OpenFile(qdk);
    ASSERT_EQ(form.Projects().GetCount(), 1);
    EXPECT_EQ(form.CurrFileName(), qdk);
    const QString caption = form.windowTitle();
    EXPECT_EQ(caption, QStringLiteral("Polyxdesk - ") + qdk);
    EXPECT_EQ(form.tsEnv->lvFiles->topLevelItemCount(), 1);

    // The two files fail at different points: the first has an extension that is not known, the
    // second is a readable group file without any translation project in it.
    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {write(QStringLiteral("notes.txt"), "x"), QStringLiteral("Unknown file extension: .txt")},
        {write(QStringLiteral("empty.groupproj"),
               "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><ItemGroup/></Project>"),
         QStringLiteral("The project doesn't have any translation projects: %1")},
    };
    for (Case& c : cases) {
        // Only the second message has a %1 to fill. For the first, QString::arg leaves the text as
        // it is and merely prints a warning.
        c.message = c.message.arg(c.file);
        // A try block is used instead of EXPECT_THROW because the message has to be compared too.
        // Reaching ADD_FAILURE means that nothing was thrown.
        try {
            form.OpenFile(c.file);
            ADD_FAILURE() << "opened " << c.file.toStdString();
        } catch (const EQDKException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(form.CurrFileName(), qdk);
        EXPECT_EQ(form.windowTitle(), caption);
        ASSERT_EQ(form.Projects().GetCount(), 1);
        EXPECT_EQ(form.FileHistory().first(), c.file) << "the history entry may stay";
    }
    // Saving now writes the loaded project as a workspace project beside it.
    const QString target = dir_.filePath(QStringLiteral("p/a.kpxproj"));
    // The answer has to be queued before the command runs, since the scripted dialog takes it at
    // once.
    DialogScript::pushText(target);
    form.FileSaveAsExecute();
    EXPECT_EQ(DialogScript::asked().last().value, target) << "a .qdk is proposed as .kpxproj";
    EXPECT_EQ(form.CurrFileName(), target);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Main.ofm is listed only in a.qdk, so finding it proves that the project from the good open
    // was saved.
    EXPECT_TRUE(saved.readAll().contains("Main.ofm"));
    // This name would appear if the save had been based on the last file that failed to open.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("notes.txt.kpxproj"))));
}

TEST_F(MainFormTest, TheHistoryKeepsThirtyFilesNewestFirstWithoutDuplicates)
{
    TPolyxfrmMain form;
    // Adds f0 to f30, which is one more than the limit. The oldest entry, f0, drops out, f30 is
    // first and f1 is last.
    for (int i = 0; i < 31; ++i) form.AddReopenItem(QStringLiteral("/w/f%1.kpxproj").arg(i));
    ASSERT_EQ(form.FileHistory().size(), 30);
    EXPECT_EQ(form.FileHistory().first(), QStringLiteral("/w/f30.kpxproj"));
    EXPECT_FALSE(form.FileHistory().contains(QStringLiteral("/w/f0.kpxproj")));
    // Differs from an existing entry only in case, so it replaces f5 instead of pushing out
    // another file. The new spelling is kept, which is why the case-sensitive count of the old one
    // is 0.
    form.AddReopenItem(QStringLiteral("/W/F5.KPXPROJ"));
    EXPECT_EQ(form.FileHistory().size(), 30);
    EXPECT_EQ(form.FileHistory().first(), QStringLiteral("/W/F5.KPXPROJ"));
    EXPECT_EQ(form.FileHistory().count(QStringLiteral("/w/f5.kpxproj")), 0);
    const QStringList captions = form.ReopenCaptions();
    EXPECT_EQ(captions[10].left(3), QStringLiteral("&A "));
    EXPECT_EQ(captions[11].left(3), QStringLiteral("&B "));
    DialogScript::clearAsked();
    // Index 1 is now f30, because F5 moved to the top. No such file exists, so Reopen returns
    // false after a message and leaves the list alone.
    EXPECT_FALSE(form.Reopen(1));
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("File not found: \"%1\"").arg(form.FileHistory()[1]));
    EXPECT_EQ(form.FileHistory().size(), 30) << "a missing entry stays";
}

TEST_F(MainFormTest, ClosingAChangedProjectAsksAndCancelKeepsItOpen)
{
    TPolyxfrmMain form;
    form.SetModified(true);
    // Cancel refuses the close and keeps the modified flag. The No queued further down allows the
    // close and clears the flag without saving.
    DialogScript::push(mrCancel);
    EXPECT_FALSE(form.CloseQuery(true));
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Project has changed. Save?"));
    EXPECT_TRUE(form.Modified());
    DialogScript::push(mrNo);
    EXPECT_TRUE(form.CloseQuery(true));
    EXPECT_FALSE(form.Modified());
}

// An exception that escapes an event handler: an error box (with Help when
// it carries a help context) or, in a batch run, a counted line of the log;
// the event counts as not handled and the program goes on.
TEST_F(MainFormTest, AnExceptionEscapingAnEventHandlerIsShownOrLoggedAndTheProgramGoesOn)
{
    TPolyxfrmMain form;
    PolyxfrmMain = &form;
    // Declared after the form and so destroyed before it: the global pointer is already null when
    // the window goes, even if an ASSERT leaves the case early.
    struct Reset {
        ~Reset() { PolyxfrmMain = nullptr; }
    } reset;
    DialogScript::clear();
    // Three answers for the three boxes below. The fourth delivery does not throw and must not ask
    // anything.
    DialogScript::push(mrOk);
    DialogScript::push(mrOk);
    DialogScript::push(mrOk);
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    EXPECT_FALSE(PolyxDeliverEvent([]() -> bool { throw Exception(QStringLiteral("plain")); }));
    // The second argument is the help context. It adds the Help button and is handed on to the
    // box.
    EXPECT_FALSE(PolyxDeliverEvent([]() -> bool { throw Exception(QStringLiteral("with help"), 7106); }));
    EXPECT_FALSE(PolyxDeliverEvent([]() -> bool { throw std::runtime_error("standard"); }));
    EXPECT_TRUE(PolyxDeliverEvent([] { return true; }));
    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].text, QStringLiteral("plain"));
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(asked[1].buttons, TMsgDlgButtons(mbOK | mbHelp));
    EXPECT_EQ(asked[1].helpContext, 7106);
    EXPECT_EQ(asked[2].text, QStringLiteral("standard"));

    // A batch run (here one whose command line was refused) logs and counts.
    form.ExecuteCmdLine({QStringLiteral("-I"), QStringLiteral("-X")});
    ASSERT_TRUE(form.BatchMode());
    // The refused command line may have been counted already, so the check below is for one more
    // error than this, not for a fixed number.
    const int errors = form.CmdLine()->ErrorCount();
    DialogScript::clearAsked();
    EXPECT_FALSE(PolyxDeliverEvent([]() -> bool { throw Exception(QStringLiteral("in the batch")); }));
    EXPECT_TRUE(DialogScript::asked().isEmpty());
    EXPECT_EQ(form.CmdLine()->ErrorCount(), errors + 1);
    EXPECT_TRUE(form.CmdLine()->LogStrings().contains(QStringLiteral("** in the batch")));
}

// The terminate handler: the exception that ends the program goes to
// standard error and, in a batch run, into the log, which is written first.
TEST_F(MainFormTest, TheTerminateHandlerReportsTheExceptionAndWritesTheBatchLog)
{
    const QString log = dir_.filePath(QStringLiteral("logs/run.txt"));
    // The block runs in a child process. The terminate handler, the global window pointer and the
    // window that is not deleted thus leave this process untouched, and only standard error and
    // the log file come back to be checked.
    EXPECT_DEATH(
        {
            std::set_terminate(PolyxTerminate);
            auto* form = new TPolyxfrmMain;
            PolyxfrmMain = form;
            form->ExecuteCmdLine({QStringLiteral("-I"), QStringLiteral("-L"), log, QStringLiteral("-X")});
            try {
                // Calling terminate inside the catch block keeps the exception current, so the
                // handler can still get at it. Had it escaped the block, the test library would
                // have caught it and reported a failed death test.
                throw Exception(QStringLiteral("gone"));
            } catch (...) {
                std::terminate();
            }
        },
        "Terminated by an exception: gone");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the log was not written";
    const QByteArray text = f.readAll();
    // The log holds both the error from the refused command line and the final exception, so the
    // earlier lines were kept when the handler wrote it.
    EXPECT_TRUE(text.contains("** Invalid command line")) << text.toStdString();
    EXPECT_TRUE(text.contains("** Exception:gone")) << text.toStdString();
}
