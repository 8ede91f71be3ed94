// The declaration parser's re-parse after an edit: resuming at the last
// checkpoint before the change, stopping where the parse meets the old one,
// and moving the old parse's later items (see PascalUnitTokens.h for the
// edit and the trail of checkpoints).
#include "PascalUnitParser.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Pup::UnitParse {
namespace {

// Moving what was read from moved tokens.
void pupMove(TPasSpan& S, const Pup::TTokenEdit& E)
{
    E.Move(S.Start);
    E.Move(S.End);
}

void pupMove(TPasRoutine& R, const Pup::TTokenEdit& E)
{
    pupMove(R.Span, E);
    pupMove(R.ParamsSpan, E);
    pupMove(R.ResultSpan, E);
    pupMove(R.Body, E);
    if (!R.Nested.isEmpty())
        for (TPasRoutine& n : R.Nested) pupMove(n, E);
}

void pupMove(TPasType& T, const Pup::TTokenEdit& E)
{
    pupMove(T.Span, E);
    if (!T.Methods.isEmpty())
        for (TPasRoutine& r : T.Methods) pupMove(r, E);
    if (!T.Properties.isEmpty())
        for (TPasProperty& p : T.Properties) pupMove(p.Span, E);
    if (!T.Fields.isEmpty())
        for (TPasField& f : T.Fields) pupMove(f.Span, E);
    if (!T.NestedTypes.isEmpty())
        for (TPasType& n : T.NestedTypes) pupMove(n, E);
}

// Where a head part was read (-1: not read).
qsizetype pupHeadStart(const TPasUnit& U, int Part)
{
    switch (Part) {
    case hpInterfaceUses: return U.InterfaceUses.Span.Start.Offset;
    case hpImplementationUses: return U.ImplementationUses.Span.Start.Offset;
    case hpInterfaceStart: return U.InterfaceStart.Offset;
    case hpImplementationStart: return U.ImplementationStart.Offset;
    case hpInitializationStart: return U.InitializationStart.Offset;
    case hpFinalizationStart: return U.FinalizationStart.Offset;
    case hpMainBlock: return U.MainBlock.Start.Offset;
    case hpEndPos: return U.EndPos.Offset;
    default: return -1;
    }
}

// Dst's part as the old parse's rest read it (Old, moved), where the rest
// changed it from Base; a uses clause read there adds its units to Dst's.
void pupTakeHead(TPasUnit& Dst, const TPasUnit& Old, const TPasUnit& Base, int Part, const Pup::TTokenEdit& E)
{
    const auto uses = [&](TPasUsesClause& D, const TPasUsesClause& O, const TPasUsesClause& B) {
        D.Span = O.Span;
        pupMove(D.Span, E);
        for (qsizetype i = B.Units.size(); i < O.Units.size(); ++i) {
            TPasUsedUnit m = O.Units[i];
            pupMove(m.Span, E);
            D.Units.append(std::move(m));
        }
    };
    const auto pos = [&](TPasPos& D, const TPasPos& O) {
        D = O;
        E.Move(D);
    };
    switch (Part) {
    case hpInterfaceUses: uses(Dst.InterfaceUses, Old.InterfaceUses, Base.InterfaceUses); break;
    case hpImplementationUses: uses(Dst.ImplementationUses, Old.ImplementationUses, Base.ImplementationUses); break;
    case hpInterfaceStart: pos(Dst.InterfaceStart, Old.InterfaceStart); break;
    case hpImplementationStart: pos(Dst.ImplementationStart, Old.ImplementationStart); break;
    case hpInitializationStart: pos(Dst.InitializationStart, Old.InitializationStart); break;
    case hpFinalizationStart: pos(Dst.FinalizationStart, Old.FinalizationStart); break;
    case hpMainBlock:
        Dst.MainBlock = Old.MainBlock;
        pupMove(Dst.MainBlock, E);
        break;
    case hpEndPos: pos(Dst.EndPos, Old.EndPos); break;
    default: break;
    }
}

} // namespace
} // namespace Pup::UnitParse

bool Pup::UnitParse::PasUnitParser::Resume(const TPasUnit& Old, const Pup::TParseTrail& OldTrail, size_t At,
                                           const Pup::TTokenEdit& Edit)
{
    const Pup::TCheckpoint& c = OldTrail.Points[At];
    if (c.Types > Old.Types.size() || c.Routines > Old.Routines.size() || c.Tok >= FToks.size()
        || c.Head >= OldTrail.Heads.size())
        return false;
    // The unit as the old parse had it there: its head parts and its items.
    FUnit.Kind = Old.Kind;
    FUnit.Name = Old.Name;
    FUnit.NameSpan = Old.NameSpan;
    const TPasUnit& head = OldTrail.Heads[c.Head];
    FUnit.InterfaceUses = head.InterfaceUses;
    FUnit.ImplementationUses = head.ImplementationUses;
    FUnit.InterfaceStart = head.InterfaceStart;
    FUnit.ImplementationStart = head.ImplementationStart;
    FUnit.InitializationStart = head.InitializationStart;
    FUnit.FinalizationStart = head.FinalizationStart;
    FUnit.MainBlock = head.MainBlock;
    FUnit.EndPos = head.EndPos;
    FUnit.Types = Old.Types.mid(0, c.Types);
    FUnit.Routines = Old.Routines.mid(0, c.Routines);
    FUnit.UnclosedBlocks = c.Unclosed;
    FTrail->Points.assign(OldTrail.Points.begin(), OldTrail.Points.begin() + qsizetype(At));
    FTrail->Heads.assign(OldTrail.Heads.begin(), OldTrail.Heads.begin() + qsizetype(c.Head) + 1);
    FHeadChanged = false;
    FInImplementation = c.InImplementation;
    FAt = c.Tok;
    FOldTrail = &OldTrail;
    FSyncFrom = Edit.NewSync + 1;
    FTokDelta = ptrdiff_t(Edit.NewSync) - ptrdiff_t(Edit.OldSync);
    if (c.Mode == Pup::cpTypes) {
        TypeLoop(FUnit.Types, TPasVisibility::Default, 0, false, true);
        if (FStop) return true;
    }
    UnitLoop();
    return true;
}

bool Pup::Reparse(const TTokenList& Tokens, const TTokenEdit& Edit, const TPasUnit& Old, const TParseTrail& OldTrail,
                  TPasUnit& New, TParseTrail& NewTrail, TReparse& Info)
{
    if (OldTrail.Points.empty()) return false;
    // The last checkpoint whose look ahead (two tokens) stays before the first changed token.
    const auto& pts = OldTrail.Points;
    const auto after = std::partition_point(pts.begin(), pts.end(),
                                            [&](const TCheckpoint& C) { return size_t(C.Tok) + 4 <= Edit.First; });
    if (after == pts.begin()) return false;
    const size_t at = size_t(after - pts.begin()) - 1;
    NewTrail = TParseTrail();
    UnitParse::PasUnitParser parser(Tokens, &NewTrail);
    if (!parser.Resume(Old, OldTrail, at, Edit)) return false;
    TPasUnit& u = parser.Unit();
    Info.FromTypes = pts[at].Types;
    Info.FromRoutines = pts[at].Routines;
    Info.NewTypesEnd = u.Types.size();
    Info.NewRoutinesEnd = u.Routines.size();
    if (!parser.Stopped()) {
        Info.OldTypesEnd = Old.Types.size();
        Info.OldRoutinesEnd = Old.Routines.size();
        New = std::move(u);
        return true;
    }
    // Stopped where the old parse was in the same state: its rest, moved.
    const TCheckpoint& s = pts[parser.SyncPoint()];
    Info.OldTypesEnd = s.Types;
    Info.OldRoutinesEnd = s.Routines;
    const bool move = !Edit.MovesNothing();
    u.Types.reserve(u.Types.size() + Old.Types.size() - s.Types);
    for (qsizetype i = s.Types; i < Old.Types.size(); ++i) {
        u.Types.append(Old.Types[i]);
        if (move) UnitParse::pupMove(u.Types.last(), Edit);
    }
    u.Routines.reserve(u.Routines.size() + Old.Routines.size() - s.Routines);
    for (qsizetype i = s.Routines; i < Old.Routines.size(); ++i) {
        u.Routines.append(Old.Routines[i]);
        if (move) UnitParse::pupMove(u.Routines.last(), Edit);
    }
    u.UnclosedBlocks += Old.UnclosedBlocks - s.Unclosed;
    // The parts the rest read, over those read up to here.
    const TPasUnit& base = OldTrail.Heads[s.Head];
    const auto merge = [&](TPasUnit& Dst, const TPasUnit& Src) {
        for (int part = 0; part < kHeadParts; ++part)
            if (UnitParse::pupHeadStart(Src, part) != UnitParse::pupHeadStart(base, part))
                UnitParse::pupTakeHead(Dst, Src, base, part, Edit);
    };
    const TPasUnit here = UnitParse::pupHead(u);
    merge(u, Old);
    const uint32_t heads = uint32_t(NewTrail.Heads.size());
    NewTrail.Heads.reserve(NewTrail.Heads.size() + OldTrail.Heads.size() - s.Head);
    for (size_t h = s.Head; h < OldTrail.Heads.size(); ++h) {
        TPasUnit merged = here;
        merge(merged, OldTrail.Heads[h]);
        NewTrail.Heads.push_back(std::move(merged));
    }
    const ptrdiff_t dTok = ptrdiff_t(Edit.NewSync) - ptrdiff_t(Edit.OldSync);
    const int64_t dTypes = int64_t(Info.NewTypesEnd) - int64_t(s.Types);
    const int64_t dRoutines = int64_t(Info.NewRoutinesEnd) - int64_t(s.Routines);
    const int32_t dUnclosed = int32_t(u.UnclosedBlocks - Old.UnclosedBlocks);
    NewTrail.Points.reserve(NewTrail.Points.size() + (pts.size() - parser.SyncPoint()));
    for (size_t i = parser.SyncPoint(); i < pts.size(); ++i) {
        TCheckpoint c = pts[i];
        c.Tok = uint32_t(ptrdiff_t(c.Tok) + dTok);
        c.Types = uint32_t(int64_t(c.Types) + dTypes);
        c.Routines = uint32_t(int64_t(c.Routines) + dRoutines);
        c.Unclosed += dUnclosed;
        c.Head = heads + (c.Head - s.Head);
        NewTrail.Points.push_back(c);
    }
    New = std::move(u);
    return true;
}

namespace {

// Moving the places of a parse that lie after an edit.
struct PupMoveAfter {
    const Pup::TTokenEdit& E;
    void Pos(TPasPos& P) const
    {
        if (P.IsValid() && P.Offset >= E.OldSuffixStart) E.Move(P);
    }
    void Span(TPasSpan& S) const
    {
        Pos(S.Start);
        Pos(S.End);
    }
    // Whether anything of a span lies after the edit (what lies wholly before stays shared).
    bool After(const TPasSpan& S) const
    {
        return S.End.Offset >= E.OldSuffixStart || S.Start.Offset >= E.OldSuffixStart;
    }
    // Whether any place of an item lies after the edit (a routine without a
    // body ends with its header, but routines nested in it may follow; a
    // part cut short by the end of the text lies at the end token).
    bool After(const TPasRoutine& R) const
    {
        if (After(R.Span) || After(R.ParamsSpan) || After(R.ResultSpan) || After(R.Body)) return true;
        for (const TPasRoutine& n : R.Nested)
            if (After(n)) return true;
        return false;
    }
    bool After(const TPasType& T) const
    {
        if (After(T.Span)) return true;
        for (const TPasRoutine& r : T.Methods)
            if (After(r)) return true;
        for (const TPasProperty& p : T.Properties)
            if (After(p.Span)) return true;
        for (const TPasField& f : T.Fields)
            if (After(f.Span)) return true;
        for (const TPasType& n : T.NestedTypes)
            if (After(n)) return true;
        return false;
    }
    void Routine(TPasRoutine& R) const
    {
        Span(R.Span);
        Span(R.ParamsSpan);
        Span(R.ResultSpan);
        Span(R.Body);
        if (!R.Nested.isEmpty())
            for (TPasRoutine& n : R.Nested) Routine(n);
    }
    void Type(TPasType& T) const
    {
        Span(T.Span);
        if (!T.Methods.isEmpty())
            for (TPasRoutine& r : T.Methods) Routine(r);
        if (!T.Properties.isEmpty())
            for (TPasProperty& p : T.Properties) Span(p.Span);
        if (!T.Fields.isEmpty())
            for (TPasField& f : T.Fields) Span(f.Span);
        if (!T.NestedTypes.isEmpty())
            for (TPasType& n : T.NestedTypes) Type(n);
    }
    void Uses(TPasUsesClause& C) const
    {
        Span(C.Span);
        if (!C.Units.isEmpty())
            for (TPasUsedUnit& u : C.Units) Span(u.Span);
    }
    void Head(TPasUnit& U) const
    {
        Span(U.NameSpan);
        Uses(U.InterfaceUses);
        Uses(U.ImplementationUses);
        Pos(U.InterfaceStart);
        Pos(U.ImplementationStart);
        Pos(U.InitializationStart);
        Pos(U.FinalizationStart);
        // The final "end" of a main block cut short by the end of the text
        // is read from the block's end, where no token starts: it moves with it.
        const bool fromBlock = U.MainBlock.End.IsValid() && U.EndPos.Offset == U.MainBlock.End.Offset - 3;
        Span(U.MainBlock);
        if (fromBlock) U.EndPos = {U.MainBlock.End.Line, U.MainBlock.End.Column - 3, U.MainBlock.End.Offset - 3};
        else Pos(U.EndPos);
    }
};

} // namespace

bool Pup::MoveParse(const TTokenEdit& Edit, const TPasUnit& Old, const TParseTrail& OldTrail, TPasUnit& New,
                    TParseTrail& NewTrail)
{
    // No token changed, and the two tokens around the edit were apart
    // before and stay apart (the parser reads a gap between tokens).
    if (!Edit.Changed || Edit.First != Edit.OldSync || Edit.NewSync != Edit.OldSync
        || Edit.PrefixEnd >= Edit.OldSuffixStart || Edit.PrefixEnd >= Edit.OldSuffixStart + Edit.Delta)
        return false;
    const PupMoveAfter m{Edit};
    New = Old;
    m.Head(New);
    for (qsizetype i = 0; i < New.Types.size(); ++i)
        if (m.After(std::as_const(New.Types)[i])) m.Type(New.Types[i]);
    for (qsizetype i = 0; i < New.Routines.size(); ++i)
        if (m.After(std::as_const(New.Routines)[i])) m.Routine(New.Routines[i]);
    NewTrail.Points = OldTrail.Points;
    NewTrail.Heads = OldTrail.Heads;
    for (TPasUnit& h : NewTrail.Heads) m.Head(h);
    return true;
}
