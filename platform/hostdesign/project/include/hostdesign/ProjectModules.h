// The host's project modules, part 3 of the one project family (with
// ProjectAPI.h and ProjectModel.h): the module and project notifiers that a
// project module tells about renames, saves and its files, the module's
// notifier registration (IOTAModule), the Pascal project interface, the
// personalities' traits, and the host's path and name helpers for project
// files.
//
// TConfigurableProject answers IOTAModule; its set-up operations AddFile,
// RemoveFile, RenameFile and Rename play what the host does when a user
// changes the project, and tell the registered notifiers:
//
//     project->AddNotifier(listener);        // IOTAModuleNotifier or newer
//     project->AddFile("/p/readme.txt");     // IOTAProjectNotifier::ModuleAdded
//
// Interface ids are of our own choosing; the interfaces are declared in
// hostdesign/ProjectModulesIntf.h (hostdesignapi).
#pragma once

#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

namespace kx {
// The personality services: each personality offers trait objects; the
// traits are asked of them by interface.  Tests and personality packages
// set them; a null object takes the personality's object away.
HOSTDESIGN_EXPORT void setPersonalityTraits(const QString& Personality, const IPtr<IInterface>& Traits);
HOSTDESIGN_EXPORT IPtr<IInterface> personalityTraits(const QString& Personality);
HOSTDESIGN_EXPORT void clearPersonalityTraits();
// The trait by id: what the personality services hold for the pair, else
// the personality's traits object above (hostdesign/Personalities.h).
HOSTDESIGN_EXPORT IPtr<IInterface> personalityTraitById(const QString& Personality, const TGUID& TraitId);
} // namespace kx

// The trait T of the personality; null when the personality offers none.
template <class T>
IPtr<T> PersonalityTrait(const QString& Personality)
{
    return Supports<T>(kx::personalityTraitById(Personality, T::IID));
}

// ---- names and paths ------------------------------------------------------------

// The host's core product name, which the featured-files list filters on.
HOSTDESIGN_EXPORT extern const QString CoreProductName;
// The project option (base configuration) that records the feature classes
// whose files were offered.
HOSTDESIGN_EXPORT extern const QString cFeatureFilesAdded;

// Every character of Name that is not a letter, a digit or "_" becomes "_".
HOSTDESIGN_EXPORT QString ReplaceUnwantedCharacters(const QString& Name);
// Path relative to the folder of BaseFileName, in the Windows form that
// project data carries ("\" separators); a relative Path (a macro path
// among them) stays as it is.
HOSTDESIGN_EXPORT QString MakeRelativePath(const QString& BaseFileName, const QString& Path);
// Path made absolute against the folder of BaseFileName and canonicalized;
// an absolute Path stays (canonicalized).
HOSTDESIGN_EXPORT QString QualifyPath(const QString& BaseFileName, const QString& Path);
// Whether the project builds for the Windows store on its current platform
// ("Win32" or "Win64" with the build type "AppStore").
HOSTDESIGN_EXPORT bool IsWinAppStoreBuildType(const IPtr<IInterface>& Project);
// The application type of a project as the host reports it: the project
// kind of the Pascal project interface (1 an application with a form
// framework, 5 a console application); 0 for a project without it.
HOSTDESIGN_EXPORT int GetProjectApplicationType(const IPtr<IInterface>& Project);
