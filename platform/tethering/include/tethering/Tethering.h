// App tethering: managers that find each other and app profiles that
// connect, share resources and send strings (the library's README.md,
// "App tethering").
//
// A manager, while enabled, listens for connections (TCP, a port of its
// own) and answers discovery datagrams on the discovery port.  With an
// empty password it listens and answers on loopback only; with a password
// on every interface.  A connecting peer proves that it knows the manager's
// password by challenge and response; the password never travels.
//
// Discovery goes to the addresses and port of the host settings (key
// "Tethering" below the host's base key: "DiscoveryAddresses", a list
// separated by ";", default "127.0.0.1"; "DiscoveryPort", default 2020).
// The defaults never reach beyond the machine.
//
// The sockets belong to the thread that made the manager (the main
// thread), so every event arrives there.  A local resource's value may be
// set from any thread: the value is kept under the resource's monitor and
// the newest one is sent to the connected profiles from the main thread.
#pragma once

#include "rtl/Exceptions.h"
#include "tethering/Export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TTetheringManager;
class TTetheringAppProfile;

namespace tethering {
class Connection;
}

class TETHERING_EXPORT ETetheringException : public Exception {
public:
    explicit ETetheringException(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("ETetheringException"); }
};

enum class TTetheringRemoteKind : quint8 { Shared, Mirror };
enum class TRemoteResourceType : quint8 { Data, Stream };
enum class TResourceValueType : quint8 { None, String, Integer, Stream };

struct TTetheringManagerInfo {
    QString ManagerIdentifier;
    QString ManagerText;
    QString Address; // where its manager listens
    quint16 Port = 0;
};

struct TTetheringProfileInfo {
    QString ProfileIdentifier;
    QString ManagerIdentifier;
    QString ProfileGroup;
    QString ProfileText;
    QString Address; // where its manager listens
    quint16 Port = 0;
};

// A resource's value: nothing, a string, an integer or a stream's bytes.
class TETHERING_EXPORT TResourceValue {
public:
    TResourceValue() = default;
    static TResourceValue FromString(const QString& s);
    static TResourceValue FromInteger(qint64 i);
    static TResourceValue FromStream(const QByteArray& bytes);

    TResourceValueType DataType() const { return type_; }
    // Raise ETetheringException when the value is of another type.
    QString AsString() const;
    qint64 AsInteger() const;
    QByteArray AsStream() const;

private:
    TResourceValueType type_ = TResourceValueType::None;
    QString text_;
    qint64 integer_ = 0;
    QByteArray stream_;
};

// A resource as it arrives from a remote profile: a shared resource's
// value, or a sent string (Hint holds its description).
struct TRemoteResource {
    QString Name;
    QString Hint;
    TTetheringRemoteKind Kind = TTetheringRemoteKind::Shared;
    TRemoteResourceType ResType = TRemoteResourceType::Data;
    TResourceValue Value;
    TTetheringProfileInfo Profile; // who sent it
};

// A resource of a local profile.  SetValue may be called from any thread;
// Monitor() is the resource object's lock (recursive, SetValue takes it too).
class TETHERING_EXPORT TLocalResource {
public:
    TLocalResource(TTetheringAppProfile* profile, TTetheringRemoteKind kind, TRemoteResourceType type, QString name);
    TLocalResource(const TLocalResource&) = delete;
    TLocalResource& operator=(const TLocalResource&) = delete;

    const QString& Name() const { return name_; }
    TTetheringRemoteKind Kind() const { return kind_; }
    TRemoteResourceType ResType() const { return type_; }
    TResourceValue Value() const;
    void SetValue(const TResourceValue& value);
    QRecursiveMutex& Monitor() { return monitor_; }

private:
    friend class TTetheringAppProfile;
    TTetheringAppProfile* profile_;
    TTetheringRemoteKind kind_;
    TRemoteResourceType type_;
    QString name_;
    mutable QRecursiveMutex monitor_;
    TResourceValue value_;
};

class TETHERING_EXPORT TTetheringManager : public QObject {
public:
    explicit TTetheringManager(QObject* owner = nullptr);
    ~TTetheringManager() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& Identifier() const { return identifier_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Changing the password re-opens the listeners (an empty password keeps
    // them on loopback).
    QString Password() const { return password_; }
    void SetPassword(const QString& password);
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    // "Network" (the only adapter there is) lets the manager listen; an
    // empty list or other names keep it closed.
    const QString& AllowedAdapters() const { return allowedAdapters_; }
    void SetAllowedAdapters(const QString& adapters);

    // The addresses and port discovery goes to (from the host settings).
    QStringList DiscoveryAddresses() const { return discoveryAddresses_; }
    void SetDiscoveryAddresses(const QStringList& addresses) { discoveryAddresses_ = addresses; }
    int DiscoveryPort() const { return discoveryPort_; }
    void SetDiscoveryPort(int port);
    // Whether the manager answers discovery (binds the discovery port while
    // enabled); True by default.  A manager that only looks for others
    // turns it off.
    bool AnswersDiscovery() const { return answersDiscovery_; }
    void SetAnswersDiscovery(bool value);

    // The TCP port the manager listens on; 0 while it does not listen.
    quint16 ListeningPort() const;
    // Whether the listeners are bound to loopback only.
    bool ListensOnLoopbackOnly() const;

    // Sends one discovery datagram to every discovery address; answers
    // collected for timeoutMs milliseconds, then OnEndProfilesDiscovery.
    void DiscoverManagers(int timeoutMs = 1500);
    QList<TTetheringManagerInfo> RemoteManagers() const { return remoteManagers_; }
    QList<TTetheringProfileInfo> RemoteProfiles() const { return remoteProfiles_; }

    QList<TTetheringAppProfile*> Profiles() const { return profiles_; }

    // A connection with a remote profile failed (a protocol fault, a socket
    // error, a refused or unproven connection): sender, the remote manager,
    // the remote profile as far as it is known.
    std::function<void(QObject*, const TTetheringManagerInfo&, const TTetheringProfileInfo&)> OnCommError;
    std::function<void(QObject*, const QList<TTetheringProfileInfo>&)> OnEndProfilesDiscovery;

    // The connections that did not end yet (for tests and the profiles).
    int ConnectionCount() const;

private:
    friend class TTetheringAppProfile;
    friend class tethering::Connection;
    void reopen();
    void close();
    void readDiscovery();
    void acceptConnections();
    void addProfile(TTetheringAppProfile* profile);
    void removeProfile(TTetheringAppProfile* profile);
    void connectionEnded(tethering::Connection* c);
    tethering::Connection* startConnection(TTetheringAppProfile* profile, const TTetheringProfileInfo& remote);
    TTetheringAppProfile* profileForGroup(const QString& group) const;
    QList<tethering::Connection*> connections() const;

    struct Private;
    std::unique_ptr<Private> d_;
    QString identifier_;
    bool enabled_ = false;
    QString password_;
    QString text_;
    QString allowedAdapters_;
    QStringList discoveryAddresses_;
    int discoveryPort_ = 2020;
    bool answersDiscovery_ = true;
    QList<TTetheringManagerInfo> remoteManagers_;
    QList<TTetheringProfileInfo> remoteProfiles_;
    QList<TTetheringAppProfile*> profiles_;
};

class TETHERING_EXPORT TTetheringAppProfile : public QObject {
public:
    explicit TTetheringAppProfile(QObject* owner = nullptr);
    ~TTetheringAppProfile() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& Identifier() const { return identifier_; }
    const QString& Group() const { return group_; }
    void SetGroup(const QString& group) { group_ = group; }
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

    // Connects the profile to a manager (nullptr detaches it, ending its
    // connections).
    TTetheringManager* Manager() const { return manager_; }
    void SetManager(TTetheringManager* manager);

    // Adds a resource; the profile owns it.
    TLocalResource* AddResource(TTetheringRemoteKind kind, TRemoteResourceType type, const QString& name);
    QList<TLocalResource*> Resources() const;
    TLocalResource* FindResource(const QString& name) const;

    // The remote profiles connected now.
    QList<TTetheringProfileInfo> ConnectedProfiles() const;
    // Starts connecting to a remote profile (from discovery); false when it
    // cannot start (no manager, a profile without address).  The outcome
    // comes as OnAfterConnectProfile or the manager's OnCommError.
    bool Connect(const TTetheringProfileInfo& remote);
    // Ends the connection with a remote profile; OnDisconnect follows.
    void Disconnect(const TTetheringProfileInfo& remote);
    // False when the remote profile is not connected.
    bool SendString(const TTetheringProfileInfo& remote, const QString& description, const QString& value);
    // The value of a remote profile's shared resource as last received.
    // Raises ETetheringException when the profile is not connected or
    // shares no such resource.
    TRemoteResource GetRemoteResourceValue(const TTetheringProfileInfo& remote, const QString& name) const;

    // A remote profile asks to connect; clearing allow refuses it.
    std::function<void(QObject*, const TTetheringProfileInfo&, bool& allow)> OnBeforeConnectProfile;
    std::function<void(QObject*, const TTetheringProfileInfo&)> OnAfterConnectProfile;
    std::function<void(QObject*, const TTetheringProfileInfo&)> OnDisconnect;
    // A string sent by a remote profile.
    std::function<void(QObject*, const TRemoteResource&)> OnResourceReceived;
    // A remote profile's shared resource got a value.
    std::function<void(QObject*, const TRemoteResource&)> OnResourceUpdated;

private:
    friend class TLocalResource;
    friend class TTetheringManager;
    friend class tethering::Connection;
    void valueChanged(TLocalResource* resource);
    void publish();
    QByteArray sharedResourcesFrame(bool changedOnly);
    tethering::Connection* connectionTo(const QString& profileId) const;

    QString identifier_;
    QString group_;
    QString text_;
    bool enabled_ = false;
    TTetheringManager* manager_ = nullptr;
    std::vector<std::unique_ptr<TLocalResource>> resources_;
    std::atomic<bool> publishQueued_{false};
    QList<TLocalResource*> changed_; // under changedLock_
    QRecursiveMutex changedLock_;
};
