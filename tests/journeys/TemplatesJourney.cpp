// Journey: code templates in the running host.  Template files in the
// user's and the IDE's template folders, of both formats, answer through
// the host's services once the host has started; a file saved into the
// user's folder while the host runs becomes a template without a command.
// In a Pascal editor a typed shortcut expands on the template key and
// through the template command, its points filled in by a sync edit, and
// the completion list offers the templates.  The editor menu's Surround
// submenu wraps the marked lines in a surround template, and the Templates
// window lists the templates of the editor's language and opens their files.
#include "JourneyHost.h"

#include "snippetmanager/CodeTemplateAPI.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Hintwise.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/QtMenus.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QTreeView>

namespace journeys {
namespace {

// Creates the missing folders and writes the text as UTF-8. The ASSERT leaves only this helper, so
// after a failed write the calling test is marked failed but still runs on.
void save(const QString& fileName, const QString& text)
{
    // mkpath makes the whole chain at once, as for docs/code_templates/mine, where none of the
    // three folders exists yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    ASSERT_TRUE(kx::writeFileAtomically(fileName, text.toUtf8()));
}

// Builds a one-template file in the Ornith format whose name is the shortcut. The code keeps its
// $x$ marker, so a test can tell the stored text from an expanded one.
QString ourTemplate(const QString& shortcut)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" "
                          "xmlns=\"http://schemas.vantrel.example/Ornith/2006/codetemplates\">\n"
                          "  <template name=\"%1\" invoke=\"manual\"><description>journey</description>\n"
                          "    <code language=\"Ornith\" context=\"methodbody\"><![CDATA[begin $x$ end;]]></code>\n"
                          "  </template>\n</codetemplate>\n")
        .arg(shortcut);
}

// Covers lookup alone, with no editor open: files present before the start are found first, then
// one that appears while the host runs.
TEST(Journey, CodeTemplatesFromBothFoldersAnswerThroughTheHost)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Both variables are set before the JourneyHost is built, so the folders and their files are
    // in place when it starts. They belong to the process, so each test here sets its own pair
    // again.
    qputenv("KPX_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", work.filePath(QStringLiteral("ide")).toUtf8());
    save(work.filePath(QStringLiteral("docs/code_templates/mine/forb.xml")), ourTemplate(QStringLiteral("forb")));
    // The second format, in the IDE's folder. Its language is written CSharp in the file but asked
    // for below as Kestrix.EditOptions.C#.
    save(work.filePath(QStringLiteral("ide/code_templates/prop.xml")),
         QStringLiteral(
             "<?xml version=\"1.0\"?>\n<CodeTemplates "
             "xmlns=\"http://schemas.codetemplates.example/VisualStudio/2005/CodeTemplate\">\n"
             "  <CodeTemplate Format=\"1.0.0\"><Header><Title>Property</Title><Shortcut>prop</Shortcut></Header>\n"
             "    <Template><Code Language=\"CSharp\"><![CDATA[public int $name$ { get; set; }]]></Code></Template>\n"
             "  </CodeTemplate>\n</CodeTemplates>\n"));

    // Declared after the temporary folder and so destroyed before it: the folders outlast the host
    // that uses them.
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const auto templates = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(templates) << "the code-template service is loaded";
    templates->ValidateTemplates();
    // Asked for in capitals although the file says forb, so the lookup must ignore case. A
    // negative index means that no template was found.
    const int forb = templates->FindByID(QStringLiteral("FORB"), QStringLiteral("Kestrix.EditOptions.Pascal"));
    ASSERT_GE(forb, 0);
    // The code comes back raw, with $x$ unfilled; points are filled only on insertion.
    EXPECT_EQ(templates->GetCodeObjects(forb)->GetCode(), QStringLiteral("begin $x$ end;"));
    EXPECT_GE(templates->FindByID(QStringLiteral("prop"), QStringLiteral("Kestrix.EditOptions.C#")), 0);
    TTemplateIndexArray found;
    // Matching goes by the beginning of the shortcut within one language. Here "f" must give
    // exactly one index, the same one FindByID returned for forb.
    templates->MatchTemplates(QStringLiteral("f"), QStringLiteral("Kestrix.EditOptions.Pascal"), found);
    EXPECT_EQ(found, TTemplateIndexArray{forb});

    save(work.filePath(QStringLiteral("docs/code_templates/mine/trye.xml")), ourTemplate(QStringLiteral("trye")));
    // An upper limit of 20 seconds, not a fixed wait: the loop ends as soon as the lookup answers
    // with an index.
    QDeadlineTimer deadline(20000);
    while (templates->FindByID(QStringLiteral("trye"), QStringLiteral("Kestrix.EditOptions.Pascal")) < 0
           && !deadline.hasExpired()) {
        // Without running the event loop here, events queued for this thread would not be
        // delivered while the test waits. The short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Asked once more because the loop also ends at the deadline, when the template may still be
    // absent.
    EXPECT_GE(templates->FindByID(QStringLiteral("trye"), QStringLiteral("Kestrix.EditOptions.Pascal")), 0)
        << "the watched folder took the new file";
}

// Builds a template with one editable point i, whose first text is I, and | as the delimiter. The
// three values go in with a single arg call, so a percent sign inside the code would not be taken
// for another place marker.
QString pointTemplate(const QString& shortcut, const QString& invoke, const QString& code)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" "
                          "xmlns=\"http://schemas.vantrel.example/Ornith/2006/codetemplates\">\n"
                          "  <template name=\"%1\" invoke=\"%2\"><description>%1 journey</description>\n"
                          "    <point name=\"i\" editable=\"true\"><text>I</text></point>\n"
                          "    <code language=\"Ornith\" delimiter=\"|\" context=\"any\"><![CDATA[%3]]></code>\n"
                          "  </template>\n</codetemplate>\n")
        .arg(shortcut, invoke, code);
}

// The two templates differ in their invoke attribute: the manual forb goes in by the command, the
// auto whb by the blank key.
TEST(Journey, TypedShortcutsExpandInAPascalEditor)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", work.filePath(QStringLiteral("ide")).toUtf8());
    // The code names the point i twice, to show that both places follow one edit, and |end| marks
    // where the caret goes when the sync edit finishes.
    save(work.filePath(QStringLiteral("docs/code_templates/forb.xml")),
         pointTemplate(QStringLiteral("forb"), QStringLiteral("manual"),
                       QStringLiteral("for |i| := 0 to 9 do\n  |i|;|end|")));
    save(work.filePath(QStringLiteral("docs/code_templates/whb.xml")),
         pointTemplate(QStringLiteral("whb"), QStringLiteral("auto"), QStringLiteral("while |i| do ;")));

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const auto templates = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(templates);

    // The template command on the typed name: one exact match goes in at
    // once, the shortcut taken away; typing fills both places of the point.
    const IPtr<TEditBuffer> buffer =
        kx::openEditor(work.filePath(QStringLiteral("Unit1.pas")), QStringLiteral("begin\n  forb\nend.\n"));
    const IPtr<TEditView> view(buffer->View(0));
    // Positions count from 1, column first: the line "  forb" has six characters, so column 7 is
    // just behind the shortcut.
    view->SetCursorPos({7, 2});
    // InvokeCodeTemplate returns the hook itself, so it is checked for being set before the next
    // lines call it.
    ASSERT_TRUE(kx::InvokeCodeTemplate()) << "the template command is hooked";
    TEditControl control(nullptr, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())));
    kx::InvokeCodeTemplate()(&control);
    // The shortcut stood two columns in, so the template's second line gains two blanks on top of
    // its own two. The |end| marker leaves no text behind.
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  for I := 0 to 9 do\n    I;\nend.\n"));
    ASSERT_TRUE(view->GetBlock()->GetSyncEditing());
    view->SetCursorPos({8, 2});
    view->TypeText(QStringLiteral("dx"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  for Idx := 0 to 9 do\n    Idx;\nend.\n"));
    SyncEditManager().End(view.get(), 1);
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{9, 3})) << "the caret on the end point";

    EXPECT_GE(templates->FindByID(QStringLiteral("whb"), QStringLiteral("Kestrix.EditOptions.Pascal")), 0);
    // The blank key expands an automatic template after its shortcut (the
    // Pascal scanner says the caret stands in code), not inside a comment.
    buffer->SetText(QStringLiteral("begin\n  // whb\n  whb\nend.\n"));
    view->SetCursorPos({8, 2});
    EXPECT_FALSE(
        templates->AutoComplete(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())), QLatin1Char(' ')));
    view->SetCursorPos({6, 3});
    // The return value tells whether the key expanded something. The blank is not added to the
    // text, as the expected buffer shows.
    EXPECT_TRUE(
        templates->AutoComplete(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())), QLatin1Char(' ')));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  // whb\n  while I do ;\nend.\n"));
    // The sync edit is ended first, so the undo below works on a finished insertion.
    SyncEditManager().End(view.get(), 1);
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  // whb\n  whb\nend.\n")) << "one undo takes the expansion back";

    // The completion list of the Pascal file holds both templates.
    IPtr<IOTAHintwiseManager> manager;
    // Null entries in the manager list are skipped, and the manager is recognised by its ID
    // string.
    for (const auto& m : kx::hintwiseServices()->Managers())
        if (m && m->GetIDString() == QLatin1String("Kestrix.Hintwise.CodeTemplates")) manager = m;
    ASSERT_TRUE(manager) << "the code templates are a completion manager";
    QString typed = QStringLiteral("wh");
    EXPECT_TRUE(manager->InvokeCodeCompletion(0, typed));
    IPtr<IOTAHintwiseSymbolList> list;
    manager->GetSymbolList(list);
    ASSERT_TRUE(list);
    // forb is loaded too, but the typed "wh" narrows the list to whb.
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetSymbolText(0), QStringLiteral("whb"));
    kx::closeEditor(buffer);
}

TEST(Journey, SurroundWrapsTheMarkedLinesAndTheTemplatesWindowOpensTemplates)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", work.filePath(QStringLiteral("ide")).toUtf8());
    // |selected| stands for the marked lines, and surround="true" is what sets this template apart
    // from forb, which is saved next to it.
    save(work.filePath(QStringLiteral("docs/code_templates/trysur.xml")),
         QStringLiteral(
             "<?xml version=\"1.0\"?>\n<codetemplate version=\"1.0.0\" "
             "xmlns=\"http://schemas.vantrel.example/Ornith/2006/codetemplates\">\n"
             "  <template name=\"trysur\" surround=\"true\" invoke=\"manual\"><description>try around</description>\n"
             "    <code language=\"Ornith\" delimiter=\"|\"><![CDATA[try\n  |selected|\nfinally\nend;]]></code>\n"
             "  </template>\n</codetemplate>\n"));
    save(work.filePath(QStringLiteral("docs/code_templates/forb.xml")), ourTemplate(QStringLiteral("forb")));

    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const IPtr<TEditBuffer> buffer =
        kx::openEditor(work.filePath(QStringLiteral("Unit1.pas")), QStringLiteral("begin\n  x := 1;\nend.\n"));
    const IPtr<TEditView> view(buffer->View(0));

    // The main menu as a person sees it: Surround is in the editor's menu.
    host.idle();
    QMenuBar bar;
    new kx::QtMenuBinder(kx::HostMainMenu(), &bar);
    QMenu* surround = nullptr;
    for (QMenu* m : bar.findChildren<QMenu*>())
        if (m->title() == QLatin1String("Surround")) surround = m;
    ASSERT_TRUE(surround) << "the Surround submenu is in the main menu";

    // The lines marked, the submenu opened: its entry wraps them.
    view->SetCursorPos({1, 2});
    view->GetBlock()->BeginBlock();
    // Extend takes the line first and then the column, the reverse of SetCursorPos. Column 10 is
    // just behind the nine characters of "  x := 1;".
    view->GetBlock()->Extend(2, 10);
    view->GetBlock()->EndBlock();
    // The signal stands in for opening the submenu. It is sent twice because entries are filled in
    // on opening: a second filling must replace the first, not add to it.
    emit surround->aboutToShow();
    emit surround->aboutToShow();
    QList<QAction*> entries;
    for (QAction* a : surround->actions())
        if (a->text() == QLatin1String("trysur") && a->isVisible()) entries << a;
    ASSERT_EQ(entries.size(), 1) << "each opening lists the template once";
    ASSERT_TRUE(entries.first()->isEnabled());
    entries.first()->trigger();
    const QStringList lines = buffer->Text().split(QLatin1Char('\n'));
    // Guards the at() calls below, which need the index to exist. The lines are compared trimmed,
    // so the indentation is not part of this check.
    ASSERT_GE(lines.size(), 5) << qPrintable(buffer->Text());
    EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("try"));
    EXPECT_EQ(lines.at(2).trimmed(), QStringLiteral("x := 1;"));
    EXPECT_EQ(lines.at(3).trimmed(), QStringLiteral("finally"));
    SyncEditManager().End(view.get(), 1);

    // View > Tool Windows > Templates shows the window with the editor's language.
    ASSERT_TRUE(host.click(QStringLiteral("ViewTemplateManagerItem")));
    TDockableToolbarForm* window = nullptr;
    for (TDockableToolbarForm* f : kx::dockableToolbarForms())
        if (f->DeskSection() == QLatin1String("TemplateView")) window = f;
    ASSERT_TRUE(window && window->Visible());
    auto* tree = window->Widget()->findChild<QTreeView*>(QStringLiteral("CodeList"));
    ASSERT_TRUE(tree);
    QAbstractItemModel* model = tree->model();
    ASSERT_EQ(model->rowCount(), 1) << "the filter shows the Pascal editor's language";
    const QModelIndex ornith = model->index(0, 0);
    EXPECT_EQ(ornith.data().toString(), QStringLiteral("Ornith"));
    // Languages are the top rows and their templates the child rows. trysur was saved first, yet
    // forb is expected first, and the selection below relies on trysur being row 1.
    QStringList listed;
    for (int r = 0; r < model->rowCount(ornith); ++r) listed << model->index(r, 0, ornith).data().toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("forb"), QStringLiteral("trysur")}));

    // Standing on a template, Edit opens its file.
    tree->setCurrentIndex(model->index(1, 0, ornith));
    QAction* edit = nullptr;
    for (QAction* a : window->Widget()->findChild<QToolBar*>()->actions())
        if (a->objectName() == QLatin1String("EditTemplateCmd")) edit = a;
    ASSERT_TRUE(edit && edit->isEnabled());
    edit->trigger();
    ASSERT_TRUE(kx::currentModule());
    EXPECT_EQ(kx::currentModule()->FileName(), work.filePath(QStringLiteral("docs/code_templates/trysur.xml")));
    // The template file was opened as a module, while Unit1.pas came from openEditor, so each is
    // closed in its own way.
    kx::closeAllModules();
    kx::closeEditor(buffer);
}

// A reference-counted object the services hold while they live.
class TLifeWatch : public TInterfacedObject, public IOTATemplateChangeNotifier {
public:
    // The notification does nothing, since only the object's reference count is read.
    KX_INTERFACES(IOTATemplateChangeNotifier)
    void ChangeNotification(TOTATemplateNotificationType, const IPtr<IOTACodeTemplate>&) override {}
};

// Shuts the host down while a sync edit runs and both tool windows are open, then looks for
// anything that still holds on.
TEST(Journey, TheHostGoesInTheMiddleOfTheEditorAddInsWorkAndLeavesNothingOfThem)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());
    qputenv("KPX_TEMPLATE_DIR", work.filePath(QStringLiteral("ide")).toUtf8());
    save(work.filePath(QStringLiteral("docs/code_templates/forb.xml")),
         pointTemplate(QStringLiteral("forb"), QStringLiteral("manual"),
                       QStringLiteral("for |i| := 0 to 9 do\n  |i|;|end|")));
    // Each watch is held once by the test, so a count of 1 after shutdown means nobody else kept a
    // reference.
    const IPtr<TLifeWatch> templatesWatch(new TLifeWatch);
    const IPtr<TLifeWatch> toDoWatch(new TLifeWatch);
    // Declared outside the host's block so that the view can still be asked about after the host
    // is gone.
    IPtr<TEditBuffer> buffer;
    IPtr<TEditView> view;
    {
        JourneyHost host;
        ASSERT_EQ(host.errors(), QStringList());
        host.app().showMainWindow();
        // This service pointer, like the to-do one below, is declared after the host and so
        // released before it: the test itself does not keep the services alive through the
        // shutdown.
        const auto templates = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
        ASSERT_TRUE(templates);
        templates->AddNotifier(IPtr<IOTATemplateChangeNotifier>(templatesWatch.get()));
        const auto toDo = Supports<IOTAToDoServices>(KestrixIDEServices());
        ASSERT_TRUE(toDo);
        toDo->AddNotifier(IPtr<IInterface>(static_cast<IOTATemplateChangeNotifier*>(toDoWatch.get())));

        // The Templates window and the To-Do List open; a template inserted
        // with its sync edit running; typing in it wakes the to-do parse.
        ASSERT_TRUE(host.click(QStringLiteral("ViewTemplateManagerItem")));
        ASSERT_TRUE(host.click(QStringLiteral("ViewToDoListItem")));
        buffer = kx::openEditor(work.filePath(QStringLiteral("Unit1.pas")), QStringLiteral("begin\n  forb\nend.\n"));
        view = IPtr<TEditView>(buffer->View(0));
        view->SetCursorPos({7, 2});
        TEditControl control(nullptr, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())));
        kx::InvokeCodeTemplate()(&control);
        ASSERT_TRUE(SyncEditManager().IsActive(view.get()));
        view->SetCursorPos({8, 2});
        view->TypeText(QStringLiteral("dx"));
        // Typing must leave the sync edit running; otherwise the checks after the shutdown would
        // prove nothing.
        ASSERT_TRUE(SyncEditManager().IsActive(view.get()));
        host.idle();
    } // the host shuts down: every package finalized and unloaded

    EXPECT_FALSE(SyncEditManager().IsActive(view.get())) << "no sync edit of the templates runs on";
    EXPECT_FALSE(SyncEditManager().Points(view.get()));
    EXPECT_EQ(templatesWatch->refCount(), 1) << "the template service is gone";
    EXPECT_EQ(toDoWatch->refCount(), 1) << "the to-do list is gone";
    // The service registry itself still answers after the shutdown, but must no longer offer the
    // template service.
    EXPECT_FALSE(Supports<IOTACodeTemplateServices>(KestrixIDEServices()));
    // The editor was left open on purpose through the shutdown, so it is closed only here.
    kx::closeAllEditors();
}

} // namespace
} // namespace journeys
