/*
 * Finds other managers on the local network, connects app profiles in pairs and shares named
 * values and strings between them. A manager holds the TCP listener, the discovery sockets and the
 * list of connections; profiles register through SetManager() and find their own connections in
 * that shared list. Discovery produces profile entries, and Connect() turns one into an outgoing
 * Connection. A changed resource travels from SetValue() through valueChanged() to a queued
 * publish(), which sends one frame to the connected peers. Resource values and the changed list
 * are locked for use across threads; sockets and the connection list are not, so they stay on the
 * manager's thread.
 */
#include "tethering/Tethering.h"

#include "Connection.h"
#include "hostcore/Settings.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

using tethering::Connection;

namespace {

// A random UUID in one fixed spelling, upper case with braces, so identifiers can be compared as
// plain text, as the discovery code and connectionTo() do.
QString newIdentifier() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

const QString kSettingsKey = rkBaseRegKey + QStringLiteral("\\Tethering");

} // namespace

// --- values and local resources ---------------------------------------------

TResourceValue TResourceValue::FromString(const QString& s)
{
    TResourceValue v;
    v.type_ = TResourceValueType::String;
    // Longer text is cut silently rather than refused, so AsString() may return less than was
    // passed in. FromStream() has no such cap.
    v.text_ = s.left(tethering::kMaxStringValue);
    return v;
}

TResourceValue TResourceValue::FromInteger(qint64 i)
{
    TResourceValue v;
    v.type_ = TResourceValueType::Integer;
    v.integer_ = i;
    return v;
}

TResourceValue TResourceValue::FromStream(const QByteArray& bytes)
{
    TResourceValue v;
    v.type_ = TResourceValueType::Stream;
    v.stream_ = bytes;
    return v;
}

QString TResourceValue::AsString() const
{
    // The getters never convert: asking for another type than the one stored throws, and so does
    // asking a value that holds none. Check DataType() first, as sharedResourcesFrame() does.
    if (type_ != TResourceValueType::String)
        throw ETetheringException(QStringLiteral("The resource value is not a string"));
    return text_;
}

qint64 TResourceValue::AsInteger() const
{
    if (type_ != TResourceValueType::Integer)
        throw ETetheringException(QStringLiteral("The resource value is not an integer"));
    return integer_;
}

QByteArray TResourceValue::AsStream() const
{
    if (type_ != TResourceValueType::Stream)
        throw ETetheringException(QStringLiteral("The resource value is not a stream"));
    return stream_;
}

TLocalResource::TLocalResource(TTetheringAppProfile* profile, TTetheringRemoteKind kind, TRemoteResourceType type,
                               QString name)
    : profile_(profile), kind_(kind), type_(type), name_(std::move(name))
{}

TResourceValue TLocalResource::Value() const
{
    // Returns a copy made under the lock, so the caller's value stays whole while another thread
    // sets a new one.
    QMutexLocker lock(&monitor_);
    return value_;
}

// May be called from a worker thread. The inner scope releases this method's hold on monitor_
// before valueChanged() takes the profile's changedLock_, so it does not itself nest the two
// locks.
void TLocalResource::SetValue(const TResourceValue& value)
{
    {
        QMutexLocker lock(&monitor_);
        value_ = value;
    }
    profile_->valueChanged(this);
}

// --- the manager --------------------------------------------------------------

struct TTetheringManager::Private {
    QTcpServer* server = nullptr;
    QUdpSocket* discovery = nullptr; // answers discovery
    QUdpSocket* seeker = nullptr;    // asks for it
    // Set by reopen() when it opens the listeners. It keeps its last value while they are closed,
    // so it says something about reach only while ListeningPort() is not 0.
    bool loopbackOnly = true;
    // connectionEnded() removes entries, so code that may end a connection while looping has to
    // loop over a copy.
    QList<Connection*> connections; // not ended yet
};

TTetheringManager::TTetheringManager(QObject* owner)
    : QObject(owner), d_(std::make_unique<Private>()), identifier_(newIdentifier())
{
    auto& store = kx::SettingsStore::instance();
    const auto addresses = store.value(kSettingsKey, QStringLiteral("DiscoveryAddresses"));
    // A missing setting, or one that is not a string, falls back to asking this machine only.
    // Otherwise the text is a list split at semicolons, and spaces around each entry are trimmed.
    discoveryAddresses_ = addresses && addresses->type == rdString
                              ? addresses->text.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                              : QStringList{QStringLiteral("127.0.0.1")};
    for (QString& a : discoveryAddresses_) a = a.trimmed();
    const auto port = store.value(kSettingsKey, QStringLiteral("DiscoveryPort"));
    // Accepts 1 to 65535, the same range as SetDiscoveryPort(), but a bad stored value is ignored
    // and the default kept instead of throwing.
    if (port && port->type == rdInteger && port->integer > 0 && port->integer < 65536) discoveryPort_ = port->integer;
}

TTetheringManager::~TTetheringManager()
{
    // Clears the back pointers directly. SetManager(nullptr) would call removeProfile() and change
    // profiles_ during this loop.
    for (TTetheringAppProfile* p : profiles_) p->manager_ = nullptr;
    profiles_.clear();
    // Dropped before close() ends the connections, so no handler is called with a manager that is
    // half destroyed.
    OnCommError = nullptr;
    close();
}

void TTetheringManager::SetEnabled(bool value)
{
    if (enabled_ == value) return;
    // Stored before reopen(), which reads it to decide whether to open anything. Disabling closes
    // the listeners but leaves existing connections running.
    enabled_ = value;
    reopen();
}

void TTetheringManager::SetPassword(const QString& password)
{
    // Only a switch between an empty and a non-empty password changes which address is listened
    // on. Going from "a" to "b" therefore keeps the listener and its port, while going from none
    // to "a" reopens it on a new port.
    const bool reach = password.isEmpty() != password_.isEmpty();
    password_ = password;
    if (reach && enabled_) reopen();
}

void TTetheringManager::SetAllowedAdapters(const QString& adapters)
{
    allowedAdapters_ = adapters;
    if (enabled_) reopen();
}

void TTetheringManager::SetDiscoveryPort(int port)
{
    if (port <= 0 || port > 65535) throw ETetheringException(QStringLiteral("Invalid discovery port %1").arg(port));
    // The same port serves both directions: reopen() binds it to answer, and DiscoverManagers()
    // sends its questions to it.
    discoveryPort_ = port;
    if (enabled_) reopen();
}

void TTetheringManager::SetAnswersDiscovery(bool value)
{
    answersDiscovery_ = value;
    if (enabled_) reopen();
}

quint16 TTetheringManager::ListeningPort() const
{
    // 0 means not listening, whether disabled, closed or after a failed listen(). readDiscovery()
    // relies on this to stay silent.
    return d_->server && d_->server->isListening() ? d_->server->serverPort() : 0;
}

bool TTetheringManager::ListensOnLoopbackOnly() const { return d_->loopbackOnly; }

// Counts connections that have not ended, without asking whether they are connected() yet, so it
// can exceed the number of connected profiles.
int TTetheringManager::ConnectionCount() const
{
    int n = 0;
    for (Connection* c : d_->connections) n += c->ended() ? 0 : 1;
    return n;
}

void TTetheringManager::close()
{
    // A copy, because ending a connection can remove it from the list through connectionEnded().
    const QList<Connection*> connections = d_->connections;
    for (Connection* c : connections) c->finish(Connection::End::Silent);
    delete d_->server;
    d_->server = nullptr;
    delete d_->discovery;
    d_->discovery = nullptr;
}

// Applies the current settings by dropping both listeners and building them anew. The TCP port is
// chosen by the system each time, so peers must discover it again after a call.
void TTetheringManager::reopen()
{
    // Listeners only: connections already made stay.
    delete d_->server;
    d_->server = nullptr;
    delete d_->discovery;
    d_->discovery = nullptr;
    // Without "Network" among the semicolon-separated adapters, in any letter case, nothing is
    // opened: "Bluetooth;network" listens, "Bluetooth" alone does not.
    const bool network = allowedAdapters_.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                             .contains(QStringLiteral("Network"), Qt::CaseInsensitive);
    if (!enabled_ || !network) return;
    // Without a password the manager is reachable from this machine only; with one it listens on
    // every IPv4 interface.
    d_->loopbackOnly = password_.isEmpty();
    const QHostAddress host =
        d_->loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
    d_->server = new QTcpServer(this);
    // Tethering stays on the local network: never through a proxy.
    d_->server->setProxy(QNetworkProxy::NoProxy);
    // A failure is logged, not thrown. The server object remains but does not listen, so
    // ListeningPort() gives 0 and discovery questions go unanswered.
    if (!d_->server->listen(host, 0))
        qCWarning(lcTethering) << "manager" << Name() << "cannot listen:" << d_->server->errorString();
    connect(d_->server, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
    if (answersDiscovery_) {
        d_->discovery = new QUdpSocket(this);
        d_->discovery->setProxy(QNetworkProxy::NoProxy);
        // Failing to bind, for example because another program holds the port, costs only the
        // discovery answers; the TCP server opened above goes on.
        if (!d_->discovery->bind(host, quint16(discoveryPort_)))
            qCWarning(lcTethering) << "manager" << Name() << "cannot answer discovery on port" << discoveryPort_ << ":"
                                   << d_->discovery->errorString();
        connect(d_->discovery, &QUdpSocket::readyRead, this, [this] { readDiscovery(); });
    }
}

void TTetheringManager::acceptConnections()
{
    while (d_->server && d_->server->hasPendingConnections()) {
        // Qt makes the returned socket a child of the server, which reopen() deletes, so a socket
        // that is to outlive the listener needs another parent.
        QTcpSocket* socket = d_->server->nextPendingConnection();
        d_->connections.append(new Connection(this, socket, Connection::Side::Incoming));
    }
}

void TTetheringManager::readDiscovery()
{
    while (d_->discovery && d_->discovery->hasPendingDatagrams()) {
        const QNetworkDatagram datagram =
            d_->discovery->receiveDatagram(int(tethering::kHeaderSize + tethering::kMaxText + 8));
        const QByteArray data = datagram.data();
        tethering::Frame frame;
        qsizetype used = 0;
        QString asker;
        // A datagram must hold exactly one Discover frame with no bytes left over. The last test
        // skips this manager's own question, which can come back when it asks and answers on the
        // same machine.
        if (tethering::readFrame(data.constData(), data.size(), frame, used) != tethering::ReadResult::Frame
            || used != data.size() || frame.type != tethering::MessageType::Discover
            || !tethering::decodeDiscover(frame.payload, asker) || asker == identifier_)
            continue;
        if (d_->loopbackOnly && !datagram.senderAddress().isLoopback()) continue;
        tethering::Announce a;
        a.managerId = identifier_;
        a.managerText = text_;
        a.tcpPort = ListeningPort();
        // Without a TCP port there is nothing to connect to, so no answer is sent at all.
        if (a.tcpPort == 0) continue;
        // Disabled profiles are left out. A manager with no enabled profile still answers, with an
        // empty list.
        for (TTetheringAppProfile* p : profiles_)
            if (p->Enabled()) a.profiles.append({p->Identifier(), p->Group(), p->Text()});
        d_->discovery->writeDatagram(tethering::encodeAnnounce(a), datagram.senderAddress(), datagram.senderPort());
    }
}

// Asks each configured address once and gathers answers until the timeout. The result comes
// through OnEndProfilesDiscovery after the full timeoutMs, even if the answers arrive at once.
void TTetheringManager::DiscoverManagers(int timeoutMs)
{
    // Starting again cancels a round still running: its timer has the seeker as context, so
    // deleting the seeker means that round never reports.
    delete d_->seeker;
    d_->seeker = new QUdpSocket(this);
    QUdpSocket* seeker = d_->seeker;
    seeker->setProxy(QNetworkProxy::NoProxy);
    // Port 0 takes any free port, and the answers come back to it. The discovery port itself may
    // already be held by a manager that answers.
    seeker->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    remoteManagers_.clear();
    remoteProfiles_.clear();
    connect(seeker, &QUdpSocket::readyRead, this, [this, seeker] {
        while (seeker->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = seeker->receiveDatagram(64 * 1024);
            const QByteArray data = datagram.data();
            tethering::Frame frame;
            qsizetype used = 0;
            tethering::Announce a;
            if (tethering::readFrame(data.constData(), data.size(), frame, used) != tethering::ReadResult::Frame
                || used != data.size() || frame.type != tethering::MessageType::Announce
                || !tethering::decodeAnnounce(frame.payload, a) || a.managerId == identifier_)
                continue;
            // The address is taken from where the datagram came from, while the port comes from
            // the announcement.
            const QString address = datagram.senderAddress().toString();
            bool known = false;
            // One manager can answer several times, for instance when two configured addresses
            // lead to it. The first answer wins and its profiles are listed once.
            for (const TTetheringManagerInfo& m : remoteManagers_) known = known || m.ManagerIdentifier == a.managerId;
            if (known) continue;
            remoteManagers_.append({a.managerId, a.managerText, address, a.tcpPort});
            for (const tethering::AnnouncedProfile& p : a.profiles)
                remoteProfiles_.append({p.profileId, a.managerId, p.group, p.text, address, a.tcpPort});
        }
    });
    const QByteArray ask = tethering::encodeDiscover(identifier_);
    for (const QString& text : discoveryAddresses_) {
        const QHostAddress address(text);
        if (address.isNull()) {
            qCWarning(lcTethering) << "discovery address is not an address:" << text;
            continue;
        }
        seeker->writeDatagram(ask, address, quint16(discoveryPort_));
    }
    QTimer::singleShot(timeoutMs, seeker, [this, seeker] {
        // Deletion is deferred and d_->seeker cleared before the handler runs, so the handler may
        // call DiscoverManagers() again without deleting this seeker twice.
        seeker->deleteLater();
        if (d_->seeker == seeker) d_->seeker = nullptr;
        if (OnEndProfilesDiscovery) OnEndProfilesDiscovery(this, remoteProfiles_);
    });
}

void TTetheringManager::addProfile(TTetheringAppProfile* profile)
{
    if (!profiles_.contains(profile)) profiles_.append(profile);
}

void TTetheringManager::removeProfile(TTetheringAppProfile* profile)
{
    // Taken off the list first, so profileForGroup() no longer offers this profile while its
    // connections are being ended.
    profiles_.removeAll(profile);
    const QList<Connection*> connections = d_->connections;
    for (Connection* c : connections)
        if (c->profile() == profile) c->finish(Connection::End::Silent);
}

// The first enabled profile with exactly this group wins, in the order the profiles were added;
// nullptr if there is none.
TTetheringAppProfile* TTetheringManager::profileForGroup(const QString& group) const
{
    for (TTetheringAppProfile* p : profiles_)
        if (p->Enabled() && p->Group() == group) return p;
    return nullptr;
}

void TTetheringManager::connectionEnded(Connection* c)
{
    d_->connections.removeAll(c);
    // Released from its parent and deleted later, so the connection may still be inside one of its
    // own calls when it reports its end.
    c->setParent(nullptr);
    c->deleteLater();
}

Connection* TTetheringManager::startConnection(TTetheringAppProfile* profile, const TTetheringProfileInfo& remote)
{
    auto* socket = new QTcpSocket;
    socket->setProxy(QNetworkProxy::NoProxy);
    // Built around the socket before connectToHost(), so the Connection is in place when the
    // socket starts to report.
    auto* c = new Connection(this, socket, Connection::Side::Outgoing, profile, remote);
    d_->connections.append(c);
    socket->connectToHost(QHostAddress(remote.Address), remote.Port);
    return c;
}

// --- app profiles -------------------------------------------------------------

TTetheringAppProfile::TTetheringAppProfile(QObject* owner) : QObject(owner), identifier_(newIdentifier()) {}

TTetheringAppProfile::~TTetheringAppProfile()
{
    // Cleared first, because leaving the manager ends this profile's connections and no handler
    // should run for a profile being destroyed.
    OnDisconnect = nullptr;
    SetManager(nullptr);
}

void TTetheringAppProfile::SetManager(TTetheringManager* manager)
{
    if (manager_ == manager) return;
    // The old manager ends this profile's connections here, while manager_ still points to it.
    // Moving to another manager therefore does not carry connections over.
    if (manager_) manager_->removeProfile(this);
    manager_ = manager;
    if (manager_) manager_->addProfile(this);
}

TLocalResource* TTetheringAppProfile::AddResource(TTetheringRemoteKind kind, TRemoteResourceType type,
                                                  const QString& name)
{
    // Names are the keys peers look values up by, so they must be non-empty and unique within the
    // profile. The comparison respects case: "Form" and "form" are two resources.
    if (name.isEmpty() || FindResource(name))
        throw ETetheringException(QStringLiteral("Invalid or duplicate resource name \"%1\"").arg(name));
    // Stored through unique_ptr, so the returned pointer stays valid when the vector grows. The
    // profile keeps ownership.
    resources_.push_back(std::make_unique<TLocalResource>(this, kind, type, name));
    return resources_.back().get();
}

QList<TLocalResource*> TTetheringAppProfile::Resources() const
{
    QList<TLocalResource*> list;
    for (const auto& r : resources_) list.append(r.get());
    return list;
}

TLocalResource* TTetheringAppProfile::FindResource(const QString& name) const
{
    for (const auto& r : resources_)
        if (r->Name() == name) return r.get();
    return nullptr;
}

// Considers only connections that are fully connected and belong to this profile, so a login still
// under way counts as none. Returns nullptr without a manager.
Connection* TTetheringAppProfile::connectionTo(const QString& profileId) const
{
    if (!manager_) return nullptr;
    for (Connection* c : manager_->d_->connections)
        if (c->connected() && c->profile() == this && c->remote().ProfileIdentifier == profileId) return c;
    return nullptr;
}

QList<TTetheringProfileInfo> TTetheringAppProfile::ConnectedProfiles() const
{
    QList<TTetheringProfileInfo> list;
    if (!manager_) return list;
    for (Connection* c : manager_->d_->connections)
        if (c->connected() && c->profile() == this) list.append(c->remote());
    return list;
}

bool TTetheringAppProfile::Connect(const TTetheringProfileInfo& remote)
{
    // The address must be a literal one; host names are not looked up. True means only that an
    // attempt has begun, and its outcome arrives later through the events.
    if (!manager_ || remote.Port == 0 || QHostAddress(remote.Address).isNull()) return false;
    manager_->startConnection(this, remote);
    return true;
}

void TTetheringAppProfile::Disconnect(const TTetheringProfileInfo& remote)
{
    // Does nothing if that profile is not connected.
    if (Connection* c = connectionTo(remote.ProfileIdentifier)) c->finish(Connection::End::Clean);
}

bool TTetheringAppProfile::SendString(const TTetheringProfileInfo& remote, const QString& description,
                                      const QString& value)
{
    Connection* c = connectionTo(remote.ProfileIdentifier);
    if (!c) return false;
    // A true result means the text was handed to a connection, not that the peer received it.
    c->send(tethering::encodeString({description, value}));
    return true;
}

TRemoteResource TTetheringAppProfile::GetRemoteResourceValue(const TTetheringProfileInfo& remote,
                                                             const QString& name) const
{
    // Answers from the values the connection already holds, without asking the peer. An
    // unconnected profile and an unknown name both throw, with different messages.
    Connection* c = connectionTo(remote.ProfileIdentifier);
    if (!c) throw ETetheringException(QStringLiteral("The remote profile is not connected"));
    const auto it = c->remoteResources().find(name);
    if (it == c->remoteResources().end())
        throw ETetheringException(QStringLiteral("The remote profile shares no resource \"%1\"").arg(name));
    return *it;
}

// Builds a frame either of all shared resources or of those changed since the last call. The
// second form also empties the changed list, so its caller must send the result or those changes
// are not announced again.
QByteArray TTetheringAppProfile::sharedResourcesFrame(bool changedOnly)
{
    QList<TLocalResource*> list;
    if (changedOnly) {
        QMutexLocker lock(&changedLock_);
        // Swapping takes and clears the list in one step under the lock; a change made after this
        // goes into the fresh list for the next publish().
        list.swap(changed_);
    } else {
        list = Resources();
    }
    QList<tethering::ResourceEntry> entries;
    for (TLocalResource* r : list) {
        if (r->Kind() != TTetheringRemoteKind::Shared) continue;
        tethering::ResourceEntry e;
        e.name = r->Name();
        e.kind = quint8(r->Kind());
        e.resourceType = quint8(r->ResType());
        // Read once into a copy, so the type and the content below belong to the same value even
        // if a worker sets a new one meanwhile.
        const TResourceValue v = r->Value();
        // The cast needs both enums to number their types alike; a type added to one has to be
        // added to the other in the same place.
        e.valueType = static_cast<tethering::ValueType>(v.DataType());
        switch (v.DataType()) {
        case TResourceValueType::None: break;
        case TResourceValueType::String: e.text = v.AsString(); break;
        case TResourceValueType::Integer: e.integer = v.AsInteger(); break;
        case TResourceValueType::Stream: e.stream = v.AsStream(); break;
        }
        entries.append(std::move(e));
    }
    return tethering::encodeResources(entries);
}

void TTetheringAppProfile::valueChanged(TLocalResource* resource)
{
    {
        // Keeps each resource once. The value is not stored here but read at sending time, so
        // setting "one", "two" and "three" in a row leaves one entry and sends "three".
        QMutexLocker lock(&changedLock_);
        if (!changed_.contains(resource)) changed_.append(resource);
    }
    // One send of the newest values per turn of the main thread, however
    // often they change meanwhile.
    if (!publishQueued_.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { publish(); }, Qt::QueuedConnection);
}

void TTetheringAppProfile::publish()
{
    // Cleared before the list is taken. A change arriving after this queues another publish(),
    // which returns early if its entry was already swept up here; clearing it later could leave a
    // change waiting with no send queued.
    publishQueued_.store(false);
    {
        QMutexLocker lock(&changedLock_);
        if (changed_.isEmpty()) return;
    }
    // Takes the changes even if there is no manager, in which case they are dropped from the list
    // unsent.
    const QByteArray frame = sharedResourcesFrame(true);
    if (!manager_) return;
    // A copy: a failing send may end a connection meanwhile.
    const QList<Connection*> connections = manager_->d_->connections;
    for (Connection* c : connections)
        if (c->connected() && c->profile() == this) c->send(frame);
}

// Returns a copy, so callers may end connections while looping over it.
QList<Connection*> TTetheringManager::connections() const { return d_->connections; }
