// Framing of the front end's output into replies: a reply ends with a
// prompt line (the marker at the start of a line).  Pipes may join the
// output of several writes, so the last prompt line of what was read is
// the boundary; what follows it starts the next reply.
#pragma once

#include "nativedebugengine/Export.h"

#include <QByteArrayView>

// Where the last prompt line of Bytes starts (-1: none); the reply is the
// bytes before it, and the next one starts after it (+ Marker's size).
// Only prompt lines starting at From or later are looked for (a reader
// that already looked at the bytes before passes how far it looked, less
// the marker's size).
NATIVEDEBUGENGINE_EXPORT qsizetype FindLastPrompt(QByteArrayView Bytes, QByteArrayView Marker, qsizetype From = 0);
