// The version options kept with a host project's module.
#include "hostdesign/ProjectVersionOptions.h"

#include "hostdesign/ProjectAPI.h"

namespace {

// Gives a project module one version information object, made at the first request and attached to
// the module as a handler, so that later requests find the same one through Supports. Null, or
// anything that is no project module, gets null.
class TVersionOptionsStore : public TInterfacedObject, public IProjectVersionOptions {
public:
    KX_INTERFACES(IProjectVersionOptions)
    TVersionInfo* GetVersionInfo() override { return &info_; }

private:
    TVersionInfo info_;
};

} // namespace

namespace kx {

IPtr<IProjectVersionOptions> projectVersionOptions(const IPtr<IInterface>& Project)
{
    if (!Project) return {};
    if (auto found = Supports<IProjectVersionOptions>(Project)) return found;
    const auto module = Supports<IOTADocumentModule>(Project);
    if (!module || !Supports<IOTAProject>(Project)) return {};
    IPtr<IProjectVersionOptions> made(new TVersionOptionsStore);
    module->AddModuleHandler(IPtr<IInterface>(made.get()));
    return made;
}

} // namespace kx
