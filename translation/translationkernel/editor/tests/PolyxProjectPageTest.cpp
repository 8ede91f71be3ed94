// The workspace's project page offscreen: extension and directory rules,
// translation directories that follow the checks, adding and removing files
// with the change flags, the checks before the updaters, writing the page
// back into the project, and readable copies of forms for viewing.
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include "EditorFormFixture.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Sets up a page on one writable project, with scripted dialogs and a temporary directory as its
// base. The project list is declared before the page and is therefore destroyed after it, so the
// page never outlives the projects it was given.
class ProjectPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        ASSERT_TRUE(dir_.isValid());
        // The path is a name within the temporary directory; no such file is written. The page
        // gets the list first and the selection second, since the index refers to that list.
        project_ = projects_.Add(dir_.filePath(QStringLiteral("p.xtp")));
        page_.SetProjects(&projects_, dir_.path());
        page_.SelectProject(0);
    }
    void TearDown() override { DialogScript::clear(); }
    QString lastMessage() const
    {
        const auto asked = DialogScript::asked();
        return asked.isEmpty() ? QString() : asked.last().text;
    }
    // Makes the folder before the file, as opening a file does not create missing folders. The
    // file stays empty: the tests go by its name and place.
    void touch(const QString& rel)
    {
        QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(rel)).path());
        QFile f(dir_.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir_;
    TPolyxBaseProjectFileList projects_;
    TPolyxBaseProjectFile* project_ = nullptr;
    TPolyxProjectPage page_;
};

} // namespace

TEST_F(ProjectPageTest, ExtensionsAreTwoOrThreeIdentifierCharactersUniqueAmongLanguages)
{
    const int de = page_.LanguageRow(0x407);
    const int fr = page_.LanguageRow(0x40C);
    ASSERT_GE(de, 0);
    ASSERT_GE(fr, 0);
    page_.SetLanguageChecked(de, true);
    page_.SetLanguageChecked(fr, true);
    // The stored column is what the cell must hold after the attempt. A refused text leaves the
    // last accepted one, so it stays "de" through three refusals until "DEU" replaces it.
    struct Case {
        const char* text;
        bool accepted;
        const char* stored;
        const char* message;
    } cases[] = {
        {".de", true, "de", ""},
        {"d", false, "de", "Extensions can only be 2 or 3 characters long."},
        {"deut", false, "de", "Extensions can only be 2 or 3 characters long."},
        {"1a", false, "de", "Invalid extension."},
        {"DEU", true, "DEU", ""},
    };
    for (const Case& c : cases) {
        // Without this an old message could satisfy the check of the next case.
        DialogScript::clearAsked();
        EXPECT_EQ(page_.CommitExtension(de, QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(page_.lvEnv->topLevelItem(de)->text(lcExtension), QString::fromLatin1(c.stored)) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(lastMessage(), QString::fromLatin1(c.message)) << c.text;
        }
    }
    // German now holds "DEU", so refusing "deu" for French shows that the comparison ignores case.
    EXPECT_FALSE(page_.CommitExtension(fr, QStringLiteral("deu")));
    EXPECT_EQ(lastMessage(), QStringLiteral("Extension already exists for another language."));
    EXPECT_TRUE(page_.CommitXlatPath(fr, QStringLiteral("fr")));
    EXPECT_EQ(page_.lvEnv->topLevelItem(fr)->text(lcXlatPath), QStringLiteral("fr/"));
    // French was stored as "fr/" and the new text is "fr", so the missing delimiter must not make
    // the two count as different folders.
    EXPECT_FALSE(page_.CommitXlatPath(de, QStringLiteral("fr")));
    EXPECT_EQ(lastMessage(), QStringLiteral("The path is already used by another language."));
}

TEST_F(ProjectPageTest, CheckingALanguageFillsItsDirectoryAndUncheckingClearsIt)
{
    const int de = page_.LanguageRow(0x407);
    QTreeWidgetItem* row = page_.lvEnv->topLevelItem(de);
    // A known extension makes the expected folder predictable: checking the row turns "ENU" into
    // "ENU\". The flag is cleared after this, so that the change seen below comes from the check
    // mark.
    row->setText(lcExtension, QStringLiteral("ENU"));
    page_.FModified = false;
    page_.SetLanguageChecked(de, true);
    EXPECT_EQ(row->text(lcXlatPath), QStringLiteral("ENU\\"));
    EXPECT_TRUE(page_.FModified);
    EXPECT_TRUE(page_.FFilesAddedButNotUpdated);
    page_.SetLanguageChecked(de, false);
    EXPECT_EQ(row->text(lcXlatPath), QString());
}

TEST_F(ProjectPageTest, TheChecksReportTheFirstMissingFieldInOrder)
{
    // The first two fields are emptied so that the checks start with nothing entered. Each step
    // then fills one field, and the message must move on to the next gap.
    page_.ebRootPath->clear();
    page_.cbBaseLang->setCurrentIndex(-1);
    struct Step {
        std::function<void()> fix;
        const char* message;
    } steps[] = {
        {[] {}, "No root directory entered."},
        {[&] { page_.ebRootPath->setText(dir_.path()); }, "No base language entered."},
        {[&] { page_.cbBaseLang->setCurrentIndex(0); }, "No languages selected."},
        {[&] { page_.SetLanguageChecked(page_.LanguageRow(0x407), true); }, "There are no files to process."},
    };
    for (const Step& s : steps) {
        s.fix();
        EXPECT_FALSE(page_.AllFieldsEntered(false));
        EXPECT_EQ(page_.ProblemText, QString::fromLatin1(s.message));
        DialogScript::clearAsked();
        // Called with true, the same check also shows its message; ProblemText was already
        // compared after the quiet call.
        EXPECT_FALSE(page_.AllFieldsEntered(true));
        EXPECT_EQ(lastMessage(), QString::fromLatin1(s.message));
    }
    // The file does not exist on disk, so the check counts listed files and does not look for
    // them.
    page_.AddItemToListView(dir_.filePath(QStringLiteral("a.txt")), false);
    EXPECT_TRUE(page_.AllFieldsEntered(false));
    EXPECT_TRUE(page_.ProblemText.isEmpty());
}

// An old translation project opens read-only: its languages are listed
// without check boxes, and they are its target languages all the same, so
// the page can be left and the updaters can run.
TEST_F(ProjectPageTest, AReadOnlyProjectsLanguagesAreItsTargetsWithoutCheckBoxes)
{
    {
        // The inner block closes the file before it is loaded, which also flushes what was
        // written. LCID 1033 is 0x409, and the two extension lines name German, 0x407, and French,
        // 0x40C.
        QFile f(dir_.filePath(QStringLiteral("old.qdk")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\ny=FRA,$0000040C,fr\n[Files]\n1=a.txt,\n");
    }
    TPolyxBaseProjectFileList old;
    old.LoadFromQDKFile(dir_.filePath(QStringLiteral("old.qdk")));
    ASSERT_TRUE(old.GetCount() == 1 && old.GetProject(0)->ReadOnly());
    TPolyxProjectPage page;
    page.ReadOnly = true;
    page.SetProjects(&old, dir_.path());
    page.SelectProject(0);
    ASSERT_EQ(page.lvEnv->topLevelItemCount(), 2);
    for (int r = 0; r < 2; ++r) {
        QTreeWidgetItem* row = page.lvEnv->topLevelItem(r);
        // An invalid value means that the row has no box. A box that is merely unchecked would
        // give the valid value Qt::Unchecked.
        EXPECT_FALSE(row->data(lcLanguage, Qt::CheckStateRole).isValid()) << "no check box";
        EXPECT_TRUE(page.IsTargetRow(r));
    }
    EXPECT_TRUE(page.AllFieldsEntered(false)) << page.ProblemText.toStdString();
    page.pcProject->setCurrentIndex(1);
    page.UpdateActions();
    EXPECT_TRUE(page.ProjectRunUpdaters->isEnabled());
    // A key on the list (or a click) keeps the translation folders.
    const int de = page.LanguageRow(0x407);
    ASSERT_GE(de, 0);
    const QString folder = page.lvEnv->topLevelItem(de)->text(lcXlatPath);
    EXPECT_TRUE(folder.startsWith(QStringLiteral("de"))) << folder.toStdString();
    // On a writable project unchecking a language clears its folder. These rows have no check mark
    // at all, so the update must go by whether the row is a target, or it would empty the folders
    // and mark the project as changed.
    page.UpdateXlatPaths();
    EXPECT_EQ(page.lvEnv->topLevelItem(de)->text(lcXlatPath), folder);
    EXPECT_FALSE(page.FModified);
    DialogScript::clearAsked();
    EXPECT_TRUE(page.PageChanging()) << lastMessage().toStdString();
    // A writable project shown afterwards still needs a checked row.
    page.SetProjects(&projects_, dir_.path());
    page.SelectProject(0);
    page.ebRootPath->setText(dir_.path());
    EXPECT_FALSE(page.IsTargetRow(0));
    EXPECT_FALSE(page.PageChanging());
    EXPECT_EQ(lastMessage(), QStringLiteral("No languages selected."));
}

TEST_F(ProjectPageTest, FilesAreListedOnceUnknownKindsOnlyWhenAddedByNameAndRemovalIsAChange)
{
    // Registers the kind "Ed files" for as long as the test runs; it covers both one.ed and
    // two.edx.
    edtest::TEdTranslator translator;
    page_.ebRootPath->setText(dir_.path());
    touch(QStringLiteral("src/one.ed"));
    touch(QStringLiteral("src/deep/two.edx"));
    touch(QStringLiteral("src/notes.txt"));
    // The search goes into subfolders, so deep/two.edx is found, while a file of no known kind is
    // passed over.
    page_.AddFromDirectory(dir_.filePath(QStringLiteral("src")));
    ASSERT_EQ(page_.lvFiles->topLevelItemCount(), 2) << "the text file has no registered kind";
    QTreeWidgetItem* again = page_.AddItemToListView(dir_.filePath(QStringLiteral("src/one.ed")), false);
    // Adding a listed file again still gives back an item, so a caller need not treat a duplicate
    // as a failure.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(page_.lvFiles->topLevelItemCount(), 2) << "the same file is listed once";
    page_.AddItemToListView(dir_.filePath(QStringLiteral("src/notes.txt")), false);
    ASSERT_EQ(page_.lvFiles->topLevelItemCount(), 3);
    QStringList kinds;
    for (int r = 0; r < 3; ++r) kinds << page_.lvFiles->topLevelItem(r)->text(fcKind);
    EXPECT_TRUE(kinds.contains(QStringLiteral("<unknown>")));
    EXPECT_EQ(kinds.count(QStringLiteral("Ed files")), 2);

    page_.SaveData();
    ASSERT_EQ(project_->SourceFiles().Count(), 3);
    QStringList stored;
    // Entries are compared as name=type. Names are stored relative to the root with backslashes,
    // and a file of unknown kind has an empty type, not the "<unknown>" shown in the list.
    for (int i = 0; i < 3; ++i)
        stored << project_->SourceFiles().GetResName(i) + QLatin1Char('=') + project_->SourceFiles().Get2(i);
    EXPECT_TRUE(stored.contains(QStringLiteral("src\\deep\\two.edx=EdFileType")))
        << stored.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("src\\notes.txt=")));

    page_.FModified = page_.FFilesAddedButNotUpdated = false;
    // With nothing selected the command must stop at its message and never reach the question,
    // which has no scripted answer yet.
    page_.lvFiles->clearSelection();
    page_.RemoveFilesExecute();
    EXPECT_EQ(lastMessage(), QStringLiteral("No files selected to remove."));
    page_.lvFiles->topLevelItem(0)->setSelected(true);
    // Answered No first, to show that the list and the change flag stay as they are until the
    // question is confirmed.
    DialogScript::push(mrNo);
    page_.RemoveFilesExecute();
    EXPECT_EQ(lastMessage(), QStringLiteral("Remove selected files?"));
    EXPECT_EQ(page_.lvFiles->topLevelItemCount(), 3);
    EXPECT_FALSE(page_.FModified);
    DialogScript::push(mrYes);
    page_.RemoveFilesExecute();
    EXPECT_EQ(page_.lvFiles->topLevelItemCount(), 2);
    EXPECT_TRUE(page_.FModified);
    EXPECT_TRUE(page_.FFilesAddedButNotUpdated);

    // Shown again from the project, a kind whose translator is gone falls
    // back to the extension's type.
    project_->SourceFiles().Put2(0, QStringLiteral("GoneType"));
    page_.SelectProject(0);
    EXPECT_NE(page_.lvFiles->topLevelItem(0)->text(fcKind), QString());
}

TEST_F(ProjectPageTest, FormStringsBecomeReadableAndTheCopyIsPrivateAndReadOnly)
{
    // Printable codes join the text beside them, so #72'ello' becomes 'Hello'. The control codes
    // #13#10 stay as codes, and the doubled quote stays doubled, because undoubled it would end
    // the string.
    EXPECT_EQ(PolyxDecodeFormStrings("  Caption = #72'ello'#13#10'it''s'\n"),
              QByteArray("  Caption = 'Hello'#13#10'it''s'\n"));
    // Hex and decimal codes both count: $41 is 65, the letter A, and 66 is B, and two neighbouring
    // codes end up in a single pair of quotes.
    EXPECT_EQ(PolyxDecodeFormStrings("  Tag = #$41#66\n"), QByteArray("  Tag = 'AB'\n"));
    const QString form = dir_.filePath(QStringLiteral("main.ofm"));
    {
        QFile f(form);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object F: TF\n  Caption = #72#105\nend\n");
    }
    const QString copy = PolyxMakeReadableFormCopy(form);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(PolyxPrivateTempDir()));
    // No write bit may be set for owner, group or others, so an editor cannot save into the copy
    // by mistake.
    EXPECT_FALSE(QFileInfo(copy).permissions()
                 & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_TRUE(c.readAll().contains("Caption = 'Hi'"));
    const QString second = PolyxMakeReadableFormCopy(form);
    EXPECT_NE(second, copy) << "each copy gets a name of its own";

    // The editor gets the file as one argument, spaces and all.
    const QString script = dir_.filePath(QStringLiteral("editor.sh"));
    const QString log = dir_.filePath(QStringLiteral("args.txt"));
    {
        // The block closes the script before it is started, since a file still open for writing
        // may not be executable.
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the log appears only once it is whole.
        s.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                    .arg(log)
                    .toUtf8());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PolyxINTOptionProps->EditorFilename.SetValue(script);
    ASSERT_TRUE(PolyxStartEditor(QStringLiteral("/tmp/a b; c.txt")));
    // The editor runs on its own and PolyxStartEditor does not wait for it, so the log is polled
    // for up to 600 times 100 ms, one minute.
    for (int i = 0; i < 600 && !QFileInfo::exists(log); ++i) QThread::msleep(100);
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), QByteArray("1\n/tmp/a b; c.txt\n"));
    // The option object is global, so the script's path must not stay in it for later tests.
    PolyxINTOptionProps->EditorFilename.SetValue(QStringLiteral("notepad.exe"));
}
