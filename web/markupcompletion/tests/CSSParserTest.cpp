// The style-sheet parser: the tree of each rule, the completion context at
// the caret, error recovery and the node chain.
#include "CSSFixture.h"

#include <climits>

namespace {
template <class T>
QList<T*> nodesOf(const TStyleSheetParser& P, TNodeKind Kind)
{
    QList<T*> out;
    for (TCSSNode* n = P.KibitzNode(); n; n = n->Next)
        if (n->Kind == Kind) out.prepend(static_cast<T*>(n));
    return out;
}

QList<TRuleSet*> ruleSets(const CSSParse& P) { return nodesOf<TRuleSet>(*P.parser, nkRuleSet); }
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
    parser.SetBufferAndPoint(nullptr, 0);
    TStyleSheet* sheet = parser.Parse();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(parser.KibitzPos(), kpNone);
    EXPECT_EQ(sheet->NodeList.Count(), 0);
}

TEST(CSSParserTest, RuleSetsSelectorsAndDeclarations)
{
    CSSParse p("h1 > a.x:hover[href~=\"en\"], *#main + p:lang(fr) { color: red; margin: 0 auto !important }");
    ASSERT_EQ(p.sheet->NodeList.Count(), 1);
    auto* rs = static_cast<TRuleSet*>(p.sheet->NodeList[0]);
    ASSERT_EQ(rs->Kind, nkRuleSet);
    ASSERT_EQ(rs->Selectors.Count(), 2);
    ASSERT_EQ(rs->Declarations.Count(), 2);
    TSelector* first = rs->Selectors[0];
    EXPECT_EQ(first->Op, OpGreaterThan);
    auto* h1 = static_cast<TSimpleSelector*>(first->Left);
    EXPECT_EQ(h1->Name, "h1");
    auto* right = static_cast<TNodeOp*>(first->Right);
    auto* a = static_cast<TSimpleSelector*>(right->Left);
    EXPECT_EQ(a->Name, "a");
    ASSERT_EQ(a->Values.size(), 3u);
    EXPECT_EQ(a->Values[0]->SelectorType, stClass);
    EXPECT_EQ(a->Values[0]->Class_(), "x");
    EXPECT_EQ(a->Values[1]->SelectorType, stPseudo);
    EXPECT_EQ(a->Values[1]->Pseudo(), "hover");
    ASSERT_EQ(a->Values[2]->SelectorType, stAttribute);
    TNodeOp* attr = a->Values[2]->Attrib();
    EXPECT_EQ(attr->Op, OpIncludes);
    EXPECT_EQ(static_cast<TCSSValueNode*>(attr->Left)->Value, "href");
    EXPECT_EQ(static_cast<TCSSValueNode*>(attr->Right)->ValueKind, vkString);
    TSelector* second = rs->Selectors[1];
    EXPECT_EQ(second->Op, OpPlus);
    auto* star = static_cast<TSimpleSelector*>(second->Left);
    EXPECT_EQ(star->Name, "*");
    EXPECT_EQ(star->Values[0]->Hash(), "main");
    auto* p2 = static_cast<TSimpleSelector*>(static_cast<TNodeOp*>(second->Right)->Left);
    EXPECT_EQ(p2->Values[0]->Pseudo(), "lang");
    EXPECT_EQ(rs->Declarations[0]->Property_, "color");
    EXPECT_EQ(rs->Declarations[0]->Priority, cpNone);
    EXPECT_EQ(rs->Declarations[1]->Priority, cpImportant);
    TNodeOp* expr = rs->Declarations[1]->Expr;
    EXPECT_EQ(static_cast<TCSSValueNode*>(static_cast<TNodeOp*>(expr->Left)->Left)->ValueKind, vkNumber);
    EXPECT_EQ(static_cast<TCSSValueNode*>(static_cast<TNodeOp*>(expr->Right)->Left)->Value, "auto");
}

TEST(CSSParserTest, MediaImportPageFontFaceAndCharset)
{
    CSSParse p("@charset \"utf-8\";\n@import url(a.css) screen, print;\n@media screen, print { h1 { x: 1 } }\n"
               "@page :first { margin: 1in }\n@font-face { font-family: f; src: url(f.ttf) }\n");
    EXPECT_EQ(p.sheet->CharSet, "\"utf-8\"");
    ASSERT_EQ(p.sheet->NodeList.Count(), 4);
    auto* imp = static_cast<TImport*>(p.sheet->NodeList[0]);
    ASSERT_EQ(imp->Kind, nkImport);
    EXPECT_EQ(imp->MediumList.Count(), 2);
    auto* media = static_cast<TMedia*>(p.sheet->NodeList[1]);
    ASSERT_EQ(media->Kind, nkMedia);
    EXPECT_EQ(media->MediumList.GetItem(0), "screen");
    EXPECT_EQ(media->MediumList.GetItem(1), "print");
    EXPECT_EQ(media->RuleList.Count(), 1);
    auto* page = static_cast<TPage*>(p.sheet->NodeList[2]);
    EXPECT_EQ(page->PseudoPage, "first");
    EXPECT_EQ(page->Declarations.Count(), 1);
    auto* ff = static_cast<TFontFace*>(p.sheet->NodeList[3]);
    EXPECT_EQ(ff->Declarations.Count(), 2);
    EXPECT_EQ(p.parser->KibitzPos(), kpComment) << "the caret at the end, where a statement may begin";
}

TEST(CSSParserTest, FunctionTermHoldsItsArguments)
{
    CSSParse p("h1 { color: rgb(1, 2, 3); background: red }");
    const auto rs = ruleSets(p);
    ASSERT_EQ(rs.size(), 1);
    ASSERT_EQ(rs[0]->Declarations.Count(), 2);
    auto* term = static_cast<TNodeOp*>(rs[0]->Declarations[0]->Expr->Left);
    auto* args = static_cast<TNodeOp*>(term->Left);
    ASSERT_EQ(args->Kind, nkOp);
    int numbers = 0;
    for (TNodeOp* op = args; op; op = static_cast<TNodeOp*>(op->Right)) {
        const auto* v = static_cast<TCSSValueNode*>(static_cast<TNodeOp*>(op->Left)->Left);
        numbers += v->ValueKind == vkNumber;
        if (op->Right) {
            EXPECT_EQ(op->Op, OpComma);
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
        const auto rs = ruleSets(p);
        ASSERT_EQ(rs.size(), 2) << t;
        ASSERT_EQ(rs[1]->Declarations.Count(), 1) << t;
        EXPECT_EQ(rs[1]->Declarations[0]->Property_, "color") << t;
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
    CSSParse p("h1 { color red }", &parser);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Expected ':' but found 'red'")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].startsWith("Error")) << messages[0].toStdString();
}

TEST(CSSParserTest, SgmlCommentHoldsTheRuleSetUnparsed)
{
    CSSParse p("<!-- h1 { color: red } -->");
    ASSERT_EQ(p.sheet->NodeList.Count(), 1);
    auto* c = static_cast<TSGMLComment*>(p.sheet->NodeList[0]);
    ASSERT_EQ(c->Kind, nkSGMLComment);
    EXPECT_EQ(c->Text, "h1{color:red}");
    EXPECT_TRUE(ruleSets(p).isEmpty());
}

// A node's list is made once its items are known, while lists inside its
// items are made first: lists nested in lists, and lists cut short at the
// caret, hold their own items.
TEST(CSSParserTest, NestedListsHoldTheirOwnItems)
{
    CSSParse p("@media print { a.x, b#y:hover { c: d; e: f } g { h: i } } j, k { l: m }");
    ASSERT_EQ(p.sheet->NodeList.Count(), 2);
    ASSERT_EQ(p.sheet->NodeList[0]->Kind, nkMedia);
    auto* media = static_cast<TMedia*>(p.sheet->NodeList[0]);
    ASSERT_EQ(media->RuleList.Count(), 2);
    auto* first = static_cast<TRuleSet*>(media->RuleList[0]);
    ASSERT_EQ(first->Selectors.Count(), 2);
    ASSERT_EQ(first->Declarations.Count(), 2);
    EXPECT_EQ(first->Declarations[1]->Property_, "e");
    auto* b = static_cast<TSimpleSelector*>(first->Selectors[1]->Left);
    EXPECT_EQ(b->Name, "b");
    ASSERT_EQ(b->Values.size(), 2u);
    EXPECT_EQ(b->Values[0]->Hash(), "y");
    EXPECT_EQ(b->Values[1]->Pseudo(), "hover");
    auto* second = static_cast<TRuleSet*>(media->RuleList[1]);
    ASSERT_EQ(second->Declarations.Count(), 1);
    EXPECT_EQ(second->Declarations[0]->Property_, "h");
    auto* last = static_cast<TRuleSet*>(p.sheet->NodeList[1]);
    ASSERT_EQ(last->Selectors.Count(), 2);
    EXPECT_EQ(static_cast<TSimpleSelector*>(last->Selectors[1]->Left)->Name, "k");
    ASSERT_EQ(last->Declarations.Count(), 1);
    EXPECT_EQ(last->Declarations[0]->Property_, "l");

    CSSParse cut("a.x, b { c: d; e|");
    EXPECT_EQ(cut.parser->KibitzPos(), kpProperty);
    ASSERT_EQ(cut.sheet->NodeList.Count(), 1);
    auto* rule = static_cast<TRuleSet*>(cut.sheet->NodeList[0]);
    EXPECT_EQ(rule->Selectors.Count(), 2);
    ASSERT_EQ(rule->Declarations.Count(), 2);
    EXPECT_EQ(rule->Declarations[1]->Property_, "e");
}

TEST(CSSParserTest, ASecondParseLeavesOnlyItsNodes)
{
    TStyleSheetParser parser;
    CSSParse a("h1 { color: red } h2 { x: y }", &parser);
    const int first = parser.NodeCount();
    EXPECT_GT(first, 5);
    CSSParse b("p {}", &parser);
    EXPECT_EQ(parser.NodeCount(), 4) << "sheet, rule set, selector, simple selector";
    EXPECT_EQ(parser.KibitzNode()->Kind, nkSimpleSelector) << "the newest node first";
}

TEST(CSSParserTest, TheKibitzPropertyIsTheLastDeclarations)
{
    TStyleSheetParser parser;
    parser.SymbolTable()->NewProperty("color");
    for (const char* t : {"h1 { color:|", "h1 { color: re|", "h1 { margin: 0; color: |"}) {
        CSSParse p(t, &parser);
        ASSERT_NE(parser.SymbolTable()->KibitzProperty(), nullptr) << t;
        EXPECT_EQ(parser.SymbolTable()->KibitzProperty()->Name, "color") << t;
    }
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
        const auto rs = ruleSets(p);
        EXPECT_EQ(rs.size(), c.ruleSets) << c.text;
        int decls = 0;
        for (const TRuleSet* r : rs) decls += r->Declarations.Count();
        EXPECT_EQ(decls, c.declarations) << c.text;
    }
}

TEST(CSSParserTest, HostileTextsEnd)
{
    const QByteArray nested = "h1 { a: " + QByteArray(100000, 'f').replace("f", "f(") + " }";
    const QByteArray longLine = "h1 { a: " + QByteArray(10 * 1024 * 1024, 'x') + "; b: c } h2 { d: e }";
    const QByteArray bytes = QByteArray("h1 {\0 color:\0red; }\xff\xfe\xc3 h2 { \\", 30);
    for (const QByteArray& t : {nested, longLine, bytes}) {
        TStyleSheetParser parser;
        TextProducer producer(t);
        parser.SetBufferAndPoint(producer.get(), INT_MAX);
        ASSERT_NE(parser.Parse(), nullptr);
        EXPECT_GT(parser.NodeCount(), 3);
    }
    TStyleSheetParser parser;
    TextProducer producer(longLine);
    parser.SetBufferAndPoint(producer.get(), INT_MAX);
    parser.Parse();
    int rules = 0;
    for (TCSSNode* n = parser.KibitzNode(); n; n = n->Next) rules += n->Kind == nkRuleSet;
    EXPECT_EQ(rules, 2) << "a 10 MB value on one line";
}

// The nodes, their texts and their lists live together in the parser's
// blocks: texts of every size come back whole and NUL-terminated, a second
// parse gives the first one's room back, and the parser's end destroys every
// node (the address sanitizer sees the medium lists inside nodes freed).
TEST(CSSParserTest, NodesAndTextsLiveInTheParsersBlocksUntilTheNextParse)
{
    const QByteArray big(40 * 1024, 'v');
    const QByteArray huge(300 * 1024, 'w');
    QByteArray sheet = "@import url(a.css) screen, print;\n@media print { .p { display: none } }\n";
    for (int i = 0; i < 3000; ++i)
        sheet += "div.c" + QByteArray::number(i) + " > p#i:hover, a[href=\"x\"] { margin: 0 -1px 2em auto }\n";
    sheet += "h1 { a: " + big + "; b: " + huge + " }\n";
    TStyleSheetParser parser;
    TextProducer producer(sheet);
    parser.SetBufferAndPoint(producer.get(), INT_MAX);
    ASSERT_NE(parser.Parse(), nullptr);
    const std::size_t held = parser.NodeRoomHeld();
    EXPECT_GT(held, std::size_t(big.size() + huge.size()));
    QList<QByteArray> values;
    for (TCSSNode* n = parser.KibitzNode(); n; n = n->Next)
        if (n->Kind == nkValue) values.prepend(static_cast<TCSSValueNode*>(n)->Value.toByteArray());
    ASSERT_GE(values.size(), 2);
    EXPECT_EQ(values.at(values.size() - 2), big);
    EXPECT_EQ(values.last(), huge);
    EXPECT_EQ(values.last().constData()[huge.size()], '\0');
    const QList<TDeclaration*> decls = nodesOf<TDeclaration>(parser, nkDeclaration);
    ASSERT_EQ(decls.size(), 1 + 3000 + 2);
    EXPECT_EQ(decls.first()->Property_, "display");
    EXPECT_EQ(qstrcmp(decls.last()->Property_.constData(), "b"), 0);
    const QList<TSimpleSelector*> simple = nodesOf<TSimpleSelector>(parser, nkSimpleSelector);
    ASSERT_FALSE(simple.isEmpty());
    EXPECT_EQ(simple.last()->Name, "h1");

    TextProducer small("h2 { color: red }");
    parser.SetBufferAndPoint(small.get(), INT_MAX);
    ASSERT_NE(parser.Parse(), nullptr);
    EXPECT_LT(parser.NodeRoomHeld(), held / 4) << "the first parse's blocks went";
    EXPECT_EQ(nodesOf<TDeclaration>(parser, nkDeclaration).value(0)->Property_, "color");
}
