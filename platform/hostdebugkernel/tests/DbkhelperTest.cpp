// Host addresses (forms, flattening, rendering), kernel texts copied into
// caller buffers, and the exception options.
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/Dbkdebugopts.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the debugger kernel's helpers: addresses split into words and joined again, texts copied
// into fixed buffers, error codes, exception options and interface ids. In the address form, word
// 0 names the layout: 3 carries a 64-bit address with its low half in word 1 and its high half in
// word 2, and 1 carries only 32 bits in word 1. The first test sends each flat address through
// GetNativeProcAddr, prints it with AddrToString and joins it again with GetFlatAddr. The options
// test works on its own object and only compares the address of the global one.
TEST(Dbkhelper, AddressesFollowTheProcessTypesForm)
{
    struct Case {
        std::uint8_t procType;
        std::uint64_t addr;
        DbkProcAddr_t expected;
        const char* text;
    };
    // 0x00007FFF12345678 splits into the low word 0x12345678 and the high word 0x00007FFF. The
    // text is padded with zeros to sixteen digits for form 3 and to eight for form 1.
    const Case cases[] = {
        {11, 0x00007FFF12345678ull, {{3, 0x12345678u, 0x00007FFFu, 0}}, "00007FFF12345678"},
        {12, 0x10ull, {{3, 0x10u, 0, 0}}, "0000000000000010"},
        {7, 0xFFFFFFFFFFFFFFFFull, {{3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}}, "FFFFFFFFFFFFFFFF"},
        {9, 0x1234ABCDull, {{1, 0x1234ABCDu, 0, 0}}, "1234ABCD"},
        {8, 0x500001234ull, {{1, 0x00001234u, 0, 0}}, "00001234"}, // form 1 keeps the low half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DbkProcAddr_t a = GetNativeProcAddr(c.addr, c.procType);
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(AddrToString(a), QString::fromLatin1(c.text));
        // Form 1 has already dropped the upper half, so the expected flat value is masked too:
        // 0x500001234 comes back as 0x1234.
        const std::uint64_t back = a.W[0] == 3 ? c.addr : (c.addr & 0xFFFFFFFFu);
        EXPECT_EQ(GetFlatAddr(a), back);
    }
}

// Word 3 lies above the 64 bits a flat address can hold, so a value there must be refused instead
// of cut off. One function reports this by its result, the other by an exception.
TEST(Dbkhelper, AnAddressBeyond64BitsIsRefused)
{
    DbkProcAddr_t a{{3, 1, 2, 7}};
    // 99 is a marker: it must still be there afterwards, because a refused conversion leaves the
    // output untouched.
    std::uint64_t flat = 99;
    EXPECT_FALSE(TryGetFlatAddr(a, flat));
    EXPECT_EQ(flat, 99u);
    EXPECT_THROW(GetFlatAddr(a), EDbkError);
    // The line above has already shown that the call throws; this second call is there to read the
    // message.
    try {
        GetFlatAddr(a);
    } catch (const EDbkError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("64 bits"))) << e.Message().toStdString();
    }
}

// The size counts the terminating zero, the result does not: "hello" into 3 bytes stores "he" plus
// the zero and returns 2.
TEST(Dbkhelper, TextsNeverPassTheCallersBuffer)
{
    struct Case {
        QString text;
        std::int32_t size;
        const char* expected; // null: nothing written
    };
    const Case cases[] = {
        {QStringLiteral("hello"), 0, nullptr},
        {QStringLiteral("hello"), -3, nullptr},
        {QStringLiteral("hello"), 1, ""},
        {QStringLiteral("hello"), 3, "he"},
        {QStringLiteral("hello"), 6, "hello"},
        {QStringLiteral("hello"), 64, "hello"},
        // "a" then two-byte "\u00e9": four bytes would cut it in half.
        {QStringLiteral("a\u00e9b"), 3, "a"},
        {QStringLiteral("a\u00e9b"), 4, "a\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buf[80];
        // The fill makes any stray write visible, since no expected text contains an X.
        std::memset(buf, 'X', sizeof buf);
        const std::int32_t n = DbkCopyText(c.text, buf, c.size);
        // With a size of zero or less there is no room even for the terminator, so the first byte
        // must keep its fill.
        if (!c.expected) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(buf[0], 'X');
            continue;
        }
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(c.expected)));
        // Checking starts at the stated size, not at the end of the text, because bytes inside
        // that size belong to the copy. For size 64 that covers bytes 64 to 79.
        for (std::size_t i = static_cast<std::size_t>(std::max(c.size, 0)); i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], 'X') << "byte " << i << " written";
    }
    // A null buffer is refused whatever size is given, and a null text reads as an empty string.
    // Other incoming bytes are decoded as UTF-8.
    EXPECT_EQ(DbkCopyText(QStringLiteral("x"), nullptr, 10), 0);
    EXPECT_EQ(DbkText(nullptr), QString());
    EXPECT_EQ(DbkText("\xc3\xa9t\xc3\xa9"), QStringLiteral("\u00e9t\u00e9"));
}

TEST(Dbkhelper, ResultCodes)
{
    EXPECT_EQ(DbkErrorCode(dbkErrMemRead), 0xC0000004u);
    EXPECT_EQ(DbkErrorCode(dbkErrEvaluate), 0xC000000Bu);
    EXPECT_EQ(DbkErrorCode(dbkErrModify), 0xC000000Cu);
}

// Covers registering default lists under a name, editing them, and the stop decision that reads
// them. List names are matched without regard to case.
TEST(DbkDebugOptions, DefaultsAreAddedOnceAndDecideStops)
{
    TDbkDebugOptions o;
    const QList<TExceptionRange> defaults = {
        {QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation fault"), 11, 11, true, false, 0},
        {QStringLiteral("SIGCHLD"), QStringLiteral("Child status"), 17, 17, false, true, 0},
    };
    o.AddDefaultExceptions(QStringLiteral("Linux Exceptions"), QStringLiteral("Linux"), defaults, true);
    EXPECT_EQ(o.ExceptionLists.GetListForItem(QStringLiteral("linux exceptions")), defaults);
    EXPECT_EQ(o.ExceptionLists.Title(QStringLiteral("Linux Exceptions")), QStringLiteral("Linux"));
    EXPECT_TRUE(o.ExceptionLists.GetListForItem(QStringLiteral("other")).isEmpty());

    // The user's edit survives a second registration of the defaults.
    QList<TExceptionRange> edited = defaults;
    edited[0].Stop = false;
    o.ExceptionLists.SetList(QStringLiteral("Linux Exceptions"), edited);
    o.AddDefaultExceptions(QStringLiteral("Linux Exceptions"), QStringLiteral("Linux 2"), defaults, false);
    EXPECT_EQ(o.ExceptionLists.GetListForItem(QStringLiteral("Linux Exceptions")), edited);
    // The title follows the newer registration even though the edited list is kept.
    EXPECT_EQ(o.ExceptionLists.Title(QStringLiteral("Linux Exceptions")), QStringLiteral("Linux 2"));

    // Exception names match in any case, and the edited entry decides here. SIGFPE is in no list,
    // and an exception nobody listed stops.
    EXPECT_FALSE(TDbkDebugOptions::ShouldStopOnException(&o, QStringLiteral("sigsegv"), nullptr, true));
    EXPECT_FALSE(TDbkDebugOptions::ShouldStopOnException(&o, QStringLiteral("SIGCHLD"), nullptr, true));
    EXPECT_TRUE(TDbkDebugOptions::ShouldStopOnException(&o, QStringLiteral("SIGFPE"), nullptr, true));
    // With false as the last argument the ignored language exceptions decide, again in any case; a
    // name not among them stops.
    o.IgnoredLanguageExceptions << QStringLiteral("EAbort");
    EXPECT_FALSE(TDbkDebugOptions::ShouldStopOnException(&o, QStringLiteral("eabort"), nullptr, false));
    EXPECT_TRUE(TDbkDebugOptions::ShouldStopOnException(&o, QStringLiteral("EConvertError"), nullptr, false));
    EXPECT_EQ(&FGlobalDbkDebuggerOptions, &GlobalDbkDebuggerOptions());
}

// Interfaces are looked up by id, so a changed digit would make a caller asking with the old id
// find nothing. The parent checks run at compile time.
TEST(DbkInterfaces, TheHostsInterfaceIds)
{
    struct Case {
        TGUID iid;
        const char* text;
    };
    const Case cases[] = {
        {IDbkProc::IID, "{092E9CBF-071B-11D3-83A5-00C04F6BC736}"},
        {IDbkThread::IID, "{65FB7680-92DC-11D7-94C8-005056C00001}"},
        {IDbkTContext::IID, "{77C79CCE-4DCA-11D2-8800-00C04FB17199}"},
        {IDbkEvaluator::IID, "{D26230B8-8493-11D2-8835-00C04FB17199}"},
        {IDbkBkPt::IID, "{CEC973B7-A1C3-44E8-B941-AEB22E146E73}"},
        {IDbkSrcBkPt::IID, "{76E2BB0E-4DCA-11D2-8800-00C04FB17199}"},
        {IDbkAddrBkPt::IID, "{771BF37E-4DCA-11D2-8800-00C04FB17199}"},
        {IDbkInspect::IID, "{781D7176-4DCA-11D2-8800-00C04FB17199}"},
        {IDbkDisasm::IID, "{65F96B06-92DC-11D7-833E-005056C00001}"},
        {IDbkLinkUnit::IID, "{092E9CC2-071B-11D3-83A5-00C04F6BC736}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.iid.toString(), QString::fromLatin1(c.text));
    // The breakpoint interfaces extend IDbkBkPt, so either answers it.
    static_assert(std::is_same_v<IDbkSrcBkPt::Parent, IDbkBkPt>);
    static_assert(std::is_same_v<IDbkAddrBkPt::Parent, IDbkBkPt>);
}
