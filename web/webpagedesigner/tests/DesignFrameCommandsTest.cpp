// The designer frame as the active designer: the keys that move and size
// controls, the z-order bounds, absolute positioning and its fix-ups, the
// overwrite mode, the invalid page's design message, Escape, the editing
// options of a loaded page, and the palette's insertion into the page.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLInsertControl.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/HtmlPalette.h"

#include "hostdesign/DragDrop.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/IDEToolbarForm.h"
#include "rtl/IniFiles.h"
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

// A frame that refuses absolute positioning for elements of class "fixed".
class PickyFrame : public THTMLEditorFrame {
public:
    // The whole class attribute is compared, so an element of class "fixed wide" would still be
    // supported.
    bool ElementSupportsAbsolutePosition(THTMLElement* E) override
    {
        return E->attributeText(u"class"_s) != u"fixed"_s;
    }
};

// Each test calls show() first, which fills ctx, view and frame. The options and the designer
// commands are shared by the whole process, so whatever a test changes in them has to be put back
// in TearDown.
class DesignFrameCommands : public DesignFrameTest {
protected:
    // The view goes first, then the shared commands let go of the browser, and only then does the
    // base class close the modules that both were working on.
    void TearDown() override
    {
        view.reset();
        HTMLDesignerCommands()->DetachBrowser();
        // The Insert test leaves this option off, and later tests start from the assumption that
        // it is on.
        kx::editorEnvironmentOptions().InsertMode = true;
        setGrid(8, 8);
        DesignFrameTest::TearDown();
    }
    // The page shown in a Design view, its document complete and the frame
    // the active designer.
    TWebBrowserEx* show(const QByteArray& Page, std::function<std::unique_ptr<THTMLBaseFrameWindow>()> Make = {})
    {
        // The context has no frame yet. GetHTMLEditor makes it on first request and then keeps it,
        // so makeFrame must be set before Display; set any later, it would be ignored. An empty
        // Make gives a plain THTMLEditorFrame.
        ctx = open(Page);
        ctx->makeFrame = std::move(Make);
        view = std::make_unique<THTMLViewFrame>(nullptr);
        view->Display(context(ctx));
        // A borrowed pointer: the context owns the frame, and a test that resets ctx->frame must
        // also clear this one.
        frame = ctx->frame.get();
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        // The load runs through the event loop, so the page is usable only once the frame has
        // stopped loading, the browser reports completion and a body exists. This is an EXPECT
        // because ASSERT macros cannot be used in a function that returns a value; after a timeout
        // the browser is returned all the same.
        EXPECT_TRUE(waitFor(
            [&] { return !frame->Loading() && b->ReadyState() == READYSTATE_COMPLETE && b->Document()->body(); }));
        return b;
    }
    // Searches the elements inside the body and returns the first with that id. A miss is recorded
    // as a failure and gives null, which most callers dereference at once, so ids must exist in
    // the page shown.
    THTMLElement* byId(const char* Id) const
    {
        for (THTMLElement* e : frame->GetWebBrowserEx1()->Document()->body()->all())
            if (e->id() == QLatin1String(Id)) return e;
        ADD_FAILURE() << "no element " << Id;
        return nullptr;
    }
    // Hands the key straight to the browser control, without window focus or the event queue. The
    // result tells whether the control consumed it.
    bool key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QKeyEvent ev(QEvent::KeyPress, Key, Mods);
        return frame->GetWebBrowserEx1()->KeyDown(&ev);
    }
    // The grid's size as the options dialog stores it.
    static void setGrid(int X, int Y)
    {
        THTMLDesignerAddInOptions& o = designerOptions();
        o.DesignerOptGridSizeX.SetValue(X);
        o.DesignerOptGridSizeY.SetValue(Y);
        o.SaveOptions();
    }
    TAction* action(const char* Name) const { return HTMLDesignerCommands()->Action(QString::fromLatin1(Name)); }

    // Declared before view, so that it would outlive the view even if members were destroyed
    // without TearDown.
    IPtr<TPageContext> ctx;
    std::unique_ptr<THTMLViewFrame> view;
    THTMLBaseFrameWindow* frame = nullptr;
};

// One control for each case: "a" has all four pixel values, "lock" is positioned but locked, "t"
// has its width in an attribute and none in a style, and "f" stands in the text flow with no
// position at all.
const QByteArray kGridPage =
    "<html><body ms_positioning=\"GridLayout\">"
    "<input id=\"a\" style=\"position:absolute; left:10px; top:20px; width:50px; height:10px\">"
    "<input id=\"lock\" Design_Time_Lock=\"true\" style=\"position:absolute; left:100px; top:20px; width:50px\">"
    "<table id=\"t\" width=\"200\"><tr><td>x</td></tr></table>"
    "<p id=\"p\">flow <input id=\"f\"></p>"
    "</body></html>";

// The grid is set after the page is shown, and to two different steps, so a grid size remembered
// from the load or swapped axes would give wrong numbers: 10 + 12 = 22 across and 20 + 7 = 27
// down.
TEST_F(DesignFrameCommands, ArrowKeysWithModifiersMoveAndSizeSelectedControlsInOneUndoUnit)
{
    TWebBrowserEx* b = show(kGridPage);
    setGrid(12, 7);
    THTMLElement* a = byId("a");
    // The four expected values describe "a" after the key. It starts at left 10, top 20, width 50
    // and height 10, and each row changes just one of them.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    } cases[] = {
        {"Ctrl+Right moves one pixel", Qt::Key_Right, Qt::ControlModifier, "11px", "20px", "50px", "10px"},
        {"Shift+Ctrl+Right moves by the grid's x", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "22px",
         "20px", "50px", "10px"},
        {"Shift+Ctrl+Down moves by the grid's y", Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, "10px", "27px",
         "50px", "10px"},
        {"Alt+Up moves one pixel", Qt::Key_Up, Qt::AltModifier, "10px", "19px", "50px", "10px"},
        {"Shift+Right widens", Qt::Key_Right, Qt::ShiftModifier, "10px", "20px", "51px", "10px"},
        {"Shift+Left narrows", Qt::Key_Left, Qt::ShiftModifier, "10px", "20px", "49px", "10px"},
        {"Shift+Down raises the height", Qt::Key_Down, Qt::ShiftModifier, "10px", "20px", "50px", "11px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected anew in each round, so that no row depends on what the undo before it left
        // selected. The locked control is in the selection too: it must stay put without keeping
        // "a" from moving.
        b->SetControlSelection({a, byId("lock")});
        // Counted after the selection is made, so the difference below belongs to the key alone.
        const int undos = b->UndoManager().UndoCount();
        EXPECT_TRUE(key(c.key, c.mods)) << "the key is consumed";
        THTMLStyle s = a->style();
        EXPECT_EQ(s.left(), QLatin1String(c.left));
        EXPECT_EQ(s.top(), QLatin1String(c.top));
        EXPECT_EQ(s.width(), QLatin1String(c.width));
        EXPECT_EQ(s.height(), QLatin1String(c.height));
        EXPECT_EQ(byId("lock")->style().left(), u"100px"_s) << "a locked control stays";
        EXPECT_EQ(byId("lock")->style().width(), u"50px"_s);
        EXPECT_EQ(b->UndoManager().UndoCount(), undos + 1);
        EXPECT_EQ(b->UndoManager().UndoTitle(), u"Kestrix_MoveSizeIncrement"_s);
        // One undo must restore all four values. It also gives the next row the same starting
        // point.
        b->Undo();
        EXPECT_EQ(a->style().left(), u"10px"_s);
        EXPECT_EQ(a->style().top(), u"20px"_s);
        EXPECT_EQ(a->style().width(), u"50px"_s);
        EXPECT_EQ(a->style().height(), u"10px"_s);
    }

    // A table narrows its width attribute.
    b->SetControlSelection({byId("t")});
    EXPECT_TRUE(key(Qt::Key_Left, Qt::ShiftModifier));
    // 200 less one step of 1.
    EXPECT_EQ(byId("t")->attributeText(u"width"_s), u"199"_s);
    EXPECT_TRUE(byId("t")->style().width().isEmpty()) << "no pixel width in its style, none added";

    // A flow control does not move, and the key is still consumed.
    THTMLElement* f = byId("f");
    b->SetControlSelection({f});
    // This snapshot serves twice: for the flow control here, and for the caret key below, which
    // must not change the markup either.
    const QString before = b->Document()->body()->innerHTML();
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(b->Document()->body()->innerHTML(), before);

    // Without a control selection the key goes to the control: the caret moves.
    b->ClearSelection();
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(byId("p"), ELEM_ADJ_AfterBegin);
    b->MoveCaretToPointer(p.get());
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(b->Document()->body()->innerHTML(), before);
    // Typing makes the caret's place visible. It was set before "flow" and moved one character
    // right, so the mark lands between "f" and "l".
    b->TypeText(u"|"_s);
    EXPECT_TRUE(byId("p")->innerHTML().startsWith(u"f|low"_s)) << qPrintable(byId("p")->innerHTML());
}

// A bound is used up by each request: on a page without z-indexes the front gives 101 and then
// 102, the back 98 and then 97, whatever value the control holds at that moment.
TEST_F(DesignFrameCommands, ZOrderBoundsComeFromThePageOncePerLoad)
{
    TWebBrowserEx* b = show("<html><body ms_positioning=\"GridLayout\">"
                            "<input id=\"a\" style=\"position:absolute; left:1px; top:1px\">"
                            "<input id=\"c\" style=\"position:absolute; left:9px; top:9px\"></body></html>");
    THTMLElement* a = byId("a");
    b->SetControlSelection({a});
    TAction* front = action("WebBrowserBringToFront1");
    TAction* back = action("WebBrowserSendToBack1");
    // Enabled() is read only after Update() has brought the action in line with the current
    // selection.
    front->Update();
    ASSERT_TRUE(front->Enabled());
    ASSERT_TRUE(front->Execute());
    EXPECT_EQ(a->style().zIndex(), 101);
    ASSERT_TRUE(front->Execute());
    EXPECT_EQ(a->style().zIndex(), 102);
    ASSERT_TRUE(back->Execute());
    EXPECT_EQ(a->style().zIndex(), 98);
    ASSERT_TRUE(back->Execute());
    EXPECT_EQ(a->style().zIndex(), 97);

    // Loaded anew with z-indexes, one of them no number: it counts as 0.
    ctx->module->Buffer()->SetText(u"<html><body><div id=\"x\" style=\"z-index:auto\"></div>"
                                   u"<div id=\"y\" style=\"z-index:5\"></div></body></html>"_s);
    // The same frame loads again, so the bounds must be taken from the new page and not carried on
    // from 102 and 97. Its values are 0 and 5, which gives 6 for the next and -1 for the previous;
    // a second request for the next gives 7. Element pointers from the first page are not used
    // past this point.
    frame->LoadHTMLIntoDesigner(context(ctx), 0);
    ASSERT_TRUE(waitFor([&] { return !frame->Loading(); }));
    EXPECT_EQ(frame->NextZIndex(), 6);
    EXPECT_EQ(frame->PrevZIndex(), -1);
    EXPECT_EQ(frame->NextZIndex(), 7);
}

TEST_F(DesignFrameCommands, AbsolutePositioningIsOfferedForSupportingControlsAndFixedUpAfterwards)
{
    TWebBrowserEx* b = show("<html><body ms_positioning=\"GridLayout\">"
                            "<p>text</p><input id=\"i1\"><input id=\"i2\"><input id=\"i3\" class=\"fixed\">"
                            "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position:absolute; left:5px; top:5px; "
                            "width:40px; height:40px\"></div></body></html>",
                            [] { return std::make_unique<PickyFrame>(); });
    TWebBrowserCommandUpdater* updater = HTMLDesignerCommands()->CommandUpdater();
    TAction* absolute = action("WebBrowserAbsolutePosition1");

    // Only when every selected control supports it.
    b->SetControlSelection({byId("i1"), byId("i3")});
    // The state is a set of flags, so only the enabled bit is tested. "i3" has the class that
    // PickyFrame refuses, and one such control is enough to switch the command off for the whole
    // selection.
    EXPECT_FALSE(updater->CommandState(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED);
    b->SetControlSelection({byId("i1"), byId("i2")});
    EXPECT_TRUE(updater->CommandState(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED);

    // The saved enabled state answers until the selection changes.
    updater->UpdateCommands();
    b->SetControlSelection({byId("i1"), byId("i2")});
    // The state stored here has no enabled bit, although both controls support the command. The
    // two possible answers therefore differ, and a disabled result can only come from the cache.
    // It is stored after the selection call, which would have dropped it.
    frame->CommandUpdaterSaveActionState(updater, IDM_ABSOLUTE_POSITION, OLECMDF_SUPPORTED);
    EXPECT_FALSE(updater->CommandState(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED) << "the cached state answers";
    // Selecting the same two controls again counts as a change as well.
    b->SetControlSelection({byId("i1"), byId("i2")});
    EXPECT_TRUE(updater->CommandState(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED) << "a selection change drops the cache";
    TMarkupPointer::Ptr caret = b->MarkupServices().CreateMarkupPointer();
    caret->MoveAdjacentToElement(byId("i1"), ELEM_ADJ_BeforeBegin);
    // Placing the caret ends the control selection, so the controls are selected again below
    // before the command is run.
    b->MoveCaretToPointer(caret.get());
    EXPECT_FALSE(updater->CommandState(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED) << "no controls selected now";
    b->SetControlSelection({byId("i1"), byId("i2")});

    // Switched on: each gets a top and left.
    absolute->Update();
    ASSERT_TRUE(absolute->Enabled());
    ASSERT_TRUE(absolute->Execute());
    for (const char* id : {"i1", "i2"}) {
        THTMLStyle s = byId(id)->style();
        EXPECT_EQ(s.position(), u"absolute"_s) << id;
        EXPECT_FALSE(s.top().isEmpty()) << id;
        EXPECT_FALSE(s.left().isEmpty()) << id;
        EXPECT_GE(s.pixelTop(), 0) << id;
    }

    // The after-command fix-ups: a negative value becomes 0, a missing one
    // the element's offset in its container, which grows to fit.
    THTMLElement* i1 = byId("i1");
    THTMLElement* g = byId("g");
    // Moves "i1" out of the body into the grid container and gives it one value of each bad kind,
    // a negative left and no top, so that a single call has to repair both.
    b->Document()->replay([&] {
        g->appendChild(i1->self());
        i1->style().setLeft(u"-4px"_s);
        i1->style().setTop(QString());
    });
    b->SetControlSelection({i1});
    // Called directly, without executing the command, so that only the fix-ups run and the
    // position is not toggled.
    frame->CommandUpdateAfterExecuteCommand(updater, IDM_ABSOLUTE_POSITION);
    EXPECT_EQ(i1->style().left(), u"0px"_s);
    int x = 0, y = 0;
    // The expected top is measured from the layout rather than written as a number, which would
    // depend on fonts and default margins. Only y is needed, since the left value was negative and
    // becomes 0.
    CalcElementAbsoluteOffset(b, i1, g, x, y);
    EXPECT_EQ(i1->style().top(), QString::number(y) + u"px"_s);
    EXPECT_GE(g->style().pixelHeight(), b->getBoundingClientRect(i1).height()) << "the container fits its content";

    // A grid container taken out of absolute positioning becomes relative.
    b->SetControlSelection({g});
    // The same action works as a toggle: "g" is already absolute, so executing it takes the
    // positioning away, together with the left and top of 5px it had.
    ASSERT_TRUE(absolute->Execute());
    EXPECT_EQ(g->style().position(), u"relative"_s);
    EXPECT_TRUE(g->style().top().isEmpty());
    EXPECT_TRUE(g->style().left().isEmpty());
}

// Both the option and the control are checked after each key. If two listeners each toggled the
// option, it would end up where it began, and the first check after the key would fail.
TEST_F(DesignFrameCommands, InsertTogglesTheHostsOptionOnceAndTheControlFollowsIt)
{
    TWebBrowserEx* b = show("<html><body><p>ab</p></body></html>");
    // A reference to the shared option itself, so the checks below see its current value and the
    // assignment further down changes it for the whole process.
    bool& insert = kx::editorEnvironmentOptions().InsertMode;
    ASSERT_TRUE(insert);
    EXPECT_FALSE(b->Overwrite()) << "activation put the control in the option's mode";
    key(Qt::Key_Insert);
    EXPECT_FALSE(insert);
    EXPECT_TRUE(b->Overwrite());
    key(Qt::Key_Insert);
    EXPECT_TRUE(insert);
    EXPECT_FALSE(b->Overwrite());
    // The options changed elsewhere: the control follows.
    insert = false;
    // Setting the field alone informs nobody; this call is what reaches the listeners.
    TEnvironmentOptions::Changed();
    EXPECT_TRUE(b->Overwrite());
    // A frame that went no longer listens (ASan sees a call into it).
    const int listening = TEnvironmentOptions::ChangeEvent().Count();
    // Destroys the frame while the view still exists. The count must fall by exactly one, and the
    // announcement after it runs with the frame gone.
    ctx->frame.reset();
    frame = nullptr;
    EXPECT_EQ(TEnvironmentOptions::ChangeEvent().Count(), listening - 1);
    TEnvironmentOptions::Changed();
}

TEST_F(DesignFrameCommands, AnInvalidPageShowsTheRedBoldMessageAndAReadOnlyTagEditor)
{
    // The server block is never closed, which makes the whole page invalid for the designer.
    TWebBrowserEx* b = show("<html><body><p>open <%= unclosed </body></html>");
    ASSERT_FALSE(frame->IsValidHTML());
    EXPECT_TRUE(view->TagEditorReadOnly());
    TCustomBodyGridBehavior* grid = HTMLDesignerCommands()->GridBehavior();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Element(), b->Document()->body());
    EXPECT_EQ(
        grid->DesignMessage(),
        u"ERROR: The HTML in the code editor contains errors which must be corrected prior to using the designer.  "
        u"Click on the Code tab below to correct the errors."_s);
    QString text;
    unsigned color = 0;
    int style = 0;
    // Starts as true, so the false expected below shows that the frame turned the default drawing
    // off.
    bool doDefault = true;
    frame->GetDesignMessageInfo(grid, text, color, style, doDefault);
    EXPECT_EQ(color, unsigned(clRed));
    EXPECT_EQ(style, int(fsBold));
    EXPECT_FALSE(doDefault);
}

TEST_F(DesignFrameCommands, ALoadedPageGetsTheEditingOptionsAndTheDesignersEvents)
{
    TWebBrowserEx* b = show("<html><body ms_positioning=\"GridLayout\">"
                            "<div id=\"d\" style=\"position:absolute; left:10px; top:10px; width:80px; height:40px\">"
                            "<span id=\"s\">in</span></div></body></html>");
    EXPECT_TRUE(b->ShowZeroBorders());
    EXPECT_TRUE(b->MultipleSelection());
    EXPECT_TRUE(b->LiveResize());
    // Only the bits of this mask are required; further flags may be set.
    EXPECT_EQ(b->DownloadControlFlags() & 0x2600u, 0x2600u);
    EXPECT_FALSE(view->TagEditorReadOnly());
    EXPECT_TRUE(HTMLDesignerCommands()->DragDropDesigner()->Active());
    EXPECT_FALSE(HTMLDesignerCommands()->RegionDesigner()->Active()) << "no region handler in this frame";
    EXPECT_TRUE(HTMLDesignerCommands()->DragDropDesigner()->OnDragEnter) << "the palette drop listens";
    EXPECT_NE(b->DropTarget(), nullptr);

    // Leaving keeps the selection visible.
    b->FocusOut();
    EXPECT_TRUE(b->KeepSelection());

    // Escape in the DIV's text selects the DIV.
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    // The caret goes inside the SPAN, so Escape has to climb past it to the positioned DIV around
    // it.
    p->MoveAdjacentToElement(byId("s"), ELEM_ADJ_AfterBegin);
    b->MoveCaretToPointer(p.get());
    EXPECT_TRUE(key(Qt::Key_Escape));
    ASSERT_EQ(b->SelectionType(), stControl);
    EXPECT_EQ(b->SelectionControls()->item(0), byId("d"));

    // The move start of an unlocked control runs the designer's drag of the
    // selection in place of the control's own move; a locked one's runs none.
    QStringList dragged;
    // Stands in for the real drag loop, which would wait for the mouse. It records the markup
    // being dragged, frees the data it is handed, and reports that nothing was dropped, so the DIV
    // must still be at 10px at the end.
    TDropSource::SetDragLoop([&](QMimeData* d, Qt::DropActions) {
        dragged << d->html();
        delete d;
        return Qt::IgnoreAction;
    });
    // The result is false for the unlocked and the locked control alike, because the control's own
    // move is refused both times. The number of recorded drags is what tells the two cases apart.
    EXPECT_FALSE(b->MoveControl(byId("d"), QPoint(50, 50)));
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_TRUE(dragged.front().contains(u"in"_s)) << qPrintable(dragged.front());
    byId("d")->setAttribute(TWebBrowserDesignTimeLock::LockAttribute(), u"true"_s);
    EXPECT_FALSE(b->MoveControl(byId("d"), QPoint(50, 50)));
    // Removed before the test ends, because the loop is set for the whole process and holds a
    // reference to the local list.
    TDropSource::SetDragLoop({});
    EXPECT_EQ(dragged.size(), 1) << "no drag of a locked control";
    EXPECT_EQ(byId("d")->style().left(), u"10px"_s);
}

TEST_F(DesignFrameCommands, PaletteSnippetsGoIntoThePageThroughTheFrame)
{
    TWebBrowserEx* b = show("<html><body ms_positioning=\"GridLayout\"><p id=\"p\">x</p></body></html>");
    const IPtr<IOTABasePaletteItem> item(
        new TSnippletItem(QString(), u"Bold"_s, QString(), u"<b id=\"new\">B</b>"_s, QString(), 1, QString()));
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    // A palette item that is executed goes in at the caret, here after the "x" of the paragraph.
    p->MoveAdjacentToElement(byId("p"), ELEM_ADJ_BeforeEnd);
    b->MoveCaretToPointer(p.get());
    frame->ExecutePaletteItem(item);
    EXPECT_TRUE(byId("p")->innerHTML().contains(u"<B id=new>B</B>"_s, Qt::CaseInsensitive))
        << qPrintable(byId("p")->innerHTML());

    // Dropped at a point of the grid body: absolute, above everything.
    const IPtr<IHTMLEditorDropCustomItem> custom(new TSelectedToolCustomItem(item));
    // Set to the opposite of the expected answer, so that the check shows the call wrote it.
    bool notSnippet = true;
    // With false the frame is only asked whether the item can go in; the call with true inserts
    // it.
    EXPECT_TRUE(frame->InsertCustomItem(false, custom, b->Document()->body(), 40, 60, notSnippet));
    EXPECT_FALSE(notSnippet);
    EXPECT_TRUE(frame->InsertCustomItem(true, custom, b->Document()->body(), 40, 60, notSnippet));
    // Two elements now have the id "new", the one in the paragraph and the dropped one. byId would
    // return the first, so the parent is compared as well.
    THTMLElement* dropped = nullptr;
    for (THTMLElement* e : b->Document()->body()->all())
        if (e->id() == u"new"_s && e->parentElement() == b->Document()->body()) dropped = e;
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->style().position(), u"absolute"_s);
    EXPECT_EQ(dropped->style().zIndex(), 101);

    // Something that is no snippet: nothing is inserted.
    const IPtr<IHTMLEditorDropCustomItem> other(
        new TSelectedToolCustomItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem(u"X"_s, u"X"_s))));
    const QString before = b->Document()->body()->innerHTML();
    // The refusal is reported in two ways, by the result and by the flag, which the successful
    // drop before it had left false.
    EXPECT_FALSE(frame->InsertCustomItem(true, other, b->Document()->body(), 5, 5, notSnippet));
    EXPECT_TRUE(notSnippet);
    EXPECT_EQ(b->Document()->body()->innerHTML(), before);
}

// A layout div dropped in flow through the frame (on the body, a paragraph
// or a flow div) is selected and made relative: the frame's drop-container
// test is the markup utilities' one, which takes a div with layout.
TEST_F(DesignFrameCommands, AFlowDropThroughTheFrameSelectsTheDivAndMakesItRelative)
{
    // The snippet brings its own absolute position, top and left, so the checks below show that
    // the drop replaced the first and removed the other two.
    const QString layoutDiv = u"<div id=\"n\" style=\"position: absolute; top: 5px; left: 6px; width: 50px\">n</div>"_s;
    const IPtr<IOTABasePaletteItem> item(
        new TSnippletItem(QString(), u"Div"_s, QString(), layoutDiv, QString(), 1, QString()));
    const IPtr<IHTMLEditorDropCustomItem> custom(new TSelectedToolCustomItem(item));
    struct TCase {
        const char* name;
        const char* onto;
    } cases[] = {{"the body", nullptr}, {"a paragraph", "p"}, {"a flow div", "f"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWebBrowserEx* b =
            show("<html><body><p id=\"p\">some words</p><div id=\"f\" style=\"width: 300px; height: 80px\">"
                 "flow</div></body></html>");
        // Looked up after show(), since each round has a new document; null stands for the body.
        THTMLElement* onto = c.onto ? byId(c.onto) : b->Document()->body();
        ASSERT_TRUE(onto);
        bool notSnippet = true;
        EXPECT_TRUE(frame->InsertCustomItem(true, custom, onto, 6, 5, notSnippet));
        THTMLElement* n = byId("n");
        ASSERT_TRUE(n);
        ASSERT_EQ(b->SelectionType(), stControl) << qPrintable(b->Document()->body()->innerHTML());
        EXPECT_EQ(b->SelectionControls()->item(0), n);
        EXPECT_EQ(n->style().position(), u"relative"_s) << qPrintable(b->Document()->body()->innerHTML());
        EXPECT_EQ(n->style().top(), QString());
        EXPECT_EQ(n->style().left(), QString());
        bool grid = false;
        // "n" has layout through its width, while the paragraph below has none and is refused.
        EXPECT_TRUE(frame->IsDropContainer(n, grid)) << "a div with layout takes drops";
        EXPECT_FALSE(frame->IsDropContainer(byId("p"), grid));
        // The same steps as in TearDown, needed between rounds because show() writes and opens the
        // same file name each time.
        view.reset();
        HTMLDesignerCommands()->DetachBrowser();
        kx::closeAllModules();
    }
}

TEST_F(DesignFrameCommands, TheFormatCombosFollowTheSelection)
{
    // Taken from the running system, so the test does not depend on a particular font being
    // installed.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty()) << "the system has fonts";
    TWebBrowserEx* b =
        show("<html><body><h1 id=\"h\">Title</h1><p id=\"p\"><font size=\"5\" face=\"" + family.toUtf8()
             + "\" id=\"big\">big</font> and <font size=\"2\" id=\"small\">small</font></p></body></html>");
    // The Design view's own combos (index 0), found by name.
    TComboBoxEx names(view.get()), sizes(view.get()), blocks(view.get());
    // The frame finds the combos by these names among the view's components. They are locals, so
    // they are gone before TearDown destroys the view.
    names.SetName(u"FontNameCombo"_s);
    sizes.SetName(u"FontSizeCombo"_s);
    blocks.SetName(u"BlockFmtsCombo"_s);
    EXPECT_EQ(frame->GetFontNameCombo(0), &names);
    EXPECT_EQ(frame->GetFontSizeCombo(0), &sizes);
    EXPECT_EQ(frame->GetBlockFmtsCombo(0), &blocks);

    // Moves only the caret. No update is called for, so the combos have to follow the selection
    // change by themselves.
    const auto caretIn = [&](const char* Id) {
        TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(byId(Id), ELEM_ADJ_AfterBegin);
        b->MoveCaretToPointer(p.get());
    };
    caretIn("big");
    EXPECT_TRUE(sizes.Enabled());
    ASSERT_EQ(sizes.ItemCount(), 7);
    // The items count from zero: size 5 is item 4, and size 2 further down is item 1.
    EXPECT_EQ(sizes.ItemIndex(), 4) << "size 5";
    EXPECT_EQ(names.ItemCount(), QFontDatabase::families().size());
    EXPECT_EQ(names.ItemIndex(), QFontDatabase::families().indexOf(family));
    EXPECT_EQ(names.ItemImage(names.ItemIndex()), IsTrueType(family) ? 1 : 0);
    ASSERT_GT(blocks.ItemCount(), 0);
    QVariant all;
    // The control is asked for its own list and current format, so no format names are written
    // into the test.
    b->Exec(IDM_GETBLOCKFMTS, QVariant(), &all);
    EXPECT_EQ(blocks.ItemCount(), all.toStringList().size());
    QVariant paragraph;
    b->Exec(IDM_BLOCKFMT, QVariant(), &paragraph);
    EXPECT_EQ(blocks.Item(blocks.ItemIndex()), paragraph.toString());

    caretIn("small");
    EXPECT_EQ(sizes.ItemIndex(), 1) << "size 2";
    caretIn("h");
    EXPECT_EQ(sizes.ItemIndex(), -1) << "no size: no item";
    EXPECT_EQ(names.ItemIndex(), -1);
    QVariant heading;
    b->Exec(IDM_BLOCKFMT, QVariant(), &heading);
    // Guards the next check: if both formats had the same name, a combo that never changed would
    // pass.
    EXPECT_NE(heading, paragraph);
    EXPECT_EQ(blocks.Item(blocks.ItemIndex()), heading.toString());

    // Without an editable page the bold action is off, and so are the combos.
    HTMLDesignerCommands()->DetachBrowser();
    // Called by hand, since a detached browser brings no selection change that would refresh the
    // combos.
    frame->UpdateFont();
    EXPECT_FALSE(sizes.Enabled());
}

// A toolbar form of the host with one bar.
class OneBarForm : public TIDEToolbarForm {
public:
    OneBarForm()
    {
        auto* bar = new TToolBar(this);
        bar->SetName(u"JustOneBar"_s);
        // The bar belongs to the form; the pointer is kept so that the destructor can take it out
        // of the host again.
        Bar = AddToolbarToIDE(bar);
    }
    // Runs before the base class destroys the form's components, so the host never holds a bar
    // that is gone.
    ~OneBarForm() override { kx::unregisterToolBar(Bar); }
    TToolBar* Bar;
};

TEST_F(DesignFrameCommands, AfterTheHostLoadsAToolBarEmptyBlockFormatCombosAreFilled)
{
    TWebBrowserEx* b = show("<html><body><h2 id=\"h\">Title</h2></body></html>");
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(byId("h"), ELEM_ADJ_AfterBegin);
    b->MoveCaretToPointer(p.get());
    // An index of zero or more means the frame has registered its toolbar notifier with the host.
    ASSERT_GE(frame->ToolbarNotifierIndex(), 0);
    TComboBoxEx blocks(view.get());
    // The combo is made only after the caret was placed, so no selection change fills it and it
    // stays empty until the toolbars are loaded.
    blocks.SetName(u"BlockFmtsCombo"_s);
    OneBarForm form;
    TMemIniFile desktop;
    // Fills the in-memory settings that the load below reads back.
    form.SaveToolbars(desktop);
    EXPECT_EQ(blocks.ItemCount(), 0) << "saving fills nothing";
    form.LoadToolbars(desktop);
    QVariant all, heading;
    b->Exec(IDM_GETBLOCKFMTS, QVariant(), &all);
    b->Exec(IDM_BLOCKFMT, QVariant(), &heading);
    EXPECT_EQ(blocks.ItemCount(), all.toStringList().size());
    // Checked first because the next line uses the index.
    ASSERT_GE(blocks.ItemIndex(), 0);
    EXPECT_EQ(blocks.Item(blocks.ItemIndex()), heading.toString());

    // The frame takes its notifier away when it goes.
    ctx->frame.reset();
    frame = nullptr;
    // Emptied again, since only empty combos are filled: a notifier left behind would show itself
    // by filling this one.
    blocks.ClearItems();
    form.LoadToolbars(desktop);
    EXPECT_EQ(blocks.ItemCount(), 0);
}

} // namespace
