// Tests of the to-do list model: parsing only while the window is shown,
// the collation with its kind, owner and category filters and counters,
// the sort orders with their directions, the text export, the filters
// written and read back, the services' index errors, and the host's parse
// thread running the list while the main thread reads it.
#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostcore/Settings.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "rtl/Exceptions.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Each test builds the add-in's three units afresh and takes them down in reverse order. The
// window starts hidden, and the list parses only while it is visible, so nothing is listed until a
// test shows it, either through showAndParse or, for the parse thread, by calling show before
// waking it.
class ToDoListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The filters live in the application settings, not in the temporary directory, so values
        // left by an earlier test would hide items here. They are emptied before the list is
        // created.
        for (const char* key : {"HiddenCategories", "HiddenOwners", "HiddenItems"})
            AppIniFile()->WriteString(u"ToDo List"_s, QLatin1String(key), {});
        IDEToDoUpdaters::initialization();
        IDEToDoMgr::initialization();
        IDEToDoList::initialization();
        IDEToDoList::CreateToDoList();
        list = ToDoList();
        ASSERT_TRUE(list);
        list->SetDisplayForm(&window);
    }
    void TearDown() override
    {
        // The list lets go of the window and the fixture drops its reference before the units are
        // finalized. The window is a fixture member and is destroyed only after TearDown.
        list->SetDisplayForm(nullptr);
        list = nullptr;
        kx::closeAllProjects();
        IDEToDoList::finalization();
        IDEToDoMgr::finalization();
        IDEToDoUpdaters::finalization();
    }
    QString write(const QString& Name, const QByteArray& Text)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return path;
    }
    // The listed items' texts (trimmed), in display order.
    QStringList texts()
    {
        QStringList r;
        // Count and item are two separate calls, so this needs an idle parse thread: a rebuild
        // between them could make GetItem raise.
        for (int i = 0; i < list->GetItemCount(); ++i) r << list->GetItem(i)->GetText().trimmed();
        return r;
    }
    void showAndParse()
    {
        // Inserting a view wakes the parse thread. Waiting while the window is still hidden lets
        // that run end without listing anything, so the Parse below fills the list on this thread.
        // A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(300000)); // what the views woke has run
        window.show();
        list->Parse();
    }
    QTemporaryDir dir;
    QWidget window;
    IPtr<TToDoList> list;
};

} // namespace

TEST_F(ToDoListTest, ParsingWaitsForTheWindow)
{
    // One priority, one completed item and one lower-case line comment with an owner: two open
    // items and one done, which gives the total of 3 and the pending count of 2 below.
    const QString unit = write(u"A.pas"_s, "{TODO 1: one} {DONE: two} // todo -oAnn: three\n");
    list->ViewInserted(unit);
    list->Parse();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(list->NeedsParsing()) << "hidden: nothing parsed, the need kept";

    showAndParse();
    EXPECT_FALSE(list->NeedsParsing());
    EXPECT_EQ(texts(), (QStringList{u"one"_s, u"two"_s, u"three"_s})) << "module order: file order";
    EXPECT_EQ(list->TotalCount(), 3);
    EXPECT_EQ(list->PendingCount(), 2);
    EXPECT_EQ(list->HiddenCount(), 0);

    // Completed items hidden: counted in total and hidden, never pending.
    list->SetShowChecked(false);
    // The setting takes effect at once, without another Parse. The total stays at 3: two listed
    // and one hidden.
    EXPECT_EQ(texts(), (QStringList{u"one"_s, u"three"_s}));
    EXPECT_EQ(list->TotalCount(), 3);
    EXPECT_EQ(list->HiddenCount(), 1);
    EXPECT_EQ(list->PendingCount(), 2);

    // The window hides: the next parse clears the list while holding its items lock.
    window.hide();
    list->Parse();
    EXPECT_EQ(list->GetItemCount(), 0);
    try {
        list->GetItem(5);
        ADD_FAILURE() << "an index outside the list raises";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (5)"_s);
    }
}

TEST_F(ToDoListTest, SortOrdersAndTheirDirections)
{
    // The five items differ in each sort key, and some lack a priority, owner or category, so the
    // expected orders also fix where missing values go.
    const QString a = write(u"A.pas"_s, "{TODO 2 -oZed -cUI: b}\n{TODO -oAmy: a}\n{TODO 5 -cDB: c}\n");
    const QString b = write(u"B.pas"_s, "{DONE 1: d}\n{TODO 3: e}\n");
    list->ViewInserted(a);
    list->ViewInserted(b);
    showAndParse();
    EXPECT_EQ(texts(), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s})) << "by module, each file in file order";
    // The list already sorts by module, so choosing that order again turns its direction round.
    list->SetSortOrder(tdsModule);
    EXPECT_FALSE(list->SortAscending());
    EXPECT_EQ(texts(), (QStringList{u"d"_s, u"e"_s, u"b"_s, u"a"_s, u"c"_s})) << "files reversed, file order kept";

    struct Case {
        TToDoSortOrder Order;
        QStringList Expected;
    };
    // An order chosen for the first time is ascending. Priority gives d(1), b(2), e(3), c(5), then
    // a, which has none. Missing owners and categories come first instead: c, d and e have no
    // owner and stand in text order before Amy's a and Zed's b.
    for (const Case& c : {Case{tdsPriority, {u"d"_s, u"b"_s, u"e"_s, u"c"_s, u"a"_s}},
                          Case{tdsActionItem, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
                          Case{tdsStatus, {u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"d"_s}},
                          Case{tdsOwner, {u"c"_s, u"d"_s, u"e"_s, u"a"_s, u"b"_s}},
                          Case{tdsCategory, {u"a"_s, u"d"_s, u"e"_s, u"c"_s, u"b"_s}}}) {
        list->SetSortOrder(c.Order);
        EXPECT_TRUE(list->SortAscending());
        EXPECT_EQ(texts(), c.Expected) << int(c.Order) << ": no priority after 5, equal values by text";
    }
    // The loop ended on the category order, so the first call only returns to priority, still
    // ascending, and the second reverses it.
    list->SetSortOrder(tdsPriority);
    list->SetSortOrder(tdsPriority);
    EXPECT_FALSE(list->SortAscending());
    EXPECT_EQ(texts(), (QStringList{u"a"_s, u"c"_s, u"e"_s, u"b"_s, u"d"_s}));
    // Module order was left descending before the loop, and the orders chosen since have not
    // changed that.
    list->SetSortOrder(tdsModule);
    EXPECT_FALSE(list->SortAscending()) << "an order comes back with the direction it had";
}

TEST_F(ToDoListTest, KindOwnerAndCategoryFilters)
{
    const QString open = write(u"Open.pas"_s, "{TODO -oAnn -cUI: open}\n");
    const QString other = write(u"Other.pas"_s, "{TODO -oBob -cDB: other}\n");
    list->ViewInserted(open);
    // This manager is made directly, with no view and no project behind it. Its item counts in the
    // total of 2 but is not listed.
    list->CreateManager(other, false, {});
    showAndParse();
    EXPECT_EQ(texts(), QStringList{u"open"_s}) << "a file neither open nor in the project lists nothing";
    EXPECT_EQ(list->TotalCount(), 2);
    {
        std::lock_guard g(list->ManagerLock());
        EXPECT_EQ(list->Categories().ListValues(false, false), (QStringList{u"DB"_s, u"UI"_s}))
            << "a category first seen is offered although its item is hidden";
    }

    {
        // The filter lists are read and changed under the manager lock. The scope ends before
        // UpdateList, which is called without the lock, while Collate further down is called with
        // it held.
        std::lock_guard g(list->ManagerLock());
        list->Owners().SetHidden(u"Ann"_s, true);
    }
    list->UpdateList();
    EXPECT_TRUE(texts().isEmpty());
    std::lock_guard g(list->ManagerLock());
    EXPECT_EQ(list->Owners().ListValues(true, false), QStringList{u"Ann"_s}) << "hidden, or with listed items";
    EXPECT_EQ(list->Owners().ListValues(false, true), QStringList{u"Bob"_s}) << "seen before, no listed item now";
    // Ann is shown again in the same step, so the empty list that follows can come only from the
    // hidden kind.
    list->Kinds().SetHidden(HasViewKind(), true);
    list->Owners().SetHidden(u"Ann"_s, false);
    list->Collate();
    EXPECT_TRUE(texts().isEmpty()) << "open files hidden";
}

TEST_F(ToDoListTest, TextExportAndFiltersRoundTrip)
{
    // An empty list still exports its heading line. Every column, the last included, ends with a
    // tab.
    EXPECT_EQ(list->ItemsText(), u"Action Item\tStatus\tPriority\tOwner\tCategory\tModule\t\r\n"_s);
    const QString unit = write(u"A.pas"_s, "{DONE 3 -oAnn -cUI: two\r\nlines}\n");
    list->ViewInserted(unit);
    showAndParse();
    // The line break inside the item becomes one blank and the leading blank is dropped, so an
    // item always takes one line of the export.
    EXPECT_EQ(list->ItemsText(), u"Action Item\tStatus\tPriority\tOwner\tCategory\tModule\t\r\n"
                                 "two lines\tCompleted\t3\tAnn\tUI\t"_s
                                     + unit + u"\t\r\n"_s);

    {
        std::lock_guard g(list->ManagerLock());
        // These names hold a comma, quotes and blanks. Storage that split on such characters would
        // give back several values instead of one.
        list->Categories().SetHidden(u"a, \"quoted\" one"_s, true);
        list->Owners().SetHidden(u"x,y"_s, true);
        list->Kinds().SetHidden(ProjectItemKind(), true);
    }
    list->WriteFilters();
    list->ReadFilters();
    std::lock_guard g(list->ManagerLock());
    EXPECT_EQ(list->Categories().ListValues(true, false), QStringList{u"a, \"quoted\" one"_s});
    EXPECT_EQ(list->Owners().ListValues(true, false), QStringList{u"x,y"_s});
    EXPECT_TRUE(list->Kinds().IsHidden(ProjectItemKind()));
    EXPECT_FALSE(list->Kinds().IsHidden(HasViewKind()));
}

TEST_F(ToDoListTest, TheParseThreadListsWhileTheMainThreadReads)
{
    const QString unit = write(u"A.pas"_s, "{TODO 1: a}\n{TODO 2 -oAnn: b}\n{DONE -cUI: c}\n");
    // The window is shown first, so the thread woken by ViewInserted really parses, and this test
    // never calls Parse itself.
    window.show();
    int shown = -1;
    list->OnUpdateDisplay = [&](int Count) { shown = Count; };
    list->ViewInserted(unit); // wakes the parse thread
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(300000));
    EXPECT_EQ(list->GetItemCount(), 3);
    // The count reaches the callback through the event loop. Without this call the variable would
    // keep its starting value of -1.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 3) << "the window heard the count on the main thread";

    // Each round makes the parse thread rebuild the list while this thread reads, sorts, exports
    // and filters it. Results are not checked inside the loop, since they depend on timing.
    for (int round = 0; round < 40; ++round) {
        if (const IPtr<IToDoManager> m = list->FindManager(unit)) m->SetIsParsed(false); // parses again
        for (int i = 0; i < list->GetItemCount(); ++i) {
            try {
                list->GetItem(i)->GetText();
            } catch (const EListError&) {
                // the list was rebuilt meanwhile
            }
        }
        // The remainder runs through the order values 0 to 6, and 40 rounds reach each of them at
        // least five times.
        list->SetSortOrder(TToDoSortOrder(round % 7));
        list->ItemsText();
        list->SetShowChecked(round % 2 == 0);
        {
            std::lock_guard g(list->ManagerLock());
            list->Owners().SetHidden(u"Ann"_s, round % 3 == 0);
        }
        list->UpdateList();
    }
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(300000));
    {
        // The last round, 39, is odd and divisible by 3, so it leaves completed items and Ann's
        // items hidden. Both are undone here, and SetShowChecked then rebuilds the list with all
        // three items.
        std::lock_guard g(list->ManagerLock());
        list->Owners().SetHidden(u"Ann"_s, false);
    }
    list->SetShowChecked(true);
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(ToDoListTest, AProjectOfTheFreePascalSourcesListsWhatTheReferenceFinds)
{
    const QString root = kxtest::fpcSourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    const QString script = qEnvironmentVariable("KX_TODO_REFERENCE");
    // Missing sources skip the test, but sources without a reference reader fail it.
    ASSERT_FALSE(script.isEmpty()) << "KX_TODO_REFERENCE names the reference reader";
    QProcess reference;
    reference.start(u"/usr/bin/python3"_s, {script, root});
    ASSERT_TRUE(reference.waitForFinished(600000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
    QStringList expected;
    for (const QByteArray& line : reference.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The reader prints a relative path, a tab and a position on each line. Lines without a
        // tab, such as the empty piece after the last line break, are dropped.
        if (fields.size() > 1) expected << QString::fromUtf8(fields.at(0) + '\t' + fields.at(1));
    }

    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"Corpus.oproj"_s));
    kx::openProject(project);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    QDirIterator it(root, {u"*.pp"_s, u"*.pas"_s, u"*.inc"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) configurable->AddFile(it.next());

    window.show();
    list->ActiveProjectChanged(); // the project's units get managers; the parse thread is woken
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(600000));
    const QDir rootDir(root);
    QStringList found;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const IPtr<INTAToDoItem> item = list->GetItem(i);
        found << rootDir.relativeFilePath(item->GetModuleName()) + u'\t' + QString::number(item->GetData());
    }
    // Guards against a reader that printed little or nothing, where two nearly empty lists could
    // agree.
    ASSERT_GT(expected.size(), 500);
    // The two sides may come in different orders, so both are sorted as plain strings. Position 10
    // then stands before 9, but on both sides alike.
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(list->TotalCount(), expected.size());
}
