// The explorer's small variant and field-type routines: value classes,
// texts of values, equality, arrays, field-type names and compatibility.
#pragma once

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/Export.h"
#include "data/FieldTypes.h"
#include "data/Fields.h"
#include "rtl/Variant.h"

namespace DbExplIF {

// The value class of a variant type code (array and reference flags aside):
// the integer, float and currency codes are numbers, varDate a date, our
// string type (and varOleStr) a string; error, Boolean and variant "other";
// everything else (null, empty, varUString, 64-bit and unsigned integers)
// unknown.
CLASSICDBBROWSER_EXPORT TValueClass VarTypeClass(TVarType type);
CLASSICDBBROWSER_EXPORT TValueClass VarClass(const Variant& value);
CLASSICDBBROWSER_EXPORT TValueClass FieldClass(TFieldType type);

// The value as text: empty for null, "????" when the conversion raises.
CLASSICDBBROWSER_EXPORT QString VToS(const Variant& value);
// Null for the empty text, else a string value.
CLASSICDBBROWSER_EXPORT Variant SToV(const QString& text);
// True when each is null or an empty string; else the variant equality,
// false when the comparison raises.
CLASSICDBBROWSER_EXPORT bool VarEqual(const Variant& a, const Variant& b);
CLASSICDBBROWSER_EXPORT Variant VarDefault(const Variant& value, const Variant& defaultValue);
// A null array becomes a one-element array; otherwise the upper bound grows
// by one and the value is stored there.
CLASSICDBBROWSER_EXPORT void VarArrayAppend(Variant& array, const Variant& value);

// Read or write a field through its variant value.
CLASSICDBBROWSER_EXPORT void VarSetField(Variant& value, const TField& field);
CLASSICDBBROWSER_EXPORT void FSetValue(TField& field, const Variant& value);

// The field type whose name equals the text exactly, else ftUnknown.
CLASSICDBBROWSER_EXPORT TFieldType FieldTypeOf(const QString& name);
CLASSICDBBROWSER_EXPORT QString FieldTypeStrOf(TFieldType type);
// Whether a field of the given type and size fits a definition of the
// given type and size (sizes agree or either is 0; the types are equal or
// the definition's type accepts the field's; a type beyond the first 56
// never fits).
CLASSICDBBROWSER_EXPORT bool FieldTypeFits(TFieldType definitionType, int definitionSize, TFieldType fieldType,
                                           int fieldSize);

} // namespace DbExplIF
