// The C++ units the command-line importer writes (after the Pascal unit, as
// it writes them) compile with g++ against the SOAP runtime's C++ face as
// they are, and a small program that makes each class of the unit and runs
// its registration routine runs: for the importer's own fixtures, the
// example documents of the Perl toolkit (libsoap-wsdl-perl), DocBook's
// schema wrapped in a WSDL, and the generated WSDL of the import benchmark.
// No type name of the Pascal unit reaches the C++ unit.
#include "SchemaTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPerlExamples = QStringLiteral("/usr/share/doc/libsoap-wsdl-perl/examples/wsdl/");
const QString kDocBookSchema = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

struct Outcome {
    bool ok = false;
    QString output;
};

Outcome run(const QString& program, const QStringList& args, int ms = 900000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {false, program + QStringLiteral(" did not finish")};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAll())};
}

// The code of a C++ text without its comments and string literals.
QString codeOnly(const QString& text)
{
    static const QRegularExpression noise(QStringLiteral(R"(//[^\n]*|/\*.*?\*/|L?"(?:[^"\\\n]|\\.)*")"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return QString(text).replace(noise, QStringLiteral(" "));
}

// Writes the units of `document` with wsdlimp into `dir`, compiles the C++
// unit with a program that makes each class and runs the registrations,
// and runs the program.  Failures are reported for `document`.
void compileWrittenUnit(const QString& document, const QString& dir)
{
    SCOPED_TRACE(document.toStdString());
    const Outcome imported = run(QStringLiteral(KX_WSDLIMP), {"-quiet", "-write", dir, document});
    ASSERT_TRUE(imported.ok) << imported.output.toStdString();
    const QStringList headers = QDir(dir).entryList({"*.h"}, QDir::Files);
    ASSERT_EQ(headers.size(), 1) << headers.join(' ').toStdString();
    const QString unit = QFileInfo(headers.front()).completeBaseName();
    const QString header = readText(QDir(dir).filePath(unit + ".h"));
    const QString source = readText(QDir(dir).filePath(unit + ".cpp"));
    ASSERT_FALSE(source.isEmpty());

    // Only the C++ names of the runtime's types.
    static const QRegularExpression pascal(
        QStringLiteral(R"(\b(Integer|Int64|UInt64|Boolean|Single|Double|Cardinal|SmallInt|ShortInt|string)\b)"));
    for (const QString& text : {header, source}) {
        const QRegularExpressionMatch m = pascal.match(codeOnly(text));
        EXPECT_FALSE(m.hasMatch()) << "a Pascal type name in the C++ unit: " << m.captured(0).toStdString();
    }

    // The program: every class the header declares, made once.
    static const QRegularExpression classDecl(QStringLiteral(R"(^class (?:SOAP_REMOTABLE_CLASS )?(\w+) : public)"),
                                              QRegularExpression::MultilineOption);
    const QString scope = header.contains(QStringLiteral("\nnamespace NS_%1 {").arg(unit))
                              ? QStringLiteral("NS_%1::").arg(unit)
                              : QString();
    QString program =
        QStringLiteral("#include \"%1.cpp\"\n#include <cstdio>\nint main()\n{\n  int made = 0;\n").arg(unit);
    int classes = 0;
    for (auto it = classDecl.globalMatch(header); it.hasNext(); ++classes)
        program += QStringLiteral("  (void)new %1%2(); ++made;\n").arg(scope, it.next().captured(1));
    program +=
        QStringLiteral("  %1RegTypes();\n  std::printf(\"%d %d\\n\", made, int(kxsoap::Registrations().size()));\n"
                       "  return 0;\n}\n")
            .arg(scope);
    ASSERT_TRUE(writeText(QDir(dir).filePath("main.cpp"), program));
    const QString binary = QDir(dir).filePath("main");
    const Outcome built =
        run(QStringLiteral(KX_GXX), {"-std=c++17", "-w", "-O0", "-I" + QStringLiteral(KX_SOAP_CPPFACE), "-I" + dir,
                                     QDir(dir).filePath("main.cpp"), "-o", binary});
    ASSERT_TRUE(built.ok) << built.output.left(20000).toStdString();
    const Outcome ran = run(binary, {});
    ASSERT_TRUE(ran.ok) << ran.output.toStdString();
    const QStringList counts = ran.output.trimmed().split(u' ');
    ASSERT_EQ(counts.size(), 2) << ran.output.toStdString();
    EXPECT_EQ(counts[0].toInt(), classes);
    // A unit with classes or interfaces registers them.
    if (classes > 0 || header.contains(QLatin1String("__interface "))) {
        EXPECT_GT(counts[1].toInt(), 0) << "nothing was registered";
    }
}

class CppCompilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStringLiteral(KX_GXX).isEmpty()) GTEST_SKIP() << "g++ is not installed";
        ASSERT_TRUE(tmp_.isValid());
    }
    QString folder(const QString& name)
    {
        const QString dir = tmp_.filePath(name);
        QDir().mkpath(dir);
        return dir;
    }
    QTemporaryDir tmp_;
};

// Every document of the importer's tests that imports.
TEST_F(CppCompilePeer, TheFixturesUnitsCompile)
{
    const QStringList bad{"Dangling.wsdl", "Malformed.wsdl", "NotWsdl.xml", "MissingSchema.wsdl"};
    QDirIterator it(QStringLiteral(KX_WSE_TEST_DIR "/wsdl"), {QStringLiteral("*.wsdl")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int n = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        if (bad.contains(it.fileName()) || it.fileName().startsWith(QLatin1String("Cycle"))) continue;
        compileWrittenUnit(file, folder(QString::number(n++)));
    }
    EXPECT_GE(n, 7);
}

// The Perl toolkit's examples: hello world, fortune cookie, person, generic
// barcode and global weather.
TEST_F(CppCompilePeer, TheExampleServicesUnitsCompile)
{
    if (!QFileInfo::exists(kPerlExamples))
        GTEST_SKIP() << "libsoap-wsdl-perl is not installed (scripts/install-deps.sh installs it)";
    const char* const documents[] = {"11_helloworld.wsdl", "FortuneCookie.xml", "Person.wsdl", "genericbarcode.xml",
                                     "globalweather.xml"};
    for (const char* d : documents) compileWrittenUnit(kPerlExamples + QLatin1String(d), folder(QLatin1String(d)));
}

// DocBook's schema behind a WSDL (global attributes without a type or with
// their own simple type, mixed content, several hundred classes), and the
// import benchmark's generated WSDL (a dozen schema files importing each
// other, extensions across files).
TEST_F(CppCompilePeer, DocBookAndTheBenchmarkDocumentUnitsCompile)
{
    if (!QFileInfo::exists(kDocBookSchema))
        GTEST_SKIP() << "docbook5-xml is not installed (scripts/install-deps.sh installs it)";
    const QString generated = folder(QStringLiteral("generated"));
    const Outcome made = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KX_BENCH_GENWSDL), generated});
    ASSERT_TRUE(made.ok) << made.output.toStdString();
    for (const char* d : {"docbook.wsdl", "bench.wsdl"})
        compileWrittenUnit(QDir(generated).filePath(QLatin1String(d)), folder(QLatin1String(d)));
}

} // namespace
