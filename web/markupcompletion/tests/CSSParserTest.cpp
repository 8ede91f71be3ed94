// The style-sheet parser: the tree of each rule, the completion context at
// the caret, error recovery and the node chain.
#include "CSSFixture.h"

#include <climits>

namespace {
// Checks the style-sheet parser by parsing short marked texts and reading back the tree, the
// context at the caret and the error messages. CSSParse feeds a text to a parser and keeps its
// producer alive; the tests then either go down from the sheet through its lists or walk the chain
// of all nodes from KibitzNode(). Nodes are handles into the parser's store, so they may be read
// only until that parser's next parse. The later tests turn to the store itself, to very large or
// malformed input, and to handles that are null or of the wrong kind.
template <class T>
QList<T> nodesOf(const TStyleSheetParser& P, TNodeKind Kind)
{
    QList<T> out;
    // The chain runs from the newest node to the oldest, and prepending turns it round, so the
    // result is in order of creation: for "h1 {} h2 {}" the rule set of h1 comes first.
    for (TCSSNode n = P.KibitzNode(); n; n = n.Next())
        if (n.Kind() == Kind) out.prepend(T(n));
    return out;
}

// Rule sets inside @media are found as well, since the chain links nodes at every depth and not
// just the sheet's own list.
QList<TRuleSet> ruleSets(const CSSParse& P) { return nodesOf<TRuleSet>(*P.parser, nkRuleSet); }
} // namespace

TEST(CSSParserTest, CaretContexts)
{
    const struct {
        const char* text;
        TKibitzPos pos;
    } cases[] = {
        {"|h1 {}", kpExpr},
        {"@charset |", kpExpr},
        {"@charset \"utf-8\"|", kpExpr},
        {"h1 { color: red }\n|", kpComment},
        {"<!-- h1 { | } -->", kpComment},
        {"@import |", kpRule},
        {"@page |", kpRule},
        {"@page :|", kpRule},
        {"@font-face |", kpRule},
        {"@import 'a.css' |", kpExpr},
        {"@import 'a.css' screen, |", kpExpr},
        {"@media |", kpExpr},
        {"@media screen, print |", kpExpr},
        {"@media screen { |", kpExpr},
        {"h1, h2 .ti|", kpRule},
        {"h1 |", kpRule},
        {"a:hov|", kpRule},
        {"h1 { |", kpProperty},
        {"h1 { col|", kpProperty},
        {"h1 { color: red; |", kpProperty},
        {"h1 { color|: red }", kpProperty},
        {"@page { |", kpProperty},
        {"@font-face { font-family: x; |", kpProperty},
        {"h1 { color: |", kpExpr},
        {"h1 { color: re|", kpExpr},
        {"h1 { color: red !|", kpExpr},
        {"h1 { margin: 1px 2px|", kpExpr},
        {"h1 { color: /* a comment */ |", kpExpr},
        {"h1 { /* col|or */ }", kpProperty},
    };
    for (const auto& c : cases) {
        CSSParse p(c.text);
        EXPECT_EQ(p.parser->KibitzPos(), c.pos) << c.text;
    }
}

TEST(CSSParserTest, EmptyTextAndNoBufferGiveNoContext)
{
    CSSParse empty("");
    EXPECT_EQ(empty.parser->KibitzPos(), kpExpr) << "the caret before the first token";
    TStyleSheetParser parser;
    // Without a buffer Parse() still returns a real sheet, only an empty one, so callers can read
    // its list without a null check. The context is then kpNone, unlike the kpExpr of an empty
    // text.
    parser.SetBufferAndPoint(nullptr, 0);
    TStyleSheet sheet = parser.Parse();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(parser.KibitzPos(), kpNone);
    EXPECT_EQ(sheet.NodeList().Count(), 0);
}

TEST(CSSParserTest, RuleSetsSelectorsAndDeclarations)
{
    CSSParse p("h1 > a.x:hover[href~=\"en\"], *#main + p:lang(fr) { color: red; margin: 0 auto !important }");
    ASSERT_EQ(p.sheet.NodeList().Count(), 1);
    TRuleSet rs(p.sheet.NodeList()[0]);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs.Selectors().Count(), 2);
    ASSERT_EQ(rs.Declarations().Count(), 2);
    // A selector is a chain of operators leaning to the right: Left holds a simple selector, Op
    // the combinator that follows it, and Right the rest. "h1 > a..." thus gives h1 on the left of
    // '>' and, on the right, another operator whose Left is a. The last simple selector has an
    // operator too, with a null Right.
    TSelector first = rs.Selectors()[0];
    EXPECT_EQ(first.Op(), OpGreaterThan);
    TSimpleSelector h1(first.Left());
    EXPECT_EQ(h1.Name(), "h1");
    TNodeOp right(first.Right());
    ASSERT_EQ(right.Kind(), nkOp);
    TSimpleSelector a(right.Left());
    EXPECT_EQ(a.Name(), "a");
    // The element name is kept apart from the parts that follow it, so a.x:hover[href~="en"] has
    // the name "a" and three values, in source order.
    ASSERT_EQ(a.Values().size(), 3u);
    EXPECT_EQ(a.Values()[0].SelectorType, stClass);
    EXPECT_EQ(a.Values()[0].Class_(), "x");
    EXPECT_EQ(a.Values()[1].SelectorType, stPseudo);
    EXPECT_EQ(a.Values()[1].Pseudo(), "hover");
    ASSERT_EQ(a.Values()[2].SelectorType, stAttribute);
    TNodeOp attr = a.Values()[2].Attrib();
    EXPECT_EQ(attr.Op(), OpIncludes);
    EXPECT_EQ(TCSSValueNode(attr.Left()).Value(), "href");
    EXPECT_EQ(TCSSValueNode(attr.Right()).ValueKind(), vkString);
    // String values keep their quotes, here and in CharSet() below.
    EXPECT_EQ(TCSSValueNode(attr.Right()).Value(), "\"en\"");
    TSelector second = rs.Selectors()[1];
    EXPECT_EQ(second.Op(), OpPlus);
    TSimpleSelector star(second.Left());
    EXPECT_EQ(star.Name(), "*");
    EXPECT_EQ(star.Values()[0].Hash(), "main");
    TSimpleSelector p2(TNodeOp(second.Right()).Left());
    EXPECT_EQ(p2.Values()[0].Pseudo(), "lang");
    EXPECT_FALSE(TNodeOp(second.Right()).Right()) << "the last simple selector";
    EXPECT_EQ(rs.Declarations()[0].Property_(), "color");
    EXPECT_EQ(rs.Declarations()[0].Priority(), cpNone);
    EXPECT_EQ(rs.Declarations()[1].Priority(), cpImportant);
    // In "0 auto" each side of the expression's operator is a term, itself an operator with the
    // value on its Left; that is why two steps lead to each value.
    TNodeOp expr = rs.Declarations()[1].Expr();
    EXPECT_EQ(TCSSValueNode(TNodeOp(expr.Left()).Left()).ValueKind(), vkNumber);
    EXPECT_EQ(TCSSValueNode(TNodeOp(expr.Right()).Left()).Value(), "auto");
}

TEST(CSSParserTest, MediaImportPageFontFaceAndCharset)
{
    CSSParse p("@charset \"utf-8\";\n@import url(a.css) screen, print;\n@media screen, print { h1 { x: 1 } }\n"
               "@page :first { margin: 1in }\n@font-face { font-family: f; src: url(f.ttf) }\n");
    EXPECT_EQ(p.sheet.CharSet(), "\"utf-8\"");
    // Five statements give four nodes, because @charset is stored in the sheet's CharSet() and not
    // in its list.
    ASSERT_EQ(p.sheet.NodeList().Count(), 4);
    TImport imp(p.sheet.NodeList()[0]);
    ASSERT_TRUE(imp);
    EXPECT_EQ(imp.MediumList().Count(), 2);
    TMedia media(p.sheet.NodeList()[1]);
    ASSERT_TRUE(media);
    EXPECT_EQ(media.MediumList().GetItem(0), "screen");
    EXPECT_EQ(media.MediumList().GetItem(1), "print");
    EXPECT_EQ(media.RuleList().Count(), 1);
    TPage page(p.sheet.NodeList()[2]);
    EXPECT_EQ(page.PseudoPage(), "first");
    EXPECT_EQ(page.Declarations().Count(), 1);
    TFontFace ff(p.sheet.NodeList()[3]);
    EXPECT_EQ(ff.Declarations().Count(), 2);
    EXPECT_EQ(p.parser->KibitzPos(), kpComment) << "the caret at the end, where a statement may begin";
}

TEST(CSSParserTest, FunctionTermHoldsItsArguments)
{
    CSSParse p("h1 { color: rgb(1, 2, 3); background: red }");
    const auto rs = ruleSets(p);
    ASSERT_EQ(rs.size(), 1);
    ASSERT_EQ(rs[0].Declarations().Count(), 2);
    TNodeOp term(rs[0].Declarations()[0].Expr().Left());
    // For a function, the term's Left is an operator over the arguments and not a value node,
    // which the kind check makes sure of before the walk.
    TNodeOp args(term.Left());
    ASSERT_EQ(args.Kind(), nkOp);
    int numbers = 0;
    // The walk follows Right until it is null and expects a comma wherever another argument
    // follows; 1, 2 and 3 make the count 3.
    for (TNodeOp op = args; op; op = TNodeOp(op.Right())) {
        numbers += TCSSValueNode(TNodeOp(op.Left()).Left()).ValueKind() == vkNumber;
        if (op.Right()) {
            EXPECT_EQ(op.Op(), OpComma);
        }
    }
    EXPECT_EQ(numbers, 3);
}

TEST(CSSParserTest, RecoveryEndsAtTheBlockAndTheNextRuleSetIsParsed)
{
    const char* texts[] = {
        "h1 { color: red } h2 { color: blue }",     // no ";" before "}"
        "h1 { color: red ) ; } h2 { color: blue }", // a stray token in a block
        "h1 { color: red; } h2 { color: blue }",
        "h1 { color: ; } h2 { color: blue }",        // an empty value keeps its ";"
        "h1 { margin: 0 -1px; } h2 { color: blue }", // a signed term inside the value
    };
    for (const char* t : texts) {
        CSSParse p(t);
        // Only the second rule set is checked in detail: whatever went wrong in the first block
        // must end at its '}', leaving h2 with exactly its one declaration.
        const auto rs = ruleSets(p);
        ASSERT_EQ(rs.size(), 2) << t;
        ASSERT_EQ(rs[1].Declarations().Count(), 1) << t;
        EXPECT_EQ(rs[1].Declarations()[0].Property_(), "color") << t;
    }
}

TEST(CSSParserTest, ErrorsGoToTheHandler)
{
    TStyleSheetParser parser;
    QStringList messages;
    parser.OnParseError = [&](void* Sender, const QString& Msg) {
        EXPECT_EQ(Sender, &parser);
        messages << Msg;
    };
    // CSSParse parses in its constructor, so the handler has to be set on a parser made beforehand
    // and passed in.
    CSSParse p("h1 { color red }", &parser);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Expected ':' but found 'red'")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].startsWith("Error")) << messages[0].toStdString();
}

TEST(CSSParserTest, SgmlCommentHoldsTheRuleSetUnparsed)
{
    CSSParse p("<!-- h1 { color: red } -->");
    ASSERT_EQ(p.sheet.NodeList().Count(), 1);
    TSGMLComment c(p.sheet.NodeList()[0]);
    ASSERT_TRUE(c);
    // The text is put together from the tokens without the blanks between them, so it is not the
    // source text as written.
    EXPECT_EQ(c.Text(), "h1{color:red}");
    EXPECT_TRUE(ruleSets(p).isEmpty());
}

// A node's lists are written once its items are known, while the lists of
// its items are written first: lists nested in lists, and lists cut short
// at the caret, hold their own items.
TEST(CSSParserTest, NestedListsHoldTheirOwnItems)
{
    // Selector lists, declaration lists and the media rule list are all open at some point here;
    // an item landing in the wrong one would change a count below.
    CSSParse p("@media print { a.x, b#y:hover { c: d; e: f } g { h: i } } j, k { l: m }");
    ASSERT_EQ(p.sheet.NodeList().Count(), 2);
    ASSERT_EQ(p.sheet.NodeList()[0].Kind(), nkMedia);
    TMedia media(p.sheet.NodeList()[0]);
    ASSERT_EQ(media.RuleList().Count(), 2);
    TRuleSet first(media.RuleList()[0]);
    ASSERT_EQ(first.Selectors().Count(), 2);
    ASSERT_EQ(first.Declarations().Count(), 2);
    EXPECT_EQ(first.Declarations()[1].Property_(), "e");
    TSimpleSelector b(first.Selectors()[1].Left());
    EXPECT_EQ(b.Name(), "b");
    ASSERT_EQ(b.Values().size(), 2u);
    EXPECT_EQ(b.Values()[0].Hash(), "y");
    EXPECT_EQ(b.Values()[1].Pseudo(), "hover");
    TRuleSet second(media.RuleList()[1]);
    ASSERT_EQ(second.Declarations().Count(), 1);
    EXPECT_EQ(second.Declarations()[0].Property_(), "h");
    TRuleSet last(p.sheet.NodeList()[1]);
    ASSERT_EQ(last.Selectors().Count(), 2);
    EXPECT_EQ(TSimpleSelector(last.Selectors()[1].Left()).Name(), "k");
    ASSERT_EQ(last.Declarations().Count(), 1);
    EXPECT_EQ(last.Declarations()[0].Property_(), "l");

    // The text ends inside an open block, yet the rule set and the unfinished declaration "e" are
    // kept, so completion can see what is being typed. Its missing value shows as a null Expr().
    CSSParse cut("a.x, b { c: d; e|");
    EXPECT_EQ(cut.parser->KibitzPos(), kpProperty);
    ASSERT_EQ(cut.sheet.NodeList().Count(), 1);
    TRuleSet rule(cut.sheet.NodeList()[0]);
    EXPECT_EQ(rule.Selectors().Count(), 2);
    ASSERT_EQ(rule.Declarations().Count(), 2);
    EXPECT_EQ(rule.Declarations()[1].Property_(), "e");
    EXPECT_FALSE(rule.Declarations()[1].Expr()) << "cut before its value";
}

TEST(CSSParserTest, ASecondParseLeavesOnlyItsNodes)
{
    TStyleSheetParser parser;
    EXPECT_FALSE(parser.KibitzNode()) << "no parse yet";
    CSSParse a("h1 { color: red } h2 { x: y }", &parser);
    // The count is taken now because the next parse on this parser replaces it, along with every
    // node reachable from a.
    const int first = parser.NodeCount();
    EXPECT_GT(first, 5);
    CSSParse b("p {}", &parser);
    EXPECT_EQ(parser.NodeCount(), 4) << "sheet, rule set, selector, simple selector";
    EXPECT_EQ(parser.KibitzNode().Kind(), nkSimpleSelector) << "the newest node first";
    // Three steps lead from the simple selector through the selector and the rule set to the
    // sheet, which is made first and so comes last.
    EXPECT_EQ(parser.KibitzNode().Next().Next().Next(), TCSSNode(b.sheet));
    EXPECT_FALSE(parser.KibitzNode().Next().Next().Next().Next()) << "the sheet ends the chain";
}

TEST(CSSParserTest, TheKibitzPropertyIsTheLastDeclarations)
{
    TStyleSheetParser parser;
    // The symbol table outlives the single parse: "color" is entered once and found by all three
    // parses. In the last row "margin" is not in the table, but only the declaration at the caret
    // counts.
    parser.SymbolTable()->NewProperty("color");
    for (const char* t : {"h1 { color:|", "h1 { color: re|", "h1 { margin: 0; color: |"}) {
        CSSParse p(t, &parser);
        ASSERT_NE(parser.SymbolTable()->KibitzProperty(), nullptr) << t;
        EXPECT_EQ(parser.SymbolTable()->KibitzProperty()->Name, "color") << t;
    }
    // The parser still has "color" from the loop before, so a null here shows that an unknown
    // name, or a caret outside any declaration, clears the old property.
    CSSParse unknown("h1 { zzz: |", &parser);
    EXPECT_EQ(parser.SymbolTable()->KibitzProperty(), nullptr);
    CSSParse rule("h1 |", &parser);
    EXPECT_EQ(parser.SymbolTable()->KibitzProperty(), nullptr);
}

TEST(CSSParserTest, StringListKeepsOneOfEachAndFillsHoles)
{
    TCSSStringList l;
    for (const char* s : {"a", "b", "a", "c", "B"}) l.Add(s);
    EXPECT_EQ(l.Count(), 4);
    // Names are compared by case, so a, b, c and B are four items. Removing "a" moves the last
    // item into its place, giving B, b, c: the order is not kept, and an index held across
    // Remove() may name another item.
    l.Remove("a");
    EXPECT_EQ(l.GetItem(0), "B");
    EXPECT_EQ(l.GetItem(3), QByteArray());
    EXPECT_EQ(l.GetItem(-1), QByteArray());
    EXPECT_EQ(l.Count(), 3);
}

TEST(CSSParserTest, UnknownAtRulesAreSkippedAndStarStartsARuleSetInMedia)
{
    const struct {
        const char* text;
        int ruleSets, declarations;
    } cases[] = {
        {"@keyframes x { from { a: b } to { a: c } } h1 { color: red }", 1, 1},
        {"@supports (display: grid) and (not (x: y)) { h1 { a: b } } h2 { c: d; e: f }", 1, 2},
        {"@namespace svg url(x); h1 { a: b }", 1, 1},
        {"@media print { *, *::before { color: red } p { a: b } } h1 { c: d }", 3, 3},
        {"@unknown", 0, 0},
        {"@media print { @page { size: a3 } body { a: b } } h1 { c: d }", 2, 2},
        {"h1 { a: b } @import url(x.css); @charset 'x'; h2 { c: d }", 2, 2},
    };
    for (const auto& c : cases) {
        CSSParse p(c.text);
        // Counting is done over all rule sets at any depth: the media row with '*' has two inside
        // and h1 outside, making 3. Blocks of skipped rules add nothing, and the size in the
        // nested @page is left out because a page is not a rule set.
        const auto rs = ruleSets(p);
        EXPECT_EQ(rs.size(), c.ruleSets) << c.text;
        int decls = 0;
        for (const TRuleSet& r : rs) decls += r.Declarations().Count();
        EXPECT_EQ(decls, c.declarations) << c.text;
    }
}

TEST(CSSParserTest, HostileTextsEnd)
{
    // This makes 100000 calls "f(" nested in each other and never closed; a parser recursing
    // without limit for each would risk running out of stack.
    const QByteArray nested = "h1 { a: " + QByteArray(100000, 'f').replace("f", "f(") + " }";
    const QByteArray longLine = "h1 { a: " + QByteArray(10 * 1024 * 1024, 'x') + "; b: c } h2 { d: e }";
    // The length must be given, as the text would otherwise end at its first NUL, after "h1 {".
    // The literal has 29 bytes, and 30 takes in its closing NUL as well.
    const QByteArray bytes = QByteArray("h1 {\0 color:\0red; }\xff\xfe\xc3 h2 { \\", 30);
    for (const QByteArray& t : {nested, longLine, bytes}) {
        TStyleSheetParser parser;
        TextProducer producer(t);
        // INT_MAX puts the caret beyond any text, so parsing is not cut short and runs to the end.
        parser.SetBufferAndPoint(producer.get(), INT_MAX);
        ASSERT_TRUE(parser.Parse());
        EXPECT_GT(parser.NodeCount(), 3);
    }
    TStyleSheetParser parser;
    TextProducer producer(longLine);
    parser.SetBufferAndPoint(producer.get(), INT_MAX);
    parser.Parse();
    int rules = 0;
    for (TCSSNode n = parser.KibitzNode(); n; n = n.Next()) rules += n.Kind() == nkRuleSet;
    EXPECT_EQ(rules, 2) << "a 10 MB value on one line";
}

// The nodes, their lists and their texts live in the parser's store: texts
// of every size come back whole and NUL-terminated, a short text that
// repeats is kept once, the first and the last nodes and texts of a large
// parse read back, and a second parse gives the first one's room back.
TEST(CSSParserTest, NodesAndTextsLiveInTheParsersStoreUntilTheNextParse)
{
    const QByteArray big(15 * 1024, 'v');
    const QByteArray huge(300 * 1024, 'w');
    QByteArray sheet = "@import url(a.css) screen, print;\n@media print { .p { display: none } }\n";
    // Only the class name changes from rule to rule. The longest, "c29999", takes 7 bytes with its
    // NUL, which fits the 8 bytes a rule is allowed in the text bound below.
    for (int i = 0; i < 30000; ++i)
        sheet += "div.c" + QByteArray::number(i) + " > p#i:hover, a[href=\"x\"] { margin: 0 -1px 2em auto }\n";
    sheet += "h1 { a: " + big + "; b: " + huge + " }\n";
    TStyleSheetParser parser;
    TextProducer producer(sheet);
    parser.SetBufferAndPoint(producer.get(), INT_MAX);
    ASSERT_TRUE(parser.Parse());
    const std::size_t held = parser.NodeRoomHeld();
    EXPECT_GT(held, std::size_t(big.size() + huge.size()));
    const TCSSNodeStore& store = parser.NodeStore();
    EXPECT_EQ(store.Held(), store.NodeBytes() + store.ListBytes() + store.TextBytes());
    // Each rule's texts but its class name are the texts of the rule before.
    EXPECT_LT(store.TextBytes(), std::size_t(30000 * 8 + big.size() + huge.size() + 3 * 65536));
    EXPECT_LT(store.NodeBytes(), std::size_t(parser.NodeCount()) * 6);

    QList<QByteArray> values;
    // The texts are copied out of the store. The h1 rule comes last in the sheet, so its two
    // values are the last two in the list.
    for (TCSSNode n = parser.KibitzNode(); n; n = n.Next())
        if (n.Kind() == nkValue) values.prepend(TCSSValueNode(n).Value().toByteArray());
    ASSERT_GE(values.size(), 2);
    EXPECT_EQ(values.at(values.size() - 2), big);
    EXPECT_EQ(values.at(values.size() - 2).constData()[big.size()], '\0');
    EXPECT_EQ(values.last(), huge);
    EXPECT_EQ(values.last().constData()[huge.size()], '\0');
    const QList<TDeclaration> decls = nodesOf<TDeclaration>(parser, nkDeclaration);
    // One declaration comes from .p, one from each generated rule and two from h1.
    ASSERT_EQ(decls.size(), 1 + 30000 + 2);
    EXPECT_EQ(decls.first().Property_(), "display");
    EXPECT_EQ(decls[20000].Property_(), "margin");
    // qstrcmp is given no length, so it matches only if the stored name ends in a NUL.
    EXPECT_EQ(qstrcmp(decls.last().Property_().constData(), "b"), 0);
    const QList<TSimpleSelector> simple = nodesOf<TSimpleSelector>(parser, nkSimpleSelector);
    ASSERT_FALSE(simple.isEmpty());
    EXPECT_EQ(simple.last().Name(), "h1");
    const QList<TRuleSet> rules = nodesOf<TRuleSet>(parser, nkRuleSet);
    ASSERT_EQ(rules.size(), 1 + 30000 + 1);
    for (int i : {0, 1, 9999, 29999}) {
        // Rule 0 is .p in the @media block, so generated rule i stands at 1 + i.
        TSimpleSelector div(rules[1 + i].Selectors()[0].Left());
        EXPECT_EQ(div.Name(), "div") << i;
        EXPECT_EQ(div.Values()[0].Class_(), "c" + QByteArray::number(i)) << i;
        EXPECT_EQ(TCSSValueNode(div.Values()[0].Attrib().Left()).Value(), "") << "not an attribute";
        TSimpleSelector a(rules[1 + i].Selectors()[1].Left());
        EXPECT_EQ(TCSSValueNode(a.Values()[0].Attrib().Right()).Value(), "\"x\"") << i;
    }

    TextProducer small("h2 { color: red }");
    // From this parse on, the handles in decls, simple and rules must not be read; values holds
    // copies and stays good.
    parser.SetBufferAndPoint(small.get(), INT_MAX);
    ASSERT_TRUE(parser.Parse());
    EXPECT_LT(parser.NodeRoomHeld(), held / 4) << "the first parse's room went";
    // value(0) gives a null declaration when the list is empty, so a failed parse shows up as a
    // mismatch and not as an access out of range.
    EXPECT_EQ(nodesOf<TDeclaration>(parser, nkDeclaration).value(0).Property_(), "color");
}

// A handle converts to its own kind only; the null node, lists read out of
// their range and the parts of a null selector read empty.
// A text just short of a block of its own, when the store's blocks are
// still small, gets a block that holds it.
TEST(CSSParserTest, AQuarterBlockTextFirstOrAfterSmallTexts)
{
    // The lengths lie below, just below and at 16 KiB, and each is tried as the first large text
    // and after several small ones, since the room left in the current block differs.
    for (int length : {15 * 1024, 16 * 1024 - 8, 16 * 1024}) {
        const QByteArray value(length, 'q');
        for (const QByteArray& sheet : {"h1 { a: " + value + " }", "p.c > q#i, a[x~=y] { b: c " + value + " }"}) {
            CSSParse p(sheet);
            QByteArray last;
            // The big value is the last one in both sheets, so the first value node met on the way
            // back from the newest is the one wanted.
            for (TCSSNode n = p.parser->KibitzNode(); n && last.isEmpty(); n = n.Next())
                if (n.Kind() == nkValue) last = TCSSValueNode(n).Value().toByteArray();
            EXPECT_EQ(last, value) << length;
        }
    }
}

TEST(CSSParserTest, HandlesOfAnotherKindAndOutOfRangeReadEmpty)
{
    CSSParse p("h1 { color: red }");
    TRuleSet rs(p.sheet.NodeList()[0]);
    ASSERT_TRUE(rs);
    EXPECT_FALSE(TDeclaration(rs)) << "a rule set is no declaration";
    EXPECT_FALSE(TNodeOp(rs.Declarations()[0])) << "a declaration is no operator";
    // The conversion works one way only: a selector can be read as an operator, but a plain
    // operator is refused as a selector.
    EXPECT_TRUE(TNodeOp(rs.Selectors()[0])) << "a selector is an operator";
    EXPECT_FALSE(TSelector(rs.Declarations()[0].Expr())) << "an expression's operator is no selector";
    EXPECT_FALSE(rs.Declarations()[1]);
    EXPECT_FALSE(rs.Selectors()[-1]);
    // h1 has no parts, so index 0 is already out of range and yields a default part of type stHash
    // with an empty hash. Check size() first, because the type alone looks like a real part.
    EXPECT_EQ(TSimpleSelector(rs.Selectors()[0].Left()).Values()[0].SelectorType, stHash);
    EXPECT_TRUE(TSimpleSelector(rs.Selectors()[0].Left()).Values()[0].Hash().isEmpty());
    const TDeclaration none;
    EXPECT_FALSE(none.Expr());
    EXPECT_EQ(none.Property_(), "");
    EXPECT_EQ(TRuleSet().Declarations().Count(), 0);
    EXPECT_EQ(TMedia().MediumList().Count(), 0);
    EXPECT_EQ(none.StartOffset(), -1);
    // This rule set is not null and still gives -1, so an end offset of -1 does not prove that a
    // node is missing.
    EXPECT_EQ(rs.EndOffset(), -1);
}
