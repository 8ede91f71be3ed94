// Binds the Android platform to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformAPI.h"

#include "androidtarget/AndroidPlatform.h"

using namespace kx::ornith;

namespace LibOptionsAndroid32 {
// Registers the Android platform's library page, compiler and conditional define with the host and
// takes them back. initialization adds the define and the provisioning sheet; IDERegister makes
// sure the platform exists, then registers page and compiler; finalization undoes these
// registrations by the same names and numbers.
class TLibOptionsOrnithAndroid32 : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithAndroid32(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("Android")) {}
};
TLibOptionsOrnithAndroid32* LibOptionsOrnithAndroid32 = nullptr;
} // namespace LibOptionsAndroid32

namespace OrnithAndroid32Platform {
using namespace LibOptionsAndroid32;

class TAndroid32CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TAndroid32CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqcaarm.dll"), QStringLiteral("Android"), false) {}
};

const QString kPage = QStringLiteral("TLibOptionsOrnithAndroid32");

void initialization() { RegisterDefineAndProvisioningSheet(QStringLiteral("ANDROID"), 3); }

void IDERegister()
{
    // The target's unit starts first and a missing platform is added next, because
    // RegisterPlatform registers nothing for a platform the manager does not hold.
    AndroidPlatform::Initialize();
    if (!PlatformManager().PlatformExists(QStringLiteral("Android")))
        PlatformManager().Add(IPtr<IOTAPlatform>(new AndroidPlatform::TAndroidPlatform));
    RegisterPlatform<TLibOptionsOrnithAndroid32, TAndroid32CompilerAdapter>(QStringLiteral("Android"), kPage, LibOptionsOrnithAndroid32);
}

void finalization()
{
    AndroidPlatform::Finalize();
    UnregisterPage(kPage);
    UnregisterCompiler(QStringLiteral("Android"));
    UnregisterEnvOptions(QStringLiteral("Android"));
    UnregisterPropertySheetClass(sProvisioningOptionsSheetClass);
    // The number 3 must match the one given at initialization, or the define stays registered.
    TDesignerDeviceManager::UnRegisterDeviceAttribute(QStringLiteral("OPDefine"), 3);
}
} // namespace OrnithAndroid32Platform
