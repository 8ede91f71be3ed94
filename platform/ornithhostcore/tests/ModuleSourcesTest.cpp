// Tests of the source-template helpers: resource splitting, formatting with
// index specifiers, identifier checks and Pascal string contents.
#include "ornithhostcore/ModuleSources.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ModuleSourcesTest, SplitsAResourceIntoItsPieces)
{
    const TTextResource res[] = {{"ONE", "a|b|c||"}, {"Two", "x"}};
    // The name is matched without regard to case. "a|b|c||" splits into five pieces, the last two
    // empty, and asking for three drops those two.
    EXPECT_EQ(InitModuleSources(res, QStringLiteral("one"), 3), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(InitModuleSources(res, QStringLiteral("ONE"), 5), (QStringList{"a", "b", "c", "", ""}));
    // Asking for more pieces than the text has, six against five, raises the same exception as an
    // unknown name.
    EXPECT_THROW(InitModuleSources(res, QStringLiteral("ONE"), 6), EResNotFound);
    EXPECT_THROW(InitModuleSources(res, QStringLiteral("Three"), 1), EResNotFound);
}

TEST(ModuleSourcesTest, FormatsWithIndexSpecifiers)
{
    // An index picks its argument however often it is used: Form1, at index 1, is inserted three
    // times.
    EXPECT_EQ(FormatSource(QStringLiteral("unit %0:s; T%1:s = class(T%2:s) %1:s: T%1:s;"), {"U", "Form1", "Form"}),
              QStringLiteral("unit U; TForm1 = class(TForm) Form1: TForm1;"));
    const TVarRec args[] = {QStringLiteral("X"), 7};
    IPtr<IOTAFile> f = FormatFile(QStringLiteral("/tmp/u.pas"), QStringLiteral("%s=%d"), args);
    EXPECT_EQ(f->GetSource(), QStringLiteral("X=7"));
    // The cast is valid only because FormatFile returns a TStringFile behind the IOTAFile
    // interface.
    EXPECT_EQ(static_cast<TStringFile*>(f.get())->FileName(), QStringLiteral("/tmp/u.pas"));
    EXPECT_TRUE(StringFileAge(QStringLiteral("x"))->GetAge().isValid());
}

TEST(ModuleSourcesTest, ChecksIdentifiers)
{
    struct Case {
        const char* name;
        bool valid;
        bool dottedValid;
    } cases[] = {
        {"Form1", true, true},
        {"_x9", true, true},
        {"", false, false},
        {"1Form", false, false},
        {"My Form", false, false},
        {"Fo'rm", false, false},
        {"begin", false, false},
        {"Loom.Forms", false, true},
        {"Loom..Forms", false, false},
        {"Loom.unit", false, false},
        {"\xC3\xA9t\xC3\xA9", false, false},
        {"a-b", false, false},
    };
    // With dots allowed, every part must be a valid identifier by itself: "Loom..Forms" fails on
    // its empty part and "Loom.unit" on a reserved word.
    for (const Case& c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(IsValidIdent(n), c.valid) << c.name;
        EXPECT_EQ(IsValidIdent(n, true), c.dottedValid) << c.name;
        // ValidateIdent follows the rule without dots, so "Loom.Forms" throws although its dotted
        // check passes.
        if (c.valid) {
            EXPECT_NO_THROW(ValidateIdent(n));
        } else {
            EXPECT_THROW(ValidateIdent(n), EInvalidIdent) << c.name;
        }
    }
}

TEST(ModuleSourcesTest, StringContentDoublesQuotesAndKeepsOneLine)
{
    EXPECT_EQ(PascalStringContent(QStringLiteral("It's")), QStringLiteral("It''s"));
    // A line break closes the literal, adds #13#10 and opens it again. "\r\n" and a lone "\n" give
    // the same result, without the outer quotes.
    EXPECT_EQ(PascalStringContent(QStringLiteral("a\r\nb\nc")), QStringLiteral("a'#13#10'b'#13#10'c"));
    EXPECT_EQ(PascalStringContent(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
}
