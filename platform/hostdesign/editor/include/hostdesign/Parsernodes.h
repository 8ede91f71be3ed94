// The host's parser-node machinery: trees of nodes over a language
// parser's symbols, as the Code Explorer and the Structure view show them.
// A node keeps its symbol (owned by the parse that made it), generates its
// children on first use and, given the symbol of a newer parse, refreshes
// them in place: children that stay are handed their new symbols, others
// are added or removed, and each change is reported through the caller's
// change sink.  Sub-list nodes describe their children as named tables of
// symbols (each with its node class and filter) and groups of tables;
// the machinery turns them into table and group nodes, drops empty ones,
// asks the node which groups to include and sorts groups by their sort
// strings and members by the node order.
#pragma once

#include "hostdesign/GraphModel.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Parsernodes {

// A symbol as the nodes see it.  Handle: what identifies it from one parse
// to the next (the nodes of a refreshed tree are matched by it).
class HOSTDESIGN_EXPORT TBaseSymbol {
public:
    explicit TBaseSymbol(QString AName = {}) : Name(std::move(AName)) {}
    virtual ~TBaseSymbol();
    virtual QString Handle() const { return Name; }
    // The symbols of one overloaded name (itself first); empty when not overloaded.
    virtual QList<TBaseSymbol*> Overloads() const { return {}; }

    QString Name;
    qsizetype Offset = -1; // the declaration's character offset
    int Line = 0;          // its 1-based line
};

// Symbols by name (without regard to case); owns them.  Thread-safe.
class HOSTDESIGN_EXPORT TSymbolTable {
public:
    virtual ~TSymbolTable();
    TBaseSymbol* FindSymbol(const QString& Name) const;
    // Replaces a symbol of the same name.
    TBaseSymbol* AddSymbol(std::unique_ptr<TBaseSymbol> Symbol);
    void Clear();
    int Count() const;
    QList<TBaseSymbol*> Symbols() const;

protected:
    mutable std::recursive_mutex FTableLock;

private:
    std::vector<std::unique_ptr<TBaseSymbol>> FSymbols;
};

// Old symbols to the symbols of a newer parse that stand for them.
using TSymbolMap = QHash<const TBaseSymbol*, TBaseSymbol*>;

// The order of member nodes.
enum TNodeOrder : int { noAlphabetic = 0, noSource = 1 };

class TNode;
// A change of a node: kind 0 removed or rebuilt, 1 added, 2 changed.
using TRecordChange = std::function<void(TNode* Node, int Kind)>;
inline constexpr int nckRemoved = 0;
inline constexpr int nckAdded = 1;
inline constexpr int nckChanged = 2;

// Node capabilities.
struct INewable : IInterface {
    KX_INTERFACE(INewable, IInterface, "{5F3A1C84-0B6E-4D29-8E71-A4C2D9B05E37}");
    virtual bool CanNew() = 0;
    // A new node (in-place edited to name the new declaration); null when none.
    virtual IPtr<IGraphLocation> NewNode() = 0;
};
struct ISearchable : IInterface {
    KX_INTERFACE(ISearchable, IInterface, "{0E9D4B27-61C3-4A8F-B5D0-7C1E38F2A946}");
    virtual QString GetSearchText() = 0;
};
struct IPositioning : IInterface {
    KX_INTERFACE(IPositioning, IInterface, "{A2C85E13-4F70-4B96-9D2A-E631B07F4C58}");
    virtual void GetPosition(int& Start, int& End) = 0;
};
// Renaming through an updater of the source (the language's unit updater).
struct IRenaming : IInterface {
    KX_INTERFACE(IRenaming, IInterface, "{7B4E0D96-2A15-4C83-A0F7-9E3D6C21B5A8}");
    virtual bool CanRename() = 0;
    virtual void Rename(const QString& NewName, const IPtr<IInterface>& Updater) = 0;
};
struct IStatefulNode : IInterface {
    KX_INTERFACE(IStatefulNode, IInterface, "{C6F1A370-8D24-4E5B-B98C-1D4A7E03F26B}");
    virtual bool Expand() = 0;
};
struct ISortString : IInterface {
    KX_INTERFACE(ISortString, IInterface, "{E8D2B5F9-3C61-4A07-8B4E-6F9A1C0D7E32}");
    virtual QString GetSortString() = 0;
};
struct INodeGraphModel : IInterface {
    KX_INTERFACE(INodeGraphModel, IInterface, "{41B7C9E2-D058-4F3A-96E1-2B8C5D7A0F94}");
    virtual IPtr<IGraphModel> GetModel() = 0;
};

class TSubListNode;

class HOSTDESIGN_EXPORT TNode : public TInterfacedObject, public IGraphLocation, public IOTAStructureNode {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode)
    TNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    ~TNode() override;

    virtual void GenerateChildren() {}
    virtual bool GetIncomplete(TBaseSymbol*) { return false; }
    bool HasChildren() override;
    virtual QString GetString();
    virtual int GetIndex() { return -1; }
    virtual QString GetEditString() { return GetString(); }
    // Keeps Symbol (from a newer parse) and refreshes generated children.
    virtual void NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange);
    // Points the node and its generated descendants at the symbols Map
    // gives for theirs (symbols not in it are kept): the refresh for a newer
    // parse whose symbols show the same, without generating anything again.
    virtual void RemapSymbols(const TSymbolMap& Map);

    TNode* ParentNode() const { return FParent; }
    TBaseSymbol* Symbol() const { return FSymbol; }
    int Order() const { return FOrder; }
    // Generates the children when not yet done.
    const QList<IPtr<TNode>>& Children();
    bool Generated() const { return FGenerated; }
    // The key the refresh matches children by (the symbol's handle by default).
    QString Key() const { return FKey.isEmpty() && FSymbol ? FSymbol->Handle() : FKey; }
    void SetKey(const QString& Key) { FKey = Key; }
    // Appends a child made elsewhere (a new-symbol node); the node becomes its parent.
    void AppendChild(const IPtr<TNode>& Child);
    // How many nodes of the process were ever appended by AppendChild and
    // still live: while none does, every node of every tree was generated.
    static int AppendedNodes();
    void RemoveChild(TNode* Child);
    // Drops every child (they lose their parent).
    void ClearChildren();

    // IGraphLocation
    QString GetText() override { return GetString(); }
    int GetImageIndex() override { return GetIndex(); }
    int GetChildCount() override { return int(Children().size()); }
    IPtr<IGraphLocation> GetChild(int Index) override;
    IPtr<IGraphLocation> GetParent() override { return IPtr<IGraphLocation>(FParent); }
    // IOTAStructureNode
    QString GetCaption() override { return GetString(); }
    bool GetExpanded() override;
    IPtr<IOTAStructureNode> GetStructureChild(int Index) override;

protected:
    // The children of a generation, kept (a refresh reconciles against them).
    void SetChildren(QList<IPtr<TNode>> Children);
    // Regenerates and reconciles: matched children get NewSymbol, the others are reported.
    virtual void RefreshChildren(const TRecordChange& RecordChange);
    void MarkGenerated() { FGenerated = true; }

    friend class TSubListNode;
    TNode* FParent;
    int FOrder;
    TBaseSymbol* FSymbol;
    QList<IPtr<TNode>> FChildren;
    bool FGenerated = false;
    bool FAppended = false;
    QString FKey;
};

class HOSTDESIGN_EXPORT TSymbolNode : public TNode {
public:
    using TNode::TNode;
};

// A node with a place in the source (its symbol's offset).
class HOSTDESIGN_EXPORT TPositionSymbolNode : public TSymbolNode, public IPositioning {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IPositioning)
    using TSymbolNode::TSymbolNode;
    void GetPosition(int& Start, int& End) override;
};

// A member of a class: renamed in place through the updater.
class HOSTDESIGN_EXPORT TFieldSymbolNode : public TSymbolNode, public IRenaming, public IOTAEditableStructureNode {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IRenaming, IOTAEditableStructureNode)
    using TSymbolNode::TSymbolNode;
    virtual QString GetClassName() { return {}; }
    // Renames the member; the base does nothing.
    virtual void DoRename(const QString&, const IPtr<IInterface>&) {}
    virtual int GetTop() { return 0; }
    bool CanRename() override { return true; }
    void Rename(const QString& NewName, const IPtr<IInterface>& Updater) override { DoRename(NewName, Updater); }
    QString GetEditCaption() override { return GetEditString(); }
    QString GetEditString() override { return FSymbol ? FSymbol->Name : QString(); }
};

class TMethodSignatureNode;

// A method; an overloaded one has one signature child per overload.
class HOSTDESIGN_EXPORT TMethodSymbolNode : public TFieldSymbolNode {
public:
    using TFieldSymbolNode::TFieldSymbolNode;
    bool IsOverloaded() const { return FSymbol && FSymbol->Overloads().size() > 1; }
    bool HasChildren() override { return IsOverloaded(); }
    void GenerateChildren() override;
    virtual IPtr<TNode> CreateSignatureNode(TBaseSymbol* Symbol);
};

class HOSTDESIGN_EXPORT TMethodSignatureNode : public TSymbolNode {
public:
    using TSymbolNode::TSymbolNode;
    bool HasChildren() override { return false; }
};

// A placeholder for a declaration about to be typed: its in-place edit names it.
class HOSTDESIGN_EXPORT TNewSymbolNode : public TNode, public IRenaming, public IOTAEditableStructureNode {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IRenaming, IOTAEditableStructureNode)
    using TNode::TNode;
    QString GetString() override { return {}; }
    QString GetEditString() override { return {}; }
    bool HasChildren() override { return false; }
    virtual QString GetClassName() { return {}; }
    virtual void DoRename(const QString&, const IPtr<IInterface>&) {}
    bool CanRename() override { return true; }
    void Rename(const QString& NewName, const IPtr<IInterface>& Updater) override { DoRename(NewName, Updater); }
    QString GetEditCaption() override { return GetEditString(); }
};

// The folder of one table (a category of members).
class HOSTDESIGN_EXPORT TTableNode : public TSymbolNode {
public:
    using TSymbolNode::TSymbolNode;
    bool HasChildren() override { return true; }
};

// A group of tables (a visibility section, the uses clauses).
class HOSTDESIGN_EXPORT TGroupSymbolNode : public TSymbolNode {
public:
    using TSymbolNode::TSymbolNode;
    bool HasChildren() override { return true; }
};

using TNodeFactory = std::function<IPtr<TNode>(TNode* Parent, int Order, TBaseSymbol* Symbol)>;
using TSymbolFilter = std::function<bool(TBaseSymbol* Symbol)>;

// What a sub-list node's children are: tables of symbols and groups of
// tables, in order.  An item with a Group is a group; otherwise a table.
class TTablesSymbol;
struct TTableItem {
    QString Name;
    QList<TBaseSymbol*> Symbols;
    TNodeFactory Factory;
    TSymbolFilter Filter; // empty: every symbol
    std::shared_ptr<TTablesSymbol> Group;
};
class HOSTDESIGN_EXPORT TTablesSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    TTablesSymbol& AddTable(const QString& Name, QList<TBaseSymbol*> Symbols, TNodeFactory Factory,
                            TSymbolFilter Filter = {});
    // A group; fill its tables through the answer.
    TTablesSymbol& AddGroup(const QString& Name);
    QList<TTableItem> Items;
    // The table symbols named after the tables (what table nodes carry).
    std::vector<std::unique_ptr<TBaseSymbol>> TableSymbols;
};

class HOSTDESIGN_EXPORT TSubListNode : public TSymbolNode {
public:
    TSubListNode(TNode* Parent, int Order, TBaseSymbol* Symbol) : TSymbolNode(Parent, Order, Symbol) {}
    bool HasChildren() override;
    void GenerateChildren() override;
    // The tables and groups of Symbol.
    virtual std::shared_ptr<TTablesSymbol> GenSubListTable(TBaseSymbol* Symbol) = 0;
    // Whether a group or table (named by Symbol) is shown.
    virtual bool IncludeGroup(TBaseSymbol*) { return true; }
    virtual TNodeFactory GroupNodeClass();
    // True: each table is a folder node; false: its members sit directly under the node or group.
    bool Grouping() const { return FGrouping; }
    void SetGrouping(bool Value) { FGrouping = Value; }

    void RemapSymbols(const TSymbolMap& Map) override;

protected:
    void RefreshChildren(const TRecordChange& RecordChange) override;
    bool FGrouping = true;

private:
    QList<IPtr<TNode>> BuildFolders(TNode* Parent, const TTablesSymbol& Tables, const QString& KeyPrefix,
                                    const QList<IPtr<TNode>>& Old, const TRecordChange* RecordChange);
    QList<IPtr<TNode>> BuildMembers(TNode* Parent, const TTableItem& Table, const QString& KeyPrefix,
                                    const QList<IPtr<TNode>>& Old, const TRecordChange* RecordChange);
    std::shared_ptr<TTablesSymbol> FTables;
};

// Host: a member with a class context whose symbol is a type of its own (properties).
class HOSTDESIGN_EXPORT TClassSymbolNode : public TFieldSymbolNode {
public:
    using TFieldSymbolNode::TFieldSymbolNode;
};

// The first node (depth first, generating children) for which Match answers true.
HOSTDESIGN_EXPORT IPtr<TNode> FindNode(TNode* Root, const std::function<bool(TNode*)>& Match);

} // namespace Parsernodes
