// The declaration parser's own class, shared by the full parse
// (PascalUnit.cpp) and the re-parse after an edit (PascalUnitReparse.cpp).
#pragma once

#include "ornithhostcore/PascalUnit.h"

#include "PascalUnitTokens.h"

#include <cstddef>
#include <cstdint>

namespace Pup::UnitParse {

inline constexpr int kPupMaxDepth = 48;

// A unit's parts read outside its lists (see Pup::TParseTrail).
inline TPasUnit pupHead(const TPasUnit& U)
{
    TPasUnit h;
    h.InterfaceUses = U.InterfaceUses;
    h.ImplementationUses = U.ImplementationUses;
    h.InterfaceStart = U.InterfaceStart;
    h.ImplementationStart = U.ImplementationStart;
    h.InitializationStart = U.InitializationStart;
    h.FinalizationStart = U.FinalizationStart;
    h.MainBlock = U.MainBlock;
    h.EndPos = U.EndPos;
    return h;
}

// The head parts of a unit (see Pup::TParseTrail) by number.
enum : int {
    hpInterfaceUses,
    hpImplementationUses,
    hpInterfaceStart,
    hpImplementationStart,
    hpInitializationStart,
    hpFinalizationStart,
    hpMainBlock,
    hpEndPos
};

class PasUnitParser {
public:
    PasUnitParser(const Pup::TTokenList& Tokens, Pup::TParseTrail* Trail) : FToks(Tokens), FTrail(Trail) {}

    TPasUnit Parse();
    // Takes up the parse of Old at its checkpoint At, stopping at the first
    // checkpoint from the token SyncFrom on that the old parse passed in
    // the same state (its tokens are Edit's moved ones).
    bool Resume(const TPasUnit& Old, const Pup::TParseTrail& OldTrail, size_t At, const Pup::TTokenEdit& Edit);
    // After Resume: whether it stopped at an old checkpoint, and which.
    bool Stopped() const { return FStop; }
    size_t SyncPoint() const { return FSyncPoint; }
    TPasUnit& Unit() { return FUnit; }

private:
    const TTok& Tok(size_t Ahead = 0) const
    {
        const size_t i = FAt + Ahead;
        return i < FToks.size() ? FToks[i] : FToks.back();
    }
    bool AtEnd() const { return Tok().Kind == ptkEnd; }
    void Step()
    {
        if (FAt + 1 < FToks.size()) ++FAt;
    }
    bool Is(Pup::TKw Kw, size_t Ahead = 0) const { return Tok(Ahead).Kw == Kw; }
    bool PrevIs(Pup::TKw Kw) const { return FAt > 0 && FToks[FAt - 1].Kw == Kw; }
    bool IsChar(char16_t C, size_t Ahead = 0) const { return Tok(Ahead).Kind == int(C); }
    QString Text(size_t Ahead = 0) const { return FToks.TokenText(Tok(Ahead)).toString(); }
    TPasPos StartOf(const TTok& T) const { return {T.Line, FToks.Column(T), qsizetype(T.Position)}; }
    TPasPos EndOf(const TTok& T) const;
    TPasPos Here() const { return StartOf(Tok()); }
    TPasPos PrevEnd() const { return FAt > 0 ? EndOf(FToks[FAt - 1]) : Here(); }
    // Where a span that started at S.Start ends: after the last token read,
    // or empty at its start when nothing was read into it.
    TPasPos SpanEnd(const TPasSpan& S) const
    {
        const TPasPos e = PrevEnd();
        return S.Start.IsValid() && e.Offset < S.Start.Offset ? S.Start : e;
    }
    // The source text from one token to just before another, blanks folded.
    QString Slice(size_t From, size_t To) const;
    bool IsName() const
    {
        if (Tok().Kind != ptkIdentifier) return false;
        if (!(Pup::kKwFlags[Tok().Kw] & Pup::kfReserved)) return true;
        // A reserved word spelled with letters beyond ASCII that fold to it
        // ("claſs") is a word as the reserved-word list has it.
        for (const QChar c : FToks.TokenText(Tok()))
            if (c.unicode() >= 0x80) return !TPascalScanner::IsReservedWord(Text());
        return false;
    }
    bool IsRoutineKeyword(size_t Ahead = 0) const { return Pup::kKwFlags[Tok(Ahead).Kw] & Pup::kfRoutine; }
    bool IsSectionWord() const { return Pup::kKwFlags[Tok().Kw] & Pup::kfSection; }

    QString DottedName();
    void ParseUses(TPasUsesClause& Clause);
    void SkipDeclarations();
    void SkipToSemicolon();
    void SkipBalancedEnd();
    void ParseTypeSection(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass, bool Top = false);
    bool ParseTypeDecl(TPasType& Type, int Depth);
    void ParseBody(TPasType& Type, int Depth);
    void ParseFields(TPasType& Type, TPasVisibility Vis, bool ClassMember);
    void ParseProperty(TPasType& Type, TPasVisibility Vis, bool ClassMember);
    TPasRoutine ParseRoutineHeader(bool ClassMember, TPasVisibility Vis);
    void ParseParams(TPasRoutine& R);
    void ParseDirectives(TPasRoutine& R);
    void ParseRoutineBody(TPasRoutine& R, int Depth);
    bool ParseBlock(TPasSpan& Span); // at "begin"/"asm": to the matching "end"; false when cut short

    void UnitLoop();
    void TypeLoop(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass, bool Top);
    // Records a checkpoint here; true when the old parse was here in the same state (stop).
    bool Checkpoint(uint8_t Mode);
    void Assigned(int) { FHeadChanged = true; }

    const Pup::TTokenList& FToks;
    Pup::TParseTrail* FTrail;
    size_t FAt = 0;
    bool FInImplementation = false;
    TPasUnit FUnit;
    bool FHeadChanged = true; // since the last checkpoint
    // Taking up an old parse.
    const Pup::TParseTrail* FOldTrail = nullptr;
    size_t FSyncFrom = SIZE_MAX;
    ptrdiff_t FTokDelta = 0;
    bool FStop = false;
    size_t FSyncPoint = 0;
};

} // namespace Pup::UnitParse
