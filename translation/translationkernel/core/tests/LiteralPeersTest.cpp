// The literal codecs against real compilers: C literals compiled by gcc,
// Pascal literals by fpc, resource-script strings by windres (read back
// from the .res).  Each program is started with an argument vector; a
// missing program skips its case with its name.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxLiterals.h"

#include "rtl/CodePages.h"

#include "kxtest/ResFiles.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Checks the literal codecs by handing literals to a real compiler and comparing what it makes of
// them, code unit by code unit. For C and Pascal a small program is generated that prints each
// literal as hexadecimal units, one line per literal; for resource scripts the compiled string
// table is read back. Every case first looks up its tool here, and an empty path means that it is
// not installed. The generated sources, programs and outputs live in a temporary directory that is
// removed when the case or helper ends.
QString program(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Returns true only when the program starts, ends within 120 seconds and exits normally with code
// 0. If it does not start or runs out of time, out and err are left untouched, so an empty error
// text is possible on failure.
bool run(const QString& prog, const QStringList& args, QByteArray* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(120000)) return false;
    if (out) *out = p.readAllStandardOutput();
    // Reading takes the output out of the process. When out was given, err gets only the error
    // stream; otherwise it also gets standard output, which matters for compilers that print their
    // messages there.
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A failed assertion leaves only this helper, not the calling test, which then goes on to run the
// tool. The file is closed on return, so its bytes are written out before a compiler opens it.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes each UTF-16 unit as four upper-case hex digits: "A" and LF give "0041 000A". The
// generated programs print the same form, so results compare as strings and a mismatch stays
// readable even for control characters.
QString units(const QString& s)
{
    QStringList l;
    for (QChar c : s) l << QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return l.join(QLatin1Char(' '));
}

// Random raw texts over an alphabet that exercises every rule of the
// encoders: control characters, quotes, backslashes, hex digits after
// escapes, CR LF pairs, Latin and CJK characters.
QStringList randomTexts(int count, const QString& alphabet)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(4711);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString s;
        // The length runs from 0 to 11, so empty texts occur too.
        const int len = static_cast<int>(rng.bounded(12));
        for (int k = 0; k < len; ++k)
            s += alphabet[static_cast<qsizetype>(rng.bounded(static_cast<int>(alphabet.size())))];
        texts << s;
    }
    return texts;
}

// gcc's code units of each literal, one line each.
QStringList gccUnits(const QStringList& literals, QString* error)
{
    QTemporaryDir dir;
    QByteArray src = "#include <stdio.h>\n#include <uchar.h>\n";
    // Only the first piece of a literal gets the u prefix. In C11 an unprefixed piece next to it
    // takes on the same prefix, so u"ab" "cd" is one char16_t string.
    for (int i = 0; i < literals.size(); ++i)
        src += "static const char16_t s" + QByteArray::number(i) + "[] = u" + literals[i].toUtf8() + ";\n";
    // The length comes from sizeof and not from a search for the terminator, so a zero inside the
    // text is printed: "\101\7\0" gives 0041 0007 0000. The condition i + 1 < n leaves out only
    // the terminator that the compiler adds.
    src += "static void dump(const char16_t* s, size_t n) { for (size_t i = 0; i + 1 < n; i++) printf(\"%s%04X\", i ? "
           "\" \" : \"\", s[i]); printf(\"\\n\"); }\n";
    src += "int main(void) {\n";
    for (int i = 0; i < literals.size(); ++i)
        src += "  dump(s" + QByteArray::number(i) + ", sizeof s" + QByteArray::number(i) + " / sizeof s"
               + QByteArray::number(i) + "[0]);\n";
    src += "  return 0;\n}\n";
    const QString c = dir.filePath(QStringLiteral("lits.c"));
    const QString exe = dir.filePath(QStringLiteral("lits"));
    writeFile(c, src);
    // A failed compilation gives an empty list, which callers notice as a wrong count and report
    // with the error text.
    if (!run(program("gcc"), {QStringLiteral("-std=c11"), QStringLiteral("-o"), exe, c}, nullptr, error)) return {};
    QByteArray out;
    if (!run(exe, {}, &out, error)) return {};
    QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'));
    // The output ends with a line feed, so the split leaves one empty element too many. Only that
    // one may go: an empty line before it stands for an empty literal.
    lines.removeLast();
    return lines;
}

TEST(LiteralPeers, CDecoderAgreesWithGcc)
{
    if (program("gcc").isEmpty()) GTEST_SKIP() << "gcc is not installed";
    // The pair "\x1" "A" checks that a hex escape ends with its piece: the units are 0001 0041,
    // not 001A. The last entry holds the characters themselves, not escapes, and reaches gcc as
    // UTF-8.
    const QStringList literals = {
        QStringLiteral("\"ab\" \"cd\""),
        QStringLiteral("\"a\\x41\""),
        QStringLiteral("\"\\101\\7\\0\""),
        QStringLiteral("\"\\u00e4\\u4E00x\""),
        QStringLiteral("\"\\r\\n\\t\\v\\f\\a\\b\""),
        QStringLiteral("\"q\\\"\\\\\\'\""),
        QStringLiteral("\"line\\nnext\""),
        QStringLiteral("\"\\x1\" \"A\""),
        QStringLiteral("\"\\xFFFF\""),
        QStringLiteral("\"\u00E9\u4E2D\""),
    };
    QString error;
    const QStringList expected = gccUnits(literals, &error);
    // Must stop the test, because the loop indexes expected with the positions of literals.
    ASSERT_EQ(expected.size(), literals.size()) << error.toStdString();
    for (int i = 0; i < literals.size(); ++i) {
        SCOPED_TRACE(literals[i].toStdString());
        ASSERT_TRUE(IsValidCPPString(literals[i]));
        // "\n" alone reads as CR LF here, as LF in C: the one expected
        // difference.
        QString ours = CPPStringToRaw(literals[i]);
        // Both sides are folded to LF, gcc's too, because a literal with \r\n written out comes
        // back from gcc as 000D 000A.
        QString gccForm = ours;
        gccForm.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString gccText;
        for (const QString& u : expected[i].split(QLatin1Char(' '), Qt::SkipEmptyParts))
            gccText += QChar(static_cast<char16_t>(u.toUInt(nullptr, 16)));
        QString gccNormalized = gccText;
        gccNormalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(units(gccForm), units(gccNormalized));
    }
}

TEST(LiteralPeers, CEncoderOutputCompilesToTheSameText)
{
    if (program("gcc").isEmpty()) GTEST_SKIP() << "gcc is not installed";
    const QString alphabet = QStringLiteral("aF9 \"\\'?\r\n\t") + QChar(1) + QChar(7) + QChar(0x1F) + QChar(0x7F)
                             + QChar(0xE4) + QChar(0x4E00);
    const QStringList texts = randomTexts(300, alphabet);
    QStringList literals;
    for (const QString& t : texts) literals << RawToCPPString(t);
    QString error;
    const QStringList out = gccUnits(literals, &error);
    ASSERT_EQ(out.size(), texts.size()) << error.toStdString();
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(literals[i].toStdString());
        // gcc reads the written \n as LF; a CR LF pair was written as \n.
        QString expected = texts[i];
        expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(out[i], units(expected));
        // The written \n no longer tells whether the text had LF or CR LF, so the decoder gives CR
        // LF for both. The expected text is widened the same way: "a\nb" becomes "a\r\nb", while
        // pairs and a lone CR stay as they are.
        EXPECT_EQ(CPPStringToRaw(literals[i]),
                  QString(texts[i]).replace(QRegularExpression(QStringLiteral("\r?\n")), QStringLiteral("\r\n")));
    }
}

TEST(LiteralPeers, PascalCodecAgreesWithFpc)
{
    if (program("fpc").isEmpty()) GTEST_SKIP() << "fpc is not installed";
    const QString alphabet =
        QStringLiteral("aZ9 '#$\"") + QChar(1) + QChar(13) + QChar(10) + QChar(0x1F) + QChar(0xE9) + QChar(0x4E2D);
    // Six literals written by hand come first, and the encoded random texts follow from index 6.
    // Adding or removing one here means changing the 6 in the loop below.
    QStringList literals = {QStringLiteral("'abc'"),        QStringLiteral("'It''s'"),  QStringLiteral("#$41#66"),
                            QStringLiteral("'a'#13#10'b'"), QStringLiteral("#1234'x'"), QStringLiteral("''")};
    const QStringList texts = randomTexts(200, alphabet);
    for (const QString& t : texts) literals << RawToPasString(t);
    QTemporaryDir dir;
    // The codepage directive matches the UTF-8 bytes written below; without it the characters
    // above 127 could be read as several single-byte ones.
    QByteArray src = "{$mode objfpc}{$H+}{$codepage utf8}\nprogram lits;\n";
    src += "procedure dump(const s: UnicodeString); var i: integer;\n"
           "begin for i := 1 to length(s) do begin if i > 1 then write(' '); write(hexstr(ord(s[i]), 4)); end; "
           "writeln; end;\n";
    src += "begin\n";
    for (const QString& l : literals) src += "  dump(" + l.toUtf8() + ");\n";
    src += "end.\n";
    const QString pas = dir.filePath(QStringLiteral("lits.pas"));
    writeFile(pas, src);
    QString error;
    // Both output directories point into the temporary one, so fpc leaves no files in the working
    // directory.
    ASSERT_TRUE(run(program("fpc"), {QStringLiteral("-FE") + dir.path(), QStringLiteral("-FU") + dir.path(), pas},
                    nullptr, &error))
        << error.toStdString();
    QByteArray out;
    ASSERT_TRUE(run(dir.filePath(QStringLiteral("lits")), {}, &out, &error)) << error.toStdString();
    QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'));
    lines.removeLast();
    ASSERT_EQ(lines.size(), literals.size());
    for (int i = 0; i < literals.size(); ++i) {
        SCOPED_TRACE(literals[i].toStdString());
        EXPECT_EQ(lines[i].toUpper(), units(PasStringToRaw(literals[i])));
        // Only the random literals have a known source text, so only they can be checked for a
        // full round trip: literal 6 belongs to texts[0].
        if (i >= 6) {
            EXPECT_EQ(PasStringToRaw(literals[i]), texts[i - 6]);
        }
    }
}

using kxtest::resStrings;

TEST(LiteralPeers, RCEncoderOutputReadsBackFromWindres)
{
    const QString windres = program("x86_64-w64-mingw32-windres");
    if (windres.isEmpty()) GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
    // windres refuses \" (a quote is "" in its scripts), reads "" as a quote
    // rather than as two adjacent strings, reads \a as 8, and sign-extends
    // bytes above 127 in wide strings; the texts here leave out the
    // characters that lead to those forms.
    const QString alphabet = QStringLiteral("aF9 \\?'\r\n\t") + QChar(1) + QChar(0x1F) + QChar(0x7F);
    QStringList texts;
    // Empty texts are dropped because a missing id also reads back as an empty string below, so
    // comparing them would prove nothing.
    for (const QString& t : randomTexts(400, alphabet)) {
        const QString lit = RawToRCString(t);
        if (!t.isEmpty() && !lit.contains(QLatin1String("\"\""))) texts << t;
    }
    // Guards against the filter removing so much that the test passes with hardly any texts.
    ASSERT_GT(texts.size(), 100);
    QTemporaryDir dir;
    QByteArray rc = "STRINGTABLE\r\nBEGIN\r\n";
    // Ids start at 1, so text i has id i + 1, both here and when reading back. The script is
    // encoded in code page 1252 to match the -c option given to windres.
    for (int i = 0; i < texts.size(); ++i)
        rc += "  " + QByteArray::number(i + 1) + ", L" + kx::encodeCodePage(RawToRCString(texts[i]), 1252) + "\r\n";
    rc += "END\r\n";
    const QString rcName = dir.filePath(QStringLiteral("t.rc"));
    const QString resName = dir.filePath(QStringLiteral("t.res"));
    writeFile(rcName, rc);
    QString error;
    ASSERT_TRUE(
        run(windres,
            {QStringLiteral("--preprocessor=cat"), QStringLiteral("-c"), QStringLiteral("1252"), QStringLiteral("-i"),
             rcName, QStringLiteral("-o"), resName, QStringLiteral("-O"), QStringLiteral("res")},
            nullptr, &error))
        << error.toStdString();
    // The res output format chosen above gives a plain resource file instead of an object file,
    // which is what resStrings takes apart.
    QFile f(resName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QMap<int, QString> strings = resStrings(f.readAll());
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(RawToRCString(texts[i]).toStdString());
        EXPECT_EQ(units(strings.value(i + 1)), units(texts[i]));
    }
}

} // namespace
