// The Debug Inspector's local menu and commands, the unit's operations that
// open inspectors, and the expression and Range dialogs.
#include "debuggerextras/DbgInsp.h"

#include "DebuggerExtrasLog.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/ExternalViewers.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace {

void errorBox(const QString& Text) { MessageDlg(Text, mtError, mbOK); }

// Waits for a sub-inspector's readiness (API 5) under the evaluator lock.
bool awaitInspector(TDebugInspector* W, IDbkInspect* K)
{
    const DbkResult ready = K->resultsAvailable();
    if (!IsDeferred(ready)) return true;
    return W->DeferDebugResult(ready, false);
}

// A null Caption marks a separator; the cmCommandCount beside it is filler, because LocalPopupMenu
// moves on before it asks for a command state.
struct TMenuEntry {
    const char* Caption;
    int HelpContext;
    TDebugInspector::TCommand Command;
    std::int32_t Option;
};
// The order here is the order shown in the menu. Sort By and Visualizers become submenus, which
// LocalPopupMenu builds in branches of their own.
const TMenuEntry kMenu[] = {
    {"&Range...", 5450, TDebugInspector::cmRange, 0},
    {"&Change...", 5451, TDebugInspector::cmChange, 0},
    {"&Show Inherited", 5452, TDebugInspector::cmShowInherited, 0},
    {"Show Fully &Qualified Names", 5458, TDebugInspector::cmQualifiedNames, 0},
    {"Sort &By", 5459, TDebugInspector::cmSortBy, -1},
    {"&Show Dynamic Properties", 5457, TDebugInspector::cmDynamicProperties, 0},
    {nullptr, 0, TDebugInspector::cmCommandCount, 0},
    {"&Inspect", 5453, TDebugInspector::cmInspect, 0},
    {"&Descend", 5454, TDebugInspector::cmDescend, 0},
    {"&Watch", 5463, TDebugInspector::cmWatch, 0},
    {"&Evaluate/Modify", 5464, TDebugInspector::cmEvaluate, 0},
    {"Visualizers", 0, TDebugInspector::cmVisualizers, 0},
    {nullptr, 0, TDebugInspector::cmCommandCount, 0},
    {"&New Expression...", 5455, TDebugInspector::cmNewExpression, 0},
    {"&Type Cast...", 5456, TDebugInspector::cmTypeCast, 0},
    {"&Bind to Object", 5462, TDebugInspector::cmBind, 0},
};

} // namespace

// Both the menu and RunCommand decide through this method, so a condition belongs here and not in
// either caller. Cases that set only Enabled leave Visible at its default.
TDebugInspector::TCommandState TDebugInspector::CommandState(TCommand Command)
{
    const bool stop = stopped();
    // Zeroed flags make every positive bit test fail when not stopped. Tests such as !bit(K, 2)
    // would pass on zero, though, which is why they are paired with ready, directly or through
    // inspect.
    const std::uint32_t K = stop ? (kernelFlags() & 0x7Fu) : 0u;
    const std::uint32_t R = stop ? selectedRowFlag() : 0u;
    const bool ready = stop && !FLocked;
    const auto bit = [](std::uint32_t W, int N) { return ((W >> N) & 1u) != 0; };
    // The preset 3 stands when there is no kernel inspector or the call writes nothing, so it acts
    // as the "no kind given" value here and in the methods below.
    std::int32_t kind = 3;
    if (IDbkInspect* k = GetDbkInspector()) k->inspkind(kind);
    TInspectProperty* row = selectedRow();
    const bool inspect = ready && !bit(K, 2) && bit(R, 1);
    const bool fullName = row && !row->Editor.FFullName.isEmpty();
    TCommandState s;
    switch (Command) {
    case cmRange:
        // Enabled is derived from Visible, so a hidden Range can never run. The data category is
        // required as well because the range applies to that list.
        s.Visible = FEvalType == 1;
        s.Enabled = s.Visible && ready && bit(K, 1) && FCategory == imtData;
        break;
    // Bit 0 of the row's flags is enough without the kernel's bit 3. R is zero unless stopped, so
    // that route still needs a stopped state.
    case cmChange: s.Enabled = (ready && bit(K, 3)) || bit(R, 0); break;
    case cmShowInherited:
    case cmQualifiedNames: s.Enabled = ready && !bit(K, 2); break;
    case cmSortBy:
        s.Visible = FEvalType != 0;
        s.Enabled = s.Visible && ready && !bit(K, 2);
        break;
    case cmDynamicProperties:
        s.Visible = false;
        s.Enabled = ready && !bit(K, 2);
        break;
    case cmInspect:
    case cmDescend: s.Enabled = inspect; break;
    case cmWatch:
    case cmEvaluate: s.Enabled = inspect && fullName; break;
    case cmVisualizers:
        // The tests run from cheap to costly: the viewer registry is asked only for a row that can
        // be inspected and has a type name.
        s.Visible = inspect && row && !row->Editor.FType.isEmpty()
                    && DebugMgr().GetExternalViewerVisualizerForTypeCount(row->Editor.FType) > 0;
        s.Enabled = s.Visible;
        break;
    case cmNewExpression: s.Enabled = ready; break;
    case cmTypeCast: s.Enabled = ready && !bit(K, 2) && kind != 2; break;
    case cmBind:
        s.Visible = FEvalType == 7 || FEvalType == 8;
        // Binding is offered once per object: bindCommand sets FBound, and CreateDebugInspector
        // clears it when other data is loaded into the window.
        s.Enabled = s.Visible && ready && !FBound && !bit(K, 2);
        break;
    default: break;
    }
    return s;
}

// One menu is kept per window and refilled on each call, so pointers to its actions or submenus
// from an earlier call must not be kept.
QMenu* TDebugInspector::LocalPopupMenu()
{
    if (!FMenu) FMenu = new QMenu(this);
    FMenu->clear();
    // The submenus of the last popup go with their actions.
    qDeleteAll(FMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    for (const TMenuEntry& e : kMenu) {
        if (!e.Caption) {
            FMenu->addSeparator();
            continue;
        }
        // This state is a snapshot for display. RunCommand works it out again when the action
        // fires, as the debugger may have moved on while the menu was open.
        const TCommandState s = CommandState(e.Command);
        if (e.Command == cmVisualizers) {
            // Filled with the viewers of the row's type as it opens.
            QMenu* sub = FMenu->addMenu(QString::fromLatin1(e.Caption));
            sub->setObjectName(QStringLiteral("VisualizersMenu"));
            // Visibility goes through the menu's action, because setVisible on the submenu itself
            // would open it as a popup.
            sub->menuAction()->setVisible(s.Visible);
            sub->setEnabled(s.Enabled);
            // Filling waits until the submenu opens because PopulateVisualizers also changes how
            // the window holds its inspector. The state is checked afresh for the same reason as
            // in RunCommand.
            connect(sub, &QMenu::aboutToShow, this, [this, sub] {
                if (CommandState(cmVisualizers).Enabled) PopulateVisualizers(sub);
                else sub->clear();
            });
            continue;
        }
        if (e.Command == cmSortBy) {
            QMenu* sub = FMenu->addMenu(QString::fromLatin1(e.Caption));
            sub->menuAction()->setVisible(s.Visible);
            sub->setEnabled(s.Enabled);
            for (int order = 0; order < 2; ++order) {
                QAction* a =
                    sub->addAction(order == 0 ? QStringLiteral("&Declaration Order") : QStringLiteral("&Name"));
                a->setCheckable(true);
                // Order 0 is declaration order and 1 is by name. With FAlphaSorted false, order 0
                // gives false == false and is ticked, while order 1 is not. A click toggles the
                // tick by itself, but the next rebuild sets it from the field again.
                a->setChecked(FAlphaSorted == (order == 1));
                connect(a, &QAction::triggered, this, [this, order] { RunCommand(cmSortBy, order); });
            }
            continue;
        }
        QAction* a = FMenu->addAction(QString::fromLatin1(e.Caption));
        a->setVisible(s.Visible);
        a->setEnabled(s.Enabled);
        if (e.Command == cmShowInherited) {
            a->setCheckable(true);
            a->setChecked(FShowInherited);
        } else if (e.Command == cmQualifiedNames) {
            a->setCheckable(true);
            a->setChecked(FShowFullyQualifiedNames && stopped());
        }
        const TCommand c = e.Command;
        connect(a, &QAction::triggered, this, [this, c] { RunCommand(c); });
    }
    return FMenu;
}

void TDebugInspector::RunCommand(TCommand Command, std::int32_t Option)
{
    // This guard is what lets the cases below go without checks of their own, so it must stay
    // ahead of the switch.
    if (!CommandState(Command).Enabled) return;
    TInspectProperty* row = selectedRow();
    switch (Command) {
    case cmRange: rangeCommand(); break;
    case cmChange: changeCommand(); break;
    case cmShowInherited:
    case cmQualifiedNames:
    case cmSortBy: displayOption(Command, Option); break;
    case cmInspect: InspectMember(true); break;
    case cmDescend: InspectMember(false); break;
    // The row can be used without a null test: Watch and Evaluate are enabled only when a row is
    // selected and its full name is not empty.
    case cmWatch: DebugMgr().AddWatch(row->Editor.FFullName); break;
    case cmEvaluate: DebugMgr().EvaluateModify(row->Editor.FFullName); break;
    case cmVisualizers: visualizerGlyph(); break;
    case cmNewExpression: newExpressionCommand(); break;
    case cmTypeCast: typeCastCommand(); break;
    case cmBind: bindCommand(); break;
    default: break;
    }
}

// Returns the number of viewers put in the menu, or 0 with no row selected; in that case At is
// left unwritten.
int TDebugInspector::PopulateVisualizers(QMenu* Menu, QPoint* At)
{
    Menu->clear();
    TInspectProperty* row = selectedRow();
    if (!row) return 0;
    // The viewers need an expression inspector: wrap the window's own.
    if (!FExpressionInspector && FDbkInspect) {
        // The wrapper must be built before FDbkInspect is cleared, since it is made from that
        // pointer. Afterwards the window holds the expression inspector instead, and later calls
        // skip this step.
        FExpressionInspector = IPtr<IOTAExpressionInspector>(
            new TDebuggerExpressionInspector(FDbkInspect.get(), FThread.Get(), true, false, true));
        FDbkInspect = nullptr;
    }
    TVisualizerData data;
    data.Expression = row->Editor.FFullName;
    data.Value = row->Editor.GetValue();
    data.TypeName = row->Editor.FType;
    data.Index = FActivePropList->ItemIndex();
    data.Parent = FExpressionInspector;
    // Gives the bottom edge of the selected row. With item 5, top row 3 and a row height of 18,
    // that is (5 - 3 + 1) * 18 = 54 pixels down the viewport.
    const int below = (FActivePropList->ItemIndex() - FActivePropList->TopRow() + 1) * FActivePropList->RowHeight();
    const QPoint at = FActivePropList->viewport()->mapToGlobal(QPoint(FActivePropList->NameColumnWidth(), below));
    if (At) *At = at;
    return PopulateMenuWithExternalViewers(Menu, data, at);
}

QMenu* TDebugInspector::VisualizerPopupMenu()
{
    // Kept apart from FMenu so that a glyph click does not disturb the local menu.
    if (!FVisualizerPopup) {
        FVisualizerPopup = new QMenu(this);
        FVisualizerPopup->setObjectName(QStringLiteral("VisualizerPopupMenu"));
    }
    return FVisualizerPopup;
}

// A click on a row's visualizer glyph: a single viewer opens at once,
// several are offered below the row.
void TDebugInspector::visualizerGlyph()
{
    QMenu* popup = VisualizerPopupMenu();
    QPoint at;
    const int count = PopulateVisualizers(popup, &at);
    // With one viewer its action is fired without showing the menu. A count of 0 does nothing, and
    // a count above 0 means a row existed, so the point has been written.
    if (count == 1) popup->actions().constFirst()->trigger();
    else if (count > 1) popup->popup(at);
}

void TDebugInspector::displayOption(TCommand Command, std::int32_t Option)
{
    // The new settings are worked out in locals and stored in the fields only after the kernel has
    // refreshed. After a failure the fields, and so the menu ticks, still show the old settings.
    bool inherited = FShowInherited, qualified = FShowFullyQualifiedNames, sorted = FAlphaSorted;
    if (Command == cmShowInherited) inherited = !inherited;
    else if (Command == cmQualifiedNames) qualified = !qualified;
    else {
        // Option 1 means sort by name. Option 0 with FAlphaSorted false compares false with false
        // and returns, so picking the ticked entry costs no refresh.
        if ((Option == 1) == FAlphaSorted) return; // the order already in force
        sorted = Option == 1;
    }
    IDbkInspect* k = GetDbkInspector();
    if (!k) return;
    setKernelOptions(inherited, FShowGetterProps, qualified, sorted);
    const DbkResult r = k->refreshInspector();
    if (IsDeferred(r)) DeferDebugResult(r, false);
    // The result r may only say that the refresh was deferred, so the outcome is asked for again
    // once the wait is over.
    if (!IsOk(k->resultsAvailable())) return;
    FShowInherited = inherited;
    FShowFullyQualifiedNames = qualified;
    FAlphaSorted = sorted;
    // The options affect all three lists, not just the active one, so each is marked stale before
    // the rebuild starts.
    FListChanged = {true, true, true};
    FListBuilt = {false, false, false};
    rebuildActive();
}

void TDebugInspector::rangeCommand()
{
    IDbkInspect* k = GetDbkInspector();
    if (!k) return;
    const std::int32_t oldStart = FActivePropList->RangeStart();
    // For a pointer the count comes from the last range asked for; otherwise it is the number of
    // rows in the list.
    const std::int32_t oldCount = FIsPointer ? FPointerRange : FActivePropList->RowCount();
    std::int32_t start = oldStart, count = oldCount;
    if (!RangeDialog(FMousePos, start, count)) return;
    // Starting from 1 makes a call that writes nothing count as a failure. The check comes after
    // the dialog, because the state may change while it is open.
    std::int32_t rc = 1;
    k->inspRc(rc);
    if (rc != 0) return;
    // An unchanged range is skipped only if the kernel has bit 4 (value 16) set; without it the
    // same start and count are sent again.
    if (start == oldStart && count == oldCount && (kernelFlags() & 16u)) return;
    FPointerRange = count;
    k->setInspectRange(start, count);
    const DbkResult r = k->refreshInspector();
    if (IsDeferred(r)) DeferDebugResult(r, false);
    if (!IsOk(k->resultsAvailable())) return;
    // The start is stored only after a successful refresh, and before the rebuild that uses the
    // list.
    FActivePropList->SetRangeStart(start);
    rebuildActive();
    // A pointer's range view keeps only its data tab. Range is enabled only in the data category,
    // so neither tab hidden here is the active one.
    if (FIsPointer) {
        FLists[1]->Clear();
        FLists[2]->Clear();
        SetTabVisible(imtMethod, false);
        SetTabVisible(imtProperty, false);
    }
}

void TDebugInspector::changeCommand()
{
    IDbkInspect* k = GetDbkInspector();
    TInspectProperty* row = selectedRow();
    if (!k || !row || FCategory == imtMethod) return;
    const std::int32_t index = FActivePropList->ItemIndex();
    // A property starts with an empty box instead of its current value; a data row is offered the
    // value it shows now.
    QString value = FCategory == imtProperty ? QString() : row->Editor.GetValue();
    if (!ChangeDialog(FMousePos, row->Editor.FName, value)) return;
    std::int32_t rc = 1;
    k->inspRc(rc);
    // Leaving the text as it was writes nothing to the process.
    if (rc != 0 || value == row->Editor.GetValue()) return;
    const QByteArray utf8 = value.toUtf8();
    std::int32_t result = 0;
    // Methods were turned away at the top, so whatever is not data here is a property. The byte
    // array is a named local so that its pointer stays valid through the call.
    const DbkResult r = FCategory == imtData ? k->changeInspectValue(index, utf8.constData(), result)
                                             : k->changePropertyValue(index, utf8.constData(), result);
    const QString failed = QStringLiteral("Cannot change value:  Invalid expression entered");
    if (IsDeferred(r)) {
        const std::int32_t request = DeferredApiNum(r);
        TDebugger* debugger = FDebugger ? FDebugger : GetCurrentDbkDebugger();
        bool done = false, error = false;
        int cookie = 0;
        // The handler refers to locals of this method, so it must be gone before the method
        // returns. It removes itself on the matching request, or the branch after the wait removes
        // it. Completions of other requests are ignored.
        cookie = DbkApiEvent().Add([&](const TDbkApiCompletion& c) {
            if (c.RequestNum != request) return;
            DbkApiEvent().Remove(cookie);
            if (debugger) debugger->UnlockEvaluator();
            error = c.Error;
            done = true;
        });
        // The lock is given back by the handler on completion, or by the branch below when the
        // wait is given up. A new exit path between the two would have to release it too.
        if (debugger) debugger->LockEvaluator();
        FLocked = true;
        const TThreadRef thread = FThread;
        // The wait also ends when the thread goes away, as the completion might then never arrive.
        // In that case error is still false and no message is shown.
        if (!WaitForKernel([&] { return done; }, [&] { return thread.Get() != nullptr; }, true)) {
            DbkApiEvent().Remove(cookie);
            if (debugger) debugger->UnlockEvaluator();
        }
        if (error) errorBox(failed);
        // The change-complete message.
        FLocked = false;
        // Sent after FLocked is cleared, so that listeners which query this window find its
        // commands available again.
        DebugMgr().ProcessMemoryChanged.Send(false);
        return;
    }
    // The call can succeed while the change itself is refused, so both the return code and the
    // result must be good.
    if (!IsOk(r) || result != 0) {
        errorBox(failed);
        return;
    }
    DebugMgr().ProcessMemoryChanged.Send(false);
}

// Fetches the kernel's inspector for the selected member and shows it in a new window or in this
// one. Returns null if the member cannot be inspected or its evaluation fails.
TDebugInspector* TDebugInspector::InspectMember(bool NewWindow)
{
    FInstanceList->hidePopup();
    IDbkInspect* k = GetDbkInspector();
    TInspectProperty* row = selectedRow();
    std::int32_t kind = 3;
    if (k) k->inspkind(kind);
    if (!k || !row || !(row->Editor.FFlag & 2) || FLocked || kind == 1 || !FThread.Get()) return nullptr;
    const std::int32_t index = FActivePropList->ItemIndex();
    IPtr<IDbkInspect> sub;
    if (k->subInsp(FCategory, index, sub) != DBK_OK || !sub) return nullptr;
    // The outcome of the wait is not used; the rc read next decides, and its preset 1 turns a
    // missing answer into a failure.
    awaitInspector(this, sub.get());
    std::int32_t rc = 1;
    sub->inspRc(rc);
    if (rc != 0) {
        // The error text is read from the sub-inspector, so this has to come before delInsp.
        errorBox(InspectorText(sub.get(), &IDbkInspect::errStr));
        sub->delInsp();
        return nullptr;
    }
    const QString name = InspectorText(sub.get(), &IDbkInspect::originalString);
    // If the member has the same type as this window's object, the same row is selected again. In
    // a linked list of nodes with the link at row 2, row 2 is selected in the next node, so
    // Descend can be repeated. Otherwise row 0 is used.
    const std::int32_t select =
        FCategory == imtData && InspectorText(sub.get(), &IDbkInspect::typeName) == FInstanceType ? index : 0;
    if (!NewWindow) {
        // The order matters: the current name goes into the instance list while it is still this
        // window's, and the old inspector is dropped only after the sub-inspector was obtained
        // from it.
        UpdateInstanceList(FInstanceName);
        DeleteDBKInspect();
        return CreateDebugInspector(sub.get(), nullptr, this, name, false, select, QPoint(-1, -1));
    }
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const QRect frame = frameGeometry();
    int x = frame.left() + frame.width() + 5;
    // The new window goes 5 pixels to the right, or to the left if it would not fit. On a screen
    // 1024 wide, a frame at 700 with width 264 gives 964 + 269 > 1024, so x becomes 700 - 269 =
    // 431.
    if (frame.left() + frame.width() + 269 > screen.width()) x = frame.left() - 269;
    const int rowTop = (index - FActivePropList->TopRow()) * FActivePropList->RowHeight();
    int y = FActivePropList->viewport()->mapToGlobal(QPoint(0, rowTop)).y();
    // The window lines up with the top of the row unless it would run off the bottom. On a screen
    // 768 high, y = 500 gives 906 > 768, so y becomes 89.
    if (y + 406 > screen.height()) y -= 411;
    return CreateDebugInspector(sub.get(), nullptr, nullptr, name, false, select, QPoint(x, y));
}

void TDebugInspector::typeCastCommand()
{
    QString type = FInstanceType;
    if (!TypeCastDialog(FMousePos, FInstanceName, type)) return;
    std::int32_t rc = 1;
    if (IDbkInspect* k = GetDbkInspector()) k->inspRc(rc);
    if (rc != 0) return;
    QString format = TypeCastFormat(FEvalType), expression;
    if (!format.isEmpty()) {
        const qsizetype a = format.indexOf(QLatin1String("%s"));
        format.replace(a, 2, type);
        // The search resumes after the inserted type, so a %s inside the type text is not taken
        // for the second slot. With a format such as "%s(%s)", type TFoo and name p, the steps
        // give "TFoo(%s)" and then "TFoo(p)".
        const qsizetype b = format.indexOf(QLatin1String("%s"), a + type.size());
        if (b >= 0) format.replace(b, 2, FInstanceName);
        expression = format;
    }
    inspectText(expression);
}

void TDebugInspector::newExpressionCommand()
{
    // The current name is recorded before the dialog, because a successful inspection replaces
    // this window's content.
    UpdateInstanceList(FInstanceName);
    ShowInspector(this, FMousePos);
}

void TDebugInspector::bindCommand()
{
    IDbkInspect* k = GetDbkInspector();
    std::int32_t result = 1;
    // Both the return code and the result must report success; the preset 1 covers a call that
    // leaves result unwritten.
    if (!k || k->bindToLocation(result) != DBK_OK || result != 0) {
        errorBox(QStringLiteral("Unable to bind the inspector to its current object"));
        return;
    }
    FBound = true;
    UpdateInstanceLabel();
}

void TDebugInspector::inspectText(const QString& Text)
{
    UpdateInstanceList(FInstanceName);
    Inspect(Text, this, DbkCodePos_t{}, false);
}

// --- the unit's operations ---------------------------------------------------------

TDebugInspector* CreateDebugInspector(IDbkInspect* KernelInspector, IOTAExpressionInspector* ExpressionInspector,
                                      TDebugInspector* Inspector, const QString& Name, bool PositionRelativeToEditPos,
                                      std::int32_t SelectIndex, QPoint Point)
{
    // A kernel inspector passed in wins. Otherwise it is unwrapped from the expression inspector,
    // which works only if that is a TDebuggerExpressionInspector; any other kind leaves k null and
    // nothing opens.
    IDbkInspect* k = KernelInspector;
    if (!k && ExpressionInspector)
        if (auto inst = Supports<IOTAObjectInstance>(ExpressionInspector))
            if (auto* e = dynamic_cast<TDebuggerExpressionInspector*>(inst->GetInstance())) k = e->DbkInspect();
    if (!k) return nullptr;
    // Remembered because Inspector is overwritten below. A window made here is discarded on
    // failure, while one the caller passed in may stay open.
    const bool isNew = !Inspector;
    if (isNew) {
        Inspector = new TDebugInspector;
        Inspector->SetPosition(Point, PositionRelativeToEditPos);
        // The window is laid out hidden and shown only once SetData succeeds, so a failed
        // evaluation does not flash an empty window.
        Inspector->LayOutHidden();
    }
    const DbkResult ready = k->resultsAvailable();
    if (IsDeferred(ready)) {
        Inspector->DeferDebugResult(ready, false);
        std::int32_t rc = 1;
        k->inspRc(rc);
        if (rc != 0) {
            errorBox(QStringLiteral("Error evaluating expression"));
            if (isNew) Inspector->deleteLater();
            else Inspector->update();
            // A caller's window is returned even though the evaluation failed; null is returned
            // only for a window created here.
            return isNew ? nullptr : Inspector;
        }
    }
    // A binding belongs to the previous object, so it is dropped before new data is loaded.
    Inspector->SetBound(false);
    if (Inspector->SetData(k, ExpressionInspector, true, Name)) {
        if (isNew) Inspector->show();
        else Inspector->update();
    } else {
        std::int32_t kind = 3;
        k->inspkind(kind);
        // An existing window survives failed data if the kernel reports a kind other than 3. A new
        // window, or one with no kind given, is closed.
        if (kind == 3 || isNew) {
            Inspector->close();
            return nullptr;
        }
        Inspector->update();
    }
    // Selection comes last because the row exists only after SetData has filled the list; 0 means
    // no particular row.
    if (SelectIndex != 0) Inspector->PropList(imtData)->SetItemIndex(SelectIndex);
    return Inspector;
}

TDebugInspector* Inspect(const QString& Expression, TDebugInspector* Inspector, const DbkCodePos_t& CodePos,
                         bool PositionRelativeToEditPos)
{
    if (!GetCurrentDbkDebugger() || !DebugMgr().CurrentProcess()) return nullptr;
    Debug::TThread* t = DebugMgr().CurrentThread();
    IPtr<IDbkThread> kt = t ? t->GetDbkThread() : nullptr;
    if (!kt) return nullptr;
    const QByteArray utf8 = Expression.toUtf8();
    IPtr<IDbkInspect> insp;
    kt->newInsp(utf8.constData(), CodePos, 1, insp);
    std::int32_t rc = 0;
    // An immediate failure at the given code position leads to one more try with an empty
    // position. A deferred result cannot be judged yet and is left to CreateDebugInspector. Here
    // rc starts at 0, so only a reported error counts.
    if (insp && !IsDeferred(insp->resultsAvailable()) && (insp->inspRc(rc), rc != 0)) {
        insp->delInsp();
        insp = nullptr;
        kt->newInsp(utf8.constData(), DbkCodePos_t{}, 1, insp);
    }
    if (!insp) {
        errorBox(QStringLiteral("Not enough memory to inspect"));
        return nullptr;
    }
    // Reset because the first attempt may have left its error code here, which would otherwise be
    // at risk of being read as the retry's.
    rc = 0;
    if (!IsDeferred(insp->resultsAvailable()) && (insp->inspRc(rc), rc != 0)) {
        // Passing both texts to a single arg call keeps a "%2" typed in the expression from being
        // replaced. The error text is read before delInsp.
        errorBox(QStringLiteral("Error inspecting '%1': %2")
                     .arg(Expression, InspectorText(insp.get(), &IDbkInspect::errStr)));
        insp->delInsp();
        return nullptr;
    }
    try {
        // The old inspector is deleted only after the new one has passed the checks above, so a
        // mistyped expression that fails at once leaves the window's content alone.
        if (Inspector) Inspector->DeleteDBKInspect();
        return CreateDebugInspector(insp.get(), nullptr, Inspector, QString(), PositionRelativeToEditPos, 0,
                                    QPoint(-1, -1));
    } catch (...) {
        qCWarning(lcDebuggerExtras, "Opening an inspector failed: %s", qUtf8Printable(currentExceptionText()));
        insp->delInsp();
        return nullptr;
    }
}

TDebugInspector* ShowInspector(TDebugInspector* Inspector, QPoint Point)
{
    QString expression;
    // Cancelling returns before Inspector is touched, so the caller's window keeps its content.
    if (!InspectDialog(Point, expression)) return nullptr;
    return Inspect(expression, Inspector, DbkCodePos_t{}, false);
}

bool InspectDialog(QPoint, QString& Expression)
{
    // Blank text counts as a cancel. The trimming is only for this test; the expression is handed
    // back as typed.
    return InputQuery(QStringLiteral("Inspect"), QStringLiteral("&Expression:"), Expression)
           && !Expression.trimmed().isEmpty();
}

bool ChangeDialog(QPoint, const QString& Name, QString& Value)
{
    // Unlike the other two prompts, this one accepts an empty value, and the caller decides
    // whether it differs from the old one.
    return InputQuery(QStringLiteral("Change"), Name, Value);
}

bool TypeCastDialog(QPoint, const QString& Expression, QString& TypeName)
{
    return InputQuery(QStringLiteral("Type Cast"), QStringLiteral("Type cast '%1' to:").arg(Expression), TypeName)
           && !TypeName.trimmed().isEmpty();
}

// Start and Count are written only on OK, so after a cancel the caller still has its own values.
bool RangeDialog(QPoint Point, std::int32_t& Start, std::int32_t& Count)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Range"));
    auto* form = new QFormLayout(&dialog);
    auto* start = new QSpinBox(&dialog);
    start->setObjectName(QStringLiteral("StartEdit"));
    // The range has to be set before the value: a spin box starts with 0 to 99 and would cut a
    // Start of 200 to 99.
    start->setRange(-32768, 32767);
    start->setValue(Start);
    auto* count = new QSpinBox(&dialog);
    count->setObjectName(QStringLiteral("CountEdit"));
    // At least one element is required, so a Count of 0 passed in appears as 1, and OK then
    // returns 1.
    count->setRange(1, 32767);
    count->setValue(Count);
    form->addRow(QStringLiteral("&Start"), start);
    form->addRow(QStringLiteral("&Count"), count);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog);
    // Closing with done(mrOk) makes the dialog's result the mr code that is compared after
    // ShowModalForm.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.done(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.done(mrCancel); });
    form->addRow(buttons);
    // Placed at the point, moved back by its own size at the screen's edges.
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    QPoint at = Point;
    const QSize size = dialog.sizeHint();
    // With a right edge at 1023, a point at x = 1000 and a width of 200 reach 1200, so the dialog
    // moves to x = 800 and ends at the point instead.
    if (at.x() + size.width() > screen.right()) at.rx() -= size.width();
    if (at.y() + size.height() > screen.bottom()) at.ry() -= size.height();
    dialog.move(at);
    if (ShowModalForm(&dialog, 1420) != mrOk) return false;
    Start = start->value();
    Count = count->value();
    return true;
}
