// The host's Win64 platform package.
#include "win64target/Win64Platform.h"

#include "hostdesign/PlatformAPI.h"

namespace Win64Platform {
void Initialize()
{
    if (!PlatformManager().PlatformExists(QStringLiteral("Win64")))
        PlatformManager().Add(kx::createStandardPlatform(QStringLiteral("Win64")));
}
} // namespace Win64Platform
