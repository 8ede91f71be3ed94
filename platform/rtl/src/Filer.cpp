// Defined properties written into and read from binary object streams.
#include "rtl/Filer.h"

#include <cstring>

namespace {

[[noreturn]] void filerReadError(const QString& what) { throw EReadError(what); }

template <class T>
void appendFixedValue(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

void appendShortString(QByteArray& out, const QByteArray& s)
{
    if (s.size() > 255) throw EFilerError(QStringLiteral("Name too long: %1").arg(QString::fromUtf8(s.left(64))));
    out += static_cast<char>(s.size());
    out += s;
}

} // namespace

TPersistent::~TPersistent() = default;
void TPersistent::DefineProperties(TFiler&) {}
TFiler::~TFiler() = default;

void TWriter::DefineProperty(const QByteArray& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    appendShortString(out_, name);
    writeData(*this);
}

void TWriter::WriteListBegin() { out_ += static_cast<char>(vaList); }
void TWriter::WriteListEnd() { out_ += static_cast<char>(vaNull); }

void TWriter::WriteString(const QString& s)
{
    bool sevenBit = true;
    for (const QChar c : s) sevenBit = sevenBit && c.unicode() < 0x80;
    if (!sevenBit) {
        // UTF-16 units as they are, so that any text reads back unchanged.
        out_ += static_cast<char>(vaWString);
        appendFixedValue(out_, static_cast<std::int32_t>(s.size()));
        for (const QChar c : s) appendFixedValue(out_, static_cast<std::uint16_t>(c.unicode()));
        return;
    }
    const QByteArray bytes = s.toLatin1();
    if (bytes.size() <= 255) {
        out_ += static_cast<char>(vaString);
        out_ += static_cast<char>(bytes.size());
    } else {
        out_ += static_cast<char>(vaLString);
        appendFixedValue(out_, static_cast<std::int32_t>(bytes.size()));
    }
    out_ += bytes;
}

void TWriter::WriteInteger(qint64 v)
{
    if (v >= -128 && v <= 127) {
        out_ += static_cast<char>(vaInt8);
        appendFixedValue(out_, static_cast<std::int8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
        out_ += static_cast<char>(vaInt16);
        appendFixedValue(out_, static_cast<std::int16_t>(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        out_ += static_cast<char>(vaInt32);
        appendFixedValue(out_, static_cast<std::int32_t>(v));
    } else {
        out_ += static_cast<char>(vaInt64);
        appendFixedValue(out_, static_cast<std::int64_t>(v));
    }
}

QByteArray TWriter::WriteObject(const QByteArray& className, const QByteArray& name, TPersistent& object,
                                const TPersistent* ancestor)
{
    TWriter w(ancestor);
    w.out_ = QByteArray(kFilerSignature, 4);
    appendShortString(w.out_, className);
    appendShortString(w.out_, name);
    object.DefineProperties(w);
    w.out_ += '\0'; // end of properties
    w.out_ += '\0'; // no children
    return w.out_;
}

std::uint8_t TReader::byte()
{
    if (pos_ >= data_.size()) filerReadError(QStringLiteral("Stream read error"));
    return static_cast<std::uint8_t>(data_[pos_++]);
}

QByteArray TReader::bytes(qint64 n)
{
    if (n < 0 || n > data_.size() - pos_) filerReadError(QStringLiteral("Stream read error"));
    QByteArray r = data_.mid(pos_, n);
    pos_ += n;
    return r;
}

template <class T>
T TReader::fixed()
{
    const QByteArray b = bytes(sizeof(T));
    T v;
    std::memcpy(&v, b.constData(), sizeof(T));
    return v;
}

TValueType TReader::NextValue() const
{
    if (pos_ >= data_.size()) filerReadError(QStringLiteral("Stream read error"));
    return static_cast<TValueType>(static_cast<std::uint8_t>(data_[pos_]));
}

void TReader::ReadListBegin()
{
    if (byte() != vaList) filerReadError(QStringLiteral("Invalid property value"));
}

void TReader::ReadListEnd()
{
    if (byte() != vaNull) filerReadError(QStringLiteral("Invalid property value"));
}

QString TReader::ReadString()
{
    switch (byte()) {
    case vaString: return QString::fromLatin1(bytes(byte()));
    case vaLString: return QString::fromLatin1(bytes(fixed<std::int32_t>()));
    case vaUTF8String: return QString::fromUtf8(bytes(fixed<std::int32_t>()));
    case vaWString:
    case vaUString: {
        const std::int32_t n = fixed<std::int32_t>();
        if (n < 0) filerReadError(QStringLiteral("Stream read error"));
        const QByteArray units = bytes(static_cast<qint64>(n) * 2);
        QString s(n, Qt::Uninitialized);
        for (std::int32_t i = 0; i < n; ++i) {
            std::uint16_t u;
            std::memcpy(&u, units.constData() + 2 * i, 2);
            s[i] = QChar(u);
        }
        return s;
    }
    default: filerReadError(QStringLiteral("Invalid property value"));
    }
}

qint64 TReader::ReadInteger()
{
    switch (byte()) {
    case vaInt8: return fixed<std::int8_t>();
    case vaInt16: return fixed<std::int16_t>();
    case vaInt32: return fixed<std::int32_t>();
    case vaInt64: return fixed<std::int64_t>();
    default: filerReadError(QStringLiteral("Invalid property value"));
    }
}

void TReader::DefineProperty(const QByteArray& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    if (handled_ || !readData || name.compare(property_, Qt::CaseInsensitive) != 0) return;
    handled_ = true;
    readData(*this);
}

void TReader::ReadObject(const QByteArray& binary, TPersistent& object)
{
    TReader r(binary);
    if (r.bytes(4) != QByteArray(kFilerSignature, 4)) filerReadError(QStringLiteral("Invalid stream format"));
    if ((r.NextValue() & 0xF0) == 0xF0) {
        const std::uint8_t flags = r.byte() & 0x0F;
        if (flags & ffChildPos) r.ReadInteger();
    }
    const QByteArray className = r.bytes(r.byte());
    r.bytes(r.byte()); // the object's name
    while (r.NextValue() != vaNull) {
        r.property_ = r.bytes(r.byte());
        r.handled_ = false;
        object.DefineProperties(r);
        if (!r.handled_)
            filerReadError(QStringLiteral("Error reading %1.%2: Property %2 does not exist")
                               .arg(QString::fromLatin1(className), QString::fromLatin1(r.property_)));
    }
    r.byte();
    if (r.byte() != vaNull) filerReadError(QStringLiteral("Child objects are not read here"));
}
