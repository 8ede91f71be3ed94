// The explorer's variant and field-type routines (see ExploreValues.h).
#include "classicdbbrowser/ExploreValues.h"

#include <algorithm>

namespace DbExplIF {

// The mask strips the modifier bits first, so an array or by-reference variant classes like its
// element type. A type not listed below gives vcUnknown.
TValueClass VarTypeClass(TVarType type)
{
    switch (type & varTypeMask) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varByte: return vcNumber;
    case varDate: return vcDate;
    case varOleStr:
    case varString: return vcString;
    case varError:
    case varBoolean:
    case varVariant: return vcOther;
    default: return vcUnknown;
    }
}

TValueClass VarClass(const Variant& value) { return VarTypeClass(value.varType()); }

TValueClass FieldClass(TFieldType type) { return VarTypeClass(FieldTypeToVarType(type)); }

QString VToS(const Variant& value)
{
    if (value.isNull()) return QString();
    try {
        return value.toString();
    } catch (const Exception&) {
        return QStringLiteral("????");
    }
}

// Empty text turns into Null, so a null value survives VToS and SToV, while an empty string comes
// back as Null.
Variant SToV(const QString& text) { return text.isEmpty() ? Variant::null() : Variant(text); }

namespace {
bool nullOrEmptyString(const Variant& v) { return v.isNull() || (v.varType() == varString && v.toString().isEmpty()); }
} // namespace

// Null and the empty string count as equal here. Two values whose comparison throws count as
// different.
bool VarEqual(const Variant& a, const Variant& b)
{
    if (nullOrEmptyString(a) && nullOrEmptyString(b)) return true;
    try {
        return a == b;
    } catch (const Exception&) {
        return false;
    }
}

Variant VarDefault(const Variant& value, const Variant& defaultValue) { return value.isNull() ? defaultValue : value; }

void VarArrayAppend(Variant& array, const Variant& value)
{
    // The first append turns Null into an array with bounds 0 to 0; each later one raises the high
    // bound by one and fills the new slot.
    if (array.isNull()) {
        array = Variant::array(0, 0);
        array.put(0, value);
        return;
    }
    const int high = array.highBound() + 1;
    array.redimHigh(high);
    array.put(high, value);
}

void VarSetField(Variant& value, const TField& field) { value = field.Value(); }

void FSetValue(TField& field, const Variant& value) { field.SetValue(value); }

TFieldType FieldTypeOf(const QString& name)
{
    TFieldType type = ftUnknown;
    return FieldTypeFromName(name, type) ? type : ftUnknown;
}

QString FieldTypeStrOf(TFieldType type) { return FieldTypeName(type); }

bool FieldTypeFits(TFieldType definitionType, int definitionSize, TFieldType fieldType, int fieldSize)
{
    // This comes before the equality test, so a type numbered 56 or above does not fit even
    // itself.
    if (int(definitionType) >= 56 || int(fieldType) >= 56) return false;
    // A size of 0 matches every size: 0 against 20 passes, 10 against 20 fails even for equal
    // types.
    if (definitionSize != 0 && fieldSize != 0 && definitionSize != fieldSize) return false;
    if (definitionType == fieldType) return true;
    auto in = [](TFieldType t, std::initializer_list<TFieldType> set) {
        return std::find(set.begin(), set.end(), t) != set.end();
    };
    switch (definitionType) {
    case ftSmallint:
    case ftWord: return in(fieldType, {ftSmallint, ftWord});
    case ftFloat:
    case ftCurrency:
    case ftBCD: return in(fieldType, {ftFloat, ftCurrency, ftBCD});
    // These cases work one way: an ftTimeStamp definition takes an ftDateTime field, but an
    // ftDateTime definition takes no ftTimeStamp field.
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset: return fieldType == ftDateTime;
    case ftFixedWideChar: return fieldType == ftWideString;
    case ftOraInterval: return fieldType == ftString;
    default: return false;
    }
}

} // namespace DbExplIF
