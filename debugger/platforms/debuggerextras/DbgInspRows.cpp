// The Debug Inspector's rows: the fetchers that read one row from the
// kernel inspector (waiting for deferred answers), the rows handed to the
// lists with placeholders for the rows not in view, and the update of
// visible rows after the debuggee stopped again.
#include "debuggerextras/DbgInsp.h"

#include "DebuggerExtrasLog.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "rtl/Exceptions.h"

namespace {
// Shown as the name of a row whose thread or process is gone. The text is not empty, so
// UpdatePropItemData treats such a row as filled and reads it again only once it is marked dirty.
const QString kNoProcessText = QStringLiteral("<Process not accessible>");
}

// Hit-tests the visualizer glyph, which sits outside the value cell. QRect::right() is left plus
// width minus 1, so for an item at x 0 with width 100 the glyph starts at 101 and column 100 stays
// free. Answers true only when the click was used up by opening the visualizer.
bool TInspectProperty::MouseUp(const QRect& Item, const QPoint& Point, const QSize& GlyphSize, bool InNameColumn)
{
    if (InNameColumn || Editor.FVisualizerCount <= 0) return false;
    const QRect glyph(Item.right() + 2, Item.top(), GlyphSize.width(), GlyphSize.height());
    if (!glyph.contains(Point)) return false;
    Editor.ViewVisualizer();
    return true;
}

// The fetchers and waits, with access to the window's state.
struct TDebugInspectorPrivate {
    // Waits for the completion of request Request; for API 6 and 7 fills
    // Row from a completion without error.  Answers whether the row was read.
    static bool waitFetch(TDebugInspector* W, std::int32_t Request, std::int32_t Api, TFetchedRow* Row)
    {
        // One debugger is picked here and used for both the lock and the unlock, so the two stay
        // balanced even if the current debugger changes during the wait.
        TDebugger* debugger = W->FDebugger ? W->FDebugger : GetCurrentDbkDebugger();
        bool completed = false, valid = false;
        int cookie = 0;
        // The handler captures locals by reference, so it must be gone before this function
        // returns: it removes itself when the request completes, and the failure branch below
        // removes it otherwise. The cookie is captured by reference because Add gives its value
        // only after the lambda exists.
        cookie = DbkApiEvent().Add([&](const TDbkApiCompletion& c) {
            if (c.RequestNum != Request) return;
            DbkApiEvent().Remove(cookie);
            W->FLocked = false;
            completed = true;
            if (debugger) debugger->UnlockEvaluator();
            // Any other completion still ends the wait but leaves valid false. A caller waiting
            // for an inspector passes a null Row and ignores the answer.
            if ((Api == dbkApiGetMember || Api == dbkApiGetProperty) && c.ApiNum == Api && !c.Error && Row) {
                valid = true;
                Row->Name = DbkText(c.Name.constData());
                Row->Type = DbkText(c.TypeName.constData());
                Row->Value = DbkText(c.Value.constData());
                if (Api == dbkApiGetMember) Row->Address = c.Address;
                Row->Flags = c.Flags;
            }
        });
        if (debugger) debugger->LockEvaluator();
        // While FLocked is set PropListUpdateDirtyData returns at once, so an update of the
        // visible rows cannot start a second fetch on top of this one.
        W->FLocked = true;
        // The wait keeps its own copy of the reference and resolves it again at each check, since
        // the thread can end, or the window can move to another thread, while the kernel is
        // working.
        const TThreadRef thread = W->FThread;
        if (!WaitForKernel([&] { return completed; },
                           [&] {
                               Debug::TThread* t = thread.Get();
                               return t && DebugMgr().Processes().contains(t->Process());
                           },
                           true)) {
            // No completion came, so the handler has not undone anything: remove it, unlock and
            // clear the flag here. After a completion these steps must not run again, or the
            // evaluator would be unlocked twice.
            DbkApiEvent().Remove(cookie);
            if (debugger) debugger->UnlockEvaluator();
            W->FLocked = false;
        }
        return valid;
    }

    // Reads one data member. A deferred answer is filled in by waitFetch, a direct one from the
    // out parameters; after that both paths share the visualizer and full-name steps. A failing
    // sub-inspector does not fail the row, which then keeps an empty FullName and the kernel's own
    // value.
    static bool getMember(TDebugInspector* W, IDbkInspect* K, std::int32_t Index, TFetchedRow& Row)
    {
        const char *name = nullptr, *type = nullptr, *value = nullptr;
        std::uint32_t flags = 0;
        std::int32_t varType = 0, error = 0;
        const DbkResult r = K->getMember(Index, name, type, value, Row.Address, flags, varType, error);
        if (IsDeferred(r)) {
            if (!waitFetch(W, DeferredApiNum(r), dbkApiGetMember, &Row)) return false;
        } else if (!IsOk(r)) {
            return false;
        } else {
            Row.Name = DbkText(name);
            Row.Type = DbkText(type);
            Row.Value = DbkText(value);
            Row.Flags = flags;
        }
        // Looked up by type, so it has to follow both ways of filling Row.Type.
        Row.VisualizerCount = DebugMgr().GetExternalViewerVisualizerForTypeCount(Row.Type);
        Row.FullName.clear();
        if (Row.Flags & 2u) {
            // A temporary sub-inspector names the member from the outside.
            IPtr<IDbkInspect> sub;
            if (K->subInsp(0, Index, sub) == DBK_OK && sub) {
                const DbkResult ready = sub->resultsAvailable();
                // The result is ignored because this kind of wait answers false even on success;
                // inspRc below decides whether the sub-inspector can be used.
                if (IsDeferred(ready)) waitFetch(W, DeferredApiNum(ready), dbkApiInspector, nullptr);
                // Starts as a failure, so a call that leaves rc untouched is not taken for
                // success.
                std::int32_t rc = 1;
                sub->inspRc(rc);
                if (rc == 0) {
                    const char* full = nullptr;
                    sub->originalString(full);
                    // The name is taken before delInsp, because the pointer comes from the
                    // sub-inspector. It is also needed as the key for the replacement value two
                    // lines down.
                    Row.FullName = DbkText(full);
                    sub->delInsp();
                    Row.Value = DebugMgr().GetReplacementValue(Row.FullName, Row.Type, Row.Value);
                }
            }
        }
        return true;
    }

    // Reads one property. Unlike getMember it has no address to deliver, and it checks the error
    // word itself on the direct path; on the deferred path waitFetch rejects a completion that
    // carries an error.
    static bool getProperty(TDebugInspector* W, IDbkInspect* K, std::int32_t Index, TFetchedRow& Row)
    {
        const char *name = nullptr, *type = nullptr, *value = nullptr;
        std::uint32_t flags = 0;
        std::int32_t error = 0;
        const DbkResult r = DbkInspectProperty(K, Index, name, type, value, flags, error);
        if (IsDeferred(r)) return waitFetch(W, DeferredApiNum(r), dbkApiGetProperty, &Row);
        if (!IsOk(r) || error != 0) return false;
        Row.Name = DbkText(name);
        Row.Type = DbkText(type);
        Row.Value = DbkText(value);
        Row.Flags = flags;
        return true;
    }

    static bool getMethod(IDbkInspect* K, std::int32_t Index, TFetchedRow& Row)
    {
        const char *name = nullptr, *type = nullptr, *value = nullptr;
        std::uint32_t flags = 0;
        std::int32_t error = 0;
        if (!IsOk(DbkInspectMethod(K, Index, name, type, value, Row.Address, flags, error)) || error != 0) return false;
        Row.Name = DbkText(name);
        Row.Type = DbkText(type);
        Row.Value = DbkText(value);
        Row.Flags = flags;
        return true;
    }

    // The single row of a kind-1 inspector.
    static TFetchedRow singleRow(IDbkInspect* K, bool WithVisualizers)
    {
        TFetchedRow row;
        const char* t = nullptr;
        // The pointer t is reused for three texts, so each one is converted before the next kernel
        // call overwrites it.
        K->titleLine(t);
        row.Name = DbkText(t);
        K->typeName(t);
        row.Type = DbkText(t);
        K->value(t);
        row.Value = DbkText(t);
        std::uint32_t flags = 0;
        K->flags(flags);
        // Translates the inspector's flag word into a row's flag word: bit 8 becomes bit 1 and the
        // rest is dropped. For example 0x0A gives 1 and 0x02 gives 0.
        row.Flags = (flags & 8u) ? 1u : 0u;
        if (WithVisualizers) {
            row.Value = DebugMgr().GetReplacementValue(row.Name, row.Type, row.Value);
            row.VisualizerCount = DebugMgr().GetExternalViewerVisualizerForTypeCount(row.Type);
        }
        return row;
    }
};

using P = TDebugInspectorPrivate;

// The window's own kernel inspector wins; otherwise the one inside the expression inspector is
// borrowed, provided that object is a TDebuggerExpressionInspector. The caller does not own the
// result, must expect null, and should ask again after a wait, because DeferDebugResult can
// replace the inspector.
IDbkInspect* TDebugInspector::GetDbkInspector() const
{
    if (FDbkInspect) return FDbkInspect.get();
    if (auto inst = Supports<IOTAObjectInstance>(FExpressionInspector))
        if (auto* e = dynamic_cast<TDebuggerExpressionInspector*>(inst->GetInstance())) return e->DbkInspect();
    return nullptr;
}

// Tests bits 0x04 and 0x20 of the kernel flags. A word of 0xA0 is masked to 0x20 and answers true;
// 0x80 is masked to 0 and answers false.
bool TDebugInspector::IsBlankOrBad() const
{
    const std::uint32_t k = kernelFlags() & 0x7Fu;
    return (k & (1u << 2)) || (k & (1u << 5));
}

// Picks the fetcher by category. getMember works out FullName and the visualizer count itself; for
// methods and properties the plain name serves as the full name and there are no visualizers. When
// the answer is false the contents of Row must not be used.
bool TDebugInspector::fetchRow(std::int32_t Index, TFetchedRow& Row)
{
    IDbkInspect* k = GetDbkInspector();
    if (!k) return false;
    if (FCategory == imtData) return P::getMember(this, k, Index, Row);
    const bool ok = FCategory == imtMethod ? P::getMethod(k, Index, Row) : P::getProperty(this, k, Index, Row);
    Row.FullName = Row.Name;
    Row.VisualizerCount = 0;
    return ok;
}

namespace {
// Copies a fetched row into the editor of a list row. The two events hold the window as a plain
// pointer, so a row must not fire them once the window is gone.
void applyRow(TDebugInspector* W, TIntProperty& E, const TFetchedRow& Row, std::int32_t Category)
{
    E.FName = Row.Name;
    E.FType = Row.Type;
    E.FValue = Row.Value;
    E.FFullName = Row.FullName;
    E.FAddr = Row.Address;
    E.FFlag = static_cast<std::int32_t>(Row.Flags);
    E.FVisualizerCount = Row.VisualizerCount;
    if (Category == imtProperty) {
        // Flag 0x800 sets 0x10 and leaves 0x20 alone; without it both are cleared. So an FSFlag of
        // 0x20 becomes 0x30 in the first case and 0 in the second. UpdatePropItemData later tests
        // 0x20.
        if (Row.Flags & 0x800u) E.FSFlag |= 0x10;
        else E.FSFlag &= ~0x30;
    }
    E.FEditEvent = [W](TIntProperty*) { W->RunCommand(TDebugInspector::cmChange); };
    E.FViewVisualizerEvent = [W](TIntProperty*) { W->RunCommand(TDebugInspector::cmVisualizers); };
}
} // namespace

// Has three outcomes: a row holding just the no-process text when the thread or its process is
// gone, null when the row cannot be read, and otherwise a filled row. GetProperties stops building
// the list on null.
TInspectPropertyPtr TDebugInspector::GetItemProperty(std::int32_t Index)
{
    auto item = std::make_shared<TInspectProperty>();
    Debug::TThread* t = FThread.Get();
    if (!t || !t->Process()) {
        item->Editor.FName = kNoProcessText;
        return item;
    }
    TFetchedRow row;
    if (!fetchRow(Index, row)) return nullptr;
    applyRow(this, item->Editor, row, FCategory);
    return item;
}

// Hands out placeholders for Start to Finish, both included; a range such as 0 to -1 yields
// nothing. The empty name is what marks a placeholder: UpdatePropItemData reads such a row when it
// comes into view, even if it is not dirty.
void TDebugInspector::SetDefaultItem(std::int32_t Start, std::int32_t Finish, const TInspListBox::TRowProc& Proc)
{
    for (std::int32_t i = Start; i <= Finish; ++i) {
        auto item = std::make_shared<TInspectProperty>();
        item->Editor.FEditEvent = [this](TIntProperty*) { RunCommand(cmChange); };
        item->Editor.FViewVisualizerEvent = [this](TIntProperty*) { RunCommand(cmVisualizers); };
        Proc(item);
    }
}

void TDebugInspector::GetProperties(const TInspListBox::TRowProc& Proc)
{
    IDbkInspect* k = GetDbkInspector();
    if (!k) return;
    const DbkResult ready = k->resultsAvailable();
    // The wait may install a new inspector through SetData, so the pointer is fetched again below
    // and its readiness checked a second time.
    if (IsDeferred(ready)) DeferDebugResult(ready, true);
    k = GetDbkInspector();
    if (!k || !IsOk(k->resultsAvailable())) return;
    // Kind 3 matches no branch that delivers rows, so the list stays empty if the kernel does not
    // fill in the kind.
    std::int32_t kind = 3;
    k->inspkind(kind);
    TInspListBox* list = FLists[static_cast<std::size_t>(FCategory)];
    if (kind == 1) {
        if (FCategory != imtData) return;
        auto item = std::make_shared<TInspectProperty>();
        applyRow(this, item->Editor, P::singleRow(k, true), FCategory);
        item->Editor.FFullName.clear();
        Proc(item);
    } else {
        // Methods and properties exist only for kind 0, data members for kinds 0 and 2.
        if (FCategory != imtData && kind != 0) return;
        if (FCategory == imtData && kind != 0 && kind != 2) return;
        std::int32_t total = 0;
        if (FCategory == imtData) k->memberCount(total);
        else if (FCategory == imtMethod) k->methodCount(total);
        else k->propertyCount(total);
        total = std::max(total, 0);
        // Only the rows in view are read from the kernel. With 100 members, top row 40 and 20
        // visible rows, 0 to 39 and 60 to 99 become placeholders and 40 to 59 are read. With 45
        // members the count shrinks to 5. Without a selected row reading starts at 0.
        const std::int32_t first = list->ItemIndex() < 0 ? 0 : std::min(list->TopRow(), total);
        std::int32_t count = list->VisibleRowCount();
        // A list that reports no visible rows yet gets its members read in full.
        if (count == 0 || total < count) count = total;
        count = std::min(count, total - first); // never past the last member
        SetDefaultItem(0, first - 1, Proc);
        for (std::int32_t i = first; i < first + count; ++i) {
            TInspectPropertyPtr item = GetItemProperty(i);
            if (!item) return; // the list ends before the row that cannot be read
            Proc(item);
        }
        SetDefaultItem(first + count, total - 1, Proc);
    }
}

// Reads a row again in place. False means that it could not be read, which makes
// PropListUpdateDirtyData stop; a vanished process counts as handled and changes just the name.
bool TDebugInspector::ReplaceItem(TInspectProperty& Item, std::int32_t Index)
{
    Debug::TThread* t = FThread.Get();
    if (!t || !t->Process()) {
        Item.Editor.FName = kNoProcessText;
        return true;
    }
    // Cleared before the read, so a row whose read fails is not tried on each update; it is tried
    // again when it is marked dirty anew or while its name is still empty.
    FActivePropList->SetDirty(Index, false);
    if (IsBlankOrBad()) return false;
    IDbkInspect* k = GetDbkInspector();
    if (!k) return false;
    TFetchedRow row;
    if (FCategory == imtData) {
        std::int32_t kind = 3;
        k->inspkind(kind);
        // The single row is no member, so Index is not passed to the kernel here.
        if (kind == 1) row = P::singleRow(k, false);
        else if (!P::getMember(this, k, Index, row)) return false;
    } else if (!fetchRow(Index, row)) {
        return false;
    }
    SetNewItemData(Item, Index, static_cast<std::int32_t>(row.Flags), row.VisualizerCount, row.Value, row.Type,
                   row.FullName, row.Name);
    return true;
}

bool TDebugInspector::ReplaceItemForce(TInspectProperty& Item, std::int32_t Index)
{
    // Turns the getter option on for this one read, whatever the window's setting, and puts the
    // setting back afterwards. The read can wait for the kernel, which is why FClosing is tested
    // only after it.
    setKernelOptions(FShowInherited, true, FShowFullyQualifiedNames, FAlphaSorted);
    const bool ok = ReplaceItem(Item, Index);
    if (!FClosing) setKernelOptions(FShowInherited, FShowGetterProps, FShowFullyQualifiedNames, FAlphaSorted);
    return ok;
}

// Repaints only when something differs, so stepping does not redraw unchanged rows. The last four
// parameters are all strings: the order is value, type, full name, title, and the compiler will
// not notice a swap.
void TDebugInspector::SetNewItemData(TInspectProperty& Item, std::int32_t Index, std::int32_t Flag,
                                     std::int32_t VisualizerCount, const QString& Value, const QString& TypeName,
                                     const QString& FullName, const QString& Title)
{
    TIntProperty& e = Item.Editor;
    if (e.FName == Title && e.FFullName == FullName && e.FFlag == Flag && e.FType == TypeName && e.FValue == Value
        && e.FVisualizerCount == VisualizerCount) {
        FActivePropList->SetDirty(Index, false);
        return;
    }
    e.FName = Title;
    e.FFullName = FullName;
    e.FFlag = Flag;
    e.FType = TypeName;
    e.FValue = Value;
    e.FVisualizerCount = VisualizerCount;
    if (Flag & 0x800) e.FSFlag |= 0x10;
    else e.FSFlag &= ~0x30;
    // Rows from applyRow and SetDefaultItem already have their events; a row created with the
    // no-process text has none and gets them here once it can be read.
    if (!e.FEditEvent) e.FEditEvent = [this](TIntProperty*) { RunCommand(cmChange); };
    if (!e.FViewVisualizerEvent) e.FViewVisualizerEvent = [this](TIntProperty*) { RunCommand(cmVisualizers); };
    FActivePropList->RepaintRow(Index);
    FActivePropList->SetDirty(Index, false);
}

// Answers true when the read failed, the opposite of ReplaceItem. A row that has a name and is not
// dirty is left alone and counts as no failure.
bool TDebugInspector::UpdatePropItemData(std::int32_t Index, TInspectProperty& Item)
{
    if (!Item.Editor.FName.isEmpty() && !FActivePropList->Dirty(Index)) return false;
    const bool ok = FCategory == imtProperty && (Item.Editor.FSFlag & 0x20) ? ReplaceItemForce(Item, Index)
                                                                            : ReplaceItem(Item, Index);
    return !ok;
}

// Refreshes the selected row first, even when it is scrolled out of view, then the visible ones.
// With row 5 selected, top row 3, four visible rows and six rows in total, the order is 5, 3, 4.
void TDebugInspector::PropListUpdateDirtyData()
{
    TInspListBox* list = FActivePropList;
    if (!list || FLocked) return;
    QList<int> order;
    if (list->ItemIndex() >= 0) order << list->ItemIndex();
    for (int i = list->TopRow(); i < std::min(list->RowCount(), list->TopRow() + list->VisibleRowCount()); ++i)
        if (i != list->ItemIndex()) order << i;
    for (int i : order) {
        // The shared pointer keeps the row alive while its read waits, even if the list is rebuilt
        // meanwhile.
        auto row = std::dynamic_pointer_cast<TInspectProperty>(list->Row(i));
        if (!row) continue;
        if (UpdatePropItemData(i, *row)) break;
    }
}

// Spends the change flag of the current category only; another category keeps its flag until it is
// the current one. No row is read here: PropListUpdateDirtyData does that for the rows in view.
void TDebugInspector::MarkDirty()
{
    const auto c = static_cast<std::size_t>(FCategory);
    if (!FListChanged[c]) return;
    FActivePropList->MarkAllDirty();
    FListChanged[c] = false;
}

// Waits for a deferred answer and, with Reinspect, shows the inspector it brings. True means that
// the request completed, even if showing the data failed and was logged.
bool TDebugInspector::DeferDebugResult(DbkResult Answer, bool Reinspect)
{
    const std::int32_t request = DeferredApiNum(Answer);
    TDebugger* debugger = FDebugger ? FDebugger : GetCurrentDbkDebugger();
    int cookie = 0;
    cookie = DbkApiEvent().Add([&, this](const TDbkApiCompletion& c) {
        if (c.RequestNum != request) return;
        DbkApiEvent().Remove(cookie);
        if (debugger) debugger->UnlockEvaluator();
        // An exception must not leave the handler, because the two lines after the catch end the
        // wait and release the window.
        try {
            if (Reinspect && c.ApiNum == dbkApiInspector) {
                // GetDbkInspector prefers FDbkInspect, so setting it beside an expression
                // inspector would hide the latter.
                if (c.Inspector && !FExpressionInspector) FDbkInspect = c.Inspector;
                SetData(GetDbkInspector(), FExpressionInspector.get(), false, QString());
                RefreshInstanceList();
            }
        } catch (...) {
            qCWarning(lcDebuggerExtras, "Showing an inspector's new data failed: %s",
                      qUtf8Printable(currentExceptionText()));
        }
        FCompleted = true;
        FLocked = false;
    });
    if (debugger) debugger->LockEvaluator();
    FLocked = true;
    FCompleted = false;
    const TThreadRef thread = FThread;
    bool done = false;
    try {
        done = WaitForKernel([this] { return FCompleted; },
                             [&] {
                                 Debug::TThread* t = thread.Get();
                                 // A window without a thread has nothing of its own to watch, so
                                 // it waits as long as there is a current process.
                                 if (!thread.IsSet()) return DebugMgr().CurrentProcess() != nullptr;
                                 return t && DebugMgr().Processes().contains(t->Process());
                             },
                             true);
    } catch (...) {
        // The handler refers to locals of this call and must be removed before the exception
        // leaves it.
        DbkApiEvent().Remove(cookie);
        if (debugger) debugger->UnlockEvaluator();
        FLocked = false;
        throw;
    }
    if (!done) {
        DbkApiEvent().Remove(cookie);
        if (debugger) debugger->UnlockEvaluator();
    }
    FLocked = false;
    return done;
}
