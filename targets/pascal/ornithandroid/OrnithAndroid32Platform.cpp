// Binds the Android platform to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformIntf.h"

#include "androidtarget/AndroidPlatform.h"

using namespace kx::ornith;

namespace LibOptionsAndroid32 {
// Ties the options to the platform name "Android", the same string that the adapter and both
// registration calls in IDERegister use.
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
    TAndroid32CompilerAdapter()
        : TOrnithCompilerAdapter(QStringLiteral("pqcaarm.dll"), QStringLiteral("Android"), false)
    {}
};

// Spells the options class name as text. The compiler does not link the two, so renaming the class
// means changing this string as well.
const QString kPage = QStringLiteral("TLibOptionsOrnithAndroid32");
// What the unit registered, taken away newest first when it goes.
kx::RegistrationList gRegistrations;

void initialization() { RegisterDefineAndProvisioningSheet(gRegistrations, QStringLiteral("ANDROID"), 3); }

// Initialize runs first, then the platform is added if it is missing, and only then are the
// options class and compiler adapter bound to that platform name.
void IDERegister()
{
    AndroidPlatform::Initialize();
    AddPlatformWhenMissing<AndroidPlatform::TAndroidPlatform>(gRegistrations, QStringLiteral("Android"));
    RegisterPlatform<TLibOptionsOrnithAndroid32, TAndroid32CompilerAdapter>(gRegistrations, QStringLiteral("Android"),
                                                                            kPage, LibOptionsOrnithAndroid32);
}

// Undoes IDERegister in reverse: the registrations go before the target's own Finalize, so none of
// them outlasts it.
void finalization()
{
    gRegistrations.reset();
    AndroidPlatform::Finalize();
}
} // namespace OrnithAndroid32Platform
