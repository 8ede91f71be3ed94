// Image-list import and export: the default scale, the file-name rule,
// multi-file imports of Adwaita icons with their counters, the one-file
// import's split and scale questions, and the export grid against
// ImageMagick's montage.
#include "mdcontroleditors/ZuvImageListImport.h"

#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdce;
using namespace Zuv;

namespace {

QString icon(int size, const QString& name = QStringLiteral("status/starred-symbolic.symbolic.png"))
{
    // The first arg() fills both %1 marks, so size 16 gives the folder 16x16 and the second arg()
    // puts the name at %2. The tests read installed files here, so the Adwaita theme must be
    // present with PNGs in the sizes asked for.
    return QStringLiteral("/usr/share/icons/Adwaita/%1x%1/%2").arg(size).arg(name);
}

// Runs a tool; fails the test when it does not end with exit code 0 (or
// with 1 for compare, which reports differences so).
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The checks are EXPECT and not ASSERT because ASSERT returns without a value, which does not
    // compile in a function returning QString. After a failure the function therefore goes on and
    // still returns what output there is.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_LE(p.exitCode(), program == QLatin1String("compare") ? 1 : 0) << program.toStdString();
    // Both streams are joined because the tools differ in where they report: compare writes its
    // metric to standard error, pngcheck its verdict to standard output. Trimming drops the line
    // end, so a caller can compare with a bare "0".
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class ImageListImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes files without
        // a working directory. TearDown still runs and undoes the registration.
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { UnregisterZuvClasses(); }
    // A copy of an icon under a name of the test.
    QString copy(const QString& from, const QString& name)
    {
        const QString to = dir_.filePath(name);
        // QFile::copy does not overwrite, so each name may be used once per test; a second use
        // fails here.
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    TZuvClassGroupScope group_;
    // The directory and everything in it is removed when the fixture is destroyed, so the tests
    // delete no files themselves.
    QTemporaryDir dir_;
};

QList<double> scalesOf(TCustomImageList& list, const QString& source)
{
    // A source that does not exist gives an empty list instead of an access at index -1, so a
    // missing import shows up as a failed comparison of scales.
    const int s = list.Source().IndexOf(source);
    return s < 0 ? QList<double>{} : list.Source().Items(s)->MultiResBitmap().ScaleArray();
}

TEST(ImageListImportRules, DefaultScalesComeInStepsOfAHalf)
{
    struct Case {
        int base, width, height;
        bool found;
        float scale;
    };
    // The scale is picture size over base size: 24 / 16 = 1.5 is found, while 20 / 16 = 1.25 and
    // 256 / 10 = 25.6 are no multiples of a half. 32 x 16 fails because its sides give 2 and 1,
    // and 4 / 16 = 0.25 lies below the first step.
    for (const Case& c : {Case{16, 32, 32, true, 2}, Case{16, 24, 24, true, 1.5}, Case{10, 20, 20, true, 2},
                          Case{16, 16, 16, true, 1}, Case{16, 20, 20, false, 1}, Case{16, 32, 16, false, 1},
                          Case{16, 4, 4, false, 1}, Case{10, 256, 256, false, 1}, Case{16, 48, 48, true, 3}}) {
        // Starting at -1, a value no case expects, shows that DefaultScale writes its result on
        // failure too: it returns false and sets the scale to 1.
        float scale = -1;
        EXPECT_EQ(DefaultScale(c.base, c.width, c.height, scale), c.found)
            << c.width << "x" << c.height << "/" << c.base;
        EXPECT_EQ(scale, c.scale) << c.width << "x" << c.height << "/" << c.base;
    }
}

TEST(ImageListImportRules, FileNamesGiveSourceNamesAndSuffixes)
{
    struct Case {
        const char* file;
        const char* source;
        const char* suffix;
        bool recognised;
    };
    // A separator with up to five digits ends the source name and what follows is the suffix:
    // "icon_16_dark" gives "icon" and "_dark". Six digits are not recognised and the whole name
    // stays, as with "abc", which has no extension. Digits without a separator, as in "a1b",
    // belong to the name. The extension's type plays no part, so "readme.txt" is recognised;
    // IsImageFileName is the check for that.
    for (const Case& c :
         {Case{"File_Name_16.png", "File_Name", "", true}, Case{"File_Name@2x.png", "File_Name", "x", true},
          Case{"File_Name.png", "File_Name", "", true}, Case{"ab.png", "ab", "", true},
          Case{"File_123456.png", "File_123456", "", false}, Case{"Star_12345.png", "Star", "", true},
          Case{"16.png", "16", "", true}, Case{"abc", "abc", "", false}, Case{"x1.png", "x1", "", true},
          Case{"a1b.png", "a1b", "", true}, Case{"readme.txt", "readme", "", true},
          Case{"icon_16_dark.png", "icon", "_dark", true}, Case{"Go_.png", "Go", "", true},
          Case{"1234.png", "1234", "", true}}) {
        const TFileNameParts p = SplitImageFileName(QString::fromLatin1(c.file));
        EXPECT_EQ(p.SourceName, QString::fromLatin1(c.source)) << c.file;
        EXPECT_EQ(p.Suffix, QString::fromLatin1(c.suffix)) << c.file;
        EXPECT_EQ(p.Recognised, c.recognised) << c.file;
    }
    // The extension is compared without regard to case.
    EXPECT_TRUE(IsImageFileName(QStringLiteral("/a/b/Star_16.PNG")));
    EXPECT_FALSE(IsImageFileName(QStringLiteral("/a/b/readme.txt")));
    // Only the last path component counts; a folder called "a.png" does not make its files images.
    EXPECT_FALSE(IsImageFileName(QStringLiteral("/a.png/readme")));
}

TEST(ImageListImportRules, ExportGridsFollowTheSquareRoot)
{
    struct Case {
        int count, columns, rows;
    };
    // The grid has at least as many cells as there are images. 10, 12 and 50 fill theirs exactly,
    // and 7 becomes a single row. 97 is prime too but does not become one long row: it gets 13 x 8
    // = 104 cells, seven of them empty.
    for (const Case& c : {Case{10, 5, 2}, Case{12, 4, 3}, Case{7, 7, 1}, Case{50, 10, 5}, Case{97, 13, 8},
                          Case{1, 1, 1}, Case{4, 2, 2}})
        EXPECT_EQ(ExportGrid(c.count), QSize(c.columns, c.rows)) << c.count;
}

TEST_F(ImageListImport, AFolderOfIconsBecomesSourcesWithScalesAndTheCountersTellTheRest)
{
    // The three Star files share a source name and so become one source; 16, 24 and 32 pixels over
    // the base of 16 give the scales 1, 1.5 and 2 expected below.
    copy(icon(16), QStringLiteral("Star_16.png"));
    copy(icon(32), QStringLiteral("Star_32.png"));
    copy(icon(24), QStringLiteral("Star_24.png"));
    copy(icon(16, QStringLiteral("status/dialog-warning-symbolic.symbolic.png")), QStringLiteral("Warn.png"));
    copy(icon(32, QStringLiteral("status/dialog-warning-symbolic.symbolic.png")), QStringLiteral("Warn@2x.png"));
    copy(icon(16, QStringLiteral("status/dialog-error-symbolic.symbolic.png")), QStringLiteral("ab.png"));
    // This is a good picture whose name has one digit too many for the rule, so it ends up
    // unmatched and adds nothing to Star.
    copy(icon(16), QStringLiteral("Star_123456.png"));
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("300x300"), QStringLiteral("xc:red"),
                                    path(QStringLiteral("Big_300.png"))});
    // The name passes both the folder listing and the name rule, so the failure comes only when
    // the content is decoded.
    QFile text(path(QStringLiteral("Notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are notes, not a picture\n");
    // Closing flushes the text to disk before the import reads the file.
    text.close();
    QFile readme(path(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("read me\n");
    readme.close();

    // The folder's listing takes image types only; a multi-file "Add" may
    // also hand over the text file.
    QStringList files = ImageFilesOfFolder(dir_.path());
    EXPECT_FALSE(files.contains(path(QStringLiteral("readme.txt"))));
    files << path(QStringLiteral("readme.txt"));
    Zuv::TImageList list;
    int changes = list.ChangeCount();
    // ImportFiles takes the list by reference and leaves only the unmatched names in it, which is
    // why files is compared again below.
    const TImportCounters c = ImportFiles(list, files, TTileSize{});

    EXPECT_EQ(scalesOf(list, QStringLiteral("Star")), (QList<double>{1, 1.5, 2}));
    EXPECT_EQ(scalesOf(list, QStringLiteral("Warn")), (QList<double>{1, 2}));
    EXPECT_EQ(scalesOf(list, QStringLiteral("ab")), (QList<double>{1}));
    // Neither the failed Notes.png nor the skipped Big_300.png leaves a source behind; a failed
    // one-file import does keep its source.
    EXPECT_EQ(list.Source().Count(), 3);
    // Star, Warn and ab are new sources; the other two Star pictures and Warn's second one are
    // updates. With one failed, one skipped and two unmatched, that accounts for all ten files
    // handed over.
    EXPECT_EQ(c.Added, 3);
    EXPECT_EQ(c.Updated, 3);
    EXPECT_EQ(c.Failed, 1);    // Notes.png
    EXPECT_EQ(c.Skipped, 1);   // 300 × 300
    EXPECT_EQ(c.Unmatched, 2); // six digits, readme.txt
    EXPECT_EQ(files, (QStringList{path(QStringLiteral("Star_123456.png")), path(QStringLiteral("readme.txt"))}));
    // The total is added plus updated, 3 + 3 = 6; failed, skipped and unmatched files are not part
    // of it.
    EXPECT_EQ(ImportReport(c), QStringLiteral("Sources added: 3\nSources updated: 3\nTotal: 6\nFailed: 1\nSkipped: 1\n"
                                              "Unmatched: 2"));
    // One image each, a tile of 16 × 16 of its source; the pictures sleep.
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TLayer* layer = list.Destination().Items(i)->Layers().Items(0);
        EXPECT_EQ(layer->Rect(), TRectF(0, 0, 16, 16)) << i;
    }
    EXPECT_TRUE(list.Dormant());
    // The whole import counts as a single change of the list, however many files it took in.
    EXPECT_EQ(list.ChangeCount(), changes + 1);
    // Each picture is the icon's own, at its scale.
    const int star = list.Source().IndexOf(QStringLiteral("Star"));
    TCustomBitmapItem* two = list.Source().Items(star)->MultiResBitmap().ItemByScale(2, true, false);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->FileName, path(QStringLiteral("Star_32.png")));
    QImage original(icon(32));
    // QImage comparison also depends on the pixel format, so the original is converted first. The
    // list was dormant above, so this also shows that the pixels are available again when asked
    // for.
    EXPECT_EQ(two->Bitmap().Image(), original.convertToFormat(two->Bitmap().Image().format()));
    // Multi-file imports leave the size kind at Source, while the one-file import sets Custom.
    EXPECT_EQ(list.Source().Items(star)->MultiResBitmap().SizeKind, TSizeKind::Source);
}

TEST_F(ImageListImport, PicturesThatFitNoScaleAreSkippedAndTilesSplitNewSources)
{
    copy(icon(16), QStringLiteral("Odd_16.png"));
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("20x20"), QStringLiteral("xc:blue"),
                                    path(QStringLiteral("Odd_20.png"))});
    // Two 16-pixel icons side by side without a gap make a sheet of 32 x 16. As the first file of
    // its name it has no base to be scaled against, so it is split rather than skipped.
    run(QStringLiteral("montage"),
        {icon(16), icon(16), QStringLiteral("-tile"), QStringLiteral("2x1"), QStringLiteral("-geometry"),
         QStringLiteral("16x16+0+0"), QStringLiteral("-background"), QStringLiteral("none"),
         path(QStringLiteral("Pair.png"))});
    // A name the rule takes but the library refuses as a source name.
    copy(icon(16), QStringLiteral("7.png"));
    QStringList files = ImageFilesOfFolder(dir_.path());
    Zuv::TImageList list;
    const TImportCounters c = ImportFiles(list, files, TTileSize{});
    EXPECT_EQ(c.Added, 2);
    EXPECT_EQ(c.Skipped, 2); // 20 is no half-step of 16; "7" is no source name
    EXPECT_EQ(c.Unmatched, 0);
    EXPECT_EQ(list.Source().Count(), 2);
    EXPECT_EQ(scalesOf(list, QStringLiteral("Odd")), (QList<double>{1}));
    // The 32 × 16 sheet of one file: two images of 16-pixel tiles.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Destination().Items(1)->Layers().Items(0)->Rect(), TRectF(0, 0, 16, 16));
    // The rectangle is left, top, width and height: the second tile starts at x = 16 and is 16
    // wide.
    EXPECT_EQ(list.Destination().Items(2)->Layers().Items(0)->Rect(), TRectF(16, 0, 16, 16));
    EXPECT_EQ(list.Destination().Items(2)->Layers().Items(0)->Name(), QStringLiteral("Pair"));
}

// Canned answers for the importer's questions, with a log of the numbers it asked about. An empty
// log means the question was never put.
struct Answers {
    bool name = true, divide = true, scale = true;
    QList<int> divides;
    QList<float> scales;
    // The callbacks capture this, so the Answers object must outlive the questions it hands out.
    // They read the answers when called, not when they are made.
    TImportQuestions questions()
    {
        TImportQuestions q;
        q.AskName = [this](TCustomSourceItem&) { return name; };
        q.AskDivide = [this](const QString&, int n) {
            divides << n;
            return divide;
        };
        q.AskScale = [this](int, int, float s) {
            scales << s;
            return scale;
        };
        return q;
    }
};

TEST_F(ImageListImport, OneFileAsksToSplitAndForItsScale)
{
    const QString strip = path(QStringLiteral("Strip.png"));
    run(QStringLiteral("montage"),
        {icon(16), icon(16, QStringLiteral("status/dialog-warning-symbolic.symbolic.png")), icon(16), icon(16),
         QStringLiteral("-tile"), QStringLiteral("4x1"), QStringLiteral("-geometry"), QStringLiteral("16x16+0+0"),
         QStringLiteral("-background"), QStringLiteral("none"), strip});
    const QString big = copy(icon(32), QStringLiteral("Big.png"));
    const QString ico = path(QStringLiteral("Icon.ico"));
    run(QStringLiteral("convert"), {icon(32), ico});
    struct Case {
        QString file;
        bool divide, scale;
        QList<int> divides;
        QList<float> scales;
        int images;
        TRectF last;
        double itemScale;
    };
    // The strip is 64 x 16, four tiles, and its scale is never asked for. Big is 32 x 32, 2 x 2
    // tiles; only when the split is refused does the scale question follow, with 32 / 16 = 2.
    // Accepting it gives a 16 x 16 image with a bitmap of scale 2, refusing it a 32 x 32 image of
    // scale 1. The icon file gets no split question and goes straight to its scale.
    for (const Case& c : {Case{strip, true, true, {4}, {}, 4, {48, 0, 16, 16}, 1},
                          Case{strip, false, true, {4}, {}, 1, {0, 0, 64, 16}, 1},
                          Case{big, false, true, {4}, {2}, 1, {0, 0, 16, 16}, 2},
                          Case{big, false, false, {4}, {2}, 1, {0, 0, 32, 32}, 1},
                          Case{big, true, true, {4}, {}, 4, {16, 16, 16, 16}, 1},
                          Case{ico, true, true, {}, {2}, 1, {0, 0, 16, 16}, 2}}) {
        Zuv::TImageList list;
        list.Destination().Add()->Layers().Add(); // an image there before
        Answers a;
        a.divide = c.divide;
        a.scale = c.scale;
        // The index passed is 1, one past the only image, and the new images are appended. The
        // result is the index of the last one: four tiles take the places 1 to 4, so 4 comes back.
        const int last = AddImageFile(list, c.file, list.Count(), TTileSize{}, a.questions());
        const QString name = QFileInfo(c.file).completeBaseName();
        SCOPED_TRACE(name.toStdString() + (c.divide ? " divided" : "") + (c.scale ? " scaled" : ""));
        EXPECT_EQ(a.divides, c.divides);
        EXPECT_EQ(a.scales, c.scales);
        EXPECT_EQ(list.Count(), 1 + c.images);
        EXPECT_EQ(last, c.images);
        const TLayer* layer = list.Destination().Items(last)->Layers().Items(0);
        EXPECT_EQ(layer->Name(), name);
        EXPECT_EQ(layer->Rect(), c.last);
        if (c.images == 4) {
            // Image 0 was there before and image 1 is the first tile, so image 2 is the second
            // tile, at x = 16.
            EXPECT_EQ(list.Destination().Items(2)->Layers().Items(0)->Rect(), TRectF(16, 0, 16, 16));
        }
        const TCustomMultiResBitmap& m = list.Source().Items(0)->MultiResBitmap();
        ASSERT_EQ(m.Count(), 1);
        EXPECT_EQ(m.Items(0)->Scale(), c.itemScale);
        EXPECT_EQ(m.Items(0)->FileName, c.file);
        EXPECT_EQ(m.SizeKind, TSizeKind::Custom);
        EXPECT_FALSE(list.Updating());
    }
}

TEST_F(ImageListImport, OneFileGoesAfterTheGivenImageOrIsDroppedWithoutAName)
{
    const QString star = copy(icon(16), QStringLiteral("Star.png"));
    Zuv::TImageList list;
    for (int i = 0; i < 3; ++i) list.Destination().Add()->Layers().Add()->SetName(QStringLiteral("old"));
    Answers a;
    // The image goes after image 0, so it becomes number 1 and the other two old ones move up.
    EXPECT_EQ(AddImageFile(list, star, 0, TTileSize{}, a.questions()), 1);
    EXPECT_EQ(list.Destination().Items(1)->Layers().Items(0)->Name(), QStringLiteral("Star"));
    EXPECT_EQ(list.Count(), 4);

    a.name = false;
    // Refusing the name returns -1 and takes the new source away again. The one source left is
    // that of the first import.
    EXPECT_EQ(AddImageFile(list, star, 0, TTileSize{}, a.questions()), -1);
    EXPECT_EQ(list.Source().Count(), 1);
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(ImageListImport, AnUnreadableSingleFileRaisesAfterTheUpdateEndsAndKeepsItsSource)
{
    QFile text(path(QStringLiteral("Notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    Zuv::TImageList list;
    Answers a;
    // Unlike ImportFiles, which counts a bad file and goes on, the one-file import throws.
    EXPECT_THROW(AddImageFile(list, text.fileName(), 0, TTileSize{}, a.questions()), Exception);
    // The update must be closed even when the exception leaves the function, or the list would
    // stay in its updating state.
    EXPECT_FALSE(list.Updating());
    ASSERT_EQ(list.Source().Count(), 1);
    EXPECT_EQ(list.Source().Items(0)->Name(), QStringLiteral("Notes"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ImageListImport, TheExportMatchesImageMagicksMontageOfTheSameIcons)
{
    const QStringList names{QStringLiteral("starred"),         QStringLiteral("dialog-warning"),
                            QStringLiteral("dialog-error"),    QStringLiteral("dialog-information"),
                            QStringLiteral("dialog-question"), QStringLiteral("mail-unread"),
                            QStringLiteral("user-available"),  QStringLiteral("user-away"),
                            QStringLiteral("user-busy"),       QStringLiteral("user-offline")};
    QStringList files;
    for (int i = 0; i < names.size(); ++i) {
        const QString from = icon(16, QStringLiteral("status/%1-symbolic.symbolic.png").arg(names[i]));
        ASSERT_TRUE(QFile::exists(from)) << from.toStdString();
        // Letters number the files, Ia_16.png to Ij_16.png, because the rule cuts "_16" off and
        // leaves ten different source names. With equal names the pictures would be taken as
        // scales of one source.
        files << copy(from, QStringLiteral("I%1_%2.png").arg(QChar(u'a' + i)).arg(16));
    }
    // ImportFiles rewrites the list it is given, so it gets a copy; montage needs the full list
    // below.
    QStringList inputs = files;
    Zuv::TImageList list;
    ImportFiles(list, inputs, TTileSize{});
    ASSERT_EQ(list.Count(), 10);
    const QString ours = path(QStringLiteral("export.png"));
    ExportImages(list, TTileSize{}, ours);
    // Ten images make a grid of 5 x 2, so tiles of 16 pixels give 80 x 32.
    EXPECT_EQ(QImage(ours).size(), QSize(80, 32));
    EXPECT_TRUE(run(QStringLiteral("pngcheck"), {ours}).startsWith(QStringLiteral("OK")));

    const QString theirs = path(QStringLiteral("montage.png"));
    run(QStringLiteral("montage"),
        files
            + QStringList{QStringLiteral("-tile"), QStringLiteral("5x2"), QStringLiteral("-geometry"),
                          QStringLiteral("16x16+0+0"), QStringLiteral("-background"), QStringLiteral("none"), theirs});
    // The AE metric counts the pixels that differ, so "0" means that every pixel is the same. The
    // order of the icons in the grid is thereby checked as well.
    EXPECT_EQ(run(QStringLiteral("compare"),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), ours, theirs, path(QStringLiteral("diff.png"))}),
              QStringLiteral("0"));
}

} // namespace
