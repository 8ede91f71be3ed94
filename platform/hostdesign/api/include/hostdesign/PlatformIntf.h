// The interfaces of the host's target platforms: the platform interface in
// its versions and the platform services of the IDE services object.
// Header-only; TBasePlatform, the platform manager and kx::addPlatform are
// in hostdesign/PlatformAPI.h (hostdesignproject).
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

// Operating-system family of a platform.
enum TOSFamily : unsigned char { osfWindows = 0, osfMacOS = 1, osfiOS = 2, osfAndroid = 3, osfLinux = 4 };

// Operation numbers of PlatformSupports; 1 asks whether it is a mobile platform.
inline constexpr int psMobile = 1;

// The platform interface in its versions: each version adds slots to the one
// before, so an object that answers a newer version answers the older ones.
// `project` arguments are the host's project objects (ICustomProject and the
// interfaces of ProjectModel.h).
struct IOTAPlatform160 : IInterface {
    KX_INTERFACE(IOTAPlatform160, IInterface, "{BD3D79AF-BBF5-4D1D-AFFC-A43FDD87702F}");
    // Clears `messages`; false with the reasons when the project cannot be
    // built for this platform.
    virtual bool CheckProject(const IPtr<IInterface>& project, QStringList& messages) = 0;
    virtual QString GetDisplayName() = 0;
    virtual int GetId() = 0;
    virtual QString GetName() = 0;
    virtual QString GetPathDelim() = 0;
    // The extension of an output kind (1 to 11); empty when there is none.
    virtual QString GetFileExtension(int outputKind) = 0;
    // The first output kind whose extension is `extension`; 0 when none.
    virtual int GetFileType(const QString& extension) = 0;
    virtual int GetImageIndex() = 0;
    virtual QString GetNamespaceSearchPaths() = 0;
    // The output extension of a project type ("Application", "Package", ...).
    virtual QString GetOutputExtension(const QString& projectType) = 0;
    // The output kind of a project type's output (GetFileType of its
    // extension, 1 for none).
    virtual int GetOutputType(const QString& projectType) = 0;
    virtual bool IsAvailable(const QString& personality) = 0;
    virtual bool IsRemoteProfileRequiredToCompile(const QString& personality = QString()) = 0;
    virtual bool IsRemoteProfileRequiredToRun() = 0;
    virtual bool PlatformSupports(int operation) = 0;
    virtual bool ForceShowWhenUnique() = 0;
};

struct IOTAPlatform170 : IOTAPlatform160 {
    KX_INTERFACE(IOTAPlatform170, IOTAPlatform160, "{52869CAB-8741-4E26-A994-3F571BBE04B4}");
    virtual bool IsSDKRequiredToCompile(const QString& personality = QString()) = 0;
    virtual bool IsSDKRequiredToRun(const QString& personality = QString()) = 0;
};

struct IOTAPlatform180 : IOTAPlatform170 {
    KX_INTERFACE(IOTAPlatform180, IOTAPlatform170, "{B37AC379-837E-4103-817B-EFB77AD9F27C}");
    virtual QString GetOutputFilePrefix(const QString& projectType) = 0;
};

struct IOTAPlatform190 : IOTAPlatform180 {
    KX_INTERFACE(IOTAPlatform190, IOTAPlatform180, "{2E5C1B86-6A27-4B1E-8D0B-6F4E0B5D3A11}");
    virtual QString GetOSFamilyDisplayName() = 0;
    virtual int GetOSFamily() = 0;
    virtual QString GetPlatformRemoteDir() = 0;
};

struct IOTAPlatform200 : IOTAPlatform190 {
    KX_INTERFACE(IOTAPlatform200, IOTAPlatform190, "{8F0A4C2D-3B7E-4D55-9C61-1A2B3C4D5E60}");
    virtual QString GetSDKFamilyName() = 0;
    virtual QString GetCppPreprocessorToolName() = 0;
};

struct IOTAPlatform210 : IOTAPlatform200 {
    KX_INTERFACE(IOTAPlatform210, IOTAPlatform200, "{C4E8D1F2-5A6B-4C7D-8E9F-0A1B2C3D4E5F}");
    // A platform-specific project type of the project ("AndroidService"), or empty.
    virtual QString GetPlatformProjectType(const IPtr<IInterface>& project) = 0;
    virtual bool SupportsPlatformProjectType(const QString& platformProjectType) = 0;
    virtual bool ProjectTypeSupportsOperation(const QString& platformProjectType, int operation) = 0;
};

struct IOTAPlatform : IOTAPlatform210 {
    KX_INTERFACE(IOTAPlatform, IOTAPlatform210, "{D449B027-4813-4336-8598-32DE0F3FD98E}");
    // The name the project manager shows for the project's output.
    virtual QString GetProjectDisplayName(const IPtr<IInterface>& project) = 0;
};

// Answered by a placeholder platform that only stands for a platform whose
// package is not installed.
struct IDummyPlatform : IInterface {
    KX_INTERFACE(IDummyPlatform, IInterface, "{E925E9C4-2FED-4957-BFDA-83CCFD658B79}");
};

// The platform services of the IDE services object.
struct IOTAPlatformServices : IInterface {
    KX_INTERFACE(IOTAPlatformServices, IInterface, "{7144C21F-D550-451E-B684-9189BD21B53E}");
    // The names of all known platforms (TPlatformManager::AllPlatforms).
    virtual QStringList AllPlatforms() = 0;
    virtual IPtr<IOTAPlatform> GetPlatform(const QString& name) = 0;
    virtual bool IsPlatformKnown(const QString& name) = 0;
    // The display name; empty for an unknown platform.
    virtual QString GetPlatformDisplayName(const QString& name) = 0;
    // The device test: true for a platform whose applications run on a
    // chosen device ("Android", "iOSDevice32", "iOSDevice64"), and for
    // "iOSSimulator" as well when IncludeSimulator is true.
    virtual bool PlatformHasDevices(const QString& name, bool IncludeSimulator) = 0;
    // The SDK a project uses on the platform (IOTAProjectPlatforms::GetSDK);
    // empty when it names none or is no such project.
    virtual QString GetProjectPlatformSDK(const QString& name, const IPtr<IInterface>& Project) = 0;
    // Whether the platform's SDK of that name serves a purpose (the number
    // is the host's; 12 is deploying): here every SDK the SDK services know
    // for the platform serves every purpose, and an SDK they do not know
    // (removed since the project chose it) serves none; without SDK
    // services every name serves.
    virtual bool PlatformSDKServes(const QString& name, const QString& SDKName, int Purpose) = 0;
};
