// The syntax tree of a style sheet as the style-sheet parser builds it.
// Every node is created by the parser and owned by its node chain (Next,
// newest first); the lists inside nodes only refer to other nodes of that
// chain, except TSimpleSelector::Values, which owns its items.
#pragma once

#include "markupcompletion/Export.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

enum TNodeKind {
    nkStyleSheet,
    nkSGMLComment,
    nkImport,
    nkMedia,
    nkPage,
    nkFontFace,
    nkRuleSet,
    nkOp,
    nkSelector,
    nkSimpleSelector,
    nkDeclaration,
    nkValue
};
enum TSelectorType { stHash, stClass, stAttribute, stPseudo };
enum TCSSPriority { cpNone, cpImportant };
enum TOp { OpNone, OpSlash, OpComma, OpPlus, OpGreaterThan, OpMinus, OpEquals, OpIncludes, OpDashMatch };
enum TValueKind {
    vkString,
    vkIdent,
    vkHash,
    vkEms,
    vkExs,
    vkLength,
    vkAngle,
    vkTime,
    vkFrequency,
    vkDimension,
    vkPercentage,
    vkNumber,
    vkURI,
    vkFunction,
    vkUnicodeRange
};

// A set of 8-bit strings in insertion order: Add keeps out exact
// duplicates; Remove fills the hole with the last item.
class MARKUPCOMPLETION_EXPORT TCSSStringList {
public:
    TCSSStringList() { FItems.reserve(8); }
    void Add(const QByteArray& S);
    void Remove(const QByteArray& S);
    // Empty for an index outside 0..Count-1.
    QByteArray GetItem(int Index) const;
    int Count() const { return int(FItems.size()); }
    bool Contains(const QByteArray& S) const { return FItems.contains(S); }

private:
    QList<QByteArray> FItems;
};

// A node has no virtual table (a parse makes millions of them): Kind says
// what it is, and the parser that made it destroys it as that.
class MARKUPCOMPLETION_EXPORT TCSSNode {
public:
    explicit TCSSNode(TNodeKind AKind) : Kind(AKind) {}
    TCSSNode(const TCSSNode&) = delete;
    TCSSNode& operator=(const TCSSNode&) = delete;
    // In this order, so that a derived node's first small field fills the
    // room after EndOffset.
    TCSSNode* Next = nullptr;
    TNodeKind Kind;
    int StartOffset = -1;
    int EndOffset = -1;
};

// A list of nodes that does not own them; Add ignores null.
template <class T>
class TCSSNodeRefs {
public:
    void Add(T* Node)
    {
        if (Node) FItems.append(Node);
    }
    int Count() const { return int(FItems.size()); }
    T* operator[](int Index) const { return FItems.at(Index); }

private:
    QList<T*> FItems;
};

class TCSSValueNode;
class TSimpleSelector;
class TDeclaration;

class MARKUPCOMPLETION_EXPORT TStyleSheet : public TCSSNode {
public:
    TStyleSheet() : TCSSNode(nkStyleSheet) {}
    QByteArray CharSet;
    TCSSNodeRefs<TCSSNode> NodeList;
    void Add(TCSSNode* Node) { NodeList.Add(Node); }
};

class MARKUPCOMPLETION_EXPORT TSGMLComment : public TCSSNode {
public:
    TSGMLComment() : TCSSNode(nkSGMLComment) {}
    QByteArray Text;
};

class MARKUPCOMPLETION_EXPORT TImport : public TCSSNode {
public:
    TImport() : TCSSNode(nkImport) {}
    QByteArray URI;
    TCSSStringList MediumList;
};

class MARKUPCOMPLETION_EXPORT TMedia : public TCSSNode {
public:
    TMedia() : TCSSNode(nkMedia) {}
    TCSSStringList MediumList;
    TCSSNodeRefs<TCSSNode> RuleList;
    void AddRule(TCSSNode* Rule) { RuleList.Add(Rule); }
};

class MARKUPCOMPLETION_EXPORT TPage : public TCSSNode {
public:
    TPage() : TCSSNode(nkPage) {}
    QByteArray Ident;
    QByteArray PseudoPage;
    TCSSNodeRefs<TDeclaration> Declarations;
    void AddDecl(TDeclaration* Decl) { Declarations.Add(Decl); }
};

class MARKUPCOMPLETION_EXPORT TFontFace : public TCSSNode {
public:
    TFontFace() : TCSSNode(nkFontFace) {}
    TCSSNodeRefs<TDeclaration> Declarations;
    void AddDecl(TDeclaration* Decl) { Declarations.Add(Decl); }
};

class MARKUPCOMPLETION_EXPORT TNodeOp : public TCSSNode {
public:
    TNodeOp() : TCSSNode(nkOp) {}
    TOp Op = OpNone;
    TCSSNode* Left = nullptr;
    TCSSNode* Right = nullptr;

protected:
    explicit TNodeOp(TNodeKind AKind) : TCSSNode(AKind) {}
};

class MARKUPCOMPLETION_EXPORT TSelector : public TNodeOp {
public:
    TSelector() : TNodeOp(nkSelector) {}
};

class MARKUPCOMPLETION_EXPORT TRuleSet : public TCSSNode {
public:
    TRuleSet() : TCSSNode(nkRuleSet) {}
    TCSSNodeRefs<TSelector> Selectors;
    TCSSNodeRefs<TDeclaration> Declarations;
    void AddSelector(TSelector* S) { Selectors.Add(S); }
    void AddDecl(TDeclaration* Decl) { Declarations.Add(Decl); }
};

// One part of a simple selector; writing a part sets its type, and the
// part of that type is the one it holds (the others read empty).
class MARKUPCOMPLETION_EXPORT TSimpleSelectorValue {
public:
    TSelectorType SelectorType = stHash;
    QByteArray Hash() const { return SelectorType == stHash ? FText : QByteArray(); }
    QByteArray Class_() const { return SelectorType == stClass ? FText : QByteArray(); }
    TNodeOp* Attrib() const { return SelectorType == stAttribute ? FAttrib : nullptr; }
    QByteArray Pseudo() const { return SelectorType == stPseudo ? FText : QByteArray(); }
    void SetHash(const QByteArray& V) { FText = V, SelectorType = stHash; }
    void SetClass(const QByteArray& V) { FText = V, SelectorType = stClass; }
    void SetAttrib(TNodeOp* V) { FText = QByteArray(), FAttrib = V, SelectorType = stAttribute; }
    void SetPseudo(const QByteArray& V) { FText = V, SelectorType = stPseudo; }

private:
    QByteArray FText;
    TNodeOp* FAttrib = nullptr;
};

class MARKUPCOMPLETION_EXPORT TSimpleSelector : public TCSSNode {
public:
    TSimpleSelector() : TCSSNode(nkSimpleSelector) {}
    QByteArray Name;
    std::vector<std::unique_ptr<TSimpleSelectorValue>> Values;
    void AddValue(TSimpleSelectorValue* V)
    {
        if (V) Values.emplace_back(V);
    }
};

class MARKUPCOMPLETION_EXPORT TDeclaration : public TCSSNode {
public:
    TDeclaration() : TCSSNode(nkDeclaration) {}
    TCSSPriority Priority = cpNone;
    QByteArray Property_;
    TNodeOp* Expr = nullptr;
};

class MARKUPCOMPLETION_EXPORT TCSSValueNode : public TCSSNode {
public:
    TCSSValueNode() : TCSSNode(nkValue) {}
    TValueKind ValueKind = vkString;
    QByteArray Value;
};
