// The Threads view over the debugger manager's processes and threads.
#include "workbenchextras/ThrdStat.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ThrdStat {

namespace {

// Indexed by the thread state 0 to 3. State 4 has its own text, and updateItem checks the range
// before it indexes.
const char* const kThreadStateTexts[] = {"Stopped", "Runnable", "Blocked", "None"};
// Used when the Wait Chain column appears without a stored width.
constexpr int kWaitChainWidth = 250;
// The editor's show modes of View Source and Go to Source.
constexpr std::int32_t kShowModeView = 269;
constexpr std::int32_t kShowModeGoto = 261;

// Adds the handler and returns a function that removes it, so that handlers of events with
// different signatures fit in one list. The event is captured by reference and must outlive the
// returned function.
template <class Event, class Handler>
std::function<void()> subscribe(Event& event, Handler handler)
{
    const int cookie = event.Add(handler);
    return [&event, cookie] { event.Remove(cookie); };
}

// Holds the image index last set on a row, because an icon itself cannot tell which image it is.
constexpr int kImageRole = Qt::UserRole + 1;

// The row images: 0 a thread (none), 1 the current thread, 2 the current
// process, 3 another process, 4 a thread waiting in a chain.
QIcon rowImage(int Index)
{
    QStyle* style = QApplication::style();
    switch (Index) {
    case 1: return style->standardIcon(QStyle::SP_ArrowRight);
    case 2: return style->standardIcon(QStyle::SP_ComputerIcon);
    case 3: return style->standardIcon(QStyle::SP_DesktopIcon);
    case 4: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return {};
    }
}

// Decides which processes get rows. DoUpdate uses it both to count and to fill, and the two must
// agree or the row numbers go wrong.
bool liveProcess(const TProcess* p) { return p->State() != psNotStarted && p->State() != psTerminated; }

} // namespace

// Builds the tree and the menu, then subscribes to the events that are needed even while the view
// is hidden. Those needed only while it is visible are added in FormShow.
TThreadStatus::TThreadStatus(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ThreadStatus"));
    setWindowTitle(QStringLiteral("Threads"));
    FThreadView = new QTreeWidget(this);
    FThreadView->setObjectName(QStringLiteral("ThreadView"));
    FThreadView->setRootIsDecorated(false);
    FThreadView->setUniformRowHeights(true);
    FThreadView->setHeaderLabels(
        {QStringLiteral("Thread Id"), QStringLiteral("State"), QStringLiteral("Status"), QStringLiteral("Location")});
    const int widths[] = {145, 100, 115, 250};
    for (int i = 0; i < 4; ++i) FThreadView->setColumnWidth(i, widths[i]);
    FThreadView->header()->setMinimumSectionSize(50);
    FThreadView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FThreadView);

    FItemPopupMenu = new QMenu(this);
    // The object name is the key by which Action finds the entry, so the names here and in
    // ItemMenuPopup must match exactly.
    auto add = [this](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = FItemPopupMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    add("ViewSource", "&View Source", [this] { EditViewSource(true); });
    add("EditSource", "&Go to Source", [this] { EditViewSource(false); });
    add("MakeCurrent", "&Make Current", [this] { MakeCurrentClick(); });
    FItemPopupMenu->addSeparator();
    add("FreezeItem", "&Freeze", [this] { FreezeItemClick(); });
    add("FreezeAllOtherThreadsItem", "Freeze All &Other Threads", [this] { FreezeAllOtherThreadsItemClick(); });
    add("ThawItem", "T&haw", [this] { ThawItemClick(); });
    add("ThawAllThreadsItem", "Thaw &All Threads", [this] { ThawAllThreadsItemClick(); });
    add("NameThreadItem", "&Name Thread", [this] { NameThreadItemClick(); });
    FItemPopupMenu->addSeparator();
    add("TerminateItem", "&Terminate Process", [this] { ProcessCommandClick(pdcReset); });
    add("DetachItem", "&Detach Process", [this] { ProcessCommandClick(pdcDetach); });
    add("PauseItem", "&Pause Process", [this] { ProcessCommandClick(pdcPause); });
    add("ProcessPropertiesItem", "&Process Properties", [this] { ProcessPropertiesItemClick(); });
    // The entries' states are worked out each time the menu opens, so they need no upkeep when
    // threads change.
    connect(FItemPopupMenu, &QMenu::aboutToShow, this, [this] { ItemMenuPopup(); });
    connect(FThreadView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FItemPopupMenu->popup(FThreadView->viewport()->mapToGlobal(p)); });
    connect(FThreadView, &QTreeWidget::itemDoubleClicked, this, [this] { MakeCurrentClick(); });

    TDebuggerMgr& mgr = DebugMgr();
    // These last as long as the widget, so rows are added and removed behind a hidden view as
    // well.
    FCreateCookies << subscribe(mgr.ProcessDestroyed, [this](TProcess* p) { ProcessDestroyed(p); })
                   << subscribe(mgr.ProcessCreated, [this](TProcess*) { DoUpdate(); })
                   << subscribe(mgr.ThreadStateChanged, [this](Debug::TThread*, std::int32_t) { DoUpdate(); });
}

// All handlers capture `this`, so both groups must be removed here. FormHide does nothing more if
// the view was hidden before.
TThreadStatus::~TThreadStatus()
{
    FormHide();
    for (auto& remove : FCreateCookies) remove();
}

void TThreadStatus::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FormShow();
}

void TThreadStatus::hideEvent(QHideEvent* Event)
{
    FormHide();
    QWidget::hideEvent(Event);
}

// Adds the handlers for run state and for changes of the current process, thread and debugger,
// then refreshes, since changes of those kinds went unseen while the view was hidden.
void TThreadStatus::FormShow()
{
    // Handlers still in place mean the view is already shown; subscribing again would run each
    // update twice.
    if (!FShowCookies.isEmpty()) return;
    TDebuggerMgr& mgr = DebugMgr();
    for (std::int32_t state : {psRunning, psStopped, psException})
        FShowCookies << subscribe(mgr.GetProcessEvent(state), [this](TProcess*) { DoUpdate(); });
    FShowCookies << subscribe(mgr.CurrentProcessChanged, [this](TProcess*) { DoUpdate(); })
                 << subscribe(mgr.CurrentThreadChanged, [this](Debug::TThread*) { DoUpdate(); })
                 << subscribe(mgr.CurrentDebuggerChanged, [this] { DoUpdate(); });
    TProcess* current = mgr.CurrentProcess();
    // The refresh is skipped while the current process has not started yet.
    if (!current || current->State() != psNotStarted) DoUpdate();
}

// Clearing the list matters as much as removing the handlers: FormShow takes a list that is not
// empty for a view that is still subscribed.
void TThreadStatus::FormHide()
{
    for (auto& remove : FShowCookies) remove();
    FShowCookies.clear();
}

int TThreadStatus::ColumnCount() const { return FThreadView->columnCount(); }

// FThreadList and the tree's top-level items are parallel: the same index means the same row. They
// must be cleared, extended and shortened together.
void TThreadStatus::clearRows()
{
    FThreadList.clear();
    FThreadView->clear();
}

// Lays the rows out flat, each live process followed by its threads. When the number of rows is
// unchanged they are rewritten in place, which keeps the selection and scroll position; otherwise
// the tree is rebuilt.
void TThreadStatus::DoUpdate()
{
    const QList<TProcess*> processes = DebugMgr().Processes();
    if (processes.isEmpty()) {
        clearRows();
        return;
    }
    qsizetype expected = processes.size();
    // The sum starts with one row per process, adds the threads of live ones and takes the row
    // back for others. Two processes, one live with 3 threads and one terminated, give 2 + 3 - 1 =
    // 4: one process row and three thread rows.
    for (TProcess* p : processes) expected += liveProcess(p) ? static_cast<qsizetype>(p->Threads().size()) : -1;
    // Equal counts do not mean the same threads, but every row is written anew below, so a thread
    // that replaced another still shows correctly.
    const bool inPlace = FThreadList.size() == expected;
    if (!inPlace) {
        clearRows();
        ++FRebuilds;
    }
    int row = 0;
    for (TProcess* p : processes) {
        if (!liveProcess(p)) continue;
        updateItem(row++, p, nullptr, !inPlace);
        for (const auto& t : p->Threads()) updateItem(row++, p, t.get(), !inPlace);
    }
}

// Writes one row; a null Thread means the row of the process itself. With IsNew the row is
// appended, so Row must equal the number of rows so far, and DoUpdate has to call this in row
// order.
void TThreadStatus::updateItem(int Row, TProcess* Process, Debug::TThread* Thread, bool IsNew)
{
    if (IsNew) {
        FThreadList.append(TThreadItem{});
        new QTreeWidgetItem(FThreadView);
    }
    // Taken after the append, which may move the list's items and would leave an earlier reference
    // dangling.
    TThreadItem& item = FThreadList[Row];
    TThreadItem fresh;
    fresh.ProcessSerial = Process->Serial();
    TProcess* current = DebugMgr().CurrentProcess();
    if (!Thread) {
        fresh.IsProcess = true;
        fresh.CapStr = Process->DisplayName;
        // Without a display name the caption is made from the file name and the id, such as
        // `app.exe (1234)`.
        if (fresh.CapStr.isEmpty())
            fresh.CapStr = QString::asprintf("%s (%lld)", qUtf8Printable(QFileInfo(Process->ExeName).fileName()),
                                             static_cast<long long>(Process->ProcessId));
        fresh.State = Process->StateText;
        fresh.Status = Process->StatusText;
        fresh.Location = Process->LocationText;
        fresh.ImageIndex = Process == current ? 2 : 3;
    } else {
        fresh.ThreadId = Thread->ThreadId();
        fresh.CapStr = Thread->CaptionText;
        // Falls back in steps: the caption text, then name and id as in `Worker (42)`, then the id
        // alone.
        if (fresh.CapStr.isEmpty())
            fresh.CapStr = Thread->ThreadName.isEmpty()
                               ? QString::number(Thread->ThreadId())
                               : QStringLiteral("%1 (%2)").arg(Thread->ThreadName).arg(Thread->ThreadId());
        fresh.Status = Thread->StatusText;
        std::int32_t state = Thread->State();
        if (state == 4) {
            fresh.State = Thread->OwnStateText;
        } else {
            // In a running process, a thread still marked 0 is shown as Runnable, without its
            // status text, unless it is frozen. Only the local copy changes, not the thread's
            // state.
            if (Process->State() == psRunning && state == 0 && !Thread->Frozen()) {
                state = 1;
                fresh.Status.clear();
            }
            fresh.State = state >= 0 && state < 4 ? QString::fromLatin1(kThreadStateTexts[state]) : QString();
        }
        TThreadWaitChainInfo wait;
        if (Thread->GetWaitChainInfo(wait)) {
            // Four columns mean the Wait Chain column has not been added yet. The first thread
            // that delivers wait chain information adds it, and it stays from then on.
            if (ColumnCount() == 4) addWaitChainColumn(kWaitChainWidth);
            if (wait.Flag1 || wait.Flag2) fresh.WaitChain = wait.Text;
        }
        if (!Thread->SourceFile.isEmpty())
            fresh.Location = Thread->SourceLine != 0
                                 ? QStringLiteral("%1(%2)").arg(Thread->SourceFile).arg(Thread->SourceLine)
                                 : Thread->SourceFile;
        else fresh.Location = Thread->LocationText;
        // The order decides the image. No thread is marked while there is no current process or it
        // is running; after that a wait with Flag1 goes before the mark of the current thread.
        if (!current || current->State() == psRunning) fresh.ImageIndex = 0;
        else if (wait.Flag1) fresh.ImageIndex = 4;
        else if (Process == current && current->CurrentThread() == Thread) fresh.ImageIndex = 1;
        else fresh.ImageIndex = 0;
    }
    item = fresh;
    QTreeWidgetItem* row = FThreadView->topLevelItem(Row);
    const QString texts[] = {item.CapStr, item.State, item.Status, item.Location, item.WaitChain};
    // Only cells that differ are set, so frequent updates cause little repainting. With four
    // columns the wait chain text is left out.
    for (int c = 0; c < ColumnCount() && c < 5; ++c)
        if (row->text(c) != texts[c]) row->setText(c, texts[c]);
    // A new row has no stored index and reads as 0, which already fits a row without an image. The
    // second test also catches a row whose icon is present or absent against what the index says.
    if (row->data(0, kImageRole).toInt() != item.ImageIndex || row->icon(0).isNull() != (item.ImageIndex == 0)) {
        row->setData(0, kImageRole, item.ImageIndex);
        row->setIcon(0, rowImage(item.ImageIndex));
    }
}

// The old captions are collected first because setHeaderLabels takes the full list. Passing five
// labels also raises the column count to five, which must happen before the width of the new
// column is set.
void TThreadStatus::addWaitChainColumn(int Width)
{
    QStringList labels;
    for (int i = 0; i < FThreadView->columnCount(); ++i) labels << FThreadView->headerItem()->text(i);
    labels << QStringLiteral("Wait Chain");
    FThreadView->setHeaderLabels(labels);
    FThreadView->setColumnWidth(labels.size() - 1, Width);
}

// Removes the process's own row from the tree and the list at the same index, which keeps the two
// parallel.
void TThreadStatus::ProcessDestroyed(TProcess* Process)
{
    for (int i = 0; i < FThreadList.size(); ++i) {
        if (FThreadList[i].IsProcess && FThreadList[i].ProcessSerial == Process->Serial()) {
            // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
            delete FThreadView->takeTopLevelItem(i);
            FThreadList.removeAt(i);
            return;
        }
    }
}

// A negative row clears the selection.
void TThreadStatus::SetFocusedRow(int Row)
{
    FThreadView->setCurrentItem(Row >= 0 ? FThreadView->topLevelItem(Row) : nullptr);
}

int TThreadStatus::FocusedRow() const
{
    QTreeWidgetItem* item = FThreadView->currentItem();
    return item ? FThreadView->indexOfTopLevelItem(item) : -1;
}

// Looks the process up by the serial stored in the row, so a row whose process has gone gives null
// instead of a stale pointer. A result that is not null also proves that FocusedRow is a valid
// index into FThreadList, and callers rely on this.
TProcess* TThreadStatus::focusedProcess() const
{
    const int row = FocusedRow();
    if (row < 0 || row >= FThreadList.size()) return nullptr;
    return DebugMgr().FindProcess(FThreadList[row].ProcessSerial);
}

// Null for a process row, and also when the thread has ended since the row was written.
Debug::TThread* TThreadStatus::focusedThread() const
{
    const int row = FocusedRow();
    if (row < 0 || row >= FThreadList.size() || FThreadList[row].IsProcess) return nullptr;
    TProcess* p = focusedProcess();
    return p ? p->FindThread(FThreadList[row].ThreadId) : nullptr;
}

// The result is null for an unknown name, and ItemMenuPopup uses it unchecked.
QAction* TThreadStatus::Action(const char* Name) const
{
    return FItemPopupMenu->findChild<QAction*>(QString::fromLatin1(Name));
}

// Everything is disabled first and then only what fits the focused row is enabled, so each early
// return leaves the remaining entries off.
void TThreadStatus::ItemMenuPopup()
{
    for (QAction* a : FItemPopupMenu->actions()) a->setEnabled(false);
    TProcess* p = focusedProcess();
    const int row = FocusedRow();
    // Testing `p` first guards the index: with no focused row, `row` is -1.
    const bool isProcess = p && FThreadList[row].IsProcess;
    // The process commands the debugger offers for the selected process.
    const std::uint32_t supported = isProcess ? DebugMgr().GetSupportedDebugCommandsForProcess(p) : 0;
    const std::uint32_t enabled = isProcess ? DebugMgr().GetEnabledDebugCommandsForProcess(p) : 0;
    const std::pair<const char*, std::int32_t> commands[] = {
        {"TerminateItem", pdcReset}, {"DetachItem", pdcDetach}, {"PauseItem", pdcPause}};
    for (const auto& [name, bit] : commands) {
        // Each command is a bit number in the masks: command 3 would be tested by the bit of value
        // 8. For a thread row both masks are 0, which hides the three process commands.
        Action(name)->setVisible((supported >> bit) & 1);
        Action(name)->setEnabled(isProcess && ((enabled >> bit) & 1));
    }
    if (!p) return;
    Debug::TThread* t = focusedThread();
    if (!isProcess && !t) return; // the thread went meanwhile
    TProcess* current = DebugMgr().CurrentProcess();
    Action("ProcessPropertiesItem")->setEnabled(isProcess && p->HasProperties());
    if (isProcess) {
        Action("MakeCurrent")->setEnabled(p != current);
    } else {
        // A thread in state 1, shown as Runnable, offers no source position to go to.
        Action("ViewSource")->setEnabled(t->State() != 1);
        Action("EditSource")->setEnabled(t->State() != 1);
        Action("FreezeItem")->setEnabled(t->CanFreeze && !t->Frozen());
        Action("ThawItem")->setEnabled(t->CanFreeze && t->Frozen());
        // Worth offering only if some other thread can be frozen and not all others are frozen
        // yet. For a single thread otherFreezable stays false, so the entry is off.
        bool otherFreezable = false, allOthersFrozen = true;
        for (const auto& o : p->Threads()) {
            if (o.get() == t) continue;
            otherFreezable |= o->CanFreeze;
            allOthersFrozen &= o->Frozen();
        }
        Action("FreezeAllOtherThreadsItem")->setEnabled(otherFreezable && !allOthersFrozen);
        // With no current process any thread qualifies. Otherwise it must be neither the current
        // thread nor in state 1, the state in which MakeCurrentClick would not switch to it.
        Action("MakeCurrent")->setEnabled(!current || (current->CurrentThread() != t && t->State() != 1));
        Action("NameThreadItem")->setEnabled(true);
    }
    // Counts all threads of the process, so this entry works from a process row as well as from a
    // thread row.
    bool anyFrozen = false;
    for (const auto& o : p->Threads()) anyFrozen |= o->Frozen();
    Action("ThawAllThreadsItem")->setEnabled(anyFrozen);
}

// Also runs on a double click. On a process row it switches only the process, on a thread row the
// process and then the thread.
void TThreadStatus::MakeCurrentClick()
{
    TProcess* p = focusedProcess();
    if (!p) return;
    const int row = FocusedRow();
    if (FThreadList[row].IsProcess) {
        if (DebugMgr().CurrentProcess() != p) DebugMgr().SetCurrentProcess(p);
        return;
    }
    Debug::TThread* t = focusedThread();
    if (!t) return;
    if (DebugMgr().CurrentProcess() != p) DebugMgr().SetCurrentProcess(p);
    // The process has to be switched first, since the thread belongs to it. A thread in state 1 is
    // not made current, though its process has been by then.
    if (t->State() != 1 && p->CurrentThread() != t) DebugMgr().SetCurrentThread(t);
}

void TThreadStatus::FreezeItemClick()
{
    if (Debug::TThread* t = focusedThread()) {
        t->Freeze();
        // Refreshed here directly, so the row does not depend on an event for the change.
        DoUpdate();
    }
}

void TThreadStatus::ThawItemClick()
{
    if (Debug::TThread* t = focusedThread()) {
        t->Thaw();
        DoUpdate();
    }
}

// Works on the process of the focused thread only. That thread is left as it is, even if it is
// frozen itself.
void TThreadStatus::FreezeAllOtherThreadsItemClick()
{
    Debug::TThread* t = focusedThread();
    if (!t) return;
    for (const auto& o : t->Process()->Threads())
        if (o.get() != t && o->CanFreeze) o->Freeze();
    DoUpdate();
}

// Needs only the process, so any of its rows may have the focus.
void TThreadStatus::ThawAllThreadsItemClick()
{
    TProcess* p = focusedProcess();
    if (!p) return;
    for (const auto& o : p->Threads())
        if (o->Frozen()) o->Thaw();
    DoUpdate();
}

void TThreadStatus::NameThreadItemClick()
{
    Debug::TThread* t = focusedThread();
    if (!t) return;
    QString name = t->ThreadName;
    // A cancelled dialog leaves the name alone. An empty name is accepted, and the caption then
    // falls back to the bare id unless the thread has a caption text.
    if (!InputQuery(QStringLiteral("Name Thread"), QStringLiteral("Thread name:"), name)) return;
    // The dialog may outlive the thread: look it up again.
    if (Debug::TThread* still = focusedThread()) {
        still->ThreadName = name;
        DoUpdate();
    }
}

// Reset, Detach and Pause take no process, so the focused one is made current before the command
// is sent.
void TThreadStatus::ProcessCommandClick(std::int32_t Command)
{
    TProcess* p = focusedProcess();
    if (!p || !FThreadList[FocusedRow()].IsProcess) return;
    // Read before the switch, because `p` may no longer be valid afterwards; from there on the
    // pointer is only compared, not followed.
    const std::uint64_t serial = p->Serial();
    MakeCurrentClick();
    // Making it current may have run handlers: the process must still be there.
    if (!DebugMgr().FindProcess(serial) || DebugMgr().CurrentProcess() != p) return;
    switch (Command) {
    case pdcReset: DebugMgr().Reset(); break;
    case pdcDetach: DebugMgr().Detach(); break;
    case pdcPause: DebugMgr().Pause(); break;
    default: break;
    }
}

// Opens the editor if the thread has a source file, otherwise the disassembly. ViewOnly selects
// the show mode in the first case and is passed on in the second.
void TThreadStatus::EditViewSource(bool ViewOnly)
{
    Debug::TThread* t = focusedThread();
    if (!t) return;
    if (!t->SourceFile.isEmpty())
        DebugMgr().ShowInEditor(t->SourceFile, t->SourceLine, ViewOnly ? kShowModeView : kShowModeGoto);
    else DebugMgr().ShowDisassembly(t, ViewOnly);
}

// Opens the menu without a mouse position: below the current row, or a third of the way into the
// view when there is none.
void TThreadStatus::LocalMenuItemClick()
{
    QTreeWidgetItem* item = FThreadView->currentItem();
    if (!item) {
        FItemPopupMenu->popup(mapToGlobal(QPoint(width() / 3, height() / 3)));
        return;
    }
    const QRect r = FThreadView->visualItemRect(item);
    // visualItemRect counts from the viewport, not from the widget with its header, so the
    // viewport has to do the mapping.
    FItemPopupMenu->popup(FThreadView->viewport()->mapToGlobal(r.bottomLeft()));
}

void TThreadStatus::ProcessPropertiesItemClick()
{
    const int row = FocusedRow();
    TProcess* p = focusedProcess();
    if (p && FThreadList[row].IsProcess) p->ShowProperties();
}

// Writes one width per existing column, so Column4Width is written only when the Wait Chain column
// has been added.
void TThreadStatus::SaveWindowState(const QString& DesktopFile) const
{
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(DesktopSection);
    for (int i = 0; i < FThreadView->columnCount(); ++i)
        ini.setValue(QStringLiteral("Column%1Width").arg(i), FThreadView->columnWidth(i));
    ini.endGroup();
    ini.sync();
}

// Each column keeps its present width if the key is missing, not a number, or not above zero.
void TThreadStatus::LoadWindowState(const QString& DesktopFile)
{
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(DesktopSection);
    for (int i = 0; i < FThreadView->columnCount(); ++i) {
        bool ok = false;
        const int w = ini.value(QStringLiteral("Column%1Width").arg(i), FThreadView->columnWidth(i)).toInt(&ok);
        if (ok && w > 0) FThreadView->setColumnWidth(i, w);
    }
    const QString next = QStringLiteral("Column%1Width").arg(FThreadView->columnCount());
    // With four columns `next` is Column4Width. Its presence shows that the Wait Chain column was
    // there at saving, so the column is added now, before any thread asks for it; an unusable
    // width becomes 250.
    if (FThreadView->columnCount() == 4 && ini.contains(next)) {
        bool ok = false;
        const int w = ini.value(next).toInt(&ok);
        addWaitChainColumn(ok && w > 0 ? w : kWaitChainWidth);
    }
    ini.endGroup();
}

namespace {
// Keeps the registration of the form from initialization until finalization gives it up.
kx::RegistrationHandle gView;
} // namespace

void initialization()
{
    gView = kx::addDesktopForm(QStringLiteral("TThreadStatus"), TThreadStatus::DesktopSection,
                               QStringLiteral("ThreadStatus"));
}

void finalization() { gView.reset(); }

} // namespace ThrdStat
