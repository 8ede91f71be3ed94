// Field definitions and fields of the data-access layer.  A field
// definition describes a column of a data set (name, field type, size); a
// field carries that column's value in the current record.  The data sets
// that own them are built on these.
#pragma once

#include "data/Export.h"
#include "data/FieldTypes.h"
#include "rtl/Variant.h"

#include <QString>

class DATA_EXPORT TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(QString name, TFieldType type, int size) : name_(std::move(name)), dataType_(type), size_(size) {}

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    // The declared size (characters, bytes or digits by type); 0 for none.
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }

private:
    QString name_;
    TFieldType dataType_ = ftUnknown;
    int size_ = 0;
};

class DATA_EXPORT TField {
public:
    TField(QString fieldName, TFieldType type, int size = 0);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;
    virtual ~TField();

    const QString& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    bool IsNull() const { return value_.isNull(); }

    // The value; null when the field holds none.
    virtual Variant Value() const { return value_; }
    // Stores the value converted to the variant type of the field type
    // (null stays null; a type without a variant form keeps the value as
    // given).  A value that does not convert raises EVariantTypeCastError
    // and leaves the old one.
    virtual void SetValue(const Variant& value);

private:
    QString fieldName_;
    TFieldType dataType_;
    int size_;
    Variant value_ = Variant::null();
};
