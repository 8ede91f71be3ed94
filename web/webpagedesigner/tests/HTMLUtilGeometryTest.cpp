// Where the designer finds elements and puts markup: rectangles and
// offsets, the drop-container list of a drag (its order, exclusions and
// scroll correction), container growth after a resize, the main form's
// pull on pointers and the caret, the flow insertion point, parent
// controls, and absolute addresses made relative (against python3's
// posixpath.relpath).
#include "webpagedesigner/HTMLUtil.h"

#include "PageFixture.h"

#include "webbrowser/WebBrowserEx.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using designer_page::byId;
using designer_page::load;

namespace htmlutil_geometry_test {

// Two overlapping absolute containers (b in front), one inside a, and a
// tall flow container.
const QString kContainers =
    u"<body>"
    "<div id=\"a\" style=\"position: absolute; left: 100px; top: 100px; width: 200px; height: 150px; z-index: 1\">"
    "<div id=\"a1\" style=\"position: absolute; left: 10px; top: 10px; width: 50px; height: 50px\">i</div></div>"
    "<div id=\"b\" style=\"position: absolute; left: 250px; top: 200px; width: 200px; height: 150px; z-index: "
    "5\">b</div>"
    "<div id=\"f\" style=\"width: 300px; height: 2000px\"><span id=\"s\">t</span></div>"
    "</body>"_s;

TEST(HTMLUtilGeometry, RectanglesAndOffsetsOfAScrolledPage)
{
    TWebBrowserEx b;
    load(b, kContainers);
    THTMLElement* a = byId(b, u"a"_s);
    THTMLElement* a1 = byId(b, u"a1"_s);
    EXPECT_EQ(CalcElementRect(&b, a), QRect(100, 100, 200, 150));
    b.SetBodyScroll(QPoint(0, 50));
    EXPECT_EQ(CalcElementRect(&b, a), QRect(100, 50, 200, 150));
    // The client rectangle adds the body's scroll back.
    EXPECT_EQ(CalcElementClientRect(&b, a), QRect(100, 100, 200, 150));
    // a1 in a's content coordinates.
    int x = -1, y = -1;
    CalcElementAbsoluteOffset(&b, a1, a, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(10, 10));
    // A client point in a's content.
    OffsetFromClientPos(&b, a, QPoint(130, 90), x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(30, 40));
    const QPoint screen = ClientToScreen(&b, QPoint(130, 90));
    EXPECT_EQ(ScreenToClient(&b, screen), QPoint(130, 90));
    OffsetFromScreenPos(&b, a, screen.x(), screen.y(), x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(30, 40));
    EXPECT_EQ(CalcElementRect(&b, nullptr), QRect());
}

TEST(ContainerRects, InnermostAndFrontMostFirstExcludingTheDraggedAndCorrectedAfterAScroll)
{
    TWebBrowserEx b;
    load(b, kContainers);
    TContainerRects rects(&b);
    rects.Populate(nullptr);
    QStringList order;
    for (int i = 0; i < rects.Count(); ++i) order << rects.GetRect(i).HTMLElement->id();
    EXPECT_EQ(order, QStringList({u"b"_s, u"a1"_s, u"a"_s, u"f"_s}));
    auto at = [&](int x, int y) {
        const QPoint s = ClientToScreen(&b, QPoint(x, y));
        THTMLElement* e = rects.ElementFromScreenPos(s.x(), s.y());
        return e ? e->id() : u"-"_s;
    };
    EXPECT_EQ(at(260, 210), u"b"_s);  // over a and b: b is in front
    EXPECT_EQ(at(115, 115), u"a1"_s); // inside a: the inner container
    EXPECT_EQ(at(120, 200), u"a"_s);
    EXPECT_EQ(at(20, 30), u"f"_s);
    EXPECT_EQ(at(700, 500), u"-"_s);

    // Scrolled by 50: each rectangle moves up 50 before the next hit test.
    const QRect before = rects.GetRect(3).Rect;
    b.SetBodyScroll(QPoint(0, 50));
    EXPECT_EQ(rects.GetRect(3).Rect, before.translated(0, -50));
    EXPECT_EQ(at(120, 150), u"a"_s);
    EXPECT_EQ(at(115, 65), u"a1"_s);

    // Dragging a leaves a and what is inside it out.
    TControlRange dragged(&b);
    ASSERT_EQ(dragged.add(byId(b, u"a"_s)), kx::web::S_OK);
    rects.Populate(&dragged);
    order.clear();
    for (int i = 0; i < rects.Count(); ++i) order << rects.GetRect(i).HTMLElement->id();
    EXPECT_EQ(order, QStringList({u"b"_s, u"f"_s}));
}

TEST(ContainerGrowth, AResizedContainerKeepsItsPositionedContentAndARangeGrowsOnce)
{
    TWebBrowserEx b;
    load(b, kContainers);
    THTMLElement* a = byId(b, u"a"_s);
    a->style().setPixelWidth(20);
    a->style().setPixelHeight(20);
    GrowContainerAfterResize(&b, a, IsHtmlDropContainer);
    EXPECT_EQ(a->style().pixelWidth(), 60);
    EXPECT_EQ(a->style().pixelHeight(), 60);

    // A range sticking out right and below: the container grows round both.
    THTMLElement* a1 = byId(b, u"a1"_s);
    a1->style().setPixelLeft(100);
    TControlRange range(&b);
    range.add(a1);
    GrowContainerToFitRange(&b, a, &range, IsHtmlDropContainer, false);
    EXPECT_EQ(a->style().pixelWidth(), 150);
    EXPECT_EQ(a->style().pixelHeight(), 60);
}

TEST(MainFormPointers, ThePointerAndTheCaretMoveInOnlyAcrossTheGap)
{
    struct TCase {
        QString page;
        bool atEnd; // the caret at the body's end, else its start
        bool intoForm;
    } cases[] = {
        {u"<body><form id=\"mf\"><p>in</p></form></body>"_s, false, true},
        {u"<body><form id=\"mf\"><p>in</p></form></body>"_s, true, true},
        {u"<body>before<form id=\"mf\"><p>in</p></form></body>"_s, false, false},
        {u"<body><form id=\"mf\"><p>in</p></form>after</body>"_s, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page.toStdString() + (c.atEnd ? " end" : " start"));
        TWebBrowserEx b;
        load(b, c.page);
        THTMLElement* body = b.Document()->body();
        auto p = b.MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(body, c.atEnd ? ELEM_ADJ_BeforeEnd : ELEM_ADJ_AfterBegin);
        ASSERT_EQ(b.MoveCaretToPointer(p.get()), kx::web::S_OK);
        b.HideCaret();
        bool moved = false;
        MoveCaretInsideFormTag(&b, moved);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(b.CaretVisible()); // its visibility kept
        EXPECT_EQ(b.Caret()->CurrentScope()->id() == u"mf"_s, c.intoForm);
        // MoveInsideFormTag always moves in.
        MoveInsideFormTag(&b, p.get());
        EXPECT_EQ(p->CurrentScope()->id(), u"mf"_s);
    }
    // A caret not in the body stays.
    TWebBrowserEx b;
    load(b, u"<body><form id=\"mf\"><p id=\"p\">in</p></form></body>"_s);
    auto p = b.MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(byId(b, u"p"_s), ELEM_ADJ_AfterBegin);
    b.MoveCaretToPointer(p.get());
    bool moved = true;
    MoveCaretInsideFormTag(&b, moved);
    EXPECT_FALSE(moved);
}

TEST(FlowInsertionPoint, AfterTheRightMostFlowControlAtTheFormsStartOrAtTheCaret)
{
    TWebBrowserEx b;
    load(b, u"<body><p id=\"lead\">x</p><form id=\"mf\"><span id=\"s1\" style=\"width: 5px\">a</span>"
            "<span id=\"s2\" style=\"width: 5px\">b</span>"
            "<span id=\"ab\" style=\"position: absolute; left: 5px; top: 5px\">c</span></form></body>"_s);
    auto& ms = b.MarkupServices();
    auto expectAt = [&](THTMLElement* e, TElementAdjacency adj) {
        auto want = ms.CreateMarkupPointer();
        want->MoveAdjacentToElement(e, adj);
        auto got = ms.CreateMarkupPointer();
        GetFlowElementInsertionPoint(&b, got.get());
        bool equal = false;
        EXPECT_EQ(got->IsEqualTo(want.get(), equal), kx::web::S_OK);
        EXPECT_TRUE(equal);
    };
    b.SetControlSelection({byId(b, u"s2"_s), byId(b, u"s1"_s), byId(b, u"ab"_s)});
    expectAt(byId(b, u"s2"_s), ELEM_ADJ_AfterEnd);
    b.SetControlSelection({byId(b, u"ab"_s)});
    expectAt(byId(b, u"mf"_s), ELEM_ADJ_AfterBegin);
    auto caret = ms.CreateMarkupPointer();
    caret->MoveAdjacentToElement(byId(b, u"lead"_s), ELEM_ADJ_AfterBegin);
    b.ClearSelection();
    b.MoveCaretToPointer(caret.get());
    expectAt(byId(b, u"lead"_s), ELEM_ADJ_AfterBegin);
}

TEST(ParentControls, TheNearestEditableDivSpanOrTableIsSelected)
{
    TWebBrowserEx b;
    load(b, u"<body><div id=\"pd\" style=\"width: 100px\"><table id=\"t\"><tr><td id=\"c\">"
            "<span id=\"in\">x</span></td></tr></table>"
            "<div id=\"nolayout\"><b id=\"bold\">y</b></div></div></body>"_s);
    EXPECT_EQ(FindParentControl(&b, byId(b, u"in"_s)), byId(b, u"t"_s));
    EXPECT_EQ(FindParentControl(&b, byId(b, u"t"_s)), byId(b, u"pd"_s));
    EXPECT_EQ(FindParentControl(&b, byId(b, u"bold"_s)), byId(b, u"pd"_s)); // a DIV without layout is passed by
    EXPECT_EQ(FindParentControl(&b, byId(b, u"pd"_s)), nullptr);
    // A locked table is no parent control.
    byId(b, u"t"_s)->setAttribute(u"Design_Time_Lock"_s, u"true"_s);
    EXPECT_EQ(FindParentControl(&b, byId(b, u"in"_s)), byId(b, u"pd"_s));
    byId(b, u"t"_s)->removeAttribute(u"Design_Time_Lock"_s);

    auto p = b.MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(byId(b, u"in"_s), ELEM_ADJ_AfterBegin);
    b.MoveCaretToPointer(p.get());
    EXPECT_TRUE(NavigateToParent(&b));
    ASSERT_EQ(b.SelectionType(), stControl);
    EXPECT_EQ(b.SelectionControls()->item(0), byId(b, u"t"_s));
    // A control selection is no caret or text: nothing to navigate from.
    EXPECT_FALSE(NavigateToParent(&b));
    EXPECT_FALSE(NavigateToParent(&b, byId(b, u"pd"_s)));
}

TEST(FixAbsoluteUrlPaths, AddressesInTheBaseTreeBecomeWhatPosixpathRelpathSays)
{
    const QString base = u"file:///srv/site/pages/index.htm"_s;
    const QStringList paths = {u"/srv/site/pages/page.htm"_s, u"/srv/site/img/a.gif"_s, u"/srv/site/pages/sub/b.htm"_s,
                               u"/other/x.htm"_s, u"/srv/site/pages/c%20d.htm"_s};
    // The peer: python3's posixpath.relpath against the base's folder.
    QProcess py;
    QString script = u"import posixpath,sys\nfor p in sys.argv[1:]: print(posixpath.relpath(p, '/srv/site/pages'))\n"_s;
    py.start(u"python3"_s, QStringList{u"-c"_s, script} + paths);
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0);
    const QStringList expected = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), paths.size());

    TWebBrowserEx b;
    QString page = u"<body>"_s;
    for (int i = 0; i < paths.size(); ++i) page += u"<a id=\"a%1\" href=\"file://%2\">x</a>"_s.arg(i).arg(paths[i]);
    page += u"<a id=\"web\" href=\"http://example.invalid/x.htm\">w</a><a id=\"bare\" href=\"page.htm\">p</a>"
            "<img id=\"img\" src=\"file:///srv/site/img/a.gif\"></body>"_s;
    load(b, page);
    // The filter leaves the first link alone.
    EXPECT_TRUE(TFixAbsoluteUrlPaths::FixAbsoluteUrlPaths(base, b.Document().get(),
                                                          [](THTMLElement* e) { return e->id() != u"a0"_s; }));
    EXPECT_EQ(byId(b, u"a0"_s)->attributeText(u"href"_s), u"file:///srv/site/pages/page.htm"_s);
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(byId(b, u"a%1"_s.arg(i))->attributeText(u"href"_s), expected[i]) << i;
    EXPECT_EQ(byId(b, u"web"_s)->attributeText(u"href"_s), u"http://example.invalid/x.htm"_s);
    EXPECT_EQ(byId(b, u"bare"_s)->attributeText(u"href"_s), u"page.htm"_s);
    EXPECT_EQ(byId(b, u"img"_s)->attributeText(u"src"_s), expected[1]);
    // Now everything is relative already: nothing changes.
    EXPECT_TRUE(TFixAbsoluteUrlPaths::FixAbsoluteUrlPaths(base, b.Document().get()));
    EXPECT_EQ(byId(b, u"a0"_s)->attributeText(u"href"_s), expected[0]);
    EXPECT_FALSE(TFixAbsoluteUrlPaths::FixAbsoluteUrlPaths(base, b.Document().get()));
    // The empty base is the file system's root.
    EXPECT_EQ(TFixAbsoluteUrlPaths::RelativePathTo(QString(), u"file:///srv/x.htm"_s), u"srv/x.htm"_s);
}

} // namespace htmlutil_geometry_test
