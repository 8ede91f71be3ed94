// The designer tracking: source modules hooked through the gauntlet and
// bound to graph modules (at once or from the pending list), the module
// and form notifications, the tracker's records with inline frames,
// insertions, deletions and modifications with signature texts, and the
// selection sync into the control.
#include "VGFixture.h"

#include "graphviewservice/VisualizationTracking.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/SourceModules.h"
#include "loom/Component.h"

using namespace vgtest;

namespace {

// Builds the tree the tracking tests share: Form1 owns Button1 and the inline Frame1, Frame1 owns
// Edit1 and the inline Frame2, and Frame2 owns Label1. Two nested frames are needed to show that
// the tracker descends more than one level.
class VGTracking : public GraphHost {
protected:
    void SetUp() override
    {
        GraphHost::SetUp();
        Form = new TComponent;
        Form->SetName("Form1");
        Button = child(Form, "Button1");
        Frame = child(Form, "Frame1");
        Frame->ComponentStyle |= csInline;
        Inner = child(Frame, "Edit1");
        Inner2 = child(Frame, "Frame2");
        Inner2->ComponentStyle |= csInline;
        Deep = child(Inner2, "Label1");
        Designer = IPtr<TRootDesigner>(new TRootDesigner(Form));
        // The same object as Designer, held as the interface that notifications and modules take;
        // Designer keeps the concrete type for SelectComponent.
        D = IPtr<IDesigner>(Designer.get());
    }
    void TearDown() override
    {
        // The order matters. The source modules are closed while the service still exists, then
        // the base fixture is torn down, then both designer references are dropped, and the form
        // goes last because the designer was built on it.
        for (const auto& m : Modules) m->Close();
        Modules.clear();
        GraphHost::TearDown();
        D = nullptr;
        Designer = nullptr;
        delete Form;
    }
    static TComponent* child(TComponent* Owner, const char* Name)
    {
        auto* c = new TComponent(Owner);
        c->SetName(Name);
        return c;
    }
    // Each module is kept in Modules so that TearDown can close it. All of them share the one
    // designer D, also when a test opens a second unit.
    IPtr<kx::TSourceModule> open(const QString& Unit = "/p/Unit1.pas", const QString& FormFile = "/p/Unit1.ofm")
    {
        auto m = kx::openSourceModule(Unit, FormFile, D);
        Modules << m;
        return m;
    }
    void tell(const std::function<void(IDesignNotification&)>& Call) { NotifyDesignNotifications(Call); }

    TComponent *Form, *Button, *Frame, *Inner, *Inner2, *Deep;
    IPtr<TRootDesigner> Designer;
    IPtr<IDesigner> D;
    QList<IPtr<kx::TSourceModule>> Modules;
};

TEST_F(VGTracking, AModuleOpenedBeforeAnyHandlerIsBoundByTheFirstHandler)
{
    open();
    kx::openSourceModule("/p/NoForm.pas", "", nullptr); // no form: not hooked
    // Two modules were opened but one entry is pending, because the module without a form file and
    // designer is not hooked.
    ASSERT_EQ(PendingModuleHandlers().size(), 1);
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    EXPECT_TRUE(PendingModuleHandlers().isEmpty());
    // One module came with the fixture's graph and the second was added for D when the pending
    // entry was bound. B, registered once the list is empty, keeps just its own.
    ASSERT_EQ(a->Modules.size(), 2);
    EXPECT_EQ(a->Modules.last()->DesignerRef, D);
    const auto b = handlerWithGraph("B");
    Service->RegisterGraphHandler(b);
    EXPECT_EQ(b->Modules.size(), 1); // only its own graph
    // A module opened while a graph is active is bound at once.
    open("/p/Unit2.pas", "/p/Unit2.ofm");
    EXPECT_EQ(a->Modules.size(), 3);
}

TEST_F(VGTracking, ModuleAndFormNotificationsReachTheGraphModule)
{
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    const auto module = open();
    // The module bound for D is the last one, since opening the unit appended it after the one
    // that came with the handler.
    TModule* gm = a->Modules.last().get();
    module->Saved();
    module->Renamed("/p/Main.pas");
    module->FormEditor()->FormActivated();
    module->FormEditor()->ComponentRenamed(Button, "Button1", "Button1"); // same name: nothing
    module->FormEditor()->ComponentRenamed(Button, "Button1", "OkButton");
    EXPECT_EQ(gm->Log,
              (QStringList{"BeforeSave", "AfterSave", "BeforeRename /p/Unit1.pas /p/Main.pas",
                           "ModuleRenamed /p/Main.pas", "FormActivated", "ComponentRenamed Button1 OkButton"}));
    // The handler's other module is not bound to this designer, so it hears of the rename in the
    // OtherComponent form, and of nothing else from this sequence.
    EXPECT_EQ(moduleOf(a)->Log, QStringList{"OtherComponentRenamed Button1 OkButton"});
    module->Close();
    EXPECT_EQ(gm->Log.last(), "Release");
}

TEST_F(VGTracking, TheModuleNotifierAllowsEverySave)
{
    // Reach our notifier through a module that hands its notifiers out.
    class Spy : public kx::TSourceModule {
    public:
        using kx::TSourceModule::TSourceModule;
        int AddNotifier(const IPtr<IOTAModuleNotifier>& N) override
        {
            // The notifier is caught on its way in and then registered as usual, so the spy does
            // not alter how the module behaves.
            Last = Supports<IOTAModuleNotifier90>(N);
            return kx::TSourceModule::AddNotifier(N);
        }
        IPtr<IOTAModuleNotifier90> Last;
    };
    IPtr<Spy> spy(new Spy("/p/Unit3.pas", "/p/Unit3.ofm", D));
    // The spy is built directly and not through openSourceModule, so the module handlers have to
    // be run on it by hand before a notifier can arrive.
    kx::runModuleHandlerGauntlet(spy->ToolsModule());
    ASSERT_TRUE(spy->Last);
    EXPECT_TRUE(spy->Last->CheckOverwrite());
    EXPECT_TRUE(spy->Last->AllowSave());
    EXPECT_EQ(spy->Last->GetOverwriteFileNameCount(), 0);
    EXPECT_EQ(spy->Last->GetOverwriteFileName(0), "");
    // The test drops its own reference to the notifier before closing the module. The spy is not
    // in Modules, so it must be closed here and not by TearDown.
    spy->Last = nullptr;
    spy->Close();
}

TEST_F(VGTracking, TheTrackerRecordsInlineFramesDepthFirstAndDeletesThemWhole)
{
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    open();
    tell([&](IDesignNotification& n) { n.DesignerOpened(D, false); });
    // Each entry is the component name, an equals sign and its signature, which is empty here
    // because the graph has no elements for these components. Parents come before their children,
    // and the form itself is not listed.
    EXPECT_EQ(VGTrackedComponents(D), (QStringList{"Button1=", "Frame1=", "Edit1=", "Frame2=", "Label1="}));
    TModule* gm = a->Modules.last().get();
    // The notification names the frame alone; the tracker works out the rest from its records and
    // reports four removals, parent first, to the bound module and to the other one.
    tell([&](IDesignNotification& n) { n.ItemDeleted(D, Frame); });
    EXPECT_EQ(VGTrackedComponents(D), QStringList{"Button1="});
    EXPECT_EQ(gm->Log, (QStringList{"ComponentRemoved Frame1", "ComponentRemoved Edit1", "ComponentRemoved Frame2",
                                    "ComponentRemoved Label1"}));
    EXPECT_EQ(moduleOf(a)->Log.size(), 4);
    EXPECT_EQ(moduleOf(a)->Log.first(), "OtherComponentRemoved Frame1");
    tell([&](IDesignNotification& n) { n.DesignerClosed(D, false); });
    EXPECT_FALSE(VGIsTracked(D));
    EXPECT_EQ(gm->Log.last(), "Release"); // the module handler lets its graph module go
}

TEST_F(VGTracking, AnInsertIntoADesignerOpenedBeforeTrackingRecordsItOnDemand)
{
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    open();
    ASSERT_FALSE(VGIsTracked(D)); // no DesignerOpened was heard
    // The component already belongs to the form when the notification arrives. The whole form is
    // then recorded on demand, but only Table1 is reported as added; the older components enter
    // the records silently.
    TComponent* added = child(Form, "Table1");
    tell([&](IDesignNotification& n) { n.ItemInserted(D, added); });
    EXPECT_TRUE(VGIsTracked(D));
    EXPECT_EQ(VGTrackedComponents(D).last(), "Table1=");
    EXPECT_EQ(a->Modules.last()->Log, QStringList{"ComponentAdded Table1"});
    EXPECT_EQ(moduleOf(a)->Log, QStringList{"OtherComponentAdded Table1"});
    // A deletion in an untracked designer does nothing.
    IPtr<IDesigner> other(new TRootDesigner(nullptr));
    tell([&](IDesignNotification& n) { n.ItemDeleted(other, added); });
    EXPECT_EQ(a->Modules.last()->Log.size(), 1);
}

TEST_F(VGTracking, ModificationsReportChangedSignaturesOnlyAndCloseTheirBrackets)
{
    loadControl();
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    open();
    TModule* gm = a->Modules.last().get();
    a->Current = IPtr<IVGModule>(gm);
    Service->ActivateModule(IPtr<IVGModule>(gm));
    // Opened while the model is still empty, so Button1 is recorded with an empty signature. The
    // elements added next are what make the later modification count as a change.
    tell([&](IDesignNotification& n) { n.DesignerOpened(D, false); });
    // Button1 gets a node and two related elements.
    TElementData node;
    node.name = "Button1";
    node.component = Button;
    TElementData rel1;
    rel1.kind = TElementData::SubNode;
    rel1.name = "b-event";
    rel1.component = Button;
    // Copies the kind and component of rel1, so just the name differs.
    TElementData rel2 = rel1;
    rel2.name = "A-prop";
    gm->M->add(10, node);
    gm->M->add(11, rel1);
    gm->M->add(12, rel2);
    // The text holds the number of related elements, the node's name and then the related names in
    // sorted order: b-event was added first, as element 11, but comes after A-prop. A component
    // without elements has an empty text.
    EXPECT_EQ(VGSignatureText(IPtr<IVGModule>(gm), Button), "2,Button1,A-prop,b-event");
    EXPECT_EQ(VGSignatureText(IPtr<IVGModule>(gm), Frame), "");
    // With Button held, the change is reported as ComponentChanged; once Held is cleared further
    // down, the same component is reported as ComponentAdded.
    gm->Held << Button;
    gm->Refresh = true;
    gm->ModificationOpens = true;
    gm->Log.clear();
    tell([&](IDesignNotification& n) { n.ItemsModified(D); });
    EXPECT_EQ(gm->Log, (QStringList{"BeginModification", "ComponentChanged Button1", "BeginSelectionSync",
                                    "BeginDrawingUpdate", "EndDrawingUpdate", "EndSelectionSync", "EndModification"}));
    EXPECT_EQ(moduleOf(a)->Log, QStringList{"OtherComponentChanged Button1"});
    // The new signature is stored in the record, which is why the second ItemsModified finds no
    // difference.
    EXPECT_EQ(VGTrackedComponents(D).first(), "Button1=2,Button1,A-prop,b-event");
    // Nothing changed: nothing is sent and nothing is drawn.
    gm->Log.clear();
    ControlTest->ClearCalls();
    tell([&](IDesignNotification& n) { n.ItemsModified(D); });
    EXPECT_EQ(gm->Log, (QStringList{"BeginModification", "EndModification"}));
    EXPECT_TRUE(ControlTest->Calls().isEmpty());
    // A failing graph module still closes the modification bracket.
    gm->Held.clear();
    // Removing element 12 takes A-prop out of the signature, so there is a change to report again.
    // The report to the module succeeds first and the raise comes later in the same notification,
    // which tests that the bracket closes from the middle of the work.
    gm->M->Elements.remove(12);
    gm->M->Raising << "ElementsForPersistents";
    gm->Log.clear();
    EXPECT_THROW(tell([&](IDesignNotification& n) { n.ItemsModified(D); }), Exception);
    EXPECT_EQ(gm->Log.first(), "BeginModification");
    EXPECT_TRUE(gm->Log.contains("ComponentAdded Button1"));
    EXPECT_EQ(gm->Log.last(), "EndModification");
}

TEST_F(VGTracking, TheDesignerSelectionIsCopiedIntoTheControl)
{
    const auto a = handlerWithGraph("A");
    Service->RegisterGraphHandler(a);
    open();
    TModule* gm = a->Modules.last().get();
    a->Current = IPtr<IVGModule>(gm);
    TElementData node;
    node.name = "Button1";
    node.component = Button;
    gm->M->add(10, node);
    // Links the designer's component to element 10. The form is left out on purpose, so selecting
    // it finds no pair.
    gm->M->PersistentElements = {{Button, 10}};
    GraphCommands()->FocusDrawing();
    Control = Supports<ILBDrawing>(KestrixIDEServices());
    ControlTest = Supports<ILBDrawingTest>(Control);
    ControlTest->ClearCalls();
    gm->Log.clear();
    // Two selections are set up: the designer's own here and the one passed with the notification
    // below. The notification uses the latter, and the FocusDrawing at the end depends on the
    // former.
    Designer->SelectComponent(Button);
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(Button);
    tell([&](IDesignNotification& n) { n.SelectionChanged(D, sel); });
    EXPECT_EQ(gm->M->args("SetSelection").last(), "10");
    // The refresh comes before the selection, and scrolling follows for the element that was
    // selected.
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"Refresh", "SelectElement(10)", "ScrollToElement(10,-1)"}));
    EXPECT_EQ(gm->Log.first(), "BeginSelectionSync");
    EXPECT_EQ(gm->Log.last(), "EndSelectionSync");
    // Only the form itself, which has no element: element 0.
    ControlTest->ClearCalls();
    IPtr<IDesignerSelections> formOnly(new TDesignerSelections);
    formOnly->Add(Form);
    tell([&](IDesignNotification& n) { n.SelectionChanged(D, formOnly); });
    EXPECT_EQ(ControlTest->Calls().last(), "SelectElement(0)");
    // The service's FocusDrawing syncs the designer's own selection.
    ControlTest->ClearCalls();
    // No notification is sent this time. The last one selected the form, so seeing element 10
    // again shows that the selection was read from the designer.
    Service->FocusDrawing();
    EXPECT_TRUE(ControlTest->Calls().contains("SelectElement(10)"));
}

} // namespace
