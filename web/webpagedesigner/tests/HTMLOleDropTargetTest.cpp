// The designer's drop target driven with scripted screen points, as a
// person's drag calls it: files, palette items, live moves of snapped
// controls that come back on leave, moves into flow and into grid
// containers, relative drags that keep non-Latin text, drops into the
// dragged control itself, and hooks that raise, elements removed and pages
// reloaded during a drag.
#include "DropTargetFixture.h"

#include "hostdesign/DocumentModules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace designer_page;

namespace html_drop_target_test {

// This is both the offer written into effect before every target call and the set beginDrag
// expects BeginOleDrag to pass to the loop.
constexpr Qt::DropActions kCopyMove = Qt::CopyAction | Qt::MoveAction;

// One drag is driven in two halves. beginDrag captures the data a real drag would carry, then
// enter, over and drop call the target directly, with client points turned into screen points. The
// members are destroyed in reverse order, so the target goes before the frame and the browser it
// was built on.
struct TDragSetup {
    TWebBrowserEx b;
    IPtr<TFrameDouble> frame;
    std::unique_ptr<THTMLEditorDropTarget> target;
    explicit TDragSetup(const QString& page)
    {
        load(b, page);
        frame = IPtr<TFrameDouble>(new TFrameDouble(&b));
        target = std::make_unique<THTMLEditorDropTarget>(IPtr<IHTMLEditorDropAccess>(frame.get()), b.DropTarget());
    }
    // The data BeginOleDrag hands the drop source for the selected controls.
    std::unique_ptr<QMimeData> beginDrag(QPoint client)
    {
        // This stays null if BeginOleDrag doesn't run the loop, for example when it finds nothing
        // to drag, so tests that depend on the data assert it first.
        std::unique_ptr<QMimeData> data;
        TDropSource::SetDragLoop([&](QMimeData* d, Qt::DropActions allowed) {
            EXPECT_EQ(allowed, kCopyMove);
            // The loop takes ownership of the raw pointer, so the data outlives BeginOleDrag and
            // can be handed to the target afterwards. Answering IgnoreAction tells the source that
            // nothing was dropped, so it has no move to finish.
            data.reset(d);
            return Qt::IgnoreAction;
        });
        const QPoint s = screenAt(b, client.x(), client.y());
        BeginOleDrag(&b, s.x(), s.y(), IPtr<IHTMLEditorDropAccess>(frame.get()));
        // The hook captures the local data by reference. It has to be cleared before returning, or
        // a later drag would write into a variable that no longer exists.
        TDropSource::SetDragLoop({});
        return data;
    }
    HRESULT enter(const QMimeData* d, QPoint client, Qt::DropActions& effect)
    {
        // The effect goes in as the offer and comes out as the answer. Resetting it here keeps a
        // refusal from one call out of the next, which would otherwise start with IgnoreAction as
        // its offer.
        effect = kCopyMove;
        return target->DragEnter(d, Qt::NoModifier, screenAt(b, client.x(), client.y()), effect);
    }
    HRESULT over(QPoint client, Qt::DropActions& effect)
    {
        effect = kCopyMove;
        return target->DragOver(Qt::NoModifier, screenAt(b, client.x(), client.y()), effect);
    }
    HRESULT drop(const QMimeData* d, QPoint client, Qt::DropActions& effect)
    {
        effect = kCopyMove;
        return target->Drop(d, Qt::NoModifier, screenAt(b, client.x(), client.y()), effect);
    }
};

// Reads the inline style, not the layout, so the result is relative to the element's positioned
// container rather than to the window.
QPoint pos(THTMLElement* e) { return QPoint(e->style().pixelLeft(), e->style().pixelTop()); }

// The spans start at (20,20), (60,30) and (100,50), so c2 and c3 lie (40,10) and (80,30) from c1.
// The flow container f starts at (300,200), so the client point (320,220) is (20,20) inside it.
const QString kGridPage =
    u"<body ms_positioning=\"GridLayout\">"
    "<span id=\"c1\" style=\"position: absolute; left: 20px; top: 20px; width: 20px; height: 20px\">a</span>"
    "<span id=\"c2\" style=\"position: absolute; left: 60px; top: 30px; width: 20px; height: 20px\">b</span>"
    "<span id=\"c3\" style=\"position: absolute; left: 100px; top: 50px; width: 20px; height: 20px\">c</span>"
    "<div id=\"f\" style=\"position: absolute; left: 300px; top: 200px; width: 200px; height: 100px\">flow text</div>"
    "</body>"_s;

TEST(DropTarget, ThreeSnappedControlsMoveLiveKeepTheirDistancesAndComeBackOnLeave)
{
    TDragSetup s(kGridPage);
    s.frame->EditHost.SnapToGrid = true;
    // c1 comes first in the selection, which makes it the control whose position is snapped and
    // which the other two follow.
    s.b.SetControlSelection({byId(s.b, u"c1"_s), byId(s.b, u"c2"_s), byId(s.b, u"c3"_s)});
    // The full markup is the baseline, because both the leave and the undo further down must
    // restore the page exactly, not just the three positions.
    const QString before = markup(s.b);
    const int undos = s.b.UndoManager().UndoCount();
    auto data = s.beginDrag(QPoint(25, 25));
    ASSERT_TRUE(data);
    EXPECT_EQ(markup(s.b), before); // the flow form is read without a trace
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos);

    Qt::DropActions effect;
    EXPECT_EQ(s.enter(data.get(), QPoint(25, 25), effect), kx::web::S_OK);
    // The pointer travels (13,16) from where it grabbed c1, and that distance is added to the
    // starting position before snapping.
    EXPECT_EQ(s.over(QPoint(38, 41), effect), kx::web::S_OK);
    EXPECT_EQ(effect, Qt::MoveAction);
    // 20+13 = 33 and 20+16 = 36 snap to 32 and 40; the others keep their
    // distances (40, 10) and (80, 30) to the first.
    EXPECT_EQ(pos(byId(s.b, u"c1"_s)), QPoint(32, 40));
    // c2 is not snapped by itself: 32+40 is 72 and 40+10 is 50. Snapping it alone would put y on
    // another grid line, since 50 is not a multiple of 8. In the same way c3 lands on 32+80 and
    // 40+30.
    EXPECT_EQ(pos(byId(s.b, u"c2"_s)), QPoint(72, 50));
    EXPECT_EQ(pos(byId(s.b, u"c3"_s)), QPoint(112, 70));
    EXPECT_EQ(s.frame->FocusRect, s.b.Document()->body());

    // The live move has already changed the styles in the page, so leaving must put them back,
    // drop the unit it was recorded in and take away the focus frame.
    EXPECT_EQ(s.target->DragLeave(), kx::web::S_OK);
    EXPECT_EQ(markup(s.b), before);
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos);
    EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
    EXPECT_EQ(s.frame->FocusRect, nullptr);
    EXPECT_FALSE(s.target->InDrag());
    EXPECT_TRUE(s.frame->Calls.contains(u"OnEndDragMove"_s));

    // The same drag dropped: the controls stay moved, in one undo unit.
    data = s.beginDrag(QPoint(25, 25));
    s.enter(data.get(), QPoint(25, 25), effect);
    s.over(QPoint(38, 41), effect);
    EXPECT_EQ(s.drop(data.get(), QPoint(38, 41), effect), kx::web::S_OK);
    EXPECT_EQ(pos(byId(s.b, u"c3"_s)), QPoint(112, 70));
    EXPECT_EQ(s.b.SelectionControls()->length(), 3);
    // However many times DragOver moved the controls, the user gets one step to undo, and that
    // step brings all three back.
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos + 1);
    ASSERT_EQ(s.b.UndoManager().Undo(), kx::web::S_OK);
    EXPECT_EQ(markup(s.b), before);
}

// The dragged control passes through two states: a live absolute move over the grid body, then a
// flow container where it has no coordinates and is held outside the page until the drop inserts
// it.
TEST(DropTarget, AControlDraggedIntoAFlowContainerBecomesItsLastChildWithoutPosition)
{
    TDragSetup s(
        u"<body ms_positioning=\"GridLayout\">"
        "<div id=\"f\" style=\"width: 200px; height: 100px\">flow <b>text</b></div>"
        "<span id=\"c1\" style=\"position: absolute; left: 300px; top: 200px; width: 20px; height: 20px\">a</span>"
        "</body>"_s);
    s.b.SetControlSelection({byId(s.b, u"c1"_s)});
    auto data = s.beginDrag(QPoint(305, 205));
    Qt::DropActions effect;
    s.enter(data.get(), QPoint(305, 205), effect);
    s.over(QPoint(200, 210), effect); // live over the grid body
    // The grab point is (5,5) inside the control, so a pointer at (200,210) puts its corner at
    // (195,205). SnapToGrid is not set here, so nothing is rounded.
    EXPECT_EQ(pos(byId(s.b, u"c1"_s)), QPoint(195, 205));
    s.over(QPoint(40, 20), effect); // over the flow container: taken out of the page
    EXPECT_NE(effect, Qt::IgnoreAction);
    EXPECT_EQ(s.frame->FocusRect, byId(s.b, u"f"_s));
    EXPECT_EQ(byId(s.b, u"c1"_s), nullptr);
    EXPECT_EQ(s.drop(data.get(), QPoint(40, 20), effect), kx::web::S_OK);
    // The element is looked up again because it was out of the document during the hover. Its id
    // finds whichever node the drop put in.
    THTMLElement* c1 = byId(s.b, u"c1"_s);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->parentElement(), byId(s.b, u"f"_s));
    EXPECT_EQ(c1->parentElement()->lastChild(), c1);
    // A flow container lays out its own children, so the absolute position must go along with its
    // coordinates. QString() equals an empty string, so an unset property passes.
    EXPECT_EQ(c1->style().position(), QString());
    EXPECT_EQ(c1->style().top(), QString());
    EXPECT_EQ(c1->style().left(), QString());
    EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
}

// Unlike an absolute control moved into flow, a relative one loses its position property here but
// keeps its left and top values.
TEST(DropTarget, ARelativeControlDraggedWithinItsFlowContainerKeepsTopAndLeft)
{
    TDragSetup s(u"<body><div id=\"f\" style=\"width: 300px; height: 100px\">flow text here"
                 "<span id=\"r\" style=\"position: relative; left: 5px; top: 6px\">r</span></div></body>"_s);
    s.b.SetControlSelection({byId(s.b, u"r"_s)});
    // The span follows inline text, so its place depends on the width of that text. The grab point
    // is therefore taken from the layout instead of being written as a number.
    const QRect r = s.b.getBoundingClientRect(byId(s.b, u"r"_s));
    auto data = s.beginDrag(r.center());
    Qt::DropActions effect;
    s.enter(data.get(), r.center(), effect);
    s.over(QPoint(20, 14), effect);
    EXPECT_NE(effect, Qt::IgnoreAction);
    EXPECT_EQ(s.drop(data.get(), QPoint(20, 14), effect), kx::web::S_OK);
    THTMLElement* e = byId(s.b, u"r"_s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parentElement(), byId(s.b, u"f"_s));
    EXPECT_EQ(e->style().position(), QString());
    EXPECT_EQ(e->style().left(), u"5px"_s);
    EXPECT_EQ(e->style().top(), u"6px"_s);
}

// Dropping an element into its own descendant would make it its own ancestor, so such a point must
// be refused. The refusal belongs to the point and not to the drag: moving on to the next
// paragraph is accepted again.
TEST(DropTarget, AControlCannotBeDroppedIntoItself)
{
    TDragSetup s(u"<body><div id=\"d\" style=\"position: relative; width: 200px; height: 60px\">"
                 "<p id=\"inner\">inside the dragged one</p></div><p id=\"after\">after</p></body>"_s);
    s.b.SetControlSelection({byId(s.b, u"d"_s)});
    auto data = s.beginDrag(QPoint(20, 15));
    Qt::DropActions effect;
    s.enter(data.get(), QPoint(20, 15), effect);
    s.over(QPoint(30, 30), effect); // over its own paragraph
    EXPECT_EQ(effect, Qt::IgnoreAction);
    const QRect after = s.b.getBoundingClientRect(byId(s.b, u"after"_s));
    s.over(after.center(), effect);
    EXPECT_NE(effect, Qt::IgnoreAction);
    s.target->DragLeave();
    EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
}

TEST(DropTarget, ARelativeDragOverAGridContainerMovesTheControlThereAbsolutelyWithItsTextIntact)
{
    // The markup travels as UTF-8: text in any script comes back as it was.
    TDragSetup s(u"<body><div id=\"r\" style=\"position: relative; width: 100px; height: 30px\">Привет 日本</div>"
                 "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position: absolute; left: 300px; top: 20px;"
                 " width: 200px; height: 150px\">grid text here</div></body>"_s);
    s.b.SetControlSelection({byId(s.b, u"r"_s)});
    auto data = s.beginDrag(QPoint(20, 15));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->html().contains(u"Привет 日本"_s));
    // Both formats must carry the same bytes, so a receiver that reads plain text gets the markup
    // in the same encoding.
    EXPECT_EQ(data->data(u"text/html"_s), data->data(u"text/plain"_s));
    Qt::DropActions effect;
    s.enter(data.get(), QPoint(20, 15), effect);
    s.over(QPoint(330, 30), effect);
    EXPECT_EQ(s.frame->FocusRect, byId(s.b, u"g"_s));
    EXPECT_EQ(s.drop(data.get(), QPoint(330, 30), effect), kx::web::S_OK) << s.frame->Calls.join(u' ').toStdString();
    THTMLElement* moved = byId(s.b, u"r"_s);
    ASSERT_NE(moved, nullptr) << markup(s.b).toStdString();
    EXPECT_EQ(moved->parentElement(), byId(s.b, u"g"_s));
    EXPECT_EQ(moved->innerText(), u"Привет 日本"_s);
    EXPECT_EQ(moved->style().position(), u"absolute"_s);
    // The corner lands on the pointer, in the container's coordinates: 330-300 is 30 and 30-20 is
    // 10. The grab offset is not subtracted, as it is in a live move of an absolute control.
    EXPECT_EQ(pos(moved), QPoint(30, 10));
    // The page has two divs, r and g. A third would mean that the drop inserted the moved copy and
    // left the original in place.
    EXPECT_EQ(s.b.Document()->getElementsByTagName(u"div"_s).size(), 2u); // the old one is gone
    EXPECT_TRUE(s.frame->Calls.contains(u"OnBeforeDrop"_s));
    EXPECT_TRUE(s.frame->Calls.contains(u"OnAfterDrop"_s));
}

TEST(DropTarget, APaletteItemGoesInThroughTheFrameAndARefusedPointShowsNoDrop)
{
    TDragSetup s(kGridPage);
    IPtr<IOTABasePaletteItem> item(new TBasePaletteItem(u"Tool1"_s, u"Label"_s));
    // The selected tool is global state, not part of this setup. The drop is expected to clear it,
    // which is checked at the end.
    kx::SetPaletteSelectedTool(item);
    // A tool whose drag carries markup, as a snippet's does.
    std::unique_ptr<QMimeData> data(kx::NewPaletteDragData(item));
    data->setHtml(u"<span>tool</span>"_s);
    // The hook receives screen points, so it converts them before comparing. With the limit at
    // 600, the point at 700 is refused and the one at 320 is accepted.
    s.frame->Refuse = [&](QPoint p) { return ScreenToClient(&s.b, p).x() > 600; };
    Qt::DropActions effect;
    s.enter(data.get(), QPoint(320, 220), effect);
    EXPECT_EQ(s.frame->FocusRect, byId(s.b, u"f"_s));
    // A refused point must take away the focus frame as well as the effect, and coming back to a
    // good point must restore the drop.
    s.over(QPoint(700, 220), effect);
    EXPECT_EQ(effect, Qt::IgnoreAction);
    EXPECT_EQ(s.frame->FocusRect, nullptr);
    s.over(QPoint(320, 220), effect);
    EXPECT_EQ(effect, Qt::CopyAction);
    const QString before = markup(s.b);
    EXPECT_EQ(s.drop(data.get(), QPoint(320, 220), effect), kx::web::S_OK);
    // The frame inserts (here: nothing), in f's content coordinates; the
    // control itself inserts nothing; the tool is cleared.
    EXPECT_TRUE(s.frame->Calls.contains(u"InsertCustomItem(1,f,20,20)"_s)) << s.frame->Calls.join(u' ').toStdString();
    EXPECT_TRUE(s.frame->Calls.contains(u"ToolSelected"_s));
    EXPECT_EQ(kx::PaletteSelectedTool(), nullptr);
    EXPECT_EQ(markup(s.b), before);
}

TEST(DropTarget, AShellFileOpensInTheIdeAndTheTextOfOtherProgramsIsDroppedAtThePoint)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"dropped.htm"_s);
    {
        // The inner block closes the file, which flushes the text to disk before the drop opens
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>dropped</body></html>");
    }
    TDragSetup s(kGridPage);
    const QString before = markup(s.b);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    Qt::DropActions effect;
    s.enter(&files, QPoint(320, 220), effect);
    EXPECT_EQ(effect, Qt::CopyAction);
    EXPECT_EQ(s.drop(&files, QPoint(320, 220), effect), kx::web::S_OK);
    bool open = false;
    for (const auto& m : kx::openModules()) open = open || m->FileName() == file;
    EXPECT_TRUE(open);
    EXPECT_EQ(markup(s.b), before);
    // This has to be checked before the second drag, since Calls keeps growing and that drag does
    // add OnDragEnter.
    EXPECT_FALSE(s.frame->Calls.contains(u"OnDragEnter"_s));

    // Markup from another program: the control drops it at the point.
    QMimeData html;
    html.setHtml(u"<i id=\"it\">from elsewhere</i>"_s);
    // Counted after the file drop, so the difference at the end belongs to the markup drop alone.
    const int undos = s.b.UndoManager().UndoCount();
    s.enter(&html, QPoint(320, 210), effect);
    EXPECT_TRUE(s.frame->Calls.contains(u"OnDragEnter"_s));
    s.over(QPoint(320, 210), effect);
    EXPECT_NE(effect, Qt::IgnoreAction);
    EXPECT_EQ(s.drop(&html, QPoint(320, 210), effect), kx::web::S_OK);
    ASSERT_NE(byId(s.b, u"it"_s), nullptr);
    EXPECT_EQ(byId(s.b, u"it"_s)->parentElement(), byId(s.b, u"f"_s));
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos + 1);
}

TEST(DropTarget, HooksThatRaiseRemovedElementsAndAReloadEndTheDragWithThePageConsistent)
{
    {
        // A hook that raises: the drop answers E_UNEXPECTED and the page is as before.
        TDragSetup s(u"<body><div id=\"r\" style=\"position: relative; width: 100px; height: 30px\">r</div>"
                     "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position: absolute; left: 300px; top: 20px;"
                     " width: 200px; height: 150px\">grid text here</div></body>"_s);
        s.b.SetControlSelection({byId(s.b, u"r"_s)});
        const QString before = markup(s.b);
        auto data = s.beginDrag(QPoint(20, 15));
        // The page and the points are those of the relative drag into the grid container that
        // succeeds above, so the raising hook alone accounts for the different result.
        s.frame->AfterDropRaises = true;
        Qt::DropActions effect;
        s.enter(data.get(), QPoint(20, 15), effect);
        s.over(QPoint(330, 30), effect);
        EXPECT_EQ(s.drop(data.get(), QPoint(330, 30), effect), kx::web::E_UNEXPECTED);
        EXPECT_EQ(markup(s.b), before);
        EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
        EXPECT_FALSE(s.target->InDrag());
    }
    {
        // A dragged control removed from the page during the drag.
        TDragSetup s(kGridPage);
        s.b.SetControlSelection({byId(s.b, u"c1"_s), byId(s.b, u"c2"_s)});
        auto data = s.beginDrag(QPoint(25, 25));
        Qt::DropActions effect;
        s.enter(data.get(), QPoint(25, 25), effect);
        s.over(QPoint(45, 45), effect);
        // By now the live move has already touched c2. Later calls must cope with a dragged
        // control that is no longer in the page and still finish the drop for c1.
        byId(s.b, u"c2"_s)->removeNode(true);
        s.over(QPoint(50, 50), effect);
        EXPECT_EQ(s.drop(data.get(), QPoint(50, 50), effect), kx::web::S_OK);
        EXPECT_EQ(byId(s.b, u"c1"_s)->parentElement(), s.b.Document()->body());
        EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
    }
    {
        // The page loaded anew before the drop: the new page is left alone.
        TDragSetup s(kGridPage);
        s.b.SetControlSelection({byId(s.b, u"c1"_s)});
        auto data = s.beginDrag(QPoint(25, 25));
        Qt::DropActions effect;
        s.enter(data.get(), QPoint(25, 25), effect);
        s.over(QPoint(45, 45), effect);
        // The new page holds the same ids, so a drag that searched by id would find a c1 and move
        // it. Comparing with the markup taken right after loading would reveal that.
        load(s.b, kGridPage);
        const QString fresh = markup(s.b);
        s.over(QPoint(60, 60), effect);
        EXPECT_EQ(effect, Qt::IgnoreAction);
        // Dropping after a reload is not an error: the answer is S_OK with IgnoreAction, and the
        // drag still ends.
        EXPECT_EQ(s.drop(data.get(), QPoint(60, 60), effect), kx::web::S_OK);
        EXPECT_EQ(effect, Qt::IgnoreAction);
        EXPECT_EQ(markup(s.b), fresh);
        EXPECT_EQ(s.b.UndoManager().OpenUnits(), 0);
        EXPECT_FALSE(s.target->InDrag());
    }
}

TEST(DropPositioning, DroppedItemsCascadeTwentyFourPixelsApartSnapped)
{
    TDragSetup s(
        u"<body ms_positioning=\"GridLayout\"><div id=\"g\" ms_positioning=\"GridLayout\" style=\"position:"
        " absolute; left: 100px; top: 100px; width: 300px; height: 200px\">"
        "<span id=\"a\" style=\"width: 10px\">a</span><span id=\"b\" style=\"width: 10px\">b</span></div></body>"_s);
    s.frame->EditHost.SnapToGrid = true;
    s.b.SetControlSelection({byId(s.b, u"a"_s), byId(s.b, u"b"_s)});
    const int undos = s.b.UndoManager().UndoCount();
    const QPoint at = screenAt(s.b, 113, 117);
    // The function is called directly, without a drag, on two items already inside the container,
    // with the frame's snapping passed in as callbacks.
    AbsolutePositionDroppedItems(
        &s.b, byId(s.b, u"g"_s), at, IsHtmlDropContainer, {}, [&](int v) { return s.frame->SnapLeft(v); },
        [&](int v) { return s.frame->SnapTop(v); });
    // The first item sits exactly at the point, 113-100 and 117-100, and is not snapped even
    // though the grid is on. The second is 24 further each way, and that sum is snapped.
    EXPECT_EQ(pos(byId(s.b, u"a"_s)), QPoint(13, 17));
    EXPECT_EQ(pos(byId(s.b, u"b"_s)), QPoint(40, 40)); // 37 and 41 snapped
    EXPECT_EQ(byId(s.b, u"b"_s)->style().position(), u"absolute"_s);
    EXPECT_EQ(s.b.UndoManager().UndoCount(), undos + 1);
    EXPECT_EQ(s.b.UndoManager().UndoTitle(), u"AbsolutePositionDroppedItems"_s);
}

} // namespace html_drop_target_test
