// Font families and faces over Qt's font database (fontconfig).
#include "zuv/Fonts.h"

#include <QFontDatabase>
#include <QKeyCombination>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace Zuv {

namespace {
// Decides between the two branches of the font functions below, which read it anew on each call.
std::atomic<TCanvasKind> gCanvasKind{TCanvasKind::Accelerated};
}

TCanvasKind DefaultCanvasKind() { return gCanvasKind.load(); }
void SetDefaultCanvasKind(TCanvasKind kind) { gCanvasKind.store(kind); }

namespace {
// The first (English) family name of every installed font, each once, in
// fontconfig's order.
QStringList fontconfigFamilies()
{
    QStringList out;
    // An empty pattern matches every installed font. If any of the three objects cannot be made,
    // the set stays null, the loop does not run and an empty list is returned.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // Index 0 is the font's first family name. The string belongs to the set, so it is copied
        // into a QString before the set is destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!out.contains(name)) out << name;
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return out;
}
} // namespace

QStringList FontFamilies()
{
    // The families Qt can draw, by their English names.
    const QStringList drawable = QFontDatabase::families();
    QStringList out;
    for (const QString& f : fontconfigFamilies())
        if (drawable.contains(f)) out << f;
    // Only the accelerated kind is sorted; the plain kind keeps fontconfig's order.
    if (DefaultCanvasKind() == TCanvasKind::Accelerated) out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList FontFaces(const QString& family)
{
    // The plain kind offers the same four faces for any family, installed or not. FaceStyleExt
    // compares against these exact strings, so the two must change together.
    if (DefaultCanvasKind() == TCanvasKind::Plain)
        return {QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                QStringLiteral("Bold Italic")};
    QStringList out;
    // Qt may list a style more than once; the first one keeps its place.
    for (const QString& s : QFontDatabase::styles(family))
        if (!out.contains(s)) out << s;
    return out;
}

namespace {

// Finds the nearest step and uses its index as the enum value, so the table must stay in the order
// of TFontWeight. On a tie the lighter step wins, because the comparison is strict: 90 is 10 away
// from both regular (80) and medium (100) and stays regular, index 4.
TFontWeight weightOf(int fcWeight)
{
    // fontconfig's weights of the steps, thin to extra black.
    static constexpr int kSteps[] = {FC_WEIGHT_THIN,      FC_WEIGHT_EXTRALIGHT, FC_WEIGHT_LIGHT,
                                     FC_WEIGHT_DEMILIGHT, FC_WEIGHT_REGULAR,    FC_WEIGHT_MEDIUM,
                                     FC_WEIGHT_DEMIBOLD,  FC_WEIGHT_BOLD,       FC_WEIGHT_EXTRABOLD,
                                     FC_WEIGHT_BLACK,     FC_WEIGHT_EXTRABLACK};
    int best = 0;
    for (int i = 1; i < int(std::size(kSteps)); ++i)
        if (std::abs(kSteps[i] - fcWeight) < std::abs(kSteps[best] - fcWeight)) best = i;
    return TFontWeight(best);
}

// Works as weightOf does, with the table in the order of TFontStretch: a width of 70 is 7 from
// extra condensed (63) and 5 from condensed (75), so it gives index 2.
TFontStretch stretchOf(int fcWidth)
{
    static constexpr int kSteps[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                     FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                     FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    int best = 0;
    for (int i = 1; i < int(std::size(kSteps)); ++i)
        if (std::abs(kSteps[i] - fcWidth) < std::abs(kSteps[best] - fcWidth)) best = i;
    return TFontStretch(best);
}

// Any value other than italic and oblique counts as regular.
TFontSlant slantOf(int fcSlant)
{
    return fcSlant == FC_SLANT_ITALIC    ? TFontSlant::Italic
           : fcSlant == FC_SLANT_OBLIQUE ? TFontSlant::Oblique
                                         : TFontSlant::Regular;
}

void takeStyle(FcPattern* font, TFontStyleExt& out)
{
    // These values stand when the font lacks a property or holds it as something other than a
    // number, since a failed get leaves its variable untouched.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WIDTH, 0, &width);
    out.Weight = weightOf(weight);
    out.Slant = slantOf(slant);
    out.Stretch = stretchOf(width);
}

// The weight, slant and stretch of the first installed font of the family
// with that style name; false when none is.
bool faceStyle(const QString& family, const QString& face, TFontStyleExt& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // fontconfig copies the string while adding it, so the temporary byte array may go at the end
    // of the statement.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(face.toUtf8().constData()));
    // The listed fonts carry only the properties named here. Leaving one out would make takeStyle
    // fall back silently to its default, or the search for the font's own style name fail.
    FcObjectSet* objects = FcObjectSetBuild(FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    const bool found = set && set->nfont > 0;
    if (found) {
        // A font may answer to several style names ("Condensed,Book"): the
        // one whose own (first) name is the face is the face.
        int pick = 0;
        // If no font has the face as its first style name, the pick stays 0 and the first font
        // listed is used.
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* own = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_STYLE, 0, &own) == FcResultMatch
                && QString::fromUtf8(reinterpret_cast<const char*>(own)) == face) {
                pick = i;
                break;
            }
        }
        takeStyle(set->fonts[pick], out);
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The style of the family's plain font (the one fontconfig gives for the
// family alone); false when the family is not installed.
bool familyStyle(const QString& family, TFontStyleExt& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    // Both substitutions have to be done before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcChar8* matched = nullptr;
    // FcFontMatch gives the closest font even for a family that is not installed. Comparing the
    // family name, without regard to case, tells a real match from such a substitute.
    if (font && FcPatternGetString(font, FC_FAMILY, 0, &matched) == FcResultMatch
        && QString::fromUtf8(reinterpret_cast<const char*>(matched)).compare(family, Qt::CaseInsensitive) == 0) {
        takeStyle(font, out);
        found = true;
    }
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

// The accelerated kind describes the face itself and derives the simple bold and italic flags from
// it. The plain kind takes weight and slant from the family's plain font and sets the flags from
// the face name alone.
TFontStyleExt FaceStyleExt(const QString& family, const QString& face)
{
    TFontStyleExt style;
    if (DefaultCanvasKind() == TCanvasKind::Accelerated) {
        if (!faceStyle(family, face, style)) {
            // A face Qt knows by another name: its weight and italic.
            style.Weight = weightOf(FcWeightFromOpenType(QFontDatabase::weight(family, face)));
            if (QFontDatabase::italic(family, face)) style.Slant = TFontSlant::Italic;
        }
        // The weights are compared by enum order, so everything from bold up sets the flag while
        // demi-bold does not. An oblique slant counts as italic in the next line.
        if (int(style.Weight) >= int(TFontWeight::Bold)) style.SimpleStyle |= fsBold;
        if (style.Slant != TFontSlant::Regular) style.SimpleStyle |= fsItalic;
        return style;
    }
    TFontStyleExt first;
    if (familyStyle(family, first)) {
        style.Weight = first.Weight;
        // An italic font: the italic slant.
        if (first.Slant != TFontSlant::Regular) style.Slant = TFontSlant::Italic;
    }
    // "Bold Italic" sets both flags but leaves Weight as the family's plain font has it. "Regular"
    // or an unknown face adds no flag.
    if (face == QLatin1String("Bold")) style.SimpleStyle |= fsBold;
    else if (face == QLatin1String("Italic")) style.SimpleStyle |= fsItalic;
    else if (face == QLatin1String("Bold Italic")) style.SimpleStyle |= fsBold | fsItalic;
    return style;
}

// Lists Ctrl+A to Ctrl+Z (26), F1 to F12 with four modifier sets (48), and Insert and Delete with
// three (6), 80 in all.
QList<int> RegisteredShortCuts()
{
    QList<int> out;
    // Key and modifiers are joined into one integer: Ctrl+A is 0x04000000 | 0x41 = 0x04000041.
    auto add = [&](Qt::KeyboardModifiers m, int key) { out << QKeyCombination(m, Qt::Key(key)).toCombined(); };
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) add(Qt::ControlModifier, k);
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)})
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) add(m, k);
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        add(m, Qt::Key_Insert);
        add(m, Qt::Key_Delete);
    }
    return out;
}

} // namespace Zuv
