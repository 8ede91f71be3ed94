// A check for tests: while it is on, every read of the editors' live state
// made off the main thread is counted (a buffer's UTF-8 copy, the open
// editors' list, the module list).  Such state is the main thread's alone:
// a parse on a worker reads a copy taken on the main thread instead.
// Off by default; then a read costs one relaxed load.
//
//     kx::setEditorReadProbe(true);
//     ...                                 // run the parse thread
//     EXPECT_EQ(kx::editorReadsOffMainThread(), 0);
//     kx::setEditorReadProbe(false);
#pragma once

#include "rtl/Export.h"

namespace kx {
// Turns the count on (and zeroes it) or off.
HOSTDESIGN_EXPORT void setEditorReadProbe(bool On);
// The reads counted since the probe was turned on.
HOSTDESIGN_EXPORT int editorReadsOffMainThread();
// Counts one read when the probe is on and the caller is not the main thread.
HOSTDESIGN_EXPORT void probeEditorRead();
} // namespace kx
