// The unit manager's refresh after an edit (private to the library): the
// symbols of a parse that was taken up again, built anew or, where the text
// changed only inside what the symbols do not read, moved from the old ones.
#pragma once

#include "ornithhostcore/PascalUnitSymbols.h"

#include "PascalUnitTokens.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace Symbols::Detail {

// Names without regard to case, as their lower-case texts compare; asking
// for a name makes no lower-case copy of it while the set is short.
class TLowerNames {
public:
    // An empty name is left out.
    void Insert(const QString& Name);
    bool Contains(QStringView Name) const;

private:
    QSet<QString> FLower;
    QStringList FList;
};

// Builds the symbols of a parsed unit into Unit: all of them (Build), or
// those of some types and their methods' implementations (Rebuild's part).
class PusBuilder {
public:
    PusBuilder(const Pup::TTokenList& Tokens, TUnitSymbol* Unit) : FToks(Tokens), FUnit(Unit) {}
    void Build();
    // The symbols of Types[From, To) as Build makes them, into the lists given.
    void BuildTypes(const QList<TPasType>& Types, qsizetype From, qsizetype To, QList<TBaseSymbol*>& Classes,
                    QList<TBaseSymbol*>& Interfaces, QList<TBaseSymbol*>& Others);
    // The implementations of the methods of Declared (classes named in
    // Names, lower case), as Build links them.
    void LinkMethods(const QList<TProcSymbol*>& Declared, const TLowerNames& Names);

private:
    TProcSymbol* MakeProc(const TPasRoutine& R, const QString& ClassName);
    void GroupOverloads(QList<TBaseSymbol*>& Procs, const QString& Owner);
    TClassSymbol* MakeClass(const TPasType& T, TClassSymbol* Outer);
    TInterfaceSymbol* MakeInterface(const TPasType& T, const QString& Prefix);
    TTypeSymbol* MakeType(const TPasType& T);
    void AddImplementations();
    void ReadVariables();
    void SetPos(TBaseSymbol* S, const TPasPos& P)
    {
        S->Offset = P.Offset;
        S->Line = P.Line;
    }

    const Pup::TTokenList& FToks; // of the text, as the parser read them
    TUnitSymbol* FUnit;
};

// The symbols of a parse of Tokens' text.
std::unique_ptr<TUnitSymbol> Build(const Pup::TTokenList& Tokens, TPasUnit Parsed);

// Whether the symbols of New (the parse taken up from Old's by Info, over
// the tokens updated by Edit) are Old's with their places moved: the items
// read anew show the same as before, and no changed token or character
// lies where a variable, a constant or a property is read.
bool CanMove(const TUnitSymbol& Old, const TPasUnit& New, const Pup::TTokenEdit& Edit, const Pup::TReparse& Info);

// Old's symbols with their places moved by Edit, over New; null when a
// place falls among the changed tokens.
std::unique_ptr<TUnitSymbol> Move(const TUnitSymbol& Old, TPasUnit New, const Pup::TTokenEdit& Edit);

// The symbols of New when the parse taken up read only types anew (the
// routines read the same): Old's for everything else, moved, and those
// types' built anew with their methods' implementations.  Null when the
// edit reached further (or the types' class names are shared).
std::unique_ptr<TUnitSymbol> Rebuild(const TUnitSymbol& Old, TPasUnit New, const Pup::TTokenList& Tokens,
                                     const Pup::TTokenEdit& Edit, const Pup::TReparse& Info);

} // namespace Symbols::Detail
