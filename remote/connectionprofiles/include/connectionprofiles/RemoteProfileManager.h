// The remote profile service: named connection profiles per target
// platform (index 0 of a platform's list is its default), their store in
// the host's settings and in profile settings files, the agent clients of a
// profile, and the notifications about profile changes.
//
// Other packages reach the service by interface id through the IDE
// services object (IOTARemoteProfileServices) and a profile's agent
// clients through IRemoteProfile; the SDK manager also links against the
// routines marked below.
#pragma once

#include "connectionprofiles/Export.h"
#include "hostcore/Events.h"
#include "hostcore/Settings.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "remoteagentclient/RAClientBase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace RemoteProfileManager {

using RAClientBase::TRAClient;
using RAClientBase::TRACredential;

// The name of the in-process local agent's profile.
inline const QString LocalAgentProfileName = RAClientBase::LocalAgentProfileName;

enum TProfileNotifyAction { pnaAdded, pnaRemoved, pnaNameChanged, pnaChanged, pnaAfterRun, pnaAfterDeploy };
enum TProfileNameValidationError { pnveNone, pnveBadFileName, pnveDuplicate };

class TRemoteProfile;
class TRemoteProfileManager;

// The profiles of one parent platform; index 0 is its default.
using TRemoteProfileList = QList<IPtr<IOTARemoteProfile>>;
// Parent platform name (case-sensitive) to its list, in key order.
using TRemoteProfileDictionary = QMap<QString, TRemoteProfileList>;

// A profile's agent clients.
struct IRemoteProfile : IInterface {
    KX_INTERFACE(IRemoteProfile, IInterface, "{8EC37BDF-6280-4617-8697-A367D80C87AB}");
    // The profile's cached client, made and configured on first use and
    // counted per call; the caller does not own it.  With SetSysRoot the
    // client's system root comes from an OSX or Linux SDK.
    virtual TRAClient* GetClient(const IPtr<IOTAPlatformSDK>& PlatformSDK, bool SetSysRoot) = 0; // 3
    // Gives one use of the client back; the last one disconnects it.
    virtual void ReleaseClient() = 0; // 4
    // A further client with the profile's settings; the caller owns it and
    // connects it.
    virtual TRAClient* CloneClient() = 0; // 5
};

// The service's own extension of the host's interface: slots 47 to 54.
struct IRemoteProfileManager : IOTARemoteProfileServices {
    KX_INTERFACE(IRemoteProfileManager, IOTARemoteProfileServices, "{FFC55A5C-8D5A-4DF8-B8B2-BF3D34B81C3C}");
    virtual void Assign(const IPtr<IRemoteProfileManager>& RemoteProfileManager) = 0; // 47
    // The dictionary itself, not a copy.
    virtual TRemoteProfileDictionary& GetProfiles() = 0;                                    // 48
    virtual bool ValidateProfileName(const QString& ProfileName) = 0;                       // 49
    virtual OTAProfile LoadProfile(const QString& FileName) = 0;                            // 50
    virtual void SaveProfile(const OTAProfile& RemoteProfile, const QString& FileName) = 0; // 51
    virtual void WriteEnvOptions() = 0;                                                     // 52
    virtual QString GetSelectedProfile() = 0;                                               // 53
    virtual QString GetProfilePlatformName(const QString& FileName) = 0;                    // 54
};

// What the new-profile wizard answers: the profile's data, then whether
// the new profile becomes its platform's default (the only one of its own
// methods the service reads).
struct IRemoteProfileWizardInfo : IOTARemoteProfile {
    KX_INTERFACE(IRemoteProfileWizardInfo, IOTARemoteProfile, "{EDECB26B-4824-42CC-9A89-44A7449F00CD}");
    virtual bool GetIsDefault() = 0;
    virtual void SetIsDefault(bool Value) = 0;
    virtual bool GetPlatformRestricted() = 0;
    virtual IPtr<IRemoteProfileManager> GetMgr() = 0;
};

using TNameChangedEvent = std::function<void(TRemoteProfile* Sender, const QString& OldName)>;
using TNotifyEvent = std::function<void(TRemoteProfile* Sender)>;

using TExecuteRemoteProfileWizardFunc =
    std::function<IPtr<IRemoteProfileWizardInfo>(const IPtr<IRemoteProfileManager>& RemoteProfileManager,
                                                 const QString& InitialPlatForm, bool RestrictToInitialPlatform)>;
using TShowProfileSelectorFunc =
    std::function<IPtr<IOTARemoteProfile>(const QString& PlatformName, TRemoteProfileManager* ProfileMgr)>;

// Set by the wizard unit and the choose-profile unit in their
// initialization, cleared in their finalization.
CONNECTIONPROFILES_EXPORT extern TExecuteRemoteProfileWizardFunc ExecuteRemoteProfileWizardFunc;
CONNECTIONPROFILES_EXPORT extern TShowProfileSelectorFunc ShowProfileSelectorFunc;

// ---- module routines (the SDK manager links against the first three) -------

// The process-wide service, made on first use over the host's settings
// store (which it loads at once).
CONNECTIONPROFILES_EXPORT TRemoteProfileManager* RemoteProfileMgr();
CONNECTIONPROFILES_EXPORT QString GetPlatformDisplayName(const QString& PlatformName);
CONNECTIONPROFILES_EXPORT void TOTARemoteProfileCredential2TRACredential(const TOTARemoteProfileCredential& Credential,
                                                                         TRACredential& Result);
// The platform's default path items: its ".defaultprofilepaths" file when
// one can be read, else the built-in list.
CONNECTIONPROFILES_EXPORT TOTARemoteProfilePathArray GetDefaultPaths(const QString& PlatformName);
CONNECTIONPROFILES_EXPORT void SetDefaultPaths(const QString& PlatformName, const TOTARemoteProfilePathArray& Paths);
// Replaces each path segment that names the same file as OldPart.
CONNECTIONPROFILES_EXPORT QString ReplacePathPart(const QString& Source, const QString& OldPart,
                                                  const QString& NewPart);

// The parent platform: the Apple platforms are kept under "OSX64".
CONNECTIONPROFILES_EXPORT QString ParentPlatformName(const QString& PlatformName);
// The built-in default path items of a platform (empty for most).
CONNECTIONPROFILES_EXPORT TOTARemoteProfilePathArray BuiltInDefaultPaths(const QString& PlatformName);
// "<application data>/<name>.profile".
CONNECTIONPROFILES_EXPORT QString GetProfileFileName(const QString& Name);
// "<application data>/<platform>.defaultprofilepaths".
CONNECTIONPROFILES_EXPORT QString GetDefaultPathsFileName(const QString& PlatformName);

// The local-agent profile (made at unit initialization).
CONNECTIONPROFILES_EXPORT IPtr<IOTARemoteProfile> LocalAgentProfile();

// The unit's sections, which the package's Initialize and Finalize run;
// the tests and the store's fuzz harness call them directly.
CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();

// ---- class-wide events ---------------------------------------------------------

struct CONNECTIONPROFILES_EXPORT TRemoteProfileEvents {
    TMulticastEvent<const OTAProfile&> RemoteProfileAdded;
    TMulticastEvent<const OTAProfile&> RemoteProfileRemoved;
    TMulticastEvent<const OTAProfile&, const QString&> RemoteProfileRenamed; // profile, old name
    TMulticastEvent<const OTAProfile&> RemoteProfileChanged;
    TMulticastEvent<const OTAProfile&, const QString&> RemoteFileRemoved; // profile, remote file
    TMulticastEvent<const IPtr<IOTAProject>&, const OTAProfile&> ProjectDeployed;
    TMulticastEvent<bool, const OTAProfile&> AfterRun;
    TMulticastEvent<bool, const OTAProfile&> AfterDeploy;
};

} // namespace RemoteProfileManager

#include "connectionprofiles/RemoteProfile.h"
#include "connectionprofiles/RemoteProfileService.h"
