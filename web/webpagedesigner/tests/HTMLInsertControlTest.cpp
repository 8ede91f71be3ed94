// Palette snippets dropped and executed on pages of our own: absolute on a
// grid body (snapped, on top), decided by the nearest drop container, in
// flow for elements the frame keeps out of absolute positioning, containers
// made relative in flow; non-snippet tools refused; a drop that raises.
#include "DropTargetFixture.h"

#include "webpagedesigner/HtmlPalette.h"

#include "loom/ExceptionHandler.h"

using namespace Qt::Literals::StringLiterals;
using namespace designer_page;

namespace html_insert_control_test {

// Plays palette drags and direct insertions on small pages, then reads the outcome from the
// document, the selection and the undo manager. TInsertSetup joins a browser, a frame double, an
// insert control and a palette drop target whose handlers are wired to a designer. A drag sets the
// global selected tool and fires enter, over and drop in that order; the frame's callback takes
// the snippet text from the tool and passes it to InsertControlAt. Because that tool outlives a
// test, tests that end without a drop clear it themselves.
class TSnippet : public TBasePaletteItem, public ISnippletItem {
public:
    KX_INTERFACES(IOTABasePaletteItem, ISnippletItem)
    TSnippet(const QString& id, const QString& text) : TBasePaletteItem(id, id), text_(text) {}
    QString GetSnippletText() override { return text_; }
    int GetSnippletID() override { return 1; }
    QString GetEditorOpts() override { return u"Kestrix.EditOptions.HTML"_s; }
    void Reserved() override {}

private:
    QString text_;
};

// The frame's answer to a palette item (a snippet goes in at the point).
struct TInsertSetup {
    // Members are destroyed in reverse order. The browser therefore outlasts the frame that holds
    // a raw pointer to it, and the insert control goes before this setup's hold on the frame whose
    // EditHost it points into.
    TWebBrowserEx b;
    IPtr<TFrameDouble> frame;
    std::unique_ptr<THTMLInsertControl> insert;
    std::unique_ptr<THTMLEditorPaletteDropTarget> palette;
    THTMLDragDropDesigner designer;
    explicit TInsertSetup(const QString& page)
    {
        load(b, page);
        frame = IPtr<TFrameDouble>(new TFrameDouble(&b));
        insert = std::make_unique<THTMLInsertControl>(IPtr<IHTMLInsertControlAccess>(frame.get()), &frame->EditHost);
        palette = std::make_unique<THTMLEditorPaletteDropTarget>(IPtr<IHTMLEditorPaletteDropAccess>(frame.get()));
        palette->Wire(&designer);
        // Captures this, so the setup must stay at the address where it was built.
        frame->OnInsertCustomItem = [this](bool doIt, const IPtr<IHTMLEditorDropCustomItem>& item, THTMLElement* e,
                                           int x, int y, bool& notSnippet) {
            // Two queries lead to the text: the item must carry a selected tool, and that tool
            // must be a snippet. If either fails, snippet is null and notSnippet becomes true.
            const auto tool = Supports<ISelectedToolCustomItem>(item);
            const auto snippet = tool ? Supports<ISnippletItem>(tool->GetSelectedTool()) : nullptr;
            notSnippet = !snippet;
            if (snippet) return insert->InsertControlAt(doIt, snippet->GetSnippletText(), e, x, y);
            // A tool without a snippet is refused when the insertion is for real; a mere query is
            // still passed on, with empty text.
            return doIt ? false : insert->InsertControlAt(false, QString(), e, x, y);
        };
    }
    Qt::DropActions event(const THTMLDragDropDesigner::TDragEvent& handler, QPoint client)
    {
        // Starts as a copy, so an IgnoreAction coming back was set by the handler, while a handler
        // that leaves the effect alone reads as acceptance.
        Qt::DropActions effect = Qt::CopyAction;
        handler(&designer, MakeHTMLEventObj(&b, client), effect);
        return effect;
    }
    // A whole palette drag of the tool onto the client point.
    Qt::DropActions dragDrop(const IPtr<IOTABasePaletteItem>& tool, QPoint client)
    {
        // Must come before the enter event, which already decides from the selected tool whether
        // this is a snippet drag.
        kx::SetPaletteSelectedTool(tool);
        event(designer.OnDragEnter, client);
        event(designer.OnDragOver, client);
        // A successful drop ends in IgnoreAction just like a refused one, so this result does not
        // tell them apart; callers have to look at the document.
        return event(designer.OnDragDrop, client);
    }
};

IPtr<IOTABasePaletteItem> snippet(const QString& text)
{
    return IPtr<IOTABasePaletteItem>(new TSnippet(u"Snip"_s, text));
}

TEST(PaletteDrop, ASnippetOnAGridBodyIsAbsoluteAtTheSnappedPointAboveEveryOtherElement)
{
    TInsertSetup s(
        u"<body ms_positioning=\"GridLayout\"><span id=\"old\" style=\"position: absolute; left: 5px; top: 5px;"
        " z-index: 50\">o</span></body>"_s);
    s.frame->EditHost.SnapToGrid = true;
    const int undos = s.b.UndoManager().UndoCount();
    const QPoint client(37, 45);
    const THTMLEventObj e = MakeHTMLEventObj(&s.b, client);
    // Confirms that the point misses the span at 5, 5 and that the body itself receives the drop.
    EXPECT_EQ(e.srcElement, s.b.Document()->body());
    kx::SetPaletteSelectedTool(snippet(u"<input id=\"n\" type=\"button\" value=\"Button\">"_s));
    EXPECT_EQ(s.event(s.designer.OnDragEnter, client), Qt::CopyAction);
    EXPECT_TRUE(s.palette->InSnippetDrag());
    EXPECT_EQ(s.event(s.designer.OnDragOver, client), Qt::CopyAction);
    EXPECT_EQ(s.event(s.designer.OnDragDrop, client), Qt::IgnoreAction); // the tool is cleared
    EXPECT_FALSE(s.palette->InSnippetDrag());
    THTMLElement* n = byId(s.b, u"n"_s);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->style().position(), u"absolute"_s);
    // The expected place comes from the event's offset within the element, not from the client
    // point, and uses the same Snap that the frame's SnapLeft and SnapTop call.
    const QPoint snapped = s.frame->EditHost.Snap(QPoint(e.offsetX, e.offsetY));
    EXPECT_EQ(n->style().pixelLeft(), snapped.x());
    EXPECT_EQ(n->style().pixelTop(), snapped.y());
    // Guards against both sides agreeing on an unsnapped point: an x left at 37, for example,
    // would give 5 here.
    EXPECT_EQ(snapped.x() % 8, 0);
    // The old span has 50; the frame double's NextZIndex starts at 101 and so lies above it.
    EXPECT_GT(n->style().zIndex(), 50);
    EXPECT_EQ(kx::PaletteSelectedTool(), nullptr);
    ASSERT_EQ(s.b.SelectionType(), stControl);
    EXPECT_EQ(s.b.SelectionControls()->item(0), n);
    // The insertion and its styling must be undone together, as one step.
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos + 1);
    EXPECT_EQ(s.b.UndoManager().UndoTitle(), u"InsertControlAt"_s);
}

// The drop lands on an element that need not be a container itself, and the closest container
// around it counts. A grid div inside a flow body makes the snippet absolute; a flow div inside a
// grid body leaves it without a position, although the body further up is a grid.
TEST(PaletteDrop, TheNearestDropContainerDecidesThePlacement)
{
    struct TCase {
        const char* name;
        QString page;
        QString snippet;
        QString onto; // the element dropped onto
        // The inline position expected afterwards; empty means the snippet went into the flow and
        // got none.
        QString position;
        QString parent;
    } cases[] = {
        {"a paragraph in a grid div of a flow body",
         u"<body><div id=\"g\" ms_positioning=\"GridLayout\" style=\"width: 300px; height: 100px\"><p id=\"p\">in grid</p></div></body>"_s,
         u"<span id=\"n\">new</span>"_s, u"p"_s, u"absolute"_s, u"p"_s},
        {"a flow div of a grid body",
         u"<body ms_positioning=\"GridLayout\"><div id=\"f\" style=\"width: 300px; height: 100px\"><p id=\"p\">in flow</p></div></body>"_s,
         u"<span id=\"n\">new</span>"_s, u"p"_s, QString(), u"p"_s},
        {"an element the frame keeps out of absolute positioning",
         u"<body ms_positioning=\"GridLayout\"><p id=\"p\">on the body</p></body>"_s,
         u"<table id=\"n\"><tr><td>t</td></tr></table>"_s, u"p"_s, QString(), u"p"_s},
        {"a div with layout into a flow container",
         u"<body><div id=\"f\" style=\"width: 300px; height: 100px\">flow text</div></body>"_s,
         u"<div id=\"n\" style=\"width: 50px; left: 3px; top: 4px\">n</div>"_s, u"f"_s, u"relative"_s, u"f"_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TInsertSetup s(c.page);
        // Vetoes tables alone, so in the cases with spans and divs the container still decides.
        // The table case stays in flow although its body is a grid.
        s.frame->NotAbsolute = [](THTMLElement* e) { return e->isTable(); };
        THTMLElement* onto = byId(s.b, c.onto);
        ASSERT_NE(onto, nullptr);
        // Taken from the laid-out page, so the drop point lies 10 right of and 5 below the
        // element's actual corner.
        const QRect r = s.b.getBoundingClientRect(onto);
        s.dragDrop(snippet(c.snippet), r.topLeft() + QPoint(10, 5));
        THTMLElement* n = byId(s.b, u"n"_s);
        ASSERT_NE(n, nullptr) << markup(s.b).toStdString();
        EXPECT_EQ(n->style().position(), c.position);
        EXPECT_TRUE(byId(s.b, c.parent)->contains(n));
        // The dropped div came with left 3px and top 4px. In a relative element these would shift
        // it away from its place in the flow, so both must be gone.
        if (c.position == u"relative"_s) {
            EXPECT_EQ(n->style().top(), QString());
            EXPECT_EQ(n->style().left(), QString());
        }
        // An undo unit left open would swallow later edits into this one, so opening and closing
        // must balance.
        EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
    }
}

// A layout div dropped in flow (on the body, a paragraph or a flow div, over
// text or past it) is selected and made relative, as InsertControl does.
TEST(PaletteDrop, AFlowDropSelectsWhatItDroppedAndMakesAContainerRelative)
{
    // Arrives with absolute position and offsets of 5 and 6 pixels, so the checks below can tell
    // that the drop replaced the position and removed both offsets.
    const QString layoutDiv = u"<div id=\"n\" style=\"position: absolute; top: 5px; left: 6px; width: 50px\">n</div>"_s;
    struct TCase {
        const char* name;
        QString page;
        QString onto;
        QPoint at; // from the element's top left
    } cases[] = {
        {"the body, over its text", u"<body id=\"b\">some words on the body</body>"_s, u"b"_s, QPoint(10, 5)},
        {"the body, below its text", u"<body id=\"b\"><p>x</p></body>"_s, u"b"_s, QPoint(10, 200)},
        {"a paragraph", u"<body><p id=\"p\">a paragraph of words</p></body>"_s, u"p"_s, QPoint(10, 5)},
        {"a flow div", u"<body><div id=\"f\" style=\"width: 300px; height: 100px\">flow text</div></body>"_s, u"f"_s,
         QPoint(10, 5)},
        {"an empty flow div", u"<body><div id=\"f\" style=\"width: 300px; height: 100px\"></div></body>"_s, u"f"_s,
         QPoint(10, 5)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TInsertSetup s(c.page);
        THTMLElement* onto = byId(s.b, c.onto);
        ASSERT_NE(onto, nullptr);
        const QRect r = s.b.getBoundingClientRect(onto);
        s.dragDrop(snippet(layoutDiv), r.topLeft() + c.at);
        THTMLElement* n = byId(s.b, u"n"_s);
        ASSERT_NE(n, nullptr) << markup(s.b).toStdString();
        // Fatal, because the next line reads the control selection and has no use for another
        // selection type.
        ASSERT_EQ(s.b.SelectionType(), stControl) << markup(s.b).toStdString();
        EXPECT_EQ(s.b.SelectionControls()->item(0), n);
        EXPECT_EQ(n->style().position(), u"relative"_s) << markup(s.b).toStdString();
        EXPECT_EQ(n->style().top(), QString());
        EXPECT_EQ(n->style().left(), QString());
        EXPECT_TRUE(onto->contains(n));
        EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
    }
}

TEST(PaletteDrop, ANonSnippetToolShowsNoDropAndItsDropChangesNothing)
{
    TInsertSetup s(u"<body ms_positioning=\"GridLayout\"><p id=\"p\">x</p></body>"_s);
    // A bare palette item without the snippet interface, so the frame's callback reports it as not
    // a snippet.
    IPtr<IOTABasePaletteItem> plain(new TBasePaletteItem(u"Plain"_s, u"Plain"_s));
    // The whole markup is compared later, so an insertion anywhere in the page would show.
    const QString before = markup(s.b);
    kx::SetPaletteSelectedTool(plain);
    EXPECT_EQ(s.event(s.designer.OnDragEnter, QPoint(20, 20)), Qt::IgnoreAction);
    EXPECT_FALSE(s.palette->InSnippetDrag());
    EXPECT_EQ(s.event(s.designer.OnDragOver, QPoint(20, 20)), Qt::IgnoreAction);
    EXPECT_EQ(s.event(s.designer.OnDragDrop, QPoint(20, 20)), Qt::IgnoreAction);
    EXPECT_EQ(markup(s.b), before);
    // A refused point: no drop for a snippet either.
    s.frame->Refuse = [](QPoint) { return true; };
    kx::SetPaletteSelectedTool(snippet(u"<b>x</b>"_s));
    EXPECT_EQ(s.event(s.designer.OnDragEnter, QPoint(20, 20)), Qt::IgnoreAction);
    // The refused drag stopped after its enter event, so no drop has cleared the tool, and it
    // would carry over into the next test.
    kx::SetPaletteSelectedTool(nullptr);
}

TEST(PaletteDrop, ADropThatRaisesClearsTheToolAndGoesToTheExceptionHandler)
{
    TInsertSetup s(u"<body ms_positioning=\"GridLayout\"><p id=\"p\">x</p></body>"_s);
    QStringList reported;
    // The handler is global and refers to a local list, so it has to be reset before this test
    // returns.
    kx::applicationExceptionHandler() = [&](const std::exception& e) { reported << QString::fromUtf8(e.what()); };
    s.frame->OnInsertCustomItem = [](bool doIt, const IPtr<IHTMLEditorDropCustomItem>&, THTMLElement*, int, int,
                                     bool&) {
        // Raises for the real insertion alone. Queries still answer true, so the drag is accepted
        // and gets as far as the drop.
        if (doIt) throw std::runtime_error("insert failed");
        return true;
    };
    EXPECT_EQ(s.dragDrop(snippet(u"<b>x</b>"_s), QPoint(20, 20)), Qt::IgnoreAction);
    kx::applicationExceptionHandler() = nullptr;
    EXPECT_EQ(reported, QStringList{u"insert failed"_s});
    // The tool must be given up even though the insertion failed; otherwise the palette would stay
    // armed with it.
    EXPECT_EQ(kx::PaletteSelectedTool(), nullptr);
    EXPECT_TRUE(s.frame->Calls.contains(u"ToolSelected"_s));
}

class TCursorTool : public TBasePaletteItem, public IOTAPaletteCursor {
public:
    KX_INTERFACES(IOTABasePaletteItem, IOTAPaletteCursor)
    TCursorTool() : TBasePaletteItem(u"CursorTool"_s, u"CursorTool"_s) {}
    // Counts the call and answers true, so one method shows both that the tool was asked and that
    // its answer was used.
    bool SetCursor() override { return ++Calls > 0; }
    int Calls = 0;
};

TEST(PaletteDrop, TheDragCursorIsTheToolsOwnWhenItHasOne)
{
    TInsertSetup s(u"<body><p>x</p></body>"_s);
    // The test keeps its own typed reference, which is needed to read Calls after the tool has
    // been handed over as a base item.
    IPtr<TCursorTool> tool(new TCursorTool);
    kx::SetPaletteSelectedTool(IPtr<IOTABasePaletteItem>(tool.get()));
    bool set = false;
    s.designer.OnSetDragCursor(&s.designer, set);
    EXPECT_TRUE(set);
    EXPECT_EQ(tool->Calls, 1);
    kx::SetPaletteSelectedTool(snippet(u"<b>x</b>"_s));
    s.designer.OnSetDragCursor(&s.designer, set);
    // The variable still held true from the first tool, so false proves that the handler writes
    // its answer for a tool without a cursor too.
    EXPECT_FALSE(set);
    kx::SetPaletteSelectedTool(nullptr);
}

TEST(InsertControl, ASnippetGoesAfterTheFlowControlOrAtTheStartOfTheMainForm)
{
    TInsertSetup s(
        u"<body><p>lead</p><form id=\"mf\"><span id=\"f1\" style=\"width: 5px\">a</span>"
        "<span id=\"a1\" style=\"position: absolute; left: 40px; top: 40px\">b</span><p>tail</p></form></body>"_s);
    // This span stands in the flow, so it can serve as the anchor: the snippet becomes its next
    // sibling.
    s.b.SetControlSelection({byId(s.b, u"f1"_s)});
    // With false as first argument the call just asks whether insertion is possible: it answers
    // true and must leave the document alone.
    EXPECT_TRUE(s.insert->InsertControl(false, u"<i id=\"never\">x</i>"_s, false));
    EXPECT_EQ(byId(s.b, u"never"_s), nullptr);
    EXPECT_TRUE(s.insert->InsertControl(true, u"<i id=\"n1\">x</i>"_s, false));
    ASSERT_NE(byId(s.b, u"n1"_s), nullptr);
    EXPECT_EQ(byId(s.b, u"f1"_s)->nextSibling(), byId(s.b, u"n1"_s));
    EXPECT_EQ(s.b.SelectionControls()->item(0), byId(s.b, u"n1"_s));
    EXPECT_EQ(s.b.UndoManager().UndoTitle(), u"InsertControl"_s);

    // An absolute control marks no place in the flow, so the snippet falls back to the start of
    // the form. By now the form begins with f1, and n2 must end up ahead of it rather than beside
    // a1.
    s.b.SetControlSelection({byId(s.b, u"a1"_s)});
    EXPECT_TRUE(s.insert->InsertControl(
        true, u"<div id=\"n2\" style=\"width: 20px; position: absolute; top: 1px\">d</div>"_s, false));
    THTMLElement* n2 = byId(s.b, u"n2"_s);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(byId(s.b, u"mf"_s)->firstChild(), n2);
    EXPECT_EQ(n2->style().position(), u"relative"_s); // a container becomes relative
    EXPECT_EQ(n2->style().top(), QString());
    EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
}

} // namespace html_insert_control_test
