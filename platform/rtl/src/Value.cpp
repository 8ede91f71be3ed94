// TValue (see Value.h).
#include "rtl/Value.h"

#include "rtl/Exceptions.h"

namespace {
// Does not return, so the readers below can go straight on to the stored member after their kind
// test.
[[noreturn]] void castError(TValue::Kind from, TValue::Kind to)
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 value read as %2")
                           .arg(TValue::KindName(from), TValue::KindName(to)));
}
} // namespace

QString TValue::KindName(Kind k)
{
    switch (k) {
    case Kind::Empty: return QStringLiteral("empty");
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Integer: return QStringLiteral("Integer");
    case Kind::String: return QStringLiteral("string");
    case Kind::Object: return QStringLiteral("object");
    }
    return {};
}

bool TValue::AsBoolean() const
{
    // Reads are strict and nothing is converted: an Integer 1 read as a Boolean raises.
    if (kind_ != Kind::Boolean) castError(kind_, Kind::Boolean);
    // Booleans share int_ with integers, which is why kind_ has to be tested first.
    return int_ != 0;
}

qint64 TValue::AsInteger() const
{
    if (kind_ != Kind::Integer) castError(kind_, Kind::Integer);
    return int_;
}

QString TValue::AsString() const
{
    if (kind_ != Kind::String) castError(kind_, Kind::String);
    return string_;
}

QObject* TValue::AsObject() const
{
    if (kind_ != Kind::Object) castError(kind_, Kind::Object);
    return object_.data();
}

QString TValue::ToString() const
{
    switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Boolean: return int_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer: return QString::number(int_);
    case Kind::String: return string_;
    // An object shows as its class name, not its contents; a null pointer shows as nil.
    case Kind::Object: return object_ ? QString::fromLatin1(object_->metaObject()->className()) : QStringLiteral("nil");
    }
    return {};
}

bool TValue::operator==(const TValue& other) const
{
    // Without this test Boolean true and Integer 1 would compare equal, as both are held in int_.
    if (kind_ != other.kind_) return false;
    switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Boolean:
    case Kind::Integer: return int_ == other.int_;
    case Kind::String: return string_ == other.string_;
    // Objects are equal only when they are the same instance; two null pointers are equal too.
    case Kind::Object: return object_.data() == other.object_.data();
    }
    return false;
}
