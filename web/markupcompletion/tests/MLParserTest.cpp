// The markup parser: what it reports, the caret state it leaves, its tag
// stacks and contexts, over a small hand-made HTML vocabulary.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "hostdesign/EditorAPI.h"
#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// Indexed by the numeric value of TTagType in OnElement, so the order here has to follow the
// enum's: an enumerator put in the middle would give the later kinds wrong names.
const char* const kKinds[] = {"comment", "attr", "open",    "close",     "single",     "script",
                              "pi",      "text", "doctype", "directive", "aspcomment", "entity"};

// Turns each report into one string of kind, name or text, and start-end, so that a test can
// compare a whole parse with a list. The element's interfaces are tried in turn to find what to
// print.
class Recorder : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    QStringList events;
    bool stop = false;
    bool raise = false;
    int invalidated = 0;
    int withoutElement = 0;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int S, int End, bool& Stop) override
    {
        if (!E) ++withoutElement;
        QString what;
        if (const auto tag = Supports<IOTAMLTag>(E)) what = tag->GetName();
        else if (const auto a = Supports<IOTAMLTagAttribute>(E)) what = a->GetName();
        else if (const auto t = Supports<IOTAMLTextNode>(E)) what = t->GetText();
        events << QStringLiteral("%1 %2 %3-%4").arg(QString::fromLatin1(kKinds[T]), what).arg(S).arg(End);
        Stop = stop;
        if (raise) throw Exception(QStringLiteral("raised by a callback"));
    }
    void InvalidateElements() override { ++invalidated; }
};

// A manager whose schema is the test's, recording the schema files asked for.
class TestManager : public TMLSymbolManager {
public:
    QStringList schemaFiles;
    // Records the name in place of the base class's handling, so the vocabulary built by the
    // fixture stays in force when a text names a DTD.
    void SetSchemaFile(const QString& Name) override { schemaFiles << Name; }
};

class MLParserTest : public ::testing::Test {
protected:
    // The vocabulary is a small tree: the hidden root allows html, html allows body, body allows p
    // and b, and p allows b. The others, such as div and table, are registered but listed by no
    // element, which the tests of implicit closing rely on. The first calls of tag also fix the
    // registry's order, which the iterator test compares.
    MLParserTest()
    {
        auto root = tag("<!--root-->");
        manager.SetHiddenRootNode(IPtr<IOTAMLTag>(root.get()));
        html = tag("html");
        body = tag("body");
        p = tag("p");
        b = tag("b");
        auto br = tag("br", false, true);
        auto input = tag("input", false, true);
        // The two values false and true make this a boolean attribute: written without a value it
        // is read as true.
        auto checked = IPtr<THTMLAttribute>(new THTMLAttribute("checked", NewID()));
        checked->AddValue("false");
        checked->AddValue("true");
        input->AddAttribute(IPtr<IOTAMLTagAttribute>(checked.get()));
        auto a = tag("a");
        a->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute("href", NewID())));
        for (const char* n : {"script", "style", "textarea", "div", "table", "tr", "td"}) tag(n);
        root->AddTag(IPtr<IOTAMLTag>(html.get()));
        html->AddTag(IPtr<IOTAMLTag>(body.get()));
        for (const auto& t : {p, b}) body->AddTag(IPtr<IOTAMLTag>(t.get()));
        p->AddTag(IPtr<IOTAMLTag>(b.get()));
    }
    IPtr<THTMLTag> tag(const char* Name, bool Closing = true, bool Empty = false)
    {
        IPtr<THTMLTag> t(new THTMLTag(QString::fromLatin1(Name), -1, &manager));
        t->SetRequiresClosingTag(Closing);
        t->SetEmpty(Empty);
        manager.RegisterTag(IPtr<IOTAMLTag>(t.get()));
        return t;
    }
    // Parses Text (read from a stream named FileName) up to Caret.
    QStringList parse(const QByteArray& Text, TOTAEditPos Caret = TMLParser::WholeText,
                      const QString& FileName = QStringLiteral("page.html"))
    {
        // QBuffer ignores setData while it is open, and a test may call parse several times, so
        // the buffer is closed first.
        buffer_.close();
        buffer_.setData(Text);
        buffer_.open(QIODevice::ReadOnly);
        IPtr<Recorder> r(new Recorder);
        parser().AddCallback(r.get());
        parser().Parse(Caret, IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, FileName)), nullptr);
        parser().RemoveCallback(r.get());
        return r->events;
    }
    // Reports made without their element while parsing Text.
    int reportsWithoutElement(const QByteArray& Text)
    {
        buffer_.close();
        buffer_.setData(Text);
        buffer_.open(QIODevice::ReadOnly);
        IPtr<Recorder> r(new Recorder);
        parser().AddCallback(r.get());
        parser().Parse(TMLParser::WholeText,
                       IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, QStringLiteral("page.html"))),
                       nullptr);
        parser().RemoveCallback(r.get());
        return r->withoutElement;
    }
    // Parses the whole text Producer reads.
    QStringList parseFrom(const IPtr<IMLBufferProducer>& Producer)
    {
        IPtr<Recorder> r(new Recorder);
        parser().AddCallback(r.get());
        parser().Parse(TMLParser::WholeText, Producer, nullptr);
        parser().RemoveCallback(r.get());
        return r->events;
    }
    // The parser belongs to the manager and outlives each parse, so its stacks, context and
    // current tag can be read after parse returns.
    TMLParser& parser() { return *manager.Parser(); }
    QStringList stackNames(const TTagStack& S)
    {
        QStringList names;
        for (TTagEntry* e = S.Top; e; e = e->Next) names << e->Tag->GetName();
        return names;
    }

    TestManager manager;
    IPtr<THTMLTag> html, body, p, b;
    QBuffer buffer_;
};

TEST_F(MLParserTest, ReportsEveryConstructWithItsOffsets)
{
    //                   0         1         2         3         4         5
    //                   0123456789012345678901234567890123456789012345678901234
    const QByteArray t = "<p id=\"x\">Hi <b>you</b><br><!-- c --></p><input checked/>";
    // Offsets count bytes from 0. In this text the end of a tag, attribute or comment is one past
    // its last byte, while the end of a text is its last byte: "Hi " is 10-12 and the b tag begins
    // at 13. So the empty text after 57 bytes is 57-56. Attributes come before the tag they belong
    // to, since a tag is reported once it is complete.
    EXPECT_EQ(parse(t), (QStringList{
                            "attr id 3-9",
                            "open p 0-10",
                            "text Hi  10-12",
                            "open b 13-16",
                            "text you 16-18",
                            "close b 19-23",
                            "open br 23-27",
                            "comment  c  27-37",
                            "close p 37-41",
                            "attr checked 48-55",
                            "single input 41-57",
                            "text  57-56",
                        }));
    EXPECT_TRUE(parser().FCurTagStack.IsEmpty());
    EXPECT_TRUE(parser().FFullTagStack.IsEmpty());
    EXPECT_EQ(parser().FParserContext, ParserContext(pcNone));
    EXPECT_EQ(parser().GetParserState(), mlpsNone);
}

TEST_F(MLParserTest, LexicalRules)
{
    // In the script case neither the b end tag nor the script end tag with a blank before its
    // bracket ends the content, so the text runs from 8 to 29, and the upper-case end tag at 30
    // closes it.
    const struct {
        const char* what;
        QByteArray text;
        QStringList events;
        // pcNone is in each of these sets; a further flag such as pcHTMLComment names what was
        // left open, and an unfinished quoted value sets both pcElement and pcString.
        TParserContext context;
    } cases[] = {
        // What turns out to be no tag, or a construct the text ends in, is
        // text from its "<" on: nothing of the text is lost.
        {"a blank after < starts no tag", "a < b", {"text a  0-1", "text < b 2-4"}, ParserContext(pcNone)},
        {"a comment ends at dashes and >",
         "<!-- a -> b -->x",
         {"comment  a 0-9", "text  b -->x 9-15"},
         ParserContext(pcNone)},
        {"an unterminated comment",
         "x<!-- never",
         {"text x 0-0", "text <!-- never 1-10"},
         ParserContext(pcNone) | ParserContext(pcHTMLComment)},
        {"server script", "<% a = 1 %>t", {"script  a = 1  0-11", "text t 11-11"}, ParserContext(pcNone)},
        {"nested server comments",
         "<%-- a <% b %> c --%>t",
         {"aspcomment  a <% b %> c -- 0-21", "text t 21-21"},
         ParserContext(pcNone)},
        {"an unterminated server script",
         "<% open",
         {"text <% open 0-6"},
         ParserContext(pcNone) | ParserContext(pcServerSideScript)},
        {"an unknown directive is script, name and all",
         "<%@ Foo x %>",
         {"script @ Foo x  0-12", "text  12-11"},
         ParserContext(pcNone)},
        {"an unknown directive's name may follow a line break",
         "<%@\nFoo%>",
         {"script @\nFoo 0-9", "text  9-8"},
         ParserContext(pcNone)},
        {"a processing instruction skips strings",
         "<?pi a='?>'?>t",
         {"pi pi a='?>' 0-13", "text t 13-13"},
         ParserContext(pcNone)},
        {"script content is text",
         "<script>if (a</b) x</script >y</SCRIPT>",
         {"open script 0-8", "text if (a</b) x</script >y 8-29", "close script 30-39", "text  39-38"},
         ParserContext(pcNone)},
        {"an unclosed style",
         "<style>p {}",
         {"open style 0-7", "text p {} 7-10"},
         ParserContext(pcNone) | ParserContext(pcStyle)},
        {"a quoted value keeps >",
         "<a href=\"x>y\" b=c d>",
         {"attr href 3-13", "attr b 14-17", "attr d 18-19", "open a 0-20", "text  20-19"},
         ParserContext(pcNone)},
        {"an unquoted value with a quoted part",
         "<a href=x'y'z w>",
         {"attr href 3-12", "attr z 12-14", "attr w 14-15", "open a 0-16", "text  16-15"},
         ParserContext(pcNone)},
        {"a blank ends an unquoted value inside its quoted part; the rest is a string",
         "<a href=x'y z'w>",
         {"attr href 3-11", "attr z 12-13", "text <a href=x'y z'w> 0-15"},
         ParserContext(pcNone) | ParserContext(pcElement) | ParserContext(pcString)},
        {"a value cut by the end",
         "x<a href=\"open",
         {"text x 0-0", "text <a href=\"open 1-13"},
         ParserContext(pcNone) | ParserContext(pcElement) | ParserContext(pcString)},
        // The pending text starts before a "<" that follows no text.
        {"an unclosed tag", "<p", {"text <p 0-1"}, ParserContext(pcNone) | ParserContext(pcElement)},
        {"unbalanced tags",
         "<p <b>",
         {"text <p  0-2", "open b 3-6", "text  6-5"},
         ParserContext(pcNone) | ParserContext(pcElement)},
        {"a tag another opens in, after text",
         "x<p <b>",
         {"text x 0-0", "text <p  1-3", "open b 4-7", "text  7-6"},
         ParserContext(pcNone) | ParserContext(pcElement)},
    };
    // The cases run one after another on the same parser, several of them following one that ended
    // inside an open construct, so they also check that Parse starts with a fresh context.
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.text), c.events) << c.what;
        EXPECT_EQ(parser().FParserContext, c.context) << c.what;
    }
}

TEST_F(MLParserTest, BooleanAttributesAndTheCurrentTagsValues)
{
    // The caret stands after the last attribute of an unfinished tag.
    const QByteArray t = "<input checked x='1' y=2 ";
    // Columns count from 1, so size + 1 is the position after the last of the 25 bytes. The tag
    // has no closing bracket, hence its attributes can still be read as the current tag's.
    parse(t, TOTAEditPos{int(t.size()) + 1, 1});
    ASSERT_EQ(parser().GetCurrentTagAttrCount(), 3);
    EXPECT_EQ(parser().GetCurrentTagAttrName(0), QStringLiteral("checked"));
    EXPECT_EQ(parser().GetCurrentTagAttrValue(0), QStringLiteral("true"));
    EXPECT_EQ(parser().GetCurrentTagAttrValueByName("X"), QStringLiteral("1"));
    // The opening and closing quotes are kept apart, and an unquoted value gives 0. The attribute
    // y begins at byte 21 and its value at 23. Names are compared without case, so X finds x.
    EXPECT_EQ(parser().GetCurrentTagAttrStrType("x"), '\'');
    EXPECT_EQ(parser().GetCurrentTagAttrStrTypeEnd("x"), '\'');
    EXPECT_EQ(parser().GetCurrentTagAttrStrType("y"), 0);
    EXPECT_EQ(parser().GetCurrentTagAttrValueOffsetStart("y"), 23);
    EXPECT_EQ(parser().GetCurrentTagAttrOffsetStart("y"), 21);
    EXPECT_EQ(parser().GetCurrentTagAttrValue(7), QString());
    EXPECT_EQ(parser().GetCurrentTagAttrs(7), nullptr);
    EXPECT_EQ(parser().GetCurrentTagAttrOffsetEnd("none"), 0);
    EXPECT_TRUE(parser().FInTag);
    ASSERT_TRUE(parser().FCurrentTag);
    EXPECT_EQ(parser().FCurrentTag->GetName(), QStringLiteral("input"));
    EXPECT_TRUE(parser().InContext(pcElement));
}

TEST_F(MLParserTest, UnquotedValuesAreReadAsWritten)
{
    // The caret after the unfinished tag: its attributes are the current
    // tag's.  An unquoted value ends at a blank, a line break, ">" or the
    // end of a part in quotes.
    const struct {
        const char* what;
        // The length has to travel with the bytes because one text contains a NUL: that case
        // passes 10 explicitly, as a plain C string would end at the zero byte.
        QByteArray text;
        QString value;
    } cases[] = {
        {"plain", "<p a=bc d", QStringLiteral("bc")},
        {"UTF-8", "<p a=\xC3\xA9t\xC3\xA9 d", QStringLiteral(u"\u00E9t\u00E9")},
        {"a NUL is kept", QByteArray("<p a=b\0c d", 10), QStringView(u"b\0c", 3).toString()},
        {"a quoted part ends it", "<p a=b'c'd e", QStringLiteral("bc")},
        {"held to the end of the text", "<p a=bc", QStringLiteral("bc")},
    };
    for (const auto& c : cases) {
        parse(c.text, TOTAEditPos{int(c.text.size()) + 1, 1});
        EXPECT_EQ(parser().GetCurrentTagAttrValueByName("a"), c.value) << c.what;
    }
}

TEST_F(MLParserTest, DoctypeStringsAreReportedAndTheLastWins)
{
    const QByteArray t = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" 'loose.dtd'><p>";
    const QStringList events = parse(t);
    // The keywords are read as attributes; the strings are reported from
    // just after the opening quote to the closing quote.
    EXPECT_EQ(events, (QStringList{"attr HTML 10-15", "attr PUBLIC 15-22", "attr \"-//W3C//DTD HTML 4.01//EN\" 23-48",
                                   "attr 'loose.dtd' 51-60", "doctype DOCTYPE 0-62", "open p 62-65", "text  65-64"}));
    // The name is kept without its quotes, though the attribute reports above show them, and is
    // passed on to SetSchemaFile in the same form.
    EXPECT_EQ(parser().FDocType, QStringLiteral("loose.dtd"));
    EXPECT_EQ(manager.schemaFiles.last(), QStringLiteral("loose.dtd"));
    EXPECT_EQ(stackNames(parser().FFullTagStack), QStringList{"p"});
}

TEST_F(MLParserTest, ImplicitClosingFollowsTheSchemaInHtmlAndNotInXml)
{
    // p allows b, and b needs a closing tag: b stays, marked as possibly
    // closed when it allows p (it does not here).
    parse("<body><p><b>x</p>");
    // The end tag takes p out from under b, which is still open: the stack b, p, body becomes b,
    // body.
    EXPECT_EQ(stackNames(parser().FCurTagStack), (QStringList{"b", "body"}));
    EXPECT_FALSE(parser().FCurTagStack.Top->PotentiallyClosed);
    // This changes the shared vocabulary between two parses of the same text. Once b allows p,
    // that text leaves b flagged, so the flag comes from the schema and not from the text.
    b->AddTag(IPtr<IOTAMLTag>(p.get()));
    parse("<body><p><b>x</p>");
    EXPECT_TRUE(parser().FCurTagStack.Top->PotentiallyClosed);
    // body does not allow div: closing body disposes it.
    parse("<html><body><div>x</body>");
    // The div lies above body on the stack and is not among body's children, so closing body drops
    // both, and html becomes the current tag again.
    EXPECT_EQ(stackNames(parser().FCurTagStack), QStringList{"html"});
    EXPECT_EQ(parser().FCurrentTag->GetName(), QStringLiteral("html"));
    // An XML document keeps everything above.
    parse("<?xml version=\"1.0\"?><html><body><div>x</body>");
    // The XML declaration at the start switches this schema rule off: body goes, div stays above
    // html.
    EXPECT_TRUE(parser().FXMLDoc);
    EXPECT_EQ(stackNames(parser().FCurTagStack), (QStringList{"div", "html"}));
    // The full stack loses only the newest entry of the name.
    EXPECT_EQ(stackNames(parser().FFullTagStack), (QStringList{"div", "html"}));
}

TEST_F(MLParserTest, EmptyElementsPopInHtmlAndGoToTheAutoCloseStackInXml)
{
    parse("<body><br>");
    EXPECT_EQ(stackNames(parser().FCurTagStack), QStringList{"body"});
    EXPECT_EQ(parser().FAutoCloseTagStack, nullptr);
    parse("<?xml version='1.0'?>\n<body>\n  <br>");
    ASSERT_NE(parser().FAutoCloseTagStack, nullptr);
    // Columns count from 1: two blanks, then the four characters of the br tag, the last at column
    // 6. The line is 3, counted from the XML declaration.
    EXPECT_EQ(parser().FAutoCloseTagStack->EdPos, (TOTAEditPos{6, 3})) << "the column of the >";
    parser().ClearAutoCloseTagPosStack();
    EXPECT_EQ(parser().FAutoCloseTagStack, nullptr);
}

TEST_F(MLParserTest, CloseTagSuggestionsComeFromTheWholeText)
{
    parse("<html>\n<body>\n<p>\n<br>\n<div>", TOTAEditPos{1, 4});
    QStringList closes;
    for (const auto& t : manager.ClosedTags()) {
        closes << t->GetName();
        EXPECT_TRUE(Supports<IOTAMLClosingTag>(t));
    }
    // div is on line 5, after the caret's line; br needs no closing tag.
    EXPECT_EQ(closes, (QStringList{"</p>", "</body>", "</html>"}));
    EXPECT_EQ(Supports<IOTAMLClosingTag>(manager.ClosedTags()[0])->GetLineNumber(), 3);
}

TEST_F(MLParserTest, CaretInATagNameOffersTheEnclosingElement)
{
    // A known name: the enclosing element is the next outer tag.
    const QByteArray t = "<html><body><b";
    const QStringList events = parse(t, TOTAEditPos{int(t.size()), 1});
    // The caret is at column 14, between the bracket and the b. The unfinished tag is reported
    // neither as a tag nor as text.
    EXPECT_EQ(events, (QStringList{"open html 0-6", "open body 6-12"}));
    EXPECT_TRUE(parser().FInTagName);
    ASSERT_TRUE(parser().FNextOuterTag);
    EXPECT_EQ(parser().FNextOuterTag->GetName(), QStringLiteral("body"));
    // At the top of a document: the hidden root.
    parse("<b", TOTAEditPos{2, 1});
    ASSERT_TRUE(parser().FNextOuterTag);
    EXPECT_EQ(parser().FNextOuterTag->GetName(), QStringLiteral("<!--root-->"));
    // An unfinished unknown name: the element before it is kept instead.
    parse("<html><body><ta", TOTAEditPos{15, 1});
    EXPECT_TRUE(parser().FInTagName);
    EXPECT_FALSE(parser().FNextOuterTag);
    ASSERT_TRUE(parser().FPrevCurrentTag);
    EXPECT_EQ(parser().FPrevCurrentTag->GetName(), QStringLiteral("body"));
    EXPECT_TRUE(Supports<IOTAMLNamedTag>(parser().FCurrentTag));
}

TEST_F(MLParserTest, CaretOnAViewComparesByteOffsets)
{
    // "é" is two bytes; the caret stands after "<b>é" on line 2.
    auto buffer = kx::openEditor(QStringLiteral("/w/Page.html"), QStringLiteral("<p>\n<b>\u00e9</b>x"));
    IPtr<Recorder> r(new Recorder);
    parser().AddCallback(r.get());
    parser().Parse(TOTAEditPos{5, 2}, IPtr<IMLBufferProducer>(new TMLBufferProducer(buffer->GetTopView(), 0)), nullptr);
    EXPECT_EQ(r->events, (QStringList{"open p 0-3", "text \n 3-3", "open b 4-7"}));
    EXPECT_EQ(parser().FCurrentTag->GetName(), QStringLiteral("b"));
    r->events.clear();
    // At the very end of the text the end counts as before the caret.
    parser().Parse(TOTAEditPos{10, 2}, IPtr<IMLBufferProducer>(new TMLBufferProducer(buffer->GetTopView(), 0)),
                   nullptr);
    // The x is at byte 13; counted in characters it would be 12.
    EXPECT_EQ(r->events.last(), QStringLiteral("text x 13-13"));
    parser().RemoveCallback(r.get());
    kx::closeAllEditors();
}

TEST_F(MLParserTest, StoppingNeedsEveryCallback)
{
    IPtr<Recorder> one(new Recorder), two(new Recorder);
    // One of the two recorders asks to stop and the other does not, so the first parse runs to its
    // end: two start tags, two end tags and the empty text, 5 reports. Had the second AddCallback
    // registered the same recorder again, it would hold 10.
    one->stop = true;
    parser().AddCallback(one.get());
    parser().AddCallback(one.get()); // once only
    parser().AddCallback(two.get());
    buffer_.setData("<p><b></b></p>");
    buffer_.open(QIODevice::ReadOnly);
    parser().Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, "a.htm")), nullptr);
    EXPECT_EQ(one->events.size(), 5);
    EXPECT_EQ(two->events.size(), 5);
    two->stop = true;
    one->events.clear();
    // The same open buffer is parsed again, so it is rewound. Now both recorders ask to stop, and
    // the parse ends after its first report. The second recorder is not cleared, hence the check
    // reads the first alone.
    buffer_.seek(0);
    parser().Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, "a.htm")), nullptr);
    EXPECT_EQ(one->events, QStringList{"open p 0-3"});
    parser().CallbacksInvalidate();
    EXPECT_EQ(one->invalidated, 1);
    EXPECT_EQ(two->invalidated, 1);
    parser().RemoveCallback(one.get());
    parser().RemoveCallback(two.get());
}

TEST_F(MLParserTest, ACallbackThatRaisesLeavesTheParserUsable)
{
    IPtr<Recorder> r(new Recorder);
    r->raise = true;
    parser().AddCallback(r.get());
    buffer_.setData("<p><b>");
    buffer_.open(QIODevice::ReadOnly);
    // The exception passes out of Parse in the middle of a document, yet the state must be
    // mlpsNone afterwards, or the parser would still look as if it were parsing.
    EXPECT_THROW(parser().Parse(TMLParser::WholeText,
                                IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, "a.htm")), nullptr),
                 Exception);
    EXPECT_EQ(parser().GetParserState(), mlpsNone);
    parser().RemoveCallback(r.get());
    EXPECT_EQ(parse("<p><b>"), (QStringList{"open p 0-3", "open b 3-6", "text  6-5"}));
    // An entry left by the aborted parse would show up here as a third name.
    EXPECT_EQ(stackNames(parser().FFullTagStack), (QStringList{"b", "p"}));
}

TEST_F(MLParserTest, TextIsDecodedWholeAcrossFills)
{
    // Blanks every 7 bytes let the producer cut fills anywhere in the run.
    QByteArray run;
    while (run.size() < 3 * TMLBufferProducer::BufferSize) run += "\xc3\xa9t\xe2\x82\xac ";
    // The pattern is 7 bytes but 4 characters, two of them longer than one byte, so a wrong cut
    // inside a character would garble the text. The run must come back as a single report, and its
    // end is counted in source bytes.
    const QStringList events = parse("<p>" + run + "</p>");
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[1], QStringLiteral("text %1 3-%2").arg(QString::fromUtf8(run)).arg(3 + run.size() - 1));
    // Invalid UTF-8 and NUL bytes are text too.
    const QStringList odd = parse(QByteArray("<p>\xff\xfe\0x\xc3</p>", 12));
    ASSERT_EQ(odd.size(), 4);
    EXPECT_TRUE(odd[1].startsWith("text ")) << odd[1].toStdString();
    // Three bytes of the start tag and five odd ones put the end tag at 8, so offsets count source
    // bytes, whatever the text was decoded to.
    EXPECT_EQ(odd[2], QStringLiteral("close p 8-12"));
}

TEST_F(MLParserTest, AHeldBufferAFileAndAnEditViewReadAlike)
{
    // A buffer is read whole, a file and an edit view in fills: the same
    // reports with the same offsets, across many fills and at the edges.
    QByteArray run;
    while (run.size() < 3 * TMLBufferProducer::BufferSize) run += "<b id=\"k\">\xc3\xa9t</b> x\n";
    // The long text goes beyond three buffer sizes; the single x and the empty text cover input
    // without a tag and without a byte.
    const QList<QByteArray> texts = {"<p>" + run + "</p>", "<p>a</p>", "x", ""};
    for (const QByteArray& text : texts) {
        const QStringList held = parse(text);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(text), text.size());
        ASSERT_TRUE(file.seek(0));
        EXPECT_EQ(parseFrom(IPtr<IMLBufferProducer>(new TMLBufferProducer(&file, 0, QStringLiteral("page.html")))),
                  held)
            << text.left(40).toStdString();
        auto buffer = kx::openEditor(QStringLiteral("/w/page.html"), QString::fromUtf8(text));
        EXPECT_EQ(parseFrom(IPtr<IMLBufferProducer>(new TMLBufferProducer(buffer->GetTopView(), 0))), held)
            << text.left(40).toStdString();
        kx::closeAllEditors();
    }
    // A buffer read from an offset: its offsets count from there, as a file's do.
    // The expected reports are taken first and from a buffer of their own, as
    // parse() rewrites buffer_.
    const QStringList fromStart = parse("<p>x</p>");
    QBuffer offsetBuffer;
    offsetBuffer.setData("abc<p>x</p>");
    ASSERT_TRUE(offsetBuffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseFrom(IPtr<IMLBufferProducer>(new TMLBufferProducer(&offsetBuffer, 3, QStringLiteral("page.html")))),
              fromStart);
}

TEST_F(MLParserTest, ACloseTagInsideADocumentTypeIsNotReported)
{
    // An unterminated declaration leaves the document type open: the close
    // tags met in it have no element and are not reported.
    const QByteArray texts[] = {
        "<!T2.01//EN\" \"x.><svyle>p{}</style><textarea#><b></DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 2.01//EN\" "
        "\"x.dtd\"><script>if (a</b) x</script ></SCRIPT2.01//EN\" \"x.><svyle>p{}</style><textarea#><b></TEXTAREA>",
        "<!DOCTYPE html \"x></p><p>y</p>",
    };
    for (const QByteArray& t : texts) EXPECT_EQ(reportsWithoutElement(t), 0) << t.toStdString();
    EXPECT_EQ(reportsWithoutElement("<p>a</p></b>"), 0) << "a stray close tag keeps its element";
}

TEST_F(MLParserTest, DeepNestingAndLongLinesNeedNoRecursion)
{
    // A depth like this would exhaust the call stack if parsing or clearing the stacks went
    // through nested calls, one for each element.
    const int depth = 100000;
    QByteArray deep;
    deep.reserve(depth * 8);
    for (int i = 0; i < depth; ++i) deep += "<div>";
    // With the caret before the first byte nothing is reported and the caret's stack stays empty,
    // but the text is still read to its end, so the full stack holds all 100000 elements.
    EXPECT_EQ(parse(deep, TOTAEditPos{1, 1}).size(), 0);
    EXPECT_EQ(parser().FFullTagStack.Count(), depth);
    EXPECT_TRUE(parser().FCurTagStack.IsEmpty());
    for (int i = 0; i < depth; ++i) deep += "</div>";
    parse(deep);
    EXPECT_TRUE(parser().FFullTagStack.IsEmpty());

    // 20 MiB without a blank or line break must come back as one text report; the four events are
    // start tag, text, end tag and the empty text.
    QByteArray line(20 * 1024 * 1024, 'x');
    const QStringList events = parse("<p>" + line + "</p>");
    ASSERT_EQ(events.size(), 4);
    EXPECT_TRUE(events[2].startsWith("close p "));
}

TEST_F(MLParserTest, APartialParseStartsInsideItsElement)
{
    // The text from offset 5 lies inside <div>: its close tag is matched.
    buffer_.setData("<div><b>x</b></div><p>");
    buffer_.open(QIODevice::ReadOnly);
    IPtr<IOTAMLTag> div = manager.GetTagFromHashList("DIV");
    IPtr<Recorder> r(new Recorder);
    parser().AddCallback(r.get());
    // Passing div as the enclosing element makes it open from the start, so the div end tag finds
    // its partner and p alone remains. Offsets count from byte 5 of the buffer, which puts b at 0.
    parser().Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 5, "a.htm")), div);
    parser().RemoveCallback(r.get());
    EXPECT_EQ(r->events.first(), QStringLiteral("open b 0-3"));
    EXPECT_EQ(stackNames(parser().FFullTagStack), QStringList{"p"});
}

TEST_F(MLParserTest, FixupsComeAndGoWithEachParse)
{
    // tbody's start tag may be left out: inside table, its tr is offered too.
    auto table = manager.GetTagFromHashList("table"), tr = manager.GetTagFromHashList("tr");
    IPtr<THTMLTag> tbody = tag("tbody");
    tbody->SetRequiresOpeningTag(false);
    tbody->AddTag(tr);
    table->AddTag(IPtr<IOTAMLTag>(tbody.get()));
    auto wrappers = [&] {
        table->SetShowAttributes(false);
        int n = 0;
        for (int i = 0; i < table->GetTagCount(); ++i) n += bool(Supports<IOTAMLWrapperTag>(table->GetTags(i)));
        return n;
    };
    parse("<table>\n", TOTAEditPos{1, 2});
    EXPECT_EQ(parser().FCurrentTag.get(), table.get());
    EXPECT_EQ(wrappers(), 1);
    EXPECT_TRUE(table->LookupTag("tr"));
    parse("<table>\n", TOTAEditPos{1, 2});
    EXPECT_EQ(wrappers(), 1) << "the last parse's wrappers went first";
    parse("<p>", TOTAEditPos{1, 2});
    // No table occurs in this text, yet its wrapper has to be gone: the fixups of the last parse
    // are undone whatever the next one reads.
    EXPECT_EQ(wrappers(), 0);

    // The attributes a tag already has are taken out while the caret is in it.
    auto a = manager.GetTagFromHashList("a");
    parse("<a href='x' ", TOTAEditPos{13, 1});
    // The attribute is taken from the shared element itself and held by the manager while the
    // caret is in the tag. The next parse has to put it back, or href would be lost for later a
    // tags.
    EXPECT_FALSE(a->FindAttribute("href"));
    ASSERT_EQ(manager.GetHiddenAttrCount(), 1);
    EXPECT_TRUE(manager.FindHiddenAttr("HREF"));
    parse("<p>", TOTAEditPos{4, 1});
    EXPECT_TRUE(a->FindAttribute("href"));
    EXPECT_EQ(manager.GetHiddenAttrCount(), 0);
}

TEST_F(MLParserTest, ModesAndTheSchemaFromTheFileName)
{
    const struct {
        const char* file;
        TKibitzMode mode;
        bool asp;
    } cases[] = {
        {"a.XSL", kmXSL, false},  {"a.xslt", kmXSL, false}, {"a.wml", kmWML, false},    {"a.resx", kmResX, false},
        {"a.aspx", kmHTML, true}, {"a.ASCX", kmHTML, true}, {"a.master", kmHTML, true}, {"a.htm", kmHTML, false},
    };
    // The extension is compared without case, and both settings are made anew in each parse: a.htm
    // after a.master turns ASP off again.
    for (const auto& c : cases) {
        parse("<p>", TMLParser::WholeText, QString::fromLatin1(c.file));
        EXPECT_EQ(manager.GetKibitzMode(), c.mode) << c.file;
        EXPECT_EQ(manager.GetIsASPEnabled(), c.asp) << c.file;
    }
    // Raw content is HTML's: in an XSL file a script element is markup.
    EXPECT_EQ(parse("<script><b></b></script>", TMLParser::WholeText, "a.xsl").size(), 5);

    manager.schemaFiles.clear();
    buffer_.close();
    buffer_.setData("<!DOCTYPE html SYSTEM \"strict.dtd\"><p>");
    buffer_.open(QIODevice::ReadOnly);
    parser().BootStrapDTD(IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer_, 0, "a.htm")));
    EXPECT_EQ(manager.schemaFiles, (QStringList{"strict.dtd", "strict.dtd"}));
}

} // namespace

namespace {

TEST_F(MLParserTest, IteratorsWalkTheRegistryAndASnapshotOfTheCaretStack)
{
    const IPtr<ISymbolManagerIterator> tags = GetSymbolManagerIterator(&manager);
    ASSERT_EQ(tags->TagCount(), manager.TagCount());
    QStringList registered;
    for (int i = 0; i < tags->TagCount(); ++i) registered << tags->GetTag(i)->GetName();
    // These are the first calls of tag in the fixture's constructor, in their order, so an element
    // registered ahead of them there changes this list.
    EXPECT_EQ(registered.mid(0, 6), (QStringList{"<!--root-->", "html", "body", "p", "b", "br"}));
    EXPECT_FALSE(tags->GetTag(-1));
    EXPECT_FALSE(tags->GetTag(tags->TagCount()));

    parse("<html><body><p><b>x");
    // The iterator keeps the stack as it is when the iterator is made: the names below are the
    // four elements open at that time, not the single html the next parse leaves.
    const IPtr<ITagStackIterator> stack = GetTagStackIterator(&manager);
    // A later parse leaves the snapshot as it was.
    parse("<html>");
    QStringList names;
    while (stack->HasMore()) names << stack->NextTag()->GetName();
    EXPECT_EQ(names, (QStringList{"b", "p", "body", "html"}));
    // Once used up, NextTag gives null. With a null manager both functions still return an
    // iterator, an empty one, so the result can be used directly.
    EXPECT_FALSE(stack->NextTag());
    EXPECT_FALSE(GetTagStackIterator(nullptr)->HasMore());
    EXPECT_EQ(GetSymbolManagerIterator(nullptr)->TagCount(), 0);
}

} // namespace
