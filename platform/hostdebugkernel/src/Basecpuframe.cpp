// The host CPU view's hook.
#include "hostdebugkernel/Basecpuframe.h"

std::function<void()> OnCPUViewFPU;
