// The Pascal declaration parser over every file of the Free Pascal sources:
// each parse ends; in units without conditional or include directives every
// block closes (with directives both branches are read, so an unbalanced
// pair there is counted, not a fault); the classes and routines of sample
// units match a line-pattern count.
#include "ornithhostcore/PascalScanner.h"
#include "ornithhostcore/PascalUnit.h"

#include "PascalCorpus.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// True when Text holds a conditional-compilation or include directive.
bool pucHasConditionals(const QString& Text)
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

int pucCountClasses(const QList<TPasType>& Types)
{
    int n = 0;
    for (const TPasType& t : Types) n += (t.Kind == TPasTypeKind::Class ? 1 : 0) + pucCountClasses(t.NestedTypes);
    return n;
}

} // namespace

TEST(PascalUnitCorpusTest, EveryFileParsesAndPlainUnitsClose)
{
    if (pascalCorpusRoot().isEmpty())
        GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    int plain = 0, withDirectives = 0, unbalanced = 0, types = 0;
    QStringList plainUnclosed;
    forEachPascalFile([&](const QString& path, const QString& text) {
        const TPasUnit u = ParsePascalUnit(text);
        types += int(u.Types.size());
        if (u.Kind != TPasModuleKind::Unit) return;
        if (pucHasConditionals(text)) {
            ++withDirectives;
            unbalanced += u.UnclosedBlocks > 0 ? 1 : 0;
            return;
        }
        ++plain;
        if (u.UnclosedBlocks != 0 || !u.EndPos.IsValid()) plainUnclosed.append(path);
    });
    EXPECT_GT(plain, 100);
    EXPECT_GT(types, 10000);
    EXPECT_EQ(plainUnclosed, QStringList());
    std::printf("%d plain units; %d with directives, %d of them with an unclosed block; %d types\n", plain,
                withDirectives, unbalanced, types);
}

TEST(PascalUnitCorpusTest, SampleUnitsMatchALinePatternCount)
{
    if (pascalCorpusRoot().isEmpty())
        GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    // A class declaration starts a line "Name = class(...)" or "Name = class" at its end.
    const QRegularExpression classLine(QStringLiteral(R"(^\s*\w+\s*=\s*class\s*(\(|$|abstract|sealed))"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // An implemented method starts a line "procedure TName.Method".
    const QRegularExpression methodLine(
        QStringLiteral(R"(^\s*(class\s+)?(procedure|function|constructor|destructor)\s+\w+\.\w+)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QStringList samples = {
        QStringLiteral("packages/fcl-base/src/inifiles.pp"), QStringLiteral("packages/fcl-json/src/fpjson.pp"),
        QStringLiteral("packages/fcl-xml/src/dom.pp"), QStringLiteral("packages/fcl-base/src/custapp.pp"),
        QStringLiteral("packages/fcl-passrc/src/pastree.pp")};
    for (const QString& rel : samples) {
        SCOPED_TRACE(rel.toStdString());
        QFile f(pascalCorpusRoot() + u'/' + rel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const TPasUnit u = ParsePascalUnit(text);
        int lineClasses = 0, lineMethods = 0;
        for (auto it = classLine.globalMatch(text); it.hasNext(); it.next()) ++lineClasses;
        for (auto it = methodLine.globalMatch(text); it.hasNext(); it.next()) ++lineMethods;
        int methods = 0;
        for (const TPasRoutine& r : u.Routines)
            methods += !r.ClassName.isEmpty() && r.Span.Start.Offset > u.ImplementationStart.Offset;
        EXPECT_GT(lineClasses, 0);
        EXPECT_EQ(pucCountClasses(u.Types), lineClasses);
        EXPECT_EQ(methods, lineMethods);
    }
}
