// Fonts and colours of the class library: a colour is one integer with red
// in the low byte, then green, then blue; a font carries a face name, a
// point size, a pitch, style bits, a character set byte and a text colour,
// and turns into a QFont for painting.
#pragma once

#include "rtl/Export.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGBColor(int r, int g, int b) { return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }
inline QColor ColorToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline TColor QColorToColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clMaroon = RGBColor(128, 0, 0);
inline constexpr TColor clGreen = RGBColor(0, 128, 0);
inline constexpr TColor clOlive = RGBColor(128, 128, 0);
inline constexpr TColor clNavy = RGBColor(0, 0, 128);
inline constexpr TColor clGray = RGBColor(128, 128, 128);
inline constexpr TColor clSilver = RGBColor(192, 192, 192);
inline constexpr TColor clRed = RGBColor(255, 0, 0);
inline constexpr TColor clLime = RGBColor(0, 255, 0);
inline constexpr TColor clYellow = RGBColor(255, 255, 0);
inline constexpr TColor clBlue = RGBColor(0, 0, 255);
inline constexpr TColor clAqua = RGBColor(0, 255, 255);
inline constexpr TColor clWhite = RGBColor(255, 255, 255);

// Style bits.
enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

class LOOM_EXPORT TFont {
public:
    // The class library's defaults.
    QString Name = QStringLiteral("Tahoma");
    int Size = 8; // points
    TFontPitch Pitch = fpDefault;
    TFontStyles Style = 0;
    std::uint8_t Charset = 1; // DEFAULT_CHARSET
    TColor Color = clBlack;

    void Assign(const TFont& other) { *this = other; }
    QFont ToQFont() const;
    friend bool operator==(const TFont&, const TFont&) = default;
};
