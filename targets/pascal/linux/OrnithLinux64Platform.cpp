// Binds the 64-bit Linux platform to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformAPI.h"

#include "linuxtarget/Linux64Platform.h"

using namespace kx::ornith;

namespace LibOptionsLinux64 {
// Registers the Linux64 library page, compiler and conditional define with the host and withdraws
// them again. initialization needs only the define, so it calls the device manager directly and
// registers no provisioning sheet; finalization accordingly unregisters none. IDERegister puts a
// missing platform into the manager before it registers page and compiler.
class TLibOptionsOrnithLinux64 : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithLinux64(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("Linux64")) {}
};
TLibOptionsOrnithLinux64* LibOptionsOrnithLinux64 = nullptr;
} // namespace LibOptionsLinux64

namespace OrnithLinux64Platform {
using namespace LibOptionsLinux64;

class TLinux64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TLinux64CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqclinux64.dll"), QStringLiteral("Linux64"), false) {}
};

// Registration and UnregisterPage share this constant, so the page is taken away under the name it
// got.
const QString kPage = QStringLiteral("TLibOptionsOrnithLinux64");

void initialization() { TDesignerDeviceManager::RegisterDeviceAttribute(QStringLiteral("OPDefine"), QStringLiteral("LINUX64"), 5); }

void IDERegister()
{
    Linux64Platform::Initialize();
    // A platform object already in the manager is kept; the page and compiler are then registered
    // for that one.
    if (!PlatformManager().PlatformExists(QStringLiteral("Linux64")))
        PlatformManager().Add(IPtr<IOTAPlatform>(new Linux64Platform::TLinux64Platform));
    RegisterPlatform<TLibOptionsOrnithLinux64, TLinux64CompilerAdapter>(QStringLiteral("Linux64"), kPage, LibOptionsOrnithLinux64);
}

void finalization()
{
    Linux64Platform::Finalize();
    UnregisterPage(kPage);
    UnregisterCompiler(QStringLiteral("Linux64"));
    UnregisterEnvOptions(QStringLiteral("Linux64"));
    TDesignerDeviceManager::UnRegisterDeviceAttribute(QStringLiteral("OPDefine"), 5);
}
} // namespace OrnithLinux64Platform
