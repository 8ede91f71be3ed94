// The agent client (TRAClient; RAClient.cpp and the files named at each
// group of its methods) with its factory, the settings and error numbers
// it uses.  Its records are in RAClientTypes.h, the listener interfaces
// and adapters in RAClientListeners.h; both come with this header.
#pragma once

#include "remoteagentclient/Export.h"
#include "remoteagentclient/RAClientListeners.h"
#include "remoteagentclient/RAClientTypes.h"
#include "remoteagentclient/RACredential.h"

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class TRUDConnection;
class TRUDProperties;
namespace RAClientProxy {
class TServerMethodsClient;
}

namespace RAClientBase {

// ---- the agent client ------------------------------------------------------------------

// The profile name under which a client serves everything through the
// in-process local agent and never opens a network connection.
inline const QString LocalAgentProfileName = QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc");

// The agent version a client accepts: major exactly 112, minor 132 or more;
// the version text that refusals name.
inline constexpr std::int32_t AgentMajorVersion = 112;
inline constexpr std::int32_t AgentMinimumMinorVersion = 132;
inline const QString AgentVersionText = QStringLiteral("11.2.13.2");

// Identifier of the TCP peer implementation named in the connection
// properties.
inline const QString AgentIPImplementationID = QStringLiteral("Agent.IPPeerImpl");

// Optional transport time-outs in milliseconds (host settings, section
// "RemoteAgent"): when a value greater than 0 is set it is passed to the
// connection as "ConnectTimeout" (TCP connect and the agent's greeting),
// "CommunicationTimeout" (any frame of a running call) or "CallTimeout"
// (a whole call, and each fetched file's data after it, however busy the
// agent keeps the client); otherwise the transport's defaults hold (10 s,
// 30 s and one hour).  docs/wire-format.md tells how they work together.
inline constexpr char AgentSettingsSection[] = "RemoteAgent";
inline constexpr char ConnectTimeoutSetting[] = "ConnectTimeout";
inline constexpr char CommunicationTimeoutSetting[] = "CommunicationTimeout";
inline constexpr char CallTimeoutSetting[] = "CallTimeout";

// Base errors set by the client itself.
inline constexpr std::int32_t RAErrConnect = 3;           // connection failed
inline constexpr std::int32_t RAErrFileNotFound = 4;      // "File does not exist: %s"
inline constexpr std::int32_t RAErrDirNotFound = 5;       // "Directory does not exist: %s"
inline constexpr std::int32_t RAErrException = 9;         // an exception; the text is its message
inline constexpr std::int32_t RAErrPlatformMismatch = 13; // platform refused at connect
inline constexpr std::int32_t RAErrVersionMismatch = 14;  // agent version refused at connect
inline constexpr std::int32_t RAErrInvalidFramework = 15; // "Invalid framework"

// Operations whose error numbers carry the operation: the number is
// (operation << 8) | code, code being the agent's error code or a base error.
enum TRAOperation : std::int32_t {
    raoNone = 0x00,
    raoCodeSignApplication = 0x01,
    raoGetXcodeSDKs = 0x02,
    raoCreateIPhoneArchiveFile = 0x03,
    raoCreateProductArchiveFile = 0x04,
    raoGetDeveloperID = 0x05,
    raoPutFileArchive = 0x06, // upload with transfer flags 2 (archive form)
    raoPutFileFlags5 = 0x07,  // upload with transfer flags 5
    raoPutFileFlags3 = 0x08,  // upload with transfer flags 3
    raoCreateAndroidPackageFile = 0x09,
    raoJarSignApplication = 0x0A,
    raoZipAlignApplication = 0x0B,
    raoGenerateKeyPair = 0x0C,
    raoGetDevices = 0x0D,
    raoGetAndroidTargets = 0x0E,
    raoStartAndroidEmulator = 0x0F,
    raoStripDebug = 0x10,
    raoCreateUniversalFile = 0x11,
    raoGetProvisionProfiles = 0x12,
    raoInstallIPhoneArchiveFile = 0x13,
    raoCreateUWPPackageFile = 0x14,
    raoSignUWPPackage = 0x15,
    raoNotarizeApplication = 0x16,
    raoGetNotarizationInfo = 0x17,
    raoStapleApplication = 0x18,
};

// (Operation << 8) | Code.
constexpr std::int32_t RAErrorNumber(TRAOperation Operation, std::int32_t Code)
{
    return (std::int32_t(Operation) << 8) | Code;
}

// The number an exception inside an operation leaves: (operation << 8) | 9,
// or 9 alone for the packaging operations that the local agent serves
// (Android packaging and signing, key pairs, strip, the Windows store
// packages).
REMOTEAGENTCLIENT_EXPORT std::int32_t RAExceptionErrorNumber(TRAOperation Operation);

class TRAClientFactory;

// One connection to one agent on behalf of one named connection profile.
// Operations never raise: they answer false (or an empty result) and leave
// the last error's number and text, which only a failure overwrites.
//
// Local paths (the system root) are native POSIX paths; a drive-letter
// path (from settings written on Windows) keeps its Windows form.  Paths
// on the agent (SDK paths) travel in the agent's "\" form.
//
// The password is kept only in its encoded form, and neither it nor any
// encoding of it ever appears in an error text.
class REMOTEAGENTCLIENT_EXPORT TRAClient {
public:
    TRAClient(const QString& Name, const IPtr<IVirtualFile>& VFS = nullptr);
    ~TRAClient();
    TRAClient(const TRAClient&) = delete;
    TRAClient& operator=(const TRAClient&) = delete;

    // Connects (disconnecting first) and proves to the agent who calls.  A
    // client named LocalAgentProfileName connects to the local agent
    // without any network.  After an attempt that opened no connection the
    // listener's Retry decides whether to try again (20 ms later).  The
    // whole sequence holds the client's connect lock.
    //
    // A client's listeners, filters and virtual file system may call back
    // into it.  Connect then answers false; Disconnect and Free (not the
    // delete operator) from inside a callback make the running operation
    // fail from there on, and take effect when it has returned.
    bool Connect(const IPtr<IConnectionListener>& Listener = nullptr);
    void Disconnect();
    // Frees a client now, or, when one of its operations is running (a
    // callback frees it), as soon as that operation has returned.
    static void Free(TRAClient* Client);

    // The target platform id sent at the next connect.
    void SetPlatform(const QString& APlatform);
    // The SDK's path on the agent and its name; when connected the agent
    // expands the name (SDKPathEx).
    void SetSDKPath(const QString& Dir, const QString& Name);
    // A password is sent doubly encoded (once when it is stored encoded);
    // a password file's contents (ANSI code page) once.  The encoding works
    // on the password in the ANSI code page, so a password with characters
    // that code page lacks (or a file with bytes it does not define) would
    // collapse into "?" and match other passwords: such a credential is
    // refused, and Connect then fails with a message saying so.
    void SetCredential(const TRACredential& Credential);
    // The root of the local mirror, with a trailing separator; by default
    // <documents>/Brightwork/Profiles/<name>/ (created when missing).
    QString GetSysRoot();
    void SetSysRoot(const QString& Dir);
    // The agent's scratch directory while connected, else empty.
    QString GetRemoteSysRoot() const;
    QString GetLastError() const { return FLastError; }
    std::int32_t GetLastErrNo() const { return FLastErrNo; }

    // ---- properties ----
    QString HostName() const { return FHostName; }
    void SetHostName(const QString& Value) { FHostName = Value; }
    std::int32_t Port() const { return FPort; }
    void SetPort(std::int32_t Value) { FPort = Value; }
    QString Name() const { return FName; }
    // False once the agent has closed the connection or it failed for good.
    bool IsConnected() const;
    QString SysRoot() { return GetSysRoot(); }
    QString SDKPath() const { return FSDKPath; }
    QString SDKPathEx() const { return FSDKPathEx; }
    bool AllowPartialCopy() const { return FAllowPartialCopy; }
    void SetAllowPartialCopy(bool Value) { FAllowPartialCopy = Value; }
    bool DebugWithPort() const { return FDebugWithPort; }
    QString RemoteSysRoot() const { return GetRemoteSysRoot(); }

    // ---- file transfer (RAClientFiles*.cpp) --------------------------------------------
    // Paths on the agent travel in its "\" form; local paths are POSIX
    // paths ("\" is taken as "/" on input).  Without an explicit
    // destination an upload lands at the mirror place of the local path
    // below the agent's scratch directory (see FixupDestinationDir), and a
    // fetch lands at the mirror place of the remote path below the system
    // root (see FormFileName).  Names the agent sends back are checked
    // before they become local paths: a fetch never writes outside the
    // system root (or the destination folder given).  Operations that talk
    // to the agent need a connected client; on a disconnected one they
    // answer false (or an empty result) and leave the last error alone.

    // Uploads one file, or a file set ("dir\*.ext", "dir\**\*.ext",
    // "dir\**", "dir\") with every file getting Flags.  A file whose copy
    // on the agent has the same time (to the millisecond; milliseconds are
    // dropped for targets other than Win32/Win64) and size is not sent.
    // Flags with the bit 2 set ask the agent for the archive form.
    bool PutFile(const QString& DestDir, const QString& Path, std::int32_t Flags, const QString& DestName,
                 const IPtr<IFileListener>& Listener);
    bool PutFile(const QString& Path, std::int32_t Flags, const QString& DestName, const IPtr<IFileListener>& Listener);
    bool PutFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                  const IPtr<IFileListener>& Listener);
    bool PutFiles(const QString& SrcDir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                  const IPtr<IFileListener>& Listener);
    // Copies a file from one place on the agent host to another.
    bool PutRemoteFile(const QString& DestDir, const QString& Path, const QString& DestName,
                       const IPtr<IFileListener>& Listener);
    bool PutRemoteFile(const QString& Path, const QString& DestName, const IPtr<IFileListener>& Listener);
    // Removal on the agent; ".\<local path>" names an uploaded copy.
    bool RemoveRemoteFile(const QString& Path, const IPtr<IFileListener>& Listener);
    bool RemoveRemoteFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                           const IPtr<IFileListener>& Listener);
    // Deletes everything below Dir that the local InclusionFile (one path a
    // line) does not name.
    bool CleanRemoteDir(const QString& Dir, const QString& InclusionFile, const IPtr<IFileListener>& Listener);
    // Element 0 carries the folder as the agent resolved it; sizes are 64-bit.
    TRAFileInfoArray ListFiles(const QString& Path, std::int32_t Attr, bool IncludesTimeStamp);
    // The same answer as the agent sent it (a flat JSON list inside a
    // one-element array, rezaveza/JsonText.h), for a reader that builds its
    // own records from it; empty after an error.
    QByteArray ListFilesText(const QString& Path, std::int32_t Attr, bool IncludesTimeStamp);
    bool FileExists(const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size);
    bool DirExists(const QString& Directory);
    bool ExpandPath(const QString& Path, QString& NewPath);
    bool ExpandAllPaths(const QString& Paths, QString& NewPaths);
    bool CreateSymLink(const QString& Path, const QString& LinkPath);
    // The file-set and framework syntax (RAPathFilter.h).
    static bool HasFileFilter(const QString& Path, QString& Dir, bool& IncludeSubDir,
                              std::optional<QJsonArray>& FilterList);
    static bool HasFrameworkFilter(const QString& Path, QString& Dir, QString& Name, bool& AllFiles);
    // Time and size of a local file (through the virtual file system when
    // the client has one).
    bool GetFileInfo(const QString& Path, TDateTime& LastWriteTime, std::int64_t& Size);

    // Fetches one file or a file set into the local mirror, or into
    // DestDir: a relative folder, or one written with a leading "\"
    // (Windows form without drive), lies below the system root; a POSIX
    // absolute folder is taken as it stands.
    bool GetFile(const QString& DestDir, const QString& Path, const IPtr<IFileListener>& Listener);
    bool GetFile(const QString& Path, const IPtr<IFileListener>& Listener);
    bool GetFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir, const QString& FileMask,
                  const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener);
    bool GetFiles(const QString& SrcDir, bool IncludeSubDir, const QString& FileMask,
                  const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener);
    // A framework (SrcDir\Name.framework) with its binary (a ".lnk" file
    // stands for a symbolic link), headers, libraries and nested frameworks;
    // with AllFiles every file of it.
    bool GetFrameworkFiles(const QString& SrcDir, const QString& Name, bool AllFiles,
                           const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener);
    // Removal from the local mirror (the mirror place of a remote path);
    // folders emptied by a file set are removed up to the system root.
    bool RemoveLocalFile(const QString& Path, const IPtr<IFileListener>& Listener);
    bool RemoveLocalFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                          const IPtr<IFileListener>& Listener);

    // Mirror form of a path, "\" form: "C:\Work\app" becomes
    // "c__drive\Work\app"; a local POSIX absolute path gets the prefix
    // "root__drive" ("/home/u/a" becomes "root__drive\home\u\a"), so that
    // no local path names an absolute path on the agent.  A remote path
    // (LocalPath false) keeps its POSIX form.
    static QString FixupDestinationDir(const QString& Path, bool LocalPath = true);
    // Mirror form of the folder of a local path, with a trailing "\".
    static QString GetDestinationDir(const QString& Path);
    // Removal form: ".\C:\a" becomes ".\c__drive\a", ".\/home/a" (or
    // ".\\home\a") becomes ".\root__drive\home\a".
    static QString FixupPathNameAndDrive(const QString& Path);
    // "\" form with a trailing "\".
    static QString FixupDirectoryName(const QString& Path);
    // A ".tbd" name loses its extension (DropExtension) or gets ".dylib".
    static QString FixupTbdExtension(const QString& Path, bool DropExtension);
    // Local place of a remote path below the system root (the SDK path's
    // prefix removed).  Empty when the path would lead outside the root.
    QString FormFileName(const QString& Path);
    // A local destination folder as an absolute local path (see GetFile).
    QString FixupRelativePathIfNeeded(const QString& Path);

private:
    bool DoPutFile(const QString& DestDir, const QString& Path, const QString& Name, TDateTime Date, std::int64_t Size,
                   std::int32_t Flags, const IPtr<IFileListener>& Listener);
    bool DoPutFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                    const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener,
                    const std::optional<QJsonArray>& FilterList);
    bool DoGetFile(const QString& DestDir, const QString& Path, TDateTime Date, std::int64_t Size, bool NeedTranslation,
                   const IPtr<IFileListener>& Listener, bool DropExtension);
    bool DoGetFiles(const QString& DestDir, const QString& SrcDir, bool IncludeSubDir,
                    const IPtr<IFileIteration>& Filter, const IPtr<IFileListener>& Listener,
                    const std::optional<QJsonArray>& FilterList);
    // Depth counts the frameworks around F (1 for the top one).
    bool DoGetFrameworkFiles(const QString& F, const QString& Name, const IPtr<IFileListener>& Listener,
                             const IPtr<IFileIteration>& Filter, int Depth = 1);
    bool DoRemoveLocalFiles(const QString& Dir, bool IncludeSubDir, const IPtr<IFileIteration>& Filter,
                            const IPtr<IFileListener>& Listener, const std::optional<QJsonArray>& FilterList,
                            bool RemoveParents);
    // GetFile once the agent confirmed the file (steps shared with GetFiles).
    bool FetchOneFile(const QString& DestDir, QString Path, const IPtr<IFileListener>& Listener);
    // The long-path form of a local path, remembered for the last path.
    QString ExtendedPath(const QString& Path);
    // Records that a name from the agent would lead outside the local
    // folder; false.
    bool RefuseOutsidePath(const QString& Path);
    // The system root as the file system resolves it, with a trailing "/".
    QString MirrorRoot();
    // Forgets what the previous walk remembered (below).
    void StartWalk();

    // Remembered between the files of a walk: the resolved system root,
    // the checked local folder of the last remote folder, the last local
    // folder known to exist.
    QString FMirrorRootOf;
    QString FMirrorRoot;
    QString FMirrorKey;
    QString FMirrorFolder;
    QString FLastMadeFolder;
    // A folder this walk created, and the names written into it since:
    // any other name in it cannot exist yet.
    QString FFreshFolder;
    QSet<QString> FFreshNames;
    // The folder whose files the walk is looking at, held open.
    QString FStatFolder;
    int FStatFolderFd = -1;
    // Size and time of a local file through the open folder.
    bool LocalFileInfoAt(const QString& Target, TDateTime& LastWriteTime, std::int64_t& Size);

    // Small fetched files are written to disk on a thread of their own
    // while the next file is asked for (RAClientFetchWriter.cpp).
    class TFetchWriter;
    struct TFetchWriterDeleter {
        void operator()(TFetchWriter* Writer) const;
    };
    std::unique_ptr<TFetchWriter, TFetchWriterDeleter> FFetchWriter;
    TFetchWriter& FetchWriter();
    // Waits until the fetched files are on disk; false (with the number 9
    // and the text of the first failure) when one could not be written.
    bool FinishFetches(bool Result);
    // ---- end of file transfer ----

public:
    // ---- run, relay, devices and packaging (RAClientRun.cpp) -------------------------
    // Each needs a connected client: on a disconnected one it answers false
    // (or an empty result) and leaves the last error alone.

    // Runs a program on the agent host.  With a Dir (a folder on the agent,
    // "\" form) the program is Dir\Name (Dir alone when Name is empty);
    // without one Name is a local path and the program lies at its mirror
    // place below the agent's scratch directory.  EnvList (may be null)
    // holds "NAME=VALUE" lines; an empty list sends no environment.
    bool Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
             const QStringList* EnvList, const QString& Launcher, const QString& UserName, std::int32_t& Pid,
             QString& CommandFile, const IPtr<IProgressListener>& Listener = nullptr);
    bool Run(const QString& Path, const QString& Params, const QString& WorkDir, const QStringList* EnvList,
             const QString& Launcher, const QString& UserName, std::int32_t& Pid, QString& CommandFile,
             const IPtr<IProgressListener>& Listener = nullptr);
    // Asks for the agent's debug service; false without a call (and without
    // an error) when the agent did not announce it at connect.  Handle is
    // always 0.
    bool Debug(const QString& UserName, bool Proc32, std::uintptr_t& Handle, std::int32_t& Port, std::int32_t& Id);
    // The agent's environment; a name listed twice keeps its last value.
    QMap<QString, QString> GetEnv();
    // The same answer as the agent sent it (a flat JSON list of names and
    // values inside a one-element array, rezaveza/JsonText.h); empty after
    // an error.
    QByteArray GetEnvText();
    QString GetEnv(const QString& Name);
    // The same; false (with the last error set, unless not connected or
    // Name is empty) when the value could not be read.
    bool GetEnv(const QString& Name, QString& Value);
    bool SetEnv(const QString& Name, const QString& Value);
    QString GetIOSLauncher(const QString& DeviceFamily, bool Debug);
    QString GetAndroidLauncher(const QString& DeviceId, bool Debug, const QString& SDKPath);

    // Debugger relay: the agent runs the debugger, requests and replies pass
    // through.  Requests go out on one client while another client (of the
    // same profile, on another thread) waits in GDBGetReply, which blocks
    // until a reply comes or the session is stopped.  A false answer takes
    // its number and text from the relay's own error query (the reading
    // side's for GDBGetReply).  No time-out is added here.
    bool GDBStart(const QString& LauncherPath, std::int32_t PrepCommandId, std::int32_t KernelType, std::int32_t& Id,
                  std::uint64_t& EntryPoint, std::uint64_t& Capabilities);
    bool GDBStop(std::int32_t Id);
    bool GDBInterrupt(std::int32_t Id, std::int32_t Pid);
    bool GDBLog(std::int32_t Id, const QString& Value, bool IncludeCRLF);
    bool GDBTerminate(std::int32_t Id, std::int32_t Pid);
    bool GDBSendRequest(std::int32_t Id, const QString& Request);
    bool GDBGetReply(std::int32_t Id, QString& Reply);

    // Queries of the agent host; an empty array on failure.
    TRAXcodeSDKInfoArray GetXcodeSDKs();
    // Devices (true) or emulators and simulators (false).
    TRADeviceInfoArray GetDevices(bool Device);
    // Emulators and simulators; the paths serve the local agent.
    TRADeviceInfoArray GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath);
    TRAProvisionProfileInfoArray GetProvisionProfiles(const QString& DeviceId, BuildType Kind);
    QStringList GetAndroidTargets(const QString& SDKPath);

    // Signing, packaging and installing.  The notarization password is
    // given in the form the IDE stores it.
    bool CodeSignApplication(const QString& Path, const QString& Identity, const QString& Entitlement,
                             bool NotarizeApp);
    bool CreateDebugSymbolBundle(const QString& Path, const QString& DebugSymbolPath);
    bool CreateIPhoneArchiveFile(const QString& Path, const QString& ArchivePath, const QString& Identity,
                                 const QString& ProfilePath, BuildType Kind);
    bool CreateProductArchiveFile(const QString& Path, const QString& InstallPath, const QString& ArchivePath,
                                  const QString& Identity);
    bool InstallIPhoneArchiveFile(const QString& Path, const QString& DeviceId);
    bool GetDeveloperID(const QString& ProfilePathOrCertificate, bool IsCertificate, QString& DeveloperID);
    bool NotarizeApplication(const QString& Path, const QString& BundleId, const QString& UserName,
                             const QString& Password, const IPtr<IProgressListener>& Listener, QString& UUID);
    bool GetNotarizationInfo(const QString& UUID, const QString& UserName, const QString& Password,
                             std::int32_t& StatusCode, QString& LogFileURL);
    bool StapleApplication(const QString& Path, const QString& OutPath);
    bool CreateUniversalFile(const QString& SourcePath1, const QString& SourcePath2, const QString& UniversalPath,
                             bool KeepSource);
    // Android and Windows-store operations: only the local agent carries
    // them out; an agent answers false.
    bool StartAndroidEmulator(const QString& EmulatorName, const QString& EmulatorSDKPath, const QString& DeviceSDKPath,
                              const IPtr<IProgressListener>& Listener);
    bool CreateAndroidPackageFile(const QString& SrcDir, const QString& ClassDir, const QString& ResDir,
                                  const QString& AssetDir, const QString& Manifest, const QString& BasePath,
                                  const QString& OutPath, bool Debug, const QString& SDKPath);
    bool JarSignApplication(const QString& Path, const QString& Alias, const QString& KeyStore, const QString& SigAlg,
                            const QString& DigestAlg, const QString& StorePass, const QString& KeyPass,
                            bool DecryptPass, const QString& SDKPath);
    bool ZipAlignApplication(const QString& Path, const QString& OutPath, std::int32_t Size, const QString& SDKPath);
    bool StripDebug(const QString& Path, const QString& OutPath, const QString& SDKPath);
    bool GenerateKeyPair(const QString& Alias, const QString& KeyAlg, std::int32_t KeySize, const QString& SigAlg,
                         const QString& Dname, const QString& KeyPass, std::int32_t ValidDays, const QString& KeyStore,
                         const QString& StorePass, const QString& SDKPath);
    bool CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile, const QString& MapFile);
    bool SignUWPPackage(const QString& ToolPath, const QString& PackageFile, const QString& CertificateFile,
                        const QString& DigestAlg, const QString& Password);

private:
    // After a relay method answered false: the relay's error query for
    // session Id (the reading side with ReadError).
    void FetchRelayError(std::int32_t Id, bool ReadError);
    // A Boolean command of the agent: false answers read the agent's error
    // with the operation or-ed in; exceptions leave the operation's number.
    template <class F>
    bool AgentCommand(TRAOperation Operation, F&& Call);
    // ---- end of run, relay, devices and packaging ----

private:
    // "<host> [<first IPv4 address>]", or what of it could be found.
    QString GetAddress() const;
    // Uploads a new agent installer to the agent's scratch directory.
    bool UpdateOutrider();
    // Closes one connection; a failure is recorded with number 9.
    void Close(TRUDConnection* Connection);
    // Drops the connection and the proxy at once (Disconnect outside calls).
    void Teardown();

    // Marks a running public operation: callbacks may re-enter the client
    // (see Connect); the first local of every operation that calls a
    // caller's code, so that it ends last.
    class TCallScope {
    public:
        // Lock, when given, is held by the operation and released before
        // a deferred free.
        explicit TCallScope(TRAClient* Client, std::unique_lock<std::recursive_mutex>* Lock = nullptr)
            : FClient(Client), FLock(Lock)
        {
            ++FClient->FCallDepth;
        }
        ~TCallScope();
        TCallScope(const TCallScope&) = delete;
        TCallScope& operator=(const TCallScope&) = delete;

    private:
        TRAClient* FClient;
        std::unique_lock<std::recursive_mutex>* FLock;
    };
    friend class TCallScope;
    friend class TRAClientFactory;
    // Raises when a callback has disconnected or freed the client: the
    // running operation ends there.
    void StopIfReleased() const;
    int FCallDepth = 0;
    bool FTeardownPending = false;
    bool FFreePending = false;
    // Why the credential was refused (see SetCredential); empty when it was not.
    QString FCredentialError;
    bool SupportSymbolicLink() const { return false; }

    // One connect attempt's work on an open connection (proxy, log-in,
    // platform and version tests, session set-up); raises on refusal.
    void StartSession(const QString& CallerName);
    TRUDProperties ConnectionProperties() const;

    void SetError(std::int32_t ErrNo, const QString& Text);
    // Number and message of a caught exception.
    void SetException(const Exception& E, std::int32_t ErrNo = RAErrException);
    // After a server method reported failure: the agent's code (or-ed with
    // the operation) and text.
    void FetchAgentError(TRAOperation Operation = raoNone);

    struct TMarker {};

    QString FName;
    QString FHostName;
    std::int32_t FPort;
    QString FPassword; // encoded; never shown
    QString FLastError;
    std::int32_t FLastErrNo;
    QString FSysRoot;
    QString FRemoteSysRoot;
    QString FSDKPath;
    QString FSDKPathEx;
    QString FPlatform;
    bool FAllowPartialCopy;
    bool FConnected;
    std::unique_ptr<TRUDConnection> FConnection;
    std::unique_ptr<RAClientProxy::TServerMethodsClient> FClientProxy;
    std::recursive_mutex FLockObject;
    void* FFileMarker;
    std::unique_ptr<TMarker> FDirectoryMarker;
    IPtr<IVirtualFile> FVirtualFile;
    bool FDebugWithPort;
    QString FLastPath;
    QString FLastExtendedPath;
};

// The in-process local agent that a client named LocalAgentProfileName
// serves its operations with.
REMOTEAGENTCLIENT_EXPORT RAClientProxy::TServerMethodsClient* CreateLocalAgent();

// The process-wide registry of clients: every client it created and that
// is still alive when the package unloads is freed then.
class REMOTEAGENTCLIENT_EXPORT TRAClientFactory {
public:
    // Creates the instance on first use.
    static TRAClientFactory* GetInstance();
    // A new client, listed; the caller owns it.
    TRAClient* CreateClient(const QString& Name, const IPtr<IVirtualFile>& VFS = nullptr);
    void AddClient(TRAClient* Client);
    void RemoveClient(TRAClient* Client);
    // Frees every client still listed, in list order.
    ~TRAClientFactory();

    TRAClientFactory(const TRAClientFactory&) = delete;
    TRAClientFactory& operator=(const TRAClientFactory&) = delete;

private:
    TRAClientFactory() = default;
    friend class TRAClient;
    friend void finalization();

    static std::atomic<TRAClientFactory*> FInstance;
    std::mutex FListLock;
    QList<TRAClient*> FClientList;
};

// Unit finalization: frees the client factory (and so every client it
// still lists).
REMOTEAGENTCLIENT_EXPORT void finalization();

} // namespace RAClientBase
