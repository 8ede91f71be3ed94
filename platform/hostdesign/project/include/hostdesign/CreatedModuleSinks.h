// What the host does with a module the module services made from a creator
// (ModuleCreation.h): each sink added hears of the module once every text
// of the creator is known, before the creator hears FormCreated.  The host
// adds the sink that makes the module's document modules (FileDoors.h).
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ModuleCreation.h"

#include <functional>

namespace kx {
using TCreatedModuleSink = std::function<void(const CreatedModule& Module, const IPtr<IOTACreator>& Creator)>;
// Adds a sink, told after those added before it; the handle takes it away.
// An exception a sink raises reaches the caller of CreateModule.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addCreatedModuleSink(TCreatedModuleSink Sink);
} // namespace kx
