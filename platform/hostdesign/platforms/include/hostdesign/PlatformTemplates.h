// Template files of a platform: copied from the host's template folder into
// the application-data folder when a platform object is made.
#pragma once

#include "rtl/Export.h"

#include <QString>
#include <QStringList>

namespace kx {
// For each name in order: the localized variant of
// <template folder>/<subfolder>/<name> is copied to <application data>/<name>
// when it exists and the destination does not; an existing copy is never
// replaced, and a missing or unreadable source is skipped.  Answers the
// names copied.
HOSTDESIGN_EXPORT QStringList copyPlatformTemplates(const QString& subfolder, const QStringList& names);
} // namespace kx
