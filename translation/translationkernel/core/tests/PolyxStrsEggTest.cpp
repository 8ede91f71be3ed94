// Run modes, the base key, root macros and pseudo-translation patterns.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxEggSupport.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "rtl/Paths.h"

namespace {

// Resets the switches after each test. The scan's result is shared state that the mode queries,
// the base key and the notes version all read, so a mode left on here would change what a later
// test sees. An empty argument list turns both modes off.
class PolyxStrsTest : public ::testing::Test {
protected:
    void TearDown() override { PolyxScanCommandLine({}); }
};

TEST_F(PolyxStrsTest, SwitchesAreScannedWithoutRegardToCase)
{
    // The rows run one after another with no reset between them, so they also show that a scan
    // replaces the previous result: the "-t" row follows "--nomerge" and expects no-merge to be
    // off again. The last row shows that a switch must match whole and needs its dash.
    const struct {
        QStringList args;
        bool translator;
        bool noMerge;
    } cases[] = {
        {{}, false, false},
        {{QStringLiteral("--nomerge")}, false, true},
        {{QStringLiteral("-t")}, true, false},
        {{QStringLiteral("--Translator"), QStringLiteral("--NoMerge")}, true, true},
        {{QStringLiteral("-e")}, true, false},
        {{QStringLiteral("-tx"), QStringLiteral("nomerge")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        PolyxScanCommandLine(c.args);
        EXPECT_EQ(IsTranslatorMode(), c.translator);
        EXPECT_EQ(IsNoMergeMode(), c.noMerge);
        // Only translator mode moves the key; no-merge mode has no effect on it.
        EXPECT_EQ(PolyxBaseRegKey(), c.translator ? QStringLiteral("\\Software\\Vantrel\\QDK\\26.01")
                                                  : QStringLiteral("\\Software\\Vantrel\\QDK\\26.0"));
    }
}

TEST_F(PolyxStrsTest, DefaultNotesVersionFollowsTheModesKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\QDK\\26.01"), true));
    // The value is stored under the translator key alone, so the two modes must give different
    // answers.
    reg.WriteString(QStringLiteral("DefaultNotesVersion"), QStringLiteral("10.0"));
    PolyxScanCommandLine({});
    // The value under the other mode's key is not picked up; the answer here is 9.0.
    EXPECT_EQ(GetDefaultNotesVersion(), QStringLiteral("9.0"));
    PolyxScanCommandLine({QStringLiteral("-T")});
    EXPECT_EQ(GetDefaultNotesVersion(), QStringLiteral("10.0"));
}

TEST_F(PolyxStrsTest, RootMacros)
{
    const QString bin = PolyxBinDir();
    ASSERT_TRUE(bin.endsWith(QLatin1Char('/')));
    // The trailing delimiter has to go first, or ExtractFilePath would return the bin directory
    // itself. For example "/q/bin/" becomes "/q/bin" and then "/q/", which still ends in a slash,
    // so "lib" can be appended directly.
    const QString parent = ExtractFilePath(ExcludeTrailingPathDelimiter(bin));
    // Collapsing also turns the separators into backslashes, and expanding turns them back. Paths
    // outside the bin directory and relative paths come back unchanged.
    EXPECT_EQ(PolyxCollapseRootMacro(bin + QStringLiteral("sub/f.txt")), QStringLiteral("$(QDK)\\sub\\f.txt"));
    EXPECT_EQ(PolyxCollapseRootMacro(QStringLiteral("/elsewhere/f.txt")), QStringLiteral("/elsewhere/f.txt"));
    EXPECT_EQ(PolyxCollapseRootMacro(QStringLiteral("rel/f.txt")), QStringLiteral("rel/f.txt"));
    EXPECT_EQ(PolyxExpandRootMacro(QStringLiteral("$(qdk)\\sub\\f.txt")), bin + QStringLiteral("sub/f.txt"));
    EXPECT_EQ(PolyxExpandRootMacro(PolyxCollapseRootMacro(bin + QStringLiteral("a/b"))), bin + QStringLiteral("a/b"));
    // These three macros stand for the parent of the bin directory, not for the directory itself.
    // The mixed case and the forward slash after the macro are accepted too.
    for (const char* m : {"$(KPX)", "$(Ornith)", "$(qrv)"})
        EXPECT_EQ(PolyxExpandRootMacro(QString::fromLatin1(m) + QStringLiteral("/lib")),
                  parent + QStringLiteral("lib"));
    EXPECT_EQ(PolyxExpandRootMacro(QStringLiteral("$(OTHER)\\x")), QStringLiteral("$(OTHER)\\x"));
}

TEST(PolyxEgg, PatternsFromTheSettingsWithAOneEntryCache)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey() + QStringLiteral("\\EggFormat"), true));
    // The pattern's own quotes are kept, %S takes the original with its quotes, and %% gives a
    // single percent sign.
    reg.WriteString(QStringLiteral("UnTranslated.RC"), QStringLiteral("\"[\" %S \"]\" 100%%"));
    reg.WriteString(QStringLiteral("Translated.OFM"), QStringLiteral("<%s|%s>"));
    QString r;
    EXPECT_TRUE(
        GetEggString(rsUnTranslated, QStringLiteral("RC"), QStringLiteral("\"Hi\""), r, QStringLiteral("\"x\"")));
    EXPECT_EQ(r, QStringLiteral("\"[\" \"Hi\" \"]\" 100%"));
    // The same status and kind again: the cached pattern, even after the
    // stored one changed.
    reg.WriteString(QStringLiteral("UnTranslated.RC"), QStringLiteral("changed %S"));
    EXPECT_TRUE(GetEggString(rsUnTranslated, QStringLiteral("RC"), QStringLiteral("o"), r, QStringLiteral("x")));
    EXPECT_EQ(r, QStringLiteral("\"[\" o \"]\" 100%"));
    // Another status and kind replaces the single cache entry, which is why the next RC call reads
    // the stored pattern again and gets "changed o". Both placeholders take the same original, and
    // the %s inside it is not expanded a second time.
    EXPECT_TRUE(GetEggString(rsTranslated, QStringLiteral("OFM"), QStringLiteral("a%sb"), r, QStringLiteral("x")));
    EXPECT_EQ(r, QStringLiteral("<a%sb|a%sb>")); // the original is inserted as it stands
    EXPECT_TRUE(GetEggString(rsUnTranslated, QStringLiteral("RC"), QStringLiteral("o"), r, QStringLiteral("x")));
    EXPECT_EQ(r, QStringLiteral("changed o"));
    // No pattern was written for this status, so the call returns false and the result takes the
    // last argument.
    EXPECT_FALSE(GetEggString(rsHold, QStringLiteral("RC"), QStringLiteral("o"), r, QStringLiteral("keep")));
    EXPECT_EQ(r, QStringLiteral("keep"));
    EXPECT_EQ(GetEggStatus(rsHold, QStringLiteral("RC")), rsAutoTranslated);
    reg.WriteInteger(QStringLiteral("UseEggedStatus"), 1);
    // The egg status is fixed at unit start-up: unload and load the units.
    Finalize();
    // A null result means the start-up succeeded; the check below needs the units loaded, so
    // anything else ends the test.
    ASSERT_EQ(Initialize(), nullptr);
    EXPECT_EQ(GetEggStatus(rsHold, QStringLiteral("RC")), rsEgged);
}

} // namespace
