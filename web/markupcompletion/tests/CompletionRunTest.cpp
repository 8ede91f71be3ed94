// Scripted completion runs over real buffers with the HTML 4.01 loose and
// the XHTML 1.0 strict DTDs of the schema folder, through the host's
// completion loop.
#include "CompletionFixture.h"

// Goes the usual way through the loop: "<" opens the list, the letters move the selection to the
// first fitting entry, and Tab accepts it. Only the start of the result is compared, so whatever
// follows the name is left open.
TEST_F(CompletionRun, TypedTagNameAndTabCompletesTheElement)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n|\n</body></html>"));
    type(QStringLiteral("<"));
    ASSERT_TRUE(kx::hintwiseListVisible()) << "\"<\" in element content opens the element list";
    EXPECT_TRUE(kx::hintwiseEntries().contains(QStringLiteral("table")));
    type(QStringLiteral("ta"));
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("table"));
    type(QStringLiteral("\t"));
    EXPECT_TRUE(body(kLoose).startsWith(QStringLiteral("<html><body>\n<table"))) << body(kLoose).toStdString();
}

TEST_F(CompletionRun, GreaterThanAfterAnOpenTagTypesTheEndTag)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n|\n</body></html>"));
    // The three keys pass through an open list: "<" opens it, "p" selects, and ">" accepts and
    // closes the tag. The end tag goes behind the caret, ready for content.
    type(QStringLiteral("<p>"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body>\n<p>|</p>\n</body></html>"));
    EXPECT_FALSE(kx::hintwiseListVisible()) << "\">\" never opens the list";
}

TEST_F(CompletionRun, XhtmlEmptyElementGetsItsSlash)
{
    open(QStringLiteral("/w/page.html"), kXhtmlStrict + QStringLiteral("<html><body><p>\n|\n</p></body></html>"));
    // The XHTML prologue makes the difference: the same keys in a page with the loose doctype
    // leave a plain "<br>". Here " /" is put before the ">", and the caret ends behind the whole
    // tag, with no end tag.
    type(QStringLiteral("<br>"));
    EXPECT_EQ(body(kXhtmlStrict), QStringLiteral("<html><body><p>\n<br />|\n</p></body></html>"));
}

TEST_F(CompletionRun, EntityAcceptedGetsItsSemicolon)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p>|</p></body></html>"));
    // A typed "&" reads the parse of the list before it: a list asked for
    // here first, whatever an earlier case in this process parsed last.
    ASSERT_TRUE(kx::hintwiseRequest(view));
    kx::hintwiseCancel();
    type(QStringLiteral("&nb"));
    ASSERT_TRUE(kx::hintwiseListVisible());
    EXPECT_TRUE(provider()->ShowEntities());
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("nbsp"));
    // The typed "nb" is replaced by the full name and the ";" is added, so the caret stands behind
    // a finished entity.
    type(QStringLiteral("\r"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><p>&nbsp;|</p></body></html>"));
}

TEST_F(CompletionRun, EqualsAfterAnAttributeWithValuesQuotesAndListsTheValues)
{
    provider()->SetQuoteAttributeValues(true);
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p align|></p></body></html>"));
    // With quoting on, "=" writes both quotes, puts the caret between them and still opens the
    // list, though a request made inside a quoted value is refused.
    type(QStringLiteral("="));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><p align=\"|\"></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseListVisible());
    EXPECT_EQ(kx::hintwiseEntries(), (QStringList{"center", "justify", "left", "right"}));
    type(QStringLiteral("c"));
    // Typing narrows this list to the fitting values and does not just move the selection.
    EXPECT_EQ(kx::hintwiseEntries(), QStringList{"center"});
    type(QStringLiteral("\r"));
    // Compares the plain text without the caret mark, so where the caret ends after accepting is
    // left open.
    EXPECT_EQ(buffer->Text().mid(kLoose.size()), QStringLiteral("<html><body><p align=\"center\"></p></body></html>"));
}
