// What the host read from the user's home, forgotten when the home changes
// (test cases that share a process each get a home of their own).
#include "hostcore/Settings.h"
#include "rtl/Export.h"

#include "HostFiles.h"

// Called by the test main after it moved the process to another home: the
// settings store reads that home's file at its next use, and the
// environment list holds the system variables of the new folders.
extern "C" KX_EXPORT void kxTestHomeChanged()
{
    kx::SettingsStore::instance().reset();
    kx::detail::restartEnvironmentList();
}
