// TPolyxFormStream against fpc's form conversions (the fpcforms peer) on the
// hand-written fixtures and on generated random forms: the binary and
// resource layouts we write equal fpc's, our text of fpc's binary equals
// fpc's text (fpc writes LF where we write CR LF), and the walker lists the
// same items from every layout of a form.
#include "formfiletranslator/PolyxFormUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so a missing peer
// output surfaces as a byte mismatch in compareWithFpc.
QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end, waiting at most 600000 ms (ten minutes). A program that cannot be
// started also ends in the "did not finish" branch. Otherwise error receives the standard error
// text, even on success.
bool runTool(const QString& program, const QStringList& args, QString* error)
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

// Empty when the variable is not set, which makes both tests skip.
QString fpcForms() { return qEnvironmentVariable("KX_FPCFORMS"); }

// Flattens each item to "id=text|class|open|close", so that comparing two lists covers the order
// of the items as well as their contents.
QStringList itemLines(TPolyxFormStream& fs)
{
    TPolyxFormDataList list;
    fs.GetData(list);
    QStringList r;
    for (int i = 0; i < list.Count(); ++i) {
        const TPolyxFormDataString* d = list.Data(i);
        r << list.Strings(i) + QLatin1Char('=') + d->OrigText + QLatin1Char('|') + d->ObjClass + QLatin1Char('|')
                 + d->Open + QLatin1Char('|') + d->Close;
    }
    return r;
}

// Returns void because the ASSERT macros need it. A fatal failure leaves only this function, so
// the number of forms that passed goes out through compared and the caller checks it.
void compareWithFpc(const QString& dir, int* compared)
{
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << dir.toStdString();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QByteArray list;
    for (const QString& n : names) {
        const QByteArray in = QDir(dir).filePath(n).toUtf8();
        const QByteArray base = out.filePath(n).toUtf8();
        list += "t2b " + in + ' ' + base + ".bin\n";
        list += "t2r " + in + ' ' + base + ".res\n";
        // Reads the .bin that the t2b line above writes, so it has to come after that line in the
        // batch.
        list += "b2t " + base + ".bin " + base + ".b2t\n";
    }
    {
        QFile f(out.filePath(QStringLiteral("list")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    QString error;
    ASSERT_TRUE(runTool(fpcForms(), {QStringLiteral("batch"), out.filePath(QStringLiteral("list"))}, &error))
        << error.toStdString();
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const QString base = out.filePath(n);
        const QByteArray fpcBinary = readAllOf(base + QStringLiteral(".bin"));
        const QByteArray fpcResource = readAllOf(base + QStringLiteral(".res"));
        const QByteArray fpcText = readAllOf(base + QStringLiteral(".b2t")).replace("\n", "\r\n");

        TPolyxFormStream fromText(1033);
        fromText.LoadFromFile(QDir(dir).filePath(n));
        ASSERT_EQ(fromText.OrigFormat(), fsText);
        // Hex keeps a mismatch in binary data readable in the failure message.
        ASSERT_EQ(fromText.SaveToBytes(fsBinary).toHex(), fpcBinary.toHex());
        ASSERT_EQ(fromText.SaveToBytes(fsResource).toHex(), fpcResource.toHex());

        TPolyxFormStream fromBinary(1033);
        fromBinary.LoadFromFile(base + QStringLiteral(".bin"));
        ASSERT_EQ(fromBinary.OrigFormat(), fsBinary);
        ASSERT_EQ(fromBinary.SaveToBytes(fsText), fpcText);
        // fsSame writes the layout the stream was loaded from, so this is a round trip that must
        // not change a byte.
        ASSERT_EQ(fromBinary.SaveToBytes(fsSame), fpcBinary);

        TPolyxFormStream fromResource(1033);
        fromResource.LoadFromFile(base + QStringLiteral(".res"));
        ASSERT_EQ(fromResource.OrigFormat(), fsResource);
        ASSERT_EQ(fromResource.SaveToBytes(fsSame), fpcResource);

        const QStringList items = itemLines(fromText);
        ASSERT_FALSE(items.isEmpty());
        const QString root = QStringLiteral(":") + fromText.FormObjectName();
        // Skips the one-letter prefix of the id: for a form Form1, root is ":Form1" and characters
        // 1 to 6 of "O:Form1.Caption" must equal it.
        for (const QString& item : items) ASSERT_EQ(item.mid(1, root.size()), root) << item.toStdString();
        ASSERT_EQ(itemLines(fromBinary), items);
        ASSERT_EQ(itemLines(fromResource), items);
        // Reached only when every check on this form held.
        ++*compared;
    }
}

TEST(FormStreamPeer, FixturesAgreeWithFpc)
{
    if (fpcForms().isEmpty() || !QFile::exists(fpcForms())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    int compared = 0;
    compareWithFpc(qEnvironmentVariable("KX_FORM_FIXTURES"), &compared);
    EXPECT_GE(compared, 5);
}

TEST(FormStreamPeer, GeneratedFormsAgreeWithFpc)
{
    if (fpcForms().isEmpty() || !QFile::exists(fpcForms())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    const int count = 200;
    QTemporaryDir forms;
    ASSERT_TRUE(forms.isValid());
    QString error;
    ASSERT_TRUE(runTool(
        QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("KX_FORMGEN"), forms.path(), QString::number(count), QStringLiteral("23")}, &error))
        << error.toStdString();
    int compared = 0;
    compareWithFpc(forms.path(), &compared);
    // Also fails when the generator wrote fewer forms than asked for, or when the loop stopped
    // early.
    EXPECT_EQ(compared, count);
}

} // namespace
