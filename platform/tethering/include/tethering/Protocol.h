// The wire of app tethering (the library's README.md, "App tethering").
//
// Everything travels in frames: the two bytes "KT", a message type byte, the
// payload's length (4 bytes, big-endian) and the payload.  A discovery
// datagram is one frame; a TCP connection carries a sequence of them.  The
// payload is a sequence of fields: a byte, an integer (8 bytes, big-endian),
// or a counted byte string (a 4-byte length, then the bytes).  Texts are
// UTF-8 byte strings and are capped in length (kMaxText); a resource's
// stream value is capped by the frame (kMaxPayload).
//
// The reader never reads past the bytes it is given: readFrame answers
// NeedMore, Malformed or a frame, and the decoders answer false for a
// payload that is cut short, too long, of the wrong type or with bytes left
// over.
#pragma once

#include "tethering/Export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tethering {

// Limits of the wire.
inline constexpr qsizetype kMaxPayload = 64 * 1024 * 1024; // one frame's payload
inline constexpr qsizetype kMaxText = 4096;                // UTF-8 bytes of a text field
inline constexpr qsizetype kMaxStringValue = 64 * 1024;    // a string resource or a sent string
inline constexpr int kMaxResources = 256;                  // entries of one resource list
inline constexpr int kMaxProfiles = 64;                    // profiles of one announcement
inline constexpr qsizetype kNonceSize = 32;
inline constexpr qsizetype kProofSize = 32; // HMAC-SHA256
inline constexpr qsizetype kHeaderSize = 7;

enum class MessageType : quint8 {
    Hello = 1,     // manager -> connecting peer: who answers, the challenge
    Auth = 2,      // peer -> manager: the peer's profile and its proof
    Welcome = 3,   // manager -> peer: the accepting profile and the manager's proof
    Refuse = 4,    // manager -> peer: why the connection ends
    Resources = 5, // either way: shared resources and their values
    String = 6,    // either way: a sent string (description and value)
    Discover = 16, // datagram: who is there?
    Announce = 17, // datagram answer: a manager, its TCP port and its profiles
};

struct Frame {
    MessageType type = MessageType::Hello;
    QByteArray payload;
};

enum class ReadResult { Frame, NeedMore, Malformed };

// Reads one frame from the front of data[0..size).  On Frame, `consumed`
// is its length and `frame` holds it.  A wrong magic, an unknown type or a
// payload longer than kMaxPayload is Malformed.
TETHERING_EXPORT ReadResult readFrame(const char* data, qsizetype size, Frame& frame, qsizetype& consumed);
TETHERING_EXPORT QByteArray writeFrame(MessageType type, const QByteArray& payload);

struct Hello {
    QString managerId;
    QString managerText;
    QByteArray nonce; // kNonceSize bytes
};

struct Auth {
    QString managerId;
    QString profileId;
    QString group;
    QString text;
    QByteArray nonce; // the peer's challenge back, kNonceSize bytes
    QByteArray proof; // kProofSize bytes
};

struct Welcome {
    QString profileId;
    QString group;
    QString text;
    QByteArray proof; // kProofSize bytes
};

enum class ValueType : quint8 { None = 0, String = 1, Integer = 2, Stream = 3 };

struct ResourceEntry {
    QString name;
    quint8 kind = 0;         // TTetheringRemoteKind
    quint8 resourceType = 0; // TRemoteResourceType
    ValueType valueType = ValueType::None;
    QString text;
    qint64 integer = 0;
    QByteArray stream;
};

struct StringMessage {
    QString description;
    QString value;
};

struct AnnouncedProfile {
    QString profileId;
    QString group;
    QString text;
};

struct Announce {
    QString managerId;
    QString managerText;
    quint16 tcpPort = 0;
    QList<AnnouncedProfile> profiles;
};

TETHERING_EXPORT QByteArray encodeHello(const Hello& m);
TETHERING_EXPORT QByteArray encodeAuth(const Auth& m);
TETHERING_EXPORT QByteArray encodeWelcome(const Welcome& m);
TETHERING_EXPORT QByteArray encodeRefuse(const QString& reason);
TETHERING_EXPORT QByteArray encodeResources(const QList<ResourceEntry>& entries);
TETHERING_EXPORT QByteArray encodeString(const StringMessage& m);
TETHERING_EXPORT QByteArray encodeDiscover(const QString& managerId);
TETHERING_EXPORT QByteArray encodeAnnounce(const Announce& m);

TETHERING_EXPORT bool decodeHello(const QByteArray& payload, Hello& m);
TETHERING_EXPORT bool decodeAuth(const QByteArray& payload, Auth& m);
TETHERING_EXPORT bool decodeWelcome(const QByteArray& payload, Welcome& m);
TETHERING_EXPORT bool decodeRefuse(const QByteArray& payload, QString& reason);
TETHERING_EXPORT bool decodeResources(const QByteArray& payload, QList<ResourceEntry>& entries);
TETHERING_EXPORT bool decodeString(const QByteArray& payload, StringMessage& m);
TETHERING_EXPORT bool decodeDiscover(const QByteArray& payload, QString& managerId);
TETHERING_EXPORT bool decodeAnnounce(const QByteArray& payload, Announce& m);

// The proofs of the challenge: HMAC-SHA256 keyed with the password over a
// label and both challenges, so the password itself never travels.  The
// peer proves with (manager nonce, peer nonce), the manager answers with
// the reverse order under another label.
TETHERING_EXPORT QByteArray peerProof(const QString& password, const QByteArray& managerNonce,
                                      const QByteArray& peerNonce);
TETHERING_EXPORT QByteArray managerProof(const QString& password, const QByteArray& managerNonce,
                                         const QByteArray& peerNonce);
// Compares in time independent of where the bytes differ.
TETHERING_EXPORT bool sameProof(const QByteArray& a, const QByteArray& b);
TETHERING_EXPORT QByteArray newNonce();

} // namespace tethering
