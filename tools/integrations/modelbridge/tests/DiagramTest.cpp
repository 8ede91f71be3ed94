// Diagram files as document modules: opened through the host's file open
// handlers, shown as one "Diagram" page, the edit actions and edit state,
// the modified overlay, searches and the desktop's view restore.
#include "ModelBridgeFixture.h"

#include "modelbridge/TessalyDocModule.h"

#include "hostdesign/EditorViews.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/ModuleForms.h"

#include <QListWidget>
#include <QSettings>

namespace {

// Opens diagrams the way the host does, through its file open handlers, and then looks at the same
// diagram from three sides: the document module, the editor page that shows it and the engine's
// window inside that page. The helpers below reach each of them.
class DiagramTest : public ModelBridgeTest {
protected:
    void TearDown() override
    {
        // Closes the pages a test left open before the base fixture is taken down, as they show
        // modules and windows that depend on it.
        kx::closeAllEditorViews();
        ModelBridgeTest::TearDown();
    }
    // The query for ITessalyDocModule makes sure that the handler returned a diagram; the concrete
    // module is then looked up by file name. The result is null when no handler took the file,
    // while an exception from opening passes through to the caller.
    IPtr<TTessalyDocModule> open(const QString& File)
    {
        const IPtr<ITessalyDocModule> m = Supports<ITessalyDocModule>(kx::openFileWithHandlers(File, true));
        return IPtr<TTessalyDocModule>(m ? FindTessalyDocModule(File) : nullptr);
    }
    // The host's functions take a page as an interface pointer, so the module's view is wrapped in
    // one.
    static IPtr<INTACustomEditorView> pageOf(const IPtr<TTessalyDocModule>& m)
    {
        return IPtr<INTACustomEditorView>(m->View());
    }
    // The document hands its window back through the reference argument. In these tests it is a
    // list widget with a row for each element, so count() tells how many elements the diagram
    // holds. If no window is given, the result is null.
    static QListWidget* window(const IPtr<TTessalyDocModule>& m)
    {
        QWidget* w = nullptr;
        m->GetDiagramDocument()->Window(w);
        return dynamic_cast<QListWidget*>(w);
    }
};

TEST_F(DiagramTest, ADiagramOpensAsOnePageWithOneDiagramTab)
{
    const QString file = diagram("orders.qzvClassDiagram20", {"Order", "Customer", "Invoice"});
    const IPtr<TTessalyDocModule> m = open(file);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->View());
    EXPECT_EQ(m->View()->GetViewTabNames(), QStringList{QStringLiteral("Diagram")});
    EXPECT_EQ(m->View()->GetTabText(), QStringLiteral("orders.qzvClassDiagram20"));
    EXPECT_EQ(m->View()->GetCaption(), file);
    EXPECT_EQ(m->View()->GetDefaultEditViewName(), QStringLiteral("tessaly.designer"));
    EXPECT_FALSE(m->View()->GetCanCloneView());
    EXPECT_EQ(m->View()->GetStatusPanelCount(), 1);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    ASSERT_TRUE(m->View()->Diagram());
    // The handle must be the very widget the engine's document reports, not a second window for
    // the same diagram.
    EXPECT_EQ(m->View()->Diagram()->NetHandle(), window(m)) << "the page hosts the engine's window";
    EXPECT_EQ(m->View()->GetImageIndex(), DefaultImageIndex(QStringLiteral(".qzvClassDiagram20")));
    EXPECT_FALSE(m->CheckFileDate()) << "never reloaded for a change on disk";
    // Opening it again shows the same module.
    EXPECT_EQ(open(file).get(), m.get());
    // The second open has added neither a module nor, by the next check, a page.
    EXPECT_EQ(TessalyDocModules().size(), 1);
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    // Selecting the page sets the designer state and tells the engine.
    EXPECT_TRUE(DiagramsShowing()) << "the shown page was selected";
    // Opening has already selected the page, so it is deselected and the call log cleared first.
    // The single activation counted below then belongs to this SelectView alone.
    m->View()->DeselectView();
    Engine->ClearCalls();
    m->View()->SelectView();
    EXPECT_TRUE(DiagramsShowing());
    EXPECT_TRUE(IsDesignerStateSet(DiagramDesignerStateName()));
    EXPECT_EQ(count("DiagramViewActivated " + file), 1);
    m->View()->DeselectView();
    EXPECT_FALSE(DiagramsShowing());
    EXPECT_FALSE(IsDesignerStateSet(DiagramDesignerStateName()));
}

TEST_F(DiagramTest, EditActionsReachTheDocumentAndTheOverlayShowsTheModifiedState)
{
    const QString file = diagram("uses.qzvuse", {"Clerk", "Customer", "Order"});
    const IPtr<TTessalyDocModule> m = open(file);
    ASSERT_TRUE(m);
    TTessalyEditView* view = m->View();
    // An overlay index of -1 means that there is no overlay. The view's own answer and the host's
    // record of the page are checked separately, as the host learns of a change only when it is
    // notified.
    EXPECT_EQ(view->GetOverlayImageIndex(), -1);
    EXPECT_EQ(kx::editorViewOverlayImage(pageOf(m)), -1);
    // Nothing selected: no cut, copy or delete; select all, print.
    EXPECT_EQ(view->GetEditState(), (1u << 7) | (1u << 8));
    EXPECT_TRUE(view->EditAction(6)); // select all
    // Only bits 0 to 5 are compared. Action numbers and state bits are not one numbering: copy is
    // 3 and delete 5 in both, but select all is action 6 and bit 7, and print is action 7 and bit
    // 8.
    EXPECT_EQ(view->GetEditState() & 0x3f, (1u << 2) | (1u << 3) | (1u << 5));
    // The copy has to come before the delete, as the paste further down needs something to insert.
    // The element count runs 3, then 0 after delete, 3 after undo, 0 after redo and 3 after paste.
    EXPECT_TRUE(view->EditAction(3)); // copy
    EXPECT_TRUE(view->EditAction(5)); // delete
    EXPECT_EQ(window(m)->count(), 0);
    EXPECT_TRUE(view->GetModified());
    EXPECT_EQ(view->GetOverlayImageIndex(), 15);
    EXPECT_EQ(kx::editorViewOverlayImage(pageOf(m)), 15) << "the engine's notification redraws the page tab";
    EXPECT_TRUE(view->GetEditState() & (1u << 0)) << "undo";
    EXPECT_TRUE(view->EditAction(0)); // undo
    EXPECT_EQ(window(m)->count(), 3);
    EXPECT_TRUE(view->EditAction(1)); // redo
    EXPECT_TRUE(view->EditAction(4)); // paste
    EXPECT_EQ(window(m)->count(), 3);
    EXPECT_TRUE(view->EditAction(7)); // print
    // Numbers outside the known actions, negative ones included, are answered with false and do
    // not throw.
    for (int action : {8, 9, 42, -1}) EXPECT_FALSE(view->EditAction(action)) << action;
    // The searches of the edit-event handler.
    EXPECT_TRUE(view->Find(QStringLiteral("cust")));
    // "cust" matches only "Customer" among the three elements, and does so without regard to case,
    // so there is no second match to move to.
    EXPECT_FALSE(view->FindNext());
    EXPECT_EQ(TTessalyEditView::SearchFeatures(), 5);
    // Saved: the overlay goes and the file holds the edit.
    m->SaveFile();
    EXPECT_EQ(view->GetOverlayImageIndex(), -1);
    EXPECT_EQ(kx::editorViewOverlayImage(pageOf(m)), -1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file had three elements at the start as well, but it now holds the pasted ones. The
    // blank after the tag name keeps the count to opening tags with attributes.
    EXPECT_EQ(f.readAll().count("<element "), 3);
}

TEST_F(DiagramTest, ADiagramTheEngineCannotOpenIsAnOpenErrorAndLeavesNoModule)
{
    // One file exists but has content the engine rejects, the other does not exist. Both must end
    // in the same exception type, with the file's name in the message.
    for (const QString& file : {write("bad.qzvuse", "<diagram><element/></diagram>"), Dir.filePath("missing.qzvuse")}) {
        try {
            open(file);
            ADD_FAILURE() << file.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.Message().contains(QFileInfo(file).fileName())) << e.Message().toStdString();
        }
    }
    // This is checked after both failures, so a module or page left half made by either of them
    // would be seen here.
    EXPECT_TRUE(TessalyDocModules().isEmpty());
    EXPECT_TRUE(kx::shownEditorViews().isEmpty());
    // Files the engine does not call diagrams are not its handler's.
    EXPECT_FALSE(kx::openFileWithHandlers(write("notes.txt", "text"), true));
}

TEST_F(DiagramTest, TheDesktopRestoresOneViewPerDiagram)
{
    const QString file = diagram("flow.qzvact", {"Start"});
    const IPtr<TTessalyDocModule> m = IPtr<TTessalyDocModule>(TessalyDocOpenFile(file, false).get());
    ASSERT_TRUE(m);
    const QString desktop = Dir.filePath("Project1.dsk");
    {
        // The block ends the settings object's life, and its destructor writes the values to the
        // file before the desktop is read from it. Both sections name the same diagram on purpose.
        QSettings d(desktop, QSettings::IniFormat);
        d.setValue(QStringLiteral("View0/Module"), file);
        d.setValue(QStringLiteral("View1/Module"), file);
    }
    EXPECT_TRUE(EditViewManager()->LoadViewState(TTessalyEditView::GetDefaultEditViewName(), desktop, "View0"));
    // The host reports success here although no second page appears. Its result says that the
    // section was handed to the diagram view's loader, while the loader's own result, checked
    // last, is false.
    EXPECT_TRUE(EditViewManager()->LoadViewState(TTessalyEditView::GetDefaultEditViewName(), desktop, "View1"));
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    EXPECT_TRUE(LoadTessalyViewState(desktop, "View0") == false) << "a page shows it already";
}

TEST_F(DiagramTest, TheDesktopSavesEachDiagramPageByItsFile)
{
    const QString first = diagram("orders.qzvClassDiagram20", {"Order"});
    const QString second = diagram("flow.qzvact", {"Start"});
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(open(second));
    const QString desktop = Dir.filePath("Project1.dsk");
    // The return value is the number of pages saved. Their sections are numbered from 0 in the
    // order in which the diagrams were opened.
    EXPECT_EQ(kx::saveEditorViewStates(desktop), 2);
    {
        QSettings d(desktop, QSettings::IniFormat);
        EXPECT_EQ(d.value(QStringLiteral("EditorView0/Identifier")).toString(),
                  TTessalyEditView::GetDefaultEditViewName());
        EXPECT_EQ(d.value(QStringLiteral("EditorView0/Module")).toString(), first);
        EXPECT_EQ(d.value(QStringLiteral("EditorView1/Module")).toString(), second);
    }
    // The pages shown already: nothing is shown twice.
    EXPECT_EQ(kx::loadEditorViewStates(desktop), 2);
    // Loading reported both sections as handled, yet the count of pages is still two.
    EXPECT_EQ(kx::shownEditorViews().size(), 2);
}

TEST_F(DiagramTest, ClosingAModifiedDiagramKeepsItsEdits)
{
    const QString file = diagram("keep.qzvuse", {"A", "B"});
    const IPtr<TTessalyDocModule> m = open(file);
    ASSERT_TRUE(m);
    // Here the actions go to the module and not to its page: 6 selects all the elements and 5
    // deletes them, which leaves the diagram modified and empty.
    m->EditAction(6);
    m->EditAction(5);
    ASSERT_TRUE(m->GetIsModified());
    // Closing succeeds and writes the edit by itself, as the test never calls SaveFile and still
    // finds no elements in the file afterwards.
    EXPECT_TRUE(kx::closeEditorViewAsked(IPtr<INTACustomEditorView>(m->View())));
    EXPECT_TRUE(TessalyDocModules().isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("<element "), 0);
}

TEST_F(DiagramTest, ThePageShowsTheDiagramTabAndOneStatusPanel)
{
    const IPtr<TTessalyDocModule> m = open(diagram("orders.qzvClassDiagram20", {"Order"}));
    ASSERT_TRUE(m);
    EXPECT_EQ(kx::editorViewTabNames(pageOf(m)), QStringList{QStringLiteral("Diagram")});
    const QList<TStatusPanel> panels = kx::editorViewStatusPanels(pageOf(m));
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].Text, QString());
    EXPECT_EQ(panels[0].Alignment, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(panels[0].Width, 350);
    // Only panel 0 is the view's.
    TStatusPanel other;
    // The panel gets recognisable values beforehand, so any write by ConfigurePanel to an index
    // other than 0 would show.
    other.Text = QStringLiteral("kept");
    other.Width = 7;
    m->View()->ConfigurePanel(1, other);
    EXPECT_EQ(other.Text, QStringLiteral("kept"));
    EXPECT_EQ(other.Width, 7);
}

TEST_F(DiagramTest, AClosedDiagramIsListedAndReopensAsAPage)
{
    const QString file = diagram("orders.qzvClassDiagram20", {"Order", "Customer"});
    const IPtr<TTessalyDocModule> m = open(file);
    ASSERT_TRUE(m);
    ASSERT_EQ(kx::hostOpenModules().size(), 1);
    EXPECT_EQ(kx::hostOpenModules().first()->GetFileName(), file);
    EXPECT_TRUE(kx::closedFileTypes().contains(QStringLiteral("TTessalyDocModule")));
    // The handler is found from the open module, and its class name is the key under which the
    // closed file is listed later.
    const IPtr<TModuleFormHandler> handler = kx::moduleFormHandlerFor(kx::hostOpenModules().first());
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->HandledClassName(), QStringLiteral("TTessalyDocModule"));

    // The person closes the page: the diagram is listed as closed.
    EXPECT_TRUE(kx::closeEditorViewAsked(pageOf(m)));
    EXPECT_TRUE(kx::hostOpenModules().isEmpty());
    // Closing moves the diagram from the host's open modules to its closed files; it is never in
    // both lists.
    ASSERT_EQ(kx::closedFiles().size(), 1);
    EXPECT_EQ(kx::closedFiles().first().FileName, file);
    EXPECT_EQ(kx::closedFiles().first().TypeName, QStringLiteral("TTessalyDocModule"));

    // Reopened from the list: a new module with its page.
    const IPtr<IOTAModuleEditors> again = kx::reopenClosedFile(file);
    ASSERT_TRUE(again);
    // The module is looked up again by file, because m still refers to the one that was closed.
    TTessalyDocModule* module = FindTessalyDocModule(file);
    ASSERT_TRUE(module);
    // The module is converted to the interface type before comparing, since a base class pointer
    // may differ from the pointer to the object.
    EXPECT_EQ(again.get(), static_cast<IOTAModuleEditors*>(module));
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    EXPECT_TRUE(kx::closedFiles().isEmpty());
    EXPECT_EQ(window(IPtr<TTessalyDocModule>(module))->count(), 2);

    // The form handler: one module per file; a project file is not its to open.
    EXPECT_EQ(handler->CreateModule(file, QString()).get(), again.get());
    // The call to CreateModule just before returned the module already open, so a request for an
    // open file makes no duplicate.
    EXPECT_FALSE(handler->OpenFile(file, true));
    EXPECT_EQ(TessalyDocModules().size(), 1);
    EXPECT_THROW(handler->CreateModule(Dir.filePath("missing.qzvuse"), QString()), EFOpenError);
}

TEST_F(DiagramTest, TheDesktopReopensItsDiagramsThenTheirPages)
{
    const QString first = diagram("orders.qzvClassDiagram20", {"Order"});
    const QString second = diagram("flow.qzvact", {"Start"});
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(open(second));
    const QString desktop = Dir.filePath("Project1.dsk");
    // Modules and pages are saved as separate sections of one desktop file. They are loaded in the
    // same order below, because a page can be restored only for a diagram that is open.
    EXPECT_EQ(kx::saveDesktopModules(desktop), 2);
    EXPECT_EQ(kx::saveEditorViewStates(desktop), 2);
    CloseAllTessalyDocModules();
    EXPECT_TRUE(kx::shownEditorViews().isEmpty());
    EXPECT_EQ(kx::closedFiles().size(), 2);
    // The second diagram is gone from disk since.
    QFile::remove(second);

    // Of two saved modules only the first is counted, as the file of the second no longer exists.
    // The missing file is passed over without an exception.
    EXPECT_EQ(kx::loadDesktopModules(desktop), 1);
    EXPECT_EQ(kx::loadEditorViewStates(desktop), 2) << "both sections went to the diagram view's kind";
    ASSERT_EQ(TessalyDocModules().size(), 1);
    EXPECT_EQ(TessalyDocModules().first()->GetFileName(), first);
    ASSERT_EQ(kx::shownEditorViews().size(), 1) << "one page, for the diagram that opened";
    EXPECT_EQ(kx::shownEditorViews().first()->GetCaption(), first);
    // Closing listed both diagrams. Reopening took one off, and the deleted one stays: 2 - 1 = 1.
    EXPECT_EQ(kx::closedFiles().size(), 1) << "the reopened diagram left the list";
}

TEST_F(DiagramTest, UnregisteringTakesTheFormHandlerAndTheClosedDiagramsAway)
{
    const QString file = diagram("orders.qzvClassDiagram20", {"Order"});
    ASSERT_TRUE(open(file));
    // Called while a diagram is still open, so unregistering has to close it too. Unlike an
    // ordinary close, this must not leave an entry in the closed files.
    UnregisterTessalyDocModuleSupport();
    EXPECT_TRUE(TessalyDocModules().isEmpty());
    EXPECT_TRUE(kx::hostOpenModules().isEmpty());
    EXPECT_FALSE(kx::findModuleFormHandler(QStringLiteral("TTessalyDocModule")));
    EXPECT_FALSE(kx::closedFileTypes().contains(QStringLiteral("TTessalyDocModule")));
    EXPECT_TRUE(kx::closedFiles().isEmpty()) << "the package's records went with it";
    RegisterTessalyDocModuleSupport(); // as the fixture expects to find it
}

} // namespace
