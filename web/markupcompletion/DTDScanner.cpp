// The DTD reader's scanner: fills, tokens, parameter-entity expansion,
// included files and the ATTRIBUTEEDITORS block (see DTDParser.h).
#include "markupcompletion/DTDParser.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Takes a byte as Latin-1. Codes 215 and 247, the multiplication and division signs, lie among the
// accented letters and are left out. The unsigned parameter matters: as a signed char an accented
// letter would be negative and fail these range tests.
bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 192 && c <= 214) || (c >= 216 && c <= 246)
           || c >= 248;
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Digits, '-' and '.' may continue a name but not begin one. GetToken therefore tests the first
// byte with isIdentStart and collects the rest with this function.
bool isNameChar(unsigned char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == ':' || c == '_'; }
bool isIdentStart(unsigned char c) { return isLetter(c) || c == '_' || c == ':'; }
// With '=' included, HandleEditors can collect an entry such as img.src=url in a single run and
// split it afterwards.
bool isEditorChar(unsigned char c) { return isNameChar(c) || c == '='; }
bool isBreak(char c) { return c == '\n' || c == '\r'; }

// Makes a byte printable for an error message: 'a' stays "a", while a tab becomes "#9" and a NUL
// "#0".
QString charText(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u >= 127 ? QStringLiteral("#%1").arg(u) : QString(QLatin1Char(c));
}

} // namespace

// The saved state of an including file, with the expansion state of the
// moment it was left.
struct TDTDScanner::BufferEntry {
    // Null when the including file is the stream handed to LoadFromStream, which belongs to the
    // caller. The stream field below is set in both cases.
    std::unique_ptr<QIODevice> ownedStream;
    QIODevice* stream = nullptr;
    bool endOfStream = false;
    int lineNumber = 1;
    QString fileName;
    QString canonicalName;
    std::ptrdiff_t curPtr = 0; // into the buffer, or into the entity buffer when inEntity
    bool inEntity = false;
    // Saved and restored by memcpy with sizeof the scanner's own FBuffer, so the two sizes must
    // stay equal; the same holds for entityBuffer. The extra byte holds the NUL that ends a
    // completely full buffer.
    char buffer[BufferSize + 1];
    int bufSize = 0;
    char entityBuffer[BufferSize];
    int entityLength = 0;
    // Offset into buffer at which reading resumes once the expansion is used up. Positions are
    // saved as offsets because the text is copied here and later copied back.
    std::ptrdiff_t beforeEntityPush = 0;
    bool inParameterizedEntity = false;
    TEntityArray entityNames;
    QList<Active> active;
};

TDTDScanner::TDTDScanner(TDTDParser* Owner) : FOwner(Owner)
{
    // The names include the "<!" because GetToken passes the whole run, such as "<!ELEMENT", to
    // LookupKeywordSymbol.
    FSymbolStack.push_back(std::make_unique<TDTDKeywordSymbol>("<!ENTITY", tkEntity));
    FSymbolStack.push_back(std::make_unique<TDTDKeywordSymbol>("<!ELEMENT", tkElement));
    FSymbolStack.push_back(std::make_unique<TDTDKeywordSymbol>("<!ATTLIST", tkAttList));
}

TDTDScanner::~TDTDScanner() = default;

// The comparison is case-sensitive, and a declaration that is not registered, such as
// "<!NOTATION", comes back as tkIdentifier rather than as an error.
TTokenKind TDTDScanner::LookupKeywordSymbol(const QByteArray& Text) const
{
    for (const auto& k : FSymbolStack)
        if (k->Name() == Text) return k->FTokenKind;
    return tkIdentifier;
}

void TDTDScanner::ParseError(TParseError Kind, const QString& Msg) { FOwner->ParseError(Kind, Msg); }

// Drops all include and expansion state and starts on Stream without taking ownership, so the
// stream must outlive the scan. Nothing is read yet: the empty buffer holds a NUL, which makes the
// first GetToken call EndOfStream and, through it, FillBuffer.
void TDTDScanner::LoadFromStream(QIODevice* Stream, const QString& FileName)
{
    FBufferStack.clear();
    FOwnedStream.reset();
    FStream = Stream;
    FPendingPartner = 0;
    FFileName = FileName;
    // The canonical path is what PushIncludeFile compares to detect a file that includes itself.
    // Without a file name it stays empty.
    FCanonicalName = FileName.isEmpty() ? QString() : QFileInfo(FileName).canonicalFilePath();
    FEndOfStream = false;
    FBufSize = 0;
    FBuffer[0] = '\0';
    FCurPtr = FBuffer;
    FEntityNames.clear();
    FActive.clear();
    FInParameterizedEntity = false;
    FEntityLength = 0;
    FTokenKind = tkEof;
    FToken.clear();
    FExpanded = 0;
    FBudgetReported = false;
}

// Keeps the total size of expansions and included files within FBudget, which stops small entities
// that multiply each other. With a budget of 100 and 90 spent, a cost of 20 is refused and the sum
// stays at 90, so a later cost of 10 still passes. The refusal is reported once per load.
bool TDTDScanner::spend(qint64 Size)
{
    if (FExpanded + Size <= FBudget) {
        FExpanded += Size;
        return true;
    }
    if (!FBudgetReported)
        ParseError(peFailure,
                   QStringLiteral("Parameterized entity too long: the expansions exceed %1 characters").arg(FBudget));
    FBudgetReported = true;
    return false;
}

// Replaces the buffer with the next piece of the stream, ended by a NUL. A full read is cut back
// to its last line break, so a name, number or operator is not split between two fills and
// GetToken can look ahead freely up to the NUL.
void TDTDScanner::FillBuffer()
{
    // A missing stream or a failed read counts as zero bytes, which the test below takes as the
    // end of the stream.
    const qint64 n = FStream ? FStream->read(FBuffer, BufferSize) : 0;
    FBufSize = int(std::max<qint64>(0, n));
    if (FBufSize < BufferSize) {
        FEndOfStream = true;
    } else {
        int last = FBufSize - 1;
        while (last > 0 && !isBreak(FBuffer[last])) --last;
        // No line break after the first byte means there is no place to cut. The buffer is emptied
        // before the throw so that FCurPtr still points at valid, terminated text.
        if (last <= 0) {
            FBufSize = 0;
            FBuffer[0] = '\0';
            FCurPtr = FBuffer;
            throw EDTDParserError(QStringLiteral("Line too long"));
        }
        // The bytes after the break are handed back by seeking, so the stream must support it. If
        // the last break is 10 bytes before the end of the fill, those 10 bytes are read again
        // next time.
        const int dropped = FBufSize - (last + 1);
        FBufSize = last + 1;
        if (dropped > 0) FStream->seek(FStream->pos() - dropped);
    }
    FBuffer[FBufSize] = '\0';
    FCurPtr = FBuffer;
    // The second half of a line break split between two fills was counted
    // with its first.
    if (FPendingPartner && FBufSize > 0 && FBuffer[0] == FPendingPartner) ++FCurPtr;
    FPendingPartner = 0;
}

// Called when FCurPtr stands on a NUL. True means that reading can go on from the new FCurPtr,
// false that all input is used up. The order of the tests matters: a NUL within the file text, the
// end of an expansion, the end of an included file, then the next fill.
bool TDTDScanner::EndOfStream()
{
    if (!inEntity(FCurPtr) && FCurPtr < FBuffer + FBufSize) {
        // A NUL byte inside the text.
        ParseError(peError, QStringLiteral("Invalid character in input stream %1").arg(charText('\0')));
        ++FCurPtr;
        return true;
    }
    if (inEntity(FCurPtr)) {
        // Nested expansions share one buffer, so its end finishes all of them at once and reading
        // resumes behind the outermost reference.
        FCurPtr = FCurPtrBeforeEntityPush;
        FEntityNames.clear();
        FActive.clear();
        FInParameterizedEntity = false;
        FEntityLength = 0;
        return true;
    }
    // The included file is exhausted, so the including file takes over exactly where
    // PushIncludeFile left it, even in the middle of an expansion.
    if (FEndOfStream && !FBufferStack.empty()) {
        std::unique_ptr<BufferEntry> e = std::move(FBufferStack.back());
        FBufferStack.pop_back();
        // Replacing the owned stream closes the included file. FStream is set right after it, as
        // it pointed to that file.
        FOwnedStream = std::move(e->ownedStream);
        FStream = e->stream;
        FPendingPartner = 0;
        FLineNumber = e->lineNumber;
        FFileName = e->fileName;
        FCanonicalName = e->canonicalName;
        std::memcpy(FBuffer, e->buffer, sizeof FBuffer);
        FBufSize = e->bufSize;
        std::memcpy(FEntityBuffer, e->entityBuffer, sizeof FEntityBuffer);
        FEntityLength = e->entityLength;
        FCurPtrBeforeEntityPush = FBuffer + e->beforeEntityPush;
        FInParameterizedEntity = e->inParameterizedEntity;
        FEntityNames = e->entityNames;
        FActive = e->active;
        // The pointer is rebuilt last from its offset, after the buffer it points into has been
        // restored.
        FCurPtr = (e->inEntity ? FEntityBuffer : FBuffer) + e->curPtr;
        FEndOfStream = e->endOfStream;
        return true;
    }
    if (!FEndOfStream) {
        FillBuffer();
        return true;
    }
    return false;
}

// Takes "\r\n" or "\n\r" as one break but "\n\n" as two. At the very end of a fill the second half
// may still be to come, so FPendingPartner tells FillBuffer which byte to skip.
void TDTDScanner::lineBreak()
{
    const char c = *FCurPtr++;
    if (isBreak(*FCurPtr) && *FCurPtr != c) ++FCurPtr;
    else if (*FCurPtr == '\0' && FCurPtr == FBuffer + FBufSize) FPendingPartner = c == '\n' ? '\r' : '\n';
    // Breaks inside an expansion do not count, since they are not lines of the file. The test
    // looks at the byte just consumed, because FCurPtr may already stand at the end of the text.
    if (!inEntity(FCurPtr - 1)) ++FLineNumber;
}

// With Greater, skips to a '>' preceded by two or more dashes, so "--->" ends a comment too;
// without it, two dashes in a row are enough. A line break resets the count. Returns false when
// the input ends first.
bool TDTDScanner::skipPast(bool Greater)
{
    int dashes = 0;
    for (;;) {
        const char c = *FCurPtr;
        if (c == '\0') {
            if (!EndOfStream()) return false;
            continue;
        }
        if (isBreak(c)) {
            lineBreak();
            dashes = 0;
            continue;
        }
        ++FCurPtr;
        if (c == '-') {
            ++dashes;
            if (!Greater && dashes == 2) return true;
        } else {
            if (Greater && c == '>' && dashes >= 2) return true;
            dashes = 0;
        }
    }
}

// Called with FCurPtr behind the opening quote. The token gets neither the quotes nor the line
// breaks, so a value written as ab, break, cd becomes "abcd". A '%' is kept as text here, as
// references are expanded in GetToken.
void TDTDScanner::HandleString(char Quote)
{
    FToken.clear();
    for (;;) {
        const char c = *FCurPtr;
        if (c == '\0') {
            if (!EndOfStream()) break; // unterminated: ends at the end of input
            continue;
        }
        if (c == Quote) {
            ++FCurPtr;
            break;
        }
        if (isBreak(c)) {
            lineBreak();
            continue;
        }
        FToken += c;
        ++FCurPtr;
    }
    FTokenKind = tkStringLiteral;
}

void TDTDScanner::HandleGlobalComment()
{
    if (!skipPast(true)) ParseError(peError, QStringLiteral("Unterminated comment"));
}

void TDTDScanner::HandleInlineComment()
{
    if (!skipPast(false)) ParseError(peError, QStringLiteral("Unterminated comment"));
}

// Reads entries of the form element.attribute=editor up to "-->" and stores the editor on the
// attribute. Entries whose element or attribute is not found are passed over without an error.
void TDTDScanner::HandleEditors()
{
    for (;;) {
        const char c = *FCurPtr;
        if (c == '\0') {
            if (!EndOfStream()) {
                ParseError(peError, QStringLiteral("Unterminated comment"));
                return;
            }
            continue;
        }
        if (isBreak(c)) {
            lineBreak();
            continue;
        }
        if (c == '-') {
            if (FCurPtr[1] == '-' && FCurPtr[2] == '>') {
                FCurPtr += 3;
                return;
            }
            ++FCurPtr;
            continue;
        }
        if (!isEditorChar(static_cast<unsigned char>(c))) {
            ++FCurPtr; // stray characters between entries
            continue;
        }
        QByteArray entry;
        // '-' is a name character, so without the second test an entry written right before "-->"
        // would swallow the two dashes and the end of the block would be missed.
        while (isEditorChar(static_cast<unsigned char>(*FCurPtr))
               && !(FCurPtr[0] == '-' && FCurPtr[1] == '-' && FCurPtr[2] == '>'))
            entry += *FCurPtr++;
        // The first dot ends the element name and the first '=' after it ends the attribute name.
        // For "img.src=url" dot is 3 and eq is 7, giving "img", "src" and "url". An editor text
        // may itself contain '='.
        const qsizetype dot = entry.indexOf('.');
        const qsizetype eq = dot < 0 ? -1 : entry.indexOf('=', dot + 1);
        if (dot <= 0 || eq < 0) continue; // not element.attribute=editor: skipped
        if (TDTDElement* element = FOwner->FindElement(entry.left(dot)))
            if (TDTDAttribute* attr = element->LookupSymbol(entry.mid(dot + 1, eq - dot - 1)))
                attr->SetAttributeEditor(entry.mid(eq + 1));
    }
}

// Puts the entity's text in front of what is still to be read and moves FCurPtr to it. FCurPtr
// must already be behind the reference. When the text is empty or refused, FCurPtr stays put,
// which GetToken uses to recognise that case.
void TDTDScanner::PushParameterizedEntity(TDTDParameterizedEntity* Entity, const char* RefStart)
{
    const QByteArray& text = Entity->FExpandedText;
    const QByteArray& name = Entity->Name();
    if (text.isEmpty()) return;
    // The expansions whose text the reference lies in are still going on.
    if (inEntity(RefStart)) {
        // An expansion is tracked by the distance of its end from the end of the buffered text,
        // which stays the same when text is inserted in front. If b ends 12 bytes from the end and
        // a reference starts 10 from the end, b is finished and is removed; one ending 0 from the
        // end is still open.
        const int remaining = int(FEntityBuffer + FEntityLength - RefStart);
        while (!FActive.isEmpty() && FActive.last().endFromEnd >= remaining) FActive.removeLast();
        for (const Active& a : FActive)
            if (a.name == name) {
                ParseError(
                    peFailure,
                    QStringLiteral("Parameterized entity %1 is already being expanded").arg(QString::fromLatin1(name)));
                return;
            }
        if (FActive.size() >= MaxNesting) {
            ParseError(peFailure,
                       QStringLiteral("Parameterized entities nested too deeply at %1").arg(QString::fromLatin1(name)));
            return;
        }
    }
    // A first-level expansion: the file position is remembered and the entity buffer starts
    // afresh. The limit of BufferSize - 1 leaves room for the closing NUL.
    if (!FInParameterizedEntity || !inEntity(FCurPtr)) {
        if (text.size() > BufferSize - 1) {
            ParseError(peFailure, QStringLiteral("Parameterized entity too long"));
            return;
        }
        if (!spend(text.size())) return;
        FCurPtrBeforeEntityPush = FCurPtr;
        std::memcpy(FEntityBuffer, text.constData(), size_t(text.size()));
        FEntityLength = int(text.size());
        FEntityBuffer[FEntityLength] = '\0';
        FActive = {{name, 0}};
    } else {
        // A nested expansion: the unread rest is kept behind the new text and the part already
        // read is given up. The file position saved by the first level stays valid.
        const int rest = int(FEntityBuffer + FEntityLength - FCurPtr);
        if (text.size() + rest > BufferSize - 1) {
            ParseError(peFailure, QStringLiteral("Parameterized entity too long"));
            return;
        }
        if (!spend(text.size())) return;
        // The rest must move before the new text is copied in, or the copy could overwrite it. The
        // ranges may overlap, hence memmove.
        std::memmove(FEntityBuffer + text.size(), FCurPtr, size_t(rest));
        std::memcpy(FEntityBuffer, text.constData(), size_t(text.size()));
        FEntityLength = int(text.size()) + rest;
        FEntityBuffer[FEntityLength] = '\0';
        FActive.append({name, rest});
    }
    FCurPtr = FEntityBuffer;
    FInParameterizedEntity = true;
    FEntityNames.append(name);
}

// Switches reading to the file the entity refers to, after saving the current state. Each refusal
// returns before any of that state changes, so the scan then continues behind the reference.
void TDTDScanner::PushIncludeFile(TDTDParameterizedEntity* Entity)
{
    const QString resolved = Entity->FFileReference.isEmpty()
                                 ? QString()
                                 : GetSchemaFileName(QString::fromLatin1(Entity->FFileReference), FOwner->KibitzMode());
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.isFile()) {
        ParseError(peFailure, QStringLiteral("Invalid file %1").arg(resolved));
        return;
    }
    const QString canonical = info.canonicalFilePath();
    // Canonical paths are compared so that one file reached by two spellings is recognised,
    // whether it is the current file or one further up the stack.
    bool reading = canonical == FCanonicalName;
    for (const auto& e : FBufferStack) reading = reading || e->canonicalName == canonical;
    if (reading) {
        ParseError(peFailure, QStringLiteral("File %1 is already being read").arg(resolved));
        return;
    }
    if (int(FBufferStack.size()) >= MaxNesting) {
        ParseError(peFailure, QStringLiteral("Included files nested too deeply at %1").arg(resolved));
        return;
    }
    auto file = std::make_unique<QFile>(resolved);
    if (!file->open(QIODevice::ReadOnly)) {
        ParseError(peFailure, QStringLiteral("Invalid file %1").arg(resolved));
        return;
    }
    // A file included over and over counts as an expansion does; each
    // include at least a quarter of a fill, for the state it saves.
    if (!spend(std::max<qint64>(BufferSize / 4, file->size()))) return;
    auto e = std::make_unique<BufferEntry>();
    e->ownedStream = std::move(FOwnedStream);
    e->stream = FStream;
    e->endOfStream = FEndOfStream;
    e->lineNumber = FLineNumber;
    e->fileName = FFileName;
    e->canonicalName = FCanonicalName;
    // FCurPtr may point into either buffer. Which one is recorded first, as the offset is taken
    // from the start of that buffer.
    e->inEntity = inEntity(FCurPtr);
    e->curPtr = FCurPtr - (e->inEntity ? FEntityBuffer : FBuffer);
    std::memcpy(e->buffer, FBuffer, sizeof FBuffer);
    e->bufSize = FBufSize;
    std::memcpy(e->entityBuffer, FEntityBuffer, sizeof FEntityBuffer);
    e->entityLength = FEntityLength;
    e->beforeEntityPush = FCurPtrBeforeEntityPush ? FCurPtrBeforeEntityPush - FBuffer : 0;
    e->inParameterizedEntity = FInParameterizedEntity;
    e->entityNames = FEntityNames;
    e->active = FActive;
    FBufferStack.push_back(std::move(e));

    FOwnedStream = std::move(file);
    FPendingPartner = 0;
    FStream = FOwnedStream.get();
    FFileName = resolved;
    FCanonicalName = canonical;
    FLineNumber = 1;
    FEndOfStream = false;
    // The included file begins with no open expansions; those of the including file wait in the
    // saved entry.
    FEntityNames.clear();
    FActive.clear();
    FInParameterizedEntity = false;
    FEntityLength = 0;
    FBufSize = 0;
    FBuffer[0] = '\0';
    FCurPtr = FBuffer;
    FillBuffer();
}

// Leaves the next token in FTokenKind and FToken. Blanks, comments, references and invalid
// characters lead back to the top of the loop, while a token returns. At the end FToken keeps its
// old text, so callers must go by tkEof.
void TDTDScanner::GetToken()
{
    for (;;) {
        const char c = *FCurPtr;
        if (c == ' ' || c == '\t') {
            ++FCurPtr;
            continue;
        }
        if (isBreak(c)) {
            lineBreak();
            continue;
        }
        if (c == '\0') {
            if (EndOfStream()) continue;
            FTokenKind = tkEof;
            return;
        }
        const auto u = static_cast<unsigned char>(c);
        const char* start = FCurPtr;
        const auto single = [&](TTokenKind kind) {
            ++FCurPtr;
            FToken = QByteArray(1, c);
            FTokenKind = kind;
        };
        if (c == '"' || c == '\'') {
            ++FCurPtr;
            HandleString(c);
            return;
        }
        // Accepts "12", "1.5" and "1."; in "1a" the number ends at the letter, which starts the
        // next token.
        if (isDigit(u)) {
            while (isDigit(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
            if (*FCurPtr == '.') {
                ++FCurPtr;
                while (isDigit(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
            }
            FToken = QByteArray(start, FCurPtr - start);
            FTokenKind = tkNumber;
            return;
        }
        if (isIdentStart(u)) {
            while (isNameChar(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
            FToken = QByteArray(start, FCurPtr - start);
            // A parameter-entity reference right after a name goes on with
            // it: "xmlns:%XSI.prefix;" is one name.
            while (*FCurPtr == '%' && isNameChar(static_cast<unsigned char>(FCurPtr[1]))) {
                const char* refStart = FCurPtr;
                const char* end = FCurPtr + 1;
                while (isNameChar(static_cast<unsigned char>(*end))) ++end;
                auto* entity = static_cast<TDTDParameterizedEntity*>(
                    FOwner->LookupSymbol(QByteArray(refStart + 1, end - refStart - 1), dtParameterizedEntity));
                // An entity that names a file cannot continue a name. The loop stops before the
                // '%', so the reference is handled as a separate step by the next call.
                if (!entity || !entity->FFileReference.isEmpty()) break;
                FCurPtr = const_cast<char*>(end);
                if (*FCurPtr == ';') ++FCurPtr;
                const char* past = FCurPtr;
                PushParameterizedEntity(entity, refStart);
                // A successful push moves FCurPtr to the start of the entity buffer, and past lies
                // behind at least the '%' and one name character, so equality proves that nothing
                // was pushed.
                if (FCurPtr == past) break; // refused or empty
                const char* from = FCurPtr;
                while (isNameChar(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
                FToken += QByteArray(from, FCurPtr - from);
            }
            FTokenKind = tkIdentifier;
            return;
        }
        switch (c) {
        case '%': {
            ++FCurPtr;
            // A '%' without a name is the marker in a declaration such as "<!ENTITY % name".
            if (!isNameChar(static_cast<unsigned char>(*FCurPtr))) {
                FToken = "%";
                FTokenKind = tkPercent;
                return;
            }
            const char* nameStart = FCurPtr;
            while (isNameChar(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
            const QByteArray name(nameStart, FCurPtr - nameStart);
            auto* entity = static_cast<TDTDParameterizedEntity*>(FOwner->LookupSymbol(name, dtParameterizedEntity));
            // An unknown reference is returned as a tkPercent token with its name, and a following
            // ';' is left as the next token.
            if (!entity) {
                FToken = '%' + name;
                FTokenKind = tkPercent;
                return;
            }
            if (*FCurPtr == ';') ++FCurPtr;
            if (!entity->FFileReference.isEmpty()) PushIncludeFile(entity);
            else PushParameterizedEntity(entity, start);
            continue;
        }
        case '-':
            if (FCurPtr[1] == '-') {
                FCurPtr += 2;
                HandleInlineComment();
                continue;
            }
            single(tkMinus);
            return;
        case ')':
            if (FCurPtr[1] == '+') {
                FCurPtr += 2;
                FToken = ")+";
                FTokenKind = tkRParenPlus;
                return;
            }
            single(tkRParen);
            return;
        case ']':
            if (FCurPtr[1] == ']' && FCurPtr[2] == '>') {
                FCurPtr += 3;
                FToken = "]]>";
                FTokenKind = tkConditionalSectionEnd;
                return;
            }
            single(tkRBracket);
            ParseError(
                peError,
                QStringLiteral("Invalid character in input stream %1").arg(charText(*FCurPtr == ']' ? ']' : *FCurPtr)));
            return;
        case '<': {
            if (FCurPtr[1] != '!') {
                single(tkLessThan);
                return;
            }
            const char next = FCurPtr[2];
            if (next == '-' && FCurPtr[3] == '-') {
                FCurPtr += 4;
                QByteArray word;
                // Looks at the word without consuming it, so an ordinary comment is skipped from
                // its beginning. The word must follow "<!--" directly, in either letter case.
                for (const char* p = FCurPtr; isLetter(static_cast<unsigned char>(*p)); ++p) word += *p;
                if (word.compare("ATTRIBUTEEDITORS", Qt::CaseInsensitive) == 0) {
                    FCurPtr += word.size();
                    HandleEditors();
                } else {
                    HandleGlobalComment();
                }
                continue;
            }
            if (isLetter(static_cast<unsigned char>(next))) {
                FCurPtr += 2;
                while (isLetter(static_cast<unsigned char>(*FCurPtr))) ++FCurPtr;
                FToken = QByteArray(start, FCurPtr - start);
                FTokenKind = LookupKeywordSymbol(FToken);
                return;
            }
            if (next == '[') {
                FCurPtr += 3;
                FToken = "<![";
                FTokenKind = tkConditionalSectionStart;
                return;
            }
            FOwner->ParseErrorExpected(QStringLiteral("<!ELEMENT, <!ATTLIST, <!ENTITY, -"),
                                       QString::fromLatin1(FToken));
            // When the next byte is the NUL, FCurPtr stops on it and EndOfStream can handle it;
            // stepping over it would read past the end of the text.
            FCurPtr += next == '\0' ? 2 : 3;
            continue;
        }
        case '!': single(tkBang); return;
        case '#': single(tkPound); return;
        case '&': single(tkLogicalAnd); return;
        case '(': single(tkLParen); return;
        case '*': single(tkAsterisk); return;
        case '+': single(tkPlus); return;
        case ',': single(tkComma); return;
        case '.': single(tkDot); return;
        case '/': single(tkFSlash); return;
        case ';': single(tkSemiColon); return;
        case '>': single(tkGreaterThan); return;
        case '?': single(tkQuestionMark); return;
        case '[': single(tkLBracket); return;
        case '|': single(tkLogicalOr); return;
        default:
            ++FCurPtr;
            ParseError(peError, QStringLiteral("Invalid character in input stream %1").arg(charText(c)));
            continue;
        }
    }
}
