// What a personality is given to make a new project (the host's project
// creator) and the names the main project group gives new projects.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct IProjectCreator : IInterface {
    KX_INTERFACE(IProjectCreator, IInterface, "{B3E1D56A-7C40-4A2F-9E81-5D06C2F7A934}");
    // The new project's file; empty lets the main project group name it.
    virtual QString GetSource() = 0;
    virtual QString GetFrameworkType() = 0;
    virtual QString PreferredPlatform() = 0;
    virtual QStringList GetSupportedPlatforms() = 0;
    // Sets up the options of the project just made.
    virtual void SetInitialOptions(const IPtr<IInterface>& Project) = 0;
};

namespace kx {

// A project file name not yet in use, as the main project group makes it:
// in the start-up directory (StartupDirectory of hostdesign/Gallery.h),
// Pattern ("Project%d") with 1, 2, ... and Extension.  A number is in use
// while a file of that name with any of CheckExtensions (";"-separated)
// exists, or a project of the main group has that name with one of them.
HOSTDESIGN_EXPORT QString newProjectFileName(const QString& Pattern, const QString& Extension,
                                             const QString& CheckExtensions);

} // namespace kx
