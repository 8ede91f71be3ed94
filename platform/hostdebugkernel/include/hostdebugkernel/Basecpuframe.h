// The host CPU view's hook: the View FPU command a package offers it.
#pragma once

#include "hostdebugkernel/Export.h"

#include <functional>

// Empty until a package fills it.
extern HOSTDEBUGKERNEL_EXPORT std::function<void()> OnCPUViewFPU;
