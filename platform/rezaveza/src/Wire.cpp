// Encoders and decoders of the wire format (rezaveza/Wire.h).
#include "rezaveza/Wire.h"

#include "rezaveza/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace rezaveza {

// Turns protocol messages into bytes and back, and carries those bytes in frames. Encoders write
// big-endian numbers and counted fields through a Writer; the matching decoders read them in the
// same order through a Reader, which fails on short, oversized or left-over input. encodeFrames
// cuts a body into frames with a five-byte header. On the receiving side FrameDecoder::next checks
// each header, takes out the frame's body and passes it to MessageAssembler::add, which joins
// continued frames into one message.
QString frameTypeName(FrameType t)
{
    switch (t) {
    case FrameType::Hello: return QStringLiteral("Hello");
    case FrameType::Welcome: return QStringLiteral("Welcome");
    case FrameType::Prepare: return QStringLiteral("Prepare");
    case FrameType::Prepared: return QStringLiteral("Prepared");
    case FrameType::Call: return QStringLiteral("Call");
    case FrameType::Result: return QStringLiteral("Result");
    case FrameType::Error: return QStringLiteral("Error");
    case FrameType::Callback: return QStringLiteral("Callback");
    case FrameType::CallbackReply: return QStringLiteral("CallbackReply");
    case FrameType::CallbackError: return QStringLiteral("CallbackError");
    case FrameType::StreamData: return QStringLiteral("StreamData");
    case FrameType::StreamEnd: return QStringLiteral("StreamEnd");
    case FrameType::StreamAck: return QStringLiteral("StreamAck");
    case FrameType::StreamCancel: return QStringLiteral("StreamCancel");
    case FrameType::KeepAlive: return QStringLiteral("KeepAlive");
    }
    // Reached by a number that has no enumerator. It prints as two hex digits, so that 10 would
    // read 0x0a.
    return QStringLiteral("0x%1").arg(int(t), 2, 16, QLatin1Char('0'));
}

// Unknown reads as "null" because a value of that type has no payload: Writer::value sends its tag
// and nothing more.
QString dataTypeName(TRUDDataType t)
{
    switch (t) {
    case TRUDDataType::Unknown: return QStringLiteral("null");
    case TRUDDataType::WideString: return QStringLiteral("WideString");
    case TRUDDataType::Int32: return QStringLiteral("Int32");
    case TRUDDataType::Int64: return QStringLiteral("Int64");
    case TRUDDataType::Boolean: return QStringLiteral("Boolean");
    case TRUDDataType::Stream: return QStringLiteral("Stream");
    case TRUDDataType::JsonValue: return QStringLiteral("JsonValue");
    case TRUDDataType::Callback: return QStringLiteral("Callback");
    }
    return QStringLiteral("type %1").arg(int(t));
}

QString directionName(TRUDParameterDirection d)
{
    switch (d) {
    case TRUDParameterDirection::In: return QStringLiteral("in");
    case TRUDParameterDirection::Out: return QStringLiteral("out");
    case TRUDParameterDirection::InOut: return QStringLiteral("var");
    case TRUDParameterDirection::Return: return QStringLiteral("result");
    }
    return QStringLiteral("direction %1").arg(int(d));
}

namespace {

// Gives the decoding errors one exception type and one prefix. Being noreturn, it can stand in a
// switch or an if without a return after it.
[[noreturn]] void fail(const QString& what)
{
    throw ERUDProtocolError(QStringLiteral("Malformed message: %1").arg(what));
}

// Appends to an array it does not own, which must outlive the writer. Numbers go out most
// significant byte first and without padding, so u16(258) appends 01 02.
class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.append(char(v)); }
    void u16(std::uint16_t v)
    {
        char b[2];
        qToBigEndian(v, b);
        out_.append(b, 2);
    }
    void u32(std::uint32_t v)
    {
        char b[4];
        qToBigEndian(v, b);
        out_.append(b, 4);
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void i64(std::int64_t v)
    {
        char b[8];
        qToBigEndian(std::uint64_t(v), b);
        out_.append(b, 8);
    }
    // Writes a counted field, four bytes of length and then the bytes: "abc" becomes 00 00 00 03
    // 61 62 63. A null and an empty array both give a count of zero, so the reader cannot tell
    // them apart.
    void bytes(const QByteArray& b)
    {
        u32(std::uint32_t(b.size()));
        out_.append(b);
    }
    void str(const QString& s) { bytes(s.toUtf8()); }
    // The tag byte is the enumerator's own number and decides the form of the payload.
    // Reader::value matches tags by number, so renumbering the enumeration would change the wire
    // format.
    void value(const WireValue& v)
    {
        u8(std::uint8_t(v.type));
        switch (v.type) {
        case TRUDDataType::Unknown: break;
        case TRUDDataType::WideString: str(v.text); break;
        case TRUDDataType::Int32: i32(std::int32_t(v.integer)); break;
        case TRUDDataType::Int64: i64(v.integer); break;
        case TRUDDataType::Boolean: u8(v.integer ? 1 : 0); break;
        // Just the size is part of the value; the stream's content travels in StreamData frames.
        case TRUDDataType::Stream: i64(v.integer); break;
        // A value read from the wire already holds its JSON as text and is passed on byte for
        // byte. A null text, as opposed to an empty one, marks a value that was built from a
        // QJsonValue and still has to be encoded.
        case TRUDDataType::JsonValue: bytes(v.jsonText.isNull() ? encodeJson(v.json) : v.jsonText); break;
        case TRUDDataType::Callback: u32(v.callbackId); break;
        }
    }

private:
    QByteArray& out_;
};

// Walks one message body from front to back. pos_ moves past bytes only after need() has found
// them present. The body is held by reference and must outlive the reader. The names given to the
// reads end up in the error text.
class Reader {
public:
    explicit Reader(const QByteArray& in) : in_(in) {}
    void need(qsizetype n, const char* what)
    {
        // Compares n with what is left instead of adding it to pos_, so that a huge n cannot
        // overflow the sum. With 10 bytes and pos_ at 8, a request for 4 fails because 2 < 4. The
        // test for a negative n matters where qsizetype has 32 bits and a large count would wrap.
        if (n < 0 || in_.size() - pos_ < n) fail(QStringLiteral("truncated %1").arg(QLatin1String(what)));
    }
    std::uint8_t u8(const char* what = "byte")
    {
        need(1, what);
        return std::uint8_t(in_[pos_++]);
    }
    std::uint16_t u16(const char* what = "16-bit number")
    {
        need(2, what);
        auto v = qFromBigEndian<std::uint16_t>(in_.constData() + pos_);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32(const char* what = "32-bit number")
    {
        need(4, what);
        auto v = qFromBigEndian<std::uint32_t>(in_.constData() + pos_);
        pos_ += 4;
        return v;
    }
    std::int64_t i64(const char* what = "64-bit number")
    {
        need(8, what);
        auto v = qFromBigEndian<std::uint64_t>(in_.constData() + pos_);
        pos_ += 8;
        return std::int64_t(v);
    }
    QByteArray bytes(const char* what)
    {
        const std::uint32_t n = u32(what);
        need(qsizetype(n), what);
        QByteArray b = in_.mid(pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return b;
    }
    // The bytes of a counted field where they lie in the input, valid while
    // the input is (no copy of a large JSON text or string).
    QByteArray view(const char* what)
    {
        const std::uint32_t n = u32(what);
        need(qsizetype(n), what);
        // fromRawData shares the input's memory and puts no terminator after the field, so users
        // must go by size() and copy what they want to keep.
        QByteArray b = QByteArray::fromRawData(in_.constData() + pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return b;
    }
    // fromUtf8 builds a string of its own, so the view need not last beyond this call. Invalid
    // UTF-8 does not fail here; Qt puts replacement characters in its place.
    QString str(const char* what = "string") { return QString::fromUtf8(view(what)); }
    // Bounds a count before the caller loops on it, so that a damaged message cannot ask for
    // billions of elements. The limit itself is allowed: with a limit of 64, 64 passes and 65
    // fails.
    std::uint32_t count(const char* what, std::uint32_t limit)
    {
        const std::uint32_t n = u32(what);
        if (n > limit) fail(QStringLiteral("%1 %2 exceeds the limit of %3").arg(QLatin1String(what)).arg(n).arg(limit));
        return n;
    }
    // Reverses Writer::value. Tag 0 has no payload and returns the default-constructed value.
    WireValue value()
    {
        WireValue v;
        const std::uint8_t tag = u8("value tag");
        switch (tag) {
        case 0: break;
        case 1: v = WireValue::ofString(str("string value")); break;
        // Read as unsigned and then taken as signed, the reverse of Writer::i32: ff ff ff ff gives
        // -1.
        case 2: v = WireValue::ofInt32(std::int32_t(u32("Int32 value"))); break;
        case 3: v = WireValue::ofInt64(i64("Int64 value")); break;
        case 4: {
            const std::uint8_t b = u8("Boolean value");
            // Other bytes are refused rather than taken as true, since the writer sends just 0 or
            // 1.
            if (b > 1) fail(QStringLiteral("Boolean value %1").arg(b));
            v = WireValue::ofBool(b == 1);
            break;
        }
        case 5: {
            const std::int64_t size = i64("stream size");
            // -1 is the lowest size let through and reaches ofStream unchanged; -2 and below fail.
            if (size < -1) fail(QStringLiteral("stream size %1").arg(size));
            v = WireValue::ofStream(size);
            break;
        }
        case 6: {
            // Kept as text: Qt's document of a big answer would hold
            // several times its size.
            const QByteArray text = view("JSON value");
            QString why;
            // The check runs while the message is being read, so a text it refuses fails the whole
            // message. The QJsonValue is built later, when jsonValue() is called.
            if (!checkWrappedJson(text, nullptr, nullptr, &why)) fail(QStringLiteral("JSON text (%1)").arg(why));
            v.type = TRUDDataType::JsonValue;
            // This constructor makes a deep copy. The view points into the input body, which the
            // value may outlive.
            v.jsonText = QByteArray(text.constData(), text.size());
            break;
        }
        case 7: v = WireValue::ofCallback(u32("callback id")); break;
        default: fail(QStringLiteral("unknown value tag %1").arg(tag));
        }
        return v;
    }
    // Called after the last field. Left-over bytes mean that the two sides disagree about the
    // layout, so the message is refused as a whole.
    void end()
    {
        if (pos_ != in_.size()) fail(QStringLiteral("%1 bytes after the end of the message").arg(in_.size() - pos_));
    }

private:
    const QByteArray& in_;
    qsizetype pos_ = 0;
};

// Lists the types whose body may spread over several frames. encodeFrames asks before it sets the
// continued flag and checkHeader before it accepts one, so both peers need the same list. The
// argument must come without the flag bit.
bool mayContinue(std::uint8_t type)
{
    switch (FrameType(type)) {
    case FrameType::Prepared:
    case FrameType::Call:
    case FrameType::Result:
    case FrameType::Callback:
    case FrameType::CallbackReply: return true;
    default: return false;
    }
}

} // namespace

QByteArray encodeHello(const HelloMsg& m)
{
    QByteArray out;
    Writer w(out);
    // The magic stands first and without a count, so decodeHello can refuse a foreign greeting
    // before it reads a field.
    out.append(kHelloMagic, 4);
    w.u16(m.version);
    w.u32(m.idleTimeoutMs);
    w.u32(m.chunkSize);
    w.u32(std::uint32_t(m.properties.size()));
    for (const auto& p : m.properties) {
        w.str(p.first);
        w.str(p.second);
    }
    return out;
}

HelloMsg decodeHello(const QByteArray& body)
{
    Reader r(body);
    // memcmp below reads the body directly and not through the reader, so the four bytes must be
    // known to exist first.
    r.need(4, "greeting");
    if (std::memcmp(body.constData(), kHelloMagic, 4) != 0) fail(QStringLiteral("not a RezaVeza greeting"));
    // memcmp has not moved the reader; these four reads step over the magic to the version.
    for (int i = 0; i < 4; ++i) r.u8();
    HelloMsg m;
    m.version = r.u16("protocol version");
    m.idleTimeoutMs = r.u32("idle time-out");
    m.chunkSize = r.u32("chunk size");
    const std::uint32_t n = r.count("property count", 64);
    for (std::uint32_t i = 0; i < n; ++i) {
        QString name = r.str("property name");
        QString value = r.str("property value");
        m.properties.append({name, value});
    }
    r.end();
    return m;
}

QByteArray encodeWelcome(const WelcomeMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.u16(m.version);
    w.u32(m.keepAliveMs);
    w.u32(m.chunkSize);
    w.str(m.server);
    return out;
}

WelcomeMsg decodeWelcome(const QByteArray& body)
{
    Reader r(body);
    WelcomeMsg m;
    m.version = r.u16("protocol version");
    m.keepAliveMs = r.u32("keep-alive interval");
    m.chunkSize = r.u32("chunk size");
    m.server = r.str("server name");
    r.end();
    // Both bounds are allowed values. The test keeps a WelcomeMsg with a chunk size outside them
    // from reaching the caller.
    if (m.chunkSize < kMinChunkSize || m.chunkSize > kMaxChunkSize)
        fail(QStringLiteral("chunk size %1").arg(m.chunkSize));
    return m;
}

QByteArray encodeString(const QString& s)
{
    QByteArray out;
    Writer(out).str(s);
    return out;
}

QString decodeString(const QByteArray& body)
{
    Reader r(body);
    QString s = r.str();
    r.end();
    return s;
}

// Each parameter takes its counted name, a direction byte and a type byte. One named A needs 4 + 1
// + 2 = 7 bytes after the parameter count.
QByteArray encodePrepared(const QList<ParamInfo>& params)
{
    QByteArray out;
    Writer w(out);
    w.u32(std::uint32_t(params.size()));
    for (const auto& p : params) {
        w.str(p.name);
        w.u8(std::uint8_t(p.direction));
        w.u8(std::uint8_t(p.dataType));
    }
    return out;
}

QList<ParamInfo> decodePrepared(const QByteArray& body)
{
    Reader r(body);
    QList<ParamInfo> params;
    const std::uint32_t n = r.count("parameter count", kMaxParameters);
    for (std::uint32_t i = 0; i < n; ++i) {
        ParamInfo p;
        p.name = r.str("parameter name");
        const std::uint8_t d = r.u8("parameter direction");
        // The raw byte is tested before the cast below, so that no direction without an enumerator
        // gets into a ParamInfo.
        if (d < 1 || d > 4) fail(QStringLiteral("parameter direction %1").arg(d));
        const std::uint8_t t = r.u8("parameter type");
        // Type 0 is refused here although Reader::value accepts it as a tag: a value may be null,
        // but a parameter needs a declared type.
        if (t < 1 || t > 7) fail(QStringLiteral("parameter type %1").arg(t));
        p.direction = TRUDParameterDirection(d);
        p.dataType = TRUDDataType(t);
        params.append(p);
    }
    r.end();
    return params;
}

// After the method name comes the same counted list that encodeValues writes, so a change to one
// layout concerns both.
QByteArray encodeCall(const CallMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.str(m.method);
    w.u32(std::uint32_t(m.values.size()));
    for (const auto& v : m.values) w.value(v);
    return out;
}

CallMsg decodeCall(const QByteArray& body)
{
    Reader r(body);
    CallMsg m;
    m.method = r.str("method name");
    // Uses the same limit as decodePrepared, so a call can carry a value for each parameter that a
    // prepared method may list.
    const std::uint32_t n = r.count("parameter count", kMaxParameters);
    for (std::uint32_t i = 0; i < n; ++i) m.values.append(r.value());
    r.end();
    return m;
}

QByteArray encodeValues(const QList<WireValue>& values)
{
    QByteArray out;
    Writer w(out);
    w.u32(std::uint32_t(values.size()));
    for (const auto& v : values) w.value(v);
    return out;
}

QList<WireValue> decodeValues(const QByteArray& body)
{
    Reader r(body);
    QList<WireValue> values;
    const std::uint32_t n = r.count("value count", kMaxParameters);
    for (std::uint32_t i = 0; i < n; ++i) values.append(r.value());
    r.end();
    return values;
}

QByteArray encodeError(const ErrorMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.str(m.className);
    w.str(m.message);
    return out;
}

ErrorMsg decodeError(const QByteArray& body)
{
    Reader r(body);
    ErrorMsg m;
    m.className = r.str("class name");
    m.message = r.str("message");
    r.end();
    return m;
}

QByteArray encodeCallback(const CallbackMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.u32(m.id);
    // Unlike a JSON value in a call, the argument has no tag byte in front: the field can hold
    // nothing but JSON.
    w.bytes(encodeJson(m.argument));
    return out;
}

CallbackMsg decodeCallback(const QByteArray& body)
{
    Reader r(body);
    CallbackMsg m;
    m.id = r.u32("callback id");
    // Parsed at once, so bad JSON fails the message here. A WireValue keeps its text until
    // jsonValue() is called.
    m.argument = decodeJson(r.bytes("callback argument"));
    r.end();
    return m;
}

// The text wins when there is one. It is parsed anew on each call and not kept, so a caller that
// needs a big value twice should hold on to the result.
QJsonValue WireValue::jsonValue() const { return jsonText.isNull() ? json : decodeJson(jsonText); }

// QJsonDocument takes only an array or an object at its top, hence the wrapper: 5 becomes [5]. An
// undefined value is written as null and comes back as null.
QByteArray encodeJson(const QJsonValue& v)
{
    QJsonArray wrapper;
    wrapper.append(v.isUndefined() ? QJsonValue() : v);
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
}

// Undoes encodeJson and insists on one element: [5] gives 5, while [], [1,2] and {"a":1} fail.
QJsonValue decodeJson(const QByteArray& body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) fail(QStringLiteral("JSON text (%1)").arg(err.errorString()));
    if (!doc.isArray() || doc.array().size() != 1) fail(QStringLiteral("JSON text is not a one-element array"));
    return doc.array().at(0);
}

QByteArray encodeStreamId(std::uint32_t id)
{
    QByteArray out;
    Writer(out).u32(id);
    return out;
}

std::uint32_t decodeStreamId(const QByteArray& body)
{
    Reader r(body);
    const std::uint32_t id = r.u32("stream id");
    r.end();
    return id;
}

QByteArray encodeStreamEnd(const StreamEndMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.u32(m.id);
    w.u8(m.status);
    return out;
}

StreamEndMsg decodeStreamEnd(const QByteArray& body)
{
    Reader r(body);
    StreamEndMsg m;
    m.id = r.u32("stream id");
    m.status = r.u8("stream status");
    // The status is a plain byte, so its range of 0 to 2 has to be enforced by hand.
    if (m.status > 2) fail(QStringLiteral("stream status %1").arg(m.status));
    r.end();
    return m;
}

QByteArray encodeStreamAck(const StreamAckMsg& m)
{
    QByteArray out;
    Writer w(out);
    w.u32(m.id);
    w.u32(m.bytes);
    return out;
}

StreamAckMsg decodeStreamAck(const QByteArray& body)
{
    Reader r(body);
    StreamAckMsg m;
    m.id = r.u32("stream id");
    m.bytes = r.u32("acknowledged bytes");
    // The bound is the largest window there can be, kStreamWindowChunks chunks of kMaxChunkSize,
    // because this decoder does not know the chunk size agreed for the connection.
    if (m.bytes > kMaxChunkSize * std::uint32_t(kStreamWindowChunks))
        fail(QStringLiteral("acknowledged %1 bytes").arg(m.bytes));
    r.end();
    return m;
}

// Each frame but the last has the continued flag. With a frame limit of L, a body of 2L + 1 bytes
// gives frames of L, L and 1 bytes, the first two flagged; a body of exactly L gives one unflagged
// frame.
QByteArray encodeFrames(FrameType type, const QByteArray& body)
{
    // The same limit that MessageAssembler::add applies, tested before anything is sent. The type
    // is ERUDError and not ERUDProtocolError, since no received bytes are at fault.
    if (body.size() > kMaxMessageSize)
        throw ERUDError(
            QStringLiteral("Message of %1 bytes exceeds the limit of %2 bytes").arg(body.size()).arg(kMaxMessageSize));
    QByteArray out;
    // Room for one header more than there are full frames, which is enough for a shorter last
    // frame or an empty body.
    out.reserve(body.size() + kFrameHeaderSize * (1 + body.size() / kMaxFrameBody));
    qsizetype pos = 0;
    // The loop runs at least once, because a message with an empty body still needs its header:
    // four zero bytes of length and the type.
    do {
        const qsizetype n = std::min<qsizetype>(kMaxFrameBody, body.size() - pos);
        const bool more = pos + n < body.size();
        if (more && !mayContinue(std::uint8_t(type)))
            throw ERUDError(QStringLiteral("%1 message too large").arg(frameTypeName(type)));
        char h[kFrameHeaderSize];
        qToBigEndian(std::uint32_t(n), h);
        // Type and flag share one byte, so the flag's bit must stay outside the numbers used for
        // types.
        h[4] = char(std::uint8_t(type) | (more ? kContinuedFlag : 0));
        out.append(h, kFrameHeaderSize);
        out.append(body.constData() + pos, n);
        pos += n;
    } while (pos < body.size());
    return out;
}

// Builds the frame directly, which saves the extra copy of the data that a separate body for
// encodeFrames would cost. The length includes the stream id: 1000 bytes of data give a length of
// 1004 and 1009 bytes in all. The peer's checkHeader refuses lengths above kMaxFrameBody, so size
// must stay at least four below that.
QByteArray encodeStreamData(std::uint32_t id, const char* data, std::uint32_t size)
{
    QByteArray out;
    out.reserve(kFrameHeaderSize + 4 + size);
    char h[kFrameHeaderSize + 4];
    qToBigEndian(std::uint32_t(size + 4), h);
    h[4] = char(FrameType::StreamData);
    qToBigEndian(id, h + 5);
    out.append(h, sizeof h);
    out.append(data, size);
    return out;
}

// Reads four bytes without a test, so the caller must hold at least that many.
std::uint32_t headerLength(const char* header) { return qFromBigEndian<std::uint32_t>(header); }

// Needs the header alone, so a bad length fails at once and the decoder does not wait for and
// buffer such a body. The range test takes the numbers from Hello to KeepAlive as one unbroken
// run; a new type outside it would be refused.
void checkHeader(std::uint8_t rawType, std::uint32_t length)
{
    const std::uint8_t base = rawType & std::uint8_t(~kContinuedFlag);
    if (base < std::uint8_t(FrameType::Hello) || base > std::uint8_t(FrameType::KeepAlive))
        fail(QStringLiteral("unknown frame type 0x%1").arg(rawType, 2, 16, QLatin1Char('0')));
    if (length > kMaxFrameBody)
        fail(QStringLiteral("frame of %1 bytes exceeds the limit of %2 bytes").arg(length).arg(kMaxFrameBody));
    if ((rawType & kContinuedFlag) && !mayContinue(base))
        fail(QStringLiteral("%1 frame cannot be continued").arg(frameTypeName(FrameType(base))));
    // MessageAssembler::add reads the id from the first four bytes without a test of its own. A
    // length of exactly 4 is allowed and means a chunk without data.
    if (FrameType(base) == FrameType::StreamData && length < 4)
        fail(QStringLiteral("StreamData frame without a stream id"));
}

// pending_ holds the type of the message being collected and is empty between messages. The result
// is nullopt while more frames must follow. A Call in three frames arrives as two flagged ones and
// an unflagged one, and the third returns the Frame.
std::optional<Frame> MessageAssembler::add(std::uint8_t rawType, QByteArray body)
{
    const std::uint8_t base = rawType & std::uint8_t(~kContinuedFlag);
    const bool more = (rawType & kContinuedFlag) != 0;
    // Messages do not interleave: until the collected one is complete, a frame of another type is
    // an error, even a KeepAlive.
    if (pending_ && *pending_ != base)
        fail(QStringLiteral("%1 frame inside a continued %2 message")
                 .arg(frameTypeName(FrameType(base)), frameTypeName(FrameType(*pending_))));
    if (pending_ || more) {
        // Tested before the append, so collected_ does not grow past the limit. checkHeader bounds
        // a single frame, not their sum.
        if (collected_.size() + body.size() > kMaxMessageSize)
            fail(QStringLiteral("message exceeds the limit of %1 bytes").arg(kMaxMessageSize));
        collected_.append(body);
        if (more) {
            pending_ = base;
            return std::nullopt;
        }
        body = std::move(collected_);
        // A moved-from array has no promised content, so it is replaced with an empty one before
        // the next message is collected.
        collected_ = QByteArray();
        pending_.reset();
    }
    Frame f;
    f.type = FrameType(base);
    // The id moves from the body into streamId, so the receiver finds just the stream's data in
    // f.body.
    if (f.type == FrameType::StreamData) {
        f.streamId = qFromBigEndian<std::uint32_t>(body.constData());
        body.remove(0, 4);
    }
    f.body = std::move(body);
    return f;
}

// Returns one complete message per call, so the caller repeats it until nullopt comes back. Frames
// that do not complete a message are consumed inside the loop. A frame that has not fully arrived
// stays in buffer_, and its header is checked again on the next call.
std::optional<Frame> FrameDecoder::next()
{
    for (;;) {
        if (buffer_.size() < qsizetype(kFrameHeaderSize)) return std::nullopt;
        const std::uint32_t length = headerLength(buffer_.constData());
        const std::uint8_t rawType = std::uint8_t(buffer_[4]);
        checkHeader(rawType, length);
        if (buffer_.size() < qsizetype(kFrameHeaderSize + length)) return std::nullopt;
        QByteArray body = buffer_.mid(kFrameHeaderSize, length);
        buffer_.remove(0, kFrameHeaderSize + length);
        if (auto f = assembler_.add(rawType, std::move(body))) return f;
    }
}

QString jsonValueText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers print without fraction or exponent, so 3.0 gives 3. The bound lies just
        // below 2^53 = 9007199254740992, up to which a double holds every integer, and it keeps
        // the cast within qint64.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        // 17 significant digits bring back the same double when read again, at the price of longer
        // texts: 0.1 prints as 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
    }
    return QString();
}

} // namespace rezaveza
