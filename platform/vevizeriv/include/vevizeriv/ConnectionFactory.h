// The class library's connection factory: the process's view of the
// registry files (drivers and their properties objects), reread after
// Close.
#pragma once

#include "vevizeriv/Export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// A driver's properties: one published (Q_PROPERTY) property per setting a
// connection of the driver takes.
class VEVIZERIV_EXPORT TVEVizerivDriverProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DriverName READ DriverName)
    Q_PROPERTY(QString Database MEMBER Database)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString Password MEMBER Password)

public:
    explicit TVEVizerivDriverProperties(QString driverName, QObject* parent = nullptr)
        : QObject(parent), driverName_(std::move(driverName))
    {}
    QString DriverName() const { return driverName_; }
    QString Database;
    QString UserName;
    QString Password;

private:
    QString driverName_;
};

// Drivers that reach a server add its address.
class VEVIZERIV_EXPORT TVEVizerivServerDriverProperties : public TVEVizerivDriverProperties {
    Q_OBJECT
    Q_PROPERTY(QString HostName MEMBER HostName)
    Q_PROPERTY(int Port MEMBER Port)

public:
    using TVEVizerivDriverProperties::TVEVizerivDriverProperties;
    QString HostName;
    int Port = 0;
};

class VEVIZERIV_EXPORT TVEVizerivFirebirdDriverProperties : public TVEVizerivServerDriverProperties {
    Q_OBJECT
    Q_PROPERTY(QString RoleName MEMBER RoleName)
    Q_PROPERTY(QString ServerCharSet MEMBER ServerCharSet)

public:
    using TVEVizerivServerDriverProperties::TVEVizerivServerDriverProperties;
    QString RoleName;
    QString ServerCharSet;
};

class VEVIZERIV_EXPORT TVEVizerivRezaVezaDriverProperties : public TVEVizerivServerDriverProperties {
    Q_OBJECT
    Q_PROPERTY(QString DSAuthenticationUser MEMBER DSAuthenticationUser)
    Q_PROPERTY(QString DSAuthenticationPassword MEMBER DSAuthenticationPassword)
    Q_PROPERTY(QString ServerConnection MEMBER ServerConnection)

public:
    using TVEVizerivServerDriverProperties::TVEVizerivServerDriverProperties;
    QString DSAuthenticationUser;
    QString DSAuthenticationPassword;
    QString ServerConnection;
};

class VEVIZERIV_EXPORT TVEVizerivConnectionFactory {
public:
    // The process's factory, made on first use.
    static TVEVizerivConnectionFactory& GetConnectionFactory();

    // The driver's properties object (owned by the factory), its values the
    // drivers file's defaults for the driver; null for a name the factory
    // does not know (neither a built-in driver nor in the drivers file).
    QObject* GetDriverProperties(const QString& driverName);
    // A new properties object of the driver with the same defaults (the
    // caller owns it); null for a name the factory does not know.  Values
    // of the drivers file that are no setting of the driver are kept as
    // dynamic properties ("DriverUnit", "DelegateDriver": a driver that
    // passes the connection on to another, a delegate in a chain).
    std::unique_ptr<QObject> NewDriverProperties(const QString& driverName);
    // Forgets what was read: the next request rereads the files.
    void Close();

private:
    std::map<QString, std::unique_ptr<QObject>> properties_;
};

// The engine names the layer knows (the backends and the known names
// whose open fails).
VEVIZERIV_EXPORT QStringList KnownDriverNames();
// The installed drivers (design mode) whose properties have DelegateDriver
// set, in the drivers file's order; none when the files cannot be read.
VEVIZERIV_EXPORT QStringList GetDelegateDriverNames();
