// The symbols after an edit (see PascalUnitIncremental.h): those of the old
// parse moved by the edit when the items read anew show the same, or only
// the re-read types' built anew and the rest moved.
#include "PascalUnitIncremental.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <typeinfo>

namespace Symbols {

namespace {

// Whether Name's lower-case text is Lower: an ASCII name is compared
// character by character, any other lower-cased first.
bool pusLowerIs(QStringView Lower, QStringView Name)
{
    // Each ASCII letter is folded on the fly, so no string is built: for Lower "tfoo" and Name
    // "TFoo", 'T' + 32 gives 't' and the rest match as they stand. The first character from 0x80
    // up drops this loop and compares the whole lower-cased Name instead.
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c >= 0x80) return Name.toString().toLower() == Lower;
        // Lower-casing never shortens a text: a longer ASCII prefix cannot match.
        if (i >= Lower.size() || Lower[i].unicode() != (c >= u'A' && c <= u'Z' ? c + 32 : c)) return false;
    }
    // Reaching here proves only that Name matches the front of Lower; the lengths must agree too,
    // or "TFo" would pass for "tfoo".
    return Name.size() == Lower.size();
}

} // namespace

// The set and the list are filled together and hold the same names, each once and in lower case.
// Contains reads the list while it is short and the set once it has grown, so a name put into only
// one of them would be found or missed depending on the count.
void Detail::TLowerNames::Insert(const QString& Name)
{
    // An empty name is never stored, and Contains turns one down as well, so routines without a
    // class name do not match each other through this set.
    if (Name.isEmpty()) return;
    const QString lower = Name.toLower();
    if (FLower.contains(lower)) return;
    FLower.insert(lower);
    FList << lower;
}

bool Detail::TLowerNames::Contains(QStringView Name) const
{
    if (Name.isEmpty() || FList.isEmpty()) return false;
    // A few names (the types one edit reached) are compared in turn.
    if (FList.size() <= 8)
        return std::any_of(FList.begin(), FList.end(), [&](const QString& l) { return pusLowerIs(l, Name); });
    return FLower.contains(Name.toString().toLower());
}

namespace {

// Whether an old place and a new one agree through Edit's mapping.
struct PusSame {
    // Held by reference: a PusSame must not outlive the edit it was made from.
    const Pup::TTokenEdit& E;
    bool Pos(const TPasPos& O, const TPasPos& N) const
    {
        // Two missing places agree; a place present on one side only is a difference. Nothing is
        // mapped unless both are valid.
        if (!O.IsValid() || !N.IsValid()) return O.IsValid() == N.IsValid();
        return E.Map(O.Offset) == N.Offset && E.MapLine(O.Line, O.Offset) == N.Line;
    }
    bool Span(const TPasSpan& O, const TPasSpan& N) const { return Pos(O.Start, N.Start) && Pos(O.End, N.End); }
    // Compares the routine's own texts and flags exactly and its places through the edit. Of the
    // body only the two ends and the flags are compared, not the statements within, so an edit
    // inside a body can still pass. The sizes are compared before the loops, which index both
    // sides by the old count.
    bool Routine(const TPasRoutine& O, const TPasRoutine& N) const
    {
        if (O.Kind != N.Kind || O.IsClassMember != N.IsClassMember || O.Name != N.Name
            || O.QualifiedName != N.QualifiedName || O.ClassName != N.ClassName || O.Visibility != N.Visibility
            || O.ResultType != N.ResultType || O.Directives != N.Directives || O.HasBody != N.HasBody
            || O.InlineCode != N.InlineCode || O.BodyUnterminated != N.BodyUnterminated
            || O.Params.size() != N.Params.size() || O.Nested.size() != N.Nested.size() || !Span(O.Span, N.Span)
            || !Span(O.ParamsSpan, N.ParamsSpan) || !Span(O.ResultSpan, N.ResultSpan) || !Span(O.Body, N.Body))
            return false;
        for (qsizetype i = 0; i < O.Params.size(); ++i) {
            // Parameters are compared by text alone and in order; where they stand is covered only
            // by ParamsSpan as a whole.
            const TPasParam &a = O.Params[i], &b = N.Params[i];
            if (a.Modifier != b.Modifier || a.Name != b.Name || a.Type != b.Type || a.Default != b.Default)
                return false;
        }
        for (qsizetype i = 0; i < O.Nested.size(); ++i)
            if (!Routine(O.Nested[i], N.Nested[i])) return false;
        return true;
    }
    // Members are paired by index, so the same members in another order count as a difference. The
    // size checks must stay ahead of the loops, as those run to the old count and read the new
    // lists at the same index.
    bool Type(const TPasType& O, const TPasType& N) const
    {
        if (O.Kind != N.Kind || O.Name != N.Name || O.Ancestors != N.Ancestors || O.Visibility != N.Visibility
            || O.InImplementation != N.InImplementation || O.Unterminated != N.Unterminated || !Span(O.Span, N.Span)
            || O.Methods.size() != N.Methods.size() || O.Properties.size() != N.Properties.size()
            || O.Fields.size() != N.Fields.size() || O.NestedTypes.size() != N.NestedTypes.size())
            return false;
        for (qsizetype i = 0; i < O.Methods.size(); ++i)
            if (!Routine(O.Methods[i], N.Methods[i])) return false;
        for (qsizetype i = 0; i < O.Properties.size(); ++i) {
            const TPasProperty &a = O.Properties[i], &b = N.Properties[i];
            if (a.Name != b.Name || a.Type != b.Type || a.IsClassMember != b.IsClassMember
                || a.Visibility != b.Visibility || !Span(a.Span, b.Span))
                return false;
        }
        for (qsizetype i = 0; i < O.Fields.size(); ++i) {
            const TPasField &a = O.Fields[i], &b = N.Fields[i];
            if (a.Name != b.Name || a.Type != b.Type || a.IsClassMember != b.IsClassMember
                || a.Visibility != b.Visibility || !Span(a.Span, b.Span))
                return false;
        }
        for (qsizetype i = 0; i < O.NestedTypes.size(); ++i)
            if (!Type(O.NestedTypes[i], N.NestedTypes[i])) return false;
        return true;
    }
    bool Uses(const TPasUsesClause& O, const TPasUsesClause& N) const
    {
        if (!Span(O.Span, N.Span) || O.Units.size() != N.Units.size()) return false;
        for (qsizetype i = 0; i < O.Units.size(); ++i)
            if (O.Units[i].Name != N.Units[i].Name || O.Units[i].InFile != N.Units[i].InFile
                || !Span(O.Units[i].Span, N.Units[i].Span))
                return false;
        return true;
    }
    // Covers what belongs to the unit itself. Types and Routines are not looked at here, so a
    // caller has to compare those that were read anew on its own.
    bool Head(const TPasUnit& O, const TPasUnit& N) const
    {
        return O.Kind == N.Kind && O.Name == N.Name && Span(O.NameSpan, N.NameSpan)
               && Uses(O.InterfaceUses, N.InterfaceUses) && Uses(O.ImplementationUses, N.ImplementationUses)
               && Pos(O.InterfaceStart, N.InterfaceStart) && Pos(O.ImplementationStart, N.ImplementationStart)
               && Pos(O.InitializationStart, N.InitializationStart) && Pos(O.FinalizationStart, N.FinalizationStart)
               && Span(O.MainBlock, N.MainBlock) && Pos(O.EndPos, N.EndPos);
    }
};

// The span the variable reader steps over for a routine.
std::pair<qsizetype, qsizetype> pusSkipped(const TPasRoutine& R)
{
    // With a valid body the stretch runs from the heading to the end of the body; without one it
    // ends with the declaration's own span.
    return {R.Span.Start.Offset, R.HasBody && R.Body.IsValid() ? R.Body.End.Offset : R.Span.End.Offset};
}

// Both stretches are half-open, so touching ends do not count: for a property at [50, 80) an edit
// at [80, 85) misses it, while one at [79, 85) hits it. Nested types are searched as well, because
// their properties lie within the outer type's span.
bool pusTouchesProperty(const TPasType& T, qsizetype From, qsizetype To)
{
    for (const TPasProperty& p : T.Properties)
        if (p.Span.IsValid() && p.Span.Start.Offset < To && From < p.Span.End.Offset) return true;
    for (const TPasType& n : T.NestedTypes)
        if (pusTouchesProperty(n, From, To)) return true;
    return false;
}

// Whether the tokens [From, To) lie inside one of the items [Begin, End)
// that the variable reader steps over, and in no property.
bool pusInsideItem(const TPasUnit& U, qsizetype TBegin, qsizetype TEnd, qsizetype RBegin, qsizetype REnd,
                   qsizetype From, qsizetype To)
{
    if (From < 0) return true; // no token changed on this side
    // One routine must hold the whole changed stretch: with a routine at [100, 200), tokens at
    // [150, 160) pass, but [190, 210) do not, even if the next routine begins at 200.
    for (qsizetype i = RBegin; i < REnd && i < U.Routines.size(); ++i) {
        const auto [a, b] = pusSkipped(U.Routines[i]);
        if (U.Routines[i].Span.IsValid() && a <= From && To <= b) return true;
    }
    // The first type that holds the stretch settles the answer, also when that answer is false
    // because a property is touched.
    for (qsizetype i = TBegin; i < TEnd && i < U.Types.size(); ++i) {
        const TPasType& t = U.Types[i];
        if (t.Span.IsValid() && t.Span.Start.Offset <= From && To <= t.Span.End.Offset)
            return !pusTouchesProperty(t, From, To);
    }
    return false;
}

} // namespace

// Decides whether every old symbol can be kept with only its places moved. Move repeats none of
// these comparisons, so it must be called only after this has returned true for the same edit and
// parses.
bool Detail::CanMove(const TUnitSymbol& Old, const TPasUnit& New, const Pup::TTokenEdit& E, const Pup::TReparse& R)
{
    const TPasUnit& o = Old.Parsed;
    if (Old.VarsCrossSpans || E.PrefixEnd >= E.OldSuffixStart) return false;
    // Both sides start at the same index, so this asks for equally many items read anew: from
    // index 2, an old end of 3 against a new end of 4 is one type against two and is refused. The
    // loops below rely on it to use one index for both units.
    if (R.OldTypesEnd - R.FromTypes != R.NewTypesEnd - R.FromTypes
        || R.OldRoutinesEnd - R.FromRoutines != R.NewRoutinesEnd - R.FromRoutines)
        return false;
    if (New.Types.size() != o.Types.size() || New.Routines.size() != o.Routines.size()) return false;
    const PusSame same{E};
    if (!same.Head(o, New)) return false;
    // Only the items read anew are compared; those outside the range are taken to be unchanged.
    for (qsizetype i = R.FromTypes; i < R.OldTypesEnd; ++i)
        if (!same.Type(o.Types[i], New.Types[i])) return false;
    for (qsizetype i = R.FromRoutines; i < R.OldRoutinesEnd; ++i)
        if (!same.Routine(o.Routines[i], New.Routines[i])) return false;
    // The changed tokens, on both sides, inside one routine or type (not in
    // a property) of the items read anew: the variable reader steps over them.
    if (!pusInsideItem(o, R.FromTypes, R.OldTypesEnd, R.FromRoutines, R.OldRoutinesEnd, E.OldTokFrom, E.OldTokTo))
        return false;
    if (!pusInsideItem(New, R.FromTypes, R.NewTypesEnd, R.FromRoutines, R.NewRoutinesEnd, E.NewTokFrom, E.NewTokTo))
        return false;
    // No type text of a variable or constant holds a changed character.
    const qsizetype to = std::max(E.OldTo, E.From);
    const auto& ranges = Old.VarTypeRanges;
    // The search needs the ranges in ascending order and skips those that end at or before the
    // edit. With ranges [10, 20) and [30, 40), an edit of [20, 25) skips the first and stops short
    // of the second, so it passes; an edit of [35, 36) falls in the second and is refused.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), E.From,
                               [](const std::pair<qsizetype, qsizetype>& r, qsizetype p) { return r.second <= p; });
    for (; it != ranges.end() && it->first < to; ++it)
        if (E.From < it->second) return false;
    return true;
}

namespace {

// Old's symbols (but those in Skip) copied into a new unit with their places
// moved by E and their links to each other made again; Map gets old to new.
// False when a place falls among the changed tokens.
bool pusCopy(const TUnitSymbol& Old, const Pup::TTokenEdit& E, const QSet<const TBaseSymbol*>& Skip, TUnitSymbol& Unit,
             Parsernodes::TSymbolMap& Map)
{
    // The extra slot is for the unit itself, which Move adds to the map after the copying.
    Map.reserve(qsizetype(Old.Owned().size()) + 1);
    bool lost = false;
    // A negative offset means there is no place and is left as it is. A place that was there but
    // maps to a negative one sets lost, which makes the whole copy fail.
    const auto place = [&](qsizetype& Offset) {
        if (Offset < 0) return;
        Offset = E.Map(Offset);
        if (Offset < 0) lost = true;
    };
    const auto base = [&](TBaseSymbol& S) {
        // The line must be worked out first, since MapLine needs the old offset and place
        // overwrites it.
        S.Line = S.Offset >= 0 ? E.MapLine(S.Line, S.Offset) : S.Line;
        place(S.Offset);
    };
    // Marks where the copies begin, so the second pass and the TakenOver count leave out whatever
    // Unit owned before.
    const size_t first = Unit.Owned().size();
    // Copies first (same order), then the links between them.
    for (const auto& owned : Old.Owned()) {
        const TBaseSymbol* o = owned.get();
        if (!Skip.isEmpty() && Skip.contains(o)) continue;
        // The exact type is compared, not a base class: copying a derived symbol as its base would
        // cut off its own fields. A type not listed here therefore fails the copy, and a new
        // symbol class needs its own branch.
        const std::type_info& type = typeid(*o);
        TBaseSymbol* n = nullptr;
        if (type == typeid(TProcSymbol)) {
            auto* p = Unit.Adopt(std::make_unique<TProcSymbol>(*static_cast<const TProcSymbol*>(o)));
            // Noted before anything moves, because CodePos is not mapped itself but set anew from
            // the moved body: a BodyStart that moves from 200 to 210 gives a CodePos of 215. A
            // routine without a CodePos keeps its negative value.
            const bool code = p->CodePos >= 0;
            place(p->DeclStart);
            place(p->DeclEnd);
            place(p->ImplStart);
            place(p->ImplEnd);
            place(p->BodyStart);
            if (code) p->CodePos = p->BodyStart + 5;
            n = p;
        } else if (type == typeid(TVarSymbol))
            n = Unit.Adopt(std::make_unique<TVarSymbol>(*static_cast<const TVarSymbol*>(o)));
        else if (type == typeid(TPropertySymbol)) {
            auto* p = Unit.Adopt(std::make_unique<TPropertySymbol>(*static_cast<const TPropertySymbol*>(o)));
            place(p->NameOffset);
            n = p;
        } else if (type == typeid(TTypeSymbol))
            n = Unit.Adopt(std::make_unique<TTypeSymbol>(*static_cast<const TTypeSymbol*>(o)));
        else if (type == typeid(TUsesSymbol))
            n = Unit.Adopt(std::make_unique<TUsesSymbol>(*static_cast<const TUsesSymbol*>(o)));
        else if (type == typeid(TInterfaceSymbol))
            n = Unit.Adopt(std::make_unique<TInterfaceSymbol>(*static_cast<const TInterfaceSymbol*>(o)));
        else if (type == typeid(TClassSymbol)) {
            auto* c = Unit.Adopt(std::make_unique<TClassSymbol>(*static_cast<const TClassSymbol*>(o)));
            place(c->EndOffset);
            n = c;
        } else if (type == typeid(TBaseSymbol)) n = Unit.Adopt(std::make_unique<TBaseSymbol>(*o));
        else return false;
        base(*n);
        Map.insert(o, n);
    }
    // Unit is left half filled, its links still aimed at the old symbols, so the caller has to
    // throw it away on false.
    if (lost) return false;
    const auto link = [&](auto*& P) {
        using T = std::remove_reference_t<decltype(*P)>;
        // Until this runs, a copy's pointers still lead to Old's symbols. One whose target was in
        // Skip has no entry in the map and becomes null.
        if (P) P = static_cast<T*>(Map.value(P));
    };
    const auto links = [&](auto& List) {
        for (auto*& p : List) link(p);
    };
    // This needs a pass of its own because a link may lead to a symbol that is copied later than
    // the one holding it; only now does the map know them all.
    for (size_t i = first; i < Unit.Owned().size(); ++i) {
        // The copies are of the exact types above.
        TBaseSymbol* n = Unit.Owned()[i].get();
        const std::type_info& type = typeid(*n);
        if (type == typeid(TProcSymbol)) links(static_cast<TProcSymbol*>(n)->OverloadList);
        else if (type == typeid(TInterfaceSymbol)) {
            auto* f = static_cast<TInterfaceSymbol*>(n);
            links(f->Properties);
            links(f->Methods);
        } else if (type == typeid(TClassSymbol)) {
            auto* c = static_cast<TClassSymbol*>(n);
            link(c->Outer);
            links(c->Interfaces);
            links(c->Fields);
            links(c->Methods);
            links(c->Properties);
            links(c->NestedClasses);
            links(c->NestedInterfaces);
            links(c->NestedTypes);
        }
    }
    Unit.Name = Old.Name;
    Unit.Offset = Old.Offset;
    Unit.Line = Old.Line;
    // The unit's own place was just taken from Old and can be lost like any other, hence the
    // second look at lost in the return value.
    base(Unit);
    Unit.VarTypeRanges = Old.VarTypeRanges;
    // The ranges move along so that the next edit can be tested against this unit in turn. Edits
    // that reach into one of them have already been refused by CanMove or Rebuild.
    for (auto& [from, to] : Unit.VarTypeRanges) {
        from = E.Map(from);
        to = E.Map(to);
    }
    Unit.VarsCrossSpans = Old.VarsCrossSpans;
    // Counts the copies only; symbols that Rebuild has built afterwards are not included.
    Unit.TakenOver = qsizetype(Unit.Owned().size() - first);
    return !lost;
}

// The old list's entries through Map (those not in it left out).
template <class T>
QList<T*> pusLinked(const QList<T*>& List, const Parsernodes::TSymbolMap& Map, qsizetype From = 0, qsizetype To = -1)
{
    // A To below 0 stands for the end of the list. The order is kept and entries without a copy
    // close up, so the result can be shorter than the stretch asked for.
    QList<T*> out;
    const qsizetype to = To < 0 ? List.size() : To;
    out.reserve(to - From);
    for (qsizetype i = From; i < to; ++i)
        if (TBaseSymbol* n = Map.value(List[i])) out << static_cast<T*>(n);
    return out;
}

} // namespace

// Copies every symbol, then makes each list of the unit again by looking up its old entries in the
// map, so order and membership stay as they were. Gives null when a symbol's place fell among the
// changed tokens.
std::unique_ptr<TUnitSymbol> Detail::Move(const TUnitSymbol& Old, TPasUnit New, const Pup::TTokenEdit& E)
{
    auto unit = std::make_unique<TUnitSymbol>();
    auto map = std::make_shared<Parsernodes::TSymbolMap>();
    if (!pusCopy(Old, E, {}, *unit, *map)) return nullptr;
    // Added by hand, as the unit is not among the symbols it owns and pusCopy does not enter it.
    map->insert(&Old, unit.get());
    unit->Classes = pusLinked(Old.Classes, *map);
    unit->Interfaces = pusLinked(Old.Interfaces, *map);
    unit->Procedures = pusLinked(Old.Procedures, *map);
    unit->Types = pusLinked(Old.Types, *map);
    unit->Variables = pusLinked(Old.Variables, *map);
    unit->InterfaceUses = pusLinked(Old.InterfaceUses, *map);
    unit->ImplementationUses = pusLinked(Old.ImplementationUses, *map);
    unit->AllClasses = pusLinked(Old.AllClasses, *map);
    unit->AllRoutines = pusLinked(Old.AllRoutines, *map);
    unit->Parsed = std::move(New);
    // The old unit is remembered by its serial, not by a pointer. The map's keys are plain
    // addresses of Old's symbols and do not keep them alive.
    unit->MovedFrom = Old.Serial;
    unit->MovedMap = std::move(map);
    return unit;
}

namespace {

// How many routines and classes the builder makes for a type (of the unit or nested).
void pusCount(const TPasType& T, qsizetype& Routines, qsizetype& Classes)
{
    // These counts become list positions in pusRange, so they must follow the builder exactly. A
    // class with three methods, one of them with a dotted QualifiedName, and a nested class with
    // two methods adds four routines and two classes. Interfaces add routines but no class.
    switch (T.Kind) {
    case TPasTypeKind::Class:
    case TPasTypeKind::Object:
    case TPasTypeKind::ClassHelper:
        for (const TPasRoutine& r : T.Methods)
            if (!r.QualifiedName.contains(u'.')) ++Routines;
        ++Classes;
        for (const TPasType& n : T.NestedTypes) pusCount(n, Routines, Classes);
        break;
    case TPasTypeKind::Interface:
    case TPasTypeKind::DispInterface: Routines += T.Methods.size(); break;
    default: break;
    }
}

// A top-level symbol of a type and every symbol made with it.
void pusSubtree(const TBaseSymbol* S, QSet<const TBaseSymbol*>& Out)
{
    // The result is what pusCopy leaves out. Nested classes and interfaces are followed to any
    // depth, but Outer is not, so a type never pulls in the one around it. Symbols reached twice,
    // such as overloads that are also methods, are held once by the set.
    Out.insert(S);
    const auto procs = [&](const QList<TBaseSymbol*>& L) {
        for (const TBaseSymbol* b : L) {
            Out.insert(b);
            if (auto* p = dynamic_cast<const TProcSymbol*>(b))
                for (const TProcSymbol* o : p->OverloadList) Out.insert(o);
        }
    };
    if (auto* c = dynamic_cast<const TClassSymbol*>(S)) {
        for (const auto* l : {&c->Interfaces, &c->Fields, &c->Properties, &c->NestedTypes})
            for (const TBaseSymbol* b : *l) Out.insert(b);
        procs(c->Methods);
        for (const auto* l : {&c->NestedClasses, &c->NestedInterfaces})
            for (const TBaseSymbol* b : *l) pusSubtree(b, Out);
    } else if (auto* i = dynamic_cast<const TInterfaceSymbol*>(S)) {
        for (const TBaseSymbol* b : i->Properties) Out.insert(b);
        procs(i->Methods);
    }
}

// Where the symbols of Types[From, To) of a unit stand in its lists.
struct PusRange {
    // In each pair, [0] is the first position and [1] the one after the last; equal values mean
    // that none of the types has a symbol in that list.
    qsizetype Classes[2] = {0, 0}, Interfaces[2] = {0, 0}, Types[2] = {0, 0}, AllRoutines[2] = {0, 0},
              AllClasses[2] = {0, 0};
};

PusRange pusRange(const QList<TPasType>& Types, qsizetype From, qsizetype To)
{
    PusRange r;
    // Side 0 counts what the types before From take up, side 1 what those before To do. For a
    // class with two methods, a type of another kind and a class with one method, From 2 and To 3
    // give Classes {1, 2}, Types {1, 1}, AllRoutines {2, 3} and AllClasses {1, 2}. This holds only
    // while the lists follow the order of Types, with the types' routines ahead of the others.
    for (int side = 0; side < 2; ++side) {
        const qsizetype end = side == 0 ? From : To;
        qsizetype c = 0, i = 0, t = 0, routines = 0, classes = 0;
        for (qsizetype k = 0; k < end && k < Types.size(); ++k) {
            switch (Types[k].Kind) {
            case TPasTypeKind::Class:
            case TPasTypeKind::Object:
            case TPasTypeKind::ClassHelper: ++c; break;
            case TPasTypeKind::Interface:
            case TPasTypeKind::DispInterface: ++i; break;
            // Forward declarations take no position in these lists, so counting one would shift
            // every range behind it.
            case TPasTypeKind::ClassForward:
            case TPasTypeKind::InterfaceForward: break;
            default: ++t; break;
            }
            pusCount(Types[k], routines, classes);
        }
        r.Classes[side] = c;
        r.Interfaces[side] = i;
        r.Types[side] = t;
        r.AllRoutines[side] = routines;
        r.AllClasses[side] = classes;
    }
    return r;
}

template <class T>
QList<T*> pusSpliced(const QList<T*>& Old, const Parsernodes::TSymbolMap& Map, const qsizetype (&Range)[2],
                     const QList<T*>& Middle)
{
    // Middle takes the place of the entries in Range, whatever its length: with Range {2, 4}, a
    // list of six and three new entries, the result is 2 + 3 + 2 = 7 long and still in declaration
    // order.
    QList<T*> out = pusLinked(Old, Map, 0, Range[0]);
    out += Middle;
    out += pusLinked(Old, Map, Range[1]);
    return out;
}

} // namespace

// Keeps the symbols outside the types read anew and has the builder make those types again. Unlike
// CanMove it lets their members differ, but not their outer spans, nor the head or the routines.
// It does its own checks and gives null whenever one fails; Old is left untouched, so the caller
// can still build the unit in full.
std::unique_ptr<TUnitSymbol> Detail::Rebuild(const TUnitSymbol& Old, TPasUnit New, const Pup::TTokenList& Tokens,
                                             const Pup::TTokenEdit& E, const Pup::TReparse& R)
{
    const TPasUnit& o = Old.Parsed;
    if (Old.VarsCrossSpans || E.PrefixEnd >= E.OldSuffixStart || New.Routines.size() != o.Routines.size()
        || R.OldRoutinesEnd - R.FromRoutines != R.NewRoutinesEnd - R.FromRoutines || R.OldTypesEnd > o.Types.size()
        || R.NewTypesEnd > New.Types.size() || New.Types.size() - R.NewTypesEnd != o.Types.size() - R.OldTypesEnd)
        return nullptr;
    // The routines and the head read the same; the changed tokens lie in
    // the types read anew (one each side), in no variable's type text.
    const PusSame same{E};
    if (!same.Head(o, New)) return nullptr;
    for (qsizetype i = R.FromRoutines; i < R.OldRoutinesEnd; ++i)
        if (!same.Routine(o.Routines[i], New.Routines[i])) return nullptr;
    // The types read anew span what they spanned (the variable reader steps over them).
    if (R.OldTypesEnd != R.NewTypesEnd) return nullptr;
    for (qsizetype i = R.FromTypes; i < R.OldTypesEnd; ++i)
        if (!same.Span(o.Types[i].Span, New.Types[i].Span)) return nullptr;
    // Looser than pusInsideItem, since a changed property is no obstacle when its type is built
    // again, and stricter too, since a stretch inside a routine outside the types does not count.
    // A negative start means that side has no changed token.
    const auto inType = [](const TPasUnit& U, qsizetype From, qsizetype To, qsizetype A, qsizetype B) {
        if (A < 0) return true;
        for (qsizetype i = From; i < To; ++i)
            if (U.Types[i].Span.IsValid() && U.Types[i].Span.Start.Offset <= A && B <= U.Types[i].Span.End.Offset)
                return true;
        return false;
    };
    if (!inType(o, R.FromTypes, R.OldTypesEnd, E.OldTokFrom, E.OldTokTo)
        || !inType(New, R.FromTypes, R.NewTypesEnd, E.NewTokFrom, E.NewTokTo))
        return nullptr;
    // Keeps the stretch from running backwards. Where nothing old was removed it is empty, yet an
    // insertion at 35 is still caught by a range of [30, 40), as 30 < 35 and 35 < 40.
    const qsizetype to = std::max(E.OldTo, E.From);
    const auto& ranges = Old.VarTypeRanges;
    auto it = std::lower_bound(ranges.begin(), ranges.end(), E.From,
                               [](const std::pair<qsizetype, qsizetype>& r, qsizetype p) { return r.second <= p; });
    for (; it != ranges.end() && it->first < to; ++it)
        if (E.From < it->second) return nullptr;
    // The old symbols of the types read anew, and where they stand.
    const PusRange old = pusRange(o.Types, R.FromTypes, R.OldTypesEnd);
    // The ranges are counted from the parse, not read from the symbols. If the lists are shorter
    // than the count says, the two do not fit together and indexing would run past the end.
    // Checking [1] is enough, as [0] is never larger.
    if (old.Classes[1] > Old.Classes.size() || old.Interfaces[1] > Old.Interfaces.size()
        || old.Types[1] > Old.Types.size() || old.AllRoutines[1] > Old.AllRoutines.size()
        || old.AllClasses[1] > Old.AllClasses.size())
        return nullptr;
    QSet<const TBaseSymbol*> skip;
    for (qsizetype i = old.Classes[0]; i < old.Classes[1]; ++i) pusSubtree(Old.Classes[i], skip);
    for (qsizetype i = old.Interfaces[0]; i < old.Interfaces[1]; ++i) pusSubtree(Old.Interfaces[i], skip);
    for (qsizetype i = old.Types[0]; i < old.Types[1]; ++i) pusSubtree(Old.Types[i], skip);
    auto unit = std::make_unique<TUnitSymbol>();
    auto shared = std::make_shared<Parsernodes::TSymbolMap>();
    Parsernodes::TSymbolMap& map = *shared;
    if (!pusCopy(Old, E, skip, *unit, map)) return nullptr;
    // Has to come before the building, which reads the types from the unit's own parse; New is
    // used up from here on.
    unit->Parsed = std::move(New);
    // The new symbols of those types.
    const qsizetype routinesBefore = unit->AllRoutines.size(), classesBefore = unit->AllClasses.size();
    QList<TBaseSymbol*> classes, interfaces, others;
    PusBuilder builder(Tokens, unit.get());
    builder.BuildTypes(unit->Parsed.Types, R.FromTypes, R.NewTypesEnd, classes, interfaces, others);
    // The builder appends to the unit's lists, so what lies behind the earlier size is what it
    // just made. These pieces are set aside because the lists are replaced as a whole further
    // down.
    const QList<TProcSymbol*> routines = unit->AllRoutines.mid(routinesBefore);
    const QList<TClassSymbol*> allClasses = unit->AllClasses.mid(classesBefore);
    // Their methods' implementations, when no other type's methods share
    // their class names (the links are made per class name).
    TLowerNames names;
    // Both the new and the old class names go in, so a renamed class is checked under either name.
    for (const TProcSymbol* p : routines) names.Insert(p->ClassName);
    for (qsizetype i = old.AllRoutines[0]; i < old.AllRoutines[1]; ++i) names.Insert(Old.AllRoutines[i]->ClassName);
    // Names are compared without regard to case. One routine outside the range with a shared class
    // name is enough to give up, and the unit built so far is dropped.
    for (qsizetype i = 0; i < Old.AllRoutines.size(); ++i)
        if (i < old.AllRoutines[0] || i >= old.AllRoutines[1])
            if (names.Contains(Old.AllRoutines[i]->ClassName)) return nullptr;
    builder.LinkMethods(routines, names);
    unit->Classes = pusSpliced(Old.Classes, map, old.Classes, classes);
    unit->Interfaces = pusSpliced(Old.Interfaces, map, old.Interfaces, interfaces);
    unit->Types = pusSpliced(Old.Types, map, old.Types, others);
    // These four lists get no entries from the types built anew, so nothing has to be spliced in.
    unit->Procedures = pusLinked(Old.Procedures, map);
    unit->Variables = pusLinked(Old.Variables, map);
    unit->InterfaceUses = pusLinked(Old.InterfaceUses, map);
    unit->ImplementationUses = pusLinked(Old.ImplementationUses, map);
    unit->AllRoutines = pusSpliced(Old.AllRoutines, map, old.AllRoutines, routines);
    unit->AllClasses = pusSpliced(Old.AllClasses, map, old.AllClasses, allClasses);
    // Set instead of MovedFrom, as the map here covers only the symbols carried over, not those of
    // the types built again.
    unit->PartlyFrom = Old.Serial;
    unit->MovedMap = std::move(shared);
    // The old unit's symbols of those types, side by side with the new.
    const auto pair = [&](const auto& OldList, const qsizetype(&Range)[2], const QList<TBaseSymbol*>& New) {
        if (Range[1] - Range[0] != New.size()) return false;
        for (qsizetype k = 0; k < New.size(); ++k) {
            const TBaseSymbol* o = OldList[Range[0] + k];
            TBaseSymbol* n = New[k];
            if (typeid(*o) != typeid(*n) || o->Name != n->Name || o->Handle() != n->Handle()
                || (o->Offset >= 0 ? E.Map(o->Offset) : o->Offset) != n->Offset)
                return false;
            unit->ReplacedTypes.emplace_back(o, n);
        }
        return true;
    };
    unit->Replaced = pair(Old.Classes, old.Classes, classes) && pair(Old.Interfaces, old.Interfaces, interfaces)
                     && pair(Old.Types, old.Types, others);
    // Leaves either the full set of pairs or none. A failed pairing does not make the rebuilt unit
    // unusable; it is returned with Replaced false.
    if (!unit->Replaced) unit->ReplacedTypes.clear();
    return unit;
}

} // namespace Symbols
