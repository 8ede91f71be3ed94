// The class library's relative-path rule, beside the path helpers of
// rtl/Paths.h.
#pragma once

#include "rtl/Export.h"

#include <QString>

// DestName relative to the folder of BaseName (BaseName itself when it ends
// in a separator), climbing with "../", with "/" separators.  DestName
// comes back unchanged when it is relative already, a URL ("scheme:..."),
// or on another file system than the base (the analogue of another drive:
// the mount points of the nearest existing folders differ).  Names compare
// with case; both separators are read.
RTL_EXPORT QString ExtractRelativePath(const QString& BaseName, const QString& DestName);
