// The form conversions agree byte for byte with fpc's classes unit (the
// fpcforms peer): hand-written fixtures and generated random forms, text to
// binary, binary to text and text to resource.  fpc on Linux writes LF line
// breaks where we write CR LF; its text is compared with LF made CR LF.
//
// KX_FORM_COUNT sets the number of generated forms (default 300; a few
// thousand for a longer run).
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFormFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFormFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString fpcFormsPeer() { return qEnvironmentVariable("KX_FPCFORMS"); }

bool runFormTool(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000)) {
        *error = QStringLiteral("did not finish");
        return false;
    }
    *error = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray lfToCrlf(QByteArray lf) { return lf.replace("\n", "\r\n"); }

// Runs the peer over every text in `dir` (t2b, b2t of its binary, t2r) and
// compares each result with ours.
void compareDirectory(const QString& dir, int* compared)
{
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << dir.toStdString();
    QTemporaryDir out;
    QByteArray list;
    for (const QString& n : names) {
        const QString base = out.filePath(n);
        list += "t2b " + QDir(dir).filePath(n).toUtf8() + ' ' + base.toUtf8() + ".bin\n";
        list += "t2r " + QDir(dir).filePath(n).toUtf8() + ' ' + base.toUtf8() + ".res\n";
        list += "b2t " + base.toUtf8() + ".bin " + base.toUtf8() + ".b2t\n";
    }
    writeFormFile(out.filePath(QStringLiteral("list")), list);
    QString error;
    ASSERT_TRUE(runFormTool(fpcFormsPeer(), {QStringLiteral("batch"), out.filePath(QStringLiteral("list"))}, &error))
        << error.toStdString();
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const QByteArray text = readFormFile(QDir(dir).filePath(n));
        const QString base = out.filePath(n);
        QByteArray binary;
        ASSERT_NO_THROW(binary = ObjectTextToBinary(text));
        ASSERT_EQ(binary.toHex(), readFormFile(base + QStringLiteral(".bin")).toHex());
        const QByteArray ourText = ObjectBinaryToText(binary);
        ASSERT_EQ(ourText, lfToCrlf(readFormFile(base + QStringLiteral(".b2t"))));
        const QByteArray resource = ObjectTextToResource(text);
        ASSERT_EQ(resource.toHex(), readFormFile(base + QStringLiteral(".res")).toHex());
        ASSERT_EQ(ObjectResourceToText(resource), ourText);
        // Our text reads back to itself (not always to the same binary: an
        // 8-bit string with bytes above 127 comes back as a wide string).
        ASSERT_EQ(ObjectBinaryToText(ObjectTextToBinary(ourText)), ourText);
        ++*compared;
    }
}

TEST(ObjectStreamPeer, FixturesAgreeWithFpc)
{
    if (fpcFormsPeer().isEmpty() || !QFile::exists(fpcFormsPeer())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    int compared = 0;
    compareDirectory(qEnvironmentVariable("KX_FORM_FIXTURES"), &compared);
    EXPECT_GE(compared, 5);
}

TEST(ObjectStreamPeer, GeneratedFormsAgreeWithFpc)
{
    if (fpcFormsPeer().isEmpty() || !QFile::exists(fpcFormsPeer())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    const int count = qEnvironmentVariableIsSet("KX_FORM_COUNT") ? qEnvironmentVariableIntValue("KX_FORM_COUNT") : 300;
    QTemporaryDir forms;
    QString error;
    ASSERT_TRUE(runFormTool(
        QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("KX_FORMGEN"), forms.path(), QString::number(count), QStringLiteral("11")}, &error))
        << error.toStdString();
    int compared = 0;
    compareDirectory(forms.path(), &compared);
    EXPECT_EQ(compared, count);
}

} // namespace
