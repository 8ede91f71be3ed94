// Values between Qt's variants and the class library's data layer.
#include "data/QtValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Days from 1899-12-30, day zero of the library's date values, to 1970-01-01.
constexpr double kDaysTo1970 = 25569.0;

// Counts days since 1899-12-30 with the time as a fraction of a day, so noon on 1900-01-01 gives 2
// + 0.5 = 2.5.
double toDateTime(const QDate& date, const QTime& time)
{
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    return days + double(time.msecsSinceStartOfDay()) / 86400000.0;
}

} // namespace

Variant VariantOfQVariant(const QVariant& v)
{
    // Covers typed nulls as well, such as those readValue makes for a null column.
    if (v.isNull()) return Variant::null();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Variant(static_cast<long long>(v.toLongLong()));
    case QMetaType::Float:
    case QMetaType::Double: return Variant(v.toDouble());
    case QMetaType::QDate: return Variant::fromDate(toDateTime(v.toDate(), QTime(0, 0)));
    // A bare time is placed on day zero and so keeps only its fraction: 18:00 becomes 0.75.
    case QMetaType::QTime: return Variant::fromDate(toDateTime(QDate(1899, 12, 30), v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // The date and time are taken as the value shows them, with no conversion between time
        // zones.
        return Variant::fromDate(toDateTime(dt.date(), dt.time()));
    }
    // Latin-1 maps each byte to one character, so no byte is lost or merged as it could be in
    // decoding UTF-8.
    case QMetaType::QByteArray: return Variant(QString::fromLatin1(v.toByteArray()));
    default: return Variant(v.toString());
    }
}

TFieldType FieldTypeOfMetaType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::Long:
    case QMetaType::LongLong: return ftLargeint;
    case QMetaType::ULong:
    case QMetaType::ULongLong: return ftLargeUint;
    case QMetaType::Float:
    case QMetaType::Double: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QString: return ftWideString;
    default: return ftUnknown;
    }
}

// DataType, not the kind of value held, decides which reader is used and so what Qt receives. A
// null goes out as an invalid QVariant without a type, and types that have no case go out as text.
QVariant QVariantOfParam(const TParam& p)
{
    if (p.IsNull()) return QVariant();
    switch (p.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftLargeint:
    case ftAutoInc: return QVariant(p.AsLargeInt());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
    case ftExtended: return QVariant(p.AsFloat());
    case ftBoolean: return QVariant(p.AsBoolean());
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        const double v = p.AsDateTime();
        // The cast drops the fraction, so half a millisecond is added away from zero first to
        // round to the nearest one. A value of 25569.5 gives 43200000 ms, which is 1970-01-01
        // 12:00. UTC keeps the clock time as stored, and plain dates and times leave as a
        // QDateTime too.
        const qint64 ms = qint64((v - kDaysTo1970) * 86400000.0 + (v >= kDaysTo1970 ? 0.5 : -0.5));
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic: return QVariant(p.AsBlob());
    default: return QVariant(p.AsString());
    }
}

// Chooses a type wide enough for the whole family of a value: integers of every listed size become
// ftLargeint, and the real kinds ftFloat.
TFieldType FieldTypeOfValue(const Variant& v)
{
    switch (v.varType()) {
    case varNull:
    case varEmpty: return ftUnknown;
    case varBoolean: return ftBoolean;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return ftLargeint;
    case varSingle:
    case varDouble:
    case varCurrency: return ftFloat;
    case varDate: return ftDateTime;
    default: return ftWideString;
    }
}

QVariant QVariantOfValue(const Variant& v)
{
    // A temporary parameter lends its conversion, so values and parameters follow the same rules.
    // An integer 7 becomes ftLargeint and leaves as a 64-bit 7.
    TParam p;
    p.DataType = FieldTypeOfValue(v);
    p.SetValue(v);
    return QVariantOfParam(p);
}
