// The generated tile pages at work: each layout's units are compiled by
// Debian's fpc over stub units of the Loom library (tests/loomstub) with a
// harness that fills the pages' fields, presses keys and clicks items, and
// checks what the pages do (the application bar, the groups and items,
// the detail pages and their titles, the close and back images).
#include "LoomTestSupport.h"

#include "ornithloomforms/TilvoIDECmd.h"

#include "rtl/Paths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace TilvoIDECmd;

namespace {

void tpfWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

// An empty compiled resource: what "{$R *.ofm}" binds here.
QByteArray tpfEmptyResource()
{
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    return res;
}

// Generates the pages of Type into Dir (with the stubs and Harness),
// compiles the harness and runs it; answers its output.
QString tpfRunPages(const QString& Dir, int Type, const QString& Harness, bool WithBlank)
{
    qputenv("KPX_STARTUP_DIR", Dir.toUtf8());
    const QDir stubs(qEnvironmentVariable("KX_LOOM_STUBS"));
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), QDir(Dir).filePath(f));
    TPascalLoomTilvoProjectCreator project(QDir(Dir).filePath(QStringLiteral("Tiles.oproj")), Type);
    TNewProjectModules modules;
    project.CreateDefaultModule(modules);
    if (WithBlank) {
        TNewTilvoLoomBlankForm blank;
        blank.CreateForm(true, modules);
    }
    for (const auto& e : modules.Entries) {
        auto* c = dynamic_cast<TPascalFormCreator*>(e.Module->GetCreator().get());
        if (!c) return QStringLiteral("no page creator");
        tpfWrite(c->GetImplFileName(), c->NewImplSource({}, {}, {}).toUtf8());
        tpfWrite(ChangeFileExt(c->GetImplFileName(), QStringLiteral(".ofm")), tpfEmptyResource());
    }
    QProcess fpc;
    fpc.setWorkingDirectory(Dir);
    fpc.start(QStandardPaths::findExecutable(QStringLiteral("fpc")),
              {QStringLiteral("-Mdelphi"), QStringLiteral("-v0"), QStringLiteral("-FE") + Dir,
               QDir(Dir).filePath(Harness + QStringLiteral(".pas"))});
    if (!fpc.waitForFinished(120000) || fpc.exitCode() != 0)
        return QStringLiteral("fpc failed: ")
               + QString::fromUtf8(fpc.readAllStandardOutput() + fpc.readAllStandardError());
    QProcess run;
    run.start(QDir(Dir).filePath(Harness));
    if (!run.waitForFinished(20000)) return QStringLiteral("the harness hangs");
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

class TilvoPagesFpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
            GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    }
    void TearDown() override { qunsetenv("KPX_STARTUP_DIR"); }
    QTemporaryDir dir_;
};

TEST_F(TilvoPagesFpcTest, GridApplicationAndBlankPageBehave)
{
    EXPECT_EQ(tpfRunPages(dir_.path(), ntvGrid, QStringLiteral("GridHarness"), true), QStringLiteral("OK"));
}

TEST_F(TilvoPagesFpcTest, SplitApplicationBehaves)
{
    EXPECT_EQ(tpfRunPages(dir_.path(), ntvSplit, QStringLiteral("SplitHarness"), false), QStringLiteral("OK"));
}

} // namespace
