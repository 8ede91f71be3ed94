// The parts of the host's design layer that answer services of their own
// through the IDE services object (hostdesign/ToolsAPI.h): the module
// services and project manager, the project-file storage, the editor and
// editor-view services, help, personalities and platforms.  Each part adds
// itself once, when its library is loaded; the services object then asks
// the parts, in the order added, after its own services and before the
// extensions packages add.  This keeps the services object below the parts
// it hands out.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

namespace kx {

struct HostServicePart {
    // Answers the part's services (S_OK and the object in *obj) and
    // E_NOINTERFACE for any other id; may be null.
    HResult (*query)(const TGUID& iid, void** obj) = nullptr;
    // kx::resetIDEServices: what the part lets go of before the extensions
    // and notifiers are dropped (objects that may belong to packages), and
    // after; either may be null.
    void (*beforeReset)() = nullptr;
    void (*afterReset)() = nullptr;
};

HOSTDESIGN_EXPORT void addHostServicePart(const HostServicePart& part);
// Takes away the part whose query is that function: a host library that
// may be unloaded before the process ends (one that packages bring in)
// removes its part when it goes.
HOSTDESIGN_EXPORT void removeHostServicePart(HResult (*query)(const TGUID& iid, void** obj));

} // namespace kx
