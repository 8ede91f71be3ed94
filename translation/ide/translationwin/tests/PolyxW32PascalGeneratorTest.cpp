// The library source generator: the text line for line against golden
// files, the order of placement, the ".oof" rules and, outside the IDE, the
// split of a source whose forms share resource names.
#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "translationwin/PolyxW32PascalGenerator.h"

#include "translationstudio/PolyxProjContainer.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Paths.h"
#include "rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file type whose directive is that of the real translator of its kind:
// forms name their resource (the entry's object, a QString), scripts
// their ".res".
class TGenTestType : public TPolyxFileTypeStub {
public:
    TGenTestType(QString name, QString ext) : TPolyxFileTypeStub(std::move(name), {std::move(ext)}) {}
    QString FormatItem(const QString& text, void* object) override
    {
        if (FName == QLatin1String("RCFileType"))
            return QStringLiteral("{$R '%1' '%2'}\r\n").arg(ChangeFileExt(text, QStringLiteral(".res")), text);
        if (object) return QStringLiteral("{$R '%1' '%2'}\r\n").arg(text, *static_cast<const QString*>(object));
        return QStringLiteral("{$R '%1'}   \r\n").arg(text);
    }
};

QByteArray goldenBytes(const QString& name)
{
    QFile f(qEnvironmentVariable("KX_GOLDEN_DIR") + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
    return f.readAll();
}

// The golden text as the generator writes it: byte-order mark, CR LF.
QByteArray goldenSource(const QString& name) { return "\xEF\xBB\xBF" + goldenBytes(name).replace("\n", "\r\n"); }

QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PascalGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        savedInIDE_ = InIDE;
        savedInOrnith_ = GlobalInOrnith;
        savedQue_ = ReloadQue;
        savedTypes_ = PolyxFileTypes;
        InIDE = true;
        GlobalInOrnith = true;
        ReloadQue = &que_;
        PolyxFileTypes = &types_;
        types_.Add(IPtr<IPolyxFileType>(new TGenTestType(QStringLiteral("OFMFileType"), QStringLiteral(".ofm"))));
        types_.Add(IPtr<IPolyxFileType>(new TGenTestType(QStringLiteral("ZUVFileType"), QStringLiteral(".zuv"))));
        types_.Add(IPtr<IPolyxFileType>(new TGenTestType(QStringLiteral("RCFileType"), QStringLiteral(".rc"))));
        app_ = dir_.path() + QStringLiteral("/app");
        proj_.FName = app_ + QStringLiteral("/Project1.kpxproj");
        lang_.FPath = app_ + QStringLiteral("/DEU");
        lang_.FExt = QStringLiteral("DEU");
        ASSERT_TRUE(QDir().mkpath(app_));
    }
    void TearDown() override
    {
        InIDE = savedInIDE_;
        GlobalInOrnith = savedInOrnith_;
        ReloadQue = savedQue_;
        PolyxFileTypes = savedTypes_;
    }
    QString lib() const { return app_ + QStringLiteral("/DEU/Project1.opr"); }
    QString libOof() const { return app_ + QStringLiteral("/DEU/Project1.oof"); }
    void write(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    QString app_;
    TProj proj_;
    TLang lang_;
    TPolyxStringQue que_;
    TPolyxFileTypes types_;
    bool savedInIDE_ = false, savedInOrnith_ = false;
    TPolyxStringQue* savedQue_ = nullptr;
    TPolyxFileTypes* savedTypes_ = nullptr;
    QString form1_ = QStringLiteral("Form1:TForm1"), form2_ = QStringLiteral("Form2:TForm2");
};

TEST_F(PascalGeneratorTest, PlacesFormsThenZuvThenScriptsThenTheRest)
{
    const QString d = app_ + QStringLiteral("/DEU/");
    TStringList files;
    files.Add(app_ + QStringLiteral("/readme.txt"));
    files.Add(d + QStringLiteral("Res.rc"));
    files.AddObject(d + QStringLiteral("Unit1.ofm"), &form1_);
    files.Add(d + QStringLiteral("Frame.zuv"));
    files.Add(d + QStringLiteral("Other.RC"));
    files.AddObject(d + QStringLiteral("sub/Unit2.OFM"), &form2_);
    files.Add(QString());

    EXPECT_EQ(CreatePascalDLL(proj_, lang_, files, false, false), lib());
    EXPECT_EQ(readAll(lib()), goldenSource(QStringLiteral("placed.opr")));
    for (int i = 0; i < files.Count(); ++i) EXPECT_TRUE(files[i].isEmpty()) << i;
    // In the IDE every placed file is queued for reloading, in placing order.
    QStringList queued;
    while (!que_.IsEmpty()) queued << que_.Pop();
    EXPECT_EQ(queued, QStringList({d + QStringLiteral("Unit1.ofm"), d + QStringLiteral("sub/Unit2.OFM"),
                                   d + QStringLiteral("Frame.zuv"), d + QStringLiteral("Res.rc"),
                                   d + QStringLiteral("Other.RC"), app_ + QStringLiteral("/readme.txt")}));
    // In the IDE the options file is written even when not asked for.
    EXPECT_EQ(readAll(libOof()), QByteArray("[Directories]\r\nOutputDir=..\r\n"));
}

TEST_F(PascalGeneratorTest, LibraryReaderReadsTheMarkersBack)
{
    const QString d = app_ + QStringLiteral("/DEU/");
    TStringList files;
    files.Add(d + QStringLiteral("Res.rc"));
    files.AddObject(d + QStringLiteral("sub/Unit1.ofm"), &form1_);
    files.Add(app_ + QStringLiteral("/notes.txt"));
    CreatePascalDLL(proj_, lang_, files, false, false);
    const QList<TPolyxLibraryEntry> entries = PolyxReadLibraryEntries(readAll(lib()), true);
    ASSERT_EQ(entries.size(), 3);
    const QStringList expected[] = {{QStringLiteral("OFMFileType"), QStringLiteral("sub\\Unit1.ofm")},
                                    {QStringLiteral("RCFileType"), QStringLiteral("Res.rc")},
                                    {QStringLiteral("<unknown>"), QStringLiteral("..\\notes.txt")}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].TypeName, expected[i][0]);
        EXPECT_EQ(entries[i].FileName, expected[i][1]);
    }
}

TEST_F(PascalGeneratorTest, NoFilesGivesTheBareLibraryWithResourceLine)
{
    TStringList files;
    lang_.FExt = QStringLiteral("FRA");
    CreatePascalDLL(proj_, lang_, files, true, false);
    EXPECT_EQ(readAll(lib()), goldenSource(QStringLiteral("empty.opr")));
}

struct OofCase {
    const char* name;
    QByteArray source;   // the project's own ".oof"; null: none
    QByteArray existing; // the library's ".oof" before; null: none
    QByteArray expected;
};

TEST_F(PascalGeneratorTest, OptionsFileRules)
{
    const QByteArray twoLines("[Directories]\r\nOutputDir=..\r\n");
    const OofCase cases[] = {
        {"no source", {}, {}, twoLines},
        {"source without [Compiler]", "[Directories]\r\nOutputDir=\r\n", {}, twoLines},
        {"copied with fixes",
         goldenBytes(QStringLiteral("oof-source.oof")),
         {},
         goldenBytes(QStringLiteral("oof-library.oof"))},
        {"OutputDir kept",
         "[Compiler]\r\n[Directories]\r\nOutputDir=C:\\out\r\n",
         {},
         "[Compiler]\r\n[Directories]\r\nOutputDir=C:\\out\r\n"},
        {"OutputDir of another section untouched",
         "[Compiler]\r\n[X]\r\nOutputDir=\r\n",
         {},
         "[Compiler]\r\n[X]\r\nOutputDir=\r\n"},
        {"existing never overwritten", "[Compiler]\r\n", "mine", "mine"},
    };
    for (const OofCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(app_ + QStringLiteral("/Project1.oof"));
        QFile::remove(libOof());
        if (!c.source.isNull()) write(app_ + QStringLiteral("/Project1.oof"), c.source);
        if (!c.existing.isNull()) {
            ASSERT_TRUE(QDir().mkpath(lang_.FPath));
            write(libOof(), c.existing);
        }
        TStringList files;
        CreatePascalDLL(proj_, lang_, files, false, true);
        EXPECT_EQ(readAll(libOof()), c.expected);
    }
}

TEST_F(PascalGeneratorTest, OutsideTheIdeOptionsFileOnlyWhenAsked)
{
    InIDE = false;
    TStringList files;
    EXPECT_EQ(CreatePascalDLL(proj_, lang_, files, false, false), QStringLiteral("Project \"%1\"").arg(lib()));
    EXPECT_FALSE(QFile::exists(libOof()));
    EXPECT_TRUE(que_.IsEmpty());
}

TEST_F(PascalGeneratorTest, OutsideTheIdeCollidingFormsAreSplit)
{
    InIDE = false;
    const QString d = app_ + QStringLiteral("/DEU/");
    QString a = QStringLiteral("Main:TMain"), b = QStringLiteral("Main:TMain"), c = QStringLiteral("About:TAbout");
    TStringList files;
    files.AddObject(d + QStringLiteral("A.ofm"), &a);
    files.AddObject(d + QStringLiteral("B.ofm"), &b);
    files.AddObject(d + QStringLiteral("C.ofm"), &c);
    files.Add(d + QStringLiteral("Res.rc"));
    const QString part1 = d + QStringLiteral("Project1_1_2.opr"), part2 = d + QStringLiteral("Project1_2_2.opr");
    EXPECT_EQ(CreatePascalDLL(proj_, lang_, files, false, false),
              QStringLiteral("Projects: \r\n  \"%1\"\r\n  \"%2\"").arg(part1, part2));

    const QByteArray whole = readAll(lib());
    EXPECT_TRUE(whole.contains("{$R 'A.ofm' 'Main:TMain'}\r\n{$R 'B.ofm' 'Main:TMain'}\r\n"));
    const QByteArray p1 = readAll(part1), p2 = readAll(part2);
    EXPECT_TRUE(p1.startsWith("\xEF\xBB\xBF// Do not edit."));
    EXPECT_TRUE(p1.contains("\r\nlibrary Project1_1_2;\r\n"));
    EXPECT_TRUE(p2.contains("\r\nlibrary Project1_2_2;\r\n"));
    // Part l keeps the l-th form of each resource name, comments included
    // (a form whose name is single is the first of its name); everything
    // else is in both.
    EXPECT_TRUE(p1.contains("A.ofm") && !p1.contains("B.ofm"));
    EXPECT_TRUE(p2.contains("B.ofm") && !p2.contains("A.ofm"));
    EXPECT_EQ(p1.count("C.ofm"), 2);
    EXPECT_EQ(p2.count("C.ofm"), 0);
    for (const QByteArray& p : {p1, p2}) {
        EXPECT_TRUE(p.contains("{$R 'Res.res' 'Res.rc'}\r\n"));
        EXPECT_TRUE(p.endsWith("{$E DEU}\r\n\r\nbegin\r\nend.\r\n"));
    }
}

TEST(PolyxW32RelativeName, WindowsFormRelativeToTheFolder)
{
    const struct {
        const char *base, *file, *expected;
    } cases[] = {
        {"/a/b/DEU", "/a/b", ".."},
        {"/a/b/DEU/", "/a/b/", ".."},
        {"/a/b/DEU", "/a/b/DEU/x/U.ofm", "x\\U.ofm"},
        {"/a/b/DEU", "/a/c/R.rc", "..\\..\\c\\R.rc"},
        {"C:\\app\\DEU", "C:\\app\\U.ofm", "..\\U.ofm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolyxW32RelativeName(QString::fromUtf8(c.base), QString::fromUtf8(c.file)),
                  QString::fromUtf8(c.expected))
            << c.base << " " << c.file;
}

TEST_F(PascalGeneratorTest, UnwritableFolderRaises)
{
    write(app_ + QStringLiteral("/DEU"), "a file, not a folder");
    TStringList files;
    EXPECT_THROW(CreatePascalDLL(proj_, lang_, files, false, false), std::exception);
}

} // namespace
