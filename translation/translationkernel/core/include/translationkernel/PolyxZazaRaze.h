// TZazaRazeer: the source tokenizer of the translation tools.  It loads a
// file or a piece of memory into a byte text buffer (TAnsiIntlStream),
// searches it for tokens while keeping track of the comments, quoted
// literals and directives of Pascal, C or plain text, edits it in place and
// writes it back.  Form files are parsed as form text.  Positions are
// pointers into the buffer (nullptr: not found); every search walks the
// buffer once, in time linear in the text it passes.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntlStrm.h"

#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <bitset>
#include <memory>
#include <vector>

enum TTokenType { ttNone, ttEOF, ttIdentifier, ttNonIdentifier };
enum TEmptySetAction { esaNextToken, esaSkipToken, esaSkipID, esaNextChar };

using TCharSet = std::bitset<256>;
using TPolyxLeadBytes = std::bitset<256>;

class TRANSLATIONKERNEL_EXPORT EQuoteError : public Exception {
public:
    // The message is taken by value and moved into the base, so a caller passing a temporary pays
    // for no second copy of the text.
    explicit EQuoteError(QString message) : Exception(std::move(message)) {}
    // The name is a hand-written literal. Renaming the class does not change it, so the two have
    // to be edited together.
    QString ClassName() const override { return QStringLiteral("EQuoteError"); }
};
class TRANSLATIONKERNEL_EXPORT EInitNotCalled : public Exception {
public:
    explicit EInitNotCalled(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInitNotCalled"); }
};
class TRANSLATIONKERNEL_EXPORT EEmptyString : public Exception {
public:
    explicit EEmptyString(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EEmptyString"); }
};
// Declared for callers; no operation raises it.
class TRANSLATIONKERNEL_EXPORT EArrayExceeded : public Exception {
public:
    explicit EArrayExceeded(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EArrayExceeded"); }
};

// A saved copy of the parser's search state.
class TRANSLATIONKERNEL_EXPORT TState {
public:
    // The fields mirror members of TZazaRazeer with "Save" added. There is no field for the code
    // page, lead bytes, block bounds, current comment, source-code flag or ShowErrors, so a TState
    // alone cannot bring those back.
    bool FCaseSensSave = false;
    QByteArray FCurrTokenSave;
    bool FInitCalledSave = false;
    QString FFileNameSave;
    bool FIsInDirectiveSave = false;
    bool FIsInCommentSave = false;
    bool FIsInQuotesSave = false;
    bool FIsCPPSave = false;
    bool FIsPascalSave = false;
    // An address, not an offset, and not owned. It means something only while the text buffer it
    // was taken from is still in place; the same holds for FPTokenLineSave.
    char* FMemSave = nullptr;
    char* FPTokenLineSave = nullptr;
    bool FSearchInCommentsSave = false;
    bool FSearchInDirectivesSave = false;
    bool FSearchInQuotesSave = false;
    bool FSkipEscSequencesSave = false;
    bool FSkipFormatSequencesSave = false;
    int FTokenIndexSave = 0;
    int FTokenLineNumSave = 0;
    bool FWholeWordsSave = false;
    char QuoteCharTypeSave = 0;
};

class TRANSLATIONKERNEL_EXPORT TZazaRazeer {
public:
    TZazaRazeer();
    // The same, then InitParser; a failure is reported "Unable to initialize parser".
    TZazaRazeer(const QString& fileName, bool wholeWords, const char* mem);
    // Not copyable: the object solely owns its stream and saved states, while FMem and the line
    // pointers are plain addresses into that one buffer. A member-by-member copy would point into
    // the other object's text.
    TZazaRazeer(const TZazaRazeer&) = delete;
    TZazaRazeer& operator=(const TZazaRazeer&) = delete;
    ~TZazaRazeer();

    char* InitParser(const QString& fileName, bool wholeWords, const char* mem);
    char* InitParser(QIODevice& stream, bool wholeWords);
    char* Reload(const QString& fileName, const char* mem);
    void TermParser(const QString& fileName);
    char* ResetPointer();

    // The search text is bytes, like the buffer, so a caller holding a QString must first encode
    // it the way the buffer is encoded.
    char* FindSingleToken(const QByteArray& findSt, char* pSt, bool inQuotes, bool inComment, bool inDirective);
    char* FindToken(const QList<QByteArray>& subSt, char* pSt, bool inQuotes, bool inComment, bool inDirective,
                    TEmptySetAction emptySetAction = esaNextToken);
    // The set has one bit for each of the 256 byte values. Index it with an unsigned value when
    // filling it, as isLead does.
    char* FindChar(const TCharSet& ch, bool inQuotes, bool inComment, bool inDirective);
    char* QuickFindCh(char ch);
    char* NextToken(int numToAdvance, bool inQuotes, bool inComment, bool inDirective);
    char* NextToken_SkippingComments(int numToAdvance);
    char* NextToken_SkippingPASComments(int numToAdvance);
    char* SkipToken(bool inQuotes, bool inComment, bool inDirective);
    char* SkipCurrToken();
    char* NextChar(bool inQuotes, bool inComment, bool inDirective);
    char* NextLine(bool inQuotes, bool inComment, bool inDirective);
    QByteArray NextString(bool inQuotes, bool inComment, bool inDirective);
    // Here the first bool is excludeMarkers and the usual quotes, comment, directive order follows
    // it. A call with its arguments shifted by one would still convert without an error, so count
    // them.
    QByteArray NextComment(bool excludeMarkers, bool inQuotes, bool inComment, bool inDirective);

    char* Insert(int start, const QByteArray& st);
    char* Delete(int start, int len);
    char* Replace(int start, int len, const QByteArray& st);
    char* Replace(const QByteArray& oldSt, const QByteArray& newSt, bool all);

    int SaveState(bool useDefaults);
    int RestoreState(int index);
    int RestoreDefaults();
    void ForceDefault(const QByteArray& field, bool value);
    void SetCodePage(int value);
    QByteArray GetTokenLineString() const;

    // Properties.
    int ArrayIndex() const { return FArrayIndex; }
    bool CaseSens() const { return FCaseSens; }
    void SetCaseSens(bool v) { FCaseSens = v; }
    int BlockBegin() const { return FBlockBegin; }
    int BlockEnd() const { return FBlockEnd; }
    int CodePage() const { return FCodePage; }
    // Returns a reference to the member, not a snapshot. Copy the value if it has to outlive the
    // next operation that sets the token; CurrComment and TheFileName work the same way.
    const QByteArray& CurrToken() const { return FCurrToken; }
    const QByteArray& CurrComment() const { return FCurrComment; }
    const QString& TheFileName() const { return FFileName; }
    // Lends the stream; the parser keeps ownership, so the caller must not delete it. The result
    // is null when there is no stream.
    TAnsiIntlStream* IntlStream() const { return FIntlStream.get(); }
    // The IsIn... values can only be read from outside, having no setters, whereas the SearchIn...
    // values are settings that callers may change.
    bool IsInDirective() const { return FIsInDirective; }
    bool IsInComment() const { return FIsInComment; }
    bool IsInQuotes() const { return FIsInQuotes; }
    bool IsCPP() const { return FIsCPP; }
    void SetIsCPP(bool value);
    bool IsPascal() const { return FIsPascal; }
    void SetIsPascal(bool value);
    bool IsSourceCode() const { return FIsSourceCode; }
    void SetIsSourceCode(bool value);
    const TPolyxLeadBytes& LeadBytes() const { return FLeadBytes; }
    char* MemStart() const { return FIntlStream ? FIntlStream->Memory() : nullptr; }
    // One past the last counted byte: with a Size of 100 the text occupies MemStart()+0 to +99 and
    // this returns MemStart()+100. It is worked out afresh on each call, so it follows a buffer
    // that moves or changes size. Without a stream both ends are null.
    char* MemEnd() const { return FIntlStream ? FIntlStream->Memory() + FIntlStream->Size() : nullptr; }
    // The size is narrowed to int, as offsets in Insert, Delete and Replace are, so the text must
    // stay within 2147483647 bytes.
    int MemSize() const { return FIntlStream ? static_cast<int>(FIntlStream->Size()) : 0; }
    char* PTokenLine() const { return FPTokenLine; }
    bool SearchInComments() const { return FSearchInComments; }
    void SetSearchInComments(bool v) { FSearchInComments = v; }
    bool SearchInDirectives() const { return FSearchInDirectives; }
    void SetSearchInDirectives(bool v) { FSearchInDirectives = v; }
    bool SearchInQuotes() const { return FSearchInQuotes; }
    void SetSearchInQuotes(bool v) { FSearchInQuotes = v; }
    bool ShowErrors() const { return FShowErrors; }
    void SetShowErrors(bool v) { FShowErrors = v; }
    bool SkipEscSequences() const { return FSkipEscSequences; }
    void SetSkipEscSequences(bool v) { FSkipEscSequences = v; }
    bool SkipFormatSequences() const { return FSkipFormatSequences; }
    void SetSkipFormatSequences(bool v) { FSkipFormatSequences = v; }
    int TokenIndex() const { return FTokenIndex; }
    int TokenLineNum() const { return FTokenLineNum; }
    QByteArray TokenLineString() const { return GetTokenLineString(); }
    // The pointer is writable and leads straight into the buffer; writing through it changes the
    // loaded text.
    char* TokenLoc() const { return FMem; }
    TTokenType TokenType() const;
    // True in two cases: there is no current position (FMem is null), or the position stands on a
    // zero byte. The null test must come first, since it guards the dereference. A zero byte
    // therefore counts as the end even when it lies before MemEnd().
    bool IsEOF() const { return !FMem || *FMem == 0; }
    bool NotEOF() const { return !IsEOF(); }
    bool WholeWords() const { return FWholeWords; }
    void SetWholeWords(bool v) { FWholeWords = v; }
    TStreamOriginalFormat StreamOriginalFormat() const { return FStreamOriginalFormat; }

    // The quote character of the literal that a search entered.
    char QuoteCharType = 0;

private:
    // The members have no initialisers, so a plain local "ScanFlags f;" holds indeterminate
    // values. Give all three, in the order quotes, comment, directive, or use empty braces for all
    // false.
    struct ScanFlags {
        bool q, c, d;
    };
    // Carries no data and does not derive from Exception, so a handler for Exception does not
    // match it.
    struct ScanFailed {};

    // The cast matters where char is signed: byte 0xE9 is then -23, which would turn into a huge
    // index and make test() throw std::out_of_range. Cast first, it is index 233.
    bool isLead(char c) const { return FLeadBytes.test(static_cast<unsigned char>(c)); }
    bool isIdentChar(char c) const;
    // Const and without ScanFlags, so unlike rules it can alter neither the scan flags nor the
    // parser's plain members; its result is its whole effect.
    qsizetype stepPairs(const char* t, qsizetype i) const;
    // Takes the flags by reference, so a call can change what the scan counts as quoted, comment
    // or directive from there on, besides returning an index.
    qsizetype rules(const char* t, qsizetype i, ScanFlags& f);
    void newLine(const char* t, qsizetype i, ScanFlags& f);
    qsizetype commentBegins(const char* t, qsizetype i, const char* opener, ScanFlags& f);
    qsizetype directiveBegins(const char* t, qsizetype i, ScanFlags& f);
    qsizetype literalBegins(const char* t, qsizetype i, char q, bool isChar, ScanFlags& f);
    // Index of the first marker from `from` (nullptr when the text ends).
    qsizetype markerSearch(const char* t, qsizetype from, const QList<QByteArray>& markers, qsizetype* markerLen);
    bool wholeWordAt(const char* t, qsizetype i, const QByteArray& s) const;
    bool matchesAt(const char* p, const QByteArray& s) const;
    char* runSearch(const QList<QByteArray>& strings, char* pSt, bool inQuotes, bool inComment, bool inDirective,
                    TEmptySetAction action, bool single);
    char* skippingComments(int numToAdvance, bool pascal);
    // Must leave by an exception: returning from a noreturn function is undefined behaviour, and
    // callers need no return statement after the call.
    [[noreturn]] void quoteError(bool shortForm);
    // Only declared here, so it can be instantiated just where its body is visible too.
    template <class E>
    void reportException(const E& e);
    void reportMessage(const QString& message);
    bool checkInit();
    void clearLanguage();
    void chooseLanguage();
    void freeStates();
    bool isFormFile(const QString& fileName) const;

    // -1 stands for no entry, because 0 is a valid index.
    int FArrayIndex = -1;
    bool FCaseSens = false;
    QList<QByteArray> FComments;
    // Starts at -1 rather than 0, since 0 is itself a Windows code page number (CP_ACP).
    int FCodePage = -1;
    int FPrevCodePage = -1;
    QByteArray FCurrComment;
    QByteArray FCurrToken;
    int FDefaultStateIndex = -1;
    bool FInitCalled = false;
    QString FFileName;
    bool FIsInDirective = false;
    bool FIsInComment = false;
    bool FIsInQuotes = false;
    bool FIsCPP = false;
    bool FIsPascal = false;
    // While all bits are clear, isLead answers false for every byte, which suits single-byte text.
    TPolyxLeadBytes FLeadBytes;
    TPolyxLeadBytes FPrevLeadBytes;
    int FBlockBegin = -1;
    int FBlockEnd = -1;
    // The current position, returned by TokenLoc() and tested by IsEOF(). It does not own the
    // text.
    char* FMem = nullptr;
    // Sole owner of the stream behind MemStart() and MemEnd(). Whoever replaces or resets it must
    // also renew FMem and the line pointers, which do not follow by themselves.
    std::unique_ptr<TAnsiIntlStream> FIntlStream;
    bool FIsSourceCode = false;
    TStreamOriginalFormat FStreamOriginalFormat = sofUnknown;
    bool FBareBinaryForm = false; // the form file had no resource header
    bool FShowErrors = false;
    char* FPTokenLine = nullptr;
    char* FPTokenLineOrig = nullptr;
    // Each state is held by pointer, so a TState keeps its address when the vector grows.
    std::vector<std::unique_ptr<TState>> FStates;
    bool FSearchInDirectives = false;
    bool FSearchInComments = false;
    bool FSearchInQuotes = false;
    bool FSkipEscSequences = false;
    bool FSkipFormatSequences = false;
    int FTokenIndex = 0;
    int FTokenLineNum = 0;
    bool FWholeWords = false;
};

// The process-wide tokenizer, created and freed with the unit.
TRANSLATIONKERNEL_EXPORT extern TZazaRazeer* ZazaRazeer;

namespace PolyxZazaRaze {
// The shared ZazaRazeer has a single position, one set of flags and one list of saved states, so
// one user's search moves the place for all others. The class has no lock among its members;
// threads need their own instance or outside locking.
void initialization();
// ZazaRazeer is a raw pointer, so copies of it taken earlier must not be used once the object has
// been freed.
void finalization();
} // namespace PolyxZazaRaze
