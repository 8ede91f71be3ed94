// Context help of the Pascal personality: the help traits, the keyword
// candidates of a resolved symbol and the keyword search.
#include "ornithworkbench/PasHelp.h"

#include "WorkbenchLog.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

namespace PasHelp {

namespace {

const QString kPersonality = QStringLiteral("Ornith.Personality");
// Passed along with the IOTAHelpTrait registration in IDERegister(); the other two traits are
// registered without it.
const QString kEditOptions = QStringLiteral("Kestrix.EditOptions.Pascal");

template <class T>
IPtr<T> phService()
{
    // Null when the services are absent or do not support T, so the callers test the result.
    const auto services = KestrixIDEServices();
    return services ? Supports<T>(services) : IPtr<T>();
}

// The next line at or after Line whose state is not the skipped one.
int phSkipLines(const IPtr<IOTAEditView>& View, int Line, bool* Skipped = nullptr)
{
    const IPtr<IOTAEditBuffer> buffer = View->GetBuffer();
    // Without a buffer the limit equals Line and the loop does not run.
    const int last = buffer ? buffer->GetLinesInBuffer() : Line;
    while (Line < last && View->GetLineState(Line) == SkippedLineState) {
        ++Line;
        if (Skipped) *Skipped = true;
    }
    return Line;
}

quint32 phSymbolClass(const TPasSymbol& S)
{
    // The low four bits win over the others: 0xC5 gives 5, 0xC0 gives 128, 0x40 gives 64 and 0x30
    // gives 0. KeywordCandidates() switches on these values.
    if (S.Flags & 0x0F) return S.Flags & 0x0F;
    if (S.Flags & 0x80) return 128;
    return S.Flags & 0x40;
}

} // namespace

QStringList KeywordCandidates(const TKibitzResult& Result, const IPtr<IPascalCompiler>& Compiler,
                              const QString& FileName, const IPtr<IOTAEditView>& View, int Line, int Column,
                              const QString& Word)
{
    // The order of the cases matters: a plain word needs no symbol, results without a symbol are
    // settled by name, and the rest go by symbol class. An empty list makes ShowEditorHelp() fall
    // back to the word in the editor.
    if (Result.Kind == krWord) return {Word};
    if (!Result.Symbol) {
        if (Result.Kind == krDeclaration) {
            QString name = Result.Name;
            bool skipped = false;
            // When the lines after the declaration are skipped ones, the compiler is asked again
            // at the first line behind them, and its name is taken if that is a declaration too.
            // With nothing skipped the first name stands.
            const int next = View ? phSkipLines(View, Line + 1, &skipped) : Line + 1;
            if (skipped && Compiler) {
                const TKibitzResult again = Compiler->DoKibitzCompile(FileName, next, Column);
                if (again.Kind == krDeclaration) name = again.Name;
            }
            return {name};
        }
        if (Result.Kind != krNothing && !Result.Name.isEmpty() && Compiler) {
            // The first listed symbol with the same name, case ignored, supplies its full name;
            // without a match the list stays empty.
            for (const PPasSymbol& s : Compiler->ListSymbols(Result))
                if (s && s->Name.compare(Result.Name, Qt::CaseInsensitive) == 0) return {s->GetName(pnkFull)};
        }
        return {};
    }
    const TPasSymbol& s = *Result.Symbol;
    switch (phSymbolClass(s)) {
    // For these classes help is looked up by the owners. A symbol without one is looked up by its
    // declared name, unless that is the placeholder "(none)".
    case 1:
    case 2:
    case 3:
    case 9:
    case 64:
    case 128: {
        if (!s.Owner) {
            const QString declared = s.GetName(pnkDeclared);
            return declared == QLatin1String("(none)") ? QStringList() : QStringList{declared};
        }
        QStringList owners;
        // Runs from the nearest owner outwards, so the closest one is searched first.
        for (PPasSymbol o = s.Owner; o; o = o->Owner) owners << o->GetName(pnkFull);
        return owners;
    }
    case 4:
    case 5: return {s.Owner ? s.Owner->GetName(pnkFull) : s.GetName(pnkQualified)};
    case 6: return {s.GetName(pnkUnit)};
    case 8: {
        const QString owner = s.GetName(pnkOwner);
        // The owner's name is put in front with a dot when there is one, which gives
        // KeywordForms() a compound name to take apart.
        return {owner.isEmpty() ? s.GetName(pnkFull) : owner + u'.' + s.GetName(pnkFull)};
    }
    // Reached by class 0, 7 and 10 to 15.
    default: return {};
    }
}

QStringList KeywordForms(const QString& Candidate)
{
    const QString whole = Candidate.trimmed();
    if (whole.isEmpty()) return {};
    QStringList forms{whole};
    // Order is the point here: the whole name, then the endings, then the beginnings. "A.B.C"
    // gives A.B.C, B.C, C, A.B, A, so the member's own name is tried before its qualifiers. A name
    // without a dot gives itself alone.
    for (QString rest = whole; rest.contains(u'.');) {
        rest = rest.mid(rest.indexOf(u'.') + 1);
        forms << rest;
    }
    for (QString head = whole; head.contains(u'.');) {
        head = head.left(head.lastIndexOf(u'.'));
        forms << head;
    }
    return forms;
}

QString SearchKeyword(const QString& Candidate, const std::function<bool(const QString&)>& Found)
{
    // Stops at the first form that Found accepts; an empty result tells the caller that none was.
    for (const QString& form : KeywordForms(Candidate))
        if (Found(form)) return form;
    return {};
}

// ---- the traits object ----------------------------------------------------------

HResult TPascalHelpTraits::QueryInterface(const TGUID& iid, void** obj)
{
    // This interface is answered by a shared object, so the pointer handed out belongs to that
    // object and not to this one.
    if (iid == ILoomHelpTrait::IID) {
        const IPtr<ILoomHelpTrait> shared = kx::sharedLoomHelpTrait();
        return shared->QueryInterface(iid, obj);
    }
    return kx::detail::queryChains<TPascalHelpTraits, IEditorHelpTrait, IOTAPersonalityHelpTrait, IOTAHelpTrait>(
        this, iid, obj);
}

HResult TPascalHelpTraits::ShowKeywordHelp(const QString& Keyword)
{
    // Exceptions stop here and become E_FAIL, so the caller sees nothing but a result code.
    try {
        const auto help = phService<IOTAHelpServicesKeywordExtension>();
        if (!help) return E_FAIL;
        help->ShowKeywordHelpForPersonality(Keyword, kPersonality);
        return S_OK;
    } catch (...) {
        qCWarning(lcWorkbench, "Keyword help failed: %s", qUtf8Printable(currentExceptionText()));
        return E_FAIL;
    }
}

HResult TPascalHelpTraits::UnderstandsKeyword(const QString& Keyword, bool& Found)
{
    // Set before any call, so that each failing path leaves the answer at false.
    Found = false;
    try {
        const auto help = phService<IOTAHelpServicesKeywordExtension>();
        if (!help) return E_FAIL;
        Found = help->UnderstandsKeyword(Keyword, kPersonality);
        return S_OK;
    } catch (...) {
        qCWarning(lcWorkbench, "Asking the help for a keyword failed: %s", qUtf8Printable(currentExceptionText()));
        return E_FAIL;
    }
}

void TPascalHelpTraits::ShowEditorHelp(quintptr, const QString& Word, const IPtr<IOTAEditView>& View)
{
    if (!IsIDEHelpInstalled()) return;
    // A keyword counts as found only when the call succeeded and said so.
    const auto found = [this](const QString& k) {
        bool yes = false;
        return UnderstandsKeyword(k, yes) == S_OK && yes;
    };
    QString keyword;
    const IPtr<IOTAEditBuffer> buffer = View ? View->GetBuffer() : IPtr<IOTAEditBuffer>();
    // The compiler is left alone while a debugged process exists or when there is no buffer; the
    // search then uses Word alone.
    if (DebugMgr().Processes().isEmpty() && buffer) {
        QString file = buffer->GetFileName();
        // A project file stands for its main source: ".oproj" has six characters, so "App.oproj"
        // is cut to "App" and becomes "App.opr".
        if (QFileInfo(file).suffix().compare(QLatin1String("oproj"), Qt::CaseInsensitive) == 0)
            file = file.left(file.size() - 6) + QStringLiteral(".opr");
        const IPtr<IOTAProject> project = FindProject(file);
        const IPtr<IPascalCompiler> compiler = project ? GetPascalCompiler(file, project) : IPtr<IPascalCompiler>();
        if (compiler) {
            compiler->Lock();
            // Releases the lock on every way out of this block, exceptions included. The raw
            // pointer stays valid because the compiler variable is declared outside and outlives
            // the guard.
            struct Unlock {
                IPascalCompiler* c;
                ~Unlock() { c->Unlock(); }
            } unlock{compiler.get()};
            // A cursor in skipped code is moved down to the next line that is not skipped; the
            // column stays the same.
            const int line = phSkipLines(View, View->GetCursorPos().Line);
            const int column = View->GetCursorPos().Col;
            const TKibitzResult r = compiler->DoKibitzCompile(file, line, column);
            // The candidates come in order of preference, and the first with a form known to the
            // help ends the search.
            for (const QString& candidate : KeywordCandidates(r, compiler, file, View, line, column, Word)) {
                keyword = SearchKeyword(candidate, found);
                if (!keyword.isEmpty()) break;
            }
        }
    }
    // Used when the compiler could not be asked or none of its candidates was known.
    if (keyword.isEmpty()) keyword = SearchKeyword(Word, found);
    // Without any known keyword the general help page is shown, provided the service exists.
    if (!keyword.isEmpty()) ShowKeywordHelp(keyword);
    else if (const auto help = phService<IOTAHelpServices>()) help->ShowContextHelp(GeneralHelpContext);
}

namespace {
// Holds the trait registrations until finalization() resets the list.
kx::RegistrationList gTraits;
} // namespace

void IDERegister()
{
    const IPtr<TPascalHelpTraits> traits(new TPascalHelpTraits);
    // The cast fixes which interface base leads to IInterface. This one object is registered under
    // the first two identifiers, while ILoomHelpTrait gets an object of its own.
    const IPtr<IInterface> object(static_cast<IEditorHelpTrait*>(traits.get()));
    gTraits << kx::addPersonalityTrait(kPersonality, IOTAHelpTrait::IID, object, kEditOptions)
            << kx::addPersonalityTrait(kPersonality, IOTAPersonalityHelpTrait::IID, object)
            << kx::addPersonalityTrait(kPersonality, ILoomHelpTrait::IID,
                                       IPtr<IInterface>(static_cast<ILoomHelpTrait*>(new TLoomHelpTraits)));
}

void finalization() { gTraits.reset(); }

} // namespace PasHelp
