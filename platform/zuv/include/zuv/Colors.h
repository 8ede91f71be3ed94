// Colours of the ZUV library: 32-bit ARGB values (alpha in the top byte),
// the named-colour table, and their text forms.  In form text a named
// colour is the identifier "cla" and its name ("claRed"), any other one
// "x" and eight hex digits ("x80FF0000").
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

namespace Zuv {

using TAlphaColor = std::uint32_t;

namespace TAlphaColors {
inline constexpr TAlphaColor Null = 0x00000000;
inline constexpr TAlphaColor Black = 0xFF000000;
inline constexpr TAlphaColor White = 0xFFFFFFFF;
inline constexpr TAlphaColor Red = 0xFFFF0000;
inline constexpr TAlphaColor Lime = 0xFF00FF00;
inline constexpr TAlphaColor Blue = 0xFF0000FF;
inline constexpr TAlphaColor Yellow = 0xFFFFFF00;
inline constexpr TAlphaColor Gray = 0xFF808080;
inline constexpr TAlphaColor Green = 0xFF008000;
inline constexpr TAlphaColor Navy = 0xFF000080;
inline constexpr TAlphaColor Silver = 0xFFC0C0C0;
inline constexpr TAlphaColor Whitesmoke = 0xFFF5F5F5;
inline constexpr TAlphaColor Steelblue = 0xFF4682B4;
} // namespace TAlphaColors

struct TNamedColor {
    const char* Name; // without the "cla" prefix
    TAlphaColor Value;
};

// The named colours in table order.
ZUV_EXPORT const QList<TNamedColor>& NamedColors();
// The name ("Red") of a named colour, or "#AARRGGBB".
ZUV_EXPORT QString AlphaColorToString(TAlphaColor color);
// A name (with or without "cla", any case), "#RRGGBB", "#AARRGGBB" or
// "$AARRGGBB"; false when the text is none of these.
ZUV_EXPORT bool StringToAlphaColor(const QString& text, TAlphaColor& color);
// The form-text identifier of a colour ("claRed", "x80FF0000").
ZUV_EXPORT QByteArray AlphaColorToIdent(TAlphaColor color);
ZUV_EXPORT bool IdentToAlphaColor(const QByteArray& ident, TAlphaColor& color);

inline QColor ToQColor(TAlphaColor c) { return QColor::fromRgba(c); }
inline TAlphaColor FromQColor(const QColor& c) { return c.rgba(); }

} // namespace Zuv
