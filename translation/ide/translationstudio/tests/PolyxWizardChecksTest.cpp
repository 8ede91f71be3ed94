// The localized-project wizard's in-place editors and page checks: every
// check with its message, the editors that do not open, the Overwrite
// question and the directory test that leaves nothing behind.
#include "WizardTestSupport.h"

#include "hostcore/HostEvents.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

namespace {

// The localized-project wizard is driven here page by page without a user: answers to dialogs are
// queued before the action that asks for them, cells are pressed through the mouse handlers, and
// the messages shown are collected and compared. Edits are checked when an editor closes, and
// whole pages are checked again when Next is pressed. Accepted values are then looked up in the
// rows or in the project and language objects behind them. The first test covers the directory
// probe by itself, which may create folders to try a path and must remove them again.
TEST(PolyxWizardDirectories, UsableDirectoriesAreTestedWithoutBeingLeftBehind)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // A regular file in the middle of a path is an obstacle that no folder creation can overcome.
    QFile file(base + QStringLiteral("/plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(DirectoryUsable(base));
    EXPECT_TRUE(DirectoryUsable(base + QStringLiteral("/a/b/c/")));
    // Looking for the topmost new folder is enough: if a is gone, b and c inside it are gone too.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/a")));
    EXPECT_FALSE(DirectoryUsable(base + QStringLiteral("/plain/sub")));
    EXPECT_FALSE(DirectoryUsable(QString()));
    // With the second argument true, the folders created for the test stay, including the parent
    // kept.
    EXPECT_TRUE(DirectoryUsable(base + QStringLiteral("/kept/x"), true));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/kept/x")).isDir());
}

class PolyxWizardChecksTest : public WizardTest {
protected:
    using W = TfrmLocalizedProjectWizard;
    // The full wizard over app/App.opr (German and French) on `page`.
    W& at(TWizPage page, TResDLLMode mode = rdmNormal)
    {
        // A test may call this many times or add the project itself beforehand; the check keeps
        // the project from being added twice.
        if (list_.Count() == 0)
            addProject(QStringLiteral("app/App.opr"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
        W& w = start(mode);
        // The number of steps is limited so that a page that refuses to move on, or one that the
        // mode leaves out, ends in a failed check and not in an endless loop.
        for (int i = 0; i < 8 && w.FCurrPage != page; ++i) next();
        EXPECT_EQ(w.FCurrPage, page);
        // Reading the messages also empties the list, so a test sees only those caused by its own
        // action.
        messages();
        return w;
    }
    // A press on the cell, the text typed or chosen, and the edit ended.
    static void edit(W& w, void (W::*press)(QTreeWidgetItem*, int), QTreeWidgetItem* r, int column, const QString& text)
    {
        ASSERT_NE(r, nullptr);
        (w.*press)(r, column);
        ASSERT_TRUE(w.EditorOpen());
        QComboBox* editor = nullptr;
        // The cell editors are separate combo boxes, and the one belonging to the pressed column
        // is recognized by being visible. isVisibleTo answers relative to the wizard, so the
        // window itself need not be on screen.
        for (TPolyxComboBox* c : {w.cbBaseLang, w.cbExt, w.cbPath, w.cbFileType, w.cbUpdateMode})
            if (c->isVisibleTo(&w)) editor = c;
        ASSERT_NE(editor, nullptr);
        // An editable box accepts free text, even text that will be rejected; a fixed list can
        // only be set to an entry it contains.
        if (editor->isEditable()) editor->setEditText(text);
        else editor->setCurrentIndex(editor->findText(text));
        // The flag is raised for this one call and lowered right after it, so later edits in the
        // same wizard are not affected.
        w.FForceIt = true;
        w.ComboBoxExit();
        w.FForceIt = false;
        // The editor must close whether the text was accepted or rejected; a rejected edit only
        // leaves the cell as it was.
        EXPECT_FALSE(w.EditorOpen());
    }
    // Rows are found by the language's display name, so the name comes from the same function
    // instead of being spelled out in the tests.
    QString de() const { return LCIDToLangName(0x407); }
    static TLang& langOf(W& w, std::uint32_t lcid)
    {
        for (const auto& l : w.GetProj(0)->FLangList)
            if (l->FLCID == lcid) return *l;
        // The fallback is static so that the returned reference stays valid after the failure has
        // been recorded.
        static TLang none;
        ADD_FAILURE() << "no language " << lcid;
        return none;
    }
    QString fr() const { return LCIDToLangName(0x40C); }
};

TEST_F(PolyxWizardChecksTest, EditsAreCheckedWithTheirMessages)
{
    const QString appDir = path(QStringLiteral("app"));
    // This regular file makes every path below app/file impossible to create, which two of the
    // cases need.
    writeFile(path(QStringLiteral("app/file")), "x");
    // Each case opens its page in its mode, runs act, compares the messages in order and then runs
    // check if there is one. An empty expected list means that the edit must pass without any
    // message.
    struct Case {
        const char* what;
        TWizPage page;
        TResDLLMode mode;
        std::function<void(W&)> act;
        QStringList expected;
        std::function<void(W&)> check;
    };
    const QString tooShort = QStringLiteral("Extensions can only be 2 or 3 characters long.");
    const QString taken = QStringLiteral("Extension already exists for another language.");
    const Case cases[] = {
        {"one-letter extension",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, de()), 2, QStringLiteral("D")); },
         {tooShort},
         [&](W& w) { EXPECT_EQ(row(w.lvLanguages, de())->text(2), QStringLiteral("DEU")); }},
        {"four-letter extension",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, de()), 2, QStringLiteral("DEUT")); },
         {tooShort},
         {}},
        {"extension no identifier",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, de()), 2, QStringLiteral("1X")); },
         {QStringLiteral("Invalid extension.")},
         {}},
        {"extension of another row",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, de()), 2, QStringLiteral("fra")); },
         {taken},
         {}},
        {"extension accepted",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, de()), 2, QStringLiteral("GER")); },
         {},
         [&](W& w) {
             EXPECT_EQ(row(w.lvLanguages, de())->text(2), QStringLiteral("GER"));
             // An accepted extension must arrive in the language object too, not just in the
             // visible row.
             EXPECT_EQ(langOf(w, 0x407).FExt, QStringLiteral("GER"));
         }},
        {"add mode: extension of an existing language",
         pgSelectLanguages,
         rdmAddLang,
         [&](W& w) {
             // English is being added while the project already has German with DEU; the typed
             // "deu" must still clash, so the comparison ignores case and includes the languages
             // that already exist.
             edit(w, &W::lvLanguagesMouseDown, row(w.lvLanguages, LCIDToLangName(0x409)), 2, QStringLiteral("deu"));
         },
         {taken},
         {}},
        {"path of another language",
         pgPath,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvPathMouseDown, row(w.lvPath, de()), 1, row(w.lvPath, fr())->text(1).toLower()); },
         {QStringLiteral("The path is already used by another language.")},
         {}},
        {"path outside the root",
         pgPath,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvPathMouseDown, row(w.lvPath, de()), 1, path(QStringLiteral("elsewhere/DEU"))); },
         {QStringLiteral("The language directory must descend from the projects root directory.")},
         {}},
        {"path that cannot be created",
         pgPath,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvPathMouseDown, row(w.lvPath, de()), 1, path(QStringLiteral("app/file/DEU"))); },
         {QStringLiteral("Invalid path.")},
         {}},
        {"new path under the root",
         pgPath,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvPathMouseDown, row(w.lvPath, de()), 1, path(QStringLiteral("app/lang/de"))); },
         {},
         [&](W& w) {
             EXPECT_EQ(langOf(w, 0x407).FPath, path(QStringLiteral("app/lang/de")));
             // Accepting a path tests whether it can be created but must not leave the folder
             // behind, not even its parent lang.
             EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("app/lang"))));
         }},
        {"root directory that does not exist",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) {
             edit(w, &W::lvProjectsMouseDown, w.lvProjects->topLevelItem(0), 1, path(QStringLiteral("nowhere")));
         },
         {QStringLiteral("Path must exist.")},
         {}},
        {"root directory that exists",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) { edit(w, &W::lvProjectsMouseDown, w.lvProjects->topLevelItem(0), 1, appDir); },
         {},
         [&](W& w) { EXPECT_EQ(w.lvProjects->topLevelItem(0)->text(1), appDir + QStringLiteral("/")); }},
        {"base language",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) {
             // The list entry carries the name and the LCID separated by an asterisk; only the
             // part behind the asterisk goes into the cell.
             edit(w, &W::lvProjectsMouseDown, w.lvProjects->topLevelItem(0), 2, fr() + QStringLiteral("*$0000040C"));
         },
         {},
         [&](W& w) { EXPECT_EQ(w.lvProjects->topLevelItem(0)->text(2), QStringLiteral("$0000040C")); }},
        {"no project",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) {
             w.btnDeselectAll->click();
             next();
         },
         {QStringLiteral("You need to select a project.")},
         [&](W& w) { EXPECT_EQ(w.FCurrPage, pgSelectProjects); }},
        {"root directory not usable",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) {
             // The text is set on the row directly, which bypasses the check made when an editor
             // closes, so it is the check on leaving the page that has to catch it.
             w.lvProjects->topLevelItem(0)->setText(1, path(QStringLiteral("app/file/x")));
             next();
         },
         {QStringLiteral("Directory %1 does not exist.").arg(path(QStringLiteral("app/file/x")))},
         {}},
        {"no language",
         pgSelectLanguages,
         rdmNormal,
         [&](W& w) {
             // Both of the project's languages have to be unchecked, because one remaining
             // language would be enough to go on.
             row(w.lvLanguages, de())->setCheckState(0, Qt::Unchecked);
             row(w.lvLanguages, fr())->setCheckState(0, Qt::Unchecked);
             next();
         },
         {QStringLiteral("You need to select a language for project \"%1\".").arg(path(QStringLiteral("app/App.opr")))},
         [&](W& w) { EXPECT_EQ(w.FCurrPage, pgSelectLanguages); }},
        {"language directory outside the root when leaving",
         pgPath,
         rdmNormal,
         [&](W& w) {
             // Here too the cell is changed behind the editor's back, to reach the page check with
             // its longer message that names project, directory, language and root.
             row(w.lvPath, de())->setText(1, path(QStringLiteral("elsewhere")));
             next();
         },
         {QStringLiteral(
              "%1: The directory \"%2\" for language \"%3\" must descend from the project's root directory \"%4\".")
              .arg(path(QStringLiteral("app/App.opr")), path(QStringLiteral("elsewhere")), de(),
                   appDir + QStringLiteral("/"))},
         [&](W& w) {
             EXPECT_EQ(w.FCurrPage, pgPath);
             // The wizard stays on the page and makes the offending row the current one, so the
             // user sees which path to correct.
             EXPECT_EQ(w.lvPath->currentItem(), row(w.lvPath, de()));
         }},
        {"nothing to remove",
         pgRemoveLangs,
         rdmRemoveLang,
         [&](W&) { next(); },
         {QStringLiteral("You need to select a language to remove.")},
         {}},
        {"nothing to activate",
         pgSetActiveLang,
         rdmSetActiveLang,
         [&](W&) { next(); },
         {QStringLiteral("You need to select a language to activate.")},
         {}},
        {"root directory for no row",
         pgSelectProjects,
         rdmNormal,
         [&](W& w) {
             // The button works on the selected rows, so with nothing selected it must report that
             // and not ask for a folder.
             w.lvProjects->clearSelection();
             w.btnEditRootDir->click();
         },
         {QStringLiteral("No items are selected.")},
         {}},
        {"no misc file to remove",
         pgMiscFiles,
         rdmNormal,
         [&](W& w) { w.btnRemoveFile->click(); },
         {QStringLiteral("No files selected to remove.")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts the wizard anew, so values changed by one case do not carry over into
        // the next.
        W& w = at(c.page, c.mode);
        c.act(w);
        EXPECT_EQ(messages(), c.expected);
        if (c.check) c.check(w);
    }
}

TEST_F(PolyxWizardChecksTest, OverwriteIsAskedAndNoKeepsTheMode)
{
    addProject(QStringLiteral("app/App.opr"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    // This existing project file is what makes German start in update mode; French has none and
    // starts with "Create new".
    writeFile(path(QStringLiteral("app/DEU/App_DEU.kpxproj")), "<Project/>");
    W& w = at(pgUpdateMode);
    EXPECT_EQ(row(w.lvUpdateMode, de())->text(1), sUpdate);
    EXPECT_EQ(row(w.lvUpdateMode, fr())->text(1), sCreateNew);
    // "Create new" has no editor.
    w.lvUpdateModeMouseDown(row(w.lvUpdateMode, fr()), 1);
    EXPECT_FALSE(w.EditorOpen());

    const QString question =
        QStringLiteral("\"Overwrite\" will overwrite all files from the resource DLL project.\r\nDo you still "
                       "want to use the \"Overwrite\" mode?");
    // The question appears while the edit is being ended, so the answer has to be queued before
    // edit is called.
    kx::DialogScript::push(mrNo);
    edit(w, &W::lvUpdateModeMouseDown, row(w.lvUpdateMode, de()), 1, sOverwrite);
    EXPECT_EQ(messages(), QStringList{question});
    // Answering No puts the cell back to the mode it had before.
    EXPECT_EQ(row(w.lvUpdateMode, de())->text(1), sUpdate);
    kx::DialogScript::push(mrYes);
    edit(w, &W::lvUpdateModeMouseDown, row(w.lvUpdateMode, de()), 1, sOverwrite);
    EXPECT_EQ(messages(), QStringList{question});
    // After Yes the choice is stored in the language object, where the wizard keeps the mode for
    // each language.
    EXPECT_EQ(langOf(w, 0x407).FUpdateMode, sOverwrite);
}

TEST_F(PolyxWizardChecksTest, EditorsThatDoNotOpen)
{
    W& w = at(pgSelectLanguages);
    // The hook can forbid editing an extension. It is replaced by one that refuses and then by one
    // that allows, so that the next refusal can only come from the column.
    w.CanEditExtension = [](const QString&) { return false; };
    w.lvLanguagesMouseDown(row(w.lvLanguages, de()), 2);
    EXPECT_FALSE(w.EditorOpen());
    w.CanEditExtension = [](const QString&) { return true; };
    w.lvLanguagesMouseDown(row(w.lvLanguages, de()), 1); // not the extension column
    EXPECT_FALSE(w.EditorOpen());
    w.lvLanguagesMouseDown(row(w.lvLanguages, de()), 2);
    EXPECT_TRUE(w.EditorOpen());
    // Moving on ends the edit first.
    next();
    // On this page one press of Next both ends the edit and moves on to the next page; on the page
    // for other files it only closes the editor.
    EXPECT_FALSE(w.EditorOpen());
    EXPECT_EQ(w.FCurrPage, pgPath);
}

// The base-language list: "name*LCID" entries in sorted order, drawn in two
// columns, and dropped down wide enough for the widest name behind the LCID
// column.
TEST_F(PolyxWizardChecksTest, TheBaseLanguageListHasAnLCIDColumn)
{
    W& w = at(pgSelectProjects);
    // A width of -1 means not yet measured; opening the editor for the first time sets it.
    EXPECT_EQ(w.FWidthOfLCIDS, -1);
    w.lvProjectsMouseDown(w.lvProjects->topLevelItem(0), 2);
    ASSERT_TRUE(w.EditorOpen());
    // With fewer than two entries the check for sorted order would prove nothing.
    ASSERT_GT(w.cbBaseLang->count(), 1);
    QStringList items;
    for (int i = 0; i < w.cbBaseLang->count(); ++i) items << w.cbBaseLang->itemText(i);
    QStringList sorted = items;
    sorted.sort();
    EXPECT_EQ(items, sorted);
    EXPECT_TRUE(items.contains(fr() + QStringLiteral("*$0000040C"))) << items.join(QLatin1Char(',')).toStdString();
    // Measured once, with ten digits, when the list is first sized.
    const QFontMetrics fm(w.cbBaseLang->font());
    // Ten digits leave a little room, as an entry such as $0000040C has nine characters.
    EXPECT_EQ(w.FWidthOfLCIDS, fm.horizontalAdvance(QStringLiteral("1234567890")));
    int widest = 0;
    // The name ends at the last asterisk, so one inside a name would still count towards its
    // width.
    for (const QString& item : items)
        widest = std::max(widest, fm.horizontalAdvance(item.left(item.lastIndexOf(QLatin1Char('*')))));
    // The total is the widest name, the LCID column, a gap of 2, the scroll bar and a margin;
    // leaving out the scroll bar would let it cover the end of the LCIDs.
    const int expected =
        widest + w.FWidthOfLCIDS + 2 + w.cbBaseLang->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + PPI96(4);
    EXPECT_EQ(w.cbBaseLangDroppedWidth(), expected);
    // The list widget gets the same width as its minimum, so the popup can be wider than the cell
    // being edited.
    EXPECT_EQ(w.cbBaseLang->view()->minimumWidth(), expected);
    // Drawing keeps the measured width.
    w.cbBaseLang->view()->grab();
    // The grab above makes the list paint itself into an image, which runs the drawing code
    // without the popup being open.
    EXPECT_EQ(w.FWidthOfLCIDS, fm.horizontalAdvance(QStringLiteral("1234567890")));
}

} // namespace

namespace {

class PolyxWizardMiscFilesTest : public WizardTest {};

TEST_F(PolyxWizardMiscFilesTest, FilesAreAddedTypedAndRemovedAfterTheQuestion)
{
    addProject(QStringLiteral("app/App.opr"), {{0x407, QStringLiteral("DEU")}});
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // Four steps lead from the first page to the page for other files; the assertion that follows
    // stops the test if the order of pages changes.
    for (int i = 0; i < 4; ++i) next();
    ASSERT_EQ(w.FCurrPage, pgMiscFiles);
    // The button's state is refreshed by the idle handlers, so they must run before each check of
    // it.
    kx::runIdleHandlers();
    EXPECT_FALSE(w.btnRemoveFile->isEnabled()); // nothing to remove yet
    // The file picker takes its answer from this queue, and both files are added by the one click
    // that follows.
    kx::DialogScript::pushFiles({path(QStringLiteral("app/readme.txt")), path(QStringLiteral("app/extra.ini"))});
    w.btnAddFile->click();
    ASSERT_EQ(w.lvMiscFiles->topLevelItemCount(), 2);
    // A newly added file has no type until the user chooses one in the editor.
    EXPECT_EQ(w.lvMiscFiles->topLevelItem(0)->text(1), SUnknown);
    TProj* p = w.GetProj(0);
    // The project's own list follows the rows at once, in the same order, without leaving the
    // page.
    ASSERT_EQ(p->FMiscFilesList.size(), 2u);
    EXPECT_EQ(p->FMiscFilesList[1]->Name, path(QStringLiteral("app/extra.ini")));
    kx::runIdleHandlers();
    EXPECT_TRUE(w.btnRemoveFile->isEnabled());
    // The file-type editor offers every registered type and "<unknown>".
    w.lvMiscFilesMouseDown(w.lvMiscFiles->topLevelItem(0), 1);
    ASSERT_TRUE(w.EditorOpen());
    // The unknown type is placed last, behind the registered ones.
    EXPECT_EQ(w.cbFileType->itemText(w.cbFileType->count() - 1), SUnknown);
    next(); // closes the editor only
    EXPECT_FALSE(w.EditorOpen());
    EXPECT_EQ(w.FCurrPage, pgMiscFiles);

    // Earlier messages are dropped so that the comparison below counts only the two removal
    // questions.
    messages();
    w.lvMiscFiles->topLevelItem(0)->setSelected(true);
    kx::DialogScript::push(mrNo);
    w.btnRemoveFile->click();
    // Answering No must keep both rows, and the selection too, since the second click removes the
    // same file without selecting it again.
    EXPECT_EQ(w.lvMiscFiles->topLevelItemCount(), 2);
    kx::DialogScript::push(mrYes);
    w.btnRemoveFile->click();
    EXPECT_EQ(messages(), QStringList(2, QStringLiteral("Remove selected files?")));
    ASSERT_EQ(p->FMiscFilesList.size(), 1u);
    // The selected row was readme.txt, so extra.ini moves up to the first place in the project's
    // list.
    EXPECT_EQ(p->FMiscFilesList[0]->Name, path(QStringLiteral("app/extra.ini")));
}

TEST_F(PolyxWizardMiscFilesTest, AProjectTwiceInTheGroupIsOfferedOnce)
{
    addProject(QStringLiteral("app/App.opr"), {});
    // Opening the same project again enters it in the group a second time, and the wizard must
    // merge the two.
    open(projects_.front()); // again
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    EXPECT_EQ(w.ProjCount(), 1);
    next();
    EXPECT_EQ(w.lvProjects->topLevelItemCount(), 1);
}

} // namespace

namespace {

class PolyxWizardBrowseTest : public WizardTest {};

TEST_F(PolyxWizardBrowseTest, FolderBrowsersFillTheEditorOrTheRows)
{
    addProject(QStringLiteral("a/A.opr"), {{0x407, QStringLiteral("DEU")}});
    addProject(QStringLiteral("b/B.opr"), {});
    // The folders to be picked are created first, because a root directory has to exist to be
    // accepted.
    QDir().mkpath(path(QStringLiteral("root")));
    QDir().mkpath(path(QStringLiteral("a/de")));
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    next();
    ASSERT_EQ(w.FCurrPage, pgSelectProjects);
    // The in-place browse button fills the editor; ending the edit fills the cell.
    QTreeWidgetItem* first = w.lvProjects->topLevelItem(0);
    w.lvProjectsMouseDown(first, 1);
    ASSERT_TRUE(w.EditorOpen());
    // The folder browser takes its answer from the queue, so the path is pushed before the button
    // is clicked.
    kx::DialogScript::pushText(path(QStringLiteral("root")));
    w.btnRootDir->click();
    w.FForceIt = true;
    w.ComboBoxExit();
    w.FForceIt = false;
    // A root directory entered through the cell editor gets a trailing slash; the button for
    // several rows, used next, stores the path as it was picked.
    EXPECT_EQ(first->text(1), path(QStringLiteral("root")) + QStringLiteral("/"));
    // "Edit Root Directory" with both rows selected sets both.
    w.lvProjects->selectAll();
    kx::DialogScript::pushText(path(QStringLiteral("a")));
    w.btnEditRootDir->click();
    EXPECT_EQ(w.lvProjects->topLevelItem(0)->text(1), path(QStringLiteral("a")));
    EXPECT_EQ(w.lvProjects->topLevelItem(1)->text(1), path(QStringLiteral("a")));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Two rows were changed by the second button but it asked only once, which together with the
    // browse from the cell makes two dialogs.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Select root directory for projects:"));
    // The second project has no languages yet, so it is taken out and the wizard can go on with
    // the first one alone.
    w.lvProjects->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    next();
    next();
    ASSERT_EQ(w.FCurrPage, pgPath);
    // The path browser fills the editor and ends the edit.
    w.lvPathMouseDown(w.lvPath->topLevelItem(0), 1);
    ASSERT_TRUE(w.EditorOpen());
    kx::DialogScript::pushText(path(QStringLiteral("a/de")));
    w.btnPathsPath->click();
    // Unlike the root directory browser, this one also ends the edit, so no separate exit call is
    // needed and the path is already in the language object.
    EXPECT_FALSE(w.EditorOpen());
    EXPECT_EQ(w.GetProj(0)->FLangList[0]->FPath, path(QStringLiteral("a/de")));
}

} // namespace
