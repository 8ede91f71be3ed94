// The syntax tree of a style sheet as the style-sheet parser builds it.
//
// A parse of a large sheet makes a node for every three or four bytes, so
// the nodes are not objects: the parser keeps them in a compact store
// (TCSSNodeStore) and a node is a light handle onto it, made on access and
// passed by value.  A node's number is its place in the chain: the sheet
// is 0 and Next of node n is node n - 1 (newest first, the parser's
// KibitzNode is the newest).  In the store a node is one byte (its kind
// and one small field: the operator, the value kind or the priority) and
// one 32-bit word (a text, a link or where its lists are); a node with
// lists has them as one record of words in the store's list words, and
// every text is kept once in the store's text blocks (short texts that
// repeat are kept once for all of them).  Everything a handle reads lives
// until the parser's next parse or its end.
//
// A handle converts to a kind of node by its constructor; the result is
// the null node when the node is of another kind.  The null node reads
// empty everywhere.
#pragma once

#include "markupcompletion/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <bit>
#include <cstdint>
#include <cstring>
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

// A text of a parse: a view of its bytes in the parser's store, which are
// NUL-terminated.  It lives as long as the parse's nodes; toByteArray gives
// a view of the same bytes (a copy that outlives the parse is
// QByteArray(constData(), size())).
class TCSSText {
public:
    TCSSText() = default;
    qsizetype size() const { return qsizetype(FSize); }
    bool isEmpty() const { return FSize == 0; }
    // NUL-terminated; "" when empty.
    const char* constData() const { return FData ? FData : ""; }
    QByteArrayView view() const { return QByteArrayView(constData(), size()); }
    QByteArray toByteArray() const { return FData ? QByteArray::fromRawData(FData, size()) : QByteArray(); }
    friend bool operator==(const TCSSText& A, const char* B) { return A.view() == QByteArrayView(B); }
    friend bool operator==(const TCSSText& A, const QByteArray& B) { return A.view() == QByteArrayView(B); }
    friend bool operator==(const TCSSText& A, const TCSSText& B) { return A.view() == B.view(); }

private:
    friend class TCSSNodeStore;
    TCSSText(const char* Data, std::uint32_t Size) : FData(Size ? Data : nullptr), FSize(Size) {}
    const char* FData = nullptr;
    std::uint32_t FSize = 0;
};

// The nodes of one parse, their lists and their texts (see above).  Only
// the parser writes here; handles read.
class MARKUPCOMPLETION_EXPORT TCSSNodeStore {
public:
    // A node's number, a place in the list words and a text's reference;
    // text 0 is the empty text.
    using Id = std::uint32_t;
    // A node's byte: the kind in the low four bits, its small field above.
    static constexpr int kKindBits = 4;

    TCSSNodeStore();
    ~TCSSNodeStore();
    TCSSNodeStore(const TCSSNodeStore&) = delete;
    TCSSNodeStore& operator=(const TCSSNodeStore&) = delete;

    Id Count() const { return FHeads.Size(); }
    TNodeKind Kind(Id Node) const { return TNodeKind(FHeads.At(Node) & 15); }
    unsigned Small(Id Node) const { return FHeads.At(Node) >> kKindBits; }
    std::uint32_t Word(Id Node) const { return FWords.At(Node); }
    std::uint32_t ListWord(Id At) const { return FLists.At(At); }
    TCSSText Text(Id Ref) const;

    // Writing, by the parser.
    Id Add(TNodeKind Kind, unsigned Small, std::uint32_t Word)
    {
        FWords.Push(Word);
        return FHeads.Push(std::uint8_t(unsigned(Kind) | Small << kKindBits));
    }
    void SetSmall(Id Node, unsigned Small)
    {
        std::uint8_t& h = FHeads.At(Node);
        h = std::uint8_t((h & 15) | Small << kKindBits);
    }
    void SetWord(Id Node, std::uint32_t Word) { FWords.At(Node) = Word; }
    // Appends the words of a record; returns where it starts.
    Id AddListWords(const std::uint32_t* Words, std::size_t Count);
    // Keeps a copy of S with a NUL after it; 0 for the empty text, and for
    // any text once the store's text room (2 GB of short texts) is used up.
    Id Keep(QByteArrayView S);
    // True when the store nears the limits of its 32-bit numbers: the
    // parser makes no more nodes then.
    bool NearlyFull() const;
    void Clear();

    // The bytes held: all, and the nodes', lists' and texts' shares.
    std::size_t Held() const { return NodeBytes() + ListBytes() + TextBytes(); }
    std::size_t NodeBytes() const { return FHeads.Held() + FWords.Held(); }
    std::size_t ListBytes() const { return FLists.Held(); }
    std::size_t TextBytes() const { return FTextHeld + FRecentSize * sizeof(Id); }

private:
    // An array in blocks that never move: 256 items, then twice as many in
    // each block up to 64 K items a block.
    template <class T>
    class TBlocks {
    public:
        Id Size() const { return FSize; }
        T& At(Id I) const
        {
            const auto [b, at] = Place(I);
            return FBlocks[b][at];
        }
        Id Push(T V)
        {
            const auto [b, at] = Place(FSize);
            if (b == FBlocks.size()) {
                FBlocks.push_back(std::make_unique<T[]>(BlockSize(b)));
                FHeld += BlockSize(b) * sizeof(T);
            }
            FBlocks[b][at] = V;
            return FSize++;
        }
        void Clear()
        {
            FBlocks.clear();
            FSize = 0;
            FHeld = 0;
        }
        std::size_t Held() const { return FHeld; }

    private:
        static constexpr Id kFirst = 256, kGrowing = 9, kLast = kFirst << (kGrowing - 1);
        static constexpr Id kGrown = kFirst * ((1u << kGrowing) - 1); // items in the growing blocks
        static std::size_t BlockSize(std::size_t B) { return B < kGrowing ? std::size_t(kFirst) << B : kLast; }
        static std::pair<std::size_t, std::size_t> Place(Id I)
        {
            if (I >= kGrown) return {kGrowing + (I - kGrown) / kLast, (I - kGrown) % kLast};
            const int b = std::bit_width(I / kFirst + 1) - 1;
            return {std::size_t(b), I - kFirst * ((1u << b) - 1)};
        }
        std::vector<std::unique_ptr<T[]>> FBlocks;
        Id FSize = 0;
        std::size_t FHeld = 0;
    };

    TBlocks<std::uint8_t> FHeads;
    TBlocks<std::uint32_t> FWords;
    TBlocks<std::uint32_t> FLists;
    // Texts up to a quarter of a block sit in blocks of at most 64 KB, each
    // as its length (one to three bytes, seven bits each, low first), its
    // bytes and a NUL, referred to by block * 64 K + place; a longer text
    // has a block of its own, referred to by its number with the top bit.
    std::vector<std::unique_ptr<char[]>> FTextBlocks;
    std::vector<QByteArray> FLongTexts;
    std::size_t FTextPos = 0, FTextEnd = 0;
    std::size_t FTextHeld = 0;
    // The last short text of each hash, so that a repeated short text is
    // kept once.
    std::unique_ptr<Id[]> FRecent;
    std::size_t FRecentSize = 0;
};

class TCSSValueNode;
class TSimpleSelector;
class TDeclaration;
class TSelector;
class TSimpleSelectorValue;
template <class T>
class TCSSNodeRefs;

class MARKUPCOMPLETION_EXPORT TCSSNode {
public:
    TCSSNode() = default;
    explicit operator bool() const { return FStore != nullptr; }
    friend bool operator==(const TCSSNode& A, const TCSSNode& B)
    {
        return A.FStore == B.FStore && A.FIndex == B.FIndex;
    }
    // nkStyleSheet for the null node.
    TNodeKind Kind() const { return FStore ? FStore->Kind(FIndex) : nkStyleSheet; }
    // The node made before this one (the parser's chain, newest first).
    TCSSNode Next() const { return FStore && FIndex > 0 ? TCSSNode(FStore, FIndex - 1) : TCSSNode(); }
    // The parser does not fill the offsets.
    int StartOffset() const { return -1; }
    int EndOffset() const { return -1; }

protected:
    TCSSNode(const TCSSNodeStore* Store, TCSSNodeStore::Id Index) : FStore(Store), FIndex(Index) {}
    // N when its kind is one of Kinds (a bit per kind), else the null node.
    TCSSNode(const TCSSNode& N, unsigned Kinds)
        : FStore(N.FStore && (Kinds >> N.Kind() & 1) ? N.FStore : nullptr), FIndex(FStore ? N.FIndex : 0)
    {}
    std::uint32_t Word() const { return FStore ? FStore->Word(FIndex) : 0; }
    unsigned Small() const { return FStore ? FStore->Small(FIndex) : 0; }
    TCSSText Text() const { return FStore ? FStore->Text(FStore->Word(FIndex)) : TCSSText(); }
    // A node with lists keeps them in a record of list words (its word
    // says where): its texts first, a word each, then each list as its
    // count and its items.
    TCSSText RecordText(int K) const;
    template <class T>
    TCSSNodeRefs<T> ListAt(TCSSNodeStore::Id Place) const;
    // The place after the list at Place, whose items take Width words.
    TCSSNodeStore::Id After(TCSSNodeStore::Id Place, int Width = 1) const;
    TCSSNode At(TCSSNodeStore::Id Index) const { return TCSSNode(FStore, Index); }

    const TCSSNodeStore* FStore = nullptr;
    TCSSNodeStore::Id FIndex = 0;

    friend class TStyleSheetParser;
    template <class T>
    friend class TCSSNodeRefs;
    friend class TSimpleSelectorValue;
};

// A list of a parse's nodes (or selector parts) that does not own them:
// Count items in the store's list words from First.
template <class T>
class TCSSNodeRefs {
public:
    int Count() const { return int(FCount); }
    std::size_t size() const { return std::size_t(FCount); }
    // The null node outside 0..Count-1.
    T operator[](int Index) const
    {
        if (Index < 0 || std::uint32_t(Index) >= FCount) return T();
        return T(TCSSNode(FStore, FStore->ListWord(FFirst + std::uint32_t(Index))));
    }

private:
    friend class TCSSNode;
    const TCSSNodeStore* FStore = nullptr;
    TCSSNodeStore::Id FFirst = 0;
    std::uint32_t FCount = 0;
};

class MARKUPCOMPLETION_EXPORT TStyleSheet : public TCSSNode {
public:
    TStyleSheet() = default;
    explicit TStyleSheet(const TCSSNode& N) : TCSSNode(N, 1u << nkStyleSheet) {}
    TCSSText CharSet() const { return RecordText(0); }
    // The top-level nodes.
    TCSSNodeRefs<TCSSNode> NodeList() const;
};

class MARKUPCOMPLETION_EXPORT TSGMLComment : public TCSSNode {
public:
    TSGMLComment() = default;
    explicit TSGMLComment(const TCSSNode& N) : TCSSNode(N, 1u << nkSGMLComment) {}
    TCSSText Text() const { return TCSSNode::Text(); }
};

class MARKUPCOMPLETION_EXPORT TImport : public TCSSNode {
public:
    TImport() = default;
    explicit TImport(const TCSSNode& N) : TCSSNode(N, 1u << nkImport) {}
    TCSSText URI() const { return RecordText(0); }
    // Made on each call.
    TCSSStringList MediumList() const;
};

class MARKUPCOMPLETION_EXPORT TMedia : public TCSSNode {
public:
    TMedia() = default;
    explicit TMedia(const TCSSNode& N) : TCSSNode(N, 1u << nkMedia) {}
    // Made on each call.
    TCSSStringList MediumList() const;
    TCSSNodeRefs<TCSSNode> RuleList() const;
};

class MARKUPCOMPLETION_EXPORT TPage : public TCSSNode {
public:
    TPage() = default;
    explicit TPage(const TCSSNode& N) : TCSSNode(N, 1u << nkPage) {}
    TCSSText Ident() const { return RecordText(0); }
    TCSSText PseudoPage() const { return RecordText(1); }
    TCSSNodeRefs<TDeclaration> Declarations() const;
};

class MARKUPCOMPLETION_EXPORT TFontFace : public TCSSNode {
public:
    TFontFace() = default;
    explicit TFontFace(const TCSSNode& N) : TCSSNode(N, 1u << nkFontFace) {}
    TCSSNodeRefs<TDeclaration> Declarations() const;
};

// An operator node (a selector too): its left node, when it has one, is
// the node made right after it.
class MARKUPCOMPLETION_EXPORT TNodeOp : public TCSSNode {
public:
    TNodeOp() = default;
    explicit TNodeOp(const TCSSNode& N) : TCSSNode(N, 1u << nkOp | 1u << nkSelector) {}
    TOp Op() const { return TOp(Small()); }
    TCSSNode Left() const { return Word() >> 31 ? At(FIndex + 1) : TCSSNode(); }
    TCSSNode Right() const { return Word() & 0x7FFFFFFF ? At(Word() & 0x7FFFFFFF) : TCSSNode(); }

protected:
    TNodeOp(const TCSSNode& N, unsigned Kinds) : TCSSNode(N, Kinds) {}
};

class MARKUPCOMPLETION_EXPORT TSelector : public TNodeOp {
public:
    TSelector() = default;
    explicit TSelector(const TCSSNode& N) : TNodeOp(N, 1u << nkSelector) {}
};

class MARKUPCOMPLETION_EXPORT TRuleSet : public TCSSNode {
public:
    TRuleSet() = default;
    explicit TRuleSet(const TCSSNode& N) : TCSSNode(N, 1u << nkRuleSet) {}
    TCSSNodeRefs<TSelector> Selectors() const;
    TCSSNodeRefs<TDeclaration> Declarations() const;
};

// One part of a simple selector; writing a part sets its type, and the
// part of that type is the one it holds (the others read empty).  A
// simple selector makes its parts on access.
class MARKUPCOMPLETION_EXPORT TSimpleSelectorValue {
public:
    TSimpleSelectorValue() = default;
    TSelectorType SelectorType = stHash;
    TCSSText Hash() const { return SelectorType == stHash ? FText : TCSSText(); }
    TCSSText Class_() const { return SelectorType == stClass ? FText : TCSSText(); }
    TNodeOp Attrib() const { return SelectorType == stAttribute ? FAttrib : TNodeOp(); }
    TCSSText Pseudo() const { return SelectorType == stPseudo ? FText : TCSSText(); }
    void SetHash(TCSSText V) { FText = V, FAttrib = TNodeOp(), SelectorType = stHash; }
    void SetClass(TCSSText V) { FText = V, FAttrib = TNodeOp(), SelectorType = stClass; }
    void SetAttrib(TNodeOp V) { FText = TCSSText(), FAttrib = V, SelectorType = stAttribute; }
    void SetPseudo(TCSSText V) { FText = V, FAttrib = TNodeOp(), SelectorType = stPseudo; }

private:
    TCSSText FText;
    TNodeOp FAttrib;
};

// The parts of a simple selector: two list words each (the type, then
// the text or the attribute's operator node).
template <>
class TCSSNodeRefs<TSimpleSelectorValue> {
public:
    int Count() const { return int(FCount); }
    std::size_t size() const { return std::size_t(FCount); }
    // An empty part outside 0..Count-1.
    MARKUPCOMPLETION_EXPORT TSimpleSelectorValue operator[](int Index) const;

private:
    friend class TCSSNode;
    const TCSSNodeStore* FStore = nullptr;
    TCSSNodeStore::Id FFirst = 0;
    std::uint32_t FCount = 0;
};

class MARKUPCOMPLETION_EXPORT TSimpleSelector : public TCSSNode {
public:
    TSimpleSelector() = default;
    explicit TSimpleSelector(const TCSSNode& N) : TCSSNode(N, 1u << nkSimpleSelector) {}
    // The element name or "*".
    TCSSText Name() const { return RecordText(0); }
    TCSSNodeRefs<TSimpleSelectorValue> Values() const;
};

// A declaration's expression, when it has one, is the node made right
// after it.
class MARKUPCOMPLETION_EXPORT TDeclaration : public TCSSNode {
public:
    TDeclaration() = default;
    explicit TDeclaration(const TCSSNode& N) : TCSSNode(N, 1u << nkDeclaration) {}
    TCSSPriority Priority() const { return TCSSPriority(Small() & 1); }
    TCSSText Property_() const { return Text(); }
    TNodeOp Expr() const { return Small() & 2 ? TNodeOp(At(FIndex + 1)) : TNodeOp(); }
};

class MARKUPCOMPLETION_EXPORT TCSSValueNode : public TCSSNode {
public:
    TCSSValueNode() = default;
    explicit TCSSValueNode(const TCSSNode& N) : TCSSNode(N, 1u << nkValue) {}
    TValueKind ValueKind() const { return TValueKind(Small()); }
    TCSSText Value() const { return Text(); }
};
