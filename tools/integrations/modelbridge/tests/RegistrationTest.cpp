// The registration steps and their undoing, the guards without an engine,
// the host object's callbacks and the designer state.
#include "ModelBridgeFixture.h"

#include "modelbridge/DesignProject.h"
#include "modelbridge/TessalyDocModule.h"
#include "modelbridge/TessalyOptions.h"
#include "modelbridge/TessalyViews.h"

#include "hostcore/Registrations.h"
#include "hostdesign/FileOpenHandlers.h"

namespace {

// Checks what registering the package puts into the host, what is left once the main form is gone,
// and how the IDE-side calls behave with no engine behind them. SetUp has already registered
// everything and fired the main form's creation, so the tests start from a running package and
// call kx::mainFormDestroyed themselves to undo it. Results are read from the host's registries,
// from the engine's list of recorded calls and from the codes the host object returns.
TEST_F(ModelBridgeTest, RegistrationRunsItsStepsInOrderAndMainFormDestructionUndoesThem)
{
    EXPECT_EQ(TessalyRegisterEvents::Steps(),
              (QStringList{"interop", "main form events", "add-ins", "open handler", "container creator",
                           "diagram documents", "option pages", "design projects and views", "main form created"}));
    ASSERT_TRUE(TslInterop());
    // value(0) gives an empty string for an empty list, so a missing call fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(Engine->Calls().value(0), QStringLiteral("AttachHost"));
    EXPECT_TRUE(Engine->Host());
    EXPECT_EQ(DiagramDesignerStateName(), QStringLiteral("TessalyDiagramDesigner"));
    const QStringList loaded = ManagedAddInLoader()->LoadedLibraries();
    for (const QString& a : QStringList{sTessalyAssembly} + sTessalyCompanionAssemblies)
        EXPECT_TRUE(loaded.contains(ManagedAddInLibrary(a))) << a.toStdString();
    // What the main form's creation made.
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sDesignPersonality));
    ASSERT_TRUE(TessalyCommands());
    ASSERT_TRUE(ModelActions());
    EXPECT_GE(TessalySeekwiseIndex(), 0);
    EXPECT_EQ(kx::fileOpenHandlers().size(), 2);

    // TearDown fires this a second time, so the undoing has to bear being run when there is
    // nothing left to undo.
    kx::mainFormDestroyed();
    EXPECT_FALSE(TessalyRegisterEvents::Registered());
    EXPECT_FALSE(TslInterop());
    EXPECT_FALSE(TslOptionInterop());
    EXPECT_FALSE(ModelActions());
    EXPECT_EQ(TessalySeekwiseIndex(), -1);
    EXPECT_TRUE(kx::fileOpenHandlers().isEmpty());
    EXPECT_TRUE(kx::registeredDefaultForms().filter(QStringLiteral("View")).isEmpty());
    // The commands stay with the application, disabled.
    ASSERT_TRUE(TessalyCommands());
    // Enabling the action by hand first shows that its update turns it off, and not merely that it
    // was off already.
    TessalyCommands()->actnFormatSource->SetEnabled(true);
    kx::UpdateActions();
    EXPECT_FALSE(TessalyCommands()->actnFormatSource->Enabled());
    EXPECT_FALSE(TessalyCommands()->actnTslSearchForUsages->Enabled());
    EXPECT_FALSE(TessalyCommands()->actnFormatSource->Execute());
}

TEST_F(ModelBridgeTest, AMissingEngineLibraryFailsNamingItAndLeavesNoInterop)
{
    // The engine that SetUp attached has to go first, or its interop would still be there when the
    // failed registration is checked.
    kx::mainFormDestroyed();
    // The message is checked as well as the type, which a bare EXPECT_THROW would not allow.
    try {
        RegisterTessalyHostInterop(QStringLiteral("Vantrel.Studio.Nowhere.dll"));
        ADD_FAILURE() << "a missing engine registered";
    } catch (const EManagedAddInError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Vantrel.Studio.Nowhere"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(TslInterop());
    // Every IDE-side call is guarded.
    TCodeFormatterServices formatter;
    EXPECT_THROW(formatter.FormatCode(QStringLiteral("x"), cflOrnith), ENoFormatterAvailable);
    // The diagram is written to disk first, so the open error comes from the absent engine and not
    // from an absent file.
    EXPECT_THROW(OpenExistingTessalyDocModule(diagram("a.qzvuse", {"A"})), EFOpenError);
    ShowModelView();
    ASSERT_TRUE(ModelView());
    EXPECT_FALSE(ModelView()->NetHost()->NetHandle()) << "the view stays empty";
    EXPECT_FALSE(ModelView()->EditAction(0));
    ShowClassBrowser();
    ASSERT_TRUE(ClassBrowser());
    EXPECT_TRUE(ClassBrowser()->ToolBar->isHidden());
    EXPECT_FALSE(TTessalyDocOpenHandler().CanOpen(0, QStringLiteral("/x/a.qzvuse")));
    SetDesignerPaletteState(true);
    EXPECT_TRUE(kx::designerStates().isEmpty());
    // Both views were made after the main form's destruction, so the test takes them away itself.
    UnregisterModelView();
    UnregisterTessalyClassBrowser();
}

TEST_F(ModelBridgeTest, TheHostObjectAnswersResultCodesAndNeverRaisesIntoTheEngine)
{
    const IPtr<ITessalyHost2> host = Engine->Host();
    ASSERT_TRUE(host);
    // Starting at 1 makes the 0 below something the call wrote, not a leftover.
    int flag = 1;
    EXPECT_EQ(host->IsModelViewActive(flag), S_OK);
    EXPECT_EQ(flag, 0) << "no Model View yet";
    EXPECT_EQ(host->IsClassBrowserVisible(flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(host->Activate(), S_OK);
    // A diagram the engine cannot open: the exception becomes an error code.
    EXPECT_EQ(host->OpenDiagram(write("broken.qzvuse", "<nodiagram/>"), -1), E_FAIL);
    EXPECT_TRUE(TessalyDocModules().isEmpty());
    EXPECT_EQ(host->DiagramDocumentModified(QStringLiteral("/nowhere/x.qzvuse")), S_OK);
    EXPECT_EQ(host->ShowURL(QStringLiteral("https://example.org/uml")), S_OK);
    EXPECT_EQ(kx::shellOpened(), QStringList{QStringLiteral("https://example.org/uml")});
    EXPECT_EQ(host->ForceShowModelView(), S_OK);
    ASSERT_TRUE(ModelView());
    EXPECT_TRUE(ModelView()->NetHost()->NetHandle()) << "the view hosts the engine's window";
    EXPECT_EQ(ModelView()->NetHost()->NetHandle(), Engine->ModelViewWindow());
    // Opening an open diagram shows the module it has.
    const QString file = diagram("orders.qzvClassDiagram20", {"Order", "Customer"});
    // The first call creates the module and the second finds it by file name. One module and one
    // OpenDiagramDocument call together show that the engine was not asked again.
    EXPECT_EQ(host->OpenDiagram(file, 0), S_OK);
    EXPECT_EQ(host->OpenDiagram(file, -1), S_OK);
    EXPECT_EQ(TessalyDocModules().size(), 1);
    EXPECT_EQ(count("OpenDiagramDocument " + file), 1);
}

TEST_F(ModelBridgeTest, TheDesignerStateIsSetOnceAndClearedOnce)
{
    const QString state = DiagramDesignerStateName();
    SetDesignerPaletteState(true);
    SetDesignerPaletteState(true);
    // The second request for the same state has to be swallowed, so two calls count as one set and
    // a single false clears it.
    EXPECT_EQ(kx::designerStateSetCount(state), 1);
    EXPECT_TRUE(IsDesignerStateSet(state));
    SetDesignerPaletteState(false);
    EXPECT_FALSE(IsDesignerStateSet(state));
    SetDesignerState(sDesignerActiveState);
    RemoveAnyDesignerState();
    EXPECT_FALSE(IsDesignerStateSet(sDesignerActiveState));
}

} // namespace
