// The host's internet wizard modules: the UI module of a web-server
// project wizard (its project-type page: the kind of web server, the HTTP
// port, HTTPS with its certificate files, the Apache module) and the
// creators module that makes the web-server project and its web module.
//
// The web module is made through the host's module creation: its form is
// the form template text with the form template's properties and
// "FormIdent" filled in by the template filter; its source is the host's
// (here a short text naming the module and listing the interface and
// source templates' properties).  The certificate key password is held in
// memory only: it is never written to Calls, a file or the log.
#pragma once

#include "hostnetdesign/Export.h"

#include "hostwizardcreators/ExpertsCreators.h"
#include "hostwizardui/ExpertsUI.h"

#include <QString>
#include <QStringList>

// The kinds of web server, by their ordinals.
enum TInetProjectType { ptCGI, ptISAPI, ptStandAlone, ptApache };
HOSTNETDESIGN_EXPORT QString InetProjectTypeName(TInetProjectType type);

struct TCertFileInfo {
    QString CertFile, KeyFile, RootCertFile;
    QString KeyFilePassword;
};

struct TApacheInfo {
    QString ModuleName, HandlerName;
};

inline const QString sInetProjectTypePageId = QStringLiteral("ProjectType");

class HOSTNETDESIGN_EXPORT TInetExpertsUIModule : public TCustomExpertsWizard {
public:
    using TCustomExpertsWizard::TCustomExpertsWizard;
    TInetProjectType ProjectType = ptStandAlone;
    int HTTPPort = 8080;
    bool HTTPS = false;
    TCertFileInfo CertFileInfo;
    TApacheInfo ApacheInfo;

    // Adds the project-type page after the inherited pages.
    void DataModuleCreate() override;
    // The platforms page stays as set; the project-type page is shown.
    void EnablePages() override;
};

// The project-type page: cmbProjectType, edHTTPPort, cbHTTPS, edCertFile,
// edKeyFile, edRootCertFile, edKeyPassword, edApacheModule.  The port
// must be a number from 1 to 65535.
class HOSTNETDESIGN_EXPORT TInetProjectTypeFrame : public TExpertsFrame {
public:
    TInetProjectTypeFrame(IWizard* wizard, QWidget* parent, TInetExpertsUIModule* module);
    void ReadAnswers() override;
    bool WriteAnswers() override;

private:
    TInetExpertsUIModule* inet_;
};

class HOSTNETDESIGN_EXPORT TInetExpertsCreatorsModule : public TCustomExpertsProject {
public:
    using TCustomExpertsProject::TCustomExpertsProject;
    TInetProjectType ProjectType = ptStandAlone;
    int HTTPPort = 8080;
    bool HTTPS = false;
    TCertFileInfo CertFileInfo;
    TApacheInfo ApacheInfo;
    // The form template's text (class library text form with [!...] fields).
    QString FormText;

    // Copies the UI module's answers.
    void CopyFrom(const TInetExpertsUIModule& ui);
    // UpdateProperties, then the web module.
    void CreateModules() override;
};
