// The generated Loom program, form unit and frame unit compile with
// Debian's fpc over the stub units of the Loom library (tests/loomstub);
// a harness makes the form and the frame.
#include "LoomTestSupport.h"

#include "kxtest/FpcSource.h"
#include "ornithloomforms/LoomIDECmd.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace LoomIDECmd;

namespace {

// Writes the creators' sources into a temporary folder beside copies of the stub units, then has
// fpc build and run two programs there. The order is fixed: stubs, both units and their resource
// files have to be on disk before the harness is compiled, and the generated program is built last
// in the same folder.
void lufWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

QByteArray lufEmptyResource()
{
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    return res;
}

TEST(LoomUnitsFpcTest, ProgramFormAndFrameCompile)
{
    // A machine without the compiler skips the test instead of failing it, before any file is
    // written.
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QDir stubs(qEnvironmentVariable("KX_LOOM_STUBS"));
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));

    TPascalLoomFormCreator form(d.filePath(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"),
                                QStringLiteral("Form"));
    lufWrite(d.filePath(QStringLiteral("Unit1.pas")), form.NewImplSource({}, {}, {}).toUtf8());
    TPascalLoomFrameCreator frame(d.filePath(QStringLiteral("Unit2.pas")), QStringLiteral("Frame2"),
                                  QStringLiteral("Frame"));
    lufWrite(d.filePath(QStringLiteral("Unit2.pas")), frame.NewImplSource({}, {}, {}).toUtf8());
    for (const char* n : {"Unit1.ofm", "Unit2.ofm", "Project1.res"})
        lufWrite(d.filePath(QLatin1String(n)), lufEmptyResource());
    // LoomHarness.pas isn't written here; it arrives with the copied stubs. Its output "OK" shows
    // that the generated units also work when run, which a successful compile alone would not
    // prove.
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir.path(), QStringLiteral("LoomHarness.pas")), QStringLiteral("OK"));

    TPascalLoomProjectCreator project(d.filePath(QStringLiteral("Project1.oproj")));
    lufWrite(d.filePath(QStringLiteral("Project1.opr")), project.NewProjectSource(QStringLiteral("Project1")).toUtf8());
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir.path(), QStringLiteral("Project1.opr")), QStringLiteral("run"));
}

} // namespace
