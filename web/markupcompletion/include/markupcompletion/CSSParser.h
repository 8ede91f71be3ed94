// The style-sheet scanner and parser that tell completion what is being
// typed at the caret, and the schema (symbol table, css.xml reader, value
// editors) that says what may be typed there.
//
//     TStyleSheetParser parser;
//     TCSSReader(parser.SymbolTable()).LoadFromFile(MarkupSchemaFolder() + "css.xml");
//     parser.SymbolTable()->AlphaSort();
//     parser.SetBufferAndPoint(producer, caretOffset);
//     parser.Parse();
//     if (parser.KibitzPos() == kpProperty) ... parser.SymbolTable()->GetKibitzProp(i) ...
//
// The text is read in the producer's fills and only up to the completion
// point; parse errors go to OnParseError (nobody listens in completion).
#pragma once

#include "markupcompletion/CSSImpl.h"
#include "markupcompletion/Export.h"
#include "markupcompletion/MLParserUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TKibitzPos { kpNone, kpExpr, kpProperty, kpRule, kpComment };
enum TErrorKind { ekError, ekWarning };

// Token codes beyond the characters that stand for themselves.
enum : std::uint8_t {
    ctEOF = 0,
    ctKibitz = 1,
    ctCDO = 128,
    ctCDC,
    ctIncludes,
    ctDashMatch,
    ctString,
    ctIdent,
    ctHash,
    ctImport,
    ctPage,
    ctMedia,
    ctFontFace,
    ctCharset,
    ctAtKeyword,
    ctImportant,
    ctEms,
    ctExs,
    ctLength,
    ctAngle,
    ctTime,
    ctFrequency,
    ctDimension,
    ctPercentage,
    ctNumber,
    ctURI,
    ctFunction,
    ctUnicodeRange
};

inline const QString sIdentifier = QStringLiteral("identifier");
inline const QString sExpected = QStringLiteral("Expected '%1' but found '%2'");

// The flags of each token code for error recovery: 4 on end of input and
// the completion point, 1 on ";", 2 (the end of a block) on "}".
MARKUPCOMPLETION_EXPORT extern const std::array<std::uint8_t, 256> TokenClass;

// True for the name characters: "-", digits, letters, backslash and bytes
// 128 to 255.
inline bool IsCSSNameChar(unsigned char C)
{
    return C == '-' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '\\'
           || C >= 128;
}

class MARKUPCOMPLETION_EXPORT TStyleSheetScanner {
public:
    // Keeps the producer and the completion point (a source offset) and
    // makes the first fill.
    void SetBufferAndPoint(const IPtr<IMLBufferProducer>& BufferProducer, int BufferPoint);
    std::uint8_t GetToken();
    static QString TokenToStr(std::uint8_t Token);

    std::uint8_t Token = ctEOF;
    QByteArray TokenStr;
    int LineNumber = 0;
    int CharIndex() const { return Offset() - FLineStartOffset; }
    // The source offset of the current position.
    int Offset() const;

private:
    int Cur();                 // the current byte, -1 at the end of input
    int Peek(int Ahead) const; // a later byte of the current fill, -1 past it
    void Advance() { ++FLexPos; }
    bool Refill();
    void NewLine();
    void SkipLineEnd(int C);
    void ReadName();
    void ReadNumber();
    void ReadString(char Quote);
    void SkipComment();
    std::uint8_t MaybeFunction(std::uint8_t Tok);

    IPtr<IMLBufferProducer> FProducer;
    const char* FLexPos = nullptr;
    const char* FFillEnd = nullptr;
    int FLineStartOffset = 0;
    int FPoint = 0;
    bool FAtPoint = false;
    bool FEnded = true;
};

class TCSSSymbolTable;

using TOnParseErrorEvent = std::function<void(void* Sender, const QString& Msg)>;

class MARKUPCOMPLETION_EXPORT TStyleSheetParser {
public:
    TStyleSheetParser();
    ~TStyleSheetParser();
    TStyleSheetParser(const TStyleSheetParser&) = delete;
    TStyleSheetParser& operator=(const TStyleSheetParser&) = delete;

    void SetBufferAndPoint(const IPtr<IMLBufferProducer>& BufferProducer, int BufferPoint);
    // Parses from the start of the text to the completion point; the tree
    // lives until the next parse.
    TStyleSheet Parse();

    TStyleSheetScanner* Scanner() { return &FScanner; }
    TKibitzPos KibitzPos() const { return FKibitzPos; }
    // The newest node of the last parse (the null node before any parse).
    TCSSNode KibitzNode() const { return FStore.Count() ? TCSSNode(&FStore, FStore.Count() - 1) : TCSSNode(); }
    TCSSSymbolTable* SymbolTable() const { return FSymbolTable.get(); }
    TOnParseErrorEvent OnParseError;
    // The nodes of the last parse.
    int NodeCount() const { return int(FStore.Count()); }

    // The last parse's nodes, lists and texts.
    const TCSSNodeStore& NodeStore() const { return FStore; }
    std::size_t NodeRoomHeld() const { return FStore.Held(); }

private:
    using Id = TCSSNodeStore::Id;
    // No node, where a rule makes none.
    static constexpr Id kNoNode = 0xFFFFFFFFu;

    // The record of a node with texts or lists while the node is parsed:
    // its words wait on the parser's stack of pending words (the record of
    // a node inside it takes its own off before this one goes on) and go
    // to the store in one piece when the node is done, every list it did
    // not reach written empty.
    class TRecord {
    public:
        TRecord(TStyleSheetParser& Parser, Id Node, int Texts, int Lists);
        TRecord(const TRecord&) = delete;
        TRecord& operator=(const TRecord&) = delete;
        ~TRecord();
        void SetText(int K, Id Text) { FParser.FPending[FBase + std::size_t(K)] = Text; }
        // Starts the next list.
        void List();
        // kNoNode is ignored.
        void Add(Id Item);
        void AddPart(TSelectorType Type, Id Word);

    private:
        TStyleSheetParser& FParser;
        Id FNode;
        std::size_t FBase;
        std::size_t FCountAt = 0;
        int FLists;
        int FOpened = 0;
    };

    Id NewNode(TNodeKind Kind, unsigned Small = 0);
    // The current token's text, kept in the store.
    Id TokenText() { return FStore.Keep(FScanner.TokenStr); }
    // An operator's left node is the node made right after it.
    void SetLeft(Id Op) { FStore.SetWord(Op, FStore.Word(Op) | 0x80000000u); }
    void SetRight(Id Op, Id Right) { FStore.SetWord(Op, (FStore.Word(Op) & 0x80000000u) | Right); }
    std::uint8_t Next() { return FFull ? (FScanner.Token = ctEOF) : FScanner.GetToken(); }
    std::uint8_t Tok() const { return FScanner.Token; }
    bool AtPoint(TKibitzPos Pos);
    void Expect(std::uint8_t Token, std::uint8_t Classes);
    void ParseError(TErrorKind Kind, const QString& Msg);
    bool StartsRuleSet() const;
    void SkipAtRule();

    void StyleSheet(Id Sheet);
    Id SGMLComment();
    Id Import();
    Id Media();
    void MediumList(TRecord& Record);
    Id Page();
    Id FontFace();
    void DeclarationBlock(TRecord& Record);
    Id RuleSet();
    Id Selector();
    Id SimpleSelector();
    Id Attrib();
    Id Declaration();
    Id Expr();
    Id Term();
    Id Value(TValueKind Kind);

    TStyleSheetScanner FScanner;
    TCSSNodeStore FStore;
    std::vector<std::uint32_t> FPending;
    TKibitzPos FKibitzPos = kpNone;
    static constexpr int kMaxFunctionDepth = 200;
    int FDepth = 0;
    // Set when the store is nearly full: the text ends there.
    bool FFull = false;
    std::unique_ptr<TCSSSymbolTable> FSymbolTable;
};

// ---- the schema -----------------------------------------------------------------

enum TCSSValueKind { cssVKNone, cssVkName, cssVkType };

class MARKUPCOMPLETION_EXPORT TCSSSymbol {
public:
    explicit TCSSSymbol(const QByteArray& AName) : Name(AName) {}
    virtual ~TCSSSymbol() = default;
    QByteArray Name;
    TCSSSymbol* NextInBucket = nullptr;
};

class MARKUPCOMPLETION_EXPORT TCSSValue : public TCSSSymbol {
public:
    using TCSSSymbol::TCSSSymbol;
    TCSSValueKind Kind = cssVKNone;
};

class MARKUPCOMPLETION_EXPORT TCSSType : public TCSSSymbol {
public:
    using TCSSSymbol::TCSSSymbol;
    TCSSStringList ValueList;
    TCSSStringList RefList;
    TCSSStringList IntrinsicTypeList;
    bool Resolved = false;
    bool Editable = false;
};

class MARKUPCOMPLETION_EXPORT TCSSProperty : public TCSSSymbol {
public:
    using TCSSSymbol::TCSSSymbol;
    bool IsInherited = false;
    TCSSStringList Media;
    QList<TCSSValue*> ValueList;
    QList<TCSSType*> TypeList;
    int StartIndex = 0;
    int EndIndex = -1;
    bool Resolved = false;
    bool Sorted = false;
    void AddValue(TCSSValue* V);
    void AddType(TCSSType* T);
    int ValueCount() const { return int(ValueList.size()); }
    int TypeCount() const { return int(TypeList.size()); }
    int MediaCount() const { return Media.Count(); }
    int KibitzValueCount() const { return EndIndex - StartIndex + 1; }
    TCSSValue* GetKibitzValue(int Index) const { return ValueList.value(StartIndex + Index); }
    void ResetKibitz()
    {
        StartIndex = 0;
        EndIndex = ValueCount() - 1;
    }
};

class MARKUPCOMPLETION_EXPORT TCSSEditor : public TCSSSymbol {
public:
    using TCSSSymbol::TCSSSymbol;
    QByteArray Value;
    // True when a value was produced (in Value).
    virtual bool Execute() = 0;
};

// The select-URL dialog, starting in the current module's folder.
class MARKUPCOMPLETION_EXPORT TCSSURIEditor : public TCSSEditor {
public:
    using TCSSEditor::TCSSEditor;
    bool Execute() override;
};

// The host's web colour dialog.
class MARKUPCOMPLETION_EXPORT TCSSColorEditor : public TCSSEditor {
public:
    using TCSSEditor::TCSSEditor;
    bool Execute() override;
};

// Offers no editor: choosing it inserts nothing.
class MARKUPCOMPLETION_EXPORT TCSSFamilyNameEditor : public TCSSEditor {
public:
    using TCSSEditor::TCSSEditor;
    bool Execute() override { return false; }
};

// A number and a unit of UnitList in the unit dialog.
class MARKUPCOMPLETION_EXPORT TCSSUnitEditor : public TCSSEditor {
public:
    using TCSSEditor::TCSSEditor;
    TCSSStringList UnitList;
    bool Execute() override;
};
class MARKUPCOMPLETION_EXPORT TCSSLengthEditor : public TCSSUnitEditor {
    using TCSSUnitEditor::TCSSUnitEditor;
};
class MARKUPCOMPLETION_EXPORT TCSSAngleEditor : public TCSSUnitEditor {
    using TCSSUnitEditor::TCSSUnitEditor;
};
class MARKUPCOMPLETION_EXPORT TCSSTimeEditor : public TCSSUnitEditor {
    using TCSSUnitEditor::TCSSUnitEditor;
};
class MARKUPCOMPLETION_EXPORT TCSSFrequencyEditor : public TCSSUnitEditor {
    using TCSSUnitEditor::TCSSUnitEditor;
};
class MARKUPCOMPLETION_EXPORT TCSSPercentageEditor : public TCSSUnitEditor {
    using TCSSUnitEditor::TCSSUnitEditor;
};

inline const QString sEditorNameAngle = QStringLiteral("angle...");
inline const QString sEditorNameLength = QStringLiteral("length...");
inline const QString sEditorNamePercentage = QStringLiteral("percentage...");
inline const QString sEditorNameTime = QStringLiteral("time...");
inline const QString sEditorNameFrequency = QStringLiteral("frequency...");

class MARKUPCOMPLETION_EXPORT TCSSSymbolTable {
public:
    explicit TCSSSymbolTable(TStyleSheetParser* AParser);
    ~TCSSSymbolTable();
    TCSSSymbolTable(const TCSSSymbolTable&) = delete;
    TCSSSymbolTable& operator=(const TCSSSymbolTable&) = delete;

    TCSSProperty* NewProperty(const QByteArray& AName);
    TCSSType* NewType(const QByteArray& AName);
    TCSSValue* NewValue(const QByteArray& AName);
    TCSSProperty* LookupProperty(const QByteArray& AName) const;
    TCSSType* LookupType(const QByteArray& AName) const;
    TCSSValue* LookupValue(const QByteArray& AName) const;
    TCSSEditor* LookupEditor(const QByteArray& AName) const;
    void AddEditor(TCSSEditor* AEditor);

    void AlphaSort();
    template <class T>
    static void SortList(QList<T*>& List, int L, int R);

    int PropCount() const { return int(FProps.list.size()); }
    int TypeCount() const { return int(FTypes.list.size()); }
    int EditorCount() const { return int(FEditors.list.size()); }
    TCSSProperty* GetProp(int Index) const { return static_cast<TCSSProperty*>(FProps.list.value(Index)); }
    TCSSType* GetType(int Index) const { return static_cast<TCSSType*>(FTypes.list.value(Index)); }
    TCSSEditor* GetEditor(int Index) const { return static_cast<TCSSEditor*>(FEditors.list.value(Index)); }
    int KibitzPropCount() const { return FPropEndIndex - FPropStartIndex + 1; }
    int KibitzValueCount() const { return FKibitzProperty ? FKibitzProperty->KibitzValueCount() : 0; }
    TCSSProperty* KibitzProperty() const { return FKibitzProperty; }
    void SetKibitzProperty(TCSSProperty* Value);
    QByteArray GetKibitzProp(int Index) const;
    QByteArray GetKibitzValue(int Index) const;
    void ResetKibitz();
    int FindIdent(const QByteArray& Ident) const;
    void SetFilter(const QByteArray& Filter);
    QByteArray Filter() const { return FFilter; }

private:
    struct SymbolSet {
        std::array<TCSSSymbol*, 256> buckets{};
        QList<TCSSSymbol*> list;
        void add(TCSSSymbol* S);
        TCSSSymbol* lookup(const QByteArray& Name) const;
    };
    // The active list and the range shown of it; false when there is none.
    bool ActiveRange(QList<TCSSSymbol*>& Names, int*& Start, int*& End);

    TStyleSheetParser* FParser;
    SymbolSet FProps, FTypes, FValues, FEditors;
    TCSSProperty* FKibitzProperty = nullptr;
    QByteArray FFilter;
    int FPropStartIndex = 0;
    int FPropEndIndex = -1;
};

// Fills a table from css.xml; an unreadable file throws kx::Exception
// naming it, a missing one leaves the table as it is.
class MARKUPCOMPLETION_EXPORT TCSSReader {
public:
    explicit TCSSReader(TCSSSymbolTable* ATable) : FTable(ATable) {}
    void LoadFromFile(const QString& FileName);

private:
    void Resolve();
    void ResolveType(TCSSType* T, QList<TCSSType*>& Stack);
    void ResolveProperty(TCSSProperty* P);
    void CreateEditors();
    TCSSSymbolTable* FTable;
};

// The installed font families as the "font" value type lists them.
MARKUPCOMPLETION_EXPORT QList<QByteArray> CSSFontFamilies();
