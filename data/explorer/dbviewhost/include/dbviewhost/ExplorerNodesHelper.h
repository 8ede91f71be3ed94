// The explorer's node model over the host's virtual tree: what a node
// stores (its item and the scopes in force there), how its text, image,
// name, identity and drag data come from its item, how children are built
// from items (static items become nodes, collection items are enumerated
// with each element bound under the collection's scope name), and how
// nodes are found again by identity, item or name.
#pragma once

#include "dbviewhost/Export.h"
#include "hostcontrols/VirtualTrees.h"
#include "hostdesign/DataExplorerIntf.h"

#include <QHash>
#include <QStringList>

class QIODevice;

// An item of the IDE that stands for another item (a node may hold it in
// place of the item itself).
struct IDataExplorerIDEItem : IInterface {
    KX_INTERFACE(IDataExplorerIDEItem, IInterface, "{86EC7BF9-6B5E-4B80-B0AA-51ECE1EEF669}");
    virtual IPtr<IOTADataExplorerItem> GetItem() = 0;
};

// What each tree node stores.
struct DBVIEWHOST_EXPORT TNodeData {
    IPtr<IOTADataExplorerItem> Item;
    TScopeArray Scopes;

    // Static item: the display name, "(undefined item)" unless a string.
    // Others: "RootItem" for a root, "Root" without an item, else empty.
    QString GetText();
    // Static item: the image expression's integer, else the fixed index.
    int GetImageIndex();
    QString GetName();
    QObject* GetIdentity();
    // Static item: the object expression's value when it is persistent.
    QObject* GetInspectObj();
    bool GetCanDrop();
    // True when a stream of the item has that format; each such stream
    // writes into Stream when one is given.
    bool GetComponentStream(quint16 Format, QIODevice* Stream);
};

// The scope stack of a walk: names (exact) to objects.
class DBVIEWHOST_EXPORT TScopeList {
public:
    // A name that is present raises EListError.
    void Add(const QString& Name, QObject* Object);
    void Remove(const QString& Name) { FStack.remove(Name); }
    // Adds each scope whose name is not present yet.
    void AddRange(const TScopeArray& Scopes);
    TScopeArray ToArray() const;
    bool Contains(const QString& Name) const { return FStack.contains(Name); }

private:
    QHash<QString, QObject*> FStack;
};

// A node's path as names, the outermost first.
class DBVIEWHOST_EXPORT TNodePath {
public:
    void Push(const QString& Name) { FList.prepend(Name); }
    QString Pop() { return FList.isEmpty() ? QString() : FList.takeFirst(); }
    QString Peek() const { return FList.value(0); }
    void Clear() { FList.clear(); }
    TNodePath Clone() const { return *this; }
    QString ToStr() const { return FList.join(QLatin1Char('.')); }
    const QStringList& Names() const { return FList; }

private:
    QStringList FList;
};

// Class methods only.
class DBVIEWHOST_EXPORT TDataNodeHelper {
public:
    // With a stack: the scopes of the parent's chain and the item are added
    // to it (kept there), and a disabled item gives no node.
    static PVirtualNode AddNode(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                const IPtr<IOTADataExplorerItem>& Item);
    static void AddChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                              const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse);
    static void RefreshChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                  const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse);
    // Raises what the expressions raise; an enumerated object is freed and
    // its scope name unbound on every path.
    static void AddOrRefreshChildNodes(TBaseVirtualTree* Tree, PVirtualNode Parent, TScopeList* ScopeStack,
                                       const QList<IPtr<IOTADataExplorerItem>>& Items, bool Recurse, bool Refresh);
    static void RemoveNode(TBaseVirtualTree* Tree, PVirtualNode Node);
    static void RemoveNode(TBaseVirtualTree* Tree, const IPtr<IOTADataExplorerItem>& Item);

    static TNodeData* GetNodeData(TBaseVirtualTree* Tree, PVirtualNode Node);
    static IPtr<IOTADataExplorerItem> GetNodeItem(TBaseVirtualTree* Tree, PVirtualNode Node);
    static QObject* GetNodeIdentity(TBaseVirtualTree* Tree, PVirtualNode Node);
    static QString GetNodeName(TBaseVirtualTree* Tree, PVirtualNode Node);
    static QString GetNodeText(TBaseVirtualTree* Tree, PVirtualNode Node);
    static void GetNodePath(TBaseVirtualTree* Tree, PVirtualNode Node, TNodePath& Path);
    static QString GetNodePathStr(TBaseVirtualTree* Tree, PVirtualNode Node);

    static PVirtualNode GetNextNode(PVirtualNode Node);
    static PVirtualNode FindIdentityNode(TBaseVirtualTree* Tree, QObject* Identity);
    static PVirtualNode FindItemNode(TBaseVirtualTree* Tree, PVirtualNode Start,
                                     const IPtr<IOTADataExplorerItem>& Item);
    static PVirtualNode FindChildNodeName(TBaseVirtualTree* Tree, PVirtualNode ParentNode, const QString& Name,
                                          bool CheckChildren);
    static bool GotoNode(TBaseVirtualTree* Tree, PVirtualNode Node, bool DoSelect);
    // The first node from the first visible one on, in pre-order, whose name
    // matches the regular expression; an invalid expression raises
    // EConvertError naming it.
    static PVirtualNode FindVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive);
    static bool GotoVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive);
    static bool ToggleVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive);
    static bool ExpandVisibleNode(TBaseVirtualTree* Tree, const QString& NodeName, bool CaseSensitive);
    static void MakeNodeVisible(PVirtualNode Node, bool RecurseToRoot);
    static void MakeChildNodesVisible(PVirtualNode Node, bool RecurseToAllChildren);

    // Two references to the same item object.
    static bool SameItem(const IPtr<IOTADataExplorerItem>& A, const IPtr<IOTADataExplorerItem>& B);
};
