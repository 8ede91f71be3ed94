// The application's exception handler: what an operation that must not
// pass an error on (a write-back, a view closed) does with it.  A handler
// set by the host or a test takes it; without one the error's message is
// shown in an error box of the dialog service.
#pragma once

#include "rtl/Export.h"

#include <exception>
#include <functional>

namespace kx {
LOOM_EXPORT void HandleException(const std::exception& E);
// The handler in place (empty: the error box).
LOOM_EXPORT std::function<void(const std::exception& E)>& applicationExceptionHandler();
} // namespace kx
