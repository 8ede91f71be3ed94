// The Design view: the sub-view's answers, its frame's routing of the
// host's view events to the designer frame and the design commands, the
// local menu, the control bar, FormatMarkup, and the view tabs of a page
// in the host's editor area.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/HtmlPalette.h"

#include "hostcore/Settings.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "webbrowser/MarkupServices.h"

#include "HTMLFormatMarkup.h"

#include <QTimer>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

// A frame that adds two items of its own to the local menu.
class MenuFrame : public THTMLEditorFrame {
public:
    // Finds the view through the frame itself, so it works only while a view hosts this frame. The
    // view is given the addresses of the two members, which live as long as the frame does.
    void CustomizeLocalMenu() override
    {
        THTMLViewFrame* view = FindViewFrame(this);
        view->AddLocalMenuAction(&first);
        view->AddLocalMenuAction(&second);
    }
    TAction first, second;
};

// Counts the designer's own entries, told from the menu's other items by their dynamic type.
// Captions are appended in menu order and the list is not cleared first, so a caller passes an
// empty one.
int localItems(THTMLViewFrame& View, QStringList* Captions = nullptr)
{
    int n = 0;
    for (int i = 0; i < View.LocalMenu->Items()->Count(); ++i)
        if (auto* item = dynamic_cast<TLocalMenuItem*>(View.LocalMenu->Items()->Items(i))) {
            ++n;
            if (Captions) *Captions << item->Caption();
        }
    return n;
}

class DesignViewTest : public DesignFrameTest {
protected:
    void TearDown() override
    {
        // The commands object is shared between tests and keeps a pointer to the browser last
        // shown. A test may end with its view still displayed, so the browser is let go before the
        // base fixture takes down what it holds.
        HTMLDesignerCommands()->DetachBrowser();
        DesignFrameTest::TearDown();
    }
};

} // namespace

TEST_F(DesignViewTest, TheSubViewsAnswers)
{
    IPtr<TDesignerView> view(new TDesignerView);
    EXPECT_EQ(view->GetCaption(), u"Design"_s);
    EXPECT_EQ(view->GetPriority(), -255);
    EXPECT_EQ(view->GetViewIdentifier(), u"Kestrix.HTMLDesignerView"_s);
    EXPECT_FALSE(view->GetCanCloneView());
    const IPtr<TPageContext> ctx = open("<p>x</p>");
    EXPECT_TRUE(view->Handles(context(ctx)));
    // The context stays the same and only its flag changes, so the refusal comes from the flag.
    // The module passed next is refused for another reason, the interface it lacks.
    ctx->showTab = false;
    EXPECT_FALSE(view->Handles(context(ctx)));
    EXPECT_FALSE(view->Handles(IPtr<IInterface>(ctx->module.get()))) << "a module without the designer's interface";
}

TEST_F(DesignViewTest, DisplayShowsTheModulesFrameAndTheCommandsDriveItsBrowser)
{
    const IPtr<TPageContext> ctx = open("<html><body><p id=\"a\">one</p></body></html>");
    THTMLViewFrame view(nullptr);
    view.Display(context(ctx));
    THTMLBaseFrameWindow* frame = ctx->frame.get();
    ASSERT_TRUE(frame);
    EXPECT_EQ(view.ActiveFrame(), frame);
    EXPECT_EQ(ctx->activations, 1);
    EXPECT_EQ(FindViewFrame(frame), &view);
    // The lookup works from the frame and also from the browser control nested in it; both lead to
    // the same view.
    EXPECT_EQ(FindViewFrame(frame->GetWebBrowserEx1()), &view);
    EXPECT_EQ(HTMLDesignerCommands()->WebBrowser(), frame->GetWebBrowserEx1());
    // Loading goes on after Display returns. The body has to be there before its first child is
    // taken for the caret below.
    ASSERT_TRUE(waitFor([&] { return !frame->Loading() && frame->GetWebBrowserEx1()->Document()->body(); }));

    // Nothing edited: the view's states follow the browser's commands.
    EXPECT_FALSE(view.EditState(context(ctx)) & esCanUndo);
    // Select all is offered although nothing has been edited, so the state is seen to come from a
    // live browser and not from the undo stack alone.
    EXPECT_TRUE(view.EditState(context(ctx)) & esCanSelectAll);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
    // BeforeEnd puts the pointer inside the paragraph, behind its last text, so the typed words
    // extend \"one\" to \"one two\" and do not stand between blocks.
    p->MoveAdjacentToElement(b->Document()->body()->children().front(), ELEM_ADJ_BeforeEnd);
    b->MoveCaretToPointer(p.get());
    b->TypeText(u" two"_s);
    EXPECT_TRUE(view.EditState(context(ctx)) & esCanUndo);
    EXPECT_TRUE(view.EditAction(context(ctx), eaUndo));
    EXPECT_FALSE(b->Document()->body()->innerHTML().contains(u"two"_s)) << "undo went to the browser";

    view.Hide(context(ctx));
    // Hide lets go of the browser in the shared commands object. Even select all, which was
    // offered a moment ago, is gone from the state, and a command asked for by name is disabled.
    EXPECT_EQ(HTMLDesignerCommands()->WebBrowser(), nullptr);
    EXPECT_EQ(view.EditState(context(ctx)), 0u) << "no browser, no state";
    EXPECT_FALSE(view.CommandEnabled(u"Align"_s));

    // Closing the view writes the designer back.
    view.Display(context(ctx));
    // The module keeps its frame while the view is hidden, so the browser pointer taken before
    // Hide is still the one shown after the second Display.
    b->TypeText(u" three"_s);
    // No Hide comes before this call: closing has to write the edited page back to the module and
    // also detach the browser from the commands.
    view.ViewClosed(context(ctx));
    EXPECT_TRUE(text(ctx).contains(u"three"_s)) << qPrintable(text(ctx));
    EXPECT_EQ(HTMLDesignerCommands()->WebBrowser(), nullptr);
}

// The palette hears of the Design view: shown, the designer is active and
// its frame showing; hidden, those states go (the read-only state then
// follows the design commands, which have no browser), as they do when the
// page shown is closed.
TEST_F(DesignViewTest, DisplayRaisesTheDesignersPaletteStatesAndHideTakesThemAway)
{
    const IPtr<IOTAPaletteServices> palette = kx::PaletteServices();
    ASSERT_TRUE(palette);
    const QStringList designer{u"HTMLDesignerActive"_s, sHTMLDesignerViewFrameShowing};
    const IPtr<TPageContext> ctx = open("<html><body><p>one</p></body></html>");
    THTMLViewFrame view(nullptr);
    view.Display(context(ctx));
    for (const QString& s : designer) EXPECT_TRUE(palette->GetPaletteState(s)) << qPrintable(s);
    view.Hide(context(ctx));
    // After Hide the names must be missing from the list of states altogether; a state that is
    // still listed with the value false would fail here.
    for (const QString& s : designer) EXPECT_FALSE(palette->GetPaletteStates().contains(s)) << qPrintable(s);
    view.Display(context(ctx));
    EXPECT_TRUE(palette->GetActiveContext().contains(u"HTMLDesignerActive"_s)) << "shown again";
    EXPECT_TRUE(HTMLDesignerCommands()->SelectionTimer()->isActive()) << "a writable page: the selection is followed";
    view.Hide(context(ctx));
    EXPECT_FALSE(HTMLDesignerCommands()->SelectionTimer()->isActive()) << "hidden: the selection timer stops";

    // The page closed while the view shows it: the states go with it; a
    // page closed that the view does not show leaves them.
    const IPtr<TPageContext> other = open("<html><body><p>two</p></body></html>", u"other.html"_s);
    // Both pages are open but only the first is displayed. ViewClosed therefore has to compare the
    // context it is given with the one shown before it drops any state.
    view.Display(context(ctx));
    view.ViewClosed(context(other));
    EXPECT_TRUE(palette->GetPaletteState(sHTMLDesignerViewFrameShowing)) << "another page closed";
    view.ViewClosed(context(ctx));
    for (const QString& s : designer)
        EXPECT_FALSE(palette->GetPaletteStates().contains(s)) << qPrintable(s) << " after the shown page closed";
}

TEST_F(DesignViewTest, AlignAndSizeCodesRunTheCommandsActions)
{
    // The two controls differ in top (20 and 90) and in width (40 and 20), so aligning and sizing
    // each leave a change that can be seen and later undone.
    const IPtr<TPageContext> ctx =
        open("<html><body><p>x</p>"
             "<input id=\"a\" style=\"position:absolute;left:10px;top:20px;width:40px;height:10px\">"
             "<input id=\"b\" style=\"position:absolute;left:60px;top:90px;width:20px;height:30px\">"
             "</body></html>");
    THTMLViewFrame view(nullptr);
    EXPECT_EQ(view.AlignAffectState(1), 0) << "no active frame";
    view.Display(context(ctx));
    THTMLBaseFrameWindow* frame = ctx->frame.get();
    // Waits for the complete state, not just for a body, because the layout's rectangles are read
    // further down.
    ASSERT_TRUE(
        waitFor([&] { return !frame->Loading() && frame->GetWebBrowserEx1()->ReadyState() == READYSTATE_COMPLETE; }));
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    THTMLElement* first = nullptr;
    THTMLElement* second = nullptr;
    // The conditional picks the variable to assign: the first input fills the empty first pointer,
    // the next one goes to the second. This fits a page with exactly two inputs; a third would
    // overwrite the second pointer.
    for (THTMLElement* e : b->Document()->getElementsByTagName(u"input"_s)) (first ? second : first) = e;
    ASSERT_TRUE(first && second);
    // The page is loaded and the view active, yet the answer is 0, since no controls have been
    // selected so far.
    EXPECT_EQ(view.AlignAffectState(1), 0) << "aligning needs two selected controls";
    b->SetControlSelection({first, second});
    EXPECT_EQ(view.AlignAffectState(1), asEnabled);
    view.Align(1);
    EXPECT_EQ(second->style().pixelTop(), b->Layout().rectOf(first).top()) << "the tops of the first";
    EXPECT_EQ(view.SizeAffectState(7), asEnabled);
    view.Size(7);
    EXPECT_EQ(second->style().pixelWidth(), b->Layout().rectOf(first).width());
    // Two controls are still selected, so these zeros are due to the codes: 7 was just accepted as
    // a size code but is no align code, and 0 and 21 are refused too.
    for (const int code : {7, 0, 21}) EXPECT_EQ(view.AlignAffectState(code), 0) << code;
    EXPECT_TRUE(view.CommandEnabled(u"Align"_s));
    EXPECT_FALSE(view.CommandEnabled(u"Scale"_s));
    EXPECT_FALSE(view.CommandChecked(u"Align"_s));
    // Both changes are undone one at a time.
    ASSERT_EQ(b->Exec(IDM_UNDO), 0);
    ASSERT_EQ(b->Exec(IDM_UNDO), 0);
    // The undo steps run backwards, first the width and then the top, which brings the inline
    // style back to the 90 and 20 of the markup.
    EXPECT_EQ(second->style().pixelTop(), 90);
    EXPECT_EQ(second->style().pixelWidth(), 20);
    view.Hide(context(ctx));
}

TEST_F(DesignViewTest, TheControlBarShowsOnlyAbove250Pixels)
{
    THTMLViewFrame view(nullptr);
    // 250 is the last width without the bar and 251 the first with it. The 100 comes after a shown
    // bar, so the bar is also seen to go away again when the frame shrinks.
    for (const auto& [width, shown] : {std::pair{250, false}, std::pair{251, true}, std::pair{100, false}}) {
        view.ViewFrameResize(width, 400);
        EXPECT_EQ(view.ControlBarShown(), shown) << width;
    }
    EXPECT_GE(view.MinWidth(), 175);
    EXPECT_GE(view.MinHeight(), 100);
}

TEST_F(DesignViewTest, TheLocalMenuHasOneSeparatorBeforeTheFramesItems)
{
    const IPtr<TPageContext> ctx = open("<html><body><p>x</p></body></html>");
    THTMLViewFrame view(nullptr);
    view.Display(context(ctx));
    view.LocalMenuPopup();
    EXPECT_EQ(localItems(view), 0) << "the base frame adds none, so no separator";
    kx::closeAllModules();

    const IPtr<TPageContext> menuCtx = open("<html><body><p>x</p></body></html>", u"menu.html"_s);
    // The factory has to be in place before Display, which is when the view gets the module's
    // frame; set later, the view would already hold a frame without the extra items.
    menuCtx->makeFrame = [] { return std::make_unique<MenuFrame>(); };
    THTMLViewFrame menuView(nullptr);
    menuView.Display(context(menuCtx));
    // The frame adds its items again on each popup, so the view must drop the previous ones first.
    // Three entries are one separator and the two actions; leftovers would raise the second count
    // above three.
    for (int popup = 0; popup < 2; ++popup) {
        menuView.LocalMenuPopup();
        QStringList captions;
        EXPECT_EQ(localItems(menuView, &captions), 3) << "repeated popups do not pile up";
        EXPECT_EQ(captions.value(0), u"-"_s);
        EXPECT_EQ(captions.count(u"-"_s), 1);
    }
}

TEST_F(DesignViewTest, ToolbarsAndServerTags)
{
    EXPECT_FALSE(THTMLViewFrame::AcceptableToolbar(u"htmlaligntoolbar"_s));
    EXPECT_TRUE(THTMLViewFrame::AcceptableToolbar(u"AlignToolbar"_s));
    THTMLViewFrame view(nullptr);
    // The third and fourth rows belong together: the same self-closed label does not count by
    // itself, so the third row is true only because of the opening uc:Box tag behind it. Plain
    // text and an empty string hold no tag and give false.
    const struct {
        const char* markup;
        bool server;
    } cases[] = {{"<asp:Label id=\"a\" runat=\"server\">x</asp:Label>", true},
                 {"<uc:Box>x</uc:Box><p>y</p>", true},
                 // The parser reports a self-closed tag as no opening tag.
                 {"<asp:Label id=\"a\" runat=\"server\" /><uc:Box>x</uc:Box>", true},
                 {"<p><asp:Label id=\"a\" runat=\"server\" /></p>", false},
                 {"text only", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(view.ContainsASPTag(QString::fromUtf8(c.markup), u"page.aspx"_s), c.server) << c.markup;
}

TEST_F(DesignViewTest, TheTraysHeightIsAnOption)
{
    THTMLViewFrame view(nullptr);
    EXPECT_FALSE(view.TrayShown());
    // The position is stored while the tray is still hidden. ShowTray then has to take its height
    // from the option, and 140 differs from the default of 100, so a height that ignored the
    // option would show.
    view.TraySplitterMoved(140);
    EXPECT_EQ(designerOptions().TrayPanelSplitterPos.Value(), 140) << "stored and read again";
    view.ShowTray(true);
    EXPECT_TRUE(view.TrayShown());
    EXPECT_EQ(view.TrayPanel->Widget()->height(), 140);
}

// Each written tree is freed on the unit's own thread; writes that follow
// one another (another page between) answer what a write on its own does.
TEST_F(DesignViewTest, FormatMarkupFreesEachWrittenTreeApart)
{
    const QString page = u"<html><body><div><p>x</p><textarea>a</textarea></div></body></html>"_s;
    const QString other = u"<html><head><title>t</title></head><body><ul><li>1<li>2</ul></body></html>"_s;
    // One string for the page's one text area; it stands in for the \"a\" of the markup. It holds
    // a closing tag on purpose, which would end the text area early if it were written as it is.
    const QStringList typed{u"a < b & </textarea>"_s};
    int caret = -1;
    // The counter runs on over earlier calls, so only the difference counts: the four calls below
    // must add exactly four.
    const int freed = kx::designer::treesFreedApart();
    const QByteArray first = FormatMarkup(u"page.html"_s, page, nullptr, caret);
    const QByteArray second = kx::designer::formatMarkupText(u"page.html"_s, page, &typed, caret);
    const QByteArray between = FormatMarkup(u"other.html"_s, other, nullptr, caret);
    const QByteArray again = FormatMarkup(u"page.html"_s, page, nullptr, caret);
    EXPECT_EQ(kx::designer::treesFreedApart(), freed + 4);
    // The same page gives the same bytes although a call with typed text and one with another page
    // came between, so nothing of those is carried over.
    EXPECT_EQ(again, first);
    // The less-than signs and the ampersand are escaped while the greater-than sign stays, which
    // is enough to keep the typed closing tag as text.
    EXPECT_TRUE(second.contains("a &lt; b &amp; &lt;/textarea>")) << second.constData();
    EXPECT_TRUE(between.contains("<li>2")) << between.constData();
    EXPECT_FALSE(between.contains("<p>x</p>")) << between.constData();
}

TEST_F(DesignViewTest, FormatMarkupMakesItsToolsOnceAndReadsTheOptionsEachCall)
{
    const QString markup = u"<html><body><div><p>x</p></div></body></html>"_s;
    int caret = -1;
    const QByteArray two = FormatMarkup(u"page.html"_s, markup, nullptr, caret);
    // Read after the first call, when the tools already exist. Any builder or writer made by the
    // later call would raise the number.
    const int made = kx::designer::formatMarkupInstances();
    // The settings go straight into the store, past the option objects, so the next call can see
    // them only by reading the options afresh.
    kx::SettingsStore::instance().setValue(rkBaseRegKey + u"\\Editor\\HTML\\Formatter"_s, u"IndentSize"_s,
                                           kx::SettingsValue::integerValue(4));
    kx::SettingsStore::instance().setValue(rkBaseRegKey + u"\\Editor\\HTML\\Formatter"_s, u"HTMLTagCase"_s,
                                           kx::SettingsValue::integerValue(1));
    const QByteArray four = FormatMarkup(u"page.html"_s, markup, nullptr, caret);
    EXPECT_EQ(kx::designer::formatMarkupInstances(), made) << "the same builder and writer";
    // The paragraph lies three levels deep, below html, body and div. An indent of 2 gives 6
    // blanks and an indent of 4 gives 12; tag case 1 turns the tags to upper case.
    EXPECT_TRUE(two.contains("\n      <p>x</p>")) << two.constData();
    EXPECT_TRUE(four.contains("\n            <P>x</P>")) << four.constData();
    EXPECT_EQ(kx::designer::escapeTextAreaText(u"a<b&c>"_s), u"a&lt;b&amp;c>"_s);
    // A leading line break survives the reader that drops the first one.
    EXPECT_EQ(kx::designer::escapeTextAreaText(u"\nx"_s), u"\n\nx"_s);
    // A carriage return and line feed count as one break and are doubled as a pair. Only the first
    // break is doubled, so two become three, and the trailing break in the next check stays
    // single.
    EXPECT_EQ(kx::designer::escapeTextAreaText(u"\r\n\r\nx"_s), u"\r\n\r\n\r\nx"_s);
    EXPECT_EQ(kx::designer::escapeTextAreaText(u"x\n"_s), u"x\n"_s);
}
