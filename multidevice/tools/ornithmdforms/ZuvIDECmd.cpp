// The ZUV commands' registration: framework, component creator, designer.
#include "ornithmdforms/ZuvIDECmd.h"

#include "ornithmdforms/OrnithZuvFramework.h"

#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/FormCreators.h"

namespace ZuvIDECmd {

namespace {
kx::RegistrationList gRegistrations;
}

void finalization() { gRegistrations.reset(); }

void IDERegister()
{
    OrnithZuvFramework::EnsureZuvFramework();
    const IPtr<IFrameworkComponentCreator> creator(new OrnithZuvFramework::TOrnithZuvComponentCreator);
    RegisterFrameworkComponentCreator(QStringLiteral("ZUV"), sOrnithPersonality, creator);
    gRegistrations << kx::RegistrationHandle([creator] { UnregisterFrameworkComponentCreator(creator); });
    ZuvFormDesigner::RegisterDesigner();
}

} // namespace ZuvIDECmd
