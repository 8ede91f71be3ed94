// The MI reply parser: splits a reply into records, completes waiting
// requests with their results, turns asynchronous records into the debug
// session's notifications and forwards stream output as log events.
#pragma once

#include "GDBInternalProcess.h"
#include "nativedebugengine/Export.h"

#include <QString>
#include <QStringList>

// Called on the session's output thread with each reply (one or more lines,
// without the final prompt).  Never raises; malformed input completes its
// request with the error flag set.
NATIVEDEBUGENGINE_EXPORT void ProcessGDBOutput(const QString& Reply, IGDBInternalProcess* Process);

// The LLDB signal numbers 1 to 31: Apple numbering (the front end's table)
// and Linux numbering (Linux and Android targets).
NATIVEDEBUGENGINE_EXPORT const QStringList& AppleSignalNames();
NATIVEDEBUGENGINE_EXPORT const QStringList& LinuxSignalNames();
