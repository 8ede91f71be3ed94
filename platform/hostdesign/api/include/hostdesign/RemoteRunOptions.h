// A project's remote run options as the debugger pages read and write them:
// remote path, host, parameters, working directory, launcher, the flags,
// and the connection profile they are tied to.  A project's options object
// (ICustomProject::GetOptions) offers them over the project's base
// configuration; TRemoteRunOptions keeps them as plain values (the Load
// Process dialog's).
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>

struct IOTARemoteRunOptions : IInterface {
    KX_INTERFACE(IOTARemoteRunOptions, IInterface, "{21CEDACD-883D-4829-8AB5-7D9106DAC581}");
    virtual QString GetRemotePath() = 0;
    virtual void SetRemotePath(const QString& Value) = 0;
    virtual QString GetRemoteHost() = 0;
    virtual void SetRemoteHost(const QString& Value) = 0;
    virtual QString GetRemoteParams() = 0;
    virtual void SetRemoteParams(const QString& Value) = 0;
    virtual QString GetRemoteLauncher() = 0;
    virtual void SetRemoteLauncher(const QString& Value) = 0;
    virtual bool GetUseRemoteLauncher() = 0;
    virtual void SetUseRemoteLauncher(bool Value) = 0;
    virtual bool GetRemoteDebug() = 0;
    virtual void SetRemoteDebug(bool Value) = 0;
    virtual QString GetRemoteCWD() = 0;
    virtual void SetRemoteCWD(const QString& Value) = 0;
};

struct IOTARemoteRunProfile : IInterface {
    KX_INTERFACE(IOTARemoteRunProfile, IInterface, "{7071BFD2-A380-4222-9900-83A5DA41E887}");
    virtual QString GetRemoteProfile() = 0;
    virtual void SetRemoteProfile(const QString& Name) = 0;
};

// The options as a project keeps them (plain values).
class TRemoteRunOptions : public TInterfacedObject, public IOTARemoteRunOptions, public IOTARemoteRunProfile {
public:
    KX_INTERFACES(IOTARemoteRunOptions, IOTARemoteRunProfile)
    QString RemotePath, RemoteHost, RemoteParams, RemoteLauncher, RemoteCWD, RemoteProfile;
    bool UseRemoteLauncher = false, RemoteDebug = false;
    QString GetRemotePath() override { return RemotePath; }
    void SetRemotePath(const QString& V) override { RemotePath = V; }
    QString GetRemoteHost() override { return RemoteHost; }
    void SetRemoteHost(const QString& V) override { RemoteHost = V; }
    QString GetRemoteParams() override { return RemoteParams; }
    void SetRemoteParams(const QString& V) override { RemoteParams = V; }
    QString GetRemoteLauncher() override { return RemoteLauncher; }
    void SetRemoteLauncher(const QString& V) override { RemoteLauncher = V; }
    bool GetUseRemoteLauncher() override { return UseRemoteLauncher; }
    void SetUseRemoteLauncher(bool V) override { UseRemoteLauncher = V; }
    bool GetRemoteDebug() override { return RemoteDebug; }
    void SetRemoteDebug(bool V) override { RemoteDebug = V; }
    QString GetRemoteCWD() override { return RemoteCWD; }
    void SetRemoteCWD(const QString& V) override { RemoteCWD = V; }
    QString GetRemoteProfile() override { return RemoteProfile; }
    void SetRemoteProfile(const QString& Name) override { RemoteProfile = Name; }
};

// The names under which a project's configuration keeps the options.
namespace RemoteRunOptionNames {
inline const QString RemotePath = QStringLiteral("Debugger_RemotePath");
inline const QString RemoteHost = QStringLiteral("Debugger_RemoteHost");
inline const QString RemoteParams = QStringLiteral("Debugger_RemoteParams");
inline const QString RemoteLauncher = QStringLiteral("Debugger_RemoteLauncher");
inline const QString UseRemoteLauncher = QStringLiteral("Debugger_UseRemoteLauncher");
inline const QString RemoteDebug = QStringLiteral("Debugger_RemoteDebug");
inline const QString RemoteCWD = QStringLiteral("Debugger_RemoteCWD");
inline const QString RemoteProfile = QStringLiteral("Debugger_RemoteProfile");
} // namespace RemoteRunOptionNames
