// The Pascal tokenizer over every file of the Free Pascal sources: each
// scan ends, only white space lies between tokens, comments reported or not
// leave the same tokens, and a unit or program ends in "end" "." (or takes
// its body from an include file, or stops on an unsupported target).
#include "ornithhostcore/PascalScanner.h"

#include "PascalCorpus.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CorpusScan {
    QList<TPascalToken> Code; // without comments
    bool GapsAreBlank = true;
    int Comments = 0;
    bool IncludesOrStops = false; // an "{$I ...}" or "{$ERROR ...}" directive
};

// Fills Out, reusing its token storage: one buffer serves the whole corpus,
// so the test measures the scanner rather than its own list growing.
void scanCorpusFile(const QString& Text, CorpusScan& out)
{
    out.Code.clear();
    out.GapsAreBlank = true;
    out.Comments = 0;
    out.IncludesOrStops = false;
    TPascalScanner s(Text, true);
    qsizetype at = 0;
    for (;;) {
        const TPascalToken t = s.Next();
        const qsizetype from = t.Escaped ? t.Position - 1 : t.Position;
        for (qsizetype i = at; i < from; ++i) {
            const char16_t u = Text.at(i).unicode();
            if (u > ' ' && u != 0xFEFF && u != 0xA0) out.GapsAreBlank = false;
        }
        if (t.Kind == ptkEnd) break;
        at = t.Position + t.Length;
        if (t.Kind == ptkDirective) {
            const QString name = s.DirectiveName(t);
            if (name == u"I" || name == u"INCLUDE" || name == u"ERROR") out.IncludesOrStops = true;
        }
        if (t.Kind == ptkComment) ++out.Comments;
        else out.Code.append(t);
    }
}

} // namespace

TEST(PascalScannerCorpusTest, EveryFileScansCleanly)
{
    if (pascalCorpusRoot().isEmpty())
        GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    int units = 0, endsWell = 0;
    QStringList badEnds;
    CorpusScan withComments;
    withComments.Code.reserve(1 << 16);
    const int files = forEachPascalFile([&](const QString& path, const QString& text) {
        SCOPED_TRACE(path.toStdString());
        scanCorpusFile(text, withComments);
        EXPECT_TRUE(withComments.GapsAreBlank);
        // The same text without comments: the same tokens at the same places.
        TPascalScanner s(text);
        qsizetype i = 0;
        for (const TPascalToken* t = &s.Next(); t->Kind != ptkEnd; t = &s.Next(), ++i) {
            ASSERT_LT(i, withComments.Code.size());
            ASSERT_EQ(t->Position, withComments.Code[i].Position);
            ASSERT_EQ(t->Kind, withComments.Code[i].Kind);
        }
        EXPECT_EQ(i, withComments.Code.size());
        // A unit or program: its last "end" is followed by ".".
        const QList<TPascalToken>& code = withComments.Code;
        if (!path.endsWith(QLatin1String(".inc")) && !code.isEmpty()
            && (s.IsKeyword(code.first(), u"unit") || s.IsKeyword(code.first(), u"program"))) {
            ++units;
            bool found = false;
            for (qsizetype k = 0; k + 1 < code.size() && !found; ++k)
                found = s.IsKeyword(code[k], u"end") && code[k + 1].Kind == '.';
            if (found) ++endsWell;
            else if (!withComments.IncludesOrStops) badEnds.append(path);
        }
    });
    EXPECT_GT(files, 4000);
    EXPECT_GT(units, 1500);
    EXPECT_EQ(badEnds, QStringList());
    std::printf("%d files, %d units and programs, %d end in \"end.\"\n", files, units, endsWell);
}
