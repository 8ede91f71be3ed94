// The registry through which a platform package plugs its resource-module
// support into the localized-project wizard: the project handlers (one per
// language personality) and the resource-module project creators (one per
// resource-module personality), looked up in registration order, and the
// classification of the IDE's open projects that follows from them.
// Registering one object twice makes it answer twice: nothing checks.
#pragma once

#include "translationstudio/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TPolyxIntegerList;
class TProj;
class TLang;

enum TProjectType { ptNone, ptNormal, ptBat, ptResourceDLL, ptCPPLib, ptPackage };

// One per language personality: knows how its compiler writes the ORC file
// (the compiled resource strings) of a project.
struct IPolyxResDLLProjectHandler : IInterface {
    KX_INTERFACE(IPolyxResDLLProjectHandler, IInterface, "{20A7A3B5-930F-4D3C-8B4A-E39C2A9E5B9E}");
    // After a compile: the options' modified mark back as BeginORCCompile found it.
    virtual void EndORCCompile(const IPtr<IOTAProject>& Project) = 0;
    // Before a compile: remembers the modified mark and switches the ORC output on.
    virtual void BeginORCCompile(const IPtr<IOTAProject>& Project) = 0;
    // Makes sure the ORC file exists (asking and compiling when needed);
    // false skips the project.
    virtual bool PrepareORC(const IPtr<IOTAProject>& Project, const TPolyxIntegerList& LCIDs) = 0;
    virtual bool CanHandleProject(const IPtr<IOTAProject>& Project) = 0;
    // Adds further source files of the project.
    virtual void GetExtraFiles(const IPtr<IOTAProject>& Project, QStringList& Files) = 0;
    // The project's ORC file, or two empty texts when there is none to use.
    virtual void GetORCFileNames(const IPtr<IOTAProject>& Project, QString& ORCFile, QString& ORCName) = 0;
    // The personality of the resource-module projects this handler's projects get.
    virtual QString GetResDLLPersonality(const IPtr<IOTAProject>& Project) = 0;
};

// One offered language of a creator: "<extension>" + char 4 + "<name>", with its LCID.
struct TResDLLLanguage {
    QString Line;
    std::uint32_t LCID = 0;
};

// One per resource-module personality: writes the resource-module project
// of one language.
struct IPolyxResDLLProjectCreator : IInterface {
    KX_INTERFACE(IPolyxResDLLProjectCreator, IInterface, "{EF33C5B1-C395-498A-BC16-965227A04908}");
    virtual bool CanEditExtension() = 0;
    virtual void GetLanguages(QList<TResDLLLanguage>& List) = 0;
    // Writes or updates the resource-module project of Lang from the
    // translated files of that language; null on failure.
    virtual IPtr<IOTAProject> CreateResDLLProject(const IPtr<IOTAProject>& SourceProject, TProj* Proj,
                                                  const QStringList& Files, TLang* Lang) = 0;
    virtual QString GetPersonality() = 0;
};

TRANSLATIONSTUDIO_EXPORT void RegisterResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler);
// Removes the first registration of that handler.
TRANSLATIONSTUDIO_EXPORT void UnregisterResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler);
TRANSLATIONSTUDIO_EXPORT void RegisterResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator);
TRANSLATIONSTUDIO_EXPORT void UnregisterResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator);
namespace kx {
// RegisterResDLLProjectHandler and RegisterResDLLProjectCreator, held by a
// handle that removes that object's registration; empty for a null object.
[[nodiscard]] TRANSLATIONSTUDIO_EXPORT RegistrationHandle
addResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler);
[[nodiscard]] TRANSLATIONSTUDIO_EXPORT RegistrationHandle
addResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator);
} // namespace kx
TRANSLATIONSTUDIO_EXPORT int ResDLLProjectHandlerCount();
TRANSLATIONSTUDIO_EXPORT int ResDLLProjectCreatorCount();

// The first handler, in registration order, that accepts the project;
// none: null, and with ShowMsg the error
// "Unable to find handler for project "<file name>".".
TRANSLATIONSTUDIO_EXPORT IPtr<IPolyxResDLLProjectHandler> FindProjectHandler(const IPtr<IOTAProject>& Project,
                                                                             bool ShowMsg);
// The first creator of exactly that personality; none: null, and with
// ShowMsg the error "Unable to find creator for personality "<id>".".
TRANSLATIONSTUDIO_EXPORT IPtr<IPolyxResDLLProjectCreator> FindProjectCreator(const QString& Personality, bool ShowMsg);
// The open project's handler's creator (each missing link reported); null
// when a link is missing.
TRANSLATIONSTUDIO_EXPORT IPtr<IPolyxResDLLProjectCreator> FindCreatorForProject(const QString& FileName);
// The languages the project's creator offers; false (List untouched) without one.
TRANSLATIONSTUDIO_EXPORT bool GetCreatorLanguages(const QString& FileName, QList<TResDLLLanguage>& List);
// ptNone for a project that is not open, that the project manager does not
// know, or whose personality is empty or "Default.Personality";
// ptResourceDLL when a creator serves its personality; ptNormal when a
// handler accepts it; ptNone otherwise.
TRANSLATIONSTUDIO_EXPORT TProjectType GetProjectType(const QString& FileName);

namespace PolyxResDLLRegistry {
// Releases every registration still held (the package's end).
void finalization();
} // namespace PolyxResDLLRegistry
