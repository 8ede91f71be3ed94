// Binds the iOS device platforms and the iOS simulator to the Pascal
// personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformIntf.h"

#include "iostarget/iOSPlatform.h"

using namespace kx::ornith;

// Each use opens a namespace holding one options class and a null pointer to it. Token pasting
// puts Lib before the class name, so TLibOptionsOrnithIOSDevice32 gives the pointer
// LibTLibOptionsOrnithIOSDevice32. Platform has to be a string literal because it goes straight
// into QStringLiteral. The expansion ends with the namespace's closing brace, so a use takes no
// semicolon.
#define KX_LIB_OPTIONS(Unit, Class, Platform)                                                                          \
    namespace Unit {                                                                                                   \
    class Class : public TOrnithLibOptions {                                                                           \
    public:                                                                                                            \
        explicit Class(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral(Platform)) {}                      \
    };                                                                                                                 \
    Class* Lib##Class = nullptr;                                                                                       \
    }

KX_LIB_OPTIONS(LibOptionsIOSDevice32, TLibOptionsOrnithIOSDevice32, "iOSDevice32")
KX_LIB_OPTIONS(LibOptionsIOSDevice64, TLibOptionsOrnithIOSDevice64, "iOSDevice64")
KX_LIB_OPTIONS(LibOptionsiOSSimulator, TLibOptionsOrnithiOSSimulator, "iOSSimulator")

namespace {
class TIOSDevice32CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSDevice32CompilerAdapter()
        : TOrnithCompilerAdapter(QStringLiteral("pqciosarm.dll"), QStringLiteral("iOSDevice32"), false)
    {}
};
class TIOSDevice64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSDevice64CompilerAdapter()
        : TOrnithCompilerAdapter(QStringLiteral("pqciosarm64.dll"), QStringLiteral("iOSDevice64"), false)
    {}
};
class TIOSCompilerAdapter : public TOrnithCompilerAdapter {
public:
    TIOSCompilerAdapter()
        : TOrnithCompilerAdapter(QStringLiteral("pqcios32.dll"), QStringLiteral("iOSSimulator"), false)
    {}
};
// These strings repeat the class names handed to KX_LIB_OPTIONS. Nothing checks them at compile
// time, so a renamed class needs its string changed too.
const QString kPage32 = QStringLiteral("TLibOptionsOrnithIOSDevice32");
const QString kPage64 = QStringLiteral("TLibOptionsOrnithIOSDevice64");
// The lower-case i before OS follows the simulator's class name, which differs in case from the
// two device names.
const QString kPageSim = QStringLiteral("TLibOptionsOrnithiOSSimulator");
} // namespace

// The platforms the target package has not added are this package's own
// objects, taken away with the rest of what each unit registered.
namespace OrnithIOSDevicePlatform {
// Separate from the simulator namespace's list of the same name, so each unit can withdraw its own
// registrations and leave the other's alone.
kx::RegistrationList gRegistrations;

// One call with "IOS" serves both device platforms. The simulator's namespace has no such step.
void initialization() { RegisterDefineAndProvisioningSheet(gRegistrations, QStringLiteral("IOS"), 2); }

// Both device platforms are made sure of first, then each gets its options class and compiler
// adapter under the same platform name.
void IDERegister()
{
    AddPlatformWhenMissing<iOSPlatform::TiOSDevice32Platform>(gRegistrations, QStringLiteral("iOSDevice32"));
    AddPlatformWhenMissing<iOSPlatform::TiOSDevice64Platform>(gRegistrations, QStringLiteral("iOSDevice64"));
    RegisterPlatform<LibOptionsIOSDevice32::TLibOptionsOrnithIOSDevice32, TIOSDevice32CompilerAdapter>(
        gRegistrations, QStringLiteral("iOSDevice32"), kPage32, LibOptionsIOSDevice32::LibTLibOptionsOrnithIOSDevice32);
    RegisterPlatform<LibOptionsIOSDevice64::TLibOptionsOrnithIOSDevice64, TIOSDevice64CompilerAdapter>(
        gRegistrations, QStringLiteral("iOSDevice64"), kPage64, LibOptionsIOSDevice64::LibTLibOptionsOrnithIOSDevice64);
}

// Resetting the list is enough here, since IDERegister makes no Initialize call on the target that
// would need a matching Finalize.
void finalization() { gRegistrations.reset(); }
} // namespace OrnithIOSDevicePlatform

namespace OrnithiOSSimulatorPlatform {
kx::RegistrationList gRegistrations;

void IDERegister()
{
    // Comes before the binding below, so the platform named "iOSSimulator" is there when the
    // options and adapter are attached to it.
    AddPlatformWhenMissing<iOSPlatform::TiOSSimulatorPlatform>(gRegistrations, QStringLiteral("iOSSimulator"));
    RegisterPlatform<LibOptionsiOSSimulator::TLibOptionsOrnithiOSSimulator, TIOSCompilerAdapter>(
        gRegistrations, QStringLiteral("iOSSimulator"), kPageSim,
        LibOptionsiOSSimulator::LibTLibOptionsOrnithiOSSimulator);
}

void finalization() { gRegistrations.reset(); }
} // namespace OrnithiOSSimulatorPlatform
