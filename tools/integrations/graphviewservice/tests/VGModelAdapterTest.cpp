// The graph model adapter as the drawing control uses it: the empty
// adapter, properties and link ends, link checks with their messages, the
// selection sync, menus and actions, canApplyAction, colours and F1, and
// failures of the model going to the exception handler.
#include "VGFixture.h"

#include "hostdesign/HelpAPI.h"
#include "rtl/Xml.h"

using namespace vgtest;

namespace {

using VGModelAdapter = GraphHost;

// An adapter over a null model still answers each call: counts come back as 0, element and link
// ids as -1, texts as empty.
TEST_F(VGModelAdapter, TheEmptyAdapterAnswersEmptyValues)
{
    IPtr<ILBModel> empty(new TIDEVGModel(nullptr));
    // Starts at 7 so that the 0 after getNodeCount must have been written by the call.
    int n = 7;
    EXPECT_EQ(empty->getNodeCount(n), S_OK);
    EXPECT_EQ(n, 0);
    empty->getLinkCount(n);
    EXPECT_EQ(n, 0);
    empty->getNode(0, n);
    EXPECT_EQ(n, -1);
    empty->getLinkSource(1, n);
    EXPECT_EQ(n, -1);
    empty->getAddedCount(n);
    EXPECT_EQ(n, 0);
    QString text = "x";
    empty->getProperty(1, "Name", text);
    EXPECT_EQ(text, "");
    empty->buildMenu("rightClick", 0, text);
    EXPECT_EQ(text, "");
    // The adapter hands out the model it wraps as its IVGModel, so with no model there is nothing
    // to support. The next test shows the other side, where the same query returns the wrapped
    // model's own pointer.
    EXPECT_FALSE(Supports<IVGModel>(empty));
}

TEST_F(VGModelAdapter, PropertiesMapByFirstLetterAndDestToSourceLinksSwapTheirEnds)
{
    IPtr<TModel> m(new TModel);
    TElementData link;
    link.kind = TElementData::Link;
    // Slots 1 and 3 are the link's own ends, source 10 and destination 20. Slots 0 and 2, the
    // nodes that hold them, are not needed here.
    link.ends[1] = 10;
    link.ends[3] = 20;
    m->add(5, link);
    m->Props.insert({5, "Coordinates"}, "1,2");
    m->Props.insert({5, "LinkDir"}, "DestToSource");
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(m.get())));
    EXPECT_EQ(Supports<IVGModel>(a).get(), static_cast<IVGModel*>(m.get()));
    for (const char* name : {"Coords", "Coordinates", "C"}) {
        QString v;
        a->getProperty(5, name, v);
        EXPECT_EQ(v, "1,2") << name;
    }
    QString v;
    a->getProperty(5, "name", v);
    // The first letter is matched with its case: "C" finds Coordinates, while lower-case "name"
    // reaches the model as Unknown.
    EXPECT_EQ(m->args("Property").last(), "5:Unknown");
    a->getProperty(5, "LinkDir", v);
    // The direction is reported as SourceToDest because the ends are swapped to match: the stored
    // 10 and 20 come out as source 20 and destination 10. Changing one of the two without the
    // other would turn the arrow round.
    EXPECT_EQ(v, "SourceToDest");
    int s = 0, d = 0;
    a->getLinkSource(5, s);
    a->getLinkDest(5, d);
    EXPECT_EQ(std::pair(s, d), std::pair(20, 10));
    m->Props.insert({5, "LinkDir"}, "Bidirectional");
    a->getLinkSource(5, s);
    a->getLinkDest(5, d);
    EXPECT_EQ(std::pair(s, d), std::pair(10, 20));
    a->setProperty(5, "Kind", "Node");
    EXPECT_EQ(m->args("SetProperty"), QStringList{"5:Kind=Node"});
}

TEST_F(VGModelAdapter, LinkChecksRefuseWithTheirMessages)
{
    const auto h = handlerWithGraph("A");
    TModel* m = moduleOf(h)->M.get();
    TComponent button;
    button.SetName("Button1");
    m->Elements[3]->D.component = &button;
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(m)));
    kx::DialogScript::clear();
    a->addLink(0, 3, 2);
    EXPECT_EQ(m->args("CreateLink"), QStringList{"3,2"});
    // An answer of 0 let the link above through; 1 here, and 2 for the reroute below, refuse it
    // with a message.
    m->CheckLinkAnswer = 1;
    a->addLink(0, 3, 2);
    // Element 99 does not exist, so the message falls back to the bare ids, "3 to 99", where
    // existing elements are named.
    a->addLink(0, 3, 99);
    m->CheckRerouteAnswer = 2;
    a->reroutLink(4, 1, 2);
    a->reroutLink(4, 8, 9);
    a->reroutLink(4, 2, 2); // nothing, without asking the model
    // The two counted calls are 1 to 2 and 8 to 9; a reroute with element 2 at both ends stops
    // before the check.
    EXPECT_EQ(m->Calls.value("CheckReroute"), 2);
    EXPECT_EQ(
        dialogs(),
        (QStringList{"Cannot create this link from Button1.OnClick to Table1", "Cannot create this link from 3 to 99",
                     "Cannot reroute this link from Button1 to Table1", "Cannot reroute this link from 8 to 9"}));
    m->CheckRerouteAnswer = 0;
    a->reroutLink(4, 1, 2);
    // A single entry shows that the refused reroutes, one with these same arguments, never got as
    // far as RerouteLink.
    EXPECT_EQ(m->args("RerouteLink"), QStringList{"4,1,2"});
}

TEST_F(VGModelAdapter, TheControlsSelectionReachesTheModelInsideTheBrackets)
{
    loadControl();
    const auto h = handlerWithGraph("A");
    Service->RegisterGraphHandler(h);
    Service->ActivateGraph("A");
    TModule* module = moduleOf(h);
    // Activating the graph also leaves entries in the log and the control's calls, so both are
    // emptied before the event under test.
    module->Log.clear();
    ControlTest->ClearCalls();
    ControlTest->FireSelectionChanged({2, 77, 1}); // 77 has no element
    EXPECT_EQ(module->M->args("SetSelection"), QStringList{"2,1"});
    // BeginModification did not open here, so it has no matching end, and the selection goes
    // through SetSelection inside a drawing update instead.
    EXPECT_EQ(module->Log, (QStringList{"BeginSelectionSync", "BeginModification", "BeginDrawingUpdate",
                                        "EndDrawingUpdate", "EndSelectionSync"}));
    // Once the modification bracket opens, the selection takes the other path, SelectElements, and
    // EndModification closes the bracket.
    module->ModificationOpens = true;
    module->Log.clear();
    ControlTest->FireSelectionChanged({1});
    EXPECT_EQ(module->M->args("SelectElements"), QStringList{"1"});
    EXPECT_EQ(module->Log.mid(0, 3), (QStringList{"BeginSelectionSync", "BeginModification", "EndModification"}));
    // A bracket that is open already stops the sync.
    module->SyncOpen = true;
    module->Log.clear();
    ControlTest->FireSelectionChanged({2});
    // There is no EndSelectionSync: a sync that did not open the bracket must not close it for
    // whoever did.
    EXPECT_EQ(module->Log, QStringList{"BeginSelectionSync"});
    module->SyncOpen = false;
    // A failing model closes the brackets and goes to the exception handler.
    module->M->Raising << "SelectElements";
    kx::DialogScript::clear();
    module->Log.clear();
    ControlTest->FireSelectionChanged({2});
    // Both brackets are closed, inner one first, although SelectElements raised between them; a
    // bracket left open would block later syncs.
    EXPECT_EQ(module->Log,
              (QStringList{"BeginSelectionSync", "BeginModification", "EndModification", "EndSelectionSync"}));
    EXPECT_EQ(dialogs(), QStringList{"SelectElements failed"});
}

TEST_F(VGModelAdapter, MenusListTheModelsItemsThenTheScaleItemsAndRunTheirActions)
{
    loadControl();
    const auto h = handlerWithGraph("A");
    TModel* m = moduleOf(h)->M.get();
    // The qualifier is needed because the component library has a global TMenuItem too. The local
    // pointer keeps the item alive so that its Executed count can be read further down.
    auto item = IPtr<vgtest::TMenuItem>(new vgtest::TMenuItem("Edit", "Delete link", "", true));
    m->Items << IPtr<IVGMenuItem>(item.get());
    Service->RegisterGraphHandler(h);
    Service->ActivateGraph("A");
    // The adapter remembers link 4, source 1 and destination 2 from this call; the menu request
    // below passes them to the model as source, destination, link: "1,2,4".
    ControlTest->FireCanApplyAction(0, 4, 1, 2);
    const QString xml = ControlTest->FireMenuRequest("CREATELINK", 0);
    // The context name is matched without regard to case: "CREATELINK" becomes CreateLinkContext,
    // and "rightclick" below becomes RightClickContext.
    EXPECT_EQ(m->args("MenuItems"), QStringList{"CreateLinkContext:1,2,4"});
    QDomDocument doc;
    ASSERT_TRUE(kx::xmlParse(xml.toUtf8(), &doc, nullptr));
    const QDomElement edit = doc.documentElement().firstChildElement();
    EXPECT_EQ(edit.attribute("caption"), "Edit");
    // Action ids run through the whole menu from 1, so the model's one item takes 1 and the scale
    // items follow with 2 to 5.
    EXPECT_EQ(edit.firstChildElement().attribute("actionId"), "1");
    const QDomElement scale = edit.nextSiblingElement();
    EXPECT_EQ(scale.attribute("caption"), "Scale");
    QStringList scaleItems;
    for (QDomElement e = scale.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        scaleItems << e.attribute("actionId") + " " + e.attribute("caption") + " " + e.attribute("shortcut");
    EXPECT_EQ(scaleItems,
              (QStringList{"2 Zoom In Ctrl+", "3 Zoom Out Ctrl-", "4 Actual Size ", "5 Fit in Window Ctrl/"}));
    EXPECT_FALSE(xml.contains("Rearrange")); // kept as it is: the menu offers no Rearrange
    ControlTest->FireMenuRequest("rightclick", 0);
    EXPECT_EQ(m->args("MenuItems").last(), "RightClickContext:");
    ControlTest->FireMenuRequest("elsewhere", 0);
    // An unknown context still gets the remembered ids, so the right-click request before it left
    // them in place.
    EXPECT_EQ(m->args("MenuItems").last(), "Unknown:1,2,4");

    ControlTest->ClearCalls();
    // Three menus have been built by now and the scale items still answer to 2 to 5: numbering
    // starts again with each build.
    for (int id : {2, 3, 4, 5}) ControlTest->FireAction(id);
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"ZoomIn", "ZoomOut", "ActualSize", "FitInWindow"}));
    m->Refresh = true;
    ControlTest->ClearCalls();
    ControlTest->FireAction(1);
    EXPECT_EQ(item->Executed, 1);
    EXPECT_EQ(ControlTest->Calls(), QStringList{"Refresh"});
    kx::DialogScript::clear();
    ControlTest->FireAction(42); // not in the menu: the exception handler reports it
    EXPECT_EQ(dialogs().size(), 1);

    // Kind 1: the direct action with the last source and destination, no XML.
    EXPECT_EQ(ControlTest->FireMenuRequest("rightClick", 1), "");
    EXPECT_EQ(m->args("DirectAction"), QStringList{"1,2"});
}

TEST_F(VGModelAdapter, ADuplicateMenuItemFailsTheMenu)
{
    IPtr<TModel> m(new TModel);
    m->Items << IPtr<IVGMenuItem>(new vgtest::TMenuItem("Edit", "Cut", "", true))
             << IPtr<IVGMenuItem>(new vgtest::TMenuItem("Edit", "Cut", "", true));
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(m.get())));
    kx::DialogScript::clear();
    QString xml = "x";
    // The call itself succeeds; the failure shows as an empty text in place of the "x" and one
    // dialog from the exception handler.
    EXPECT_EQ(a->buildMenu("rightClick", 0, xml), S_OK);
    EXPECT_EQ(xml, "");
    EXPECT_EQ(dialogs().size(), 1);
}

TEST_F(VGModelAdapter, CanApplyActionAnswersByTheRules)
{
    const auto h = handlerWithGraph("A");
    TModel* m = moduleOf(h)->M.get();
    TElementData fixedNode;
    fixedNode.fixed = true;
    m->add(6, fixedNode);
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(m)));
    // In the expected column 0 refuses and 1 allows, so a link check of 0 gives 1 and of 1 gives
    // 0, while 2 passes through as 2. Link 4 already joins 3 to 2, so that case gives 1 even with
    // the reroute check set to refuse.
    struct Case {
        int action, link, src, dst, checkLink, checkReroute, expected;
        const char* what;
    } cases[] = {
        {3, -1, 3, -1, 0, 0, 1, "action 3 on a sub-node"},
        {3, -1, 1, -1, 0, 0, 0, "action 3 on a node"},
        {3, -1, 99, -1, 0, 0, 0, "action 3 on nothing"},
        {0, -1, 1, -1, 0, 0, 2, "no destination yet"},
        {0, -1, 1, 6, 0, 0, 0, "a fixed destination"},
        {0, -1, 1, 2, 0, 0, 1, "a new link the model allows"},
        {0, -1, 1, 2, 1, 0, 0, "a new link the model refuses"},
        {0, -1, 3, 2, 2, 0, 2, "sub-node to node: the third answer"},
        {0, 4, 3, 2, 0, 1, 1, "rerouting to the same ends"},
        {0, 4, 1, 2, 0, 1, 0, "rerouting the model refuses"},
    };
    for (const Case& c : cases) {
        m->CheckLinkAnswer = c.checkLink;
        m->CheckRerouteAnswer = c.checkReroute;
        int r = -1;
        a->canApplyAction(c.action, c.link, c.src, c.dst, r);
        EXPECT_EQ(r, c.expected) << c.what;
    }
    // Of the ten cases, only "no destination yet" starts a link; the action 3 cases also have -1
    // for both but do not.
    EXPECT_EQ(m->args("StartLink"), (QStringList{"1,0"})); // link and destination both -1
    m->Raising << "TrackLinkAction";
    kx::DialogScript::clear();
    int r = -1;
    a->canApplyAction(0, -1, 1, 2, r);
    // These arguments gave 1 in the table, and the last case left the link check at 0, so this 0
    // comes from the failure.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dialogs(), QStringList{"TrackLinkAction failed"});
}

TEST_F(VGModelAdapter, ColoursAreAlphaAndRGBWithTheHotElementTold)
{
    const auto h = handlerWithGraph("A");
    TModel* m = moduleOf(h)->M.get();
    m->Props.insert({1, "BackgroundColor"}, "336699");
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(m)));
    quint32 c = 0;
    a->getBackground(1, 0, c);
    EXPECT_EQ(c, 0xFF336699u);
    a->getForeground(1, 2, c);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    a->getFooterBackground(2, 0, c);
    EXPECT_EQ(c, 0xFF000000u);
    a->getBackground(1, 2, c);
    // Four colour reads gave three entries: a state of 0 tells the model -1, a state of 2 tells it
    // the element, and the footer read tells it nothing.
    EXPECT_EQ(m->args("SetHotElement"), (QStringList{"-1", "1", "1"}));
    m->Props.insert({1, "BackgroundColor"}, "not hex");
    m->Props.insert({1, "FooterColor"}, "zz");
    kx::DialogScript::clear();
    a->getBackground(1, 0, c);
    EXPECT_EQ(c, 0xFF000000u);
    // The same kind of bad text is handled in two ways: the background falls back to opaque black
    // and shows a dialog, the footer returns E_FAIL without one.
    EXPECT_EQ(a->getFooterBackground(1, 0, c), E_FAIL);
    EXPECT_EQ(dialogs().size(), 1); // the footer reports by its status
}

TEST_F(VGModelAdapter, F1WithoutFlagsShowsTheGraphsHelp)
{
    IPtr<ILBModel> a(new TIDEVGModel(IPtr<IVGModel>(new TModel)));
    int handled = 5;
    a->keyPressed(112, 0, 0, 0, handled);
    // -1 means the key was handled and 0 that it was not; 112 is F1, and a flag or another key
    // leaves it unhandled.
    EXPECT_EQ(handled, -1);
    a->keyPressed(112, 1, 0, 0, handled);
    EXPECT_EQ(handled, 0);
    a->keyPressed(113, 0, 0, 0, handled);
    EXPECT_EQ(handled, 0);
}

TEST_F(VGModelAdapter, FooterClicksRefreshWhenTheModelAsks)
{
    loadControl();
    const auto h = handlerWithGraph("A");
    Service->RegisterGraphHandler(h);
    Service->ActivateGraph("A");
    TModel* m = moduleOf(h)->M.get();
    m->Refresh = true;
    m->Raising << "FooterClicked";
    ControlTest->ClearCalls();
    kx::DialogScript::clear();
    ControlTest->FireFooterClick(2);
    EXPECT_EQ(m->args("FooterClicked"), QStringList{"2"});
    // The refresh still happens although FooterClicked raised, and the error is reported as well.
    EXPECT_EQ(ControlTest->Calls(), QStringList{"Refresh"});
    EXPECT_EQ(dialogs(), QStringList{"FooterClicked failed"});
    auto* adapter = static_cast<TIDEVGModel*>(Service->ActiveAdapter().get());
    ControlTest->FireSelectionChanged({2, 1});
    EXPECT_EQ(adapter->GetDrawingSelectedCount(), 2);
    // The adapter keeps the control's selection in its order, counted from 0, so index 1 of {2, 1}
    // is element 1.
    EXPECT_EQ(adapter->GetDrawingSelectedItem(1), 1);
}

} // namespace
