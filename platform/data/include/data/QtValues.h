// Values between Qt's variants (what Qt SQL gives and binds) and the class
// library's data layer: variants, field types and parameters.  Dates are
// TDateTime values (days since 1899-12-30); a parameter's date is bound as
// UTC; a byte array reads as Latin-1 text.
#pragma once

#include "data/Export.h"
#include "data/FieldTypes.h"
#include "data/Params.h"
#include "rtl/Variant.h"

#include <QMetaType>
#include <QVariant>

DATA_EXPORT Variant VariantOfQVariant(const QVariant& v);
// The field type of a column's Qt type; ftUnknown for others.
DATA_EXPORT TFieldType FieldTypeOfMetaType(const QMetaType& type);
DATA_EXPORT QVariant QVariantOfParam(const TParam& p);
// The field type a value binds as: its kind of number, boolean, date or
// text; ftUnknown for null.
DATA_EXPORT TFieldType FieldTypeOfValue(const Variant& v);
// A value as Qt binds it (a parameter of FieldTypeOfValue's type).
DATA_EXPORT QVariant QVariantOfValue(const Variant& v);
