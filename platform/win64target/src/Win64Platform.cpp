// The host's Win64 platform package.
#include "win64target/Win64Platform.h"

#include "hostdesign/PlatformAPI.h"

namespace Win64Platform {
namespace {
kx::RegistrationHandle gPlatform; // the platform Initialize added
} // namespace

void Initialize()
{
    if (!PlatformManager().PlatformExists(QStringLiteral("Win64")))
        gPlatform = kx::addPlatform(kx::createStandardPlatform(QStringLiteral("Win64")));
}

void Finalize() { gPlatform.reset(); }
} // namespace Win64Platform
