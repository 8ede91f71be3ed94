// Symbol visibility of nativedebugengine: what other packages (and the
// engine's tests) call across the library boundary is marked with NDE_EXPORT.
#pragma once

#define NDE_EXPORT __attribute__((visibility("default")))
