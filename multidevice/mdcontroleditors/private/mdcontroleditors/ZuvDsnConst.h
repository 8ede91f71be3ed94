// The user-visible texts the multi-device control editors share, and the
// names of the kinds of list-view appearance objects.  Placeholders follow
// the class library's Format (rtl/Format.h):
//
//     Format(SUnnamedTab, {3, "TabItem"});   // "Unnamed TabItem 3"
#pragma once

#include "mdcontroleditors/Export.h"

#include <QString>

#include <array>

#define MDCE_STRING(Id, Text) MDCONTROLEDITORS_EXPORT extern const QString Id;
#include "mdcontroleditors/ZuvDsnConstTexts.inc"
#undef MDCE_STRING

namespace ZuvDsnConst {

// The kinds of appearance objects of a list-view item.
enum class TAppearanceObject { Text, Image, Accessory, TextButton, GlyphButton };
inline constexpr int AppearanceObjectCount = 5;

// The ZUV class of each kind, by ordinal.
MDCONTROLEDITORS_EXPORT extern const std::array<QString, AppearanceObjectCount> ObjectAppearanceClass;
// The name pattern of a new object of each kind ("Text%d"), by ordinal.
MDCONTROLEDITORS_EXPORT extern const std::array<QString, AppearanceObjectCount> ObjectAppearanceFormat;

inline const QString& AppearanceClassOf(TAppearanceObject kind) { return ObjectAppearanceClass[std::size_t(kind)]; }
inline const QString& AppearanceFormatOf(TAppearanceObject kind) { return ObjectAppearanceFormat[std::size_t(kind)]; }

} // namespace ZuvDsnConst
