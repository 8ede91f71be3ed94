/*
 * Checks the explorer's free helper routines with plain calls, without a window or a database. The
 * error routines are run through raised, which returns the text of the exception, and LogERuD is
 * shown either to raise its error or to collect it, depending on the list argument. The other
 * tests go through tables of inputs for attribute codes, category names and the splitting of a
 * numbered name.
 */
#include "classicdbbrowser/DbExplIF.h"

#include "RaisedText.h"
#include "kxtest/QtPrinters.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

using namespace DbExplIF;

namespace {

using classictest::raised;

TEST(DbExplErrorsTest, RoutinesRaiseTheirTexts)
{
    EXPECT_EQ(raised([] { RuDError(Res::SErrorNotSupported); }), "Operation not supported");
    // The context is appended to the text after a colon and a space.
    EXPECT_EQ(raised([] { RuDErrorCxt(Res::SErrorInternal, "Bad find path: a/#"); }),
              "Internal error: Bad find path: a/#");
    EXPECT_EQ(raised([] { RuDErrorFmt(Res::SErrorInvalidName, {""}); }), "\"\" is not a valid name");
    EXPECT_EQ(raised([] { RuDErrorFmt(Res::SErrorNameNotUnique, {"Table1"}); }), "\"Table1\" is not a unique name");
    EXPECT_EQ(raised([] { RuDErrorFmt(Res::SErrorNoProperty, {"Size"}); }), "Property Size does not exist");
    EXPECT_EQ(raised([] { RuDErrorFmt(Res::SErrorNoObject, {"T"}); }), "Object T does not exist");
    // The explorer's errors derive from the class library's root; the
    // abandon-one-object error is a silent abort with an empty message.
    EXPECT_THROW(RuDError("x"), Exception);
    // Caught by hand because two things are checked: the handler takes the base class EAbort,
    // while ClassName still gives the derived name.
    try {
        AbortOp();
        FAIL() << "AbortOp returned";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.ClassName(), "EAbortOp");
        EXPECT_TRUE(e.Message().isEmpty());
    }
}

TEST(DbExplErrorsTest, ErrorListForms)
{
    // A made-up address that serves as a tag to compare in the list. No object lives there, so it
    // must not be dereferenced.
    auto* object = reinterpret_cast<TExploreObject*>(std::uintptr_t(0x10));
    // No error: nothing happens in any form.
    LogERuD(nullptr, object, nullptr);
    LogERuD(ErrorsRaiseMarker, object, nullptr);
    // None and the raise marker raise the error.
    EXPECT_EQ(raised([&] { LogERuD(nullptr, object, ERuD(Res::SErrorNoObject, {"A"})); }), "Object A does not exist");
    EXPECT_EQ(raised([&] { LogERuD(ErrorsRaiseMarker, object, ERuD(Res::SErrorNoObject, {"B"})); }),
              "Object B does not exist");
    // A list collects each message with its object.
    TStringList list;
    LogERuD(&list, object, ERuD(Res::SErrorNoObject, {"C"}));
    LogERuD(&list, nullptr, ERuD(Res::SErrorNoProperty, {"D"}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "Object C does not exist");
    EXPECT_EQ(list.Objects(0), object);
    EXPECT_EQ(list[1], "Property D does not exist");
    EXPECT_TRUE(IsRaiseMode(nullptr));
    EXPECT_TRUE(IsRaiseMode(ErrorsRaiseMarker));
    EXPECT_FALSE(IsRaiseMode(&list));
}

TEST(DbExplErrorsTest, AttributeCodes)
{
    const TExploreAttributes none;
    struct Case {
        const char* code;
        TExploreAttributes start, expected;
    };
    // A sign stays in force until the next one, and a code starts out adding. With -AT+S on data
    // and text, the minus removes both A and T, then the plus adds S, which leaves save alone.
    const Case cases[] = {
        {"", {eaData}, {eaData}},
        {"ATOFENDMRSC",
         none,
         {eaData, eaText, eaOpen, eaRefresh, eaEditText, eaNew, eaDelete, eaModify, eaRename, eaSave, eaCancel}},
        {"-A", {eaData, eaText}, {eaText}},
        {"-AT+S", {eaData, eaText}, {eaSave}},
        {"a?N x", none, {eaNew}},                          // case-sensitive; others ignored
        {"-N-D", {eaNew, eaDelete, eaCustom}, {eaCustom}}, // eaCustom has no letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetObjectAttrs(c.code, c.start).bits(), c.expected.bits());
    }
}

TEST(DbExplErrorsTest, CategoryNames)
{
    EXPECT_EQ(GetCategory(""), ecNone);
    EXPECT_EQ(GetCategory("System"), ecSystem);
    EXPECT_EQ(GetCategory("primarykey"), ecPrimaryKey);
    EXPECT_EQ(GetCategory("COLUMNREFERENCE"), ecColumnReference);
    EXPECT_EQ(GetCategory("Expression"), ecExpression);
    // An unknown name raises an error; it does not fall back to ecNone as the empty name does.
    EXPECT_EQ(raised([] { GetCategory("Table"); }), "Mapping error: Table not found in AnsiString list");
}

TEST(DbExplErrorsTest, BaseNames)
{
    // GetBaseName cuts the trailing digits off its argument and returns them as a number.
    // A1234567890 ends in ten digits, so the last nine become 234567890 and the 1 stays in the
    // base; nine digits always fit an int. Zero is returned both for T0 and for a name without
    // digits, and x007 loses its leading zeros.
    struct Case {
        const char* name;
        const char* base;
        int number;
    };
    const Case cases[] = {
        {"Table12", "Table", 12}, {"T0", "T", 0},
        {"Column", "Column", 0},  {"", "", 0},
        {"42", "", 42},           {"A1234567890", "A1", 234567890}, // at most nine digits
        {"x007", "x", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = c.name;
        EXPECT_EQ(GetBaseName(name), c.number);
        EXPECT_EQ(name, c.base);
    }
}

} // namespace
