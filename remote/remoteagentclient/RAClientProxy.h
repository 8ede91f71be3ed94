// The agent's server methods as seen from the client: TServerMethodsClient
// has one method per server method ("TServerMethods.<Name>" and
// "DSAdmin.ClearResources"), each backed by a command that is prepared on
// the method's first call and reused afterwards.  The four callback classes
// turn the agent's callback messages into calls of the listener interfaces,
// and the list readers turn the agent's flat JSON lists into records.
#pragma once

#include "remoteagentclient/Export.h"
#include "remoteagentclient/RAClientBase.h"

#include "rezaveza/Client.h"
#include "rezaveza/JsonText.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace RAClientProxy {

using namespace RAClientBase;

// A JSON value that is either an array or null ("no list").
using TJSONList = QJsonValue;
// The same as the agent sent it: the value inside a one-element array
// (rezaveza/JsonText.h), read without Qt's document of it.
using TJSONListText = QByteArray;

// A callback travels as a counted reference: the call holds it while it
// runs, and one that nobody else holds goes when the call has ended.
using TCallbackRef = IPtr<TVEVizerivCallback>;
// A stream handed to a call belongs to the call from then on.
using TStreamRef = std::unique_ptr<QIODevice>;

// Streams handed to a call belong to the call and a returned stream to the
// caller, whatever the instance ownership says.
class REMOTEAGENTCLIENT_EXPORT TServerMethodsClient : public TDSAdminClient {
public:
    explicit TServerMethodsClient(TRUDConnection* ARUDConnection);
    TServerMethodsClient(TRUDConnection* ARUDConnection, bool AInstanceOwner);
    ~TServerMethodsClient() override;

    // ---- virtual operations, in slot order ----
    virtual bool PutFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                         std::int64_t Size, TStreamRef Stream, std::int32_t Flags);
    virtual bool PutFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                           std::int64_t Size, TStreamRef Stream, std::int32_t Flags, const TCallbackRef& Callback);
    virtual bool CleanDir(const QString& Dir, TStreamRef Stream);
    virtual bool CleanDirEx(const QString& Dir, TStreamRef Stream, const TCallbackRef& Callback);
    virtual bool FileExistsEx(const QString& Dir, const QString& Name, std::int32_t& TSDate, std::int32_t& TSTime,
                              std::int64_t& Size, std::int32_t Flags);
    virtual bool Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
                     const TJSONList& EnvList, const QString& Launcher, const QString& UserName, std::int32_t& Pid,
                     QString& CommandFile, const TCallbackRef& Callback);
    virtual QString GetLastError(std::int32_t& ErrorCode);
    virtual TJSONList GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath, bool Device);
    virtual bool CreateAndroidPackageFile(const QString& SDKPath, const QString& SrcDir, const QString& ClassDir,
                                          const QString& ResDir, const QString& AssetDir, const QString& Manifest,
                                          const QString& BasePath, const QString& OutPath, bool Debug);
    virtual bool JarSignApplication(const QString& SDKPath, const QString& Path, const QString& Alias,
                                    const QString& KeyStore, const QString& SigAlg, const QString& DigestAlg,
                                    const QString& StorePass, const QString& KeyPass, bool DecryptPass);
    virtual bool ZipAlignApplication(const QString& SDKPath, const QString& Path, const QString& OutPath,
                                     std::int32_t Size);
    virtual bool StripDebug(const QString& SDKPath, const QString& Path, const QString& OutPath);
    virtual bool GenerateKeyPair(const QString& SDKPath, const QString& Alias, const QString& KeyAlg,
                                 std::int32_t KeySize, const QString& SigAlg, const QString& Dname,
                                 const QString& KeyPass, std::int32_t ValidDays, const QString& KeyStore,
                                 const QString& StorePass);
    virtual bool CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile, const QString& MapFile);
    virtual bool SignUWPPackage(const QString& ToolPath, const QString& PackageFile, const QString& CertificateFile,
                                const QString& DigestAlg, const QString& Password);
    // The list of targets, or nothing.
    virtual std::optional<QStringList> GetAndroidTargets(const QString& SDKPath);
    virtual QString GetAndroidLauncher(const QString& SDKPath, const QString& DeviceId, bool Debug);
    virtual bool StartAndroidEmulator(const QString& DeviceSDKPath, const QString& EmulatorSDKPath,
                                      const QString& EmulatorName, const TCallbackRef& Callback);

    // ---- the other server methods ----
    bool PutRemoteFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                       std::int64_t Size, const QString& Path);
    bool PutRemoteFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                         std::int64_t Size, const QString& Path, const TCallbackRef& Callback);
    // The file's data, or null; it belongs to the caller.
    TStreamRef GetFile(const QString& Path, std::int32_t TSDate, std::int32_t TSTime, std::int64_t& Size,
                       bool NeedTranslation);
    TJSONList ListFiles(const QString& Dir, std::int32_t Attr, bool IncludesTimeStamp);
    TJSONListText ListFilesText(const QString& Dir, std::int32_t Attr, bool IncludesTimeStamp);
    TJSONList ListFilesEx(const QString& Dir, std::int32_t Attr, const TJSONList& FilterList);
    bool RemoveFile(const QString& Path);
    bool RemoveFileEx(const QString& Path, const TCallbackRef& Callback);
    bool RemoveFiles(const QString& Dir, bool IncludeSubDir, const TJSONList& FilterList);
    bool RemoveFilesEx(const QString& Dir, bool IncludeSubDir, const TJSONList& FilterList,
                       const TCallbackRef& Callback);
    bool FileExists(QString& Path, std::int32_t& TSDate, std::int32_t& TSTime, std::int64_t& Size, std::int32_t& Attr,
                    bool& NeedTranslation);
    TJSONList GetSymLinkInfo(const QString& Path);
    bool GetSymLinkTargetPath(const QString& Path, QString& TargetPath);
    bool CreateSymLink(const QString& Path, const QString& LinkPath);
    // Both agent generations: an older agent has no minor version (it
    // reads as 0).
    bool VerifyPlatform(const QString& APlatform, QString& ServerPlatform, std::int32_t& ServerMajorVersion,
                        std::int32_t& ServerMinorVersion, QString& ScratchDir);
    bool DirExists(const QString& Directory);
    bool ExpandPath(const QString& Path, QString& NewPath);
    bool ExpandAllPaths(const QString& Paths, QString& NewPaths);
    bool Debug(const QString& UserName, bool Proc32, std::int32_t SocketId, std::int32_t ClientId, std::int32_t& Port,
               std::int32_t& Id);
    bool GetDebugWithPort();
    QString GetEnv(const QString& Name);
    TJSONList GetEnvEx();
    TJSONListText GetEnvExText();
    bool SetEnvEx(const QString& Name, const QString& Value);
    void SetName(const QString& Name);
    bool SetSDKPath(const QString& SDKPath, QString& SDKPathEx);
    void SetAddress(const QString& Address, const TCallbackRef& Callback);
    void SetSupportSymLink(bool SupportSymLink);
    bool ClearResources();
    TJSONList GetXcodeSDKs();
    TJSONList GetProvisionProfiles(const QString& DeviceId, std::int32_t Kind);
    bool CodeSignApplication(const QString& Path, const QString& Identity, const QString& Entitlement,
                             bool NotarizeApp);
    bool CreateDebugSymbolBundle(const QString& Path, const QString& DebugSymbolPath);
    bool CreateIPhoneArchiveFile(const QString& Path, const QString& ArchivePath, const QString& Identity,
                                 const QString& ProfilePath, std::int32_t Kind);
    bool CreateProductArchiveFile(const QString& Path, const QString& InstallPath, const QString& ArchivePath,
                                  const QString& Identity);
    bool InstallIPhoneArchiveFile(const QString& Path, const QString& DeviceId);
    bool GetDeveloperID(const QString& ProfilePathOrCertificate, bool IsCertificate, QString& DeveloperID);
    bool NotarizeApplication(const QString& Path, const QString& BundleId, const QString& UserName,
                             const QString& Password, const TCallbackRef& Callback, QString& UUID);
    bool GetNotarizationInfo(const QString& UUID, const QString& UserName, const QString& Password,
                             std::int32_t& StatusCode, QString& LogFileURL);
    bool StapleApplication(const QString& Path, const QString& OutPath);
    bool CreateUniversalFile(const QString& SourcePath1, const QString& SourcePath2, const QString& UniversalPath,
                             bool KeepSource);
    bool GDBStart(const QString& LauncherPath, std::int32_t PrepCommandId, std::int32_t KernelType, std::int32_t& Id,
                  std::int64_t& EntryPoint, std::int64_t& Capabilities);
    bool GDBStop(std::int32_t Id);
    bool GDBInterrupt(std::int32_t Id, std::int32_t Pid);
    bool GDBLog(std::int32_t Id, const QString& Value, bool IncludeCRLF);
    bool GDBTerminate(std::int32_t Id, std::int32_t Pid);
    bool GDBSendRequest(std::int32_t Id, const QString& Request);
    bool GDBGetReply(std::int32_t Id, QString& Reply);
    QString GDBGetLastError(std::int32_t Id, bool ReadError, std::int32_t& ErrorCode);
    QString GetIOSLauncher(const QString& DeviceFamily, bool Debug);

    // How many commands this proxy has created so far.
    int CommandCount() const;

protected:
    using TCommandField = std::unique_ptr<TRUDCommand>;
    // The command of a server method: created, typed and prepared on first use.
    TRUDCommand& Command(TCommandField& Field, const char* MethodName);

private:
    TCommandField FPutFileCommand;
    TCommandField FPutFileExCommand;
    TCommandField FPutRemoteFileCommand;
    TCommandField FPutRemoteFileExCommand;
    TCommandField FGetFileCommand;
    TCommandField FListFilesCommand;
    TCommandField FListFilesExCommand;
    TCommandField FRemoveFileCommand;
    TCommandField FRemoveFileExCommand;
    TCommandField FRemoveFilesCommand;
    TCommandField FRemoveFilesExCommand;
    TCommandField FCleanDirCommand;
    TCommandField FCleanDirExCommand;
    TCommandField FFileExistsCommand;
    TCommandField FFileExistsExCommand;
    TCommandField FGetSymLinkInfoCommand;
    TCommandField FGetSymLinkTargetPathCommand;
    TCommandField FCreateSymLinkCommand;
    TCommandField FVerifyPlatformCommand;
    TCommandField FDirExistsCommand;
    TCommandField FExpandPathCommand;
    TCommandField FExpandAllPathsCommand;
    TCommandField FRunCommand;
    TCommandField FDebugCommand;
    TCommandField FGetDebugWithPortCommand;
    TCommandField FGetEnvCommand;
    TCommandField FGetEnvExCommand;
    TCommandField FSetEnvExCommand;
    TCommandField FSetNameCommand;
    TCommandField FSetSDKPathCommand;
    TCommandField FSetAddressCommand;
    TCommandField FSetSupportSymLinkCommand;
    TCommandField FGetLastErrorCommand;
    TCommandField FClearResourcesCommand;
    TCommandField FGetXcodeSDKsCommand;
    TCommandField FGetDevicesCommand;
    TCommandField FGetProvisionProfilesCommand;
    TCommandField FCodeSignApplicationCommand;
    TCommandField FCreateDebugSymbolBundleCommand;
    TCommandField FCreateIPhoneArchiveFileCommand;
    TCommandField FCreateProductArchiveFileCommand;
    TCommandField FInstallIPhoneArchiveFileCommand;
    TCommandField FGetDeveloperIDCommand;
    TCommandField FNotarizeApplicationCommand;
    TCommandField FGetNotarizationInfoCommand;
    TCommandField FStapleApplicationCommand;
    TCommandField FCreateUniversalFileCommand;
    TCommandField FGDBStartCommand;
    TCommandField FGDBStopCommand;
    TCommandField FGDBInterruptCommand;
    TCommandField FGDBLogCommand;
    TCommandField FGDBTerminateCommand;
    TCommandField FGDBSendRequestCommand;
    TCommandField FGDBGetReplyCommand;
    TCommandField FGDBGetLastErrorCommand;
    TCommandField FGetIOSLauncherCommand;
};

// ---- callbacks -----------------------------------------------------------------

// Answers the agent's challenges at connect (see the connect sequence).
class REMOTEAGENTCLIENT_EXPORT TAuthenticationCallBack : public TVEVizerivCallback {
public:
    TAuthenticationCallBack(const QString& Name, const QString& Address);
    QJsonValue Execute(const QJsonValue& Arg) override;

private:
    QString FName;
    QString FAddress;
    bool FFirstCall = true;
};

// Upload progress: the first message names the destination folder, every
// later one the bytes written so far.
class REMOTEAGENTCLIENT_EXPORT TPutFileListenerCallBack : public TVEVizerivCallback {
public:
    TPutFileListenerCallBack(const IPtr<IFileListener>& Listener, const QString& HostName, std::int64_t Size,
                             const QString& Name, const QString& Dir);
    QJsonValue Execute(const QJsonValue& Arg) override;

private:
    QString FParent;
    QString FDir;
    QString FName;
    std::int64_t FSize;
    QString FHostName;
    IPtr<IFileListener> FListener;
    bool FFolderKnown = false;
};

// Remote removal: filter queries [true, dir, name, isDir] and deletion
// notices [false, dir, name].
class REMOTEAGENTCLIENT_EXPORT TRemoveFileListenerCallBack : public TVEVizerivCallback {
public:
    TRemoveFileListenerCallBack(const IPtr<IFileListener>& Listener, const IPtr<IFileIteration>& Filter);
    QJsonValue Execute(const QJsonValue& Arg) override;

private:
    IPtr<IFileListener> FListener;
    IPtr<IFileIteration> FFIlter;
};

// Progress of remote runs and notarization: [code, message].
class REMOTEAGENTCLIENT_EXPORT TProgressListenerCallBack : public TVEVizerivCallback {
public:
    explicit TProgressListenerCallBack(const IPtr<IProgressListener>& Listener);
    QJsonValue Execute(const QJsonValue& Arg) override;

private:
    IPtr<IProgressListener> FListener;
};

// ---- the agent's flat JSON lists ---------------------------------------------------

// One entry of a ListFilesEx answer.
struct TRAListedFile {
    QString Name;
    std::int32_t Attr = 0;
    std::int32_t TSDate = 0;
    std::int32_t TSTime = 0;
    std::int64_t Size = 0;
    bool NeedTranslation = false;
};

// ListFiles: element 0 is the resolved folder (only Name set), then one
// record per entry (2 or 5 elements each).  Empty for no list.
REMOTEAGENTCLIENT_EXPORT TRAFileInfoArray ReadFileList(const TJSONList& List, bool IncludesTimeStamp);
// The same from the answer's text, read element by element.
REMOTEAGENTCLIENT_EXPORT TRAFileInfoArray ReadFileList(const TJSONListText& List, bool IncludesTimeStamp);
// An element of an answer's text as a number, as the readers above take
// it (plain ASCII digits where they stand, anything else through its text),
// and whether it is a string of plain ASCII without escapes (its bytes are
// then its text in any code page that holds ASCII).
bool IsPlainAscii(const rezaveza::JsonScalar& Element);
std::int32_t ElementInt32(const rezaveza::JsonScalar& Element);
std::int64_t ElementInt64(const rezaveza::JsonScalar& Element);
// ListFilesEx: the resolved folder; the entries (6 elements each) go to Entries.
REMOTEAGENTCLIENT_EXPORT QString ReadFileListEx(const TJSONList& List, QList<TRAListedFile>& Entries);
// GetEnvEx: name/value pairs in order.
REMOTEAGENTCLIENT_EXPORT QList<QPair<QString, QString>> ReadEnvList(const TJSONList& List);
// The pairs of a GetEnvEx answer's text, each handed to Pair in order.
REMOTEAGENTCLIENT_EXPORT void ReadEnvList(const TJSONListText& List,
                                          const std::function<void(QString& Name, QString& Value)>& Pair);
// GetXcodeSDKs: false for no list or one of 2 or fewer elements.
REMOTEAGENTCLIENT_EXPORT bool ReadXcodeSDKList(const TJSONList& List, TRAXcodeSDKInfoArray& SDKs);
// GetDevices: false for no list or an empty one.
REMOTEAGENTCLIENT_EXPORT bool ReadDeviceList(const TJSONList& List, TRADeviceInfoArray& Devices);
// GetProvisionProfiles: false for no list, an empty one or a malformed one.
REMOTEAGENTCLIENT_EXPORT bool ReadProvisionProfileList(const TJSONList& List, TRAProvisionProfileInfoArray& Profiles);

} // namespace RAClientProxy
