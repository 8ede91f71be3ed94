// The Code Explorer's symbols of a Pascal unit (see PascalUnitSymbols.h),
// built from our declaration parser's unit model; the variable and constant
// sections, which the parser steps over, are read here with the scanner.
#include "ornithhostcore/PascalUnitSymbols.h"

#include "PascalUnitIncremental.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace Symbols {

// Turns the parsed model of a Pascal unit into symbols. BuildUnitSymbols tokenizes the text,
// Detail::Build moves the parse into a new TUnitSymbol, and PusBuilder::Build fills that unit in
// steps which share FUnit. MakeProc enters every routine it makes in AllRoutines, and
// AddImplementations looks there for the declaration that fits a body, so classes, interfaces and
// headers have to be made first. Overloads are then folded into one entry per name, and
// ReadVariables goes through the tokens for what the parse does not hold. BuildTypes and
// LinkMethods do the type and body steps for a chosen range or set of classes.
quint64 TUnitSymbol::NextSerial()
{
    // The increment comes before the return, so the first serial is 1, and the atomic keeps
    // serials distinct when units are built on several threads.
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// A routine's OverloadList also holds the routine itself, so a single entry means no overloads and
// gives an empty list.
QList<TBaseSymbol*> TProcSymbol::Overloads() const
{
    QList<TBaseSymbol*> out;
    if (OverloadList.size() > 1)
        for (TProcSymbol* p : OverloadList) out << p;
    return out;
}

namespace {

bool pusSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Gives the parameters as display text, for example "const A: Integer; B: Byte = 1". Modifier,
// type and default are left out with their separators when empty.
QString pusParams(const TPasRoutine& R)
{
    QString out;
    for (const TPasParam& p : R.Params) {
        if (&p != &R.Params.front()) out += QLatin1String("; ");
        if (!p.Modifier.isEmpty()) {
            out += p.Modifier;
            out += u' ';
        }
        out += p.Name;
        if (!p.Type.isEmpty()) {
            out += QLatin1String(": ");
            out += p.Type;
        }
        if (!p.Default.isEmpty()) {
            out += QLatin1String(" = ");
            out += p.Default;
        }
    }
    return out;
}

// The key by which a body is matched to its declaration: the types alone, in lower case. "(A:
// Integer; const S: String)" gives "integer,string", so names, modifiers and defaults may differ
// between the two.
QString pusSignature(const TPasRoutine& R)
{
    QString out;
    for (const TPasParam& p : R.Params) {
        if (&p != &R.Params.front()) out += u',';
        out += p.Type;
    }
    return out.toLower();
}

} // namespace

// ClassName is the full name of the owning class or interface, and empty for a plain routine. The
// caller still has to put the result in its own list; only AllRoutines is filled here.
TProcSymbol* Detail::PusBuilder::MakeProc(const TPasRoutine& R, const QString& ClassName)
{
    TProcSymbol* p = FUnit->Make<TProcSymbol>(R.Name);
    SetPos(p, R.Span.Start);
    p->Kind = R.Kind;
    p->IsClassMember = R.IsClassMember;
    p->Visibility = int(R.Visibility);
    p->ClassName = ClassName;
    p->Params = pusParams(R);
    p->ParamTypes = pusSignature(R);
    p->ResultType = R.ResultType;
    p->Directives = R.Directives;
    p->DeclStart = R.Span.Start.Offset;
    p->DeclEnd = R.Span.End.Offset;
    // Each routine starts as a group of one. GroupOverloads counts on this: the size of the first
    // declaration's list is the number the next overload gets.
    p->OverloadList << p;
    FUnit->AllRoutines << p;
    return p;
}

// Procs must hold nothing but TProcSymbol, as the casts are unchecked. With Owner "TBox", the
// declarations Add, Clear, add get the handles "proc:TBox.add#0", "proc:TBox.clear#0" and
// "proc:TBox.add#1", and Procs is left with Add and Clear. Names are compared in lower case, while
// Owner goes into the handle as given.
void Detail::PusBuilder::GroupOverloads(QList<TBaseSymbol*>& Procs, const QString& Owner)
{
    // One entry per name: the first declaration, listing the others.
    // The names of the first declarations by lower-case name (a short list
    // is searched in order).
    QList<TBaseSymbol*> out;
    QHash<QString, TProcSymbol*> first;
    QList<QString> keys;
    const bool hashed = Procs.size() > 16;
    for (TBaseSymbol* b : Procs) {
        auto* p = static_cast<TProcSymbol*>(b);
        const QString key = p->Name.toLower();
        TProcSymbol* f = nullptr;
        if (hashed) f = first.value(key);
        else
            for (qsizetype i = 0; i < keys.size() && !f; ++i)
                if (keys[i] == key) f = static_cast<TProcSymbol*>(out[i]);
        // "proc:Owner.name#n": n counts the earlier declarations of the name.
        const qsizetype n = f ? f->OverloadList.size() : 0;
        QString handle;
        // The fixed parts "proc:", "." and "#" take 7 characters, which leaves 3 for the digits of
        // n.
        handle.reserve(Owner.size() + key.size() + 10);
        handle += QLatin1String("proc:");
        handle += Owner;
        handle += u'.';
        handle += key;
        handle += u'#';
        handle += QString::number(n);
        p->FHandle = std::move(handle);
        if (f) {
            f->OverloadList << p;
            // Drops the group of one from MakeProc; the loop at the end gives p the complete list,
            // which is not known yet.
            p->OverloadList = {};
            continue;
        }
        if (hashed) first.insert(key, p);
        else keys << key;
        // Grows in step with keys, so that keys[i] is the name of out[i] in the search above.
        out << p;
    }
    // Every member of a list shares it.
    for (TBaseSymbol* b : out) {
        auto* f = static_cast<TProcSymbol*>(b);
        // The first declaration owns the finished list. QList shares its data on assignment, so
        // the members do not each hold a copy of the elements.
        for (TProcSymbol* o : f->OverloadList)
            if (o != f) o->OverloadList = f->OverloadList;
    }
    Procs = out;
}

// Calls itself for nested classes, with c as their Outer, which builds full names such as
// "TOuter.TInner".
TClassSymbol* Detail::PusBuilder::MakeClass(const TPasType& T, TClassSymbol* Outer)
{
    TClassSymbol* c = FUnit->Make<TClassSymbol>(T.Name);
    SetPos(c, T.Span.Start);
    c->Outer = Outer;
    c->FullName = Outer ? Outer->FullName + u'.' + T.Name : T.Name;
    // The first name in the ancestor list counts as the ancestor and the others as interfaces:
    // "class(TBase, IOne, ITwo)" gives TBase, then IOne and ITwo. Without ancestors, value(0)
    // yields an empty string.
    c->Ancestor = T.Ancestors.value(0);
    c->Visibility = int(T.Visibility);
    c->EndOffset = T.Span.End.Offset;
    for (qsizetype i = 1; i < T.Ancestors.size(); ++i) {
        TBaseSymbol* s = FUnit->Make<TBaseSymbol>(T.Ancestors[i]);
        // Ancestors are plain names without a place of their own, so their symbols point to the
        // start of the class.
        SetPos(s, T.Span.Start);
        c->Interfaces << s;
    }
    for (const TPasField& f : T.Fields) {
        TVarSymbol* v = FUnit->Make<TVarSymbol>(f.Name);
        SetPos(v, f.Span.Start);
        v->TypeName = f.Type;
        v->Visibility = int(f.Visibility);
        c->Fields << v;
    }
    // A dotted name, as in the method resolution "procedure IOne.Run = DoRun", declares no method
    // of this class and gets no symbol.
    for (const TPasRoutine& r : T.Methods)
        if (!r.QualifiedName.contains(u'.')) c->Methods << MakeProc(r, c->FullName);
    GroupOverloads(c->Methods, c->FullName);
    for (const TPasProperty& pr : T.Properties) {
        TPropertySymbol* p = FUnit->Make<TPropertySymbol>(pr.Name);
        SetPos(p, pr.Span.Start);
        p->TypeName = pr.Type;
        p->Visibility = int(pr.Visibility);
        if (pr.Span.IsValid()) {
            // The declaration's tokens, as the parser read them.
            const qsizetype from = pr.Span.Start.Offset, to = pr.Span.End.Offset;
            // Binary search for the first token at or after the start of the property. The tokens
            // are in order of position, and hi starts at the end token, so lo is a usable index
            // even if nothing is found.
            size_t lo = 0, hi = FToks.size() - 1;
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (qsizetype(FToks[mid].Position) < from) lo = mid + 1;
                else hi = mid;
            }
            // Stops at the first token that reaches past the span, and in any case before the end
            // token.
            for (size_t i = lo; i + 1 < FToks.size() && qsizetype(FToks[i].Position) + qsizetype(FToks[i].Length) <= to;
                 ++i) {
                const Pup::TTok& k = FToks[i];
                if (k.Kind != ptkIdentifier) continue;
                // Only the first match sets NameOffset. "property Count: Integer read FCount" puts
                // it on Count and sets HasRead, while HasWrite keeps its default.
                if (p->NameOffset < 0 && pusSame(FToks.TokenText(k), pr.Name)) p->NameOffset = qsizetype(k.Position);
                if (k.Kw == Pup::kw_read) p->HasRead = true;
                if (k.Kw == Pup::kw_write) p->HasWrite = true;
            }
        }
        c->Properties << p;
    }
    // Entered before the nested types are visited, so an outer class comes before its nested ones
    // in AllClasses.
    FUnit->AllClasses << c;
    for (const TPasType& n : T.NestedTypes) {
        switch (n.Kind) {
        case TPasTypeKind::Class:
        case TPasTypeKind::Object:
        case TPasTypeKind::ClassHelper: c->NestedClasses << MakeClass(n, c); break;
        case TPasTypeKind::Interface:
        case TPasTypeKind::DispInterface: c->NestedInterfaces << MakeInterface(n, c->FullName + u'.'); break;
        // Forward declarations get no symbol, so a class announced first and declared in full
        // later is listed once.
        case TPasTypeKind::ClassForward:
        case TPasTypeKind::InterfaceForward: break;
        default: c->NestedTypes << MakeType(n); break;
        }
    }
    return c;
}

// Prefix is empty or already ends in a dot, as it is put straight before the name. Methods go
// through MakeProc and so into AllRoutines too, but the interface itself does not go into
// AllClasses.
TInterfaceSymbol* Detail::PusBuilder::MakeInterface(const TPasType& T, const QString& Prefix)
{
    TInterfaceSymbol* i = FUnit->Make<TInterfaceSymbol>(T.Name);
    SetPos(i, T.Span.Start);
    i->FullName = Prefix + T.Name;
    i->Ancestor = T.Ancestors.value(0);
    i->Visibility = int(T.Visibility);
    for (const TPasRoutine& r : T.Methods) i->Methods << MakeProc(r, i->FullName);
    GroupOverloads(i->Methods, i->FullName);
    for (const TPasProperty& pr : T.Properties) {
        TPropertySymbol* p = FUnit->Make<TPropertySymbol>(pr.Name);
        SetPos(p, pr.Span.Start);
        p->TypeName = pr.Type;
        p->HasRead = p->HasWrite = true; // interface properties are complete as declared
        i->Properties << p;
    }
    return i;
}

// Keeps only the kind, place and visibility; members that T may have get no symbols here.
TTypeSymbol* Detail::PusBuilder::MakeType(const TPasType& T)
{
    TTypeSymbol* t = FUnit->Make<TTypeSymbol>(T.Name);
    SetPos(t, T.Span.Start);
    t->Kind = T.Kind;
    t->Visibility = int(T.Visibility);
    return t;
}

// Runs once AllRoutines holds the declarations of all types and headers. A body that names a class
// but finds no declaration is passed over without a symbol.
void Detail::PusBuilder::AddImplementations()
{
    // Each implementation goes to the declaration of its class and name
    // whose parameter types match (else the first without one); a routine
    // implemented without a declaration becomes a symbol of its own.
    const TPasUnit& u = FUnit->Parsed;
    // The declarations by class and name (lower case), in declaration order.
    QHash<QString, QList<TProcSymbol*>> declared;
    // The index is filled before the bodies are read, so a symbol made below for an undeclared
    // routine is not a candidate for later bodies.
    for (TProcSymbol* p : std::as_const(FUnit->AllRoutines))
        declared[p->ClassName.toLower() + u'.' + p->Name.toLower()] << p;
    const auto implement = [&](TProcSymbol* p, const TPasRoutine& r) {
        p->ImplStart = r.Span.Start.Offset;
        // A routine without a valid body span ends with its header.
        p->ImplEnd = r.Body.IsValid() ? r.Body.End.Offset : r.Span.End.Offset;
        p->BodyStart = r.Body.Start.Offset;
        // Just past the five letters of "begin": a block that starts at offset 200 gives 205.
        // Without a valid body it is -1.
        p->CodePos = r.Body.IsValid() ? r.Body.Start.Offset + 5 : -1;
    };
    for (const TPasRoutine& r : u.Routines) {
        if (!r.HasBody || r.InlineCode) continue;
        TProcSymbol* match = nullptr;
        const auto candidates = declared.constFind(r.ClassName.toLower() + u'.' + r.Name.toLower());
        if (candidates != declared.constEnd()) {
            const QString signature = pusSignature(r);
            // The first pass wants equal parameter types, the second takes any declaration left.
            // With Add(Integer) and Add(String) declared, a body Add(String) finds the second one,
            // while a body that leaves out its parameters has an empty signature and takes the
            // first still free. ImplStart below 0 marks a free declaration, so none is given two
            // bodies.
            for (int pass = 0; pass < 2 && !match; ++pass)
                for (TProcSymbol* p : *candidates)
                    if (p->ImplStart < 0 && p->DeclStart != r.Span.Start.Offset
                        && (pass == 1 || signature == p->ParamTypes)) {
                        match = p;
                        break;
                    }
        }
        if (!match && r.ClassName.isEmpty()) {
            // A routine of the implementation section without a forward declaration.
            match = MakeProc(r, QString());
            // This symbol stands for both sides: its declaration and its implementation start at
            // the same offset.
            FUnit->Procedures << match;
        }
        if (match) implement(match, r);
    }
}

// Reads the tokens as a small state machine: mode is the kind of section, atStart says that a new
// declaration may begin, and pending collects the names seen before ":" or "=".
void Detail::PusBuilder::ReadVariables()
{
    // The spans the parser read (types, routines with their local parts, uses) are stepped over.
    QList<QPair<qsizetype, qsizetype>> skip;
    const TPasUnit& u = FUnit->Parsed;
    for (const TPasType& t : u.Types)
        if (t.Span.IsValid()) skip << qMakePair(t.Span.Start.Offset, t.Span.End.Offset);
    // With a body, the skipped range runs to the end of the block, not of the header, so that
    // local variables are not taken for those of the unit.
    for (const TPasRoutine& r : u.Routines)
        if (r.Span.IsValid())
            skip << qMakePair(r.Span.Start.Offset,
                              r.HasBody && r.Body.IsValid() ? r.Body.End.Offset : r.Span.End.Offset);
    // The code tokens, as a scanner that steps over directives reads them.
    using Pup::TTok;
    size_t at = 0;
    const size_t last = FToks.size() - 1; // the end token
    const auto next = [&]() -> const TTok* {
        // Stays on the end token once there, so the loops below must test for ptkEnd and can never
        // run off the list.
        if (at < last) ++at;
        return &FToks[at];
    };
    enum { None, Var, Const } mode = None;
    bool atStart = true;
    int si = 0;
    // Types and routines were gathered one list after the other. The index si only moves forward
    // along with the tokens, which works only when the spans are in source order.
    std::sort(skip.begin(), skip.end());
    QList<TTok> pending;
    // Whether a token read inside a declaration lies in a skipped span.
    const auto crosses = [&](const TTok* t) {
        while (si < skip.size() && skip[si].second <= t->Position) ++si;
        // Only notes the overlap; the token is still read as part of the declaration.
        if (si < skip.size() && t->Position >= skip[si].first) FUnit->VarsCrossSpans = true;
    };
    for (const TTok* k = &FToks[0]; k->Kind != ptkEnd; k = next()) {
        if (k->Kind == ptkDirective) continue;
        while (si < skip.size() && skip[si].second <= k->Position) ++si;
        if (si < skip.size() && k->Position >= skip[si].first) {
            // To the first token at or after the span's end (next() steps onto it).
            size_t lo = at + 1, hi = last;
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (FToks[mid].Position < skip[si].second) lo = mid + 1;
                else hi = mid;
            }
            // If the first token past the span has index 40, this leaves 39 and next() moves on to
            // 40.
            at = lo - 1;
            // A type or routine ends the section, so names after it count only once another
            // section word has been read.
            mode = None;
            continue;
        }
        if (k->Kind == ptkIdentifier && atStart) {
            static const QStringList kStop = {QStringLiteral("type"),           QStringLiteral("begin"),
                                              QStringLiteral("implementation"), QStringLiteral("interface"),
                                              QStringLiteral("initialization"), QStringLiteral("finalization"),
                                              QStringLiteral("uses"),           QStringLiteral("end"),
                                              QStringLiteral("exports"),        QStringLiteral("label"),
                                              QStringLiteral("procedure"),      QStringLiteral("function"),
                                              QStringLiteral("constructor"),    QStringLiteral("destructor"),
                                              QStringLiteral("operator"),       QStringLiteral("class")};
            const QString w = FToks.TokenText(*k).toString().toLower();
            // Section words count only where a declaration may start, and not when escaped: "&var"
            // is an ordinary name. The checks below follow the same rule.
            if (!k->Escaped && (w == u"var" || w == u"threadvar")) {
                mode = Var;
                continue;
            }
            if (!k->Escaped && (w == u"const" || w == u"resourcestring")) {
                mode = Const;
                continue;
            }
            if (!k->Escaped && kStop.contains(w)) {
                mode = None;
                continue;
            }
        }
        if (mode == None) continue;
        if (atStart) {
            pending.clear();
            if (k->Kind != ptkIdentifier) continue;
            pending << *k;
            atStart = false;
            continue;
        }
        if (k->Kind == ',') continue;
        if (k->Kind == ptkIdentifier && pending.size() && FToks.TokenText(pending.last()) != u":") {
            pending << *k;
            continue;
        }
        if (k->Kind == ':' || k->Kind == '=') {
            // The type runs to "=" or ";" at depth 0.
            QString type;
            if (k->Kind == ':') {
                int depth = 0;
                qsizetype from = -1, to = -1;
                const TTok* t = next();
                for (; t->Kind != ptkEnd; t = next()) {
                    crosses(t);
                    if (t->Kind == ptkDirective) continue;
                    if (t->Kind == '(' || t->Kind == '[') ++depth;
                    if (t->Kind == ')' || t->Kind == ']') --depth;
                    // Brackets protect the separators inside them: in "F: procedure(A: Integer; B:
                    // Byte);" the first ";" is at depth 1, so the type runs to the last one.
                    if (depth <= 0 && (t->Kind == ';' || t->Kind == '=')) break;
                    if (from < 0) from = t->Position;
                    to = t->Position + t->Length;
                }
                // Nothing stood between ":" and the stop, so the type stays empty and no range is
                // recorded.
                if (from >= 0) {
                    // The text has its blanks folded, but the range keeps the raw offsets, so the
                    // lengths of the two can differ.
                    type = FToks.Text().mid(from, to - from).simplified();
                    FUnit->VarTypeRanges.emplace_back(from, to);
                }
                // Carries on from the token that ended the type, so a value after "=" is stepped
                // over by the loop below.
                k = t;
            }
            // All names of one declaration share its type: "A, B: Integer;" makes two symbols. An
            // untyped constant such as "Max = 10" gets an empty TypeName.
            for (const TTok& n : std::as_const(pending)) {
                TVarSymbol* v = FUnit->Make<TVarSymbol>(FToks.TokenText(n).toString());
                v->Offset = qsizetype(n.Position);
                v->Line = n.Line;
                v->TypeName = type;
                v->IsConst = mode == Const;
                FUnit->Variables << v;
            }
            pending.clear();
            // Step to the ";" that ends the declaration.
            int depth = 0;
            // Counts brackets again for the value: in "P: TPoint = (X: 1; Y: 2);" only the last
            // ";" is at depth 0. If k is already on the ";", nothing is read.
            for (; k->Kind != ptkEnd && !(depth <= 0 && k->Kind == ';'); k = next()) {
                crosses(k);
                if (k->Kind == '(' || k->Kind == '[') ++depth;
                if (k->Kind == ')' || k->Kind == ']') --depth;
            }
            atStart = true;
            if (k->Kind == ptkEnd) break;
            continue;
        }
        // Something else: start over at the next ";".
        if (k->Kind == ';') atStart = true;
    }
}

// Takes the types from From up to but not including To, which must lie within the list, and
// appends to the caller's lists. It sorts the kinds as Build does, so a change to one belongs in
// both.
void Detail::PusBuilder::BuildTypes(const QList<TPasType>& Types, qsizetype From, qsizetype To,
                                    QList<TBaseSymbol*>& Classes, QList<TBaseSymbol*>& Interfaces,
                                    QList<TBaseSymbol*>& Others)
{
    for (qsizetype i = From; i < To; ++i) {
        const TPasType& t = Types[i];
        switch (t.Kind) {
        case TPasTypeKind::Class:
        case TPasTypeKind::Object:
        case TPasTypeKind::ClassHelper: Classes << MakeClass(t, nullptr); break;
        case TPasTypeKind::Interface:
        case TPasTypeKind::DispInterface: Interfaces << MakeInterface(t, QString()); break;
        case TPasTypeKind::ClassForward:
        case TPasTypeKind::InterfaceForward: break;
        default: Others << MakeType(t); break;
        }
    }
}

// Links bodies to the given declarations, for the classes in Names only. Unlike AddImplementations
// it never makes a symbol, and a body that fits no declaration is left out.
void Detail::PusBuilder::LinkMethods(const QList<TProcSymbol*>& Declared, const TLowerNames& Names)
{
    QHash<QString, QList<TProcSymbol*>> declared;
    for (TProcSymbol* p : Declared) declared[p->ClassName.toLower() + u'.' + p->Name.toLower()] << p;
    for (const TPasRoutine& r : std::as_const(FUnit->Parsed.Routines)) {
        if (!r.HasBody || r.InlineCode || r.ClassName.isEmpty() || !Names.Contains(r.ClassName)) continue;
        const auto candidates = declared.constFind(r.ClassName.toLower() + u'.' + r.Name.toLower());
        if (candidates == declared.constEnd()) continue;
        const QString signature = pusSignature(r);
        TProcSymbol* match = nullptr;
        // The same two passes and conditions as in AddImplementations; if they drift apart, the
        // same source gets different links depending on which of the two ran. Declarations that
        // already have a body keep it.
        for (int pass = 0; pass < 2 && !match; ++pass)
            for (TProcSymbol* p : *candidates)
                if (p->ImplStart < 0 && p->DeclStart != r.Span.Start.Offset
                    && (pass == 1 || signature == p->ParamTypes)) {
                    match = p;
                    break;
                }
        if (match) {
            match->ImplStart = r.Span.Start.Offset;
            match->ImplEnd = r.Body.IsValid() ? r.Body.End.Offset : r.Span.End.Offset;
            match->BodyStart = r.Body.Start.Offset;
            match->CodePos = r.Body.IsValid() ? r.Body.Start.Offset + 5 : -1;
        }
    }
}

// Expects FUnit->Parsed to be set, and appends to the unit's lists without clearing them, so it is
// meant for a fresh unit.
void Detail::PusBuilder::Build()
{
    const TPasUnit& u = FUnit->Parsed;
    FUnit->Name = u.Name;
    if (u.NameSpan.IsValid()) {
        FUnit->Offset = u.NameSpan.Start.Offset;
        FUnit->Line = u.NameSpan.Start.Line;
    }
    for (const TPasType& t : u.Types) {
        switch (t.Kind) {
        case TPasTypeKind::Class:
        case TPasTypeKind::Object:
        case TPasTypeKind::ClassHelper: FUnit->Classes << MakeClass(t, nullptr); break;
        case TPasTypeKind::Interface:
        case TPasTypeKind::DispInterface: FUnit->Interfaces << MakeInterface(t, QString()); break;
        case TPasTypeKind::ClassForward:
        case TPasTypeKind::InterfaceForward: break;
        default: FUnit->Types << MakeType(t); break;
        }
    }
    // Routines: the declarations of the interface section; routines of the
    // implementation section come in with their bodies.
    for (const TPasRoutine& r : u.Routines)
        if (r.ClassName.isEmpty() && !r.HasBody && !r.InlineCode) FUnit->Procedures << MakeProc(r, QString());
    // Has to come before the grouping, since it can add routines to Procedures, which would
    // otherwise have no handle. Methods are already grouped by now, but AllRoutines still lists
    // every overload, so each can get its body.
    AddImplementations();
    // Plain routines have no owner, which gives handles such as "proc:.run#0".
    GroupOverloads(FUnit->Procedures, QString());
    for (const auto& [clause, out] :
         {std::pair{&u.InterfaceUses, &FUnit->InterfaceUses}, {&u.ImplementationUses, &FUnit->ImplementationUses}})
        for (const TPasUsedUnit& used : clause->Units) {
            TUsesSymbol* s = FUnit->Make<TUsesSymbol>(used.Name);
            SetPos(s, used.Span.Start);
            *out << s;
        }
    ReadVariables();
}

std::unique_ptr<TUnitSymbol> Detail::Build(const Pup::TTokenList& Tokens, TPasUnit Parsed)
{
    auto unit = std::make_unique<TUnitSymbol>();
    // Must precede the builder, whose steps read the parse from the unit.
    unit->Parsed = std::move(Parsed);
    PusBuilder(Tokens, unit.get()).Build();
    return unit;
}

// Parsed must come from this same Text, because its offsets are compared with token positions.
std::unique_ptr<TUnitSymbol> BuildUnitSymbols(const QString& Text, TPasUnit Parsed)
{
    // The temporary token list lives to the end of the full expression, and so through the whole
    // build.
    return Detail::Build(Pup::TTokenList(Text), std::move(Parsed));
}

std::unique_ptr<TUnitSymbol> BuildUnitSymbols(const QString& Text)
{
    // One token list for the parse and the variable sections.
    const Pup::TTokenList tokens(Text);
    return Detail::Build(tokens, Pup::ParseTokens(tokens));
}

// For the parameters "A: Integer" and the result Boolean this gives "(|A: Integer|): Boolean;".
// With neither it returns an empty string, not a lone ";".
QString MethodHeader(const TProcSymbol& Proc)
{
    QString out;
    if (!Proc.Params.isEmpty()) out = QStringLiteral("(|") + Proc.Params + QStringLiteral("|)");
    if (!Proc.ResultType.isEmpty()) out += QStringLiteral(": ") + Proc.ResultType;
    if (!out.isEmpty()) out += u';';
    return out;
}

} // namespace Symbols
