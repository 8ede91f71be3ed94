/*
 * Looks up the web's named colours and converts between names, "#RRGGBB" strings and TColor
 * values. Only the names are written out here: on first use table() turns them into entries of a
 * "clWeb" name and a value taken from Qt, and keeps these unchanged. Lookups by index, name and
 * value go through that table, while writing a hex string needs just the colour itself. A bad
 * index is pulled into range, an unknown string gives black and an unknown value an empty name.
 */
#include "loom/WebColors.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace {

// The position is the index WebNamedColor takes: 0 is AliceBlue, 7 is Black. In lower case each
// name has to be a keyword Qt knows, as table() asks for its value that way. Where two keywords
// mean one colour the list has one, Aqua without Cyan and Fuchsia without Magenta, so a value
// leads back to a single name.
const char* const kNames[WebNamedColorsCount] = {"AliceBlue",
                                                 "AntiqueWhite",
                                                 "Aqua",
                                                 "Aquamarine",
                                                 "Azure",
                                                 "Beige",
                                                 "Bisque",
                                                 "Black",
                                                 "BlanchedAlmond",
                                                 "Blue",
                                                 "BlueViolet",
                                                 "Brown",
                                                 "BurlyWood",
                                                 "CadetBlue",
                                                 "Chartreuse",
                                                 "Chocolate",
                                                 "Coral",
                                                 "CornflowerBlue",
                                                 "Cornsilk",
                                                 "Crimson",
                                                 "DarkBlue",
                                                 "DarkCyan",
                                                 "DarkGoldenrod",
                                                 "DarkGray",
                                                 "DarkGreen",
                                                 "DarkKhaki",
                                                 "DarkMagenta",
                                                 "DarkOliveGreen",
                                                 "DarkOrange",
                                                 "DarkOrchid",
                                                 "DarkRed",
                                                 "DarkSalmon",
                                                 "DarkSeaGreen",
                                                 "DarkSlateBlue",
                                                 "DarkSlateGray",
                                                 "DarkTurquoise",
                                                 "DarkViolet",
                                                 "DeepPink",
                                                 "DeepSkyBlue",
                                                 "DimGray",
                                                 "DodgerBlue",
                                                 "Firebrick",
                                                 "FloralWhite",
                                                 "ForestGreen",
                                                 "Fuchsia",
                                                 "Gainsboro",
                                                 "GhostWhite",
                                                 "Gold",
                                                 "Goldenrod",
                                                 "Gray",
                                                 "Green",
                                                 "GreenYellow",
                                                 "Honeydew",
                                                 "HotPink",
                                                 "IndianRed",
                                                 "Indigo",
                                                 "Ivory",
                                                 "Khaki",
                                                 "Lavender",
                                                 "LavenderBlush",
                                                 "LawnGreen",
                                                 "LemonChiffon",
                                                 "LightBlue",
                                                 "LightCoral",
                                                 "LightCyan",
                                                 "LightGoldenrodYellow",
                                                 "LightGray",
                                                 "LightGreen",
                                                 "LightPink",
                                                 "LightSalmon",
                                                 "LightSeaGreen",
                                                 "LightSkyBlue",
                                                 "LightSlateGray",
                                                 "LightSteelBlue",
                                                 "LightYellow",
                                                 "Lime",
                                                 "LimeGreen",
                                                 "Linen",
                                                 "Maroon",
                                                 "MediumAquamarine",
                                                 "MediumBlue",
                                                 "MediumOrchid",
                                                 "MediumPurple",
                                                 "MediumSeaGreen",
                                                 "MediumSlateBlue",
                                                 "MediumSpringGreen",
                                                 "MediumTurquoise",
                                                 "MediumVioletRed",
                                                 "MidnightBlue",
                                                 "MintCream",
                                                 "MistyRose",
                                                 "Moccasin",
                                                 "NavajoWhite",
                                                 "Navy",
                                                 "OldLace",
                                                 "Olive",
                                                 "OliveDrab",
                                                 "Orange",
                                                 "OrangeRed",
                                                 "Orchid",
                                                 "PaleGoldenrod",
                                                 "PaleGreen",
                                                 "PaleTurquoise",
                                                 "PaleVioletRed",
                                                 "PapayaWhip",
                                                 "PeachPuff",
                                                 "Peru",
                                                 "Pink",
                                                 "Plum",
                                                 "PowderBlue",
                                                 "Purple",
                                                 "Red",
                                                 "RosyBrown",
                                                 "RoyalBlue",
                                                 "SaddleBrown",
                                                 "Salmon",
                                                 "SandyBrown",
                                                 "SeaGreen",
                                                 "Seashell",
                                                 "Sienna",
                                                 "Silver",
                                                 "SkyBlue",
                                                 "SlateBlue",
                                                 "SlateGray",
                                                 "Snow",
                                                 "SpringGreen",
                                                 "SteelBlue",
                                                 "Tan",
                                                 "Teal",
                                                 "Thistle",
                                                 "Tomato",
                                                 "Turquoise",
                                                 "Violet",
                                                 "Wheat",
                                                 "White",
                                                 "WhiteSmoke",
                                                 "Yellow",
                                                 "YellowGreen"};

// The values are the SVG keywords' as Qt knows them.
const std::array<TWebColorEntry, WebNamedColorsCount>& table()
{
    // The lambda runs once, on the first call, and C++ makes other threads wait until it has
    // finished. The table is const from then on, so callers of WebNamedColor may keep the
    // reference they get.
    static const auto t = [] {
        std::array<TWebColorEntry, WebNamedColorsCount> entries;
        for (int i = 0; i < WebNamedColorsCount; ++i) {
            const QString name = QString::fromLatin1(kNames[i]);
            // For AliceBlue this stores "clWebAliceBlue" and the colour Qt has for "aliceblue",
            // F0F8FF.
            entries[size_t(i)] = {QStringLiteral("clWeb") + name, QColorToColor(QColor::fromString(name.toLower()))};
        }
        return entries;
    }();
    return t;
}

} // namespace

const TWebColorEntry& WebNamedColor(int Index)
{
    // Index -5 gives the first entry, AliceBlue, and one past the end gives the last, YellowGreen.
    return table()[size_t(std::clamp(Index, 0, WebNamedColorsCount - 1))];
}

// Tries hex digits first, then the names, with or without "clWeb" and in any case. Black is also
// the answer for text that matches nothing, so the result alone doesn't tell a caller whether the
// text was understood.
TColor WebColorStrToColor(const QString& S)
{
    // Kept in a variable because the views below point into it; a view of the temporary that
    // trimmed() returns would dangle.
    const QString text = S.trimmed();
    QStringView hex = text;
    if (hex.startsWith(u'#')) hex = hex.mid(1);
    // Exactly six digits, the "#" being optional. A short form such as "#FFF" isn't taken as hex
    // and, matching no name either, ends as black.
    if (hex.size() == 6) {
        bool ok = false;
        const uint rgb = hex.toUInt(&ok, 16);
        // Six characters may also be a name: "Orange" fails as a number and goes on to the names.
        // For "#FF8000" the shifts give red FF (255), green 80 (128) and blue 0.
        if (ok) return RGBColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    // Starts again from the whole text and not from the hex view, so a "#" stays and "#Red"
    // matches no name.
    QStringView name = text;
    // The prefix is 5 characters long, hence mid(5) here and on the table's names below:
    // "CLWEBred" becomes "red" and meets the "Red" of "clWebRed".
    if (name.startsWith(u"clWeb", Qt::CaseInsensitive)) name = name.mid(5);
    // Only whole names count, so "Dark" doesn't find "DarkBlue"; an empty string fits no entry.
    for (const TWebColorEntry& e : table())
        if (QStringView(e.Name).mid(5).compare(name, Qt::CaseInsensitive) == 0) return e.Value;
    return clBlack;
}

// Wants an equal value, not the nearest colour. The name comes back with its prefix, as in
// "clWebRed", a form that WebColorStrToColor accepts.
QString WebColorToName(TColor C)
{
    for (const TWebColorEntry& e : table())
        if (e.Value == C) return e.Name;
    // A null string, for which isEmpty() is true, tells the caller that the colour has no web
    // name.
    return QString();
}

QString ColorToWebColorStr(TColor C)
{
    // QColor gives the channels one by one, so the text doesn't depend on how TColor arranges its
    // bytes.
    const QColor q = ColorToQColor(C);
    // Each channel is padded to two digits; without that, red 10 would give a single "a" and the
    // string would be too short. Channels 10, 128 and 255 give "#0a80ff", and toUpper makes it
    // "#0A80FF".
    return QStringLiteral("#%1%2%3")
        .arg(q.red(), 2, 16, QLatin1Char('0'))
        .arg(q.green(), 2, 16, QLatin1Char('0'))
        .arg(q.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}
