// The class library's TValue: one value of a few kinds (empty, Boolean,
// integer, string, object).  An object value holds a guarded pointer: an
// object freed while the value lives reads as nil.  The As... readers raise
// EInvalidCast when the value is of another kind.
#pragma once

#include "rtl/Export.h"

#include <QObject>
#include <QPointer>
#include <QString>

class RTL_EXPORT TValue {
public:
    enum class Kind { Empty, Boolean, Integer, String, Object };

    TValue() = default;
    TValue(bool b) : kind_(Kind::Boolean), int_(b ? 1 : 0) {}
    TValue(int i) : kind_(Kind::Integer), int_(i) {}
    TValue(qint64 i) : kind_(Kind::Integer), int_(i) {}
    TValue(const QString& s) : kind_(Kind::String), string_(s) {}
    TValue(const char*) = delete; // say QStringLiteral: a literal would become a Boolean
    TValue(QObject* o) : kind_(Kind::Object), object_(o) {}
    TValue(std::nullptr_t) : kind_(Kind::Object) {}

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsBoolean() const { return kind_ == Kind::Boolean; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBoolean() const;
    qint64 AsInteger() const;
    QString AsString() const;
    // Nil for the nil object.
    QObject* AsObject() const;
    // Any value as text: empty for the empty value, "True"/"False", the
    // decimal number, the string, "nil" or the object's class name.
    QString ToString() const;
    // The kind's name as errors show it ("Boolean", "Integer", ...).
    static QString KindName(Kind k);

    // Same kind and same content (objects by identity).
    bool operator==(const TValue& other) const;

private:
    Kind kind_ = Kind::Empty;
    qint64 int_ = 0;
    QString string_;
    QPointer<QObject> object_;
};
