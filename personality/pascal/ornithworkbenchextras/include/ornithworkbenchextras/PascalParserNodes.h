// The Pascal nodes of the Code Explorer: what each node of a unit's tree
// shows, which children it generates and how they are grouped (tables of
// fields, methods, properties, nested types; visibility groups), filtered
// and ordered; the process-wide category map and the option cache that
// turns the host's Code Explorer options into the values the nodes read.
// The model that owns a tree is in UnitInfoModel.h.
#pragma once

#include "ornithworkbenchextras/Export.h"

#include "hostcore/Events.h"
#include "hostdesign/Parsernodes.h"
#include "ornithhostcore/PascalUnitSymbols.h"

#include <QString>

#include <atomic>

namespace PascalParserNodes {

using Parsernodes::INewable;
using Parsernodes::INodeGraphModel;
using Parsernodes::IPositioning;
using Parsernodes::IRenaming;
using Parsernodes::ISearchable;
using Parsernodes::ISortString;
using Parsernodes::IStatefulNode;
using Parsernodes::nckAdded;
using Parsernodes::nckChanged;
using Parsernodes::nckRemoved;
using Parsernodes::noAlphabetic;
using Parsernodes::noSource;
using Parsernodes::TBaseSymbol;
using Parsernodes::TFieldSymbolNode;
using Parsernodes::TGroupSymbolNode;
using Parsernodes::TMethodSignatureNode;
using Parsernodes::TMethodSymbolNode;
using Parsernodes::TNewSymbolNode;
using Parsernodes::TNode;
using Parsernodes::TNodeFactory;
using Parsernodes::TNodeOrder;
using Parsernodes::TPositionSymbolNode;
using Parsernodes::TRecordChange;
using Parsernodes::TSubListNode;
using Parsernodes::TSymbolFilter;
using Parsernodes::TSymbolMap;
using Parsernodes::TSymbolNode;
using Parsernodes::TSymbolTable;
using Parsernodes::TTableNode;
using Parsernodes::TTablesSymbol;

// Only declared here: UnitInfoModel.h includes this header, so including it back would make a
// circle. A pointer is enough, since the unit node stores the model without using its members in
// this header.
class TUnitInfoModel;

// Category display names.
inline const QString sInterfaces = QStringLiteral("Interfaces");
inline const QString sFields = QStringLiteral("Fields");
inline const QString sProperties = QStringLiteral("Properties");
inline const QString sMethods = QStringLiteral("Methods");
inline const QString sPrivate = QStringLiteral("Private");
inline const QString sStrictPrivate = QStringLiteral("Strict Private");
inline const QString sPublic = QStringLiteral("Public");
inline const QString sProtected = QStringLiteral("Protected");
inline const QString sStrictProtected = QStringLiteral("Strict Protected");
inline const QString sPublished = QStringLiteral("Published");
inline const QString sUses = QStringLiteral("Uses");
inline const QString sClasses = QStringLiteral("Classes");
inline const QString sProcedures = QStringLiteral("Procedures");
inline const QString sTypes = QStringLiteral("Types");
inline const QString sVariables = QStringLiteral("Variables/Constants");
// The trailing space belongs to the text, so a unit name can be appended to it directly.
inline const QString sUnit = QStringLiteral("Unit ");
inline const QString sUnitName = QStringLiteral("<unit name>");
// Holds the same text as sProperties, so a comparison or lookup by text cannot tell the two apart.
inline const QString sPropertiesItem = QStringLiteral("Properties");

// An entry of the category map: the option-name prefix and the visibility code.
class ORNITHWORKBENCHEXTRAS_EXPORT TStateMapEntry : public TBaseSymbol {
public:
    // Takes the prefix by value and moves it into the field, so a temporary passed in is not
    // copied a second time.
    TStateMapEntry(const QString& Name, QString Prefix, int AAccess)
        : TBaseSymbol(Name), NamePrefix(std::move(Prefix)), Access(AAccess)
    {}
    QString NamePrefix;
    int Access;
};
// The map exists between initialization() and finalization(). A reference kept beyond
// finalization() dangles.
ORNITHWORKBENCHEXTRAS_EXPORT TSymbolTable& CategoryMap();

// The cached answers for one category, found by its name. The defaults show a category collapsed
// but visible until its options say otherwise.
class ORNITHWORKBENCHEXTRAS_EXPORT TOptionCacheItem : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString SortString;
    // Tells a sort string that has not been worked out yet from one that is known and happens to
    // be empty; testing SortString for emptiness would confuse the two.
    bool SortKnown = false;
    bool IsVisible = true;
    bool IsExpanded = false;
};

// The cache is itself the symbol table that holds its TOptionCacheItem entries by category. The
// options that apply to the whole tree are kept beside them as plain fields, so reading those
// needs no lookup.
class ORNITHWORKBENCHEXTRAS_EXPORT TOptionCache : public TSymbolTable {
public:
    ~TOptionCache() override;
    // Pairs with DisconnectListener: FIsListening records whether the cache is registered with the
    // host, and FCookie keeps the number that identifies the registration when it is undone.
    void ConnectListener();
    void DisconnectListener();
    bool IsListening() const { return FIsListening; }
    void UpdateProperties();
    void StateModified();
    void PreLoadCategories();
    QString PrefixFor(const QString& Category) const;
    // Not const, like IsExpanded and SortString below, which leaves these queries free to add or
    // fill the category's item on demand. They therefore cannot be asked through a const cache,
    // while PrefixFor can.
    bool IsVisible(const QString& Category);
    bool IsExpanded(const QString& Category);
    QString SortString(const QString& Category);

    bool DeclarationSyntax() const { return FDeclarationSyntax; }
    bool Visibility() const { return FVisibility; }
    bool ProjectOnly() const { return FProjectOnly; }
    int Grouping() const { return FGrouping; }
    TNodeOrder Sorting() const { return FSorting; }
    QString CategoryOrder() const;
    // Counts the options changes (a tree made before one is generated again).
    int Generation() const { return FGeneration.load(); }

    // Sent (with the cache) after each options change.
    TMulticastEvent<TOptionCache*> EvModified;

private:
    TOptionCacheItem* AddCacheItem(const QString& Category);
    TOptionCacheItem* Find(const QString& Category);

    bool FIsListening = false;
    QString FSortString;
    // The initial values of this and the option fields below are what the getters answer until the
    // host's options have been read.
    bool FDeclarationSyntax = true;
    bool FVisibility = true;
    bool FProjectOnly = false;
    int FGrouping = 0;
    TNodeOrder FSorting = noAlphabetic;
    int FCookie = 0;
    // Atomic because a tree can be refreshed for a delivery from the parse thread while the
    // options change elsewhere. Class, interface and unit nodes keep the count they last saw in
    // FOptionsSeen and compare it with this one.
    std::atomic<int> FGeneration{0};
};
// Lives as long as the category map: made in initialization() and freed in finalization(), so
// nodes must not read options after that.
ORNITHWORKBENCHEXTRAS_EXPORT TOptionCache& OptionCache();

// The class names enclosing a node, outermost first, joined by ".".
ORNITHWORKBENCHEXTRAS_EXPORT QString EnclosingClassName(TNode* Node);

class ORNITHWORKBENCHEXTRAS_EXPORT TPascalFieldSymbolNode : public TFieldSymbolNode, public INewable {
public:
    // Lists the interfaces that come through the base class as well as INewable, the one added
    // here. An interface added as a base has to be named in this list too, or clients asking for
    // it will not find it.
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IRenaming, IOTAEditableStructureNode, INewable)
    using TFieldSymbolNode::TFieldSymbolNode;
    QString GetString() override;
    // Gives the full path and not just the nearest class: for a field of TInner nested in TOuter
    // the answer is "TOuter.TInner", which keeps equally named nested classes apart.
    QString GetClassName() override { return EnclosingClassName(this); }
    int GetTop() override;
    void DoRename(const QString& NewText, const IPtr<IInterface>& Updater) override;
    bool CanNew() override { return true; }
    IPtr<IGraphLocation> NewNode() override;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TPascalMethodSymbolNode : public TMethodSymbolNode, public INewable {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IRenaming, IOTAEditableStructureNode, INewable)
    using TMethodSymbolNode::TMethodSymbolNode;
    QString GetString() override;
    QString GetClassName() override { return EnclosingClassName(this); }
    // Lets the base class ask for a signature child without knowing the Pascal node type;
    // TPascalMethodSignatureNode is the Pascal version, with its own display text.
    IPtr<TNode> CreateSignatureNode(TBaseSymbol* Symbol) override;
    void DoRename(const QString& NewText, const IPtr<IInterface>& Updater) override;
    bool CanNew() override { return true; }
    IPtr<IGraphLocation> NewNode() override;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TPascalMethodSignatureNode : public TMethodSignatureNode {
public:
    using TMethodSignatureNode::TMethodSignatureNode;
    QString GetString() override;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TPascalNewSymbolNode : public TNewSymbolNode {
public:
    using TNewSymbolNode::TNewSymbolNode;
    // The new member has to land in the class the node stands in, so the whole nesting path counts
    // here, not only the innermost name.
    QString GetClassName() override { return EnclosingClassName(this); }
    // Adds a member from the typed text, in the visibility of the group it stands in (public outside groups).
    void DoRename(const QString& NewText, const IPtr<IInterface>& Updater) override;
    // Worked out from the node's place in the tree, as the class stores no visibility of its own.
    // Ask while the node is still attached to its parent.
    int Visibility();
};

class ORNITHWORKBENCHEXTRAS_EXPORT TUsesSymbolNode : public TPositionSymbolNode, public INewable, public ISearchable {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IPositioning, INewable, ISearchable)
    using TPositionSymbolNode::TPositionSymbolNode;
    // The GetIndex overrides in this header return distinct constants: 0 for the unit, 2 for
    // classes, 3 for interfaces, 4 for properties, 5 for uses and 10 for types.
    int GetIndex() override { return 5; }
    bool HasChildren() override { return false; }
    bool CanNew() override { return true; }
    IPtr<IGraphLocation> NewNode() override;
    QString GetSearchText() override { return GetString(); }
};

// A placeholder for a unit name still to be typed. It displays no text but offers sUnitName for
// editing, and the typed name arrives through Rename, so renaming this node means entering a new
// unit rather than changing an existing one.
class ORNITHWORKBENCHEXTRAS_EXPORT TNewUsesSymbolNode : public TSymbolNode,
                                                        public IOTAEditableStructureNode,
                                                        public IRenaming {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IOTAEditableStructureNode, IRenaming)
    // Adds itself to Parent.
    TNewUsesSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    QString GetString() override { return {}; }
    QString GetEditString() override { return sUnitName; }
    QString GetEditCaption() override { return GetEditString(); }
    bool HasChildren() override { return false; }
    bool CanRename() override { return true; }
    void Rename(const QString& NewName, const IPtr<IInterface>& Updater) override;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TTypeSymbolNode : public TPositionSymbolNode, public ISearchable {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IPositioning, ISearchable)
    using TPositionSymbolNode::TPositionSymbolNode;
    int GetIndex() override { return 10; }
    bool HasChildren() override { return false; }
    QString GetSearchText() override { return GetString(); }
};

// Common base of the class, interface and unit nodes below, so group filtering, the choice of
// group node class and the expanded state are decided in one place. A change here affects all
// three.
class ORNITHWORKBENCHEXTRAS_EXPORT TPascalSubListNode : public TSubListNode, public IStatefulNode {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IStatefulNode)
    using TSubListNode::TSubListNode;
    bool IncludeGroup(TBaseSymbol* Symbol) override;
    TNodeFactory GroupNodeClass() override;
    bool Expand() override;
};

// Implements ISortString so that a group can be ordered by a key other than its displayed name,
// for example to keep visibility groups in a chosen order instead of an alphabetic one.
class ORNITHWORKBENCHEXTRAS_EXPORT TPascalGroupSymbolNode : public TGroupSymbolNode,
                                                            public IStatefulNode,
                                                            public ISortString {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IStatefulNode, ISortString)
    using TGroupSymbolNode::TGroupSymbolNode;
    bool Expand() override;
    QString GetSortString() override;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TClassSymbolNode : public TPascalSubListNode,
                                                      public IOTAEditableStructureNode,
                                                      public IRenaming,
                                                      public INewable,
                                                      public ISearchable,
                                                      public IPositioning {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IStatefulNode, IOTAEditableStructureNode, IRenaming, INewable,
                  ISearchable, IPositioning)
    TClassSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    // The node survives a new parse: it takes over the fresh symbol and reports differences
    // through RecordChange, so listeners can update single nodes instead of the whole tree.
    void NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange) override;
    std::shared_ptr<TTablesSymbol> GenSubListTable(TBaseSymbol* Symbol) override;
    QString GetString() override;
    int GetIndex() override { return 2; }
    void GetPosition(int& Start, int& End) override;
    bool CanNew() override { return true; }
    IPtr<IGraphLocation> NewNode() override;
    bool CanRename() override { return true; }
    void Rename(const QString& NewName, const IPtr<IInterface>& Updater) override;
    // With no class symbol this is an empty string, and so are the edit caption and the search
    // text, which both go through it.
    QString GetEditString() override { return FClassSymbol ? FClassSymbol->Name : QString(); }
    QString GetEditCaption() override { return GetEditString(); }
    // Searches match the bare class name, not the display text from GetString as in uses and type
    // nodes.
    QString GetSearchText() override { return GetEditString(); }
    // A borrowed pointer. NewSymbol and RemapSymbols can replace it, so do not keep it across a
    // refresh.
    Symbols::TClassSymbol* ClassSymbol() const { return FClassSymbol; }
    void GenerateChildren() override;
    // Used when a parse only moved symbols: the children stay and their pointers are exchanged
    // through Map. A node with its own typed symbol pointer has to exchange that as well as the
    // base's, or it would go on pointing into the previous parse.
    void RemapSymbols(const TSymbolMap& Map) override;

private:
    Symbols::TClassSymbol* FClassSymbol;
    int FOptionsSeen; // the options generation the children were made under
};

// Unlike the class node it lists neither IRenaming nor INewable, so a client that asks for them
// finds an interface node open to positioning and searching but not to editing.
class ORNITHWORKBENCHEXTRAS_EXPORT TInterfaceSymbolNode : public TPascalSubListNode,
                                                          public ISearchable,
                                                          public IPositioning {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IStatefulNode, ISearchable, IPositioning)
    TInterfaceSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    void NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange) override;
    std::shared_ptr<TTablesSymbol> GenSubListTable(TBaseSymbol* Symbol) override;
    QString GetString() override;
    int GetIndex() override { return 3; }
    void GetPosition(int& Start, int& End) override;
    QString GetSearchText() override { return FInterfaceSymbol ? FInterfaceSymbol->Name : QString(); }
    void GenerateChildren() override;
    void RemapSymbols(const TSymbolMap& Map) override;

private:
    Symbols::TInterfaceSymbol* FInterfaceSymbol;
    // If the children were made under generation 3 and OptionCache().Generation() now gives 4,
    // they follow outdated options and must be generated again even when the symbols are
    // unchanged.
    int FOptionsSeen;
};

// The base must be written with Parsernodes:: in front. The plain name TClassSymbolNode means the
// class node declared above in this namespace, which is also why the using list leaves the other
// one out.
class ORNITHWORKBENCHEXTRAS_EXPORT TPropertySymbolNode : public Parsernodes::TClassSymbolNode,
                                                         public INewable,
                                                         public IPositioning,
                                                         public ISearchable {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IRenaming, IOTAEditableStructureNode, INewable, IPositioning,
                  ISearchable)
    TPropertySymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    bool GetIncomplete(TBaseSymbol* Symbol) override;
    QString GetString() override;
    int GetIndex() override { return 4; }
    bool HasChildren() override { return false; }
    void NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange) override;
    QString GetClassName() override { return EnclosingClassName(this); }
    void DoRename(const QString& NewText, const IPtr<IInterface>& Updater) override;
    void GetPosition(int& Start, int& End) override;
    bool CanNew() override { return true; }
    IPtr<IGraphLocation> NewNode() override;
    QString GetSearchText() override { return GetEditString(); }
    void RemapSymbols(const TSymbolMap& Map) override;

private:
    // The typed view of the node's symbol, not owned. NewSymbol and RemapSymbols both have to keep
    // it in step with the symbol held by the base.
    Symbols::TPropertySymbol* FPropertySymbol;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TUnitSymbolNode : public TPascalSubListNode, public INodeGraphModel {
public:
    KX_INTERFACES(IGraphLocation, IOTAStructureNode, IStatefulNode, INodeGraphModel)
    TUnitSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol);
    // For the root of a model's tree: Model is what GetModel answers for, until ForgetModel is
    // called.
    TUnitSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol, TUnitInfoModel* Model);
    void NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange) override;
    std::shared_ptr<TTablesSymbol> GenSubListTable(TBaseSymbol* Symbol) override;
    QString GetString() override;
    int GetIndex() override { return 0; }
    // Can return null, so callers have to test the result before using it.
    IPtr<IGraphModel> GetModel() override;
    Symbols::TUnitSymbol* UnitSymbol() const { return FUnitSymbol; }
    // The model is going: GetModel answers nothing from now on.
    void ForgetModel() { FModel = nullptr; }
    void GenerateChildren() override;
    // How many refreshes pointed the tree at moved symbols instead of generating it again.
    int MovedRefreshes() const { return FMovedRefreshes; }

private:
    Symbols::TUnitSymbol* FUnitSymbol;
    int FOptionsSeen;
    int FMovedRefreshes = 0;
    // A raw pointer because a counted reference back to the owner would form a cycle and keep both
    // alive. Atomic so that ForgetModel on one thread and GetModel on another do not race on the
    // pointer itself.
    std::atomic<TUnitInfoModel*> FModel{nullptr}; // the model owns this node
};

// Unit sections: the category map and the option cache are made and freed.
ORNITHWORKBENCHEXTRAS_EXPORT void initialization();
// Call it after the trees and models are gone, since their nodes read the option cache and the
// category map that are freed here.
ORNITHWORKBENCHEXTRAS_EXPORT void finalization();

} // namespace PascalParserNodes
