// The Android services manager: puts a built Android service (its library,
// archive, data-module unit and project) into an application project and
// takes services out again; registered with the IDE services for the life
// of the package.
#pragma once

#include "ornithandroidsvc/Export.h"
#include "ornithandroidsvc/ServiceFiles.h"

#include "hostdesign/AndroidServicesAPI.h"

namespace AndroidServicesManager {

// The proxy library every service of an application shares, per build type
// folder ("debug" or "release").
inline const QString sProxyLibrary = QStringLiteral("$(KPX)\\lib\\android\\%1\\libProxyAndroidService.so");
inline const QString sServiceDeploymentClass = QStringLiteral("AndroidServiceOutput");
// The environment option that opens files added to a project; off while
// the manager adds a service's unit and archive.
inline const QString sOpenAddedFilesOption = QStringLiteral("OpenAddedProjectFiles");

// The one manager of the process (made on first use).
ORNITHANDROIDSVC_EXPORT IPtr<IOTAAndroidServicesManager> AndroidServicesMgr();

// Whether the application carries a service of that name already: the
// registry lists for it a project reporting "AndroidService" on its
// current platform whose module name is the name (ignoring case).  False
// without the registry or the platform services.
ORNITHANDROIDSVC_EXPORT bool IsServiceRegistered(const IPtr<IOTAProject>& HostApp, const QString& ServiceName);
// The automatic search for the first service below BasePath that the
// application does not carry yet.
ORNITHANDROIDSVC_EXPORT AndroidServiceFiles::TServiceFiles FindRequiredFiles(const IPtr<IOTAProject>& HostApp,
                                                                             const QString& BasePath);

// What adding a service does once its files are known: the service project
// is found in the main project group or opened from its file (else the
// error message and nothing changes); for each configuration but the base,
// the service library and the proxy library become deployment entries of
// class "AndroidServiceOutput" for "Android"; the unit and archive join the
// project with the open-added-files option off (restored even on failure);
// the registry lists the service for the application.  False when the
// service project was not found.
ORNITHANDROIDSVC_EXPORT bool AddService(const IPtr<IOTAProject>& HostApp,
                                        const AndroidServiceFiles::TServiceFiles& Files);
// What removing services does: ".so" keys leave the deployment, other
// entries the project's files; the services leave the application's list.
ORNITHANDROIDSVC_EXPORT void RemoveServices(const IPtr<IOTAProject>& HostApp, const QStringList& DeleteList,
                                            const QList<IPtr<IOTAProject>>& Services);

// Registration with the IDE services, and its undoing.
void Register();
void Unregister();

} // namespace AndroidServicesManager
