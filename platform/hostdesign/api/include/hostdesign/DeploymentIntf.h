// The interfaces of deployment: the deployment service, a project's
// deployment and its reconcile results.  Header-only; the host's readers
// of a deployment file's settings are in hostdesign/DeploymentAPI.h
// (hostdesignproject).
#pragma once

#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The host's operation code of a deployed file; the list stores and
// compares it as a number.  6 means that no operation is set.
using TDeployOperation = std::uint8_t;
// The type is a plain byte, not an enum, so the compiler does not stop this marker from being used
// as a real operation. Compare with it before acting on a value from GetOperation.
inline constexpr TDeployOperation doNotSpecified = 6;

// Result of a reconcile: 0 success; 1 and 2 the project must be compiled
// first; 3 an unknown error; 4 the project or platform takes no part.
using TReconcileResult = int;
// Success is zero, so a result tested as a Boolean reads the wrong way round: `if
// (Reconcile(...))` is entered on failure. Compare with this constant instead.
inline constexpr TReconcileResult rrSuccess = 0;
// Codes 1 to 3 have no constant here, so a caller that tells them apart compares numbers.
inline constexpr TReconcileResult rrNotSupported = 4;

// The host's all-platforms text (the deployment view shows it); a record
// stored under it is written as data for every platform.
inline const QString sAllPlatforms = QStringLiteral("All Platforms");

// Slots 3 to 14: what files and classes share.  P is a platform name.
struct IProjectDeploymentItem : IInterface {
    // The numbering starts at 3 because the base interface takes slots 0 to 2. The order of
    // declarations is part of the contract: a method put in between would shift those after it, in
    // the derived interfaces too.
    KX_INTERFACE(IProjectDeploymentItem, IInterface, "{8E2B5F61-3A07-4C1D-9B54-7D1E0A6C2F31}");
    // Takes no platform, so an item has one condition, whereas operation, remote directory and
    // commands are kept per platform.
    virtual QString GetCondition() = 0; // 3
    // The record's command lists, owned by the record; null without one.
    virtual QStringList* GetLocalCommands(const QString& P) = 0;          // 4
    // May give doNotSpecified, which is a marker and not an operation to carry out.
    virtual TDeployOperation GetOperation(const QString& P) = 0;          // 5
    // The names listed here are what the methods with a P parameter take.
    virtual QStringList GetPlatforms() = 0;                               // 6
    // There is no setter for the command lists, so they are changed through the returned pointer.
    // The caller checks it for null and does not delete it.
    virtual QStringList* GetRemoteCommands(const QString& P) = 0;         // 7
    virtual QString GetRemoteDir(const QString& P) = 0;                   // 8
    virtual bool GetRequired() = 0;                                       // 9
    // Concerns this one item; IProjectDeployment190 has a method of the same name for the whole
    // deployment.
    virtual void RemovePlatform(const QString& P) = 0;                    // 10
    virtual void SetCondition(const QString& Value) = 0;                  // 11
    virtual void SetOperation(const QString& P, TDeployOperation Op) = 0; // 12
    virtual void SetRemoteDir(const QString& P, const QString& Dir) = 0;  // 13
    virtual void SetRequired(bool Value) = 0;                             // 14
};

// Slots 15 to 24.
struct IProjectDeploymentFile170 : IProjectDeploymentItem {
    // The file interface grows by derivation: 170, 190, then the current one, each adding its
    // slots after the last. Code holding an older interface therefore keeps its slot numbers when
    // a new version is added.
    KX_INTERFACE(IProjectDeploymentFile170, IProjectDeploymentItem, "{4C7A1E93-2B58-4F06-A1D3-6E9B0C5D7F42}");
    virtual QString GetConfiguration() = 0;                                 // 15
    virtual QString GetDeploymentClass() = 0;                               // 16
    // Enabled per platform, so a file can stay in the deployment and be left out on one platform.
    virtual bool GetEnabled(const QString& P) = 0;                          // 17
    // A file has one local name but a remote name for each platform, so the same source can arrive
    // under different names.
    virtual QString GetLocalName() = 0;                                     // 18
    virtual QString GetRemoteName(const QString& P) = 0;                    // 19
    virtual void SetConfiguration(const QString& Value) = 0;                // 20
    virtual void SetDeploymentClass(const QString& Value) = 0;              // 21
    virtual void SetEnabled(const QString& P, bool Value) = 0;              // 22
    virtual void SetLocalName(const QString& Value) = 0;                    // 23
    virtual void SetRemoteName(const QString& P, const QString& Value) = 0; // 24
};

// Slots 25 and 26.
struct IProjectDeploymentFile190 : IProjectDeploymentFile170 {
    KX_INTERFACE(IProjectDeploymentFile190, IProjectDeploymentFile170, "{A1F06D28-7C3E-4B95-8E27-3B4D9F1A0C53}");
    // Takes no platform argument: this is a single value of the file itself, separate from the
    // platform names passed as P elsewhere.
    virtual QString GetFilePlatform() = 0;                  // 25
    virtual void SetFilePlatform(const QString& Value) = 0; // 26
};

// Slots 27 and 28: the current version.
struct IProjectDeploymentFile : IProjectDeploymentFile190 {
    KX_INTERFACE(IProjectDeploymentFile, IProjectDeploymentFile190, "{5D93B0E4-1F6A-4C27-B8D5-0A2E7C4F9B64}");
    // Per platform, like the operation and the remote name.
    virtual bool GetOverwrite(const QString& P) = 0;             // 27
    virtual void SetOverwrite(const QString& P, bool Value) = 0; // 28
};

// Slots 15 to 19.
struct IProjectDeploymentClass : IProjectDeploymentItem {
    // Classes and files branch off from the same base, so both number on from 15 with different
    // methods: slot 15 is GetConfiguration on a file and GetClassId here. An item has to be asked
    // for the interface it supports, not cast from one branch to the other.
    KX_INTERFACE(IProjectDeploymentClass, IProjectDeploymentItem, "{E6B42C17-5D89-4A3F-9C60-1F7A3E8B2D75}");
    virtual QString GetClassId() = 0;                                             // 15
    virtual QString GetDescription() = 0;                                         // 16
    virtual void SetClassId(const QString& Value) = 0;                            // 17
    virtual void SetDescription(const QString& Value) = 0;                        // 18
    // Takes the file name and a platform, so the same file may match a class on one platform and
    // not on another.
    virtual bool MatchesExtension(const QString& FileName, const QString& P) = 0; // 19
};

// Codes of ItemChanged.
enum TDeploymentChange : int { dcFileAdded = 0, dcItemChanged = 1, dcFileRemoved = 2, dcReconciled = 3 };

// The list's listener: slots 3 to 5.
struct IProjectDeploymentNotifier : IInterface {
    // Implemented by whoever wants to follow a deployment. It is registered with
    // AddDeploymentNotifier, and the index returned there is what ends the registration.
    // ItemChanged must look at the code before using the item, which is null for dcReconciled.
    KX_INTERFACE(IProjectDeploymentNotifier, IInterface, "{2F8C6A45-0B19-4E73-A4D2-8C5E1B7F3A86}");
    virtual void Destroyed() = 0;
    // Item is null for code 3 (the list was reconciled).
    virtual void ItemChanged(const IPtr<IProjectDeploymentItem>& Item, int Code) = 0;
    virtual void Loaded() = 0;
};

using TDeploymentFiles = QList<IPtr<IProjectDeploymentFile>>;
using TDeploymentClasses = QList<IPtr<IProjectDeploymentClass>>;

// Slots 3 to 26.
struct IProjectDeployment170 : IInterface {
    // The trailing numbers are the host's slots. Where several are given, as in "5, 27, 41", later
    // versions repeat the operation; it is declared once here and the later interfaces inherit it,
    // so the slot numbers of those versions run ahead of the methods declared in them.
    KX_INTERFACE(IProjectDeployment170, IInterface, "{0B6E3D72-9F41-4A58-B2C7-4E1D8A5F6C97}");
    // Keep the returned index: RemoveDeploymentNotifier takes it and not the notifier.
    virtual int AddDeploymentNotifier(const IPtr<IProjectDeploymentNotifier>& N) = 0; // 3
    virtual void AddClass(const IPtr<IProjectDeploymentClass>& C) = 0;                // 4
    virtual void AddFile(const IPtr<IProjectDeploymentFile>& F) = 0;                  // 5, 27, 41
    virtual void Clear() = 0;                                                         // 6, 35
    virtual IPtr<IProjectDeploymentClass> CreateClass(const QString& Id) = 0;         // 7
    virtual IPtr<IProjectDeploymentFile> CreateFile(const QString& LocalName) = 0;    // 8, 29, 43
    // Returns a list, as several files may share a local name and differ in configuration, class
    // or platform. All four arguments are strings, so a wrong order still compiles.
    virtual TDeploymentFiles FindFiles(const QString& LocalName, const QString& Configuration, const QString& ClassId,
                                       const QString& Platform) = 0;                                       // 9
    virtual TDeploymentClasses GetClasses() = 0;                                                           // 10
    virtual IPtr<IProjectDeploymentClass> GetClass(const QString& Id) = 0;                                 // 11
    virtual TDeploymentClasses FindClassesForFile(const QString& FileName, const QString& Platform) = 0;   // 12
    // Looks up by local name alone; the overload of IProjectDeployment230 adds configuration and
    // platform to tell apart files of the same name.
    virtual IPtr<IProjectDeploymentFile> GetFile(const QString& LocalName) = 0;                            // 13, 31, 45
    virtual TDeploymentFiles GetFiles() = 0;                                                               // 14
    virtual TDeploymentFiles GetFilesOfClass(const QString& ClassId) = 0;                                  // 15
    // Platform comes first here, while Reconcile takes the configuration first. Both are strings,
    // so the compiler does not notice a swap.
    virtual QString GetProjectOutputRemotePath(const QString& Platform, const QString& Configuration) = 0; // 16
    virtual QString GetProjectRoot(const QString& Platform) = 0;                                           // 17
    virtual bool IsEmpty() = 0;                                                                            // 18
    // Returns a code and not a Boolean; 0 is success.
    virtual TReconcileResult Reconcile(const QString& Configuration, const QString& Platform) = 0;         // 19
    virtual void RemoveClass(const QString& Id) = 0;                                                       // 20
    virtual void RemoveFile(const QString& LocalName) = 0;                                                 // 21, 33, 47
    virtual void RemoveFilesOfClass(const QString& ClassId) = 0;                                           // 22
    virtual void RemoveDeploymentNotifier(int Index) = 0;                                                  // 23
    virtual void ResetToDefaults() = 0;                                                                    // 24
    virtual void SaveToMSBuild() = 0;                                                                      // 25
    virtual void SetProjectRoot(const QString& Platform, const QString& Name) = 0;                         // 26
};

// Slots 27 to 34 (27, 29, 31 and 33 repeat 5, 8, 13 and 21).
struct IProjectDeployment180 : IProjectDeployment170 {
    // Adds the forms with a prefix. The using declarations are needed because an overload declared
    // here hides the inherited ones of that name: without them AddFile(F) would not compile
    // through this interface. Four methods are declared for eight slots, the other four being
    // inherited.
    KX_INTERFACE(IProjectDeployment180, IProjectDeployment170, "{7A1C9E36-4D02-4B8F-95E1-2C6B0D3A8E18}");
    using IProjectDeployment170::AddFile;
    using IProjectDeployment170::CreateFile;
    using IProjectDeployment170::GetFile;
    using IProjectDeployment170::RemoveFile;
    virtual void AddFile(const QString& Prefix, const IPtr<IProjectDeploymentFile>& F) = 0;               // 28, 42
    // Both arguments are strings and the prefix comes first; with one argument the call goes to
    // the inherited CreateFile, which takes a local name.
    virtual IPtr<IProjectDeploymentFile> CreateFile(const QString& Prefix, const QString& LocalName) = 0; // 30, 44
    virtual IPtr<IProjectDeploymentFile> GetFile(const QString& Prefix, const QString& LocalName) = 0;    // 32, 46
    virtual void RemoveFile(const QString& Prefix, const QString& LocalName) = 0;                         // 34, 48
};

// Slots 35 to 38 (35 repeats 6).
struct IProjectDeployment190 : IProjectDeployment180 {
    KX_INTERFACE(IProjectDeployment190, IProjectDeployment180, "{C3E85B19-6A74-4D20-8F3B-5E9A1C7D0B29}");
    // Works on the deployment as a whole, unlike the method of the same name on a single item.
    virtual void RemovePlatform(const QString& Platform) = 0;         // 36
    virtual int CountClassesForPlatform(const QString& Platform) = 0; // 37
    virtual bool IsDeploymentPlatform(const QString& Platform) = 0;   // 38
};

// Slots 39 and 40.
struct IProjectDeployment200 : IProjectDeployment190 {
    KX_INTERFACE(IProjectDeployment200, IProjectDeployment190, "{9D4F2A83-E1B6-47C5-A0D8-6B3E5F2C1A3A}");
    // KeepUserFiles has no default, so each caller has to decide what happens to the user's files.
    virtual void RevertAllPlatforms(bool KeepUserFiles) = 0;                      // 39
    virtual void RevertPlatform(const QString& Platform, bool KeepUserFiles) = 0; // 40
};

// Slots 41 to 48: the eight operations of slots 27 to 34 once more.
struct IProjectDeployment220 : IProjectDeployment200 {
    // Declares no methods of its own: the repeated operations are the inherited ones. The type is
    // still needed, as its identifier is what a caller asks for to get this version.
    KX_INTERFACE(IProjectDeployment220, IProjectDeployment200, "{F25A7C04-8B3D-4E19-B6A1-0D4C9E7F5B4B}");
};

// Slots 49 to 53: the key made of configuration, platform and local name.
struct IProjectDeployment230 : IProjectDeployment220 {
    // Adds the three-part key. As in IProjectDeployment180, the using declarations keep the
    // shorter overloads visible; those taken from 180 bring along the ones it took from 170, while
    // Reconcile is declared in 170 alone and comes from there.
    KX_INTERFACE(IProjectDeployment230, IProjectDeployment220, "{16E9B3D5-C072-4F8A-93E4-7A2B1D6C0E5C}");
    using IProjectDeployment170::Reconcile;
    using IProjectDeployment180::AddFile;
    using IProjectDeployment180::CreateFile;
    using IProjectDeployment180::GetFile;
    using IProjectDeployment180::RemoveFile;
    virtual void AddFile(const QString& Configuration, const QString& Platform,
                         const IPtr<IProjectDeploymentFile>& F) = 0; // 49
    virtual IPtr<IProjectDeploymentFile> CreateFile(const QString& Configuration, const QString& Platform,
                                                    const QString& LocalName) = 0; // 50
    // The number of strings selects the lookup: one is a local name, two are prefix and local
    // name, three are configuration, platform and local name. Leaving out the platform therefore
    // still compiles, but GetFile("Debug", "a.txt") searches with "Debug" as a prefix.
    virtual IPtr<IProjectDeploymentFile> GetFile(const QString& Configuration, const QString& Platform,
                                                 const QString& LocalName) = 0;                                   // 51
    virtual void RemoveFile(const QString& Configuration, const QString& Platform, const QString& LocalName) = 0; // 52
    // The third argument separates this from slot 19; a call with two arguments still goes to the
    // older method.
    virtual TReconcileResult Reconcile(const QString& Configuration, const QString& Platform,
                                       bool ReconcileInternally) = 0; // 53
};

// Slots 54 to 56: the current version.
struct IProjectDeployment : IProjectDeployment230 {
    KX_INTERFACE(IProjectDeployment, IProjectDeployment230, "{3FF68DBA-FB95-477B-B619-43770365EF11}");
    // Holds a plain Boolean and not a count. Code that blocks notification for a while should read
    // GetBlockNotification first and put that value back, or it would lift a block set by its
    // caller.
    virtual void SetBlockNotification(bool Value) = 0; // 54
    virtual bool GetBlockNotification() = 0;           // 55
    // Gives the same kind of list as GetClasses, so the two can be exchanged where only the order
    // matters.
    virtual TDeploymentClasses GetSortedClasses() = 0; // 56
};

// The deployment manager's service: opens or brings forward the deployment
// view of a project.
struct IOTADeploymentService : IInterface {
    KX_INTERFACE(IOTADeploymentService, IInterface, "{658EBC6E-E96F-45FA-934B-505D158852C7}");
    // The project is passed as a bare IInterface, which keeps this header free of the project
    // interfaces; an implementation has to ask the object for the one it needs.
    virtual void DeployManagerProject(const IPtr<IInterface>& Project) = 0;
};
