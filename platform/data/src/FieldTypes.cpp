// Field types (see FieldTypes.h).
#include "data/FieldTypes.h"

#include <array>

namespace {

// One entry of the table below. Its place is the field type's ordinal, so a new type must be
// entered at the same place as in the enumeration. Too many entries do not compile, but a missing
// one does and leaves a null name at the end.
struct FieldTypeInfo {
    const char* name;
    TVarType varType;
};

// The array flag joined with the element type: binary fields are held as arrays of bytes.
constexpr TVarType bytes = varArray | varByte;

// In ordinal order.
constexpr std::array<FieldTypeInfo, FieldTypeCount> fieldTypes{{
    {"ftUnknown", varEmpty},
    {"ftString", varString},
    {"ftSmallint", varSmallint},
    {"ftInteger", varInteger},
    {"ftWord", varWord},
    {"ftBoolean", varBoolean},
    {"ftFloat", varDouble},
    {"ftCurrency", varCurrency},
    {"ftBCD", varCurrency},
    {"ftDate", varDate},
    {"ftTime", varDate},
    {"ftDateTime", varDate},
    {"ftBytes", bytes},
    {"ftVarBytes", bytes},
    {"ftAutoInc", varInteger},
    {"ftBlob", bytes},
    {"ftMemo", varString},
    {"ftGraphic", bytes},
    {"ftFmtMemo", varString},
    {"ftParadoxOle", bytes},
    {"ftDBaseOle", bytes},
    {"ftTypedBinary", bytes},
    {"ftCursor", varEmpty},
    {"ftFixedChar", varString},
    {"ftWideString", varString},
    {"ftLargeint", varInt64},
    {"ftADT", varEmpty},
    {"ftArray", varEmpty},
    {"ftReference", varEmpty},
    {"ftDataSet", varEmpty},
    {"ftOraBlob", bytes},
    {"ftOraClob", varString},
    {"ftVariant", varVariant},
    {"ftInterface", varUnknown},
    {"ftIDispatch", varDispatch},
    {"ftGuid", varString},
    {"ftTimeStamp", varDate},
    {"ftFMTBcd", varDouble},
    {"ftFixedWideChar", varString},
    {"ftWideMemo", varString},
    {"ftOraTimeStamp", varDate},
    {"ftOraInterval", varString},
    {"ftLongWord", varLongWord},
    {"ftShortint", varShortInt},
    {"ftByte", varByte},
    {"ftExtended", varDouble},
    {"ftConnection", varEmpty},
    {"ftParams", varEmpty},
    {"ftStream", bytes},
    {"ftTimeStampOffset", varDate},
    {"ftObject", varEmpty},
    {"ftSingle", varSingle},
    {"ftLargeUint", varUInt64},
    {"ftJson", varString},
    {"ftXml", varString},
    {"ftTimeOffset", varDate},
    {"ftInterval", varString},
}};

} // namespace

// An ordinal beyond the table gives an empty name instead of reading past its end.
QString FieldTypeName(TFieldType type)
{
    return int(type) < FieldTypeCount ? QString::fromLatin1(fieldTypes[type].name) : QString();
}

// An ordinal beyond the table counts as having no variant type, so VarAsFieldType leaves the value
// as it is.
TVarType FieldTypeToVarType(TFieldType type)
{
    return int(type) < FieldTypeCount ? fieldTypes[type].varType : varEmpty;
}

// Compares exactly, letter case included; "ftinteger" is not found. On false, type keeps what it
// held.
bool FieldTypeFromName(const QString& name, TFieldType& type)
{
    for (int i = 0; i < FieldTypeCount; ++i) {
        if (name == QLatin1String(fieldTypes[std::size_t(i)].name)) {
            type = TFieldType(i);
            return true;
        }
    }
    return false;
}

// Null stays null for every type. Types without a variant type of their own, such as ftDataSet,
// and ftVariant, which takes any value, pass it through unchanged; for the rest the variant
// converts itself, to varSmallint for ftSmallint.
Variant VarAsFieldType(const Variant& value, TFieldType type)
{
    const TVarType varType = FieldTypeToVarType(type);
    if (value.isNull() || varType == varEmpty || varType == varVariant) return value;
    return value.asType(varType);
}
