/*
 * Runs one tethering connection as a state machine over a TCP socket. Received bytes collect in
 * buffer_, readSome cuts them into frames, and handle passes each frame to the handler for the
 * current state. The incoming side sends Hello, then goes from AwaitAuth through AwaitResources to
 * Connected; the outgoing side goes from AwaitHello through AwaitWelcome to Connected. Both sides
 * prove the password over the same two nonces before resources are exchanged. Endings go through
 * finish, which decides who is told.
 */
#include "Connection.h"

#include <QHostAddress>

Q_LOGGING_CATEGORY(lcTethering, "kx.tethering")

namespace tethering {

// The accepting side speaks first, so an incoming connection sends its Hello here, while an
// outgoing one waits for the other side's. The socket becomes a child of the connection and is
// destroyed with it.
Connection::Connection(TTetheringManager* manager, QTcpSocket* socket, Side side, TTetheringAppProfile* profile,
                       const TTetheringProfileInfo& remote)
    : QObject(manager), manager_(manager), socket_(socket), side_(side),
      state_(side == Side::Incoming ? State::AwaitAuth : State::AwaitHello), profile_(profile), remote_(remote)
{
    socket_->setParent(this);
    localNonce_ = newNonce();
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readSome(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(End::Clean); });
    // A close by the other side is an ordinary end, any other socket error a fault. Whichever
    // signal arrives first decides, because finish acts only once.
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) finish(End::Clean);
        else finish(End::Fault, socket_->errorString());
    });
    if (side_ == Side::Incoming) {
        // Without a password only this machine may talk to the manager (its
        // listener is bound to loopback; this holds it for every socket).
        if (manager_->Password().isEmpty() && !socket_->peerAddress().isLoopback()) {
            state_ = State::AwaitAuth;
            // Queued, because finish hands this object to the manager's connectionEnded, which
            // must not happen while the constructor is still running. No Hello is sent on this
            // path.
            QMetaObject::invokeMethod(
                this, [this] { finish(End::Silent, QStringLiteral("not from this machine")); }, Qt::QueuedConnection);
            return;
        }
        send(encodeHello({manager_->Identifier(), manager_->Text(), localNonce_}));
    }
}

Connection::~Connection() = default;

// Drops the frame without a word when the connection is closed or the socket is not connected, so
// callers need not check first.
void Connection::send(const QByteArray& frame)
{
    if (state_ != State::Closed && socket_->state() == QAbstractSocket::ConnectedState) socket_->write(frame);
}

TTetheringManagerInfo Connection::remoteManager() const
{
    return {remote_.ManagerIdentifier, remoteManagerText_, remote_.Address, remote_.Port};
}

// Closes the socket first, then settles which event the ending deserves, tells the manager, and
// calls at most one handler last. The state becomes Closed before anything else, so a call made
// from inside this one returns at once.
void Connection::finish(End how, const QString& reason)
{
    if (state_ == State::Closed) return;
    const bool wasConnected = state_ == State::Connected;
    state_ = State::Closed;
    if (!reason.isEmpty()) qCInfo(lcTethering) << "connection with" << remote_.ProfileIdentifier << "ends:" << reason;
    // Cuts the socket's signals to this object, so that closing the socket below does not call
    // back into it.
    socket_->disconnect(this);
    if (socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesToWrite() > 0)
        socket_->disconnectFromHost(); // a refusal goes out first
    else socket_->abort();
    // An outgoing connection that never got through reports its failure too.
    if (how == End::Fault && !wasConnected && side_ == Side::Incoming) how = End::Silent;
    // An end before Connected is not a disconnect. If the other side closes during AwaitWelcome,
    // the outgoing side reports a fault; if it closes during AwaitAuth, the incoming side says
    // nothing.
    if (how == End::Clean && !wasConnected) how = side_ == Side::Outgoing ? End::Fault : End::Silent;
    // A remote profile that connected again is not gone: its new
    // connection (logged in, or connected) takes this one's place.
    if (wasConnected && how != End::Silent)
        for (Connection* other : manager_->connections())
            if (other != this && other->profile_ == profile_
                && (other->state_ == State::Connected || other->state_ == State::AwaitResources)
                && other->remote_.ProfileIdentifier == remote_.ProfileIdentifier)
                how = End::Silent;
    // The handlers get a copy of the remote profile. The QPointers turn null if the profile or
    // manager is destroyed in connectionEnded, and its handler is then skipped.
    TTetheringProfileInfo remote = remote_;
    QPointer<TTetheringAppProfile> profile = profile_;
    QPointer<TTetheringManager> manager = manager_;
    manager_->connectionEnded(this);
    if (how == End::Clean && profile && profile->OnDisconnect) profile->OnDisconnect(profile, remote);
    else if (how == End::Fault && manager && manager->OnCommError)
        manager->OnCommError(manager, remoteManager(), remote);
}

// Handles every complete frame that has arrived and keeps the incomplete rest for the next call.
// With a frame of 20 bytes and 10 bytes of the next one in the buffer, at becomes 20, readFrame
// asks for more, and the 10 bytes move to the front.
void Connection::readSome()
{
    buffer_.append(socket_->readAll());
    qsizetype at = 0;
    while (state_ != State::Closed) {
        Frame frame;
        qsizetype used = 0;
        const ReadResult r = readFrame(buffer_.constData() + at, buffer_.size() - at, frame, used);
        if (r == ReadResult::NeedMore) break;
        if (r == ReadResult::Malformed) {
            finish(End::Fault, QStringLiteral("malformed frame"));
            return;
        }
        at += used;
        if (!handle(frame)) {
            // A handler that already ended the connection, as refuse does, has given its own
            // reason; only a plain false is reported as a fault here.
            if (state_ != State::Closed) finish(End::Fault, QStringLiteral("unexpected or malformed message"));
            return;
        }
    }
    if (state_ != State::Closed) buffer_.remove(0, at);
}

// Accepts only the message types that belong to the current state; false makes readSome end the
// connection.
bool Connection::handle(const Frame& frame)
{
    switch (state_) {
    case State::AwaitHello: return frame.type == MessageType::Hello && onHello(frame);
    case State::AwaitAuth: return frame.type == MessageType::Auth && onAuth(frame);
    case State::AwaitWelcome:
        if (frame.type == MessageType::Refuse) {
            QString reason;
            decodeRefuse(frame.payload, reason);
            finish(End::Fault, QStringLiteral("refused: ") + reason);
            return false;
        }
        return frame.type == MessageType::Welcome && onWelcome(frame);
    case State::AwaitResources:
        // The incoming side stores the first list without events and only then counts as
        // connected. The outgoing side is already Connected when its first list arrives, so there
        // the values do raise OnResourceUpdated.
        if (frame.type != MessageType::Resources || !onResources(frame, false)) return false;
        becomeConnected();
        return true;
    case State::Connected:
        if (frame.type == MessageType::Resources) return onResources(frame, true);
        if (frame.type == MessageType::String) return onString(frame);
        return false;
    case State::Closed: return false;
    }
    return false;
}

// Answers the manager's challenge. Here remoteNonce_ is the manager's nonce and localNonce_ the
// peer's; onAuth passes the same two with the names swapped. Fails if the profile was destroyed in
// the meantime.
bool Connection::onHello(const Frame& frame)
{
    Hello hello;
    if (!decodeHello(frame.payload, hello) || !profile_) return false;
    remote_.ManagerIdentifier = hello.managerId;
    remoteManagerText_ = hello.managerText;
    remoteNonce_ = hello.nonce;
    send(encodeAuth({manager_->Identifier(), profile_->Identifier(), profile_->Group(), profile_->Text(), localNonce_,
                     peerProof(manager_->Password(), remoteNonce_, localNonce_)}));
    state_ = State::AwaitWelcome;
    return true;
}

void Connection::refuse(const QString& reason)
{
    // Must come before finish, since send drops frames once the state is Closed.
    send(encodeRefuse(reason));
    finish(End::Silent, reason);
}

// Checks the proof before using anything else in the message, then looks for a profile of the
// group, then asks the application. Each failed check sends a refusal and ends the connection
// without an event on this side.
bool Connection::onAuth(const Frame& frame)
{
    Auth auth;
    if (!decodeAuth(frame.payload, auth)) return false;
    if (!sameProof(auth.proof, peerProof(manager_->Password(), localNonce_, auth.nonce))) {
        refuse(QStringLiteral("wrong password"));
        return false;
    }
    TTetheringAppProfile* profile = manager_->profileForGroup(auth.group);
    if (!profile) {
        refuse(QStringLiteral("no profile of this group"));
        return false;
    }
    profile_ = profile;
    remoteNonce_ = auth.nonce;
    remote_.ManagerIdentifier = auth.managerId;
    remote_.ProfileIdentifier = auth.profileId;
    remote_.ProfileGroup = auth.group;
    remote_.ProfileText = auth.text;
    remote_.Address = socket_->peerAddress().toString();
    remote_.Port = socket_->peerPort();
    bool allow = true;
    if (profile->OnBeforeConnectProfile) profile->OnBeforeConnectProfile(profile, remote_, allow);
    // The handler may have ended this connection or destroyed the profile. Both are tested before
    // the raw profile pointer is used again below.
    if (state_ == State::Closed) return false;
    if (!allow || !profile_) {
        refuse(QStringLiteral("not allowed"));
        return false;
    }
    send(encodeWelcome({profile->Identifier(), profile->Group(), profile->Text(),
                        managerProof(manager_->Password(), localNonce_, remoteNonce_)}));
    state_ = State::AwaitResources;
    return true;
}

// The manager must prove the password too; until it has, this side sends no resources. The
// identity it states replaces what the caller supplied.
bool Connection::onWelcome(const Frame& frame)
{
    Welcome welcome;
    if (!decodeWelcome(frame.payload, welcome)) return false;
    if (!sameProof(welcome.proof, managerProof(manager_->Password(), remoteNonce_, localNonce_))) {
        finish(End::Fault, QStringLiteral("the manager did not prove the password"));
        return false;
    }
    remote_.ProfileIdentifier = welcome.profileId;
    remote_.ProfileGroup = welcome.group;
    remote_.ProfileText = welcome.text;
    becomeConnected();
    return true;
}

void Connection::becomeConnected()
{
    if (!profile_) {
        finish(End::Silent);
        return;
    }
    // One connection per remote profile: a new one takes the old one's place.
    const QList<Connection*> others = manager_->connections();
    // Works on a copy of the list, as finish reports each ended connection to the manager. Silent
    // keeps OnDisconnect from firing for a remote profile that stays connected.
    for (Connection* other : others)
        if (other != this && other->profile_ == profile_ && other->connected()
            && other->remote_.ProfileIdentifier == remote_.ProfileIdentifier)
            other->finish(End::Silent, QStringLiteral("replaced by a new connection"));
    // Set before the handler runs, so that it finds the connection already connected.
    state_ = State::Connected;
    send(profile_->sharedResourcesFrame(false));
    if (profile_->OnAfterConnectProfile) profile_->OnAfterConnectProfile(profile_, remote_);
}

// Stores the whole list before the first event, so a handler sees all the new values together. If
// a name occurs twice, the last entry stays in remoteResources_, but both can raise an event.
bool Connection::onResources(const Frame& frame, bool fire)
{
    QList<ResourceEntry> entries;
    if (!decodeResources(frame.payload, entries)) return false;
    QList<TRemoteResource> updated;
    for (const ResourceEntry& e : entries) {
        TRemoteResource r;
        r.Name = e.name;
        // decodeResources lets only 0 and 1 through for both fields, so these casts give valid
        // enum values.
        r.Kind = static_cast<TTetheringRemoteKind>(e.kind);
        r.ResType = static_cast<TRemoteResourceType>(e.resourceType);
        switch (e.valueType) {
        case ValueType::None: break;
        case ValueType::String: r.Value = TResourceValue::FromString(e.text); break;
        case ValueType::Integer: r.Value = TResourceValue::FromInteger(e.integer); break;
        case ValueType::Stream: r.Value = TResourceValue::FromStream(e.stream); break;
        }
        r.Profile = remote_;
        remoteResources_.insert(r.Name, r);
        updated.append(r);
    }
    if (fire) {
        QPointer<Connection> self = this;
        for (const TRemoteResource& r : updated) {
            // A handler may delete or end this connection or destroy the profile. self is tested
            // first because the other members cannot be read once the object is gone.
            if (!self || !profile_ || state_ != State::Connected) break;
            // A shared resource that has no value yet is only listed.
            if (profile_->OnResourceUpdated && r.Value.DataType() != TResourceValueType::None)
                profile_->OnResourceUpdated(profile_, r);
        }
    }
    return true;
}

// A sent string passes straight to the event and is not kept in remoteResources_. Its description
// fills both Name and Hint.
bool Connection::onString(const Frame& frame)
{
    StringMessage m;
    if (!decodeString(frame.payload, m)) return false;
    TRemoteResource r;
    r.Name = m.description;
    r.Hint = m.description;
    r.Kind = TTetheringRemoteKind::Mirror;
    r.ResType = TRemoteResourceType::Data;
    r.Value = TResourceValue::FromString(m.value);
    r.Profile = remote_;
    if (profile_ && profile_->OnResourceReceived) profile_->OnResourceReceived(profile_, r);
    return true;
}

} // namespace tethering
