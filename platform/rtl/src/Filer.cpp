// Defined properties written into and read from binary object streams.
#include "rtl/Filer.h"

#include "rtl/CodePages.h"
#include "rtl/StringValues.h"

#include "ObjectStreamValues.h"

#include <cstdint>
#include <cstring>

namespace {

using kx::objstream::readError;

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

void TFiler::DefineBinaryProperty(const QByteArray& name, const std::function<void(const QByteArray&)>& readData,
                                  const std::function<QByteArray()>& writeData, bool hasData)
{
    DefineProperty(
        name, [readData](TReader& r) { readData(r.ReadBinary()); },
        [writeData](TWriter& w) { w.WriteBinary(writeData()); }, hasData);
}

void TWriter::DefineProperty(const QByteArray& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    WritePropName(name);
    writeData(*this);
}

void TWriter::WritePropName(const QByteArray& name) { appendShortString(out_, propPath_ + name); }

void TWriter::WriteIdent(const QByteArray& ident)
{
    if (ident.compare("False", Qt::CaseInsensitive) == 0) {
        out_ += static_cast<char>(vaFalse);
    } else if (ident.compare("True", Qt::CaseInsensitive) == 0) {
        out_ += static_cast<char>(vaTrue);
    } else if (ident.compare("nil", Qt::CaseInsensitive) == 0) {
        out_ += static_cast<char>(vaNil);
    } else if (ident.compare("Null", Qt::CaseInsensitive) == 0) {
        out_ += static_cast<char>(vaNull);
    } else {
        out_ += static_cast<char>(vaIdent);
        appendShortString(out_, ident);
    }
}

void TWriter::WriteBoolean(bool v) { out_ += static_cast<char>(v ? vaTrue : vaFalse); }

void TWriter::WriteFloat(double v)
{
    static_assert(sizeof(long double) >= 10);
    const long double x = v;
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &x, sizeof x);
    out_ += static_cast<char>(vaExtended);
    out_.append(reinterpret_cast<const char*>(raw), 10);
}

void TWriter::WriteSet(const QStringList& names)
{
    out_ += static_cast<char>(vaSet);
    for (const QString& n : names) appendShortString(out_, n.toUtf8());
    out_ += '\0';
}

void TWriter::WriteBinary(const QByteArray& data)
{
    if (data.size() > INT32_MAX) throw EFilerError(QStringLiteral("Binary value too large"));
    out_ += static_cast<char>(vaBinary);
    const auto n = static_cast<std::int32_t>(data.size());
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((static_cast<std::uint32_t>(n) >> (8 * i)) & 0xFF);
    out_ += data;
}

void TWriter::WriteListBegin() { out_ += static_cast<char>(vaList); }
void TWriter::WriteListEnd() { out_ += static_cast<char>(vaNull); }
void TWriter::WriteCollectionBegin() { out_ += static_cast<char>(vaCollection); }

void kx::objstream::appendStringValue(QByteArray& out, const QString& s)
{
    bool sevenBit = true;
    for (const QChar c : s) sevenBit = sevenBit && c.unicode() < 0x80;
    if (sevenBit) {
        appendString8(out, s.toLatin1());
        return;
    }
    // The 8-bit form wherever it reads back as the same text.
    const QByteArray b = kx::toAnsi(s);
    if (kx::fromAnsi(b) == s) appendString8(out, b);
    else appendWideString(out, s);
}

QString kx::objstream::string8Text(const QByteArray& bytes) { return kx::fromAnsi(bytes); }

void TWriter::WriteString(const QString& s) { kx::objstream::appendStringValue(out_, s); }

void TWriter::WriteInteger(qint64 v) { kx::objstream::appendInteger(out_, v); }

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

TReader::TReader(const QByteArray& binary, qsizetype pos)
    : reader_(std::make_unique<kx::objstream::BinaryFormReader>(binary, pos))
{}

TReader::~TReader() = default;

TValueType TReader::NextValue() const { return static_cast<TValueType>(reader_->peek()); }

void TReader::ReadListBegin()
{
    if (reader_->byte() != vaList) readError("Invalid property value");
}

void TReader::ReadListEnd()
{
    if (reader_->byte() != vaNull) readError("Invalid property value");
}

QString TReader::ReadString()
{
    switch (reader_->byte()) {
    case vaString: return kx::objstream::string8Text(reader_->shortStr());
    case vaLString: return kx::objstream::string8Text(reader_->bytes(reader_->fixed<std::int32_t>()));
    case vaUTF8String: return QString::fromUtf8(reader_->bytes(reader_->fixed<std::int32_t>()));
    case vaWString:
    case vaUString: return kx::objstream::readWide(*reader_);
    default: readError("Invalid property value");
    }
}

qint64 TReader::ReadInteger() { return reader_->intValue(); }

QByteArray TReader::ReadIdent()
{
    switch (reader_->byte()) {
    case vaIdent: return reader_->shortStr();
    case vaFalse: return QByteArrayLiteral("False");
    case vaTrue: return QByteArrayLiteral("True");
    case vaNil: return QByteArrayLiteral("nil");
    case vaNull: return QByteArrayLiteral("Null");
    default: readError("Invalid property value");
    }
}

bool TReader::ReadBoolean()
{
    switch (reader_->byte()) {
    case vaFalse: return false;
    case vaTrue: return true;
    default: readError("Invalid property value");
    }
}

double TReader::ReadFloat()
{
    switch (reader_->peek()) {
    case vaExtended: {
        reader_->byte();
        // The 10 bytes of the extended value, read in two parts so that no
        // copy of them is made.
        const auto low = reader_->fixed<std::uint64_t>();
        const auto high = reader_->fixed<std::uint16_t>();
        unsigned char buf[sizeof(long double)] = {};
        std::memcpy(buf, &low, 8);
        std::memcpy(buf + 8, &high, 2);
        long double v;
        std::memcpy(&v, buf, sizeof v);
        return static_cast<double>(v);
    }
    case vaSingle: reader_->byte(); return reader_->fixed<float>();
    case vaDate: reader_->byte(); return reader_->fixed<double>();
    case vaCurrency: reader_->byte(); return static_cast<double>(reader_->fixed<std::int64_t>()) / 10000;
    default: return static_cast<double>(reader_->intValue());
    }
}

QStringList TReader::ReadSet()
{
    if (reader_->byte() != vaSet) readError("Invalid property value");
    QStringList names;
    for (QByteArray n = reader_->shortStr(); !n.isEmpty(); n = reader_->shortStr()) names << QString::fromUtf8(n);
    return names;
}

QByteArray TReader::ReadBinary()
{
    if (reader_->byte() != vaBinary) readError("Invalid property value");
    return reader_->bytes(reader_->length32());
}

QByteArray TReader::ReadBuffer(qsizetype size) { return reader_->bytes(size); }

void TReader::SkipValue() { reader_->skipValue(); }

bool TReader::ReadDefinedProperty(const QByteArray& name, TPersistent& object)
{
    property_ = name;
    handled_ = false;
    object.DefineProperties(*this);
    return handled_;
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
    kx::objstream::BinaryFormReader& in = *r.reader_;
    in.signature();
    if ((in.peek() & 0xF0) == 0xF0) {
        const std::uint8_t flags = in.byte() & 0x0F;
        if (flags & ffChildPos) in.intValue();
    }
    const QByteArray className = in.shortStr();
    in.shortStr(); // the object's name
    while (in.peek() != vaNull) {
        r.property_ = in.shortStr();
        r.handled_ = false;
        object.DefineProperties(r);
        if (!r.handled_)
            throw EReadError(QStringLiteral("Error reading %1.%2: Property %2 does not exist")
                                 .arg(QString::fromLatin1(className), QString::fromLatin1(r.property_)));
    }
    in.byte();
    if (in.byte() != vaNull) readError("Child objects are not read here");
}
