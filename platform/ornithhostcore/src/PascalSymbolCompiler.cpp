// The Pascal compiler stand-in's symbol slots over our declaration parser,
// its compiler trait and the command line's unit-folder entries (see
// PascalSymbolCompiler.h and PascalSymbols.h).
#include "ornithhostcore/PascalSymbolCompiler.h"

#include "hostdesign/Personalities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kPscMaxDepth = 16;              // alias chains, used-unit chains
constexpr int kPscMaxAncestors = 64;          // ancestor walks
// 16 MiB. Load tests the size before opening and passes the same limit to read(), so a file that
// grows in between is still read only up to here.
constexpr qint64 kPscMaxUnitBytes = 16 << 20; // larger files are not read

// Cuts the source by the span's offsets; simplified() then turns line breaks and runs of blanks
// into single spaces, so a declaration spread over several lines becomes one line. An invalid or
// reversed span gives an empty string.
QString pscFolded(const QString& Text, const TPasSpan& Span)
{
    if (!Span.IsValid() || Span.End.Offset < Span.Start.Offset) return {};
    return Text.mid(Span.Start.Offset, Span.End.Offset - Span.Start.Offset).simplified();
}

bool pscSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The class bits of Flags hold one value, so they are masked and compared as a whole instead of
// being tested bit by bit. Null is allowed and gives false.
bool pscIsTypeLike(PSymbol S) { return S && (S->Flags & sfClassMask) == pscType; }

// The kinds ClassTypeOf accepts as an end point. Records and helpers are left out, so they have no
// object type and no ancestor walk.
bool pscIsObjectKind(TPasTypeKind K)
{
    return K == TPasTypeKind::Class || K == TPasTypeKind::Interface || K == TPasTypeKind::DispInterface
           || K == TPasTypeKind::Object;
}

// Gives tcNone for plain definitions such as aliases, sets and arrays; CodeOf works those out
// later from the definition text. Helpers also get tcNone, and there CodeOf leaves it at that.
TTypeCode pscStructuredCode(TPasTypeKind K)
{
    switch (K) {
    case TPasTypeKind::Class: return tcClass;
    case TPasTypeKind::Interface:
    case TPasTypeKind::DispInterface: return tcInterface;
    case TPasTypeKind::Record: return tcRecord;
    case TPasTypeKind::Object: return tcObject;
    case TPasTypeKind::ClassOf: return tcClassRef;
    default: return tcNone;
    }
}

// The keys are lower case, so a name must be lowered before the lookup. The table also decides
// which names Builtin can make a symbol for. It is filled once, on first use.
const QHash<QString, TTypeCode>& pscBuiltinCodes()
{
    static const QHash<QString, TTypeCode> codes = [] {
        QHash<QString, TTypeCode> h;
        for (const char* n :
             {"integer",   "cardinal",   "shortint", "smallint", "longint", "longword", "byte",  "word",
              "nativeint", "nativeuint", "dword",    "int8",     "int16",   "int32",    "uint8", "uint16",
              "uint32",    "sizeint",    "sizeuint", "ptrint",   "ptruint", "hresult"})
            h.insert(QString::fromLatin1(n), tcInteger);
        for (const char* n : {"int64", "uint64", "qword"}) h.insert(QString::fromLatin1(n), tcInt64);
        for (const char* n : {"boolean", "bytebool", "wordbool", "longbool"})
            h.insert(QString::fromLatin1(n), tcBoolean);
        for (const char* n : {"char", "ansichar", "widechar"}) h.insert(QString::fromLatin1(n), tcChar);
        for (const char* n : {"single", "double", "extended", "real", "comp", "tdatetime"})
            h.insert(QString::fromLatin1(n), tcFloat);
        h.insert(QStringLiteral("currency"), tcCurrency);
        for (const char* n : {"string", "ansistring", "shortstring", "unicodestring", "rawbytestring", "utf8string"})
            h.insert(QString::fromLatin1(n), tcString);
        h.insert(QStringLiteral("widestring"), tcWideString);
        for (const char* n : {"variant", "olevariant"}) h.insert(QString::fromLatin1(n), tcVariant);
        for (const char* n : {"pointer", "pchar", "pansichar", "pwidechar"})
            h.insert(QString::fromLatin1(n), tcPointer);
        h.insert(QStringLiteral("tobject"), tcClass);
        for (const char* n : {"iinterface", "iunknown", "idispatch"}) h.insert(QString::fromLatin1(n), tcInterface);
        h.insert(QStringLiteral("tguid"), tcRecord);
        return h;
    }();
    return codes;
}

// Load joins the name to a folder to make a file name, so only identifiers joined by single dots
// pass. "A.B" matches; "A..B", "../A" and an empty name do not.
bool pscValidUnitName(const QString& Name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return re.match(Name).hasMatch();
}

// Case does not matter. An empty modifier, or one not listed here, means a value parameter.
qint16 pscModeOf(const QString& Modifier)
{
    const QString m = Modifier.toLower();
    if (m == u"var") return pmVar;
    if (m == u"out") return pmOut;
    if (m == u"const" || m == u"constref") return pmConst;
    return pmValue;
}

} // namespace

// One parse of one file. Path, Modified and Size decide whether Load may reuse it; Folders and
// Uses let ResolveType find the units it names later, through the same search path that found this
// one.
struct TPasSymbolCompiler::LoadedUnit {
    QString Path;
    QDateTime Modified;
    qint64 Size = 0;
    QStringList Folders;
    // Interface units first, then implementation units, each in source order. ResolveType reads
    // the list from the back, so this order decides which unit wins a name.
    QStringList Uses;
    PSymbol Scope = nullptr;
};

TPasSymbolCompiler::TPasSymbolCompiler() = default;
TPasSymbolCompiler::~TPasSymbolCompiler() = default;

// Symbols point at one another and go out to callers as raw pointers, so FSymbols must be a
// container that leaves its elements in place as it grows. No method here removes a symbol, so
// pointers from an earlier parse can still be read after a reload.
PSymbol TPasSymbolCompiler::NewSymbol()
{
    FSymbols.emplace_back();
    return &FSymbols.back();
}

// In load order. A file that changed on disk and was loaded again appears twice, the older parse
// first.
QList<PSymbol> TPasSymbolCompiler::LoadedUnits() const
{
    QList<PSymbol> out;
    for (const auto& u : FUnits) out << u->Scope;
    return out;
}

// Makes the symbol on the first request and returns the same one afterwards, whatever the letter
// case; the first spelling asked for stays as its Name. Returns null for a name outside the table.
// It takes no lock, so the caller must hold FLock.
PSymbol TPasSymbolCompiler::Builtin(const QString& Name)
{
    const auto code = pscBuiltinCodes().constFind(Name.toLower());
    if (code == pscBuiltinCodes().constEnd()) return nullptr;
    // The System scope is made with the first built-in type. It is not entered in FUnits or
    // FUnitOf, so LoadedUnits does not list it and its symbols have no used units to search.
    if (!FSystem) {
        FSystem = NewSymbol();
        FSystem->Flags = pscUnit;
        FSystem->Name = QStringLiteral("System");
        FSystem->Text = QStringLiteral("unit System;");
        FSystem->Unit = FSystem;
        FSystem->FlagsKnown = true;
    }
    for (PSymbol s : FSystem->Members)
        if (pscSame(s->Name, Name)) return s;
    PSymbol s = NewSymbol();
    s->Flags = pscType | sfInterfacePart;
    s->Name = Name;
    s->Code = *code;
    // TObject and the interface names need their real kind, or ClassTypeOf would turn them down.
    // Scalars stay Other, and their set Code is what stops the alias walks at them.
    s->Kind = *code == tcClass       ? TPasTypeKind::Class
              : *code == tcInterface ? TPasTypeKind::Interface
              : *code == tcRecord    ? TPasTypeKind::Record
                                     : TPasTypeKind::Other;
    if (pscSame(Name, u"IDispatch")) s->Ancestors = {QStringLiteral("IInterface")};
    s->Text = Name + QStringLiteral(" = ") + Name + u';';
    s->Owner = s->Unit = FSystem;
    s->FlagsKnown = true;
    FSystem->Members << s;
    return s;
}

// Finds the unit's file, returns the scope of an unchanged earlier parse, or parses the file and
// builds symbols for it. Used units are only noted by name and loaded when ResolveType needs them,
// so units that use each other do not recurse here. Returns null for too great a depth, a bad
// name, a missing, oversized or unreadable file, or a module that is not a unit.
PSymbol TPasSymbolCompiler::Load(const QStringList& Folders, const QString& UnitName, int Depth)
{
    if (Depth > kPscMaxDepth || !pscValidUnitName(UnitName)) return nullptr;
    QFileInfo found;
    // Folder order comes before name order: each folder is tried with all four names before the
    // next one. For "Foo" these are Foo.pas, Foo.pp, foo.pas and foo.pp; the lower-case pair
    // matters on case-sensitive file systems.
    for (const QString& folder : Folders) {
        if (folder.isEmpty()) continue;
        for (const QString& name :
             {UnitName + QStringLiteral(".pas"), UnitName + QStringLiteral(".pp"),
              UnitName.toLower() + QStringLiteral(".pas"), UnitName.toLower() + QStringLiteral(".pp")}) {
            const QFileInfo fi(QDir(folder), name);
            if (fi.isFile()) {
                found = fi;
                break;
            }
        }
        // The break above only left the list of names; this one leaves the folders, so a later
        // folder cannot replace the hit.
        if (found.isFile()) break;
    }
    if (!found.isFile() || found.size() > kPscMaxUnitBytes) return nullptr;
    // The canonical path makes one file reached through a link or another spelling of the folder
    // share a single cache entry.
    const QString path = found.canonicalFilePath();
    // Newest first, because a changed file leaves its old entry in the list. The first entry with
    // this path is the latest parse; if its time or size differs, older ones are no use either and
    // the file is parsed again.
    for (int i = int(FUnits.size()) - 1; i >= 0; --i) {
        const auto& u = FUnits[i];
        if (u->Path != path) continue;
        if (u->Modified == found.lastModified() && u->Size == found.size()) return u->Scope;
        break;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    // The parser's spans count positions in this decoded string, so pscFolded must cut from it and
    // not from the file's bytes.
    const QString text = QString::fromUtf8(f.read(kPscMaxUnitBytes));
    const TPasUnit parsed = ParsePascalUnit(text);
    if (parsed.Kind != TPasModuleKind::Unit) return nullptr;

    auto unit = std::make_shared<LoadedUnit>();
    unit->Path = path;
    unit->Modified = found.lastModified();
    unit->Size = found.size();
    unit->Folders = Folders;
    for (const TPasUsedUnit& u : parsed.InterfaceUses.Units) unit->Uses << u.Name;
    for (const TPasUsedUnit& u : parsed.ImplementationUses.Units) unit->Uses << u.Name;

    PSymbol scope = NewSymbol();
    scope->Flags = pscUnit;
    // A damaged header may have no name. The file name then serves, without its last suffix only,
    // so "A.B.pas" gives "A.B".
    scope->Name = parsed.Name.isEmpty() ? found.completeBaseName() : parsed.Name;
    scope->Text = QStringLiteral("unit ") + scope->Name + u';';
    scope->Unit = scope;
    scope->FlagsKnown = true;
    unit->Scope = scope;
    // Declarations that start before this offset belong to the interface. Without an
    // "implementation" word the whole text counts as interface.
    const qsizetype implAt = parsed.ImplementationStart.IsValid() ? parsed.ImplementationStart.Offset : text.size();

    // Adds the parameters as members of the routine, in call order. Self comes first where the
    // method has one, marked hidden because the source does not write it, and typed with the
    // owner's name.
    auto addParams = [&](PSymbol Routine, const TPasRoutine& R, bool WithSelf) {
        if (WithSelf) {
            PSymbol self = NewSymbol();
            self->Flags = pscParameter | sfHidden;
            self->Name = QStringLiteral("Self");
            self->TypeName = Routine->Owner ? Routine->Owner->Name : QString();
            self->Text = QStringLiteral("Self: ") + self->TypeName;
            self->Owner = Routine;
            self->Unit = scope;
            self->FlagsKnown = true;
            Routine->Members << self;
        }
        for (const TPasParam& p : R.Params) {
            PSymbol ps = NewSymbol();
            ps->Flags = pscParameter;
            ps->Name = p.Name;
            ps->TypeName = p.Type;
            ps->Mode = pscModeOf(p.Modifier);
            ps->Text = (p.Modifier.isEmpty() ? QString() : p.Modifier + u' ') + p.Name
                       + (p.Type.isEmpty() ? QString() : QStringLiteral(": ") + p.Type);
            ps->Owner = Routine;
            ps->Unit = scope;
            ps->FlagsKnown = true;
            Routine->Members << ps;
        }
    };
    // The parser stores directives in lower case, so plain comparisons are enough. "virtual",
    // "dynamic" and "override" all set sfVirtual. Only functions and operators get sfFunction, the
    // flag GetResultType requires.
    auto routineFlags = [&](const TPasRoutine& R) {
        quint32 flags = (quint32(R.Visibility) << sfVisibilityShift) | (R.IsClassMember ? sfClassMember : 0);
        if (R.Kind == TPasRoutineKind::Function || R.Kind == TPasRoutineKind::Operator) flags |= sfFunction;
        if (R.Directives.contains(QStringLiteral("abstract"))) flags |= sfAbstract;
        for (const char* d : {"virtual", "dynamic", "override"})
            if (R.Directives.contains(QString::fromLatin1(d))) flags |= sfVirtual;
        return flags;
    };
    // A std::function because it calls itself for nested types. Forward declarations are passed
    // over, so that a lookup finds the full type and not its empty stub.
    std::function<void(const TPasType&, PSymbol)> addType = [&](const TPasType& T, PSymbol Owner) {
        if (T.Kind == TPasTypeKind::ClassForward || T.Kind == TPasTypeKind::InterfaceForward) return;
        PSymbol ts = NewSymbol();
        // Only types directly in the unit scope can be marked as interface part; a nested type has
        // its outer type as Owner and never gets the flag here.
        ts->Flags = pscType | (quint32(T.Visibility) << sfVisibilityShift)
                    | (Owner == scope && T.Span.Start.Offset < implAt ? sfInterfacePart : 0);
        ts->Name = T.Name;
        ts->Kind = T.Kind;
        ts->Code = pscStructuredCode(T.Kind);
        ts->Ancestors = T.Ancestors;
        ts->Text = pscFolded(text, T.Span);
        // For a plain definition TypeName holds the right-hand side: "TAge = type Integer;" gives
        // "type Integer". CodeOf and GetTypeSymbol read it from there.
        if (T.Kind == TPasTypeKind::Other) {
            QString def = ts->Text.mid(ts->Text.indexOf(u'=') + 1).trimmed();
            if (def.endsWith(u';')) def.chop(1);
            ts->TypeName = def.trimmed();
        }
        ts->Owner = Owner;
        ts->Unit = scope;
        ts->FlagsKnown = true;
        Owner->Members << ts;
        for (const TPasField& f : T.Fields) {
            PSymbol s = NewSymbol();
            s->Flags = pscField | (quint32(f.Visibility) << sfVisibilityShift) | (f.IsClassMember ? sfClassMember : 0);
            s->Name = f.Name;
            s->TypeName = f.Type;
            s->Text = f.Name + QStringLiteral(": ") + f.Type;
            s->Owner = ts;
            s->Unit = scope;
            s->FlagsKnown = true;
            ts->Members << s;
        }
        // Interface methods get no hidden Self, and neither do class methods of any kind.
        const bool selfKind = T.Kind == TPasTypeKind::Class || T.Kind == TPasTypeKind::Object
                              || T.Kind == TPasTypeKind::Record || T.Kind == TPasTypeKind::ClassHelper
                              || T.Kind == TPasTypeKind::RecordHelper;
        for (const TPasRoutine& m : T.Methods) {
            PSymbol s = NewSymbol();
            s->Flags = pscMethod | routineFlags(m);
            s->Name = m.Name;
            s->TypeName = m.ResultType;
            s->Text = pscFolded(text, m.Span);
            s->Owner = ts;
            s->Unit = scope;
            s->FlagsKnown = true;
            ts->Members << s;
            addParams(s, m, selfKind && !m.IsClassMember);
        }
        // FlagsKnown is left unset for properties alone. Whether one is an event depends on its
        // type, which may sit in a unit not loaded yet, so GetSymbolFlags settles it on demand.
        for (const TPasProperty& p : T.Properties) {
            PSymbol s = NewSymbol();
            s->Flags =
                pscProperty | (quint32(p.Visibility) << sfVisibilityShift) | (p.IsClassMember ? sfClassMember : 0);
            s->Name = p.Name;
            s->TypeName = p.Type;
            s->Text = pscFolded(text, p.Span);
            s->Owner = ts;
            s->Unit = scope;
            ts->Members << s;
        }
        for (const TPasType& n : T.NestedTypes) addType(n, ts);
    };
    for (const TPasType& t : parsed.Types) addType(t, scope);
    for (const TPasRoutine& r : parsed.Routines) {
        // A routine with a class name is the body of a method that its type has already listed.
        if (!r.ClassName.isEmpty()) continue;
        bool known = false;
        // Keeps the implementation of an interface routine from being listed a second time. Only
        // names are compared, so the first of several overloads stands for them all.
        for (PSymbol m : scope->Members) known |= (m->Flags & sfClassMask) == pscRoutine && pscSame(m->Name, r.Name);
        if (known) continue;
        PSymbol s = NewSymbol();
        s->Flags = pscRoutine | routineFlags(r) | (r.Span.Start.Offset < implAt ? sfInterfacePart : 0);
        // Visibility means nothing for a routine at unit level, so its bits are cleared to 0;
        // GetSymbols therefore tests it against bit 0 of its mask.
        s->Flags &= ~sfVisibilityMask;
        s->Name = r.Name;
        s->TypeName = r.ResultType;
        s->Text = pscFolded(text, r.Span);
        s->Owner = scope;
        s->Unit = scope;
        s->FlagsKnown = true;
        scope->Members << s;
        addParams(s, r, false);
    }
    // Appended, not replaced: symbols of an older parse keep their entry in FUnitOf and still
    // resolve through their own unit.
    FUnits << unit;
    FUnitOf.insert(scope, unit);
    return scope;
}

// Accepts a file name as well as a unit name: "Main.pas" becomes "Main". The folders come from the
// command line's unit entries, in their order.
PSymbol TPasSymbolCompiler::LoadUnit(const QString& CommandLine, const QString&, const QString& UnitName)
{
    std::lock_guard g(FLock);
    QString name = UnitName.trimmed();
    for (const char* ext : {".pas", ".pp"})
        if (name.endsWith(QString::fromLatin1(ext), Qt::CaseInsensitive)) name.chop(qsizetype(qstrlen(ext)));
    return Load(UnitFoldersOfCommandLine(CommandLine), name, 0);
}

// Looks outward from From: its own members, its owners up to the unit, the used units from last to
// first, then the built-in names. A dotted name is split instead, and its head is resolved to a
// unit or an outer type. Depth grows with each unit load and each dotted head, and ends the search
// past the limit. The caller must hold FLock.
PSymbol TPasSymbolCompiler::ResolveType(PSymbol From, const QString& TypeName, int Depth)
{
    if (!From || Depth > kPscMaxDepth) return nullptr;
    const QString name = TypeName.trimmed();
    if (name.isEmpty()) return nullptr;
    const auto typeIn = [](PSymbol Scope, const QString& N) -> PSymbol {
        for (PSymbol m : Scope->Members)
            if (pscIsTypeLike(m) && pscSame(m->Name, N)) return m;
        return nullptr;
    };
    // Split at the last dot, so "A.B.TFoo" looks for TFoo in "A.B", which may itself be a dotted
    // unit name or a type inside A.
    const int dot = int(name.lastIndexOf(u'.'));
    if (dot > 0) {
        // "Unit.TType" or "TOuter.TInner".
        const QString head = name.left(dot), tail = name.mid(dot + 1);
        PSymbol scope = nullptr;
        const auto unit = FUnitOf.value(From->Unit);
        // There is no break, so with several parses of one unit the latest loaded gives the scope.
        for (const auto& u : FUnits)
            if (pscSame(u->Scope->Name, head)) scope = u->Scope;
        if (!scope && unit)
            for (const QString& used : unit->Uses)
                if (pscSame(used, head)) scope = Load(unit->Folders, used, Depth + 1);
        if (!scope) scope = ResolveType(From, head, Depth + 1);
        return scope ? typeIn(scope, tail) : nullptr;
    }
    // The unit is the outermost scope, so the walk ends there. The test for a symbol that owns
    // itself keeps the loop finite.
    for (PSymbol o = From; o; o = o->Owner == o ? nullptr : o->Owner) {
        if (PSymbol t = typeIn(o, name)) return t;
        if ((o->Flags & sfClassMask) == pscUnit) break;
    }
    if (const auto unit = FUnitOf.value(From->Unit)) {
        for (int i = int(unit->Uses.size()) - 1; i >= 0; --i) // the last used unit wins
            if (PSymbol used = Load(unit->Folders, unit->Uses[i], Depth + 1))
                if (PSymbol t = typeIn(used, name)) return t;
    }
    // Built-in names come last, so a type declared in the source or in a used unit hides a
    // built-in one of the same name.
    return Builtin(name);
}

// Takes one step: from a field, parameter or property to its type, or from an alias to its target.
// Structured and built-in types are end points and give null, and so do routines, whose type comes
// from GetResultType.
PSymbol TPasSymbolCompiler::GetTypeSymbol(PSymbol Symbol)
{
    std::lock_guard g(FLock);
    if (!Symbol) return nullptr;
    const quint32 cls = Symbol->Flags & sfClassMask;
    if (cls == pscType) {
        if (Symbol->Kind != TPasTypeKind::Other || Symbol->Code != tcNone) return nullptr;
        QString target = Symbol->TypeName;
        if (target.startsWith(QStringLiteral("type "), Qt::CaseInsensitive)) target = target.mid(5).trimmed();
        // Only a plain or dotted name can be an alias. "^TFoo", "set of TBar" or "array of Byte"
        // fail here and stay definitions of their own.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
        return plainName.match(target).hasMatch() ? ResolveType(Symbol->Owner ? Symbol->Owner : Symbol, target, 0)
                                                  : nullptr;
    }
    if (cls == pscRoutine || cls == pscMethod || cls == pscUnit || Symbol->TypeName.isEmpty()) return nullptr;
    return ResolveType(Symbol->Owner ? Symbol->Owner : Symbol, Symbol->TypeName, 0);
}

// Null for procedures, constructors and destructors, which lack sfFunction. The search starts at
// the owner, so a method's result may name a type nested in its class.
PSymbol TPasSymbolCompiler::GetResultType(PSymbol Symbol)
{
    std::lock_guard g(FLock);
    if (!Symbol || !(Symbol->Flags & sfFunction) || Symbol->TypeName.isEmpty()) return nullptr;
    return ResolveType(Symbol->Owner ? Symbol->Owner : Symbol, Symbol->TypeName, 0);
}

// A stored code wins. Otherwise the definition text is matched by its opening words, and only a
// text that fits no shape is followed as an alias. A cycle such as A = B and B = A ends at the
// depth limit with tcNone.
TTypeCode TPasSymbolCompiler::CodeOf(PSymbol Type, int Depth)
{
    if (!Type || Depth > kPscMaxDepth) return tcNone;
    if (Type->Code != tcNone) return Type->Code;
    if (Type->Kind != TPasTypeKind::Other) return tcNone;
    QString def = Type->TypeName.toLower();
    // Prefixes are dropped first, so "packed array of Byte" is seen as "array of byte" and gives
    // tcArray.
    for (const char* prefix : {"packed ", "type ", "bitpacked "})
        if (def.startsWith(QString::fromLatin1(prefix))) def = def.mid(qsizetype(qstrlen(prefix))).trimmed();
    if (def.startsWith(u'(')) return tcEnumeration;
    if (def.startsWith(QStringLiteral("set "))) return tcSet;
    if (def.startsWith(QStringLiteral("array"))) return tcArray;
    if (def.startsWith(u'^')) return tcPointer;
    if (def.startsWith(QStringLiteral("procedure")) || def.startsWith(QStringLiteral("function"))
        || def.startsWith(QStringLiteral("reference ")))
        return tcProcedure;
    // Catches "string[20]", which fails the plain-name test in GetTypeSymbol and could not be
    // resolved as an alias.
    if (def.startsWith(QStringLiteral("string"))) return tcString;
    // A subrange takes its code from the first bound: 'a'..'z' and #0..#31 give tcChar, 1..10
    // gives tcInteger.
    if (def.contains(QStringLiteral(".."))) return def.startsWith(u'\'') || def.startsWith(u'#') ? tcChar : tcInteger;
    if (PSymbol target = GetTypeSymbol(Type)) return CodeOf(target, Depth + 1);
    return tcNone;
}

// A function answers with the code of its result, any other routine with tcProcedure. FLock is
// taken again in the nested GetResultType and GetTypeSymbol calls, so it has to be a recursive
// mutex.
TTypeCode TPasSymbolCompiler::GetTypeCode(PSymbol Symbol)
{
    std::lock_guard g(FLock);
    if (!Symbol) return tcNone;
    switch (Symbol->Flags & sfClassMask) {
    case pscType: return CodeOf(Symbol, 0);
    case pscUnit: return tcNone;
    case pscRoutine:
    case pscMethod: return Symbol->Flags & sfFunction ? CodeOf(GetResultType(Symbol), 0) : TTypeCode(tcProcedure);
    default: return CodeOf(GetTypeSymbol(Symbol), 0);
    }
}

// Follows aliases until it meets a class, interface or object type. A record, a scalar or a name
// that does not resolve gives null, and the step limit ends alias cycles.
PSymbol TPasSymbolCompiler::ClassTypeOf(PSymbol Symbol)
{
    PSymbol t = Symbol;
    if (t && !pscIsTypeLike(t)) t = GetTypeSymbol(t);
    for (int i = 0; t && i < kPscMaxDepth; ++i) {
        if (pscIsObjectKind(t->Kind)) return t;
        if (t->Kind != TPasTypeKind::Other || t->Code != tcNone) return nullptr;
        t = GetTypeSymbol(t);
    }
    return nullptr;
}

// Without otAncestor this is the symbol's own class; with it, the direct parent. A type with no
// written ancestor falls back to TObject or IInterface, and those roots give null, which ends the
// walk in FindSymbol.
PSymbol TPasSymbolCompiler::GetObjectType(PSymbol Symbol, quint16 Flags)
{
    std::lock_guard g(FLock);
    PSymbol t = ClassTypeOf(Symbol);
    if (!t || !(Flags & otAncestor)) return t;
    // Only the first entry is followed: in a class heading it is the base class, and any further
    // ones are interfaces.
    if (!t->Ancestors.isEmpty()) return ClassTypeOf(ResolveType(t->Owner ? t->Owner : t, t->Ancestors.first(), 0));
    if (t->Kind == TPasTypeKind::Class && !pscSame(t->Name, u"TObject")) return Builtin(QStringLiteral("TObject"));
    if (t->Kind == TPasTypeKind::Interface && !pscSame(t->Name, u"IInterface") && !pscSame(t->Name, u"IUnknown"))
        return Builtin(QStringLiteral("IInterface"));
    return nullptr;
}

quint32 TPasSymbolCompiler::GetSymbolFlags(PSymbol Symbol)
{
    std::lock_guard g(FLock);
    if (!Symbol) return 0;
    if (!Symbol->FlagsKnown) {
        // Set before the work, so the type walk runs at most once even when the type cannot be
        // resolved.
        Symbol->FlagsKnown = true;
        if ((Symbol->Flags & sfClassMask) == pscProperty) {
            PSymbol t = GetTypeSymbol(Symbol);
            for (int i = 0; t && i < kPscMaxDepth && t->Kind == TPasTypeKind::Other; ++i) {
                // For OnClick: TNotifyEvent the walk reaches "procedure(Sender: TObject) of
                // object" and marks the property as an event. Aliases in between are followed one
                // at a time.
                if (t->TypeName.contains(QRegularExpression(QStringLiteral("\\bof\\s+object\\b"),
                                                            QRegularExpression::CaseInsensitiveOption))) {
                    Symbol->Flags |= sfEvent;
                    break;
                }
                t = GetTypeSymbol(t);
            }
        }
    }
    return Symbol->Flags;
}

// Lists direct members only and stops when SymList is full, so a result equal to SymListSize may
// mean that some were left out.
quint16 TPasSymbolCompiler::GetSymbols(PSymbol Root, quint32 Scope, PSymList SymList)
{
    std::lock_guard g(FLock);
    if (!Root || !SymList) return 0;
    quint16 n = 0;
    for (PSymbol m : Root->Members) {
        if (n >= SymListSize) break;
        // Bit n of Scope admits visibility value n, so a mask of 4 passes only members whose value
        // is 2. A mask of 0 filters nothing.
        if (Scope && !(Scope & (1u << ((m->Flags & sfVisibilityMask) >> sfVisibilityShift)))) continue;
        (*SymList)[n++] = m;
    }
    return n;
}

void TPasSymbolCompiler::GetSymbolText(PSymbol Symbol, QString& Text, quint16 Flags)
{
    std::lock_guard g(FLock);
    if (!Symbol) {
        Text.clear();
        return;
    }
    if (Flags == stName) {
        Text = Symbol->Name;
        return;
    }
    // Owner names are put in front one by one, giving "Unit.TFoo.Bar" for a member of TFoo.
    if (Flags == stQualified) {
        Text = Symbol->Name;
        for (PSymbol o = Symbol->Owner; o && o != Symbol; o = o->Owner == o ? nullptr : o->Owner)
            Text = o->Name + u'.' + Text;
        return;
    }
    Text = Symbol->Text;
}

// Follows a dotted path member by member, starting at Scope or, when that is null, at a loaded
// unit. Parameters are never matched. Inherited members are found too, unless fsNoAncestors is
// set.
PSymbol TPasSymbolCompiler::FindSymbol(const char* Name, PSymbol Scope, quint16 Flags)
{
    std::lock_guard g(FLock);
    if (!Name) return nullptr;
    const QStringList parts = QString::fromUtf8(Name).split(u'.');
    const auto memberOf = [&](PSymbol S, const QString& N) -> PSymbol {
        PSymbol t = S;
        // The bound ends the walk for classes that name each other as ancestor.
        for (int step = 0; t && step < kPscMaxAncestors; ++step) {
            for (PSymbol m : t->Members)
                if ((m->Flags & sfClassMask) != pscParameter && pscSame(m->Name, N)) return m;
            // Units and routines have no ancestors, so the search ends with their own members.
            if (!pscIsTypeLike(t) || (Flags & fsNoAncestors)) break;
            t = GetObjectType(t, otAncestor);
        }
        return nullptr;
    };
    PSymbol at = Scope;
    int i = 0;
    if (!at) {
        // The longest dotted prefix that names a loaded unit, else a member of one.
        for (int k = int(parts.size()); k > 0 && !at; --k)
            for (const auto& u : FUnits)
                if (pscSame(u->Scope->Name, parts.mid(0, k).join(u'.'))) {
                    // With units "A" and "A.B" loaded, "A.B.TFoo" starts at "A.B" with i = 2, so
                    // only TFoo is left to find. Among parses of the same name the latest is kept.
                    at = u->Scope;
                    i = k;
                }
        if (!at) {
            // With no unit prefix the first part is looked up in each unit, newest first. It is
            // then used up, so i becomes 1.
            for (int u = int(FUnits.size()) - 1; u >= 0 && !at; --u) at = memberOf(FUnits[u]->Scope, parts.first());
            if (!at) return nullptr;
            i = 1;
        }
    }
    for (; at && i < parts.size(); ++i) at = memberOf(at, parts[i].trimmed());
    return at;
}

// Splits the line at blanks outside quotes and keeps the folders of -U and /U entries in order,
// which is the order Load searches. For -Ua;"b c" -O the result is "a" and "b c". The letter must
// be a capital U, and the switch must stand before any quote.
QStringList UnitFoldersOfCommandLine(const QString& CommandLine)
{
    QStringList out;
    const QString& s = CommandLine;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i].isSpace()) ++i;
        if (i >= s.size()) break;
        const bool unitEntry = s.mid(i, 2) == u"-U" || s.mid(i, 2) == u"/U";
        qsizetype j = unitEntry ? i + 2 : i;
        // Folders split at ";" outside quotes.
        QStringList values{QString()};
        while (j < s.size() && !s[j].isSpace()) {
            if (s[j] == u'"') {
                ++j;
                while (j < s.size()) {
                    if (s[j] == u'"') {
                        // A doubled quote inside quotes stands for one quote character, the form
                        // AppendUnitFolder writes.
                        if (j + 1 < s.size() && s[j + 1] == u'"') {
                            values.last() += u'"';
                            j += 2;
                            continue;
                        }
                        ++j;
                        break;
                    }
                    values.last() += s[j++];
                }
            } else if (s[j] == u';') {
                values << QString();
                ++j;
            } else {
                values.last() += s[j++];
            }
        }
        if (unitEntry) {
            for (const QString& f : values)
                if (!f.isEmpty()) out << f;
        }
        i = j;
    }
    return out;
}

// The counterpart of UnitFoldersOfCommandLine: a folder with a blank, quote or semicolon is quoted
// and its quotes are doubled, so it reads back as one folder. An empty folder is written as -U"",
// which the reader drops.
QString AppendUnitFolder(const QString& CommandLine, const QString& Folder)
{
    const bool quote = Folder.isEmpty() || std::any_of(Folder.begin(), Folder.end(), [](QChar c) {
                           return c.isSpace() || c == u'"' || c == u';';
                       });
    if (!quote) return CommandLine + QStringLiteral(" -U") + Folder;
    QString q = Folder;
    q.replace(u'"', QStringLiteral("\"\""));
    return CommandLine + QStringLiteral(" -U\"") + q + u'"';
}

// One compiler for each platform name, whatever its case. It is made on first request and then
// shared, so later calls see the units already loaded.
IPtr<IInterface> TPasCompilerTrait::GetCompiler(const QString& Platform)
{
    std::lock_guard g(FLock);
    IPtr<IPascalCompiler>& c = FCompilers[Platform.toLower()];
    if (!c) c = IPtr<IPascalCompiler>(new TPasSymbolCompiler);
    return IPtr<IInterface>(c.get());
}

// Returns an empty pointer when there are no services, the personality has no such trait, or the
// trait's compiler does not support the interface.
IPtr<IPascalCompiler> Compiler(const QString& Personality, const QString& Platform)
{
    const IPtr<IOTAPersonalityServices> ps = PersonalityServices();
    if (!ps) return {};
    const IPtr<ICompilerTrait> trait = Supports<ICompilerTrait>(ps->GetTrait(Personality, ICompilerTrait::IID));
    return trait ? Supports<IPascalCompiler>(trait->GetCompiler(Platform)) : IPtr<IPascalCompiler>();
}

IPtr<ICompilerTrait> RegisterPascalCompilerTrait(const QString& Personality)
{
    // Must come first, because the services pointer is used below without a null test.
    InitPersonalityServices();
    IPtr<ICompilerTrait> trait(new TPasCompilerTrait);
    PersonalityServices()->AddPersonalityTrait(Personality, ICompilerTrait::IID, IPtr<IInterface>(trait.get()));
    return trait;
}
