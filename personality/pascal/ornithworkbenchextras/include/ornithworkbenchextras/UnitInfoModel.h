// The Code Explorer's model of one Pascal unit: attached to the module's
// unit manager, it receives each newly parsed unit symbol, refreshes its
// node tree under its lock, tells its listeners what changed (one batch per
// refresh) and answers the Structure view, the graph-model clients and the
// explorer's commands (navigation, class completion, new declarations,
// renames through the unit updater).
//
//     IPtr<IModuleExplorer> m(new TUnitInfoModel);
//     m->NewModule(module);            // parses on the parse thread
//     Supports<IGraphModel>(m)->GetRoot();
#pragma once

#include "ornithworkbenchextras/Export.h"
#include "ornithworkbenchextras/PascalParserNodes.h"

#include "hostdesign/GraphModel.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "ornithhostcore/Updaters.h"

#include <QList>

#include <atomic>
#include <mutex>

namespace PascalParserNodes {

inline const QString sUnimplementedWritableModel = QStringLiteral("Unimplemented IWriteableGraphModel");
inline const QString sCodeExplorerContext = QStringLiteral("Code Explorer");
inline const QString sSourceCodeStructureType = QStringLiteral("SourceCode.StructureType");

class ORNITHWORKBENCHEXTRAS_EXPORT TUnitInfoModel : public TInterfacedObject,
                                                    public IOTAStructureUpdateSynchronizer,
                                                    public IOTAStructureContext,
                                                    public IEditListener,
                                                    public IBatchUpdateHelper,
                                                    public IParsedExplorer,
                                                    public IModuleExplorer,
                                                    public IWritableGraphModel,
                                                    public ISupportErrorInfo,
                                                    public IDispatch {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        return ::kx::detail::queryChains<TUnitInfoModel, IOTAStructureUpdateSynchronizer, IOTAStructureContext,
                                         IEditListener, IBatchUpdateHelper, IParsedExplorer, IModuleExplorer,
                                         IWritableGraphModel, ISupportErrorInfo, IDispatch>(this, iid, obj);
    }
    // The model counts its references itself: the last release marks it
    // dying under FLifeMutex before it goes, so a delivery from the parse
    // thread never takes it back.
    std::int32_t _AddRef() override { return ++FRefs; }
    std::int32_t _Release() override;
    TUnitInfoModel();
    ~TUnitInfoModel() override;

    // The manager's callback.
    void NewUnitSymbol(Pasmgr::TUnitManager* Sender, Symbols::TUnitSymbol* UnitSymbol,
                       const IPtr<IInterface>& DisplayRef);
    void BeginUpdate();
    void EndUpdate();
    void RecordChanges(TNode* Node, int Kind);
    TUnitSymbolNode* RootNode() const { return FUnitSymbolNode.get(); }
    Pasmgr::TUnitManager* Manager() const { return FManager.get(); }
    // A reference to the model; none once it is going.
    IPtr<IGraphModel> Acquire();

    // IOTAStructureUpdateSynchronizer
    void Lock() override;
    void UnLock() override;
    bool TryLock() override;
    // IOTAStructureContext
    HResult get_ContextIdent(QString& Value) override;
    HResult get_StructureType(QString& Value) override;
    HResult get_ViewOptions(int& Value) override;
    HResult Get_RootNodeCount(int& Value) override;
    HResult GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node) override;
    HResult NodeFocused(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeSelected(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult DefaultNodeAction(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeEdited(const IPtr<IOTAStructureNode>& Node) override;
    HResult SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same) override;
    HResult InitPopupMenu(const IPtr<IOTAStructureNode>& Node, TMenuItem* Menu) override;
    HResult AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index) override;
    HResult RemoveRootNode(const IPtr<IOTAStructureNode>& Node) override;
    // IEditListener
    void EndEdit() override;
    // IBatchUpdateHelper
    int GetUpdateThreshold() override { return 1; }
    // IParsedExplorer
    void Parse() override;
    void Modified() override;
    // IModuleExplorer
    void NewModule(const IPtr<IInterface>& Module) override;
    IPtr<IGraphLocation> LocationFromPos(int Pos) override;
    void Navigate(int Pos, int& Target, int& Second) override;
    void CompleteClassAt(int Pos, int& BeginPos, int& CodePos) override;
    IPtr<IInterface> GetUpdater() override;
    bool CanNew(const IPtr<IGraphLocation>& Location) override;
    IPtr<IGraphLocation> RequestNew(const IPtr<IGraphLocation>& Location) override;
    // IGraphModel
    IPtr<IGraphLocation> GetRoot() override { return FRoot; }
    IPtr<IGraphLocation> Get(const IPtr<IGraphLocation>& Location) override { return Location; }
    IPtr<IGraphLocation> Find(const IPtr<IInterface>& Object) override { return Supports<IGraphLocation>(Object); }
    void AddModelListener(const IPtr<IGraphModelListener>& Listener) override;
    void RemoveModelListener(const IPtr<IGraphModelListener>& Listener) override;
    // IWritableGraphModel
    bool CanModify(const IPtr<IGraphLocation>& Location) override;
    void Put(const IPtr<IGraphLocation>& Location, const IPtr<IInterface>& Value) override;
    void SetRoot(const IPtr<IGraphLocation>&) override;
    void Touched(const IPtr<IGraphLocation>&) override;
    bool IsVariableSize() override;
    IPtr<IGraphLocation> AddChild(const IPtr<IGraphLocation>&, const IPtr<IInterface>&) override;
    IPtr<IGraphLocation> InsertChild(const IPtr<IGraphLocation>&, int, const IPtr<IInterface>&) override;
    void RemoveChildren(const IPtr<IGraphLocation>&) override;
    void Remove(const IPtr<IGraphLocation>&) override;
    void RemoveAll() override;
    void EnableModelEvents(bool) override;
    // ISupportErrorInfo
    HResult InterfaceSupportsErrorInfo(const TGUID&) override { return S_OK; }
    // IDispatch
    HResult GetTypeInfoCount(int& Count) override
    {
        Count = 0;
        return E_NOTIMPL;
    }
    HResult GetTypeInfo(int, int, void*& TypeInfo) override
    {
        TypeInfo = nullptr;
        return E_NOTIMPL;
    }
    HResult GetIDsOfNames(const TGUID&, const QStringList&, int, QList<int>&) override { return E_NOTIMPL; }
    HResult Invoke(int, const TGUID&, int, int, void*, void*) override { return E_NOTIMPL; }

private:
    void Detach();
    // The parse thread's delivery: runs NewUnitSymbol holding a reference,
    // or nothing when the model is already going.
    void Deliver(Pasmgr::TUnitManager* Sender, Symbols::TUnitSymbol* UnitSymbol, const IPtr<IInterface>& DisplayRef);
    IPtr<IGraphModel> Self() { return IPtr<IGraphModel>(static_cast<IWritableGraphModel*>(this)); }

    IPtr<Pasmgr::TUnitManager> FManager;
    IPtr<IInterface> FManagerRef;
    IPtr<IInterface> FDisplayRef;
    IPtr<Updaters::IModule> FModule;
    IPtr<IGraphModelMulticaster> FGraphModelMulticaster;
    IPtr<TUnitSymbolNode> FUnitSymbolNode;
    IPtr<IGraphLocation> FRoot;
    QList<IPtr<IOTAStructureNode>> FRootNodes;
    std::recursive_mutex FLock;
    std::mutex FLifeMutex; // FDying and the count's last step
    bool FDying = false;
    std::atomic<std::int32_t> FRefs{0};
};

} // namespace PascalParserNodes
