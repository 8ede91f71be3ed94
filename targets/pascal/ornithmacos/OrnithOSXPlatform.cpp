// Binds the two macOS platforms to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformIntf.h"

#include "macostarget/OSXPlatform.h"

using namespace kx::ornith;

namespace LibOptionsOSX {
// The class name carries no bit width, but its platform is "OSX32". The 64-bit class below is the
// one with a suffix.
class TLibOptionsOrnithOSX : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithOSX(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("OSX32")) {}
};
TLibOptionsOrnithOSX* LibOptionsOrnithOSX = nullptr;
} // namespace LibOptionsOSX

namespace LibOptionsOSX64 {
class TLibOptionsOrnithOSX64 : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithOSX64(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("OSX64")) {}
};
TLibOptionsOrnithOSX64* LibOptionsOrnithOSX64 = nullptr;
} // namespace LibOptionsOSX64

namespace OrnithOSXPlatform {
using namespace LibOptionsOSX;
using namespace LibOptionsOSX64;

// Besides the names, the last constructor argument differs between the two adapters: true here,
// false for OSX64. Copying one to make the other has to take that into account.
class TOSX32CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TOSX32CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqcosx.dll"), QStringLiteral("OSX32"), true) {}
};
class TOSX64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TOSX64CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqcosx64.dll"), QStringLiteral("OSX64"), false) {}
};

// The page names repeat the options class names as text, so the 32-bit one has no suffix either. A
// renamed class needs its string changed by hand.
const QString kPage32 = QStringLiteral("TLibOptionsOrnithOSX");
const QString kPage64 = QStringLiteral("TLibOptionsOrnithOSX64");
// What the unit registered, taken away newest first when it goes.
kx::RegistrationList gRegistrations;

// A single "MACOS" registration covers both the 32-bit and the 64-bit platform.
void initialization() { RegisterDefineAndProvisioningSheet(gRegistrations, QStringLiteral("MACOS"), 1); }

// Binds options and adapter to each platform name after the target's Initialize. No
// AddPlatformWhenMissing call is made here, so this package adds neither platform object itself.
void IDERegister()
{
    OSXPlatform::Initialize();
    RegisterPlatform<TLibOptionsOrnithOSX, TOSX32CompilerAdapter>(gRegistrations, QStringLiteral("OSX32"), kPage32,
                                                                  LibOptionsOrnithOSX);
    RegisterPlatform<TLibOptionsOrnithOSX64, TOSX64CompilerAdapter>(gRegistrations, QStringLiteral("OSX64"), kPage64,
                                                                    LibOptionsOrnithOSX64);
}

// Both platforms share one list, so a single reset withdraws the two bindings and the define
// before the target is finalized.
void finalization()
{
    gRegistrations.reset();
    OSXPlatform::Finalize();
}
} // namespace OrnithOSXPlatform
