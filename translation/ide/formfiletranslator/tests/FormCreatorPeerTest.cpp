// The form creator against fpc's form conversions (the fpcforms peer): for
// the hand-written fixtures the text spelled from the form's own items
// converts with fpc to a binary form whose items are those of the source's
// (the items carry floats in 15 digits and 8-bit text as characters, so
// the bytes may differ where the source used more digits or raw 8-bit
// strings).
#include "formfiletranslator/PolyxOFMCreator.h"

#include "FormCreatorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

QString creatorPeer() { return qEnvironmentVariable("KX_FPCFORMS"); }

bool runCreatorPeer(const QString& program, const QStringList& args, QString* error)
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

QByteArray peerFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The items of a binary form, one line each.
QStringList peerItemLines(const QByteArray& binary)
{
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(binary);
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

// Converts every source and its re-spelled text with fpc and compares the
// binaries; returns how many forms were compared.
int compareRespelledWithFpc(const QString& dir, const QStringList& names)
{
    QTemporaryDir out;
    EXPECT_TRUE(out.isValid());
    QByteArray list;
    for (const QString& n : names) {
        const QByteArray source = peerFileBytes(QDir(dir).filePath(n));
        const QByteArray text = TPolyxCreator::GenerateFormText(formItemsOf(source), true);
        QFile f(out.filePath(n + QStringLiteral(".gen")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const QByteArray base = out.filePath(n).toUtf8();
        list += "t2b " + QDir(dir).filePath(n).toUtf8() + ' ' + base + ".src.bin\n";
        list += "t2b " + base + ".gen " + base + ".gen.bin\n";
    }
    QFile lf(out.filePath(QStringLiteral("list")));
    EXPECT_TRUE(lf.open(QIODevice::WriteOnly));
    lf.write(list);
    lf.close();
    QString error;
    EXPECT_TRUE(runCreatorPeer(creatorPeer(), {QStringLiteral("batch"), lf.fileName()}, &error)) << error.toStdString();
    int compared = 0;
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const QByteArray src = peerFileBytes(out.filePath(n + QStringLiteral(".src.bin")));
        const QByteArray gen = peerFileBytes(out.filePath(n + QStringLiteral(".gen.bin")));
        EXPECT_FALSE(src.isEmpty());
        EXPECT_FALSE(gen.isEmpty()) << peerFileBytes(out.filePath(n + QStringLiteral(".gen"))).toStdString();
        if (src.isEmpty() || gen.isEmpty()) continue;
        const QStringList srcItems = peerItemLines(src);
        EXPECT_EQ(peerItemLines(gen), srcItems);
        if (peerItemLines(gen) == srcItems) ++compared;
    }
    return compared;
}

TEST(FormCreatorPeer, FixturesComeBackFromTheirItems)
{
    if (creatorPeer().isEmpty() || !QFile::exists(creatorPeer())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    const QString dir = qEnvironmentVariable("KX_FORM_FIXTURES");
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(compareRespelledWithFpc(dir, names), names.size());
}

TEST(FormCreatorPeer, GeneratedFormsComeBackFromTheirItems)
{
    if (creatorPeer().isEmpty() || !QFile::exists(creatorPeer())) GTEST_SKIP() << "fpcforms (fpc) is not built";
    const int count = 300;
    QTemporaryDir forms;
    ASSERT_TRUE(forms.isValid());
    QString error;
    ASSERT_TRUE(runCreatorPeer(
        QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("KX_FORMGEN"), forms.path(), QString::number(count), QStringLiteral("31")}, &error))
        << error.toStdString();
    const QStringList names = QDir(forms.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(compareRespelledWithFpc(forms.path(), names), count);
}

} // namespace
