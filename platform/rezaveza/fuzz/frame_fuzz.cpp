// Fuzz harness of the rezaveza frame decoder: the input is the byte stream
// one peer sends (either direction).  It is cut into frames, both as it
// stands and in small pieces (the two must agree), and every whole message
// goes to the decoder of its type; a message that decodes is encoded again
// and must decode to the same value.
#include "rezaveza/JsonText.h"
#include "rezaveza/Wire.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace rezaveza;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

bool same(const WireValue& a, const WireValue& b)
{
    return a.type == b.type && a.text == b.text && a.integer == b.integer && a.jsonValue() == b.jsonValue()
           && a.callbackId == b.callbackId;
}

bool same(const QList<WireValue>& a, const QList<WireValue>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

// What the decoder took as JSON, Qt's reader reads too; a flat array read
// element by element from the text gives the texts of Qt's elements.
void touch(const QList<WireValue>& values)
{
    for (const WireValue& v : values) {
        if (v.type != TRUDDataType::JsonValue) continue;
        QJsonValue json;
        try {
            json = v.jsonValue();
        } catch (const ERUDProtocolError&) {
            std::abort();
        }
        (void)jsonValueText(json);
        const qsizetype n = flatJsonArrayCount(v.jsonText);
        if (n < 0) continue;
        const QJsonArray a = json.toArray();
        check(json.isArray() && a.size() == n);
        qsizetype i = 0;
        forEachFlatJsonElement(v.jsonText, [&](const JsonScalar& e) {
            check(i < a.size() && e.text() == jsonValueText(a.at(i)) && e.utf8() == e.text().toUtf8());
            ++i;
        });
    }
}

// Decodes one message by its type; a message that decodes is encoded again
// and decoded once more.
void decodeMessage(const Frame& f)
{
    try {
        switch (f.type) {
        case FrameType::Hello: {
            const HelloMsg m = decodeHello(f.body);
            const HelloMsg n = decodeHello(encodeHello(m));
            check(n.version == m.version && n.idleTimeoutMs == m.idleTimeoutMs && n.chunkSize == m.chunkSize
                  && n.properties == m.properties);
            break;
        }
        case FrameType::Welcome: {
            const WelcomeMsg m = decodeWelcome(f.body);
            const WelcomeMsg n = decodeWelcome(encodeWelcome(m));
            check(n.version == m.version && n.keepAliveMs == m.keepAliveMs && n.chunkSize == m.chunkSize
                  && n.server == m.server);
            break;
        }
        case FrameType::Prepare: {
            const QString s = decodeString(f.body);
            check(decodeString(encodeString(s)) == s);
            break;
        }
        case FrameType::Prepared: {
            const QList<ParamInfo> m = decodePrepared(f.body);
            const QList<ParamInfo> n = decodePrepared(encodePrepared(m));
            check(n.size() == m.size());
            for (qsizetype i = 0; i < m.size(); ++i)
                check(n[i].name == m[i].name && n[i].direction == m[i].direction && n[i].dataType == m[i].dataType);
            break;
        }
        case FrameType::Call: {
            const CallMsg m = decodeCall(f.body);
            touch(m.values);
            const CallMsg n = decodeCall(encodeCall(m));
            check(n.method == m.method && same(n.values, m.values));
            break;
        }
        case FrameType::Result: {
            const QList<WireValue> m = decodeValues(f.body);
            touch(m);
            check(same(decodeValues(encodeValues(m)), m));
            break;
        }
        case FrameType::Error:
        case FrameType::CallbackError: {
            const ErrorMsg m = decodeError(f.body);
            const ErrorMsg n = decodeError(encodeError(m));
            check(n.className == m.className && n.message == m.message);
            break;
        }
        case FrameType::Callback: {
            const CallbackMsg m = decodeCallback(f.body);
            (void)jsonValueText(m.argument);
            const CallbackMsg n = decodeCallback(encodeCallback(m));
            check(n.id == m.id && n.argument == m.argument);
            break;
        }
        case FrameType::CallbackReply: {
            const QJsonValue v = decodeJson(f.body);
            (void)jsonValueText(v);
            check(decodeJson(encodeJson(v)) == v);
            break;
        }
        case FrameType::StreamEnd: {
            const StreamEndMsg m = decodeStreamEnd(f.body);
            const StreamEndMsg n = decodeStreamEnd(encodeStreamEnd(m));
            check(n.id == m.id && n.status == m.status);
            break;
        }
        case FrameType::StreamAck: {
            const StreamAckMsg m = decodeStreamAck(f.body);
            const StreamAckMsg n = decodeStreamAck(encodeStreamAck(m));
            check(n.id == m.id && n.bytes == m.bytes);
            break;
        }
        case FrameType::StreamCancel: {
            const std::uint32_t id = decodeStreamId(f.body);
            check(decodeStreamId(encodeStreamId(id)) == id);
            break;
        }
        case FrameType::StreamData:
        case FrameType::KeepAlive: break;
        }
    } catch (const ERUDProtocolError&) {
        // A malformed body: the connection would be closed.
    }
}

struct Message {
    FrameType type;
    std::uint32_t streamId;
    QByteArray body;
    bool operator==(const Message&) const = default;
};

// Cuts `input` into messages, fed in pieces of `piece` bytes (0: at once).
// Ends at the first malformed frame, as a connection would.
QList<Message> cut(const QByteArray& input, qsizetype piece, bool& failed)
{
    QList<Message> out;
    FrameDecoder d;
    failed = false;
    qsizetype pos = 0;
    try {
        while (pos < input.size()) {
            const qsizetype n = piece > 0 ? std::min(piece, input.size() - pos) : input.size();
            d.feed(QByteArray::fromRawData(input.constData() + pos, n));
            pos += n;
            while (auto f = d.next()) out.append({f->type, f->streamId, f->body});
        }
    } catch (const ERUDProtocolError&) {
        failed = true;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    bool failed = false;
    const QList<Message> whole = cut(input, 0, failed);
    for (const Message& m : whole) {
        Frame f;
        f.type = m.type;
        f.streamId = m.streamId;
        f.body = m.body;
        decodeMessage(f);
        // Encoded again (split where it is long), the message comes back whole.
        const QByteArray encoded = m.type == FrameType::StreamData
                                       ? encodeStreamData(m.streamId, m.body.constData(), std::uint32_t(m.body.size()))
                                       : encodeFrames(m.type, m.body);
        bool again = false;
        const QList<Message> back = cut(encoded, 0, again);
        check(!again && back.size() == 1 && back[0] == m);
    }
    // In pieces the same messages come out, and the same fault stops them.
    for (qsizetype piece : {3, 7}) {
        bool failedInPieces = false;
        const QList<Message> pieces = cut(input, piece, failedInPieces);
        check(failedInPieces == failed);
        check(pieces == whole);
    }
    return 0;
}
