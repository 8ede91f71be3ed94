// The Templates window: its tree by language kept in step with the service,
// sorting, the language filter with its remembered nodes, the commands and
// the window state; and the options page's grid and code editor.
#include "SnippetTestSupport.h"

#include "snippetmanager/CodeTemplates.h"
#include "snippetmanager/CodeTemplatesOptionsPage.h"
#include "snippetmanager/TemplateViewForm.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/MainWindow.h"
#include "loom/Dialogs.h"
#include "rtl/IniFiles.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeView>

using namespace snippettest;
using namespace TemplateViewForm;
using CodeTemplatesOptionsPage::TKeyPressEditControl;

namespace {

// The edit options given to the C templates; the window's filter compares this name with that of
// the editor in front.
const QString kC = QStringLiteral("Kestrix.EditOptions.C");

// Registers a Templates window with the service of the base fixture, so templates added or removed
// through the manager reach its tree by notification, as they would in the host. The helpers read
// two layers: the tree holds the nodes, and the sort model holds what the user sees after sorting
// and filtering.
class TemplateWindowTest : public FolderServiceTest {
protected:
    void SetUp() override
    {
        FolderServiceTest::SetUp();
        view = new TTemplateView(nullptr);
        // Without this the tree would stay empty, since the tests change the service and not the
        // window.
        service->AddNotifier(view->Notifier());
    }
    void TearDown() override
    {
        // The window goes first, while the service it listens to still stands; the base fixture is
        // torn down last.
        delete view;
        kx::closeAllModules();
        kx::closeAllEditors();
        kx::resetEditWindows();
        // Drops scripted answers and recorded questions, so that one test's dialogs don't reach
        // the next.
        kx::DialogScript::clear();
        FolderServiceTest::TearDown();
    }
    // Language, description and code are set before AddTemplate, because the window files the
    // template under its language as soon as the service reports it.
    IPtr<IOTACodeTemplate> add(const QString& shortcut, const QString& language, const QString& opts,
                               const QString& description = QString(), const QString& code = QStringLiteral("x;"))
    {
        auto t = newTemplate(shortcut, opts);
        t->SetLanguage(language);
        t->SetDescription(description);
        t->SetCode(code);
        manager->AddTemplate(t);
        return t;
    }
    // The nodes behind the view, unaffected by the sort order; shown() gives what the user sees.
    TBaseVirtualTree* tree() const { return view->CodeList(); }
    // Column-0 texts of the nodes the view shows under a parent, in its order.
    QStringList shown(const QModelIndex& parent = QModelIndex(), int column = 0) const
    {
        QStringList out;
        auto* m = view->SortModel();
        for (int r = 0; r < m->rowCount(parent); ++r) out << m->index(r, column, parent).data().toString();
        return out;
    }
    // The index belongs to the sort model and is good until the next sort or filter, so the tests
    // look it up again each time. A hidden language gives an invalid index, and shown() would then
    // list the languages instead of templates.
    QModelIndex shownLanguage(const QString& text) const
    {
        auto* m = view->SortModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == text) return m->index(r, 0);
        return {};
    }
    // Searches the top level of the tree by shown text, so C is found as "C/C++". Null if there is
    // no such node.
    PVirtualNode languageNode(const QString& text) const
    {
        for (PVirtualNode n = tree()->GetFirst(); n; n = tree()->GetNextSibling(n))
            if (view->CellText(n, 0) == text) return n;
        return nullptr;
    }
    // Reads the tree and not the sort model, so the order is that in which the nodes were added.
    QStringList children(PVirtualNode language) const
    {
        QStringList out;
        for (PVirtualNode n = tree()->GetFirstChild(language); n; n = tree()->GetNextSibling(n))
            out << view->CellText(n, 0);
        return out;
    }
    // Owned by the fixture: made in SetUp and deleted in TearDown.
    TTemplateView* view = nullptr;
};

TEST_F(TemplateWindowTest, TemplatesStandUnderTheirLanguageAndCShowsAsCpp)
{
    const auto fora = add(QStringLiteral("fora"), QStringLiteral("Ornith"), kPascal, QStringLiteral("a loop"),
                          QStringLiteral("for;"));
    add(QStringLiteral("forc"), QStringLiteral("C"), kC);
    add(QStringLiteral("ifc"), QStringLiteral("C"), kC);

    // The array keeps the language as the template names it, while the node's cell shows "C/C++".
    ASSERT_EQ(view->LanguageArray, (QStringList{QStringLiteral("Ornith"), QStringLiteral("C")}));
    PVirtualNode ornith = languageNode(QStringLiteral("Ornith"));
    PVirtualNode c = languageNode(QStringLiteral("C/C++"));
    ASSERT_TRUE(ornith && c);
    // A language node holds a negative value, -1 minus its index in LanguageArray: Ornith at 0
    // gives -1, C at 1 gives -2. That keeps it apart from the value of a template node.
    EXPECT_EQ(view->NodeValue(ornith), -1);
    EXPECT_EQ(view->NodeValue(c), -2);
    EXPECT_EQ(children(c), (QStringList{QStringLiteral("forc"), QStringLiteral("ifc")}));
    PVirtualNode foraNode = tree()->GetFirstChild(ornith);
    EXPECT_EQ(view->NodeValue(foraNode), TemplateNodeValue(service, fora));
    EXPECT_EQ(view->CellText(foraNode, 1), QStringLiteral("a loop"));
    EXPECT_EQ(tree()->data(tree()->IndexOf(foraNode), Qt::ToolTipRole).toString(), QStringLiteral("for;"))
        << "the hint is the code";
    // A language met again (by its shown name, case ignored) gets no second node.
    EXPECT_EQ(view->GetLanguageNode(QStringLiteral("ornith")), ornith);
    // The stored name C leads to the node shown as "C/C++".
    EXPECT_EQ(view->GetLanguageNode(QStringLiteral("C")), c);
    // The two lookups above would have grown this array if they had made new nodes.
    EXPECT_EQ(view->LanguageNodeArray.size(), 2);
    // A template the service does not hold gets no node.
    view->ChangeNotification(ntTemplateAdded, newTemplate(QStringLiteral("loose")));
    // Two languages and three templates; the loose one added nothing.
    EXPECT_EQ(tree()->TotalCount(), 5);
}

TEST_F(TemplateWindowTest, RemovalDropsTheNodeAndReloadKeepsItsPlace)
{
    const auto a = add(QStringLiteral("a1"), QStringLiteral("Ornith"), kPascal);
    const auto b = add(QStringLiteral("b1"), QStringLiteral("Ornith"), kPascal);
    PVirtualNode ornith = languageNode(QStringLiteral("Ornith"));
    PVirtualNode bNode = view->FindTemplateNode(b);
    ASSERT_TRUE(bNode);

    // Sent straight to the window. The node has to be the same one afterwards, in the same place,
    // not a removed and added copy, which would stand in a new position and lose the focus.
    view->ChangeNotification(ntTemplateReloaded, b);
    EXPECT_EQ(view->FindTemplateNode(b), bNode);
    EXPECT_EQ(children(ornith), (QStringList{QStringLiteral("a1"), QStringLiteral("b1")}));

    // Goes through the manager, so the node disappears by the service's own notification.
    manager->RemoveTemplate(a);
    EXPECT_EQ(children(ornith), QStringList{QStringLiteral("b1")});
    manager->RemoveTemplate(b);
    EXPECT_EQ(languageNode(QStringLiteral("Ornith")), ornith) << "a language node stays when its last template goes";
    EXPECT_EQ(tree()->ChildCount(ornith), 0);
}

// Sorting is checked on the sort model, inside one language and among the languages. The
// descriptions run in another order than the shortcuts, so a sort by the wrong column shows.
TEST_F(TemplateWindowTest, SortingFollowsTheHeader)
{
    add(QStringLiteral("zeta"), QStringLiteral("Ornith"), kPascal, QStringLiteral("A"));
    add(QStringLiteral("Beta"), QStringLiteral("Ornith"), kPascal, QStringLiteral("c"));
    add(QStringLiteral("alpha"), QStringLiteral("Ornith"), kPascal, QStringLiteral("B"));
    add(QStringLiteral("x"), QStringLiteral("C"), kC);
    // The filter starts switched on, and executing the command toggles it.
    view->PersonalityFilterCmd->Execute(); // the filter off: every language shows
    view->SetVisible(true);
    view->Filter(false);

    EXPECT_EQ(shown(), (QStringList{QStringLiteral("C/C++"), QStringLiteral("Ornith")}))
        << "case-sensitive: 'C' before 'O'";
    const QModelIndex ornith = shownLanguage(QStringLiteral("Ornith"));
    // By character code, so capitals come first: B (66), a (97), z (122).
    EXPECT_EQ(shown(ornith), (QStringList{QStringLiteral("Beta"), QStringLiteral("alpha"), QStringLiteral("zeta")}));

    // A first click on another column sorts it upwards. The descriptions A, B, c belong to zeta,
    // alpha, Beta.
    view->HeaderClick(1);
    EXPECT_EQ(view->SortColumn(), 1);
    EXPECT_EQ(shown(shownLanguage(QStringLiteral("Ornith"))),
              (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("Beta")}));
    // A second click on the same column turns the direction round.
    view->HeaderClick(1);
    EXPECT_EQ(view->SortDirection(), Qt::DescendingOrder);
    EXPECT_EQ(shown(shownLanguage(QStringLiteral("Ornith"))),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("alpha"), QStringLiteral("zeta")}));
    view->HeaderClick(-1);
    EXPECT_EQ(view->SortColumn(), -1) << "a click outside the columns clears the sort column";
}

// Follows the user from a Pascal editor to a C editor and back. The window keeps the focused and
// the top node per language, so that leaving a language and returning to it restores the place.
TEST_F(TemplateWindowTest, TheFilterShowsTheEditorsLanguageAndRemembersWhereTheUserWas)
{
    const auto p1 = add(QStringLiteral("p1"), QStringLiteral("Ornith"), kPascal);
    const auto p2 = add(QStringLiteral("p2"), QStringLiteral("Ornith"), kPascal);
    add(QStringLiteral("c1"), QStringLiteral("C"), kC);
    // A language whose first template belongs to other edit options is
    // never shown, whatever its later templates are.
    add(QStringLiteral("m1"), QStringLiteral("Mixed"), QStringLiteral("Kestrix.EditOptions.SQL"));
    // Mixed has a Pascal template too, but its first one is for SQL, so the Pascal filter below
    // hides the whole language.
    add(QStringLiteral("m2"), QStringLiteral("Mixed"), kPascal);
    view->SetVisible(true);

    const auto pas = kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin end."));
    // Showing the form takes the edit options from the editor in front, here u.pas.
    view->FormShow();
    EXPECT_EQ(view->FCurEdOpts, kPascal);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Ornith")});
    PVirtualNode p2Node = view->FindTemplateNode(p2);
    // Focus and top node are set to different templates, so that a mix-up of the two remembered
    // values would show below.
    tree()->SetFocusedNode(p2Node);
    tree()->SetTopNode(view->FindTemplateNode(p1));

    const auto c = kx::openEditor(path(QStringLiteral("m.c")), QStringLiteral("int x;"));
    // The C editor is now in front. Filtering stores the place in Ornith before it hides that
    // language.
    view->Filter(false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("C/C++")});
    EXPECT_EQ(tree()->FocusedNode(), nullptr);
    // LanguageFocusedNodeArray runs parallel to LanguageArray, so a language's index finds its
    // remembered node.
    const int ornith = int(view->LanguageArray.indexOf(QStringLiteral("Ornith")));
    EXPECT_EQ(view->LanguageFocusedNodeArray.at(ornith), p2Node);

    kx::bringEditorToFront(pas);
    view->Filter(false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Ornith")});
    EXPECT_EQ(tree()->FocusedNode(), p2Node) << "the focus comes back with the language";
    EXPECT_EQ(tree()->TopNode(), view->FindTemplateNode(p1));

    // Off: every language; forced: none.
    view->PersonalityFilterCmd->Execute();
    EXPECT_TRUE(view->FCurEdOpts.isEmpty());
    // C/C++, Ornith and also Mixed, which the filter had kept out.
    EXPECT_EQ(shown().size(), 3);
    // With true the filter matches nothing, even though the command is switched off.
    view->Filter(true);
    EXPECT_TRUE(shown().isEmpty());
    kx::closeEditor(c);
}

// The command deletes the file and leaves the tree alone; the node goes later, when the watcher
// sees the deletion and the service drops the template. A refusal has to leave both file and node.
TEST_F(TemplateWindowTest, RemoveAsksAndDeletesTheFileSoTheServiceDropsIt)
{
    writeFile(user(QStringLiteral("gone.xml")), kpxText(QStringLiteral("gone")));
    // Makes the service read the new file now, so the test need not wait for the watcher.
    service->ValidateTemplates();
    const int index = find(QStringLiteral("gone"));
    ASSERT_GE(index, 0);
    PVirtualNode node = view->FindTemplateNode(service->GetCodeObjects(index));
    ASSERT_TRUE(node);
    tree()->SetFocusedNode(node);
    // The commands take their enabled state from the focused node when updated, so this comes
    // after the focus is set.
    view->UpdateActions();
    ASSERT_TRUE(view->RemoveTemplateCmd->Enabled());

    // The answer has to be queued before Execute, which asks its question and returns within the
    // call.
    kx::DialogScript::push(mrNo);
    view->RemoveTemplateCmd->Execute();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, QStringLiteral("Permanently delete template 'Ornith.gone'?"));
    EXPECT_EQ(kx::DialogScript::asked().first().buttons, TMsgDlgButtons(mbYesNo));
    EXPECT_TRUE(QFileInfo::exists(user(QStringLiteral("gone.xml"))));
    EXPECT_EQ(view->FindTemplateNode(service->GetCodeObjects(index)), node);

    kx::DialogScript::push(mrYes);
    view->RemoveTemplateCmd->Execute();
    EXPECT_FALSE(QFileInfo::exists(user(QStringLiteral("gone.xml"))));
    // The deletion is reported asynchronously, so the test polls until the shortcut is gone
    // instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("gone")) < 0; })) << "the watcher reports the deletion";
    EXPECT_EQ(tree()->ChildCount(languageNode(QStringLiteral("Ornith"))), 0);
}

// Inserting needs both a focused template node and a source view in front. The test adds these one
// at a time, then takes the source view away and brings it back.
TEST_F(TemplateWindowTest, ExecuteInsertsIntoTheSourceEditorAndEditOpensTheFile)
{
    writeFile(user(QStringLiteral("hi.xml")),
              kpxText(QStringLiteral("hi"), QStringLiteral("Ornith"), QStringLiteral("Hello;")));
    service->ValidateTemplates();
    const auto t = service->GetCodeObjects(find(QStringLiteral("hi")));
    view->UpdateActions();
    EXPECT_FALSE(view->InsertCodeCmd->Enabled()) << "no template node focused";
    tree()->SetFocusedNode(view->FindTemplateNode(t));
    view->UpdateActions();
    EXPECT_FALSE(view->InsertCodeCmd->Enabled()) << "no source editor";

    const auto buffer = kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin\n  \nend."));
    IPtr<TEditView>(buffer->View(0))->SetCursorPos({3, 2});
    view->UpdateActions();
    ASSERT_TRUE(view->InsertCodeCmd->Enabled());
    // A design view in front disables it.
    TEditWindow* w = kx::newEditWindow();
    kx::setStructureType(QString());
    // The window looks at the structure type again on this event; changing the type alone would
    // not disable the command.
    evEditorViewsChangedEvent().Send(0);
    EXPECT_FALSE(view->FValidView);
    EXPECT_FALSE(view->InsertCodeCmd->Enabled());
    kx::setStructureType(QStringLiteral("SourceCode.StructureType"));
    evEditorViewsChangedEvent().Send(0);
    ASSERT_TRUE(view->InsertCodeCmd->Enabled());
    kx::closeEditWindow(w);

    // Inserts at the caret of the source editor, with the focus still on the template's node.
    ASSERT_TRUE(view->InsertCodeCmd->Execute());
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  Hello;\nend."));

    // Brings the state of the edit command up to date before it runs. Editing opens the template's
    // own XML file as a module, not its code alone.
    view->EditTemplateCmd->Update();
    ASSERT_TRUE(view->EditTemplateCmd->Execute());
    ASSERT_TRUE(kx::currentModule());
    EXPECT_EQ(kx::currentModule()->FileName(), user(QStringLiteral("hi.xml")));
    EXPECT_TRUE(kx::currentModule()->Buffer()->Text().contains(QStringLiteral("Hello;")));
}

TEST_F(TemplateWindowTest, WindowStateKeepsWidthsAndFilterWithDefaultsForMissingKeys)
{
    TMemIniFile empty;
    // The section exists but lacks the widths and the filter, so each of them must fall back by
    // itself.
    empty.WriteBool(sTemplateViewSection, QStringLiteral("Visible"), false);
    view->PersonalityFilterCmd->SetChecked(false);
    // Values unlike the defaults, so that the load has to change them for the checks to pass.
    view->CodeView()->setColumnWidth(0, 5);
    view->CodeView()->setColumnWidth(1, 7);
    view->LoadWindowState(empty);
    EXPECT_EQ(view->CodeView()->columnWidth(0), 60) << "a missing width gives the stored default, not 0";
    EXPECT_EQ(view->CodeView()->columnWidth(1), 185);
    EXPECT_TRUE(view->PersonalityFilterCmd->Checked());

    view->CodeView()->setColumnWidth(0, 91);
    view->CodeView()->setColumnWidth(1, 222);
    view->PersonalityFilterCmd->SetChecked(false);
    TMemIniFile desktop;
    view->SaveWindowState(desktop, false);
    // The defaults given to these reads differ from the saved values, so a key that was not
    // written fails the check.
    EXPECT_EQ(desktop.ReadInteger(sTemplateViewSection, QStringLiteral("Name"), 0), 91);
    EXPECT_EQ(desktop.ReadInteger(sTemplateViewSection, QStringLiteral("Description"), 0), 222);
    EXPECT_FALSE(desktop.ReadBool(sTemplateViewSection, QStringLiteral("filter"), true));

    // Changed once more after saving, so that the values below can come only from the load.
    view->CodeView()->setColumnWidth(0, 10);
    view->PersonalityFilterCmd->SetChecked(true);
    view->LoadWindowState(desktop);
    EXPECT_EQ(view->CodeView()->columnWidth(0), 91);
    EXPECT_FALSE(view->PersonalityFilterCmd->Checked());
}

// The main window takes the view's widgets with it when it is destroyed, while the window object
// and its tree live on. The calls after the reset must therefore work without widgets.
TEST_F(TemplateWindowTest, TheWindowOutlivesTheMainWindowThatShowedIt)
{
    add(QStringLiteral("p1"), QStringLiteral("Ornith"), kPascal);
    std::unique_ptr<QMainWindow> main(kx::CreateHostMainWindow());
    ASSERT_TRUE(view->DockWidget());
    view->SetVisible(true);
    main.reset(); // the host closes its main window before the packages go
    // The pointer to the destroyed widget reads as null and does not dangle.
    EXPECT_EQ(view->CodeView(), nullptr);
    kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin end."));
    view->Filter(false);
    view->UpdateActions();
    // The add has already notified the window, so this is a second report of p2. The count of 2 at
    // the end, p1 and p2, shows that it made no second node.
    view->ChangeNotification(ntTemplateAdded, add(QStringLiteral("p2"), QStringLiteral("Ornith"), kPascal));
    TMemIniFile desktop;
    view->SaveWindowState(desktop, false);
    // The filter's state survives the widgets and is still saved; the read defaults to false, so
    // the key must be there.
    EXPECT_TRUE(desktop.ReadBool(sTemplateViewSection, QStringLiteral("filter"), false));
    EXPECT_EQ(tree()->ChildCount(languageNode(QStringLiteral("Ornith"))), 2);
}

// ---- the options page ----

TEST_F(TemplateWindowTest, OptionsPageListsTemplatesAndStoresEditedCode)
{
    // The later shortcut is written first, so the order in the list can't come from the order of
    // writing.
    writeFile(user(QStringLiteral("b.xml")),
              kpxText(QStringLiteral("bb"), QStringLiteral("Ornith"), QStringLiteral("B;"), QStringLiteral("second")));
    writeFile(user(QStringLiteral("a.xml")),
              kpxText(QStringLiteral("aa"), QStringLiteral("Ornith"), QStringLiteral("A;"), QStringLiteral("first")));
    CodeTemplatesOptionsPage::TCodeTemplatesOptionsPg page;
    // Nothing is listed before PageShown, so there is no template to edit or delete.
    EXPECT_FALSE(page.EditButton()->isEnabled());
    EXPECT_FALSE(page.DeleteButton()->isEnabled());

    page.PageShown();
    auto* m = page.SortModel();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Language"));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("aa"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("Ornith"));
    EXPECT_EQ(m->index(1, 2).data().toString(), QStringLiteral("second"));
    EXPECT_TRUE(page.EditButton()->isEnabled());
    // The list is already sorted by shortcut, so a click on that column reverses it.
    page.HeaderClick(0);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("bb")) << "the sorted column again flips the order";

    PVirtualNode focused = page.CodeList()->FocusedNode();
    ASSERT_TRUE(focused);
    const QString shortcut = page.CellText(focused, 0);
    // The test doesn't assume which template has the focus after the sort; it derives the file and
    // the expected code from the focused row.
    const QString file = user(shortcut == QLatin1String("aa") ? QStringLiteral("a.xml") : QStringLiteral("b.xml"));
    const QString code = shortcut == QLatin1String("aa") ? QStringLiteral("A;") : QStringLiteral("B;");
    TKeyPressEditControl* editor = page.CodeText();
    EXPECT_EQ(editor->Text(), code);
    EXPECT_EQ(editor->toPlainText(), code) << "the host's editor widget shows its view";
    EXPECT_EQ(editor->View()->GetCursorPos(), (TOTAEditPos{1, 1}));
    // Loading the code is not an edit the user can undo; otherwise an undo could empty the editor
    // or bring back another template's code.
    EXPECT_FALSE(editor->Buffer()->CanUndo());

    // Typed into the host's edit view at the caret (line 1, column 1); the
    // page hears each key first.
    QStringList heard;
    editor->OnKeyDown = [&](QKeyEvent* e) { heard << e->text(); };
    for (const QChar ch : QStringLiteral("x := 0; ")) {
        // Key code 0 with just the text, so the editor has to take the character from the event's
        // text.
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(editor, &event);
    }
    EXPECT_EQ(heard.join(QString()), QStringLiteral("x := 0; "));
    EXPECT_EQ(editor->Text(), QStringLiteral("x := 0; ") + code);
    // The widget has to follow the buffer after typing, not just after loading.
    EXPECT_EQ(editor->toPlainText(), editor->Text());
    // Leaving the editor is what stores the text: it goes into the service's template and then
    // into the file.
    page.CodeTextExit();
    EXPECT_EQ(service->GetCodeObjects(find(shortcut))->GetCode(), QStringLiteral("x := 0; ") + code);
    EXPECT_TRUE(readText(file).contains(QStringLiteral("x := 0; ") + code)) << "the template is saved to its file";
    // The file must still be sound XML after the page has rewritten it.
    EXPECT_EQ(xmllintErrors(file), QString());

    // With no node focused the editor is emptied, both its buffer and its widget, so no code stays
    // on show without its template.
    page.FocusChanged(nullptr);
    EXPECT_TRUE(editor->Text().isEmpty());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
}

} // namespace
