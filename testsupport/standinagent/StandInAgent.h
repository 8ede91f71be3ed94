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
// Run, Debug and GetIOSLauncher (AgentRun.cpp) start real programs; the
// debugger relay (AgentRelay.cpp) runs a real gdb; the Xcode SDK, device,
// provisioning, signing, archive, notarization, stapling and universal-file
// methods (AgentDevices.cpp) answer from the settings and record what they
// got.  A script for one of them, when the settings hold one, answers
// instead.
//
// The file methods (AgentFiles.cpp: uploads, copies, fetches, listings,
// removal, cleaning, links, path expansion) work on the agent host's own
// file system, relative paths below the scratch directory, with real
// symbolic links; a script for one of them answers instead.
//
// With a session record file it appends every connect (the properties in
// the order they came, the password only as "sent or not"), SetName and
// SetAddress as JSON lines.
//
// Adding a method: write one handler `void name(TRUDServerCall&)` and list
// it with its parameters in StandInAgent::buildRegistry().
#pragma once

#include "rezaveza/Server.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace standin {

// Codes of progress callbacks (the client's listener codes).
constexpr int kProgressContinue = 1;
constexpr int kProgressAbort = 2;
constexpr int kProgressCompleted = 3;
constexpr int kProgressLaunch = 6;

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
    // Hostile kinds (AgentHostile.cpp):
    // "overlong": a stream result announcing `size` bytes (default 100)
    //          that carries `extra` more (-1: without end, whatever the
    //          client says; a cancel is never read);
    // "short": the same stream that ends after half of `size`;
    // "trickle": a result frame whose bytes come one every `ms`;
    // "stall": keep-alives only, until the client goes;
    // "callbacks": the call's callback is called without end;
    // "deep": a listing (ListFilesEx) in which every folder holds a folder;
    // "wide": a flat JSON list of about `size` bytes as the JSON result (a
    //          listing for ListFiles and ListFilesEx, name and value pairs
    //          otherwise), for measuring what big answers cost.
    QString kind;
    int code = 1;
    QString text;
    QString className = QStringLiteral("EAgentError");
    QByteArray bytes;
    int delayMs = 0;
    qint64 size = 100;
    qint64 extra = 0;
};

// Answers the call as a hostile failure kind would; false for the other kinds.
bool misbehave(rezaveza::TRUDServerCall& c, const Failure& f);

struct Settings {
    int port = 0;
    QString platform = QStringLiteral("Linux64");
    QStringList acceptPlatforms; // empty: the platform answer alone
    int majorVersion = 112;
    int minorVersion = 132;
    int generation = 2; // 1: an older agent without minor version
    QString scratchDir = QStringLiteral("/home/agent/Outrider/scratch-dir");
    QString sdkRoot = QStringLiteral("/home/agent/SDKs");
    bool hasPassword = false;
    QString expectedPassword; // the encoding the client must send
    int challenges = 1;
    bool debugWithPort = true;
    QString fixtures;
    QString record; // file that scripted calls are appended to (JSON lines)
    // File that connects, SetName and SetAddress are appended to (JSON
    // lines); the password itself is never written.
    QString sessionRecord;
    QMap<QString, QString> environment;
    QHash<QString, Failure> failures; // by method name without prefix
    QHash<QString, QJsonObject> scripts;
    // The JSON settings file as read; the run, relay, device and packaging
    // handlers take their fixtures from it (AgentRun.cpp, AgentRelay.cpp,
    // AgentDevices.cpp describe the keys).
    QJsonObject config;
};

// Reads the settings from the command line (and a JSON file it names).
// Raises Exception with a usage text on a bad argument.
Settings parseSettings(const QStringList& arguments);

// For handlers in the agent's other source files: the per-connection last
// error that GetLastError answers, and work to do once the connection of a
// call has ended (in any way: closed, lost, or the agent shutting down).
void setAgentLastError(rezaveza::TRUDServerCall& c, int code, const QString& text);
void atConnectionEnd(rezaveza::TRUDServerCall& c, std::function<void()> work);
// Compares two secrets in constant time for equal lengths.
bool sameSecret(const QString& a, const QString& b);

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
    void recordSession(const QJsonObject& line);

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

    // File transfer (AgentFiles.cpp): served for real over the agent's own
    // file system, relative paths below the scratch directory.  A script
    // for one of these methods, when the settings hold one, answers instead.
    void PutFile(rezaveza::TRUDServerCall& c);
    void PutFileEx(rezaveza::TRUDServerCall& c);
    void PutRemoteFile(rezaveza::TRUDServerCall& c);
    void PutRemoteFileEx(rezaveza::TRUDServerCall& c);
    void GetFile(rezaveza::TRUDServerCall& c);
    void ListFiles(rezaveza::TRUDServerCall& c);
    void ListFilesEx(rezaveza::TRUDServerCall& c);
    void RemoveFile(rezaveza::TRUDServerCall& c);
    void RemoveFileEx(rezaveza::TRUDServerCall& c);
    void RemoveFiles(rezaveza::TRUDServerCall& c);
    void RemoveFilesEx(rezaveza::TRUDServerCall& c);
    void CleanDir(rezaveza::TRUDServerCall& c);
    void CleanDirEx(rezaveza::TRUDServerCall& c);
    void FileExists(rezaveza::TRUDServerCall& c);
    void FileExistsEx(rezaveza::TRUDServerCall& c);
    void GetSymLinkInfo(rezaveza::TRUDServerCall& c);
    void GetSymLinkTargetPath(rezaveza::TRUDServerCall& c);
    void CreateSymLink(rezaveza::TRUDServerCall& c);
    void DirExists(rezaveza::TRUDServerCall& c);
    void ExpandPath(rezaveza::TRUDServerCall& c);
    void ExpandAllPaths(rezaveza::TRUDServerCall& c);
    // True (after answering) when the settings script the call's method.
    bool answeredByScript(rezaveza::TRUDServerCall& c);

    // Run, launchers, debugger relay, devices and packaging (AgentRun.cpp,
    // AgentRelay.cpp, AgentDevices.cpp).
    void Run(rezaveza::TRUDServerCall& c);
    void Debug(rezaveza::TRUDServerCall& c);
    void GetIOSLauncher(rezaveza::TRUDServerCall& c);
    void GDBStart(rezaveza::TRUDServerCall& c);
    void GDBStop(rezaveza::TRUDServerCall& c);
    void GDBInterrupt(rezaveza::TRUDServerCall& c);
    void GDBLog(rezaveza::TRUDServerCall& c);
    void GDBTerminate(rezaveza::TRUDServerCall& c);
    void GDBSendRequest(rezaveza::TRUDServerCall& c);
    void GDBGetReply(rezaveza::TRUDServerCall& c);
    void GDBGetLastError(rezaveza::TRUDServerCall& c);
    void GetXcodeSDKs(rezaveza::TRUDServerCall& c);
    void GetDevices(rezaveza::TRUDServerCall& c);
    void GetProvisionProfiles(rezaveza::TRUDServerCall& c);
    void GetDeveloperID(rezaveza::TRUDServerCall& c);
    void NotarizeApplication(rezaveza::TRUDServerCall& c);
    void GetNotarizationInfo(rezaveza::TRUDServerCall& c);
    // Signing, archive, install, staple and universal-file commands: the
    // arguments are recorded and the command succeeds.
    void PackagingCommand(rezaveza::TRUDServerCall& c);
    // Records the call's input parameters as a JSON line (a parameter
    // named in `withheld` is left out), with `extra` added.
    void recordCall(rezaveza::TRUDServerCall& c, const QStringList& withheld = {}, const QJsonObject& extra = {});

    Settings settings_;
    rezaveza::TRUDMethodRegistry registry_;
    std::mutex envMutex_;
    // Commands prepared by Run, by id; GDBStart takes one (once): the
    // console program under a launcher (the program then runs on the
    // console's terminal), or a program started under an iOS launcher of
    // the settings, known by its pid (the debugger then attaches to it).
    struct PreparedCommand {
        QString launcher;
        qint64 attachPid = 0; // 0: the console program
        // The program waits for its debugger, stopped by the agent.
        bool waits = false;
    };
    std::mutex preparedMutex_;
    QMap<std::int32_t, PreparedCommand> prepared_;
    std::int32_t nextPrepared_ = 1;
    std::int32_t prepare(const PreparedCommand& Command);
    // A prepared command of that id, taken from the table (nullopt: none).
    std::optional<PreparedCommand> takePrepared(std::int32_t Id);
    // Whether a launcher program is one of the launchers (run or debug) of
    // the "iosLaunchers" setting.
    bool isIOSLauncher(const QString& Tool) const;
    // Whether a launcher line is one of the "debug" lines of "iosLaunchers"
    // (with the options that follow it).
    bool isIOSDebugLauncher(const QString& Launcher) const;
    // Starts Program (through Start, a launcher that execs it, or Program
    // itself) stopped at its first instruction; its pid, or -1 with the
    // reason in Error.
    qint64 startSuspended(const QString& Start, const QStringList& Args, const QString& Cwd,
                          const QProcessEnvironment& Env, const QString& Program, QString* Error);
    std::mutex recordMutex_;
};

} // namespace standin
