// The module handlers: which modules the gauntlet's members serve, the
// web-files open handler, regions and error marks, the page handler's
// answers to the Design view, the host and the project, its change
// tracking and its destroy steps.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLMarkupCreators.h"
#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/Faultwise.h"
#include "hostdesign/ModuleProjects.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectFileOps.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"
#include "webbrowser/MarkupServices.h"

#include <QPointer>
#include <QTimer>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

// A project kind that views its pages in a browser and adds them to the
// repository; it records what it was asked.
class TWebProjectHandler : public TInterfacedObject, public IViewInBrowserProject, public IAddToRepositoryProject {
public:
    KX_INTERFACES(IViewInBrowserProject, IAddToRepositoryProject)
    bool CanViewInBrowser(const QString& FileName, bool& Busy) override
    {
        calls << u"can view "_s + QFileInfo(FileName).fileName();
        Busy = true;
        return true;
    }
    void ViewInBrowser(const QString& FileName) override { calls << u"view "_s + QFileInfo(FileName).fileName(); }
    bool CanViewWith(const QString& FileName, bool&) override
    {
        calls << u"can view with "_s + QFileInfo(FileName).fileName();
        return false;
    }
    void ViewWith(const QString& FileName) override { calls << u"view with "_s + QFileInfo(FileName).fileName(); }
    bool CanAddToRepository(const IPtr<IInterface>& Module) override
    {
        calls << u"can add "_s + QString::number(Module ? 1 : 0);
        return true;
    }
    void AddToRepository(const IPtr<IInterface>&) override { calls << u"add"_s; }
    QStringList calls;
};

// A selection manager that counts the inspector's clearing.
class TClearCounter : public TInterfacedObject, public IHTMLSelectionManager {
public:
    KX_INTERFACES(IHTMLSelectionManager)
    bool GetAllowUpdates() override { return true; }
    void SetAllowUpdates(bool) override {}
    void UpdatePropertyInspector() override {}
    void ClearPropertyInspector() override { ++clears; }
    int clears = 0;
};

class ModuleHandlersTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        RegisterHtmlModuleHandlers();
        RegisterHTMLDesignerAddInOptions();
    }
    void TearDown() override
    {
        kx::closeAllModules();
        kx::closeAllProjects();
        UnRegisterHtmlModuleHandlers();
        UnRegisterHTMLDesignerAddInOptions();
        DesignFrameTest::TearDown();
    }
    QString write(const QString& Name, const QByteArray& Content)
    {
        const QString file = dir.filePath(Name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Content);
        return file;
    }
    IPtr<TDocumentModule> openPage(const QByteArray& Content, const QString& Name = u"index.html"_s)
    {
        return kx::openModule(write(Name, Content));
    }
    template <class T>
    static int handlersOf(TDocumentModule* Module)
    {
        int n = 0;
        for (const IPtr<IInterface>& h : Module->ModuleHandlers())
            if (dynamic_cast<T*>(h.get())) ++n;
        return n;
    }
    static THtmModuleHandler* pageHandler(TDocumentModule* Module)
    {
        for (const IPtr<IInterface>& h : Module->ModuleHandlers())
            if (auto* p = dynamic_cast<THtmModuleHandler*>(h.get())) return p;
        return nullptr;
    }
    // Loads the page through the handler as the Design view does and waits.
    static THTMLBaseFrameWindow* activate(const IPtr<TDocumentModule>& Module)
    {
        THtmModuleHandler* h = pageHandler(Module.get());
        THTMLBaseFrameWindow* frame = h->GetHTMLEditor();
        waitFor([&] { return frame->GetWebBrowserEx1()->ReadyState() == READYSTATE_COMPLETE; });
        h->DesignerActivating(IPtr<IInterface>(Module.get()));
        EXPECT_TRUE(waitFor([&] { return !frame->Loading(); }));
        return frame;
    }
};

} // namespace

TEST_F(ModuleHandlersTest, TheGauntletGivesEachMarkupSourceModuleItsHandlers)
{
    struct Case {
        QString name;
        int page, errors, base;
    };
    const QList<Case> cases{
        {u"index.html"_s, 1, 1, 0}, {u"INDEX.HTM"_s, 1, 1, 0}, {u"page.Html"_s, 1, 1, 0},
        {u"style.xsl"_s, 0, 0, 1},  {u"site.aspx"_s, 0, 0, 1}, {u"notes.txt"_s, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const IPtr<TDocumentModule> m = openPage("<p>x</p>", c.name);
        EXPECT_EQ(handlersOf<THtmModuleHandler>(m.get()), c.page) << qPrintable(c.name);
        EXPECT_EQ(handlersOf<THTMLModuleErrors>(m.get()), c.errors) << qPrintable(c.name);
        EXPECT_EQ(handlersOf<TBaseHtmlModuleHandler>(m.get()) - c.page, c.base) << qPrintable(c.name);
        EXPECT_EQ(bool(Supports<IHTMLDesignerModule>(m)), c.page == 1) << qPrintable(c.name);
    }
    // A module that is not a source module gets nothing, even with a page's name.
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"site.html"_s));
    kx::runModuleHandlerGauntlet(IPtr<IInterface>(project));
    EXPECT_FALSE(Supports<IHTMLDesignerModule>(project));
    EXPECT_FALSE(Supports<IOTAModuleRegions>(project));

    // The members and the open handler are recorded, and go with the tear-down.
    QStringList recorded;
    for (const kx::Registration& r : kx::registrationsOf(kx::currentPackage())) recorded << r.kind + u' ' + r.name;
    EXPECT_TRUE(recorded.contains(u"module handler THtmGauntletHandler"_s)) << qPrintable(recorded.join(u", "));
    EXPECT_TRUE(recorded.contains(u"module handler TBaseHtmGauntletHandler"_s));
    EXPECT_TRUE(recorded.contains(u"file open handler TWebFilesOpenHandler"_s));
    UnRegisterHtmlModuleHandlers();
    recorded.clear();
    for (const kx::Registration& r : kx::registrationsOf(kx::currentPackage())) recorded << r.kind + u' ' + r.name;
    EXPECT_FALSE(recorded.join(u", ").contains(u"Htm"_s)) << qPrintable(recorded.join(u", "));
    EXPECT_FALSE(Supports<IHTMLDesignerModule>(openPage("<p>x</p>", u"later.html"_s)));
}

TEST_F(ModuleHandlersTest, TheWebFilesOpenHandlerOpensOnlyPages)
{
    IPtr<TWebFilesOpenHandler> h(new TWebFilesOpenHandler);
    QStringList filters;
    h->GetFilters(filters, true);
    EXPECT_TRUE(filters.isEmpty()) << "nothing for project files only";
    h->GetFilters(filters, false);
    EXPECT_EQ(filters, QStringList{sWebFilesFilter});
    EXPECT_TRUE(kx::fileOpenFilters(false).contains(sWebFilesFilter));
    EXPECT_FALSE(kx::fileOpenFilters(true).contains(sWebFilesFilter));

    const QList<QPair<QString, bool>> cases{{u"a.htm"_s, true}, {u"B.HTML"_s, true}, {u"c.css"_s, false},
                                            {u"d.js"_s, false}, {u"e.xml"_s, false}, {u"f.xslt"_s, false},
                                            {u"html"_s, false}};
    for (const auto& [name, can] : cases) EXPECT_EQ(h->CanOpen(7, name), can) << qPrintable(name);
    const QList<QPair<QString, bool>> images{{u"a.jpg"_s, true}, {u"B.GIF"_s, true},   {u"c.png"_s, true},
                                             {u"d.Bmp"_s, true}, {u"e.jpeg"_s, false}, {u"jpg"_s, false}};
    for (const auto& [name, image] : images) EXPECT_EQ(IsImageFile(name), image) << qPrintable(name);

    const QString file = write(u"page.htm"_s, "<p>x</p>");
    const IPtr<IInterface> opened = h->FileOpen(0, file, false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.get(), static_cast<IInterface*>(kx::findModule(file).get()));
    EXPECT_EQ(h->FileOpen(0, file, false).get(), opened.get()) << "an open module is answered";
    EXPECT_TRUE(Supports<IHTMLDesignerModule>(opened)) << "the gauntlet served it";
    EXPECT_THROW(h->FileOpen(0, dir.filePath(u"missing.htm"_s), false), EFOpenError);
}

TEST_F(ModuleHandlersTest, RegionsOnlyWhileCodeFoldingIsOnAndErrorsAsMarks)
{
    const IPtr<TDocumentModule> page = openPage("<html>\n<body>\n<foo>x</foo>\n</body>\n</html>\n");
    const IPtr<TDocumentModule> xsl = openPage("<a>\n<b>x</b>\n</a>\n", u"t.xsl"_s);
    HTMLDesignerAddInOptions->DesignerCodeFolding.SetValue(false);
    EXPECT_TRUE(kx::moduleRegions(page.get()).isEmpty());
    EXPECT_TRUE(kx::moduleRegions(xsl.get()).isEmpty());
    HTMLDesignerAddInOptions->DesignerCodeFolding.SetValue(true);
    // html, body and foo; a and b.
    const TOTARegions regions = kx::moduleRegions(page.get());
    ASSERT_EQ(regions.size(), 3);
    EXPECT_EQ(regions.first().Start.Line, 1);
    EXPECT_EQ(regions.first().Stop.Line, 5);
    EXPECT_EQ(kx::moduleRegions(xsl.get()).size(), 2);

    // A page's unknown element is marked; the other markup file has no error provider.
    EXPECT_EQ(kx::moduleErrorProviders(page.get()).size(), 1);
    EXPECT_TRUE(kx::moduleErrorProviders(xsl.get()).isEmpty());
    const IPtr<TDocumentModule> wrong = openPage("<p>\n  <foo>x</foo>\n</p>", u"wrong.html"_s);
    kx::refreshModuleErrorMarks(wrong.get());
    const QMap<int, TOTAErrors> marks = kx::errorMarks(wrong->Buffer().get());
    ASSERT_EQ(marks.keys(), QList<int>{2});
    EXPECT_EQ(marks[2].first().Text, u"The element <foo> is not supported within the active schema"_s);
    HTMLDesignerAddInOptions->DesignerCodeFolding.SetValue(false);
}

TEST_F(ModuleHandlersTest, ThePageHandlerAnswersTheHostAndForwardsToItsProject)
{
    const IPtr<TDocumentModule> m = openPage("<p>x</p>");
    THtmModuleHandler* h = pageHandler(m.get());
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->GetShowTab());
    EXPECT_TRUE(h->CheckOverwrite());
    EXPECT_TRUE(h->CanReloadFile());
    EXPECT_FALSE(h->CheckFileDate());
    EXPECT_TRUE(h->HasExternalViewer());
    EXPECT_FALSE(h->HasForm());
    EXPECT_EQ(h->GetSaveFilter(), u"HTML Files (*.htm;*.html)|*.htm;*.html"_s);
    EXPECT_EQ(h->GetEditBuffer().get(), static_cast<IOTAEditBuffer*>(m->Buffer().get()));
    EXPECT_EQ(h->GetSourceEditor()->GetFileName(), m->FileName());
    EXPECT_EQ(h->NotifierIndex(), -1) << "a document module has no notifier list of its own";
    EXPECT_FALSE(h->GetIsModuleModified());
    m->Buffer()->SetText(u"<p>y</p>"_s);
    EXPECT_TRUE(h->GetIsModuleModified());
    EXPECT_FALSE(h->GetReadOnly());
    m->Buffer()->SetIsReadOnly(true);
    EXPECT_TRUE(h->GetReadOnly());
    m->Buffer()->SetIsReadOnly(false);

    // The default view follows the option.
    QString name;
    HTMLDesignerAddInOptions->DefaultEditorViewEnumPropField.SetValue(0);
    h->GetDefaultEditViewName(name);
    EXPECT_EQ(name, u"Kestrix.HTMLDesignerView"_s);
    HTMLDesignerAddInOptions->DefaultEditorViewEnumPropField.SetValue(1);
    h->GetDefaultEditViewName(name);
    EXPECT_EQ(name, m->FileName());
    HTMLDesignerAddInOptions->DefaultEditorViewEnumPropField.SetValue(0);

    // Without a project holding the file nothing is forwarded.
    bool busy = false;
    EXPECT_FALSE(h->CanViewInBrowser(busy));
    EXPECT_FALSE(h->CanAddToRepository());
    h->ViewInBrowser();

    // A project that lists the page and views pages in a browser.
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"Site.cvproj"_s));
    kx::openProject(project);
    IPtr<TWebProjectHandler> web(new TWebProjectHandler);
    Supports<IOTADocumentModule>(project)->AddModuleHandler(
        IPtr<IInterface>(static_cast<IViewInBrowserProject*>(web.get())));
    h->AddToProject(IPtr<IInterface>(project), QString());
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().contains(m->FileName()));
    EXPECT_TRUE(h->CanViewInBrowser(busy));
    EXPECT_TRUE(busy);
    h->ViewInBrowser();
    EXPECT_FALSE(h->CanViewWith(busy));
    h->ViewWith();
    EXPECT_TRUE(h->CanAddToRepository());
    h->AddToRepository();
    EXPECT_EQ(web->calls, (QStringList{u"can view index.html"_s, u"view index.html"_s, u"can view with index.html"_s,
                                       u"view with index.html"_s, u"can add 1"_s, u"add"_s}));
}

TEST_F(ModuleHandlersTest, SourceChangesReloadTheDesignerItsOwnChangesDoNotAndASaveWritesTheEdits)
{
    const IPtr<TDocumentModule> m =
        openPage("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><body><p>one</p></body></html>");
    THtmModuleHandler* h = pageHandler(m.get());
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->DesignerReloadNeeded()) << "a new handler loads on first display";
    THTMLBaseFrameWindow* frame = activate(m);
    EXPECT_FALSE(h->DesignerReloadNeeded());
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    ASSERT_TRUE(b->Document()->body());
    EXPECT_TRUE(b->Document()->body()->innerText().contains(u"one"_s));

    // Shown again without a source change: no reload (the page keeps an edit).
    b->Document()->body()->children().front()->setInnerText(u"kept"_s);
    h->DesignerActivating(IPtr<IInterface>(m.get()));
    EXPECT_FALSE(frame->Loading());
    EXPECT_TRUE(b->Document()->body()->innerText().contains(u"kept"_s));

    // The designer's own change keeps the flag as it was.
    h->DoModified(frame);
    EXPECT_FALSE(h->DesignerReloadNeeded());
    // A source change sets it, and the next display reloads.
    QString source = m->Buffer()->Text();
    m->Buffer()->SetText(source.replace(u"one"_s, u"two"_s));
    EXPECT_TRUE(h->DesignerReloadNeeded());
    activate(m);
    EXPECT_TRUE(b->Document()->body()->innerText().contains(u"two"_s));

    // An edit in the designer is written before the save; the file holds
    // it and everything before the html start tag.
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(b->Document()->body()->children().front(), ELEM_ADJ_BeforeEnd);
    b->MoveCaretToPointer(p.get());
    b->TypeText(u" three"_s);
    ASSERT_TRUE(frame->BrowserModified());
    m->Save(false, false);
    QFile f(m->FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html")) << saved.constData();
    EXPECT_TRUE(saved.contains("two three")) << saved.constData();
    EXPECT_FALSE(frame->BrowserModified()) << "after the save the browser has nothing unsaved";

    // A read-only buffer puts the browser into user mode and reloads.
    m->Buffer()->SetIsReadOnly(true);
    activate(m);
    EXPECT_TRUE(b->UserMode());
    m->Buffer()->SetIsReadOnly(false);
    activate(m);
    EXPECT_FALSE(b->UserMode());
}

TEST_F(ModuleHandlersTest, TheFrameGoesWithItsModuleAndAFrameDestroyedFirstIsMadeAgain)
{
    const IPtr<TDocumentModule> m = openPage("<p>x</p>");
    THtmModuleHandler* h = pageHandler(m.get());
    ASSERT_TRUE(h);
    QPointer<THTMLBaseFrameWindow> first = h->GetHTMLEditor();
    EXPECT_EQ(h->GetHTMLEditor(), first.data()) << "one frame per module";
    delete first.data();
    EXPECT_EQ(h->DesignerFrame(), nullptr) << "the frame's destroy event told the handler";
    QPointer<THTMLBaseFrameWindow> second = h->GetHTMLEditor();
    ASSERT_TRUE(second);

    const IPtr<IInterface> keep(static_cast<IOTAModuleNotifier*>(h));
    const QString file = m->FileName();
    kx::closeModule(file);
    EXPECT_FALSE(second) << "the module's close freed the frame";
    EXPECT_EQ(h->SourceModule(), nullptr);
    EXPECT_EQ(h->CreateReader(), nullptr) << "without a module nothing is read";
    EXPECT_FALSE(h->GetIsModuleModified());
    h->ExecutePaletteItem(nullptr);
    h->ReloadFile();
    EXPECT_TRUE(m->ModuleHandlers().isEmpty()) << "every handler left the module";
}

TEST_F(ModuleHandlersTest, ThePackagesGoingDetachesTheHandlersOfOpenModules)
{
    const IPtr<TDocumentModule> page = openPage("<p>x</p>");
    const IPtr<TDocumentModule> xsl = openPage("<a/>", u"t.xsl"_s);
    ASSERT_EQ(page->ModuleHandlers().size(), 2);
    ASSERT_EQ(xsl->ModuleHandlers().size(), 1);
    QPointer<THTMLBaseFrameWindow> frame = pageHandler(page.get())->GetHTMLEditor();
    DetachHtmlModuleHandlers();
    EXPECT_TRUE(page->ModuleHandlers().isEmpty());
    EXPECT_TRUE(xsl->ModuleHandlers().isEmpty());
    EXPECT_FALSE(frame);
    EXPECT_FALSE(Supports<IHTMLDesignerModule>(page));
}

// In the host's editor area a page the handler serves gets the view tabs
// "Code" and "Design"; switching shows the designer, and the handler's
// Hide writes the designer's changes back.
TEST_F(ModuleHandlersTest, APageOfTheEditorAreaGetsItsDesignTabFromTheHandler)
{
    RegisterHTMLEditorView();
    const IPtr<TDocumentModule> m = openPage("<html><body><p id=\"a\">one</p></body></html>");
    THtmModuleHandler* h = pageHandler(m.get());
    {
        kx::TEditorViewTabs tabs(m->Buffer());
        ASSERT_EQ(tabs.count(), 2);
        EXPECT_EQ(tabs.tabText(1), u"Design"_s);
        tabs.ShowView(1);
        auto* view = dynamic_cast<THTMLViewFrame*>(tabs.Frame(1));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->ActiveFrame(), h->DesignerFrame());
        TWebBrowserEx* b = h->DesignerFrame()->GetWebBrowserEx1();
        ASSERT_TRUE(waitFor([&] { return !h->DesignerFrame()->Loading() && b->Document()->body(); }));
        TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(b->Document()->body()->children().front(), ELEM_ADJ_BeforeEnd);
        b->MarkupServices().InsertText(u" two"_s, p.get());
        tabs.ShowView(0);
        h->Hide();
        EXPECT_TRUE(m->Buffer()->Text().contains(u"one two"_s)) << qPrintable(m->Buffer()->Text());
    }
    UnRegisterHTMLEditorView();
}

// A markup module's close clears the property inspector through the design
// commands' selection manager; the host's switch of views reaches the
// commands through each markup module's handler.
TEST_F(ModuleHandlersTest, ClosingAMarkupModuleClearsTheInspectorAndSwitchesReachTheCommands)
{
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    ASSERT_EQ(HTMLDesignerCommandsMade(), commands);
    IPtr<TClearCounter> counter(new TClearCounter);
    commands->SetHTMLSelectionManager(IPtr<IHTMLSelectionManager>(counter.get()));
    const IPtr<TDocumentModule> xsl = openPage("<a/>", u"t.xsl"_s);

    // The code view of an HTML edit view came to the front: the commands
    // follow it (the switch drops their selection manager).
    const IPtr<TDocumentModule> page = openPage("<p>x</p>");
    kx::TEditorViewTabs tabs(page->Buffer());
    efEditorSwitchViewsEvent().Send(tabs.Window());
    EXPECT_TRUE(commands->ShowingHTMLEditView());
    EXPECT_FALSE(commands->HasHTMLSelectionManager());

    commands->SetHTMLSelectionManager(IPtr<IHTMLSelectionManager>(counter.get()));
    kx::closeModule(xsl->FileName());
    EXPECT_EQ(counter->clears, 1);
    commands->SetHTMLSelectionManager(nullptr);
    kx::closeModule(page->FileName());
    EXPECT_EQ(counter->clears, 1) << "no selection manager, nothing cleared (and none made)";
    EXPECT_FALSE(commands->HasHTMLSelectionManager());
}

// The design commands hear of each markup module's changes and of its
// buffer's caret through the module's handler: a caret moved in the code
// view starts the caret timer (the inspector then shows the tag at the
// caret), typing restarts it while the code view's control has the focus.
// The hooks go with the module.
TEST_F(ModuleHandlersTest, TheCommandsFollowTheCaretAndTheChangesOfAMarkupModule)
{
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    QTimer* caretTimer = commands->CaretPosChangeTimer();
    const int modifiedHandlers = kx::moduleModifiedEvent().Count();
    const IPtr<TDocumentModule> page = openPage("<html>\n<body>\n<p id=\"a\">one</p>\n</body>\n</html>\n");
    EXPECT_EQ(kx::moduleModifiedEvent().Count(), modifiedHandlers + 1);
    kx::TEditorViewTabs tabs(page->Buffer());
    efEditorSwitchViewsEvent().Send(tabs.Window());
    ASSERT_TRUE(commands->ShowingHTMLEditView());
    TEditView* view = page->Buffer()->View(0);

    struct Case {
        TOTAEditPos to;
        bool starts;
    };
    const QList<Case> moves{{{2, 3}, true}, {{5, 3}, true}, {{5, 3}, false}, {{1, 1}, true}};
    for (const Case& c : moves) {
        caretTimer->stop();
        view->SetCursorPos(c.to);
        EXPECT_EQ(caretTimer->isActive(), c.starts) << c.to.Line << ':' << c.to.Col;
    }
    // The timer's run parses up to the caret: the inspector is handed the tag.
    view->SetCursorPos({6, 3});
    commands->CaretPosChangeTimerTimer();
    EXPECT_TRUE(commands->SelectionTimer()->isActive()) << "a tag at the caret goes to the inspector";

    // A change while no edit control has the focus starts nothing; with the
    // code view's control focused it does.
    caretTimer->stop();
    page->Buffer()->Replace(0, 0, u" "_s);
    EXPECT_FALSE(caretTimer->isActive());
    TCustomEditControl* control = tabs.Window()->Editor();
    ASSERT_TRUE(control);
    control->SetFocus();
    ASSERT_EQ(kx::FocusedEditControl(), control);
    page->Buffer()->Replace(0, 1, QString());
    EXPECT_TRUE(caretTimer->isActive());

    // Another view than the code view's: the commands follow nothing.
    commands->SwitchViews({});
    EXPECT_FALSE(commands->ShowingHTMLEditView());
    caretTimer->stop();
    view->SetCursorPos({2, 2});
    page->Buffer()->Replace(0, 0, u" "_s);
    EXPECT_FALSE(caretTimer->isActive());
    control->KillFocus();

    const IPtr<TEditBuffer> buffer = page->Buffer();
    kx::closeModule(page->FileName());
    EXPECT_EQ(kx::moduleModifiedEvent().Count(), modifiedHandlers) << "the module's hooks went with it";
    EXPECT_EQ(buffer->CaretColChanged.Count(), 0);
    EXPECT_EQ(buffer->CaretLineChanged.Count(), 0);
}

namespace {
// A markup creator that does not ask the host to show its source.
class THiddenXSLCreator : public TXSLCreator {
public:
    using TXSLCreator::TXSLCreator;
    bool GetShowSource() override { return false; }
};
} // namespace

// A module made by a markup source creator joins the active project of the
// main project group; a module read from its file, one of a creator that
// does not show its source, and one made without an active project do not.
TEST_F(ModuleHandlersTest, AModuleOfAMarkupCreatorJoinsTheActiveProject)
{
    const auto projectFiles = [](const IPtr<IOTAProject>& Project) {
        QStringList names;
        for (const QString& f : Supports<ICustomProject>(Project)->GetProjectFileList())
            names << QFileInfo(f).fileName();
        return names;
    };
    // Without a project a new page is made and joins nothing.
    const QString loose = dir.filePath(u"Loose1.htm"_s);
    kx::createModule(loose, u"<p>x</p>"_s, IPtr<IInterface>(new THTMLPageSourceCreator(loose, nullptr)));
    ASSERT_TRUE(kx::findModule(loose));

    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"Site.kproj"_s));
    kx::openProject(project);
    struct Case {
        QString name;
        IPtr<IInterface> creator;
        bool joins;
    };
    const auto file = [&](const char* Name) { return dir.filePath(QString::fromLatin1(Name)); };
    const QList<Case> cases{
        {u"Untitled1.htm"_s, IPtr<IInterface>(new THTMLPageSourceCreator(file("Untitled1.htm"), nullptr)), true},
        {u"Untitled2.htm"_s, IPtr<IInterface>(new TXHTMLPageSourceCreator(file("Untitled2.htm"), nullptr)), true},
        {u"Untitled1.xsl"_s, IPtr<IInterface>(new TXSLCreator(file("Untitled1.xsl"), nullptr)), true},
        {u"Hidden1.xsl"_s, IPtr<IInterface>(new THiddenXSLCreator(file("Hidden1.xsl"), nullptr)), false},
        {u"Plain1.htm"_s, nullptr, false},
    };
    for (const Case& c : cases) {
        const IPtr<TDocumentModule> m = kx::createModule(dir.filePath(c.name), u"<p>x</p>"_s, c.creator);
        ASSERT_TRUE(m) << qPrintable(c.name);
        EXPECT_EQ(projectFiles(project).contains(c.name), c.joins) << qPrintable(c.name);
    }
    // A page read from its file joins nothing either.
    openPage("<p>x</p>", u"read.html"_s);
    EXPECT_EQ(projectFiles(project), (QStringList{u"Untitled1.htm"_s, u"Untitled2.htm"_s, u"Untitled1.xsl"_s}));
    EXPECT_FALSE(projectFiles(project).contains(u"Loose1.htm"_s));
}

// The Design view's display makes the page's designer the active one: the
// host hears the root-activated designer event from the handler, with no
// root, and no component root stays active.
TEST_F(ModuleHandlersTest, DisplayingTheDesignerTellsTheHostItsDesignerHasNoRoot)
{
    QList<QPair<IInterface*, IRoot*>> heard;
    const int cookie = RootActivatedDesignerEvent().Add([&](IInterface* Sender, IRoot* Root) {
        heard.append({Sender, Root});
    });
    const IPtr<TDocumentModule> m = openPage("<html><body><p>one</p></body></html>");
    THtmModuleHandler* h = pageHandler(m.get());
    ASSERT_TRUE(h);
    activate(m);
    activate(m);
    ASSERT_EQ(heard.size(), 2) << "told at each display";
    EXPECT_EQ(heard[0].first, static_cast<IInterface*>(static_cast<IOTAModuleNotifier*>(h)));
    EXPECT_EQ(heard[0].second, nullptr);
    EXPECT_EQ(ActiveRoot(), nullptr);
    RootActivatedDesignerEvent().Remove(cookie);
}
