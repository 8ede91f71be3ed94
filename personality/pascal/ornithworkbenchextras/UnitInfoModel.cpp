// The Code Explorer's model of a Pascal unit (see UnitInfoModel.h).
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "WorkbenchExtrasLog.h"
#include "hostdesign/ModExplorerOptions.h"
#include "loom/Menus.h"
#include "ornithhostcore/PascalUnitUpdater.h"
#include "rtl/Exceptions.h"

namespace PascalParserNodes {

namespace {

[[noreturn]] void uimUnimplemented() { throw Exception(sUnimplementedWritableModel); }

// Depth first over the children generated so far.
TNode* uimFindGenerated(TNode* Node, const QString& Handle)
{
    if (Node->Symbol() && Node->Symbol()->Handle() == Handle) return Node;
    if (!Node->Generated()) return nullptr;
    for (const auto& c : Node->Children())
        if (TNode* n = uimFindGenerated(c.get(), Handle)) return n;
    return nullptr;
}

} // namespace

TUnitInfoModel::TUnitInfoModel()
{
    OptionCache().ConnectListener();
    FGraphModelMulticaster = IPtr<IGraphModelMulticaster>(new TGraphModelMulticaster);
    FUnitSymbolNode = IPtr<TUnitSymbolNode>(new TUnitSymbolNode(nullptr, OptionCache().Sorting(), nullptr, this));
    FRoot = IPtr<IGraphLocation>(FUnitSymbolNode.get());
    FRootNodes << IPtr<IOTAStructureNode>(FUnitSymbolNode.get());
}

TUnitInfoModel::~TUnitInfoModel()
{
    // Waits for a delivery in progress on the parse thread (it finds the
    // model dying and leaves it alone); none calls the model afterwards.
    Detach();
    // A node kept by a window must not reach the model once it is gone.
    if (FUnitSymbolNode) FUnitSymbolNode->ForgetModel();
}

std::int32_t TUnitInfoModel::_Release()
{
    {
        std::lock_guard g(FLifeMutex);
        const std::int32_t n = --FRefs;
        if (n != 0) return n;
        FDying = true;
    }
    delete this;
    return 0;
}

IPtr<IGraphModel> TUnitInfoModel::Acquire()
{
    std::lock_guard g(FLifeMutex);
    return FDying ? IPtr<IGraphModel>() : Self();
}

void TUnitInfoModel::Deliver(Pasmgr::TUnitManager* Sender, Symbols::TUnitSymbol* UnitSymbol,
                             const IPtr<IInterface>& DisplayRef)
{
    IPtr<TUnitInfoModel> keep;
    {
        std::lock_guard g(FLifeMutex);
        if (FDying) return;
        keep = IPtr<TUnitInfoModel>(this);
    }
    NewUnitSymbol(Sender, UnitSymbol, DisplayRef);
    // keep may be the last reference: the model then goes here, on the
    // parse thread, after its delivery (the manager calls a copy of the
    // callback, so Detach clearing it is harmless).
}

void TUnitInfoModel::Detach()
{
    if (FManager && FManager->NewUnitSymbolTarget() == this) FManager->DetachNewUnitSymbol(this);
}

void TUnitInfoModel::NewModule(const IPtr<IInterface>& Module)
{
    const auto module = Supports<Updaters::IModule>(Module);
    const IPtr<Pasmgr::TUnitManager> manager = module ? Pasmgr::ManagerCache::GetUnitManager(module) : nullptr;
    if (manager && manager == FManager && FManager->NewUnitSymbolTarget() == this) return;
    // The previous manager must not call a model that left it.
    Detach();
    if (!manager) {
        FManager = nullptr;
        FManagerRef = nullptr;
        FModule = nullptr;
        return;
    }
    manager->FindModuleName();
    manager->SetNewUnitSymbol(this, [this](Pasmgr::TUnitManager* Sender, Symbols::TUnitSymbol* Unit,
                                           const IPtr<IInterface>& Ref) { Deliver(Sender, Unit, Ref); });
    FManager = manager;
    FManagerRef = IPtr<IInterface>(manager.get());
    FModule = module;
    manager->Refresh();
}

void TUnitInfoModel::NewUnitSymbol(Pasmgr::TUnitManager*, Symbols::TUnitSymbol* UnitSymbol,
                                   const IPtr<IInterface>& DisplayRef)
{
    const IPtr<IInterface> ref = DisplayRef;
    IPtr<IInterface> previous;
    BeginUpdate();
    try {
        FUnitSymbolNode->NewSymbol(UnitSymbol, [this](TNode* Node, int Kind) { RecordChanges(Node, Kind); });
        // The new tree is shown: the previous parse may go (freed on the
        // parse thread, after this delivery).
        previous = std::exchange(FDisplayRef, ref);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    Pasmgr::ParseThread().Dispose(std::move(previous));
}

void TUnitInfoModel::BeginUpdate()
{
    FGraphModelMulticaster->BeginUpdate();
    Lock();
}

void TUnitInfoModel::EndUpdate()
{
    UnLock();
    FGraphModelMulticaster->EndUpdate();
}

void TUnitInfoModel::RecordChanges(TNode* Node, int Kind)
{
    TGraphModelEvent e;
    e.Model = Self();
    e.Location = IPtr<IGraphLocation>(Node);
    if (Kind == nckChanged) {
        e.Code = gmeChanged;
        FGraphModelMulticaster->EventFired(e);
        return;
    }
    e.Code = Kind == nckRemoved ? gmeRemoved : gmeAdded;
    FGraphModelMulticaster->ModelChanged(e);
}

void TUnitInfoModel::Lock() { FLock.lock(); }
void TUnitInfoModel::UnLock() { FLock.unlock(); }
bool TUnitInfoModel::TryLock() { return FLock.try_lock(); }

#define UIM_SAFECALL(body)                                                                                             \
    try {                                                                                                              \
        body;                                                                                                          \
        return S_OK;                                                                                                   \
    } catch (...) {                                                                                                    \
        qCWarning(lcWorkbenchExtras, "A code explorer call failed: %s", qUtf8Printable(currentExceptionText()));       \
        return E_FAIL;                                                                                                 \
    }

HResult TUnitInfoModel::get_ContextIdent(QString& Value){
    UIM_SAFECALL(Value = sCodeExplorerContext)} HResult TUnitInfoModel::get_StructureType(QString& Value){
    UIM_SAFECALL(Value = sSourceCodeStructureType)} HResult TUnitInfoModel::get_ViewOptions(int& Value){
    UIM_SAFECALL(Value = 0)} HResult TUnitInfoModel::Get_RootNodeCount(int& Value){
    UIM_SAFECALL(Value = int(FRootNodes.size()))}

HResult TUnitInfoModel::GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node){UIM_SAFECALL({
    if (Index < 0 || Index >= FRootNodes.size())
        throw Exception(QStringLiteral("Root node index out of range: %1").arg(Index));
    Node = FRootNodes[Index];
})}

HResult TUnitInfoModel::NodeEdited(const IPtr<IOTAStructureNode>&){UIM_SAFECALL({
    Modified();
    Pasmgr::ParseThread().Modified();
})}

HResult TUnitInfoModel::SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same){UIM_SAFECALL({
    Same = false;
    if (const auto model = Supports<IGraphModel>(Other))
        if (const auto root = model->GetRoot())
            Same = dynamic_cast<TNode*>(root.get()) == static_cast<TNode*>(FUnitSymbolNode.get());
})}

HResult TUnitInfoModel::InitPopupMenu(const IPtr<IOTAStructureNode>&, TMenuItem* Menu){UIM_SAFECALL({
    if (!Menu) return S_OK;
    auto* separator = new TMenuItem(Menu);
    separator->SetCaption(QStringLiteral("-"));
    Menu->Add(separator);
    auto* item = new TMenuItem(Menu);
    item->SetName(QStringLiteral("PropertiesItem"));
    item->SetCaption(sPropertiesItem);
    item->OnClick = [](TComponent*) { ShowModuleExplorerOptions(); };
    Menu->Add(item);
})}

HResult TUnitInfoModel::AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index){UIM_SAFECALL({
    if (Index < 0) FRootNodes << Node;
    else FRootNodes.insert(qMin(qsizetype(Index), FRootNodes.size()), Node);
})}

HResult TUnitInfoModel::RemoveRootNode(const IPtr<IOTAStructureNode>& Node)
{
    UIM_SAFECALL(FRootNodes.removeAll(Node))
}

void TUnitInfoModel::EndEdit()
{
    Modified();
    Pasmgr::ParseThread().Modified();
}

void TUnitInfoModel::Parse()
{
    if (FManager) FManager->Parse();
}

void TUnitInfoModel::Modified()
{
    if (FManager) FManager->Modified();
}

IPtr<IGraphLocation> TUnitInfoModel::LocationFromPos(int Pos)
{
    if (!FManager) return {};
    const auto routine = FManager->FindMethod(Pos);
    if (!routine) return {};
    std::lock_guard g(FLock);
    TNode* n = uimFindGenerated(FUnitSymbolNode.get(), routine->Handle);
    return n ? IPtr<IGraphLocation>(n) : IPtr<IGraphLocation>();
}

void TUnitInfoModel::Navigate(int Pos, int& Target, int& Second)
{
    Target = Second = 0;
    if (!FManager) return;
    if (const auto r = FManager->FindMethod(Pos)) {
        if (Pos < r->ImplStart || Pos > r->ImplEnd) {
            Target = int(qMax<qsizetype>(r->CodePos, 0));
        } else {
            Target = int(qMax<qsizetype>(r->DeclStart, 0));
            Second = int(qMax<qsizetype>(r->DeclEnd, 0));
        }
        return;
    }
    int mapped = 0;
    switch (FManager->GetSourcePositionType(Pos)) {
    case 1: mapped = 2; break;
    case 2: mapped = 1; break;
    case 3: mapped = 4; break;
    case 4: mapped = 3; break;
    default: return;
    }
    Target = int(qMax<qsizetype>(FManager->GetSourcePositionLocation(mapped), 0));
}

void TUnitInfoModel::CompleteClassAt(int Pos, int& BeginPos, int& CodePos)
{
    BeginPos = CodePos = 0;
    if (!FManager) return;
    if (!FManager->ModuleNameFound() && FModule) {
        const IPtr<Updaters::IModule> module = FModule;
        Detach();
        FManager = nullptr;
        NewModule(IPtr<IInterface>(module.get()));
        if (!FManager) return;
    }
    Updaters::TPascalClassCompleter completer(FManager);
    completer.Execute(Pos);
    if (completer.ClassName().isEmpty() || completer.MethodName().isEmpty()) return;
    if (const auto m = FManager->FindMethodByName(completer.ClassName(), completer.MethodName())) {
        BeginPos = int(qMax<qsizetype>(m->ImplStart, 0));
        CodePos = int(qMax<qsizetype>(m->CodePos, 0));
    }
}

IPtr<IInterface> TUnitInfoModel::GetUpdater()
{
    if (!FManager) throw Exception(QStringLiteral("The Code Explorer has no unit"));
    return IPtr<IInterface>(new Updaters::TUnitUpdater(FManager));
}

bool TUnitInfoModel::CanNew(const IPtr<IGraphLocation>& Location)
{
    const auto n = Supports<INewable>(Location);
    return n && n->CanNew();
}

IPtr<IGraphLocation> TUnitInfoModel::RequestNew(const IPtr<IGraphLocation>& Location)
{
    const auto n = Supports<INewable>(Location);
    if (!n) return {};
    IPtr<IGraphLocation> created;
    {
        std::lock_guard g(FLock);
        created = n->NewNode();
    }
    if (created)
        if (auto* node = dynamic_cast<TNode*>(created.get())) {
            FGraphModelMulticaster->BeginUpdate();
            RecordChanges(node, nckAdded);
            FGraphModelMulticaster->EndUpdate();
        }
    return created;
}

void TUnitInfoModel::AddModelListener(const IPtr<IGraphModelListener>& Listener)
{
    FGraphModelMulticaster->AddListener(Listener);
}
void TUnitInfoModel::RemoveModelListener(const IPtr<IGraphModelListener>& Listener)
{
    FGraphModelMulticaster->RemoveListener(Listener);
}

bool TUnitInfoModel::CanModify(const IPtr<IGraphLocation>& Location)
{
    const auto r = Supports<IRenaming>(Location);
    return r && r->CanRename();
}

void TUnitInfoModel::Put(const IPtr<IGraphLocation>& Location, const IPtr<IInterface>& Value)
{
    const auto text = Supports<IStringObject>(Value);
    const auto renaming = Supports<IRenaming>(Location);
    if (text && renaming) renaming->Rename(text->GetString(), GetUpdater());
}

void TUnitInfoModel::SetRoot(const IPtr<IGraphLocation>&) { uimUnimplemented(); }
void TUnitInfoModel::Touched(const IPtr<IGraphLocation>&) { uimUnimplemented(); }
bool TUnitInfoModel::IsVariableSize() { uimUnimplemented(); }
IPtr<IGraphLocation> TUnitInfoModel::AddChild(const IPtr<IGraphLocation>&, const IPtr<IInterface>&)
{
    uimUnimplemented();
}
IPtr<IGraphLocation> TUnitInfoModel::InsertChild(const IPtr<IGraphLocation>&, int, const IPtr<IInterface>&)
{
    uimUnimplemented();
}
void TUnitInfoModel::RemoveChildren(const IPtr<IGraphLocation>&) { uimUnimplemented(); }
void TUnitInfoModel::Remove(const IPtr<IGraphLocation>&) { uimUnimplemented(); }
void TUnitInfoModel::RemoveAll() { uimUnimplemented(); }
void TUnitInfoModel::EnableModelEvents(bool) { uimUnimplemented(); }

} // namespace PascalParserNodes
