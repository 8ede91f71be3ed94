// Path data (the SVG-like syntax, against ImageMagick's drawing of the same
// path strings) and TLang's tables and ".lng" files.
#include "zuv/Graphics.h"
#include "zuv/Lang.h"
#include "zuv/PathData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// Runs SVG-like path strings through the parser and writer, compares their fills with
// ImageMagick's, and saves and loads translation tables. The path tests go from text to points and
// back to text, then from text to pixels through drawWithZuv, whose picture is compared with the
// one the external convert program makes. The language tests write real files into a temporary
// directory and load them again. Refused input is checked for its exact message, and for leaving
// the object loaded beforehand as it was.
TEST(PathData, TextReadsAsLinesAndCurvesAndWritesBackToTheSamePath)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // The written form is absolute, with H and V turned into L. S takes its first control by
    // mirroring the last one about the current point: 2×(5,6) − (3,4) = (7,8). Numbers may touch,
    // so "1e1-5.5.5" reads as 10, -5.5 and 0.5, split at the sign and at the second dot.
    const Case cases[] = {
        {"M 10 10 L 90 10 L 50 80 Z", "M 10,10 L 90,10 L 50,80 Z"},
        {"m 5 5 h 40 v 40 h -40 z", "M 5,5 L 45,5 L 45,45 L 5,45 Z"},
        // Further pairs after M are lines; relative ones from the point before.
        {"m1,1 2,0 0,2", "M 1,1 L 3,1 L 3,3"},
        {"M0 0C1 2 3 4 5 6S 9 10 11 12", "M 0,0 C 1,2 3,4 5,6 C 7,8 9,10 11,12"},
        // A quadratic curve becomes the cubic with controls 2/3 of the way.
        {"M0 0Q3 3 6 0", "M 0,0 C 2,2 4,2 6,0"},
        {"M1e1-5.5.5 0", "M 10,-5.5 L 0.5,0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPathData p;
        p.SetData(QString::fromLatin1(c.text));
        EXPECT_EQ(p.Data(), QString::fromLatin1(c.written));
        EXPECT_EQ(TPathData::Parse(p.Data()), p);
    }
    // A half-circle arc is two quarter curves ending at the arc's end.
    TPathData arc = TPathData::Parse(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0"));
    // Seven points are the starting M and three for each of two curves, so index 3 is where the
    // first quarter ends.
    ASSERT_EQ(arc.Count(), 7);
    EXPECT_EQ(arc.Points().last().Point, QPointF(20, 0));
    EXPECT_NEAR(arc.Points()[3].Point.x(), 10, 1e-9);
    // The absolute value accepts the arc on either side of its chord.
    EXPECT_NEAR(std::fabs(arc.Points()[3].Point.y()), 10, 1e-9);
}

TEST(PathData, TextThatDoesNotParseIsRefusedAndThePathKeepsWhatItHeld)
{
    // In order: a command without its pair, an unknown letter, an arc flag that is neither 0 nor
    // 1, a number too large for a double, a doubled comma, and numbers before any command.
    const char* bad[] = {"M 10 10 L", "X 1 2", "M 0 0 A 1 1 0 2 0 5 5", "M 1e999 0", "M 0 0 L 1 , , 2", "10 10"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        TPathData p;
        // A valid path goes in first, so a parser that stored points before failing would be
        // noticed.
        p.SetData(QStringLiteral("M 1 1 L 2 2"));
        EXPECT_THROW(p.SetData(QString::fromLatin1(text)), EPathDataError);
        EXPECT_EQ(p.Data(), QStringLiteral("M 1,1 L 2,2"));
    }
    try {
        TPathData::Parse(QStringLiteral("M 10 10 L 5 x"));
        FAIL();
    } catch (const EPathDataError& e) {
        // Positions count from 1: the "x" is the 13th character.
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid path data at position 13: a number is expected"));
    }
}

QImage drawWithZuv(const QString& text)
{
    TBitmap bmp(100, 100);
    bmp.Clear(TAlphaColors::White);
    TCanvas& c = bmp.Canvas();
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns an
    // image.
    EXPECT_TRUE(c.BeginScene());
    c.Fill.Kind = TBrushKind::Solid;
    c.Fill.Color = TAlphaColors::Black;
    // ImageMagick puts pixel centres on whole coordinates, Qt on halves.
    c.FillPath(TPathData::Parse(text).ToQPainterPath().translated(0.5, 0.5), 1);
    c.EndScene();
    return bmp.Image();
}

TEST(PathData, FilledPathsMatchImageMagicksDrawingOfTheSameText)
{
    QTemporaryDir dir;
    const QStringList paths = {
        QStringLiteral("M 10 10 L 90 10 L 50 80 Z"),     QStringLiteral("M 10 50 C 10 10 90 10 90 50 S 50 90 10 50 Z"),
        QStringLiteral("m 5 5 h 60 v 30 h -60 z"),       QStringLiteral("M 10 60 Q 50 0 90 60 Z"),
        QStringLiteral("M 20 50 A 30 30 0 1 1 80 50 Z"), QStringLiteral("M 20 20 A 30 15 30 0 1 80 80 L 20 80 Z"),
    };
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        const QString out = dir.filePath(QStringLiteral("im%1.png").arg(i));
        QProcess convert;
        // The arguments go to the program without a shell, so the quotes around the path are there
        // for ImageMagick's own drawing syntax.
        convert.start(QStringLiteral("convert"),
                      {QStringLiteral("-size"), QStringLiteral("100x100"), QStringLiteral("xc:white"),
                       QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-stroke"),
                       QStringLiteral("none"), QStringLiteral("-draw"), QStringLiteral("path '%1'").arg(paths[i]),
                       out});
        // The wait also fails when the program could not be started, so a machine without convert
        // fails here instead of skipping.
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        const QImage theirs = QImage(out).convertToFormat(QImage::Format_ARGB32);
        const QImage ours = drawWithZuv(paths[i]);
        // A picture that could not be loaded is null and has no size, so it stops here before any
        // pixel is read.
        ASSERT_EQ(theirs.size(), ours.size());
        int differ = 0, inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int a = qGray(ours.pixel(x, y)), b = qGray(theirs.pixel(x, y));
                inked += b < 128;
                // Edge pixels are partly covered: they may differ by shade,
                // never from black to white.
                differ += std::abs(a - b) > 160;
            }
        // Two blank pictures would agree everywhere; this makes sure that something was drawn.
        EXPECT_GT(inked, 300);
        EXPECT_LE(differ, 4) << "of " << inked;
    }
}

TEST(Lang, ALngFileRoundTripsAndAFaultyOneNamesFileAndLineAndChangesNothing)
{
    QTemporaryDir dir;
    TLang lang;
    // The second text holds a bracket, an equals sign, a backslash and a line break, which the
    // file must keep apart from its own section headers, separators, escapes and line ends.
    lang.Original = {QStringLiteral("OK"), QStringLiteral("[x] a=b\\c\nnext")};
    lang.AddLang(QStringLiteral("de"));
    // Adding a language again must not make a second table: the list read back below has "de"
    // once.
    lang.AddLang(QStringLiteral("de"));
    SetValueOfName(*lang.LangStr(QStringLiteral("de")), QStringLiteral("OK"), QStringLiteral("Gut"));
    // Here the name starts like a section header and the value contains the separator.
    SetValueOfName(*lang.LangStr(QStringLiteral("de")), QStringLiteral("[x] a"), QStringLiteral("y=z"));
    lang.AddLang(QStringLiteral("fr"));
    const QString file = dir.filePath(QStringLiteral("t.lng"));
    lang.SaveToFile(file);

    TLang back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Original, lang.Original);
    EXPECT_EQ(back.Languages(), (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
    EXPECT_EQ(*back.LangStr(QStringLiteral("de")), *lang.LangStr(QStringLiteral("de")));
    EXPECT_EQ(ValueOfName(*back.LangStr(QStringLiteral("de")), QStringLiteral("OK")), QStringLiteral("Gut"));

    struct Bad {
        const char* bytes;
        const char* message;
    };
    const Bad bad[] = {
        {"ZUVLNG 1\n[Originals]\nA\n[Lang de]\nno equals\n", "(5): \"=\" is missing"},
        {"ZUVLNG 1\n[Lang de]\n[Lang de]\n", "(3): language \"de\" is given twice"},
        {"ZUVLNG 1\nA\n", "(2): an entry before any section"},
        {"OK=OK\n", "(1): not a language file (\"ZUVLNG 1\" expected)"},
        {"ZUVLNG 1\n[Originals]\nbad \\q\n", "(3): unknown escape \"\\q\""},
        {"ZUVLNG 1\n[Originals]\n\xff\n", "(0): the file is not UTF-8 text"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.bytes);
        const QString bf = dir.filePath(QStringLiteral("bad.lng"));
        QFile f(bf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.bytes);
        // Closing flushes the bytes to disk before the loader opens the same path.
        f.close();
        // Each round starts from a table loaded from the good file, so a partial load of the bad
        // one would show in the comparisons after the catch.
        TLang kept;
        kept.LoadFromFile(file);
        try {
            kept.LoadFromFile(bf);
            ADD_FAILURE() << "accepted";
        } catch (const ELangFileError& e) {
            EXPECT_EQ(e.Message(), bf + QString::fromUtf8(b.message));
        }
        EXPECT_EQ(kept.Original, lang.Original);
        EXPECT_EQ(kept.Languages(), lang.Languages());
    }
}

TEST(Lang, TemplateTextLinesNeedAnEqualsSign)
{
    // The text mixes CRLF and LF endings and has a blank line, which yields no pair. "Cancel=" is
    // a pair with an empty value, unlike a bare "Cancel", which is an error.
    const auto pairs = ParseNameValueText(QStringLiteral("OK=Gut\r\n\nCancel=\n"), QStringLiteral("t.txt"));
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("OK"), QStringLiteral("Gut")));
    EXPECT_EQ(pairs[1], qMakePair(QStringLiteral("Cancel"), QString()));
    try {
        ParseNameValueText(QStringLiteral("OK=Gut\nCancel\n"), QStringLiteral("t.txt"));
        FAIL();
    } catch (const ELangFileError& e) {
        // The second argument is only the label put before the line number; no such file is
        // created.
        EXPECT_EQ(e.Message(), QStringLiteral("t.txt(2): \"=\" is missing"));
    }
}

} // namespace
