// The form updater's files against real peers: the notes load in
// translate-toolkit with their ids and texts, and the translated form
// (with a translation that needs "#" codes) converts with fpc to a binary
// form and back.
#include "formfiletranslator/PolyxOFMMgr.h"
#include "formfiletranslator/PolyxOFMUpdater.h"

#include "FormCreatorTestSupport.h"

#include "translationkernel/PolyxCommon.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// Runs the form updater on a small form in a temporary folder, translates its caption and hands
// the results to separate programs. Python's xliff reader must find the same texts in the notes,
// then the fpc converter takes the translated form to binary and back to text. The order matters:
// the translated file and its notes come from Execute, and the caption's translation is in them
// only after Save. Without the converter the test ends as skipped, but the notes have been checked
// by then.
extern "C" const char* Initialize();

namespace {

bool runUpdaterPeer(const QString& program, const QStringList& args, QByteArray* out, QString* error)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot be started also makes waitForFinished return false, so it ends here
    // too, with `out` left as it was.
    if (!p.waitForFinished(120000)) {
        *error = QStringLiteral("did not finish");
        return false;
    }
    *out = p.readAllStandardOutput();
    *error = QString::fromUtf8(p.readAllStandardError());
    // The exit status comes first because the exit code means nothing after a crash.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(FormUpdaterPeer, NotesLoadInTranslateToolkitAndTheTranslatedFormInFpc)
{
    ASSERT_EQ(Initialize(), nullptr);
    OfmTypeRegistration ofm;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("Form1.ofm"));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Form1: TForm1\r\n  Caption = 'Size'\r\n  object L: TListBox\r\n"
                "    Items.Strings = (\r\n      'one'\r\n      'two')\r\n  end\r\nend\r\n");
        f.close();
        // The time is set on a file opened again, since the write and close before would otherwise
        // renew it. The form then looks 100 seconds older than what the updater writes.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime);
    }
    TStringList files;
    files.Add(src);
    TStats stats;
    IPtr<TOFMUpdater> updater(new TOFMUpdater);
    // `files` goes in with the source form and comes back with the name of the translated form.
    updater->Execute(files, QString(), QString(), dir.path() + QLatin1Char('/'), dir.filePath(QStringLiteral("de")),
                     stats, false, 1033, 1031, nullptr, TCallBackFunc());
    ASSERT_EQ(files.Count(), 1);
    const QString xlat = files.Strings(0);
    {
        TOFMMgr mgr(xlat, false);
        // The text keeps its Pascal quotes, as a value is spelled in the form. U+00F6 is 246 and
        // U+00DF is 223, hence the '#246#223' expected after the way back.
        mgr.Items()->GetI(0)->SetXlatText(QStringLiteral("'Gr\u00F6\u00DFe'"));
        mgr.Items()->GetI(0)->SetStatus(rsTranslated);
        mgr.Save(true, 0, 0, false);
    }

    // Fields end in character 1 and units in character 2, which the form's texts do not hold, so
    // the splits below cannot cut a text.
    const QString script = QStringLiteral(
        "import sys\n"
        "from translate.storage import xliff\n"
        "store = xliff.xlifffile.parsefile(open(sys.argv[1], 'rb'))\n"
        "for u in store.units:\n"
        "    sys.stdout.buffer.write((u.getid() + '\\x01' + str(u.source) + '\\x01' + str(u.target) + '\\x02')"
        ".encode('utf-8'))\n");
    QByteArray out;
    QString error;
    ASSERT_TRUE(runUpdaterPeer(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), script, FileNameToNoteName(xlat)}, &out, &error))
        << error.toStdString();
    const QStringList units = QString::fromUtf8(out).split(QChar(2), Qt::SkipEmptyParts);
    // One unit for the caption and one for each of the two list strings.
    ASSERT_EQ(units.size(), 3) << out.toStdString();
    const QStringList first = units[0].split(QChar(1));
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[1], QStringLiteral("'Size'"));
    EXPECT_EQ(first[2], QStringLiteral("'Gr\u00F6\u00DFe'"));
    EXPECT_EQ(units[1].split(QChar(1)).value(1), QStringLiteral("'one'"));
    EXPECT_EQ(units[2].split(QChar(1)).value(1), QStringLiteral("'two'"));

    const QString fpc = qEnvironmentVariable("KX_FPCFORMS");
    if (fpc.isEmpty() || !QFile::exists(fpc)) GTEST_SKIP() << "fpcforms (fpc) is not built";
    const QString bin = dir.filePath(QStringLiteral("x.bin"));
    const QString back = dir.filePath(QStringLiteral("x.txt"));
    ASSERT_TRUE(runUpdaterPeer(fpc, {QStringLiteral("t2b"), xlat, bin}, &out, &error)) << error.toStdString();
    ASSERT_TRUE(runUpdaterPeer(fpc, {QStringLiteral("b2t"), bin, back}, &out, &error)) << error.toStdString();
    QFile f(back);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Caption = 'Gr'#246#223'e'")) << text.toStdString();
    EXPECT_TRUE(text.contains("'two'"));
}

} // namespace
