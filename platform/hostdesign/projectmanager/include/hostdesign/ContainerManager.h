// The host's container manager as far as project builders use it: compiling
// a project through its builder, and whether a project must be compiled.
//
//     if (TContainerManager::ShouldCompile(project)) TContainerManager::Compile(cmOTAMake, project, QString());
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>

class HOSTDESIGN_EXPORT TContainerManager {
public:
    // Compiles the project with its builder (IOTAProjectBuilder::BuildProject,
    // waiting for the end) in the mode (cmOTAMake, cmOTABuild).  Text is the
    // caller's name for the compile (the host shows it in its progress; not
    // used here).  False without a builder or when the compile fails.
    static bool Compile(int CompileMode, const IPtr<IInterface>& Project, const QString& Text);
    // True when the project's target (its options' target file, else the
    // project's own; relative names against the project's directory) is
    // missing, or older than the project file or one of the project's
    // module files that exists.  False for null or no project.
    static bool ShouldCompile(const IPtr<IInterface>& Project);
};
