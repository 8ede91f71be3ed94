// The multi-device commands' registration.
#include "ornithmobileforms/ZuvMobileIDECmd.h"

#include "ornithmdforms/OrnithZuvFramework.h"

namespace ZuvMobileIDECmd {

void IDERegister() { OrnithZuvFramework::RegisterFrameworkAndDesigner(); }

} // namespace ZuvMobileIDECmd
