// Field definitions and fields (see Fields.h).
#include "data/Fields.h"

TField::TField(QString fieldName, TFieldType type, int size)
    : fieldName_(std::move(fieldName)), dataType_(type), size_(size)
{}

TField::~TField() = default;

void TField::SetValue(const Variant& value) { value_ = VarAsFieldType(value, dataType_); }
