// The embedded Firebird engine's private folders.
#pragma once

#include "vevizeriv/Export.h"

#include <QString>

// Before the first Firebird connect of a process: when FIREBIRD_LOCK or
// FIREBIRD_TMP is unset, sets it to a private folder (mode 0700) below the
// user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder),
// "kpx-firebird-<uid>".  Variables already set are kept (tests point them
// into their temporary folder).  Gives FIREBIRD_LOCK's folder.
VEVIZERIV_EXPORT QString PrepareFirebirdEnvironment();
