// The Android service commands' registration.
#include "ornithandroidsvc/AndroidServicesIDECmd.h"

#include "ornithmdforms/OrnithZuvFramework.h"

namespace AndroidServicesIDECmd {

void IDERegister() { OrnithZuvFramework::RegisterFrameworkAndDesigner(); }

} // namespace AndroidServicesIDECmd
