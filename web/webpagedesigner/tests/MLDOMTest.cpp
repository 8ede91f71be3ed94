// The markup document model: nodes, their Structure-view face, and the
// document's appending, attribute, sibling and freeing rules.
#include "webpagedesigner/MLDOM.h"

#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"
#include "rtl/Exceptions.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Get_Caption answers with a status and fills an out parameter, so the status is checked here and
// the callers compare plain text. A bad status is recorded and the test goes on with whatever the
// string then holds.
QString caption(const IPtr<IDOMNode>& N)
{
    QString c;
    EXPECT_EQ(N->Get_Caption(c), S_OK);
    return c;
}

QString hint(const IPtr<IDOMNode>& N)
{
    QString h;
    EXPECT_EQ(N->Get_Hint(h), S_OK);
    return h;
}

TEST(MLDOM, AFreshDocumentIsItsRoot)
{
    TMLDOM dom;
    const IPtr<IDOMNode> root = dom.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("DOCUMENT"));
    // The root sits at level 0, so what is appended to it starts at level 1. A node from
    // NewDOMNode has level -1 and row -1 until it is given others.
    EXPECT_EQ(root->Get_Level(), 0);
    EXPECT_EQ(root->Get_TagType(), ttComment);
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(root->AttributeCount(), 0);
    // Without children the list itself is null, not empty. ChildCount answers 0 all the same, so
    // code that walks Get_Children must test the pointer first.
    EXPECT_FALSE(root->Get_Children());
    // A new node before its reset.
    const IPtr<IDOMNode> fresh = NewDOMNode();
    EXPECT_EQ(fresh->Get_TagType(), ttOpen);
    EXPECT_EQ(fresh->Get_Level(), -1);
    EXPECT_EQ(fresh->Get_Row(), -1);
    EXPECT_EQ(fresh->Get_NodeType(), ntNode);
}

TEST(MLDOM, AppendingSetsLevelsIndexesAndTheParsersPosition)
{
    TMLSymbolManager manager;
    QBuffer b;
    b.setData("<p>\n  <b>");
    b.open(QIODevice::ReadOnly);
    // The parse comes before the first AppendChild because a node takes its row and column from
    // where the parser stands at that moment, not from the offsets passed to AppendChild.
    manager.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, "a.htm")),
                            nullptr);
    TMLDOM dom;
    // The document uses the manager by pointer. The manager is declared first and is therefore
    // destroyed last, which keeps that pointer valid for the document's whole life.
    dom.SetMLSymbolManager(&manager);
    const IPtr<IDOMNode> p = dom.AppendChild(dom.Root(), "p", ttOpen, 0, 3, false);
    // The colon in "asp:Label" is what gives this element a namespace; the text "a:b" below has a
    // colon too and gets none.
    const IPtr<IDOMNode> control = dom.AppendChild(p, "asp:Label", ttSingleLine, 4, 20, true);
    const IPtr<IDOMNode> text = dom.AppendChild(control, "x", ttText, 20, 21, true);
    EXPECT_EQ(p->Get_Level(), 1);
    EXPECT_EQ(control->Get_Level(), 2);
    EXPECT_EQ(p->Get_Row(), manager.Parser()->FLineNumber);
    EXPECT_EQ(p->Get_Col(), manager.Parser()->GetCurrentCol());
    EXPECT_EQ(p->Get_Hash(), Hash(QStringLiteral("p")));
    EXPECT_TRUE(control->Get_HasNameSpace());
    EXPECT_FALSE(p->Get_HasNameSpace());
    EXPECT_FALSE(dom.AppendChild(p, "a:b", ttText, 0, 0, true)->Get_HasNameSpace()) << "elements only";
    // The text counts as an ASP child because its parent is asp:Label; p hangs directly under the
    // root, so it does not.
    EXPECT_TRUE(dom.IsASPChild(text));
    EXPECT_FALSE(dom.IsASPChild(p));
    // Without a parent: into the root's list, level 0, no parent.
    const IPtr<IDOMNode> loose = dom.AppendChild(nullptr, "div", ttOpen, 0, 0, false);
    EXPECT_EQ(loose->Get_Level(), 0);
    EXPECT_FALSE(loose->ParentNode());
    EXPECT_EQ(dom.Root()->Get_Children()->last().get(), loose.get());
    // p already holds index 0 in the root's list, so the loose node gets 1. It is in that list
    // although it reports no parent, so membership in the list and ParentNode must not be taken
    // for the same thing.
    EXPECT_EQ(loose->Get_ChildIndex(), 1);
}

TEST(MLDOM, AttributesAreFoundByNameAtTheirCurrentIndex)
{
    TMLDOM dom;
    const IPtr<IDOMNode> td = dom.AppendChild(dom.Root(), "td", ttOpen, 0, 30, false);
    // An attribute needs an element: a null one raises, whereas AppendChild accepts a null parent
    // and falls back to the root's list.
    EXPECT_THROW(dom.AddAttribute(nullptr, nullptr, "id", "x", 0, 0), Exception);
    const IPtr<IDOMNode> align = dom.AddAttribute(td, nullptr, "align", "left", 4, 14);
    dom.AddAttribute(td, nullptr, "id", "'cell'", 15, 24);
    dom.AddAttribute(td, nullptr, "nowrap", "", 25, 31);
    EXPECT_EQ(align->Get_TagType(), ttAttribute);
    EXPECT_EQ(align->Get_NodeType(), ntAttribute);
    // An attribute lies one level below its element: td is at 1, so align is at 2.
    EXPECT_EQ(align->Get_Level(), 2);
    EXPECT_EQ(align->Get_NodeValue(), QByteArray("left"));
    // Attributes have a list of their own and do not count as children, so td still has none after
    // three AddAttribute calls.
    EXPECT_EQ(td->ChildCount(), 0);
    EXPECT_EQ(td->AttributeCount(), 3);
    IPtr<IDOMNode> found;
    EXPECT_EQ(td->FindAttribute("ID", found), 1);
    EXPECT_EQ(found->Get_ChildIndex(), 1);
    EXPECT_EQ(TMLDOM::FindAttrByName(td, "NoWrap", found), 2);
    EXPECT_EQ(td->FindAttribute("width", found), -1);
    // A failed search also clears the out parameter, which still held nowrap from the search
    // before. Callers cannot keep an earlier hit in the same variable.
    EXPECT_FALSE(found);
    EXPECT_EQ(td->FindAttribute("nowrap"), 2);
    // The entry is taken straight out of the list. The search answers with the position in the
    // list as it now is, so nowrap, found at 2 before, is found at 1 afterwards.
    td->Get_Attributes()->removeAt(0);
    EXPECT_EQ(td->FindAttribute("align"), -1);
    EXPECT_EQ(td->FindAttribute("nowrap"), 1);
    EXPECT_EQ(TMLDOM::FindAttrByName(nullptr, "id", found), -1);
}

// Names compare without case as Qt folds them: ASCII letters only among
// ASCII characters, other letters by their folding.
TEST(MLDOM, AttributeNamesAreFoundWithoutCaseOnlyWhereTheyFold)
{
    // "@" and "`" are 0x20 apart, and so are "[" and "{", just like "A" and "a". Folding by that
    // bit alone would wrongly match these pairs, while "É" and "é" must match though they are not
    // ASCII.
    const struct {
        const char16_t* written;
        const char16_t* asked;
        bool found;
    } cases[] = {
        {u"ID", u"id", true},  {u"data-X_1", u"DATA-x_1", true}, {u"ab", u"abc", false}, {u"a@", u"a`", false},
        {u"a[", u"a{", false}, {u"x-ÉTÉ", u"X-été", true},       {u"Key", u"key", true}, {u"kéy", u"KÉZ", false},
        {u"zé", u"Zè", false},
    };
    for (const auto& c : cases) {
        const QString written = QString::fromUtf16(c.written), asked = QString::fromUtf16(c.asked);
        SCOPED_TRACE((written + u'/' + asked).toStdString());
        TMLDOM dom;
        const IPtr<IDOMNode> p = dom.AppendChild(dom.Root(), "p", ttOpen, 0, 3, false);
        // This attribute takes index 0, so a hit must answer 1: the search has to pass over a name
        // that does not match before it reaches the one asked for.
        dom.AddAttribute(p, nullptr, "lang", "en", 3, 10);
        const IPtr<IDOMNode> a = dom.AddAttribute(p, nullptr, written, "1", 10, 15);
        IPtr<IDOMNode> found;
        EXPECT_EQ(p->FindAttribute(asked, found), c.found ? 1 : -1);
        EXPECT_EQ(found.get(), c.found ? a.get() : nullptr);
        // As Qt compares them.
        EXPECT_EQ(written.compare(asked, Qt::CaseInsensitive) == 0, c.found);
    }
}

// A node's hash is that of the name it was made with, lowered, whenever it
// is first asked for; a new name keeps it, a hash set is kept.
TEST(MLDOM, ANodesHashIsOfTheNameItWasMadeWith)
{
    TMLDOM dom;
    const IPtr<IDOMNode> table = dom.AppendChild(dom.Root(), "TaBle", ttOpen, 0, 7, false);
    // The name was written "TaBle", so the hash can only equal that of "table" if the name is
    // lowered before hashing. The next line shows that Hash gives the same value for text already
    // in lower case.
    EXPECT_EQ(table->Get_Hash(), LowerHash(u"table"));
    EXPECT_EQ(table->Get_Hash(), Hash(u"table"));
    const QString text = QStringLiteral("Über Été");
    const IPtr<IDOMNode> t = dom.AppendChild(table, text, ttText, 7, 20, true);
    // Text nodes follow the same rule, and the capital "Ü" and "É" make sure that the lowering
    // reaches letters outside ASCII.
    EXPECT_EQ(t->Get_Hash(), Hash(text.toLower()));
    const IPtr<IDOMNode> b = dom.AppendChild(table, "B", ttOpen, 20, 23, false);
    b->Set_Name("strong");
    EXPECT_EQ(b->Get_Hash(), LowerHash(u"b")) << "renamed before its hash was asked for";
    EXPECT_EQ(b->Name(), QStringLiteral("strong"));
    // A hash that is set takes the place of the one derived from the name, and the rename to "i"
    // that follows does not disturb it. Whoever renames a node and wants a matching hash must set
    // both.
    b->Set_Hash(LowerHash(u"strong"));
    b->Set_Name("i");
    EXPECT_EQ(b->Get_Hash(), LowerHash(u"strong"));
    const IPtr<IDOMNode> attr = dom.AddAttribute(table, "Border", QByteArray("\"1\""), 1, 9);
    EXPECT_EQ(attr->Get_Hash(), LowerHash(u"border"));
    EXPECT_EQ(attr->Get_NodeValue(), QByteArray("\"1\""));
    EXPECT_EQ(attr->Get_NodeType(), ntAttribute);
    EXPECT_EQ(dom.NewNode("Td", nullptr)->Get_Hash(), LowerHash(u"td"));
    // A reset node has the empty name's hash.
    b->Reset();
    EXPECT_EQ(b->Get_Hash(), 0);
}

TEST(MLDOM, CaptionsAndHints)
{
    TMLDOM dom;
    const IPtr<IDOMNode> td = dom.AppendChild(dom.Root(), "td", ttOpen, 0, 0, false);
    EXPECT_EQ(caption(td), QStringLiteral("<td>"));
    EXPECT_EQ(hint(td), QStringLiteral("<td>"));
    dom.AddAttribute(td, nullptr, "ID", "'cell'", 0, 0);
    dom.AddAttribute(td, nullptr, "class", "", 0, 0);
    // The caption shows the id alone, with its name lowered and its value in double quotes. The
    // hint lists the attributes as they were written: ID='cell' keeps its case and quotes, and the
    // empty class ends in a bare "=".
    EXPECT_EQ(caption(td), QStringLiteral("<td id=\"cell\">"));
    EXPECT_EQ(hint(td), QStringLiteral("<td ID='cell' class=>"));
    const struct {
        TTagType type;
        const char* name;
        const char* caption;
    } cases[] = {
        {ttClose, "td", "</td>"},           {ttComment, " note ", "<!-- note -->"},
        {ttText, "some text", "some text"}, {ttServerScript, " x = 1 ", " x = 1 "},
        {ttSingleLine, "br", "<br>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caption(dom.AppendChild(dom.Root(), c.name, c.type, 0, 0, true)), QString::fromLatin1(c.caption));
    // The host's face answers the same.
    EXPECT_EQ(IPtr<IOTAStructureNode>(td)->GetCaption(), QStringLiteral("<td id=\"cell\">"));
    // The td and the five nodes appended by the loop make six children.
    EXPECT_EQ(IPtr<IOTAStructureNode>(dom.Root())->GetChildCount(), 6);
}

TEST(MLDOM, TheStructureViewFaceNeverRaises)
{
    TMLDOM dom;
    const IPtr<IDOMNode> leaf = dom.AppendChild(dom.Root(), "p", ttOpen, 0, 0, false);
    IPtr<IDOMNode> child;
    // A bad index comes back as E_FAIL, and the message is fetched separately from
    // LastStructureError. Each failure replaces the message: first index 0 on a leaf, then index 5
    // on a root with one child.
    EXPECT_EQ(leaf->Get_Child(0, child), E_FAIL);
    EXPECT_EQ(LastStructureError(), QStringLiteral("Invalid node index: 0"));
    EXPECT_EQ(dom.Root()->Get_Child(5, child), E_FAIL);
    EXPECT_EQ(LastStructureError(), QStringLiteral("Invalid node index: 5"));
    int index = 0;
    EXPECT_EQ(leaf->AddChildNode(NewDOMNode(), 0, index), E_FAIL) << "no children list";
    // Removing a child that does not exist is answered with S_OK and no change, unlike adding to a
    // node without a list.
    EXPECT_EQ(leaf->RemoveChildNode(3), S_OK);
    int v = 0;
    // Any non-zero value is not kept as given: 7 goes in and -1 comes out, the usual "true" of
    // such interfaces, while 0 stays 0.
    EXPECT_EQ(leaf->Set_Expanded(7), S_OK);
    EXPECT_EQ(leaf->Get_Expanded(v), S_OK);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(leaf->Set_Selected(0), S_OK);
    EXPECT_EQ(leaf->Get_Selected(v), S_OK);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(leaf->Get_ImageIndex(v), S_OK);
    EXPECT_EQ(v, -1);
    leaf->Set_Row(4);
    leaf->Set_Col(9);
    // The position comes back as a pointer that the caller only reads; it carries the row set
    // above as Line and the column as Col.
    const TOTAEditPos* at = nullptr;
    EXPECT_EQ(leaf->Get_Data(at), S_OK);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->Col, 9);
    EXPECT_EQ(at->Line, 4);
}

TEST(MLDOM, AddChildNodeRenumbersTheLaterChildren)
{
    TMLDOM dom;
    QList<IPtr<IDOMNode>> kids;
    for (const char* n : {"a", "b", "c", "d"}) kids << dom.AppendChild(dom.Root(), n, ttOpen, 0, 0, false);
    const IPtr<IDOMNode> inserted = NewDOMNode();
    int index = -1;
    // Inserting at 2 moves c from 2 to 3 and d from 3 to 4, while b keeps 1. The root can take the
    // node because the four AppendChild calls have already given it a children list.
    ASSERT_EQ(dom.Root()->AddChildNode(inserted, 2, index), S_OK);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(inserted->Get_ChildIndex(), 2);
    EXPECT_EQ(kids[1]->Get_ChildIndex(), 1);
    EXPECT_EQ(kids[2]->Get_ChildIndex(), 3);
    EXPECT_EQ(kids[3]->Get_ChildIndex(), 4);
    // The ends of the list answer null, and so does a null node, so a loop over siblings can run
    // until the pointer is empty.
    EXPECT_FALSE(TMLDOM::NextSibling(kids[3]));
    EXPECT_FALSE(TMLDOM::PreviousSibling(kids[0]));
    EXPECT_EQ(TMLDOM::NextSibling(kids[0]).get(), kids[1].get());
    EXPECT_EQ(TMLDOM::PreviousSibling(kids[3]).get(), kids[2].get());
    EXPECT_FALSE(TMLDOM::NextSibling(nullptr));
}

TEST(MLDOM, StripQuotesRemovesEachQuoteOnItsOwn)
{
    // Each end is looked at alone, so the quotes need not match: '"' may close what "'" opened,
    // and "x'" loses its only quote. A text that is a single quote stays whole, while two quotes
    // leave an empty text.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"'x\"", "x"}, {"\"x\"", "x"}, {"'", "'"}, {"\"", "\""},
                 {"", ""},      {"x'", "x"},    {"''", ""}, {"ab", "ab"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StripQuotes(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(StripQuotes(QByteArray(c.in)), QByteArray(c.out)) << c.in;
    }
}

// A node's opening node and its lists live side by side: the opening node
// stays whichever comes first, is replaced and cleared, and goes with its
// node (the sanitizer preset's leak check sees every node go).
TEST(MLDOM, TheOpeningNodeStaysBesideChildrenAndAttributes)
{
    // Both orders are run: the opening node set on a node that has no lists yet, and set on one
    // that already has a child and an attribute. Neither may push the other out.
    for (const bool openingFirst : {true, false}) {
        TMLDOM dom;
        const IPtr<IDOMNode> open = dom.AppendChild(dom.Root(), "td", ttOpen, 0, 4, false);
        const IPtr<IDOMNode> other = dom.AppendChild(dom.Root(), "tr", ttOpen, 4, 8, false);
        const IPtr<IDOMNode> close = dom.AppendChild(dom.Root(), "td", ttClose, 8, 13, true);
        if (openingFirst) close->Set_OpeningNode(open);
        EXPECT_EQ(close->Get_OpeningNode().get(), openingFirst ? open.get() : nullptr) << openingFirst;
        dom.AppendChild(close, "b", ttOpen, 13, 16, false);
        dom.AddAttribute(close, nullptr, "kest_wsp", ".", -1, -1);
        if (!openingFirst) close->Set_OpeningNode(open);
        EXPECT_EQ(close->Get_OpeningNode().get(), open.get()) << openingFirst;
        EXPECT_EQ(close->ChildCount(), 1);
        EXPECT_EQ(close->AttributeCount(), 1);
        close->Set_OpeningNode(other);
        EXPECT_EQ(close->Get_OpeningNode().get(), other.get());
        close->Set_OpeningNode(nullptr);
        EXPECT_FALSE(close->Get_OpeningNode());
        // The link runs one way: setting it on the close tag never gives the opening node one of
        // its own.
        EXPECT_FALSE(open->Get_OpeningNode());
        // The link is set again at the end so that the document is destroyed with it in place.
        close->Set_OpeningNode(open);
    }
}

// Names and values met again share one text; each node still changes its
// own.
TEST(MLDOM, RepeatedNamesAndValuesShareTheirTextAndStayTheNodesOwn)
{
    TMLDOM dom;
    const IPtr<IDOMNode> a = dom.AppendChild(dom.Root(), QString::fromLatin1("span"), ttOpen, 0, 6, false);
    const IPtr<IDOMNode> b = dom.AppendChild(dom.Root(), QString::fromLatin1("span"), ttOpen, 6, 12, false);
    // Equal constData addresses mean one shared buffer, not just equal text. Each fromLatin1 call
    // makes a string of its own, so the sharing must come from the document.
    EXPECT_EQ(a->NameRef().constData(), b->NameRef().constData());
    const IPtr<IDOMNode> x = dom.AddAttribute(a, QStringLiteral("class"), QByteArray("\"note\""), 0, 0);
    const IPtr<IDOMNode> y = dom.AddAttribute(b, QStringLiteral("class"), QByteArray("\"note\""), 0, 0);
    EXPECT_EQ(x->Get_NodeValue().constData(), y->Get_NodeValue().constData());
    // Writing to one holder of a shared text must detach it first; otherwise a would turn into
    // "div" and x into "tip" along with their twins.
    b->Set_Name(QStringLiteral("div"));
    y->Set_NodeValue("\"tip\"");
    EXPECT_EQ(a->Name(), QStringLiteral("span"));
    EXPECT_EQ(x->Get_NodeValue(), QByteArray("\"note\""));
    EXPECT_EQ(b->Name(), QStringLiteral("div"));
    EXPECT_EQ(y->Get_NodeValue(), QByteArray("\"tip\""));
    // A long text is its own.
    const QString longName(100, QLatin1Char('x'));
    const IPtr<IDOMNode> t = dom.AppendChild(dom.Root(), longName, ttText, 12, 112, true);
    EXPECT_EQ(t->Name(), longName);
}

// A deep tree is freed without recursion, and Reset leaves a fresh root;
// the sanitizer preset's leak check sees every node go.
TEST(MLDOM, DeepTreesAreFreedAndResetStartsAgain)
{
    TMLDOM dom;
    IPtr<IDOMNode> parent = dom.Root();
    // With 100000 nested elements, a free that called itself for each level would need as many
    // stack frames and could run out of stack.
    for (int i = 0; i < 100000; ++i) {
        parent = dom.AppendChild(parent, "div", ttOpen, 0, 0, false);
        dom.AddAttribute(parent, nullptr, "id", QString::number(i), 0, 0);
    }
    EXPECT_EQ(parent->Get_Level(), 100000);
    IPtr<IDOMNode> close = dom.AppendChild(dom.Root(), "div", ttClose, 0, 0, true);
    // This adds a reference from the top of the tree to its deepest node, so the freeing also
    // meets a link that does not follow the parent and child lists.
    close->Set_OpeningNode(parent);
    // The local references are dropped before Reset, which leaves the deep nodes to the document
    // alone.
    parent = nullptr;
    close = nullptr;
    // Holding the old root keeps its address in use, so the new root cannot be given the same one
    // and the comparison below means something. The old root loses its children even though it is
    // still held.
    const IPtr<IDOMNode> oldRoot = dom.Root();
    dom.Reset();
    EXPECT_NE(dom.Root().get(), oldRoot.get());
    EXPECT_EQ(dom.Root()->ChildCount(), 0);
    EXPECT_EQ(oldRoot->ChildCount(), 0);
    IPtr<IDOMNode> lone = dom.AppendChild(dom.Root(), "p", ttOpen, 0, 0, false);
    // FreeNode takes the caller's pointer by reference and empties it.
    TMLDOM::FreeNode(lone);
    EXPECT_FALSE(lone);
}

} // namespace
