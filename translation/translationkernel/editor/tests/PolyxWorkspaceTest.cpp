// The workspace page offscreen with a small recording file type: the tree
// and its counts, unreadable statistics, HideEmptyItems, the progress
// window and Stop, the status and explorer views, the updater runs, the bulk
// operations, the statistics helpers and the command-line parser.
#include "translationkernel/PolyxWorkspace.h"
#include "translationkernel/PolyxCmdLine.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxStats.h"
#include "translationkernel/PolyxStatusViews.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace wstest {

// Drives the workspace page offscreen through a recording file type and checks what the page asked
// of it. Tests built on the fixture write a project file into a temporary folder, open it in a
// main form, and then build the tree or start a run. The type answers from small ".wsn" files and
// notes the calls it receives, so assertions read those notes, the tree nodes and the questions
// kept by the dialog script. Answers to dialogs must be pushed before the command that asks for
// them. The file type registry, the dialog script and the options are shared by the whole process,
// so the fixture resets them around each case.
struct ExecuteCall {
    QStringList files;
    QString xlatPath;
    std::uint32_t xlatLCID = 0;
};

// One call of TWsType::List, noted before its files are walked, so an operation that is stopped
// halfway still leaves its record with the full file list.
struct ListCall {
    TListEventType event = leNone;
    QStringList files;
    // Only the raw pointer is kept, with no ownership. After the operation returns, a test may
    // compare it with null; what it points at is read during the run, from the onListFile hook.
    void* userData = nullptr;
};

// Notes of "<source>" sit in the translation folder as "<base>.wsn" and
// hold "translated untranslated"; a missing or unreadable file has no stats.
class TWsUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    KX_INTERFACES(IPolyxTranslatorUpdater)
    void AfterSave(const QString&) override {}
    // Touches no file: it notes the sources, target folder and target language, then adds the
    // number of sources to NewCount. That makes the total predictable, for example three files in
    // two languages give 6.
    void Execute(TStringList& sourceFiles, const QString&, const QString&, const QString&, const QString& xlatPath,
                 TStats& stats, bool, std::uint32_t, std::uint32_t xlatLCID, void*, const TCallBackFunc&) override
    {
        // The file list starts empty and is filled from the string list below, so the record stays
        // valid after the caller reuses its list.
        ExecuteCall call{{}, xlatPath, xlatLCID};
        for (int i = 0; i < sourceFiles.Count(); ++i) call.files << sourceFiles[i];
        calls.push_back(call);
        stats.NewCount += sourceFiles.Count();
    }
    QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString&, void*) override
    {
        // Only the last suffix is replaced: "f1.wsx" with the folder "de" gives "de/f1.wsn". The
        // tests write their statistics files under exactly these names, so both sides must change
        // together.
        return QDir(xlatPath).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".wsn"));
    }
    std::int32_t GetTranslatorCount(std::int32_t& count) override { return count; }
    std::vector<ExecuteCall> calls;
};

// The file type under test. It takes its statistics from disk, records edits and bulk operations
// instead of performing them, and offers two hooks through which a test can act in the middle of a
// run.
class TWsType : public TPolyxFileTypeStub {
public:
    TWsType(const QString& name, const QString& ext)
        : TPolyxFileTypeStub(name, {ext}, name + QStringLiteral(" files")), updater_(new TWsUpdater)
    {
        // FUpdater and updater_ share one object: the base hands it out through the interface,
        // while the typed pointer lets a test read the recorded calls.
        FUpdater = IPtr<IPolyxTranslatorUpdater>(updater_.get());
    }
    // The six bitmaps are split in two: indexes 0 to 2 here are the file images, and GetKindBitmap
    // maps its own 0 to 2 onto entries 3 to 5. An index outside that range gives null.
    PPolyxBitmap GetFileBitmap(int i) override { return i >= 0 && i < 3 ? &bitmaps_[i] : nullptr; }
    PPolyxBitmap GetKindBitmap(int i) override { return i >= 0 && i < 3 ? &bitmaps_[3 + i] : nullptr; }
    std::int32_t GetTranslatorCount() override { return count_; }
    void SetTranslatorCount(std::int32_t value) override { count_ = value; }
    void Edit(const QString& fileName) override { edited << fileName; }
    // Reads "translated untranslated" from the given file. Anything that does not split into
    // exactly two parts at single spaces, a missing file included, gives -1 for both counts, which
    // the page treats as unknown.
    TFileStats GetStats(const QString& fileName, bool) override
    {
        // The hook runs before the file is opened, so a test can press Stop while this file is
        // being read; the file's counts are still returned.
        if (onStats) onStats();
        TFileStats s;
        QFile f(fileName);
        // A file that cannot be opened yields an empty list, which takes the same path as
        // malformed content such as "garbage", where the split gives one part.
        const QStringList parts =
            f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char(' ')) : QStringList();
        if (parts.size() != 2) {
            s.Translated = s.UnTranslated = -1;
            return s;
        }
        s.Translated = parts[0].toInt();
        s.UnTranslated = parts[1].toInt();
        return s;
    }
    // Stands in for a bulk operation: it records the request, then walks the files and asks the
    // callback before each one. A false answer ends the walk at once, so that file and those after
    // it never reach `processed`.
    void List(TListEventType event, const QStringList& files, PPolyxListRequestData data,
              const TCallBackFunc& callBack) override
    {
        // Recorded before the loop so that a hook called from it can find the current request at
        // lists.back().
        lists.push_back({event, files, data ? data->UserData : nullptr});
        for (const QString& f : files) {
            // Must come before the callback: a Stop pressed in the hook is then seen by the
            // callback for the same file, which is left unprocessed.
            if (onListFile) onListFile(f);
            if (callBack && !callBack(f, data ? data->Data : nullptr)) return;
            processed << f;
        }
    }
    TWsUpdater& updater() { return *updater_; }

    // Called at each statistics read. A test whose hook captures its own locals has to reset it
    // before they go out of scope, because the fixture's type outlives the test body.
    std::function<void()> onStats;
    // Called for each file of a bulk operation before the progress callback;
    // `processed` holds the files the operation went on to.
    std::function<void(const QString&)> onListFile;
    // Grows across runs, as do `lists` and `edited`; a test that checks a second run clears what
    // it counts first.
    QStringList processed;
    std::vector<ListCall> lists;
    QStringList edited;

private:
    TPolyxBitmap bitmaps_[6];
    IPtr<TWsUpdater> updater_;
    std::int32_t count_ = 0;
};

// Registers a fresh recording type around each case and owns the temporary folder that the project
// and its translation folders are written to.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers or questions left by an earlier case would otherwise be taken for this one's.
        DialogScript::clear();
        ASSERT_TRUE(dir_.isValid());
        type_ = IPtr<TWsType>(new TWsType(QStringLiteral("WsType"), QStringLiteral(".wsx")));
        // Has to happen before a project is opened, since the project's files name the kind
        // "WsType". The registry and type_ refer to the same object, so a test sees what the page
        // did to it.
        RegisterPolyxFileType(IPtr<IPolyxFileType>(type_.get()));
        // The option is global. It is set to false here and again in TearDown, so a case that
        // turns it on does not change the tree of the next.
        PolyxINTOptionProps->HideEmptyItems.SetValue(false);
    }
    void TearDown() override
    {
        // Without this the type would stay in the global registry and take part in the following
        // tests.
        UnRegisterPolyxFileType(IPtr<IPolyxFileType>(type_.get()));
        PolyxINTOptionProps->HideEmptyItems.SetValue(false);
        DialogScript::clear();
    }
    // A project with German and French and `count` sources "f<i>.wsx".
    QString writeProject(int count)
    {
        QString files;
        // Both %1 marks take the same number, so the first entry reads "1=f1.wsx,WsType".
        for (int i = 0; i < count; ++i) files += QStringLiteral("%1=f%1.wsx,WsType\n").arg(i + 1);
        // The source language is 1033 and the targets are $0407 in "de" and $040C in "fr"; the
        // last field is the folder under the project where the tests put the ".wsn" files.
        return write(QStringLiteral("p.qdk"), (QStringLiteral("[Environment]\nLCID=1033\n[Extensions]\n"
                                                              "x=DEU,$00000407,de\ny=FRA,$0000040C,fr\n[Files]\n")
                                               + files)
                                                  .toUtf8());
    }
    // Creates the folders on the way and returns the full path. The file is closed when the
    // function returns, so the content is on disk before the caller opens the project.
    QString write(const QString& rel, const QByteArray& bytes)
    {
        const QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Presses the Stop button of the visible progress window.
    static bool pressStop()
    {
        // The progress window belongs to the page and is not exposed, so it is found by its
        // button. The visibility check matters: a closed window that still exists must not count,
        // as the tests also use a false result to prove that the window is gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("Stop")) {
                    b->click();
                    return true;
                }
        return false;
    }
    // Finds a direct child by its first column. A null item gives null, so the result of one
    // lookup can be passed to the next.
    static QTreeWidgetItem* child(QTreeWidgetItem* item, const QString& text)
    {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == text) return item->child(i);
        return nullptr;
    }
    QTemporaryDir dir_;
    IPtr<TWsType> type_;
};

} // namespace wstest

using namespace wstest;

TEST(PolyxStatsTest, SumStatsAddsEachCountAndClearStatsZeroesTheTypesCounts)
{
    // The second operand uses different magnitudes per field, so a sum that went to the wrong
    // field would show: 3 + 20 is 23 and 4 + 30 is 34.
    TStats total{1, 2, 3, 4, 5, 6};
    SumStats(total, TStats{1, 10, 20, 30, 40, 50});
    const TStats expected{2, 12, 23, 34, 45, 56};
    EXPECT_EQ(std::tie(total.ProjCount, total.LangCount, total.NewCount, total.ChangedCount, total.UnchangedCount,
                       total.UnusedCount),
              std::tie(expected.ProjCount, expected.LangCount, expected.NewCount, expected.ChangedCount,
                       expected.UnchangedCount, expected.UnusedCount));
    IPtr<TWsType> type(new TWsType(QStringLiteral("StatsType"), QStringLiteral(".sts")));
    RegisterPolyxFileType(IPtr<IPolyxFileType>(type.get()));
    // The per-type count lives in the registered type, not in TStats. ClearStats has to reach it
    // through the registry, which is why the type is registered first.
    type->SetTranslatorCount(7);
    ClearStats(total);
    EXPECT_EQ(total.ProjCount + total.LangCount + total.NewCount + total.UnusedCount, 0);
    EXPECT_EQ(type->GetTranslatorCount(), 0);
    // The window: one row per type, the totals and the caption.
    type->SetTranslatorCount(3);
    TfrmStats dlg;
    // The items total adds the four item counts, 4 + 1 + 2 + 3 = 10, and leaves out the project
    // and language counts 1 and 2.
    dlg.SetStats(TStats{1, 2, 4, 1, 2, 3}, QString());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Processed"));
    EXPECT_EQ(dlg.lblItemsTotal->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.lblFilesTotal->text(), QStringLiteral("3"));
    // A time text goes into the caption in brackets; with the empty text above, the caption is the
    // bare word.
    dlg.SetStats(TStats{}, QStringLiteral("2 seconds"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Processed - [2 seconds]"));
    UnRegisterPolyxFileType(IPtr<IPolyxFileType>(type.get()));
}

TEST(PolyxStatusViewsTest, UnknownCountsHundredPercentForEmptyKindsAndSorting)
{
    // The last two values are the translated and untranslated counts: a has 3 and 1, b is unknown,
    // c is empty. They are declared before the tree item because the items hold plain pointers to
    // them.
    TNodeInfo parentInfo, a{false, {}, {}, 3, 1}, b{false, {}, {}, -1, -1}, c{false, {}, {}, 0, 0};
    QTreeWidgetItem parent({QStringLiteral("German")});
    // The view finds a node's counts through this address in the item's user data, so the item
    // must carry it before LoadListView runs.
    parent.setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&parentInfo)));
    const std::pair<const char*, TNodeInfo*> kids[] = {{"Beta", &a}, {"alpha", &b}, {"Gamma", &c}};
    for (const auto& kid : kids) {
        auto* item = new QTreeWidgetItem(&parent, {QString::fromLatin1(kid.first)});
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(kid.second)));
    }
    TfrmPolyxProjectStatus view;
    view.LoadListView(&parent, true);
    // Looks a row up by name, so these checks do not depend on the sort order; a missing row gives
    // an empty list and fails the comparison.
    auto rowOf = [&](const QString& name) -> QStringList {
        for (int i = 0; i < view.ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = view.ListView1->topLevelItem(i);
            if (row->text(0) == name) return {row->text(1), row->text(2), row->text(3), row->text(4)};
        }
        return {};
    };
    // 3 of 4 strings is 75.00 percent. Gamma below has 0 of 0, which counts as finished, 100.00,
    // instead of dividing by zero.
    EXPECT_EQ(rowOf(QStringLiteral("Beta")), (QStringList{"3", "1", "4", "75.00"}));
    EXPECT_EQ(rowOf(QStringLiteral("alpha")), (QStringList{"<unknown>", "<unknown>", "<unknown>", "<unknown>"}));
    EXPECT_EQ(rowOf(QStringLiteral("Gamma")), (QStringList{"0", "0", "0", "100.00"}));
    // The unknown row is left out of the sums: 3 + 0 translated and 1 + 0 untranslated, not 2 and
    // 0 as adding its -1 values would give.
    EXPECT_EQ(view.StatusTexts().mid(0, 4),
              (QStringList{"Translated: 3", "Untranslated: 1", "Total: 4", "% Done: 75.00"}));
    // Loading the view also writes the sums back into the parent's own node data, which started
    // without counts.
    EXPECT_EQ(parentInfo.XCount, 3);
    EXPECT_EQ(parentInfo.UnXCount, 1);
    auto order = [&] {
        QStringList names;
        for (int i = 0; i < view.ListView1->topLevelItemCount(); ++i) names << view.ListView1->topLevelItem(i)->text(0);
        return names;
    };
    // Ordinal text order first (upper case before lower case).
    EXPECT_EQ(order(), (QStringList{"Beta", "Gamma", "alpha"}));
    view.ProcessSort(1, true); // "Translated" ascending
    // Sorted by number, with unknown as -1: -1, 0, 3. Compared as text, "<unknown>" would come
    // after the digits.
    EXPECT_EQ(order(), (QStringList{"alpha", "Gamma", "Beta"}));
    view.ProcessSort(1, true); // again: descending
    EXPECT_EQ(order(), (QStringList{"Beta", "Gamma", "alpha"}));
    view.ProcessSort(0, true); // "File Type": ascending again
    EXPECT_EQ(order(), (QStringList{"Beta", "Gamma", "alpha"}));
    // The name order happens to equal the previous descending order, so the rows alone would not
    // show that a new column starts ascending; the direction does.
    EXPECT_EQ(view.SortDirection(), 1);
}

TEST_F(WorkspaceTest, TreeCountsBadStatsAndHiddenEmptyFiles)
{
    const QString project = writeProject(3);
    write(QStringLiteral("de/f1.wsn"), "3 1");
    write(QStringLiteral("de/f2.wsn"), "garbage"); // unreadable
    write(QStringLiteral("de/f3.wsn"), "0 0");
    write(QStringLiteral("fr/f1.wsn"), "2 0");
    write(QStringLiteral("fr/f2.wsn"), "0 5");
    write(QStringLiteral("fr/f3.wsn"), "0 0");
    // Set before the tree is built, because the files are filtered while the nodes are made.
    PolyxINTOptionProps->HideEmptyItems.SetValue(true);
    TPolyxfrmMain form;
    form.OpenFile(project);
    TPolyxWorkspace& ws = *form.Workspace;
    ws.BuildTree();
    EXPECT_FALSE(ws.LastBuildShowedProgress);
    ASSERT_EQ(ws.tvWorkspace->topLevelItemCount(), 1);
    QTreeWidgetItem* proj = ws.tvWorkspace->topLevelItem(0);
    ASSERT_EQ(proj->childCount(), 2);
    // The test does not rely on the order of the languages; it takes the node that is not French.
    QTreeWidgetItem* de =
        proj->child(0)->text(0).startsWith(QStringLiteral("French")) ? proj->child(1) : proj->child(0);
    QTreeWidgetItem* kind = child(de, QStringLiteral("WsType files"));
    ASSERT_NE(kind, nullptr);
    // f3 is empty and hidden; f2 is listed with -1 and adds nothing.
    ASSERT_EQ(kind->childCount(), 2);
    EXPECT_EQ(PolyxNodeInfo(child(kind, QStringLiteral("f1")))->XCount, 3);
    EXPECT_EQ(PolyxNodeInfo(child(kind, QStringLiteral("f2")))->XCount, -1);
    EXPECT_EQ(PolyxNodeInfo(child(kind, QStringLiteral("f2")))->UnXCount, -1);
    EXPECT_EQ(PolyxNodeInfo(kind)->XCount, 3);
    EXPECT_EQ(PolyxNodeInfo(kind)->UnXCount, 1);
    // German gives 3 and 1, French 2 + 0 and 0 + 5, so the project has 5 translated and 6
    // untranslated. The -1 pair of the unreadable file must not lower these sums on the way up.
    EXPECT_EQ(PolyxNodeInfo(proj)->XCount, 5);
    EXPECT_EQ(PolyxNodeInfo(proj)->UnXCount, 6);
    // The unreadable file is listed and reported once.
    QFile bad(ws.LastBadStatsFile);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // Comparing the whole trimmed content proves that the list holds this single path; the empty
    // f3 files are readable and do not belong in it.
    EXPECT_EQ(QString::fromUtf8(bad.readAll()).trimmed(), dir_.filePath(QStringLiteral("de/f2.wsn")));
    EXPECT_EQ(QFileInfo(ws.LastBadStatsFile).fileName(), QStringLiteral("FilesWithBadStats.txt"));
    const auto asked = DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(
        asked.last().text.startsWith(QStringLiteral("File saved: ") + ws.LastBadStatsFile + QStringLiteral("\r\n")));
    // The first node is selected and shows the status view.
    EXPECT_EQ(ws.tvWorkspace->currentItem(), proj);
    EXPECT_EQ(ws.frmPolyxProjectStatus->Node(), proj);
    // A kind node shows the explorer; a file node calls the type's editor.
    ws.SelectNode(kind);
    EXPECT_EQ(ws.frmPolyxExplorer->Node(), kind);
    EXPECT_EQ(ws.frmPolyxExplorer->ListView1->topLevelItemCount(), 2);
    ws.SelectNode(child(kind, QStringLiteral("f1")));
    // The editor is given the translated file, not the source, and selecting the project and kind
    // nodes before has not called it.
    EXPECT_EQ(type_->edited, QStringList{dir_.filePath(QStringLiteral("de/f1.wsn"))});
}

TEST_F(WorkspaceTest, ProgressOnlyAboveFiftyAndStopKeepsProjectAndLanguageNodes)
{
    // The limit applies to files times languages: 25 files in two languages make 50 and show no
    // progress window, 26 make 52 and do.
    struct Case {
        int files;
        bool progress;
    } cases[] = {{25, false}, {26, true}};
    for (const Case& c : cases) {
        TPolyxfrmMain form;
        form.OpenFile(writeProject(c.files));
        form.Workspace->BuildTree();
        EXPECT_EQ(form.Workspace->LastBuildShowedProgress, c.progress) << c.files;
        ASSERT_EQ(form.Workspace->tvWorkspace->topLevelItemCount(), 1);
        // No ".wsn" file exists here, so the counts are unknown, yet the files are still listed:
        // unknown is not the same as empty.
        EXPECT_EQ(form.Workspace->tvWorkspace->topLevelItem(0)->child(0)->child(0)->childCount(), c.files);
    }
    // Stop pressed while the third file is read.
    TPolyxfrmMain form;
    form.OpenFile(writeProject(30));
    int reads = 0;
    type_->onStats = [&] {
        // The button is pressed from inside the third of 60 possible reads. This works only
        // because 30 files in two languages are enough to bring up the progress window.
        if (++reads == 3) pressStop();
    };
    form.Workspace->BuildTree();
    // The hook refers to the local counter, so it is dropped as soon as the build is over.
    type_->onStats = nullptr;
    QTreeWidgetItem* proj = form.Workspace->tvWorkspace->topLevelItem(0);
    ASSERT_NE(proj, nullptr);
    ASSERT_EQ(proj->childCount(), 2);
    int files = 0;
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < proj->child(l)->childCount(); ++k) files += proj->child(l)->child(k)->childCount();
    // The file being read when Stop was pressed is still added, and none after it. Both language
    // nodes remain, even where no file was reached.
    EXPECT_EQ(files, 3);
}

TEST_F(WorkspaceTest, UpdatersRunForEveryLanguageWithTheFilesOfTheirKind)
{
    // A second type is needed to show that the files are divided by kind and that each updater
    // sees only its own.
    IPtr<TWsType> other(new TWsType(QStringLiteral("Other"), QStringLiteral(".oth")));
    RegisterPolyxFileType(IPtr<IPolyxFileType>(other.get()));
    // a.wsx stored as WsType; b.oth of an unknown stored kind goes by its
    // extension; c.wsx stored as Other goes to Other.
    const QString project = write(QStringLiteral("p.qdk"),
                                  "[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\ny=FRA,$0000040C,fr\n"
                                  "[Files]\n1=a.wsx,WsType\n2=b.oth,Gone\n3=c.wsx,Other\n");
    // An old translation project opens read-only; its languages are its
    // targets all the same.
    TPolyxfrmMain form;
    form.OpenFile(project);
    ASSERT_TRUE(form.Projects().GetProject(0)->ReadOnly());
    ASSERT_TRUE(form.Workspace->ProjectRunUpdatersExecute(true))
        << (DialogScript::asked().isEmpty() ? std::string() : DialogScript::asked().last().text.toStdString());
    const auto& mine = type_->updater().calls;
    const auto& theirs = other->updater().calls;
    // One call per language with that kind's files together, not one call per file.
    ASSERT_EQ(mine.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    for (const auto& call : mine) EXPECT_EQ(call.files, QStringList{dir_.filePath(QStringLiteral("a.wsx"))});
    for (const auto& call : theirs)
        EXPECT_EQ(call.files,
                  (QStringList{dir_.filePath(QStringLiteral("b.oth")), dir_.filePath(QStringLiteral("c.wsx"))}));
    // The language order is left open, so the expected folder is chosen by the language the call
    // itself carried.
    EXPECT_EQ(QDir::cleanPath(mine[0].xlatPath), dir_.filePath(mine[0].xlatLCID == 0x407 ? "de" : "fr"));
    EXPECT_EQ(form.Workspace->LastStats.LangCount, 2);
    EXPECT_EQ(form.Workspace->LastStats.ProjCount, 1);
    // The recording updater adds one per source: a.wsx, b.oth and c.wsx in two languages make 6.
    EXPECT_EQ(form.Workspace->LastStats.NewCount, 6);
    EXPECT_EQ(form.Workspace->LastSteps.size(), 3);
    EXPECT_TRUE(form.Workspace->LastSteps[1].startsWith(QStringLiteral("  Processing language: ")));
    // Outside a batch run the statistics window follows.
    DialogScript::clearAsked();
    DialogScript::push(mrOk);
    ASSERT_TRUE(form.Workspace->ProjectRunUpdatersExecute(false));
    const auto asked = DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().caption.startsWith(QStringLiteral("Processed - [")));
    UnRegisterPolyxFileType(IPtr<IPolyxFileType>(other.get()));
}

// A run over many files gives the status bar a message at most every
// StatusBarInterval milliseconds: 20,000 files, one millisecond each, make
// a hundred messages, not 20,000 repaints.
TEST_F(WorkspaceTest, TheStatusBarOfARunTakesAMessageAFewTimesASecond)
{
    const auto savedClock = TWaitCursor::TickCount;
    std::int64_t now = 1000;
    // The clock is replaced by a local variable, so the test controls time exactly and never
    // waits.
    TWaitCursor::TickCount = [&] { return now; };
    // Puts the real clock back on every way out of the test, a failed assertion included. It is
    // declared after `now`, so it is destroyed first and the global clock never refers to a dead
    // variable.
    struct Restore {
        std::function<std::int64_t()> clock;
        ~Restore() { TWaitCursor::TickCount = clock; }
    } restore{savedClock};
    TPolyxfrmMain form;
    TPolyxWorkspace& ws = *form.Workspace;
    QStatusBar* bar = form.tsEnv->sbFiles;
    const int files = 20000;
    // The callback's result means "go on", so it must be true even for calls whose message is held
    // back. The clock moves one millisecond after each call.
    for (int i = 0; i < files; ++i, ++now) EXPECT_TRUE(ws.UpdaterCallBack(QStringLiteral("file%1").arg(i), bar)) << i;
    // With an interval of 200, messages show for files 0, 200, 400 and so on up to 19800, which is
    // 100 of them; the last one shown is therefore files minus the interval.
    EXPECT_EQ(ws.StatusBarUpdates, files / int(TPolyxWorkspace::StatusBarInterval));
    EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(),
              QStringLiteral("file%1").arg(files - TPolyxWorkspace::StatusBarInterval));
    // After a pause the next message shows at once; a clock that went back
    // does not hold the bar.
    now += TPolyxWorkspace::StatusBarInterval;
    ws.UpdaterCallBack(QStringLiteral("late"), bar);
    EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(), QStringLiteral("late"));
    // The clock now stands before the time of the last message. A plain check of the elapsed time
    // would be negative and hold the bar until the clock caught up.
    now -= 10 * TPolyxWorkspace::StatusBarInterval;
    ws.UpdaterCallBack(QStringLiteral("earlier"), bar);
    EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(), QStringLiteral("earlier"));
}

TEST_F(WorkspaceTest, BulkOperationsVisitTheSelectedBranch)
{
    const QString project = writeProject(2);
    for (const char* f : {"de/f1.wsn", "de/f2.wsn", "fr/f1.wsn", "fr/f2.wsn"}) write(QString::fromLatin1(f), "1 1");
    TPolyxfrmMain form;
    form.OpenFile(project);
    TPolyxWorkspace& ws = *form.Workspace;
    ws.BuildTree();
    QTreeWidgetItem* proj = ws.tvWorkspace->topLevelItem(0);
    QTreeWidgetItem* lang = proj->child(0);
    // The tree commands on the selected node.
    ws.SelectNode(proj);
    ws.ExpandAllLevels();
    EXPECT_TRUE(proj->isExpanded() && lang->isExpanded() && lang->child(0)->isExpanded());
    ws.CollapseExecute();
    EXPECT_FALSE(proj->isExpanded() || lang->isExpanded() || lang->child(0)->isExpanded());
    // One level opens the selected node alone; the language below stays closed, unlike after
    // ExpandAllLevels.
    ws.ExpandOneLevel();
    EXPECT_TRUE(proj->isExpanded() && !lang->isExpanded());
    // "No" does nothing.
    ws.SelectNode(lang);
    EXPECT_TRUE(ws.FindInFiles->isVisible());
    // The answer is queued before the command, which takes it when it asks its question.
    DialogScript::push(mrNo);
    ws.PurgeExecute();
    EXPECT_TRUE(type_->lists.empty());
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Purge all the files?"));
    // A language: its one kind with both files.
    DialogScript::push(mrYes);
    ws.PurgeExecute();
    ASSERT_EQ(type_->lists.size(), 1u);
    // The request goes to the type once per kind node and language, carrying the files of that
    // branch.
    EXPECT_EQ(type_->lists[0].event, lePurge);
    EXPECT_EQ(type_->lists[0].files.size(), 2);
    // A file: that file only; a batch run asks nothing.
    type_->lists.clear();
    DialogScript::clearAsked();
    QTreeWidgetItem* file = lang->child(0)->child(1);
    ws.SelectNode(file);
    // The search command follows the selection: it was visible on the language node and is hidden
    // on a file.
    EXPECT_FALSE(ws.FindInFiles->isVisible());
    ws.EggBuildExecute(true);
    EXPECT_TRUE(DialogScript::asked().isEmpty());
    ASSERT_EQ(type_->lists.size(), 1u);
    EXPECT_EQ(type_->lists[0].event, leEggBuild);
    EXPECT_EQ(type_->lists[0].files, QStringList{PolyxNodeInfo(file)->Path});
    // The project: every language; the repository parameter after its dialog.
    type_->lists.clear();
    ws.SelectNode(proj);
    // Answers are taken in the order they are pushed: first the options dialog, then the
    // confirmation. Swapping the two would answer the wrong question.
    DialogScript::push(mrOk);  // the options dialog
    DialogScript::push(mrYes); // "Add strings to repository?"
    ws.AddToRepositoryExecute();
    ASSERT_EQ(type_->lists.size(), 2u);
    EXPECT_EQ(type_->lists[0].event, leAddToRepository);
    // Only compared with null, since the record does not own the parameter and the operation is
    // over.
    EXPECT_NE(type_->lists[0].userData, nullptr);
}

TEST_F(WorkspaceTest, StopEndsABulkOperationBeforeTheNextFileAndTheNextRunIsWhole)
{
    const QString project = writeProject(3);
    for (const char* lang : {"de", "fr"})
        for (int i = 1; i <= 3; ++i) write(QStringLiteral("%1/f%2.wsn").arg(QLatin1String(lang)).arg(i), "1 1");
    TPolyxfrmMain form;
    form.OpenFile(project);
    TPolyxWorkspace& ws = *form.Workspace;
    ws.BuildTree();
    ws.SelectNode(ws.tvWorkspace->topLevelItem(0));
    // Stop is pressed while the second file of the first language is next.
    int seen = 0;
    bool pressed = false;
    type_->onListFile = [&](const QString&) {
        // Pressing Stop only sets the request; the walk ends when the callback, called right after
        // this hook for the same file, returns false.
        if (++seen == 2) pressed = pressStop();
    };
    DialogScript::clearAsked();
    DialogScript::push(mrYes);
    // False reports that the run was stopped. The "Done." text is passed so that the test can show
    // it does not appear in that case.
    EXPECT_FALSE(ws.ProcessListRequest(QStringLiteral("Purge all the files?"), QStringLiteral("Done."),
                                       QStringLiteral("Purging..."), lePurge, nullptr, false));
    ASSERT_TRUE(pressed) << "the progress window with its Stop button was up";
    // The first file was done, the rest untouched: no further kind or
    // language was visited, and nothing was asked after the confirmation.
    ASSERT_EQ(type_->lists.size(), 1u);
    EXPECT_EQ(type_->processed.size(), 1);
    EXPECT_EQ(DialogScript::asked().size(), 1);
    // The one scripted answer was used up by the confirmation, so nothing is left over to answer a
    // later dialog by accident.
    EXPECT_EQ(DialogScript::pending(), 0);
    EXPECT_FALSE(pressStop()) << "the progress window is gone";
    // The next run starts afresh and visits all six files.
    type_->onListFile = nullptr;
    type_->lists.clear();
    type_->processed.clear();
    // An empty question and the batch flag let the run go without dialogs. Two languages with
    // three files each make two requests and six files, so the earlier Stop has not carried over.
    EXPECT_TRUE(ws.ProcessListRequest(QString(), QString(), QStringLiteral("Purging..."), lePurge, nullptr, true));
    EXPECT_EQ(type_->lists.size(), 2u);
    EXPECT_EQ(type_->processed.size(), 6);
}

TEST_F(WorkspaceTest, DictionaryRepositoryStatusAndRecreateRunWithTheirParameters)
{
    const QString project = writeProject(2);
    for (const char* f : {"de/f1.wsn", "de/f2.wsn", "fr/f1.wsn", "fr/f2.wsn"}) write(QString::fromLatin1(f), "1 1");
    TPolyxfrmMain form;
    form.OpenFile(project);
    TPolyxWorkspace& ws = *form.Workspace;
    ws.BuildTree();
    QTreeWidgetItem* lang = ws.tvWorkspace->topLevelItem(0)->child(0);
    const QString dictionary = dir_.filePath(QStringLiteral("words.dct"));
    // One row per command: the answer to its own dialog, the command, the confirmation text, the
    // event the type must receive and whether a parameter goes with it. Recreating files has no
    // dialog of its own, so its answer step pushes nothing.
    struct Case {
        const char* what;
        std::function<void()> answer; // the dialog before the confirmation
        std::function<void()> run;
        const char* confirmation;
        TListEventType event;
        bool parameter;
    } cases[] = {
        {"dictionary", [&] { DialogScript::pushText(dictionary); }, [&] { ws.MakeDictionaryExecute(); },
         "Build a dictionary?", leMakeDictionary, true},
        {"get", [] { DialogScript::push(mrOk); }, [&] { ws.GetFromRepositoryExecute(); },
         "Get strings from repository?", leGetFromRepository, true},
        {"status", [] { DialogScript::push(mrOk); }, [&] { ws.ChangeStatusExecute(); }, "Change status?",
         leChangeStatus, true},
        {"recreate", [] {}, [&] { ws.RecreateXlatExecute(); }, "Recreate translated files?", leRecreateXlat, false},
    };
    for (const Case& c : cases) {
        ws.SelectNode(lang);
        type_->lists.clear();
        DialogScript::clearAsked();
        c.answer();
        // Pushed after the command's own answer, because the confirmation is asked second.
        DialogScript::push(mrYes);
        QString parameterText;
        // The dictionary name is copied while the operation runs, when the parameter is certain to
        // be alive. The cast holds only for leMakeDictionary, so the event is checked first.
        type_->onListFile = [&](const QString&) {
            if (c.event == leMakeDictionary && !type_->lists.empty() && type_->lists.back().userData)
                parameterText = *static_cast<const QString*>(type_->lists.back().userData);
        };
        c.run();
        // The hook refers to variables of this loop pass and must not outlive it.
        type_->onListFile = nullptr;
        ASSERT_EQ(type_->lists.size(), 1u) << c.what;
        EXPECT_EQ(type_->lists[0].event, c.event) << c.what;
        EXPECT_EQ(type_->lists[0].files.size(), 2) << c.what;
        EXPECT_EQ(type_->lists[0].userData != nullptr, c.parameter) << c.what;
        const auto asked = DialogScript::asked();
        bool confirmed = false;
        for (const auto& r : asked) confirmed = confirmed || r.text == QLatin1String(c.confirmation);
        EXPECT_TRUE(confirmed) << c.what;
        if (c.event == leMakeDictionary) {
            EXPECT_EQ(parameterText, dictionary);
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_EQ(asked.first().kind, kx::DialogKind::SaveFile);
            EXPECT_TRUE(asked.first().filter.contains(QStringLiteral("*.dct"))) << asked.first().filter.toStdString();
        }
    }
    // A cancelled dialog runs nothing and asks no confirmation.
    type_->lists.clear();
    DialogScript::clearAsked();
    DialogScript::push(mrCancel);
    ws.ChangeStatusExecute();
    EXPECT_TRUE(type_->lists.empty());
    // The single question is the cancelled dialog itself; the confirmation did not follow.
    EXPECT_EQ(DialogScript::asked().size(), 1);
}

TEST(PolyxCmdLineTest, SwitchesIgnoreCaseAndValuesKeepTheirs)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Sub/My.kpxproj"));
    // The project is never created, so parsing works on the path alone. Without other values, the
    // log and output names are placed beside the project, here in "Sub".
    struct Case {
        QStringList args;
        TQDKCommandMode mode;
        QString file, log, out;
        bool invalid;
    } cases[] = {
        {{"-i", project}, ecmIntegration, project, dir.filePath("Sub/log.txt"), dir.filePath("Sub/out.txt"), false},
        {{"-E", project, "-l", dir.filePath("Logs/Run.TXT"), "--Output", "/tmp/O.txt"},
         ecmEggInteg,
         project,
         dir.filePath("Logs/Run.TXT"),
         "/tmp/O.txt",
         false},
        {{"-I", project, "-L"},
         ecmIntegration,
         project,
         dir.filePath("Sub/log.txt"),
         dir.filePath("Sub/out.txt"),
         false},
        {{"-I", "-T", "--nomerge"}, ecmIntegration, QString(), QString(), QString(), false},
        {{"/I"}, ecmNone, "/I", "/log.txt", "/out.txt", false},
        {{"-X", "-I", project, "-L", "/tmp/x.log"},
         ecmIntegration,
         project,
         "/tmp/x.log",
         dir.filePath("Sub/out.txt"),
         true},
    };
    for (const Case& c : cases) {
        TQDKCommandLine cmd;
        bool invalid = false;
        try {
            cmd.ParseCmdLine(c.args);
        } catch (const EQDKException& e) {
            // Only the expected message counts; a different text leaves the flag false and fails
            // the row. The properties are then checked after the exception too, since the object
            // keeps what it parsed.
            invalid = e.Message() == QStringLiteral("Invalid command line");
        }
        const std::string at = c.args.join(' ').toStdString();
        EXPECT_EQ(invalid, c.invalid) << at;
        EXPECT_EQ(cmd.Mode(), c.mode) << at;
        EXPECT_EQ(cmd.BatchMode(), c.mode != ecmNone) << at;
        EXPECT_EQ(cmd.FileName(), c.file) << at;
        EXPECT_EQ(cmd.LogFileName(), c.log) << at;
        EXPECT_EQ(cmd.OutputFileName(), c.out) << at;
    }
}

TEST(PolyxCmdLineTest, WriteLogOnlyInBatchModeAndAFailureCountsOne)
{
    QTemporaryDir dir;
    TQDKCommandLine cmd;
    cmd.ParseCmdLine({"-I", dir.filePath("p.kpxproj")});
    // Three entries, the last one empty. Each is written with a line feed of its own, so the file
    // ends in two.
    cmd.LogStrings() << "[now]"
                     << "** bad"
                     << "";
    cmd.SetErrorCount(3);
    ASSERT_TRUE(cmd.WriteLog());
    QFile log(dir.filePath("log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("[now]\n** bad\n\n"));
    // A successful write leaves the error count as the caller set it.
    EXPECT_EQ(cmd.ErrorCount(), 3);
    TQDKCommandLine noLog;
    noLog.ParseCmdLine({"-I"});
    // Without a project there is no log name to write to, so the call returns false and raises the
    // error count from 0 to 1.
    EXPECT_FALSE(noLog.WriteLog());
    EXPECT_EQ(noLog.ErrorCount(), 1);
}
