// The rscq adapter run as the build runs it: an argument vector, the child's
// working directory the project's, with the real windres (and wrc when the
// settings name it).
#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Starts the executable named by KX_RSCQ_EXE as a child process in a throwaway project and judges
// it by its exit code, its printed text and the files it leaves beside the script. A case writes
// DEU/Res.rc, calls run with the arguments under test and reads DEU/Res.res back through res.
// Changes to the environment go to the child alone, so cases don't affect each other.
struct RscqRun {
    int exitCode = -1;
    QString output;
};

class RscqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        project_ = dir_.path() + QStringLiteral("/app");
        ASSERT_TRUE(QDir().mkpath(project_ + QStringLiteral("/DEU")));
        ASSERT_TRUE(QDir().mkpath(project_ + QStringLiteral("/inc")));
        // IDS_HELLO is defined only here, outside the script's folder, so the good script compiles
        // only if the include path gets through to the compiler.
        write(QStringLiteral("inc/ids.h"), "#define IDS_HELLO 101\n");
    }

    void write(const QString& rel, const QByteArray& text)
    {
        // Opened without text mode, so the scripts' CRLF line ends reach the disk as written. A
        // failed assertion returns from this helper only; the case goes on with the failure
        // recorded.
        QFile f(project_ + QLatin1Char('/') + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    RscqRun run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(project_);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromLocal8Bit(qgetenv("KX_RSCQ_EXE")), args);
        // EXPECT is used because the ASSERT macros can't return from a function that gives back a
        // value.
        EXPECT_TRUE(p.waitForStarted(-1));
        EXPECT_TRUE(p.waitForFinished(60000));
        // An exit code means something only after a normal exit, so a crash is reported as -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
    }

    QByteArray res() const
    {
        // A missing file reads the same as an empty one.
        QFile f(project_ + QStringLiteral("/DEU/Res.res"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString project_;
};

const QByteArray kGoodScript = "#include \"ids.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_HELLO, \"Hallo Welt\"\r\nEND\r\n";

// A ".res" file starts with the empty 32-byte entry, then the first
// resource: an RT_STRING (6) block.
void expectStringTableRes(const QByteArray& res)
{
    // The empty entry takes 32 bytes and the header of the string block another 32, so only a file
    // above 64 bytes can hold any string data.
    ASSERT_GT(res.size(), 64);
    EXPECT_EQ(res.left(8), QByteArray::fromHex("0000000020000000"));
    // Offset 40 skips the first entry and the two 4-byte sizes of the second; ffff marks a numeric
    // type, followed by 6 in little-endian order.
    EXPECT_EQ(res.mid(32 + 8, 4), QByteArray::fromHex("ffff0600")) << res.toHex().toStdString();
    // The length is given because the literal contains zero bytes; without it the search would
    // stop at the single letter H.
    EXPECT_TRUE(res.contains(QByteArray("H\0a\0l\0l\0o\0", 10)));
}

TEST_F(RscqTest, CompilesScriptBesideItWithIncludePathOfRscqForm)
{
    write(QStringLiteral("DEU/Res.rc"), kGoodScript);
    // RSCQ's form: the script in Windows form, "-I" joined to a
    // ";"-separated path relative to the project's directory.
    const RscqRun r = run({QStringLiteral("DEU\\Res.rc"), QStringLiteral("-Iinc;..")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.output);
    expectStringTableRes(res());
    // The exact list, hidden files included, makes a leftover temporary file fail the case.
    EXPECT_EQ(QDir(project_ + QStringLiteral("/DEU")).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Res.rc"), QStringLiteral("Res.res")}));
    EXPECT_TRUE(QFile::permissions(project_ + QStringLiteral("/DEU/Res.res")) & QFileDevice::ReadOther);
}

TEST_F(RscqTest, IncludePathAsSeparateArgument)
{
    write(QStringLiteral("DEU/Res.rc"), kGoodScript);
    const RscqRun r =
        run({project_ + QStringLiteral("/DEU/Res.rc"), QStringLiteral("-I"), project_ + QStringLiteral("/inc")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.output);
    expectStringTableRes(res());
}

TEST_F(RscqTest, RejectedScriptFailsWithMessagesAndLeavesNoRes)
{
    write(QStringLiteral("DEU/Res.rc"), "STRINGTABLE\r\nBEGIN\r\n  101, \"no end\"\r\n");
    // An earlier result is put in place so that the case can tell an untouched file from one
    // removed or half written.
    write(QStringLiteral("DEU/Res.res"), "old");
    const RscqRun r = run({QStringLiteral("DEU\\Res.rc"), QStringLiteral("-I..")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.output.contains(QStringLiteral("Res.rc"))) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("syntax error"))) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("x86_64-w64-mingw32-windres rejected"))) << qPrintable(r.output);
    EXPECT_EQ(res(), QByteArray("old"));
    EXPECT_EQ(QDir(project_ + QStringLiteral("/DEU")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(RscqTest, MissingCompilerIsNamed)
{
    write(QStringLiteral("DEU/Res.rc"), kGoodScript);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), dir_.path()); // no windres there
    const RscqRun r = run({QStringLiteral("DEU\\Res.rc"), QStringLiteral("-Iinc")}, env);
    // 2 is the code expected where no compile took place: here, for a missing script and for an
    // empty command line.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("cannot run x86_64-w64-mingw32-windres"))) << qPrintable(r.output);
    EXPECT_TRUE(res().isEmpty());
}

TEST_F(RscqTest, MissingScriptAndBadCommandLineFail)
{
    RscqRun r = run({QStringLiteral("DEU\\None.rc")});
    EXPECT_EQ(r.exitCode, 2);
    // The argument had a backslash; the message names the path in its converted form.
    EXPECT_TRUE(r.output.contains(QStringLiteral("DEU/None.rc"))) << qPrintable(r.output);
    r = run({});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("usage"))) << qPrintable(r.output);
}

TEST_F(RscqTest, WrcWhenTheSettingNamesIt)
{
    QString wrc = QStandardPaths::findExecutable(QStringLiteral("wrc-stable"));
    if (wrc.isEmpty()) wrc = QStandardPaths::findExecutable(QStringLiteral("wrc"));
    if (wrc.isEmpty()) GTEST_SKIP() << "wine's wrc is not installed";
    write(QStringLiteral("DEU/Res.rc"), kGoodScript);
    const QString settings = dir_.path() + QStringLiteral("/settings.json");
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The nested keys lead down to RSCQ, whose string value Compiler receives the path found above
    // in place of %1.
    QString json =
        QStringLiteral(
            R"({"format":"kpx-settings","version":1,"root":{"values":[],"keys":[{"name":"Software","values":[],"keys":[)"
            R"({"name":"Vantrel","values":[],"keys":[{"name":"QDK","values":[],"keys":[{"name":"26.0","values":[],"keys":[)"
            R"({"name":"RSCQ","values":[{"name":"Compiler","type":"string","data":"%1"}],"keys":[]}]}]}]}]}]}})")
            .arg(wrc);
    f.write(json.toUtf8());
    // Closing flushes the text; the child could otherwise read an incomplete settings file.
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KPX_SETTINGS_FILE"), settings);
    const RscqRun r = run({QStringLiteral("DEU\\Res.rc"), QStringLiteral("-Iinc")}, env);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.output);
    expectStringTableRes(res());
}

} // namespace
