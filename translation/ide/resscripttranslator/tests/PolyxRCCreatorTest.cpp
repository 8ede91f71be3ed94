// TPolyxCreator: only the literals of the translated script change, later
// literals follow the length changes, a repeated id takes the next literal,
// the file keeps its time, and an unreadable script is left as it was.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCreator.h"

#include <kxtest/QtPrinters.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using rctest::rcNotes;

// Each test gets its own temporary folder, a script app.rc in it and a fresh creator. A test
// writes the script with an old modification time, runs Execute with notes built in memory or
// saved to disk, and compares the resulting bytes and usually the time.
class RCCreator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        rc_ = dir_.filePath(QStringLiteral("app.rc"));
    }
    // Writes the script with a modification time in the past.
    void writeScript(const QByteArray& text)
    {
        rctest::writeFile(rc_, text);
        // QFile sets a time only on an open file, so the script is opened again once its text is
        // written; writing afterwards would move the time to now.
        QFile f(rc_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(time_, QFileDevice::FileModificationTime));
    }
    QTemporaryDir dir_;
    QString rc_;
    // Three days back, so a write that does not put the time back shows up as a date of today.
    const QDateTime time_ = QDateTime::currentDateTime().addDays(-3).addMSecs(-123);
    TPolyxCreator creator_;
};

} // namespace

TEST_F(RCCreator, OnlyTheLiteralsChangeAndTheFileKeepsItsTime)
{
    // The quoted texts in the comment and the #include lie outside a table, and the #if sits
    // inside one; all of them must come through byte for byte.
    const QByteArray head =
        "// header \"1\", not a table\r\n#include \"res.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n#if 1\r\n  1,\t";
    writeScript(head + "\"One\"  /* one */\r\n#endif\r\n  2, L\"Two\"\r\nEND\r\n\r\nSTRINGTABLE { 3, \"Three\" }\r\n");
    // The notes run 3, 1, 2 while the script runs 1, 2, 3, so items are matched by id, not by
    // position. Item 1 grows from 5 bytes ("One" with quotes) to 16 (L, two quotes, 13
    // characters), so the literals after it move by 11 bytes before they are replaced.
    const auto notes = rcNotes({{"3", QStringLiteral("\"Drei\"")},
                                {"1", QStringLiteral("\"Eins und mehr\"")},
                                {"2", QStringLiteral("\"Zwei \\\"2\\\" \u00E9\"")}});
    ASSERT_TRUE(creator_.Execute(notes, rc_, 0x407, nullptr)) << creator_.LastError().toStdString();
    // A narrow literal gets the wide prefix; an L in the script is kept
    // once; characters above 127 and quotes are escaped as the tools read them.
    EXPECT_EQ(rctest::readFile(rc_),
              head
                  + "L\"Eins und mehr\"  /* one */\r\n#endif\r\n  2, L\"Zwei \"\"2\"\" \\x00E9\"\r\nEND\r\n\r\n"
                    "STRINGTABLE { 3, L\"Drei\" }\r\n");
    EXPECT_EQ(QFileInfo(rc_).lastModified(), time_);
}

TEST_F(RCCreator, ARepeatedIdTakesTheNextLiteralAndUnusedItemsAreSkipped)
{
    writeScript(
        "STRINGTABLE\r\nBEGIN\r\n  A, \"first\"\r\n  A, \"second\"\r\n  B, \"bee\"\r\n  A, \"third\"\r\nEND\r\n");
    // The first A item takes "first" and the second takes "second"; "third" has no item left and
    // stays. B is unused, so "bee" keeps its text and gets no L prefix, and C has no entry in the
    // script.
    const auto notes = rcNotes({{"A", QStringLiteral("\"1\"")},
                                {"B", QStringLiteral("\"b\""), rsUnused},
                                {"A", QStringLiteral("\"a much longer second text\"")},
                                {"C", QStringLiteral("\"none\"")}});
    ASSERT_TRUE(creator_.Execute(notes, rc_, 0x409, nullptr)) << creator_.LastError().toStdString();
    EXPECT_EQ(rctest::readFile(rc_), "STRINGTABLE\r\nBEGIN\r\n  A, L\"1\"\r\n  A, L\"a much longer second text\"\r\n"
                                     "  B, \"bee\"\r\n  A, \"third\"\r\nEND\r\n");
}

TEST_F(RCCreator, AScriptWithoutLiteralsBecomesTheEmptyComment)
{
    writeScript("#include \"res.h\"\r\nIDD_MAIN DIALOG 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");
    ASSERT_TRUE(creator_.Execute(rcNotes({{"1", QStringLiteral("\"x\"")}}), rc_, 0x409, nullptr));
    EXPECT_EQ(rctest::readFile(rc_), SEmptyStringTableScript);
    EXPECT_EQ(QFileInfo(rc_).lastModified(), time_);
}

TEST_F(RCCreator, AnUnreadableScriptIsLeftAsItWas)
{
    // One script lacks a closing quote, the other lacks END. Entry 1 of the second is readable and
    // has a translation, yet nothing may be written: a fault anywhere keeps the whole script.
    const QByteArray bad[] = {
        "STRINGTABLE\r\nBEGIN\r\n  1, \"One\r\n  2, \"Two\"\r\nEND\r\n",
        "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n",
    };
    const auto notes = rcNotes({{"1", QStringLiteral("\"Eins\"")}, {"2", QStringLiteral("\"Zwei\"")}});
    for (const QByteArray& script : bad) {
        writeScript(script);
        EXPECT_FALSE(creator_.Execute(notes, rc_, 0x409, nullptr)) << script.constData();
        EXPECT_FALSE(creator_.LastError().isEmpty());
        EXPECT_EQ(rctest::readFile(rc_), script);
        EXPECT_EQ(QFileInfo(rc_).lastModified(), time_);
    }
    EXPECT_FALSE(creator_.Execute(notes, dir_.filePath(QStringLiteral("missing.rc")), 0x409, nullptr));
    // A failed run must not leave a new file behind under the missing script's name.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("missing.rc"))));
    // A notes file that does not open.
    writeScript("STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\nEND\r\n");
    EXPECT_FALSE(creator_.Execute(dir_.filePath(QStringLiteral("none.rcn")), rc_, 0x409, nullptr));
    EXPECT_EQ(rctest::readFile(rc_), "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\nEND\r\n");
}

TEST_F(RCCreator, TheNotesFileFormReadsTheSavedNotes)
{
    writeScript("STRINGTABLE\r\nBEGIN\r\n  7, \"Seven\"\r\nEND\r\n");
    const QString notesName = dir_.filePath(QStringLiteral("app.rcn"));
    // Saving first sends the quoted literal through the notes file and back, so this covers the
    // overload that takes a notes name.
    rcNotes({{"7", QStringLiteral("\"Sieben\"")}})->SaveAs(notesName);
    ASSERT_TRUE(creator_.Execute(notesName, rc_, 0x407, nullptr)) << creator_.LastError().toStdString();
    EXPECT_EQ(rctest::readFile(rc_), "STRINGTABLE\r\nBEGIN\r\n  7, L\"Sieben\"\r\nEND\r\n");
}
