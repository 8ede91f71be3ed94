/*
 * Defines the designer's text constants by expanding each MDCE_STRING entry into a QString, and
 * two tables that describe the appearance kinds by a shared index.
 */
#include "mdcontroleditors/ZuvDsnConst.h"

#define MDCE_STRING(Id, Text) const QString Id = QStringLiteral(Text);
#include "mdcontroleditors/ZuvDsnConstTexts.inc"
#undef MDCE_STRING

namespace ZuvDsnConst {

const std::array<QString, AppearanceObjectCount> ObjectAppearanceClass = {
    QStringLiteral("TTextObjectAppearance"),        QStringLiteral("TImageObjectAppearance"),
    QStringLiteral("TAccessoryObjectAppearance"),   QStringLiteral("TTextButtonObjectAppearance"),
    QStringLiteral("TGlyphButtonObjectAppearance"),
};

// Keep the order of ObjectAppearanceClass: index 3 with number 4 gives "TextButton4".
const std::array<QString, AppearanceObjectCount> ObjectAppearanceFormat = {
    QStringLiteral("Text%d"),       QStringLiteral("Image%d"),       QStringLiteral("Accessory%d"),
    QStringLiteral("TextButton%d"), QStringLiteral("GlyphButton%d"),
};

} // namespace ZuvDsnConst
