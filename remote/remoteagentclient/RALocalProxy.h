// The local agent: an in-process counterpart of the remote agent that the
// agent client uses under the local-agent profile name.  It answers the
// file, run, device, packaging and signing methods of the agent's method
// table on this machine, by copying and deleting local files and by
// starting the SDK tools (adb, the emulator, aapt, jarsigner, zipalign,
// strip, keytool, makeappx, signtool, the android tool) as child processes.
//
// Tools are started with an argument vector, never through a shell; the
// command line that messages show is the program in double quotes followed
// by the items, quoted items in double quotes and passwords masked.
#pragma once

#include "RAClientProxy.h"
#include "remoteagentclient/RAClientBase.h"

#include "remoteagentclient/Export.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace RALocalProxy {

using RAClientBase::IProgressListenerControl;
using RAClientProxy::TCallbackRef;
using RAClientProxy::TJSONList;
using RAClientProxy::TServerMethodsClient;
using RAClientProxy::TStreamRef;

// ---- error numbers of the local agent ------------------------------------------

inline constexpr std::int32_t ErrProgramNotFound = 4;
inline constexpr std::int32_t ErrCreateProcess = 7;
inline constexpr std::int32_t ErrToolOutput = 8; // output read, tool failed, time-out, debug preparation
inline constexpr std::int32_t ErrException = 9;

// Poll period of the tool runner, in milliseconds.
inline constexpr int RunPollPeriod = 250;

// ---- command-line items ------------------------------------------------------------

// One item of a tool's command line: the argument the tool receives and
// the form in which messages show it.
struct TToolArg {
    QString Value;
    QString Shown;
    bool Secret = false;
};
using TToolArgs = QList<TToolArg>;

// A literal item ("package", "-f").
REMOTEAGENTCLIENT_EXPORT TToolArg Lit(const QString& Text);
// An item shown in double quotes (paths, the device id).
REMOTEAGENTCLIENT_EXPORT TToolArg Quoted(const QString& Text);
// A value inserted as it comes: the caller supplies any quoting it needs,
// so one enclosing pair of double quotes is taken off the argument.  It
// stays one argument whatever it holds.
REMOTEAGENTCLIENT_EXPORT TToolArg AsGiven(const QString& Text);
// A password: like AsGiven (or Quoted), but masked wherever it is shown.
REMOTEAGENTCLIENT_EXPORT TToolArg Secret(const QString& Text, bool ShowQuoted = false);
// The mask that stands for a password in messages.
inline const QString PasswordMask = QStringLiteral("********");

// "\"Program\" item item ...", as messages show it.
QString CommandLineText(const QString& Program, const TToolArgs& Params);

// An Android application id: dot-separated parts of letters, digits and
// "_", each beginning with a letter.  Nothing else reaches the device's
// shell.
REMOTEAGENTCLIENT_EXPORT bool IsValidAndroidPackageName(const QString& Name);

// ---- the host's password deciphering ---------------------------------------------

// The host's deciphering of the passwords it stores (Cryptutils of the
// host by default; tests may install another).
using TPasswordDecrypter = std::function<QString(const QString&)>;
REMOTEAGENTCLIENT_EXPORT void SetHostPasswordDecrypter(TPasswordDecrypter Decrypter);
QString HostDecryptPassword(const QString& Password);

// ---- the local agent ----------------------------------------------------------------

// Emulators known to the android tool: name and target, in listing order.
using TVirtualDeviceList = QList<QPair<QString, QString>>;

// Holds the connection that a local agent hands its proxy base: one that is
// never opened, so the inherited server methods raise and nothing goes over
// a network.  A base of its own, so that it is made before the proxy and
// freed after it.
class REMOTEAGENTCLIENT_EXPORT TUnopenedConnection {
protected:
    TUnopenedConnection();
    ~TUnopenedConnection();
    std::unique_ptr<TRUDConnection> FNoConnection;
};

class REMOTEAGENTCLIENT_EXPORT TLocalMethodsClient : private TUnopenedConnection, public TServerMethodsClient {
public:
    TLocalMethodsClient();
    ~TLocalMethodsClient() override;

    // ---- the agent's virtual operations, in slot order ----
    bool PutFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime, std::int64_t Size,
                 TStreamRef Stream, std::int32_t Flags) override;
    bool PutFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime, std::int64_t Size,
                   TStreamRef Stream, std::int32_t Flags, const TCallbackRef& Callback) override;
    bool CleanDir(const QString& Dir, TStreamRef Stream) override;
    bool CleanDirEx(const QString& Dir, TStreamRef Stream, const TCallbackRef& Callback) override;
    bool FileExistsEx(const QString& Dir, const QString& Name, std::int32_t& TSDate, std::int32_t& TSTime,
                      std::int64_t& Size, std::int32_t Flags) override;
    bool Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
             const TJSONList& EnvList, const QString& Launcher, const QString& UserName, std::int32_t& Pid,
             QString& CommandFile, const TCallbackRef& Callback) override;
    QString GetLastError(std::int32_t& ErrorCode) override;
    TJSONList GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath, bool Device) override;
    bool CreateAndroidPackageFile(const QString& SDKPath, const QString& SrcDir, const QString& ClassDir,
                                  const QString& ResDir, const QString& AssetDir, const QString& Manifest,
                                  const QString& BasePath, const QString& OutPath, bool Debug) override;
    bool JarSignApplication(const QString& SDKPath, const QString& Path, const QString& Alias, const QString& KeyStore,
                            const QString& SigAlg, const QString& DigestAlg, const QString& StorePass,
                            const QString& KeyPass, bool DecryptPass) override;
    bool ZipAlignApplication(const QString& SDKPath, const QString& Path, const QString& OutPath,
                             std::int32_t Size) override;
    bool StripDebug(const QString& SDKPath, const QString& Path, const QString& OutPath) override;
    bool GenerateKeyPair(const QString& SDKPath, const QString& Alias, const QString& KeyAlg, std::int32_t KeySize,
                         const QString& SigAlg, const QString& Dname, const QString& KeyPass, std::int32_t ValidDays,
                         const QString& KeyStore, const QString& StorePass) override;
    bool CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile, const QString& MapFile) override;
    bool SignUWPPackage(const QString& ToolPath, const QString& PackageFile, const QString& CertificateFile,
                        const QString& DigestAlg, const QString& Password) override;
    std::optional<QStringList> GetAndroidTargets(const QString& SDKPath) override;
    QString GetAndroidLauncher(const QString& SDKPath, const QString& DeviceId, bool Debug) override;
    bool StartAndroidEmulator(const QString& DeviceSDKPath, const QString& EmulatorSDKPath, const QString& EmulatorName,
                              const TCallbackRef& Callback) override;

    // ---- the tool runner ----

    // Runs Path with Params.  Capture: collect the output into the last
    // error (number 8 once output arrived); without Wait only until the
    // first output.  Wait: wait for the end; an exit code other than 0
    // fails with "Unable to execute ...".  Neither: start detached.
    // TimeOut in ms (0 = none) counts only without a Callback, which is
    // asked about a cancel at every poll.  A tool that timed out or was
    // cancelled is stopped with everything it started.
    bool DoRun(const QString& Path, const TToolArgs& Params, const QString& WorkDir, bool Wait, bool Capture,
               int TimeOut, const TCallbackRef& Callback);
    // DoRun waiting and capturing, with the 32-bit file-system redirection
    // switched off for the run where the system has one.
    bool RunCapturedUnredirected(const QString& Tool, const TToolArgs& Params, int TimeOut);

    // ---- the progress protocol ----
    bool Cancelled(const TCallbackRef& Callback);
    void Completed(const TCallbackRef& Callback);
    void StateChanged(const TCallbackRef& Callback, IProgressListenerControl State, const QString& Text);

    // ---- paths ----
    // "\" and "/" both separate; the result is absolute (against the
    // current folder); empty stays empty.
    static QString FixupRelativePathIfNeeded(const QString& Path);
    static QString FixupDirectoryName(const QString& Dir);
    static QString FormFileName(const QString& Dir, const QString& Name);
    // The fixed-up path; its folder is created when missing.
    static QString FixupOutputPath(const QString& Path);
    // Attributes (0x10 folder, 0x01 read-only, else 0x80), size and local
    // last-write time; false (0, the dummy size and time) when missing.
    bool GetFileInfo(const QString& Path, TDateTime& DateTime, std::int64_t& Size, std::int32_t& Attributes);

    // ---- output parsers ----
    static QString GetLine(QString& Text);
    static bool GetValue(const QString& Key, const QString& Line, QString& Value);
    static QString GetToken(QString& Text);

    // ---- devices ----
    QString GetEmulatorDisplayName(const QString& Id, QString& Target, TVirtualDeviceList* VirtualDevices);
    QString GetDeviceDisplayName(const QString& AdbPath, QString& DeviceId, const QString& DeviceLine,
                                 std::int32_t& Density, bool& DensityFound);
    bool GetDeviceScreenInfo(const QString& AdbPath, const QString& DeviceId, std::int32_t& Height, std::int32_t& Width,
                             std::int32_t& Density, bool DensityKnown);
    bool VerifyEmulatorStarted(const QString& AdbPath, const QString& EmulatorName);

    // ---- Android run ----
    bool DoPreDebug(const QString& PackageFile, const QString& PackageName, const QString& AdbPath,
                    const QString& DeviceId, std::int32_t DebugPort, std::int32_t& Pid, QString& CommandFile,
                    int TimeOut, bool RunAs, const QString& DataDir, const QString& GDBServerPath,
                    const TCallbackRef& Callback);

    // The busy-package-manager retry: at most MaxTries further runs, with
    // DelayMs between them.
    void SetBusyRetry(int MaxTries, int DelayMs);
    // Read time-out of the emulator console, in ms.
    void SetConsoleTimeout(int Ms) { FConsoleTimeout = Ms; }
    // The wait for a started emulator without a callback, in ms.
    void SetEmulatorStartTimeout(int Ms) { FEmulatorStartTimeout = Ms; }

    bool IsCancelled() const { return FCancelled; }
    std::int32_t LastErrNo() const { return FLastErrNo; }
    const QString& LastErrorText() const { return FLastError; }

private:
    bool RetryBusyPackageManager(const QString& AdbPath, const TToolArgs& Params, int TimeOut,
                                 const TCallbackRef& Callback);
    bool RunAsTest(const QString& PackageName, const QString& DeviceId, const QString& AdbPath,
                   const TCallbackRef& Callback, QString& DataDir);
    QString QueryDeviceModel(const QString& AdbPath, const QString& DeviceId);
    QString QueryAdb(const QString& AdbPath, const QString& DeviceId, const QString& Command);
    bool RunWait(const QString& Path, const TToolArgs& Params);
    void SetException(const Exception& E, std::int32_t Number = ErrException);

    QString FLastError;
    std::int32_t FLastErrNo = 0;
    bool FCancelled = false;
    std::int32_t FDummySize = -1;
    TDateTime FDummyDateTime = 0;

    int FBusyRetryLimit = 30;
    int FBusyRetryDelay = 1000;
    int FConsoleTimeout = 10000;
    int FEmulatorStartTimeout = 40000;
};

// The device item "-s" "id" of adb commands; none without an id.
TToolArgs DeviceItem(const QString& DeviceId);

// ---- unit-wide state ----------------------------------------------------------------------

// Whether no device listing of the process has run yet.
REMOTEAGENTCLIENT_EXPORT bool FirstDeviceQueryPending();
// The adb whose server the local agent started (stopped when the unit ends).
REMOTEAGENTCLIENT_EXPORT QString StartedAdbPath();

// Unit sections.
REMOTEAGENTCLIENT_EXPORT void initialization();
REMOTEAGENTCLIENT_EXPORT void finalization();

} // namespace RALocalProxy
