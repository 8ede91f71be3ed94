/*
 * Checks the tethering wire format without any sockets. Messages are encoded into frames, read
 * back with readFrame() and decoded, and hand-made byte strings probe what the reader and decoders
 * must refuse. A frame's payload is handled apart from its header, so framing faults and payload
 * faults are tested separately.
 */
#include "tethering/Protocol.h"

#include <gtest/gtest.h>

using namespace tethering;

namespace {

// Expects the bytes to be exactly one frame and returns it. These are EXPECTs, so on failure the
// test goes on with whatever the frame then holds.
Frame onlyFrame(const QByteArray& bytes)
{
    Frame f;
    qsizetype used = 0;
    EXPECT_EQ(readFrame(bytes.constData(), bytes.size(), f, used), ReadResult::Frame);
    EXPECT_EQ(used, bytes.size());
    return f;
}

} // namespace

// Uses a non-ASCII name, a negative integer and a stream with a zero byte, since these are the
// values an encoding most easily damages.
TEST(TetheringProtocol, EveryMessageReadsBackAsWritten)
{
    const QByteArray nonce = newNonce();
    const QByteArray proof = peerProof(QStringLiteral("pw"), nonce, nonce);
    ASSERT_EQ(nonce.size(), kNonceSize);
    ASSERT_EQ(proof.size(), kProofSize);

    Hello hello;
    ASSERT_TRUE(decodeHello(onlyFrame(encodeHello({"m1", "Manager ünï", nonce})).payload, hello));
    EXPECT_EQ(hello.managerText, QStringLiteral("Manager ünï"));
    EXPECT_EQ(hello.nonce, nonce);

    Auth auth;
    ASSERT_TRUE(decodeAuth(onlyFrame(encodeAuth({"m2", "p2", "G", "T", nonce, proof})).payload, auth));
    EXPECT_EQ(auth.group, QStringLiteral("G"));
    EXPECT_EQ(auth.proof, proof);

    QList<ResourceEntry> in(3);
    in[0].name = "DeviceName";
    in[0].valueType = ValueType::String;
    in[0].text = "phone";
    in[1].name = "DevicePlatform";
    in[1].valueType = ValueType::Integer;
    in[1].integer = -3;
    in[2].name = "FormStream";
    in[2].resourceType = 1;
    in[2].valueType = ValueType::Stream;
    // The explicit length 7 keeps the bytes from the embedded zero onwards; without it the array
    // would stop after "TPF0".
    in[2].stream = QByteArray("TPF0\0\1\2", 7);
    QList<ResourceEntry> out;
    ASSERT_TRUE(decodeResources(onlyFrame(encodeResources(in)).payload, out));
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].text, QStringLiteral("phone"));
    EXPECT_EQ(out[1].integer, -3);
    EXPECT_EQ(out[2].stream, in[2].stream);
    EXPECT_EQ(out[2].resourceType, 1);

    Announce a{"m3", "text", 4711, {{"p", "GlassviewLivePreview", "t"}}};
    Announce b;
    ASSERT_TRUE(decodeAnnounce(onlyFrame(encodeAnnounce(a)).payload, b));
    EXPECT_EQ(b.tcpPort, 4711);
    ASSERT_EQ(b.profiles.size(), 1);
    EXPECT_EQ(b.profiles[0].group, QStringLiteral("GlassviewLivePreview"));
}

TEST(TetheringProtocol, FramesAreReadWholeOrNotAtAll)
{
    const QByteArray frame = encodeString({"Visibility", "TButton"});
    Frame f;
    qsizetype used = 0;
    // Tries each proper prefix, from no bytes to one short of the end: an incomplete frame must
    // ask for more, not count as malformed.
    for (qsizetype n = 0; n < frame.size(); ++n)
        EXPECT_EQ(readFrame(frame.constData(), n, f, used), ReadResult::NeedMore) << n;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case is a bare 7-byte header: two magic bytes, a type and a four-byte big-endian
    // length. The last one claims 0x7fffffff bytes and must be refused at once rather than waited
    // for.
    const Case malformed[] = {
        {"wrong magic", QByteArray("XT\6\0\0\0\0", 7)},
        {"unknown type", QByteArray("KT\x63\0\0\0\0", 7)},
        {"payload past the limit", QByteArray("KT\6\x7f\xff\xff\xff", 7)},
    };
    for (const Case& c : malformed)
        EXPECT_EQ(readFrame(c.bytes.constData(), c.bytes.size(), f, used), ReadResult::Malformed) << c.what;
}

TEST(TetheringProtocol, PayloadsCutShortTooLongOrWithBytesLeftAreRefused)
{
    // Starts from a payload known to decode, so one byte less or one more is the only reason for a
    // refusal.
    const QByteArray good = onlyFrame(encodeString({"Visibility", "TButton"})).payload;
    StringMessage m;
    EXPECT_TRUE(decodeString(good, m));
    EXPECT_FALSE(decodeString(good.left(good.size() - 1), m));
    EXPECT_FALSE(decodeString(good + 'x', m));
    // A text field longer than the cap.
    QByteArray huge;
    huge.append(char(0)).append(char(0)).append(char(0x20)).append(char(0)); // 8192 bytes
    huge.append(QByteArray(8192, 'a'));
    // A zero length for the second text. The payload is otherwise well formed, so only the cap on
    // the first can refuse it.
    huge.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    EXPECT_FALSE(decodeString(huge, m));
    // A length beyond the payload.
    EXPECT_FALSE(decodeString(QByteArray("\xff\xff\xff\xff", 4), m));
    // A nonce of the wrong size.
    Hello h;
    EXPECT_FALSE(decodeHello(onlyFrame(encodeHello({"m", "t", QByteArray(5, 'n')})).payload, h));
    // Too many resources, an unknown value type.
    QList<ResourceEntry> entries;
    // The count reads 0x1000, or 4096 entries.
    EXPECT_FALSE(decodeResources(QByteArray("\0\0\x10\0", 4), entries));
    // One entry named "x" with kind 0, resource type 0 and value type 9, which no ValueType
    // matches.
    EXPECT_FALSE(decodeResources(QByteArray("\0\0\0\1\0\0\0\1x\0\0\x09", 12), entries));
}

TEST(TetheringProtocol, LongTextsAreCutWhenWrittenAndProofsDependOnThePassword)
{
    StringMessage m;
    // Exceeds the limit by 100 characters; the writer must cut these, so the reader accepts the
    // message.
    const QString longValue(int(kMaxStringValue) + 100, QLatin1Char('v'));
    ASSERT_TRUE(decodeString(onlyFrame(encodeString({"d", longValue})).payload, m));
    EXPECT_EQ(m.value.size(), kMaxStringValue);

    const QByteArray a = newNonce();
    const QByteArray b = newNonce();
    EXPECT_NE(a, b);
    EXPECT_TRUE(sameProof(peerProof("secret", a, b), peerProof("secret", a, b)));
    EXPECT_FALSE(sameProof(peerProof("secret", a, b), peerProof("Secret", a, b)));
    // With the same password and nonces the two roles must still produce different proofs.
    EXPECT_FALSE(sameProof(peerProof("secret", a, b), managerProof("secret", a, b)));
    EXPECT_FALSE(peerProof("secret", a, b).contains("secret"));
}
