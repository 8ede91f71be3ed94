// The data-access layer's field types: one ordinal per kind of field, its
// name ("ftString") and the variant type its values take.
//
// The ordinals are fixed (stored definitions and value lists name them by
// number): unknown 0, BLOB 15, memo 16, graphic 17.  Our port has one string
// type, so every text field maps to varString.
#pragma once

#include "data/Export.h"
#include "rtl/Variant.h"

#include <QString>

#include <cstdint>

enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
    // The types our drivers add: unsigned 64-bit integers, JSON and XML
    // documents, a time with a zone offset and an interval of time.
    ftLargeUint,
    ftJson,
    ftXml,
    ftTimeOffset,
    ftInterval,
};

// How many field types there are (ordinals 0 .. FieldTypeCount - 1).
inline constexpr int FieldTypeCount = int(ftInterval) + 1;

// The name of a field type ("ftUnknown", "ftString", ...); empty beyond
// the last type.
DATA_EXPORT QString FieldTypeName(TFieldType type);
// The variant type of a field type's values (FieldTypeVarMap): varEmpty
// for the types without a variant form (cursors, data sets, ...).
DATA_EXPORT TVarType FieldTypeToVarType(TFieldType type);
// The value converted to the variant type of the field type: null stays
// null, and a type without a variant form (varEmpty) or of any form
// (varVariant) keeps the value as given.  A value that does not convert
// raises EVariantTypeCastError.
DATA_EXPORT Variant VarAsFieldType(const Variant& value, TFieldType type);
// The field type of the name, compared exactly; false when no type has it.
DATA_EXPORT bool FieldTypeFromName(const QString& name, TFieldType& type);
