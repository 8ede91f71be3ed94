/*
 * Turns tethering messages into bytes and back, and computes the password proofs. A frame is the
 * letters K and T, a type byte, a four-byte length with the high byte first, and the payload.
 * Encoders fill a Writer and wrap the result with writeFrame; on the other side readFrame cuts out
 * the payload and the matching decoder reads it with a Reader. Each encoder and its decoder must
 * keep the same field order and limits. Nothing here keeps state between calls.
 */
#include "tethering/Protocol.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace tethering {

namespace {

// A new message type must be listed here as well, or readFrame rejects its frames as malformed.
bool knownType(quint8 t)
{
    switch (static_cast<MessageType>(t)) {
    case MessageType::Hello:
    case MessageType::Auth:
    case MessageType::Welcome:
    case MessageType::Refuse:
    case MessageType::Resources:
    case MessageType::String:
    case MessageType::Discover:
    case MessageType::Announce: return true;
    }
    return false;
}

// Builds a payload. Integers go out with the high byte first, so u32(258) gives 00 00 01 02; byte
// strings and texts carry a u32 length in front.
class Writer {
public:
    void byte(quint8 b) { out_.append(char(b)); }
    void u32(quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8) out_.append(char((v >> shift) & 0xff));
    }
    void i64(qint64 v)
    {
        // Shifts the bit pattern as unsigned, so negative numbers survive: -1 becomes eight ff
        // bytes, which Reader::i64 turns back into -1.
        const auto u = quint64(v);
        for (int shift = 56; shift >= 0; shift -= 8) out_.append(char((u >> shift) & 0xff));
    }
    void bytes(const QByteArray& b)
    {
        u32(quint32(b.size()));
        out_.append(b);
    }
    // Texts longer than the cap are cut at a character boundary.
    void text(const QString& s, qsizetype cap = kMaxText)
    {
        QByteArray u = s.toUtf8();
        if (u.size() > cap) {
            // u[n] is the first byte to be cut off. If it continues a character, the cut moves
            // back to that character's start. With a cap of 4, "abcé" has the bytes 61 62 63 c3
            // a9; a9 is a continuation byte, so n drops to 3 and "abc" remains.
            qsizetype n = cap;
            while (n > 0 && (quint8(u[n]) & 0xc0) == 0x80) --n;
            u.truncate(n);
        }
        bytes(u);
    }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
};

// Reads a payload in the order it was written. It points into the caller's byte array, which must
// outlive it. The first failure sticks: nothing is left to read, so later reads fail too and
// done() stays false.
class Reader {
public:
    explicit Reader(const QByteArray& in) : p_(in.constData()), left_(in.size()) {}
    bool byte(quint8& b)
    {
        if (left_ < 1) return fail();
        b = quint8(*p_);
        ++p_;
        --left_;
        return true;
    }
    bool u32(quint32& v)
    {
        if (left_ < 4) return fail();
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(p_[i]);
        p_ += 4;
        left_ -= 4;
        return true;
    }
    bool i64(qint64& v)
    {
        if (left_ < 8) return fail();
        quint64 u = 0;
        for (int i = 0; i < 8; ++i) u = (u << 8) | quint8(p_[i]);
        v = qint64(u);
        p_ += 8;
        left_ -= 8;
        return true;
    }
    bool bytes(QByteArray& b, qsizetype cap)
    {
        quint32 n = 0;
        if (!u32(n)) return false;
        // Checked before the copy, so a stated length never makes it read past the payload or
        // allocate more than has arrived.
        if (qsizetype(n) > cap || qsizetype(n) > left_) return fail();
        b = QByteArray(p_, qsizetype(n));
        p_ += n;
        left_ -= n;
        return true;
    }
    // The cap refuses a longer value, the comparison a shorter one.
    bool fixed(QByteArray& b, qsizetype size) { return bytes(b, size) && (b.size() == size || fail()); }
    bool text(QString& s, qsizetype cap = kMaxText)
    {
        QByteArray b;
        if (!bytes(b, cap)) return false;
        s = QString::fromUtf8(b);
        return true;
    }
    // True when every byte was read and nothing failed.
    bool done() const { return ok_ && left_ == 0; }

private:
    bool fail()
    {
        ok_ = false;
        left_ = 0;
        return false;
    }
    const char* p_;
    qsizetype left_;
    bool ok_ = true;
};

} // namespace

// Tests each header byte as soon as it is there, so foreign data is refused without waiting for a
// full header. consumed stays 0 unless a whole frame is returned; the caller then skips that many
// bytes.
ReadResult readFrame(const char* data, qsizetype size, Frame& frame, qsizetype& consumed)
{
    consumed = 0;
    if (size >= 1 && data[0] != 'K') return ReadResult::Malformed;
    if (size >= 2 && data[1] != 'T') return ReadResult::Malformed;
    if (size >= 3 && !knownType(quint8(data[2]))) return ReadResult::Malformed;
    if (size < kHeaderSize) return ReadResult::NeedMore;
    quint32 length = 0;
    // Length bytes 00 00 01 02 give 258, so the frame is complete at 7 + 258 = 265 bytes; with 264
    // the answer is still NeedMore.
    for (int i = 3; i < 7; ++i) length = (length << 8) | quint8(data[i]);
    // Refused before the payload is awaited, otherwise the caller would go on buffering for a
    // frame it can never accept.
    if (qsizetype(length) > kMaxPayload) return ReadResult::Malformed;
    if (size - kHeaderSize < qsizetype(length)) return ReadResult::NeedMore;
    frame.type = static_cast<MessageType>(quint8(data[2]));
    frame.payload = QByteArray(data + kHeaderSize, qsizetype(length));
    consumed = kHeaderSize + qsizetype(length);
    return ReadResult::Frame;
}

QByteArray writeFrame(MessageType type, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append('K').append('T').append(char(type));
    const auto n = quint32(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((n >> shift) & 0xff));
    out.append(payload);
    return out;
}

QByteArray encodeHello(const Hello& m)
{
    Writer w;
    w.text(m.managerId);
    w.text(m.managerText);
    w.bytes(m.nonce);
    return writeFrame(MessageType::Hello, w.take());
}

QByteArray encodeAuth(const Auth& m)
{
    Writer w;
    w.text(m.managerId);
    w.text(m.profileId);
    w.text(m.group);
    w.text(m.text);
    w.bytes(m.nonce);
    w.bytes(m.proof);
    return writeFrame(MessageType::Auth, w.take());
}

QByteArray encodeWelcome(const Welcome& m)
{
    Writer w;
    w.text(m.profileId);
    w.text(m.group);
    w.text(m.text);
    w.bytes(m.proof);
    return writeFrame(MessageType::Welcome, w.take());
}

QByteArray encodeRefuse(const QString& reason)
{
    Writer w;
    w.text(reason);
    return writeFrame(MessageType::Refuse, w.take());
}

// Writes the count, then each entry; valueType tells the reader which value follows, and None is
// followed by nothing. An integer resource named "ab" takes 6 bytes for the name, 3 for the type
// fields and 8 for the value, 17 in all.
QByteArray encodeResources(const QList<ResourceEntry>& entries)
{
    Writer w;
    w.u32(quint32(entries.size()));
    for (const ResourceEntry& e : entries) {
        w.text(e.name);
        w.byte(e.kind);
        w.byte(e.resourceType);
        w.byte(quint8(e.valueType));
        switch (e.valueType) {
        case ValueType::None: break;
        case ValueType::String: w.text(e.text, kMaxStringValue); break;
        case ValueType::Integer: w.i64(e.integer); break;
        case ValueType::Stream: w.bytes(e.stream); break;
        }
    }
    return writeFrame(MessageType::Resources, w.take());
}

QByteArray encodeString(const StringMessage& m)
{
    Writer w;
    w.text(m.description);
    w.text(m.value, kMaxStringValue);
    return writeFrame(MessageType::String, w.take());
}

QByteArray encodeDiscover(const QString& managerId)
{
    Writer w;
    w.text(managerId);
    return writeFrame(MessageType::Discover, w.take());
}

QByteArray encodeAnnounce(const Announce& m)
{
    Writer w;
    w.text(m.managerId);
    w.text(m.managerText);
    // The port travels as a u32; decodeAnnounce checks its range before narrowing it.
    w.u32(m.tcpPort);
    w.u32(quint32(m.profiles.size()));
    for (const AnnouncedProfile& p : m.profiles) {
        w.text(p.profileId);
        w.text(p.group);
        w.text(p.text);
    }
    return writeFrame(MessageType::Announce, w.take());
}

// Reading stops at the first field that fails, and done() refuses leftover bytes, so a message
// with an extra field is rejected too. After false, m may be partly filled and must not be used.
// The other decoders follow the same rules.
bool decodeHello(const QByteArray& payload, Hello& m)
{
    Reader r(payload);
    return r.text(m.managerId) && r.text(m.managerText) && r.fixed(m.nonce, kNonceSize) && r.done();
}

bool decodeAuth(const QByteArray& payload, Auth& m)
{
    Reader r(payload);
    return r.text(m.managerId) && r.text(m.profileId) && r.text(m.group) && r.text(m.text)
           && r.fixed(m.nonce, kNonceSize) && r.fixed(m.proof, kProofSize) && r.done();
}

bool decodeWelcome(const QByteArray& payload, Welcome& m)
{
    Reader r(payload);
    return r.text(m.profileId) && r.text(m.group) && r.text(m.text) && r.fixed(m.proof, kProofSize) && r.done();
}

bool decodeRefuse(const QByteArray& payload, QString& reason)
{
    Reader r(payload);
    return r.text(reason) && r.done();
}

bool decodeResources(const QByteArray& payload, QList<ResourceEntry>& entries)
{
    entries.clear();
    Reader r(payload);
    quint32 count = 0;
    // The count is limited before the loop starts. On a later failure, entries holds what was read
    // so far.
    if (!r.u32(count) || count > quint32(kMaxResources)) return false;
    for (quint32 i = 0; i < count; ++i) {
        ResourceEntry e;
        quint8 vt = 0;
        if (!r.text(e.name) || !r.byte(e.kind) || !r.byte(e.resourceType) || !r.byte(vt)) return false;
        // Range checks come before the casts to enums, here and in Connection::onResources. Stream
        // serves as the upper bound, so a value type numbered above it is refused.
        if (e.kind > 1 || e.resourceType > 1 || vt > quint8(ValueType::Stream)) return false;
        e.valueType = static_cast<ValueType>(vt);
        bool ok = true;
        switch (e.valueType) {
        case ValueType::None: break;
        case ValueType::String: ok = r.text(e.text, kMaxStringValue); break;
        case ValueType::Integer: ok = r.i64(e.integer); break;
        case ValueType::Stream: ok = r.bytes(e.stream, kMaxPayload); break;
        }
        if (!ok) return false;
        entries.append(std::move(e));
    }
    return r.done();
}

bool decodeString(const QByteArray& payload, StringMessage& m)
{
    Reader r(payload);
    return r.text(m.description) && r.text(m.value, kMaxStringValue) && r.done();
}

bool decodeDiscover(const QByteArray& payload, QString& managerId)
{
    Reader r(payload);
    return r.text(managerId) && r.done();
}

bool decodeAnnounce(const QByteArray& payload, Announce& m)
{
    Reader r(payload);
    quint32 port = 0;
    quint32 count = 0;
    // Port 0 cannot be connected to, and a larger number would be changed by the narrowing below:
    // 70000 would become 4464.
    if (!r.text(m.managerId) || !r.text(m.managerText) || !r.u32(port) || port == 0 || port > 65535 || !r.u32(count)
        || count > quint32(kMaxProfiles))
        return false;
    m.tcpPort = quint16(port);
    m.profiles.clear();
    for (quint32 i = 0; i < count; ++i) {
        AnnouncedProfile p;
        if (!r.text(p.profileId) || !r.text(p.group) || !r.text(p.text)) return false;
        m.profiles.append(std::move(p));
    }
    return r.done();
}

namespace {
// HMAC-SHA256 with the password as key, over the label and both nonces. The password itself is
// never part of the output.
QByteArray proof(const char* label, const QString& password, const QByteArray& a, const QByteArray& b)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(QByteArray(label));
    mac.addData(a);
    mac.addData(b);
    return mac.result();
}
} // namespace

// Made by the connecting side and recomputed by the manager. Both must pass the manager's nonce
// first, whichever of them is local.
QByteArray peerProof(const QString& password, const QByteArray& managerNonce, const QByteArray& peerNonce)
{
    return proof("kt-peer", password, managerNonce, peerNonce);
}

// Uses another label and the opposite nonce order, so a peer's proof cannot be sent back as the
// manager's.
QByteArray managerProof(const QString& password, const QByteArray& managerNonce, const QByteArray& peerNonce)
{
    return proof("kt-manager", password, peerNonce, managerNonce);
}

// Compares every byte without stopping at the first difference, so the time taken does not show
// how much of a proof matched.
bool sameProof(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray newNonce()
{
    QByteArray n(kNonceSize, Qt::Uninitialized);
    // fillRange counts 32-bit words, hence the division. The nonce size must be a multiple of 4:
    // of 18 bytes, only 16 would be filled and 2 left uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(n.data()), kNonceSize / 4);
    return n;
}

} // namespace tethering
