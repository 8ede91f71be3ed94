// The resource-only library compiler with the real mingw-w64 binutils: the
// library it links holds the scripts' resources and the forms named by
// their classes; missing files and programs are named.
#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "hostcore/ResourceLibraryCompiler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class ResourceLibraryCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        deu_ = dir_.path() + QStringLiteral("/app/DEU/");
        ASSERT_TRUE(QDir().mkpath(deu_ + QStringLiteral("sub")));
        kx::clearResourceLibraryCalls();
    }
    void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void compileScript(const QString& rc, const QString& res)
    {
        QProcess p;
        p.start(QStringLiteral("x86_64-w64-mingw32-windres"),
                {QStringLiteral("-i"), rc, QStringLiteral("-O"), QStringLiteral("res"), QStringLiteral("-o"), res});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QString source(const QByteArray& directives)
    {
        const QString s = deu_ + QStringLiteral("Project1.opr");
        write(s, "\xEF\xBB\xBF// Do not edit.\r\n\r\nlibrary Project1;\r\n\r\n" + directives
                     + "\r\n{$E DEU}\r\n\r\nbegin\r\nend.\r\n");
        return s;
    }
    QTemporaryDir dir_;
    QString deu_;
};

TEST_F(ResourceLibraryCompilerTest, LinksScriptsAndFormsIntoAResourceOnlyLibrary)
{
    write(deu_ + QStringLiteral("Res.rc"), "STRINGTABLE\nBEGIN\n  101, \"Hallo Welt\"\nEND\n");
    compileScript(deu_ + QStringLiteral("Res.rc"), deu_ + QStringLiteral("Res.res"));
    write(deu_ + QStringLiteral("sub/Unit1.ofm"), "object Form1: TForm1\r\n  Caption = 'Hallo'\r\nend\r\n");
    const QString s = source("{$R 'sub\\Unit1.ofm' 'Form1:TForm1'}\r\n{$R 'Res.res' 'Res.rc'}");
    QStringList messages;
    ASSERT_TRUE(
        kx::compileResourceLibrary(s, QStringLiteral(R"( -U"$(KPXLIB)\win32\release" -E"..")"), true, &messages))
        << messages.join(QLatin1Char('\n')).toStdString();
    const QString out = dir_.path() + QStringLiteral("/app/Project1.DEU");
    ASSERT_TRUE(QFile::exists(out));

    QProcess dump;
    dump.start(QStringLiteral("x86_64-w64-mingw32-objdump"), {QStringLiteral("-p"), out});
    ASSERT_TRUE(dump.waitForFinished(60000));
    const QString p = QString::fromLocal8Bit(dump.readAllStandardOutput());
    EXPECT_TRUE(p.contains(QStringLiteral("AddressOfEntryPoint\t0000000000000000"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("DLL"))) << p.toStdString();
    // The resources, as icoutils lists them: the string block of 101 and
    // the form under its class.
    QProcess list;
    list.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), out});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString l = QString::fromLocal8Bit(list.readAllStandardOutput());
    EXPECT_TRUE(l.contains(QStringLiteral("--type=6 --name=7 "))) << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("--type=10 --name='TFORM1' "))) << l.toStdString();

    const auto calls = kx::resourceLibraryCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].source, s);
    EXPECT_TRUE(calls[0].flag);
    EXPECT_TRUE(calls[0].switches.contains(QStringLiteral("-E\"..\"")));
    EXPECT_EQ(calls[0].output, out);
    EXPECT_TRUE(calls[0].ok);
}

TEST(ResourceLibrarySource, NameExtensionAndResources)
{
    const struct {
        const char* text;
        const char* name;
        const char* ext;
        QStringList resources;
    } cases[] = {
        {"library P1;\r\n{$R 'a.res' 'a.rc'}\r\n{$R 'sub\\F.ofm' 'F:TF'}\r\n{$E DEU}\r\n",
         "P1",
         "DEU",
         {"a.res", "sub\\F.ofm"}},
        {"  LIBRARY x_2;\n{$e .fra}\n", "x_2", "fra", {}},
        {"{$R *.RES}\nlibrary L;\n", "L", "dll", {}},
        {"library L;\n{$E ../../evil}\n", "L", "dll", {}},
        {"program P;\n{$R 'a.res'}", "", "dll", {"a.res"}},
    };
    for (const auto& c : cases) {
        const kx::ResourceLibrarySource r = kx::parseResourceLibrarySource(QString::fromUtf8(c.text));
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(r.ext, QString::fromUtf8(c.ext)) << c.text;
        EXPECT_EQ(r.resources, c.resources) << c.text;
    }
}

TEST_F(ResourceLibraryCompilerTest, MissingFileIsNamedAndNothingIsWritten)
{
    const QString s = source("{$R 'Gone.res' 'Gone.rc'}");
    QStringList messages;
    EXPECT_FALSE(kx::compileResourceLibrary(s, QString(), false, &messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Gone.res"))) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(deu_ + QStringLiteral("Project1.DEU")));
    ASSERT_EQ(kx::resourceLibraryCalls().size(), 1);
    EXPECT_FALSE(kx::resourceLibraryCalls()[0].ok);
}

TEST_F(ResourceLibraryCompilerTest, NoResourcesStillGivesALibraryBesideTheSource)
{
    QStringList messages;
    ASSERT_TRUE(kx::compileResourceLibrary(source(""), QString(), false, &messages))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(deu_ + QStringLiteral("Project1.DEU")));
}

TEST_F(ResourceLibraryCompilerTest, MissingBinutilsAreNamed)
{
    write(deu_ + QStringLiteral("Res.res"), QByteArray(32, '\0'));
    const QString s = source("{$R 'Res.res' 'Res.rc'}");
    qputenv("PATH", QFile::encodeName(dir_.path()));
    QStringList messages;
    EXPECT_FALSE(kx::compileResourceLibrary(s, QString(), false, &messages));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Cannot run x86_64-w64-mingw32-windres")))
        << messages[0].toStdString();
}

} // namespace
