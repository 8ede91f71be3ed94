// The design-time framework's services as the IDE services object answers
// them: the Object Inspector's services and the tool palette's.
#include "hostdesign/HostServiceParts.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolPalette.h"

namespace kx {
void resetPropInspServices();
void resetPaletteServices();
} // namespace kx

namespace {

HResult queryFrameworkServices(const TGUID& iid, void** obj)
{
    for (IPtr<IInterface> s : {IPtr<IInterface>(kx::PropInspServices()), IPtr<IInterface>(kx::PaletteServices())})
        if (s->QueryInterface(iid, obj) == S_OK) return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

void releaseFrameworkServices()
{
    kx::resetPropInspServices();
    kx::resetPaletteServices();
}

const kx::HostServicePartHandle gFrameworkPart({&queryFrameworkServices, &releaseFrameworkServices, nullptr});

} // namespace
