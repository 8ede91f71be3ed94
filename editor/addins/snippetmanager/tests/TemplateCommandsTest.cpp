// The template commands: menu placement by item names, the Surround
// submenu rebuilt on every opening, the window's registration and its
// filter following the editor; and the new-template wizard.
#include "SnippetTestSupport.h"

#include "snippetmanager/CodeTemplateCmds.h"
#include "snippetmanager/CodeTemplates.h"
#include "snippetmanager/IDETemplate.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"

using namespace snippettest;
using namespace CodeTemplateCmds;

namespace {

// Each test starts from a reset main menu and creates the commands itself, usually through
// start(). The startup object is held here and not by the commands' own unit, so a test can drop
// it halfway and check which menu items, notifier and action list go with it.
class TemplateCommandsTest : public FolderServiceTest {
protected:
    void SetUp() override
    {
        FolderServiceTest::SetUp();
        kx::resetMainMenu(true);
    }
    void TearDown() override
    {
        // The startup goes first, while the menu and the editors it has hooked into still exist.
        // Its destruction takes its items out of the menu, so the reset further down must not come
        // before it.
        startup.reset();
        kx::mainFormDestroyed();
        // Closing the editors cancels a sync edit still running.
        kx::closeAllModules();
        kx::clearOpenDocModules();
        kx::closeAllEditors();
        kx::resetMainMenu(true);
        FolderServiceTest::TearDown();
    }
    // The startup has to exist before the event is fired, since it builds its menu items in answer
    // to it. SurroundGoesByTheFirstRuleThatApplies calls PostCreateInit() directly instead.
    void start()
    {
        startup = std::make_unique<TProductStartup>();
        kx::fireMainFormCreated();
    }
    // The search runs anew at each call, so the result reflects the menu as it is now. A name that
    // is not in the menu gives null, which the tests use to check that an item is gone.
    TMenuItem* item(const QString& name) const { return kx::HostMainMenu()->FindItem(name); }
    // Adds a named item to the host's View menu (a menu the host of
    // another edition has).
    void hostItem(const QString& name)
    {
        auto* m = new TMenuItem(Application());
        m->SetName(name);
        m->SetCaption(name);
        // ViewsMenu is not checked for null, so the main menu must have been reset, and thus hold
        // it, before this is called. The item is appended after those already there, so the order
        // of the calls is the order in the menu.
        item(QStringLiteral("ViewsMenu"))->Add(m);
        // A QPointer turns null once its item is destroyed, so a later delete through this list
        // does nothing for an item that has already gone with its menu.
        extra.append(m);
    }
    // The type argument decides whether the template counts as a surround template: the tests pass
    // 0 to get one the submenu must leave out. The description is derived from the shortcut, so
    // "trysur" gets "trysur around", which is later expected as the hint of its menu entry.
    IPtr<IOTACodeTemplate> addSurround(const QString& shortcut, const QString& code, TOTATemplateType type = ttSurround)
    {
        auto t = newTemplate(shortcut);
        t->SetLanguage(QStringLiteral("Ornith"));
        t->SetCode(code);
        t->SetDescription(shortcut + QStringLiteral(" around"));
        t->SetTemplateType(type);
        // The codes passed in mark their points as |selected|, so the delimiter has to be the bar
        // or the marked block would find no place in the template.
        t->SetDelimiter(QStringLiteral("|"));
        manager->AddTemplate(t);
        return t;
    }
    // The cast keeps surround entries and passes over other items below the root. The captions
    // come in menu order, so a caller that does not want to depend on that order has to sort them.
    QStringList surroundEntries(TMenuItem* root) const
    {
        QStringList out;
        for (int i = 0; i < root->Count(); ++i)
            if (auto* s = dynamic_cast<TSurroundMenuItem*>(root->Items(i))) out << s->Caption();
        return out;
    }
    std::unique_ptr<TProductStartup> startup;
    QList<QPointer<TMenuItem>> extra;
};

// Covers the fallback: the reset menu has neither a tool windows item nor one of the items the
// Surround rules look for, so the commands have to create both holders, and take them away again
// when the startup goes.
TEST_F(TemplateCommandsTest, WithoutToolWindowsTheCommandsBringTheirOwnItems)
{
    start();
    ASSERT_TRUE(ProductStartup() == nullptr) << "the unit's own startup is not made by a test";
    TMenuItem* tools = item(QStringLiteral("ViewToolWindowsItem"));
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->Caption(), QStringLiteral("&Tool Windows"));
    // An index one below that of ViewDesktopsMenu means the new item stands directly in front of
    // it, with nothing in between.
    EXPECT_EQ(tools->MenuIndex() + 1, item(QStringLiteral("ViewDesktopsMenu"))->MenuIndex())
        << "before ViewDesktopsMenu";
    TMenuItem* templates = item(QStringLiteral("ViewTemplateManagerItem"));
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->Parent(), tools);
    EXPECT_EQ(templates->Caption(), QStringLiteral("T&emplates"));
    EXPECT_EQ(templates->Action()->HelpContext(), 13805);

    // No editor menu item of the Surround rules: an "Editor" item after
    // HistoryMenuItem holds it.
    TMenuItem* editor = item(QStringLiteral("ViewEditorItem"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->MenuIndex(), item(QStringLiteral("HistoryMenuItem"))->MenuIndex() + 1);
    EXPECT_EQ(item(QStringLiteral("miSurroundRoot"))->Parent(), editor);

    // The window registered as the service's notifier, the action list with the editor.
    ASSERT_TRUE(startup->TemplateView());
    EXPECT_GE(NotifierIndex(), 0);
    bool listed = false;
    // The entry is found by the identity of its list, and the category and states are then checked
    // on that same entry, so another list under "Format" cannot make the test pass.
    for (const auto& l : kx::editorActionLists())
        if (l.list == startup->CodeTemplateCmds()->SurroundActnList)
            listed = l.category == QLatin1String("Format") && l.states == QList<int>{0, 1, 2};
    EXPECT_TRUE(listed);

    // Dropping the startup must undo everything checked above: the created holders, the submenu,
    // the notifier, whose index falls back to -1, and the action list under "Format".
    startup.reset();
    EXPECT_FALSE(item(QStringLiteral("ViewToolWindowsItem")));
    EXPECT_FALSE(item(QStringLiteral("miSurroundRoot")));
    EXPECT_EQ(NotifierIndex(), -1);
    for (const auto& l : kx::editorActionLists()) EXPECT_NE(l.category, QStringLiteral("Format"));
}

// Surround is placed beside the first host item its rules find, in the order miEditorFindRoot,
// mnuFormatSource, miToogleComment, ViewCompleteClassItem. It goes after the first and the last of
// these and before the two in the middle.
TEST_F(TemplateCommandsTest, SurroundGoesByTheFirstRuleThatApplies)
{
    struct Case {
        QStringList hostItems;
        QString target;
        int offset; // the Surround item's index minus the target's
    };
    // Each case but the last also has the item of the next rule in the menu, so a wrong priority
    // would show. With mnuFormatSource and miToogleComment both present, Surround must stand
    // directly before the former: its index minus the target's is -1.
    const QList<Case> cases = {
        {{QStringLiteral("miEditorFindRoot"), QStringLiteral("mnuFormatSource")},
         QStringLiteral("miEditorFindRoot"),
         1},
        {{QStringLiteral("mnuFormatSource"), QStringLiteral("miToogleComment")}, QStringLiteral("mnuFormatSource"), -1},
        {{QStringLiteral("miToogleComment"), QStringLiteral("ViewCompleteClassItem")},
         QStringLiteral("miToogleComment"),
         -1},
        {{QStringLiteral("ViewCompleteClassItem")}, QStringLiteral("ViewCompleteClassItem"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // A fresh menu for each case keeps the items of the previous one from matching an earlier
        // rule.
        kx::resetMainMenu(true);
        for (const QString& name : c.hostItems) hostItem(name);
        // Present in each case, and added after the rule items, so that the Templates item can be
        // checked too: it goes directly behind this one.
        hostItem(QStringLiteral("ViewDataExplorerMenuItem"));
        startup = std::make_unique<TProductStartup>();
        startup->PostCreateInit();
        TMenuItem* surround = item(QStringLiteral("miSurroundRoot"));
        ASSERT_TRUE(surround);
        EXPECT_EQ(surround->MenuIndex() - item(c.target)->MenuIndex(), c.offset);
        // With a host item to stand beside, the fallback "Editor" item must not be created.
        EXPECT_FALSE(item(QStringLiteral("ViewEditorItem")));
        EXPECT_EQ(item(QStringLiteral("ViewTemplateManagerItem"))->MenuIndex(),
                  item(QStringLiteral("ViewDataExplorerMenuItem"))->MenuIndex() + 1);
        startup.reset();
        // The deletes clear the pointers but leave their entries in the list, so it is emptied as
        // well before the next case adds its own.
        for (const auto& m : extra) delete m.data();
        extra.clear();
    }
}

// Follows one surround template from the enabling of the commands through the submenu to the
// wrapped text and its undo. The editor holds a .pas file, so the templates, filed under Ornith,
// belong to its language.
TEST_F(TemplateCommandsTest, SurroundListsTheLanguagesSurroundTemplatesAndWrapsTheBlock)
{
    start();
    TCodeTemplateCmds* cmds = startup->CodeTemplateCmds();
    const auto buffer = kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin\n  x := 1;\nend."));
    // Enabled() shows the state found by the last Update(), so each change of templates or
    // selection needs another Update() before it is checked.
    cmds->EditorSurroundCommand->Update();
    EXPECT_FALSE(cmds->EditorSurroundCommand->Enabled()) << "no surround template of the language";
    cmds->SurroundCmd->Update();
    EXPECT_FALSE(cmds->SurroundCmd->Enabled());

    addSurround(QStringLiteral("trysur"), QStringLiteral("try\n  |selected|\nfinally\nend;"));
    // Type 0 has no surround bit, so this one must not turn up in the submenu, although its
    // language fits.
    addSurround(QStringLiteral("plain"), QStringLiteral("x"), 0);
    // The type is a set of bits: a template that is also in place still counts as a surround
    // template.
    addSurround(QStringLiteral("beginsur"), QStringLiteral("begin\n  |selected|\nend;"), ttSurround | ttInPlace);
    cmds->EditorSurroundCommand->Update();
    EXPECT_TRUE(cmds->EditorSurroundCommand->Enabled());
    EXPECT_EQ(cmds->EditorSurroundCommand->Caption(), QStringLiteral("Surround"));
    EXPECT_EQ(cmds->EditorSurroundCommand->Hint(), QStringLiteral("Surround code with template"));

    // Each opening builds the entries anew.
    TMenuItem* root = item(QStringLiteral("miSurroundRoot"));
    ASSERT_TRUE(root && root->OnPopup);
    root->OnPopup(root);
    // The second opening must replace the entries of the first. If it added to them, the list
    // below would have four captions instead of two.
    root->OnPopup(root);
    QStringList entries = surroundEntries(root);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("beginsur"), QStringLiteral("trysur")}));
    // The surround entries are expected at the end of the submenu, so the last item has to be one
    // of them, whatever else stands above.
    auto* entry = dynamic_cast<TSurroundMenuItem*>(root->Items(root->Count() - 1));
    ASSERT_TRUE(entry && entry->Action());
    EXPECT_EQ(entry->Action()->HelpContext(), 16730);
    TSurroundMenuItem* trysur = nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (auto* s = dynamic_cast<TSurroundMenuItem*>(root->Items(i)); s && s->Caption() == QLatin1String("trysur"))
            trysur = s;
    ASSERT_TRUE(trysur);
    EXPECT_EQ(trysur->Action()->Hint(), QStringLiteral("trysur around"));

    trysur->Action()->Update();
    EXPECT_FALSE(trysur->Action()->Enabled()) << "no block marked";

    // The second line, "  x := 1;", is nine characters long, so a block from column 1 to column 10
    // covers it up to its end but leaves out the line break.
    const IPtr<TEditView> v(buffer->View(0));
    v->SetCursorPos({1, 2});
    const auto block = v->GetBlock();
    block->BeginBlock();
    block->Extend(2, 10);
    block->EndBlock();
    trysur->Action()->Update();
    ASSERT_TRUE(trysur->Action()->Enabled());
    trysur->Click();
    // The marked lines go inside the template (indented as insertion does).
    const QStringList lines = buffer->Text().split(QLatin1Char('\n'));
    // The template's four lines replace one of the three in the buffer: begin, try, x := 1;,
    // finally, end; and end. make six.
    ASSERT_EQ(lines.size(), 6) << qPrintable(buffer->Text());
    EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("try"));
    EXPECT_EQ(lines.at(2).trimmed(), QStringLiteral("x := 1;"));
    // Only the relative indent is checked: the wrapped statement must stand further right than the
    // "try" around it.
    EXPECT_GT(lines.at(2).indexOf(QLatin1Char('x')), lines.at(1).indexOf(QLatin1Char('t')));
    EXPECT_EQ(lines.at(3).trimmed(), QStringLiteral("finally"));
    // Ends a sync edit on the view before the undo, so that the single Undo() is measured against
    // the insertion alone.
    SyncEditManager().End(v.get(), 1);
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  x := 1;\nend.")) << "one undo takes the wrap back";
}

// The submenu's actions live in a container of their own, apart from the menu items that use them.
// If a parent item is freed, its entries go with it, and an action left behind would still be
// reached by the idle update.
TEST_F(TemplateCommandsTest, AFreedParentItemTakesItsSurroundEntriesAndTheirActions)
{
    start();
    TCodeTemplateCmds* cmds = startup->CodeTemplateCmds();
    kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin\n  x := 1;\nend."));
    addSurround(QStringLiteral("trysur"), QStringLiteral("try\n  |selected|\nfinally\nend;"));
    addSurround(QStringLiteral("beginsur"), QStringLiteral("begin\n  |selected|\nend;"));

    // A parent that is not the host's own menu item: it goes with its owner.
    auto* parent = new TMenuItem(nullptr);
    cmds->PopulateSubActions(parent);
    ASSERT_EQ(surroundEntries(parent).size(), 2);
    // The actions have to be collected before the parent is deleted, as they can only be reached
    // through its entries. The QPointers then tell whether each action was destroyed too.
    QList<QPointer<TAction>> actions;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Action()) actions << parent->Items(i)->Action();
    ASSERT_EQ(actions.size(), 2);
    delete parent;
    for (const auto& a : actions) EXPECT_FALSE(a) << "an entry's action goes with the entry";
    EXPECT_EQ(cmds->Container()->ComponentCount(), 0);
    // The idle update runs every live action: none of them is a freed entry's.
    kx::UpdateActions();
    // The next opening, into the host's item, starts from an empty container.
    TMenuItem* root = item(QStringLiteral("miSurroundRoot"));
    ASSERT_TRUE(root);
    root->OnPopup(root);
    EXPECT_EQ(surroundEntries(root).size(), 2);
    kx::UpdateActions();
}

// The filter must follow the editor by three ways: a focus event, the activation of a module and a
// kill-focus event. Each step uses a file of another language, so a missed update would leave the
// previous options in place.
TEST_F(TemplateCommandsTest, TheWindowIsShownByItsCommandAndFiltersWithTheEditor)
{
    // Both files must be on disk before start(), because the templates are loaded during it and
    // the window fills from the notifications of that load.
    writeFile(user(QStringLiteral("p.xml")), kpxText(QStringLiteral("pp")));
    writeFile(user(QStringLiteral("c.xml")), kpxText(QStringLiteral("cc"), QStringLiteral("C")));
    start();
    auto* view = startup->TemplateView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->CodeList()->TotalCount(), 4) << "the first load reports every template to the window";
    EXPECT_FALSE(view->Visible());
    startup->CodeTemplateCmds()->ViewTemplateManagerCommand->Execute();
    EXPECT_TRUE(view->Visible());

    kx::openEditor(path(QStringLiteral("m.c")), QStringLiteral("int x;"));
    EvEditorControlSetFocus().Send();
    EXPECT_EQ(view->FCurEdOpts, QStringLiteral("Kestrix.EditOptions.C"));
    // No focus event is sent here, so the activation alone has to switch the filter from C to XML.
    kx::showModule(user(QStringLiteral("p.xml")));
    EXPECT_EQ(view->FCurEdOpts, QStringLiteral("Kestrix.EditOptions.XML")) << "a module activated runs the filter";
    kx::openEditor(path(QStringLiteral("u.pas")), QStringLiteral("begin end."));
    EvEditorControlKillFocus().Send();
    EXPECT_EQ(view->FCurEdOpts, kPascal);
}

// ---- the new-template wizard ----

class TemplateWizardTest : public TemplateCommandsTest {
protected:
    // The file is copied before a test first calls ValidateTemplates(). That call does the
    // loading, and a later one would not notice a file put there afterwards.
    void SetUp() override
    {
        TemplateCommandsTest::SetUp();
        // The variable has to name the folder that holds code_templates, so the test run must set
        // it for the shipped file to be found.
        const QString shipped =
            qEnvironmentVariable("KX_SNIPPET_IDE_TEMPLATES") + QStringLiteral("/code_templates/template_template.xml");
        writeFile(ide(QStringLiteral("template_template.xml")), readText(shipped));
    }
};

TEST_F(TemplateWizardTest, NewTemplatesGetFreeNamesAndExpandTheShippedTemplate)
{
    service->ValidateTemplates();
    ASSERT_GE(service->FindByID(IDETemplate::sTemplateTemplate, QStringLiteral("IDE")), 0) << "the IDE folder ships it";
    const auto internal = Supports<IInternalCodeTemplateManager>(service);

    // The text passed in stands for the editor's selection and must end up in the CDATA section of
    // the new file's code.
    IDETemplate::CreateTemplateFile(QStringLiteral("x := 1;"));
    const auto first = kx::currentModule();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FileName(), user(QStringLiteral("template1.xml")));
    EXPECT_EQ(first->FileFilter(), IDETemplate::sUTF8FileFilter);
    const QString text = first->Buffer()->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("<template name=\"newtemplate\" invoke=\"manual\">"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<![CDATA[x := 1;]]>"))) << qPrintable(text);
    // The flag must read true again once the insertion is over.
    // TheSelectedIndentComesBackAlsoWhenTheInsertionRaises checks the same for the way out through
    // an exception.
    EXPECT_TRUE(internal->GetUseSelectedIndent());

    // template1.xml has not been saved by the test yet, and its name must count as taken all the
    // same, so the search moves on to 2.
    IDETemplate::CreateTemplateFile(QString());
    ASSERT_TRUE(kx::currentModule());
    EXPECT_EQ(kx::currentModule()->FileName(), user(QStringLiteral("template2.xml"))) << "the second number is free";

    // Saved, the new file is a template the service picks up.
    first->Save();
    EXPECT_EQ(xmllintErrors(first->FileName()), QString());
    // The saved file is not picked up within Save(), so the test waits for the template to appear
    // instead of looking once.
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("newtemplate")) >= 0; }));
}

// The template file is removed before the first load, so the service never knows it. The wizard
// must still open a new module, and the text passed in is dropped with the missing template.
TEST_F(TemplateWizardTest, WithoutTheTemplateTheNewFileStaysEmpty)
{
    QFile::remove(ide(QStringLiteral("template_template.xml")));
    service->ValidateTemplates();
    IDETemplate::CreateTemplateFile(QStringLiteral("x"));
    ASSERT_TRUE(kx::currentModule());
    EXPECT_TRUE(kx::currentModule()->Buffer()->Text().isEmpty());
}

// A script engine whose scripts raise.
class TRaisingEngine : public TInterfacedObject, public IOTACodeTemplateScriptEngine {
public:
    KX_INTERFACES(IOTACodeTemplateScriptEngine)
    QString GetIDString() override { return QStringLiteral("Test.Raising"); }
    QString GetLanguage() override { return QStringLiteral("Raising"); }
    void Execute(const IPtr<IOTACodeTemplate>&, const IPtr<IOTACodeTemplatePoint>&, const IPtr<IInterface>&,
                 const IPtr<IOTACodeTemplateScript>&, bool&) override
    {
        throw Exception(QStringLiteral("script failed"));
    }
};

// A script that raises is added to the wizard's own template, so the exception comes out of the
// middle of the insertion. It must reach the caller, and the flag must be restored on the way.
TEST_F(TemplateWizardTest, TheSelectedIndentComesBackAlsoWhenTheInsertionRaises)
{
    service->ValidateTemplates();
    const auto t = service->GetCodeObjects(service->FindByID(IDETemplate::sTemplateTemplate, QStringLiteral("IDE")));
    auto script = Supports<IOTACodeTemplateScript>(service->CreateClass(IOTACodeTemplateScript::IID));
    // The script finds its engine by this word, which has to equal what
    // TRaisingEngine::GetLanguage() answers.
    script->SetScriptLanguage(QStringLiteral("Raising"));
    script->SetExecution(seValidation);
    t->AddScript(script);
    service->RegisterScriptEngine(IPtr<IOTACodeTemplateScriptEngine>(new TRaisingEngine));
    const auto internal = Supports<IInternalCodeTemplateManager>(service);
    EXPECT_THROW(IDETemplate::CreateTemplateFile(QStringLiteral("x")), Exception);
    EXPECT_TRUE(internal->GetUseSelectedIndent());
}

// Registration takes two steps: initialization() alone leaves the index at -1, and the wizard is
// added when the main form is created. finalization() takes it out again.
TEST_F(TemplateWizardTest, TheWizardIsRegisteredWithTheMainFormAndGoesWithThePackage)
{
    IDETemplate::initialization();
    EXPECT_EQ(IDETemplate::TTemplateWizard::WizardIndex(), -1);
    kx::fireMainFormCreated();
    ASSERT_GE(IDETemplate::TTemplateWizard::WizardIndex(), 0);
    IPtr<IOTARepositoryWizard80> wizard;
    // The wizard is picked by its ID from the host's list, not taken from the unit, so this also
    // proves that the host knows it.
    for (const auto& w : kx::registeredWizards())
        if (w->GetIDString() == IDETemplate::sTemplateWizardID) wizard = Supports<IOTARepositoryWizard80>(w);
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(Supports<IOTAFormWizard>(wizard));
    EXPECT_EQ(wizard->GetName(), QStringLiteral("Code Template"));
    EXPECT_EQ(wizard->GetAuthor(), QStringLiteral("Vantrel"));
    EXPECT_EQ(wizard->GetDesigner(), QStringLiteral("Any"));
    EXPECT_EQ(wizard->GetState(), wsEnabled);
    EXPECT_EQ(wizard->GetGlyph(), QStringLiteral("TIDETEMPLATE"));

    service->ValidateTemplates();
    wizard->Execute();
    ASSERT_TRUE(kx::currentModule());
    EXPECT_TRUE(kx::currentModule()->Buffer()->Text().contains(QStringLiteral("<![CDATA[]]>")))
        << "the gallery passes no selection";

    // Called by the test itself as the counterpart of initialization() above, so that the wizard
    // does not stay registered for the tests that follow.
    IDETemplate::finalization();
    EXPECT_EQ(IDETemplate::TTemplateWizard::WizardIndex(), -1);
    for (const auto& w : kx::registeredWizards()) EXPECT_NE(w->GetIDString(), IDETemplate::sTemplateWizardID);
}

} // namespace
