// The designer's markup document model: a tree of nodes (elements, close
// tags, attributes, text, comments, server script, directives, the document
// type) built from the markup parser's reports.  Every node is also a node
// of the host's Structure view.
//
// Parent and child hold each other, so a tree lives until TMLDOM::FreeNode
// or TMLDOM::Reset takes it apart; both work without recursion, whatever
// the depth.
//
//     TMLDOM dom;
//     dom.SetMLSymbolManager(&manager);   // row and column from its parser
//     IPtr<IDOMNode> p = dom.AppendChild(dom.Root(), "p", ttOpen, 0, 3, false);
//     dom.AddAttribute(p, nullptr, "id", "\"x\"", 3, 9);
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/GraphModel.h"
#include "markupcompletion/MLParserUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class TMLSymbolManager;

enum TNodeType { ntNode, ntAttribute, ntXML };

struct IDOMNode;
using TDOMNodeList = QList<IPtr<IDOMNode>>;

// A node of the document.  The Structure view's operations answer a result
// code and never raise; the others are ordinary calls.
struct IDOMNode : IOTAStructureNode {
    KX_INTERFACE(IDOMNode, IOTAStructureNode, "{28EDF67D-2CE5-4CEF-8AFF-EF572404ECE0}");
    // The Structure view's face.
    virtual HResult AddChildNode(const IPtr<IDOMNode>& Node, int Index, int& NewIndex) = 0;
    virtual HResult Get_Caption(QString& Value) = 0;
    virtual HResult Get_ChildCount(int& Value) = 0;
    virtual HResult Get_Child(int Index, IPtr<IDOMNode>& Value) = 0;
    virtual HResult Get_Expanded(int& Value) = 0;
    virtual HResult Set_Expanded(int Value) = 0;
    virtual HResult Get_Focused(int& Value) = 0;
    virtual HResult Set_Focused(int Value) = 0;
    virtual HResult Get_Hint(QString& Value) = 0;
    virtual HResult Get_ImageIndex(int& Value) = 0;
    virtual HResult Get_Name(QString& Value) = 0;
    virtual HResult Get_Parent(IPtr<IDOMNode>& Value) = 0;
    virtual HResult Get_Selected(int& Value) = 0;
    virtual HResult Set_Selected(int Value) = 0;
    virtual HResult Get_StateIndex(int& Value) = 0;
    // The node's source position (column, row); valid while the node lives.
    virtual HResult Get_Data(const TOTAEditPos*& Value) = 0;
    virtual HResult Set_Data(int Value) = 0;
    virtual HResult RemoveChildNode(int Index) = 0;
    // Its own.
    virtual int AddAttribute(const IPtr<IDOMNode>& Node) = 0;
    virtual int AddChild(const IPtr<IDOMNode>& Node) = 0;
    virtual int AttributeCount() = 0;
    virtual int ChildCount() = 0;
    // The first attribute named Name (without case): its index and node; -1
    // and null when there is none.  Always the current index.
    virtual int FindAttribute(const QString& Name, IPtr<IDOMNode>& Node) = 0;
    virtual int FindAttribute(const QString& Name) = 0;
    virtual QString Name() = 0;
    // The name itself, without a copy: for questions asked while the node
    // is held and its name is not set.
    virtual const QString& NameRef() = 0;
    virtual void Set_Name(const QString& Value) = 0;
    virtual IPtr<IDOMNode> ParentNode() = 0;
    // The same without a reference of its own: for questions asked while
    // the node is held.
    virtual IDOMNode* ParentPtr() = 0;
    virtual void Set_Parent(const IPtr<IDOMNode>& Value) = 0;
    virtual int Get_Hash() = 0;
    virtual void Set_Hash(int Value) = 0;
    // The lists themselves (null before the first node); callers delete
    // from them directly.
    virtual TDOMNodeList* Get_Attributes() = 0;
    virtual TDOMNodeList* Get_Children() = 0;
    virtual int Get_ChildIndex() = 0;
    virtual void Set_ChildIndex(int Value) = 0;
    virtual bool Get_Empty() = 0;
    virtual void Set_Empty(bool Value) = 0;
    virtual int Get_Level() = 0;
    virtual void Set_Level(int Value) = 0;
    virtual IPtr<IDOMNode> Get_OpeningNode() = 0;
    virtual void Set_OpeningNode(const IPtr<IDOMNode>& Value) = 0;
    virtual bool Get_Closed() = 0;
    virtual void Set_Closed(bool Value) = 0;
    virtual int Get_OffsetStart() = 0;
    virtual void Set_OffsetStart(int Value) = 0;
    virtual int Get_OffsetEnd() = 0;
    virtual void Set_OffsetEnd(int Value) = 0;
    virtual int Get_Row() = 0;
    virtual void Set_Row(int Value) = 0;
    virtual int Get_Col() = 0;
    virtual void Set_Col(int Value) = 0;
    virtual TTagType Get_TagType() = 0;
    virtual void Set_TagType(TTagType Value) = 0;
    virtual TNodeType Get_NodeType() = 0;
    virtual void Set_NodeType(TNodeType Value) = 0;
    virtual bool Get_SchemaAttr() = 0;
    virtual void Set_SchemaAttr(bool Value) = 0;
    // The attribute value as written, quotes included (UTF-8).
    virtual QByteArray Get_NodeValue() = 0;
    virtual void Set_NodeValue(const QByteArray& Value) = 0;
    virtual bool Get_HasNameSpace() = 0;
    virtual void Set_HasNameSpace(bool Value) = 0;
    virtual void Reset() = 0;
};

struct IDOMAttributeHolder : IDOMNode {
    KX_INTERFACE(IDOMAttributeHolder, IDOMNode, "{6A0BC872-19B8-4C5C-BE17-8111A9EF9BE7}");
};

// A new node, as TMLDOM makes them (tag type ttOpen, level, row and column
// -1).
WEBPAGEDESIGNER_EXPORT IPtr<IDOMNode> NewDOMNode();
// The message of the last failed Structure-view call of this thread.
WEBPAGEDESIGNER_EXPORT QString LastStructureError();

class WEBPAGEDESIGNER_EXPORT TMLDOM {
public:
    TMLDOM();
    ~TMLDOM();
    TMLDOM(const TMLDOM&) = delete;
    TMLDOM& operator=(const TMLDOM&) = delete;

    IPtr<IDOMNode> Root() const { return FRoot; }
    bool GenerateWarnings() const { return FGenerateWarnings; }
    void SetGenerateWarnings(bool Value) { FGenerateWarnings = Value; }
    TMLSymbolManager* MLSymbolManager() const { return FMLSymbolManager; }
    void SetMLSymbolManager(TMLSymbolManager* Value) { FMLSymbolManager = Value; }

    // Frees the tree and makes a fresh root "DOCUMENT" of level 0.
    void Reset();
    // Hands the tree over (its root) and makes a fresh root as Reset does;
    // the caller frees it with FreeNode.
    IPtr<IDOMNode> TakeTree();
    IPtr<IDOMNode> NewNode(const QString& Name, const IPtr<IDOMNode>& Parent);
    // A node under Parent (the root's list when Parent is null, level 0),
    // with the parser's line and column.
    IPtr<IDOMNode> AppendChild(const IPtr<IDOMNode>& Parent, const QString& Name, TTagType TagType, int OffsetStart,
                               int OffsetEnd, bool Closed);
    // Raises "Node cannot be nil" for a null Node.  Tag is not used.
    IPtr<IDOMNode> AddAttribute(const IPtr<IDOMNode>& Node, const IPtr<IOTAMLTag>& Tag, const QString& Attribute,
                                const QString& Value, int OffsetStart, int OffsetEnd);
    // The same with the value as written already in UTF-8.
    IPtr<IDOMNode> AddAttribute(const IPtr<IDOMNode>& Node, const QString& Attribute, const QByteArray& Value,
                                int OffsetStart, int OffsetEnd);
    static int FindAttrByName(const IPtr<IDOMNode>& Node, const QString& Name, IPtr<IDOMNode>& AttrNode);
    static IPtr<IDOMNode> NextSibling(const IPtr<IDOMNode>& Node);
    static IPtr<IDOMNode> PreviousSibling(const IPtr<IDOMNode>& Node);
    // Whether an ancestor below the root has a prefixed name.
    bool IsASPChild(const IPtr<IDOMNode>& Node) const;
    // Takes Node and everything below it apart and drops it (Node becomes
    // null).  Nothing is kept for reuse.
    static void FreeNode(IPtr<IDOMNode>& Node, bool UseCache = false);
    // FreeNode on a thread of its own, so that a road need not wait for a
    // whole page's nodes to be taken apart; one tree at a time (a tree
    // handed over while the last is being freed waits for it).  The tree
    // must be held by nothing else: freeing changes every node in it.
    static void FreeTreeApart(IPtr<IDOMNode> Tree);
    // Waits for the tree in hand; answers how many were freed apart.
    static int TreesFreedApart();
    // Waits for the tree in hand and ends the thread (before the package's
    // code goes).
    static void StopFreeingApart();

private:
    // Names and values met again and again (tags, markers, blanks) are kept
    // once and shared by the nodes that hold them.
    struct TSharedTexts;
    QString sharedName(const QString& Name);
    QByteArray sharedValue(const QByteArray& Value);

    std::unique_ptr<TSharedTexts> FShared;
    IPtr<IDOMNode> FFreeList;
    IPtr<IDOMNode> FRoot;
    bool FGenerateWarnings = false;
    TMLSymbolManager* FMLSymbolManager = nullptr;
};

// One leading and one trailing quote (double or single, each on its own)
// removed; a text shorter than two characters as it is.
WEBPAGEDESIGNER_EXPORT QString StripQuotes(const QString& S);
WEBPAGEDESIGNER_EXPORT QByteArray StripQuotes(const QByteArray& S);
