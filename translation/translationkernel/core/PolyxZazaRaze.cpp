// TZazaRazeer: loading and writing texts, language rules, states, edits,
// code pages and error reports.  The searches are in PolyxZazaRazeScan.cpp.
#include "translationkernel/PolyxZazaRaze.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "rtl/CodePages.h"
#include "rtl/FileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

// Holds a text in memory for token scanning and manages what surrounds the scan: loading, language
// rules, saved states, edits and code pages. InitParser loads through Reload, picks the rules from
// the file extension and then saves the default state that RestoreDefaults returns to. FMem points
// into the memory of FIntlStream, so loads and edits go through ResetPointer to take it afresh.
// TermParser optionally writes the text back, then drops the stream and the states. The global
// instance lives between initialization and finalization.
TZazaRazeer* ZazaRazeer = nullptr;

namespace {

// The entries carry their dot, as extensionOf returns it, and are compared without regard to case.
const QStringList& pascalExtensions()
{
    static const QStringList l{QStringLiteral(".pas"),  QStringLiteral(".opr"),  QStringLiteral(".ofm"),
                               QStringLiteral(".~of"),  QStringLiteral(".~ofm"), QStringLiteral(".xfm"),
                               QStringLiteral(".~xfm"), QStringLiteral(".opk"),  QStringLiteral(".inc")};
    return l;
}

// Not only C and C++: these files are all scanned with the comment, case and escape rules that
// SetIsCPP sets.
const QStringList& cppExtensions()
{
    static const QStringList l{QStringLiteral(".cpp"), QStringLiteral(".c"),   QStringLiteral(".cs"),
                               QStringLiteral(".hpp"), QStringLiteral(".h"),   QStringLiteral(".kpj"),
                               QStringLiteral(".rul"), QStringLiteral(".kpk"), QStringLiteral(".rc"),
                               QStringLiteral(".rcp")};
    return l;
}

// The extension with its dot, or empty.
QString extensionOf(const QString& fileName)
{
    const QString name = QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot) : QString();
}

// An extension list of the tokenizer's settings ("pas; .inc ;x").
bool extensionListed(const QString& list, const QString& ext)
{
    for (QString item : list.split(QLatin1Char(';'))) {
        item = item.trimmed();
        // Without this an empty item, as after a closing semicolon, would become a lone dot.
        if (item.isEmpty()) continue;
        if (!item.startsWith(QLatin1Char('.'))) item.prepend(QLatin1Char('.'));
        if (item.compare(ext, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace

TZazaRazeer::TZazaRazeer() { SetCodePage(kx::ansiCodePage()); }

// A failed load does not leave the constructor as an Exception: a null result and a caught
// Exception both end in the one message, which shows only if FShowErrors is on.
TZazaRazeer::TZazaRazeer(const QString& fileName, bool wholeWords, const char* mem) : TZazaRazeer()
{
    bool ok = false;
    try {
        ok = InitParser(fileName, wholeWords, mem) != nullptr;
    } catch (const Exception&) {
        ok = false;
    }
    if (!ok) reportMessage(QStringLiteral("Unable to initialize parser"));
}

TZazaRazeer::~TZazaRazeer() = default;

// These are the files that Reload turns from their stored form into text and TermParser turns
// back.
bool TZazaRazeer::isFormFile(const QString& fileName) const
{
    static const QStringList forms{QStringLiteral(".ofm"), QStringLiteral(".~of"), QStringLiteral(".~ofm"),
                                   QStringLiteral(".xfm"), QStringLiteral(".~xfm")};
    return forms.contains(extensionOf(fileName), Qt::CaseInsensitive);
}

void TZazaRazeer::reportMessage(const QString& message)
{
    if (FShowErrors) MessageDlg(message, mtError, mbOK);
}

// A template, because throw e throws the static type: handlers then catch the real exception
// class, not a base. With FShowErrors off it returns, so callers need a result of their own for
// the failure, such as the false of checkInit.
template <class E>
void TZazaRazeer::reportException(const E& e)
{
    if (FShowErrors) throw e;
}

bool TZazaRazeer::checkInit()
{
    if (FInitCalled) return true;
    reportException(EInitNotCalled(QStringLiteral("InitParser has not been called.")));
    return false;
}

// Does not return: it throws EQuoteError when errors are shown and ScanFailed when they are not,
// so that the scan is left either way.
void TZazaRazeer::quoteError(bool shortForm)
{
    QString text = QStringLiteral("Unterminated string in file.\r\n\r\nFile = ") + FFileName + QStringLiteral("\r\n");
    if (!shortForm) text += QStringLiteral("Code Page = %1\r\n").arg(FCodePage);
    // arg works on the literal alone, before the source line is joined on, so a "%1" inside that
    // line is left as it is.
    text += QStringLiteral("Line #%1\r\nLine = ").arg(FTokenLineNum) + kx::fromAnsi(GetTokenLineString())
            + QStringLiteral("\r\n\r\n");
    if (FShowErrors) throw EQuoteError(text);
    throw ScanFailed{};
}

// With both language flags off, a following SetIsPascal(true) or SetIsCPP(true) gets past its
// early return and loads its rules. A text of unknown type keeps these values: case ignored and no
// comment signs.
void TZazaRazeer::clearLanguage()
{
    FIsCPP = false;
    FIsPascal = false;
    FIsSourceCode = false;
    FCaseSens = false;
    FSkipEscSequences = false;
    FComments.clear();
}

// The built-in lists come first, and the registry is asked only for extensions they lack. Pascal
// is tried before CPP, so an extension listed under both counts as Pascal.
void TZazaRazeer::chooseLanguage()
{
    const QString ext = extensionOf(FFileName);
    if (ext.isEmpty()) return;
    if (pascalExtensions().contains(ext, Qt::CaseInsensitive)) {
        SetIsPascal(true);
    } else if (cppExtensions().contains(ext, Qt::CaseInsensitive)) {
        SetIsCPP(true);
    } else {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantrel\\ZazaRaze"))) {
            if (reg.ValueExists(QStringLiteral("Pascal"))
                && extensionListed(reg.ReadString(QStringLiteral("Pascal")), ext))
                SetIsPascal(true);
            else if (reg.ValueExists(QStringLiteral("CPP"))
                     && extensionListed(reg.ReadString(QStringLiteral("CPP")), ext))
                SetIsCPP(true);
        }
    }
}

char* TZazaRazeer::InitParser(const QString& fileName, bool wholeWords, const char* mem)
{
    clearLanguage();
    // With mem given, the stream must live on, since mem may point into its own memory; Reload
    // tests for that. The empty name means that nothing is written.
    if (!mem) TermParser(QString());
    // A missing file ends here with FInitCalled still false, as TermParser left it.
    if (!Reload(fileName, mem)) return nullptr;
    chooseLanguage();
    FWholeWords = wholeWords;
    FSearchInDirectives = FSearchInComments = FSearchInQuotes = false;
    FIsInDirective = FIsInComment = FIsInQuotes = false;
    FShowErrors = true;
    FInitCalled = true;
    // Saved last, so that the default state holds the options set above. It also holds
    // FInitCalled, which RestoreState copies back: saved any earlier, RestoreDefaults would mark
    // the parser as not initialized.
    FDefaultStateIndex = SaveState(false);
    return MemStart();
}

char* TZazaRazeer::InitParser(QIODevice& stream, bool wholeWords)
{
    clearLanguage();
    QByteArray block = stream.readAll();
    const qsizetype nul = block.indexOf('\0');
    if (nul >= 0) block.truncate(nul);
    // constData is not null even for an empty block, so an empty stream is loaded as an empty text
    // and not looked up as a file. Reload copies the bytes, so block may go when this returns.
    return InitParser(QString(), wholeWords, block.constData());
}

char* TZazaRazeer::Reload(const QString& fileName, const char* mem)
{
    FCurrComment.clear();
    if (!FIntlStream) FIntlStream = std::make_unique<TAnsiIntlStream>();
    if (mem) {
        const qint64 n = static_cast<qint64>(std::strlen(mem));
        // When mem is the stream's own buffer, Clear would destroy the text before it is copied,
        // so only the size is set: "abc", NUL, "def" is cut to 3 bytes.
        if (mem == FIntlStream->Memory()) {
            FIntlStream->SetSize(n);
        } else {
            FIntlStream->Clear();
            FIntlStream->Write(mem, n);
        }
    } else {
        if (!QFileInfo::exists(fileName)) {
            reportMessage(QStringLiteral("File not found: %1").arg(fileName));
            return nullptr;
        }
        QByteArray bytes;
        if (!kx::readFileBytes(fileName, &bytes))
            reportMessage(QStringLiteral("Unable to open file: %1").arg(fileName));
        if (isFormFile(fileName)) {
            // Must be noted before bytes is overwritten by the text form. TermParser uses it with
            // FStreamOriginalFormat to write the form back the way it was stored.
            FBareBinaryForm = bytes.startsWith(kFilerSignature);
            bytes = ObjectResourceToText(bytes, FStreamOriginalFormat);
        }
        FIntlStream->Clear();
        FIntlStream->Write(bytes.constData(), bytes.size());
    }
    // An empty name leaves the FFileName held so far, and chooseLanguage goes by that field.
    if (!fileName.isEmpty()) FFileName = fileName;
    // The scan and calls such as strchr run on bare pointers and need the NUL to stop at.
    FIntlStream->SetNullTerminator();
    return ResetPointer();
}

void TZazaRazeer::TermParser(const QString& fileName)
{
    if (FIntlStream && !fileName.isEmpty()) {
        QByteArray out = FIntlStream->ToByteArray();
        if (isFormFile(fileName)) {
            out = ObjectTextToResource(out, FStreamOriginalFormat);
            // A binary form that began directly with the signature is converted again from the
            // text in memory, replacing the resource form made above.
            if (FStreamOriginalFormat == sofBinary && FBareBinaryForm)
                out = ObjectTextToBinary(FIntlStream->ToByteArray());
        }
        QString error;
        // Thrown before anything is released, so after a failed write the text is still loaded and
        // can be saved again.
        if (!kx::writeFileAtomically(fileName, out, std::nullopt, &error)) throw EFCreateError(error);
    }
    // FMem and the pointers kept in the states lead into this memory, so they are dropped along
    // with it. checkInit then fails until the next InitParser.
    FIntlStream.reset();
    FMem = nullptr;
    FInitCalled = false;
    FFileName.clear();
    freeStates();
}

void TZazaRazeer::freeStates()
{
    FStates.clear();
    FDefaultStateIndex = -1;
}

char* TZazaRazeer::ResetPointer()
{
    FTokenIndex = 0;
    FTokenLineNum = 1;
    // May point into memory that an edit or load has since replaced, so it is not kept.
    FPTokenLine = nullptr;
    FCurrToken.clear();
    if (!FIntlStream) {
        FMem = nullptr;
        return nullptr;
    }
    FIntlStream->SetPosition(0);
    FIntlStream->SetNullTerminator();
    FMem = FIntlStream->Memory();
    // The default state holds pointers of its own. They are moved to the current memory here;
    // otherwise RestoreDefaults after an edit could bring back a pointer into a freed buffer.
    if (FDefaultStateIndex >= 0 && FInitCalled && FDefaultStateIndex < static_cast<int>(FStates.size())) {
        TState& d = *FStates[static_cast<size_t>(FDefaultStateIndex)];
        d.FMemSave = FMem;
        d.FPTokenLineSave = nullptr;
        d.FTokenLineNumSave = 1;
    }
    return FMem;
}

void TZazaRazeer::SetIsPascal(bool value)
{
    // Setting the value already held returns before the rules below are loaded again.
    if (value == FIsPascal) return;
    FIsPascal = value;
    FIsSourceCode = value || FIsSourceCode;
    // In source code the two languages exclude each other, so one flag is set to the opposite of
    // the other.
    if (FIsSourceCode) FIsCPP = !FIsPascal;
    if (value) {
        // Lists only the signs that open a comment. Pascal ignores the case of names and has no
        // backslash escapes in strings, hence the two settings after it.
        FComments = {QByteArrayLiteral("//"), QByteArrayLiteral("(*"), QByteArrayLiteral("{")};
        FCaseSens = false;
        FSkipEscSequences = false;
        FSkipFormatSequences = true;
    }
}

void TZazaRazeer::SetIsCPP(bool value)
{
    if (value == FIsCPP) return;
    FIsCPP = value;
    FIsSourceCode = value || FIsSourceCode;
    if (FIsSourceCode) FIsPascal = !FIsCPP;
    if (value) {
        // C and C++ names are case-sensitive, and a backslash escape such as \" must not end a
        // string.
        FComments = {QByteArrayLiteral("//"), QByteArrayLiteral("/*")};
        FCaseSens = true;
        FSkipEscSequences = true;
        FSkipFormatSequences = false;
    }
}

void TZazaRazeer::SetIsSourceCode(bool value)
{
    if (value == FIsSourceCode) return;
    FIsSourceCode = value;
    // Turning the flag off drops both languages; turning it on chooses neither.
    if (!value) {
        FIsPascal = false;
        FIsCPP = false;
    }
}

// Copies the options and the position, not the text: FMem and FPTokenLine are saved as bare
// pointers and hold only while the buffer stays where it is. Returns the index to give to
// RestoreState; with useDefaults the parser goes on from the default state.
int TZazaRazeer::SaveState(bool useDefaults)
{
    auto s = std::make_unique<TState>();
    s->FCaseSensSave = FCaseSens;
    s->FCurrTokenSave = FCurrToken;
    s->FInitCalledSave = FInitCalled;
    s->FFileNameSave = FFileName;
    s->FIsInDirectiveSave = FIsInDirective;
    s->FIsInCommentSave = FIsInComment;
    s->FIsInQuotesSave = FIsInQuotes;
    s->FIsCPPSave = FIsCPP;
    s->FIsPascalSave = FIsPascal;
    s->FMemSave = FMem;
    s->FPTokenLineSave = FPTokenLine;
    s->FSearchInCommentsSave = FSearchInComments;
    s->FSearchInDirectivesSave = FSearchInDirectives;
    s->FSearchInQuotesSave = FSearchInQuotes;
    s->FSkipEscSequencesSave = FSkipEscSequences;
    s->FSkipFormatSequencesSave = FSkipFormatSequences;
    s->FTokenIndexSave = FTokenIndex;
    s->FTokenLineNumSave = FTokenLineNum;
    s->FWholeWordsSave = FWholeWords;
    s->QuoteCharTypeSave = QuoteCharType;
    FStates.push_back(std::move(s));
    const int index = static_cast<int>(FStates.size()) - 1;
    if (useDefaults) RestoreDefaults();
    return index;
}

int TZazaRazeer::RestoreState(int index)
{
    if (FStates.empty()) return 0;
    const int count = static_cast<int>(FStates.size());
    // -1 stands for the state saved last, so saves and restores can nest without keeping indexes.
    // Any other index out of range changes nothing.
    if (index == -1) index = count - 1;
    if (index < 0 || index >= count) return count;
    const TState& s = *FStates[static_cast<size_t>(index)];
    FCaseSens = s.FCaseSensSave;
    FCurrToken = s.FCurrTokenSave;
    FInitCalled = s.FInitCalledSave;
    FFileName = s.FFileNameSave;
    FIsInDirective = s.FIsInDirectiveSave;
    FIsInComment = s.FIsInCommentSave;
    FIsInQuotes = s.FIsInQuotesSave;
    FIsCPP = s.FIsCPPSave;
    FIsPascal = s.FIsPascalSave;
    FMem = s.FMemSave;
    FPTokenLine = s.FPTokenLineSave;
    FSearchInComments = s.FSearchInCommentsSave;
    FSearchInDirectives = s.FSearchInDirectivesSave;
    FSearchInQuotes = s.FSearchInQuotesSave;
    FSkipEscSequences = s.FSkipEscSequencesSave;
    FSkipFormatSequences = s.FSkipFormatSequencesSave;
    FTokenIndex = s.FTokenIndexSave;
    FTokenLineNum = s.FTokenLineNumSave;
    FWholeWords = s.FWholeWordsSave;
    QuoteCharType = s.QuoteCharTypeSave;
    // Not part of TState, so it is worked out from the two restored flags.
    FIsSourceCode = FIsCPP || FIsPascal;
    // The default state is never used up, so it can be restored any number of times.
    if (index == FDefaultStateIndex) return count;
    // Later states move down by one: with states 0 to 2 and 0 as default, restoring 1 returns 2,
    // and the former state 2 is now at 1. The reference s must not be used after this.
    FStates.erase(FStates.begin() + index);
    // The default state keeps its place when a state before it goes.
    if (FDefaultStateIndex > index) --FDefaultStateIndex;
    return count - 1;
}

int TZazaRazeer::RestoreDefaults() { return RestoreState(FDefaultStateIndex); }

// Changes the stored default, not the running option, so the new value takes effect at the next
// RestoreDefaults. An unknown field name is ignored, and the compare is case-sensitive.
void TZazaRazeer::ForceDefault(const QByteArray& field, bool value)
{
    if (FDefaultStateIndex < 0 || !FInitCalled || FDefaultStateIndex >= static_cast<int>(FStates.size())) return;
    TState& d = *FStates[static_cast<size_t>(FDefaultStateIndex)];
    if (field == "SearchInDirectives") d.FSearchInDirectivesSave = value;
    else if (field == "SearchInComments") d.FSearchInCommentsSave = value;
    else if (field == "SearchInQuotes") d.FSearchInQuotesSave = value;
    else if (field == "SkipEscSequences") d.FSkipEscSequencesSave = value;
    else if (field == "SkipFormatSequences") d.FSkipFormatSequencesSave = value;
    else if (field == "WholeWords") d.FWholeWordsSave = value;
    else if (field == "CaseSens") d.FCaseSensSave = value;
    else if (field == "IsCPP") d.FIsCPPSave = value;
    else if (field == "IsPascal") d.FIsPascalSave = value;
}

void TZazaRazeer::SetCodePage(int value)
{
    if (value == FCodePage) return;
    // The last page and its lead-byte table are kept, so going from 1252 to 932 and back swaps the
    // two and skips the 256 tests. The page left behind becomes the previous one.
    if (value == FPrevCodePage) {
        std::swap(FCodePage, FPrevCodePage);
        std::swap(FLeadBytes, FPrevLeadBytes);
        return;
    }
    // An unsupported page is ignored without a message and the current one stays.
    if (!kx::isCodePageSupported(value)) return;
    FPrevCodePage = FCodePage;
    FPrevLeadBytes = FLeadBytes;
    FLeadBytes.reset();
    for (int b = 0; b < 256; ++b)
        if (kx::isDBCSLeadByte(value, static_cast<unsigned char>(b))) FLeadBytes.set(static_cast<size_t>(b));
    FCodePage = value;
}

QByteArray TZazaRazeer::GetTokenLineString() const
{
    if (!FPTokenLine) return QByteArray();
    // The last line may have no line feed and then runs to the NUL. For an empty line end equals
    // FPTokenLine, and the test below keeps end[-1] from reading the byte before the line.
    const char* end = std::strchr(FPTokenLine, '\n');
    if (!end) return QByteArray(FPTokenLine);
    // The carriage return of a CR LF line end is left out.
    if (end > FPTokenLine && end[-1] == '\r') --end;
    return QByteArray(FPTokenLine, end - FPTokenLine);
}

TTokenType TZazaRazeer::TokenType() const
{
    // Tested first, so at the end of the text the answer is ttEOF even if FCurrToken still holds
    // something.
    if (IsEOF()) return ttEOF;
    if (FCurrToken.isEmpty()) return ttNone;
    const char c = FCurrToken[0];
    // The first character decides, so a number such as "42" counts as an identifier. The ranges
    // are plain ASCII: bytes from 0x80 up give ttNonIdentifier.
    const bool ident = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return ident ? ttIdentifier : ttNonIdentifier;
}

char* TZazaRazeer::Insert(int start, const QByteArray& st)
{
    FIntlStream->Insert(start, st);
    // The edit may move the buffer, so the new base has to be taken before FMem is worked out from
    // the offset. Delete and Replace follow the same order.
    ResetPointer();
    // One byte beyond the inserted text, but never beyond the terminator.
    FMem = std::min(MemStart() + start + st.size() + 1, MemEnd());
    return FMem;
}

char* TZazaRazeer::Delete(int start, int len)
{
    FIntlStream->Delete(start, len);
    ResetPointer();
    // Leaves FMem on the first byte that followed the deleted part.
    FMem = MemStart() + start;
    return FMem;
}

char* TZazaRazeer::Replace(int start, int len, const QByteArray& st)
{
    FIntlStream->Replace(start, len, st);
    ResetPointer();
    // Just behind the new text, so a scan that goes on from here does not meet it again: start 4
    // and a text of 3 bytes give offset 7.
    FMem = MemStart() + start + st.size();
    return FMem;
}

char* TZazaRazeer::Replace(const QByteArray& oldSt, const QByteArray& newSt, bool all)
{
    FIntlStream->Replace(oldSt, newSt, all);
    // Replacing by content gives no single place to go on from, so scanning starts again at the
    // beginning.
    return ResetPointer();
}

namespace PolyxZazaRaze {
// Deleting first lets this run twice without leaking the old instance; pointers taken to that
// instance are no longer valid.
void initialization()
{
    delete ZazaRazeer;
    ZazaRazeer = new TZazaRazeer;
}
void finalization()
{
    delete ZazaRazeer;
    // Set to null so that a second finalization, or a later initialization, does not delete the
    // object again.
    ZazaRazeer = nullptr;
}
} // namespace PolyxZazaRaze
