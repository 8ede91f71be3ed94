// A stand-in for the remote agent: serves the agent's server methods over
// the remote-method layer on loopback, as the agent behaves towards its
// clients, with settings and injected failures for tests.
//
// Served for real: the connect password, SetName, SetAddress (challenges),
// VerifyPlatform (both generations), GetLastError, SetSDKPath,
// SetSupportSymLink, GetDebugWithPort, GetEnv, GetEnvEx, SetEnvEx and
// DSAdmin.ClearResources.  Every other server method is declared with its
// parameter list and answers from a script in the settings, or fails with
// an error that says it is not served.
//
// Adding a method: write one handler `void name(TRUDServerCall&)` and list
// it with its parameters in StandInAgent::buildRegistry().
#pragma once

#include "rezaveza/Server.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

namespace standin {

// One injected failure of a server method.
struct Failure {
    // "false": the method answers false (or an empty result) and the last
    //          error becomes code and text;
    // "raise": the method raises an exception of className with text;
    // "drop": the connection is closed in the middle of the call;
    // "hang": the agent never answers (no keep-alives either);
    // "malformed": the agent sends bytes (hex; default a frame header of
    //          an oversized frame) and then nothing more;
    // "delay": the call is served after delayMs.
    QString kind;
    int code = 1;
    QString text;
    QString className = QStringLiteral("EAgentError");
    QByteArray bytes;
    int delayMs = 0;
};

struct Settings {
    int port = 0;
    QString platform = QStringLiteral("Linux64");
    QStringList acceptPlatforms; // empty: the platform answer alone
    int majorVersion = 112;
    int minorVersion = 132;
    int generation = 2; // 1: an older agent without minor version
    QString scratchDir = QStringLiteral("/home/agent/PAServer/scratch-dir");
    QString sdkRoot = QStringLiteral("/home/agent/SDKs");
    bool hasPassword = false;
    QString expectedPassword; // the encoding the client must send
    int challenges = 1;
    bool debugWithPort = true;
    QString fixtures;
    QString record; // file that scripted calls are appended to (JSON lines)
    QMap<QString, QString> environment;
    QHash<QString, Failure> failures; // by method name without prefix
    QHash<QString, QJsonObject> scripts;
};

// Reads the settings from the command line (and a JSON file it names).
// Raises Exception with a usage text on a bad argument.
Settings parseSettings(const QStringList& arguments);

class StandInAgent {
public:
    explicit StandInAgent(Settings settings);
    const rezaveza::TRUDMethodRegistry& registry() const { return registry_; }
    rezaveza::TRUDServerOptions serverOptions();

private:
    void buildRegistry();
    // Wraps a handler with the failure injection and the login rule.
    rezaveza::TRUDServerHandler serve(const QString& name, std::function<void(rezaveza::TRUDServerCall&)> handler,
                                      bool needsLogin);
    void scripted(rezaveza::TRUDServerCall& call);
    void record(const QJsonObject& line);

    // Handlers of the served methods.
    void SetName(rezaveza::TRUDServerCall& c);
    void SetAddress(rezaveza::TRUDServerCall& c);
    void VerifyPlatform(rezaveza::TRUDServerCall& c);
    void GetLastError(rezaveza::TRUDServerCall& c);
    void SetSDKPath(rezaveza::TRUDServerCall& c);
    void SetSupportSymLink(rezaveza::TRUDServerCall& c);
    void GetDebugWithPort(rezaveza::TRUDServerCall& c);
    void GetEnv(rezaveza::TRUDServerCall& c);
    void GetEnvEx(rezaveza::TRUDServerCall& c);
    void SetEnvEx(rezaveza::TRUDServerCall& c);
    void ClearResources(rezaveza::TRUDServerCall& c);

    Settings settings_;
    rezaveza::TRUDMethodRegistry registry_;
    std::mutex envMutex_;
    std::mutex recordMutex_;
};

} // namespace standin
