// The host's Pascal personality core: its product names and resource
// texts, the host settings a personality fills at registration (editor
// filters, menu captions, the desktop-form hook, the package upgrade
// file), and the common registration steps of the Pascal personalities
// (CommonRegister, CommonCreateDirectories, CommonUnregister,
// ProjectImportRegister).
#pragma once

#include "ornithhostcore/Export.h"

#include "hostcore/Events.h"
#include "rtl/IniFiles.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// Product names and versions of the host.
ORNITHHOSTCORE_EXPORT extern const QString OrnithDisplayName;
ORNITHHOSTCORE_EXPORT extern const QString OrnithComercialDisplayName;
ORNITHHOSTCORE_EXPORT extern const QString CoreProductVersionPrefix;
ORNITHHOSTCORE_EXPORT extern const QString CoreProductVersion;

// Resource texts of the host.
namespace hoststr {
ORNITHHOSTCORE_EXPORT extern const QString sOrnithProjectFilter;
ORNITHHOSTCORE_EXPORT extern const QString sAnyFile;
ORNITHHOSTCORE_EXPORT extern const QString sNewOrnithProjects;
ORNITHHOSTCORE_EXPORT extern const QString sCategoryWindows;
ORNITHHOSTCORE_EXPORT extern const QString sCategoryMultiDevice;
ORNITHHOSTCORE_EXPORT extern const QString sCategoryIndividualFiles;
ORNITHHOSTCORE_EXPORT extern const QString sCategoryDatabase;
ORNITHHOSTCORE_EXPORT extern const QString sNewConsoleApplication;
ORNITHHOSTCORE_EXPORT extern const QString sNewDLL;
ORNITHHOSTCORE_EXPORT extern const QString sNewDLLDesc;
ORNITHHOSTCORE_EXPORT extern const QString sNewPackage;
ORNITHHOSTCORE_EXPORT extern const QString sNewComponent;
ORNITHHOSTCORE_EXPORT extern const QString sNewComponentDesc;
ORNITHHOSTCORE_EXPORT extern const QString sNewUnit;
ORNITHHOSTCORE_EXPORT extern const QString sNewUnitOrnithDesc;
ORNITHHOSTCORE_EXPORT extern const QString sNewThreadModule;
ORNITHHOSTCORE_EXPORT extern const QString sNewThreadModuleDesc;
ORNITHHOSTCORE_EXPORT extern const QString sNewDataModule;
ORNITHHOSTCORE_EXPORT extern const QString sNewDataModuleDesc;
ORNITHHOSTCORE_EXPORT extern const QString sProjectCompileAll;
ORNITHHOSTCORE_EXPORT extern const QString sPasReadWriteBlockFilter;
ORNITHHOSTCORE_EXPORT extern const QString sPasSaveFilter;
ORNITHHOSTCORE_EXPORT extern const QString sPasContainsFilter;
ORNITHHOSTCORE_EXPORT extern const QString sOrnithCoreIDEPackage;
ORNITHHOSTCORE_EXPORT extern const QString sOrnithIDEPackage;
} // namespace hoststr

// The folder of the host's MSBuild targets files (with a trailing
// delimiter) and the user's tools targets file.
ORNITHHOSTCORE_EXPORT QString MSBTargetLocation();
ORNITHHOSTCORE_EXPORT QString fnUserToolsFile();
// Whether Pascal projects are kept in MSBuild project files.
ORNITHHOSTCORE_EXPORT bool UseMSBuildOrnith();

// Host settings the personality fills.
struct ORNITHHOSTCORE_EXPORT TOrnithHostSettings {
    QString tnSinglesStr, tnExtendedsStr, ProjectCompileAllMenuCaption;
    QString ReadWriteBlockFilter, SaveFilter;
    std::function<void()> RegisterNonActiveXProc;
    // The desktop-form initialization hook (Deskform.InitializeForm).
    std::function<void(QWidget*)> InitializeForm;
    // The package upgrade file (the host owns and reads it).
    std::shared_ptr<TMemIniFile> PackageUpgrade;
};
ORNITHHOSTCORE_EXPORT TOrnithHostSettings& OrnithHostSettings();

// Sent when the library options of the environment change.
ORNITHHOSTCORE_EXPORT TMulticastEvent<>& EvLibraryOptionsChanged();

// The common registration steps, each recorded for the host's report.
ORNITHHOSTCORE_EXPORT void CommonRegister(const QString& Personality);
// What the personality's gallery sink (set by CommonRegister) does with a
// gallery item's creator: a project creator makes its project through the
// creation trait of the personality it names (else of Personality) and the
// project opens in the main project group; any other project creator of a
// personality without a creation trait raises.  A module creator (unit,
// form, frame, data module, text file) makes its module through the host's
// module creation, with every file it makes, owned by the active project.
ORNITHHOSTCORE_EXPORT void RunGalleryCreator(const IPtr<IInterface>& Creator, const QString& Personality);
ORNITHHOSTCORE_EXPORT void CommonCreateDirectories(const QString& Personality, bool Flag, int Step);
ORNITHHOSTCORE_EXPORT void CommonUnregister(const QString& Personality);
ORNITHHOSTCORE_EXPORT void ProjectImportRegister(const QString& Personality, const QString& DisplayName,
                                                 std::function<void()> Import, std::function<void()> Done);
ORNITHHOSTCORE_EXPORT void ProjectImportUnregister(const QString& Personality);
namespace kx {
// What the common steps were asked, in order ("CommonRegister Ornith.Personality", ...).
ORNITHHOSTCORE_EXPORT QStringList commonPasRegCalls();
ORNITHHOSTCORE_EXPORT void resetOrnithHostState();
// The project imports registered (personality, display name).
ORNITHHOSTCORE_EXPORT QStringList projectImports();
} // namespace kx
