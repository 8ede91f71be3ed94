// The syntax tree of a style sheet as the style-sheet parser builds it.
// Every node is created by the parser and owned by its node chain (Next,
// newest first); the lists inside nodes only refer to other nodes of that
// chain, except TSimpleSelector::Values, which owns its items.  The nodes,
// their texts, their lists and the selector parts all live in the parser's
// blocks until its next parse: a node holds no heap memory of its own
// (a parse of a large sheet makes a node for every three or four bytes).
#pragma once

#include "markupcompletion/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <cstring>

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

// A text of a parse, kept in the parser's blocks: a pointer to its bytes,
// which are NUL-terminated and preceded by their length.  It lives as long
// as the parse's nodes; toByteArray gives a view of the same bytes.
class TCSSText {
public:
    TCSSText() = default;
    // Bytes laid out as the parser keeps them (length, bytes, NUL).
    static TCSSText FromKept(const char* Bytes)
    {
        TCSSText t;
        t.FData = Bytes;
        return t;
    }
    qsizetype size() const
    {
        if (!FData) return 0;
        std::uint32_t n = 0;
        std::memcpy(&n, FData - sizeof n, sizeof n);
        return qsizetype(n);
    }
    bool isEmpty() const { return !FData; }
    // NUL-terminated; "" when empty.
    const char* constData() const { return FData ? FData : ""; }
    QByteArrayView view() const { return QByteArrayView(constData(), size()); }
    QByteArray toByteArray() const { return FData ? QByteArray::fromRawData(FData, size()) : QByteArray(); }
    friend bool operator==(const TCSSText& A, const char* B) { return A.view() == QByteArrayView(B); }
    friend bool operator==(const TCSSText& A, const QByteArray& B) { return A.view() == QByteArrayView(B); }
    friend bool operator==(const TCSSText& A, const TCSSText& B) { return A.view() == B.view(); }

private:
    const char* FData = nullptr;
};

// A list of a parse's nodes (or selector parts) that does not own them,
// made by the parser once the node's items are all known.
template <class T>
class TCSSNodeRefs {
public:
    int Count() const { return FCount; }
    std::size_t size() const { return std::size_t(FCount); }
    T* operator[](int Index) const { return FItems[Index]; }
    T* const* begin() const { return FItems; }
    T* const* end() const { return FItems + FCount; }

private:
    friend class TStyleSheetParser;
    T* const* FItems = nullptr;
    int FCount = 0;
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

class TCSSValueNode;
class TSimpleSelector;
class TDeclaration;

class MARKUPCOMPLETION_EXPORT TStyleSheet : public TCSSNode {
public:
    TStyleSheet() : TCSSNode(nkStyleSheet) {}
    TCSSText CharSet;
    TCSSNodeRefs<TCSSNode> NodeList;
};

class MARKUPCOMPLETION_EXPORT TSGMLComment : public TCSSNode {
public:
    TSGMLComment() : TCSSNode(nkSGMLComment) {}
    TCSSText Text;
};

class MARKUPCOMPLETION_EXPORT TImport : public TCSSNode {
public:
    TImport() : TCSSNode(nkImport) {}
    TCSSText URI;
    TCSSStringList MediumList;
};

class MARKUPCOMPLETION_EXPORT TMedia : public TCSSNode {
public:
    TMedia() : TCSSNode(nkMedia) {}
    TCSSStringList MediumList;
    TCSSNodeRefs<TCSSNode> RuleList;
};

class MARKUPCOMPLETION_EXPORT TPage : public TCSSNode {
public:
    TPage() : TCSSNode(nkPage) {}
    TCSSText Ident;
    TCSSText PseudoPage;
    TCSSNodeRefs<TDeclaration> Declarations;
};

class MARKUPCOMPLETION_EXPORT TFontFace : public TCSSNode {
public:
    TFontFace() : TCSSNode(nkFontFace) {}
    TCSSNodeRefs<TDeclaration> Declarations;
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
};

// One part of a simple selector; writing a part sets its type, and the
// part of that type is the one it holds (the others read empty).
class MARKUPCOMPLETION_EXPORT TSimpleSelectorValue {
public:
    TSelectorType SelectorType = stHash;
    TCSSText Hash() const { return SelectorType == stHash ? FText : TCSSText(); }
    TCSSText Class_() const { return SelectorType == stClass ? FText : TCSSText(); }
    TNodeOp* Attrib() const { return SelectorType == stAttribute ? FAttrib : nullptr; }
    TCSSText Pseudo() const { return SelectorType == stPseudo ? FText : TCSSText(); }
    void SetHash(TCSSText V) { FText = V, SelectorType = stHash; }
    void SetClass(TCSSText V) { FText = V, SelectorType = stClass; }
    void SetAttrib(TNodeOp* V) { FText = TCSSText(), FAttrib = V, SelectorType = stAttribute; }
    void SetPseudo(TCSSText V) { FText = V, SelectorType = stPseudo; }

private:
    TCSSText FText;
    TNodeOp* FAttrib = nullptr;
};

class MARKUPCOMPLETION_EXPORT TSimpleSelector : public TCSSNode {
public:
    TSimpleSelector() : TCSSNode(nkSimpleSelector) {}
    TCSSText Name;
    TCSSNodeRefs<TSimpleSelectorValue> Values;
};

class MARKUPCOMPLETION_EXPORT TDeclaration : public TCSSNode {
public:
    TDeclaration() : TCSSNode(nkDeclaration) {}
    TCSSPriority Priority = cpNone;
    TCSSText Property_;
    TNodeOp* Expr = nullptr;
};

class MARKUPCOMPLETION_EXPORT TCSSValueNode : public TCSSNode {
public:
    TCSSValueNode() : TCSSNode(nkValue) {}
    TValueKind ValueKind = vkString;
    TCSSText Value;
};
