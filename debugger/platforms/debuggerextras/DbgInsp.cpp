// The Debug Inspector window: controls, data set-up, tabs, header and
// history, the local menu with its enabling rules and commands, and the
// debugger events it follows.
#include "debuggerextras/DbgInsp.h"

#include "hostdebugkernel/Dbkdebugopts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorWidget.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by category, as FLists is. A hidden category has no tab, so tab positions shift and a
// tab is matched to its category by this text, not by its index.
const char* const kTabCaptions[3] = {"Data", "Methods", "Properties"};
constexpr int kHistoryLimit = 100;

// The open inspectors, top one first. The pointers don't own: the constructor appends and the
// destructor removes.
QList<TDebugInspector*>& inspectorList()
{
    static QList<TDebugInspector*> list;
    return list;
}

QRect screenRect()
{
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

// Bits 1 to 3 are set in every case and ShowInherited adds bit 0. With all options off the word is
// 0x0E, with inherited and sorted it is 0x4F, and with all four on 0xDF.
std::uint32_t KernelDisplayWord(bool ShowInherited, bool ShowGetterProps, bool FullyQualified, bool AlphaSorted)
{
    return (ShowInherited ? 15u : 14u) | (ShowGetterProps ? 0x10u : 0u) | (AlphaSorted ? 0x40u : 0u)
           | (FullyQualified ? 0x80u : 0u);
}

// Gives one of two cast shapes, filled with T and x as "T(x)" or "(T)(x)". Other evaluator types
// get an empty string, which callers must be ready for.
QString TypeCastFormat(std::int32_t EvaluatorType)
{
    switch (EvaluatorType) {
    case 0:
    case 8:
    case 9: return QStringLiteral("%s(%s)");
    case 1:
    case 7:
    case 10: return QStringLiteral("(%s)(%s)");
    default: return {};
    }
}

// --- the window -----------------------------------------------------------------

TDebugInspector::TDebugInspector(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    // Closing deletes the object, so nothing may touch the window after a close that was accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Debug Inspector"));
    resize(343, 435);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    FInstanceLabel = new QLineEdit(top);
    FInstanceLabel->setObjectName(QStringLiteral("InstanceLabel"));
    FInstanceLabel->setReadOnly(true);
    FInstanceLabel->setFrame(false);
    FInstanceList = new QComboBox(top);
    FInstanceList->setObjectName(QStringLiteral("InstanceList"));
    FInstanceList->setFixedWidth(20);
    topLayout->addWidget(FInstanceLabel, 1);
    topLayout->addWidget(FInstanceList);
    top->setFixedHeight(fontMetrics().height() + 7 + 4);
    FTabs = new QTabBar(this);
    FStack = new QStackedWidget(this);
    const char* const names[3] = {"DataPropList", "MethodPropList", "PropertyPropList"};
    for (int c = 0; c < 3; ++c) {
        auto* list = new TInspListBox(FStack);
        list->setObjectName(QLatin1String(names[c]));
        list->SetNameColumnWidth(165);
        // The lists share one inspector, so a list answers only while its own category is the
        // active one. The index is captured by value because the loop variable changes.
        list->OnGetProperties = [this, c](const TInspListBox::TRowProc& Proc) {
            if (c == FCategory) GetProperties(Proc);
        };
        list->OnUpdateDirtyData = [this, c] {
            if (c == FCategory) PropListUpdateDirtyData();
        };
        list->OnSelect = [this](int) { FStatusBar->showMessage(StatusText()); };
        list->OnDoubleClick = [this](int) {
            if (CommandState(cmInspect).Enabled) RunCommand(cmInspect);
        };
        list->OnEllipsis = [this](int) {
            if (stopped()) RunCommand(cmChange);
        };
        list->OnQuery = [this, c](int Row) {
            // Only property rows have a getter to run, and running it needs a stopped process.
            if (c != imtProperty || !stopped()) return;
            auto row = std::dynamic_pointer_cast<TInspectProperty>(FLists[2]->Row(Row));
            if (!row) return;
            // Down: evaluate the getter; up again: drop the value read.
            row->Editor.FSFlag ^= 0x20;
            if (row->Editor.FSFlag & 0x20) ReplaceItemForce(*row, Row);
            else ReplaceItem(*row, Row);
            FLists[2]->RepaintRow(Row);
        };
        list->OnGlyphClick = [this](int) { RunCommand(cmVisualizers); };
        // A row not read yet is read before the keys select it.
        list->OnBeforeKeySelect = [this, list](int Row) {
            auto row = std::dynamic_pointer_cast<TInspectProperty>(list->Row(Row));
            if (!row) return false;
            // A filled-in name marks a row that has been read. For other rows the result of the
            // read is handed back to the list.
            return !row->Editor.FName.isEmpty() || ReplaceItem(*row, Row);
        };
        list->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& At) {
            FMousePos = list->mapToGlobal(At);
            LocalPopupMenu()->popup(FMousePos);
        });
        FLists[static_cast<std::size_t>(c)] = list;
        FStack->addWidget(list);
    }
    FActivePropList = FLists[0];
    // The data list and the header take text dragged from the editor.
    FLists[0]->setAcceptDrops(true);
    FLists[0]->viewport()->setAcceptDrops(true);
    // Qt delivers drag events in a scroll area to its viewport, so the filter is installed there
    // as well as on the list.
    FLists[0]->viewport()->installEventFilter(this);
    FInstanceLabel->setAcceptDrops(true);
    FInstanceLabel->installEventFilter(this);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setSizeGripEnabled(false);
    layout->addWidget(top);
    layout->addWidget(FTabs);
    layout->addWidget(FStack, 1);
    layout->addWidget(FStatusBar);
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
        // The index is -1 when the bar has become empty.
        if (Index < 0) return;
        const QString caption = FTabs->tabText(Index);
        for (int c = 0; c < 3; ++c)
            if (caption == QLatin1String(kTabCaptions[c])) SelectCategory(c);
    });
    // textActivated fires for a choice by the user, not when UpdateInstanceList refills the box.
    // Choosing the expression already shown does nothing.
    connect(FInstanceList, &QComboBox::textActivated, this, [this](const QString& Text) {
        if (!FLocked && !Text.isEmpty() && Text != FInstanceName) inspectText(Text);
    });
    // Appended at the end, so an inspector that is already open stays the top one until this
    // window is activated.
    inspectorList().append(this);
    subscribe();
    applyStayOnTop(FGlobalDbkDebuggerOptions.InspectorStayOnTop);
}

// Unsubscribes first so that no debugger event reaches a window being destroyed. Whether this is
// the top inspector must be asked before it leaves the list, since the next one then takes the
// front place.
TDebugInspector::~TDebugInspector()
{
    unsubscribe();
    const bool wasTop = GetTopInspector() == this;
    inspectorList().removeAll(this);
    if (wasTop && (windowFlags() & Qt::WindowStaysOnTopHint))
        if (TDebugInspector* next = GetTopInspector()) next->raise();
}

const QList<TDebugInspector*>& TDebugInspector::Inspectors() { return inspectorList(); }

TDebugInspector* TDebugInspector::GetTopInspector()
{
    return inspectorList().isEmpty() ? nullptr : inspectorList().first();
}

// Only an inspector found in the list is moved to the front, so an unregistered pointer can't get
// in.
void TDebugInspector::SetTopInspector(TDebugInspector* Inspector)
{
    if (inspectorList().removeAll(Inspector)) inspectorList().prepend(Inspector);
}

// Stores each handler's cookie with an event number that must match the switch in unsubscribe.
// Refreshes and closes are queued, so they run after the debugger has finished sending the event,
// and Qt drops them if the window is deleted first.
void TDebugInspector::subscribe()
{
    TDebuggerMgr& m = DebugMgr();
    FSubscriptions.emplace_back(0, m.ThreadStateChanged.Add([this](Debug::TThread* T, std::int32_t Event) {
        Debug::TThread* mine = FThread.Get();
        // Any thread of the inspected process counts, not just the one this window is bound to.
        if (!mine || !T || T->Process() != mine->Process()) return;
        if (Event == tnRunning) {
            EnableControls(false);
            // The second flag tells closeEvent that the lock comes from a running program, which
            // doesn't hold up closing.
            FLocked = FLockedBecauseRunning = true;
            UpdateCaption();
        } else if (Event == tnStopped) {
            EnableControls(true);
            FLocked = FLockedBecauseRunning = false;
            QMetaObject::invokeMethod(
                this, [this] { HandleUpdate(); }, Qt::QueuedConnection);
        }
    }));
    // The event names no process, so every inspector whose thread still exists unlocks and
    // refreshes.
    FSubscriptions.emplace_back(1, m.ProcessMemoryChanged.Add([this](bool) {
        if (!FThread.Get()) return;
        EnableControls(true);
        FLocked = FLockedBecauseRunning = false;
        QMetaObject::invokeMethod(
            this, [this] { HandleUpdate(); }, Qt::QueuedConnection);
    }));
    FSubscriptions.emplace_back(2, m.ThreadDestroyed.Add([this](TProcess*, std::uint32_t) {
        // A reference that is set but yields no thread means that the inspected thread has ended.
        // One that was never set leaves the window open.
        if (FThread.IsSet() && !FThread.Get())
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
        else UpdateCaption();
    }));
    FSubscriptions.emplace_back(3, m.ProcessDestroyed.Add([this](TProcess* P) {
        Debug::TThread* mine = FThread.Get();
        if (mine && mine->Process() == P) {
            // The references are dropped before the close is queued, so DeleteDBKInspect finds no
            // kernel inspector and makes no call into a process that has gone.
            FThread = TThreadRef();
            FDbkInspect = nullptr;
            FExpressionInspector = nullptr;
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
        }
    }));
    FSubscriptions.emplace_back(4, m.VisualizerListChanged.Add([this] {
        QMetaObject::invokeMethod(
            this, [this] { HandleUpdate(); }, Qt::QueuedConnection);
    }));
    FSubscriptions.emplace_back(5, m.DebugOptionsChanged.Add([this] { OptionsChanged(); }));
}

// Runs both when the window closes and when it is destroyed. Clearing the list makes the second
// call do nothing.
void TDebugInspector::unsubscribe()
{
    TDebuggerMgr& m = DebugMgr();
    for (const auto& [event, cookie] : FSubscriptions) {
        switch (event) {
        case 0: m.ThreadStateChanged.Remove(cookie); break;
        case 1: m.ProcessMemoryChanged.Remove(cookie); break;
        case 2: m.ThreadDestroyed.Remove(cookie); break;
        case 3: m.ProcessDestroyed.Remove(cookie); break;
        case 4: m.VisualizerListChanged.Remove(cookie); break;
        case 5: m.DebugOptionsChanged.Remove(cookie); break;
        }
    }
    FSubscriptions.clear();
}

// Looks at the state of the whole process, and answers false when the thread has gone or none is
// bound.
bool TDebugInspector::stopped() const
{
    Debug::TThread* t = FThread.Get();
    return t && t->Process() && IsStoppedState(t->Process()->State());
}

std::uint32_t TDebugInspector::kernelFlags() const
{
    std::uint32_t k = 0;
    if (IDbkInspect* i = GetDbkInspector()) i->flags(k);
    return k;
}

// The pointer is borrowed: the shared pointer ends with this call, so the row lives only as long
// as its list keeps it. Don't hold it across a rebuild. Null when no inspector row is selected.
TInspectProperty* TDebugInspector::selectedRow() const
{
    auto row = std::dynamic_pointer_cast<TInspectProperty>(FActivePropList->Row(FActivePropList->ItemIndex()));
    return row.get();
}

std::uint32_t TDebugInspector::selectedRowFlag() const
{
    TInspectProperty* r = selectedRow();
    return r ? static_cast<std::uint32_t>(r->Editor.FFlag) : 0u;
}

void TDebugInspector::setKernelOptions(bool ShowInherited, bool ShowGetterProps, bool FullyQualified, bool AlphaSorted)
{
    if (IDbkInspect* k = GetDbkInspector())
        k->setDisplayFlags(KernelDisplayWord(ShowInherited, ShowGetterProps, FullyQualified, AlphaSorted));
}

// FCategory must be 0 to 2 here, as it is used as an index. The list is marked as built first,
// which lets SetData see that SelectCategory has already filled it.
void TDebugInspector::rebuildActive()
{
    FListBuilt[static_cast<std::size_t>(FCategory)] = true;
    FActivePropList->Rebuild();
}

// Takes a new inspector: binds the thread, waits for the result, shows the tabs that have content
// and, with ResetData, fills the header and the active list. Returns false when there is no
// inspector or the evaluation failed; the tabs are hidden by then.
bool TDebugInspector::SetData(IDbkInspect* KernelInspector, IOTAExpressionInspector* ExpressionInspector,
                              bool ResetData, const QString& Name)
{
    // The thread is bound by the first call that finds one; later data stays with that thread even
    // if the debugger's current thread changes.
    if (!FThread.IsSet()) {
        Debug::TThread* t = DebugMgr().CurrentThread();
        FThread = TThreadRef(t);
        if (t) {
            FEvalType = t->GetEvaluatorType();
            FDebugger = t->Process()->Debugger();
        }
        UpdateCaption();
    }
    for (int c = 0; c < 3; ++c) SetTabVisible(c, false);
    FListBuilt = {false, false, false};
    FExpressionInspector = IPtr<IOTAExpressionInspector>(ExpressionInspector);
    // Only one of the two references is kept. The rest of this method works on the argument
    // itself.
    FDbkInspect = ExpressionInspector ? nullptr : IPtr<IDbkInspect>(KernelInspector);
    IDbkInspect* k = KernelInspector;
    if (!k) return false;
    const DbkResult ready = k->resultsAvailable();
    // A deferred result is waited for before its outcome is read. rc starts at 1, so a call that
    // leaves it alone counts as an error.
    if (IsDeferred(ready)) {
        DeferDebugResult(ready, false);
        std::int32_t rc = 1;
        k->inspRc(rc);
        if (rc != 0) {
            MessageDlg(QStringLiteral("Error evaluating expression"), mtError, mbOK);
            return false;
        }
    }
    // Sent before the counts are asked for, so that they are taken with this window's options in
    // force.
    setKernelOptions(FShowInherited, FShowGetterProps, FShowFullyQualifiedNames, FAlphaSorted);
    // Starts at 3 so that a kind the kernel doesn't fill in ends in the error branch. Kind 0 can
    // have all three lists; kinds 1 and 2 have data only.
    std::int32_t kind = 3;
    k->inspkind(kind);
    int active = imtData;
    if (kind == 0) {
        std::int32_t data = 0, methods = 0, properties = 0;
        k->memberCount(data);
        k->methodCount(methods);
        k->propertyCount(properties);
        const std::uint32_t flags = kernelFlags();
        const std::int32_t limit = FGlobalDbkDebuggerOptions.InspectorRangeLimit;
        // Cuts a long range to the limit but keeps its start. With 5000 members, a limit of 100
        // and a start of 20, the range becomes 100 elements from 20.
        if ((flags & 2u) && (flags & 16u) && data > limit) {
            data = limit;
            std::int32_t start = 0;
            k->inspectRangeStartIndex(start);
            k->setInspectRange(start, limit);
        }
        SetTabVisible(imtData, data > 0);
        if (data <= 0) FLists[0]->Clear();
        SetTabVisible(imtMethod, methods > 0);
        SetTabVisible(imtProperty, properties > 0);
        // The first category with content wins, in the order data, methods, properties. With none,
        // data stays active although its tab is hidden.
        active = data > 0 ? imtData : methods > 0 ? imtMethod : properties > 0 ? imtProperty : imtData;
    } else if (kind == 1 || kind == 2) {
        SetTabVisible(imtData, true);
    } else {
        MessageDlg(QStringLiteral("Error inspecting '%1': %2")
                       .arg(InspectorText(k, &IDbkInspect::originalString), InspectorText(k, &IDbkInspect::errStr)),
                   mtError, mbOK);
        return false;
    }
    // Without a reset the tabs and kernel options are renewed, but the header, category and rows
    // stay as they are.
    if (!ResetData) return true;
    FInstanceName = Name.isEmpty() ? InspectorText(k, &IDbkInspect::titleLine) : Name;
    FInstanceType = InspectorText(k, &IDbkInspect::typeName);
    FIsPointer = FInstanceType.contains(QLatin1Char('*'));
    std::int32_t members = 0;
    // Asked again instead of reusing the count above, which exists for kind 0 only and precedes
    // any change of range.
    k->memberCount(members);
    FPointerRange = members;
    FInstanceAddr = InspectorText(k, &IDbkInspect::address);
    // SelectCategory leaves FCategory alone when it refuses, so clearing it first makes a refusal
    // visible below even if the category is the same as before.
    FCategory = -1;
    SelectCategory(active);
    if (FCategory != active) { // refused while locked: the list still follows the data
        FCategory = active;
        FActivePropList = FLists[static_cast<std::size_t>(active)];
    }
    // SelectCategory may have built the list already; this covers the cases where it didn't.
    if (!FListBuilt[static_cast<std::size_t>(FCategory)]) rebuildActive();
    FStack->setCurrentWidget(FActivePropList);
    UpdateInstanceLabel();
    FStatusBar->showMessage(StatusText());
    // Shrinks the window once, before it is first shown, and keeps room for three rows. With 20
    // visible rows and 5 filled, the height drops by 15 rows; with 1 filled, by 17.
    if (!FPageSized && FActivePropList->RowCount() < FActivePropList->VisibleRowCount() && isVisible() == false) {
        const int spare = FActivePropList->VisibleRowCount() - std::max(FActivePropList->RowCount(), 3);
        if (spare > 0) resize(width(), height() - spare * FActivePropList->RowHeight());
    }
    FPageSized = true;
    return true;
}

// Rebuilds the whole bar so that the tabs keep category order whichever one changes. Signals are
// blocked because removing and adding tabs changes the current one, which would call
// SelectCategory.
void TDebugInspector::SetTabVisible(std::int32_t Category, bool Visible)
{
    if (Category < 0 || Category > 2) return;
    FTabShown[static_cast<std::size_t>(Category)] = Visible;
    const QSignalBlocker block(FTabs);
    while (FTabs->count() > 0) FTabs->removeTab(0);
    for (int c = 0; c < 3; ++c)
        if (FTabShown[static_cast<std::size_t>(c)]) FTabs->addTab(QLatin1String(kTabCaptions[c]));
    // Selects the active category's tab again, with data standing in when none is set. If that tab
    // is hidden, nothing matches and Qt's own choice stays.
    for (int i = 0; i < FTabs->count(); ++i)
        if (FTabs->tabText(i) == QLatin1String(kTabCaptions[FCategory < 0 ? 0 : FCategory])) FTabs->setCurrentIndex(i);
}

bool TDebugInspector::GetTabVisible(std::int32_t Category) const
{
    return Category >= 0 && Category <= 2 && FTabShown[static_cast<std::size_t>(Category)];
}

// Makes a category active and builds its list on first use. A click has already moved the tab bar
// when this runs, so a refusal has to move it back.
void TDebugInspector::SelectCategory(std::int32_t Category)
{
    if (Category < 0 || Category > 2 || FLocked) {
        // Refused: the tab bar shows the active list again.
        const QSignalBlocker block(FTabs);
        for (int i = 0; i < FTabs->count(); ++i)
            if (FCategory >= 0 && FTabs->tabText(i) == QLatin1String(kTabCaptions[FCategory]))
                FTabs->setCurrentIndex(i);
        return;
    }
    FCategory = Category;
    FActivePropList = FLists[static_cast<std::size_t>(Category)];
    FStack->setCurrentWidget(FActivePropList);
    {
        const QSignalBlocker block(FTabs);
        for (int i = 0; i < FTabs->count(); ++i)
            if (FTabs->tabText(i) == QLatin1String(kTabCaptions[Category])) FTabs->setCurrentIndex(i);
    }
    FListChanged[static_cast<std::size_t>(Category)] = true;
    MarkDirty();
    if (FActivePropList->RowCount() == 1) FActivePropList->UpdateDirty();
    // A list is built once for each set of data; SetData, a failed refresh and an option change
    // clear the mark.
    if (!FListBuilt[static_cast<std::size_t>(Category)] && !IsBlankOrBad() && GetDbkInspector()) rebuildActive();
    FStatusBar->showMessage(StatusText());
    FInstanceList->hidePopup();
}

QString TDebugInspector::InstanceLabelText() const { return FInstanceLabel->text(); }

QString TDebugInspector::StatusText() const
{
    TInspectProperty* r = selectedRow();
    return r ? r->Editor.FType : QString();
}

// Gives, for example, "x: int 0x10", with " (Bound)" added for a bound inspector, or the bare name
// when no type is known. The arguments are substituted in one pass, so a "%2" inside an expression
// isn't replaced.
void TDebugInspector::UpdateInstanceLabel()
{
    QString text = FInstanceType.isEmpty()
                       ? FInstanceName
                       : QStringLiteral("%1: %2 %3").arg(FInstanceName, FInstanceType, FInstanceAddr);
    if (!FInstanceType.isEmpty() && FBound) text = QStringLiteral("%1 %2").arg(text, QStringLiteral("(Bound)"));
    FInstanceLabel->setText(text);
}

// Rereads the header's fields from the kernel after a refresh. The history box is left alone, and
// the original expression stands in for an empty title line.
void TDebugInspector::RefreshInstanceList()
{
    IDbkInspect* k = GetDbkInspector();
    if (!k) return;
    FInstanceName = InspectorText(k, &IDbkInspect::titleLine);
    if (FInstanceName.isEmpty()) FInstanceName = InspectorText(k, &IDbkInspect::originalString);
    FInstanceType = InspectorText(k, &IDbkInspect::typeName);
    FIsPointer = FInstanceType.contains(QLatin1Char('*'));
    std::int32_t members = 0;
    k->memberCount(members);
    FPointerRange = members;
    FInstanceAddr = InspectorText(k, &IDbkInspect::address);
    UpdateInstanceLabel();
}

// Keeps the history with the latest expression first. Case is ignored and the stored spelling
// stays: entering "FOO" when "foo" is present moves "foo" to the front. A new entry beyond the
// limit pushes out the oldest.
void TDebugInspector::UpdateInstanceList(const QString& Text)
{
    if (Text.isEmpty()) return;
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < FHistory.size(); ++i)
            if (FHistory[i].compare(Text, Qt::CaseInsensitive) == 0) return i;
        return qsizetype(-1);
    }();
    if (at >= 0) FHistory.move(at, 0);
    else {
        FHistory.prepend(Text);
        while (FHistory.size() > kHistoryLimit) FHistory.removeLast();
    }
    const QSignalBlocker block(FInstanceList);
    FInstanceList->clear();
    FInstanceList->addItems(FHistory);
}

void TDebugInspector::UpdateCaption()
{
    QString caption = QStringLiteral("Debug Inspector");
    Debug::TThread* t = FThread.Get();
    if (t && t->Process() && (t->Process()->State() == psRunning || t->Process()->State() == psStepping))
        caption = QStringLiteral("%1 %2").arg(caption, QStringLiteral("(Disabled)"));
    setWindowTitle(caption);
}

// Disables the contents and not the window, which can still be moved and closed while the program
// runs.
void TDebugInspector::EnableControls(bool Enable)
{
    for (QWidget* w : {static_cast<QWidget*>(FInstanceLabel), static_cast<QWidget*>(FInstanceList),
                       static_cast<QWidget*>(FTabs), static_cast<QWidget*>(FStack)})
        w->setEnabled(Enable);
}

void TDebugInspector::DeleteDBKInspect()
{
    // The kernel inspector is deleted explicitly only while its thread exists; the references are
    // dropped in either case.
    if (IDbkInspect* k = GetDbkInspector())
        if (FThread.Get()) k->delInsp();
    FDbkInspect = nullptr;
    FExpressionInspector = nullptr;
}

void TDebugInspector::SaveWindowState(QMap<QString, QString>& Desktop) const
{
    // Takes the width from the active list, while loading applies it to all three.
    Desktop.insert(QStringLiteral("SplitPos"), QString::number(FActivePropList->NameColumnWidth()));
}

void TDebugInspector::LoadWindowState(const QMap<QString, QString>& Desktop)
{
    bool ok = false;
    const int w = Desktop.value(QStringLiteral("SplitPos")).toInt(&ok);
    // A missing entry, text that isn't a number, and zero or negative widths leave the columns
    // unchanged.
    if (ok && w > 0)
        for (TInspListBox* l : FLists) l->SetNameColumnWidth(w);
}

// With the focus in the header this is its selected text, otherwise the selected row as "name
// value", or nothing without a row.
QString TDebugInspector::CopyText() const
{
    if (FInstanceLabel->hasFocus()) return FInstanceLabel->selectedText();
    TInspectProperty* r = selectedRow();
    return r ? QStringLiteral("%1 %2").arg(r->Editor.FName, r->Editor.GetValue()) : QString();
}

void TDebugInspector::Activate()
{
    if (TTabDockHost* host = TabDockHostOf(this)) host->setCurrentWidget(this);
    showNormal();
    raise();
    activateWindow();
    SetTopInspector(this);
}

// Qt doesn't lay out a hidden window by itself, so sizes that depend on the layout would be stale.
// The outer layout goes first because it gives the stack the rectangle used next.
void TDebugInspector::LayOutHidden()
{
    layout()->setGeometry(rect());
    FStack->layout()->setGeometry(FStack->rect());
}

void TDebugInspector::SetPosition(QPoint Point, bool RelativeToEditPos)
{
    const QRect screen = screenRect();
    QPoint at = Point;
    // No editor caret reaches this window here: placement relative to the
    // editor centres it as well.
    (void)RelativeToEditPos;
    // (-1, -1) asks for the centre. A 343 by 435 window on a 1024 by 768 screen goes to (340,
    // 166).
    if (Point == QPoint(-1, -1))
        at = QPoint(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
    // A window larger than the screen would centre at negative coordinates, which would put its
    // title bar out of reach.
    at.setX(std::max(at.x(), 0));
    at.setY(std::max(at.y(), 0));
    move(at);
    // A new window docks with the top inspector when that one is docked: into
    // its tabbed host, or onto it; beside a floating one it floats.
    TDebugInspector* top = GetTopInspector();
    if (top && top != this && IsDocked(top)) DockOnto(this, top);
}

void TDebugInspector::applyStayOnTop(bool OnTop)
{
    FStayOnTop = OnTop;
    // A docked window only records the option.
    if (!isWindow() || bool(windowFlags() & Qt::WindowStaysOnTopHint) == OnTop) return;
    // Remembered because changing the flag hides the window; one that was hidden before must stay
    // hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTop); // hides the window
    if (shown) show();
}

void TDebugInspector::OptionsChanged()
{
    applyStayOnTop(FGlobalDbkDebuggerOptions.InspectorStayOnTop);
    // Queued so that the rebuild runs after the options event has reached its other listeners.
    QMetaObject::invokeMethod(
        this, [this] { rebuildAfterOptions(); }, Qt::QueuedConnection);
}

// True tells the caller to return at once: the evaluator is busy and the same method will run
// again in 100 ms, repeating all its checks. The timer is tied to this window, so none fires after
// its deletion.
bool TDebugInspector::requeueWhileBusy(void (TDebugInspector::*Again)())
{
    Debug::TThread* t = FThread.Get();
    if (!t || !t->Process() || !t->Process()->EvaluatorBusy()) return false;
    TDebugKernel::ProcessEvents();
    QTimer::singleShot(100, this, [this, Again] { (this->*Again)(); });
    return true;
}

void TDebugInspector::rebuildAfterOptions()
{
    if (!FThread.Get() || requeueWhileBusy(&TDebugInspector::rebuildAfterOptions)) return;
    if (FLocked || !GetDbkInspector() || IsBlankOrBad()) return;
    // All lists are out of date, but only the active one is rebuilt now; SelectCategory builds the
    // others when they are chosen.
    FListChanged = {true, true, true};
    FListBuilt = {false, false, false};
    rebuildActive();
}

void TDebugInspector::closeEvent(QCloseEvent* Event)
{
    // A lock that doesn't come from a running program puts the close off, and it is tried again
    // every 100 ms until the lock is gone.
    if (FLocked && !FLockedBecauseRunning) {
        FWantToClose = true;
        Event->ignore();
        QTimer::singleShot(100, this, [this] { close(); });
        return;
    }
    FClosing = true;
    Undock(this);
    // Events are cut off before the kernel inspector is deleted, so no handler can start a refresh
    // on it.
    unsubscribe();
    DeleteDBKInspect();
    QWidget::closeEvent(Event);
}

bool TDebugInspector::eventFilter(QObject* Watched, QEvent* Event)
{
    // Editor text dragged onto the data list or the header is inspected
    // here; other drags are refused.
    const bool dropTarget = Watched == FInstanceLabel || Watched == FLists[0] || Watched == FLists[0]->viewport();
    const QEvent::Type type = Event->type();
    if (dropTarget && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves all
        // three types.
        auto* drag = static_cast<QDropEvent*>(Event);
        const QString text = QString::fromUtf8(drag->mimeData()->data(QLatin1String(kEditorTextMimeType))).trimmed();
        if (FLocked || text.isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        if (type == QEvent::Drop) inspectText(text);
        return true;
    }
    // Ctrl+Down in a list drops the expression history down.
    if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::ControlModifier)) {
            // The key is consumed even while locked, so the list doesn't also move its selection.
            if (!FLocked) FInstanceList->showPopup();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TDebugInspector::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate) SetTopInspector(this);
    return QWidget::event(Event);
}

// Refreshes after a stop, a memory change or a change of visualizers. It asks the kernel to
// evaluate again, then updates the rows in place or rebuilds them, depending on whether their
// number changed.
void TDebugInspector::HandleUpdate()
{
    if (!FThread.Get() || requeueWhileBusy(&TDebugInspector::HandleUpdate)) return;
    if (FLocked) return;
    IDbkInspect* k = GetDbkInspector();
    if (!k) return;
    const DbkResult r = k->refreshInspector();
    // A deferred refresh is waited for before resultsAvailable is asked for the outcome.
    if (IsDeferred(r)) DeferDebugResult(r, false);
    const bool ok = IsOk(k->resultsAvailable());
    if (!ok || IsBlankOrBad()) {
        // Old values must not stay on view after a failed refresh. Clearing the marks makes the
        // lists build again once there is data.
        for (TInspListBox* l : FLists) l->Clear();
        FListBuilt = {false, false, false};
        if (ok) UpdateCaption();
        return;
    }
    std::int32_t kind = 3;
    k->inspkind(kind);
    // Kinds other than 0 keep the present row count as the expected one, so a filled list is
    // updated in place.
    std::int32_t expected = FActivePropList->RowCount();
    if (kind == 0) {
        if (FCategory == imtData) k->memberCount(expected);
        else if (FCategory == imtMethod) k->methodCount(expected);
        else k->propertyCount(expected);
    }
    FListChanged = {true, true, true};
    MarkDirty();
    RefreshInstanceList();
    // With 5 rows and 5 members the rows are read again where they are. With 6 members, or with
    // none, the list is rebuilt.
    if (FActivePropList->RowCount() == expected && expected > 0) PropListUpdateDirtyData();
    else rebuildActive();
    FStatusBar->showMessage(StatusText());
    UpdateCaption();
}
