// Tests of the text source of a parse (over views, source editors and
// streams), the name hash, schema file names and the small helpers.
#include "markupcompletion/MLParserUtils.h"

#include "MarkupFixture.h"
#include "hostdesign/EditorAPI.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One successful FillBuffer call, kept as a copy of its bytes together with the offset the
// producer reported for the first of them.
struct Fill {
    QByteArray bytes;
    int firstOffset;
};

// Every fill until the producer gives up, with the offset of its first byte.
QList<Fill> drain(IMLBufferProducer* p)
{
    // Each byte is fetched through BufferAtOffset, whose null result marks the end of the fill.
    // The pointer is tested and not the character, so a NUL inside the text would not end the copy
    // early. A successful fill has to hold at least one byte, because its first pointer is used
    // below.
    QList<Fill> fills;
    while (p->FillBuffer()) {
        const char* first = p->BufferAtOffset(0);
        QByteArray b;
        int i = 0;
        while (const char* c = p->BufferAtOffset(i)) {
            b += *c;
            ++i;
        }
        // Goes through the raw pointer, since BufferAtOffset returns null for this position.
        // Callers that build a QByteArray from the bare pointer depend on this terminator.
        EXPECT_EQ(first[b.size()], '\0') << "a NUL follows each fill";
        fills.append({b, p->BufferOffset(first)});
        // The cap keeps a producer that never reports its end from hanging the test; the cases
        // here need two fills at most.
        if (fills.size() > 100) break;
    }
    return fills;
}

struct ProducerTest : ::testing::Test {
    // Several tests open editors under the same paths, so what one leaves open must not reach the
    // next.
    void TearDown() override { kx::closeAllEditors(); }
};

} // namespace

// Runs each text through a stream and through an editor view, and expects the same cuts and
// offsets from both.
TEST_F(ProducerTest, FillsAreCutAfterTheLastBlankAndStreamsMoveBack)
{
    const int N = TMLBufferProducer::BufferSize;
    struct Case {
        const char* what;
        QByteArray text;
        QList<int> fillSizes;
    };
    const QByteArray word(N, 'w');
    // In the second case N - 10 letters, one blank and 9 letters make exactly N bytes. The text
    // would fit in one fill, yet it is cut after the blank at N - 9, which leaves 9 bytes for the
    // next. In the third case there is no blank to cut at, so N bytes go out and the 4 of "tail"
    // follow.
    const QList<Case> cases = {
        {"exactly 16384 bytes ending with a blank: one fill", QByteArray(N - 1, 'a') + ' ', {N}},
        {"ending inside a word: the second fill starts at the word",
         QByteArray(N - 10, 'a') + ' ' + QByteArray(9, 'b'),
         {N - 9, 9}},
        {"a run without a blank is delivered whole", word + "tail", {N, 4}},
        {"a short source: one fill", "<p>hello</p>", {12}},
        {"empty: no fill", "", {}},
    };
    for (const Case& c : cases) {
        QBuffer stream;
        // The data is set before opening because QBuffer ignores setData while it is open.
        stream.setData(c.text);
        stream.open(QIODevice::ReadOnly);
        IPtr<IMLBufferProducer> fromStream(new TMLBufferProducer(&stream, 0, QStringLiteral("s.html")));
        auto buffer = kx::openEditor(QStringLiteral("/w/p.html"), QString::fromLatin1(c.text));
        IPtr<IMLBufferProducer> fromView(new TMLBufferProducer(buffer->GetTopView(), 0));
        for (IMLBufferProducer* p : {fromStream.get(), fromView.get()}) {
            const QList<Fill> fills = drain(p);
            QList<int> sizes;
            QByteArray joined;
            for (const Fill& f : fills) {
                // At this point joined holds the earlier fills only, so its size is where this
                // fill must begin: 0 and then N - 9 in the second case.
                EXPECT_EQ(f.firstOffset, joined.size()) << c.what;
                sizes.append(int(f.bytes.size()));
                joined += f.bytes;
            }
            EXPECT_EQ(sizes, c.fillSizes) << c.what;
            EXPECT_EQ(joined, c.text) << c.what << ": nothing lost or repeated";
        }
    }
}

TEST_F(ProducerTest, OffsetsAndEofAsTheParserReadsThem)
{
    QBuffer stream;
    stream.setData("abc<p>x</p>");
    stream.open(QIODevice::ReadOnly);
    // Start offset 3 skips "abc" and leaves the 8 bytes of "<p>x</p>", at indexes 0 to 7.
    IPtr<IMLBufferProducer> s(new TMLBufferProducer(&stream, 3, QStringLiteral("/w/s.html")));
    EXPECT_FALSE(s->Eof()) << "false before the first fill";
    EXPECT_EQ(s->BufferOffset(nullptr), 0);
    ASSERT_TRUE(s->FillBuffer());
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->BufferOffset(s->BufferAtOffset(0)), 0) << "a stream producer counts from its start offset";
    EXPECT_EQ(*s->BufferAtOffset(0), '<');
    EXPECT_EQ(*s->BufferAtOffset(7), '>') << "the last byte of the fill";
    EXPECT_EQ(s->BufferAtOffset(8), nullptr);
    EXPECT_EQ(s->BufferAtOffset(-1), nullptr);
    EXPECT_FALSE(s->FillBuffer());
    // Eof is true only between the fill that used up the source and the next attempt, so a reading
    // loop should end on the result of FillBuffer, as drain does.
    EXPECT_FALSE(s->Eof()) << "false after the fill that found nothing";
    // With a null pointer the result is the number of bytes delivered so far: 0 before the first
    // fill, 8 now.
    EXPECT_EQ(s->BufferOffset(nullptr), 8);
    EXPECT_EQ(s->GetFilename(), QStringLiteral("/w/s.html"));
    EXPECT_FALSE(Supports<IMLBufferProducerInternal>(s)->GetEditView());

    // "é" is two bytes: offsets are byte offsets of the UTF-8 text.
    auto buffer = kx::openEditor(QStringLiteral("/w/Page.html"), QStringLiteral("ab\u00e9<p>"));
    // The text is 7 bytes: 61 62 C3 A9 3C 70 3E. Offset 3 therefore lands on A9, the second half
    // of the two-byte character, and the fill starts there without moving to a character boundary.
    IPtr<IMLBufferProducer> v(new TMLBufferProducer(buffer->GetTopView(), 3));
    ASSERT_TRUE(v->FillBuffer());
    EXPECT_EQ(v->BufferOffset(v->BufferAtOffset(0)), 3) << "an editor producer counts from the text's start";
    EXPECT_EQ(QByteArray(v->BufferAtOffset(0)), QByteArray("\xa9<p>")) << "bytes as they come";
    // Index 3 of this fill is the closing '>', and 3 + 3 = 6 is its place in the whole text.
    EXPECT_EQ(v->BufferOffset(v->BufferAtOffset(3)), 6);
    EXPECT_EQ(v->GetFilename(), QStringLiteral("/w/Page.html"));
    EXPECT_EQ(Supports<IMLBufferProducerInternal>(v)->GetEditView().get(), buffer->GetTopView().get());
}

TEST_F(ProducerTest, HeldTextAndSizeHint)
{
    // A buffer stream hands its bytes over shared, from its start offset,
    // and only before the first fill; the other sources read in fills.
    QBuffer stream;
    stream.setData("abc<p>x</p>");
    stream.open(QIODevice::ReadOnly);
    IPtr<TMLBufferProducer> whole(new TMLBufferProducer(&stream, 0, QStringLiteral("s.html")));
    const QByteArray held = whole->HeldText();
    EXPECT_EQ(held, QByteArray("abc<p>x</p>"));
    EXPECT_TRUE(held.isSharedWith(stream.data())) << "the buffer's bytes, not a copy";
    EXPECT_EQ(whole->SizeHint(), 11);
    // Reads the same stream as the producer above, which was never filled. The hint drops by the
    // start offset: 11 - 3 = 8.
    IPtr<TMLBufferProducer> part(new TMLBufferProducer(&stream, 3, QStringLiteral("s.html")));
    EXPECT_EQ(part->HeldText(), QByteArray("<p>x</p>"));
    EXPECT_EQ(part->SizeHint(), 8);
    ASSERT_TRUE(part->FillBuffer());
    // isNull is stricter than isEmpty: a null array says there is no held text to take, which
    // differs from holding an empty one.
    EXPECT_TRUE(part->HeldText().isNull()) << "once filling has begun";

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("<p>x</p>");
    // Writing leaves the file position behind the last byte, so it is put back to the start before
    // the producer gets the file.
    file.seek(0);
    IPtr<TMLBufferProducer> fromFile(new TMLBufferProducer(&file, 0, QStringLiteral("f.html")));
    EXPECT_TRUE(fromFile->HeldText().isNull()) << "a file is read in fills";
    EXPECT_EQ(fromFile->SizeHint(), 8);

    // "é" is two bytes: the hint counts the bytes left after the offset.
    auto buffer = kx::openEditor(QStringLiteral("/w/Page.html"), QStringLiteral("ab\u00e9<p>"));
    IPtr<TMLBufferProducer> view(new TMLBufferProducer(buffer->GetTopView(), 3));
    EXPECT_TRUE(view->HeldText().isNull());
    // 7 bytes of UTF-8 less the 3 skipped; counting characters would give 6 - 3 = 3.
    EXPECT_EQ(view->SizeHint(), 4);
    // The typed null pointer selects the source editor constructor. The hint of -1 keeps "unknown"
    // apart from a source with 0 bytes left.
    IPtr<TMLBufferProducer> none(new TMLBufferProducer(IPtr<IOTASourceEditor>(), 0));
    EXPECT_EQ(none->SizeHint(), -1) << "no source: nothing known";
}

TEST_F(ProducerTest, SourceEditorReadsItsMatchingViewElseItself)
{
    auto buffer = kx::openEditor(QStringLiteral("/w/Page.HTML"), QStringLiteral("<b>x</b>"));
    // With two views on the buffer, the check against GetEditView(0) shows that the first one is
    // chosen.
    auto second = buffer->AddView();
    struct Case {
        const char* what;
        QString editorName;
        bool readsView;
    };
    for (const Case& c : {Case{"same name without case: the first view", QStringLiteral("/w/page.html"), true},
                          Case{"no view matches: the editor itself", QStringLiteral("/w/other.html"), false}}) {
        IPtr<IOTASourceEditor> editor(new TSourceEditor(buffer, c.editorName));
        IPtr<TMLBufferProducer> p(new TMLBufferProducer(editor, 1));
        // The reported name is the editor's own spelling, even when a view of the buffer named
        // "/w/Page.HTML" supplies the text.
        EXPECT_EQ(p->GetFilename(), c.editorName) << c.what;
        EXPECT_EQ(p->GetEditView().get(), c.readsView ? buffer->GetEditView(0).get() : nullptr) << c.what;
        ASSERT_TRUE(p->FillBuffer()) << c.what;
        // Both routes reach the same buffer, so the bytes agree and only GetEditView tells which
        // route was taken. Offset 1 drops the leading '<'.
        EXPECT_EQ(QByteArray(p->BufferAtOffset(0)), QByteArray("b>x</b>")) << c.what;
        EXPECT_EQ(p->BufferOffset(p->BufferAtOffset(0)), 1) << c.what;
        EXPECT_TRUE(p->CreateReader()) << c.what;
    }
    IPtr<TMLBufferProducer> none(new TMLBufferProducer(IPtr<IOTASourceEditor>(), 0));
    EXPECT_FALSE(none->FillBuffer()) << "no reader: an empty fill";
}

TEST(MarkupHash, CaseBlindAndOverloadsAgree)
{
    EXPECT_EQ(Hash(QStringLiteral("TABLE")), Hash(QStringLiteral("table")));
    EXPECT_EQ(Hash(QStringView()), 0);
    EXPECT_EQ(Hash(QByteArrayView("")), 0);
    for (const char* s : {"TABLE", "a", "xhtml1-strict.dtd", "%inline;", "Z_9"})
        EXPECT_EQ(Hash(QString::fromLatin1(s)), Hash(QByteArrayView(s))) << s;
    // 'A'|0x20 = 'a' (97), three of them: 291 kept in 8 bits.
    EXPECT_EQ(Hash(QByteArrayView("AAA")), 291 & 0xFF);
    int high = 0;
    // Four tildes add up to 4 * 126 = 504, well past 8 bits, and the last string covers bytes
    // above 0x7F.
    for (const char* s : {"zzzzzzzz", "~~~~", "\xff\xfe"}) high = std::max(high, Hash(QByteArrayView(s)));
    EXPECT_LE(high, 255);
}

TEST(MarkupHash, LowerHashIsTheHashOfTheLoweredText)
{
    // ASCII of every kind, and text whose lowering is not the bit $20:
    // Latin-1 and Greek capitals, the dotted capital I (lowered to two
    // characters) and a sharp s (no single upper case).
    const QString cases[] = {QString(),
                             QStringLiteral("TABLE"),
                             QStringLiteral("kest_TagCase"),
                             QStringLiteral("asp:Button"),
                             QStringLiteral("@[]^_`{|}~09"),
                             QStringLiteral("\u00C4RGER"),
                             QStringLiteral("\u0394\u03A3x"),
                             QStringLiteral("\u0130d"),
                             QStringLiteral("Stra\u00DFe")};
    // Characters such as '@' (0x40) and '`' (0x60) differ only in the bit 0x20, yet toLower leaves
    // both alone. They are among the cases because a shortcut that sets the bit must still agree
    // with the hash of the lowered text.
    for (const QString& s : cases) EXPECT_EQ(LowerHash(s), Hash(s.toLower())) << qPrintable(s);
    // Where lowering is more than the bit, the lowered text decides.
    EXPECT_NE(LowerHash(QStringLiteral("\u0130")), Hash(QStringLiteral("\u0130")));
    // U+03A9 already has the bit 0x20 set, so setting it changes nothing, while its lower case is
    // U+03C9, a different value.
    EXPECT_NE(LowerHash(QStringLiteral("\u03A9")), Hash(QStringLiteral("\u03A9")));
}

TEST(MarkupSchemaFileName, TableDefaultsLatin1AndLastComponent)
{
    SchemaFolder folder;
    const QString dir = folder.path();
    // The expected paths below are built from dir, so the test stops here if the fixture's folder
    // is not the one in use.
    ASSERT_EQ(MarkupSchemaFolder(), dir);
    struct Case {
        QString source;
        TKibitzMode mode;
        QString expected;
    };
    // A known identifier decides the file whatever the mode: the 4.01 Transitional row gives
    // loose.dtd even under kmWML. An empty or unknown identifier falls back to the mode's default.
    // kmXML has none, so empty gives the bare folder and an unknown identifier comes back
    // unchanged. Paths and URLs keep only what follows the last slash or backslash, so
    // "../../etc/passwd" stays inside the folder and "dir/" leaves no name at all.
    const QList<Case> cases = {
        {{}, kmHTML, dir + "loose.dtd"},
        {{}, kmXSL, dir + "xsl.dtd"},
        {{}, kmWML, dir + "wml12.dtd"},
        {{}, kmResX, dir + "resxschema.xsd"},
        {{}, kmXML, dir},
        {"-//W3C//DTD XHTML 1.0 Frameset//EN", kmHTML, dir + "xhtml1-frameset.dtd"},
        {"-//W3C//DTD XHTML 1.0 Strict//EN", kmXML, dir + "xhtml1-strict.dtd"},
        {"-//W3C//DTD XHTML 1.0 Transitional//EN", kmHTML, dir + "xhtml1-transitional.dtd"},
        {"-//W3C//DTD HTML 3.2 Final//EN", kmHTML, dir + "HTML3.2.dtd"},
        {"-//IETF//DTD HTML//EN", kmHTML, dir + "HTML2.dtd"},
        {"-//IETF//DTD HTML 2.0 Strict//EN", kmHTML, dir + "HTML2-strict.dtd"},
        {"-//W3C//DTD HTML 4.01//EN", kmHTML, dir + "strict.dtd"},
        {"-//W3C//DTD HTML 4.01 Transitional//EN", kmWML, dir + "loose.dtd"},
        {"-//W3C//DTD HTML 4.01 Frameset//EN", kmHTML, dir + "frameset.dtd"},
        {"-//W3C//ENTITIES Latin1//EN//HTML", kmHTML, dir + "HTMLlat1.ent"},
        {"-//W3C//ENTITIES Symbols//EN//HTML", kmHTML, dir + "HTMLsymbol.ent"},
        {"-//W3C//ENTITIES Special//EN//HTML", kmHTML, dir + "HTMLspecial.ent"},
        // Case-sensitive: another letter case matches no row.
        {"-//w3c//DTD HTML 4.01//EN", kmHTML, dir + "loose.dtd"},
        {"-//Unknown//DTD X//EN", kmWML, dir + "wml12.dtd"},
        {"-//Unknown//DTD X//EN", kmXML, "-//Unknown//DTD X//EN"},
        {"ISO 8879-1986//ENTITIES Added Latin 1//EN//HTML", kmHTML, dir + "HTMLlat1.ent"},
        {"http://www.w3.org/TR/xhtml1/DTD/xhtml-lat1.ent", kmHTML, dir + "xhtml-lat1.ent"},
        {"c:\\dtds\\sub/x\\mine.dtd", kmHTML, dir + "mine.dtd"},
        {"../../etc/passwd", kmHTML, dir + "passwd"},
        {"dir/", kmHTML, dir},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSchemaFileName(c.source, c.mode), c.expected) << c.source.toStdString();
}

TEST(MarkupHelpers, PredicatesCounterAndTexts)
{
    // The predicate is negative: false means the text is one of these keywords. The match is
    // exact, so "cdata" and "CDATA " with a trailing blank count as ordinary identifiers.
    for (const char* k : {"CDATA", "EMPTY", "ENTITIES", "ENTITY", "ENUMERATION", "ID", "IDREF", "IDREFS", "NAME",
                          "NMTOKEN", "NMTOKENS", "NOTATION", "NUMBER"})
        EXPECT_FALSE(IdentIsNotDTDType(QString::fromLatin1(k))) << k;
    for (const char* n : {"cdata", "X", "", "left", "CDATA "})
        EXPECT_TRUE(IdentIsNotDTDType(QString::fromLatin1(n))) << n;
    // Unlike the keywords above, these match in any letter case, but the three dots are required
    // and a fourth breaks the match.
    for (const char* e : {"uri...", "URI...", "color...", "Color..."})
        EXPECT_TRUE(IdentIsAttributeEditor(QString::fromLatin1(e))) << e;
    for (const char* e : {"uri", "color", "uri....", ""})
        EXPECT_FALSE(IdentIsAttributeEditor(QString::fromLatin1(e))) << e;
    // Only the step between two draws is checked, because other tests in this process may have
    // moved the counter already. The two declarators are evaluated in order, so a is drawn first.
    const int a = NewID(), b = NewID();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(sMLElement, QStringLiteral("Element  "));
    EXPECT_EQ(sMLAttribute, QStringLiteral("Attribute  "));
}

// The counter's first numbers, drawn in a fresh process (the test program
// run again for this case alone), whatever this process drew before.
TEST(NewIDTest, FirstValueIsZero)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // This style runs the test program anew for the child. A merely forked child would inherit the
    // counter as this process left it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The numbers go to stderr because that is the output the pattern is matched against. They are
    // drawn in separate statements since the order in which function arguments are evaluated is
    // not fixed.
    EXPECT_EXIT(
        {
            const int first = NewID();
            const int second = NewID();
            std::fprintf(stderr, "drawn %d %d\n", first, second);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "drawn 0 1\n");
    // The flag is global to the test program, so the saved style is put back for later tests.
    // EXPECT_EXIT does not return on failure, so this line is reached either way.
    GTEST_FLAG_SET(death_test_style, style);
}
