// The platforms part at a reset of the IDE services: the progress monitor
// lets go of the project it last showed, whose object may belong to a
// package; afterwards the frameworks personalities added go (their names may
// be a package's own text, which goes with its code; a new session adds them
// again).
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/HostServiceParts.h"

namespace {

void releaseProgressProject() { Comprgrs::ProgressMonitor()->Reset(); }

const kx::HostServicePartHandle gPlatformsPart({nullptr, &releaseProgressProject, &kx::clearFrameworks});

} // namespace
