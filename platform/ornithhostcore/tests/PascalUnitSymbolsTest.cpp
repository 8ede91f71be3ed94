// Tests of the unit symbols' details: a property's accessors and name place
// read from its own declaration (comments, directives and escaped words
// inside), methods of one name numbered and listed as one overload list in
// short and long classes, and the parameter text.
#include "ornithhostcore/PascalUnitSymbols.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Symbols;

namespace {

// Matches the name exactly, case included, and gives the first hit or null. Each caller asserts on
// the result before reading members through it.
TClassSymbol* pustClass(TUnitSymbol& U, const QString& Name)
{
    for (TClassSymbol* c : U.AllClasses)
        if (c->Name == Name) return c;
    return nullptr;
}

} // namespace

TEST(PascalUnitSymbolsTest, PropertiesReadTheirAccessorsFromTheirOwnDeclaration)
{
    struct Case {
        const char* Declaration;
        bool Read, Write;
    };
    // Each row says whether an accessor must be found. The words that could mislead are inside a
    // directive, inside a comment, after the closing semicolon, or escaped: in "read &write" the
    // accessor is a name, so Write stays false.
    const Case cases[] = {
        {"property Width: Integer read FWidth write SetWidth;", true, true},
        {"property Loose: Integer;", false, false},
        {"property Items[Index: Integer]: string read GetItem; default;", true, false},
        {"property X: Integer {$IFDEF A} read FX {$ENDIF} write FX;", true, true},
        {"property Y: Integer read {write} FY; // write", true, false},
        {"property Z: Integer write SetZ;", false, true},
        {"property E: Integer read &write;", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Declaration);
        // The declaration replaces %1 and is the class's only member, so exactly one property is
        // expected whatever the row holds.
        const QString text =
            QStringLiteral("unit U;\ninterface\ntype\n  TFoo = class\n  public\n    %1\n  end;\nimplementation\nend.\n")
                .arg(QLatin1String(c.Declaration));
        const auto unit = BuildUnitSymbols(text);
        TClassSymbol* foo = pustClass(*unit, QStringLiteral("TFoo"));
        ASSERT_TRUE(foo);
        ASSERT_EQ(foo->Properties.size(), 1);
        auto* p = static_cast<TPropertySymbol*>(foo->Properties[0]);
        EXPECT_EQ(p->HasRead, c.Read);
        EXPECT_EQ(p->HasWrite, c.Write);
        // "property " is 9 characters long, so adding 9 to its offset lands on the first letter of
        // the name.
        EXPECT_EQ(p->NameOffset, text.indexOf(QLatin1String("property ")) + 9);
    }
}

TEST(PascalUnitSymbolsTest, OverloadsAreNumberedAndListedInShortAndLongClasses)
{
    // 3 methods, and 3 + 20 (more than a short list holds).
    for (const int padding : {0, 20}) {
        SCOPED_TRACE(padding);
        QString members = QStringLiteral("    procedure Draw;\n    function Size: Integer;\n");
        for (int i = 0; i < padding; ++i) members += QStringLiteral("    procedure Pad%1;\n").arg(i);
        // The second Draw differs in case and comes last, with all the padding between it and the
        // first, so grouping can rely neither on exact spelling nor on neighbouring declarations.
        members += QStringLiteral("    procedure DRAW(const A: Integer; var B; C: string = 'x');\n");
        const QString text =
            QStringLiteral("unit U;\ninterface\ntype\n  TFoo = class\n%1  end;\nimplementation\nend.\n").arg(members);
        const auto unit = BuildUnitSymbols(text);
        TClassSymbol* foo = pustClass(*unit, QStringLiteral("TFoo"));
        ASSERT_TRUE(foo);
        // The class declares 3 + padding methods but lists 2 + padding, because the second Draw is
        // reached only through the first one's OverloadList. With 20 pads that makes 22 entries,
        // and the last is Pad19.
        ASSERT_EQ(foo->Methods.size(), 2 + padding);
        auto* draw = static_cast<TProcSymbol*>(foo->Methods[0]);
        auto* size = static_cast<TProcSymbol*>(foo->Methods[1]);
        EXPECT_EQ(draw->Handle(), QStringLiteral("proc:TFoo.draw#0"));
        EXPECT_EQ(size->Handle(), QStringLiteral("proc:TFoo.size#0"));
        ASSERT_EQ(draw->OverloadList.size(), 2);
        TProcSymbol* second = draw->OverloadList[1];
        EXPECT_EQ(second->Handle(), QStringLiteral("proc:TFoo.draw#1"));
        EXPECT_EQ(second->OverloadList, draw->OverloadList);
        EXPECT_EQ(second->Params, QStringLiteral("const A: Integer; var B; C: string = 'x'"));
        // Types are lower-cased and joined by commas. The untyped "var B" leaves an empty place,
        // so the positions still match the parameters.
        EXPECT_EQ(second->ParamTypes, QStringLiteral("integer,,string"));
        // A method without namesakes still has itself in OverloadList, while Overloads() is empty
        // for it.
        EXPECT_EQ(size->OverloadList.size(), 1);
        EXPECT_TRUE(size->Overloads().isEmpty());
        if (padding) {
            EXPECT_EQ(static_cast<TProcSymbol*>(foo->Methods.last())->Handle(), QStringLiteral("proc:TFoo.pad19#0"));
        }
    }
}
