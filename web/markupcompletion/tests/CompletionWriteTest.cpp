// Writing attribute values into the source, read-only buffers, and the
// bad-input sweep over every caret position of real pages.
#include "CompletionFixture.h"

#include <QFile>

namespace {

// Checks what the completion provider writes into an open page and what it must leave alone. A
// table of cases drives CompleteAttributeInView with offsets computed from the page text; the
// other tests pass fixed offsets, go through InvokeTagAttributeEditor, type keys, or request the
// hint list at many caret offsets. Each test opens a page first, since the fixture's view and
// buffer are what the calls act on. A refusal is judged by the result or exception and by the
// buffer's text staying the same.
struct ValueCase {
    const char* name;
    const char* text; // the buffer
    const char* attr; // the attribute as written ("" when not yet there)
    const char* oldVal;
    const char* newVal;
    // Goes to SetQuoteAttributeValues. With false the result is still quoted when the old value
    // was, when the attribute is new, or when the new value holds a blank, a greater-than, a
    // backquote or a quote.
    bool quoting;
    const char* result; // nullptr: nothing written
};

} // namespace

// A row with attr replaces or removes that attribute. A row with an empty attr inserts title at
// the tag's end, with start, end and value start all on that one offset.
TEST_F(CompletionRun, CompleteAttributeInViewRangesQuotesAndSafeForm)
{
    // The rows fix how a delimiter is chosen and kept. An existing pair stays, and a double quote
    // inside a double-quoted value becomes &quot;. A new attribute takes double quotes, or single
    // ones if the value holds a double quote; if it holds both kinds, the single quote becomes
    // &#39;. Removing an attribute leaves the blanks on both sides of it.
    const ValueCase cases[] = {
        {"empty value removes the attribute", "<b><p align=\"left\" id=x>t</p>", "align=\"left\"", "left", "", false,
         "<b><p  id=x>t</p>"},
        {"quoted value keeps its quotes", "<b><p align=\"left\" id=x>t</p>", "align=\"left\"", "left", "right", false,
         "<b><p align=\"right\" id=x>t</p>"},
        {"single quotes stay", "<b><p align='left'>t</p>", "align='left'", "left", "right", false,
         "<b><p align='right'>t</p>"},
        {"unquoted ordinary value as before", "<b><p id=x>t</p>", "id=x", "x", "y", false, "<b><p id=y>t</p>"},
        {"unquoted, quoting on", "<b><p id=x>t</p>", "id=x", "x", "y", true, "<b><p id=\"y\">t</p>"},
        {"a blank needs quotes", "<b><p id=x>t</p>", "id=x", "x", "a b", false, "<b><p id=\"a b\">t</p>"},
        {"a greater-than needs quotes", "<b><p id=x>t</p>", "id=x", "x", "x>y", false, "<b><p id=\"x>y\">t</p>"},
        {"a backquote needs quotes", "<b><p id=x>t</p>", "id=x", "x", "a`b", false, "<b><p id=\"a`b\">t</p>"},
        {"a quote cannot leave the value", "<b><p align=\"left\">t</p>", "align=\"left\"", "left", "a\" onclick=\"x",
         false, "<b><p align=\"a&quot; onclick=&quot;x\">t</p>"},
        {"an unquoted value with a quote", "<b><p id=x>t</p>", "id=x", "x", "a\"b", false,
         "<b><p id=\"a&quot;b\">t</p>"},
        {"new attribute: double quotes", "<b><p id=x>t</p>", "", "", "v", false, "<b><p id=x title=\"v\">t</p>"},
        {"new attribute with a double quote: single quotes", "<b><p id=x>t</p>", "", "", "say \"hi\"", false,
         "<b><p id=x title='say \"hi\"'>t</p>"},
        {"new attribute with both quotes", "<b><p id=x>t</p>", "", "", "a\"b'c", false,
         "<b><p id=x title='a\"b&#39;c'>t</p>"},
        {"new attribute at the very end", "<b><p id=x", "", "", "v", false, "<b><p id=x title=\"v\""},
        {"unchanged value", "<b><p id=x>t</p>", "id=x", "x", "x", false, nullptr},
    };
    for (const ValueCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        open(QStringLiteral("/w/page.html"), text);
        const QString attr = QString::fromLatin1(c.attr);
        const QString name = attr.isEmpty() ? QStringLiteral("title") : attr.section(QLatin1Char('='), 0, 0);
        // The search starts at 3 to pass the greater-than of the leading b tag, which is at 2. In
        // the plain id=x pages it finds 10; the page that stops inside its tag has none, and its
        // size stands in for the tag's end.
        const qsizetype tagEnd =
            text.indexOf(QLatin1Char('>'), 3) < 0 ? text.size() : text.indexOf(QLatin1Char('>'), 3);
        int start = int(tagEnd), end = int(tagEnd), valueStart = int(tagEnd);
        // From here on this variable hides the fixture's open() in the loop body, so the page has
        // to be opened above it. Zero means the value has no quote on that side.
        char open = 0, close = 0;
        if (!attr.isEmpty()) {
            start = int(text.indexOf(attr));
            end = start + int(attr.size());
            // One past the equals sign, which is the opening quote if there is one: align="left"
            // starts at 6, has its value at 12 and ends at 18. For id=x the three are 6, 9 and 10.
            valueStart = start + int(name.size()) + 1;
            const QChar q = attr.at(name.size() + 1);
            if (q == u'"' || q == u'\'') open = close = char(q.unicode());
        }
        provider()->SetQuoteAttributeValues(c.quoting);
        const bool wrote = provider()->CompleteAttributeInView(
            name, QString::fromLatin1(c.newVal), QString::fromLatin1(c.oldVal), start, end, int(tagEnd), valueStart,
            IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view)), open, close, ParserContext(pcNone), false, true);
        EXPECT_EQ(wrote, c.result != nullptr) << c.name;
        EXPECT_EQ(buffer->Text(), c.result ? QString::fromLatin1(c.result) : text) << c.name;
        // Removed and unchanged values leave no new text to stand before. Comparing one character
        // is enough for the position and avoids the escapes: a"b is in the buffer as a&quot;b, but
        // both begin with a.
        if (c.result && *c.newVal) {
            const QString after =
                buffer->Text().mid(kx::caretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view))));
            EXPECT_TRUE(after.startsWith(QString::fromLatin1(c.newVal).left(1)))
                << c.name << ": the caret before the value";
        }
        // The next row opens the same path with other text, so this editor must be gone by then.
        kx::closeAllEditors();
    }
}

// A range that starts at 0 is refused even for a plain removal, and a null view gives false
// instead of a crash.
TEST_F(CompletionRun, NothingIsWrittenAtOffsetZeroOrWithoutAView)
{
    // Offsets in this text: the name at 0, the value at 3, the tag's end at 4.
    open(QStringLiteral("/w/page.html"), QStringLiteral("id=x>"));
    const auto v = IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view));
    EXPECT_FALSE(
        provider()->CompleteAttributeInView("id", "", "x", 0, 4, 4, 3, v, 0, 0, ParserContext(pcNone), false, false));
    EXPECT_FALSE(provider()->CompleteAttributeInView("id", "y", "x", 0, 4, 4, 3, nullptr, 0, 0, ParserContext(pcNone),
                                                     false, false));
    EXPECT_EQ(buffer->Text(), QStringLiteral("id=x>"));
}

TEST_F(CompletionRun, ValueInsideAStringContextIsWrittenQuoted)
{
    // Here id starts at 6, the two quotes are at 9 and 10, and the tag ends at 11. The result must
    // hold one pair of quotes, neither doubled nor left open.
    open(QStringLiteral("/w/page.html"), QStringLiteral("<b><p id=\"\">t</p>"));
    const auto v = IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view));
    // The range: the value's start, one byte for the string context and
    // one for the opening quote (the value has no closing one yet).
    EXPECT_TRUE(provider()->CompleteAttributeInView("id", "v", "", 6, 11, 11, 9, v, '"', 0,
                                                    ParserContext(pcNone) | ParserContext(pcString), false, false));
    EXPECT_EQ(buffer->Text(), QStringLiteral("<b><p id=\"v\">t</p>"));
}

TEST_F(CompletionRun, ReadOnlyBufferRefusesEveryWrite)
{
    const QString page = kLoose + QStringLiteral("<html><body><p align=\"left\" |>x</p></body></html>");
    open(QStringLiteral("/w/page.html"), page);
    // Taken from the buffer because page still has the bar that marks the caret.
    const QString before = buffer->Text();
    ASSERT_TRUE(kx::hintwiseRequest(view)) << "a parse that reached the tag";
    kx::hintwiseCancel();
    buffer->SetIsReadOnly(true);
    const auto v = IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view));
    const int tagEnd = int(buffer->Text().indexOf(QStringLiteral(">x")));
    EXPECT_ANY_THROW(provider()->InvokeTagAttributeEditor("align", v, 0, "p", "left", '"', '"', tagEnd,
                                                          ParserContext(pcNone), false, false));
    EXPECT_FALSE(provider()->GetQuoteAttributeValues()) << "the quote flag comes back also on failure";
    // An attribute the element does not have gives false, not an exception, even while the buffer
    // is read-only.
    EXPECT_FALSE(
        provider()->InvokeTagAttributeEditor("nope", v, 0, "p", "", 0, 0, tagEnd, ParserContext(pcNone), false, false));
    // Accepting an attribute, an element, an entity: each refuses whole.
    for (const char* keys : {"al\t", "<\t"}) {
        EXPECT_ANY_THROW(type(QString::fromLatin1(keys))) << keys;
        // Drops whatever the refused keys left pending, so that the next round starts without it.
        kx::hintwiseCancel();
    }
    // Besides proving the refusals, this keeps tagEnd valid: it was computed before them and is
    // used again below.
    EXPECT_EQ(buffer->Text(), before);
    buffer->SetIsReadOnly(false);
    // Writable again: the editor writes the value, quoted.
    EXPECT_TRUE(provider()->InvokeTagAttributeEditor("align", v, 0, "p", "left", '"', '"', tagEnd,
                                                     ParserContext(pcNone), false, false));
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("<p align=\"center\" >x")));
    EXPECT_FALSE(provider()->GetQuoteAttributeValues());
}

TEST_F(CompletionRun, OddInputsNeverRaise)
{
    // Text that is not valid UTF-16 (a lone surrogate), a value of
    // megabytes, a caret beyond the end of its line.
    const QString bad =
        QStringLiteral("<html><body><p title=\"") + QChar(0xD800) + QStringLiteral("\">|</p></body></html>");
    // 3 << 20 is 3145728 characters, all on one line and all before the caret.
    const QString huge = QStringLiteral("<html><body><p title=\"") + QString(3 << 20, QLatin1Char('v'))
                         + QStringLiteral("\" |>x</p></body></html>");
    for (const QString& page : {bad, huge}) {
        open(QStringLiteral("/w/page.html"), kLoose + page);
        EXPECT_NO_THROW(kx::hintwiseRequest(view));
        EXPECT_NO_THROW(kx::hintwiseCancel());
        // Opens a tag and then an entity, with Escape after each, so both ways into completion run
        // on the odd text.
        EXPECT_NO_THROW(type(QStringLiteral("<\x1b&\x1b")));
        kx::closeAllEditors();
    }
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n<p>\n</body></html>"));
    view->SetCursorPos({40, 2});
    EXPECT_NO_THROW(type(QStringLiteral("<ta\t")));
    // Not raising is not enough here: the accepted element must also reach the buffer from a caret
    // set past the line's end.
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("<table"))) << buffer->Text().toStdString();
}

TEST_F(CompletionRun, SweepOverEveryCaretPositionOfRealPages)
{
    struct Page {
        const char* file;
        bool autoComplete;
    } pages[] = {{"sample.html", true}, {"deck.wml", false}, {"style.xsl", false}};
    for (const Page& page : pages) {
        QFile f(QStringLiteral(KX_MARKUP_TEST_DIR "/pages/") + QString::fromLatin1(page.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.file;
        const QString text = QString::fromUtf8(f.readAll());
        // Set before the page is opened and for each page anew, because the value would otherwise
        // carry over from the page before.
        kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\Hintwise"),
                                               QStringLiteral("Auto Code Completions"),
                                               kx::SettingsValue::string(page.autoComplete ? "True" : "False"));
        open(QStringLiteral("/w/") + QString::fromLatin1(page.file), text);
        // The end of the text is a caret position too, hence the inclusive bound.
        for (qsizetype at = 0; at <= text.size(); ++at) {
            kx::setCaretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view)), at);
            ASSERT_NO_THROW(kx::hintwiseRequest(view)) << page.file << " at " << at;
            if (kx::hintwiseListVisible()) {
                // With an entry selected, Escape has something it could wrongly accept; the text
                // check below would show it.
                kx::hintwiseSelect(kx::hintwiseEntries().size() - 1);
                ASSERT_NO_THROW(kx::hintwiseKey(view, QChar(27))) << page.file << " at " << at;
            }
            // Compared at each offset, and fatal, so the message names the first position that
            // changed the page; later offsets would no longer match the text.
            ASSERT_EQ(buffer->Text(), text) << page.file << " at " << at << ": changed without acceptance";
        }
        kx::closeAllEditors();
    }
}
