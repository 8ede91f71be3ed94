// The DTD reader of markup completion: reads a document type definition (the
// SGML DTDs of HTML 2.0 to 4.01 and XML DTDs such as XHTML) into a table of
// symbols from which the symbol manager builds tags, attributes, values and
// character entities.  It expands parameter entities (replacement text and
// included files found through GetSchemaFileName), honours INCLUDE and
// IGNORE sections and reads the ATTRIBUTEEDITORS comment block.  Content
// models become expression trees; no automaton is built.
//
// A parameter-entity reference right after a name continues the name
// ("xmlns:%XSI.prefix;" is "xmlns:xsi" where the entity is "xsi").
//
// Errors go to OnParserError and parsing goes on; only a 16,384-byte piece of
// input without a line break raises (EDTDParserError "Line too long").
// A parameter entity met while it is being expanded, and a file already
// being read, are refused with an error naming them; expansions and
// includes nest at most 64 deep.  All the expansions and included files of
// one load together give at most a budget of characters (by default
// TDTDScanner::ExpansionBudget, 4 MB): past that every
// further reference is refused, reported once ("Parameterized entity too
// long: ..."), so an entity that names another many times over ends.
//
//     TDTDParser p;
//     p.SetKibitzMode(kmHTML);
//     p.SetOnParserError([](TDTDParser*, TParseError, const QString& msg, int line, const QString& file) { ... });
//     p.LoadFromFile(GetSchemaFileName(QString(), kmHTML));
//     for (int i = 0; i < p.SymCount(); ++i) if (auto* e = dynamic_cast<TDTDElement*>(p.Symbol(i))) ...
#pragma once

#include "markupcompletion/MLParserUtils.h"

#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TDTDParser;
class TDTDExprNode;

enum TDeclType { dtNone, dtAttribute, dtParameterizedEntity, dtEntity, dtElement };
enum TParseError { peFailure, peError, peWarning, peHint };
enum TExprOp { eoNull, eoLogicalOr, eoSequence, eoLogicalAnd };
enum TExprAttributes { eaNone, eaZeroOrMore, eaOneOrMore, eaZeroOrOne };
using TEntityArray = QList<QByteArray>;

enum TTokenKind {
    tkEof,
    tkElement,
    tkAttList,
    tkEntity,
    tkNumber,
    tkIdentifier,
    tkLessThan,
    tkConditionalSectionStart,
    tkConditionalSectionEnd,
    tkGreaterThan,
    tkBang,
    tkDot,
    tkFSlash,
    tkPlus,
    tkPound,
    tkMinus,
    tkQuestionMark,
    tkAsterisk,
    tkLogicalOr,
    tkLogicalAnd,
    tkRParenPlus,
    tkComma,
    tkLBracket,
    tkRBracket,
    tkStringLiteral,
    tkLParen,
    tkRParen,
    tkPercent,
    tkSemiColon,
};

class MARKUPCOMPLETION_EXPORT EDTDParserError : public Exception {
public:
    explicit EDTDParserError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDTDParserError"); }
};

// The expression nodes an element or entity holds (not owned).
class MARKUPCOMPLETION_EXPORT TDTDExprList {
public:
    int Count() const { return int(FExprArray.size()); }
    void AddExpr(TDTDExprNode* Node) { FExprArray.append(Node); }
    // Appends every node of Other (does not clear first).
    void Assign(const TDTDExprList& Other) { FExprArray.append(Other.FExprArray); }
    // Null outside 0 .. Count - 1.
    TDTDExprNode* GetExpr(int Index) const
    {
        return Index >= 0 && Index < FExprArray.size() ? FExprArray[Index] : nullptr;
    }

private:
    QList<TDTDExprNode*> FExprArray;
};

// A name that is neither element, attribute nor entity: an attribute type
// such as CDATA, or a value of an enumerated type.  Names compare with case.
class MARKUPCOMPLETION_EXPORT TDTDSymbol {
public:
    explicit TDTDSymbol(const QByteArray& Name) : FName(Name) {}
    virtual ~TDTDSymbol() = default;
    const QByteArray& Name() const { return FName; }
    TDTDExprList& GetExprList() { return FExprList; }
    TDTDSymbol* FNextInHash = nullptr;

protected:
    QByteArray FName;
    TDTDExprList FExprList;
};

struct TAttrAttributes {
    bool Fixed = false;
    bool Required = false;
    QByteArray FixedValue;
};

class MARKUPCOMPLETION_EXPORT TDTDAttribute : public TDTDSymbol {
public:
    using TDTDSymbol::TDTDSymbol;
    void SetAttr(const QByteArray& FixedValue, bool Required, bool Fixed);
    // Null until the first SetAttr.
    const TAttrAttributes* AttrAttributes() const { return FAttrAttributes.get(); }
    const QByteArray& AttributeEditor() const { return FAttributeEditor; }
    void SetAttributeEditor(const QByteArray& Editor) { FAttributeEditor = Editor; }

private:
    std::unique_ptr<TAttrAttributes> FAttrAttributes;
    QByteArray FAttributeEditor;
};

class MARKUPCOMPLETION_EXPORT TDTDElement : public TDTDSymbol {
public:
    TDTDElement(const QByteArray& Name, const TEntityArray& Entity) : TDTDSymbol(Name), FEntity(Entity) {}
    bool RequiresOpen() const { return FRequiresOpen; }
    bool RequiresClose() const { return FRequiresClose; }
    bool Empty() const { return FEmpty; }
    bool AnyElement() const { return FAny; }
    // The exclusions ("-") and inclusions ("+") of an SGML declaration.
    TDTDExprNode* SubExpansion() const { return FSubExpansion; }
    TDTDExprNode* AddExpansion() const { return FAddExpansion; }
    // The parameter entities being expanded when the name was first read,
    // outermost first.
    TEntityArray GetEntity() const { return FEntity; }
    // The element's attribute table (case-sensitive names).
    void EnterSymbol(TDTDAttribute* Attribute);
    TDTDAttribute* LookupSymbol(const QByteArray& Name) const;
    QList<TDTDAttribute*> Attributes() const;

    bool FRequiresOpen = true;
    bool FRequiresClose = true;
    bool FEmpty = false;
    bool FAny = false;
    TDTDExprNode* FSubExpansion = nullptr;
    TDTDExprNode* FAddExpansion = nullptr;

private:
    TEntityArray FEntity;
    std::array<QList<TDTDAttribute*>, 256> FAttributes;
};

// A general entity: the character codes its literal names.
class MARKUPCOMPLETION_EXPORT TDTDEntity : public TDTDSymbol {
public:
    using TDTDSymbol::TDTDSymbol;
    void AddValue(int Value) { FValues.append(Value); }
    int ValueCount() const { return int(FValues.size()); }
    // -1 outside 0 .. ValueCount - 1.
    int GetValues(int Index) const { return Index >= 0 && Index < FValues.size() ? FValues[Index] : -1; }

private:
    QList<int> FValues;
};

class MARKUPCOMPLETION_EXPORT TDTDParameterizedEntity : public TDTDSymbol {
public:
    using TDTDSymbol::TDTDSymbol;
    QByteArray FFileReference; // the file the entity stands for
    QByteArray FFPI;           // its public identifier
    QByteArray FExpandedText;  // its replacement text
};

class MARKUPCOMPLETION_EXPORT TDTDKeywordSymbol : public TDTDSymbol {
public:
    TDTDKeywordSymbol(const QByteArray& Name, TTokenKind Kind) : TDTDSymbol(Name), FTokenKind(Kind) {}
    TTokenKind FTokenKind;
};

class MARKUPCOMPLETION_EXPORT TDTDExprNode {
public:
    TExprOp Operation = eoNull;
    TExprAttributes Attributes = eaNone;
    TDTDExprNode* Left = nullptr;
    TDTDSymbol* Sym = nullptr;
    TDTDExprNode* Right = nullptr;
};

// Turns the text into tokens: fills of at most 16,384 bytes cut after their
// last line break, parameter entities expanded in a 16 KB buffer, included
// files on a stack.
class MARKUPCOMPLETION_EXPORT TDTDScanner {
public:
    static constexpr int BufferSize = 16384;
    static constexpr int MaxNesting = 64;
    // The characters all expansions and included files of a load may bring
    // by default (the shipped and the known public DTDs need under a sixth;
    // an include counts at least 4 KB).
    static constexpr qint64 ExpansionBudget = 4 * 1024 * 1024;

    explicit TDTDScanner(TDTDParser* Owner);
    ~TDTDScanner();
    TDTDScanner(const TDTDScanner&) = delete;
    TDTDScanner& operator=(const TDTDScanner&) = delete;

    // Reads Stream (the caller's) as FileName.
    void LoadFromStream(QIODevice* Stream, const QString& FileName);
    void FillBuffer();
    void GetToken();
    TTokenKind TokenKind() const { return FTokenKind; }
    const QByteArray& Token() const { return FToken; }
    QString FileName() const { return FFileName; }
    int LineNumber() const { return FLineNumber; }
    void SetLineNumber(int Value) { FLineNumber = Value; }
    bool InParameterizedEntity() const { return FInParameterizedEntity; }
    TEntityArray GetParameterizedEntityNames() const { return FEntityNames; }
    // The characters expansions and included files brought in this load.
    qint64 Expanded() const { return FExpanded; }
    qint64 Budget() const { return FBudget; }
    void SetBudget(qint64 Value) { FBudget = Value; }
    TDTDParser* Owner() const { return FOwner; }
    void ParseError(TParseError Kind, const QString& Msg);

private:
    struct BufferEntry;
    // The end of a fill or an expansion: false at the end of the input.
    bool EndOfStream();
    void PushIncludeFile(TDTDParameterizedEntity* Entity);
    void PushParameterizedEntity(TDTDParameterizedEntity* Entity, const char* RefStart);
    void HandleString(char Quote);
    // Takes Size characters from the load's budget; false (reported once)
    // when they do not fit.
    bool spend(qint64 Size);
    void HandleGlobalComment();
    void HandleInlineComment();
    void HandleEditors();
    TTokenKind LookupKeywordSymbol(const QByteArray& Text) const;
    bool inEntity(const char* P) const { return P >= FEntityBuffer && P <= FEntityBuffer + BufferSize; }
    // Counts the line break at FCurPtr (and its partner) and steps over it.
    void lineBreak();
    // Skips past the next "--" (Greater: "-->"); false when the input
    // ended first.
    bool skipPast(bool Greater);

    std::unique_ptr<QIODevice> FOwnedStream; // an included file
    QIODevice* FStream = nullptr;
    bool FEndOfStream = true;
    // The other half of a line break that ended the last fill (0: none).
    char FPendingPartner = 0;
    char FBuffer[BufferSize + 1] = {};
    int FBufSize = 0;
    std::vector<std::unique_ptr<TDTDKeywordSymbol>> FSymbolStack;
    std::vector<std::unique_ptr<BufferEntry>> FBufferStack;
    char* FCurPtr = FBuffer;
    TTokenKind FTokenKind = tkEof;
    QString FFileName;
    QString FCanonicalName;
    int FLineNumber = 1;
    QByteArray FToken;
    TDTDParser* FOwner;
    TEntityArray FEntityNames;
    char FEntityBuffer[BufferSize] = {};
    int FEntityLength = 0;
    char* FCurPtrBeforeEntityPush = nullptr;
    bool FInParameterizedEntity = false;
    // The expansions whose text is not used up yet: name and where its text
    // ends, counted back from the end of the buffer's text.
    struct Active {
        QByteArray name;
        int endFromEnd;
    };
    QList<Active> FActive;
    qint64 FExpanded = 0;
    qint64 FBudget = ExpansionBudget;
    bool FBudgetReported = false;
};

// The entry point: reads a DTD into its symbols.
class MARKUPCOMPLETION_EXPORT TDTDParser {
public:
    using TParserErrorEvent = std::function<void(TDTDParser* Sender, TParseError Kind, const QString& Msg,
                                                 int LineNumber, const QString& FileName)>;

    TDTDParser();
    ~TDTDParser();
    TDTDParser(const TDTDParser&) = delete;
    TDTDParser& operator=(const TDTDParser&) = delete;

    // Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const QString& FileName);
    void LoadFromStream(QIODevice* Stream);
    void Parse();
    TDTDSymbol* LookupSymbol(const QByteArray& Name, TDeclType Kind) const;
    TDTDSymbol* EnterSymbol(const QByteArray& Name, TDeclType Kind);
    TDTDSymbol* GetSymbol(int Index) const;
    TDTDSymbol* Symbol(int Index) const { return GetSymbol(Index); }
    int SymCount() const { return int(FSymArray.size()); }
    TDTDExprNode* CreateExpr();
    void ParseError(TParseError Kind, const QString& Msg);
    void ParseErrorExpected(const QString& Expected, const QString& Found);

    void SetOnParserError(TParserErrorEvent Handler) { FOnError = std::move(Handler); }
    TDeclType DeclType() const { return FDeclType; }
    TKibitzMode KibitzMode() const { return FKibitzMode; }
    void SetKibitzMode(TKibitzMode Mode) { FKibitzMode = Mode; }
    // The element table's symbol of that name (the editor block's lookup).
    TDTDElement* FindElement(const QByteArray& Name) const;
    // The characters the last load's expansions and included files brought
    // (at most the budget, TDTDScanner::ExpansionBudget unless set).
    qint64 Expanded() const { return FScanner->Expanded(); }
    void SetExpansionBudget(qint64 Characters) { FScanner->SetBudget(Characters); }

private:
    void ParseDocument(int Depth);
    void SkipIgnoredSection();
    void ExpectGreaterThan();
    void ParseElement();
    void ParseAttList();
    void ParseAttribute(TDTDAttribute* Attribute);
    void ParseEntity();
    void ParseCharRefs(TDTDEntity* Entity, const QByteArray& Literal);
    TDTDExprNode* ParseExpr(int Depth = 0);
    TDTDExprNode* ParseExprBody(int Depth);
    TDTDSymbol* nameSymbol(const QByteArray& Name);
    void next() { FScanner->GetToken(); }
    TTokenKind tk() const { return FScanner->TokenKind(); }
    QString tokenText() const { return QString::fromLatin1(FScanner->Token()); }

    using Table = std::array<TDTDSymbol*, 256>;
    Table FSymTab{};
    Table FParameterizedEntitySymTab{};
    Table FEntitySymTab{};
    Table FElementSymTab{};
    TParserErrorEvent FOnError;
    std::unique_ptr<TDTDScanner> FScanner;
    std::vector<std::unique_ptr<TDTDSymbol>> FSymbolStack;
    std::vector<std::unique_ptr<TDTDExprNode>> FExprStack;
    std::vector<TDTDSymbol*> FSymArray;
    TDeclType FDeclType = dtNone;
    TKibitzMode FKibitzMode = kmHTML;
    Table* tableOf(TDeclType Kind);
    const Table* tableOf(TDeclType Kind) const;
};

namespace kx::markup {
// The symbols reached from a node through Sym, Left and Right, in walk order
// (each once).
MARKUPCOMPLETION_EXPORT QList<TDTDSymbol*> exprSymbols(const TDTDExprNode* Node);
// A parser's error as a tool message of the host's message view (default
// group): prefix "Fatal", "Error", "Warning" or "Hint" by severity.
MARKUPCOMPLETION_EXPORT void reportDTDError(TParseError Kind, const QString& Msg, int LineNumber,
                                            const QString& FileName);
} // namespace kx::markup
