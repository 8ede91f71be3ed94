// What the application-server generator writes: the template properties of
// a resource module (its form identifier, one Boolean per endpoint, the
// database endpoints' texts), the database endpoints themselves (a DadoVAD
// connection, then per table a query and a data-set resource, placed five
// to a row) and the project options of a new package (platforms, runtime
// only, the development server as the debugger's host, the required
// packages).
//
//     TResourceModuleOptions o;
//     o.ResourceName = "orders api";
//     TFleetcoreExpertsModule m;
//     m.SetResourceModuleOptions(o);
//     m.UpdateProperties();          // FormIdent "OrdersapiResource", ...
//
// Table names reach the query's SQL as object names of the connection's
// dialect (quoted where a name needs it), and every text inside a form
// string has its "'" doubled; ordinary names give the plain text.
#pragma once

#include "skyholdeditors/Export.h"
#include "skyholdeditors/SkyholdExpertsFeatures.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModulesIntf.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace SkyholdExpertsCreatorsUnit {

using SkyholdExpertsFeatures::TFleetcorePackageOptions;
using SkyholdExpertsFeatures::TResourceModuleOptions;

// The three texts of the database endpoints (each line ends with CR LF).
struct TDBEndPoints {
    QString Declarations;
    QString FormText;
    QString Attributes; // C++ only
};

// The form template of a resource module, one line each.
SKYHOLDEDITORS_EXPORT extern const QStringList FleetcoreModuleFormTemplate;

// The resource name with its first character in upper case, every
// character that is not an ASCII letter or "_" removed, and "Resource"
// appended unless it holds "Resource" (with that case).
SKYHOLDEDITORS_EXPORT QString FormIdentOf(const QString& ResourceName);

// The endpoints of the options' connection and tables; empty texts without
// a connection name or tables.  Personality "Ornith.Personality" (any
// case) declares in Pascal, any other in C++.
SKYHOLDEDITORS_EXPORT TDBEndPoints GenerateDBEndPoints(const TResourceModuleOptions& Options,
                                                       const QString& Personality);

// The driver package of a connection's driver id: the unit of the driver
// class DadoVAD's driver manager registers under it, when that unit is
// "DadoVAD.Phys.<R>" (any case): R itself when R begins with "CData."
// (any case), else "DadoVAD<R>Driver".  Empty otherwise.
SKYHOLDEDITORS_EXPORT QString DriverPackageOf(const QString& DriverID);

// The packages a new package requires, in order: ".kpi" for
// "Corvane.Personality" (any case), else ".ocp".
SKYHOLDEDITORS_EXPORT QStringList RequiredPackages(const TResourceModuleOptions& Options, const QString& Personality);

class SKYHOLDEDITORS_EXPORT TFleetcoreExpertsModule {
public:
    QString Personality() const { return FPersonality; }
    void SetPersonality(const QString& Value) { FPersonality = Value; }
    const TResourceModuleOptions& ResourceModuleOptions() const { return FResourceModuleOptions; }
    void SetResourceModuleOptions(const TResourceModuleOptions& Value) { FResourceModuleOptions = Value; }
    const TFleetcorePackageOptions& FleetcorePackageOptions() const { return FFleetcorePackageOptions; }
    void SetFleetcorePackageOptions(const TFleetcorePackageOptions& Value) { FFleetcorePackageOptions = Value; }
    // The host's kind of the package project CreateProject makes.
    int ProjectKind() const { return FProjectKind; }
    void SetProjectKind(int Value) { FProjectKind = Value; }
    // What the project component of the last CreateProject did.
    const QStringList& ProjectCalls() const { return FProjectCalls; }

    // The module template's properties, cleared and set in order
    // (ResourceName, FormIdent, the seven options, the three endpoint
    // texts); FormIdent is also the data module's form name.
    void UpdateProperties();
    const QList<QPair<QString, QString>>& TemplateProperties() const { return FProperties; }
    QString TemplateProperty(const QString& Name) const;
    QString DataModuleFormName() const { return FFormName; }
    // The module's form file: the form template through the host's
    // template filter with the properties.
    QString ExpandFormTemplate() const;

    // On the active project (nothing without one): Win64 (and Linux64 for
    // the Pascal personality) when the personality can build for it; in the
    // base configuration runtime only and the development server's run
    // parameters, and per platform its host program; then the required
    // packages as files of the project.
    void SetProjectOptions();

    // Adds the resource module to the active project: the project options
    // first while a project is being made, then the properties, then a
    // data module (with its form) or a plain unit from our module
    // templates (a C++ source and header for "Corvane.Personality").
    // Raises what the host's module creation raises.
    IPtr<IOTAModule> CreateModule();
    // Makes the package project for the personality (framework "None",
    // the project template's "ProjectType=Package"; the Pascal personality
    // also for Linux64) and opens it; its resource module when the package
    // options ask for one; then the project options.  The project is being
    // made until the end, also when a step raises.
    IPtr<IOTAProject> CreateProject();
    void SetCreatingProject(bool Value) { FCreatingProject = Value; }

private:
    bool FCreatingProject = false;
    QString FPersonality;
    TResourceModuleOptions FResourceModuleOptions;
    TFleetcorePackageOptions FFleetcorePackageOptions;
    int FProjectKind = 0;
    QStringList FProjectCalls;
    QList<QPair<QString, QString>> FProperties;
    QString FFormName;
};

} // namespace SkyholdExpertsCreatorsUnit
