// Real peers: scripts compiled by windres and wine's wrc, whose compiled
// string tables equal what PolyxGetStringTable reads (decoded with
// RCStringToRaw); the updater's notes load in translate-toolkit; translated
// scripts compile with both tools and their string tables hold the
// translations.  A missing program skips its case.
#include "RCTestSupport.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCMgr.h"
#include "resscripttranslator/PolyxRCNotes.h"
#include "resscripttranslator/PolyxRCUpdater.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxTranslatorUpdater.h"

#include "rtl/CodePages.h"

#include "kxtest/ResFiles.h"
#include <kxtest/QtPrinters.h>

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using kxtest::resStrings;

// Texts windres reads as the tools do: no quote (windres refuses \" and
// reads "" its own way), no \a, no characters above 127 in wide strings,
// and line feeds only after a carriage return (the tools read the n escape
// as a line break, carriage return and line feed).
QStringList sampleTexts(int count)
{
    // Characters that need an escape stand beside plain ones, so the conversion to a literal and
    // back is exercised.
    const QString alphabet = QStringLiteral("aZ9 _.,;:!?'()[]\\\t\r\n");
    // The fixed seed gives the same texts on every run, so a failure can be repeated, and a
    // shorter list is the beginning of a longer one.
    QRandomGenerator gen(4646);
    QStringList out{QStringLiteral("Hello"), QStringLiteral("Two\r\nlines"), QStringLiteral("Tab\there"),
                    QStringLiteral("back\\slash")};
    while (out.size() < count) {
        QString t;
        // The length counts picks from 1 to 12; the text can be longer because of the carriage
        // returns put in below.
        const int len = 1 + static_cast<int>(gen.bounded(12));
        for (int i = 0; i < len; ++i) {
            const QChar c = alphabet[static_cast<int>(gen.bounded(alphabet.size()))];
            // A line feed gets a carriage return unless one is already there: picking "a" and then
            // a line feed gives "a\r\n", while a picked carriage return and line feed stay as they
            // are.
            if (c == QLatin1Char('\n') && !t.endsWith(QLatin1Char('\r'))) t += QLatin1Char('\r');
            t += c;
        }
        out << t;
    }
    return out;
}

// A script of several tables with wide and narrow literals, comments and
// preprocessor lines; ids are numbers.
QByteArray makeScript(const QStringList& texts, const QString& accented)
{
    QByteArray rc = "#define UNUSED_NAME 1\r\n/* STRINGTABLE in a comment */\r\n";
    // Ids run on across the tables, so the text at index t has the id t + 1 and no id repeats.
    int id = 1;
    // The outer loop has no step of its own; the inner one advances t by up to 20 entries a table.
    // With 90 texts that makes four full tables and one of 10.
    for (int t = 0; t < texts.size();) {
        rc += "STRINGTABLE\r\nBEGIN\r\n#if 1\r\n";
        // Odd indexes get a wide literal after a comma and space, even ones a narrow literal after
        // a comma and tab. Each third entry, from index 0 on, ends in a comment.
        for (int k = 0; k < 20 && t < texts.size(); ++k, ++t, ++id)
            rc += "  " + QByteArray::number(id) + (t % 2 ? ", L" : ",\t") + RawToRCString(texts[t]).toLatin1()
                  + (t % 3 ? "" : " // note") + "\r\n";
        rc += "#endif\r\nEND\r\n";
    }
    // The accented text has a table to itself and the id texts.size() + 1. It is a narrow literal
    // in code page 1252 bytes, so it reads correctly only when that code page is used.
    rc += "STRINGTABLE\r\nBEGIN\r\n  " + QByteArray::number(id) + ", "
          + kx::encodeCodePage(RawToRCString(accented), 1252) + "\r\nEND\r\n";
    return rc;
}

bool compile(const QString& windres, const QString& rc, const QString& res, QString* error)
{
    return rctest::run(windres,
                       {QStringLiteral("-c"), QStringLiteral("1252"), QStringLiteral("-i"), rc, QStringLiteral("-o"),
                        res, QStringLiteral("-O"), QStringLiteral("res")},
                       nullptr, error);
}

// wine's resource compiler takes the code page from the script's pragma.
bool compileWrc(const QString& wrc, const QString& rc, const QString& res, QString* error)
{
    return rctest::run(
        wrc, {QStringLiteral("-i"), rc, QStringLiteral("-o"), res, QStringLiteral("-O"), QStringLiteral("res")},
        nullptr, error);
}

// The reader against one resource compiler: every id and string of the
// compiled string tables.
void expectSameStringTables(const QString& tool, bool wrc)
{
    const QStringList texts = sampleTexts(90);
    const QString accented = QStringLiteral("Caf\u00E9 cr\u00E8me");
    QTemporaryDir dir;
    const QString rc = dir.filePath(QStringLiteral("app.rc"));
    const QString res = dir.filePath(QStringLiteral("app.res"));
    rctest::writeFile(rc, "#pragma code_page(1252)\r\n" + makeScript(texts, accented));
    QString error;
    // ASSERT macros return from the function they stand in, so a failure ends this helper and not
    // the calling test.
    ASSERT_TRUE(wrc ? compileWrc(tool, rc, res, &error) : compile(tool, rc, res, &error)) << error.toStdString();
    const QMap<int, QString> compiled = resStrings(rctest::readFile(res));
    TPolyxStringPairList list;
    QString problem;
    ASSERT_TRUE(PolyxGetStringTable(rc, list, 0x409, &problem));
    EXPECT_EQ(problem, QString());
    // The compiled strings are a map by id. Its size can be compared with the length of the list
    // because makeScript repeats no id.
    ASSERT_EQ(list.Count(), compiled.size());
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(list.Get2(i).toStdString());
        const int id = list.Strings(i).toInt();
        ASSERT_TRUE(compiled.contains(id)) << id;
        // The reader returns literals with quotes and escapes, the compiled table holds the final
        // characters. RCStringToRaw bridges the two.
        EXPECT_EQ(RCStringToRaw(list.Get2(i)), compiled.value(id));
    }
    // Holds the compiler's own result against the text put in, so that the comparison above does
    // not rest on two equal misreadings of the accented bytes.
    EXPECT_EQ(compiled.value(texts.size() + 1), accented);
}

} // namespace

// The same script through mingw's windres and wine's wrc.
TEST(ResScriptPeer, TheReaderAgreesWithWindresAndWrc)
{
    const QString windres = rctest::program("x86_64-w64-mingw32-windres");
    QString wrc = rctest::program("wrc-stable");
    // With a path list findExecutable searches only those folders, so a plain "wrc" is accepted
    // from the wine folder alone.
    if (wrc.isEmpty()) wrc = rctest::program("wrc", {QStringLiteral("/usr/lib/wine")});
    if (windres.isEmpty() && wrc.isEmpty()) GTEST_SKIP() << "neither windres nor wrc is installed";
    if (!windres.isEmpty()) {
        SCOPED_TRACE("windres");
        expectSameStringTables(windres, false);
    } else {
        // A printed note and not GTEST_SKIP, which would leave the test here and drop the
        // comparison with wrc.
        std::printf("x86_64-w64-mingw32-windres is not installed: not compared\n");
    }
    if (!wrc.isEmpty()) {
        SCOPED_TRACE("wrc");
        expectSameStringTables(wrc, true);
    } else {
        std::printf("wrc (wine64-tools) is not installed: not compared\n");
    }
}

namespace {

// Runs the updater on a single script, src/app.rc. The message hook and the repository option are
// global and are reset in TearDown; the hook holds this and must not outlive the fixture.
class ResScriptUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("src"));
        rc_ = dir_.filePath(QStringLiteral("src/app.rc"));
        ShowErrorFunc = [this](const QString& m) { errors_ << m; };
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(false);
    }
    void TearDown() override
    {
        ShowErrorFunc = nullptr;
        PolyxINTOptionProps->AutomaticallyQueryRepository.SetValue(true);
    }
    // The script is handed over in the list with an empty project name, so no project has to be
    // open. The source language is fixed at 0x409; only the target varies.
    void runUpdate(TStats& stats, std::uint32_t xlatLCID = 0x40C)
    {
        TStringList files;
        files.Add(rc_);
        updater_.Execute(files, QString(), QString(), dir_.filePath(QStringLiteral("src")), xlatDir(xlatLCID), stats,
                         false, 0x409, xlatLCID, nullptr, TCallBackFunc());
    }
    // Each target language has a folder named by its hexadecimal id, such as "40c" for 0x40C, so
    // runs for different languages do not meet each other's notes.
    QString xlatDir(std::uint32_t lcid) const { return dir_.filePath(QString::number(lcid, 16)); }
    QString notes(std::uint32_t lcid = 0x40C) const { return QDir(xlatDir(lcid)).filePath(QStringLiteral("app.rcn")); }
    QTemporaryDir dir_;
    QString rc_;
    QStringList errors_;
    TPolyxUpdater updater_;
};

} // namespace

TEST_F(ResScriptUpdaterTest, NotesOfACompiledScriptLoadInTranslateToolkit)
{
    // Only /usr/bin is searched, so another python3 that comes earlier on PATH is not picked up.
    const QString python = rctest::program("python3", {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const QStringList texts = sampleTexts(30);
    rctest::writeFile(rc_, makeScript(texts, QStringLiteral("Caf\u00E9")));
    // Dates the source before the files the run is about to make.
    PolyxSetFileDate(rc_, Now() - 1);
    TStats stats;
    runUpdate(stats);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char(10)).toStdString();
    // One entry for each sample text and one for the accented text.
    EXPECT_EQ(stats.NewCount, texts.size() + 1);
    const QString translated = QDir(xlatDir(0x40C)).filePath(QStringLiteral("app.rc"));
    const QString windres = rctest::program("x86_64-w64-mingw32-windres");
    // An additional check that needs windres; without it the test goes on, since the notes do not
    // depend on it.
    if (!windres.isEmpty()) {
        QString error;
        EXPECT_TRUE(compile(windres, translated, dir_.filePath(QStringLiteral("fr.res")), &error))
            << error.toStdString();
    }
    // Prints each unit as id, byte 1, source text, byte 2. The sample texts contain neither of
    // these bytes, so the output splits cleanly. itertext also gathers text inside nested
    // elements, and writing UTF-8 to the buffer keeps the locale's encoding out of it.
    const QString script = QStringLiteral(
        "import sys\n"
        "from translate.storage import xliff\n"
        "store = xliff.xlifffile.parsefile(open(sys.argv[1], 'rb'))\n"
        "for u in store.units:\n"
        "    src = [e for e in u.xmlelement if str(e.tag).endswith('source')][0]\n"
        "    text = ''.join(src.itertext())\n"
        "    sys.stdout.buffer.write((u.xmlelement.get('id') + '\\x01' + text + '\\x02').encode('utf-8'))\n");
    QByteArray out;
    QString error;
    ASSERT_TRUE(rctest::run(python, {QStringLiteral("-c"), script, notes()}, &out, &error)) << error.toStdString();
    // The output ends in a separator; skipping empty parts drops the piece after it.
    const QStringList units = QString::fromUtf8(out).split(QChar(2), Qt::SkipEmptyParts);
    ASSERT_EQ(units.size(), texts.size() + 1);
    // Units come in the order of the script. The accented entry is the last one and is only
    // counted.
    for (int i = 0; i < texts.size(); ++i) {
        const QStringList parts = units[i].split(QChar(1));
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0], QString::number(i + 1));
        // The notes hold the literal form, quotes and escapes included, and not the raw text.
        EXPECT_EQ(parts[1], RawToRCString(texts[i]));
    }
}

TEST_F(ResScriptUpdaterTest, BadScriptsAreReportedAndTheNotesStayAsTheyWere)
{
    // A good first run leaves notes that the bad scripts could damage.
    rctest::writeFile(rc_, "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two\"\r\nEND\r\n");
    PolyxSetFileDate(rc_, Now() - 2);
    TStats first;
    runUpdate(first);
    ASSERT_TRUE(errors_.isEmpty());
    const QByteArray before = rctest::readFile(notes());
    ASSERT_FALSE(before.isEmpty());
    // In turn an unterminated literal, a table without END and a stray token. For such scripts
    // PolyxGetStringTable still returns true with the entries it got, so an updater that went by
    // that result alone would merge an incomplete list: the first script yields no entry at all.
    const QByteArray bad[] = {
        "STRINGTABLE\r\nBEGIN\r\n  1, \"One\r\n  2, \"Two\"\r\nEND\r\n",
        "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  2, \"Two\"\r\n",
        "STRINGTABLE\r\nBEGIN\r\n  1, \"One\"\r\n  stray\r\n  2, \"Two\"\r\nEND\r\n",
    };
    for (const QByteArray& script : bad) {
        // Cleared for each script, so the count below belongs to one run.
        errors_.clear();
        rctest::writeFile(rc_, script);
        // Later than the good version's date, so the script counts as changed.
        PolyxSetFileDate(rc_, Now() - 1);
        TStats stats;
        runUpdate(stats);
        EXPECT_EQ(errors_.size(), 1) << script.constData();
        // Compared byte by byte: a reported script must not even cause the notes to be rewritten.
        EXPECT_EQ(rctest::readFile(notes()), before) << script.constData();
    }
    // Bytes outside the code page of a Japanese script.
    errors_.clear();
    rctest::writeFile(rc_, "STRINGTABLE\r\nBEGIN\r\n  1, \"\x85\x40\"\r\nEND\r\n");
    TStats stats;
    TStringList files;
    files.Add(rc_);
    // Called directly because runUpdate fixes the source language at 0x409, and here the source
    // has to be 0x411. That id also names the output folder, which no earlier run has used.
    updater_.Execute(files, QString(), QString(), dir_.filePath(QStringLiteral("src")), xlatDir(0x411), stats, false,
                     0x411, 0x409, nullptr, TCallBackFunc());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(QStringLiteral("code page 932"))) << errors_[0].toStdString();
    // With no notes from before, a failed run must not leave new ones behind.
    EXPECT_FALSE(QFileInfo::exists(notes(0x411)));
}

namespace {

// The script with each literal (and an L before it) replaced by a mark:
// what a translation must leave as it was.
QByteArray skeleton(const QString& fileName, std::uint32_t lcid)
{
    TPolyxStringIntPairList places;
    EXPECT_TRUE(PolyxGetStringTable(fileName, places, lcid));
    QByteArray text = rctest::readFile(fileName);
    // Goes from the last literal to the first, because a replacement changes the length of the
    // text and would shift the offsets after it.
    for (int i = places.Count() - 1; i >= 0; --i) {
        int start = places.Start(i);
        int size = places.Size(i);
        // Takes in the L, so that a narrow literal in the source and the wide one written for it
        // leave the same mark.
        if (start > 0 && text[start - 1] == 'L') --start, ++size;
        text.replace(start, size, "<literal>");
    }
    return text;
}

// Makes a distinct text for each index: "Hello" at 0 becomes "DE0 Hello" followed by a space, an a
// umlaut and a euro sign, while index 1 gets only the prefix. The euro sign is 0x80 in code page
// 1252 but U+20AC in Unicode, so mixing up the two would show.
QString germanOf(const QString& raw, int index)
{
    return QStringLiteral("DE%1 ").arg(index) + raw + (index % 4 ? QString() : QStringLiteral(" \u00E4\u20AC"));
}

} // namespace

TEST_F(ResScriptUpdaterTest, TranslatedScriptsCompileWithTheirTranslations)
{
    const QString windres = rctest::program("x86_64-w64-mingw32-windres");
    QString wrc = rctest::program("wrc-stable");
    if (wrc.isEmpty()) wrc = rctest::program("wrc", {QStringLiteral("/usr/lib/wine")});
    if (windres.isEmpty() && wrc.isEmpty()) GTEST_SKIP() << "neither windres nor wrc is installed";
    const QStringList texts = sampleTexts(40);
    const QString accented = QStringLiteral("Caf\u00E9 cr\u00E8me");
    rctest::writeFile(rc_, "#pragma code_page(1252)\r\n" + makeScript(texts, accented));
    PolyxSetFileDate(rc_, Now() - 1);
    TStats stats;
    runUpdate(stats, 0x407);
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char(10)).toStdString();
    const QString translated = QDir(xlatDir(0x407)).filePath(QStringLiteral("app.rc"));
    // Keyed by id, as the result of resStrings is, so the two maps can be compared whole.
    QMap<int, QString> expected;
    {
        // The manager lives only in this block and is gone before the script is read and compiled
        // below.
        TRCMgr mgr(translated, false);
        const auto items = mgr.Items();
        ASSERT_EQ(items->GetCount(), texts.size() + 1);
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto item = items->GetI(i);
            // The translation is made on the raw text and turned into a literal only when it is
            // stored, so expected holds the characters a compiler should produce.
            const QString german = germanOf(RCStringToRaw(item->GetOrigText()), i);
            expected.insert(item->GetID().toInt(), german);
            item->SetXlatText(TRCMgr::ConvertFromRawString(german));
            item->SetStatus(rsTranslated);
        }
        // The new texts have to reach the translated script and not just the notes, since the
        // script is what gets compiled.
        mgr.Save(true, 0, 0, true);
    }
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char(10)).toStdString();
    // Comments, preprocessor lines, ids and spacing must be the same byte for byte; only the
    // literals and their L may differ.
    EXPECT_EQ(skeleton(translated, 0x407), skeleton(rc_, 0x409));
    const struct {
        const char* name;
        QString tool;
        bool wrc;
    } tools[] = {{"windres", windres, false}, {"wrc", wrc, true}};
    for (const auto& t : tools) {
        // One tool is enough to go on; the case with neither was skipped at the start.
        if (t.tool.isEmpty()) {
            std::printf("%s is not installed: not compiled\n", t.name);
            continue;
        }
        SCOPED_TRACE(t.name);
        // The tool's name is part of the file name, so wrc does not overwrite or pass on what
        // windres made.
        const QString sourceRes = dir_.filePath(QStringLiteral("%1-en.res").arg(QLatin1String(t.name)));
        const QString germanRes = dir_.filePath(QStringLiteral("%1-de.res").arg(QLatin1String(t.name)));
        QString error;
        ASSERT_TRUE(t.wrc ? compileWrc(t.tool, rc_, sourceRes, &error) : compile(t.tool, rc_, sourceRes, &error))
            << error.toStdString();
        ASSERT_TRUE(t.wrc ? compileWrc(t.tool, translated, germanRes, &error)
                          : compile(t.tool, translated, germanRes, &error))
            << error.toStdString();
        const QMap<int, QString> english = resStrings(rctest::readFile(sourceRes));
        // The source is compiled too, as a control: if the tool gets the first and the accented
        // text right there, a difference in the German table comes from the translated script.
        EXPECT_EQ(english.value(1), texts[0]);
        EXPECT_EQ(english.value(texts.size() + 1), accented);
        // Comparing whole maps also catches an id that was lost or added.
        EXPECT_EQ(resStrings(rctest::readFile(germanRes)), expected);
    }
}
