// The host's Win64 platform package.
#include "win64target/Win64Platform.h"

#include "hostdesign/PlatformAPI.h"

#include <utility>

namespace Win64Platform {
namespace {
bool gAdded = false; // Initialize added the platform
} // namespace

void Initialize()
{
    if (!PlatformManager().PlatformExists(QStringLiteral("Win64")))
        gAdded = PlatformManager().Add(kx::createStandardPlatform(QStringLiteral("Win64")));
}

void Finalize()
{
    if (std::exchange(gAdded, false)) PlatformManager().Remove(QStringLiteral("Win64"));
}
} // namespace Win64Platform
