// The unit manager's refresh after an edit (private to the library): the
// symbols of a parse that was taken up again, built anew or, where the text
// changed only inside what the symbols do not read, moved from the old ones.
#pragma once

#include "ornithhostcore/PascalUnitSymbols.h"

#include "PascalUnitTokens.h"

#include <memory>

namespace Symbols::Detail {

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
std::unique_ptr<TUnitSymbol> Rebuild(const TUnitSymbol& Old, TPasUnit New, const Pup::TTokenList& Tokens, const Pup::TTokenEdit& Edit,
                                     const Pup::TReparse& Info);

} // namespace Symbols::Detail
