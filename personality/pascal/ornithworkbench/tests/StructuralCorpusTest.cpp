// The structural-highlighting parser over every file of the Free Pascal
// sources (Debian's fpc-source, a parse corpus): each parse ends, and in
// units without conditional or include directives every block closes
// (with directives both branches are tokens, so an unbalanced pair there is
// counted, not a fault).
#include "ornithworkbench/OrnithStructuralHighlighting.h"

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/PascalScanner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace OrnithStructuralHighlighting;

namespace {

QString shcCorpusRoot() { return kxtest::fpcSourceRoot(); }

bool shcHasConditionals(const QString& Text)
{
    TPascalScanner s(Text);
    for (const TPascalToken* t = &s.Next(); t->Kind != ptkEnd; t = &s.Next()) {
        if (t->Kind != ptkDirective) continue;
        const QString name = s.DirectiveName(*t);
        if (name.startsWith(u"IF") || name == u"ELSE" || name == u"ENDIF" || name == u"I" || name == u"INCLUDE"
            || name == u"ELSEIF" || name == u"MACRO")
            return true;
    }
    return false;
}

// True when the first word of Text is "unit".
bool shcIsUnit(const QString& Text)
{
    TPascalScanner s(Text);
    const TPascalToken* t = &s.Next();
    while (t->Kind == ptkDirective) t = &s.Next();
    return s.IsKeyword(*t, u"unit");
}

} // namespace

TEST(StructuralCorpusTest, EveryFileEndsAndPlainUnitsCloseEveryBlock)
{
    const QString root = shcCorpusRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources under /usr/share/fpcsrc (Debian package fpc-source)";
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    files.sort();
    int plain = 0, withDirectives = 0, unbalanced = 0;
    qint64 blocks = 0;
    QStringList plainUnclosed;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        IPtr<TEditBuffer> buffer(new TEditBuffer(path, text));
        buffer->View(0)->SetRows(buffer->GetLinesInBuffer() + 1); // the whole file in view
        TOrnithStructuralHighlighter h(buffer->GetTopView());
        ASSERT_TRUE(h.Refresh()) << qPrintable(path);
        int open = 0;
        for (const TVerdaneStructureBlock* b : h.Blocks()) {
            ASSERT_LE(b->StartPos, b->EndPos) << qPrintable(path);
            open += b->EndPos >= text.size() ? 1 : 0;
        }
        blocks += h.Blocks().size();
        if (!shcIsUnit(text)) continue;
        if (shcHasConditionals(text)) {
            ++withDirectives;
            unbalanced += open ? 1 : 0;
        } else {
            ++plain;
            if (open) plainUnclosed.append(path);
        }
    }
    EXPECT_GT(files.size(), 5000);
    EXPECT_GT(plain, 100);
    EXPECT_GT(blocks, 100000);
    EXPECT_EQ(plainUnclosed, QStringList());
    std::printf("%lld files, %lld blocks; %d plain units; %d units with directives, %d of them unbalanced\n",
                (long long)files.size(), (long long)blocks, plain, withDirectives, unbalanced);
}
