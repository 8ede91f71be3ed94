// The class library's web colours: 138 named colours ("clWebAliceBlue" ...),
// the SVG colour keywords without the "grey" spellings and without the
// aliases cyan and magenta (aqua and fuchsia stand for them), in
// alphabetical order.  Colours are TColor values (loom/Fonts.h).
#pragma once

#include "loom/Fonts.h"
#include "rtl/Export.h"

#include <QString>

inline constexpr int WebNamedColorsCount = 138;

struct TWebColorEntry {
    QString Name; // with the "clWeb" prefix
    TColor Value;
};

// The table, in its order.
LOOM_EXPORT const TWebColorEntry& WebNamedColor(int Index);
// "#RRGGBB" or "RRGGBB" (hexadecimal), or a colour name with or without
// "clWeb" (without case); anything else gives clBlack.
LOOM_EXPORT TColor WebColorStrToColor(const QString& S);
// The name of a web colour ("clWebSnow"); empty for a colour without one.
LOOM_EXPORT QString WebColorToName(TColor C);
// "#RRGGBB".
LOOM_EXPORT QString ColorToWebColorStr(TColor C);
