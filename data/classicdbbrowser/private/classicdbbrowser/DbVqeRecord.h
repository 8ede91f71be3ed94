// The fields of the engine's descriptor records: where each sits (the
// running sum of the sizes before it) and how its bytes convert to and from
// a property's value by the property's data type.
//
//   ftString                text of the given size, zero-terminated, in the
//                           locale's character set
//   ftSmallint              16-bit signed          -> integer
//   ftInteger, ftAutoInc    32-bit signed          -> integer
//   ftWord                  16-bit unsigned        -> integer
//   ftBoolean               16-bit, 0 false        -> boolean
//   ftFloat, ftCurrency     64-bit float           -> float
//   ftDate                  32-bit days, day 1 being 1 January of year 1
//   ftTime                  32-bit milliseconds since midnight
//   ftDateTime              64-bit float milliseconds since year 1
//   ftBytes, ftVarBytes     not stored (no bytes, null)
//
// Numbers are little-endian.  A date or time out of range reads as null.
#pragma once

#include "classicdbbrowser/Export.h"

#include "data/FieldTypes.h"
#include "rtl/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace DbVqe {

inline const QString SContextUnknownFieldType = QStringLiteral("DbVQE: Unknown field type");

// The bytes a field of the type takes (a text its size; other types of
// no fixed size their size as given).
CLASSICDBBROWSER_EXPORT int RecordFieldSize(TFieldType type, int dataSize);
// The offset of each field (type, size): the sum of the sizes before it;
// "Internal error" when a record grows past 16-bit offsets.
CLASSICDBBROWSER_EXPORT QList<int> RecordOffsets(const QList<std::pair<TFieldType, int>>& fields);
// The field's value from the record; a field reaching past the record's
// end or of a type not listed is "Internal error" ("DbVQE: Unknown field
// type" for the type).
CLASSICDBBROWSER_EXPORT Variant ReadRecordField(const QByteArray& record, int offset, TFieldType type, int dataSize,
                                                const QString& locale);
// Writes the value (null: zero bytes) at the offset, growing the record as
// needed; a text is cut to the size less its terminator.  Any type not
// listed is "Internal error", "DbVQE: Unknown field type".
CLASSICDBBROWSER_EXPORT void WriteRecordField(QByteArray& record, int offset, TFieldType type, int dataSize,
                                              const Variant& value, const QString& locale);

} // namespace DbVqe
