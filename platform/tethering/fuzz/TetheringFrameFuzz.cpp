// Fuzz harness of the app-tethering wire reader: the input is the byte
// stream one side of a connection sends, or a discovery datagram (the two
// share frames).  It is cut into frames as it stands and in small pieces
// (the two must agree); every frame goes to the decoder of its type, and a
// message that decodes is written again and must read back the same.
#include "tethering/Protocol.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tethering;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

// Frames as a connection reads them, `piece` bytes arriving at a time
// (0: all at once).  `failed` tells whether a malformed frame stopped it.
QList<QByteArray> cut(const QByteArray& input, qsizetype piece, bool& failed)
{
    QList<QByteArray> frames;
    QByteArray buffer;
    qsizetype fed = 0;
    failed = false;
    while (fed < input.size() || piece == 0) {
        const qsizetype n = piece == 0 ? input.size() : std::min(piece, input.size() - fed);
        buffer.append(input.constData() + fed, n);
        fed += n;
        for (;;) {
            Frame f;
            qsizetype used = 0;
            const ReadResult r = readFrame(buffer.constData(), buffer.size(), f, used);
            if (r == ReadResult::NeedMore) break;
            if (r == ReadResult::Malformed) {
                failed = true;
                return frames;
            }
            check(used >= kHeaderSize && used <= buffer.size() && f.payload.size() == used - kHeaderSize);
            frames.append(buffer.left(used));
            buffer.remove(0, used);
        }
        if (piece == 0) break;
    }
    return frames;
}

bool same(const ResourceEntry& a, const ResourceEntry& b)
{
    return a.name == b.name && a.kind == b.kind && a.resourceType == b.resourceType && a.valueType == b.valueType
           && a.text == b.text && a.integer == b.integer && a.stream == b.stream;
}

// Decodes a frame; when it decodes, writes it again and reads that back.
void roundTrip(const QByteArray& bytes)
{
    Frame f;
    qsizetype used = 0;
    check(readFrame(bytes.constData(), bytes.size(), f, used) == ReadResult::Frame && used == bytes.size());
    auto again = [](const QByteArray& written) {
        Frame g;
        qsizetype n = 0;
        check(readFrame(written.constData(), written.size(), g, n) == ReadResult::Frame && n == written.size());
        return g.payload;
    };
    switch (f.type) {
    case MessageType::Hello: {
        Hello a, b;
        if (decodeHello(f.payload, a)) {
            check(decodeHello(again(encodeHello(a)), b));
            check(a.managerId == b.managerId && a.managerText == b.managerText && a.nonce == b.nonce);
        }
        break;
    }
    case MessageType::Auth: {
        Auth a, b;
        if (decodeAuth(f.payload, a)) {
            check(decodeAuth(again(encodeAuth(a)), b));
            check(a.profileId == b.profileId && a.group == b.group && a.proof == b.proof && a.nonce == b.nonce);
        }
        break;
    }
    case MessageType::Welcome: {
        Welcome a, b;
        if (decodeWelcome(f.payload, a)) {
            check(decodeWelcome(again(encodeWelcome(a)), b));
            check(a.profileId == b.profileId && a.text == b.text && a.proof == b.proof);
        }
        break;
    }
    case MessageType::Refuse: {
        QString a, b;
        if (decodeRefuse(f.payload, a)) check(decodeRefuse(again(encodeRefuse(a)), b) && a == b);
        break;
    }
    case MessageType::Resources: {
        QList<ResourceEntry> a, b;
        if (decodeResources(f.payload, a)) {
            check(a.size() <= kMaxResources);
            check(decodeResources(again(encodeResources(a)), b) && a.size() == b.size());
            for (qsizetype i = 0; i < a.size(); ++i)
                check(same(a[i], b[i]) && a[i].text.toUtf8().size() <= kMaxStringValue);
        }
        break;
    }
    case MessageType::String: {
        StringMessage a, b;
        if (decodeString(f.payload, a)) {
            check(a.description.toUtf8().size() <= kMaxText && a.value.toUtf8().size() <= kMaxStringValue);
            check(decodeString(again(encodeString(a)), b) && a.description == b.description && a.value == b.value);
        }
        break;
    }
    case MessageType::Discover: {
        QString a, b;
        if (decodeDiscover(f.payload, a)) check(decodeDiscover(again(encodeDiscover(a)), b) && a == b);
        break;
    }
    case MessageType::Announce: {
        Announce a, b;
        if (decodeAnnounce(f.payload, a)) {
            check(a.tcpPort > 0 && a.profiles.size() <= kMaxProfiles);
            check(decodeAnnounce(again(encodeAnnounce(a)), b) && a.tcpPort == b.tcpPort
                  && a.profiles.size() == b.profiles.size());
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    bool failed = false;
    const QList<QByteArray> whole = cut(input, 0, failed);
    for (const QByteArray& frame : whole) roundTrip(frame);
    for (qsizetype piece : {1, 5}) {
        bool failedInPieces = false;
        check(cut(input, piece, failedInPieces) == whole && failedInPieces == failed);
    }
    return 0;
}
