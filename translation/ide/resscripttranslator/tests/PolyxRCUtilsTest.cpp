// The string-table reader and the notes naming: both kinds of list, several
// tables, wide literals, preprocessor lines, repeated ids, the rest of a
// table skipped after an unterminated literal, and the faults reported.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include <kxtest/QtPrinters.h>

#include <QBuffer>

namespace {

// What one read gave. ids and texts run in parallel, so texts[i] belongs to ids[i]. ok and problem
// are independent: a script with faults can leave ok true and still fill problem.
struct Read {
    bool ok = false;
    QStringList ids;
    QStringList texts;
    QString problem;
};

// Reads a script from memory through the device overload. The lcid picks the code page for the
// bytes of the literals, as 0x411 does with 932.
Read readPairs(const QByteArray& script, std::uint32_t lcid = 0x409)
{
    QBuffer in;
    in.setData(script);
    in.open(QIODevice::ReadOnly);
    TPolyxStringPairList list;
    Read r;
    r.ok = PolyxGetStringTable(in, list, lcid, &r.problem);
    for (int i = 0; i < list.Count(); ++i) {
        r.ids << list.Strings(i);
        r.texts << list.Get2(i);
        // In a string table the id doubles as the resource name.
        EXPECT_EQ(list.GetResName(i), list.Strings(i));
    }
    return r;
}

// The word STRINGTABLE in the comment and in the caption, and the dialog's own BEGIN and END, must
// not open a table. The two real tables differ in keyword case and in BEGIN/END against braces.
// IDS_TWO has no comma, and it is read although nothing defines EXTRA, since preprocessor lines
// are passed over and not evaluated.
const QByteArray kScript = "#include \"res.h\"\r\n"
                           "/* STRINGTABLE in a comment */\r\n"
                           "IDD_ABOUT DIALOG 0, 0, 100, 50\r\n"
                           "CAPTION \"STRINGTABLE BEGIN 9, \"\r\n"
                           "BEGIN\r\nEND\r\n"
                           "STRINGTABLE DISCARDABLE\r\n"
                           "BEGIN\r\n"
                           "  IDS_ONE,   \"One\"\r\n"
                           "#ifdef EXTRA\r\n"
                           "  IDS_TWO L\"Two \"\"quoted\"\"\" // wide\r\n"
                           "#endif\r\n"
                           "  101,\tL\"tab\\tbed\"\r\n"
                           "END\r\n"
                           "stringtable\r\n"
                           "{\r\n"
                           "  IDS_ONE, \"Again\"\r\n"
                           "}\r\n";

} // namespace

TEST(RCStringTable, EntriesOfEveryTableInFileOrder)
{
    const Read r = readPairs(kScript);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.problem, QString());
    // The second IDS_ONE is an entry of its own and neither replaces the first nor is dropped.
    EXPECT_EQ(r.ids, (QStringList{"IDS_ONE", "IDS_TWO", "101", "IDS_ONE"}));
    // A doubled quote is kept in its escaped form.
    EXPECT_EQ(r.texts, (QStringList{"\"One\"", "\"Two \\\"quoted\\\"\"", "\"tab\\tbed\"", "\"Again\""}));
}

// The other overload gives places instead of texts: byte offsets into the script, with the quotes
// counted in the size and an L before them left out. "One" with its quotes has size 5.
TEST(RCStringTable, ThePositionListGivesOffsetsAndSizesOfTheLiterals)
{
    QBuffer in;
    in.setData(kScript);
    in.open(QIODevice::ReadOnly);
    TPolyxStringIntPairList list;
    ASSERT_TRUE(PolyxGetStringTable(in, list, 0x409));
    ASSERT_EQ(list.Count(), 4);
    // These are the bytes as the script has them, so the doubled quotes stay doubled here, unlike
    // in the pair list.
    const QStringList literals{"\"One\"", "\"Two \"\"quoted\"\"\"", "\"tab\\tbed\"", "\"Again\""};
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(QString::fromLatin1(kScript.mid(list.Start(i), list.Size(i))), literals[i]);
        EXPECT_TRUE(list.Str(i).isEmpty());
        EXPECT_EQ(list.ResName(i), list.Strings(i));
    }
}

TEST(RCStringTable, FaultsAreReportedWithTheirLine)
{
    struct Case {
        const char* name;
        QByteArray script;
        QStringList ids;
        const char* problem; // a part of the message
        // Only the code page case sets another language: 0x411 makes the reader decode with code
        // page 932.
        std::uint32_t lcid = 0x409;
    };
    const Case cases[] = {
        {"unterminated literal skips the rest of its table",
         "STRINGTABLE\nBEGIN\n 1, \"one\"\n 2, \"open\n 3, \"three\"\nEND\nSTRINGTABLE\nBEGIN\n 4, \"four\"\nEND\n",
         {"1", "4"},
         "Unterminated string at line 4"},
        {"missing END", "STRINGTABLE\nBEGIN\n 1, \"one\"\n", {"1"}, "STRINGTABLE at line 1 has no END"},
        {"stray token",
         "STRINGTABLE\nBEGIN\n 1, \"one\"\n junk\n 2, \"two\"\nEND\n",
         {"1", "2"},
         "Stray token \"junk\" without a string at line 4"},
        {"stray literal", "STRINGTABLE\nBEGIN\n 1, \"one\" \"two\"\nEND\n", {"1"}, "Stray token \"two\" at line 3"},
        {"bytes not in the code page",
         "STRINGTABLE\nBEGIN\n 1, \"a\x85\x40\"\nEND\n",
         {"1"},
         "Bytes not valid in code page 932 at line 3",
         0x411},
        {"no BEGIN", "STRINGTABLE\n", {}, "STRINGTABLE without BEGIN at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = readPairs(c.script, c.lcid);
        // False is kept for input that cannot be opened, as in AMissingFileIsNotRead.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.ids, c.ids);
        EXPECT_TRUE(r.problem.contains(QLatin1String(c.problem))) << r.problem.toStdString();
    }
}

TEST(RCStringTable, DoubleByteLeadBytesDoNotEndALiteral)
{
    // 0x95 0x5C is one Shift-JIS character whose trail byte is a backslash;
    // 0x82 0x22 is not valid, but its second byte must not close the text.
    const QByteArray script = "STRINGTABLE\nBEGIN\n 1, \"\x95\x5C\"\n 2, \"x\"\nEND\n";
    const Read r = readPairs(script, 0x411);
    // Were the trail byte 0x5C taken for an escape, it would swallow the closing quote, the
    // literal would run on unterminated and entry 2 would be lost.
    EXPECT_EQ(r.ids, (QStringList{"1", "2"}));
    EXPECT_EQ(r.texts.value(0), QStringLiteral("\"\u8868\""));
    EXPECT_EQ(r.problem, QString());
}

TEST(RCStringTable, AMissingFileIsNotRead)
{
    TPolyxStringPairList list;
    // The list starts filled, so the count of 0 below shows that a failed read also clears what
    // was there.
    list.AddPair("x", "x", "y");
    QString problem;
    EXPECT_FALSE(PolyxGetStringTable(QStringLiteral("/nonexistent/none.rc"), list, 0x409, &problem));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(problem.isEmpty());
}

// Only the last extension is looked at, in any case, and the rest of the name is kept: "APP.RC"
// gives "APP.rcn". A ".rc" in a folder name does not count, and names with other extensions or
// none come back unchanged.
TEST(RCCommon, NotesNamesAndColumns)
{
    const std::pair<const char*, const char*> names[] = {
        {"Strings.orc", "Strings.orn"},   {"app.rc", "app.rcn"}, {"APP.RC", "APP.rcn"},
        {"dir.rc/x.txt", "dir.rc/x.txt"}, {"noext", "noext"},    {"form.ofm", "form.ofm"},
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(FileNameToNoteName(QString::fromLatin1(in)), QString::fromLatin1(out));
    EXPECT_EQ(PolyxColInfo()[idColPrevOrig].Caption, QStringLiteral("Previous original text"));
    EXPECT_EQ(PolyxColInfo()[idColOrig].Search, QStringLiteral("\x04Orig:"));
    EXPECT_EQ(PolyxColInfo()[idColId].Search, QStringLiteral("ID:"));
    // PolyxColInfo is indexed by column id, whereas DefColIds lists ids by position, so this fixes
    // idColComment as the tenth column.
    EXPECT_EQ(DefColIds()[9], idColComment);
    EXPECT_EQ(SFiles, QStringLiteral("Resource Scripts"));
}
