// The frame decoder and the message bodies against broken input.
#include "rezaveza/Wire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rezaveza;

namespace {

// A frame header is the body length as four big-endian bytes, then the type: header(3, 6) gives 00
// 00 00 03 06. The length is taken as given, so a case can announce a body that never follows.
QByteArray header(std::uint32_t length, std::uint8_t type)
{
    char h[5];
    qToBigEndian(length, h);
    h[4] = char(type);
    return QByteArray(h, 5);
}

// The length is correct here, so a case built with this tests the type or the body and not the
// framing.
QByteArray frame(std::uint8_t type, const QByteArray& body) { return header(std::uint32_t(body.size()), type) + body; }

QByteArray u32(std::uint32_t v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

// The prefix counts bytes, not characters: str("abc") is 00 00 00 03 followed by the three
// letters.
QByteArray str(const QByteArray& s) { return u32(std::uint32_t(s.size())) + s; }

// Decodes every message of `bytes` with the decoder and the body decoder of
// its type; raises like the connection would.
void decodeAll(const QByteArray& bytes)
{
    // Decoded values are dropped, since the caller looks only at whether something raises. An
    // incomplete frame makes next() return nothing and ends the loop without an error.
    FrameDecoder d;
    d.feed(bytes);
    while (auto f = d.next()) {
        switch (f->type) {
        case FrameType::Hello: decodeHello(f->body); break;
        case FrameType::Welcome: decodeWelcome(f->body); break;
        case FrameType::Prepare: decodeString(f->body); break;
        case FrameType::Prepared: decodePrepared(f->body); break;
        case FrameType::Call: decodeCall(f->body); break;
        case FrameType::Result: decodeValues(f->body); break;
        case FrameType::Error:
        case FrameType::CallbackError: decodeError(f->body); break;
        case FrameType::Callback: decodeCallback(f->body); break;
        case FrameType::CallbackReply: decodeJson(f->body); break;
        case FrameType::StreamEnd: decodeStreamEnd(f->body); break;
        case FrameType::StreamAck: decodeStreamAck(f->body); break;
        case FrameType::StreamCancel: decodeStreamId(f->body); break;
        // These have no body decoder here, so an error in them has to come from the FrameDecoder
        // itself.
        case FrameType::StreamData:
        case FrameType::KeepAlive: break;
        }
    }
}

// One broken input. The expected text is searched for within the message, so it may be any part of
// it.
struct Broken {
    const char* what;
    QByteArray bytes;
    const char* expected; // part of the error text
};

} // namespace

TEST(Wire, BrokenFramesAreRejectedWithAClearError)
{
    // A valid method name and a count of one value. The cases append the tag and bytes of that
    // value, so decoding gets as far as the value before it fails.
    const QByteArray callBody = str("TServerMethods.X") + u32(1);
    // The bit 0x80 in the type marks a frame that is continued by the next one. In a call each
    // value starts with a tag byte: tag 2 is an Int32, which gets two of its four bytes here, 4 a
    // Boolean and 5 a stream, whose size fffffffffffffffe reads as -2. The two length cases
    // consist of a header alone and must be refused without waiting for the body.
    const std::vector<Broken> cases = {
        {"oversized frame", header(kMaxFrameBody + 1, 6), "exceeds the limit"},
        {"huge length", header(0xFFFFFFFFu, 5), "exceeds the limit"},
        {"type 0", frame(0, {}), "unknown frame type 0x00"},
        {"type 0x42", frame(0x42, {}), "unknown frame type 0x42"},
        {"continued keep-alive", frame(0x80 | 15, {}), "cannot be continued"},
        {"continued stream data", frame(0x80 | 11, u32(1) + "x"), "cannot be continued"},
        {"stream data without id", frame(11, "ab"), "without a stream id"},
        {"other frame inside a continued message", frame(0x80 | 5, "ab") + frame(6, u32(0)), "inside a continued"},
        {"truncated string", frame(3, u32(10) + "abc"), "truncated"},
        {"bytes after the body", frame(3, str("abc") + "z"), "after the end"},
        {"truncated value", frame(5, callBody + QByteArray(1, 2) + QByteArray(2, 0)), "truncated Int32"},
        {"unknown value tag", frame(5, callBody + QByteArray(1, 9)), "unknown value tag 9"},
        {"Boolean 2", frame(5, callBody + QByteArray(1, 4) + QByteArray(1, 2)), "Boolean value 2"},
        {"stream size -2", frame(5, callBody + QByteArray(1, 5) + QByteArray::fromHex("fffffffffffffffe")),
         "stream size -2"},
        {"bad JSON", frame(9, "[1,"), "JSON text"},
        {"JSON not wrapped", frame(9, "{\"a\":1}"), "one-element array"},
        {"too many parameters", frame(5, str("M") + u32(100000)), "exceeds the limit of 256"},
        {"parameter direction 9", frame(4, u32(1) + str("P") + QByteArray(1, 9) + QByteArray(1, 1)),
         "parameter direction 9"},
        {"parameter type 0", frame(4, u32(1) + str("P") + QByteArray(1, 1) + QByteArray(1, 0)), "parameter type 0"},
        {"greeting without magic", frame(1, "XXXX" + QByteArray(14, 0)), "not a RezaVeza greeting"},
        {"chunk size 0", frame(2, QByteArray(2, 0) + u32(0) + u32(0) + str("s")), "chunk size 0"},
        {"stream status 3", frame(12, u32(1) + QByteArray(1, 3)), "stream status 3"},
        {"ack beyond any window", frame(13, u32(1) + u32(0x7FFFFFFF)), "acknowledged"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            decodeAll(c.bytes);
            // Does not leave the loop, so the remaining cases still run; the trace names the one
            // that failed.
            ADD_FAILURE() << "accepted";
        } catch (const ERUDProtocolError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.expected))) << e.Message().toStdString();
        }
    }
}

TEST(Wire, TruncatedFramesWaitForMoreWithoutDecoding)
{
    const QByteArray whole = encodeFrames(FrameType::Prepare, encodeString(QStringLiteral("TServerMethods.SetName")));
    // Tries every proper prefix, from nothing up to one byte short: 5 header bytes, 4 of string
    // length and 22 of text make 31, so cut runs from 0 to 30. Each cut gets a fresh decoder.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        FrameDecoder d;
        d.feed(whole.left(cut));
        EXPECT_FALSE(d.next().has_value());
        // Even a single header byte counts as a partial frame; only the empty input does not.
        EXPECT_EQ(d.hasPartial(), cut > 0);
    }
}

TEST(Wire, ValuesAndContinuedMessagesRoundTrip)
{
    CallMsg m;
    m.method = QStringLiteral("TServerMethods.Ünïcode");
    m.values = {WireValue::null(),
                WireValue::ofString(QStringLiteral("wide \u4e2d")),
                WireValue::ofInt32(-7),
                WireValue::ofInt64(std::int64_t(1) << 40),
                WireValue::ofBool(true),
                WireValue::ofStream(-1),
                WireValue::ofJson(QJsonArray{1, "a", QJsonObject{{"k", true}}}),
                WireValue::ofCallback(7),
                WireValue::ofString(QString(700000, QLatin1Char('x')))};
    // 1.2 MB of UTF-8 more: the message needs continuation frames.
    m.values.append(WireValue::ofString(QString(400000, QChar(0x4e2d))));
    const QByteArray bytes = encodeFrames(FrameType::Call, encodeCall(m));
    FrameDecoder d;
    // Byte by byte for the first frame header, then the rest at once.
    for (int i = 0; i < 7; ++i) {
        // Five header bytes and the first two of the body, none of which completes a message.
        d.feed(bytes.mid(i, 1));
        EXPECT_FALSE(d.next().has_value());
    }
    d.feed(bytes.mid(7));
    // A single next() returns the whole message, with its continuation frames already joined.
    auto f = d.next();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->type, FrameType::Call);
    const CallMsg back = decodeCall(f->body);
    EXPECT_EQ(back.method, m.method);
    ASSERT_EQ(back.values.size(), m.values.size());
    // Every field is compared for every type, so a field that a value does not use must also come
    // back as it was.
    for (int i = 0; i < m.values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.values[i].type, m.values[i].type);
        EXPECT_EQ(back.values[i].text, m.values[i].text);
        EXPECT_EQ(back.values[i].integer, m.values[i].integer);
        EXPECT_EQ(back.values[i].jsonValue(), m.values[i].jsonValue());
        EXPECT_EQ(back.values[i].callbackId, m.values[i].callbackId);
    }
    // Nothing is left over, so the message used up exactly the bytes that were encoded.
    EXPECT_FALSE(d.hasPartial());
}

TEST(Wire, JsonValueTextReadsValuesAsTheirText)
{
    // A string is returned bare, without JSON quotes, while strings inside an array keep theirs,
    // as the last case shows.
    EXPECT_EQ(jsonValueText(QJsonValue(QStringLiteral("abc"))), QStringLiteral("abc"));
    EXPECT_EQ(jsonValueText(QJsonValue(true)), QStringLiteral("true"));
    EXPECT_EQ(jsonValueText(QJsonValue(3)), QStringLiteral("3"));
    EXPECT_EQ(jsonValueText(QJsonValue(2.5)), QStringLiteral("2.5"));
    // A default-constructed QJsonValue is null, not undefined.
    EXPECT_EQ(jsonValueText(QJsonValue()), QStringLiteral("null"));
    EXPECT_EQ(jsonValueText(QJsonArray{1, "x"}), QStringLiteral("[1,\"x\"]"));
}
