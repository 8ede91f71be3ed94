// Binds the 64-bit Linux platform to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformIntf.h"

#include "linuxtarget/Linux64Platform.h"
#include "ornithhostcore/FpcCompiler.h"

using namespace kx::ornith;

namespace LibOptionsLinux64 {
class TLibOptionsOrnithLinux64 : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithLinux64(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("Linux64")) {}
};
TLibOptionsOrnithLinux64* LibOptionsOrnithLinux64 = nullptr;
} // namespace LibOptionsLinux64

namespace OrnithLinux64Platform {
using namespace LibOptionsLinux64;

// The host's compiler of the platform is Debian's Free Pascal.
class TLinux64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    // The library name, platform name and flag given here are repeated in CreateCompiler. A change
    // to one place has to be made in the other.
    TLinux64CompilerAdapter()
        : TOrnithCompilerAdapter(QStringLiteral("pqclinux64.dll"), QStringLiteral("Linux64"), false)
    {}

protected:
    // Replaces the base adapter's choice of compiler object with a TFpcCompiler, which also takes
    // the personality. The other platform adapters keep the base behaviour.
    TCompiler* CreateCompiler() override
    {
        return new kx::TFpcCompiler(QStringLiteral("pqclinux64.dll"), sOrnithPersonality, QStringLiteral("Linux64"),
                                    false);
    }
};

// Has to stay equal to the options class name, which the compiler does not check.
const QString kPage = QStringLiteral("TLibOptionsOrnithLinux64");
// What the unit registered, taken away newest first when it goes.
kx::RegistrationList gRegistrations;

// Adds just the define attribute, without the RegisterDefineAndProvisioningSheet helper the other
// platforms call. Appending the result to the list is what lets finalization withdraw it.
void initialization()
{
    gRegistrations << kx::addDeviceAttribute(QStringLiteral("OPDefine"), QStringLiteral("LINUX64"), 5);
}

// Initialize comes first, then the platform is added if missing, and the options and adapter are
// bound to it last.
void IDERegister()
{
    Linux64Platform::Initialize();
    AddPlatformWhenMissing<Linux64Platform::TLinux64Platform>(gRegistrations, QStringLiteral("Linux64"));
    RegisterPlatform<TLibOptionsOrnithLinux64, TLinux64CompilerAdapter>(gRegistrations, QStringLiteral("Linux64"),
                                                                        kPage, LibOptionsOrnithLinux64);
}

// Registrations are withdrawn while the target is still initialized, and its Finalize follows.
void finalization()
{
    gRegistrations.reset();
    Linux64Platform::Finalize();
}
} // namespace OrnithLinux64Platform
