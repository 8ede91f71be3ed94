// The class library's markup and display service wrappers over a control.
#include "webbrowser/MarkupWrappers.h"
#include "loom/Dialogs.h"

#include "WebBrowserTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace kx::web;

// Puts the wrappers on a live control and follows one parsed fragment through it: parse, inspect,
// choose a place, move, position, select and undo. The markup wrapper keeps the fragment and the
// insert position between calls, so the order of the steps counts. The second case turns pixels
// into text offsets and reads an error dialog back from a script.
TEST(MarkupWrappers, ParseMoveSelectAndPosition)
{
    TWebBrowserEx b;
    loadComplete(b,
                 "<html><head><title>t</title></head><body><p id=p>ab</p><textarea id=ta>x</textarea></body></html>");
    TMarkupServices ms(&b);
    EXPECT_EQ(ms.PrimaryMarkupContainer(), b.Document());
    ASSERT_EQ(ms.ParseStringOnly("text only"), S_OK);
    EXPECT_EQ(ms.CalcMarkupContentFlags(), unsigned(mcfText));
    EXPECT_EQ(ms.GetParsedElement(), nullptr);
    ASSERT_EQ(ms.ParseStringOnly("<span id=a>1</span><div id=b>2</div>"), S_OK);
    EXPECT_EQ(ms.CalcMarkupContentFlags(), unsigned(mcfElements | mcfBlocks | mcfText));
    EXPECT_EQ(ms.GetParsedElement()->id(), "a");
    // The insert position is checked: out of the head, out of a textarea.
    auto p = ms.Services().CreateMarkupPointer();
    p->MoveAdjacentToElement(b.Document()->head(), ELEM_ADJ_AfterBegin);
    ASSERT_EQ(ms.ValidateInsertablePosition(p.get()), S_OK);
    EXPECT_EQ(p->CurrentScope(), b.Document()->body());
    p->MoveAdjacentToElement(elementById(b.Document(), "ta"), ELEM_ADJ_AfterBegin);
    ASSERT_EQ(ms.ValidateInsertablePosition(p.get()), S_OK);
    EXPECT_EQ(p->CurrentScope(), b.Document()->body());
    // The paragraph is child 0 of the body and the textarea child 1, so offset 2 is just behind
    // the textarea.
    EXPECT_EQ(p->Offset, 2);
    // Move to the caret's place, select what came, place it absolutely.
    auto caret = ms.Services().CreateMarkupPointer();
    caret->MoveAdjacentToElement(elementById(b.Document(), "p"), ELEM_ADJ_AfterEnd);
    b.MoveCaretToPointer(caret.get());
    ASSERT_EQ(ms.MoveInsertToCaret(), S_OK);
    // The move and the positioning share one unit, so the single Undo further down removes both
    // elements along with their styles.
    b.UndoManager().BeginUndoUnit("InsertControlAt");
    ASSERT_EQ(ms.Move(), S_OK);
    ASSERT_EQ(ms.MovePosition(10, 20, 5), S_OK);
    b.UndoManager().EndUndoUnit();
    EXPECT_EQ(b.Document()->body()->innerHTML(),
              "<P id=p>ab</P><SPAN id=a style=\"POSITION: absolute; LEFT: 10px; TOP: 20px; Z-INDEX: 5\">1</SPAN>"
              "<DIV id=b style=\"POSITION: absolute; LEFT: 10px; TOP: 20px; Z-INDEX: 5\">2</DIV><TEXTAREA "
              "id=ta>x</TEXTAREA>");
    ASSERT_EQ(ms.SelectLeftElement(false), S_OK);
    EXPECT_EQ(b.GetCurrentElement()->id(), "a");
    ASSERT_EQ(ms.SelectLeftToRightElements(), S_OK);
    EXPECT_EQ(b.SelectionControls()->length(), 2);
    // With true the element's content is selected as text; with false, as above, the element
    // itself becomes the current one.
    ASSERT_EQ(ms.SelectLeftElement(true), S_OK);
    EXPECT_EQ(b.SelectionType(), stText);
    EXPECT_EQ(b.SelectionRange()->text(), "1");
    b.Undo();
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P id=p>ab</P><TEXTAREA id=ta>x</TEXTAREA>");
    // ParseStringMove and Copy in one go; RemoveElement keeps the content.
    ASSERT_EQ(ms.ParseStringMove("<b id=m>m</b>"), S_OK);
    ASSERT_EQ(ms.RemoveElement(elementById(b.Document(), "m")), S_OK);
    EXPECT_EQ(b.Document()->body()->innerHTML(), "<P id=p>ab</P>m<TEXTAREA id=ta>x</TEXTAREA>");
    EXPECT_EQ(ms.ParseStringOnly("<% x"), E_INVALIDARG);
    // A pointer of another control's document is refused and stays where it was.
    TWebBrowserEx other;
    TMarkupServices oms(&other);
    // Read anew, as the edits since the checks above may have shifted the pointer.
    const int before = p->Offset;
    EXPECT_EQ(oms.ValidateInsertablePosition(p.get()), E_INVALIDARG);
    EXPECT_EQ(p->Document(), b.Document());
    EXPECT_EQ(p->Offset, before);
}

TEST(MarkupWrappers, DisplayServicesAndCreateError)
{
    TWebBrowserEx b;
    b.LoadFromString("<body><div id=d>abc</div></body>");
    TDisplayServices ds(&b);
    auto dp = ds.CreateDisplayPointer();
    // The div begins at 8, 8, as the transform below shows with 20 - 8 = 12. A global x of 16 is
    // thus 8 pixels into "abc", which lands behind "a", at offset 1.
    ASSERT_EQ(dp->MoveToPoint(QPoint(8 + 8, 10), COORD_SYSTEM_GLOBAL, nullptr, 0), S_OK);
    ASSERT_EQ(ds.MoveCaretToPointer(dp.get()), S_OK);
    EXPECT_EQ(ds.Caret()->Offset, 1);
    ds.HideCaret();
    EXPECT_FALSE(b.CaretVisible());
    EXPECT_EQ(ds.TransformGlobalToContent(elementById(b.Document(), "d"), QPoint(20, 20)), QPoint(12, 12));
    // Cleared first so that the count of one below covers just this dialog.
    kx::DialogScript::clear();
    TMarkupServices::ShowElementCreateError("table", "no room");
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains("<table>"));
    EXPECT_EQ(asked[0].type, mtError);
}
