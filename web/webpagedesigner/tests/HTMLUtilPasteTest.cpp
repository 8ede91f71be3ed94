// The designer's paste on pages of our own in grid and flow layout: each
// row of the mode table puts the pasted control where that mode says, in
// one undo unit that one undo takes back byte for byte; the main form, plain
// text, the empty clipboard and bad clipboards; the growth of positioned
// containers and the drop-container links.
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/SelectionServicesListener.h"

#include "PageFixture.h"

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace htmlutil_paste_test {

// The marker %1 takes the body's ms_positioning. The control ids give the place first, b for the
// body, g for the grid DIV, f for the flow DIV, and then a for an absolute position or f for one
// in the flow. The paragraphs t, gt and ft hold the caret. No whitespace stands between the
// elements, so sibling checks meet no stray text nodes.
const QString kPage = QStringLiteral(
    "<html><head><title>t</title></head><body ms_positioning=\"%1\">"
    "<p id=\"t\">text here</p>"
    "<span id=\"ba\" style=\"position: absolute; left: 300px; top: 300px; width: 20px; height: 20px\">a</span>"
    "<span id=\"bf\" style=\"width: 20px\">f</span>"
    "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position: absolute; left: 100px; top: 100px; width: 180px; "
    "height: 100px\">"
    "<p id=\"gt\">in grid</p>"
    "<span id=\"ga\" style=\"position: absolute; left: 10px; top: 10px; width: 20px; height: 20px\">a</span>"
    "<span id=\"gf\" style=\"width: 20px\">f</span></div>"
    "<div id=\"f\" style=\"width: 200px; height: 60px\"><p id=\"ft\">in flow</p>"
    "<span id=\"fa\" style=\"position: absolute; left: 5px; top: 5px; width: 20px; height: 20px\">a</span>"
    "<span id=\"ff\" style=\"width: 20px\">f</span></div>"
    "</body></html>");

using designer_page::byId;
using designer_page::load;
using designer_page::markup;

// A null string leaves its format off the clipboard, while an empty one would still be offered.
// The tests choose the path this way: with a null html the paste finds plain text only.
void setClipboard(const QString& html, const QString& text)
{
    // setMimeData hands the object to the clipboard, which deletes it, so it is not freed here.
    auto* d = new QMimeData;
    if (!html.isNull()) d->setHtml(html);
    if (!text.isNull()) d->setText(text);
    QApplication::clipboard()->setMimeData(d);
}

// Puts the caret just inside the end tag of the element. A failed ASSERT leaves this helper only,
// and the calling test still goes on to its own checks.
void caretIn(TWebBrowserEx& b, const QString& id)
{
    auto p = b.MarkupServices().CreateMarkupPointer();
    ASSERT_EQ(p->MoveAdjacentToElement(byId(b, id), ELEM_ADJ_BeforeEnd), kx::web::S_OK);
    b.ClearSelection();
    ASSERT_EQ(b.MoveCaretToPointer(p.get()), kx::web::S_OK);
}

void paste(TWebBrowserEx& b, const TSnapFunc& snap = {})
{
    PasteFromClipboard(&b, {}, IsHtmlDropContainer, snap, snap);
}

struct TModeRow {
    const char* bodyLayout; // the body's ms_positioning
    const char* select;     // "caret:ID" or "control:ID"
    const char* mode;       // the mode's undo title
    const char* parent;     // id of the pasted control's parent ("" for the body)
    const char* position;   // its style position afterwards
    // An offset from the control is 24 pixels right of and below it: ba at 300, 300 gives 324,
    // 324, and ga at 10, 10 gives 34, 34. Rows that are not absolute carry 0, 0 as fillers.
    int left, top;          // its pixel offsets when absolute
};

class PasteModes : public ::testing::TestWithParam<TModeRow> {};

// The id lets the test find the control, the width makes the DIV a drop container, and the
// Cyrillic and Japanese text would show a loss of characters on the way through the clipboard.
const QString kPasted = QStringLiteral("<div id=\"p\" style=\"width: 30px; height: 20px\">Привет 日本</div>");

TEST_P(PasteModes, EachRowPutsThePasteWhereItsModeSaysInOneUndoUnit)
{
    const TModeRow row = GetParam();
    TWebBrowserEx b;
    load(b, kPage.arg(QLatin1String(row.bodyLayout)));
    const QString what = QString::fromLatin1(row.select);
    // Everything after the first colon: control:ba gives ba.
    const QString id = what.section(QLatin1Char(':'), 1);
    if (what.startsWith(QLatin1String("caret"))) caretIn(b, id);
    else b.SetControlSelection({byId(b, id)});
    const QString before = markup(b);
    const int undos = b.UndoManager().UndoCount();
    // Both formats are offered; the check of the inner text fails if the paste picks the plain
    // one.
    setClipboard(kPasted, QStringLiteral("plain"));

    paste(b);

    EXPECT_EQ(LastPasteMode(), QLatin1String(row.mode));
    EXPECT_EQ(b.UndoManager().OpenUnits(), 0);
    THTMLElement* p = byId(b, QStringLiteral("p"));
    ASSERT_NE(p, nullptr) << markup(b).toStdString();
    EXPECT_EQ(p->innerText(), QStringLiteral("Привет 日本"));
    ASSERT_NE(p->parentElement(), nullptr);
    // The body in kPage has no id, so an empty parent in the row matches it.
    EXPECT_EQ(p->parentElement()->id(), QLatin1String(row.parent));
    EXPECT_EQ(p->style().position(), QLatin1String(row.position));
    if (QLatin1String(row.position) == QLatin1String("absolute")) {
        EXPECT_EQ(p->style().pixelLeft(), row.left);
        EXPECT_EQ(p->style().pixelTop(), row.top);
    }
    // The pasted control is what is selected.
    ASSERT_EQ(b.SelectionType(), stControl);
    EXPECT_EQ(b.SelectionControls()->item(0), p);
    // One unit, which one undo takes back.
    EXPECT_EQ(b.UndoManager().UndoCount(), undos + 1);
    // The unit bears the name of the paste as a whole, whichever mode ran; the mode itself is read
    // from LastPasteMode.
    EXPECT_EQ(b.UndoManager().UndoTitle(), QStringLiteral("PasteFromClipboard"));
    // p is not used beyond this point, since the undo takes its element out of the page.
    ASSERT_EQ(b.UndoManager().Undo(), kx::web::S_OK);
    EXPECT_EQ(markup(b), before);
}

// The mode table's rows; the flow modes make the pasted DIV, a drop
// container, relative (the body with a container or no control selected
// has no mode: that is the empty clipboard's and the control's own paste).
INSTANTIATE_TEST_SUITE_P(
    ModeTable, PasteModes,
    ::testing::Values(TModeRow{"FlowLayout", "caret:t", "PasteAsIsOverText", "t", "", 0, 0},
                      TModeRow{"GridLayout", "caret:t", "PasteAsIsOverText", "t", "", 0, 0},
                      TModeRow{"FlowLayout", "control:ba", "PasteAfterControl", "", "", 0, 0},
                      TModeRow{"FlowLayout", "control:bf", "PasteAfterControl", "", "", 0, 0},
                      TModeRow{"GridLayout", "control:ba", "PasteAsAbsoluteOffsetFromControl", "", "absolute", 324,
                               324},
                      TModeRow{"GridLayout", "control:bf", "PasteAfterControl", "", "", 0, 0},
                      TModeRow{"FlowLayout", "control:f", "PasteAsFlowAtEndOfContainer", "f", "relative", 0, 0},
                      TModeRow{"FlowLayout", "control:g", "PasteAsAbsoluteOffsetFromZero", "g", "absolute", 0, 0},
                      TModeRow{"FlowLayout", "caret:ft", "PasteAsFlowOverText", "ft", "relative", 0, 0},
                      TModeRow{"FlowLayout", "caret:gt", "PasteAsAbsoluteOverText", "gt", "absolute", 0, 0},
                      TModeRow{"FlowLayout", "control:fa", "PasteAsFlowAtEndOfContainer", "f", "relative", 0, 0},
                      TModeRow{"FlowLayout", "control:ff", "PasteAsFlowAfterControl", "f", "relative", 0, 0},
                      TModeRow{"FlowLayout", "control:ga", "PasteAsAbsoluteOffsetFromControl", "g", "absolute", 34, 34},
                      TModeRow{"FlowLayout", "control:gf", "PasteAsAbsoluteOffsetFromZero", "g", "absolute", 0, 0}));

// The same clipboard meets two pages. With a form on the page the pasted form pf is dropped and
// its input pi kept, so no form ends up inside another; without one, pf arrives whole.
TEST(PasteFromClipboard, AFormLosesItsTagsOnlyWhenThePageHasAMainForm)
{
    for (const bool pageHasForm : {true, false}) {
        TWebBrowserEx b;
        load(b, pageHasForm ? QStringLiteral(
                    "<body><form id=\"main\"><div id=\"d\" style=\"width: 50px\">x</div></form></body>")
                            : QStringLiteral("<body><div id=\"d\" style=\"width: 50px\">x</div></body>"));
        b.SetControlSelection({byId(b, QStringLiteral("d"))});
        setClipboard(QStringLiteral("<form id=\"pf\"><input id=\"pi\"></form>"), QString());
        paste(b);
        EXPECT_NE(byId(b, QStringLiteral("pi")), nullptr);
        EXPECT_EQ(byId(b, QStringLiteral("pf")) != nullptr, !pageHasForm) << markup(b).toStdString();
        if (pageHasForm) {
            EXPECT_TRUE(byId(b, QStringLiteral("main"))->contains(byId(b, QStringLiteral("pi"))));
        }
    }
}

// fa is absolute but its container f lays out in flow, so the text does not go next to fa; it is
// appended after ff, the last child of f.
TEST(PasteFromClipboard, PlainTextWithAnAbsoluteControlOfAFlowContainerGoesToTheContainersEnd)
{
    TWebBrowserEx b;
    load(b, kPage.arg(QStringLiteral("FlowLayout")));
    b.SetControlSelection({byId(b, QStringLiteral("fa"))});
    // The null html leaves only plain text on the clipboard; the tags in it would catch a paste
    // that parses text as markup.
    setClipboard(QString(), QStringLiteral("tail <b>text</b>"));
    paste(b);
    THTMLElement* f = byId(b, QStringLiteral("f"));
    ASSERT_NE(f->lastChild(), nullptr);
    // After the selected control's siblings, as text: the brackets are no markup.
    EXPECT_TRUE(f->innerText().endsWith(QStringLiteral("tail <b>text</b>"))) << f->innerHTML().toStdString();
    EXPECT_TRUE(f->getElementsByTagName(QStringLiteral("b")).empty());
    EXPECT_EQ(b.UndoManager().OpenUnits(), 0);
    EXPECT_EQ(b.UndoManager().UndoTitle(), QStringLiteral("PasteFromClipboard"));
}

// Plain text with a flow control selected goes right after the control
// through a text selection of the selection services, set with the paste's
// inert listener.
TEST(PasteFromClipboard, PlainTextAfterAFlowControlGoesThroughTheSelectionServices)
{
    TWebBrowserEx b;
    load(b, kPage.arg(QStringLiteral("FlowLayout")));
    b.SetControlSelection({byId(b, QStringLiteral("bf"))});
    setClipboard(QString(), QStringLiteral("after"));
    paste(b);
    EXPECT_EQ(b.UndoManager().OpenUnits(), 0);
    // In kPage the DIV g follows bf directly, so a text node found here can only have come from
    // the paste.
    THTMLNode* next = byId(b, QStringLiteral("bf"))->nextSibling();
    ASSERT_NE(next, nullptr) << markup(b).toStdString();
    EXPECT_TRUE(next->nodeValue().startsWith(QStringLiteral("after"))) << markup(b).toStdString();
    TSelectionServices* services = SelectionServices(&b);
    EXPECT_EQ(services->SelectionType(), stText);
    const auto listener =
        std::dynamic_pointer_cast<TSelectionServicesListener>(services->GetSelectionServicesListener());
    ASSERT_TRUE(listener);
    // Starts with a value, so that the empty string checked below proves that the call wrote to
    // it.
    QString detail = QStringLiteral("x");
    EXPECT_EQ(listener->GetTypeDetail(detail), kx::web::S_OK);
    EXPECT_EQ(detail, QString());
    // This call and those below must succeed with no selection change behind them, even with null
    // arguments.
    EXPECT_EQ(listener->BeginSelectionUndo(), kx::web::S_OK);
    EXPECT_EQ(listener->EndSelectionUndo(), kx::web::S_OK);
    EXPECT_EQ(listener->OnChangeType(stControl, nullptr), kx::web::S_OK);
    EXPECT_EQ(listener->OnSelectedElementExit(nullptr, nullptr, nullptr, nullptr), kx::web::S_OK);
}

TEST(PasteFromClipboard, EmptyOrBrokenClipboardsLeaveThePageConsistent)
{
    struct Case {
        const char* name;
        QString html, text;
        bool changes;
    };
    QString big;
    // The loop appends 29 characters at a time and stops at the first length not below 262144,
    // which is 9040 * 29 = 262160. The 64 spare characters cover that overshoot, so the string
    // does not reallocate.
    big.reserve(256 * 1024 + 64);
    while (big.size() < 256 * 1024) big += QStringLiteral("<span>0123456789abcdef</span>");
    // The broken case has unclosed table tags, closing tags that match nothing and a form tag cut
    // off at the end. It still counts as a change, so it must also come back whole by one undo.
    const Case cases[] = {
        {"empty", QString(), QString(), false},
        {"broken", QStringLiteral("<div id=\"p\"><table><tr><td>x</div></b></p><form"), QString(), true},
        {"256 KB", big, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWebBrowserEx b;
        load(b, kPage.arg(QStringLiteral("FlowLayout")));
        caretIn(b, QStringLiteral("ft"));
        const QString before = markup(b);
        // With both strings null setClipboard would still place a data object without formats;
        // clear leaves the clipboard really empty.
        if (c.html.isNull() && c.text.isNull()) QApplication::clipboard()->clear();
        else setClipboard(c.html, c.text);
        paste(b);
        EXPECT_EQ(b.UndoManager().OpenUnits(), 0);
        EXPECT_EQ(markup(b) != before, c.changes);
        if (c.changes) {
            ASSERT_EQ(b.UndoManager().Undo(), kx::web::S_OK);
            EXPECT_EQ(markup(b), before);
        } else {
            // LastPasteMode belongs to no browser, so an empty paste has to reset what an earlier
            // paste left there.
            EXPECT_TRUE(LastPasteMode().isEmpty());
        }
    }
}

// g is a grid container, so items pasted with it selected become absolute, from 0, 0 on, each 24
// pixels right of and below the last.
TEST(PasteFromClipboard, PastedFlowItemsCascadeTwentyFourPixelsApartSnapped)
{
    TWebBrowserEx b;
    load(b, kPage.arg(QStringLiteral("FlowLayout")));
    b.SetControlSelection({byId(b, QStringLiteral("g"))});
    setClipboard(
        QStringLiteral("<span id=\"p1\" style=\"width: 9px\">1</span><span id=\"p2\" style=\"width: 9px\">2</span>"
                       "<span id=\"p3\" style=\"width: 9px\">3</span>"),
        QString());
    // Rounds down to a multiple of 8 by integer division. The steps 0, 24 and 48 already are such
    // multiples, so snapping must leave them alone: 24 / 8 * 8 is 24.
    paste(b, [](int v) { return v / 8 * 8; });
    const int expected[][2] = {{0, 0}, {24, 24}, {48, 48}};
    for (int i = 0; i < 3; ++i) {
        THTMLElement* e = byId(b, QStringLiteral("p%1").arg(i + 1));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->style().position(), QStringLiteral("absolute"));
        EXPECT_EQ(e->style().pixelLeft(), expected[i][0]);
        EXPECT_EQ(e->style().pixelTop(), expected[i][1]);
    }
}

// e sticks out 10 pixels to the left of c. The growth moves c from 100 to 90, widens it from 100
// to 110 and shifts e from -10 to 0, so that on the screen e stays where it was.
TEST(ContainerGrowth, AnAbsoluteContainerGrowsLeftAndItsElementMovesBack)
{
    TWebBrowserEx b;
    load(b, QStringLiteral(
                "<body><div id=\"c\" style=\"position: absolute; left: 100px; top: 100px; width: 100px; height: 50px\">"
                "<span id=\"e\" style=\"position: absolute; left: -10px; top: 0px; width: 20px; height: 20px\">x</span>"
                "<span id=\"r\" style=\"position: absolute; left: 90px; top: 40px; width: 20px; height: 20px\">y</span>"
                "</div></body>"));
    THTMLElement* c = byId(b, QStringLiteral("c"));
    THTMLElement* e = byId(b, QStringLiteral("e"));
    const QRect onScreen = b.getBoundingClientRect(e);
    // With a null container the function finds it from the element, with the help of the drop
    // container test.
    GrowContainerToFitElement(&b, nullptr, e, IsHtmlDropContainer, false);
    EXPECT_EQ(c->style().pixelLeft(), 90);
    EXPECT_EQ(c->style().pixelWidth(), 110);
    EXPECT_EQ(e->style().pixelLeft(), 0);
    EXPECT_EQ(b.getBoundingClientRect(e), onScreen);
    // Right and down for the other element.
    GrowContainerToFitElement(&b, c, byId(b, QStringLiteral("r")), IsHtmlDropContainer, false);
    // r reaches 90 + 20 = 110 across, exactly the width left by the first growth, and 40 + 20 = 60
    // down against a height of 50. So the second call grows c downwards only.
    const QRect r = b.getBoundingClientRect(byId(b, QStringLiteral("r")));
    const QRect cr = b.getBoundingClientRect(c);
    EXPECT_GE(cr.right(), r.right());
    EXPECT_GE(cr.bottom(), r.bottom());
    // Left once, then down once for the other element (its right edge
    // moved left with the container).
    EXPECT_EQ(c->runtimeStyle().value(QStringLiteral("onresize.count")).toInt(), 2);
}

TEST(ContainerGrowth, AResizeHandlerThatRaisesStillClearsTheGrowthFlag)
{
    TWebBrowserEx b;
    load(b, QStringLiteral(
                "<body><div id=\"c\" style=\"position: absolute; left: 100px; top: 100px; width: 10px; height: 10px\">"
                "<span id=\"e\" style=\"position: absolute; left: 0px; top: 0px; width: 40px; height: 40px\">x</span>"
                "</div></body>"));
    THTMLElement* c = byId(b, QStringLiteral("c"));
    THTMLElement* e = byId(b, QStringLiteral("e"));
    bool raise = true;
    // Captures raise by reference, so the same function throws in the first call and passes on to
    // IsHtmlDropContainer in the second.
    const auto throwing = [&](THTMLElement* x, bool& grid) {
        if (raise) throw std::runtime_error("handler");
        return IsHtmlDropContainer(x, grid);
    };
    EXPECT_THROW(GrowContainerToFitElement(&b, nullptr, e, throwing, false), std::runtime_error);
    raise = false;
    // A growth flag left set by the first call would show here as a width still at 10. e is 40
    // wide at left 0, so c has to become 40 wide.
    GrowContainerToFitElement(&b, nullptr, e, throwing, false);
    EXPECT_EQ(c->style().pixelWidth(), 40);
}

TEST(HTMLUtilElements, TestsAndDropContainerLinks)
{
    TWebBrowserEx b;
    load(b, QStringLiteral("<body><div id=\"plain\">x</div><div id=\"laid\" style=\"width: 5px\">y</div>"
                           "<table><tr><td id=\"cell\">z</td></tr></table>"
                           "<form id=\"af\" style=\"position: absolute\"></form><form id=\"mf\"></form></body>"));
    EXPECT_TRUE(EqualElements(nullptr, nullptr));
    EXPECT_FALSE(EqualElements(byId(b, QStringLiteral("plain")), nullptr));
    // An output carried from call to call: it starts false, must turn true for the DIV and then
    // false again for the cell, so both answers are seen to be written.
    bool grid = false;
    EXPECT_FALSE(IsHtmlDropContainer(byId(b, QStringLiteral("plain")), grid));
    EXPECT_TRUE(IsHtmlDropContainer(byId(b, QStringLiteral("laid")), grid));
    EXPECT_TRUE(grid);
    EXPECT_TRUE(IsHtmlDropContainer(byId(b, QStringLiteral("cell")), grid));
    EXPECT_FALSE(grid);
    // af comes first in the page but is absolute, so the main form is mf.
    EXPECT_EQ(FindMainForm(&b), byId(b, QStringLiteral("mf")));

    THTMLElement* outer = byId(b, QStringLiteral("laid"));
    THTMLElement* inner = byId(b, QStringLiteral("plain"));
    // The two links are separate, one read from outer and one from inner, and each has its own
    // pair of functions. The elements are siblings in the page, so the links do not follow the
    // tree.
    SetDropContainerElementsParent(outer, inner);
    SetDropContainerElementOwner(inner, outer);
    EXPECT_EQ(GetDropContainerElementsParent(outer), inner);
    EXPECT_EQ(GetDropContainerElementOwner(inner), outer);
    // The links are kept with the elements but must not reach the page's source.
    EXPECT_FALSE(markup(b).contains(QLatin1String("DropContainer")));
    SetDropContainerElementsParent(outer, nullptr);
    EXPECT_EQ(GetDropContainerElementsParent(outer), nullptr);
}

} // namespace htmlutil_paste_test
