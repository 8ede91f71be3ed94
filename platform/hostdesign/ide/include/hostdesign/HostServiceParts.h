// The parts of the host's design layer that answer services of their own
// through the IDE services object (hostdesign/ToolsAPI.h): the module
// services and project manager, the project-file storage, the editor and
// editor-view services, help, personalities and platforms.  Each part adds
// itself once, when its library is loaded, and goes when the library is
// unloaded (a host library that an add-in brought in goes with the add-in);
// the services object then asks the parts, in the order added, after its
// own services and before the extensions packages add.  This keeps the
// services object below the parts it hands out.
//
//     const kx::HostServicePartHandle gPart({&queryMine, nullptr, &resetMine});   // file scope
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
    bool operator==(const HostServicePart&) const = default;
};

HOSTDESIGN_EXPORT void addHostServicePart(const HostServicePart& part);
// Takes away the part whose query is that function: a host library that
// may be unloaded before the process ends (one that packages bring in)
// removes its part when it goes.
HOSTDESIGN_EXPORT void removeHostServicePart(HResult (*query)(const TGUID& iid, void** obj));
// Takes away a part added with these three functions.
HOSTDESIGN_EXPORT void removeHostServicePart(const HostServicePart& part);

// A part added while the handle lives: a host library keeps one at file
// scope, so its part goes when the library is unloaded.
class HostServicePartHandle {
public:
    explicit HostServicePartHandle(const HostServicePart& part) : part_(part) { addHostServicePart(part_); }
    ~HostServicePartHandle() { removeHostServicePart(part_); }
    HostServicePartHandle(const HostServicePartHandle&) = delete;
    HostServicePartHandle& operator=(const HostServicePartHandle&) = delete;

private:
    HostServicePart part_;
};

} // namespace kx
