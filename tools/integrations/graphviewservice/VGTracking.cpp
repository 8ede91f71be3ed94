// The designer tracking (see VisualizationTracking.h).
#include "graphviewservice/VisualizationTracking.h"

#include "graphviewservice/VisualizationForm.h"
#include "graphviewservice/VisualizationIDE.h"
#include "graphviewservice/VisualizationModule.h"

#include "hostdesign/ProjectStorage.h"
#include "hostdesign/SourceModules.h"
#include "loom/Component.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>
#include <QPointer>

// Keeps the drawn graph in step with the form designers. VGTrackingStart registers a
// TDesignTracker, which hears designer events and records a signature text for each component, and
// a gauntlet member, which gives source modules with a form editor a TIDEVGModuleHandler tying
// them to a graph module. VGSelectionSync runs from the tracker's SelectionChanged and reports
// through Step the selected items that have elements. The tracker keeps those items and selects
// them again when an edit changes the drawing. VGTrackingStop ends both registrations.
void VGSelectionSync(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection,
                     const std::function<void(TPersistent*)>& Step)
{
    TIDEVisualizationService* service = VisualizationIDEService();
    TModelCommandsModule* commands = GraphCommands();
    TGraphDrawingView* view = commands ? commands->GraphDrawing() : nullptr;
    // An empty selection ends here, so the drawing keeps what it had selected and Step is not
    // called.
    if (!service || !view || !view->isVisible() || !Selection || Selection->GetCount() < 1) return;
    const IPtr<IVGHandler> graph = service->ActiveGraph();
    if (!graph) return;
    const IPtr<IVGModule> module = graph->GetModule(Designer);
    const IPtr<IVGModel> shown = service->ActiveModel();
    // Only a designer whose module is the one on display may move the selection. Other designers
    // can be active without disturbing the drawing.
    if (!module || !shown || module != shown->Module()) return;
    // The result tells whether this call opened the bracket. When it is false the drawing is left
    // alone and no EndSelectionSync is made here, so the bracket is closed only by the call that
    // opened it.
    const bool opened = module->BeginSelectionSync();
    const IPtr<ILBDrawing> control = service->Drawing();
    try {
        QList<TPersistent*> items;
        for (int i = 0; i < Selection->GetCount(); ++i) items << Selection->Get(i);
        const IPtr<IVGModel> model = module->Model();
        QList<int> ids;
        // Step gets each pair's item even when there is no drawing or the bracket was not opened,
        // so the caller's list does not depend on the drawing. The ids are kept once each: pairs
        // with ids 4, 7, 4 leave 4, 7.
        for (const auto& pair : model->ElementsForPersistents(items)) {
            if (control && opened && !ids.contains(pair.second)) ids << pair.second;
            if (Step) Step(pair.first);
        }
        if (control && opened) {
            // The model learns the selection before the refresh step runs, and the control is told
            // last, so its element selection is made after the refresh.
            model->SetSelection(ids);
            VGRefreshStep(control, module);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                // SelectElement comes first and AddToSelection extends it. With ids 4, 7, 9 the
                // control selects 4, scrolls to it, then adds 7 and 9.
                if (i == 0) {
                    LBCheck(control->SelectElement(ids[i]), "SelectElement");
                    LBCheck(control->ScrollToElement(ids[i], -1), "ScrollToElement");
                } else {
                    LBCheck(control->AddToSelection(ids[i]), "AddToSelection");
                }
            }
        }
        // Reached with a single selected item that has no element in the model. A larger selection
        // without elements leaves the control's selection unchanged.
        if (ids.isEmpty() && Selection->GetCount() == 1 && control && opened)
            LBCheck(control->SelectElement(0), "SelectElement");
    } catch (...) {
        // The bracket must be closed on the failing path too, before the exception goes on to the
        // caller.
        if (opened) module->EndSelectionSync();
        throw;
    }
    if (opened) module->EndSelectionSync();
}

namespace {

// The components a component holds when it is an inline frame: all it
// owns, depth first, again inside inline ones.
void subComponents(TComponent* Component, QList<TComponent*>& Out)
{
    // A component that is not inline ends the walk, so what it owns itself is not listed.
    if (!(Component->ComponentStyle & csInline)) return;
    for (int i = 0; i < Component->ComponentCount(); ++i) {
        TComponent* c = Component->Components(i);
        Out << c;
        subComponents(c, Out);
    }
}

// The component itself comes first, then its inline content. An inline frame F owning a button B
// and an inline frame G that owns C gives F, B, G, C. A plain component gives a list of one.
QList<TComponent*> withSubComponents(TComponent* Component)
{
    QList<TComponent*> r{Component};
    subComponents(Component, r);
    return r;
}

IPtr<IVGHandler> activeGraph()
{
    TIDEVisualizationService* service = VisualizationIDEService();
    return service ? service->ActiveGraph() : nullptr;
}

TGraphDrawingView* viewNow()
{
    TModelCommandsModule* commands = GraphCommands();
    return commands ? commands->GraphDrawing() : nullptr;
}

// Every other module of the handler.
QList<IPtr<IVGModule>> otherModules(const IPtr<IVGHandler>& Graph, const IPtr<IVGModule>& Own)
{
    // Null entries are skipped. With a null Own nothing is excluded, and the result is every
    // module of the graph; ItemDeleted relies on this when the designer has no module.
    QList<IPtr<IVGModule>> r;
    for (const IPtr<IVGModule>& m : Graph->GetModules())
        if (m && m != Own) r << m;
    return r;
}

// The tracker.
class TDesignTracker : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)

    struct TRecord {
        IPtr<IDesigner> designer;
        // Each component is paired with the signature text last seen for it, empty until
        // ItemsModified first stores one. The QPointer turns null when the component is destroyed,
        // so readers test it before use.
        QList<QPair<QPointer<TComponent>, QString>> components; // in record order
    };

    void ItemDeleted(const IPtr<IDesigner>& Designer, TPersistent* Item) override
    {
        // Done before the cast and the record lookup, because the selection list holds plain
        // pointers and may contain persistents that are not components.
        FSelectedComps.removeAll(Item);
        auto* item = dynamic_cast<TComponent*>(Item);
        TRecord* record = find(Designer);
        if (!item || !record) return;
        // The list is taken once, up front, and serves the record, the own module and the other
        // modules alike, so all of them drop the same components.
        const QList<TComponent*> all = withSubComponents(item);
        // Entries whose component has already been destroyed are swept out in the same pass.
        record->components.removeIf([&](const auto& c) { return !c.first || all.contains(c.first.data()); });
        const IPtr<IVGHandler> graph = activeGraph();
        if (!graph) return;
        const IPtr<IVGModule> own = graph->GetModule(Designer);
        if (own)
            for (TComponent* c : all) own->ComponentRemoved(c);
        for (const IPtr<IVGModule>& m : otherModules(graph, own))
            for (TComponent* c : all) m->OtherComponentRemoved(c);
    }

    void ItemInserted(const IPtr<IDesigner>& Designer, TPersistent* Item) override
    {
        auto* item = dynamic_cast<TComponent*>(Item);
        if (!item) return;
        const QList<TComponent*> all = withSubComponents(item);
        TRecord& record = ensure(Designer);
        // A component already in the record keeps its entry and its stored signature. This matters
        // when ensure has just built the record from the root, since that may already include the
        // inserted item.
        for (TComponent* c : all)
            if (!std::any_of(record.components.cbegin(), record.components.cend(),
                             [&](const auto& x) { return x.first == c; }))
                record.components.append({c, QString()});
        const IPtr<IVGHandler> graph = activeGraph();
        const IPtr<IVGModule> own = graph ? graph->GetModule(Designer) : nullptr;
        // The record is updated even without a graph or module. The other modules hear of the
        // insertion only when the designer has a module of its own.
        if (!own) return;
        for (TComponent* c : all) own->ComponentAdded(c);
        for (const IPtr<IVGModule>& m : otherModules(graph, own))
            for (TComponent* c : all) m->OtherComponentAdded(c);
    }

    void ItemsModified(const IPtr<IDesigner>& Designer) override
    {
        TIDEVisualizationService* service = VisualizationIDEService();
        const IPtr<IVGHandler> graph = activeGraph();
        // The early returns here leave the stored signatures untouched, so a change made while
        // nothing is drawn still shows up as a difference on the next call that gets through.
        if (!service || !graph || !service->Drawing() || !service->ModelLoaded()) return;
        const IPtr<IVGModel> shown = service->ActiveModel();
        if (!shown) return;
        const IPtr<IVGModule> module = graph->GetModule(Designer);
        if (!module || !module->IsActive()) return;
        // Only the call that got true ends the modification, on the normal path and on the failing
        // one.
        const bool modifying = module->BeginModification();
        try {
            TRecord& record = ensure(Designer);
            bool changed = false;
            const IPtr<IVGModel> model = module->Model();
            for (auto& c : record.components) {
                if (!c.first) continue;
                const QString text = VGSignatureText(module, c.first);
                // A component is reported only when its signature differs from the stored one. A
                // freshly recorded component holds an empty text, so a first signature of
                // "Button1" counts as a change, and the same text on the next call does not.
                if ((text.isEmpty() && c.second.isEmpty()) || text == c.second) continue;
                c.second = text;
                changed = true;
                // A component can have a new signature without being held by the model yet. It is
                // then announced as added, while the other modules hear of a change in both cases.
                if (module->HoldsComponent(model, c.first)) module->ComponentChanged(c.first);
                else module->ComponentAdded(c.first);
                for (const IPtr<IVGModule>& m : otherModules(graph, module)) m->OtherComponentChanged(c.first);
            }
            const IPtr<ILBDrawing> control = service->Drawing();
            if (changed && control) {
                const IPtr<IVGModule> shownModule = shown->Module();
                // The remembered selection belongs to the shown module. An edit in another
                // designer passes an empty list, so that its module is not asked to select the
                // shown module's items.
                const QList<TPersistent*> selection = module == shownModule ? FSelectedComps : QList<TPersistent*>();
                // The shown module is asked, not the edited one, since an edit elsewhere can reach
                // it through OtherComponentChanged.
                if (shownModule && shownModule->NeedsRefresh()) {
                    // The bracket opens and closes on the changed designer's module.
                    const bool opened = module->BeginSelectionSync();
                    try {
                        VGRefreshStep(control, shownModule);
                    } catch (...) {
                        if (opened) module->EndSelectionSync();
                        throw;
                    }
                    if (opened) module->EndSelectionSync();
                }
                // The elements are looked up after the refresh, and the remembered components are
                // selected again in the control.
                const auto pairs = model->ElementsForPersistents(selection);
                for (qsizetype i = 0; i < pairs.size(); ++i) {
                    if (i == 0) LBCheck(control->SelectElement(pairs[i].second), "SelectElement");
                    else LBCheck(control->AddToSelection(pairs[i].second), "AddToSelection");
                }
            }
        } catch (...) {
            if (modifying) module->EndModification();
            throw;
        }
        if (modifying) module->EndModification();
    }

    void SelectionChanged(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection) override
    {
        // Cleared first, because VGSelectionSync may return without calling Step. The list then
        // stays empty and does not keep the previous selection.
        FSelectedComps.clear();
        VGSelectionSync(Designer, Selection, [this](TPersistent* p) { FSelectedComps << p; });
    }

    void DesignerOpened(const IPtr<IDesigner>& Designer, bool Resurrecting) override
    {
        Q_UNUSED(Resurrecting);
        if (TComponent* root = Designer ? Designer->GetRoot() : nullptr)
            if (TGraphDrawingView* view = viewNow()) view->SetActiveDesigner(root->Name());
        // Builds the record anew even if one exists, which also resets its signatures to empty.
        record(Designer);
    }

    void DesignerClosed(const IPtr<IDesigner>& Designer, bool GoingDormant) override
    {
        Q_UNUSED(GoingDormant);
        TComponent* root = Designer ? Designer->GetRoot() : nullptr;
        // The view's designer name is cleared only if it still names the closing root, so closing
        // a background designer does not affect the active one.
        if (TGraphDrawingView* view = viewNow(); view && root && view->GetActiveDesigner() == root->Name())
            view->SetActiveDesigner(QString());
        FRecords.removeIf([&](const TRecord& r) { return r.designer == Designer; });
    }

    // Returns a pointer into FRecords, which is valid only until a record is added or removed.
    // Null means that the designer is not tracked.
    TRecord* find(const IPtr<IDesigner>& Designer)
    {
        for (TRecord& r : FRecords)
            if (r.designer == Designer) return &r;
        return nullptr;
    }

private:
    // Records every component the root owns, depth first into inline frames.
    TRecord& record(const IPtr<IDesigner>& Designer)
    {
        // Removing the old record first keeps at most one per designer, which find relies on when
        // it returns the first match.
        FRecords.removeIf([&](const TRecord& r) { return r.designer == Designer; });
        TRecord r;
        r.designer = Designer;
        // The root itself is not recorded, only what it owns. A null designer or one without a
        // root yields an empty record.
        if (TComponent* root = Designer ? Designer->GetRoot() : nullptr)
            for (int i = 0; i < root->ComponentCount(); ++i)
                for (TComponent* c : withSubComponents(root->Components(i))) r.components.append({c, QString()});
        FRecords.append(std::move(r));
        return FRecords.last();
    }
    // The designer's record, made on demand for one opened before tracking began.
    TRecord& ensure(const IPtr<IDesigner>& Designer)
    {
        if (TRecord* r = find(Designer)) return *r;
        return record(Designer);
    }

    QList<TRecord> FRecords;
    // Plain pointers, not owned: ItemDeleted takes out a deleted item, and SelectionChanged
    // rebuilds the list.
    QList<TPersistent*> FSelectedComps;
};

// Declared ahead because the notifier and the handler refer to each other. The two forwarding
// methods are defined further down, where the handler's members are known.
class TIDEVGModuleHandler;

// The form's notifier of a module handler.
class TFormNotifier : public TInterfacedObject, public IOTAFormNotifier {
public:
    KX_INTERFACES(IOTAFormNotifier)
    explicit TFormNotifier(TIDEVGModuleHandler* Handler) : FModuleHandler(Handler) {}
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FormSaving() override {}
    void FormActivated() override;
    void ComponentRenamed(TComponent* ComponentHandle, const QString& OldName, const QString& NewName) override;
    // Back pointer without ownership. The handler's destructor sets it to null, since the form
    // editor may keep the notifier longer than the handler lives.
    TIDEVGModuleHandler* FModuleHandler;
};

// Ties one source module to its graph module. It hears of saves and renames as a module notifier,
// of activation and component renames through TFormNotifier, and of designers opening and closing
// through TOwnNotification. FVGModule is null while no graph module is attached, so the forwarding
// methods test it first.
class TIDEVGModuleHandler : public TInterfacedObject, public IIDEModuleHandler, public IOTAModuleNotifier90 {
public:
    KX_INTERFACES(IIDEModuleHandler, IOTAModuleNotifier90)

    TIDEVGModuleHandler(kx::TSourceModule* Source, kx::TFormEditor* FormEditor) : FSourceModule(Source)
    {
        if (!Supports<IOTAModule>(Source->ToolsModule())) throw Exception(QStringLiteral("Unsupported module object"));
        // Without a form editor nothing is registered and the notifier members stay null, which is
        // why the destructor tests them.
        if (!FormEditor) return;
        FFormNotifier = new TFormNotifier(this);
        // This reference keeps the notifier alive for the handler's whole life, so the destructor
        // can still reach it through the plain pointer.
        FFormNotifierIntf = IPtr<IOTANotifier>(static_cast<IOTAFormNotifier*>(FFormNotifier));
        FormEditor->AddNotifier(IPtr<IOTAFormNotifier>(FFormNotifier));
        if (const auto native = Supports<INTAFormEditor>(IPtr<IInterface>(static_cast<IOTAFormEditor*>(FormEditor))))
            FDesigner = native->GetFormDesigner();
        FOwnNotification = IPtr<TOwnNotification>(new TOwnNotification(this));
        FNotifier = kx::addDesignNotification(IPtr<IDesignNotification>(FOwnNotification.get()));
    }
    ~TIDEVGModuleHandler() override
    {
        // The notification object is reference counted and may outlast the handler. Clearing its
        // back pointer turns later calls into no-ops, even before the registration is dropped on
        // the next line.
        if (FOwnNotification) FOwnNotification->FHandler = nullptr;
        FNotifier.reset();
        if (FFormNotifier) FFormNotifier->FModuleHandler = nullptr;
    }
    // Added to the module's notifiers once made (it holds a reference then).
    void hook() { FSourceModule->AddNotifier(IPtr<IOTAModuleNotifier>(static_cast<IOTAModuleNotifier90*>(this))); }

    void AttachGraphHandler(const IPtr<IVGHandler>& GraphHandler) override
    {
        // The identifier is kept so that designerOpened can find this same graph later, even when
        // another one is active by then.
        FGraphHandlerID = GraphHandler->GetGraphIdentifier();
        FVGModule = GraphHandler->AddModule(FDesigner, FSourceModule ? FSourceModule->ToolsModule() : nullptr);
    }

    void AfterSave() override
    {
        if (FVGModule) FVGModule->AfterSave();
    }
    void BeforeSave() override
    {
        if (FVGModule) FVGModule->BeforeSave();
    }
    void Destroyed() override
    {
        FDesigner = nullptr;
        if (FVGModule) FVGModule->Release();
        FVGModule = nullptr;
        // Taking the handler off the pending list could release its last reference while this
        // method is still running, and the assignment after it would then touch a destroyed
        // object.
        IPtr<IIDEModuleHandler> self(static_cast<IIDEModuleHandler*>(this)); // outlives its removal
        PendingModuleHandlers().removeAll(self);
        // With the source module gone, designerOpened returns at its first test, so no new graph
        // module is attached after this point.
        FSourceModule = nullptr;
    }
    void Modified() override {}
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const QString& NewName) override
    {
        if (FVGModule) FVGModule->ModuleRenamed(NewName);
    }
    bool AllowSave() override { return true; }
    int GetOverwriteFileNameCount() override { return 0; }
    QString GetOverwriteFileName(int) override { return QString(); }
    void SetSaveFileName(const QString&) override {}
    void BeforeRename(const QString& OldFileName, const QString& NewFileName) override
    {
        if (FVGModule) FVGModule->BeforeRename(OldFileName, NewFileName);
    }
    void AfterRename(const QString&, const QString&) override {}

    void formActivated()
    {
        if (!FVGModule) return;
        FVGModule->FormActivated();
        const IPtr<IDesigner> designer = FVGModule->Designer();
        // IsActive is asked after FormActivated has run, so the view is renamed only if the module
        // counts as active by then.
        if (FVGModule->IsActive() && designer && designer->GetRoot())
            if (TGraphDrawingView* view = viewNow()) view->SetActiveDesigner(designer->GetRoot()->Name());
    }
    void componentRenamed(TComponent* Component, const QString& OldName, const QString& NewName)
    {
        // A rename to the same name is dropped before any module is told.
        if (!FVGModule || OldName == NewName || !Component) return;
        FVGModule->ComponentRenamed(Component, NewName);
        if (const IPtr<IVGHandler> graph = activeGraph())
            for (const IPtr<IVGModule>& m : otherModules(graph, FVGModule))
                m->OtherComponentRenamed(Component, NewName);
    }
    void designerOpened(const IPtr<IDesigner>& Designer)
    {
        // One designer at a time: a further one is ignored until designerClosed has cleared
        // FDesigner.
        if (FDesigner || !Designer || !FSourceModule) return;
        const QString formFile = FSourceModule->FormFileName();
        const QFileInfo source(FSourceModule->FileName());
        // Puts the form file's suffix on the source file's base name. Source /p/Unit1.cpp with
        // form /p/Unit1.dfm gives /p/Unit1.dfm, which matches; a form file in another folder or
        // with another base name does not.
        const QString expected = source.path() + QLatin1Char('/') + source.completeBaseName() + QLatin1Char('.')
                                 + QFileInfo(formFile).suffix();
        const auto form = Supports<IForm>(Designer);
        Q_UNUSED(form);
        if (formFile.isEmpty() || QFileInfo(expected) != QFileInfo(formFile)) return;
        FDesigner = Designer;
        TIDEVisualizationService* service = VisualizationIDEService();
        // If the graph is not found, FDesigner stays set and FVGModule null, and a later
        // AttachGraphHandler can still add the module with this designer.
        if (const IPtr<IVGHandler> graph = service ? service->GetGraph(FGraphHandlerID) : nullptr)
            FVGModule = graph->AddModule(Designer, FSourceModule->ToolsModule());
    }
    void designerClosed(const IPtr<IDesigner>& Designer)
    {
        // Notifications arrive for every designer, so those of other forms are filtered out here.
        if (Designer != FDesigner) return;
        if (FVGModule) FVGModule->Release();
        FVGModule = nullptr;
        // Clearing the designer lets designerOpened attach again when the form is reopened.
        FDesigner = nullptr;
    }

private:
    class TOwnNotification : public TEmptyDesignNotification {
    public:
        explicit TOwnNotification(TIDEVGModuleHandler* Handler) : FHandler(Handler) {}
        void DesignerOpened(const IPtr<IDesigner>& Designer, bool) override
        {
            if (FHandler) FHandler->designerOpened(Designer);
        }
        void DesignerClosed(const IPtr<IDesigner>& Designer, bool) override
        {
            if (FHandler) FHandler->designerClosed(Designer);
        }
        // Not owned, and null once the handler is destroyed.
        TIDEVGModuleHandler* FHandler;
    };

    kx::RegistrationHandle FNotifier;
    IPtr<TOwnNotification> FOwnNotification;
    kx::TSourceModule* FSourceModule; // not owned
    IPtr<IVGModule> FVGModule;
    IPtr<IDesigner> FDesigner;
    QString FGraphHandlerID;
    TFormNotifier* FFormNotifier = nullptr; // held by the form editor and FFormNotifierIntf
    IPtr<IOTANotifier> FFormNotifierIntf;
};

void TFormNotifier::FormActivated()
{
    if (FModuleHandler) FModuleHandler->formActivated();
}

void TFormNotifier::ComponentRenamed(TComponent* ComponentHandle, const QString& OldName, const QString& NewName)
{
    if (FModuleHandler) FModuleHandler->componentRenamed(ComponentHandle, OldName, NewName);
}

// The gauntlet member.
class TVGIDEGauntletHandler : public TModuleHandlerGauntletMember {
public:
    TVGIDEGauntletHandler() : FTracker(new TDesignTracker)
    {
        FNotifier = kx::addDesignNotification(IPtr<IDesignNotification>(FTracker.get()));
    }
    void AttachHandler(const IPtr<IInterface>& Module) override
    {
        const IPtr<IOTAModule> tools = Supports<IOTAModule>(Module);
        auto* source = dynamic_cast<kx::TSourceModule*>(tools.get());
        if (!source || !source->HasDesigner()) return;
        kx::TFormEditor* formEditor = nullptr;
        // The search ends at the first editor that offers IOTAFormEditor. If that one is not a
        // kx::TFormEditor the pointer stays null and the module gets no handler.
        for (const IPtr<IInterface>& editor : source->ModuleFileEditors())
            if (const auto fe = Supports<IOTAFormEditor>(editor)) {
                formEditor = dynamic_cast<kx::TFormEditor*>(fe.get());
                break;
            }
        if (!formEditor) return;
        // This local reference holds the handler until hook has added it to the module's
        // notifiers, which then keep it.
        IPtr<TIDEVGModuleHandler> handler(new TIDEVGModuleHandler(source, formEditor));
        handler->hook();
        // With no active graph the handler waits in PendingModuleHandlers(), and Destroyed takes
        // it out again if the module goes first.
        if (const IPtr<IVGHandler> graph = activeGraph()) handler->AttachGraphHandler(graph);
        else PendingModuleHandlers() << IPtr<IIDEModuleHandler>(static_cast<IIDEModuleHandler*>(handler.get()));
    }
    // Ends the tracker's notifications at once, without waiting for the last reference to this
    // member to go.
    void stop() { FNotifier.reset(); }
    TDesignTracker* tracker() const { return FTracker.get(); }

private:
    IPtr<TDesignTracker> FTracker;
    kx::RegistrationHandle FNotifier;
};

// Null while tracking is not running; the query functions below then report nothing tracked.
IPtr<TVGIDEGauntletHandler> gGauntlet;
int gGauntletIndex = -1;

} // namespace

// Builds the text that ItemsModified compares to detect a change. Without related elements it is
// just the element's name, or empty when there is none. Otherwise it is the number of related ids,
// the own name if present, and the related names. Own name Form1 with related elements b and A
// gives "2,Form1,A,b".
QString VGSignatureText(const IPtr<IVGModule>& Module, TComponent* Component)
{
    const IPtr<IVGModel> model = Module ? Module->TrackingModel() : nullptr;
    if (!model || !Component) return QString();
    QString name;
    if (const int id = model->ElementIdOf(Component); id != -1)
        if (const IPtr<IVGElement> e = model->Element(id)) name = e->Name();
    const QList<int> related = model->ElementIdsOf(Component);
    if (related.isEmpty()) return name;
    QStringList names;
    // A related id without an element adds no name but is still counted, so the number can exceed
    // the names that follow.
    for (int id : related)
        if (const IPtr<IVGElement> e = model->Element(id)) names << e->Name();
    // Sorting makes the text independent of the order in which the model returns the ids, so a
    // mere reordering is not taken for a change.
    names.sort(Qt::CaseInsensitive);
    QStringList parts{QString::number(related.size())};
    if (!name.isEmpty()) parts << name;
    parts << names;
    return parts.join(QLatin1Char(','));
}

// Gives one Name=signature entry per living component, in record order. A component with no
// signature stored yet appears as "Button1=".
QStringList VGTrackedComponents(const IPtr<IDesigner>& Designer)
{
    QStringList r;
    if (!gGauntlet) return r;
    if (const auto* record = gGauntlet->tracker()->find(Designer))
        for (const auto& c : record->components)
            if (c.first) r << c.first->Name() + QLatin1Char('=') + c.second;
    return r;
}

bool VGIsTracked(const IPtr<IDesigner>& Designer) { return gGauntlet && gGauntlet->tracker()->find(Designer); }

void VGTrackingStart()
{
    gGauntlet = IPtr<TVGIDEGauntletHandler>(new TVGIDEGauntletHandler);
    // The returned index is what VGTrackingStop needs to remove the member again.
    gGauntletIndex = kx::addModuleHandlerGauntletMember(gGauntlet, 1001);
}

void VGTrackingStop()
{
    // Stopping when tracking was not started, or a second time, does nothing.
    if (!gGauntlet) return;
    // The tracker is silenced first, then the member is removed so that no more modules are passed
    // to it, and only then is the global reference dropped.
    gGauntlet->stop();
    kx::removeModuleHandlerGauntletMember(gGauntletIndex);
    gGauntletIndex = -1;
    gGauntlet = nullptr;
}
