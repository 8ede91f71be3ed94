// Binds the host's Win64 platform to the Pascal personality.
#include "OrnithBinding.h"

#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformIntf.h"

#include "win64target/Win64Platform.h"

using namespace kx::ornith;

namespace LibOptionsWin64 {
// The class says Windows64 while the platform string is "Win64". The adapter and the registration
// use the platform string, and kPage uses the class name.
class TLibOptionsOrnithWindows64 : public TOrnithLibOptions {
public:
    explicit TLibOptionsOrnithWindows64(TComponent* owner) : TOrnithLibOptions(owner, QStringLiteral("Win64")) {}
};
TLibOptionsOrnithWindows64* LibOptionsOrnithWindows64 = nullptr;
} // namespace LibOptionsWin64

namespace OrnithWin64Platform {
using namespace LibOptionsWin64;

class TWin64CompilerAdapter : public TOrnithCompilerAdapter {
public:
    TWin64CompilerAdapter() : TOrnithCompilerAdapter(QStringLiteral("pqc64.dll"), QStringLiteral("Win64"), true) {}
};

// Matches the options class name, not the platform name. Keep it in step by hand if the class is
// renamed.
const QString kPage = QStringLiteral("TLibOptionsOrnithWindows64");
// What the unit registered, taken away newest first when it goes.
kx::RegistrationList gRegistrations;

void initialization() { RegisterDefineAndProvisioningSheet(gRegistrations, QStringLiteral("MSWINDOWS"), 0); }

// Goes straight from Initialize to the binding, with no AddPlatformWhenMissing step, because the
// platform belongs to the host and not to this package.
void IDERegister()
{
    Win64Platform::Initialize();
    RegisterPlatform<TLibOptionsOrnithWindows64, TWin64CompilerAdapter>(gRegistrations, QStringLiteral("Win64"), kPage,
                                                                        LibOptionsOrnithWindows64);
}

// The registrations are dropped before the target's Finalize, the reverse of the order in which
// IDERegister set things up.
void finalization()
{
    gRegistrations.reset();
    Win64Platform::Finalize();
}
} // namespace OrnithWin64Platform
