// Tests of the DTD reader on small DTDs: tokens, declarations, sections,
// entities, included files, the editor block, messages and the refusals of
// recursive expansions and includes.
#include "markupcompletion/DTDParser.h"

#include "hostcore/MessageView.h"

#include "DTDFixture.h"

#include <QBuffer>

#include <climits>

#include <gtest/gtest.h>

namespace {

// Loads small DTDs and compares the symbols, expression trees and complete error lists that come
// out. Most tests go through loadText, which writes main.dtd into a temporary folder and collects
// errors with file and line, so the line breaks inside the test texts are part of the expected
// values. Expression 0 of an element is its content model and its attributes follow in the order
// they were declared. The tests of streams and of the message view set up a parser of their own.
// This helper turns symbols into names, keeping their order.
QStringList names(const QList<TDTDSymbol*>& Symbols)
{
    QStringList n;
    for (TDTDSymbol* s : Symbols) n << QString::fromLatin1(s->Name());
    return n;
}

} // namespace

TEST(DTDParser, ElementDeclarationsFlagsAndModels)
{
    SchemaFolder folder;
    auto d = loadText(folder, R"(<!ENTITY % inline "#PCDATA | B | I">
<!ELEMENT (SUB|SUP) - - (%inline;)*    -- subscript, superscript -->
<!ELEMENT BR - O EMPTY>
<!ELEMENT (HR|WBR) - O EMPTY>
<!ELEMENT BODY O O (P)+ +(INS|DEL) -(FORM)>
<!ELEMENT html (head, body)>
<!ELEMENT any ANY>
<!ELEMENT Q - O (#PCDATA)>
<!ELEMENT R o EMPTY>
)");
    EXPECT_EQ(d->errors, (QStringList{"error main.dtd:9: Expected > but found EMPTY",
                                      "error main.dtd:9: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found >"}))
        << "\"o\" is not the omission flag: it is read as the content model";
    for (const char* e : {"SUB", "SUP"}) {
        ASSERT_TRUE(d->element(e)) << e;
        EXPECT_TRUE(d->element(e)->RequiresOpen() && d->element(e)->RequiresClose()) << e;
        EXPECT_EQ(d->content(e), (QStringList{"B", "I"})) << e;
    }
    // A declaration for a group of names gives them one shared expression, not copies, so a change
    // made through SUB would show in SUP as well.
    EXPECT_EQ(d->element("SUB")->GetExprList().GetExpr(0), d->element("SUP")->GetExprList().GetExpr(0)) << "one model";
    EXPECT_EQ(d->element("SUB")->GetExprList().GetExpr(0)->Attributes, eaZeroOrMore);
    EXPECT_EQ(d->element("SUB")->GetEntity(), TEntityArray()) << "its name was read outside an expansion";
    EXPECT_EQ(d->element("B")->GetEntity(), TEntityArray{"inline"}) << "first read inside %inline;";
    // The first flag is for the start tag and the second for the end tag; a minus means required
    // and O means it may be left out. BR has - O, BODY has O O.
    EXPECT_TRUE(d->element("BR")->RequiresOpen());
    EXPECT_FALSE(d->element("BR")->RequiresClose());
    EXPECT_TRUE(d->element("BR")->Empty());
    EXPECT_TRUE(d->element("HR")->Empty() && d->element("WBR")->Empty());
    EXPECT_FALSE(d->element("BODY")->RequiresOpen() || d->element("BODY")->RequiresClose());
    EXPECT_EQ(d->element("BODY")->GetExprList().GetExpr(0)->Attributes, eaOneOrMore);
    // The +( ) and -( ) groups are kept apart from the content model, in expressions of their own.
    EXPECT_EQ(names(kx::markup::exprSymbols(d->element("BODY")->AddExpansion())), (QStringList{"INS", "DEL"}));
    EXPECT_EQ(names(kx::markup::exprSymbols(d->element("BODY")->SubExpansion())), QStringList{"FORM"});
    EXPECT_TRUE(d->element("html")->RequiresOpen() && d->element("html")->RequiresClose()) << "XML: no flags";
    EXPECT_EQ(d->content("html"), (QStringList{"head", "body"}));
    EXPECT_EQ(d->element("html")->GetExprList().GetExpr(0)->Operation, eoSequence);
    EXPECT_TRUE(d->element("any")->AnyElement());
    EXPECT_TRUE(d->element("R")->RequiresOpen() && !d->element("R")->Empty());
    EXPECT_EQ(d->content("R"), QStringList{"o"});
    // The node exists but its symbol is null, so code that walks a model has to check before it
    // asks for a name.
    EXPECT_EQ(d->element("Q")->GetExprList().GetExpr(0)->Sym, nullptr) << "#PCDATA names no symbol";
}

TEST(DTDParser, AttributeListsSharedDefaultsAndValues)
{
    SchemaFolder folder;
    auto d = loadText(folder, R"(<!ELEMENT (TH|TD) - O (#PCDATA)>
<!ATTLIST (TH|TD)
  align (left|center|right) #IMPLIED
  nowrap (nowrap) #IMPLIED
  version CDATA #FIXED "4.01"
  id ID #REQUIRED
  shape (rect|circle) rect
  width NUMBER 3
  title CDATA "x">
<!ATTLIST TD align CDATA #IMPLIED>
)");
    EXPECT_EQ(d->errors, QStringList());
    TDTDElement* th = d->element("TH");
    TDTDElement* td = d->element("TD");
    ASSERT_TRUE(th && td);
    // One content model and seven attributes. TD has the second list's align on top, at index 8.
    ASSERT_EQ(th->GetExprList().Count(), 1 + 7);
    EXPECT_EQ(td->GetExprList().Count(), 1 + 7 + 1);
    EXPECT_EQ(th->GetExprList().GetExpr(1), td->GetExprList().GetExpr(1)) << "the same attribute node";
    EXPECT_EQ(th->LookupSymbol("align"), td->GetExprList().GetExpr(1)->Sym);
    EXPECT_EQ(td->LookupSymbol("align"), td->GetExprList().GetExpr(8)->Sym) << "the newest of a name comes first";
    // A repeated name does not replace the earlier one: both align attributes stay in TD's list,
    // and the lookup above decides which is found.
    EXPECT_EQ(td->Attributes().size(), 8);
    EXPECT_EQ(th->Attributes().size(), 7);
    EXPECT_FALSE(th->LookupSymbol("ALIGN")) << "case-sensitive";

    const auto attr = [&](const char* n) { return th->LookupSymbol(n); };
    // An attribute's node has the attribute itself as its symbol and the declared type on its
    // right, here the group of three values.
    TDTDExprNode* alignNode = th->GetExprList().GetExpr(1);
    EXPECT_EQ(names(kx::markup::exprSymbols(alignNode->Right)), (QStringList{"left", "center", "right"}));
    EXPECT_EQ(dynamic_cast<TDTDAttribute*>(alignNode->Sym), attr("align"));
    TDTDExprNode* nowrapType = th->GetExprList().GetExpr(2)->Right;
    EXPECT_EQ(QString::fromLatin1(nowrapType->Sym->Name()), QStringLiteral("nowrap"));
    EXPECT_FALSE(nowrapType->Left || nowrapType->Right) << "a group of one name is one node";
    struct Case {
        const char* name;
        bool required, fixed;
        const char* fixedValue;
    };
    // shape, width and title have plain defaults. These count as neither required nor fixed, and
    // FixedValue stays empty for them.
    for (const Case& c :
         {Case{"align", false, false, ""}, Case{"version", false, true, "4.01"}, Case{"id", true, false, ""},
          Case{"shape", false, false, ""}, Case{"width", false, false, ""}, Case{"title", false, false, ""}}) {
        ASSERT_TRUE(attr(c.name) && attr(c.name)->AttrAttributes()) << c.name;
        EXPECT_EQ(attr(c.name)->AttrAttributes()->Required, c.required) << c.name;
        EXPECT_EQ(attr(c.name)->AttrAttributes()->Fixed, c.fixed) << c.name;
        EXPECT_EQ(attr(c.name)->AttrAttributes()->FixedValue, QByteArray(c.fixedValue)) << c.name;
    }
    // An attribute is found through its element, since the same name may be declared for many
    // elements. The parser's symbol list below still holds it.
    EXPECT_FALSE(d->parser->LookupSymbol("align", dtAttribute)) << "attributes are in no table";
    EXPECT_TRUE(d->parser->LookupSymbol("CDATA", dtNone));
    // Seven from the shared list and one from the second make 8. With copies for TH and TD it
    // would be 15.
    int attributes = 0;
    for (int i = 0; i < d->parser->SymCount(); ++i)
        attributes += dynamic_cast<TDTDAttribute*>(d->parser->Symbol(i)) != nullptr;
    EXPECT_EQ(attributes, 8);
    // An index one past the end gives null.
    EXPECT_FALSE(d->parser->Symbol(d->parser->SymCount()));
    EXPECT_TRUE(dynamic_cast<TDTDAttribute*>(d->parser->Symbol(0))) << "newest first";
}

TEST(DTDParser, EntitiesFirstDeclarationWinsAndCharacterCodes)
{
    SchemaFolder folder;
    auto d = loadText(folder, R"(<!ENTITY % x "first">
<!ENTITY % x "second">
<!ENTITY % pub PUBLIC "-//W3C//ENTITIES Special//EN//HTML">
<!ENTITY % both PUBLIC "-//A//B//EN" "http://example.org/dtd/b.ent">
<!ENTITY nbsp CDATA "&#160;" -- no-break space -->
<!ENTITY nbsp2 "&#x00A0;">
<!ENTITY amp "&#38;#38;">
<!ENTITY word "abc">
<!ENTITY big "&#99999999999999;">
<!ENTITY nbsp "&#32;">
)");
    EXPECT_EQ(d->errors, QStringList());
    EXPECT_EQ(d->parameterEntity("x")->FExpandedText, QByteArray("first"));
    EXPECT_EQ(d->parameterEntity("pub")->FFPI, QByteArray("-//W3C//ENTITIES Special//EN//HTML"));
    // Without a second literal the public identifier doubles as the file reference; with one, as
    // in both, the literal is used.
    EXPECT_EQ(d->parameterEntity("pub")->FFileReference, QByteArray("-//W3C//ENTITIES Special//EN//HTML"));
    EXPECT_EQ(d->parameterEntity("both")->FFileReference, QByteArray("http://example.org/dtd/b.ent"));
    // The last line declares nbsp again as 32. Neither that value nor a second entry may appear.
    EXPECT_EQ(d->entity("nbsp")->GetValues(0), 160);
    EXPECT_EQ(d->entity("nbsp")->ValueCount(), 1) << "the first declaration's values win";
    EXPECT_EQ(d->entity("nbsp2")->GetValues(0), 160);
    // &#38;#38; holds two numbers, and both are stored as they stand instead of being resolved a
    // second time. An index past the last value gives -1.
    EXPECT_EQ(d->entity("amp")->ValueCount(), 2);
    EXPECT_EQ(d->entity("amp")->GetValues(1), 38);
    EXPECT_EQ(d->entity("amp")->GetValues(2), -1);
    EXPECT_EQ(d->entity("word")->ValueCount(), 0) << "letters and no digits: no value";
    EXPECT_EQ(d->entity("big")->GetValues(0), INT_MAX) << "a huge number is held at the largest";
}

TEST(DTDParser, SectionsReferencesAndLiterals)
{
    SchemaFolder folder;
    auto d = loadText(folder, "<!ENTITY % on \"INCLUDE\">\n"
                              "<!ENTITY % off \"IGNORE\">\n"
                              "<![ %off; [\n"
                              "<!ELEMENT hidden - - EMPTY>\n"
                              "<![ INCLUDE [ <!ELEMENT nested - - EMPTY> ]]>\n"
                              "%undeclared;\n"
                              "]]>\n"
                              "<![ %on; [ <!ELEMENT shown - - EMPTY> ]]>\n"
                              "<!ELEMENT after - - EMPTY>\n"
                              "<!ATTLIST after title CDATA \"split\n"
                              "literal\">\n"
                              "<!ELEMENT bad - - %undeclared;>\n");
    EXPECT_FALSE(d->element("hidden"));
    EXPECT_FALSE(d->element("nested"));
    EXPECT_TRUE(d->element("shown"));
    EXPECT_TRUE(d->element("after")) << "the first token after the ignored section's ]]> is parsed";
    EXPECT_EQ(d->errors, (QStringList{"error main.dtd:12: Expected > but found %undeclared",
                                      "error main.dtd:12: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found ;",
                                      "error main.dtd:12: Expected > but found ;",
                                      "error main.dtd:12: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found >"}))
        << "an undeclared reference reaches the parser as a % token with its name (its \";\" left); lines count from 1";
}

TEST(DTDParser, IncludedFilesCarryTheirOwnNameAndLines)
{
    SchemaFolder folder;
    folder.write(QStringLiteral("part.ent"), "<!ENTITY inner \"&#65;\">\n\n$\n");
    // The folder part of the reference names a place that need not exist: part.ent is found by its
    // file name beside main.dtd.
    auto d = loadText(folder, "<!ENTITY % part PUBLIC \"-//X//Part//EN\" \"c:\\dtds\\part.ent\">\n"
                              "%part;\n"
                              "<!ENTITY % gone SYSTEM \"x\">\n"
                              "<!ENTITY % lost PUBLIC \"-//X//Lost//EN\" \"lost.ent\">\n"
                              "%lost;\n"
                              "$\n");
    EXPECT_EQ(d->entity("inner")->GetValues(0), 65);
    EXPECT_EQ(d->errors, (QStringList{
                             "error part.ent:3: Invalid character in input stream $",
                             "error main.dtd:3: Expected > but found SYSTEM",
                             "error main.dtd:3: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found x",
                             "error main.dtd:3: Expected > but found x",
                             "error main.dtd:3: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found >",
                             QStringLiteral("failure main.dtd:5: Invalid file %1lost.ent").arg(folder.path()),
                             "error main.dtd:6: Invalid character in input stream $",
                         }));
}

TEST(DTDParser, AttributeEditorsBlock)
{
    SchemaFolder folder;
    // Besides good entries the block has a comma, words without an equals sign, a lone dash,
    // unknown attributes and elements, and an entry without an element name. They are passed over
    // without an error, and the dash does not end the block.
    auto d = loadText(folder, "<!ELEMENT IMG - O EMPTY>\n"
                              "<!ATTLIST IMG src CDATA #REQUIRED usemap CDATA #IMPLIED color CDATA #IMPLIED>\n"
                              "<!--AttributeEditors\n"
                              "  IMG.src=uri... , noattr  IMG.nodot IMG.color=color... - stray\n"
                              "  IMG.missing=uri... NONE.src=uri... img.src=x .x=y\n"
                              "IMG.usemap=uri...-->\n"
                              "<!ELEMENT after - - EMPTY>\n");
    EXPECT_EQ(d->errors, QStringList());
    // img.src=x comes later in the block but names no element, since names are case-sensitive, so
    // it does not overwrite this value.
    EXPECT_EQ(d->element("IMG")->LookupSymbol("src")->AttributeEditor(), QByteArray("uri..."));
    EXPECT_EQ(d->element("IMG")->LookupSymbol("color")->AttributeEditor(), QByteArray("color..."));
    EXPECT_EQ(d->element("IMG")->LookupSymbol("usemap")->AttributeEditor(), QByteArray("uri..."))
        << "an entry ends at the block's end";
    EXPECT_TRUE(d->element("after")) << "the block ends at -->";
}

TEST(DTDParser, MessagesGoToTheMessageViewClearedWhenAParseStarts)
{
    SchemaFolder folder;
    // Put there before the load; that it is missing from the list compared below shows the parse
    // cleared the view.
    kx::MessageView().AddToolMessage(QStringLiteral("old.dtd"), QStringLiteral("old"), QStringLiteral("Error"), 1, 0);
    folder.write(QStringLiteral("m.dtd"), "<!ELEMENT a - - EMPTY>\n<!ENTITY % e PUBLIC \"x\" \"none.ent\">\n%e;\n$\n");
    // loadDTD would install its own handler that collects strings, so this parser is set up by
    // hand to report into the view.
    TDTDParser p;
    p.SetOnParserError([](TDTDParser*, TParseError kind, const QString& msg, int line, const QString& file) {
        kx::markup::reportDTDError(kind, msg, line, file);
    });
    p.LoadFromFile(folder.path() + QStringLiteral("m.dtd"));
    QStringList shown;
    for (const kx::HostMessage& m : kx::MessageView().Messages(0))
        if (m.kind == kx::MessageKind::Tool) shown << kx::TMessageView::Format(m).replace(folder.path(), QString());
    EXPECT_EQ(shown, (QStringList{"Fatal m.dtd(3,0): Invalid file none.ent",
                                  "Error m.dtd(4,0): Invalid character in input stream $"}));
    // The view outlives this test, so its messages are removed for the tests after it.
    kx::MessageView().ClearToolMessages(0);
}

TEST(DTDParser, RecursionIsRefusedAndDepthLimited)
{
    SchemaFolder folder;
    folder.write(QStringLiteral("self.dtd"),
                 "<!ENTITY % me PUBLIC \"-//X//Me//EN\" \"self.dtd\">\n%me;\n<!ELEMENT s - - EMPTY>\n");
    folder.write(QStringLiteral("a.ent"), "<!ENTITY % b PUBLIC \"-//X//B//EN\" \"b.ent\">\n%b;\n");
    folder.write(QStringLiteral("b.ent"),
                 "<!ENTITY % a PUBLIC \"-//X//A//EN\" \"a.ent\">\n%a;\n<!ELEMENT inb - - EMPTY>\n");
    // Reading continues after the refused reference, so s on the next line is still declared.
    auto self = loadDTD(folder.path() + QStringLiteral("self.dtd"));
    EXPECT_EQ(
        self->errors,
        QStringList{QStringLiteral("failure self.dtd:2: File %1self.dtd is already being read").arg(folder.path())});
    EXPECT_TRUE(self->element("s"));

    // main.dtd includes a.ent, which includes b.ent, which names a.ent again. The refusal is
    // reported at the file and line of that last reference.
    auto cycle = loadText(folder, "<!ENTITY % a PUBLIC \"-//X//A//EN\" \"a.ent\">\n%a;\n");
    EXPECT_EQ(cycle->errors,
              QStringList{QStringLiteral("failure b.ent:2: File %1a.ent is already being read").arg(folder.path())});
    EXPECT_TRUE(cycle->element("inb"));

    // Expanding b gives %c;, which gives (%b;), and there b is refused although c lies between.
    // The entity twice names u two times, but the first expansion is over when the second begins;
    // only one still open counts as recursion.
    auto entity =
        loadText(folder, "<!ENTITY % a \"x %a; y\">\n<!ELEMENT %a; - - EMPTY>\n"
                         "<!ENTITY % b \"%c;\"><!ENTITY % c \"(%b;)\">\n<!ELEMENT t - - %b;>\n"
                         "<!ENTITY % twice \"%u;|%u;\"><!ENTITY % u \"U\">\n<!ELEMENT (%twice;) - - EMPTY>\n");
    EXPECT_EQ(entity->errors, (QStringList{"failure main.dtd:2: Parameterized entity a is already being expanded",
                                           "failure main.dtd:4: Parameterized entity b is already being expanded"}));
    EXPECT_EQ(entity->content("x"), QStringList{"y"}) << "the refused reference expands to nothing";
    EXPECT_EQ(entity->content("t"), QStringList()) << "(%b;) inside %c; inside %b;";
    EXPECT_TRUE(entity->element("x"));
    EXPECT_TRUE(entity->element("U")) << "an entity used twice in one text is no recursion";

    // 70 entities each naming the next: the 65th expansion is refused.
    QByteArray chain;
    for (int i = 0; i < 70; ++i) chain += QStringLiteral("<!ENTITY % e%1 \"%e%2;\">\n").arg(i).arg(i + 1).toLatin1();
    chain += "<!ENTITY % e70 \"deep\">\n<!ELEMENT (%e0;) - - EMPTY>\n";
    auto deep = loadText(folder, chain);
    // Fatal because first() must not be called on an empty list.
    ASSERT_FALSE(deep->errors.isEmpty());
    // The cut-off name group may lead to further errors, so just the first one is fixed.
    EXPECT_EQ(deep->errors.first(),
              QStringLiteral("failure main.dtd:72: Parameterized entities nested too deeply at e64"));
    EXPECT_FALSE(deep->element("deep"));
}

TEST(DTDParser, TokensAndInvalidCharacters)
{
    SchemaFolder folder;
    auto d = loadText(folder, "<!ELEMENT a - - (b)+>\n"
                              "<!ATTLIST a w NUMBER 1.5 z (p|q)* #IMPLIED>\n"
                              "<!NOTATION n SYSTEM \"n\">\n"
                              "<!- x>\n"
                              "] ]x <b>\n");
    EXPECT_EQ(d->element("a")->GetExprList().GetExpr(0)->Attributes, eaOneOrMore);
    EXPECT_EQ(d->errors.mid(0, 2),
              (QStringList{"error main.dtd:3: Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found <!NOTATION",
                           "error main.dtd:3: Expected > but found <!NOTATION"}));
    EXPECT_TRUE(d->errors.contains("error main.dtd:4: Expected <!ELEMENT, <!ATTLIST, <!ENTITY, - but found >"));
    // The character reported is the one after a single ], first the blank and then x. Blanks are
    // accepted elsewhere; here one stands where a second ] was due.
    EXPECT_TRUE(d->errors.contains("error main.dtd:5: Invalid character in input stream  "))
        << d->errors.join('\n').toStdString();
    EXPECT_TRUE(d->errors.contains("error main.dtd:5: Invalid character in input stream x"));
    QBuffer stream;
    // The buffer remains the caller's: it is filled and opened here, before the parser reads from
    // it.
    stream.setData("<!ELEMENT s - - EMPTY>");
    stream.open(QIODevice::ReadOnly);
    TDTDParser p;
    p.LoadFromStream(&stream);
    EXPECT_TRUE(p.FindElement("s")) << "a stream of the caller, no handler";
    // A missing main file raises, while a missing include is a reported failure. The parser is
    // called directly because loadDTD catches just EDTDParserError.
    EXPECT_THROW(p.LoadFromFile(folder.path() + QStringLiteral("missing.dtd")), EFOpenError);
}

TEST(DTDParser, FillsAreCutAtLineBreaksAndLinesCountAcrossThem)
{
    SchemaFolder folder;
    QByteArray text;
    const char* breaks[] = {"\n", "\r\n", "\r", "\n\r"};
    // Four kinds of break take turns, and each must count as one line, including the two-byte
    // pairs. The entity's number serves as both its name and its value: e700 is &#700;.
    for (int i = 0; i < 1500; ++i) text += QStringLiteral("<!ENTITY e%1 \"&#%1;\">").arg(i).toLatin1() + breaks[i % 4];
    // Makes certain that the text cannot fit into two fills, so breaks and declarations do meet
    // the edges.
    ASSERT_GT(text.size(), 2 * TDTDScanner::BufferSize);
    text += "$\n<!ENTITY last \"&#x41;\">";
    auto d = loadText(folder, text);
    EXPECT_EQ(d->errors, QStringList{"error main.dtd:1501: Invalid character in input stream $"});
    for (const char* name : {"e0", "e700", "e1499"})
        EXPECT_EQ(d->entity(name)->GetValues(0), QByteArray(name).mid(1).toInt()) << name;
    EXPECT_EQ(d->entity("last")->GetValues(0), 65) << "the last line without a break";

    // A CR LF whose halves fall into two fills is one line.
    const QByteArray comment = "<!--" + QByteArray(TDTDScanner::BufferSize - 1 - 7, 'a') + "-->";
    auto split = loadText(folder, comment + "\r\n$\r\n");
    EXPECT_EQ(split->errors, QStringList{"error main.dtd:2: Invalid character in input stream $"});
}

TEST(DTDParser, IncludesResolveInTheParsersMode)
{
    SchemaFolder folder;
    folder.write(QStringLiteral("wml12.dtd"), "<!ELEMENT card - - EMPTY>\n");
    folder.write(QStringLiteral("loose.dtd"), "<!ELEMENT html - - EMPTY>\n");
    const QByteArray text = "<!ENTITY % unknown PUBLIC \"-//Nobody//DTD X//EN\">\n%unknown;\n";
    EXPECT_TRUE(loadText(folder, text, kmWML)->element("card")) << "an unknown identifier: the mode's default";
    EXPECT_TRUE(loadText(folder, text, kmHTML)->element("html"));
    // Here no default file steps in even though both are in the folder, and the failure names the
    // bare identifier on the line of the reference.
    auto xml = loadText(folder, text, kmXML);
    EXPECT_EQ(xml->errors, QStringList{"failure main.dtd:2: Invalid file -//Nobody//DTD X//EN"})
        << "kmXML hands the identifier back, which names no file";
}
