// Bad input in the workspace offscreen: unknown, missing and damaged project
// files opened through the Open command, and repository files that fail to
// load in the stand-alone repository window; each gets its message and the
// previous state stays.
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxRepositoryFrame.h"

#include "loom/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ScriptedDirFixture.h"
#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Both tests set up a good state, feed in files that cannot be opened, and check after each one
// that an error was shown and the good state is unchanged. The first goes through the Open command
// of the main form with a project that has an unsaved edit. The second goes through RepositoryOpen
// with a repository window open. Answers to dialogs are queued in DialogScript before the call,
// and the record of what was asked is cleared for each file so that its last entry belongs to that
// file.
class WorkspaceBadInputTest : public ScriptedDirTest {};

} // namespace

TEST_F(WorkspaceBadInputTest, UnknownMissingAndDamagedProjectFilesKeepTheOpenProject)
{
    TPolyxfrmMain form;
    // The project lists one file, Main.ofm; the edit below adds a second, which is why the page
    // must still show two at the end of each pass.
    const QString good = write(QStringLiteral("p/a.qdk"), "[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\n"
                                                          "[Files]\n1=Main.ofm,ofm\n");
    form.OpenFile(good);
    form.tsEnv->AddItemToListView(write(QStringLiteral("p/extra.ofm"), ""), false); // an unsaved edit
    ASSERT_TRUE(form.Modified());
    const QString caption = form.windowTitle();
    struct Case {
        QString file;
        // When this is empty the wording is left open, and the error only has to mention the
        // file's name.
        QString message; // %1: the file
    } cases[] = {
        {write(QStringLiteral("notes.txt"), "x"), QStringLiteral("Unknown file extension: .txt")},
        {dir_.filePath(QStringLiteral("gone.kpxproj")), QString()},
        {write(QStringLiteral("cut.kpxproj"), "<?xml version=\"1.0\"?><KestrixProject><PersonalityInfo>"), QString()},
        {write(QStringLiteral("cut.kpxgroup"), "<?xml version=\"1.0\"?><Project><ItemGroup><Projects Include="),
         QString()},
        {write(QStringLiteral("cut.oproj"), "\x01\x02garbage"), QString()},
        {write(QStringLiteral("none.groupproj"),
               "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"><ItemGroup/></Project>"),
         QStringLiteral("The project doesn't have any translation projects: %1")},
    };
    for (const Case& c : cases) {
        DialogScript::clearAsked();
        DialogScript::push(mrNo); // "Project has changed. Save?": not now, keep editing
        // The command asks from inside the call below, so both answers must be waiting before it
        // starts.
        DialogScript::pushText(c.file);
        form.FileOpenExecute();
        const auto asked = DialogScript::asked();
        ASSERT_FALSE(asked.isEmpty()) << c.file.toStdString();
        // The error must be the last dialog, after the question about saving and the choice of a
        // file.
        const kx::DialogRecord& shown = asked.last();
        EXPECT_EQ(shown.kind, kx::DialogKind::Message) << c.file.toStdString();
        EXPECT_EQ(shown.type, mtError) << c.file.toStdString();
        EXPECT_FALSE(shown.text.isEmpty());
        if (!c.message.isEmpty()) {
            // The file name is filled in only where the text has a place for it, since
            // QString::arg warns when there is none.
            EXPECT_EQ(shown.text, c.message.contains(QStringLiteral("%1")) ? c.message.arg(c.file) : c.message);
        } else {
            EXPECT_TRUE(shown.text.contains(QFileInfo(c.file).fileName())) << shown.text.toStdString();
        }
        EXPECT_EQ(form.CurrFileName(), good) << c.file.toStdString();
        EXPECT_EQ(form.windowTitle(), caption);
        ASSERT_EQ(form.Projects().GetCount(), 1);
        EXPECT_EQ(form.tsEnv->lvFiles->topLevelItemCount(), 2) << "the page still shows the open project";
        // The answer No must not drop the edit. The project therefore counts as changed in the
        // next pass too, which is why every pass pushes that answer again.
        EXPECT_TRUE(form.Modified()) << "its edit is still to be saved";
    }
}

TEST_F(WorkspaceBadInputTest, ARepositoryThatFailsToLoadInTheWindowKeepsTheOpenOne)
{
    const QString EN = QStringLiteral("en-US");
    IPtr<IPolyxRepository> repo = PolyxRepositoryGetRepository();
    // The repository and this option are shared with other tests, so they are emptied here and
    // again at the end.
    PolyxINTOptionProps->RepositoryFilename.SetValue(QString());
    repo->Clear();
    TfrmRepository window;
    repo->AddLang(EN);
    repo->AddRecord()->Put(EN, QStringLiteral("kept"));
    const QString good = dir_.filePath(QStringLiteral("good.tmx"));
    // Saving gives the repository a file, so the checks can tell whether a failed load has changed
    // its name.
    PolyxRepositorySaveAs(good);
    window.Open(good);
    const QString caption = window.windowTitle();
    // Two different failures: this one is not XML at all, while the next is well-formed XML that
    // is not a TMX document.
    const QString bad = write(QStringLiteral("bad.tmx"), "FBMD\x01");
    const QString notTmx = write(QStringLiteral("html.tmx"), "<html><body/></html>");
    for (const QString& file : {bad, notTmx}) {
        DialogScript::clearAsked();
        RepositoryOpen(file); // what the options dialog calls for a new repository file
        ASSERT_FALSE(DialogScript::asked().isEmpty()) << file.toStdString();
        // Only the start is compared, because the reason that may follow differs between the two
        // files.
        EXPECT_TRUE(
            DialogScript::asked().last().text.startsWith(QStringLiteral("Unable to load repository \"%1\"").arg(file)))
            << DialogScript::asked().last().text.toStdString();
        EXPECT_EQ(repo->GetFileName(), good);
        ASSERT_EQ(repo->GetRecCount(), 1);
        EXPECT_EQ(repo->GetRecord(0)->Get(EN), QStringLiteral("kept"));
        EXPECT_EQ(window.windowTitle(), caption);
        // The grid must still show the kept record, so the window as well as the repository has to
        // survive the failed load.
        EXPECT_EQ(window.F->Grid->Model()->rowCount(), 1);
    }
    repo->Clear();
    // Clears the changed mark, so the emptied repository is not taken for unsaved work later.
    repo->SetModified(false);
    PolyxINTOptionProps->RepositoryFilename.SetValue(QString());
}
