// Editing through the control: selection and ranges, caret and current
// element, the command target with the clipboard, keys, control events,
// drops, namespaces, and the box model's geometry.
#include "webbrowser/SelectionServices.h"
#include "webbrowser/WebBrowserEx.h"

#include "WebBrowserTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace kx::web;

namespace {
// Looks the element up anew on each call, so it gives the current element after an edit, undo or
// reload, and null once the element is gone.
THTMLElement* byId(TWebBrowserEx& b, const char* id) { return elementById(b.Document(), id); }
} // namespace

// One long scenario on one document: each step starts from the markup, selection, clipboard and
// undo stack the previous step left, so steps cannot be moved or dropped on their own.
TEST(BrowserEditing, SelectionRangesAndCommands)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p id=p>Hello <b id=b>bold</b> world</p><input id=i></body>");
    QStringList events;
    b.OnSelectionChange = [&](TWebBrowserEx*) { events << "selection"; };
    b.OnControlSelect = [&](TWebBrowserEx*) { events << "control"; };
    EXPECT_EQ(b.SelectionType(), stNone);
    EXPECT_EQ(b.GetCurrentElementType(), cetCaret);
    // With nothing selected the caret counts as the current element type, and the body as the
    // current element.
    EXPECT_EQ(b.GetCurrentElement(), b.Document()->body());
    // Supported without enabled means the command is known but has nothing to act on. An unknown
    // number gives an empty mask and a different error from Exec.
    EXPECT_EQ(b.QueryStatus(IDM_COPY), OLECMDF_SUPPORTED);
    EXPECT_EQ(b.Exec(IDM_COPY), OLECMDERR_E_DISABLED);
    EXPECT_EQ(b.QueryStatus(9999), 0u);
    EXPECT_EQ(b.Exec(9999), OLECMDERR_E_NOTSUPPORTED);

    // A text range over the bold element, selected and copied.
    auto r = b.CreateTextRange();
    ASSERT_EQ(r->moveToElementText(byId(b, "b")), S_OK);
    EXPECT_EQ(r->text(), "bold");
    r->select();
    EXPECT_EQ(b.SelectionType(), stText);
    EXPECT_EQ(b.GetCurrentElementType(), cetText);
    EXPECT_EQ(b.GetCurrentElement(), byId(b, "b"));
    EXPECT_EQ(b.QueryStatus(IDM_COPY), OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    ASSERT_EQ(b.Exec(IDM_COPY), S_OK);
    // The clipboard owns this object, so the pointer must not be used once new data is set further
    // down.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // The range lies inside the B element, so the copied HTML is the text without its tag.
    EXPECT_EQ(clip->html(), "bold");
    EXPECT_EQ(clip->text(), "bold");
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P id=p>Hello <B id=b>bold</B> world</P><INPUT id=i>");
    // Cut, undo, redo through the command target.
    ASSERT_EQ(b.Exec(IDM_CUT), S_OK);
    // Only the text goes; the empty B element stays and holds the caret for the paste that
    // follows.
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b></B> world");
    EXPECT_EQ(b.QueryStatus(IDM_UNDO), OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    ASSERT_EQ(b.Exec(IDM_UNDO), S_OK);
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b>bold</B> world");
    // The redo empties the element again, which puts the caret back where the paste step expects
    // it.
    ASSERT_EQ(b.Exec(IDM_REDO), S_OK);
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b></B> world");
    // Paste of HTML at the caret, one undo unit.
    auto* mime = new QMimeData;
    mime->setHtml("<i>x</i>y");
    mime->setText("xy");
    // The clipboard takes ownership of the object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    ASSERT_EQ(b.Exec(IDM_PASTE), S_OK);
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b><I>x</I>y</B> world");
    b.Exec(IDM_UNDO);
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b></B> world");
    // Plain text pastes as text.
    QApplication::clipboard()->setText("a<b");
    // Setting text has replaced the earlier clipboard data, HTML included. The < must end up as
    // &lt; in the markup and not open a tag.
    ASSERT_EQ(b.Paste(), S_OK);
    EXPECT_EQ(byId(b, "p")->innerHTML(), "Hello <B id=b>a&lt;b</B> world");
    // Select all, then the print command, which this control cannot run.
    ASSERT_EQ(b.Exec(IDM_SELECTALL), S_OK);
    // The input contributes nothing to the text of the range.
    EXPECT_EQ(b.SelectionRange()->text(), "Hello a<b world");
    EXPECT_EQ(b.Exec(IDM_PRINT), OLECMDERR_E_DISABLED);

    // A control range made from the body, selected and deleted.
    auto cr = b.CreateControlRange();
    EXPECT_EQ(cr->add(byId(b, "i")), S_OK);
    // The root element and an element of another document are both refused, and the refused calls
    // leave the length at 1.
    EXPECT_EQ(cr->add(b.Document()->documentElement()), E_INVALIDARG);
    auto other = loadDocument("<p id=o>o</p>");
    EXPECT_EQ(cr->add(elementById(other, "o")), E_INVALIDARG);
    EXPECT_EQ(cr->length(), 1);
    EXPECT_EQ(cr->commonParentElement(), b.Document()->body());
    // The earlier text steps have raised events too, so the list is emptied to leave just those of
    // the control selection.
    events.clear();
    cr->select();
    // The control event comes before the general selection event.
    EXPECT_EQ(events, QStringList({"control", "selection"}));
    EXPECT_EQ(b.SelectionType(), stControl);
    EXPECT_EQ(b.GetCurrentElementType(), cetControl);
    EXPECT_EQ(b.GetCurrentElement(), byId(b, "i"));
    // A control selection has no text range, so callers get null here. SafeCreateRange below gives
    // an empty range in the body instead.
    EXPECT_EQ(b.SelectionRange(), nullptr);
    auto safe = SafeCreateRange(&b);
    ASSERT_TRUE(safe);
    EXPECT_TRUE(safe->isEmpty());
    EXPECT_EQ(safe->Start->CurrentScope(), b.Document()->body());
    ASSERT_EQ(b.Exec(IDM_DELETE), S_OK);
    EXPECT_EQ(byId(b, "i"), nullptr);
    // A range's own delete command, one undo unit.
    auto words = SafeCreateRange(&b);
    ASSERT_EQ(words->moveToElementText(byId(b, "p")), S_OK);
    // The range takes commands by name and knows delete but not Bold.
    EXPECT_EQ(words->execCommand("Bold"), OLECMDERR_E_NOTSUPPORTED);
    ASSERT_EQ(words->execCommand("delete"), S_OK);
    // The B element goes with the text this time, because the range spans the whole content of the
    // paragraph.
    EXPECT_EQ(byId(b, "p")->innerHTML(), "");
    b.Undo();
    EXPECT_EQ(byId(b, "p")->innerText(), "Hello a<b world");
    // Undo gives back the content but selects nothing.
    EXPECT_EQ(b.SelectionType(), stNone);
    // In user mode nothing edits.
    b.SetUserMode(true);
    // Paste stays supported in user mode and only loses its enabled bit.
    EXPECT_EQ(b.QueryStatus(IDM_PASTE), OLECMDF_SUPPORTED);
    EXPECT_EQ(b.TypeText("x"), OLECMDERR_E_DISABLED);
}

TEST(BrowserEditing, CaretTypingEnterAndKeys)
{
    // Runs the same keystrokes with P and with DIV as the block. The expected P markup has no end
    // tag before a following P, since the next one closes it, while each DIV is closed explicitly.
    for (bool div : {false, true}) {
        TWebBrowserEx b;
        b.SetUseDivBlock(div);
        loadComplete(b, "<body>one two</body>");
        auto& ms = b.MarkupServices();
        auto at = ms.CreateMarkupPointer();
        // Offset 3 in the bare text is after one and before the space, so the space goes with the
        // second block.
        at->MoveToContainer(b.Document()->body()->firstChild(), 3);
        ASSERT_EQ(b.MoveCaretToPointer(at.get()), S_OK);
        ASSERT_EQ(b.InsertParagraph(), S_OK);
        // The text had no block round it before; splitting it wraps both halves.
        EXPECT_EQ(b.Document()->body()->innerHTML(), div ? "<DIV>one</DIV><DIV> two</DIV>" : "<P>one<P> two</P>");
        // The caret has moved to the start of the new block, so the X comes before the space.
        ASSERT_EQ(b.TypeText("X"), S_OK);
        EXPECT_EQ(b.Document()->body()->innerHTML(), div ? "<DIV>one</DIV><DIV>X two</DIV>" : "<P>one<P>X two</P>");
        // Enter inside a block splits it at the caret.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        // True tells the caller that the control has dealt with the key.
        EXPECT_TRUE(b.KeyDown(&enter));
        EXPECT_EQ(b.Document()->body()->innerHTML(),
                  div ? "<DIV>one</DIV><DIV>X</DIV><DIV> two</DIV>" : "<P>one<P>X<P> two</P>");
        // One undo joins the blocks again but keeps the X, so typing and the split are separate
        // units.
        b.Undo();
        EXPECT_EQ(b.Document()->body()->innerHTML(), div ? "<DIV>one</DIV><DIV>X two</DIV>" : "<P>one<P>X two</P>");
    }
    TWebBrowserEx b;
    loadComplete(b, "<body>ab</body>");
    QStringList events;
    // This handler runs before OnKeyDown. It claims Escape, so that key stops here, and lets other
    // keys pass.
    b.OnPreprocessMessage = [&](TWebBrowserEx*, QKeyEvent* k, bool& handled) {
        events << "pre";
        handled = k->key() == Qt::Key_Escape;
    };
    b.OnKeyDown = [&](TWebBrowserEx*, QKeyEvent*, bool&) { events << "down"; };
    b.OnKeyUp = [&](TWebBrowserEx*, QKeyEvent*) { events << "up"; };
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(b.KeyDown(&esc));
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_TRUE(b.KeyDown(&z));
    QKeyEvent zUp(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, "z");
    b.KeyUp(&zUp);
    // Escape gives one pre. The z gives pre and down, then up on its release.
    EXPECT_EQ(events, QStringList({"pre", "pre", "down", "up"}));
    // No caret was placed after the load, so typing starts at the front of the body.
    EXPECT_EQ(b.Document()->body()->innerHTML(), "zab");
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The arrow moves the caret from behind the z to behind the a, which is where the dash goes.
    b.KeyDown(&right);
    b.TypeText("-");
    EXPECT_EQ(b.Document()->body()->innerHTML(), "za-b");
    // A key the key-down event consumes never reaches the document; Insert
    // toggles the overwrite mode.
    b.OnKeyDown = [](TWebBrowserEx*, QKeyEvent* k, bool& handled) { handled = k->key() == Qt::Key_Q; };
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    // True although nothing was typed: a key consumed by the event also counts as handled.
    EXPECT_TRUE(b.KeyDown(&q));
    EXPECT_EQ(b.Document()->body()->innerHTML(), "za-b");
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_TRUE(b.KeyDown(&insert));
    EXPECT_TRUE(b.Overwrite());
    EXPECT_TRUE(b.QueryStatus(IDM_OVERWRITE) & OLECMDF_LATCHED);
    // The caret stands after the dash, so the X takes the place of the b.
    b.TypeText("X");
    EXPECT_EQ(b.Document()->body()->innerHTML(), "za-X") << "overwrite replaces the character after the caret";
    EXPECT_TRUE(b.KeyDown(&insert));
    EXPECT_FALSE(b.Overwrite());
    b.HideCaret();
    EXPECT_FALSE(b.CaretVisible());
    b.ShowCaret();
    EXPECT_TRUE(b.CaretVisible());
}

TEST(BrowserEditing, GeometryAndHitTests)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><div id=flow>abcd</div><p id=p2>xy <span id=s>zz</span></p>"
                    "<div id=abs style='position:absolute; left:100px; top:200px; width:50px; height:30px; z-index:2'>"
                    "<div id=inner style='position:absolute; left:5px; top:6px; width:10px; height:10px'></div></div>"
                    "<table id=t><tr><td id=c1>1</td><td id=c2>2</td></tr></table></body>");
    const THTMLLayout& l = b.Layout();
    // Blocks stack from the body's margin; each line is 20 pixels high.
    EXPECT_EQ(l.rectOf(byId(b, "flow")), QRect(8, 8, 784, 20));
    // 8 + 20 = 28: the paragraph follows directly, with no extra space between blocks.
    EXPECT_EQ(l.rectOf(byId(b, "p2")), QRect(8, 28, 784, 20));
    // The three characters before the span take 24 pixels, so it starts at 32, and its two letters
    // make it 16 wide.
    EXPECT_EQ(l.rectOf(byId(b, "s")), QRect(8 + 3 * 8, 28, 16, 20));
    // Absolute boxes at their style coordinates, relative to the positioned ancestor.
    EXPECT_EQ(l.rectOf(byId(b, "abs")), QRect(100, 200, 50, 30));
    // The parent's corner plus the style offsets: 100 + 5 and 200 + 6. offsetRect leaves the
    // parent's part out.
    EXPECT_EQ(l.rectOf(byId(b, "inner")), QRect(105, 206, 10, 10));
    EXPECT_EQ(l.offsetRect(byId(b, "inner")), QRect(5, 6, 10, 10));
    // Cells side by side.
    EXPECT_EQ(l.rectOf(byId(b, "c1")), QRect(8, 48, 392, 20));
    // Two cells share 784 pixels, 392 each, so the second starts at 8 + 392 = 400. The top at 48
    // is right below the paragraph, because absolute boxes take no room in the flow.
    EXPECT_EQ(l.rectOf(byId(b, "c2")), QRect(400, 48, 392, 20));
    // This point is inside the outer box but past the inner one, which ends before x 115. The next
    // point lies in both boxes, and the inner one wins.
    EXPECT_EQ(b.elementFromPoint(140, 225), byId(b, "abs"));
    EXPECT_EQ(b.elementFromPoint(107, 208), byId(b, "inner"));
    EXPECT_EQ(b.elementFromPoint(10, 10), byId(b, "flow"));
    EXPECT_EQ(b.elementFromPoint(420, 50), byId(b, "c2"));
    EXPECT_TRUE(THTMLLayout::hasLayout(byId(b, "abs")));
    // A plain div without size or position has no layout of its own, unlike a positioned box or a
    // table.
    EXPECT_FALSE(THTMLLayout::hasLayout(byId(b, "flow")));
    EXPECT_TRUE(THTMLLayout::hasLayout(byId(b, "t")));
    // The inner box lies wholly inside, so the scroll size is just the size of the box.
    EXPECT_EQ(l.scrollSize(byId(b, "abs")), QSize(50, 30));
    // The body's scroll moves client rectangles and hit tests.
    b.SetBodyScroll(QPoint(0, 5));
    EXPECT_EQ(b.BodyScroll(), QPoint(0, 0)); // nothing to scroll: the page fits
    // Makes the page taller than the view, so that the next scroll position is accepted.
    b.Document()->body()->style().setHeight("2000px");
    b.SetBodyScroll(QPoint(0, 100));
    EXPECT_EQ(b.BodyScroll(), QPoint(0, 100));
    // The client top is 200 - 100 = 100. The hit test takes client points as well, so y 125 means
    // 225 on the page.
    EXPECT_EQ(b.getBoundingClientRect(byId(b, "abs")), QRect(100, 100, 50, 30));
    EXPECT_EQ(b.elementFromPoint(140, 125), byId(b, "abs"));
    // The box is at (100, 100) on screen after the scroll, which leaves (10, 10) inside it.
    EXPECT_EQ(b.TransformGlobalToContent(byId(b, "abs"), QPoint(110, 110)), QPoint(10, 10));
    // The points below assume an unscrolled page.
    b.SetBodyScroll(QPoint(0, 0));
    // Display pointers from points; after the end of a line only when allowed.
    auto dp = b.CreateDisplayPointer();
    // The point is at x 25, one pixel into the third character, which begins at 24. The nearest
    // position is therefore offset 2, before the c.
    ASSERT_EQ(dp->MoveToPoint(QPoint(8 + 2 * 8 + 1, 10), COORD_SYSTEM_GLOBAL, nullptr, 0), S_OK);
    EXPECT_EQ(dp->At->Container.get(), byId(b, "flow")->firstChild());
    EXPECT_EQ(dp->At->Offset, 2);
    // Content coordinates count from the element's corner. Four letters end at 32, so x 700 is far
    // beyond the line and fails unless the option below allows it; then the end of the text,
    // offset 4, is used.
    EXPECT_EQ(dp->MoveToPoint(QPoint(700, 10), COORD_SYSTEM_CONTENT, byId(b, "flow"), 0), E_FAIL);
    ASSERT_EQ(dp->MoveToPoint(QPoint(700, 5), COORD_SYSTEM_CONTENT, byId(b, "flow"), HT_OPT_AllowAfterEOL), S_OK);
    EXPECT_EQ(dp->At->Offset, 4);
    dp->SetDisplayGravity(DISPLAY_GRAVITY_NextLine);
    auto mp = b.MarkupServices().CreateMarkupPointer();
    ASSERT_EQ(dp->PositionMarkupPointer(mp.get()), S_OK);
    // The display gravity does not change the position in the markup.
    EXPECT_EQ(mp->Offset, 4);
}

TEST(BrowserEditing, ControlEventsDropsAndNamespaces)
{
    TWebBrowserEx b;
    // The handler has to be in place before the load, as namespaces are resolved while the page is
    // read.
    std::vector<std::pair<QString, QStringList>> resolved;
    b.OnResolveNamespace = [&](TWebBrowserEx*, const QString& prefix, const QStringList& tags, TElementNamespace& ns) {
        resolved.emplace_back(prefix, tags);
        for (const QString& t : tags) ns.AddTag(t, 0);
    };
    loadComplete(b, "<body><asp:Button id=x runat=server /><asp:Label id=l /><uc:Box id=u></uc:Box>"
                    "<div id=d style='position:absolute;left:1px;top:2px'></div></body>");
    // One call for each prefix and not for each element: the two asp elements share a call that
    // lists both tags.
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0], (std::pair<QString, QStringList>("asp", {"Button", "Label"})));
    EXPECT_EQ(b.Namespaces()[1].Tags.front().first, "Box");
    std::vector<int> ids;
    b.OnControlEvent = [&](TWebBrowserEx*, int id, THTMLElement*, bool& proceed) {
        ids.push_back(id);
        // Refuses the start of a move and nothing else, so the move fails while the resize goes
        // ahead.
        proceed = id != EVENT_CONTROLMOVESTART;
    };
    THTMLElement* d = byId(b, "d");
    EXPECT_FALSE(b.MoveControl(d, QPoint(50, 60)));
    EXPECT_TRUE(b.ResizeControl(d, QSize(30, 40)));
    EXPECT_EQ(ids, (std::vector<int>{1038, 1016, 1041}));
    // LEFT and TOP still have their old values, since the refused move changed nothing; the resize
    // added the width and height.
    EXPECT_EQ(d->style().cssText(), "POSITION: absolute; LEFT: 1px; TOP: 2px; WIDTH: 30px; HEIGHT: 40px");
    // Without a handler nobody objects, so the same move now succeeds.
    b.OnControlEvent = nullptr;
    EXPECT_TRUE(b.MoveControl(d, QPoint(50, 60)));
    EXPECT_EQ(d->style().pixelLeft(), 50);
    // Focus events.
    QStringList focus;
    b.OnEnter = [&](TWebBrowserEx*) { focus << "enter"; };
    b.OnBlur = [&](TWebBrowserEx*) { focus << "blur"; };
    b.OnExit = [&](TWebBrowserEx*) { focus << "exit"; };
    b.FocusIn();
    // Losing the focus raises two events, blur before exit.
    b.FocusOut();
    EXPECT_EQ(focus, QStringList({"enter", "blur", "exit"}));
    // The control's own drop target inserts at the point; a designer's goes in front.
    QMimeData data;
    data.setHtml("<b id=dropped>d</b>");
    ASSERT_TRUE(b.DropTarget()->Drop(&data, QPoint(8, 8)));
    EXPECT_TRUE(byId(b, "dropped"));
    struct Refuse : TBrowserDropTarget {
        bool DragEnter(const QMimeData*, QPoint) override { return false; }
        bool DragOver(const QMimeData*, QPoint) override { return false; }
        void DragLeave() override {}
        bool Drop(const QMimeData*, QPoint) override { return false; }
    };
    // SetDropTarget returns the target it replaces. It is kept so that the control's own one can
    // be put back after the refusing one has been tried.
    auto own = b.SetDropTarget(std::make_shared<Refuse>());
    EXPECT_FALSE(b.DropTarget()->Drop(&data, QPoint(8, 8)));
    b.SetDropTarget(own);
    EXPECT_TRUE(b.DropTarget()->DragEnter(&data, QPoint(8, 8)));
    EXPECT_EQ(b.DownloadControlFlags() & DLCTL_NO_SCRIPTS, unsigned(DLCTL_NO_SCRIPTS));
}

namespace {
// Records what the selection services tell it.
class TRecordingListener : public ISelectionServicesListener {
public:
    // The log is held by reference, so it has to stay alive while the listener can be called.
    // Several listeners may write to one log, which shows the order of calls across them.
    explicit TRecordingListener(QStringList& Log, const char* Name) : log_(Log), name_(QString::fromLatin1(Name)) {}
    HRESULT BeginSelectionUndo() override { return note(QStringLiteral("begin")); }
    HRESULT EndSelectionUndo() override { return note(QStringLiteral("end")); }
    HRESULT OnSelectedElementExit(TMarkupPointer*, TMarkupPointer*, TMarkupPointer*, TMarkupPointer*) override
    {
        return note(QStringLiteral("exit"));
    }
    HRESULT OnChangeType(TSelectionType Type, ISelectionServicesListener*) override
    {
        return note(QStringLiteral("type %1").arg(int(Type)));
    }
    HRESULT GetTypeDetail(QString& Detail) override
    {
        // Returns the listener's own name, so a test can tell which listener the services
        // currently hold.
        Detail = name_;
        return S_OK;
    }

private:
    // Writes the name, a space and the event, such as "first begin". It returns S_OK each time, so
    // the listener itself never makes a call fail.
    HRESULT note(const QString& What)
    {
        log_ << name_ + u' ' + What;
        return S_OK;
    }
    QStringList& log_;
    QString name_;
};
} // namespace

// One service object is taken from no type, through a text type, to a control type, with both
// listeners writing to one log.
TEST(BrowserEditing, SelectionServicesSetATypeWithItsListenerAndAddSegments)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p id=p>Hello <b id=b>bold</b> world</p><input id=i></body>");
    TSelectionServices* s = SelectionServices(&b);
    ASSERT_TRUE(s);
    EXPECT_EQ(SelectionServices(&b), s) << "one per browser";
    auto start = b.MarkupServices().CreateMarkupPointer();
    auto finish = b.MarkupServices().CreateMarkupPointer();
    // The pointers are not placed yet either, but the missing type is what gets reported; the same
    // call gives E_INVALIDARG once a type is set.
    EXPECT_EQ(s->AddSegment(start.get(), finish.get()), E_UNEXPECTED) << "no type set";

    QStringList log;
    const auto first = std::make_shared<TRecordingListener>(log, "first");
    ASSERT_EQ(s->SetSelectionType(stText, first), S_OK);
    EXPECT_EQ(s->GetSelectionServicesListener(), first);
    EXPECT_EQ(s->AddSegment(start.get(), finish.get()), E_INVALIDARG) << "pointers not placed";
    // The pointers go just inside the start and end tags of the element, so the segment is exactly
    // its text.
    ASSERT_EQ(start->MoveAdjacentToElement(byId(b, "b"), ELEM_ADJ_AfterBegin), S_OK);
    ASSERT_EQ(finish->MoveAdjacentToElement(byId(b, "b"), ELEM_ADJ_BeforeEnd), S_OK);
    ASSERT_EQ(s->AddSegment(start.get(), finish.get()), S_OK);
    EXPECT_EQ(b.SelectionType(), stText);
    EXPECT_EQ(b.SelectionRange()->text(), QStringLiteral("bold"));
    // Two begin and end pairs and no type entry: the first listener is not told of the type it was
    // set with.
    EXPECT_EQ(log, QStringList({"first begin", "first end", "first begin", "first end"}));

    // A control type with another listener: the first hears the change.
    log.clear();
    const auto second = std::make_shared<TRecordingListener>(log, "second");
    ASSERT_EQ(s->SetSelectionType(stControl, second), S_OK);
    EXPECT_EQ(b.SelectionType(), stNone) << "the selection is cleared";
    // A control segment is taken from the element right of the pointer, so it stands just before
    // the input, and the same pointer can serve as both ends.
    ASSERT_EQ(start->MoveAdjacentToElement(byId(b, "i"), ELEM_ADJ_BeforeBegin), S_OK);
    ASSERT_EQ(s->AddSegment(start.get(), start.get()), S_OK);
    ASSERT_EQ(b.SelectionType(), stControl);
    EXPECT_EQ(b.SelectionControls()->item(0), byId(b, "i"));
    ASSERT_EQ(start->MoveAdjacentToElement(byId(b, "p"), ELEM_ADJ_BeforeBegin), S_OK);
    ASSERT_EQ(s->AddSegment(start.get(), start.get()), S_OK);
    // The earlier control stays selected when the paragraph is added.
    EXPECT_EQ(b.SelectionControls()->length(), 2) << "control segments add up";
    ASSERT_EQ(start->MoveAdjacentToElement(byId(b, "b"), ELEM_ADJ_AfterBegin), S_OK);
    EXPECT_EQ(s->AddSegment(start.get(), start.get()), E_INVALIDARG) << "text right of it, no element";
    // The number is the enum value of the new type, so renumbering TSelectionType would break this
    // line.
    EXPECT_EQ(log.first(), QStringLiteral("first type 2"));
    // After the change the first listener gets no more undo brackets, although segments were
    // added.
    EXPECT_FALSE(log.join(u' ').contains(QStringLiteral("first begin")));
    QString detail;
    EXPECT_EQ(s->GetSelectionServicesListener()->GetTypeDetail(detail), S_OK);
    EXPECT_EQ(detail, QStringLiteral("second"));
}
