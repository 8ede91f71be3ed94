// The project page in the workspace's main window offscreen: a translation
// project edited through the in-place editors and the add-files dialog,
// saved twice (three project files, each with its backup, all accepted by
// xmllint) and read back; and the checks that keep the Project page from
// being left, each with its message.
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxProjectPage.h"

#include "loom/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "EditorFormFixture.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Supplies the parts that imitate a user: files on disk, a click in a list cell, the Enter key.
// Dialogs are answered from the static DialogScript, which is cleared before and after each test
// so that no leftover answer reaches the next one. The temporary directory goes away with the
// fixture.
class ProjectPageEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { DialogScript::clear(); }
    // Creates an empty file and returns its path. Opening a file does not create its folder, hence
    // mkpath first. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString touch(const QString& rel)
    {
        const QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }
    // Gives an empty string when nothing was asked, so a missing message fails a comparison
    // instead of reading past an empty list.
    static QString lastMessage()
    {
        const auto asked = DialogScript::asked();
        return asked.isEmpty() ? QString() : asked.last().text;
    }
    // A mouse release in a cell of a list, as a click ends.
    static void clickCell(QTreeWidget* list, QTreeWidgetItem* item, int col)
    {
        // Scrolling comes first, because the rectangle of an item outside the view would place the
        // click outside the viewport.
        list->scrollToItem(item);
        const QRect row = list->visualItemRect(item);
        // The header's viewport position takes horizontal scrolling into account, and five pixels
        // more land inside the cell instead of on its border.
        const QPoint at(list->header()->sectionViewportPosition(col) + 5, row.center().y());
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // Item views take mouse events on their viewport, not on the widget itself, so the event
        // goes there.
        QCoreApplication::sendEvent(list->viewport(), &release);
    }
    static void pressEnter(QWidget* w)
    {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
    }
    // Finds a language by the hex code its entry ends with, so the test does not depend on the
    // order or wording of the names. Without a match it gives -1, which a combo box takes as no
    // selection.
    static int baseLangIndex(TPolyxProjectPage* page, const QString& hex)
    {
        for (int i = 0; i < page->cbBaseLang->count(); ++i)
            if (page->cbBaseLang->itemText(i).endsWith(hex)) return i;
        return -1;
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(ProjectPageEditTest, ATranslationProjectEditedInPlaceIsSavedAsThreeFilesWithBackupsThatXmllintAccepts)
{
    // The translators are declared before the form and so outlive it. The second one supplies the
    // kind "Other files" that is later chosen for the text file.
    edtest::TEdTranslator ed;
    edtest::TEdTranslator other(QStringLiteral("OtherType"), QStringLiteral("Other files"));
    TPolyxfrmMain form;
    TPolyxProjectPage* page = form.tsEnv;
    form.resize(900, 700);
    page->ebRootPath->setText(dir_.filePath(QStringLiteral("src")));
    page->cbBaseLang->setCurrentIndex(baseLangIndex(page, QStringLiteral("00000409")));
    // Rows are looked up by locale, 0x407 for German and 0x40C for French, and kept as indexes for
    // the rest of the test.
    const int de = page->LanguageRow(0x407);
    const int fr = page->LanguageRow(0x40C);
    page->SetLanguageChecked(de, true); // its directory: the extension then a delimiter
    page->SetLanguageChecked(fr, true);
    ASSERT_EQ(page->lvEnv->topLevelItem(de)->text(lcXlatPath), page->lvEnv->topLevelItem(de)->text(lcExtension) + "\\");

    // The extension through its editor: Enter commits, ".de" becomes "de".
    page->lvEnv->setCurrentItem(page->lvEnv->topLevelItem(de));
    pressEnter(page->lvEnv); // Enter on a language row edits its extension
    ASSERT_EQ(page->EditCol(), lcExtension);
    EXPECT_EQ(page->EditRow(), de);
    EXPECT_EQ(page->cbExt_XlatPath->currentText(), page->lvEnv->topLevelItem(de)->text(lcExtension));
    page->cbExt_XlatPath->setEditText(QStringLiteral(".de"));
    pressEnter(page->cbExt_XlatPath->lineEdit());
    // A row of -1 stands for no open editor.
    EXPECT_EQ(page->EditRow(), -1) << "the editor closed";
    EXPECT_EQ(page->lvEnv->topLevelItem(de)->text(lcExtension), QStringLiteral("de"));
    // The directory through a click in its cell, which brings the button.
    clickCell(page->lvEnv, page->lvEnv->topLevelItem(fr), lcXlatPath);
    ASSERT_EQ(page->EditCol(), lcXlatPath);
    // The form is never shown here, so isVisible would be false whatever happened. isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(page->btnXlatPath->isHidden());
    page->cbExt_XlatPath->setEditText(QStringLiteral("french"));
    // Leaving the editor with true commits the text and adds the missing delimiter, turning
    // "french" into "french/".
    EXPECT_TRUE(page->ComboBoxExit(true));
    EXPECT_EQ(page->lvEnv->topLevelItem(fr)->text(lcXlatPath), QStringLiteral("french/"));
    EXPECT_TRUE(page->btnXlatPath->isHidden());
    // An unchecked language opens no editor.
    page->SetLanguageChecked(page->LanguageRow(0x410), false);
    // The row is made current, so that the unchecked box is what makes DoColClick refuse.
    page->lvEnv->setCurrentItem(page->lvEnv->topLevelItem(page->LanguageRow(0x410)));
    EXPECT_FALSE(page->DoColClick(-1, -1, page->lvEnv, false, page->cbExt_XlatPath, nullptr, lcExtension));

    // Files through the add-files dialog; a kind chosen from the list.
    page->pcProject->setCurrentIndex(1);
    ASSERT_TRUE(page->ProjectAddFile->isEnabled());
    // The answer must be queued before the action is triggered, since the dialog takes it while
    // trigger is still running.
    DialogScript::pushFiles({touch(QStringLiteral("src/a.ed")), touch(QStringLiteral("src/sub/b.edx")),
                             touch(QStringLiteral("src/c.txt"))});
    page->ProjectAddFile->trigger();
    ASSERT_EQ(page->lvFiles->topLevelItemCount(), 3);
    EXPECT_EQ(page->sbFilesPanel0->text().section(QLatin1Char('/'), 1), QStringLiteral("3"));
    // value(0) gives a null pointer for an empty result, which the ASSERT below catches before the
    // item is used.
    QTreeWidgetItem* txt = page->lvFiles->findItems(QStringLiteral("c.txt"), Qt::MatchExactly).value(0);
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->text(fcKind), QStringLiteral("<unknown>"));
    clickCell(page->lvFiles, txt, fcKind);
    ASSERT_EQ(page->EditCol(), fcKind);
    const int otherIndex = page->cbKind->findText(QStringLiteral("Other files"));
    ASSERT_GE(otherIndex, 0);
    page->cbKind->setCurrentIndex(otherIndex);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand to have the kind committed.
    emit page->cbKind->activated(otherIndex);
    EXPECT_EQ(txt->text(fcKind), QStringLiteral("Other files"));
    page->UpdateActions();
    EXPECT_TRUE(page->ProjectRunUpdaters->isEnabled());
    EXPECT_TRUE(form.Modified());

    // Nothing has created the folder "proj" yet, so saving has to make it along with the language
    // folders below it.
    const QString target = dir_.filePath(QStringLiteral("proj/p.kpxproj"));
    DialogScript::pushText(target);
    form.FileSaveAsExecute();
    EXPECT_EQ(form.CurrFileName(), target);
    EXPECT_FALSE(form.Modified());
    // A second save after another edit writes the backups.
    page->AddItemToListView(touch(QStringLiteral("src/d.ed")), false);
    EXPECT_TRUE(form.Modified());
    form.FileSaveExecute();
    EXPECT_FALSE(form.Modified());

    QStringList projects, backups;
    QDirIterator it(dir_.filePath(QStringLiteral("proj")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        (f.endsWith(QStringLiteral(".~kpxproj")) ? backups : projects) << QDir(dir_.path()).relativeFilePath(f);
    }
    // A directory iterator promises no order, so both lists are sorted before they are compared
    // with fixed ones.
    projects.sort();
    backups.sort();
    // One file for the project and one for each checked language. The German folder is still "DE":
    // it was filled in when the language was checked, and committing the extension "de" later did
    // not rename it.
    EXPECT_EQ(projects, (QStringList{"proj/DE/p.kpxproj", "proj/french/p.kpxproj", "proj/p.kpxproj"}));
    EXPECT_EQ(backups, (QStringList{"proj/DE/p.~kpxproj", "proj/french/p.~kpxproj", "proj/p.~kpxproj"}));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    for (const QString& f : projects + backups) {
        QProcess lint;
        // With --noout xmllint prints nothing but its errors, and --nonet keeps it from fetching
        // anything, so the exit code depends on the file alone.
        lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), dir_.filePath(f)});
        ASSERT_TRUE(lint.waitForFinished(20000));
        EXPECT_EQ(lint.exitCode(), 0) << f.toStdString() << ": " << lint.readAllStandardError().toStdString();
    }

    // Read back, the page shows what was edited.
    TPolyxfrmMain again;
    // A second form starts without the first one's state, so what it shows must come from the
    // saved files.
    again.OpenFile(target);
    TPolyxProjectPage* p2 = again.tsEnv;
    EXPECT_TRUE(p2->cbBaseLang->currentText().endsWith(QStringLiteral("00000409")));
    QTreeWidgetItem* deRow = p2->lvEnv->topLevelItem(p2->LanguageRow(0x407));
    EXPECT_EQ(deRow->checkState(lcLanguage), Qt::Checked);
    EXPECT_EQ(deRow->text(lcExtension), QStringLiteral("de"));
    EXPECT_EQ(p2->lvEnv->topLevelItem(p2->LanguageRow(0x40C))->text(lcXlatPath), QStringLiteral("french/"));
    // Three files came through the dialog and d.ed was added before the second save.
    ASSERT_EQ(p2->lvFiles->topLevelItemCount(), 4);
    QTreeWidgetItem* txt2 = p2->lvFiles->findItems(QStringLiteral("c.txt"), Qt::MatchExactly).value(0);
    ASSERT_NE(txt2, nullptr);
    EXPECT_EQ(txt2->text(fcKind), QStringLiteral("Other files"));
}

TEST_F(ProjectPageEditTest, TheProjectPageIsLeftOnlyWhenItsChecksAndTheCloseQueryPass)
{
    TPolyxBaseProjectFileList projects;
    TPolyxBaseProjectFile* project = projects.Add(QString());
    // addTab makes the tab widget the parent, which then deletes the page, so the page must be
    // created with new. The project list is declared earlier and outlives both.
    QTabWidget pages; // owns the page
    TPolyxProjectPage& page = *new TPolyxProjectPage;
    page.SetProjects(&projects, dir_.path());
    page.SelectProject(0);
    pages.addTab(&page, QStringLiteral("Project"));
    auto* workspace = new QWidget;
    pages.addTab(workspace, QStringLiteral("Workspace"));
    bool answer = true;
    int asked = 0;
    // The callback is the close query. It captures by reference, so a step can change the answer
    // and the count shows whether it was reached.
    page.AttachPageControl(&pages, [&] {
        ++asked;
        return answer;
    });
    // The steps build on one another: each prepare changes one thing and keeps what the earlier
    // ones set. While a check fails the query must not be asked, hence 0 queries in the first two;
    // afterwards it is asked once and its answer decides.
    struct Step {
        std::function<void()> prepare;
        const char* message; // empty: no message
        bool left;
        int queries;
    } steps[] = {
        {[&] { page.ebRootPath->clear(); }, "No root directory entered.", false, 0},
        {[&] { page.ebRootPath->setText(QStringLiteral("rel/root")); }, "No languages selected.", false, 0},
        {[&] {
             page.SetLanguageChecked(page.LanguageRow(0x407), true);
             answer = false;
         },
         "", false, 1},
        {[&] { answer = true; }, "", true, 1},
    };
    for (const Step& s : steps) {
        s.prepare();
        // Starting on the Files tab makes it visible that a missing root directory brings the
        // first tab back, where the field is.
        page.pcProject->setCurrentIndex(1);
        // Counter and dialog list are reset after prepare, so they record just what the attempt to
        // leave causes.
        asked = 0;
        DialogScript::clearAsked();
        pages.setCurrentIndex(1);
        EXPECT_EQ(pages.currentIndex(), s.left ? 1 : 0) << s.message;
        EXPECT_EQ(asked, s.queries) << s.message;
        if (*s.message) {
            EXPECT_EQ(lastMessage(), QString::fromLatin1(s.message));
        } else {
            EXPECT_TRUE(DialogScript::asked().isEmpty());
        }
        if (std::string(s.message) == "No root directory entered.") {
            EXPECT_EQ(page.pcProject->currentIndex(), 0);
        }
    }
    // Left: the root was made absolute and the page written back.
    EXPECT_EQ(page.ebRootPath->text(), QDir::current().filePath(QStringLiteral("rel/root")));
    // One checked language gives one entry in the project, which shows that leaving stored the
    // page without a separate save.
    ASSERT_EQ(project->LangCount(), 1);
    EXPECT_EQ(project->GetLang(0)->LocaleID(), 0x407u);
    pages.setCurrentIndex(0);
    EXPECT_EQ(pages.currentIndex(), 0) << "entering the page needs no checks";
}

TEST_F(ProjectPageEditTest, RunUpdatersWaitsForTheChecksAndShowsTheProblemAsItsHint)
{
    TPolyxProjectPage page;
    TPolyxBaseProjectFileList projects;
    projects.Add(QString());
    page.SetProjects(&projects, dir_.path());
    page.SelectProject(0);
    int runs = 0;
    page.OnRunUpdaters = [&] { ++runs; };
    page.pcProject->setCurrentIndex(1);
    // The root is set but there is neither a checked language nor a file, so a problem remains and
    // the action stays disabled with that problem as its tool tip.
    page.ebRootPath->setText(dir_.path());
    page.UpdateActions();
    EXPECT_FALSE(page.ProjectRunUpdaters->isEnabled());
    EXPECT_EQ(page.ProjectRunUpdaters->toolTip(), page.ProblemText);
    EXPECT_FALSE(page.ProblemText.isEmpty());
    page.cbBaseLang->setCurrentIndex(0);
    page.SetLanguageChecked(page.LanguageRow(0x407), true);
    page.AddItemToListView(touch(QStringLiteral("x.txt")), false);
    page.UpdateActions();
    EXPECT_TRUE(page.ProjectRunUpdaters->isEnabled());
    page.ProjectRunUpdaters->trigger();
    EXPECT_EQ(runs, 1);
    // UpdateActions is not called after this, so changing the tab has to refresh the actions by
    // itself.
    page.pcProject->setCurrentIndex(0);
    EXPECT_FALSE(page.ProjectRunUpdaters->isEnabled()) << "only on the Files tab";
    EXPECT_FALSE(page.ProjectAddFile->isEnabled());
}

TEST_F(ProjectPageEditTest, AReadOnlyProjectOpensNoEditorAndOffersNoFileCommands)
{
    TPolyxProjectPage page;
    TPolyxBaseProjectFileList projects;
    projects.Add(QString());
    page.SetProjects(&projects, dir_.path());
    page.SelectProject(0);
    // Everything an editor needs is put in place while the page is writable: a checked language, a
    // file, and a current row in both lists. Read-only is then the one thing left that can make
    // DoColClick refuse, and clearing it at the end lets the same call succeed.
    page.ebRootPath->setText(dir_.path());
    page.SetLanguageChecked(page.LanguageRow(0x407), true);
    page.AddItemToListView(touch(QStringLiteral("a.txt")), false);
    page.pcProject->setCurrentIndex(1);
    page.lvEnv->setCurrentItem(page.lvEnv->topLevelItem(page.LanguageRow(0x407)));
    page.lvFiles->setCurrentItem(page.lvFiles->topLevelItem(0));
    page.ReadOnly = true;
    page.UpdateActions();
    for (QAction* a : {page.ProjectAddFile, page.ProjectAddFromDirectory, page.ProjectRemoveFiles})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(page.DoColClick(-1, -1, page.lvEnv, false, page.cbExt_XlatPath, nullptr, lcExtension));
    EXPECT_FALSE(page.DoColClick(-1, -1, page.lvFiles, true, page.cbKind, nullptr, fcKind));
    page.ReadOnly = false;
    EXPECT_TRUE(page.DoColClick(-1, -1, page.lvFiles, true, page.cbKind, nullptr, fcKind));
    EXPECT_EQ(page.EditCol(), fcKind);
}
