// Translators and the base file type: extensions, the translator count
// through the updater, the item format, the bulk operations over files (an
// open editor's manager serving its file) and the search in one file.
#include "EditorFormFixture.h"

#include "translationkernel/PolyxOTA.h"

#include "rtl/StringList.h"

#include <kxtest/QtPrinters.h>

#include <QListWidget>

using namespace edtest;

namespace {

// An updater whose translator count is kept as asked: -1 reads it.
class TCountUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    KX_INTERFACES(IPolyxTranslatorUpdater)
    void AfterSave(const QString&) override {}
    void Execute(TStringList&, const QString&, const QString&, const QString&, const QString&, TStats&, bool,
                 std::uint32_t, std::uint32_t, void*, const TCallBackFunc&) override
    {}
    QString GetXlatFileName(const QString& f, const QString&, const QString&, void*) override { return f; }
    // Reading and writing share this one call. Any value but -1 replaces the stored count, and the
    // return gives the stored count in both cases; the reference parameter is left as it came.
    std::int32_t GetTranslatorCount(std::int32_t& count) override
    {
        if (count != -1) stored = count;
        return stored;
    }
    // Starts at 0, so a 3 found here can only have come through the updater call.
    std::int32_t stored = 0;
};

// Shares the fixture of the form tests because the bulk operations have to be tried with an editor
// open on one of the files.
class TranslatorTest : public EdFormTest {};

} // namespace

TEST_F(TranslatorTest, ExtensionsAreKeptInUpperCaseAndTheItemFormatIsBraced)
{
    TEdTranslator t(QStringLiteral("Other"), QStringLiteral("Other files"));
    // The extensions come as one list parted by semicolons; the type splits it and turns ".rc"
    // into ".RC".
    IPtr<TEdFileType> type(new TEdFileType(QStringLiteral("RC"), QStringLiteral(".rc;.orc"), QStringLiteral("Scripts"),
                                           &t, QString(), {}));
    EXPECT_EQ(type->GetExts()->toQStringList(), (QStringList{".RC", ".ORC"}));
    EXPECT_EQ(type->FormatItem(QStringLiteral("abc"), nullptr), QStringLiteral("{abc}\r\n"));
    EXPECT_EQ(type->GetSubKey(), QStringLiteral("\\Other"));
    // The type has no form of its own and hands out that of its translator.
    EXPECT_EQ(type->GetForm(), t.GetForm());
    // Indexes 0 to 2 give a bitmap object even when there is no picture, with Index -1 and an
    // empty image, so callers can tell the two apart. Index 3 is out of range and gives null.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(type->GetFileBitmap(i), nullptr);
        EXPECT_EQ(type->GetFileBitmap(i)->Index, -1);
        EXPECT_TRUE(type->GetKindBitmap(i)->Bitmap.isNull()) << "no picture in an empty resource folder";
    }
    EXPECT_EQ(type->GetFileBitmap(3), nullptr);
}

TEST_F(TranslatorTest, TheTranslatorCountGoesThroughTheUpdater)
{
    // The test keeps its own reference, so it can read the stored value after the translator has
    // been given the updater.
    IPtr<TCountUpdater> updater(new TCountUpdater);
    TEdTranslator t(QStringLiteral("Counted"), QStringLiteral("Counted files"), IPtr<IPolyxTranslatorUpdater>(updater));
    t.type->SetTranslatorCount(3);
    EXPECT_EQ(t.type->GetTranslatorCount(), 3);
    EXPECT_EQ(updater->stored, 3);
    EXPECT_EQ(translator->type->GetTranslatorCount(), 0) << "no updater";
}

TEST_F(TranslatorTest, ListRunsEveryOperationAndUsesTheOpenEditorsManager)
{
    const QString a = files.make(QStringLiteral("a.ed"), {{"A", "Alpha", "", rsUnTranslated}});
    const QString b = files.make(QStringLiteral("b.ed"), {{"B", "Beta", "", rsUnTranslated}});
    // Only a is open; b gets a manager just for the length of each operation.
    form->LoadFromFile(a, -1, -1);
    TPolyxTranslatorMgr* open = form->Mgr();
    ASSERT_EQ(mgrLog().created, 1);
    struct Case {
        TListEventType type;
        const char* op;
    };
    for (const Case& c : {Case{lePurge, "purge"}, Case{leEggBuild, "egg"}, Case{leRecreateXlat, "recreate"}}) {
        // The log is emptied for each operation, so the expected list holds exactly one entry for
        // each file, in the order given.
        mgrLog().ops.clear();
        translator->type->List(c.type, {a, b}, nullptr, {});
        EXPECT_EQ(mgrLog().ops,
                  (QStringList{QString::fromLatin1(c.op) + " " + a, QString::fromLatin1(c.op) + " " + b}));
    }
    // One manager for the open editor and one for b in each of three operations make 1 + 3 = 4.
    EXPECT_EQ(mgrLog().created, 4) << "only the file that is not open gets managers of its own";
    EXPECT_EQ(form->Mgr(), open);
    // The editor's manager is still registered under its file, so the operations borrowed it
    // without replacing or freeing it.
    EXPECT_EQ(FindMgr(a), open);

    // The dictionary file gets every file's texts after what it held.
    const QString dictionary = files.path(QStringLiteral("dict.txt"));
    writeAll(dictionary, "Old\n");
    TPolyxListRequestData data;
    // UserData is untyped and its meaning depends on the event: a file name for leMakeDictionary,
    // a TPolyxChangeStatusData for leChangeStatus. Passing the wrong one would not be noticed by
    // the compiler.
    data.UserData = const_cast<QString*>(&dictionary);
    translator->type->List(leMakeDictionary, {a, b}, &data, {});
    TStringList words;
    words.LoadFromFile(dictionary);
    EXPECT_EQ(words.toQStringList(), (QStringList{"Old", "Alpha", "Beta"}));

    // The change of statuses reaches the items of the open editor.
    TPolyxChangeStatusData change;
    // CurrentStatus is a set of the statuses to be changed, and the untranslated item of a falls
    // into it.
    change.CurrentStatus = TResStatuses{rsUnTranslated};
    change.NewStatus = rsHold;
    data.UserData = &change;
    translator->type->List(leChangeStatus, {a}, &data, {});
    EXPECT_EQ(open->Items()->GetI(0)->GetStatus(), rsHold);
    // An event without an operation must simply return; the test passes if nothing is thrown.
    translator->type->List(leNone, {a}, &data, {});
}

TEST_F(TranslatorTest, ACallbackThatAnswersFalseStopsBeforeTheFile)
{
    const QString a = files.make(QStringLiteral("a.ed"), {{"A", "Alpha", "", rsUnTranslated}});
    const QString b = files.make(QStringLiteral("b.ed"), {{"B", "Beta", "", rsUnTranslated}});
    int marker = 0;
    TPolyxListRequestData data;
    // Data is handed to the callback unchanged, so the address of a local is enough to recognise
    // it.
    data.Data = &marker;
    QStringList asked;
    // The callback is asked before each file is handled. It agrees to a, which is purged, and
    // refuses b, so b appears among the names asked but not in the log of operations.
    translator->type->List(lePurge, {a, b}, &data, [&](const QString& file, void* d) {
        EXPECT_EQ(d, &marker);
        asked << file;
        return file != b;
    });
    EXPECT_EQ(asked, (QStringList{a, b}));
    EXPECT_EQ(mgrLog().ops, QStringList{QStringLiteral("purge ") + a});
}

TEST_F(TranslatorTest, SearchingOneFileReportsItsHitsInTheTickedColumns)
{
    // "file" occurs in the original text of A and in the translation of B, so a search that
    // ignored the ticks would report two hits.
    const QString a = files.make(QStringLiteral("a.ed"), {{"A", "Open file", "Ouvrir", rsTranslated},
                                                          {"B", "Close", "Fermer le file", rsTranslated}});
    QListWidget columns;
    for (TPolyxAllColId id : {idColId, idColOrig, idColCurr}) {
        auto* it = new QListWidgetItem(edColumn(id).Caption, &columns);
        // Only the original text is ticked, which leaves one hit: that column, at manager index 0.
        it->setCheckState(id == idColOrig ? Qt::Checked : Qt::Unchecked);
    }
    TSearchInfo info;
    info.FileName = a;
    info.ListBox = &columns;
    QList<std::pair<int, int>> hits; // (column, manager index)
    const TSearchFoundEvent found = [&](void*, const QString& pattern, const QString&, const QString&, std::int32_t col,
                                        std::int32_t mgr, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t,
                                        bool& go) {
        EXPECT_EQ(pattern, QStringLiteral("file"));
        hits << std::make_pair(int(col), int(mgr));
        // Asks the search to go on, so that a further hit would show up in the list.
        go = true;
    };
    translator->type->Search(info, QStringLiteral("file"), false, false, false, found);
    EXPECT_EQ(hits, (QList<std::pair<int, int>>{{idColOrig, 0}}));
    EXPECT_EQ(FindMgr(a), nullptr) << "the manager made for the search is gone";

    // Emptied so that the check below speaks of the second search alone.
    hits.clear();
    QFile::remove(TEdMgr::FileNameToNoteName(a));
    translator->type->Search(info, QStringLiteral("file"), false, false, false, found);
    EXPECT_TRUE(hits.isEmpty());
    // The count is still the 1 of the first search.
    EXPECT_EQ(mgrLog().created, 1) << "a file without notes is not opened";
}
