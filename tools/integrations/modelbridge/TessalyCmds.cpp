// The engine's commands and the model actions (see TessalyCmds.h).
#include "modelbridge/TessalyCmds.h"
#include "ModelBridgeLog.h"

#include "modelbridge/Tessaly.h"
#include "modelbridge/TessalyViews.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <QImage>
#include <QPixmap>

namespace {

// Set by the TTessalyCommands constructor itself, whereas gModelActions is assigned by
// CreateModelActions only once its constructor has returned. Both destructors clear their pointer,
// which lets the object be created again.
TTessalyCommands* gCommands = nullptr;
TModelActions* gModelActions = nullptr;

const QString sSearchForUsagesId = QStringLiteral("$search_for_usages.id");

// The action is constructed with owner and also entered in list, so callers keep the returned
// pointer just for wiring handlers and never delete it here.
TAction* makeAction(TComponent* owner, TActionList* list, const QString& name, const QString& category,
                    const QString& caption, int helpContext, int image)
{
    auto* a = new TAction(owner);
    a->SetName(name);
    a->SetCategory(category);
    a->SetCaption(caption);
    a->SetHelpContext(helpContext);
    a->SetImageIndex(image);
    list->AddAction(a);
    return a;
}

// Runs an update step with the engine; without it the action disables, and
// an error while asking leaves the action as it was.
template <class F>
void updateWithEngine(TAction* action, F&& body)
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) {
        action->SetEnabled(false);
        return;
    }
    try {
        // The promise that a failure leaves the action untouched holds because the bodies ask the
        // engine first and call the setters last. Keep that order in new handlers.
        body(interop);
    } catch (...) {
        qCWarning(lcModelBridge) << "the modeling engine failed while updating" << action->Name();
    }
}

// Does nothing when no engine is registered. Unlike updateWithEngine it catches nothing, so an
// error from the body reaches whoever executed the action.
template <class F>
void runWithEngine(F&& body)
{
    if (const IPtr<ITessalyInterop2> interop = TslInterop()) body(interop);
}

// Walks from the IDE services to the project group and on to its active project. A missing link at
// any step yields null for the rest, and the answer is then false.
bool activeProjectIsOrnith()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto group = services ? services->MainProjectGroup() : nullptr;
    const auto project = group ? Supports<ICustomProject>(group->GetActiveProject()) : nullptr;
    return project && project->GetPersonality() == sOrnithPersonality;
}

// Asks whether the personality is installed at all, independent of which project is active. False
// when there are no personality services.
bool ornithKnown()
{
    const IPtr<IOTAPersonalityServices> p = PersonalityServices();
    return p && p->PersonalityExists(sOrnithPersonality);
}

// Plain coloured squares stand for the images the resources would give.
void fillImages(TImageList* list, int count, QColor base)
{
    for (int i = 0; i < count; ++i) {
        QPixmap p(16, 16);
        // The lightness factor grows by 8 per image to keep neighbours distinguishable: image 0
        // gets 100, which leaves the base colour as it is, and image 17 gets 100 + 8 * 17 = 236.
        p.fill(base.lighter(100 + 8 * i));
        list->Add(QIcon(p));
    }
}

} // namespace

// ---- engine commands ---------------------------------------------------------------------------

TTessalyCommands::TTessalyCommands(TComponent* Owner)
    : TComponent(Owner), TessalyActions(new TActionList(this)), TessalyActions2(new TActionList(this))
{
    SetName(QStringLiteral("TessalyCommands"));
    TessalyActions->SetName(QStringLiteral("TessalyActions"));
    TessalyActions2->SetName(QStringLiteral("TessalyActions2"));
    actnTslSearchForUsages = makeAction(this, TessalyActions2, QStringLiteral("actnTslSearchForUsages"), QString(),
                                        QStringLiteral("Search For Usages..."), 13713, 1);
    actnSynchModelView = makeAction(this, TessalyActions, QStringLiteral("actnSynchModelView"),
                                    QStringLiteral("Synchronize"), QStringLiteral("Synchronize Model View"), 0, 0);
    actnExploreClass = makeAction(this, TessalyActions, QStringLiteral("actnExploreClass"),
                                  QStringLiteral("Synchronize"), QStringLiteral("Find in Class Explorer"), 0, 2);
    actnFormatSource = makeAction(this, TessalyActions, QStringLiteral("actnFormatSource"), QString(),
                                  QStringLiteral("Format Source"), 13720, 3);
    actnFormatSource->SetHint(QStringLiteral("Format Source"));
    actnFormatSource->SetShortCut(ShortCut(Qt::Key_D, Qt::ControlModifier));

    actnTslSearchForUsages->OnExecute = [this](TComponent*) {
        runWithEngine([&](const IPtr<ITessalyInterop2>& i) {
            TslCheck(i->RunAction(EngineActionId(actnTslSearchForUsages)), "RunAction");
        });
    };
    // Both answers are fetched into locals before either is applied, so an error in the second
    // query cannot leave the action with a new visibility and an old enabled state.
    actnTslSearchForUsages->OnUpdate = [this](TComponent*) {
        updateWithEngine(actnTslSearchForUsages, [&](const IPtr<ITessalyInterop2>& i) {
            bool visible = false, enabled = false;
            const QString id = EngineActionId(actnTslSearchForUsages);
            TslCheck(i->IsActionVisible(id, visible), "IsActionVisible");
            TslCheck(i->IsActionEnabled(id, enabled), "IsActionEnabled");
            actnTslSearchForUsages->SetVisible(visible);
            actnTslSearchForUsages->SetEnabled(enabled);
        });
    };
    actnSynchModelView->OnExecute = [](TComponent*) {
        runWithEngine(
            [](const IPtr<ITessalyInterop2>& i) { TslCheck(i->SynchronizeModelView(), "SynchronizeModelView"); });
    };
    actnSynchModelView->OnUpdate = [this](TComponent*) {
        updateWithEngine(actnSynchModelView, [&](const IPtr<ITessalyInterop2>& i) {
            bool can = false;
            TslCheck(i->CanSynchronize(can), "CanSynchronize");
            actnSynchModelView->SetVisible(can);
            // Enabled is set on every successful update because updateWithEngine disables the
            // action while no engine is present; without this line it would stay disabled after
            // the engine came back. Availability is shown through visibility alone.
            actnSynchModelView->SetEnabled(true);
        });
    };
    actnExploreClass->OnExecute = [](TComponent*) {
        runWithEngine(
            [](const IPtr<ITessalyInterop2>& i) { TslCheck(i->FindInClassExplorer(), "FindInClassExplorer"); });
    };
    actnExploreClass->OnUpdate = [this](TComponent*) {
        // The engine pointer goes unused, yet the helper still matters: it disables the action
        // when there is no engine and logs an error instead of letting it out of the update.
        updateWithEngine(actnExploreClass, [&](const IPtr<ITessalyInterop2>&) {
            actnExploreClass->SetVisible(IsClassBrowserVisibleG());
            actnExploreClass->SetEnabled(true);
        });
    };
    actnFormatSource->OnExecute = [](TComponent*) {
        runWithEngine(
            [](const IPtr<ITessalyInterop2>& i) { TslCheck(i->FormatCurrentSource(), "FormatCurrentSource"); });
    };
    actnFormatSource->OnUpdate = [this](TComponent*) {
        updateWithEngine(actnFormatSource, [&](const IPtr<ITessalyInterop2>& i) {
            bool can = false;
            TslCheck(i->CanFormatCurrentSource(can), "CanFormatCurrentSource");
            actnFormatSource->SetVisible(can);
            actnFormatSource->SetEnabled(true);
        });
    };
    // Done here rather than in CreateTessalyCommands, which therefore drops the result of its new
    // expression.
    gCommands = this;
    // The handles keep both lists registered for the life of this object. TessalyActions2 goes in
    // first, which decides the order in which the destructor takes them out.
    FActionLists << kx::addActionList(TessalyActions2, 0, 0, {0, 1, 2}, QStringLiteral("Refactor"))
                 << kx::addActionList(TessalyActions, 0, 0, {0, 1, 2}, QStringLiteral("Format"));
}

TTessalyCommands::~TTessalyCommands()
{
    // Must happen in the destructor body, while the action lists still exist; the owned components
    // go only after it, with the base class.
    FActionLists.reset(); // newest first: TessalyActions, then TessalyActions2
    if (gCommands == this) gCommands = nullptr;
}

QString TTessalyCommands::EngineActionId(const TAction* Action)
{
    // Only the search action has an engine identifier. A null action or one with another name
    // gives an empty string, so renaming actnTslSearchForUsages in the constructor would break
    // this lookup.
    return Action && Action->Name() == QLatin1String("actnTslSearchForUsages") ? sSearchForUsagesId : QString();
}

TTessalyCommands* TessalyCommands() { return gCommands; }

void CreateTessalyCommands()
{
    // A second call while the object lives does nothing.
    if (!gCommands) new TTessalyCommands(Application());
}

void FreeTessalyCommands()
{
    // The destructor sets gCommands back to null, and deleting null has no effect, so a repeated
    // call is harmless. The about box entry is removed even if the commands were never created.
    delete gCommands;
    RemoveTessalyAboutBoxEntry();
}

// ---- model actions -----------------------------------------------------------------------------

QList<QPair<QString, int>> TessalyDiagramImageOffsets()
{
    // Pairs a file extension with its place in DiagramImages, where -1 means no image. The other
    // offsets run from 0 to 17 and must stay below the 18 images the TModelActions constructor
    // makes. Constructor and destructor both walk this list, so what is registered and what is
    // unregistered stay in step.
    return {{QStringLiteral(".qzaPackage"), -1},
            {QStringLiteral(".mtskiviat"), -1},
            {QStringLiteral(".mtsbar"), -1},
            {QStringLiteral(".qzvact"), 0},
            {QStringLiteral(".qzvActivityDiagram20"), 1},
            {QStringLiteral(".qzlooms"), 2},
            {QStringLiteral(".qzvClassDiagram20"), 3},
            {QStringLiteral(".qzvCommunicationDiagram20"), 4},
            {QStringLiteral(".qzvcmp"), 5},
            {QStringLiteral(".qzvComponentDiagram20"), 6},
            {QStringLiteral(".qzvCompositeStructureDiagram20"), 7},
            {QStringLiteral(".qzvdpl"), 8},
            {QStringLiteral(".qzvDeploymentDiagram20"), 9},
            {QStringLiteral(".qzvpck"), 10},
            {QStringLiteral(".qzvint"), 11},
            {QStringLiteral(".qzvSequenceDiagram20"), 12},
            {QStringLiteral(".qzvstc"), 13},
            {QStringLiteral(".qzvStateDiagram20"), 14},
            {QStringLiteral(".qzvuse"), 15},
            {QStringLiteral(".qzvUseCaseDiagram20"), 16},
            {QStringLiteral(".qzvEcoStateDiagram"), 17}};
}

// Builds the actions, menu items and images first, which needs no IDE, and then places them in the
// IDE's menus. The menu part depends on parents being added before their children.
TModelActions::TModelActions(TComponent* Owner)
    : TComponent(Owner), Actions(new TActionList(this)), mnuViewModelView(new TMenuItem(this)),
      ViewToolWindowsItem(new TMenuItem(this)), mnuViewClassBrowser(new TMenuItem(this)),
      ViewEditorItem(new TMenuItem(this)), mnuFormatSource(new TMenuItem(this)), mnuAuditResult(new TMenuItem(this)),
      mnuMetricResult(new TMenuItem(this)), ModelImages(new TImageList(this)), FormatterImages(new TImageList(this)),
      QAResultImages(new TImageList(this)), DiagramImages(new TImageList(this))
{
    SetName(QStringLiteral("ModelActions"));
    actViewModelView = makeAction(this, Actions, QStringLiteral("actViewModelView"), QStringLiteral("View"),
                                  QStringLiteral("Model &View"), 13809, 0);
    actFormatSource = makeAction(this, Actions, QStringLiteral("actFormatSource"), QStringLiteral("Edit"),
                                 QStringLiteral("Format Source"), 13720, 0);
    actFormatSource->SetHint(QStringLiteral("Format Source"));
    actFormatSource->SetShortCut(ShortCut(Qt::Key_D, Qt::ControlModifier));
    actViewClassBrowser = makeAction(this, Actions, QStringLiteral("actViewClassBrowser"), QStringLiteral("View"),
                                     QStringLiteral("Class Explorer"), 13818, -1);
    // Hidden from the start; the update handler reveals it once the engine offers a class browser
    // service and the active project fits.
    actViewClassBrowser->SetVisible(false);
    actAuditResult = makeAction(this, Actions, QStringLiteral("actAuditResult"), QStringLiteral("View"),
                                QStringLiteral("&Audits Results"), 13830, 0);
    actAuditResult->SetHint(QStringLiteral("View Audits Results"));
    actMetricResult = makeAction(this, Actions, QStringLiteral("actMetricResult"), QStringLiteral("View"),
                                 QStringLiteral("Me&trics Results"), 13831, 1);
    actMetricResult->SetHint(QStringLiteral("View Metrics Results"));

    actViewModelView->OnExecute = [](TComponent*) { ShowModelView(); };
    actFormatSource->OnExecute = [](TComponent*) {
        runWithEngine(
            [](const IPtr<ITessalyInterop2>& i) { TslCheck(i->FormatCurrentSource(), "FormatCurrentSource"); });
    };
    // Doesn't use updateWithEngine, because here a failed query has to disable the action instead
    // of leaving its last state. No engine also counts as unable to format.
    actFormatSource->OnUpdate = [this](TComponent*) {
        bool can = false;
        try {
            if (const IPtr<ITessalyInterop2> i = TslInterop())
                TslCheck(i->CanFormatCurrentSource(can), "CanFormatCurrentSource");
        } catch (...) {
            // The failing call may already have written true into the variable.
            can = false;
        }
        actFormatSource->SetEnabled(can);
    };
    actViewClassBrowser->OnExecute = [](TComponent*) { ShowClassBrowser(); };
    // Visible only if the engine returns a service and the active project has the Ornith
    // personality. An engine error is logged and leaves offered false, which hides the action.
    actViewClassBrowser->OnUpdate = [this](TComponent*) {
        bool offered = false;
        try {
            if (const IPtr<ITessalyInterop2> i = TslInterop()) {
                IPtr<IClassBrowserService> s;
                TslCheck(i->ClassBrowserService(s), "ClassBrowserService");
                offered = bool(s);
            }
        } catch (...) {
            qCWarning(lcModelBridge) << "the modeling engine failed to answer its class browser service";
        }
        actViewClassBrowser->SetVisible(offered && activeProjectIsOrnith());
    };
    // Makes one handler per result action. The inner lambda copies the pointer, since it outlives
    // the call that created it.
    auto resultUpdate = [](TAction* a) {
        return [a](TComponent*) {
            const bool ornith = activeProjectIsOrnith();
            a->SetEnabled(ornith);
            a->SetVisible(ornith);
        };
    };
    actAuditResult->OnExecute = [](TComponent*) { ActivateTessalyDockable(sQAViewId); };
    actAuditResult->OnUpdate = resultUpdate(actAuditResult);
    actMetricResult->OnExecute = [](TComponent*) { ActivateTessalyDockable(sMetricsViewId); };
    actMetricResult->OnUpdate = resultUpdate(actMetricResult);

    // Entries with an action are given no caption of their own. The two submenu parents,
    // ViewToolWindowsItem and ViewEditorItem, have no action and so need one.
    auto item = [](TMenuItem* i, const QString& name, TAction* action, const QString& caption = QString()) {
        i->SetName(name);
        if (action) i->SetAction(action);
        if (!caption.isEmpty()) i->SetCaption(caption);
    };
    item(mnuViewModelView, QStringLiteral("mnuViewModelView"), actViewModelView);
    item(ViewToolWindowsItem, QStringLiteral("ViewToolWindowsItem"), nullptr, QStringLiteral("&Tool Windows"));
    item(mnuViewClassBrowser, QStringLiteral("mnuViewClassBrowser"), actViewClassBrowser);
    item(ViewEditorItem, QStringLiteral("ViewEditorItem"), nullptr, QStringLiteral("Editor"));
    item(mnuFormatSource, QStringLiteral("mnuFormatSource"), actFormatSource);
    item(mnuAuditResult, QStringLiteral("mnuAuditResult"), actAuditResult);
    item(mnuMetricResult, QStringLiteral("mnuMetricResult"), actMetricResult);
    fillImages(ModelImages, 1, QColor(0x30, 0x60, 0xa0));
    fillImages(FormatterImages, 1, QColor(0x40, 0x90, 0x40));
    fillImages(QAResultImages, 2, QColor(0xa0, 0x60, 0x30));
    // The count has to cover the highest offset in TessalyDiagramImageOffsets, 17, so adding a
    // diagram kind with an image means raising both.
    fillImages(DiagramImages, 18, QColor(0x60, 0x30, 0xa0));

    // The desktop knows the windows' variables by their sections.
    FFieldAddresses << kx::addFieldAddress(QStringLiteral("ModelViewTool"), this);
    for (const QString& s :
         {QStringLiteral("ClassBrowserTool"), QStringLiteral("MetricsView"), QStringLiteral("QAView"),
          QStringLiteral("RefactoringsView"), QStringLiteral("UsagesView")})
        FFieldAddresses << kx::addFieldAddress(s, this);

    const auto services = Supports<INTAServices>(KestrixIDEServices());
    // Without the menu services the actions and items exist but are placed nowhere, and no diagram
    // image indexes are registered.
    if (!services) return;
    auto exists = [&](const QString& name) { return services->FindMenuItem(name) != nullptr; };
    // Opens a bracket that MenuEndUpdate closes at the end of the constructor. An early return
    // added in between would leave the menu update open.
    services->MenuBeginUpdate();
    services->AddImages(ModelImages);
    // The submenu may already exist in the IDE, in which case ours stays unused. Either way it has
    // to be there before the next two calls, which name it as their parent.
    if (!exists(QStringLiteral("ViewToolWindowsItem")))
        services->AddActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr, ViewToolWindowsItem, false, false);
    services->AddActionMenu(QStringLiteral("ViewToolWindowsItem"), actViewModelView, mnuViewModelView, true, true);
    services->AddActionMenu(QStringLiteral("ViewToolWindowsItem"), actViewClassBrowser, mnuViewClassBrowser, true,
                            true);

    services->AddImages(FormatterImages);
    // Takes the first neighbour that exists, trying four item names in turn. If none is found, the
    // item goes into the Editor submenu instead.
    if (exists(QStringLiteral("miSurroundRoot")))
        services->AddActionMenu(QStringLiteral("miSurroundRoot"), actFormatSource, mnuFormatSource, true, false);
    else if (exists(QStringLiteral("miEditorFindRoot")))
        services->AddActionMenu(QStringLiteral("miEditorFindRoot"), actFormatSource, mnuFormatSource, true, false);
    else if (exists(QStringLiteral("miToggleComment")))
        services->AddActionMenu(QStringLiteral("miToggleComment"), actFormatSource, mnuFormatSource, false, false);
    else if (exists(QStringLiteral("ViewCompleteClassItem")))
        services->AddActionMenu(QStringLiteral("ViewCompleteClassItem"), actFormatSource, mnuFormatSource, true, false);
    else {
        // The submenu is added only if the IDE lacks it, next to HistoryMenuItem where that exists
        // and otherwise by EditWindowSeparator. The format item then names it as parent, so this
        // must come first.
        if (!exists(QStringLiteral("ViewEditorItem"))) {
            if (exists(QStringLiteral("HistoryMenuItem")))
                services->AddActionMenu(QStringLiteral("HistoryMenuItem"), nullptr, ViewEditorItem, true, false);
            else services->AddActionMenu(QStringLiteral("EditWindowSeparator"), nullptr, ViewEditorItem, false, false);
        }
        services->AddActionMenu(QStringLiteral("ViewEditorItem"), actFormatSource, mnuFormatSource, true, true);
    }

    services->AddImages(QAResultImages);
    // Decided once, at construction: without the personality the two result items never enter a
    // menu. If they do, their update handlers still hide them whenever another kind of project is
    // active.
    if (ornithKnown()) {
        if (exists(QStringLiteral("ViewWelcomePageItem"))) {
            services->AddActionMenu(QStringLiteral("ViewWelcomePageItem"), actAuditResult, mnuAuditResult, false,
                                    false);
            services->AddActionMenu(QStringLiteral("ViewWelcomePageItem"), actMetricResult, mnuMetricResult, false,
                                    false);
        } else {
            services->AddActionMenu(QStringLiteral("ViewsMenu"), actAuditResult, mnuAuditResult, true, true);
            services->AddActionMenu(QStringLiteral("ViewsMenu"), actMetricResult, mnuMetricResult, true, true);
        }
    }

    // AddImages returns where the IDE placed our first image, and each offset counts from there.
    // With a base of 40, ".qzvClassDiagram20" at offset 3 gets index 43, while an offset of -1 is
    // registered unchanged as -1.
    DiagramImageBase = services->AddImages(DiagramImages);
    for (const auto& [extension, offset] : TessalyDiagramImageOffsets())
        RegisterDefaultImageIndex(extension, offset < 0 ? -1 : DiagramImageBase + offset);
    services->MenuEndUpdate();
}

TModelActions::~TModelActions()
{
    // The field addresses refer to this object, so they are withdrawn before it goes away.
    FFieldAddresses.reset();
    // Covers every extension in the list, including those registered with -1.
    for (const auto& [extension, offset] : TessalyDiagramImageOffsets()) UnregisterDefaultImageIndex(extension);
    if (gModelActions == this) gModelActions = nullptr;
}

TModelActions* ModelActions() { return gModelActions; }

void CreateModelActions()
{
    if (!gModelActions) gModelActions = new TModelActions(Application());
}

// The destructor clears gModelActions, so CreateModelActions can build a fresh object afterwards.
void FreeModelActions() { delete gModelActions; }

// ---- about box ---------------------------------------------------------------------------------

namespace {
// The index the about box services gave our entry, or -1 while there is none.
int gAboutEntry = -1;
kx::RegistrationHandle gAboutEntryHandle; // takes the entry out of the about box
} // namespace

int AddTessalyAboutBoxEntry()
{
    const auto about = Supports<IOTAAboutBoxServices>(KestrixIDEServices());
    // Returns the existing index on a repeated call, so the entry is added once, and -1 if the
    // services are missing.
    if (!about || gAboutEntry >= 0) return gAboutEntry;
    // The bitmap resource "TESSALYADDIN" stands as a plain square here.
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(QColor(0x60, 0x30, 0xa0));
    gAboutEntry = about->AddPluginInfo(
        QStringLiteral("UML Modeling for Brightwork"),
        QStringLiteral("UML Modeling for Brightwork is a UML modeling extension package for Brightwork"), image);
    // Copies the index and looks the services up again at removal time, as they may be gone by
    // then. The variable returns to -1 in either case, which allows the entry to be added anew.
    gAboutEntryHandle = kx::RegistrationHandle([index = gAboutEntry] {
        if (const auto services = Supports<IOTAAboutBoxServices>(KestrixIDEServices()))
            services->RemovePluginInfo(index);
        gAboutEntry = -1;
    });
    return gAboutEntry;
}

void RemoveTessalyAboutBoxEntry() { gAboutEntryHandle.reset(); }
