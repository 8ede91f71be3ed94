// The event log under the manager's options: kinds left out, the length
// limit, unlimited logs, per-process options, batched change notices, the
// settings round trip and saving the log to a file.
#include "hostdebugkernel/DebugMgr.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The manager behind DebugMgr() outlives a single test, so each test starts with an empty log and
// hands back the options it found. Without this a length limit or a switched-off kind set by one
// test would change what the next one sees.
class DebugLogOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved.Assign(DebugMgr().Options());
        DebugMgr().ClearLog();
    }
    // Runs even when an ASSERT has ended the test body early, so the options are restored on that
    // path too.
    void TearDown() override
    {
        DebugMgr().Options().Assign(saved);
        DebugMgr().ClearLog();
    }
    // Returns only the texts, oldest entry first, so tests can compare the whole log in one step.
    static QStringList texts()
    {
        QStringList out;
        for (const auto& e : DebugMgr().Log()) out << e.Text;
        return out;
    }
    TDebugMgrOptions saved;
};

} // namespace

TEST_F(DebugLogOptionsTest, MessageFlagsLeaveOutTheirKinds)
{
    struct Case {
        void (TDebugMgrOptions::*set)(bool);
        // Each flag governs up to two kinds. Breakpoints have one here, listed twice to fill the
        // pair.
        std::int32_t kinds[2];
    };
    const Case cases[] = {
        {&TDebugMgrOptions::SetLogBPMessages, {litBreakpoint, litBreakpoint}},
        {&TDebugMgrOptions::SetLogProcessMessages, {litProcessStart, litProcessExit}},
        {&TDebugMgrOptions::SetLogThreadMessages, {litThreadStart, litThreadExit}},
        {&TDebugMgrOptions::SetLogModuleMessages, {litModuleLoad, litModuleUnload}},
    };
    for (const Case& c : cases) {
        // Starting again from the saved options makes sure that only this row's flag is switched
        // off.
        DebugMgr().Options().Assign(saved);
        DebugMgr().ClearLog();
        (DebugMgr().Options().*c.set)(false);
        for (std::int32_t k : c.kinds) DebugMgr().AddLogStr(QStringLiteral("left out"), k);
        // This entry shows that the log still accepts other kinds; comparing the full list then
        // proves that both entries before it were left out.
        DebugMgr().AddLogStr(QStringLiteral("kept"), litComment);
        EXPECT_EQ(texts(), QStringList{QStringLiteral("kept")}) << c.kinds[0];
    }
}

TEST_F(DebugLogOptionsTest, LengthKeepsTheNewestAndUnlimitedKeepsAll)
{
    TDebugMgrOptions& o = DebugMgr().Options();
    o.SetLogUnlimited(false);
    o.SetLogLength(3);
    int changes = 0;
    const int cookie = DebugMgr().LogListChanged.Add([&] { ++changes; });
    for (int i = 0; i < 5; ++i) DebugMgr().AddLogStr(QString::number(i), litDefault);
    EXPECT_EQ(texts(), (QStringList{"2", "3", "4"}));
    // One notice per added entry, including the fourth and fifth, which also push out "0" and "1".
    EXPECT_EQ(changes, 5);
    // Shortening the limit trims at once.
    o.SetLogLength(1);
    EXPECT_EQ(texts(), QStringList{"4"});
    o.SetLogUnlimited(true);
    for (int i = 5; i < 8; ++i) DebugMgr().AddLogStr(QString::number(i), litDefault);
    // The "4" that survived the trim plus 5, 6 and 7: lifting the limit does not bring back
    // entries already dropped.
    EXPECT_EQ(texts().size(), 4);
    // A length of 0 (and not unlimited) keeps nothing.
    o.SetLogUnlimited(false);
    o.SetLogLength(0);
    EXPECT_TRUE(DebugMgr().Log().isEmpty());
    DebugMgr().AddLogStr(QStringLiteral("x"), litDefault);
    EXPECT_TRUE(DebugMgr().Log().isEmpty());
    // The callback refers to a local counter, so it must be removed before the test returns; the
    // log is cleared again in TearDown.
    DebugMgr().LogListChanged.Remove(cookie);
}

// Updates nest. Three options change across two levels, and the single notice comes from the
// outermost EndUpdate, not from the inner one.
TEST_F(DebugLogOptionsTest, ChangesInsideAnUpdateAreAnnouncedOnce)
{
    TDebugMgrOptions& o = DebugMgr().Options();
    int notices = 0;
    const int cookie = DebugMgr().DebugOptionsChanged.Add([&] { ++notices; });
    o.BeginUpdate();
    // Values are set relative to the current ones, so each call is a real change whatever the
    // options held before. A constant might equal the present value, which announces nothing.
    o.SetUseLogColors(!o.UseLogColors());
    o.SetLogAutoScroll(!o.LogAutoScroll());
    o.BeginUpdate();
    o.SetLogLength(o.LogLength() + 7);
    o.EndUpdate();
    EXPECT_EQ(notices, 0);
    o.EndUpdate();
    EXPECT_EQ(notices, 1);
    // Setting a value it already has announces nothing.
    o.SetLogLength(o.LogLength());
    EXPECT_EQ(notices, 1);
    DebugMgr().DebugOptionsChanged.Remove(cookie);
}

// The two objects share nothing but the settings store, so what b reports must have been written
// by a and read back. LogProcessMessages is not touched and must stay on.
TEST_F(DebugLogOptionsTest, OptionsSurviveTheSettingsStore)
{
    TDebugMgrOptions a;
    a.SetLogLength(250);
    a.SetLogUnlimited(true);
    a.SetLogThreadMessages(false);
    a.SetUseLogColors(false);
    TLogColors colors;
    colors[litException] = {QColor(0x12, 0x34, 0x56), QColor(0xAB, 0xCD, 0xEF)};
    a.SetLogColors(colors);
    a.SaveOptions();
    TDebugMgrOptions b;
    b.LoadOptions();
    EXPECT_EQ(b.LogLength(), 250);
    EXPECT_TRUE(b.LogUnlimited());
    EXPECT_FALSE(b.LogThreadMessages());
    EXPECT_TRUE(b.LogProcessMessages());
    EXPECT_FALSE(b.UseLogColors());
    // Comparing the whole table also checks that the kinds not recoloured come back unchanged.
    EXPECT_EQ(b.LogColors(), colors);
}

TEST_F(DebugLogOptionsTest, ColoursByKindFallBackToTheDefaultKind)
{
    TLogColors c;
    c[litDefault] = {QColor(1, 2, 3), QColor(4, 5, 6)};
    QColor fg, bg;
    // One kind below the range, the first one past its end and one far beyond: each must take the
    // default kind's pair instead of indexing outside the table.
    for (std::int32_t kind : {-1, cLogItemTypeCount, 1000}) {
        c.GetColor(kind, fg, bg);
        EXPECT_EQ(fg, QColor(1, 2, 3));
        EXPECT_EQ(bg, QColor(4, 5, 6));
    }
    c.GetColor(litBreakpoint, fg, bg);
    EXPECT_EQ(fg, c[litBreakpoint].Foreground);
    EXPECT_TRUE(cLogColorNames(10).isEmpty());
    EXPECT_FALSE(cLogColorNames(litModuleLoad).isEmpty());
}

TEST_F(DebugLogOptionsTest, SaveWritesOneLinePerEntryAndFailsCleanly)
{
    // Without a limit, the length set in the saved options cannot drop one of the two entries
    // before they are written.
    DebugMgr().Options().SetLogUnlimited(true);
    DebugMgr().AddLogStr(QStringLiteral("Thread Start: 17"), litThreadStart);
    DebugMgr().AddLogStr(QStringLiteral("Größe"), litDefault);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("log.txt"));
    QString error;
    ASSERT_TRUE(DebugMgr().SaveLogToFile(name, QStringLiteral("UTF-8"), &error)) << error.toStdString();
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The umlaut and the sharp s take two bytes each in UTF-8, so reading them back shows that the
    // named encoding was used. Each entry, the last included, ends with a newline.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Thread Start: 17\nGröße\n"));
    f.close();
    // A folder that cannot be made (its parent is a file): a reason, and
    // nothing left behind.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        // The inner scope closes the file at once; it only has to exist as a plain file where a
        // folder would be needed.
        QFile p(plain);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(DebugMgr().SaveLogToFile(plain + QStringLiteral("/log.txt"), QStringLiteral("UTF-8"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Hidden entries are listed too, so a leftover temporary file would also make this fail.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{"log.txt", "plain"}));
}
