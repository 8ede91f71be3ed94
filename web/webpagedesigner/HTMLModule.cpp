// The designer's module handlers (HTMLModule.h).
#include "webpagedesigner/HTMLModule.h"

#include "HTMLModuleMarkup.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLErrorManager.h"
#include "webpagedesigner/HTMLModuleExplorerEntry.h"
#include "webpagedesigner/HtmlPalette.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/ModuleProjects.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectFileOps.h"
#include "webbrowser/WebBrowserEx.h"

#include <QFileInfo>
#include <QList>
#include <QTabWidget>

#include <mutex>
#include <utility>

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {

// Ext carries its leading dot and the last suffix counts, in any letter case: "a.b.HTM" gives
// "HTM", becomes ".HTM" and matches ".htm". A name without a suffix matches nothing, not even an
// empty Ext.
bool sameExt(const QString& FileName, const QString& Ext)
{
    const QString suffix = QFileInfo(FileName).suffix();
    return !suffix.isEmpty() && (u"."_s + suffix).compare(Ext, Qt::CaseInsensitive) == 0;
}

// The handlers alive, so that the package's going takes them off their
// modules (the host unloads packages on its main thread).
std::mutex gLiveLock;
// Callers hold gLiveLock. As a local static the list exists from its first use, whatever the order
// in which globals are built. It holds plain pointers, so a handler puts itself in when
// constructed and takes itself out when destructed.
QList<TBaseHtmlModuleHandler*>& liveHandlers()
{
    static QList<TBaseHtmlModuleHandler*> l;
    return l;
}
QList<THTMLModuleErrors*>& liveErrors()
{
    static QList<THTMLModuleErrors*> l;
    return l;
}

// An index of -1 means not registered. Unregistering brings the struct back to this state, so the
// handlers can be registered again.
struct Registered {
    int htm = -1;
    int baseHtm = -1;
    kx::RegistrationHandle openHandler;
};
Registered& registered()
{
    static Registered r;
    return r;
}

// A module made by a source creator that answers its fifth query (the
// markup creators' GetShowSource) with true joins the active project of
// the main project group, when that project takes files.
void addToActiveProject(TDocumentModule* Module)
{
    const auto creator = Supports<IOTAModuleCreatorFiles>(Module->Creator());
    if (!creator || !creator->GetShowSource()) return;
    const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : nullptr;
    const IPtr<IOTAProject> project = group ? group->GetActiveProject() : nullptr;
    if (const auto files = Supports<IOTAProjectFileOperations>(project)) files->AddFile(Module->FileName(), false);
}

} // namespace

// Gives the module's first file editor, or null when the host offers no module services, no module
// is found for FileName or the module has no text buffer. The explorer calls this whenever it
// needs an editor, so it has to cope with null.
IPtr<IOTASourceEditor> GetMarkupOTAEditor(const QString& FileName)
{
    if (!Supports<IOTAModuleServices>(KestrixIDEServices())) return nullptr;
    const IPtr<TDocumentModule> module = kx::findModule(FileName);
    if (!module || !module->Buffer()) return nullptr;
    return module->ModuleInterface()->GetModuleFileEditor(0);
}

bool IsImageFile(const QString& FileName)
{
    // The entries of ImageFileExts need their leading dot, as sameExt compares with one.
    for (const QString& ext : ImageFileExts)
        if (sameExt(FileName, ext)) return true;
    return false;
}

// This test divides files between the two gauntlet members: THtmGauntletHandler takes those it
// accepts and TBaseHtmGauntletHandler refuses them, so a page does not get both handlers.
bool IsHtmlPageFile(const QString& FileName) { return sameExt(FileName, u".htm"_s) || sameExt(FileName, u".html"_s); }

// ---- TBaseHtmlModuleHandler ---------------------------------------------------------

TBaseHtmlModuleHandler::TBaseHtmlModuleHandler(TDocumentModule* Module) : FSourceModule(Module)
{
    // The design commands follow the module's changes and its buffer's caret.
    FModuleChanged = kx::addHandler(kx::moduleModifiedEvent(), [](const QString& ModuleName) {
        if (THTMLDesignerCommands* commands = HTMLDesignerCommandsMade()) commands->ModuleChanged(ModuleName);
    });
    if (const IPtr<TEditBuffer> buffer = Module->Buffer()) {
        const auto caretMoved = [](TEditView* View) {
            if (THTMLDesignerCommands* commands = HTMLDesignerCommandsMade())
                commands->EditorCaretPosChange(IPtr<IOTAEditView>(View));
        };
        const int col = buffer->CaretColChanged.Add(caretMoved);
        const int line = buffer->CaretLineChanged.Add(caretMoved);
        // The handle captures the buffer along with both cookies, so the buffer is still there
        // when Destroyed resets the handle and the two removals run.
        FCaretPosChange = kx::RegistrationHandle([buffer, col, line] {
            buffer->CaretColChanged.Remove(col);
            buffer->CaretLineChanged.Remove(line);
        });
    }
    // The event is not tied to a module: a handler also hears of switches in windows that show
    // other modules, and has to look at the window's tabs itself.
    FSwitchViews = kx::addHandler(efEditorSwitchViewsEvent(), [this](TEditWindow* Window) { SwitchViews(Window); });
    addToActiveProject(Module);
    std::lock_guard g(gLiveLock);
    liveHandlers().append(this);
}

TBaseHtmlModuleHandler::~TBaseHtmlModuleHandler()
{
    // The destructor takes gLiveLock, so code that holds this lock must not drop the last
    // reference to a handler.
    std::lock_guard g(gLiveLock);
    liveHandlers().removeOne(this);
}

IPtr<TBaseHtmlModuleHandler> TBaseHtmlModuleHandler::Create(TDocumentModule* Module)
{
    IPtr<TBaseHtmlModuleHandler> h(new TBaseHtmlModuleHandler(Module));
    // The module gets the IOTAModuleNotifier side of the object, the same one that Destroyed hands
    // to RemoveModuleHandler. Another base could give a different pointer, which the module would
    // not find in its list.
    Module->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleNotifier*>(h.get())));
    return h;
}

TOTARegions TBaseHtmlModuleHandler::GetRegions(const QString& FileName)
{
    if (!designerOptions().DesignerCodeFolding.Value()) return {};
    return kx::designer::markupRegions(FileName);
}

// Tells the design commands which edit view is current. Tab 0 is the code view, so the window's
// view is passed on when that tab is selected, when the window has no view tabs, or when its tabs
// are not the editor area's current page.
void TBaseHtmlModuleHandler::SwitchViews(TEditWindow* Window)
{
    THTMLDesignerCommands* commands = HTMLDesignerCommandsMade();
    if (!commands || !Window) return;
    // While a sub-view (the Design view) is in front of the window's page,
    // no code view shows: the commands hear of no edit view.
    if (kx::TEditorViewTabs* tabs = kx::editWindowViewTabs(Window);
        tabs && kx::editorArea()->currentWidget() == tabs && tabs->currentIndex() != 0) {
        commands->SwitchViews({});
        return;
    }
    commands->SwitchViews(IPtr<IOTAEditView>(Window->CurrentView().get()));
}

// Cuts the handler off from its module; DetachHtmlModuleHandlers calls it too. The event handles
// go first, so no callback arrives at a half-detached handler. A second call finds FSourceModule
// null and skips the removal.
void TBaseHtmlModuleHandler::Destroyed()
{
    const IPtr<IOTAModuleNotifier> keep(this); // the module may let go of its last reference
    FSwitchViews.reset();
    FModuleChanged.reset();
    FCaretPosChange.reset();
    TDocumentModule* module = std::exchange(FSourceModule, nullptr);
    if (module) module->RemoveModuleHandler(IPtr<IInterface>(keep));
    if (THTMLDesignerCommands* commands = HTMLDesignerCommandsMade(); commands && commands->HasHTMLSelectionManager())
        commands->HTMLSelectionManager()->ClearPropertyInspector();
    ClearHTMLErrorMgr();
}

// ---- THtmModuleHandler --------------------------------------------------------------

THtmModuleHandler::THtmModuleHandler(TDocumentModule* Module)
    : TBaseHtmlModuleHandler(Module), FBuffer(Module->Buffer())
{
    // The callback holds a bare this, so it has to come off the buffer before the handler goes.
    // The cookie is kept for that, and -1 means there is nothing to remove.
    if (FBuffer) FChangedCookie = FBuffer->Changed.Add([this](int) { Modified(); });
}

THtmModuleHandler::~THtmModuleHandler()
{
    // After Destroyed the cookie is -1 and the frame null, so nothing is left to do here. These
    // steps serve a handler that goes without that call.
    if (FBuffer && FChangedCookie >= 0) FBuffer->Changed.Remove(FChangedCookie);
    if (FHTMLDesignerFrame) {
        // Cleared first, as the callback would write to FHTMLDesignerFrame while the handler is
        // being destructed.
        FHTMLDesignerFrame->FOnFrameDestroy = nullptr;
        delete std::exchange(FHTMLDesignerFrame, nullptr);
    }
}

IPtr<THtmModuleHandler> THtmModuleHandler::Create(TDocumentModule* Module)
{
    IPtr<THtmModuleHandler> h(new THtmModuleHandler(Module));
    Module->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleNotifier*>(h.get())));
    // The index has to be kept: Destroyed can take the notifier out again only by it.
    if (const auto module = Supports<IOTAModule>(IPtr<IInterface>(Module->ModuleInterface())))
        h->FNotifierIndex = module->AddNotifier(IPtr<IOTAModuleNotifier>(h.get()));
    // Nothing has been loaded yet, so the first DesignerActivating must load the page.
    h->FDesignerReloadNeeded = true;
    return h;
}

// After Destroyed the handler itself stands in for the module, so the frame is still given a
// context that is not null.
IPtr<IInterface> THtmModuleHandler::moduleContext()
{
    return FSourceModule ? IPtr<IInterface>(FSourceModule) : IPtr<IInterface>(static_cast<IHtmUpdater*>(this));
}

// The frame is made on first request, so a page edited purely as text needs no browser. Methods
// that must not create one test FHTMLDesignerFrame instead of calling this.
THTMLBaseFrameWindow* THtmModuleHandler::GetHTMLEditor()
{
    if (!FHTMLDesignerFrame) {
        FHTMLDesignerFrame = new THTMLEditorFrame();
        // When something else destroys the frame, this clears the pointer, so the handler neither
        // uses nor deletes it afterwards.
        FHTMLDesignerFrame->FOnFrameDestroy = [this](TComponent*) { FHTMLDesignerFrame = nullptr; };
        FHTMLDesignerFrame->FOnModified = [this](TComponent* Sender) { DoModified(Sender); };
    }
    return FHTMLDesignerFrame;
}

// Brings the designer in line with the source before it shows. The browser's mode is matched ahead
// of the reload check, so one load covers both stale text and a changed mode.
void THtmModuleHandler::DesignerActivating(const IPtr<IInterface>& Context)
{
    // The page's designer is the active one now: it has no root.
    RootActivatedDesignerEvent().Send(static_cast<IOTAModuleNotifier*>(this), nullptr);
    // The module becomes the active one.
    if (FBuffer) {
        const QList<IPtr<TEditBuffer>> open = kx::openEditors();
        if (open.contains(FBuffer) && open.last() != FBuffer) kx::bringEditorToFront(FBuffer);
    }
    THTMLBaseFrameWindow* frame = GetHTMLEditor();
    // UserMode follows the buffer's read-only state. If the buffer has become read-only while
    // UserMode is still false, the two differ, so the mode is set to true and the page is loaded
    // again below.
    if (FBuffer && FBuffer->GetIsReadOnly() != frame->GetWebBrowserEx1()->UserMode()) {
        FDesignerReloadNeeded = true;
        frame->GetWebBrowserEx1()->SetUserMode(FBuffer->GetIsReadOnly());
    }
    if (FDesignerReloadNeeded) {
        frame->LoadHTMLIntoDesigner(Context, 0);
        FDesignerReloadNeeded = false;
    }
}

void THtmModuleHandler::Hide() { FlushDesigner(); }

// Writes the designer's edits into the source, for Hide and BeforeSave. Without a frame there are
// no such edits.
void THtmModuleHandler::FlushDesigner()
{
    if (!FHTMLDesignerFrame) return;
    FHTMLDesignerFrame->LoadHTMLIntoCodeEditor(moduleContext(), false, FHTMLDesignerFrame->WriteOffset());
    // After a failed write-back the frame stays marked as modified, so its edits do not count as
    // stored and a later flush can try again.
    if (!FHTMLDesignerFrame->LastWriteBackFailed()) FHTMLDesignerFrame->ClearModified();
}

void THtmModuleHandler::DoModified(TComponent*)
{
    // Modified sets this flag and may be reached while ModuleModified runs. Putting the earlier
    // value back keeps the designer's own edit from forcing a reload of itself, while a reload
    // that was already pending stays pending.
    const bool reload = FDesignerReloadNeeded;
    if (FSourceModule) FSourceModule->ModuleModified();
    FDesignerReloadNeeded = reload;
}

IPtr<IOTAEditReader> THtmModuleHandler::CreateReader()
{
    return FSourceModule && FBuffer ? FBuffer->CreateReader() : nullptr;
}

// The writer is the undoable kind, so what is written through it can be undone in the editor. It
// is null once the module is gone or when there is no buffer.
IPtr<IOTAEditWriter> THtmModuleHandler::CreateWriter()
{
    return FSourceModule && FBuffer ? FBuffer->CreateUndoableWriter() : nullptr;
}

IPtr<IOTASourceEditor> THtmModuleHandler::GetSourceEditor()
{
    if (!FSourceModule || !FBuffer) return nullptr;
    return IPtr<IOTASourceEditor>(new TSourceEditor(FBuffer, FSourceModule->FileName()));
}

bool THtmModuleHandler::GetReadOnly() { return FSourceModule && FBuffer && FBuffer->GetIsReadOnly(); }

// Looks the file's project up anew on each call. The result is null for a detached handler too, so
// callers that have tested it may use FSourceModule without a check of their own.
template <class T>
IPtr<T> THtmModuleHandler::projectInterface()
{
    if (!FSourceModule) return nullptr;
    return Supports<T>(kx::projectOfFile(FSourceModule->FileName()));
}

// Without a project that offers the interface, Busy is not written and keeps the caller's value.
bool THtmModuleHandler::CanViewInBrowser(bool& Busy)
{
    const auto p = projectInterface<IViewInBrowserProject>();
    return p && p->CanViewInBrowser(FSourceModule->FileName(), Busy);
}

void THtmModuleHandler::ViewInBrowser()
{
    if (const auto p = projectInterface<IViewInBrowserProject>()) p->ViewInBrowser(FSourceModule->FileName());
}

bool THtmModuleHandler::CanViewWith(bool& Busy)
{
    const auto p = projectInterface<IViewInBrowserProject>();
    return p && p->CanViewWith(FSourceModule->FileName(), Busy);
}

void THtmModuleHandler::ViewWith()
{
    if (const auto p = projectInterface<IViewInBrowserProject>()) p->ViewWith(FSourceModule->FileName());
}

bool THtmModuleHandler::CanAddToRepository()
{
    const auto p = projectInterface<IAddToRepositoryProject>();
    return p && p->CanAddToRepository(IPtr<IInterface>(FSourceModule));
}

void THtmModuleHandler::AddToRepository()
{
    if (const auto p = projectInterface<IAddToRepositoryProject>()) p->AddToRepository(IPtr<IInterface>(FSourceModule));
}

void THtmModuleHandler::AddToProject(const IPtr<IInterface>& Project, const QString&)
{
    // The project's file operations list the page as a plain file.
    if (!FSourceModule) return;
    if (const auto files = Supports<IOTAProjectFileOperations>(Project))
        files->AddFile(FSourceModule->FileName(), false);
}

void THtmModuleHandler::ReloadFile()
{
    // Loads at once, neither asking nor changing FDesignerReloadNeeded.
    if (FHTMLDesignerFrame) FHTMLDesignerFrame->LoadHTMLIntoDesigner(moduleContext(), 0);
}

IPtr<IExplorerController> THtmModuleHandler::GetExplorerController() { return HTMLModuleExplor(); }

IPtr<IOTAEditBuffer> THtmModuleHandler::GetEditBuffer()
{
    return FSourceModule && FBuffer ? IPtr<IOTAEditBuffer>(FBuffer.get()) : nullptr;
}

void THtmModuleHandler::GetDefaultEditViewName(QString& Name)
{
    // The Design view goes by a fixed id, the code view by the file's name. Other settings give an
    // empty name.
    switch (designerOptions().GetDefaultEditorView()) {
    case devDesigner: Name = sHTMLDesignerViewId; break;
    case devMarkupEditor: Name = FSourceModule ? FSourceModule->FileName() : QString(); break;
    default: Name.clear();
    }
}

void THtmModuleHandler::ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& Item)
{
    if (FHTMLDesignerFrame) FHTMLDesignerFrame->ExecutePaletteItem(Item);
}

bool THtmModuleHandler::GetIsModuleModified() { return FSourceModule && FSourceModule->Modified(); }

bool THtmModuleHandler::ShowExternalViewer()
{
    if (!FSourceModule || !FBuffer || !FBuffer->GetTopView()) return false;
    kx::TEditorViewTabs* tabs = kx::showModuleViews(FSourceModule);
    // The index is -1 without tabs, and 0 is the code view, so only an index above 0 can be the
    // Design view.
    const int tab = tabs ? tabs->TabOf(sHTMLDesignerViewId) : -1;
    if (tab <= 0) return false;
    tabs->setCurrentIndex(tab);
    return true;
}

void THtmModuleHandler::AfterSave()
{
    TBaseHtmlModuleHandler::AfterSave();
    if (FHTMLDesignerFrame) FHTMLDesignerFrame->GetWebBrowserEx1()->ClearDirtyFlag();
}

void THtmModuleHandler::BeforeSave()
{
    // The flush has to come before the save, so that the text written to disk holds the design
    // edits.
    FlushDesigner();
    TBaseHtmlModuleHandler::BeforeSave();
}

// Sets just a flag. The load waits for the next DesignerActivating, so typing in the source does
// not reload the browser at each change.
void THtmModuleHandler::Modified() { FDesignerReloadNeeded = true; }

void THtmModuleHandler::Destroyed()
{
    const IPtr<IOTAModuleNotifier> keep(this);
    if (const auto palette = Supports<IOTAPaletteServices>(KestrixIDEServices()))
        palette->RemovePaletteState(sHTMLEditorActive);
    // The notifier is removed before the base's Destroyed runs, because that clears FSourceModule,
    // which is needed here.
    if (FNotifierIndex != -1 && FSourceModule) {
        if (const auto module = Supports<IOTAModule>(IPtr<IInterface>(FSourceModule->ModuleInterface())))
            module->RemoveNotifier(FNotifierIndex);
    }
    FNotifierIndex = -1;
    // Setting the cookie to -1 keeps the destructor from removing the callback a second time.
    if (FBuffer && FChangedCookie >= 0) FBuffer->Changed.Remove(std::exchange(FChangedCookie, -1));
    // A frame that is being destroyed has told its destroy event already.
    if (THTMLBaseFrameWindow* frame = std::exchange(FHTMLDesignerFrame, nullptr)) {
        frame->FOnFrameDestroy = nullptr;
        frame->FOnModified = nullptr;
        delete frame;
    }
    TBaseHtmlModuleHandler::Destroyed();
}

// The code view came to the front of the page's view tabs: the designer's
// changes go into the source.
void THtmModuleHandler::SwitchViews(TEditWindow* Window)
{
    if (!FSourceModule) return;
    // Comparing the context keeps a switch in another module's tabs from flushing this page. The
    // flush comes before the base call, so the commands hear of the edit view when the source
    // already has the design edits.
    if (kx::TEditorViewTabs* tabs = kx::editWindowViewTabs(Window);
        tabs && tabs->currentIndex() == 0 && tabs->Context().get() == static_cast<IInterface*>(FSourceModule))
        Hide();
    TBaseHtmlModuleHandler::SwitchViews(Window);
}

// ---- THTMLModuleErrors --------------------------------------------------------------

THTMLModuleErrors::THTMLModuleErrors(TDocumentModule* Module)
    : FModule(IPtr<IInterface>(Module->ModuleInterface())), FSourceModule(Module)
{
    std::lock_guard g(gLiveLock);
    liveErrors().append(this);
}

IPtr<THTMLModuleErrors> THTMLModuleErrors::Create(TDocumentModule* Module)
{
    IPtr<THTMLModuleErrors> e(new THTMLModuleErrors(Module));
    Module->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleErrors*>(e.get())));
    return e;
}

TOTAErrors THTMLModuleErrors::GetErrors(const QString& FileName)
{
    // A null FModule marks a detached object, which reports no errors. An empty FileName stands
    // for the module's own file.
    if (!FModule) return {};
    return kx::designer::markupErrors(FileName.isEmpty() && FSourceModule ? FSourceModule->FileName() : FileName);
}

void THTMLModuleErrors::Destroyed()
{
    // Needed to the end of the method: the module may drop its reference in RemoveModuleHandler,
    // and the list entry is still to be taken out after that.
    const IPtr<IOTAModuleErrors> keep(this);
    FModule = nullptr;
    if (TDocumentModule* module = std::exchange(FSourceModule, nullptr))
        module->RemoveModuleHandler(IPtr<IInterface>(keep));
    std::lock_guard g(gLiveLock);
    liveErrors().removeOne(this);
}

// ---- the gauntlet and the open handler ---------------------------------------------

void THtmGauntletHandler::AttachHandler(const IPtr<IInterface>& Module)
{
    auto* module = dynamic_cast<TDocumentModule*>(Module.get());
    if (!module || !module->Buffer() || !IsHtmlPageFile(module->FileName())) return;
    // The returned pointers can be dropped, since each Create has handed its object to the module.
    THtmModuleHandler::Create(module);
    THTMLModuleErrors::Create(module);
}

void TBaseHtmGauntletHandler::AttachHandler(const IPtr<IInterface>& Module)
{
    auto* module = dynamic_cast<TDocumentModule*>(Module.get());
    if (!module || !module->Buffer()) return;
    const QString fileName = module->FileName();
    // A page such as "index.html" is refused here because THtmGauntletHandler serves it. Other
    // markup files get the plain handler, without a designer frame or an error list.
    if (!kx::designer::markupManagerHandles(fileName) || IsHtmlPageFile(fileName)) return;
    TBaseHtmlModuleHandler::Create(module);
}

IPtr<IInterface> TWebFilesOpenHandler::FileOpen(int, const QString& FileName, bool Show)
{
    // kx::openModule answers the module open already, else makes one.
    IPtr<TDocumentModule> module = kx::openModule(FileName);
    if (Show) {
        kx::showModule(FileName);
        kx::showEditorDefaultView(module.get());
    }
    return IPtr<IInterface>(module.get());
}

bool TWebFilesOpenHandler::CanOpen(int, const QString& FileName) { return IsHtmlPageFile(FileName); }

void TWebFilesOpenHandler::GetFilters(QStringList& Filters, bool ProjectOnly)
{
    if (!ProjectOnly) Filters << sWebFilesFilter;
}

void RegisterHtmlModuleHandlers()
{
    Registered& r = registered();
    // The htm index stands for the whole registration, so a repeated call adds nothing.
    if (r.htm >= 0) return;
    r.htm = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(new THtmGauntletHandler), 1000);
    r.baseHtm =
        kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(new TBaseHtmGauntletHandler), 1000);
    r.openHandler =
        kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new TWebFilesOpenHandler), u"TWebFilesOpenHandler"_s);
}

void UnRegisterHtmlModuleHandlers()
{
    Registered& r = registered();
    r.openHandler.reset();
    // Swapping in -1 makes a second call skip the removal and lets RegisterHtmlModuleHandlers run
    // again later.
    if (r.baseHtm >= 0) kx::removeModuleHandlerGauntletMember(std::exchange(r.baseHtm, -1));
    if (r.htm >= 0) kx::removeModuleHandlerGauntletMember(std::exchange(r.htm, -1));
}

bool HtmlModuleHandlersRegistered() { return registered().htm >= 0; }

void DetachHtmlModuleHandlers()
{
    // References are collected under the lock, but Destroyed is called after its release:
    // THTMLModuleErrors::Destroyed and the handler's destructor lock gLiveLock themselves, and a
    // std::mutex cannot be locked twice by one thread. The list is declared outside the block so
    // that its references, perhaps the last ones, are also dropped without the lock.
    QList<IPtr<IOTAModuleNotifier>> live;
    {
        std::lock_guard g(gLiveLock);
        // A detached handler stays listed until its destructor runs. It has no module any more and
        // is passed over.
        for (TBaseHtmlModuleHandler* h : liveHandlers())
            if (h->SourceModule()) live << IPtr<IOTAModuleNotifier>(h);
        for (THTMLModuleErrors* e : liveErrors()) live << IPtr<IOTAModuleNotifier>(e);
    }
    for (const auto& n : live) n->Destroyed();
}
