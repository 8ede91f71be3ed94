// Sync Prototypes on copies of real units of the Free Pascal sources: one
// method's declaration (or implementation) loses a "const" so that the unit
// no longer compiles; after the command with the cursor there, Debian's fpc
// compiles the unit again.
#include "ornithworkbench/OrnithPrototypeSync.h"

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/PascalCodeQuery.h"
#include "ornithhostcore/PascalUnit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace OrnithPrototypeSync;

namespace {

QString psfCorpus() { return kxtest::fpcSourceRoot(); }

// Compiles Text as FileName in a fresh folder; answers whether fpc succeeded
// (its output in Log).
bool psfCompiles(const QString& Fpc, const QString& FileName, const QString& Text, QString* Log)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(Text.toUtf8());
    f.close();
    QProcess p;
    p.setProgram(Fpc);
    p.setArguments({QStringLiteral("-FE") + dir.path(), QStringLiteral("-FU") + dir.path(), path});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    const bool done = p.waitForFinished(120000);
    if (Log) *Log = QString::fromLocal8Bit(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A method of a class whose declaration has a "const" parameter and which
// is neither overloaded nor implemented twice.
const TPasRoutine* psfCandidate(const TPasUnit& Unit, QString* ClassName)
{
    for (const TPasType& t : Unit.Types) {
        if (t.Kind != TPasTypeKind::Class || t.InImplementation) continue;
        for (const TPasRoutine& m : t.Methods) {
            if (m.IsClassMember || !m.ParamsSpan.IsValid()) continue;
            bool hasConst = false;
            for (const TPasParam& p : m.Params) hasConst |= p.Modifier == QLatin1String("const");
            int same = 0;
            for (const TPasRoutine& o : t.Methods) same += o.Name.compare(m.Name, Qt::CaseInsensitive) == 0 ? 1 : 0;
            if (hasConst && same == 1 && Unit.Implementations(t.Name, m.Name).size() == 1) {
                *ClassName = t.Name;
                return &m;
            }
        }
    }
    return nullptr;
}

// Text with the first "const " inside Span's text removed.
QString psfDropConst(const QString& Text, const TPasSpan& Span)
{
    QString params = Text.mid(Span.Start.Offset, Span.End.Offset - Span.Start.Offset);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\bconst\\s+"), QRegularExpression::CaseInsensitiveOption).match(params);
    if (!m.hasMatch()) return Text;
    params.remove(m.capturedStart(), m.capturedLength());
    return Text.left(Span.Start.Offset) + params + Text.mid(Span.End.Offset);
}

} // namespace

TEST(PrototypeSyncFpcTest, RealUnitsCompileAgainAfterASync)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    const QString corpus = psfCorpus();
    if (fpc.isEmpty() || corpus.isEmpty()) GTEST_SKIP() << "needs fpc and fpc-source (Debian packages)";
    kx::ExtensionHandle service = kx::addPascalCodeQueryService();
    IDERegister();
    for (const char* rel : {"packages/fcl-base/src/contnrs.pp", "packages/fcl-base/src/inifiles.pp"}) {
        QFile f(corpus + u'/' + QLatin1String(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel;
        const QString original = QString::fromUtf8(f.readAll());
        const QString name = QFileInfo(f.fileName()).fileName();
        QString log;
        ASSERT_TRUE(psfCompiles(fpc, name, original, &log)) << rel << qPrintable(log);
        const TPasUnit unit = ParsePascalUnit(original);
        QString className;
        const TPasRoutine* m = psfCandidate(unit, &className);
        ASSERT_TRUE(m) << rel;
        const TPasRoutine* impl = unit.Implementations(className, m->Name).first();
        ASSERT_TRUE(impl->ParamsSpan.IsValid()) << rel;

        struct Direction {
            const char* name;
            const TPasRoutine* broken;
            TPasPos cursor;
        } directions[] = {
            {"from the declaration", m, m->Span.Start},
            {"from the implementation", impl, impl->Body.Start},
        };
        for (const Direction& d : directions) {
            const QString broken = psfDropConst(original, d.broken->ParamsSpan);
            ASSERT_NE(broken, original) << rel << d.name;
            EXPECT_FALSE(psfCompiles(fpc, name, broken, nullptr))
                << rel << " " << d.name << ": the change must break the unit";
            // The positions before the changed span are unchanged, and the
            // cursor lies on or before the changed line.
            IPtr<TEditBuffer> buffer = kx::openEditor(
                QStringLiteral("/src/") + QFileInfo(name).completeBaseName() + QStringLiteral(".pas"), broken);
            buffer->GetTopView()->SetCursorPos({d.cursor.Column + 1, d.cursor.Line});
            EXPECT_TRUE(TryPrototypeSync())
                << rel << " " << className.toStdString() << "." << m->Name.toStdString() << " " << d.name;
            EXPECT_TRUE(psfCompiles(fpc, name, buffer->Text(), &log)) << rel << " " << d.name << qPrintable(log);
            EXPECT_NE(buffer->Text(), broken);
            kx::closeAllEditors();
        }
    }
    finalization();
}
