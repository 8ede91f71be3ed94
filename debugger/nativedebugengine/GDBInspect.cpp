// Inspectors: a variable object and its children filled on demand,
// placeholders for children that cannot be listed, updates of changed
// values, and the locals inspector of one frame.
#include "GDBInspect.h"

#include "GDBProcess.h"
#include "GDBResult.h"
#include "GDBThread.h"

namespace {
// Presents front-end variable objects as a tree of reference-counted nodes. ChildAt lists a node's
// children on first access and registers each with the thread under its variable name; FillChild
// then fetches the value of the child asked for. Update requests the changes below one variable
// object and uses that registry to hand each new value to its node. The locals inspector keeps its
// children while the stack and the locals look unchanged, and otherwise has the process build them
// again.
const QString kPlaceholderExpr = QStringLiteral("?");
const QString kInvalidInspector = QStringLiteral("Invalid inspector");
} // namespace

// FAutoDelete set means the node does not delete its variable object; deleting the parent object
// in the front end removes its children too.
TGDBInspect::TGDBInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread)
    : FProcess(Process), FThread(Thread), FAutoDelete(true)
{}

TGDBInspect::TGDBInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread, const QString& Expr)
    : FProcess(Process), FThread(Thread), FExpr(Expr), FAutoDelete(false)
{
    if (!FThread || !Live()) {
        SetError(QStringLiteral("process not suspended"));
        return;
    }
    TVarCreateResult r;
    bool editable = false;
    FProcess->VarCreate(Expr, 0, r, editable);
    // On failure FName stays empty, so the destructor has no variable object to delete.
    if (r.Error) {
        FNumChildren = 0;
        SetError(r.ErrorMessage);
        return;
    }
    FType = r.VarType;
    FValue = r.Value;
    FValueDefined = true;
    FEditable = editable;
    FName = r.Name;
    FNumChildren = std::max(r.NumChild, 0);
}

TGDBInspect::~TGDBInspect()
{
    // Children are released first, so those held by nobody else unregister before the parent's
    // variable object is deleted.
    FChildren.clear();
    if (FRegistered && Thread()) Thread()->UnregisterInspector(FName, this);
    if (!FAutoDelete && !FName.isEmpty() && Live()) FProcess->VarDelete(FName);
}

// FProcess is a raw pointer, so it is checked against the registered processes before IsAlive
// dereferences it.
bool TGDBInspect::Live() const { return FProcess && TGDBProcess::IsRegistered(FProcess) && FProcess->IsAlive(); }

TGDBThread* TGDBInspect::Thread() const { return static_cast<TGDBThread*>(FThread.get()); }

void TGDBInspect::SetError(const QString& Text)
{
    FError = true;
    FLastError = Text;
    // Marks the value as settled, so FillChild returns early instead of evaluating a node in
    // error.
    FValueDefined = true;
}

void TGDBInspect::MakePlaceholders(const QString& Text)
{
    // Keeps one slot for each expected child. The size then matches FNumChildren, so ChildAt does
    // not repeat the failed listing, and the member count stays the same.
    FChildren = QList<IPtr<IGDBInspect>>(FNumChildren);
    for (auto& slot : FChildren) {
        auto* p = new TGDBInspect(FProcess, FThread);
        p->FExpr = kPlaceholderExpr;
        p->SetError(Text);
        slot = IPtr<IGDBInspect>(p);
    }
}

void TGDBInspect::FillChild(TGDBInspect* Child)
{
    if (!Live()) return;
    // No name and no error means the variable object has not been created yet. A node in error
    // skips this branch, so a failed creation is not retried.
    if (Child->FName.isEmpty() && !Child->FError) {
        // An argument or local of the locals inspector: its object now.
        TVarCreateResult r;
        bool editable = false;
        FProcess->VarCreate(Child->FExpr, 0, r, editable);
        if (r.Error) {
            Child->SetError(r.ErrorMessage);
            return;
        }
        Child->FName = r.Name;
        // This object was created by its own request, not listed under a parent, so the node must
        // now delete it itself.
        Child->FAutoDelete = false;
        Child->FType = r.VarType;
        Child->FValue = r.Value;
        Child->FValueDefined = true;
        Child->FEditable = editable;
        Child->FNumChildren = std::max(r.NumChild, 0);
        return;
    }
    // A value is fetched once; later changes arrive through SetValueFromUpdate.
    if (Child->FValueDefined) return;
    QString value, error;
    if (!FProcess->VarEvaluateExpression(Child->FName, value, error)) {
        Child->SetError(error);
        return;
    }
    FProcess->CurrencyFixup(Child->FType, Child->FNumChildren, value);
    bool editable = false;
    if (!FProcess->VarShowAttributes(Child->FName, editable, error)) {
        Child->SetError(error);
        return;
    }
    // Stored only after both requests succeeded, so a failure leaves an error and no half-filled
    // child.
    Child->FValue = value;
    Child->FEditable = editable;
    Child->FValueDefined = true;
}

IPtr<IGDBInspect> TGDBInspect::ChildAt(std::int32_t Index)
{
    if (Index < 0 || Index >= FNumChildren) return nullptr;
    // True on first access, when the list is still empty but FNumChildren already holds the count
    // reported at creation.
    if (FChildren.size() != FNumChildren || !FChildren[Index]) {
        if (!Live()) return nullptr;
        TVarListChildrenResult r;
        FProcess->VarListChildren(FName, r);
        if (r.Error) {
            MakePlaceholders(r.ErrorMessage);
        } else {
            // The listing overrides the earlier count: if 3 were announced and 2 are listed, index
            // 2 passes the first range check and is turned away by the one after the listing.
            if (r.Children.size() != FNumChildren) FNumChildren = std::int32_t(r.Children.size());
            if (FNumChildren == 0) {
                FChildren.clear();
                return nullptr;
            }
            FChildren = QList<IPtr<IGDBInspect>>(FNumChildren);
            bool registered = true;
            for (std::int32_t i = 0; i < FNumChildren; ++i) {
                const TGDBVarChild& c = r.Children[i];
                auto* child = new TGDBInspect(FProcess, FThread);
                child->FName = c.Name;
                child->FExpr = c.Expr;
                child->FType = FProcess->TypeFixup(c.VarType, c.NumChild);
                child->FNumChildren = std::max(c.NumChild, 0);
                FChildren[i] = IPtr<IGDBInspect>(child);
                if (Thread() && Thread()->RegisterInspector(c.Name, child)) child->FRegistered = true;
                else registered = false;
            }
            // One failed registration replaces all children, since Update could not reach the
            // unregistered one. It waits for the loop to end because it replaces FChildren;
            // released children that did register remove their entries.
            if (!registered) MakePlaceholders(kInvalidInspector);
        }
        if (Index >= FNumChildren) return nullptr;
    }
    IPtr<IGDBInspect> child = FChildren[Index];
    FillChild(static_cast<TGDBInspect*>(child.get()));
    return child;
}

IPtr<IGDBInspect> TGDBInspect::CreateSubInspector(TInspectItem Item, std::int32_t Index)
{
    if (Item != iiVariable) return nullptr;
    return ChildAt(Index);
}

bool TGDBInspect::GetMember(std::int32_t Index, QString& Name, QString& VarType, QString& Value, std::uint64_t& Address,
                            TInspectFlags& Flags)
{
    Name.clear();
    VarType.clear();
    Value.clear();
    Address = 0;
    Flags = {};
    IPtr<IGDBInspect> child = ChildAt(Index);
    auto* c = static_cast<TGDBInspect*>(child.get());
    // A child in error gives false with all outputs still cleared, so its message must be read
    // from the child itself.
    if (!c || c->FError) return false;
    Name = c->FExpr;
    VarType = c->FType;
    Value = c->FValue;
    Flags.include(ifCanInspect);
    if (c->FEditable) Flags.include(ifCanModify);
    return true;
}

QString TGDBInspect::GetFullExpr()
{
    if (!FFullExpr.isEmpty()) return FFullExpr;
    QString full;
    if (!FName.isEmpty() && Live()) {
        bool ok = false;
        full = FProcess->VarInfoPathExpression(FName, ok);
        if (!ok) full.clear();
    }
    // The fallback is cached as well, so once a non-empty text is stored the path is not requested
    // again.
    FFullExpr = full.isEmpty() ? FExpr : full;
    return FFullExpr;
}

TInspectKind TGDBInspect::GetKind()
{
    // Tested first because a node in error can also have no children and would pass for a scalar.
    if (FError) return ikError;
    return FNumChildren == 0 ? ikScalar : ikObject;
}

TInspectFlags TGDBInspect::GetFlags()
{
    TInspectFlags f;
    if (FNumChildren > 0) f.include(ifCanInspect);
    if (FEditable) f.include(ifCanModify);
    return f;
}

void TGDBInspect::SetValueFromUpdate(const QString& Value)
{
    QString v = Value;
    FProcess->CurrencyFixup(FType, FNumChildren, v);
    FValue = v;
}

bool TGDBInspect::Update()
{
    if (FError || !Live()) return false;
    TVarUpdateResult r;
    FProcess->VarUpdate(FName, r);
    // Leaving scope counts as failure, which makes the locals inspector rebuild.
    if (r.Error || r.OutOfScope) return false;
    for (const TNameValue& c : std::as_const(r.Changes)) {
        if (c.Name == FName) {
            SetValueFromUpdate(c.Value);
        } else if (Thread()) {
            // Changes can name descendants, such as var1.x below var1. Those without a registered
            // node are skipped.
            if (TGDBInspect* child = Thread()->FindInspector(c.Name)) child->SetValueFromUpdate(c.Value);
        }
    }
    return true;
}

TGDBRetCode TGDBInspect::DoRefresh()
{
    const bool ok = Update();
    // A node that does not own its variable object reports success even when the update failed.
    return FAutoDelete || ok ? ercOk : ercError;
}

// ---- the locals inspector ---------------------------------------------------------------------------

TGDBLocalInspect::TGDBLocalInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread, std::int32_t FrameIndex)
    : TGDBInspect(Process, Thread), FFrameIndex(FrameIndex)
{
    FExpr = QStringLiteral("Local_and_Argument");
    FAutoDelete = false;
    FValueDefined = true;
}

TGDBRetCode TGDBLocalInspect::DoRefresh()
{
    TGDBThread* t = Thread();
    if (!t || !Live() || !FProcess->IsSuspended()) return ercError;
    bool rebuild = t->GetCallCount() != FCallCount;
    if (!rebuild && FProcess->Language() != glPascal) {
        bool ok = false;
        // The count is requested before ok is read, so a failed request forces a rebuild whatever
        // number it returned.
        rebuild = FProcess->GetLocalVarsCount(ok) != FLocalCount || !ok;
    }
    if (!rebuild) {
        for (auto& child : FChildren) {
            auto* c = static_cast<TGDBInspect*>(child.get());
            // One missing, failed or out-of-scope child is enough to rebuild the whole list.
            if (!c || !c->Update()) {
                rebuild = true;
                break;
            }
        }
        if (!rebuild) return ercOk;
    }
    // Rebuilt for the frame this inspector shows.
    t->SetAsSuspendedThread();
    // The frame must be selected before the locals are built, because variable objects are created
    // in the current frame.
    t->SelectFrameForEval(FFrameIndex);
    FProcess->CreateLocalVarsInspector(t, FFrameIndex, t->GetCallCount(), t->FrameParams(FFrameIndex), this);
    return FError ? ercError : ercOk;
}
