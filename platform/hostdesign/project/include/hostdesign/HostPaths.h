// The host's path and macro functions that packages call on paths carried
// by project data (deployment lists, remote folders), which keep the
// Windows form of the data: "\" separators, accepted with "/" on input.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>

// "." and ".." segments resolved textually; the separators of the result are
// "\" unless the path has only "/" ones.  A leading and a trailing separator
// stay; ".." segments that lead above the start stay as they are.
HOSTDESIGN_EXPORT QString CanonicalizePath(const QString& Path);
// True for a drive path ("C:\x", "C:/x", "C:"), a UNC path ("\\server\x")
// and a POSIX absolute path ("/x").
HOSTDESIGN_EXPORT bool IsAbsolutePath(const QString& Path);

// The host's IDE macros.
struct HOSTDESIGN_EXPORT TIDEMacros {
    // Expands "$(NAME)" macros of the project (PROJECTNAME, ProjectName and
    // MSBuildProjectName: its module name; Platform and Config: its current
    // platform and configuration; MSBuildProjectDirectory: its folder), then
    // the host's root macros (ExpandRootMacro).  Names are compared without
    // regard to case; unknown macros stay.
    static QString ExpandMacros(const QString& Text, const IPtr<IInterface>& Project);
};
