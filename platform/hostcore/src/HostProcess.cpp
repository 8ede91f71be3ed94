// The process kind flag.
#include "hostcore/HostProcess.h"

#include <atomic>

namespace kx {
namespace {
std::atomic<bool> gInIDE{false};
}

bool runningInIDE() { return gInIDE.load(); }
void setRunningInIDE(bool value) { gInIDE.store(value); }

} // namespace kx
