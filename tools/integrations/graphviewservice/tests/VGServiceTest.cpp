// The visualization service: handlers and the active graph, the pending
// module handlers, the drawing control, ActivateGraph and ActivateModule
// with its skip test, the caption, and the drawing object of one request.
#include "VGFixture.h"

#include "graphviewservice/VisualizationConsts.h"

#include "hostdesign/VisualizationServicesAPI.h"
#include "rtl/Exceptions.h"

using namespace vgtest;

namespace {

// Keeps the identifier of each graph handler it is given, in order, so a test can see both which
// handler arrived and how often.
class PendingHandler : public TInterfacedObject, public IIDEModuleHandler {
public:
    KX_INTERFACES(IIDEModuleHandler)
    void AttachGraphHandler(const IPtr<IVGHandler>& GraphHandler) override
    {
        Attached << GraphHandler->GetGraphIdentifier();
    }
    QStringList Attached;
};

using VGService = GraphHost;

TEST_F(VGService, IsTheHostsVisualizationService)
{
    EXPECT_EQ(VisualizationService().get(), static_cast<IVisualizationService*>(Service));
    EXPECT_EQ(Service->VGDirToLBDir(1), "DestToSource");
    EXPECT_EQ(Service->VGElementKindToLBPropertyValue(3), "Link");
    EXPECT_EQ(Service->VGElementKindToLBPropertyValue(0), "");
}

TEST_F(VGService, TheFirstHandlerBecomesActiveAndADuplicateIsRefused)
{
    const auto a = handlerWithGraph("A"), b = handlerWithGraph("B");
    Service->RegisterGraphHandler(a);
    Service->RegisterGraphHandler(b);
    EXPECT_EQ(Service->ActiveGraph()->GetGraphIdentifier(), "A");
    EXPECT_EQ(GraphCommands()->GetActiveGraph(), "A");
    EXPECT_EQ(Service->GetGraphIds(), (QStringList{"A", "B"}));
    // The wrapper forwards to the handler.
    EXPECT_EQ(Service->ActiveGraph()->GetCurrentModule(), a->Current);
    // The active graph is a separate object that still answers with the identifier and current
    // module of the registered handler. Callers therefore cannot compare it by address with what
    // they registered.
    EXPECT_NE(Service->ActiveGraph().get(), static_cast<IVGHandler*>(a.get()));

    auto pending = IPtr<PendingHandler>(new PendingHandler);
    // Added only after A and B are in, so the refused registration below is the only one that
    // could pick it up.
    PendingModuleHandlers() << IPtr<IIDEModuleHandler>(pending.get());
    EXPECT_THROW(Service->RegisterGraphHandler(handlerWithGraph("B")), EListError);
    EXPECT_EQ(Service->GetGraphIds(), (QStringList{"A", "B"}));
    EXPECT_TRUE(pending->Attached.isEmpty()); // the failed registration attached nothing
    // The refused registration leaves the entry in the list, so it is taken out here before a
    // later registration can attach to it.
    PendingModuleHandlers().clear();
}

TEST_F(VGService, UnregisteringTheActiveHandlerClearsTheGraphAndTheCaption)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    Service->ActivateModule(nullptr);
    Service->ActivateGraph("A");
    ASSERT_TRUE(Service->ActiveModel());
    Service->UnregisterGraphHandler(a);
    Service->UnregisterGraphHandler(a); // absent: no error
    EXPECT_FALSE(Service->ActiveGraph());
    EXPECT_FALSE(Service->ActiveModel());
    // The caption falls back to the general constant instead of keeping the "A" of the handler
    // that has gone.
    EXPECT_EQ(GraphCommands()->GetActiveGraph(), sVisualizationGraphCaption);
}

TEST_F(VGService, PendingModuleHandlersGoToTheFirstHandlerOnly)
{
    auto pending = IPtr<PendingHandler>(new PendingHandler);
    PendingModuleHandlers() << IPtr<IIDEModuleHandler>(pending.get());
    Service->RegisterGraphHandler(handlerWithGraph("A"));
    EXPECT_EQ(pending->Attached, QStringList{"A"});
    EXPECT_TRUE(PendingModuleHandlers().isEmpty());
    // The list was emptied by A's registration, so B finds nothing to attach, and making B active
    // afterwards does not hand the module handler over a second time.
    Service->RegisterGraphHandler(handlerWithGraph("B"));
    Service->ActivateGraph("B");
    EXPECT_EQ(pending->Attached, QStringList{"A"});
}

TEST_F(VGService, ActivateGraphRefusesAnUnknownIdAndSkipsTheShownOne)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    // Written as try and catch because the message is checked as well; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        Service->ActivateGraph("Nope");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Graph with id Nope not found");
    }
    EXPECT_FALSE(Service->ActiveModel()); // before the first hand-over, even with an active graph
    Service->ActivateGraph("A");          // not loaded yet: shows the current module
    EXPECT_TRUE(Service->ModelLoaded());
    EXPECT_EQ(Service->ActiveModel().get(), static_cast<IVGModel*>(moduleOf(a)->M.get()));
    EXPECT_EQ(ControlTest->DrawnNodes(), (QStringList{"Button1", "Table1"}));
    // Clears the calls of the first activation, so the empty list below speaks for the second one
    // alone.
    ControlTest->ClearCalls();
    Service->ActivateGraph("A"); // shown already
    EXPECT_TRUE(ControlTest->Calls().isEmpty());
}

TEST_F(VGService, ActivateModuleHandsTheModelOverAndSkipsWhatIsShown)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    moduleOf(a)->Refresh = true;
    moduleOf(a)->M->ShortcutItems << IPtr<IVGShortcutItem>(new TShortcut("Add table"));
    Service->RegisterGraphHandler(a);
    ControlTest->ClearCalls();
    // Two logs are checked for one hand-over: the control gets the model and then a refresh, and
    // the graph module sees exactly one drawing bracket.
    Service->ActivateModule(a->Current);
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"SetModel(model)", "Refresh"}));
    EXPECT_EQ(moduleOf(a)->Log, (QStringList{"BeginDrawingUpdate", "EndDrawingUpdate"}));
    ControlTest->ClearCalls();
    Service->ActivateModule(a->Current); // the skip test holds
    EXPECT_TRUE(ControlTest->Calls().isEmpty());
    Service->ActivateModule(nullptr); // no module given: the current one is handed over again
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"SetModel(model)", "Refresh"}));

    // Inactive: the control is emptied and the view's shortcuts go.
    GraphCommands()->FocusDrawing();
    TGraphDrawingView* view = GraphCommands()->GraphDrawing();
    // The button is put there by hand so that its disappearance after SetActive(false) proves
    // something; the ASSERT makes sure it was there to begin with.
    view->SetShortcuts(moduleOf(a)->M->ShortcutItems);
    ASSERT_EQ(view->ShortcutButtons().size(), 1);
    ControlTest->ClearCalls();
    Service->SetActive(false);
    Service->ActivateModule(a->Current);
    // The control still receives a model object, so the call reads the same as before, but no
    // refresh follows and no nodes are drawn.
    EXPECT_EQ(ControlTest->Calls(), QStringList{"SetModel(model)"});
    EXPECT_TRUE(ControlTest->DrawnNodes().isEmpty());
    EXPECT_TRUE(view->ShortcutButtons().isEmpty());
    EXPECT_FALSE(Service->ActiveModel()); // the empty adapter wraps no model

    // Active again: the model's shortcuts reach the view.
    Service->SetActive(true);
    Service->ActivateModule(nullptr);
    EXPECT_EQ(view->ShortcutButtons().size(), 1);
    EXPECT_EQ(ControlTest->DrawnNodes(), (QStringList{"Button1", "Table1"}));
}

TEST_F(VGService, AFailingControlStillLoadsTheModelAndPassesTheFailureOn)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    // SetModel is made to fail in the middle of the hand-over. The exception must reach the
    // caller, and ModelLoaded must still turn true, so a caller cannot take an exception to mean
    // that nothing was loaded.
    ControlTest->FailCall("SetModel");
    EXPECT_THROW(Service->ActivateModule(a->Current), Exception);
    EXPECT_TRUE(Service->ModelLoaded());
}

TEST_F(VGService, TheDrawingControlMustBeADrawing)
{
    // A TModel is a real interface object that just lacks ILBDrawing, so the refusal comes from
    // the interface test and not from a null argument.
    IPtr<IInterface> notADrawing(static_cast<IVGModel*>(new TModel));
    // Both operations go through the same body by member pointer, since unregistering has to
    // refuse the wrong object with the same message as registering.
    for (auto op : {&IVisualizationService::RegisterDrawingControl, &IVisualizationService::UnregisterDrawingControl}) {
        try {
            (Service->*op)(notADrawing);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Interface must support ILBDrawing");
        }
    }
    EXPECT_FALSE(Service->Drawing());
}

TEST_F(VGService, TheDrawingObjectReachesTheControlOnlyAfterTheFirstHandOver)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    IPtr<IVGDrawing> early = Service->GetDrawingControl();
    // The early object already leads to the real control; it is only the operations on it that do
    // nothing until a model has been handed over.
    EXPECT_EQ(Supports<ILBDrawing>(early), Control);
    ControlTest->ClearCalls();
    early->LayoutNodes();
    early->HideElement(1);
    early->ShowElement(1);
    early->ScrollToElement(1);
    early->InitNewLink(1);
    EXPECT_TRUE(ControlTest->Calls().isEmpty());

    Service->ActivateGraph("A");
    ControlTest->ClearCalls();
    // A new drawing object is requested after the activation. LayoutNodes arrives at the control
    // as "Rearrange", and ScrollToElement gains a second argument of -1 on the way.
    IPtr<IVGDrawing> late = Service->GetDrawingControl();
    late->LayoutNodes();
    late->HideElement(1);
    late->ShowElement(2);
    late->ScrollToElement(3);
    late->InitNewLink(4);
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"Rearrange", "HideElement(1)", "ShowElement(2)",
                                                 "ScrollToElement(3,-1)", "InitNewLink(4)"}));
    // Without the view the layer operations answer nothing.
    EXPECT_TRUE(late->GetActiveLayers().isEmpty());
    EXPECT_EQ(late->GetEditLayer(), "");
    EXPECT_EQ(late->AddNewLayer(), "");
    EXPECT_EQ(late->AddImage(QImage(16, 16, QImage::Format_RGB32)), 0);
}

TEST_F(VGService, RecolorModelStopsAfterTheFirstMinusOne)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    Service->ActivateGraph("A");
    ControlTest->ClearCalls();
    moduleOf(a)->Log.clear();
    // The -1 is itself passed to the model before the loop ends: 5 is sent, then -1, and 7 is not
    // reached. The drawing bracket and the refresh still happen once.
    Service->GetDrawingControl()->RecolorModel({5, -1, 7});
    EXPECT_EQ(moduleOf(a)->M->args("RecolorElement"), (QStringList{"5", "-1"}));
    EXPECT_EQ(moduleOf(a)->Log, (QStringList{"BeginDrawingUpdate", "EndDrawingUpdate"}));
    EXPECT_EQ(ControlTest->Calls(), QStringList{"Refresh"});
    // An empty list sends no element at all, so the count stays at the 2 from the call above.
    Service->GetDrawingControl()->RecolorModel({});
    EXPECT_EQ(moduleOf(a)->M->args("RecolorElement").size(), 2);
}

TEST_F(VGService, TheRefreshStepClosesItsBracketWhenTheStepFails)
{
    loadControl();
    IPtr<TModule> m(new TModule);
    // The exception passes through to the caller, yet EndDrawingUpdate is logged, so a failing
    // step does not leave the module's drawing update open.
    EXPECT_THROW(VGRefreshStep(Control, IPtr<IVGModule>(m.get()), [] { throw Exception("step"); }), Exception);
    EXPECT_EQ(m->Log, (QStringList{"BeginDrawingUpdate", "EndDrawingUpdate"}));
    // With the control missing, the module's bracket is not even opened, and a missing module is
    // tolerated as well. The log therefore keeps its two entries.
    VGRefreshStep(nullptr, IPtr<IVGModule>(m.get()));
    VGRefreshStep(Control, nullptr);
    EXPECT_EQ(m->Log.size(), 2);
}

} // namespace
