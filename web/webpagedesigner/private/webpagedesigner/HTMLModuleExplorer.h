// The Structure view of markup files: one explorer for every markup module,
// switched to the module the host attaches it to (NewModule).  Parse builds
// the module's text into the designer's document model in structure-only
// mode and offers the document's root ("DOCUMENT") to the Structure view;
// focusing a node selects its tag name in the code editor.
//
//     IPtr<IExplorerController> c = HTMLModuleExplor();   // the module handler hands it out
//
// NewModule and Modified take the module's text and ask the host's parse
// scheduler for a parse (ParseThreadModified), which the host's parse thread
// runs.  Parse then builds from the text taken on the main thread and hands
// the new tree to the main thread, which swaps it in and refreshes the
// Structure view; the tree the view reads is only ever changed on the main
// thread.  The explorer takes its parse back before it goes, and
// FreeHTMLModuleExplor withdraws it from whoever shows it.  While the
// Design view shows ("HTMLDesignerActive"), nothing is parsed and the tree
// stays.
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLModuleExplorerEntry.h"
#include "webpagedesigner/MLDOMBuilder.h"

#include "hostdesign/ExplorerController.h"
#include "hostdesign/GraphModel.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>

class TMLSymbolManager;

class WEBPAGEDESIGNER_EXPORT THTMLModuleExplorer : public TModuleExplorer,
                                                   public IParsedExplorer,
                                                   public IGraphModel,
                                                   public IModuleExplorer,
                                                   public IOTAStructureContext {
public:
    KX_INTERFACES(IExplorerController, IParsedExplorer, IGraphModel, IModuleExplorer, IOTAStructureContext)
    THTMLModuleExplorer();
    ~THTMLModuleExplorer() override;

    // The explorer itself.
    IPtr<IModuleExplorer> CreateExplorer() override;

    // IParsedExplorer
    void Parse() override;
    // The module changed: its text is taken again and the host's parse
    // thread is told.
    void Modified() override;

    // IGraphModel: the tree is the Structure view's, not a graph model's.
    IPtr<IGraphLocation> GetRoot() override { return {}; }
    IPtr<IGraphLocation> Get(const IPtr<IGraphLocation>&) override { return {}; }
    IPtr<IGraphLocation> Find(const IPtr<IInterface>&) override { return {}; }
    void AddModelListener(const IPtr<IGraphModelListener>&) override {}
    void RemoveModelListener(const IPtr<IGraphModelListener>&) override {}

    // IModuleExplorer
    void NewModule(const IPtr<IInterface>& Module) override;
    IPtr<IGraphLocation> LocationFromPos(int) override { return {}; }
    void Navigate(int, int& Target, int& Second) override { Target = Second = 0; }
    void CompleteClassAt(int, int& BeginPos, int& CodePos) override { BeginPos = CodePos = 0; }
    IPtr<IInterface> GetUpdater() override { return {}; }
    bool CanNew(const IPtr<IGraphLocation>&) override { return false; }
    IPtr<IGraphLocation> RequestNew(const IPtr<IGraphLocation>&) override { return {}; }

    // IOTAStructureContext
    HResult get_ContextIdent(QString& Value) override;
    HResult get_StructureType(QString& Value) override;
    HResult get_ViewOptions(int& Value) override;
    HResult Get_RootNodeCount(int& Value) override;
    HResult GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node) override;
    HResult NodeFocused(const IPtr<IOTAStructureNode>& Node) override;
    HResult NodeSelected(const IPtr<IOTAStructureNode>& Node) override;
    HResult DefaultNodeAction(const IPtr<IOTAStructureNode>& Node) override;
    HResult NodeEdited(const IPtr<IOTAStructureNode>& Node) override;
    HResult SameContext(const IPtr<IOTAStructureContext>& Other, bool& Same) override;
    HResult InitPopupMenu(const IPtr<IOTAStructureNode>& Node, TMenuItem* Menu) override;
    HResult AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index) override;
    HResult RemoveRootNode(const IPtr<IOTAStructureNode>& Node) override;

    QString ModuleFileName() const { return FModuleFileName; }
    // The builder of the tree shown (main thread).
    TMLDOMBuilder* MLDOMBuilder() const { return FMLDOMBuilder.get(); }
    TMLSymbolManager* MLSymbolManager() const { return FMLSymbolManager.get(); }

private:
    struct TSnapshot {
        QString FileName;
        QString Text;
        bool HasView = false;
    };
    struct TDelivery;
    std::unique_ptr<TMLDOMBuilder> newBuilder() const;
    void parseOnMainThread();
    void parseOnWorker();
    void takeSnapshot();
    // Main thread: the builder's tree replaces the one shown (null: none).
    void showTree(std::unique_ptr<TMLDOMBuilder> Builder);
    void refreshView();

    QString FModuleFileName;
    std::unique_ptr<TMLSymbolManager> FMLSymbolManager;
    std::unique_ptr<TMLDOMBuilder> FMLDOMBuilder;
    QList<IPtr<IOTAStructureNode>> FRootNodes;
    // Held by a build (the symbol manager's parser is used by one at a time).
    std::mutex FBuildLock;
    std::mutex FSnapshotLock;
    TSnapshot FSnapshot;
    std::shared_ptr<TDelivery> FDelivery;
};
