// Property editors made for one framework's designers.  An editor that
// answers paLoomOnly among its attributes works on Loom roots only: the
// host lists its row in a Loom designer (a root of the base class group,
// or no root at all) and leaves the row out in a designer of another
// framework's roots (those of a started class group, such as ZUV forms).
#pragma once

#include "hostdesign/PropertyEditors.h"

// The attribute of ordinal 10 (unused by the other members).
inline constexpr TPropertyAttribute paLoomOnly = static_cast<TPropertyAttribute>(10);

// Whether the designer designs a Loom root: true for a root of the base
// class group and for a designer without a root or without a designer.
HOSTDESIGN_EXPORT bool IsLoomDesigner(const IPtr<IDesigner>& designer);

// Whether an editor with these attributes serves the designer.
HOSTDESIGN_EXPORT bool PropertyServesDesigner(TPropertyAttributes attributes, const IPtr<IDesigner>& designer);
