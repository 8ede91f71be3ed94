// The search dialog and the search results offscreen: column lists kept in
// step across file types, the check-all popup, validation of Find in
// Files, the search over the workspace tree, hit headers, saving the
// results, and a double click while one is handled.
#include "EditorFormFixture.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxSearchForm.h"
#include "translationkernel/PolyxSearchResults.h"

#include <kxtest/QtPrinters.h>

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

using namespace edtest;

namespace {

// Drives the process-wide frmPolyxSearchForm and frmPolyxSearchResults directly, without a main
// window. Both outlive a test, so SetUp and TearDown each bring the column lists, the hits and the
// tree pointer to a known state, and a new test that changes anything else in them has to undo it
// itself. A second file type is registered for the life of a test, because synchronising columns
// and the messages that name several types only show with more than one.
class SearchFormTest : public EdFormTest {
protected:
    void SetUp() override
    {
        EdFormTest::SetUp();
        // Has to exist before InitSearchInFilesListBoxes below, which builds one column list per
        // file type; the tests count on getting two.
        second = std::make_unique<TEdTranslator>(QStringLiteral("Second"), QStringLiteral("Second files"));
        ASSERT_NE(frmPolyxSearchForm, nullptr);
        ASSERT_NE(frmPolyxSearchResults, nullptr);
        frmPolyxSearchResults->RequestToClear(true);
        dlg = frmPolyxSearchForm;
        dlg->SetSynchronized(false); // the dialog lives for the process
        dlg->InitSearchInFilesListBoxes();
    }
    void TearDown() override
    {
        // The lists go while the second translator still exists, since their entries refer to its
        // file type through F1.
        dlg->FreeListBoxes();
        frmPolyxSearchResults->RequestToClear(true);
        // FindInFilesSearchesTheNotesOfTheWorkspaceTree points this at a tree on its own stack,
        // which is gone by now.
        GlobalParentTreeView = nullptr;
        second.reset();
        EdFormTest::TearDown();
    }
    // Asks the dialog afresh on each call, so no list pointer is kept across FreeListBoxes and
    // InitSearchInFilesListBoxes.
    QListWidget* columns(int type) const { return dlg->FileTypeEntry(type).F2; }
    // Gives the first row with this exact caption, or -1 when there is none.
    static int rowOf(QListWidget* list, const QString& caption)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == caption) return i;
        return -1;
    }
    // The caption must be in the list: for row -1 item() returns null, and that is dereferenced
    // here.
    static bool checked(QListWidget* list, const QString& caption)
    {
        return list->item(rowOf(list, caption))->checkState() == Qt::Checked;
    }
    std::unique_ptr<TEdTranslator> second;
    TfrmPolyxSearchForm* dlg = nullptr;
};

// Builds a hit by hand, so header and selection can be tested without a search. The numbers belong
// together: "ab" starts at position 3 of "xxab" counting from 1, and the tests expect that as
// selection start 3 and length 2.
TSearchLineRec hitIn(const QString& file, bool inFiles)
{
    TSearchLineRec rec;
    rec.AFileName = file;
    rec.AXlatLCID = LCID_FR;
    rec.AColInfo = edColumn(idColComment);
    rec.AColAsEnum = idColComment;
    rec.ADisplayLine = 4;
    rec.AFoundPos = 3;
    rec.APattern = QStringLiteral("ab");
    rec.ATemplate = QStringLiteral("xxab");
    rec.AIsFindInFiles = inFiles;
    return rec;
}

} // namespace

TEST_F(SearchFormTest, EveryTypeHasAColumnListThatFollowsTheOthersWhenSynchronised)
{
    ASSERT_EQ(dlg->FileTypeCount(), 2);
    EXPECT_EQ(dlg->FileTypeEntry(0).F1->GetDesc(), QStringLiteral("Ed files"));
    const QString comment = edColumn(idColComment).Caption;
    ASSERT_EQ(columns(0)->count(), 10);
    dlg->SetSynchronized(true);
    // With synchronisation on, a change made in the first list has to reach the second one as
    // well.
    dlg->SetColumnChecked(columns(0), rowOf(columns(0), comment), false);
    EXPECT_FALSE(checked(columns(1), comment));
    dlg->SetSynchronized(false);
    // Leaves the lists different on purpose: Comment is now checked in the second list only, which
    // is the starting point for switching synchronisation on again.
    dlg->SetColumnChecked(columns(1), rowOf(columns(1), comment), true);
    EXPECT_FALSE(checked(columns(0), comment)) << "not in step while synchronisation is off";
    // Switching it on checks a column that one list has checked in all.
    dlg->SetSynchronized(true);
    EXPECT_TRUE(checked(columns(0), comment));
    EXPECT_TRUE(checked(columns(1), comment));
}

TEST_F(SearchFormTest, TheCheckAllPopupChecksOrUnchecksTheWholeList)
{
    // Each column starts checked, so the popup offers the opposite; after the click the list is
    // empty and the caption turns round.
    EXPECT_EQ(dlg->CheckAllCaption(columns(0)), QStringLiteral("Uncheck all"));
    dlg->CheckAllClick(columns(0));
    EXPECT_EQ(dlg->CheckAllCaption(columns(0)), QStringLiteral("Check all"));
    EXPECT_TRUE(checked(columns(1), edColumn(idColId).Caption)) << "the other type is left alone";
    dlg->SetFileTypeChecked(1, false);
    EXPECT_FALSE(columns(1)->isEnabled());
}

TEST_F(SearchFormTest, FindInFilesNamesEveryTypeWithoutAColumn)
{
    // One click is enough to empty a list because both start fully checked.
    dlg->CheckAllClick(columns(0));
    dlg->CheckAllClick(columns(1));
    dlg->cmboxFileSearchText->setCurrentText(QStringLiteral("x"));
    EXPECT_FALSE(dlg->ValidateFindInFiles());
    // Both types are reported in a single message, one per line and joined by "\r\n", not in one
    // message per type.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("File type Ed files must have at least one field checked\r\n"
                                        "File type Second files must have at least one field checked"));
    // The columns are still unchecked here, yet the last message is the one about the blank text.
    dlg->cmboxFileSearchText->setCurrentText(QString());
    EXPECT_FALSE(dlg->ValidateFindInFiles());
    EXPECT_EQ(errors.last(), QStringLiteral("Search string cannot be blank"));
}

TEST_F(SearchFormTest, FindInFilesSearchesTheNotesOfTheWorkspaceTree)
{
    // The word "file" occurs once in each original and in neither translation, so every file gives
    // exactly one hit.
    const QString a = files.make(QStringLiteral("a.ed"), {{"A", "Open file", "Ouvrir", rsTranslated}});
    const QString b = files.make(QStringLiteral("b.ed"), {{"B", "Save file", "Enregistrer", rsTranslated}});
    QTreeWidget tree;
    // Owns the node data. The tree items keep only the address as a number, and unique_ptr keeps
    // that address fixed while the vector grows.
    std::vector<std::unique_ptr<TNodeInfo>> infos;
    // A null parent makes a top-level item. The new item is returned so that the next level can be
    // hung below it.
    auto node = [&](QTreeWidgetItem* parent, const QString& path, const IPtr<IPolyxFileType>& type) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        infos.push_back(std::make_unique<TNodeInfo>());
        infos.back()->Path = path;
        infos.back()->TypeId = type;
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(infos.back().get())));
        return item;
    };
    // Builds two projects, each four levels deep: project, language, folder, file. Only the file
    // node carries a file type.
    for (const QString& file : {a, b}) {
        QTreeWidgetItem* project = node(nullptr, QStringLiteral("project"), {});
        QTreeWidgetItem* language = node(project, QStringLiteral("fr"), {});
        QTreeWidgetItem* folder = node(language, QStringLiteral("folder"), {});
        node(folder, file, translator->PolyxFileType());
    }
    // The first project is current, but the all-projects scope chosen below must still reach the
    // second one.
    tree.setCurrentItem(tree.topLevelItem(0));
    GlobalParentTreeView = &tree;
    dlg->FreeListBoxes();
    dlg->InitSearchInFilesListBoxes();
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget*) {
        frmPolyxSearchForm->cmboxFileSearchText->setCurrentText(QStringLiteral("file"));
        frmPolyxSearchForm->rbAllProjects->setChecked(true);
    };
    answer.press = {QStringLiteral("btnOK")};
    kx::DialogScript::push(answer);
    // The first argument is a bit mask of search kinds, here with just the stSearchInFiles bit
    // set.
    EXPECT_EQ(dlg->ShowSearchDlg(1u << stSearchInFiles, stSearchInFiles, nullptr), mrOk);
    TPolyxListBox* list = frmPolyxSearchResults->ListBox();
    ASSERT_EQ(list->count(), 2);
    // The language the manager's search reports for the translation.
    TEdMgr probe(a, true);
    probe.InitSearchLocale();
    const QString lang = LCIDToLangName(probe.SearchSettings().XlatLCID);
    EXPECT_EQ(list->GetObjects(0)->AHeader, QStringLiteral("%1: a.ed(%2, 1): ").arg(lang, edColumn(idColOrig).Caption));
    EXPECT_EQ(list->GetObjects(1)->AFileName, b);
    EXPECT_EQ(dlg->cmboxSearchText->currentText(), QStringLiteral("file")) << "copied into the Find box";
    // Results of a search in files survive a request that is not forced.
    frmPolyxSearchResults->RequestToClear(false);
    EXPECT_EQ(list->count(), 2);
    frmPolyxSearchResults->RequestToClear(true);
    EXPECT_EQ(list->count(), 0);

    // Only the selected project when that is the scope.
    kx::DialogScript::clear();
    // Only the callback is replaced; the answer still presses btnOK.
    answer.onForm = [](QWidget*) {
        frmPolyxSearchForm->cmboxFileSearchText->setCurrentText(QStringLiteral("file"));
        frmPolyxSearchForm->rbProject->setChecked(true);
    };
    kx::DialogScript::push(answer);
    // Selects the file node in the second project, three levels below its root, so the search has
    // to find the project from a node inside it. Only b.ed belongs to it, hence one hit.
    tree.setCurrentItem(tree.topLevelItem(1)->child(0)->child(0)->child(0));
    dlg->ShowSearchDlg(1u << stSearchInFiles, stSearchInFiles, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->GetObjects(0)->AFileName, b);
}

TEST_F(SearchFormTest, HitHeadersNameTheLanguageOnlyForFindInFiles)
{
    const QString file = files.path(QStringLiteral("a.ed"));
    frmPolyxSearchResults->AddSearchResult(hitIn(file, true));
    frmPolyxSearchResults->AddSearchResult(hitIn(file, false));
    // A line added as plain text has no hit data, so GetObjects gives null for it and callers have
    // to check.
    frmPolyxSearchResults->AddItem(QStringLiteral("plain"));
    TPolyxListBox* list = frmPolyxSearchResults->ListBox();
    // A hit from Find in Files shows the language and the bare file name; any other hit shows the
    // full path and no language.
    EXPECT_EQ(list->item(0)->text(), LCIDToLangName(LCID_FR) + QStringLiteral(": a.ed(Comment, 4): xxab"));
    EXPECT_EQ(list->item(1)->text(), file + QStringLiteral("(Comment, 4): xxab"));
    EXPECT_EQ(list->GetObjects(2), nullptr);
    EXPECT_EQ(list->GetObjects(1)->ASelStart, 3);
    EXPECT_EQ(list->GetObjects(1)->ASelLen, 2);
    EXPECT_GT(list->RowHeight(0), 0);
    frmPolyxSearchResults->ListBox()->grab(); // draws every kind of row
    // With the first flag set the match is red, but a red third argument would hide it, so the
    // fourth colour is used instead.
    EXPECT_EQ(TPolyxListBox::MatchColor(true, false, Qt::white, Qt::blue), QColor(Qt::red));
    EXPECT_EQ(TPolyxListBox::MatchColor(true, false, Qt::red, Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(TPolyxListBox::MatchColor(false, true, Qt::white, Qt::yellow), QColor(0, 128, 128));
}

TEST_F(SearchFormTest, SavedResultsGetTheTextExtension)
{
    frmPolyxSearchResults->AddSearchResult(hitIn(files.path(QStringLiteral("a.ed")), false));
    frmPolyxSearchResults->AddItem(QStringLiteral("second line"));
    // The scripted name has no extension; the file is then read back as results.txt.
    kx::DialogScript::pushText(files.path(QStringLiteral("results")));
    ASSERT_TRUE(frmPolyxSearchResults->SaveMessages());
    const QByteArray saved = readAll(files.path(QStringLiteral("results.txt")));
    EXPECT_TRUE(saved.startsWith(files.path(QStringLiteral("a.ed(Comment, 4): xxab")).toUtf8())) << saved.constData();
    EXPECT_TRUE(saved.contains("second line"));
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Save As"));
}

TEST_F(SearchFormTest, ASecondDoubleClickWhileTheFirstIsHandledIsIgnored)
{
    const QString file =
        files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}, {"B", "Two", "", rsUnTranslated}});
    // The hit points at the second entry, since AMgrLine counts from 0. AColInfo still says
    // Comment, but the cursor is expected to follow AColAsEnum.
    TSearchLineRec rec = hitIn(file, false);
    rec.AFileType = translator->PolyxFileType();
    rec.AColAsEnum = idColCurr;
    rec.AMgrLine = 1;
    frmPolyxSearchResults->AddSearchResult(rec);
    // The hook runs in the middle of the jump and double-clicks the same hit again. If the nested
    // call were handled, the load count below would be more than 1.
    frmPolyxSearchResults->OnJumping = [] { frmPolyxSearchResults->ResultsDblClick(0); };
    frmPolyxSearchResults->ResultsDblClick(0);
    frmPolyxSearchResults->OnJumping = nullptr;
    EXPECT_EQ(translator->type->loads, 1);
    EXPECT_EQ(form->FileName(), file);
    EXPECT_EQ(grid()->Row(), grid()->Model()->GetMgrToRow(1));
    EXPECT_EQ(grid()->Col(), col(idColCurr));
    EXPECT_FALSE(frmPolyxSearchResults->HasResults()) << "the editor cleared them when it loaded";
    // Loading the file cleared the list, so the hit must be added again before row 0 can be
    // clicked. The second load also shows that the block on nested clicks ends with the jump.
    frmPolyxSearchResults->AddSearchResult(rec);
    frmPolyxSearchResults->ResultsDblClick(0); // the next one is handled
    EXPECT_EQ(translator->type->loads, 2);
}
