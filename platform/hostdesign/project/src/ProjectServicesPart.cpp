// The project part's services through the IDE services object: the module
// services and the project manager (ProjectAPI.cpp), the module creation
// (ModuleCreation.cpp), the project-file
// storage (ProjectStorage.cpp), the personality services, about box and
// command search (Personalities.cpp) and the platform services over the
// platform manager; a reset ends with the personality services.
#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/HostServiceParts.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"

namespace {

class TPlatformServices : public TInterfacedObject, public IOTAPlatformServices, public IOTAPlatformApplicationTypes {
public:
    KX_INTERFACES(IOTAPlatformServices, IOTAPlatformApplicationTypes)
    QStringList AllPlatforms() override { return PlatformManager().AllPlatforms(); }
    IPtr<IOTAPlatform> GetPlatform(const QString& name) override { return PlatformManager().GetPlatform(name); }
    bool IsPlatformKnown(const QString& name) override { return PlatformManager().PlatformExists(name); }
    QString GetPlatformDisplayName(const QString& name) override
    {
        const IPtr<IOTAPlatform> p = PlatformManager().GetPlatform(name);
        return p ? p->GetDisplayName() : QString();
    }
    bool PlatformHasDevices(const QString& name, bool IncludeSimulator) override
    {
        if (name == QLatin1String("Android") || name == QLatin1String("iOSDevice32")
            || name == QLatin1String("iOSDevice64"))
            return true;
        return IncludeSimulator && name == QLatin1String("iOSSimulator");
    }
    QString GetProjectPlatformSDK(const QString& name, const IPtr<IInterface>& Project) override
    {
        return kx::projectPlatformSDK(name, Project);
    }
    bool PlatformSDKServes(const QString& name, const QString& SDKName, int Purpose) override
    {
        return kx::platformSDKServes(name, SDKName, Purpose);
    }
    QString GetProjectApplicationType(const QString& Platform, const IPtr<IInterface>& Project) override
    {
        const auto project = Supports<ICustomProject>(Project);
        if (!project) return {};
        const QString kind = project->GetMSBuildOutputKind();
        if (Platform == QLatin1String("Android") && kind.compare(QLatin1String("Library"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("AndroidService");
        return kind;
    }
};

IPtr<IOTAPlatformServices> platformServices()
{
    // Held for the life of the process, as the services object itself is.
    static auto* s = [] {
        auto* p = new TPlatformServices;
        p->_AddRef();
        return p;
    }();
    return IPtr<IOTAPlatformServices>(s);
}

HResult queryProjectPartServices(const TGUID& iid, void** obj)
{
    if (iid == IOTAModuleServices::IID || iid == IOTAProjectManager::IID)
        return kx::hostModuleServices()->QueryInterface(iid, obj);
    if (iid == IOTAModuleCreation::IID) return kx::hostModuleCreation()->QueryInterface(iid, obj);
    if (iid == IOTAProjectFileStorage::IID) return kx::hostProjectFileStorage()->QueryInterface(iid, obj);
    if (iid == IOTAPlatformServices::IID) return platformServices()->QueryInterface(iid, obj);
    return kx::queryPersonalityHostServices(iid, obj);
}

const kx::HostServicePartHandle gProjectPart({&queryProjectPartServices, nullptr, &kx::resetPersonalityServices});

} // namespace
