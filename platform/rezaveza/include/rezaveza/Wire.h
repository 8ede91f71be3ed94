// Wire format of the RezaVeza remote-method protocol over TCP.
//
// Everything travels in frames:
//
//   +----------------------+-----------+---------------------------+
//   | length: u32 (BE)     | type: u8  | body: `length` bytes      |
//   +----------------------+-----------+---------------------------+
//
// `length` counts the body only and is at most kMaxFrameBody (1 MiB); a
// larger length is rejected before anything is allocated.  Bit 0x80 of the
// type marks a frame whose message goes on in the next frame (same type);
// only Prepared, Call, Result, Callback and CallbackReply messages may be
// split, and a whole message is at most kMaxMessageSize (64 MiB).  Integers
// are big-endian, strings are a u32 byte count and UTF-8.
//
// Values (parameters, results) are a tag byte followed by the value:
//   0 null | 1 wide string: string | 2 int32: i32 | 3 int64: i64
//   4 Boolean: u8 0 or 1 | 5 stream: i64 size (-1 unknown); data follow
//   6 JSON: string holding a one-element JSON array around the value
//   7 callback: u32 id (the index of the parameter that holds it)
//
// Frames and bodies (C = client, S = server):
//   1  Hello          C->S  "RZV1", u16 version, u32 idle time-out ms (0 none),
//                           u32 chunk size, u32 n, n x (string name, string value)
//   2  Welcome        S->C  u16 version, u32 keep-alive interval ms (0 none),
//                           u32 chunk size, string server name
//   3  Prepare        C->S  string method
//   4  Prepared       S->C  u32 n, n x (string name, u8 direction, u8 data type)
//   5  Call           C->S  string method, u32 n, n x value (out and result: null)
//   6  Result         S->C  u32 n, n x value (in parameters: null)
//   7  Error          S->C  string class name, string message (ends the request)
//   8  Callback       S->C  u32 callback id, JSON text (the argument)
//   9  CallbackReply  C->S  JSON text (the answer)
//   10 CallbackError  C->S  string class name, string message
//   11 StreamData     both  u32 stream id, then the bytes (at most the chunk size)
//   12 StreamEnd      both  u32 stream id, u8 status (0 complete, 1 given up,
//                           2 the source failed)
//   13 StreamAck      both  u32 stream id, u32 bytes consumed (gives credit)
//   14 StreamCancel   both  u32 stream id (the reader wants no more)
//   15 KeepAlive      S->C  empty
//
// A connection starts with Hello/Welcome (or Error, and the server closes).
// Then the client sends one request at a time: Prepare (answered by
// Prepared or Error) or Call.  While a call runs the server may send any
// number of Callback frames, each answered by CallbackReply or
// CallbackError before anything else, and KeepAlive frames at least every
// keep-alive interval, so a silent peer is told from a busy one; the call
// ends with Result or Error.
//
// Streams have the id of their parameter.  Input streams are sent after
// the Call frame, output streams after the Result frame (one after the
// other, in parameter order), each in StreamData frames closed by
// StreamEnd.  A sender has a credit of kStreamWindowChunks chunks per
// stream at the start and may only send what its credit allows; the reader
// grants more with StreamAck as it consumes data, so neither side ever
// holds more than the window of one stream in memory.  A reader that wants
// no more sends StreamCancel; the sender then ends the stream with status 1.
// Before the server answers a call, it has every input stream ended.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

namespace rezaveza {

inline constexpr std::uint32_t kFrameHeaderSize = 5;
inline constexpr std::uint32_t kMaxFrameBody = 1u << 20;
inline constexpr std::int64_t kMaxMessageSize = std::int64_t(64) << 20;
inline constexpr std::uint8_t kContinuedFlag = 0x80;
inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr char kHelloMagic[4] = {'R', 'Z', 'V', '1'};
// Largest stream chunk: a StreamData frame is its id and the chunk.
inline constexpr std::uint32_t kMaxChunkSize = kMaxFrameBody - 4;
inline constexpr std::uint32_t kMinChunkSize = 1024;
inline constexpr int kStreamWindowChunks = 4;
inline constexpr int kMaxParameters = 256;

enum class FrameType : std::uint8_t {
    Hello = 1,
    Welcome = 2,
    Prepare = 3,
    Prepared = 4,
    Call = 5,
    Result = 6,
    Error = 7,
    Callback = 8,
    CallbackReply = 9,
    CallbackError = 10,
    StreamData = 11,
    StreamEnd = 12,
    StreamAck = 13,
    StreamCancel = 14,
    KeepAlive = 15,
};

REZAVEZA_EXPORT QString frameTypeName(FrameType t);

enum class TRUDDataType : std::uint8_t {
    Unknown = 0,
    WideString = 1,
    Int32 = 2,
    Int64 = 3,
    Boolean = 4,
    Stream = 5,
    JsonValue = 6,
    Callback = 7,
};
REZAVEZA_EXPORT QString dataTypeName(TRUDDataType t);

enum class TRUDParameterDirection : std::uint8_t { In = 1, Out = 2, InOut = 3, Return = 4 };
REZAVEZA_EXPORT QString directionName(TRUDParameterDirection d);

// Errors of the remote-method layer that are neither socket errors nor the
// server's: bad use of the API and protocol violations.
class REZAVEZA_EXPORT ERUDError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERUDError"); }
};

// The peer broke the wire format or the protocol; the connection is closed.
class REZAVEZA_EXPORT ERUDProtocolError : public ERUDError {
public:
    using ERUDError::ERUDError;
    QString ClassName() const override { return QStringLiteral("ERUDProtocolError"); }
};

// Socket-level failure: refused, reset or closed connection, name lookup.
class REZAVEZA_EXPORT EIdSocketError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EIdSocketError"); }
};

// No connection within the connect time-out.
class REZAVEZA_EXPORT EIdConnectTimeout : public EIdSocketError {
public:
    using EIdSocketError::EIdSocketError;
    QString ClassName() const override { return QStringLiteral("EIdConnectTimeout"); }
};

// The peer sent nothing (not even a keep-alive) within the time-out.
class REZAVEZA_EXPORT EIdReadTimeout : public EIdSocketError {
public:
    using EIdSocketError::EIdSocketError;
    QString ClassName() const override { return QStringLiteral("EIdReadTimeout"); }
};

// A failure that the server reported: the server's exception class and
// message (the text of such an error reads "ClassName: message").
class REZAVEZA_EXPORT ERUDServerError : public Exception {
public:
    ERUDServerError(QString serverClass, QString message)
        : Exception(std::move(message)), serverClass_(std::move(serverClass))
    {}
    QString ClassName() const override { return serverClass_; }
    QString ServerClassName() const { return serverClass_; }
    QString Text() const { return serverClass_ + QStringLiteral(": ") + Message(); }

private:
    QString serverClass_;
};

// One value on the wire.
struct REZAVEZA_EXPORT WireValue {
    TRUDDataType type = TRUDDataType::Unknown; // Unknown: null
    QString text;
    std::int64_t integer = 0; // Int32, Int64, Boolean (0/1), stream size
    QJsonValue json;
    // A JSON value received: its text as the message carried it (the
    // one-element array around the value included), checked when the
    // message was decoded; `json` is then unused.
    QByteArray jsonText;
    std::uint32_t callbackId = 0;

    // The JSON value, read from jsonText when there is one (raises
    // ERUDProtocolError for a text Qt's reader refuses).
    QJsonValue jsonValue() const;

    bool isNull() const { return type == TRUDDataType::Unknown; }
    static WireValue null() { return {}; }
    static WireValue ofString(const QString& s)
    {
        WireValue v;
        v.type = TRUDDataType::WideString;
        v.text = s;
        return v;
    }
    static WireValue ofInt32(std::int32_t i)
    {
        WireValue v;
        v.type = TRUDDataType::Int32;
        v.integer = i;
        return v;
    }
    static WireValue ofInt64(std::int64_t i)
    {
        WireValue v;
        v.type = TRUDDataType::Int64;
        v.integer = i;
        return v;
    }
    static WireValue ofBool(bool b)
    {
        WireValue v;
        v.type = TRUDDataType::Boolean;
        v.integer = b ? 1 : 0;
        return v;
    }
    static WireValue ofJson(const QJsonValue& j)
    {
        WireValue v;
        v.type = TRUDDataType::JsonValue;
        v.json = j;
        return v;
    }
    static WireValue ofStream(std::int64_t size)
    {
        WireValue v;
        v.type = TRUDDataType::Stream;
        v.integer = size;
        return v;
    }
    static WireValue ofCallback(std::uint32_t id)
    {
        WireValue v;
        v.type = TRUDDataType::Callback;
        v.callbackId = id;
        return v;
    }
};

struct REZAVEZA_EXPORT ParamInfo {
    QString name;
    TRUDParameterDirection direction = TRUDParameterDirection::In;
    TRUDDataType dataType = TRUDDataType::WideString;
};

// One whole message (continuation frames joined).  For StreamData,
// streamId holds the id and body the data alone.
struct REZAVEZA_EXPORT Frame {
    FrameType type = FrameType::KeepAlive;
    QByteArray body;
    std::uint32_t streamId = 0;
};

// ---- message bodies ------------------------------------------------------

struct REZAVEZA_EXPORT HelloMsg {
    std::uint16_t version = kProtocolVersion;
    std::uint32_t idleTimeoutMs = 0;
    std::uint32_t chunkSize = 0;
    QList<QPair<QString, QString>> properties;
};
struct REZAVEZA_EXPORT WelcomeMsg {
    std::uint16_t version = kProtocolVersion;
    std::uint32_t keepAliveMs = 0;
    std::uint32_t chunkSize = 0;
    QString server;
};
struct REZAVEZA_EXPORT CallMsg {
    QString method;
    QList<WireValue> values;
};
struct REZAVEZA_EXPORT ErrorMsg {
    QString className;
    QString message;
};
struct REZAVEZA_EXPORT CallbackMsg {
    std::uint32_t id = 0;
    QJsonValue argument;
};
struct REZAVEZA_EXPORT StreamEndMsg {
    std::uint32_t id = 0;
    std::uint8_t status = 0;
};
struct REZAVEZA_EXPORT StreamAckMsg {
    std::uint32_t id = 0;
    std::uint32_t bytes = 0;
};

// Encoders give a body; decoders take a body and raise ERUDProtocolError
// for anything that is not exactly one well-formed body of their kind.
REZAVEZA_EXPORT QByteArray encodeHello(const HelloMsg& m);
REZAVEZA_EXPORT HelloMsg decodeHello(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeWelcome(const WelcomeMsg& m);
REZAVEZA_EXPORT WelcomeMsg decodeWelcome(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeString(const QString& s); // Prepare
REZAVEZA_EXPORT QString decodeString(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodePrepared(const QList<ParamInfo>& params);
REZAVEZA_EXPORT QList<ParamInfo> decodePrepared(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeCall(const CallMsg& m);
REZAVEZA_EXPORT CallMsg decodeCall(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeValues(const QList<WireValue>& values); // Result
REZAVEZA_EXPORT QList<WireValue> decodeValues(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeError(const ErrorMsg& m); // Error, CallbackError
REZAVEZA_EXPORT ErrorMsg decodeError(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeCallback(const CallbackMsg& m);
REZAVEZA_EXPORT CallbackMsg decodeCallback(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeJson(const QJsonValue& v); // CallbackReply
REZAVEZA_EXPORT QJsonValue decodeJson(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeStreamId(std::uint32_t id); // StreamCancel
REZAVEZA_EXPORT std::uint32_t decodeStreamId(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeStreamEnd(const StreamEndMsg& m);
REZAVEZA_EXPORT StreamEndMsg decodeStreamEnd(const QByteArray& body);
REZAVEZA_EXPORT QByteArray encodeStreamAck(const StreamAckMsg& m);
REZAVEZA_EXPORT StreamAckMsg decodeStreamAck(const QByteArray& body);

// The whole frame(s) of one message: header(s) and body, split into
// continuation frames where the message is larger than one frame.
REZAVEZA_EXPORT QByteArray encodeFrames(FrameType type, const QByteArray& body);
// A StreamData frame.
REZAVEZA_EXPORT QByteArray encodeStreamData(std::uint32_t id, const char* data, std::uint32_t size);

// Checks a frame header: known type, length within bounds, continuation
// only where allowed.  Raises ERUDProtocolError.
REZAVEZA_EXPORT void checkHeader(std::uint8_t rawType, std::uint32_t length);
REZAVEZA_EXPORT std::uint32_t headerLength(const char* header);

// Joins continuation frames into messages and checks their order and size.
class REZAVEZA_EXPORT MessageAssembler {
public:
    // Takes one checked frame; answers the whole message when this frame
    // completed one.
    std::optional<Frame> add(std::uint8_t rawType, QByteArray body);
    bool inMessage() const { return pending_.has_value(); }

private:
    std::optional<std::uint8_t> pending_;
    QByteArray collected_;
};

// Decodes frames from bytes that arrive in pieces (a reference decoder for
// tests and tools; the connection reads the same format from its socket).
class REZAVEZA_EXPORT FrameDecoder {
public:
    void feed(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next whole message, or nothing when more bytes are needed.
    // Raises ERUDProtocolError for a malformed frame.
    std::optional<Frame> next();
    // True when bytes of an unfinished frame or message are left.
    bool hasPartial() const { return !buffer_.isEmpty() || assembler_.inMessage(); }

private:
    QByteArray buffer_;
    MessageAssembler assembler_;
};

// Text of a JSON value as the class library reads "the value's text": a
// string as it stands, true/false, a number in its shortest decimal form,
// null as "null", arrays and objects as compact JSON.
REZAVEZA_EXPORT QString jsonValueText(const QJsonValue& v);

} // namespace rezaveza
