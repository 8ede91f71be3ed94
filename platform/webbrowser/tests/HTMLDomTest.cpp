// The element facets: attributes and their flags, style and runtime style,
// tree operations, tables and inputs.
#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/HTMLTags.h"

#include <climits>

#include "WebBrowserTestSupport.h"

#include <gtest/gtest.h>

using namespace kx::web;

// Checks what elements of a parsed page answer and how changes made through them show up again. A
// test loads a small page, finds its elements by id or tag name, calls their methods and compares
// the return values, often also the markup the page writes back, so parser and writer take part in
// the result. The element pointers are plain ones into a tree that the local document keeps alive.
// Steps within a test build on the state left by earlier ones, so moving or removing a step
// changes what the later expectations must say.
TEST(HTMLDom, AttributesAndFlags)
{
    auto doc = loadDocument("<body><input id=i type=CHECKBOX checked maxlength=' 12' data-x=\"a&amp;b\" Size=3>"
                            "<input id=j><p id=p class=c1>x</p></body>");
    THTMLElement* i = elementById(doc, "i");
    // 0: interpreted, 2: as written.
    EXPECT_EQ(i->getAttribute("checked", 0), QVariant(true));
    // A bare attribute read as written gives a valid variant holding an empty string, which
    // differs from the invalid variant of a missing attribute below.
    EXPECT_EQ(i->getAttribute("checked", 2), QVariant(QString()));
    // Names match in any case, and interpretation turns the text " 12", leading blank included,
    // into the integer 12.
    EXPECT_EQ(i->getAttribute("MAXLENGTH", 0), QVariant(12));
    EXPECT_EQ(i->getAttribute("maxlength", 2), QVariant(QString(" 12")));
    EXPECT_EQ(i->getAttribute("data-x"), QVariant(QString("a&b")));
    EXPECT_FALSE(i->getAttribute("nonesuch").isValid());
    // 1: expandos of the runtime style, which never reach the markup.
    i->setAttribute("DropContainerOwner", QString("body"), 1);
    EXPECT_EQ(i->getAttribute("DropContainerOwner", 1), QVariant(QString("body")));
    EXPECT_FALSE(i->getAttribute("DropContainerOwner", 0).isValid());
    EXPECT_FALSE(i->outerHTML().contains("DropContainer"));
    EXPECT_TRUE(i->removeAttribute("DropContainerOwner", 1));
    // Order kept on set; remove reports whether anything went.
    i->setAttribute("size", QString("4"));
    i->setAttribute("alt", QString("new"));
    // Size=3 was parsed under the name size, so setting it replaces the value in its old place,
    // while alt is new and goes last. The maxlength value is quoted for its blank, and the
    // ampersand is escaped again.
    EXPECT_EQ(i->outerHTML(), "<INPUT id=i type=CHECKBOX checked maxlength=\" 12\" data-x=\"a&amp;b\" size=4 alt=new>");
    EXPECT_TRUE(i->removeAttribute("ALT"));
    // The call above already took the attribute, under its name in capitals, so nothing is left to
    // remove.
    EXPECT_FALSE(i->removeAttribute("alt"));
    // Input facets.
    EXPECT_EQ(i->type(), "checkbox");
    EXPECT_TRUE(i->checked());
    i->setChecked(false);
    EXPECT_FALSE(i->hasAttribute("checked"));
    EXPECT_EQ(i->maxLength(), 12);
    THTMLElement* j = elementById(doc, "j");
    EXPECT_EQ(j->type(), "text");
    // With no maxlength attribute the limit reads as the largest int, not as 0 or -1.
    EXPECT_EQ(j->maxLength(), INT_MAX);
    EXPECT_EQ(j->maxLength(), 2147483647);
    j->setReadOnly(true);
    EXPECT_TRUE(j->readOnly());
    j->setMaxLength(5);
    // A true Boolean attribute is written bare, and the two attributes follow in the order they
    // were set.
    EXPECT_EQ(j->outerHTML(), "<INPUT id=j readonly maxlength=5>");
    // className.
    THTMLElement* p = elementById(doc, "p");
    EXPECT_EQ(p->className(), "c1");
    // The script name className reaches the class attribute here, as the className() accessor
    // does.
    EXPECT_EQ(p->getAttribute("className"), QVariant(QString("c1")));
    p->setClassName("c2 c3");
    EXPECT_EQ(p->outerHTML(), "<P id=p class=\"c2 c3\">x</P>");
    EXPECT_TRUE(i->isInput());
    EXPECT_FALSE(p->isInput());
}

// The direction takes ltr, rtl or nothing and refuses the rest; a Boolean
// attribute set to an empty string is false, as the control converts it.
TEST(HTMLDom, DirectionAndBooleanAttributesSetFromText)
{
    auto doc = loadDocument("<body><p id=p dir=ltr>x</p><input id=i type=checkbox checked disabled></body>");
    THTMLElement* p = elementById(doc, "p");
    struct Case {
        const char* value;
        HRESULT result;
        const char* after; // null: no attribute
    };
    // The cases share one element and run in order: "sideways" is refused and leaves the rtl of
    // the case before it, and "auto-ish" is refused after the empty value has removed the
    // attribute, so there is still none.
    for (const Case& c : {Case{"RTL", S_OK, "rtl"}, Case{"sideways", E_INVALIDARG, "rtl"}, Case{"ltr", S_OK, "ltr"},
                          Case{"", S_OK, nullptr}, Case{"auto-ish", E_INVALIDARG, nullptr}}) {
        EXPECT_EQ(p->setDir(c.value), c.result) << c.value;
        EXPECT_EQ(p->hasAttribute("dir"), c.after != nullptr) << c.value;
        if (c.after) {
            EXPECT_EQ(p->dir(), c.after) << c.value;
        }
    }
    THTMLElement* i = elementById(doc, "i");
    // A null QString counts as empty just as QString("") does below; either one takes the Boolean
    // attribute out of the markup.
    i->setAttribute("checked", QString());
    EXPECT_FALSE(i->hasAttribute("checked"));
    i->setAttribute("DISABLED", QString(""));
    EXPECT_FALSE(i->hasAttribute("disabled"));
    // Other attributes keep an empty value.
    i->setAttribute("alt", QString());
    EXPECT_TRUE(i->hasAttribute("alt"));
    EXPECT_EQ(i->outerHTML(), "<INPUT id=i type=checkbox alt>");
}

TEST(HTMLDom, StyleAndRuntimeStyle)
{
    // The semicolon inside the quoted url must not end the declaration, and the blanks and the
    // capitals of LEFT must not hinder the lookup by property.
    auto doc = loadDocument("<body><div id=d style='position:absolute; top: 10px;LEFT:20.5px; width:50%; "
                            "background:url(\"a;b\"); z-index: 7'></div></body>");
    THTMLElement* d = elementById(doc, "d");
    // The style object is a local value, yet it writes through to the element: the setters called
    // on it below change the style attribute of d.
    THTMLStyle s = d->style();
    EXPECT_EQ(s.position(), "absolute");
    EXPECT_EQ(s.pixelTop(), 10);
    // The pixel form drops the fraction of 20.5px, which the pos form keeps.
    EXPECT_EQ(s.pixelLeft(), 20);
    EXPECT_DOUBLE_EQ(s.posLeft(), 20.5);
    EXPECT_EQ(s.pixelWidth(), 0); // not in pixels
    // The pos form gives the number whatever its unit, so 50% reads as 50 where the pixel form
    // gives 0.
    EXPECT_DOUBLE_EQ(s.posWidth(), 50);
    EXPECT_EQ(s.zIndex(), 7);
    EXPECT_EQ(s.getPropertyValue("background"), "url(\"a;b\")");
    EXPECT_EQ(s.cssText(), "POSITION: absolute; TOP: 10px; LEFT: 20.5px; WIDTH: 50%; BACKGROUND: url(\"a;b\"); "
                           "Z-INDEX: 7");
    s.setPixelTop(30);
    s.setHeight("2em");
    // Setting an empty value removes the declaration, so WIDTH is missing from the text below.
    s.setWidth("");
    s.setZIndex(-1);
    // Changed properties keep their place, as TOP and Z-INDEX do, and a new one such as HEIGHT
    // goes to the end.
    EXPECT_EQ(d->attributeText("style"), "POSITION: absolute; TOP: 30px; LEFT: 20.5px; BACKGROUND: url(\"a;b\"); "
                                         "Z-INDEX: -1; HEIGHT: 2em");
    s.setCssText("  ;;color : red ; ");
    EXPECT_EQ(s.cssText(), "COLOR: red");
    s.setCssText("");
    // Clearing the text removes the style attribute itself instead of leaving an empty one.
    EXPECT_FALSE(d->hasAttribute("style"));
    doc->setDialect(hdHTML5);
    s.setCssText("Top:1px");
    // Property names follow the dialect of the document: capitals in the legacy form, small
    // letters in the HTML5 form.
    EXPECT_EQ(s.cssText(), "top: 1px");
    d->runtimeStyle().insert("DropContainerParent", QVariant::fromValue<void*>(nullptr));
    EXPECT_FALSE(d->outerHTML().contains("DropContainer"));
    // The digits exceed the range of a 32-bit int, so the result stops at 1,000,000,000 instead of
    // wrapping.
    EXPECT_EQ(THTMLStyle::pixels("123456789012px"), 1000000000);
    // Exponents are not understood: the result is 0, neither 1 nor 1000.
    EXPECT_EQ(THTMLStyle::pixels("1e3px"), 0);
    EXPECT_EQ(THTMLStyle::pixels("abc"), 0);
}

TEST(HTMLDom, TreeOperations)
{
    auto doc = loadDocument("<body><div id=a><p id=b>x<b id=c>y</b></p></div><span id=e></span><br id=br></body>");
    THTMLElement *a = elementById(doc, "a"), *b = elementById(doc, "b"), *c = elementById(doc, "c"),
                 *e = elementById(doc, "e");
    EXPECT_EQ(c->parentElement(), b);
    EXPECT_TRUE(a->contains(c));
    EXPECT_FALSE(c->contains(a));
    // Direct child elements count here, which is b alone; all() also takes in c below it. Neither
    // counts a itself or the text nodes.
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_EQ(a->all().size(), 2u);
    EXPECT_EQ(doc->getElementsByTagName("B").size(), 1u);
    EXPECT_EQ(a->sourceIndex(), 3); // html, head, body, a
    EXPECT_EQ(c->sourceIndex(), 5);
    EXPECT_FALSE(elementById(doc, "br")->canHaveChildren());
    EXPECT_TRUE(a->canHaveChildren());
    // A node cannot go into itself or below itself, nor into a void element.
    EXPECT_EQ(c->appendChild(a->self()), E_INVALIDARG);
    EXPECT_EQ(a->appendChild(a->self()), E_INVALIDARG);
    EXPECT_EQ(elementById(doc, "br")->appendChild(doc->createTextNode("t")), E_INVALIDARG);
    EXPECT_EQ(a->appendChild(nullptr), E_POINTER);
    // A node of another document is refused.
    auto other = loadDocument("<p>o</p>");
    EXPECT_EQ(a->appendChild(other->getElementsByTagName("p").front()->self()), E_INVALIDARG);
    // appendChild moves; removeNode shallow keeps the children in place.
    EXPECT_EQ(e->appendChild(c->self()), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<DIV id=a><P id=b>x</P></DIV><SPAN id=e><B id=c>y</B></SPAN><BR id=br>");
    // The shallow removal takes e out and puts its child c where e stood, between a and the br.
    EXPECT_EQ(e->removeNode(false), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<DIV id=a><P id=b>x</P></DIV><B id=c>y</B><BR id=br>");
    // This reference keeps a alive once the tree has let go of it, since a is still used after its
    // removal.
    THTMLNode::Ptr held = a->self();
    EXPECT_EQ(a->removeNode(true), S_OK);
    EXPECT_EQ(held->parentNode(), nullptr);
    // An element outside the document tree has no position, which reads as -1.
    EXPECT_EQ(a->sourceIndex(), -1);
    // b went away with its parent a, while c stays because it had been moved out before.
    EXPECT_EQ(doc->body()->innerHTML(), "<B id=c>y</B><BR id=br>");
    // Comment elements (tag id 25) are written as comments.
    auto comment = doc->createElement("!");
    comment->setNodeValue(" note ");
    EXPECT_EQ(THTMLTags::tagIdOf(comment.get()), TAGID_COMMENT_RAW);
    EXPECT_EQ(doc->body()->appendChild(comment), S_OK);
    EXPECT_TRUE(doc->body()->innerHTML().endsWith("<!-- note -->"));
    EXPECT_FALSE(comment->canHaveChildren());
    // Edit mode: body content is editable, contentEditable=false wins.
    doc->setDesignMode(true);
    EXPECT_TRUE(c->isContentEditable());
    c->setAttribute("contenteditable", QString("false"));
    EXPECT_FALSE(c->isContentEditable());
    // The root element lies outside the body, so design mode does not make it editable.
    EXPECT_FALSE(doc->documentElement()->isContentEditable());
    // Design mode goes off first, so that the attribute on the body alone accounts for the next
    // answer, which the br inherits.
    doc->setDesignMode(false);
    doc->body()->setAttribute("contentEditable", QString("true"));
    EXPECT_TRUE(elementById(doc, "br")->isContentEditable());
}

TEST(HTMLDom, FirstElementByTagNameAndAWalkThatStops)
{
    auto doc = loadDocument("<head><title id=t1>a</title></head><body><p id=p1><TITLE id=t2>b</TITLE></p>"
                            "<iframe id=f1></iframe><p id=p2><frame id=f2></p></body>");
    // The first in document order, without case, as getElementsByTagName
    // answers it.
    ASSERT_NE(doc->firstElementByTagName("Title"), nullptr);
    // Both lookups must give the same element, not merely one of the same name: the page has a
    // second title inside p1.
    EXPECT_EQ(doc->firstElementByTagName("Title"), doc->getElementsByTagName("TITLE").front());
    EXPECT_EQ(doc->firstElementByTagName("title")->id(), "t1");
    EXPECT_EQ(doc->firstElementByTagName("nonesuch"), nullptr);
    // Every element in order; an answer of false ends the walk there.
    QStringList seen;
    doc->forEachElement([&](THTMLElement* e) {
        if (!e->id().isEmpty()) seen << e->id();
        return true;
    });
    // f2 is missing because the parser ignores a frame tag outside a frameset. Elements without an
    // id, such as html and body, are visited but not recorded.
    EXPECT_EQ(seen, QStringList({"t1", "p1", "t2", "f1", "p2"}));
    seen.clear();
    doc->forEachElement([&](THTMLElement* e) {
        if (!e->id().isEmpty()) seen << e->id();
        // The id is recorded before the answer is given, so p1 is still in the list, but its child
        // t2 is not reached.
        return e->id() != "p1";
    });
    EXPECT_EQ(seen, QStringList({"t1", "p1"}));
}

TEST(HTMLDom, Tables)
{
    auto doc = loadDocument("<body><table id=t><tr><td>a<td>b</tr></table></body>");
    THTMLElement* t = elementById(doc, "t");
    EXPECT_TRUE(t->isTable());
    ASSERT_EQ(t->rows().size(), 1u);
    THTMLElement* r0 = t->rows()[0];
    EXPECT_TRUE(r0->isTableRow());
    // The page has no tbody tag; the parser puts the section between table and row.
    EXPECT_TRUE(r0->parentElement()->isTableSection());
    HRESULT hr = S_OK;
    // An index of -1 appends, and the second argument receives the result code; the calls further
    // down that leave it out show it is optional.
    THTMLElement* r1 = t->insertRow(-1, &hr);
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->rowIndex(), 1);
    THTMLElement* c0 = r1->insertCell(0);
    THTMLElement* c1 = r1->insertCell(-1);
    // Inserting at 1 puts this cell between the other two, so c1 moves from index 1 to 2.
    THTMLElement* cmid = r1->insertCell(1);
    EXPECT_EQ(c0->cellIndex(), 0);
    EXPECT_EQ(cmid->cellIndex(), 1);
    EXPECT_EQ(c1->cellIndex(), 2);
    // The row has three cells, so 9 is out of range: the answer is null and the reason comes
    // through hr.
    EXPECT_EQ(r1->insertCell(9, &hr), nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(t->insertRow(5, &hr), nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
    THTMLElement* cap = t->createCaption();
    // A second call returns the existing caption instead of adding another.
    EXPECT_EQ(t->createCaption(), cap);
    THTMLElement* head = t->createTHead();
    THTMLElement* foot = t->createTFoot();
    EXPECT_TRUE(cap->isTableCaption());
    head->insertRow(0);
    foot->insertRow(-1);
    EXPECT_EQ(t->rows().size(), 4u);
    // Row indexes count through the whole table, so the new header row pushes r0 from 0 to 1.
    EXPECT_EQ(r0->rowIndex(), 1);
    // The head goes in front of the body though it was created later. The legacy form leaves out
    // the end tags of sections, rows and cells but keeps that of the caption.
    EXPECT_EQ(t->outerHTML(), "<TABLE id=t><CAPTION></CAPTION><THEAD><TR><TBODY><TR><TD>a<TD>b<TR><TD><TD><TD>"
                              "<TFOOT><TR></TABLE>");
    EXPECT_EQ(r1->deleteCell(1), S_OK);
    EXPECT_EQ(r1->deleteCell(7), E_INVALIDARG);
    // Of the four rows, -1 deletes the last, in the foot, and 0 then the first, in the head, which
    // leaves the two body rows.
    EXPECT_EQ(t->deleteRow(-1), S_OK);
    EXPECT_EQ(t->deleteRow(0), S_OK);
    EXPECT_EQ(t->deleteRow(9), E_INVALIDARG);
    EXPECT_EQ(t->rows().size(), 2u);
    // An element that is no cell answers -1.
    EXPECT_EQ(elementById(doc, "t")->cellIndex(), -1);
    // A table with no rows gets a body for its first row.
    auto empty = loadDocument("<table id=e></table>");
    THTMLElement* e = elementById(empty, "e");
    ASSERT_TRUE(e->insertRow(0));
    EXPECT_EQ(e->outerHTML(), "<TABLE id=e><TBODY><TR></TABLE>");
    // Type queries of the other kinds.
    auto kinds = loadDocument("<frameset><frame></frameset>");
    // In a frameset page, body() answers the frameset element.
    EXPECT_TRUE(kinds->body()->isFrameSet());
    EXPECT_TRUE(kinds->documentElement()->isHtml());
    auto misc = loadDocument("<img id=i><textarea id=x></textarea><button id=b></button><table><col id=c></table>");
    EXPECT_TRUE(elementById(misc, "i")->isImg());
    EXPECT_TRUE(elementById(misc, "x")->isTextArea());
    EXPECT_TRUE(elementById(misc, "b")->isButton());
    // A button without a type attribute reads as submit, where an input without one reads as text.
    EXPECT_EQ(elementById(misc, "b")->type(), "submit");
    EXPECT_TRUE(elementById(misc, "c")->isTableCol());
    EXPECT_TRUE(misc->body()->isBody());
}
