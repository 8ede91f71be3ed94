// Fuzz harness of the unit manager's refresh after an edit: the input is
// two texts split at the first byte 1 (without one, the second is the
// first with its middle byte taken away).  A manager that parsed the first
// text, then the second, then the first again answers each time what a full
// parse of that text answers (the parse and the symbols, places included).
#include "ornithhostcore/PascalUnitManager.h"

#include "hostdesign/EditorAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Compares a refreshed unit with a freshly built one by turning both into text. ifzDump writes the
// parse first and the symbols after it, going down through types, routines and symbols with the
// helpers above it, and two equal strings mean equal units. The harness edits one open buffer,
// lets the manager parse after each edit and compares its last unit with what BuildUnitSymbols
// makes of the same text. A field that the dump leaves out is not compared, so a new field in the
// model needs a place here.
void ifzPos(QString& Out, const TPasPos& P)
{
    Out += QStringLiteral("%1:%2:%3 ").arg(P.Line).arg(P.Column).arg(P.Offset);
}
void ifzSpan(QString& Out, const TPasSpan& S)
{
    ifzPos(Out, S.Start);
    ifzPos(Out, S.End);
}

// Writes one routine with its parameters, places and flags, then its nested routines by calling
// itself. Their order counts in the comparison.
void ifzRoutine(QString& Out, const TPasRoutine& R)
{
    // The names are joined with + and kept out of arg(), so a "%1" inside fuzzed text is not taken
    // for a place marker.
    Out += R.QualifiedName + u' ' + R.ResultType + u' ' + R.Directives.join(u',')
           + QStringLiteral(" %1%2%3%4%5 ")
                 .arg(int(R.Kind))
                 .arg(int(R.Visibility))
                 .arg(R.HasBody)
                 .arg(R.InlineCode)
                 .arg(R.BodyUnterminated);
    for (const TPasParam& p : R.Params) Out += p.Modifier + u' ' + p.Name + u':' + p.Type + u'=' + p.Default + u';';
    for (const TPasSpan* s : {&R.Span, &R.ParamsSpan, &R.ResultSpan, &R.Body}) ifzSpan(Out, *s);
    for (const TPasRoutine& n : R.Nested) ifzRoutine(Out, n);
    Out += u'\n';
}

// Writes a type with its members in list order and goes down into nested types by calling itself.
void ifzType(QString& Out, const TPasType& T)
{
    Out += T.Name + u' ' + T.Ancestors.join(u',')
           + QStringLiteral(" %1%2%3%4 ")
                 .arg(int(T.Kind))
                 .arg(int(T.Visibility))
                 .arg(T.InImplementation)
                 .arg(T.Unterminated);
    ifzSpan(Out, T.Span);
    for (const TPasRoutine& r : T.Methods) ifzRoutine(Out, r);
    for (const TPasProperty& p : T.Properties) {
        Out += p.Name + u':' + p.Type + QStringLiteral(" %1%2 ").arg(p.IsClassMember).arg(int(p.Visibility));
        ifzSpan(Out, p.Span);
    }
    for (const TPasField& f : T.Fields) {
        Out += f.Name + u':' + f.Type + QStringLiteral(" %1%2 ").arg(f.IsClassMember).arg(int(f.Visibility));
        ifzSpan(Out, f.Span);
    }
    for (const TPasType& n : T.NestedTypes) ifzType(Out, n);
    Out += u'\n';
}

// Writes what all symbols share, then what the actual class adds, found by trying the casts in
// turn. A symbol of another class gets only the shared part.
void ifzSymbol(QString& Out, const Parsernodes::TBaseSymbol* S)
{
    Out += S->Handle() + QStringLiteral(" %1 %2 ").arg(S->Offset).arg(S->Line);
    if (auto* p = dynamic_cast<const Symbols::TProcSymbol*>(S)) {
        // Only the size of the overload list is written. Such a list holds the routine itself, so
        // following it would never end.
        Out += p->Params + u' ' + p->ResultType
               + QStringLiteral(" %1 %2 %3 %4 %5 %6 %7")
                     .arg(p->DeclStart)
                     .arg(p->DeclEnd)
                     .arg(p->ImplStart)
                     .arg(p->ImplEnd)
                     .arg(p->BodyStart)
                     .arg(p->CodePos)
                     .arg(p->OverloadList.size());
    } else if (auto* v = dynamic_cast<const Symbols::TVarSymbol*>(S))
        Out += v->TypeName + QStringLiteral(" %1%2").arg(v->Visibility).arg(v->IsConst);
    else if (auto* pr = dynamic_cast<const Symbols::TPropertySymbol*>(S))
        Out +=
            pr->TypeName
            + QStringLiteral(" %1%2%3 %4").arg(pr->Visibility).arg(pr->HasRead).arg(pr->HasWrite).arg(pr->NameOffset);
    else if (auto* c = dynamic_cast<const Symbols::TClassSymbol*>(S)) {
        Out += c->Ancestor + QStringLiteral(" %1 %2:").arg(c->Visibility).arg(c->EndOffset);
        // Members are written inside their class, so one that moves to another class or another
        // list changes the text.
        for (const auto* l : {&c->Interfaces, &c->Fields, &c->Methods, &c->Properties, &c->NestedClasses,
                              &c->NestedInterfaces, &c->NestedTypes})
            for (const Parsernodes::TBaseSymbol* m : *l) ifzSymbol(Out, m);
    } else if (auto* i = dynamic_cast<const Symbols::TInterfaceSymbol*>(S)) {
        for (const auto* l : {&i->Properties, &i->Methods})
            for (const Parsernodes::TBaseSymbol* m : *l) ifzSymbol(Out, m);
    }
    Out += u'\n';
}

// Puts everything that is compared into one string. Two units built from the same text must give
// the same string, so nothing that differs from run to run, such as an address, may be added.
QString ifzDump(const Symbols::TUnitSymbol& U)
{
    QString out;
    const TPasUnit& p = U.Parsed;
    out += p.Name + QStringLiteral(" %1 %2 ").arg(int(p.Kind)).arg(p.UnclosedBlocks);
    ifzSpan(out, p.NameSpan);
    for (const TPasUsesClause* c : {&p.InterfaceUses, &p.ImplementationUses}) {
        ifzSpan(out, c->Span);
        for (const TPasUsedUnit& u : c->Units) {
            out += u.Name + u' ' + u.InFile + u' ';
            ifzSpan(out, u.Span);
        }
    }
    for (const TPasPos* s :
         {&p.InterfaceStart, &p.ImplementationStart, &p.InitializationStart, &p.FinalizationStart, &p.EndPos})
        ifzPos(out, *s);
    ifzSpan(out, p.MainBlock);
    for (const TPasType& t : p.Types) ifzType(out, t);
    for (const TPasRoutine& r : p.Routines) ifzRoutine(out, r);
    ifzSymbol(out, &U);
    for (const auto* l :
         {&U.Classes, &U.Interfaces, &U.Procedures, &U.Types, &U.Variables, &U.InterfaceUses, &U.ImplementationUses})
        for (const Parsernodes::TBaseSymbol* s : *l) ifzSymbol(out, s);
    // Routines already written through their classes or the lists above may come again here; this
    // pass also compares the order of AllRoutines.
    for (const Symbols::TProcSymbol* r : U.AllRoutines) ifzSymbol(out, r);
    for (const auto& [from, to] : U.VarTypeRanges) out += QStringLiteral("%1-%2 ").arg(from).arg(to);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    // Only the first byte 1 splits: "ab", 1, "cd" gives "ab" and "cd", and any later one stays in
    // the second text.
    const qsizetype split = bytes.indexOf('\x01');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    QString second = split < 0 ? first : QString::fromUtf8(bytes.mid(split + 1));
    // Five characters lose the one at index 2, so "abcde" becomes "abde". An empty input leaves
    // both texts empty.
    if (split < 0 && !second.isEmpty()) second.remove(second.size() / 2, 1);
    static const QString file = QStringLiteral("/kx-fuzz/incremental.pas");
    const IPtr<TEditBuffer> buffer = kx::openEditor(file, first);
    const IPtr<Pasmgr::TUnitManager> manager = Pasmgr::ManagerCache::GetUnitManager(file);
    int target = 0;
    // The address of target is the key for this empty callback, and the same address detaches it
    // below.
    manager->SetNewUnitSymbol(&target, [](Pasmgr::TUnitManager*, Symbols::TUnitSymbol*, const IPtr<IInterface>&) {});
    manager->Parse();
    // The cast gives both list elements one type, since first is const and second is not. Going
    // back to the first text tries the edit in the opposite direction too.
    for (const QString* text : {static_cast<const QString*>(&second), &first}) {
        // The whole text is replaced even if one character differs, so the edit itself does not
        // show how small the change is.
        buffer->Replace(0, buffer->Text().size(), *text);
        manager->Parse();
        // The expected side is built from the text alone, without the manager, so nothing kept
        // from an earlier parse can get into it.
        if (ifzDump(*manager->LastUnit()->Unit()) != ifzDump(*Symbols::BuildUnitSymbols(*text))) std::abort();
    }
    // Detached before target goes out of scope, as its address is the key.
    manager->DetachNewUnitSymbol(&target);
    kx::closeEditor(buffer);
    // Each input uses the same file name, so a manager left in the cache would bring this input's
    // state into the next one and make a failure hard to repeat.
    Pasmgr::ManagerCache::Clear();
    return 0;
}
