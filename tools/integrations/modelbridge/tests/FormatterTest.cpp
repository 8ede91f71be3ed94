// The code formatter service over the engine's formatters, which run ptop
// and clang-format: the result is the program's own output for the same
// text; missing and failing programs, unknown languages and files.
#include "ModelBridgeFixture.h"

#include "kxtest/FpcSource.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

namespace {

// What the program itself makes of the text (run here as the engine runs it).
QString programOutput(const QString& Program, const QString& Code, bool Pascal)
{
    // The directory and everything in it are removed when the function returns, so runs do not see
    // each other's files.
    QTemporaryDir dir;
    const QString in = dir.filePath(Pascal ? QStringLiteral("in.pas") : QStringLiteral("in.cpp"));
    const QString out = Pascal ? dir.filePath(QStringLiteral("out.pas")) : in;
    QFile f(in);
    // Every failure in this function gives an empty string. Callers assert that the result is not
    // empty, so a failed run is never taken for the expected output.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(Code.toUtf8());
    // Closing writes out the buffered text, which has to be on disk before the program starts.
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(Program,
            Pascal ? QStringList{in, out} : QStringList{QStringLiteral("-i"), QStringLiteral("-style=LLVM"), in});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QFile g(out);
    return g.open(QIODevice::ReadOnly) ? QString::fromUtf8(g.readAll()) : QString();
}

class FormatterTest : public ModelBridgeTest {
protected:
    // The service is asked for anew on each call, so a test sees whether it is still offered at
    // that moment.
    IPtr<IOTACodeFormatterServices> service() { return Supports<IOTACodeFormatterServices>(KestrixIDEServices()); }
};

TEST_F(FormatterTest, PtopFormatsAUnitOfTheFreePascalSourcesAsItDoesItself)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ptop")).isEmpty()) GTEST_SKIP() << "ptop (fp-utils) is missing";
    const QString root = kxtest::fpcSourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "fpc-source is missing";
    const QString unit = root + QStringLiteral("/rtl/objpas/types.pp");
    // types.pp is preferred; if this source tree lacks it, the first .pp file the iterator finds
    // is used instead.
    QFile f(QFileInfo::exists(unit)
                ? unit
                : QDirIterator(root, {QStringLiteral("*.pp")}, QDir::Files, QDirIterator::Subdirectories).next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QString code = QString::fromUtf8(f.readAll());
    const QString expected = programOutput(QStringLiteral("ptop"), code, true);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(service());
    EXPECT_EQ(service()->FormatCode(code, cflOrnith), expected);
    // The path only selects the formatter, by its extension and without regard to case. The text
    // comes from the first argument.
    EXPECT_EQ(service()->FormatCodeFromFile(code, QStringLiteral("/src/Unit.PAS")), expected);
}

TEST_F(FormatterTest, ClangFormatFormatsCppAsItDoesItself)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang-format")).isEmpty())
        GTEST_SKIP() << "clang-format is missing";
    const QString code =
        QStringLiteral("#include <vector>\nint  sum(const std::vector<int>&v){int s=0;for(int x:v)s+=x;\nreturn s;}\n");
    const QString expected = programOutput(QStringLiteral("clang-format"), code, false);
    ASSERT_FALSE(expected.isEmpty());
    // Guards the sample itself: if it were already in the program's style, a service that returned
    // its input unchanged would pass.
    EXPECT_NE(expected, code);
    EXPECT_EQ(service()->FormatCode(code, cflCpp), expected);
    EXPECT_EQ(service()->FormatCodeFromFile(code, QStringLiteral("sum.cpp")), expected);
}

TEST_F(FormatterTest, AMissingOrFailingProgramIsAnErrorNamingItAndTheCodeStays)
{
    const QString code = QStringLiteral("int x;\n");
    QString text = code;
    Engine->SetFormatterProgram(QStringLiteral("cpp"), QStringLiteral("kx-no-such-formatter"));
    try {
        // When the call throws, the assignment does not happen, so the text keeps its old value,
        // as checked after the catch.
        text = service()->FormatCode(text, cflCpp);
        ADD_FAILURE() << "a missing formatter formatted";
    } catch (const ETessalyCallError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kx-no-such-formatter"))) << e.Message().toStdString();
    }
    EXPECT_EQ(text, code);
    // A program that runs and fails.
    Engine->SetFormatterProgram(QStringLiteral("cpp"), QStringLiteral("false"));
    // The program "false" starts normally and ends with exit code 1, so this covers a failed run
    // as opposed to a program that cannot be found. The name a.h also shows that headers go to the
    // C++ formatter.
    try {
        text = service()->FormatCodeFromFile(text, QStringLiteral("a.h"));
        ADD_FAILURE() << "a failing formatter formatted";
    } catch (const ETessalyCallError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("false"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("exit code 1"))) << e.Message().toStdString();
    }
    EXPECT_EQ(text, code);
}

TEST_F(FormatterTest, UnknownLanguagesAndFilesHaveNoFormatter)
{
    Engine->ClearCalls();
    try {
        service()->FormatCode(QStringLiteral("x"), 2);
        ADD_FAILURE();
    } catch (const ENoFormatterAvailable& e) {
        EXPECT_EQ(e.Message(), sNoFormatterForLanguage);
    }
    // The log holds just the request for the service, so the unknown language was refused before
    // the engine was asked for a formatter.
    EXPECT_EQ(Engine->Calls(), QStringList{QStringLiteral("FormatterService")}) << "no formatter was asked for";
    try {
        service()->FormatCodeFromFile(QStringLiteral("x"), QStringLiteral("notes.txt"));
        ADD_FAILURE();
    } catch (const ENoFormatterAvailable& e) {
        EXPECT_EQ(e.Message(), sNoFormatterForFile);
    }
    // An empty text still goes to the formatter.
    Engine->SetFormatterProgram(QStringLiteral("cpp"), QStringLiteral("true"));
    // The program "true" succeeds without touching its file, so empty text comes back empty. The
    // count then shows that the engine was called and the service took no short cut.
    Engine->ClearCalls();
    EXPECT_EQ(service()->FormatCode(QString(), cflCpp), QString());
    EXPECT_EQ(count(QStringLiteral("Format cpp")), 1);
    // An engine error while asking is the failed call's exception.
    Engine->FailNext(QStringLiteral("FormatterByKey"));
    // The failure must surface as the engine call's exception and not as ENoFormatterAvailable,
    // which is kept for cases where there is no formatter to use.
    EXPECT_THROW(service()->FormatCode(QStringLiteral("x"), cflOrnith), ETessalyCallError);
}

TEST_F(FormatterTest, AfterTheMainFormIsDestroyedNoFormatterIsAvailable)
{
    kx::mainFormDestroyed();
    ASSERT_TRUE(service()) << "the service stays while the package is loaded";
    // The service can still be obtained, but both of its methods now throw, even for languages it
    // handled before.
    EXPECT_THROW(service()->FormatCode(QStringLiteral("x"), cflOrnith), ENoFormatterAvailable);
    EXPECT_THROW(service()->FormatCodeFromFile(QStringLiteral("x"), QStringLiteral("a.cpp")), ENoFormatterAvailable);
}

} // namespace
