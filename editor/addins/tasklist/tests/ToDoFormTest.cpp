// Tests of the To-Do List window and its commands: the View command in the
// host's menu and its one window, the grid's rows, images, fonts and hints,
// the status bar, sorting by a header click, the check box, the query call,
// the desktop state, the filter dialog and the Table Properties dialog.
// Files are opened in the host's editor, which tells the list (the host's
// editor events), and parsed on the host's parse thread.
#include "tasklist/IDEToDoCmd.h"
#include "tasklist/IDEToDoFilter.h"
#include "tasklist/IDEToDoForm.h"
#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoTable.h"
#include "tasklist/IDEToDoTableDlg.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostbrowserhost/BrowserHost.h"
#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorReadProbe.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "rtl/IniFiles.h"
#include "webbrowser/WebBrowserEx.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Sets up the whole add-in, from updaters to commands, for each test. TearDown closes modules but
// not projects, so a test that opens a project closes it itself.
class ToDoFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Filters are kept in the application's settings and would outlast a test. They are
        // emptied before the list is set up, or items hidden earlier could be missing from the
        // counts.
        for (const char* key : {"HiddenCategories", "HiddenOwners", "HiddenItems"})
            AppIniFile()->WriteString(u"ToDo List"_s, QLatin1String(key), {});
        // The commands place their item relative to named items of the host's menu, so a full menu
        // has to be there before ProductStartup runs.
        kx::resetMainMenu(true);
        kx::DialogScript::clear();
        IDEToDoUpdaters::initialization();
        IDEToDoMgr::initialization();
        IDEToDoTable::initialization();
        IDEToDoList::initialization();
        IDEToDoForm::initialization();
        // The start makes both the commands and the list, so it follows the initialization of the
        // units they use.
        IDEToDoCmd::ProductStartup();
        ASSERT_TRUE(ToDoCommands());
        ASSERT_TRUE(ToDoList());
    }
    // Undoes SetUp in reverse order. Leftover dialog answers and open modules go first, and the
    // menu is renewed last, after the commands have taken their item out.
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::closeAllModules();
        IDEToDoCmd::finalization();
        IDEToDoForm::finalization();
        IDEToDoList::finalization();
        IDEToDoTable::finalization();
        IDEToDoMgr::finalization();
        IDEToDoUpdaters::finalization();
        kx::resetMainMenu(true);
    }
    // The file is closed when the function returns, so its text is on disk before a caller opens
    // the path. The check is an EXPECT because a GoogleTest ASSERT cannot be used in a function
    // that returns a value.
    QString write(const QString& Name, const QByteArray& Text)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return path;
    }
    // Opens the window through its menu command, as a user would, and waits until the list has
    // been parsed, so a test can read the grid at once.
    TToDoListWindow* open()
    {
        ToDoCommands()->ViewToDoListCommand->Execute();
        TToDoListWindow* w = ToDoListWindow();
        EXPECT_TRUE(w);
        settle();
        return w;
    }
    // The parse thread has run what was woken and the window heard it:
    // rounds of posted events and a wait for the thread's work until a
    // round hands the thread nothing new (the deadline only ends a hang).
    static void settle()
    {
        // The request counter tells whether a round gave the thread new work. It is read before
        // the first round so that requests made by the first events are noticed.
        Pasmgr::TParseThread& thread = Pasmgr::ParseThread();
        const QDeadlineTimer deadline(300000);
        quint64 seen = thread.Requests();
        for (bool first = true;; first = false) {
            ASSERT_FALSE(deadline.hasExpired()) << "the parse thread is still woken after five minutes";
            QCoreApplication::processEvents();
            ASSERT_TRUE(thread.WaitIdle(300000)) << "the parse thread is still busy after five minutes";
            const quint64 now = thread.Requests();
            // The first round never ends the loop: the work it waited for may have posted events
            // that wake the thread again. With a counter of 5, rounds reading 6 and 6 stop after
            // the second, while 5 needs another 5 to confirm it.
            if (!first && now == seen) break;
            seen = now;
        }
        // Delivers what the last wait may still have posted, so the window is up to date when the
        // caller looks.
        QCoreApplication::processEvents();
    }
    // Row counts from 0 as in the model. CheckBoxClick and SelectRow count from 1 for the first
    // item, so a row found with this function needs one added before it goes to them.
    static QString cell(TToDoListWindow* W, int Row, int Column, int Role = Qt::DisplayRole)
    {
        return W->Grid->model()->index(Row, Column).data(Role).toString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ToDoFormTest, TheViewCommandSitsInTheViewMenuAndKeepsOneWindow)
{
    TMenuItem* item = kx::HostMainMenu()->FindItem(u"ViewToDoListItem"_s);
    ASSERT_TRUE(item);
    TMenuItem* messages = kx::HostMainMenu()->FindItem(u"ViewMessagesItem"_s);
    EXPECT_EQ(item->Parent(), messages->Parent());
    EXPECT_EQ(item->MenuIndex(), messages->MenuIndex() + 1) << "right after the first named item that exists";
    EXPECT_EQ(item->Action()->Caption(), u"To-Do &List"_s);
    // The add command has to be reachable by name in the editor's own action lists too, as the
    // same object.
    EXPECT_EQ(EditorActionLists()->FindAction(u"EditAddToDoItemCommand"_s), ToDoCommands()->EditAddToDoItemCommand);

    TToDoListWindow* w = open();
    EXPECT_EQ(w->Caption(), u"To-Do List"_s);
    EXPECT_TRUE(w->Visible());
    ToDoCommands()->ViewToDoListCommand->Execute();
    EXPECT_EQ(ToDoListWindow(), w) << "a second View keeps the window";
    int windows = 0;
    for (TDockableToolbarForm* f : kx::dockableToolbarForms()) windows += f->DeskSection() == u"ToDo List"_s;
    EXPECT_EQ(windows, 1);
}

TEST_F(ToDoFormTest, WithoutTheNamedViewItemsAToolWindowsSubmenuIsMade)
{
    // The menu item is placed during ProductStartup, so the commands are taken down, the menu
    // changed and the startup repeated. Changing the menu under running commands would not test
    // the placement.
    IDEToDoCmd::finalization();
    kx::resetMainMenu(true);
    // FindItem may return null for a name the menu lacks, and deleting null does nothing.
    for (const char* name :
         {"ViewMessagesItem", "ViewToolPaletteItem", "ViewObjInspItem", "ViewStructureItem", "ViewPrjMgrItem"})
        delete kx::HostMainMenu()->FindItem(QString::fromLatin1(name));
    IDEToDoCmd::ProductStartup();
    TMenuItem* tools = kx::HostMainMenu()->FindItem(u"ViewToolWindowsItem"_s);
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->MenuIndex() + 1, kx::HostMainMenu()->FindItem(u"ViewDesktopsMenu"_s)->MenuIndex());
    TMenuItem* item = kx::HostMainMenu()->FindItem(u"ViewToDoListItem"_s);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Parent(), tools);
    IDEToDoCmd::finalization();
    EXPECT_FALSE(kx::HostMainMenu()->FindItem(u"ViewToDoListItem"_s)) << "the item leaves with the commands";
    EXPECT_FALSE(ToDoList()) << "the list goes with the commands";
    // Brings the commands and the list back, so that TearDown starts from the state SetUp made.
    IDEToDoCmd::ProductStartup();
}

TEST_F(ToDoFormTest, AnEmptyListShowsOneEmptyRow)
{
    TToDoListWindow* w = open();
    // The grid keeps one blank row when there are no items, so a row count of 1 alone does not
    // prove that an item is listed; the status bar tells the two apart.
    EXPECT_EQ(w->Grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), QString());
    EXPECT_EQ(w->StatusItems->text(), u"0 items (0 hidden)"_s);
    EXPECT_EQ(w->StatusPending->text(), u"0 items pending"_s);
    // Action states are computed on this call, so it comes before they are read.
    w->UpdateActions();
    EXPECT_FALSE(w->CopyAsTextAction->Enabled());
    EXPECT_FALSE(w->EditAction->Visible());
    EXPECT_FALSE(w->AddAction->Enabled()) << "no active project";
    // The upper 16 bits of the second argument are the item index and the lower 16 the kind of
    // value. 1125 returns the number of items, 1131 the checked state and 1130 a value as text. So
    // 3u << 16 asks for item 3, and the error text names that index.
    EXPECT_EQ(w->Query(1125, 0).Result, 0);
    EXPECT_EQ(w->Query(1131, 0).Result, 0) << "an index outside the list";
    EXPECT_EQ(w->Query(1130, 3u << 16).Text, u"List index out of bounds (3)"_s) << "the error's message as value";
}

TEST_F(ToDoFormTest, TheGridShowsSortsAndTicksOffItems)
{
    // The first item spans two lines and the second is done and has no priority, which covers the
    // joined cell text, the hint, the empty priority cell and the struck-out font.
    const QString a = write(u"A.pas"_s, "{TODO 2 -oAnn -cUI: first\r\nline two}\n{DONE: second}\n");
    const QString b = write(u"B.pas"_s, "{TODO 1 -oBob: third}\n");
    TToDoListWindow* w = open();
    kx::showModule(a);
    kx::showModule(b); // B is the module in front
    settle();
    ASSERT_EQ(w->Grid->model()->rowCount(), 3);
    EXPECT_EQ(w->StatusItems->text(), u"3 items (0 hidden)"_s);
    EXPECT_EQ(w->StatusPending->text(), u"2 items pending"_s);

    // Module order: A's items in file order, then B's.
    EXPECT_EQ(cell(w, 0, 0), u"first line two"_s) << "line breaks shown as blanks";
    EXPECT_EQ(cell(w, 0, 0, Qt::ToolTipRole), u" first\r\nline two"_s) << "the hint keeps them";
    EXPECT_EQ(cell(w, 0, 1), u"2"_s);
    EXPECT_EQ(cell(w, 0, 2), a);
    EXPECT_EQ(cell(w, 0, 3), u"Ann"_s);
    EXPECT_EQ(cell(w, 0, 4), u"UI"_s);
    EXPECT_EQ(cell(w, 1, 1), QString()) << "no priority, no number";
    const QModelIndex second = w->Grid->model()->index(1, 0);
    EXPECT_TRUE(second.data(Qt::FontRole).value<QFont>().strikeOut()) << "completed: struck out";
    EXPECT_FALSE(second.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(w->Grid->model()->index(2, 0).data(Qt::FontRole).value<QFont>().bold()) << "the module in front";
    EXPECT_EQ(second.data(TToDoGridModel::CheckImageRole).toInt(), 0) << "editable and checked";
    EXPECT_EQ(w->Grid->model()->index(0, 0).data(TToDoGridModel::CheckImageRole).toInt(), 1);

    // A header click sorts; the same header again reverses; the arrow follows.
    auto arrow = [&](int Column) {
        // Image 8 marks the ascending column, 9 the descending one and -1 a column that is not
        // sorted by. The list starts sorted by column 2, the module.
        return w->Grid->model()->headerData(Column, Qt::Horizontal, TToDoGridModel::SortImageRole).toInt();
    };
    EXPECT_EQ(arrow(2), 8);
    // Ascending by priority gives third with 1, then first with 2, and the item without a priority
    // after the numbered ones. Reversed, that item comes first.
    w->HeaderClick(1);
    settle();
    EXPECT_EQ(w->SortOrder(), tdsPriority);
    EXPECT_EQ(arrow(1), 8);
    EXPECT_EQ(arrow(2), -1);
    EXPECT_EQ((QStringList{cell(w, 0, 0), cell(w, 1, 0), cell(w, 2, 0)}),
              (QStringList{u"third"_s, u"first line two"_s, u"second"_s}));
    w->HeaderClick(1);
    settle();
    EXPECT_EQ(arrow(1), 9);
    EXPECT_EQ(cell(w, 0, 0), u"second"_s);
    EXPECT_TRUE(w->SortItems.at(int(tdsPriority))->Checked());

    // The check box: ticked off in the file; the query call sees it.
    int row = 0;
    for (int i = 0; i < 3; ++i)
        if (cell(w, i, 0) == u"third"_s) row = i + 1;
    // Grid row 3 is model row 2. The item's row is searched by text, because the order depends on
    // the two header clicks above.
    ASSERT_EQ(row, 3) << "the lowest priority number last";
    w->CheckBoxClick(row);
    settle();
    const QString bText = kx::openModule(b)->Buffer()->Text();
    EXPECT_TRUE(bText.startsWith(u"{DONE 1 -oBob: third}"_s)) << bText.toStdString();
    EXPECT_EQ(w->Query(1125, 0).Result, 3);
    // The query must agree with what the grid shows, so each answer is compared with the
    // strike-out of the same row. Items 0 and 2 are done here, item 1 is not.
    for (int i = 0; i < 3; ++i) {
        const bool checked = w->Grid->model()->index(i, 0).data(Qt::FontRole).value<QFont>().strikeOut();
        EXPECT_EQ(w->Query(1131, quint32(i) << 16).Result, checked ? 1 : 0) << "item " << i;
    }
    EXPECT_EQ(w->Query(1131, 2u << 16).Result, 1) << "the last item: second and third are done";
    // The low word selects the value: 3 gives the owner and 2 the module, matching the grid's
    // columns. 1129 returns the length of the text that 1130 would give.
    const TToDoQueryAnswer owner = w->Query(1130, (0u << 16) | 3);
    EXPECT_EQ(owner.Text, cell(w, 0, 3));
    EXPECT_EQ(w->Query(1129, (0u << 16) | 2).Result, cell(w, 0, 2).size());
    EXPECT_EQ(w->Query(1130, (0u << 16) | 9).Text, QString()) << "an unknown value kind is empty";
}

// The parse thread parses copies of the editors' texts taken on the main
// thread, and reads neither an editor nor the module list itself, while the
// main thread edits them: opened files, edits in an editor, the project's
// to-do file kept without one, and a file on disk only.
TEST_F(ToDoFormTest, TheParseThreadReadsOnlyCopiesOfTheEditors)
{
    const QString a = write(u"A.pas"_s, "{TODO: first}\n");
    const QString c = write(u"C.pas"_s, "{TODO: on disk}\n");
    // The probe counts reads from other threads, so it is switched on before the window opens and
    // the first parse is requested.
    kx::setEditorReadProbe(true);
    TToDoListWindow* w = open();
    kx::showModule(a);
    settle();
    ASSERT_EQ(w->Grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), u"first"_s);

    const IPtr<TEditBuffer> buffer = kx::findModule(a)->Buffer();
    ASSERT_TRUE(buffer);
    // The change is made without saving, so the second item can only come from a copy of the
    // buffer.
    buffer->SetText(u"{TODO: first}\n{TODO: second}\n"_s);
    settle();
    ASSERT_EQ(w->Grid->model()->rowCount(), 2) << "the edit is parsed";
    EXPECT_EQ(cell(w, 1, 0), u"second"_s);

    // No editor holds this file. The manager is kept in a local reference, and the test does not
    // call Parse on it: the parse thread has to do that by itself.
    const IPtr<IToDoManager> disk = ToDoList()->CreateManager(c, true, {});
    ASSERT_TRUE(disk);
    settle();
    EXPECT_TRUE(disk->GetIsParsed());
    ASSERT_EQ(disk->GetItemCount(), 1) << "a file without an editor is read from disk";
    EXPECT_EQ(disk->GetItem(0)->GetText(), u" on disk"_s);

    EXPECT_EQ(kx::editorReadsOffMainThread(), 0) << "an editor or the module list read off the main thread";
    kx::setEditorReadProbe(false);
}

// The file is listed through the active project but never opened. Its item is shown greyed, and a
// click on its check box must leave the file on disk alone.
TEST_F(ToDoFormTest, AnItemOfAFileNotInAnEditorCannotBeTickedOff)
{
    const QString a = write(u"A.pas"_s, "{TODO: closed}\n");
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"P.oproj"_s));
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    configurable->AddFile(a);
    kx::openProject(project);
    TToDoListWindow* w = open();
    settle();
    ASSERT_EQ(cell(w, 0, 0), u"closed"_s) << "listed as a file of the active project";
    EXPECT_EQ(w->Grid->model()->index(0, 0).data(TToDoGridModel::CheckImageRole).toInt(), 3) << "greyed, unchecked";
    EXPECT_TRUE(w->Grid->model()->index(0, 0).data(Qt::ForegroundRole).isValid()) << "grey text";
    // Row 1 is the first item. The file is read back afterwards because no module exists whose
    // buffer could be checked.
    w->CheckBoxClick(1);
    settle();
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{TODO: closed}\n"));
    w->SelectRow(1);
    w->UpdateActions();
    // With an item selected the edit action is visible but disabled, while on an empty list it is
    // not visible at all.
    EXPECT_TRUE(w->EditAction->Visible());
    EXPECT_FALSE(w->EditAction->Enabled());
    EXPECT_TRUE(w->AddAction->Enabled()) << "there is an active project";
    EXPECT_TRUE(w->CopyAsTableAction->Enabled());
    EXPECT_TRUE(w->Caption().startsWith(u"To-Do List - "_s)) << w->Caption().toStdString();
    EXPECT_EQ(Table()->Caption, u"P.oproj"_s) << "the table's caption follows the active project";
    kx::closeAllProjects();
}

TEST_F(ToDoFormTest, TheDesktopKeepsWidthsOrderAndSwitches)
{
    TToDoListWindow* w = open();
    w->Grid->setColumnWidth(3, 123);
    w->SetSortOrder(tdsOwner);
    // Both switches are on at first, so running each action once turns it off, and the saved state
    // differs from the starting one.
    w->ShowHintsAction->Execute();
    w->ShowCheckedAction->Execute();
    EXPECT_FALSE(w->ShowHints());
    EXPECT_FALSE(ToDoList()->ShowChecked());
    const QString file = dir.filePath(u"desk.dsk"_s);
    {
        TMemIniFile desk(file);
        w->SaveWindowState(desk, false);
        EXPECT_EQ(desk.ReadInteger(u"ToDo List"_s, u"Column3Width"_s, -1), 123);
        EXPECT_EQ(desk.ReadInteger(u"ToDo List"_s, u"SortOrder"_s, -1), int(tdsOwner));
        EXPECT_FALSE(desk.ReadBool(u"ToDo List"_s, u"ShowHints"_s, true));
        EXPECT_FALSE(desk.ReadBool(u"ToDo List"_s, u"ShowChecked"_s, true));
        // Writes the state to disk, so the second ini object below reads it from the file and
        // shares nothing with this one.
        desk.UpdateFile();
    }
    // Every saved setting is moved away from its stored value, otherwise the checks after loading
    // would pass without any loading. The order must differ too, because loading the current order
    // reverses its direction.
    w->Grid->setColumnWidth(3, 70);
    w->SetSortOrder(tdsCategory);
    w->ShowHintsAction->Execute();
    w->ShowCheckedAction->Execute();
    TMemIniFile desk(file);
    w->LoadWindowState(desk);
    EXPECT_EQ(w->Grid->columnWidth(3), 123);
    EXPECT_EQ(w->SortOrder(), tdsOwner);
    EXPECT_TRUE(ToDoList()->SortAscending());
    EXPECT_FALSE(w->ShowHints());
    EXPECT_FALSE(w->ShowHintsAction->Checked());
    EXPECT_FALSE(ToDoList()->ShowChecked());
    EXPECT_FALSE(w->ShowCheckedAction->Checked());
    // The saved order equal to the current one reverses its direction.
    w->LoadWindowState(desk);
    EXPECT_EQ(w->SortOrder(), tdsOwner);
    EXPECT_FALSE(ToDoList()->SortAscending());
}

TEST_F(ToDoFormTest, TheFilterDialogHidesWhatIsUnchecked)
{
    const QString a = write(u"A.pas"_s, "{TODO -oAnn: one}\n{TODO -oBob: two}\n{TODO -oCy: three}\n");
    TToDoListWindow* w = open();
    kx::showModule(a);
    settle();
    ASSERT_EQ(w->Grid->model()->rowCount(), 3);
    QStringList offered;
    // The dialog is modal, so its answer is queued before the action runs. onForm acts on the
    // shown form, then the named buttons are pressed. The press of btnOK decides the outcome: the
    // filter is applied although result holds mrCancel.
    kx::DialogAnswer hideBob;
    hideBob.onForm = [&](QWidget* Form) {
        auto* dlg = static_cast<TToDoFilterDlg*>(Form);
        EXPECT_EQ(dlg->Label1->text(), u"&Filter by Owner:"_s);
        EXPECT_FALSE(dlg->btnAdd->isVisibleTo(dlg));
        for (int i = 0; i < dlg->CheckList->count(); ++i) {
            offered << dlg->CheckList->item(i)->text();
            // The names are collected on the way and compared after the dialog has closed.
            if (dlg->CheckList->item(i)->text() == u"Bob"_s) dlg->CheckList->item(i)->setCheckState(Qt::Unchecked);
        }
    };
    hideBob.press = {u"btnOK"_s};
    hideBob.result = mrCancel;
    kx::DialogScript::push(hideBob);
    w->FilterOwnersAction->Execute();
    settle();
    EXPECT_EQ(offered, (QStringList{u"Ann"_s, u"Bob"_s, u"Cy"_s}));
    ASSERT_EQ(w->Grid->model()->rowCount(), 2);
    // The total includes hidden items: 3 are known, 1 is hidden and 2 rows remain.
    EXPECT_EQ(w->StatusItems->text(), u"3 items (1 hidden)"_s);

    // Show All brings it back; Cancel would have changed nothing.
    kx::DialogAnswer all;
    all.onForm = [](QWidget* Form) {
        auto* dlg = static_cast<TToDoFilterDlg*>(Form);
        // Opening the dialog again shows the stored filter, so Bob is still offered and unchecked
        // although his item is not in the grid.
        EXPECT_EQ(dlg->CheckList->findItems(u"Bob"_s, Qt::MatchExactly).first()->checkState(), Qt::Unchecked);
    };
    all.press = {u"btnShowAll"_s, u"btnOK"_s};
    all.result = mrCancel;
    kx::DialogScript::push(all);
    w->FilterOwnersAction->Execute();
    settle();
    EXPECT_EQ(w->Grid->model()->rowCount(), 3);
}

TEST_F(ToDoFormTest, TablePropertiesApplyPreviewAndStore)
{
    const QString a = write(u"A.pas"_s, "{TODO 1 -oAnn: <b>bold</b> & more}\n");
    const QString temp = dir.filePath(u"tmp"_s);
    ASSERT_TRUE(QDir().mkpath(temp));
    // Moves the preview file into the test's folder. It is set before the dialog is first asked
    // for its file name and removed at the end of the test.
    qputenv("KPX_TEMP_DIR", temp.toUtf8());
    TToDoListWindow* w = open();
    kx::showModule(a);
    settle();
    // Earlier calls are dropped, so the wait inside the dialog ends on the load of this preview
    // and not on an older one.
    kx::clearWebBrowserUIHandlerCalls();

    TTableOptionsDlg* dlg = TableOptionsDlg();
    EXPECT_EQ(dlg->PreviewFileName(), temp + u"/ToDoTable.html"_s);
    kx::DialogAnswer bad;
    bad.onForm = [&](QWidget*) {
        // The preview of the form's show is there, in UTF-16.
        QFile preview(dlg->PreviewFileName());
        ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
        const QByteArray bytes = preview.readAll();
        // The first two bytes are the little-endian byte order mark. They are skipped before the
        // rest is read as 16-bit units, hence the size less 2, halved.
        EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
        const QString html =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // Item text must reach the page escaped. The tags typed in the comment appear as text, and
        // the whole page contains no real <b> element.
        EXPECT_TRUE(html.contains(u"&lt;b&gt;bold&lt;/b&gt; &amp; more"_s)) << html.toStdString();
        EXPECT_FALSE(html.contains(u"<b>"_s));
        EXPECT_TRUE(dlg->Browser->UserMode());
        // The load ends in an event; the deadline only ends a hang.
        const QDeadlineTimer loaded(120000);
        while (kx::webBrowserUIHandlerCalls().isEmpty() && !loaded.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_FALSE(kx::webBrowserUIHandlerCalls().isEmpty()) << "the host's handler after the document loaded";
        // A border that is no number: OK keeps the dialog open.
        dlg->eTableBorder->setText(u"x"_s);
        // The click handler is called directly, so the dialog is still open afterwards and the
        // value can be corrected before the scripted OK.
        dlg->btnOKClick();
        EXPECT_FALSE(dlg->result() == mrOk);
        dlg->eTableBorder->setText(u"4"_s);
        dlg->eTableCaption->setText(u"Mine"_s);
        // The check box belongs to the column selected in the list, so column 3 is selected before
        // it is cleared.
        dlg->ColList->setCurrentRow(3);
        dlg->cbVisible->setChecked(false);
        dlg->ColList->setCurrentRow(0);
    };
    bad.press = {u"btnOK"_s};
    bad.result = mrCancel;
    kx::DialogScript::push(bad);
    w->TableOptionsAction->Execute();
    EXPECT_EQ(Table()->Border, 4);
    EXPECT_EQ(Table()->Caption, u"Mine"_s);
    EXPECT_FALSE(Table()->Column(3)->Visible());
    EXPECT_FALSE(QFile::exists(dlg->PreviewFileName())) << "the preview goes with the dialog";
    EXPECT_EQ(AppIniFile()->ReadBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s), Table()->WriteOptions());

    // Apply with a bad number reports the conversion error.
    kx::DialogAnswer apply;
    // 1.5 is not a whole number, so Apply reports it in a message that quotes the input, and the
    // dialog stays open for the scripted Cancel.
    apply.onForm = [&](QWidget*) {
        dlg->eCellPadding->setText(u"1.5"_s);
        dlg->btnApplyClick();
    };
    apply.press = {u"btnCancel"_s};
    kx::DialogScript::push(apply);
    w->TableOptionsAction->Execute();
    bool reported = false;
    // The script records what was asked, including messages, so the report is found by its kind
    // and by the rejected text.
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        reported |= r.kind == kx::DialogKind::Message && r.text.contains(u"1.5"_s);
    EXPECT_TRUE(reported);
    EXPECT_EQ(Table()->CellPadding, 0) << "Cancel stores nothing";
    // The options stored by the first dialog are emptied again, so that later tests do not load a
    // changed table.
    AppIniFile()->WriteBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s, {});
    qunsetenv("KPX_TEMP_DIR");
}

TEST_F(ToDoFormTest, AListedFileDeletedFromDiskLeavesTheList)
{
    const QString a = write(u"A.pas"_s, "{TODO: gone soon}\n");
    const QString b = write(u"B.pas"_s, "{TODO: stays}\n");
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(u"P.oproj"_s));
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    configurable->AddFile(a);
    configurable->AddFile(b);
    kx::openProject(project);
    TToDoListWindow* w = open();
    settle();
    ASSERT_EQ(w->Grid->model()->rowCount(), 2);
    ASSERT_TRUE(QFile::remove(a));
    // Removing the file tells the list nothing, and the project still names it. This call requests
    // the new parse, which finds no file and drops its items.
    ToDoList()->ProjectModuleModified(a); // parsed again
    settle();
    EXPECT_EQ(w->Grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), u"stays"_s);
    EXPECT_EQ(w->StatusItems->text(), u"1 items (0 hidden)"_s);
    kx::closeAllProjects();
}
