// Reading and replacing a root property of a TPolyxFormStream as a variant:
// the class library's variant reading and writing of object-stream values.
#include "formfiletranslator/PolyxFormUtils.h"

#include "rtl/BinaryFormReader.h"
#include "rtl/StringValues.h"

#include "translationkernel/PolyxIntlUtils.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

using FormScan = kx::objstream::BinaryFormReader;
using kx::objstream::readError;

namespace {

// Converts root property values between the form's binary stream and QVariant. A value in the
// stream is a type byte followed by its data, and lists nest, so readVariant and writeVariant call
// themselves with a bounded depth. GetRootProp decodes the value found in content_; SetRootProp
// encodes a whole new property, removes the old one and inserts the new bytes. Both switch the
// thread to the form's locale during the conversion and restore it when the conversion throws.
double extendedBytesToDouble(const QByteArray& raw)
{
    quint64 mantissa = 0;
    std::memcpy(&mantissa, raw.constData(), 8);
    const quint16 se =
        static_cast<quint16>(static_cast<unsigned char>(raw[8]) | (static_cast<unsigned char>(raw[9]) << 8));
    // The low 15 bits are the exponent with a bias of 16383, the top bit is the sign. The mantissa
    // carries its integer bit explicitly, hence the further 63: exponent 16383 with mantissa
    // 0x8000000000000000 gives 2^63 * 2^-63 = 1.
    const int exponent = se & 0x7FFF;
    double v;
    // The shift drops the integer bit; if nothing remains, the value is an infinity, otherwise a
    // NaN.
    if (exponent == 0x7FFF) v = (mantissa << 1) == 0 ? INFINITY : NAN;
    else if (exponent == 0 && mantissa == 0) v = 0.0;
    else v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (se & 0x8000) ? -v : v;
}

// A double as the stream's 80-bit float.
QByteArray doubleToExtendedBytes(double d)
{
    QByteArray out(10, '\0');
    quint16 se = std::signbit(d) ? 0x8000 : 0;
    quint64 mantissa = 0;
    if (std::isnan(d)) {
        se |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(d)) {
        se |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (d != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(d), &e); // m in [0.5, 1)
        // m is below 1, so the product fits 64 bits, and m of at least 0.5 sets the top bit. For
        // 1.0, frexp gives m = 0.5 and e = 1: the mantissa becomes 2^63 and the exponent 1 - 1 +
        // 16383 = 16383.
        mantissa = static_cast<quint64>(std::ldexp(m, 64));
        se |= static_cast<quint16>(e - 1 + 16383);
    }
    std::memcpy(out.data(), &mantissa, 8);
    out[8] = static_cast<char>(se & 0xFF);
    out[9] = static_cast<char>(se >> 8);
    return out;
}

template <class T>
void putFixed(QByteArray& out, T v)
{
    char b[sizeof(T)];
    // Copies the value in the machine's own byte order, so T has to be a plain type without
    // pointers or padding that matters.
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

void putInteger(QByteArray& out, qint64 v)
{
    // The narrowest type that holds the value is chosen: 127 takes vaInt8, 128 already needs
    // vaInt16. The variant's own integer width is therefore not kept.
    if (v >= -128 && v <= 127) {
        out += static_cast<char>(vaInt8);
        putFixed(out, static_cast<qint8>(v));
    } else if (v >= -32768 && v <= 32767) {
        out += static_cast<char>(vaInt16);
        putFixed(out, static_cast<qint16>(v));
    } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        out += static_cast<char>(vaInt32);
        putFixed(out, static_cast<qint32>(v));
    } else {
        out += static_cast<char>(vaInt64);
        putFixed(out, v);
    }
}

// The class library's date-time: days since 30 December 1899.
double toDateTime(const QDateTime& dt)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // 86400000 is the number of milliseconds in a day, so 36 hours after the epoch give 1.5.
    return static_cast<double>(epoch.msecsTo(dt)) / 86400000.0;
}

void writeVariant(QByteArray& out, const QVariant& v, int depth)
{
    // The limit stops the recursion for lists nested too deeply before it can exhaust the stack;
    // readVariant applies the same one.
    if (depth > kMaxObjectNesting) throw EFilerError(QStringLiteral("Form nesting too deep"));
    // An invalid variant is written as vaNil, whereas a valid variant holding a null pointer
    // reaches the default case and becomes vaNull. readVariant makes the same distinction.
    if (!v.isValid()) {
        out += static_cast<char>(vaNil);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: out += static_cast<char>(v.toBool() ? vaTrue : vaFalse); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long: putInteger(out, v.toLongLong()); return;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        // Values up to the signed 64-bit maximum share the signed encodings; vaQWord is left for
        // the larger ones.
        if (u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            putInteger(out, static_cast<qint64>(u));
        } else {
            out += static_cast<char>(vaQWord);
            putFixed(out, static_cast<quint64>(u));
        }
        return;
    }
    case QMetaType::Float:
        out += static_cast<char>(vaSingle);
        putFixed(out, v.toFloat());
        return;
    case QMetaType::Double:
        out += static_cast<char>(vaExtended);
        out += doubleToExtendedBytes(v.toDouble());
        return;
    case QMetaType::QDateTime:
        out += static_cast<char>(vaDate);
        putFixed(out, toDateTime(v.toDateTime()));
        return;
    case QMetaType::QVariantList: {
        out += static_cast<char>(vaList);
        for (const QVariant& e : v.toList()) writeVariant(out, e, depth + 1);
        out += static_cast<char>(vaNull);
        return;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        kx::objstream::appendStringValue(out, v.toString());
        return;
    }
    default:
        if (v.isNull()) {
            out += static_cast<char>(vaNull);
            return;
        }
        throw EFilerError(
            QStringLiteral("Invalid variant type for a form property: %1").arg(QString::fromLatin1(v.typeName())));
    }
}

QVariant readVariant(FormScan& r, int depth)
{
    if (depth > kMaxObjectNesting) readError("Form nesting too deep");
    // The top bit of the type byte is ignored, so 0x82 is read as type 2.
    const std::uint8_t type = r.byte() & 0x7F;
    switch (type) {
    case vaNil: return QVariant();
    case vaNull: return QVariant::fromValue(nullptr);
    case vaInt8: return static_cast<int>(r.fixed<qint8>());
    case vaInt16: return static_cast<int>(r.fixed<qint16>());
    case vaInt32: return static_cast<int>(r.fixed<qint32>());
    case vaInt64: return static_cast<qlonglong>(r.fixed<qint64>());
    case vaQWord: return static_cast<qulonglong>(r.fixed<quint64>());
    case vaExtended: return extendedBytesToDouble(r.bytes(10));
    case vaSingle: return r.fixed<float>();
    // Currency is an integer count of ten-thousandths: 12345 gives 1.2345.
    case vaCurrency: return static_cast<double>(r.fixed<qint64>()) / 10000;
    // A date comes back as its day count in a plain double, not as a QDateTime.
    case vaDate: return r.fixed<double>();
    case vaFalse: return false;
    case vaTrue: return true;
    case vaIdent: return QString::fromUtf8(r.shortStr());
    case vaString: return kx::objstream::string8Text(r.shortStr());
    case vaLString: return kx::objstream::string8Text(r.bytes(r.length32()));
    case vaUTF8String: return QString::fromUtf8(r.bytes(r.length32()));
    case vaWString:
    case vaUString: {
        const qint32 n = r.length32();
        // The length counts 16-bit units. The bytes are asked for before the string is allocated,
        // and the product is formed in 64 bits so that a large length cannot overflow it.
        r.need(static_cast<qint64>(n) * 2);
        QString s(n, Qt::Uninitialized);
        for (qint32 i = 0; i < n; ++i) s[i] = QChar(r.fixed<quint16>());
        return s;
    }
    case vaList: {
        QVariantList list;
        while (r.peek() != vaNull) list << readVariant(r, depth + 1);
        // The loop only peeked at the closing vaNull. It is consumed here so that an enclosing
        // list goes on with its next element.
        r.byte();
        return list;
    }
    default: readError("Invalid property value");
    }
}

} // namespace

QVariant TPolyxFormStream::GetRootProp(const QString& propName)
{
    // A missing property gives an invalid variant, as does a stored vaNil; callers who must tell
    // them apart need RootPropExists.
    if (!RootPropExists(propName)) return QVariant();
    const std::uint32_t previous = PolyxSetThreadLocale(lcid_);
    try {
        FormScan r(content_, propValuePos_);
        QVariant v = readVariant(r, 0);
        PolyxSetThreadLocale(previous);
        return v;
    } catch (...) {
        PolyxSetThreadLocale(previous);
        throw;
    }
}

void TPolyxFormStream::SetRootProp(const QString& propName, const QVariant& value)
{
    if (content_.isEmpty()) throw EFilerError(QStringLiteral("No form is loaded"));
    const QByteArray name = propName.toUtf8();
    // The name is stored behind a single length byte, so the limit of 255 applies to its UTF-8
    // bytes, not its characters.
    if (name.isEmpty() || name.size() > 255)
        throw EFilerError(QStringLiteral("Invalid property name: %1").arg(propName));
    QByteArray property;
    property += static_cast<char>(name.size());
    property += name;
    const std::uint32_t previous = PolyxSetThreadLocale(lcid_);
    try {
        // The value is encoded completely before the form is touched, so a variant that cannot be
        // written leaves the old property in place.
        writeVariant(property, value, 0);
    } catch (...) {
        PolyxSetThreadLocale(previous);
        throw;
    }
    PolyxSetThreadLocale(previous);
    // Removing first keeps the name from standing there twice. The new property goes to the
    // position that rootPropertiesPos() gives after the removal, not to the old one's place.
    RemoveRootProp(propName);
    insertRootProperties(property);
}

void TPolyxFormStream::insertRootProperties(const QByteArray& properties)
{
    content_.insert(rootPropertiesPos(), properties);
    // The insertion moves the bytes behind it, so remembered positions no longer hold and are
    // reset; the data size is then brought in line with the new length.
    propNamePos_ = propValuePos_ = -1;
    setDataSize();
}
