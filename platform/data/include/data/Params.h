// Parameters of commands, queries and stored procedures: a name, a
// direction ("ptInput", ...), a field type and a value.  The As...
// properties read and write the value in one type each (setting one also
// sets the data type); they are visible through Qt's meta-object, as the
// class library's published properties are.
#pragma once

#include "data/Export.h"
#include "data/FieldTypes.h"
#include "rtl/Variant.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TDataSet;

enum TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

inline constexpr int ParamTypeCount = int(ptResult) + 1;

// "ptUnknown", "ptInput", ...; empty beyond the last.
DATA_EXPORT QString ParamTypeName(TParamType type);
// The direction of the name, compared exactly; false when none has it.
DATA_EXPORT bool ParamTypeFromName(const QString& name, TParamType& type);

class DATA_EXPORT TParam : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int DataType READ DataTypeOrdinal WRITE SetDataTypeOrdinal)
    Q_PROPERTY(int ParamType READ ParamTypeOrdinal WRITE SetParamTypeOrdinal)
    Q_PROPERTY(int Precision MEMBER Precision)
    Q_PROPERTY(int NumericScale MEMBER NumericScale)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(bool IsNull READ IsNull)
    Q_PROPERTY(QString AsString READ AsString WRITE SetAsString)
    Q_PROPERTY(QString AsWideString READ AsString WRITE SetAsWideString)
    Q_PROPERTY(QString AsMemo READ AsString WRITE SetAsMemo)
    Q_PROPERTY(int AsInteger READ AsInteger WRITE SetAsInteger)
    Q_PROPERTY(int AsSmallInt READ AsInteger WRITE SetAsSmallInt)
    Q_PROPERTY(int AsWord READ AsInteger WRITE SetAsWord)
    Q_PROPERTY(qint64 AsLargeInt READ AsLargeInt WRITE SetAsLargeInt)
    Q_PROPERTY(double AsFloat READ AsFloat WRITE SetAsFloat)
    Q_PROPERTY(double AsSingle READ AsFloat WRITE SetAsSingle)
    Q_PROPERTY(double AsCurrency READ AsFloat WRITE SetAsCurrency)
    Q_PROPERTY(double AsBCD READ AsFloat WRITE SetAsBCD)
    Q_PROPERTY(bool AsBoolean READ AsBoolean WRITE SetAsBoolean)
    Q_PROPERTY(double AsDateTime READ AsDateTime WRITE SetAsDateTime)
    Q_PROPERTY(double AsDate READ AsDateTime WRITE SetAsDate)
    Q_PROPERTY(double AsTime READ AsDateTime WRITE SetAsTime)
    Q_PROPERTY(QByteArray AsBlob READ AsBlob WRITE SetAsBlob)
    Q_PROPERTY(QByteArray AsBytes READ AsBlob WRITE SetAsBytes)

public:
    explicit TParam(QString name = {}, TParamType paramType = ptInput, QObject* parent = nullptr);

    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptInput;
    int Precision = 0;
    int NumericScale = 0;
    int Size = 0;

    // The value; null after Clear, empty before anything is set.
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value);
    bool IsNull() const { return !dataSet_ && (value_.isNull() || value_.isEmpty()); }
    void Clear()
    {
        value_ = Variant::null();
        blob_.clear();
        dataSet_.reset();
    }

    // A data-set value (field type ftDataSet): the rows a server method
    // handed back, held by the parameter until its value changes.  Its
    // text (AsString) is empty.
    TDataSet* AsDataSet() const { return dataSet_.get(); }
    void SetAsDataSet(std::shared_ptr<TDataSet> dataSet);

    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    QByteArray AsBlob() const;

    void SetAsString(const QString& v) { set(Variant(v), ftString); }
    void SetAsWideString(const QString& v) { set(Variant(v), ftWideString); }
    void SetAsMemo(const QString& v) { set(Variant(v), ftMemo); }
    void SetAsInteger(int v) { set(Variant(v), ftInteger); }
    void SetAsSmallInt(int v) { set(Variant::fromInteger(v, varSmallint), ftSmallint); }
    void SetAsWord(int v) { set(Variant::fromInteger(v, varWord), ftWord); }
    void SetAsLargeInt(qint64 v) { set(Variant(static_cast<long long>(v)), ftLargeint); }
    void SetAsFloat(double v) { set(Variant(v), ftFloat); }
    void SetAsSingle(double v) { set(Variant::fromFloat(v, varSingle), ftSingle); }
    void SetAsCurrency(double v) { set(Variant(Currency::fromDouble(v)), ftCurrency); }
    void SetAsBCD(double v) { set(Variant(v), ftBCD); }
    void SetAsBoolean(bool v) { set(Variant(v), ftBoolean); }
    void SetAsDateTime(double v) { set(Variant::fromDate(v), ftDateTime); }
    void SetAsDate(double v) { set(Variant::fromDate(v), ftDate); }
    void SetAsTime(double v) { set(Variant::fromDate(v), ftTime); }
    void SetAsBlob(const QByteArray& v) { setBytes(v, ftBlob); }
    void SetAsBytes(const QByteArray& v) { setBytes(v, ftBytes); }

    int DataTypeOrdinal() const { return int(DataType); }
    void SetDataTypeOrdinal(int v);
    int ParamTypeOrdinal() const { return int(ParamType); }
    void SetParamTypeOrdinal(int v);

private:
    void set(const Variant& v, TFieldType type);
    void setBytes(const QByteArray& v, TFieldType type);

    QString name_;
    Variant value_;
    QByteArray blob_; // binary values (ftBlob, ftBytes, ...)
    std::shared_ptr<TDataSet> dataSet_;
};

// An ordered list of parameters that owns them.  Names are found ignoring
// letter case, as the class library does.
class DATA_EXPORT TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return int(items_.size()); }
    TParam* Items(int index) const;
    TParam* operator[](int index) const { return Items(index); }
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
    TParam* FindParam(const QString& name) const;
    // Raises EDatabaseError ("Parameter 'X' not found") when absent.
    TParam* ParamByName(const QString& name) const;
    void Clear() { items_.clear(); }
    // Out of range does nothing.
    void Delete(int index)
    {
        if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
    }

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// Errors of the data-access layer (a missing field or parameter, a data
// set that is not open).
class DATA_EXPORT EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message) : Exception(std::move(message)) {}
    ~EDatabaseError() override;
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};
