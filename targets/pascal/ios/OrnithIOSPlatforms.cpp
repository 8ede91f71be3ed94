// Binds the iOS device platforms and the iOS simulator to the Pascal
// personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformAPI.h"

#include "iostarget/iOSPlatform.h"

using namespace kx::ornith;

// Registers library pages, compilers and platform objects for iOSDevice32, iOSDevice64 and
// iOSSimulator. The macro makes one page class per platform, each in its own namespace, with a
// global pointer for the page instance. Two units share the helpers here: the device unit also
// registers the define and the provisioning sheet, the simulator unit does neither. Both record in
// added() which platforms they put into the manager, and their finalization removes just those.
#define KX_LIB_OPTIONS(Unit, Class, Platform)                                                      \
    namespace Unit {                                                                               \
    class Class : public TOrnithLibOptions {                                                       \
    public:                                                                                        \
        explicit Class(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral(Platform)) {} \
    };                                                                                             \
    Class* Lib##Class = nullptr;                                                                   \
    }

// Pasting Lib in front of the class name gives pointers such as LibTLibOptionsOrnithIOSDevice32,
// the names IDERegister passes below; they start as null.
KX_LIB_OPTIONS(LibOptionsIOSDevice32, TLibOptionsOrnithIOSDevice32, "iOSDevice32")
KX_LIB_OPTIONS(LibOptionsIOSDevice64, TLibOptionsOrnithIOSDevice64, "iOSDevice64")
KX_LIB_OPTIONS(LibOptionsiOSSimulator, TLibOptionsOrnithiOSSimulator, "iOSSimulator")

namespace {
class TIOSDevice32CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSDevice32CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqciosarm.dll"), QStringLiteral("iOSDevice32"), false) {}
};
class TIOSDevice64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSDevice64CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqciosarm64.dll"), QStringLiteral("iOSDevice64"), false) {}
};
class TIOSCompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSCompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqcios32.dll"), QStringLiteral("iOSSimulator"), false) {}
};
const QString kPage32 = QStringLiteral("TLibOptionsOrnithIOSDevice32");
const QString kPage64 = QStringLiteral("TLibOptionsOrnithIOSDevice64");
const QString kPageSim = QStringLiteral("TLibOptionsOrnithiOSSimulator");

// The platforms this package added; it takes them away when it goes,
// since their code goes with iostarget after it.
QStringList& added()
{
    // A local static, so the list is built on first use and both units see the same one.
    static QStringList names;
    return names;
}

template <class Platform>
void AddWhenMissing(const QString& name)
{
    // The name is recorded only when Add succeeds too. With iOSDevice32 already known to the host,
    // nothing is added or recorded, and RemoveAdded later leaves the host's object in place.
    if (!PlatformManager().PlatformExists(name) && PlatformManager().Add(IPtr<IOTAPlatform>(new Platform))) added() << name;
}

void RemoveAdded(const QString& name)
{
    // removeAll returns how many entries it dropped: 0 means the platform was not added here and
    // stays, and a second call finds nothing more to remove.
    if (added().removeAll(name) > 0) PlatformManager().Remove(name);
}
} // namespace

namespace OrnithIOSDevicePlatform {
void initialization() { RegisterDefineAndProvisioningSheet(QStringLiteral("IOS"), 2); }

void IDERegister()
{
    // Platforms go in before RegisterPlatform, which skips a platform the manager does not hold.
    AddWhenMissing<iOSPlatform::TiOSDevice32Platform>(QStringLiteral("iOSDevice32"));
    AddWhenMissing<iOSPlatform::TiOSDevice64Platform>(QStringLiteral("iOSDevice64"));
    RegisterPlatform<LibOptionsIOSDevice32::TLibOptionsOrnithIOSDevice32, TIOSDevice32CompilerAdapter>(
        QStringLiteral("iOSDevice32"), kPage32, LibOptionsIOSDevice32::LibTLibOptionsOrnithIOSDevice32);
    RegisterPlatform<LibOptionsIOSDevice64::TLibOptionsOrnithIOSDevice64, TIOSDevice64CompilerAdapter>(
        QStringLiteral("iOSDevice64"), kPage64, LibOptionsIOSDevice64::LibTLibOptionsOrnithIOSDevice64);
}

void finalization()
{
    RemoveAdded(QStringLiteral("iOSDevice64"));
    RemoveAdded(QStringLiteral("iOSDevice32"));
    UnregisterPage(kPage32);
    UnregisterPage(kPage64);
    UnregisterCompiler(QStringLiteral("iOSDevice32"));
    UnregisterCompiler(QStringLiteral("iOSDevice64"));
    UnregisterEnvOptions(QStringLiteral("iOSDevice32"));
    UnregisterEnvOptions(QStringLiteral("iOSDevice64"));
    UnregisterPropertySheetClass(sProvisioningOptionsSheetClass);
    // The number 2 is the one used at initialization; the simulator unit has no define of its own
    // to take back.
    TDesignerDeviceManager::UnRegisterDeviceAttribute(QStringLiteral("OPDefine"), 2);
}
} // namespace OrnithIOSDevicePlatform

namespace OrnithiOSSimulatorPlatform {
void IDERegister()
{
    AddWhenMissing<iOSPlatform::TiOSSimulatorPlatform>(QStringLiteral("iOSSimulator"));
    RegisterPlatform<LibOptionsiOSSimulator::TLibOptionsOrnithiOSSimulator, TIOSCompilerAdapter>(
        QStringLiteral("iOSSimulator"), kPageSim, LibOptionsiOSSimulator::LibTLibOptionsOrnithiOSSimulator);
}

void finalization()
{
    RemoveAdded(QStringLiteral("iOSSimulator"));
    UnregisterPage(kPageSim);
    UnregisterCompiler(QStringLiteral("iOSSimulator"));
    UnregisterEnvOptions(QStringLiteral("iOSSimulator"));
}
} // namespace OrnithiOSSimulatorPlatform
