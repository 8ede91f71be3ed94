// One TCP connection between a local app profile and a remote one: the
// challenge, the proofs, then shared resources and strings both ways.
#pragma once

#include "tethering/Protocol.h"
#include "tethering/Tethering.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

Q_DECLARE_LOGGING_CATEGORY(lcTethering)

namespace tethering {

class Connection : public QObject {
public:
    enum class Side { Incoming, Outgoing };
    enum class State { AwaitHello, AwaitAuth, AwaitWelcome, AwaitResources, Connected, Closed };
    enum class End { Clean, Fault, Silent };

    // Incoming: the manager accepted the socket.  Outgoing: the profile
    // connects to `remote`.
    Connection(TTetheringManager* manager, QTcpSocket* socket, Side side, TTetheringAppProfile* profile = nullptr,
               const TTetheringProfileInfo& remote = {});
    ~Connection() override;

    bool connected() const { return state_ == State::Connected; }
    bool ended() const { return state_ == State::Closed; }
    TTetheringAppProfile* profile() const { return profile_; }
    const TTetheringProfileInfo& remote() const { return remote_; }
    const QHash<QString, TRemoteResource>& remoteResources() const { return remoteResources_; }

    void send(const QByteArray& frame);
    // Ends the connection once; Clean tells the profile (OnDisconnect),
    // Fault the manager (OnCommError), Silent nobody.
    void finish(End how, const QString& reason = {});

private:
    void readSome();
    bool handle(const Frame& frame);
    bool onHello(const Frame& frame);
    bool onAuth(const Frame& frame);
    bool onWelcome(const Frame& frame);
    bool onResources(const Frame& frame, bool fire);
    bool onString(const Frame& frame);
    void refuse(const QString& reason);
    void becomeConnected();
    TTetheringManagerInfo remoteManager() const;

    TTetheringManager* manager_;
    QTcpSocket* socket_;
    Side side_;
    State state_;
    QPointer<TTetheringAppProfile> profile_;
    TTetheringProfileInfo remote_;
    QString remoteManagerText_;
    QByteArray localNonce_;
    QByteArray remoteNonce_;
    QByteArray buffer_;
    QHash<QString, TRemoteResource> remoteResources_;
};

} // namespace tethering
