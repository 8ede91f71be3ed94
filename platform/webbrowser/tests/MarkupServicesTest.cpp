// Markup pointers and services: gravity, adjacency, looking and moving,
// comparisons, element insertion and removal, text, fragments, and
// pointers that meet removed content or another document.
#include "webbrowser/MarkupServices.h"
#include "webbrowser/UndoManager.h"

#include "WebBrowserTestSupport.h"

#include <gtest/gtest.h>

using namespace kx::web;

// Places markup pointers in small parsed documents and compares what they see, or the markup they
// produce, with literal values. A service object is made for one document and hands out its
// pointers, which must be placed before they can be compared or used for an insert. Within a case
// the steps build on each other: inserted text is later wrapped, unwrapped and cut, so moving a
// statement changes the strings expected after it.
TEST(MarkupServices, PointersLookAndMove)
{
    auto doc = loadDocument("<body><p id=p>ab<b id=b>cd</b><br id=br></p></body>");
    THTMLMarkupServices ms(doc);
    auto p = ms.CreateMarkupPointer();
    THTMLElement *para = elementById(doc, "p"), *bold = elementById(doc, "b");
    ASSERT_EQ(p->MoveAdjacentToElement(para, ELEM_ADJ_AfterBegin), S_OK);
    struct Step {
        TMarkupContextType type;
        const char* what; // element id or text
    };
    // The walk starts inside the paragraph and takes a text run whole. The br has no inside and is
    // crossed in one step, while b takes one step to enter and one to leave; the last step leaves
    // the paragraph itself.
    const Step steps[] = {{CONTEXT_TYPE_Text, "ab"},     {CONTEXT_TYPE_EnterScope, "b"}, {CONTEXT_TYPE_Text, "cd"},
                          {CONTEXT_TYPE_ExitScope, "b"}, {CONTEXT_TYPE_NoScope, "br"},   {CONTEXT_TYPE_ExitScope, "p"}};
    for (const Step& s : steps) {
        TMarkupContext look, c;
        ASSERT_EQ(p->Right(false, &look), S_OK);
        ASSERT_EQ(p->Right(true, &c), S_OK);
        EXPECT_EQ(look.Type, c.Type);
        EXPECT_EQ(c.Type, s.type) << s.what;
        if (c.Type == CONTEXT_TYPE_Text) {
            EXPECT_EQ(c.Text, s.what);
        } else {
            EXPECT_EQ(c.Element->id(), s.what);
        }
    }
    // And back again, by character.
    ASSERT_EQ(p->MoveAdjacentToElement(bold, ELEM_ADJ_BeforeBegin), S_OK);
    // One character forward from before the b element crosses its opening tag and "c" together, so
    // the pointer ends between "c" and "d" with b as its scope.
    ASSERT_EQ(p->MoveUnit(MOVEUNIT_NEXTCHAR), S_OK);
    TMarkupContext c;
    p->Left(false, &c);
    EXPECT_EQ(c.Text, "c");
    EXPECT_EQ(p->CurrentScope(), bold);
    // Two steps back pass "c" and then the "b" of "ab", which leaves the pointer between "a" and
    // "b".
    ASSERT_EQ(p->MoveUnit(MOVEUNIT_PREVCHAR), S_OK);
    ASSERT_EQ(p->MoveUnit(MOVEUNIT_PREVCHAR), S_OK);
    p->Right(false, &c, 1);
    EXPECT_EQ(c.Text, "b");
    // Comparisons.
    auto q = ms.CreateMarkupPointer();
    q->MoveAdjacentToElement(bold, ELEM_ADJ_AfterEnd);
    bool r = false;
    EXPECT_EQ(p->IsLeftOf(q.get(), r), S_OK);
    EXPECT_TRUE(r);
    EXPECT_EQ(q->IsRightOf(p.get(), r), S_OK);
    EXPECT_TRUE(r);
    q->MoveToPointer(p.get());
    EXPECT_EQ(q->IsEqualTo(p.get(), r), S_OK);
    EXPECT_TRUE(r);
    // Pointers of another document or not positioned are refused.
    auto other = loadDocument("<p>x</p>");
    THTMLMarkupServices oms(other);
    auto o = oms.CreateMarkupPointer();
    o->MoveAdjacentToElement(other->body(), ELEM_ADJ_AfterBegin);
    EXPECT_EQ(p->IsLeftOf(o.get(), r), E_INVALIDARG);
    EXPECT_EQ(p->MoveToPointer(o.get()), E_INVALIDARG);
    EXPECT_EQ(p->MoveAdjacentToElement(other->body(), ELEM_ADJ_AfterBegin), E_INVALIDARG);
    auto loose = ms.CreateMarkupPointer();
    EXPECT_EQ(p->IsLeftOf(loose.get(), r), E_INVALIDARG);
    EXPECT_EQ(ms.InsertText("x", loose.get()), E_INVALIDARG);
}

TEST(MarkupServices, GravityAndRemovedContent)
{
    auto doc = loadDocument("<body><div id=d>abc</div><p id=p><i>x</i></p></body>");
    THTMLMarkupServices ms(doc);
    auto left = ms.CreateMarkupPointer(), right = ms.CreateMarkupPointer();
    THTMLElement* d = elementById(doc, "d");
    left->MoveToContainer(d->firstChild(), 1);
    right->MoveToPointer(left.get());
    // Both pointers stand at offset 1 of "abc", and gravity decides which one moves when text
    // arrives there: after two characters the left one is still at 1 and the right one is at 1 + 2
    // = 3.
    right->SetGravity(POINTER_GRAVITY_Right);
    ASSERT_EQ(ms.InsertText("XY", left.get()), S_OK);
    EXPECT_EQ(d->innerHTML(), "aXYbc");
    EXPECT_EQ(left->Offset, 1);
    EXPECT_EQ(right->Offset, 3);
    // Inserting an element between pointers that share a text node.
    THTMLElement::Ptr b;
    ASSERT_EQ(ms.CreateElement(TAGID_B, "id=nb class='k l'", b), S_OK);
    ASSERT_EQ(ms.InsertElement(b, left.get(), right.get()), S_OK);
    EXPECT_EQ(d->innerHTML(), "a<B id=nb class=\"k l\">XY</B>bc");
    // A pointer inside removed content moves to where it was.
    auto inside = ms.CreateMarkupPointer();
    THTMLElement* p = elementById(doc, "p");
    inside->MoveAdjacentToElement(static_cast<THTMLElement*>(p->firstChild()), ELEM_ADJ_AfterBegin);
    // Read before the removal, as the paragraph has no parent afterwards.
    const int pIndex = p->indexInParent();
    p->removeNode(true);
    EXPECT_EQ(inside->Container.get(), doc->body());
    EXPECT_EQ(inside->Offset, pIndex);
    ASSERT_EQ(ms.InsertText("t", inside.get()), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<DIV id=d>a<B id=nb class=\"k l\">XY</B>bc</DIV>t");
    // RemoveElement keeps the content; Remove takes a range across scopes.
    ASSERT_EQ(ms.RemoveElement(b.get()), S_OK);
    EXPECT_EQ(d->innerHTML(), "aXYbc");
    auto from = ms.CreateMarkupPointer(), to = ms.CreateMarkupPointer();
    from->MoveToContainer(d->firstChild(), 1);
    to->MoveAdjacentToElement(doc->body(), ELEM_ADJ_BeforeEnd);
    // The later pointer is passed first: the range is accepted in either order. It drops "XYbc"
    // and the "t" behind the div, while the div itself starts before the range and stays.
    ASSERT_EQ(ms.Remove(to.get(), from.get()), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<DIV id=d>a</DIV>");
    EXPECT_EQ(ms.RemoveElement(b.get()), E_INVALIDARG); // no longer in the tree
}

TEST(MarkupServices, FragmentsMoveCopyAndUndo)
{
    auto doc = loadDocument("<body><p id=p>one</p></body>");
    TUndoManager undo;
    undo.Attach(doc);
    THTMLMarkupServices ms(doc);
    auto s = ms.CreateMarkupPointer(), f = ms.CreateMarkupPointer(), at = ms.CreateMarkupPointer();
    THTMLElement::Ptr frag;
    const quint64 before = doc->changeCount();
    ASSERT_EQ(ms.ParseString("<span>a</span>b<% c %>", frag, s.get(), f.get()), S_OK);
    EXPECT_EQ(doc->changeCount(), before); // a fragment is no change of the page
    EXPECT_EQ(frag->childNodes().size(), 3u);
    at->MoveAdjacentToElement(elementById(doc, "p"), ELEM_ADJ_BeforeEnd);
    // One unit around both calls lets a single undo take them back. Copy has to come first, since
    // Move empties the fragment.
    undo.BeginUndoUnit("paste");
    ASSERT_EQ(ms.Copy(s.get(), f.get(), at.get()), S_OK);
    ASSERT_EQ(ms.Move(s.get(), f.get(), at.get()), S_OK);
    undo.EndUndoUnit();
    EXPECT_EQ(doc->body()->innerHTML(), "<P id=p>one<SPAN>a</SPAN>b<% c %><SPAN>a</SPAN>b<% c %></P>");
    EXPECT_TRUE(frag->childNodes().empty());
    ASSERT_EQ(undo.Undo(), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<P id=p>one</P>");
    // The undo also returns the moved nodes to the fragment, though it is no part of the page.
    EXPECT_EQ(frag->childNodes().size(), 3u);
    // Moving into what moves is refused.
    s->MoveToContainer(frag.get(), 0);
    f->MoveToContainer(frag.get(), 3);
    auto in = ms.CreateMarkupPointer();
    // This target lies inside the span, which is itself part of the range from 0 to 3.
    in->MoveToContainer(frag->firstChild(), 0);
    EXPECT_EQ(ms.Move(s.get(), f.get(), in.get()), E_INVALIDARG);
    // Clipboard bytes, UTF-16 with its mark.
    QString html = "<i>u</i>";
    QByteArray bytes("\xFF\xFE", 2);
    // utf16() gives units in the machine's byte order, which matches this mark on a little-endian
    // host. Eight characters make 16 bytes, 18 with the mark.
    bytes.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    ASSERT_EQ(ms.ParseGlobal(bytes, frag, s.get(), f.get()), S_OK);
    EXPECT_EQ(frag->innerHTML(), "<I>u</I>");
    EXPECT_EQ(ms.ParseString("<% open", frag, s.get(), f.get()), E_INVALIDARG);
    // Element creation: comment elements and bad names.
    THTMLElement::Ptr e;
    ASSERT_EQ(ms.CreateElement(TAGID_COMMENT_RAW, "", e), S_OK);
    EXPECT_TRUE(e->isCommentElement());
    EXPECT_EQ(ms.CreateElement(TAGID_NULL, "", e), E_INVALIDARG);
    EXPECT_EQ(ms.CreateElement("a b", "", e), E_INVALIDARG);
    ASSERT_EQ(ms.CreateElement("asp:Button", "runat=server", e), S_OK);
    EXPECT_EQ(e->outerHTML(), "<asp:Button runat=server></asp:Button>");
    EXPECT_EQ(ms.GetTagIDForName("td"), TAGID_TD);
}
