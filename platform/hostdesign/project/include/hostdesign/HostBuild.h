// The host's MSBuild invocation: the build-control record, the lock every
// build runs under, targets run in process by name, and the escaping of
// the property string ("Name=Value;..."; values escaped as %XX).
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "rtl/Export.h"

#include <QMap>
#include <QString>

#include <functional>
#include <mutex>

struct TBuildControl {
    bool ClearMessages = false;
    bool First = true;
    bool Last = true;
    static TBuildControl Create() { return {}; }
};

// A target run in process: the project, the global properties (unescaped)
// and the control record; its answer is the build's.
using TMSBuildTarget = std::function<bool(const IPtr<IOTAProject>& Project, const QMap<QString, QString>& Properties,
                                          const TBuildControl& Control, int Verbosity)>;

// Runs the target on the project; false for a target the host does not
// have (written to the message view).
HOSTDESIGN_EXPORT bool InvokeMSBuild(const IPtr<IOTAProject>& Project, const QString& Target, const QString& Properties,
                                     TBuildControl& Control, int Verbosity, const QString& Extra);
// The host's lock around builds of type-library-using projects.
HOSTDESIGN_EXPORT std::recursive_mutex& Comtypes();

// For the property string: "%", "$", "@", "'", ";", "?", "*", "=" and
// control characters as %XX.
HOSTDESIGN_EXPORT QString MSBuildEscape(const QString& Value);
// A name or value as text of a project file (an item's Include, metadata,
// a property, a quoted value in a condition): "%", "$", "@", "'", ";", "?"
// and "*" as %XX, so that it is taken as it stands (no property, item list
// or wildcard, no list separator, no end of a quoted value).
HOSTDESIGN_EXPORT QString MSBuildEscapeText(const QString& Value);
// %XX back to its character; other text as it stands.
HOSTDESIGN_EXPORT QString MSBuildUnescape(const QString& Value);
// "Name=Value;..." with the values unescaped; parts without "=" are skipped.
HOSTDESIGN_EXPORT QMap<QString, QString> ParseMSBuildProperties(const QString& Properties);

namespace kx {
// Targets of the host (a null target removes it).
HOSTDESIGN_EXPORT void setMSBuildTarget(const QString& Name, TMSBuildTarget Target);
} // namespace kx
