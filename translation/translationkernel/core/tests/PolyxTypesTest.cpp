// Statuses, the status rule, the message texts and the interface ids.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxConst.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxRxTypes.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTypes.h"

#include <QSet>

namespace {

// Both tables are in ordinal order, so the loop ties each status number to its two texts. The
// display name and the key can differ, as with "Don't Translate" and "DoNotTranslate".
TEST(PolyxTypes, StatusTablesAndTheRangeRule)
{
    const char* names[] = {"Untranslated",     "Translated", "Auto Translated", "Unused",
                           "Newly Translated", "Hold",       "Don't Translate", "Egged"};
    const char* keys[] = {"UnTranslated",    "Translated", "AutoTranslated", "Unused",
                          "NewlyTranslated", "Hold",       "DoNotTranslate", "Egged"};
    for (int i = 0; i < ResStatusCount; ++i) {
        EXPECT_EQ(StatusFromOrdinal(i), static_cast<TResStatus>(i));
        EXPECT_EQ(StatusDisplayName(static_cast<TResStatus>(i)), QString::fromUtf8(names[i]));
        EXPECT_EQ(StatusKeyName(static_cast<TResStatus>(i)), QString::fromUtf8(keys[i]));
    }
    // Stored numbers outside 0..7 become rsUnTranslated; a value outside the
    // range never indexes a table.
    for (long long bad : {-1LL, 8LL, 255LL, 256LL, 1LL << 40}) EXPECT_EQ(StatusFromOrdinal(bad), rsUnTranslated) << bad;
    // The two lookups fall back differently: the display name gives a visible question mark, the
    // key name an empty string.
    EXPECT_EQ(StatusDisplayName(static_cast<TResStatus>(200)), QStringLiteral("?"));
    EXPECT_EQ(StatusKeyName(static_cast<TResStatus>(8)), QString());
    EXPECT_EQ(TranslatedStatus, rsTranslated);
}

TEST(PolyxTypes, StatusSetsAndFilterSetsShareTheirOrder)
{
    TResStatuses s{rsHold, rsEgged};
    EXPECT_TRUE(s.contains(rsHold));
    EXPECT_FALSE(s.contains(rsUnused));
    // Each status takes the bit of its ordinal: hold is 5 and egged is 7, so the byte is 32 + 128
    // = 160.
    EXPECT_EQ(s.toByte(), (1 << 5) | (1 << 7));
    // The same byte is read as a filter set, which works only while both enums keep the same
    // numbering. Reordering one of them would make a filter show the wrong status.
    TFilterIdSet f = TFilterIdSet::fromByte(s.toByte());
    EXPECT_TRUE(f.contains(static_cast<TResStatus>(fiShowHold)));
    EXPECT_TRUE(f.contains(static_cast<TResStatus>(fiShowEgged)));
    EXPECT_EQ(static_cast<int>(fiShowDoNotTranslate), static_cast<int>(rsDoNotTranslate));
    // Nine lies beyond the eight bits of the set and must simply be reported as absent.
    EXPECT_FALSE(s.contains(static_cast<TResStatus>(9)));
}

TEST(PolyxConst, SeventyTextsWithTheirExactWording)
{
    const auto texts = PolyxConstTexts();
    ASSERT_EQ(texts.size(), 70u);
    QSet<QString> names;
    for (const auto& t : texts) {
        EXPECT_FALSE(t.text->isEmpty()) << t.name;
        names.insert(QString::fromLatin1(t.name));
    }
    // A name used twice would collapse in the set and leave fewer than 70.
    EXPECT_EQ(names.size(), 70);
    EXPECT_EQ(SShowDoNotTranslate, QStringLiteral("Show Don't Translate"));
    EXPECT_EQ(SValidateFormatSpecifierError,
              QStringLiteral("Format specifiers do not match\r\n%s\r\nDo you want to ignore the problem?"));
    EXPECT_EQ(SOverwriteConfW32, QStringLiteral("\"%s\" will overwrite all files from the resource DLL project.\r\n"
                                                "Do you still want to use the \"%s\" mode?"));
    EXPECT_EQ(SDontShowMsgAgain, QStringLiteral("Don't show this message again."));
    EXPECT_EQ(SUserCanceledAndAddedToRepStatus,
              QStringLiteral("Canceled, Added: %d, Replaced: %d, Skipped: %d; Existed: %d"));
    EXPECT_EQ(SStatPercentDone, QStringLiteral("% Done"));
    EXPECT_EQ(SOrigString, QStringLiteral("Original string: "));
}

// The ids are compared with literal text, because an interface is found by its id and a changed
// digit would make it a different one.
TEST(PolyxIntf, InterfaceIdsAndChains)
{
    EXPECT_EQ(IPolyxNotesItem::IID.toString(), QStringLiteral("{8B82EAE6-E57A-4983-B93A-0A2DD8BAF51A}"));
    EXPECT_EQ(IPolyxFormNotesItem::IID.toString(), QStringLiteral("{EF1D5F50-0790-4B35-97DB-A343B69E2F6F}"));
    EXPECT_EQ(IPolyxNotesFile::IID.toString(), QStringLiteral("{1CD7163B-9D72-4A79-9438-13628A7B08CC}"));
    EXPECT_EQ(IPolyxTranslatorCreator::IID.toString(), QStringLiteral("{27ADE7FF-2A7C-446F-91B6-92DC9D58A55E}"));
    // These relations are checked when the test is compiled, so a broken chain stops the build.
    static_assert(std::is_base_of_v<IPolyxNotesItemWithLocalize, IPolyxFormNotesItem>);
    static_assert(std::is_base_of_v<IInterfaceList, IPolyxNotesItems>);
    static_assert(std::is_same_v<IPolyxFormNotesItem::Parent, IPolyxNotesItemWithLocalize>);
    // Pins the numbers of chosen enum values: a value inserted ahead of one of them would shift it
    // and fail here.
    EXPECT_EQ(static_cast<int>(idColComment), 9);
    EXPECT_EQ(static_cast<int>(idColInvalid), 15);
    EXPECT_EQ(static_cast<int>(rtVersion), 16);
    EXPECT_EQ(static_cast<int>(SyncComment), 9);
}

} // namespace
