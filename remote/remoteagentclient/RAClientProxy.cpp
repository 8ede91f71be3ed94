// The agent's server methods as the client calls them (TServerMethodsClient,
// one prepared command per method).  The callbacks and the readers of the
// agent's flat JSON lists are in RAClientProxyMessages.cpp.
#include "RAClientProxy.h"

#include "RAUtils.h"

namespace RAClientProxy {

// ---- proxy ---------------------------------------------------------------------

TServerMethodsClient::TServerMethodsClient(TRUDConnection* ARUDConnection) : TDSAdminClient(ARUDConnection) {}

// Forwards the instance-owner choice to the base, while the other constructor leaves that choice
// to the base's own default. Neither creates a command. The command fields start empty, and each
// is filled by Command() the first time its method is called, so building a client sends none of
// the calls below.
TServerMethodsClient::TServerMethodsClient(TRUDConnection* ARUDConnection, bool AInstanceOwner)
    : TDSAdminClient(ARUDConnection, AInstanceOwner)
{}

// The commands are fields: they go before the base's destructor runs.
TServerMethodsClient::~TServerMethodsClient() = default;

// Returns the command cached in Field, creating and preparing it on first use. Each method passes
// its own field and a fixed name, so a field belongs to one server method for the life of the
// client. Passing the same field with another name would silently return the command made for the
// first name, because MethodName is read only while the field is empty. The reference stays valid
// as long as the field keeps its command.
TRUDCommand& TServerMethodsClient::Command(TCommandField& Field, const char* MethodName)
{
    // Only the first call goes through this block. For example, the first DirExists creates and
    // prepares a command for TServerMethods.DirExists, and the second finds the field set and goes
    // straight to filling parameters. Parameter objects are therefore reused between calls, which
    // is why every method sets all its inputs again before executing.
    if (!Field) {
        auto cmd = FRUDConnection->CreateCommand();
        // The type says that Text names a server method. Both must be set before Prepare, which
        // works from them.
        cmd->CommandType = QStringLiteral("RezaVeza.ServerMethod");
        cmd->Text = QString::fromLatin1(MethodName);
        // Ownership moves into the field here, so cmd must not be used below this line. The
        // remaining step and the return go through Field.
        Field = std::move(cmd);
        Field->Prepare();
    }
    return *Field;
}

// Counts the commands created so far, not the methods available. A fresh client gives 0. After two
// DirExists calls and one GetEnv it gives 2, because repeated calls reuse the same command. The
// stubs at the end of the class own no command and are not counted.
int TServerMethodsClient::CommandCount() const
{
    // The array holds addresses of the fields, so nothing is copied and ownership stays with the
    // client. A new server method needs its field added here as well as its own method body,
    // otherwise the count leaves it out.
    const TCommandField* all[] = {
        &FPutFileCommand,
        &FPutFileExCommand,
        &FPutRemoteFileCommand,
        &FPutRemoteFileExCommand,
        &FGetFileCommand,
        &FListFilesCommand,
        &FListFilesExCommand,
        &FRemoveFileCommand,
        &FRemoveFileExCommand,
        &FRemoveFilesCommand,
        &FRemoveFilesExCommand,
        &FCleanDirCommand,
        &FCleanDirExCommand,
        &FFileExistsCommand,
        &FFileExistsExCommand,
        &FGetSymLinkInfoCommand,
        &FGetSymLinkTargetPathCommand,
        &FCreateSymLinkCommand,
        &FVerifyPlatformCommand,
        &FDirExistsCommand,
        &FExpandPathCommand,
        &FExpandAllPathsCommand,
        &FRunCommand,
        &FDebugCommand,
        &FGetDebugWithPortCommand,
        &FGetEnvCommand,
        &FGetEnvExCommand,
        &FSetEnvExCommand,
        &FSetNameCommand,
        &FSetSDKPathCommand,
        &FSetAddressCommand,
        &FSetSupportSymLinkCommand,
        &FGetLastErrorCommand,
        &FClearResourcesCommand,
        &FGetXcodeSDKsCommand,
        &FGetDevicesCommand,
        &FGetProvisionProfilesCommand,
        &FCodeSignApplicationCommand,
        &FCreateDebugSymbolBundleCommand,
        &FCreateIPhoneArchiveFileCommand,
        &FCreateProductArchiveFileCommand,
        &FInstallIPhoneArchiveFileCommand,
        &FGetDeveloperIDCommand,
        &FNotarizeApplicationCommand,
        &FGetNotarizationInfoCommand,
        &FStapleApplicationCommand,
        &FCreateUniversalFileCommand,
        &FGDBStartCommand,
        &FGDBStopCommand,
        &FGDBInterruptCommand,
        &FGDBLogCommand,
        &FGDBTerminateCommand,
        &FGDBSendRequestCommand,
        &FGDBGetReplyCommand,
        &FGDBGetLastErrorCommand,
        &FGetIOSLauncherCommand,
    };
    // Ties the list to its expected length at compile time, so an entry dropped or added by
    // accident stops the build. Adding a command means raising this number together with the list.
    // The assert sees only the length and cannot tell that an entry is repeated or names the wrong
    // field.
    static_assert(sizeof all / sizeof all[0] == 56);
    int n = 0;
    // A field tests true once it holds a command, so each one adds 1 or 0.
    for (const TCommandField* f : all) n += *f ? 1 : 0;
    return n;
}

// Opens each method body by binding c to the cached command. It expands to a declaration, so it
// can be used once per scope and the name c is taken after it. The reference matters: parameters
// must be set on the stored command itself.
#define RA_COMMAND(Field, Name) TRUDCommand& c = Command(Field, Name)

// Shows the pattern the other calls follow. Parameters are addressed by position, counted from 0
// in the order of the server method's signature, with inputs set first, then ExecuteUpdate, then
// the outputs read. A function's return value sits after all its arguments: seven arguments here
// take 0 to 6, so the result is parameter 7. Changing an index or a setter type breaks the match
// with the agent's signature, and the C++ compiler cannot notice it.
bool TServerMethodsClient::PutFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                                   std::int64_t Size, TStreamRef Stream, std::int32_t Flags)
{
    RA_COMMAND(FPutFileCommand, "TServerMethods.PutFile");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    c.Parameter(2).SetInt32(TSDate);
    c.Parameter(3).SetInt32(TSTime);
    c.Parameter(4).SetInt64(Size);
    // Stream is this method's own by-value copy and is handed over here, so it must not be touched
    // afterwards. Sending the file a second time needs a new call with a stream supplied again.
    c.Parameter(5).SetStream(std::move(Stream));
    c.Parameter(6).SetInt32(Flags);
    c.ExecuteUpdate();
    return c.Parameter(7).GetBoolean();
}

// Same layout as PutFile with the callback added as parameter 7, which pushes the result to 8. It
// is a separate server method with its own command, so the two never share parameters.
bool TServerMethodsClient::PutFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                                     std::int64_t Size, TStreamRef Stream, std::int32_t Flags,
                                     const TCallbackRef& Callback)
{
    RA_COMMAND(FPutFileExCommand, "TServerMethods.PutFileEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    c.Parameter(2).SetInt32(TSDate);
    c.Parameter(3).SetInt32(TSTime);
    c.Parameter(4).SetInt64(Size);
    c.Parameter(5).SetStream(std::move(Stream));
    c.Parameter(6).SetInt32(Flags);
    c.Parameter(7).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    return c.Parameter(8).GetBoolean();
}

// Takes a path in the slot where PutFile takes a stream, so no file content passes through this
// call. There is no Flags argument either, which puts the result at 6 instead of 7.
bool TServerMethodsClient::PutRemoteFile(const QString& Dir, const QString& Name, std::int32_t TSDate,
                                         std::int32_t TSTime, std::int64_t Size, const QString& Path)
{
    RA_COMMAND(FPutRemoteFileCommand, "TServerMethods.PutRemoteFile");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    c.Parameter(2).SetInt32(TSDate);
    c.Parameter(3).SetInt32(TSTime);
    c.Parameter(4).SetInt64(Size);
    c.Parameter(5).SetWideString(Path);
    c.ExecuteUpdate();
    return c.Parameter(6).GetBoolean();
}

bool TServerMethodsClient::PutRemoteFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate,
                                           std::int32_t TSTime, std::int64_t Size, const QString& Path,
                                           const TCallbackRef& Callback)
{
    RA_COMMAND(FPutRemoteFileExCommand, "TServerMethods.PutRemoteFileEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    c.Parameter(2).SetInt32(TSDate);
    c.Parameter(3).SetInt32(TSTime);
    c.Parameter(4).SetInt64(Size);
    c.Parameter(5).SetWideString(Path);
    c.Parameter(6).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    return c.Parameter(7).GetBoolean();
}

// Size goes both ways: the caller's value is sent in parameter 3 and replaced by the agent's after
// the call, so the caller must set it before calling. Five arguments take 0 to 4, and the returned
// stream is parameter 5.
TStreamRef TServerMethodsClient::GetFile(const QString& Path, std::int32_t TSDate, std::int32_t TSTime,
                                         std::int64_t& Size, bool NeedTranslation)
{
    RA_COMMAND(FGetFileCommand, "TServerMethods.GetFile");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetInt32(TSDate);
    c.Parameter(2).SetInt32(TSTime);
    c.Parameter(3).SetInt64(Size);
    c.Parameter(4).SetBoolean(NeedTranslation);
    c.ExecuteUpdate();
    // Read from the same index it was written to, because the argument is passed by reference on
    // the server side. If ExecuteUpdate throws, this line is not reached and the caller's Size
    // keeps its old value.
    Size = c.Parameter(3).GetInt64();
    return TStreamRef(c.Parameter(5).GetStream(true));
}

// Makes the same single call as ListFilesText and decodes the text on the client. Callers that can
// work on the raw text should use ListFilesText directly and skip the decoding. Both go through
// one command, so CommandCount sees them as one.
TJSONList TServerMethodsClient::ListFiles(const QString& Dir, std::int32_t Attr, bool IncludesTimeStamp)
{
    return rezaveza::decodeJson(ListFilesText(Dir, Attr, IncludesTimeStamp));
}

TJSONListText TServerMethodsClient::ListFilesText(const QString& Dir, std::int32_t Attr, bool IncludesTimeStamp)
{
    RA_COMMAND(FListFilesCommand, "TServerMethods.ListFiles");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetInt32(Attr);
    c.Parameter(2).SetBoolean(IncludesTimeStamp);
    c.ExecuteUpdate();
    return c.Parameter(3).TakeJSONText();
}

// Unlike ListFiles, this passes a filter list in place of the time stamp flag and takes the result
// as a JSON value rather than as text to decode.
TJSONList TServerMethodsClient::ListFilesEx(const QString& Dir, std::int32_t Attr, const TJSONList& FilterList)
{
    RA_COMMAND(FListFilesExCommand, "TServerMethods.ListFilesEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetInt32(Attr);
    c.Parameter(2).SetJSONValue(FilterList);
    c.ExecuteUpdate();
    return c.Parameter(3).TakeJSONValue();
}

bool TServerMethodsClient::RemoveFile(const QString& Path)
{
    RA_COMMAND(FRemoveFileCommand, "TServerMethods.RemoveFile");
    c.Parameter(0).SetWideString(Path);
    c.ExecuteUpdate();
    return c.Parameter(1).GetBoolean();
}

bool TServerMethodsClient::RemoveFileEx(const QString& Path, const TCallbackRef& Callback)
{
    RA_COMMAND(FRemoveFileExCommand, "TServerMethods.RemoveFileEx");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

// The filter list travels as a JSON value in parameter 2. RemoveFilesEx repeats this layout and
// puts its callback at 3, so its result moves from 3 to 4.
bool TServerMethodsClient::RemoveFiles(const QString& Dir, bool IncludeSubDir, const TJSONList& FilterList)
{
    RA_COMMAND(FRemoveFilesCommand, "TServerMethods.RemoveFiles");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetBoolean(IncludeSubDir);
    c.Parameter(2).SetJSONValue(FilterList);
    c.ExecuteUpdate();
    return c.Parameter(3).GetBoolean();
}

bool TServerMethodsClient::RemoveFilesEx(const QString& Dir, bool IncludeSubDir, const TJSONList& FilterList,
                                         const TCallbackRef& Callback)
{
    RA_COMMAND(FRemoveFilesExCommand, "TServerMethods.RemoveFilesEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetBoolean(IncludeSubDir);
    c.Parameter(2).SetJSONValue(FilterList);
    c.Parameter(3).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    return c.Parameter(4).GetBoolean();
}

bool TServerMethodsClient::CleanDir(const QString& Dir, TStreamRef Stream)
{
    RA_COMMAND(FCleanDirCommand, "TServerMethods.CleanDir");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetStream(std::move(Stream));
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::CleanDirEx(const QString& Dir, TStreamRef Stream, const TCallbackRef& Callback)
{
    RA_COMMAND(FCleanDirExCommand, "TServerMethods.CleanDirEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetStream(std::move(Stream));
    c.Parameter(2).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    return c.Parameter(3).GetBoolean();
}

// Path is both input and output: parameter 0 carries it to the agent and is read back afterwards,
// so the caller's string may come back changed. Pass a copy if the original is still needed. The
// other reference arguments are outputs only, and their incoming values are not sent.
bool TServerMethodsClient::FileExists(QString& Path, std::int32_t& TSDate, std::int32_t& TSTime, std::int64_t& Size,
                                      std::int32_t& Attr, bool& NeedTranslation)
{
    RA_COMMAND(FFileExistsCommand, "TServerMethods.FileExists");
    c.Parameter(0).SetWideString(Path);
    c.ExecuteUpdate();
    // The outputs are copied whatever the final Boolean says, so after a false result the caller's
    // variables have still been overwritten and the return value must be checked first.
    Path = c.Parameter(0).GetWideString();
    TSDate = c.Parameter(1).GetInt32();
    TSTime = c.Parameter(2).GetInt32();
    Size = c.Parameter(3).GetInt64();
    Attr = c.Parameter(4).GetInt32();
    NeedTranslation = c.Parameter(5).GetBoolean();
    return c.Parameter(6).GetBoolean();
}

// The directory and name are sent separately here and neither is read back, unlike Path in
// FileExists.
bool TServerMethodsClient::FileExistsEx(const QString& Dir, const QString& Name, std::int32_t& TSDate,
                                        std::int32_t& TSTime, std::int64_t& Size, std::int32_t Flags)
{
    RA_COMMAND(FFileExistsExCommand, "TServerMethods.FileExistsEx");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    // Flags is the last argument but not the third parameter: the outputs TSDate, TSTime and Size
    // occupy 2 to 4, so it goes to 5 and the result to 6. The outputs are not set before the call.
    c.Parameter(5).SetInt32(Flags);
    c.ExecuteUpdate();
    TSDate = c.Parameter(2).GetInt32();
    TSTime = c.Parameter(3).GetInt32();
    Size = c.Parameter(4).GetInt64();
    return c.Parameter(6).GetBoolean();
}

TJSONList TServerMethodsClient::GetSymLinkInfo(const QString& Path)
{
    RA_COMMAND(FGetSymLinkInfoCommand, "TServerMethods.GetSymLinkInfo");
    c.Parameter(0).SetWideString(Path);
    c.ExecuteUpdate();
    return c.Parameter(1).TakeJSONValue();
}

// TargetPath is replaced even when the result is false, so the Boolean decides whether it means
// anything. ExpandPath and ExpandAllPaths share this layout of input at 0, output at 1 and result
// at 2.
bool TServerMethodsClient::GetSymLinkTargetPath(const QString& Path, QString& TargetPath)
{
    RA_COMMAND(FGetSymLinkTargetPathCommand, "TServerMethods.GetSymLinkTargetPath");
    c.Parameter(0).SetWideString(Path);
    c.ExecuteUpdate();
    TargetPath = c.Parameter(1).GetWideString();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::CreateSymLink(const QString& Path, const QString& LinkPath)
{
    RA_COMMAND(FCreateSymLinkCommand, "TServerMethods.CreateSymLink");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(LinkPath);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

// Handles two signatures of the same server method and tells them apart by a parameter name. The
// newer one is platform, server platform, major, minor, scratch directory, result, at 0 to 5. The
// older one has no minor version, so the scratch directory is at 3 and the result at 4.
bool TServerMethodsClient::VerifyPlatform(const QString& APlatform, QString& ServerPlatform,
                                          std::int32_t& ServerMajorVersion, std::int32_t& ServerMinorVersion,
                                          QString& ScratchDir)
{
    RA_COMMAND(FVerifyPlatformCommand, "TServerMethods.VerifyPlatform");
    c.Parameter(0).SetWideString(APlatform);
    c.ExecuteUpdate();
    ServerPlatform = c.Parameter(1).GetWideString();
    ServerMajorVersion = c.Parameter(2).GetInt32();
    // This test has to come before parameter 3 is read, since that slot is a string in one layout
    // and an integer in the other. It ignores letter case. With the older layout, reading on as
    // usual would take the path for a number and look for the result at 5, one past the last
    // parameter.
    if (c.Parameter(3).Name().compare(QLatin1String("ScratchDir"), Qt::CaseInsensitive) == 0) {
        // An older agent: no minor version.
        ServerMinorVersion = 0;
        // Everything after the major version is one index lower than in the layout below.
        ScratchDir = c.Parameter(3).GetWideString();
        return c.Parameter(4).GetBoolean();
    }
    ServerMinorVersion = c.Parameter(3).GetInt32();
    ScratchDir = c.Parameter(4).GetWideString();
    return c.Parameter(5).GetBoolean();
}

bool TServerMethodsClient::DirExists(const QString& Directory)
{
    RA_COMMAND(FDirExistsCommand, "TServerMethods.DirExists");
    c.Parameter(0).SetWideString(Directory);
    c.ExecuteUpdate();
    return c.Parameter(1).GetBoolean();
}

bool TServerMethodsClient::ExpandPath(const QString& Path, QString& NewPath)
{
    RA_COMMAND(FExpandPathCommand, "TServerMethods.ExpandPath");
    c.Parameter(0).SetWideString(Path);
    c.ExecuteUpdate();
    NewPath = c.Parameter(1).GetWideString();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::ExpandAllPaths(const QString& Paths, QString& NewPaths)
{
    RA_COMMAND(FExpandAllPathsCommand, "TServerMethods.ExpandAllPaths");
    c.Parameter(0).SetWideString(Paths);
    c.ExecuteUpdate();
    NewPaths = c.Parameter(1).GetWideString();
    return c.Parameter(2).GetBoolean();
}

// Starts a program through the agent and reports its process id and command file. EnvList is sent
// as a JSON value, and the callback is passed along with the request. Pid and CommandFile are
// outputs, overwritten whether or not the result is true.
bool TServerMethodsClient::Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
                               const TJSONList& EnvList, const QString& Launcher, const QString& UserName,
                               std::int32_t& Pid, QString& CommandFile, const TCallbackRef& Callback)
{
    RA_COMMAND(FRunCommand, "TServerMethods.Run");
    c.Parameter(0).SetWideString(Dir);
    c.Parameter(1).SetWideString(Name);
    c.Parameter(2).SetWideString(Params);
    c.Parameter(3).SetWideString(WorkDir);
    c.Parameter(4).SetJSONValue(EnvList);
    c.Parameter(5).SetWideString(Launcher);
    c.Parameter(6).SetWideString(UserName);
    // The callback takes index 9, not 7, because the outputs Pid and CommandFile come before it in
    // the signature as 7 and 8. The result follows at 10.
    c.Parameter(9).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    Pid = c.Parameter(7).GetInt32();
    CommandFile = c.Parameter(8).GetWideString();
    return c.Parameter(10).GetBoolean();
}

// The first four arguments are sent, and Port and Id come back at 4 and 5 with the result at 6.
// The values in Port and Id before the call are ignored.
bool TServerMethodsClient::Debug(const QString& UserName, bool Proc32, std::int32_t SocketId, std::int32_t ClientId,
                                 std::int32_t& Port, std::int32_t& Id)
{
    RA_COMMAND(FDebugCommand, "TServerMethods.Debug");
    c.Parameter(0).SetWideString(UserName);
    c.Parameter(1).SetBoolean(Proc32);
    c.Parameter(2).SetInt32(SocketId);
    c.Parameter(3).SetInt32(ClientId);
    c.ExecuteUpdate();
    Port = c.Parameter(4).GetInt32();
    Id = c.Parameter(5).GetInt32();
    return c.Parameter(6).GetBoolean();
}

// With no arguments, the return value is itself parameter 0. The same holds for GetEnvEx,
// ClearResources and GetXcodeSDKs.
bool TServerMethodsClient::GetDebugWithPort()
{
    RA_COMMAND(FGetDebugWithPortCommand, "TServerMethods.GetDebugWithPort");
    c.ExecuteUpdate();
    return c.Parameter(0).GetBoolean();
}

QString TServerMethodsClient::GetEnv(const QString& Name)
{
    RA_COMMAND(FGetEnvCommand, "TServerMethods.GetEnv");
    c.Parameter(0).SetWideString(Name);
    c.ExecuteUpdate();
    return c.Parameter(1).GetWideString();
}

// Decodes on the client what GetEnvExText fetched, the same split as between ListFiles and
// ListFilesText.
TJSONList TServerMethodsClient::GetEnvEx() { return rezaveza::decodeJson(GetEnvExText()); }

TJSONListText TServerMethodsClient::GetEnvExText()
{
    RA_COMMAND(FGetEnvExCommand, "TServerMethods.GetEnvEx");
    c.ExecuteUpdate();
    return c.Parameter(0).TakeJSONText();
}

bool TServerMethodsClient::SetEnvEx(const QString& Name, const QString& Value)
{
    RA_COMMAND(FSetEnvExCommand, "TServerMethods.SetEnvEx");
    c.Parameter(0).SetWideString(Name);
    c.Parameter(1).SetWideString(Value);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

// A procedure on the server side, so there is no result parameter to read. The caller learns of a
// failure only through an exception from ExecuteUpdate. SetAddress and SetSupportSymLink work the
// same way.
void TServerMethodsClient::SetName(const QString& Name)
{
    RA_COMMAND(FSetNameCommand, "TServerMethods.SetName");
    c.Parameter(0).SetWideString(Name);
    c.ExecuteUpdate();
}

// SDKPathEx is sent as well as received, in parameter 1. The caller should give it a meaningful
// value before the call and expect it to be replaced.
bool TServerMethodsClient::SetSDKPath(const QString& SDKPath, QString& SDKPathEx)
{
    RA_COMMAND(FSetSDKPathCommand, "TServerMethods.SetSDKPath");
    c.Parameter(0).SetWideString(SDKPath);
    c.Parameter(1).SetWideString(SDKPathEx);
    c.ExecuteUpdate();
    SDKPathEx = c.Parameter(1).GetWideString();
    return c.Parameter(2).GetBoolean();
}

void TServerMethodsClient::SetAddress(const QString& Address, const TCallbackRef& Callback)
{
    RA_COMMAND(FSetAddressCommand, "TServerMethods.SetAddress");
    c.Parameter(0).SetWideString(Address);
    c.Parameter(1).SetCallbackValue(Callback);
    c.ExecuteUpdate();
}

void TServerMethodsClient::SetSupportSymLink(bool SupportSymLink)
{
    RA_COMMAND(FSetSupportSymLinkCommand, "TServerMethods.SetSupportSymLink");
    c.Parameter(0).SetBoolean(SupportSymLink);
    c.ExecuteUpdate();
}

// Returns the message as the function result and the code through the reference argument, which
// puts the code at 0 and the text at 1. There is no Boolean to check.
QString TServerMethodsClient::GetLastError(std::int32_t& ErrorCode)
{
    RA_COMMAND(FGetLastErrorCommand, "TServerMethods.GetLastError");
    c.ExecuteUpdate();
    ErrorCode = c.Parameter(0).GetInt32();
    return c.Parameter(1).GetWideString();
}

bool TServerMethodsClient::ClearResources()
{
    // The one method here addressed to DSAdmin rather than TServerMethods. The prefix is part of
    // the method name sent to the server, so it must not be made uniform with the others.
    RA_COMMAND(FClearResourcesCommand, "DSAdmin.ClearResources");
    c.ExecuteUpdate();
    return c.Parameter(0).GetBoolean();
}

TJSONList TServerMethodsClient::GetXcodeSDKs()
{
    RA_COMMAND(FGetXcodeSDKsCommand, "TServerMethods.GetXcodeSDKs");
    c.ExecuteUpdate();
    return c.Parameter(0).TakeJSONValue();
}

TJSONList TServerMethodsClient::GetDevices(const QString& /*DeviceSDKPath*/, const QString& /*EmulatorSDKPath*/,
                                           bool Device)
{
    // The two paths serve the local agent only.
    RA_COMMAND(FGetDevicesCommand, "TServerMethods.GetDevices");
    // Device is the third argument in C++ but the first one sent, since the two paths are left
    // out. The result is therefore parameter 1, not 3.
    c.Parameter(0).SetBoolean(Device);
    c.ExecuteUpdate();
    return c.Parameter(1).TakeJSONValue();
}

TJSONList TServerMethodsClient::GetProvisionProfiles(const QString& DeviceId, std::int32_t Kind)
{
    RA_COMMAND(FGetProvisionProfilesCommand, "TServerMethods.GetProvisionProfiles");
    c.Parameter(0).SetWideString(DeviceId);
    c.Parameter(1).SetInt32(Kind);
    c.ExecuteUpdate();
    return c.Parameter(2).TakeJSONValue();
}

bool TServerMethodsClient::CodeSignApplication(const QString& Path, const QString& Identity, const QString& Entitlement,
                                               bool NotarizeApp)
{
    RA_COMMAND(FCodeSignApplicationCommand, "TServerMethods.CodeSignApplication");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(Identity);
    c.Parameter(2).SetWideString(Entitlement);
    c.Parameter(3).SetBoolean(NotarizeApp);
    c.ExecuteUpdate();
    return c.Parameter(4).GetBoolean();
}

bool TServerMethodsClient::CreateDebugSymbolBundle(const QString& Path, const QString& DebugSymbolPath)
{
    RA_COMMAND(FCreateDebugSymbolBundleCommand, "TServerMethods.CreateDebugSymbolBundle");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(DebugSymbolPath);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::CreateIPhoneArchiveFile(const QString& Path, const QString& ArchivePath,
                                                   const QString& Identity, const QString& ProfilePath,
                                                   std::int32_t Kind)
{
    RA_COMMAND(FCreateIPhoneArchiveFileCommand, "TServerMethods.CreateIPhoneArchiveFile");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(ArchivePath);
    c.Parameter(2).SetWideString(Identity);
    c.Parameter(3).SetWideString(ProfilePath);
    c.Parameter(4).SetInt32(Kind);
    c.ExecuteUpdate();
    return c.Parameter(5).GetBoolean();
}

bool TServerMethodsClient::CreateProductArchiveFile(const QString& Path, const QString& InstallPath,
                                                    const QString& ArchivePath, const QString& Identity)
{
    RA_COMMAND(FCreateProductArchiveFileCommand, "TServerMethods.CreateProductArchiveFile");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(InstallPath);
    c.Parameter(2).SetWideString(ArchivePath);
    c.Parameter(3).SetWideString(Identity);
    c.ExecuteUpdate();
    return c.Parameter(4).GetBoolean();
}

bool TServerMethodsClient::InstallIPhoneArchiveFile(const QString& Path, const QString& DeviceId)
{
    RA_COMMAND(FInstallIPhoneArchiveFileCommand, "TServerMethods.InstallIPhoneArchiveFile");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(DeviceId);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::GetDeveloperID(const QString& ProfilePathOrCertificate, bool IsCertificate,
                                          QString& DeveloperID)
{
    RA_COMMAND(FGetDeveloperIDCommand, "TServerMethods.GetDeveloperID");
    c.Parameter(0).SetWideString(ProfilePathOrCertificate);
    c.Parameter(1).SetBoolean(IsCertificate);
    c.ExecuteUpdate();
    DeveloperID = c.Parameter(2).GetWideString();
    return c.Parameter(3).GetBoolean();
}

// The callback goes in at 4 and the UUID comes back at 5, followed by the result at 6. The UUID is
// what GetNotarizationInfo takes to ask about a submission later, so the caller has to keep it.
bool TServerMethodsClient::NotarizeApplication(const QString& Path, const QString& BundleId, const QString& UserName,
                                               const QString& Password, const TCallbackRef& Callback, QString& UUID)
{
    RA_COMMAND(FNotarizeApplicationCommand, "TServerMethods.NotarizeApplication");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(BundleId);
    c.Parameter(2).SetWideString(UserName);
    c.Parameter(3).SetWideString(Password);
    c.Parameter(4).SetCallbackValue(Callback);
    c.ExecuteUpdate();
    UUID = c.Parameter(5).GetWideString();
    return c.Parameter(6).GetBoolean();
}

// Three inputs are followed by two outputs, with the status code at 3 and the log location at 4.
// The Boolean at 5 is separate from StatusCode, so callers need to look at both.
bool TServerMethodsClient::GetNotarizationInfo(const QString& UUID, const QString& UserName, const QString& Password,
                                               std::int32_t& StatusCode, QString& LogFileURL)
{
    RA_COMMAND(FGetNotarizationInfoCommand, "TServerMethods.GetNotarizationInfo");
    c.Parameter(0).SetWideString(UUID);
    c.Parameter(1).SetWideString(UserName);
    c.Parameter(2).SetWideString(Password);
    c.ExecuteUpdate();
    StatusCode = c.Parameter(3).GetInt32();
    LogFileURL = c.Parameter(4).GetWideString();
    return c.Parameter(5).GetBoolean();
}

bool TServerMethodsClient::StapleApplication(const QString& Path, const QString& OutPath)
{
    RA_COMMAND(FStapleApplicationCommand, "TServerMethods.StapleApplication");
    c.Parameter(0).SetWideString(Path);
    c.Parameter(1).SetWideString(OutPath);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::CreateUniversalFile(const QString& SourcePath1, const QString& SourcePath2,
                                               const QString& UniversalPath, bool KeepSource)
{
    RA_COMMAND(FCreateUniversalFileCommand, "TServerMethods.CreateUniversalFile");
    c.Parameter(0).SetWideString(SourcePath1);
    c.Parameter(1).SetWideString(SourcePath2);
    c.Parameter(2).SetWideString(UniversalPath);
    c.Parameter(3).SetBoolean(KeepSource);
    c.ExecuteUpdate();
    return c.Parameter(4).GetBoolean();
}

// Opens a debugger session and hands back its Id, which the other GDB calls below send as
// parameter 0. It must therefore run before them. EntryPoint and Capabilities are read as 64-bit
// values, and narrowing them would lose the upper half.
bool TServerMethodsClient::GDBStart(const QString& LauncherPath, std::int32_t PrepCommandId, std::int32_t KernelType,
                                    std::int32_t& Id, std::int64_t& EntryPoint, std::int64_t& Capabilities)
{
    RA_COMMAND(FGDBStartCommand, "TServerMethods.GDBStart");
    c.Parameter(0).SetWideString(LauncherPath);
    c.Parameter(1).SetInt32(PrepCommandId);
    c.Parameter(2).SetInt32(KernelType);
    c.ExecuteUpdate();
    Id = c.Parameter(3).GetInt32();
    EntryPoint = c.Parameter(4).GetInt64();
    Capabilities = c.Parameter(5).GetInt64();
    return c.Parameter(6).GetBoolean();
}

bool TServerMethodsClient::GDBStop(std::int32_t Id)
{
    RA_COMMAND(FGDBStopCommand, "TServerMethods.GDBStop");
    c.Parameter(0).SetInt32(Id);
    c.ExecuteUpdate();
    return c.Parameter(1).GetBoolean();
}

bool TServerMethodsClient::GDBInterrupt(std::int32_t Id, std::int32_t Pid)
{
    RA_COMMAND(FGDBInterruptCommand, "TServerMethods.GDBInterrupt");
    c.Parameter(0).SetInt32(Id);
    c.Parameter(1).SetInt32(Pid);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::GDBLog(std::int32_t Id, const QString& Value, bool IncludeCRLF)
{
    RA_COMMAND(FGDBLogCommand, "TServerMethods.GDBLog");
    c.Parameter(0).SetInt32(Id);
    c.Parameter(1).SetWideString(Value);
    c.Parameter(2).SetBoolean(IncludeCRLF);
    c.ExecuteUpdate();
    return c.Parameter(3).GetBoolean();
}

bool TServerMethodsClient::GDBTerminate(std::int32_t Id, std::int32_t Pid)
{
    RA_COMMAND(FGDBTerminateCommand, "TServerMethods.GDBTerminate");
    c.Parameter(0).SetInt32(Id);
    c.Parameter(1).SetInt32(Pid);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

bool TServerMethodsClient::GDBSendRequest(std::int32_t Id, const QString& Request)
{
    RA_COMMAND(FGDBSendRequestCommand, "TServerMethods.GDBSendRequest");
    c.Parameter(0).SetInt32(Id);
    c.Parameter(1).SetWideString(Request);
    c.ExecuteUpdate();
    return c.Parameter(2).GetBoolean();
}

// Waits for the reply inside ExecuteUpdate, so the calling thread may be blocked for as long as
// the debugger stays silent. The zero timeout is set on this method's own command and leaves the
// limits of the other calls as they were.
bool TServerMethodsClient::GDBGetReply(std::int32_t Id, QString& Reply)
{
    RA_COMMAND(FGDBGetReplyCommand, "TServerMethods.GDBGetReply");
    // The reply comes when the debugger has one: no call time limit.
    c.CallTimeout = 0;
    c.Parameter(0).SetInt32(Id);
    c.ExecuteUpdate();
    Reply = c.Parameter(1).GetWideString();
    return c.Parameter(2).GetBoolean();
}

// Per-session counterpart of GetLastError: it sends the session Id and the ReadError flag, then
// returns the text, with the code in ErrorCode. Two inputs shift the code to 2 and the text to 3.
QString TServerMethodsClient::GDBGetLastError(std::int32_t Id, bool ReadError, std::int32_t& ErrorCode)
{
    RA_COMMAND(FGDBGetLastErrorCommand, "TServerMethods.GDBGetLastError");
    c.Parameter(0).SetInt32(Id);
    c.Parameter(1).SetBoolean(ReadError);
    c.ExecuteUpdate();
    ErrorCode = c.Parameter(2).GetInt32();
    return c.Parameter(3).GetWideString();
}

// Inside this body the name Debug means the Boolean argument, which hides the member function
// Debug.
QString TServerMethodsClient::GetIOSLauncher(const QString& DeviceFamily, bool Debug)
{
    RA_COMMAND(FGetIOSLauncherCommand, "TServerMethods.GetIOSLauncher");
    c.Parameter(0).SetWideString(DeviceFamily);
    c.Parameter(1).SetBoolean(Debug);
    c.ExecuteUpdate();
    return c.Parameter(2).GetWideString();
}

#undef RA_COMMAND

// The Android, Windows-store and emulator operations are the local agent's;
// an agent has no such server methods, so they fail without any traffic.

bool TServerMethodsClient::CreateAndroidPackageFile(const QString&, const QString&, const QString&, const QString&,
                                                    const QString&, const QString&, const QString&, const QString&,
                                                    bool)
{
    return false;
}

bool TServerMethodsClient::JarSignApplication(const QString&, const QString&, const QString&, const QString&,
                                              const QString&, const QString&, const QString&, const QString&, bool)
{
    return false;
}

bool TServerMethodsClient::ZipAlignApplication(const QString&, const QString&, const QString&, std::int32_t)
{
    return false;
}

bool TServerMethodsClient::StripDebug(const QString&, const QString&, const QString&) { return false; }

bool TServerMethodsClient::GenerateKeyPair(const QString&, const QString&, const QString&, std::int32_t, const QString&,
                                           const QString&, const QString&, std::int32_t, const QString&, const QString&)
{
    return false;
}

bool TServerMethodsClient::CreateUWPPackageFile(const QString&, const QString&, const QString&) { return false; }

bool TServerMethodsClient::SignUWPPackage(const QString&, const QString&, const QString&, const QString&,
                                          const QString&)
{
    return false;
}

// An empty optional is not the same as an empty list: callers can tell that no answer exists from
// an answer with no targets, and must test the optional before using it.
std::optional<QStringList> TServerMethodsClient::GetAndroidTargets(const QString&) { return std::nullopt; }

// The null string stands for failure here, and isEmpty() is true for it.
QString TServerMethodsClient::GetAndroidLauncher(const QString&, const QString&, bool) { return QString(); }

// Fails like the stubs above but still reports to the callback, directly on the calling thread and
// before returning. A listener that waits for the completed message thus gets it even though no
// emulator was started, and must take the outcome from the false result.
bool TServerMethodsClient::StartAndroidEmulator(const QString&, const QString&, const QString&,
                                                const TCallbackRef& Callback)
{
    // An empty callback is allowed and skipped. The message is a JSON array with one element, the
    // completed code cast to int so that it is stored as a number.
    if (Callback) Callback->Execute(QJsonArray{int(PROGRESS_LISTENER_COMPLETED)});
    return false;
}

} // namespace RAClientProxy
