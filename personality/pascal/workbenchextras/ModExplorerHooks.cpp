// The Code Explorer's bindings to the editor windows: one explorer per
// window, its editor side, the model listener and the editor-services and
// Structure-view hooks that create, refresh and drop the explorers.
#include "workbenchextras/ModExplorerForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/ModExplorerOptions.h"
#include "hostdesign/RegistrationHandles.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "rtl/Format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTreeWidget>

namespace ModExplorerForm {

namespace {

// Keeps one explorer per edit window, showing the model that the window's source module supplies,
// and keeps the Structure view on a matching context while that view shows source. Editor,
// Structure-view and options events reach TCodeExplorerEditorHooks, which finds the TExplorerData
// concerned; its Update fetches controller and model, listens for model changes and fills the
// frame. Focus and actions in the frame or the Structure view travel the other way, to the
// controller, which is handed a TExplorerEditor as its way back to the editor. The shared state
// hangs off one static HooksState, filled by InitializeEditorWindowHooks and emptied by
// finalization.
const QString kSourceStructure = QStringLiteral("SourceCode.StructureType");

// The startup handle stands apart from the installed list because IDERegister makes it before the
// hooks exist. isInstalled keeps a second installation from registering everything twice.
struct HooksState {
    IPtr<TCodeExplorerEditorHooks> hooks;
    // The hooks' notifiers and the options' handler.
    kx::RegistrationList installed;
    bool isInstalled = false;
    kx::RegistrationHandle startup;
};

// A function-local static is built on the first call, so no caller depends on the initialization
// order of globals.
HooksState& hs()
{
    static HooksState s;
    return s;
}

// Without a Structure view this is false, so code that runs after a true result uses
// StructureView() with no null check of its own.
bool structureShowsSource()
{
    auto sv = StructureView();
    return sv && sv->GetStructureType() == kSourceStructure;
}

TEditWindow* windowOf(const IPtr<INTAEditWindow>& Window) { return Window ? Window->GetForm() : nullptr; }

} // namespace

// ---- the editor side -------------------------------------------------------------------

void TExplorerEditor::FocusNode(const IPtr<IGraphLocation>& Location)
{
    // ~TExplorerData clears FExplorerData, since a controller may hold this object longer than the
    // explorer lives. The methods here test it and then do nothing or return an empty result.
    if (FExplorerData) FExplorerData->ExplorerFrame()->FocusNode(Location);
}

IPtr<IOTAEditView> TExplorerEditor::GetEditView()
{
    TEditWindow* w = FExplorerData ? FExplorerData->EditWindow() : nullptr;
    return w && w->CurrentView() ? IPtr<IOTAEditView>(w->CurrentView().get()) : IPtr<IOTAEditView>();
}

int TExplorerEditor::GetCaretOffset()
{
    IPtr<IOTAEditView> v = GetEditView();
    // Without a view the offset is 0, which a caller cannot tell from a caret at the start of the
    // text.
    return v ? int(v->PosToOffset(v->GetCursorPos())) : 0;
}

void TExplorerEditor::ShowText(int Start, int End)
{
    Q_UNUSED(End);
    IPtr<IOTAEditView> v = GetEditView();
    if (!v) return;
    // The module's own buffer when it offers one, else the view's.
    IPtr<IOTAEditBuffer> buffer;
    if (auto m = Supports<IExplorerEditModule>(SourceModuleOf(GetFileName()))) buffer = m->GetEditBuffer();
    IPtr<IOTAEditView> target = buffer && buffer->GetTopView() ? buffer->GetTopView() : v;
    const TOTAEditPos pos = target->OffsetToPos(Start);
    target->SetCursorPos(pos);
    if (pos.Line < target->GetTopRow() || pos.Line > target->GetBottomRow()) target->SetTopRow(pos.Line);
}

void TExplorerEditor::Disable()
{
    if (FExplorerData) FExplorerData->ExplorerFrame()->Disable();
}

void TExplorerEditor::Enable()
{
    if (FExplorerData) FExplorerData->ExplorerFrame()->Enable();
}

// The name is read from the current view at each call, so it follows tab switches. It is empty
// when there is no view or no buffer.
QString TExplorerEditor::GetFileName()
{
    IPtr<IOTAEditView> v = GetEditView();
    IPtr<IOTAEditBuffer> b = v ? v->GetBuffer() : IPtr<IOTAEditBuffer>();
    return b ? b->GetFileName() : QString();
}

TEditWindow* TExplorerEditor::GetEditWindow() { return FExplorerData ? FExplorerData->EditWindow() : nullptr; }

// ---- the model listener ---------------------------------------------------------------------

void TModelListener::changed()
{
    // A refresh delivered on the parse thread is shown on the main thread;
    // the explorer is looked at only there.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The queued call holds its own reference, so the listener outlives a DetachListener that
        // comes first. By then FExplorerData is null and apply() returns at once.
        IPtr<TModelListener> self(this);
        QMetaObject::invokeMethod(
            app, [self] { self->apply(); }, Qt::QueuedConnection);
        return;
    }
    apply();
}

void TModelListener::apply()
{
    if (!FExplorerData || !FExplorerData->ExplorerFrame()) return;
    FExplorerData->ExplorerFrame()->Refresh();
    if (structureShowsSource()) StructureView()->StructureChanged(false);
}

// Takes the controller away from each explorer that uses it and leaves those explorers registered
// but empty. A later Update asks the source module for a controller again.
void DropController(IExplorerController* Controller)
{
    if (!Controller) return;
    // The Structure view lets go too when it shows the controller or one of
    // its models.
    const IPtr<IOTAStructureView> sv = StructureView();
    // Holding the context keeps the object alive through the loop, so the pointer comparisons
    // below stay meaningful.
    const IPtr<IOTAStructureContext> shown = sv ? sv->GetStructureContext() : IPtr<IOTAStructureContext>();
    bool shownGoes = shown && Supports<IExplorerController>(shown).get() == Controller;
    if (EditorWindowHooks())
        for (TExplorerData* d : EditorWindowHooks()->ExplorerViews()) {
            if (d->ExplorerController.get() != Controller) continue;
            const IPtr<IGraphModel> model = d->ExplorerFrame() ? d->ExplorerFrame()->GetModel() : IPtr<IGraphModel>();
            // This must be decided before NewModel empties the frame below, because afterwards the
            // model can no longer be matched with the shown context.
            if (shown && model && Supports<IOTAStructureContext>(model).get() == shown.get()) shownGoes = true;
            // The listener goes first, so that a model change during the release does not refresh
            // this explorer. The controller reference is dropped last, as ReleaseEditor is still
            // called through it.
            d->DetachListener();
            d->ExplorerController->ReleaseEditor(d->ExplorerEditor());
            d->ExplorerController = {};
            if (d->ExplorerFrame()) d->ExplorerFrame()->NewModel(QString(), {});
        }
    // shownGoes can only be true when a context was found, and that needs a Structure view, so sv
    // is not null here.
    if (shownGoes) sv->SetStructureContext({});
}

namespace {
// The host's parse thread runs the explorers' parses the scheduler was asked for.
class TScheduledParses : public TInterfacedObject, public Pasmgr::IParseThreadParser {
public:
    KX_INTERFACES(Pasmgr::IParseThreadParser)
    void Parse() override { kx::runScheduledParses(); }
};
} // namespace

// ---- one explorer ---------------------------------------------------------------------------

TExplorerData::TExplorerData(TDockableForm* ExplorerForm, const IPtr<INTAEditWindow>& EditWindow)
    : FExplorerForm(ExplorerForm), FEditWindow(windowOf(EditWindow)), FNTAEditWindow(EditWindow)
{
    InstallCaretLineHook();
    FExplorerFrame = new TPasModExpFrame(ExplorerForm);
    FExplorerFrame->SetParent(ExplorerForm);
    FExplorerFrame->Widget()->show();
    // Both frame callbacks capture a bare this, which is why the destructor clears them before it
    // takes anything else apart. They read ExplorerController when they run, so a controller
    // changed by Update needs no new binding.
    FExplorerFrame->OnLocation = [this](const IPtr<IGraphLocation>& Location, const IPtr<IGraphModel>& Model) {
        if (ExplorerController) ExplorerController->LocationFocused(FExplorerEditor, Model, Location);
    };
    FExplorerFrame->OnAction = [this] {
        if (ExplorerController)
            ExplorerController->DefaultAction(FExplorerEditor, FExplorerFrame->GetModel(),
                                              FExplorerFrame->GetFocusedLocation());
    };
    // A negative offset means that no images have been registered yet. Once AddImages has given an
    // offset of 0 or more, later explorers reuse it; without a Structure view the next explorer
    // tries again.
    if (StructureNodeImageOffset() < 0)
        if (auto sv = StructureView()) {
            TImageList images;
            StructureNodeImageOffset() = sv->AddImages(&images);
        }
    FExplorerEditor = IPtr<IExplorerEditor>(new TExplorerEditor(this));
}

TExplorerData::~TExplorerData()
{
    // The caret-line lambda captures this object, so it has to leave the editor's event before the
    // object is gone.
    if (FViewLineHooked && FEditWindow && FEditWindow->Editor())
        FEditWindow->Editor()->ViewLineChanged.Remove(FViewLineCookie);
    if (FExplorerFrame) {
        FExplorerFrame->OnLocation = {};
        FExplorerFrame->OnAction = {};
    }
    // The model and the controller are let go while FExplorerEditor is still intact, because
    // ReleaseEditor needs it as the key to what it should release.
    DetachListener();
    if (ExplorerController) ExplorerController->ReleaseEditor(FExplorerEditor);
    ExplorerController = {};
    // Others may still hold the editor interface, so its back pointer is cut and later calls
    // through it find no explorer.
    if (auto* e = dynamic_cast<TExplorerEditor*>(FExplorerEditor.get())) e->FExplorerData = nullptr;
    // WindowNotification set this handler on the form; clearing it stops visibility changes from
    // looking for an explorer that is going away.
    if (FExplorerForm) FExplorerForm->OnVisibleChanged = {};
    delete FExplorerFrame.data();
}

void TExplorerData::InstallCaretLineHook()
{
    // The flag makes repeated calls harmless. When the window has no editor yet nothing is
    // recorded, so a later call, such as the one from DefaultNodeAction, can still install the
    // hook.
    if (FViewLineHooked || !FEditWindow || !FEditWindow->Editor()) return;
    FViewLineCookie = FEditWindow->Editor()->ViewLineChanged.Add([this](int) {
        if (ExplorerController && FNTAEditWindow && FNTAEditWindow->GetIsViewLineHookActive())
            ExplorerController->CaretLineChanged(FExplorerEditor);
    });
    FViewLineHooked = true;
}

void TExplorerData::DetachListener()
{
    if (FModelListener) {
        // Clearing the back pointer before the removal also disarms an apply() that is already
        // queued for the main thread.
        FModelListener->FExplorerData = nullptr;
        if (FListenedModel) FListenedModel->RemoveModelListener(IPtr<IGraphModelListener>(FModelListener.get()));
    }
    FModelListener = {};
    // Both fields are emptied together: Update takes a null FModelListener as the sign that it
    // must register a new one.
    FListenedModel = {};
}

// Brings the explorer in line with the window's current view. It may be called repeatedly: an
// unchanged controller is not released and an unchanged model keeps its listener, but the frame is
// filled again each time.
void TExplorerData::Update()
{
    if (!FExplorerFrame || !FEditWindow || !FEditWindow->CurrentView()) return;
    const QString file = FExplorerEditor ? Supports<IExplorerEditorFile>(FExplorerEditor)->GetFileName() : QString();
    IPtr<IExplorerController> controller;
    if (auto m = Supports<IExplorerEditModule>(SourceModuleOf(file))) controller = m->GetExplorerController();
    // Only a controller that is being replaced has to release the editor. Moving from a module
    // with controller A to one with B releases A; moving to a module without a controller releases
    // A too, and the else branch then empties the frame.
    if (ExplorerController && ExplorerController.get() != controller.get())
        ExplorerController->ReleaseEditor(FExplorerEditor);
    ExplorerController = controller;

    if (ExplorerController && FExplorerEditor) {
        IPtr<IGraphModel> model = ExplorerController->GetModel(FExplorerEditor);
        const QString name = QFileInfo(file).fileName();
        // A different model, or none, ends the old registration first, so one explorer listens to
        // at most one model.
        if (model.get() != FListenedModel.get()) DetachListener();
        // Listening starts before the tree is read, so that a parse that
        // ends in between is not missed.
        if (model && !FModelListener) {
            FModelListener = IPtr<TModelListener>(new TModelListener(this));
            FListenedModel = model;
            FListenedModel->AddModelListener(IPtr<IGraphModelListener>(FModelListener.get()));
        }
        FExplorerFrame->NewModel(name, model);
        FEditWindow->UpdateDockForm(sCodeExplorerFormName, FExplorerFrame->Widget(),
                                    Format(sModExpTitle, {TVarRec(name)}));
        auto sv = StructureView();
        // The Structure view can show the same model, so the controller is told it is visible even
        // when the explorer's own form is hidden.
        const bool visible = (FExplorerForm && FExplorerForm->Visible()) || (sv && sv->IsVisible());
        ExplorerController->VisibleChanged(FExplorerEditor, visible);
    } else {
        DetachListener();
        FEditWindow->UpdateDockForm(sCodeExplorerFormName, FExplorerFrame->Widget(), sCodeExplorerCaption);
        FExplorerFrame->NewModel(QString(), {});
    }
    if (structureShowsSource()) {
        auto ctx = Supports<IOTAStructureContext>(FExplorerFrame->GetModel());
        // Setting the context only when it differs avoids needless change notifications. A frame
        // without a model gives a null context, which clears the view.
        if (StructureView()->GetStructureContext().get() != ctx.get()) StructureView()->SetStructureContext(ctx);
    }
}

// ---- the hooks ------------------------------------------------------------------------------

TCodeExplorerEditorHooks::~TCodeExplorerEditorHooks()
{
    // The member list is emptied before the explorers are deleted, so a callback during their
    // destruction finds none through DataOf.
    const auto views = FExplorerViews;
    FExplorerViews.clear();
    qDeleteAll(views);
}

TExplorerData* TCodeExplorerEditorHooks::DataOf(TEditWindow* Window) const
{
    for (TExplorerData* d : FExplorerViews)
        if (d->EditWindow() == Window) return d;
    return nullptr;
}

// Structure-view events name no edit window, so the first window in the list stands for them. The
// result is null when there are no windows or that one has no explorer.
TExplorerData* TCodeExplorerEditorHooks::firstData() const
{
    const QList<TEditWindow*> windows = EditWindowList();
    return windows.isEmpty() ? nullptr : DataOf(windows.first());
}

void TCodeExplorerEditorHooks::WindowNotification(const IPtr<INTAEditWindow>& Window, int Operation)
{
    TEditWindow* w = windowOf(Window);
    if (!w) return;
    if (Operation == 0) {
        // A window that already has an explorer is skipped, so the pass over existing windows
        // during installation cannot create a second one.
        if (DataOf(w)) return;
        TDockableForm* form = w->AddDockForm(sCodeExplorerFormName);
        auto* data = new TExplorerData(form, Window);
        FExplorerViews.append(data);
        // The handler captures the window and looks the explorer up when it runs, so it does
        // nothing once the explorer has left the list.
        form->OnVisibleChanged = [this, w] {
            if (TExplorerData* d = DataOf(w)) d->Update();
        };
    } else if (Operation == 1) {
        TExplorerData* data = DataOf(w);
        if (!data) return;
        auto sv = StructureView();
        IPtr<IGraphModel> model = data->ExplorerFrame()->GetModel();
        if (sv && model && sv->GetStructureContext().get() == Supports<IOTAStructureContext>(model).get()) {
            // Clearing the context can call back into StructureChanged, which would update an
            // explorer that is about to be deleted. The flag holds that off for the length of the
            // call.
            FIgnoreStructureChange = true;
            sv->SetStructureContext({});
            FIgnoreStructureChange = false;
        }
        // It leaves the list before it is deleted, so DataOf cannot hand out a dying explorer.
        FExplorerViews.removeAll(data);
        delete data;
    }
}

void TCodeExplorerEditorHooks::WindowCommand(const IPtr<INTAEditWindow>& Window, int Command, int, bool& Handled)
{
    TExplorerData* data = DataOf(windowOf(Window));
    if (Command == 56 || Command == 57) {
        // Without a controller the command stays unhandled and Handled keeps the value the caller
        // gave it.
        if (data && data->ExplorerController) {
            if (Command == 56) data->ExplorerController->NavigateFirst(data->ExplorerEditor());
            else data->ExplorerController->NavigateSecond(data->ExplorerEditor());
            Handled = true;
        }
    } else if (Command == 59) {
        if (data && data->ExplorerForm()) {
            data->ExplorerForm()->BringToFront();
            data->ExplorerFrame()->Explorer->setFocus();
        }
        // Command 59 counts as handled even when the window has no explorer to bring forward.
        Handled = true;
    }
}

void TCodeExplorerEditorHooks::EditorViewActivated(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>&)
{
    if (TExplorerData* d = DataOf(windowOf(Window))) d->Update();
}

void TCodeExplorerEditorHooks::EditorViewModified(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>&)
{
    TExplorerData* d = DataOf(windowOf(Window));
    if (d && d->ExplorerController) d->ExplorerController->SourceChanged(d->ExplorerEditor());
}

void TCodeExplorerEditorHooks::DockFormVisibleChanged(const IPtr<INTAEditWindow>& Window, TDockableForm* Form)
{
    TExplorerData* d = DataOf(windowOf(Window));
    if (!d || Form != d->ExplorerForm()) return;
    // Showing the form updates first, so the controller told about the visibility below is the one
    // for the current file.
    if (Form->Visible()) d->Update();
    if (d->ExplorerController) d->ExplorerController->VisibleChanged(d->ExplorerEditor(), Form->Visible());
}

void TCodeExplorerEditorHooks::DockFormUpdated(const IPtr<INTAEditWindow>& Window, TDockableForm*)
{
    if (TExplorerData* d = DataOf(windowOf(Window))) d->Update();
}

void TCodeExplorerEditorHooks::DockFormRefresh(const IPtr<INTAEditWindow>& Window, TDockableForm*)
{
    TExplorerData* d = DataOf(windowOf(Window));
    if (d && d->ExplorerController) d->ExplorerController->ReleaseEditor(d->ExplorerEditor());
}

void TCodeExplorerEditorHooks::StructureChanged(const IPtr<IOTAStructureContext>&, bool Flag)
{
    TExplorerData* d = firstData();
    if (IsInBatchOpenClose()) {
        // While files are opened or closed in a batch, the first window's explorer is just emptied
        // rather than following each step.
        if (d) d->ExplorerFrame()->NewModel(QString(), {});
        return;
    }
    if (FIgnoreStructureChange || Flag || !d || !structureShowsSource()) return;
    // A context the view already shows needs no refresh (it would loop).
    if (StructureView()->GetStructureContext().get()
        == Supports<IOTAStructureContext>(d->ExplorerFrame()->GetModel()).get())
        return;
    d->Update();
}

void TCodeExplorerEditorHooks::NodeFocused(const IPtr<IInterface>& Node)
{
    TExplorerData* d = firstData();
    // A node that does not support IGraphLocation is ignored, as it gives the controller no place
    // to go to.
    auto location = Supports<IGraphLocation>(Node);
    if (d && d->ExplorerController && location)
        d->ExplorerController->LocationFocused(d->ExplorerEditor(), d->ExplorerFrame()->GetModel(), location);
}

void TCodeExplorerEditorHooks::DefaultNodeAction(const IPtr<IInterface>& Node)
{
    TExplorerData* d = firstData();
    auto location = Supports<IGraphLocation>(Node);
    if (!d || !location) return;
    // The action may move the caret, so the caret-line hook is retried here in case the editor did
    // not exist when the explorer was made.
    d->InstallCaretLineHook();
    if (d->ExplorerController)
        d->ExplorerController->DefaultAction(d->ExplorerEditor(), d->ExplorerFrame()->GetModel(), location);
}

void TCodeExplorerEditorHooks::VisibleChanged(bool Visible)
{
    if (!Visible) return;
    if (TExplorerData* d = firstData()) d->Update();
}

void TCodeExplorerEditorHooks::OptionsChanged()
{
    // Two passes are needed: every editor is released before any explorer asks for its model
    // again, so windows that share a controller do not mix old and new state.
    for (TExplorerData* d : FExplorerViews)
        if (d->ExplorerController) d->ExplorerController->ReleaseEditor(d->ExplorerEditor());
    for (TExplorerData* d : FExplorerViews) d->Update();
}

// ---- installation ---------------------------------------------------------------------------

void InitializeEditorWindowHooks()
{
    if (hs().isInstalled) return;
    hs().hooks = IPtr<TCodeExplorerEditorHooks>(new TCodeExplorerEditorHooks);
    hs().installed << kx::addEditServicesNotifier(IPtr<INTAEditServicesNotifier>(hs().hooks.get()))
                   << kx::addNotifier(StructureView(), IPtr<IOTAStructureNotifier>(hs().hooks.get()));
    // Windows that exist already get their explorer.
    for (TEditWindow* w : EditWindowList()) hs().hooks->WindowNotification(w->NTAEditWindow(), 0);
    // Another view tab of a window comes to the front (the code view after
    // the Design view): its explorer follows.
    hs().installed << kx::addHandler(efEditorSwitchViewsEvent(), [](TEditWindow* w) {
        // The handler is global and may run for a window without an explorer, so both the hooks
        // and the lookup are tested.
        if (TExplorerData* d = hs().hooks ? hs().hooks->DataOf(w) : nullptr) d->Update();
    });
    // A controller withdrawn by its package is let go at once.
    hs().installed << kx::addExplorerWithdrawnHandler([](IExplorerController* c) { DropController(c); });
    const IPtr<Pasmgr::IParseThreadParser> parses(new TScheduledParses);
    Pasmgr::ParseThread().AddParser(parses);
    // The handle's lambda shares ownership of the parser, which keeps it alive until it has been
    // removed from the parse thread.
    hs().installed << kx::RegistrationHandle([parses] { Pasmgr::ParseThread().RemoveParser(parses); });
    if (TModExplorerOptions* opts = ModExplorerOpts()) {
        const int cookie = opts->Modified.Add([] {
            if (hs().hooks) hs().hooks->OptionsChanged();
            Pasmgr::ParseThread().Modified();
        });
        // The host may make its options anew; the handler goes from the ones there are then.
        hs().installed << kx::RegistrationHandle([cookie] {
            if (TModExplorerOptions* o = ModExplorerOpts()) o->Modified.Remove(cookie);
        });
    }
    hs().isInstalled = true;
}

// Null before installation and after finalization, so callers such as DropController test it
// first.
TCodeExplorerEditorHooks* EditorWindowHooks() { return hs().hooks.get(); }

void IDERegister()
{
    // Installation waits for the main form. The test on the handle keeps a repeated call from
    // adding a second handler.
    if (!hs().startup) hs().startup = kx::addHandler(MainFormCreated(), [] { InitializeEditorWindowHooks(); });
}

void finalization()
{
    // The startup handler goes first so that it cannot install again, then the registrations, and
    // the hooks last, since the notifiers and handlers refer to them.
    hs().startup.reset();
    hs().installed.reset();
    hs().isInstalled = false;
    hs().hooks = {};
}

} // namespace ModExplorerForm
