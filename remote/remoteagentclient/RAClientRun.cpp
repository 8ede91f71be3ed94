// The agent client's remote run, environment, launchers and debugger relay,
// and its device, SDK, provisioning, signing and packaging commands.  Each
// is a thin call of the server method (or local-agent method) of the same
// name: a false answer reads the agent's last error, an exception leaves
// its message and the operation's number.
#include "remoteagentclient/RAClientBase.h"

#include "RAClientProxy.h"
#include "RALocalProxy.h"
#include "remoteagentclient/RACipher.h"

#include "rtl/Paths.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace RAClientBase {

using RAClientProxy::TJSONList;
using RAClientProxy::TProgressListenerCallBack;

namespace {

// A stored password the host cannot decipher; the stored text is masked.
const QString SInvalidPassword = QStringLiteral("Invalid password: %1");

// A progress callback for the agent, or none without a listener.  The call
// it is handed to holds the reference from then on.
RAClientProxy::TCallbackRef ProgressCallback(const IPtr<IProgressListener>& Listener)
{
    // Each call gets its own callback object wrapping the listener. Without a listener the null
    // reference tells the receiving call that no progress is wanted.
    return Listener ? RAClientProxy::TCallbackRef(new TProgressListenerCallBack(Listener)) : nullptr;
}

} // namespace

// Shared frame for the commands that answer only true or false. Call runs inside this function,
// before it returns, so the lambdas below may capture their parameters by reference. Operation
// picks the error number; a result other than success comes back through the lambda's own out
// parameters.
template <class F>
bool TRAClient::AgentCommand(TRAOperation Operation, F&& Call)
{
    // Without a connection the command is not run and no error is recorded, so a false result does
    // not by itself mean that the last error is new.
    if (!FConnected) return false;
    try {
        if (Call()) return true;
        // This stands inside the try on purpose: asking the agent for its error is another remote
        // call, and if that throws, the handler below records the exception instead of letting it
        // out.
        FetchAgentError(Operation);
    } catch (const Exception& E) {
        SetException(E, RAExceptionErrorNumber(Operation));
    }
    return false;
}

// ---- run and environment ------------------------------------------------------------

bool TRAClient::Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
                    const QStringList* EnvList, const QString& Launcher, const QString& UserName, std::int32_t& Pid,
                    QString& CommandFile, const IPtr<IProgressListener>& Listener)
{
    TCallScope scope(this);
    // Cleared before the connection test, so a failed run cannot hand back a command file from an
    // earlier one. Pid is not reset here and has a meaning only after a true result.
    CommandFile.clear();
    if (!FConnected) return false;
    try {
        QString remoteDir;
        QString remoteName;
        // Two ways to name the program. With Dir given, the whole path travels in remoteName and
        // remoteDir stays empty: "C:\app" and "run.exe" give "C:\app\run.exe". With Dir empty,
        // Name is taken as a full path and is split into remoteDir and remoteName.
        if (!Dir.isEmpty()) {
            remoteName = kx::toWindowsPath(Dir);
            if (!Name.isEmpty()) {
                // Dir may come with or without its trailing separator. The test keeps "C:\app\"
                // from becoming "C:\app\\run.exe". An empty Name leaves Dir itself as the thing to
                // run.
                if (!remoteName.endsWith(QLatin1Char('\\'))) remoteName += QLatin1Char('\\');
                remoteName += Name;
            }
        } else {
            const QString path = kx::toWindowsPath(Name);
            remoteDir = GetDestinationDir(path);
            remoteName = ExtractFileName(path);
        }
        TJSONList environment;
        // A null pointer and an empty list mean the same: the agent is sent no extra environment
        // entries.
        if (EnvList && !EnvList->isEmpty()) environment = QJsonArray::fromStringList(*EnvList);
        if (FClientProxy->Run(remoteDir, remoteName, Params.trimmed(), WorkDir.trimmed(), environment, Launcher,
                              UserName, Pid, CommandFile, ProgressCallback(Listener)))
            return true;
        FetchAgentError();
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::Run(const QString& Path, const QString& Params, const QString& WorkDir, const QStringList* EnvList,
                    const QString& Launcher, const QString& UserName, std::int32_t& Pid, QString& CommandFile,
                    const IPtr<IProgressListener>& Listener)
{
    TCallScope scope(this);
    // The empty Dir sends the longer overload down its splitting branch, so Path ends up as a
    // directory and a file name on the agent's side.
    return Run(QString(), Path, Params, WorkDir, EnvList, Launcher, UserName, Pid, CommandFile, Listener);
}

bool TRAClient::Debug(const QString& UserName, bool Proc32, std::uintptr_t& Handle, std::int32_t& Port,
                      std::int32_t& Id)
{
    // Both are zeroed before any test, so a failed call leaves no old port or handle behind.
    // Handle is not written again: the session is reached through Port and Id.
    Port = 0;
    Handle = 0;
    // Needs a connection whose FDebugWithPort is set. When either is missing the result is false
    // and no error is recorded.
    if (!FConnected || !FDebugWithPort) return false;
    try {
        // The client's own process id goes along with the request, narrowed to the 32-bit type
        // that the call takes.
        if (FClientProxy->Debug(UserName, Proc32, 0, std::int32_t(QCoreApplication::applicationPid()), Port, Id))
            return true;
        FetchAgentError();
        // A refused start may have written to Id, so it is set back to 0 once the agent's error
        // has been read.
        Id = 0;
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

QMap<QString, QString> TRAClient::GetEnv()
{
    QMap<QString, QString> env;
    if (!FConnected) return env;
    try {
        // The pairs go into the map straight from the answer's text.
        RAClientProxy::ReadEnvList(FClientProxy->GetEnvExText(), [&](QString& Name, QString& Value) {
            // QMap::insert replaces an existing entry, so of two pairs with the same name the
            // later one wins. Keys compare by case, so "Path" and "PATH" stay two entries. The
            // strings are moved out, which leaves the reader's Name and Value without usable
            // content after this call.
            env.insert(std::move(Name), std::move(Value));
        });
    } catch (const Exception& E) {
        SetException(E);
        // An exception halfway through the text would leave some pairs in the map. Clearing it
        // makes the result all or nothing, but an empty map can then mean failure or no connection
        // as well as an empty environment.
        env.clear();
    }
    return env;
}

QByteArray TRAClient::GetEnvText()
{
    // Hands out the same answer that GetEnv() parses, without reading it. An empty result also
    // stands for no connection and for an exception.
    if (!FConnected) return {};
    try {
        return FClientProxy->GetEnvExText();
    } catch (const Exception& E) {
        SetException(E);
        return {};
    }
}

QString TRAClient::GetEnv(const QString& Name)
{
    QString value;
    // The success flag is dropped here, so a caller cannot tell an empty variable from a failed
    // query. Use the overload with the out parameter where that matters.
    GetEnv(Name, value);
    return value;
}

bool TRAClient::GetEnv(const QString& Name, QString& Value)
{
    Value.clear();
    // An empty name is refused before the agent is asked, and like a missing connection it records
    // no error.
    if (!FConnected || Name.isEmpty()) return false;
    try {
        Value = FClientProxy->GetEnv(Name);
        // True says that the agent answered, not that the variable has content: Value may be empty
        // together with a true result.
        return true;
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::SetEnv(const QString& Name, const QString& Value)
{
    // Checked outside AgentCommand, so an empty name gives false without a remote call and without
    // touching the last error.
    if (Name.isEmpty()) return false;
    return AgentCommand(raoNone, [&] { return FClientProxy->SetEnvEx(Name, Value); });
}

QString TRAClient::GetIOSLauncher(const QString& DeviceFamily, bool Debug)
{
    if (!FConnected) return QString();
    try {
        // The answer is the text itself, with no separate false result, so only an exception
        // records an error. An empty launcher returned by the agent passes through as it is.
        return FClientProxy->GetIOSLauncher(DeviceFamily, Debug);
    } catch (const Exception& E) {
        SetException(E);
    }
    return QString();
}

QString TRAClient::GetAndroidLauncher(const QString& DeviceId, bool Debug, const QString& SDKPath)
{
    if (!FConnected) return QString();
    try {
        // The argument order differs from this method's own: the proxy takes SDKPath first and
        // DeviceId second. Both are strings, so the compiler would not notice a swap.
        return FClientProxy->GetAndroidLauncher(SDKPath, DeviceId, Debug);
    } catch (const Exception& E) {
        SetException(E);
    }
    return QString();
}

// ---- debugger relay ----------------------------------------------------------------------

void TRAClient::FetchRelayError(std::int32_t Id, bool ReadError)
{
    // The relay's errors are asked for by session Id, apart from the agent's general last error
    // that FetchAgentError reads. The try of its own means that a failing query replaces the
    // relay's error with that exception's message and does not disturb the calling method.
    try {
        std::int32_t code = 0;
        const QString text = FClientProxy->GDBGetLastError(Id, ReadError, code);
        SetError(code, text);
    } catch (const Exception& E) {
        SetException(E);
    }
}

bool TRAClient::GDBStart(const QString& LauncherPath, std::int32_t PrepCommandId, std::int32_t KernelType,
                         std::int32_t& Id, std::uint64_t& EntryPoint, std::uint64_t& Capabilities)
{
    if (!FConnected) return false;
    try {
        // The proxy's call works with signed 64-bit values while callers expect unsigned ones. The
        // casts below keep the bits: -1 from the wire becomes 18446744073709551615.
        std::int64_t entry = 0;
        std::int64_t capabilities = 0;
        const bool ok = FClientProxy->GDBStart(LauncherPath, PrepCommandId, KernelType, Id, entry, capabilities);
        // Both outputs are assigned before ok is looked at, so a refused start overwrites them
        // too, with 0 if the call wrote nothing.
        EntryPoint = std::uint64_t(entry);
        Capabilities = std::uint64_t(capabilities);
        if (ok) return true;
        // Id is the value as it stands after the call, since GDBStart takes it as an out
        // parameter. The error query therefore has to come after the start, not before.
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBStop(std::int32_t Id)
{
    if (!FConnected) return false;
    try {
        // The commands on a running session share this pattern: a false answer is explained by the
        // relay's error for the same Id, and an exception by its own message without an operation
        // number.
        if (FClientProxy->GDBStop(Id)) return true;
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBInterrupt(std::int32_t Id, std::int32_t Pid)
{
    if (!FConnected) return false;
    try {
        // Pid goes to the relay beside the session Id, but only Id is used to look up the error
        // afterwards.
        if (FClientProxy->GDBInterrupt(Id, Pid)) return true;
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBLog(std::int32_t Id, const QString& Value, bool IncludeCRLF)
{
    if (!FConnected) return false;
    try {
        // IncludeCRLF is passed on, and Value is sent as it was given; no line end is added on
        // this side.
        if (FClientProxy->GDBLog(Id, Value, IncludeCRLF)) return true;
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBTerminate(std::int32_t Id, std::int32_t Pid)
{
    if (!FConnected) return false;
    try {
        if (FClientProxy->GDBTerminate(Id, Pid)) return true;
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBSendRequest(std::int32_t Id, const QString& Request)
{
    if (!FConnected) return false;
    try {
        // True means only that the relay accepted the request. What the debugger says to it is
        // fetched separately with GDBGetReply.
        if (FClientProxy->GDBSendRequest(Id, Request)) return true;
        FetchRelayError(Id, false);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

bool TRAClient::GDBGetReply(std::int32_t Id, QString& Reply)
{
    if (!FConnected) return false;
    try {
        if (FClientProxy->GDBGetReply(Id, Reply)) return true;
        // The one place that passes true for ReadError, because here it is the reading side that
        // failed. The other relay methods pass false.
        FetchRelayError(Id, true);
    } catch (const Exception& E) {
        SetException(E);
    }
    return false;
}

// ---- queries --------------------------------------------------------------------------------

TRAXcodeSDKInfoArray TRAClient::GetXcodeSDKs()
{
    TRAXcodeSDKInfoArray sdks;
    if (!FConnected) return sdks;
    try {
        // The reader fills sdks and tells by its result whether the answer was a valid list. An
        // empty list read with success is a normal answer and records no error.
        if (!RAClientProxy::ReadXcodeSDKList(FClientProxy->GetXcodeSDKs(), sdks)) {
            // The reader may have added entries before it failed; callers get a whole list or an
            // empty one. The agent is asked for the reason only after that.
            sdks.clear();
            FetchAgentError(raoGetXcodeSDKs);
        }
    } catch (const Exception& E) {
        sdks.clear();
        SetException(E, RAExceptionErrorNumber(raoGetXcodeSDKs));
    }
    return sdks;
}

namespace {

// Ok is reported apart from the list because no devices is a valid answer, while an unreadable one
// must lead the caller to fetch the agent's error. On failure the entries read so far are dropped.
TRADeviceInfoArray ReadDevices(const TJSONList& List, bool& Ok)
{
    TRADeviceInfoArray devices;
    Ok = RAClientProxy::ReadDeviceList(List, devices);
    if (!Ok) devices.clear();
    return devices;
}

} // namespace

TRADeviceInfoArray TRAClient::GetDevices(bool Device)
{
    TRADeviceInfoArray devices;
    if (!FConnected) return devices;
    try {
        bool ok = false;
        // This overload names no SDK: both paths go out empty and only the Device flag is passed
        // on.
        devices = ReadDevices(FClientProxy->GetDevices(QString(), QString(), Device), ok);
        if (!ok) FetchAgentError(raoGetDevices);
    } catch (const Exception& E) {
        devices.clear();
        SetException(E, RAExceptionErrorNumber(raoGetDevices));
    }
    return devices;
}

TRADeviceInfoArray TRAClient::GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath)
{
    TRADeviceInfoArray devices;
    if (!FConnected) return devices;
    try {
        bool ok = false;
        // With explicit SDK paths the Device flag is fixed to false. The result is handled as in
        // the other overload, under the same operation number.
        devices = ReadDevices(FClientProxy->GetDevices(DeviceSDKPath, EmulatorSDKPath, false), ok);
        if (!ok) FetchAgentError(raoGetDevices);
    } catch (const Exception& E) {
        devices.clear();
        SetException(E, RAExceptionErrorNumber(raoGetDevices));
    }
    return devices;
}

TRAProvisionProfileInfoArray TRAClient::GetProvisionProfiles(const QString& DeviceId, BuildType Kind)
{
    TRAProvisionProfileInfoArray profiles;
    if (!FConnected) return profiles;
    try {
        // Kind travels as its integer value, so the numbers of the BuildType enumerators are part
        // of the protocol: reordering them would change what the agent receives.
        if (!RAClientProxy::ReadProvisionProfileList(FClientProxy->GetProvisionProfiles(DeviceId, std::int32_t(Kind)),
                                                     profiles)) {
            profiles.clear();
            FetchAgentError(raoGetProvisionProfiles);
        }
    } catch (const Exception& E) {
        profiles.clear();
        SetException(E, RAExceptionErrorNumber(raoGetProvisionProfiles));
    }
    return profiles;
}

QStringList TRAClient::GetAndroidTargets(const QString& SDKPath)
{
    if (!FConnected) return {};
    try {
        // The optional separates failure from emptiness. No value leads to the agent's error
        // below, while a list with no targets is returned as a success.
        if (const std::optional<QStringList> targets = FClientProxy->GetAndroidTargets(SDKPath)) return *targets;
        FetchAgentError(raoGetAndroidTargets);
    } catch (const Exception& E) {
        SetException(E, RAExceptionErrorNumber(raoGetAndroidTargets));
    }
    return {};
}

// ---- signing, packaging, installing ------------------------------------------------------

bool TRAClient::CodeSignApplication(const QString& Path, const QString& Identity, const QString& Entitlement,
                                    bool NotarizeApp)
{
    return AgentCommand(raoCodeSignApplication,
                        [&] { return FClientProxy->CodeSignApplication(Path, Identity, Entitlement, NotarizeApp); });
}

// The agent's code stays as it is; an exception gives 9.
bool TRAClient::CreateDebugSymbolBundle(const QString& Path, const QString& DebugSymbolPath)
{
    return AgentCommand(raoNone, [&] { return FClientProxy->CreateDebugSymbolBundle(Path, DebugSymbolPath); });
}

bool TRAClient::CreateIPhoneArchiveFile(const QString& Path, const QString& ArchivePath, const QString& Identity,
                                        const QString& ProfilePath, BuildType Kind)
{
    // As with the provisioning query, Kind is sent as a number and depends on the order of
    // BuildType.
    return AgentCommand(raoCreateIPhoneArchiveFile, [&] {
        return FClientProxy->CreateIPhoneArchiveFile(Path, ArchivePath, Identity, ProfilePath, std::int32_t(Kind));
    });
}

bool TRAClient::CreateProductArchiveFile(const QString& Path, const QString& InstallPath, const QString& ArchivePath,
                                         const QString& Identity)
{
    return AgentCommand(raoCreateProductArchiveFile, [&] {
        return FClientProxy->CreateProductArchiveFile(Path, InstallPath, ArchivePath, Identity);
    });
}

bool TRAClient::InstallIPhoneArchiveFile(const QString& Path, const QString& DeviceId)
{
    return AgentCommand(raoInstallIPhoneArchiveFile,
                        [&] { return FClientProxy->InstallIPhoneArchiveFile(Path, DeviceId); });
}

bool TRAClient::GetDeveloperID(const QString& ProfilePathOrCertificate, bool IsCertificate, QString& DeveloperID)
{
    // DeveloperID is filled by the proxy through the reference, so it has a meaning only after a
    // true result. The flag tells the agent which of the two things the first argument is.
    return AgentCommand(raoGetDeveloperID, [&] {
        return FClientProxy->GetDeveloperID(ProfilePathOrCertificate, IsCertificate, DeveloperID);
    });
}

// The notarization account's password reaches the agent in the reversible
// encoding the agent can read.  A stored password that the host cannot
// decipher fails the operation; the message does not show the stored text.
bool TRAClient::NotarizeApplication(const QString& Path, const QString& BundleId, const QString& UserName,
                                    const QString& Password, const IPtr<IProgressListener>& Listener, QString& UUID)
{
    TCallScope scope(this);
    UUID.clear();
    return AgentCommand(raoNotarizeApplication, [&] {
        // Deciphering happens inside the lambda so that a failure is caught by AgentCommand and
        // recorded under this operation's number. It also means that without a connection the
        // password is not touched at all.
        const QString plain = RALocalProxy::HostDecryptPassword(Password);
        // An empty text is taken as the sign of failure, so an account with an empty password
        // cannot be used here either.
        if (plain.isEmpty()) throw Exception(SInvalidPassword.arg(RALocalProxy::PasswordMask));
        // The password changes form twice: the host's stored form is turned into plain text, then
        // into the agent's encoding. Passing Password straight on would give the agent a text in
        // the host's form.
        return FClientProxy->NotarizeApplication(Path, BundleId, UserName, RACipher::EncryptPassword(plain),
                                                 ProgressCallback(Listener), UUID);
    });
}

bool TRAClient::GetNotarizationInfo(const QString& UUID, const QString& UserName, const QString& Password,
                                    std::int32_t& StatusCode, QString& LogFileURL)
{
    // Cleared ahead of the call so that an old address cannot outlive a failed query. StatusCode
    // is left alone and counts only after a true result.
    LogFileURL.clear();
    return AgentCommand(raoGetNotarizationInfo, [&] {
        // Same two steps as in NotarizeApplication, with the same rule that an empty result is an
        // error.
        const QString plain = RALocalProxy::HostDecryptPassword(Password);
        if (plain.isEmpty()) throw Exception(SInvalidPassword.arg(RALocalProxy::PasswordMask));
        return FClientProxy->GetNotarizationInfo(UUID, UserName, RACipher::EncryptPassword(plain), StatusCode,
                                                 LogFileURL);
    });
}

bool TRAClient::StapleApplication(const QString& Path, const QString& OutPath)
{
    return AgentCommand(raoStapleApplication, [&] { return FClientProxy->StapleApplication(Path, OutPath); });
}

bool TRAClient::CreateUniversalFile(const QString& SourcePath1, const QString& SourcePath2,
                                    const QString& UniversalPath, bool KeepSource)
{
    return AgentCommand(raoCreateUniversalFile, [&] {
        return FClientProxy->CreateUniversalFile(SourcePath1, SourcePath2, UniversalPath, KeepSource);
    });
}

bool TRAClient::StartAndroidEmulator(const QString& EmulatorName, const QString& EmulatorSDKPath,
                                     const QString& DeviceSDKPath, const IPtr<IProgressListener>& Listener)
{
    TCallScope scope(this);
    return AgentCommand(raoStartAndroidEmulator, [&] {
        // The proxy takes these in the reverse order: device SDK, emulator SDK, then the
        // emulator's name. All three are strings, so a mix-up would compile.
        return FClientProxy->StartAndroidEmulator(DeviceSDKPath, EmulatorSDKPath, EmulatorName,
                                                  ProgressCallback(Listener));
    });
}

bool TRAClient::CreateAndroidPackageFile(const QString& SrcDir, const QString& ClassDir, const QString& ResDir,
                                         const QString& AssetDir, const QString& Manifest, const QString& BasePath,
                                         const QString& OutPath, bool Debug, const QString& SDKPath)
{
    return AgentCommand(raoCreateAndroidPackageFile, [&] {
        // SDKPath is the last parameter here but the first one of the proxy's method, as in the
        // other Android commands below. The remaining arguments keep their order.
        return FClientProxy->CreateAndroidPackageFile(SDKPath, SrcDir, ClassDir, ResDir, AssetDir, Manifest, BasePath,
                                                      OutPath, Debug);
    });
}

bool TRAClient::JarSignApplication(const QString& Path, const QString& Alias, const QString& KeyStore,
                                   const QString& SigAlg, const QString& DigestAlg, const QString& StorePass,
                                   const QString& KeyPass, bool DecryptPass, const QString& SDKPath)
{
    return AgentCommand(raoJarSignApplication, [&] {
        // Unlike the notarization calls, the passwords are not deciphered on this side. They go
        // out as given, and DecryptPass travels with them to tell the receiver whether that is
        // still to be done.
        return FClientProxy->JarSignApplication(SDKPath, Path, Alias, KeyStore, SigAlg, DigestAlg, StorePass, KeyPass,
                                                DecryptPass);
    });
}

bool TRAClient::ZipAlignApplication(const QString& Path, const QString& OutPath, std::int32_t Size,
                                    const QString& SDKPath)
{
    // Size moves behind the two paths without any check on this side.
    return AgentCommand(raoZipAlignApplication,
                        [&] { return FClientProxy->ZipAlignApplication(SDKPath, Path, OutPath, Size); });
}

bool TRAClient::StripDebug(const QString& Path, const QString& OutPath, const QString& SDKPath)
{
    return AgentCommand(raoStripDebug, [&] { return FClientProxy->StripDebug(SDKPath, Path, OutPath); });
}

bool TRAClient::GenerateKeyPair(const QString& Alias, const QString& KeyAlg, std::int32_t KeySize,
                                const QString& SigAlg, const QString& Dname, const QString& KeyPass,
                                std::int32_t ValidDays, const QString& KeyStore, const QString& StorePass,
                                const QString& SDKPath)
{
    return AgentCommand(raoGenerateKeyPair, [&] {
        // Eight of these arguments are strings, so their order has to be compared with the proxy's
        // declaration whenever either side changes.
        return FClientProxy->GenerateKeyPair(SDKPath, Alias, KeyAlg, KeySize, SigAlg, Dname, KeyPass, ValidDays,
                                             KeyStore, StorePass);
    });
}

bool TRAClient::CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile, const QString& MapFile)
{
    return AgentCommand(raoCreateUWPPackageFile,
                        [&] { return FClientProxy->CreateUWPPackageFile(ToolPath, PackageFile, MapFile); });
}

bool TRAClient::SignUWPPackage(const QString& ToolPath, const QString& PackageFile, const QString& CertificateFile,
                               const QString& DigestAlg, const QString& Password)
{
    return AgentCommand(raoSignUWPPackage, [&] {
        // Password is handed on exactly as the caller gave it: there is no flag to say otherwise
        // and no deciphering here.
        return FClientProxy->SignUWPPackage(ToolPath, PackageFile, CertificateFile, DigestAlg, Password);
    });
}

} // namespace RAClientBase
