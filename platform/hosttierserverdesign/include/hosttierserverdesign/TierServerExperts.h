// The host's multi-tier server design: the server wizards' UI and creators
// modules (stand-alone and web-broker), the server module creator base
// (TModuleCreator) with the multi-tier source templates, the set of server
// project kinds the host's server wizard offers (SupportedWizardTypes), and
// the host's texts of the multi-tier items.
//
// The creators modules record what the wizards pass them, in order, in
// Calls ("ProjectType StandAlone", "HTTPPort 8080", ...); the certificate
// key password is never recorded.
#pragma once

#include "hosttierserverdesign/Export.h"

#include "hostdesign/ModuleCreation.h"
#include "hostnetdesign/InetExperts.h"

#include <QSet>
#include <QString>
#include <QStringList>

// ---- texts ---------------------------------------------------------------------------
inline const QString sServerModuleName = QStringLiteral("Server Module");
inline const QString sServerModuleComment = QStringLiteral("Creates a server module whose public methods clients call");
inline const QString sRezaVezaServerCategory = QStringLiteral("RezaVeza Server");
inline const QString sRezaVezaServerPalettePage = QStringLiteral("Rezaveza Server");
inline const QString sNewPascalProjects = QStringLiteral("Ornith Projects");
inline const QString sNewCppProjects = QStringLiteral("Corvane Projects");
inline const QString sStandAloneServerName = QStringLiteral("RezaVeza Server");
inline const QString sStandAloneServerComment = QStringLiteral("Creates a stand-alone RezaVeza server application");
inline const QString sWebServerName = QStringLiteral("RezaVeza Web Server Application");
inline const QString sWebServerComment = QStringLiteral("Creates a RezaVeza server inside a web server application");

// ---- server project kinds --------------------------------------------------------------
// The members (by ordinal) of the server project kinds the host's server
// wizard offers; packages add theirs while they are loaded.
HOSTTIERSERVERDESIGN_EXPORT QSet<int> SupportedWizardTypes();
namespace kx {
// Adds a member, credited to the package ("server wizard type"); the handle
// takes it away again.
[[nodiscard]] HOSTTIERSERVERDESIGN_EXPORT RegistrationHandle addSupportedWizardType(int member);
} // namespace kx

// ---- the server module creator ---------------------------------------------------------

// The host's source flags of a server module.
enum TSourceFlag { sfDataModule, sfServerMethods, sfSampleMethods };
using TSourceFlags = QSet<TSourceFlag>;

// The multi-tier source template of an index (0 the implementation, 1 the
// C++ header), a format string taking the module, form and ancestor
// identifiers in that order.
HOSTTIERSERVERDESIGN_EXPORT QString GetSourceTemplate(int index, const QStringList& codeBlocks,
                                                      const TSourceFlags& flags, const QString& personality);

// The base of the host's multi-tier module creators: a form module of the
// active project with the host's answers.
class HOSTTIERSERVERDESIGN_EXPORT TModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    QString GetCreatorType() override { return QStringLiteral("Form"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString& m, const QString& f, const QString& a) override;
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewImplFile(const QString&, const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override { return {}; }
    void FormCreated(const IPtr<IInterface>&) override {}
};

// ---- the server wizards ------------------------------------------------------------

inline const QString sServerPageId = QStringLiteral("Server");

// The stand-alone server wizard's UI module: the internet answers and the
// server page (edHTTPSPort, edTCPPort, edFeatures as a comma list,
// cmbClassName, edLocation).
class HOSTTIERSERVERDESIGN_EXPORT TDSServerExpertsUIModule : public TInetExpertsUIModule {
public:
    using TInetExpertsUIModule::TInetExpertsUIModule;
    int HTTPSPort = 8081;
    int TCPPort = 211;
    QStringList ServerFeatures{QStringLiteral("TCPProtocol"), QStringLiteral("ServerMethodClass")};
    QString SelectedClassName = QStringLiteral("TComponent");
    QString ProjectLocation;
    void DataModuleCreate() override;
    void EnablePages() override;
};

// The web-broker server wizard's UI module: also the web-module answer.
class HOSTTIERSERVERDESIGN_EXPORT TDSWebBrokerExpertsUIModule : public TDSServerExpertsUIModule {
public:
    using TDSServerExpertsUIModule::TDSServerExpertsUIModule;
    QString WebModuleAnswer = QStringLiteral("WebModule");
};

// The server creators module's project component: each setter records
// its value in Calls.
class HOSTTIERSERVERDESIGN_EXPORT TDSServerProject : public TInetExpertsCreatorsModule {
public:
    using TInetExpertsCreatorsModule::TInetExpertsCreatorsModule;
    void SetPlatformTypes(const QStringList& v);
    void SetFrameworkType(const QString& v);
    void SetPersonality(const QString& v);
    void SetProjectType(TInetProjectType v);
    void SetHTTPPort(int v);
    void SetHTTPSPort(int v);
    void SetHTTPS(bool v);
    void SetTCPIPPort(int v);
    void SetServerFeatures(const QStringList& v);
    void SetSelectedClassName(const QString& v);
    // Records the file names, never the key password.
    void SetCertFileInfo(const TCertFileInfo& v);
    void SetProjectLocation(const QString& v);
    void SetWebModuleAnswer(const QString& v);
    void SetApacheInfo(const TApacheInfo& v);
    IPtr<IOTAProject> CreateProject(const QString& personality) override;
};

class HOSTTIERSERVERDESIGN_EXPORT TDSServerExpertsCreatorsModule : public TComponent {
public:
    explicit TDSServerExpertsCreatorsModule(TComponent* owner = nullptr);
    TDSServerProject* ProjectComponent;
};

class HOSTTIERSERVERDESIGN_EXPORT TDSWebBrokerExpertsCreatorsModule : public TDSServerExpertsCreatorsModule {
public:
    using TDSServerExpertsCreatorsModule::TDSServerExpertsCreatorsModule;
};

// ---- the project wizards' registration ---------------------------------------------

// The personality's gallery categories: "Kestrix.Ornith.New" (or
// "Kestrix.Corvane.New") and below it "Kestrix.Ornith.RezaVeza" (or
// "Kestrix.Corvane.RezaVeza"); answers the latter's id.
HOSTTIERSERVERDESIGN_EXPORT QString RezaVezaCategoryId(const QString& personality);
HOSTTIERSERVERDESIGN_EXPORT QString NewCategoryId(const QString& personality);
namespace kx {
// Makes sure of the categories above and registers a gallery project wizard
// (author "Vantrel", platforms "Win32" and "Win64") in the RezaVeza
// category; the handle removes the wizard and the categories it added.
[[nodiscard]] HOSTTIERSERVERDESIGN_EXPORT RegistrationHandle
addServerProjectWizard(const QString& personality, const QString& id, const QString& name, const QString& comment,
                       const QString& icon, std::function<void()> execute);
} // namespace kx

// Runs a server project wizard's UI module for the personality with its
// platforms page shown; on Finish a creators module's project component is
// handed the answers by `pass`, then makes the project for the personality.
HOSTTIERSERVERDESIGN_EXPORT void
RunServerProjectWizard(TDSServerExpertsUIModule& ui, const QString& personality,
                       const std::function<void(TDSServerExpertsUIModule& ui, TDSServerProject& project)>& pass);

namespace kx {
// What the last server creators module's project component recorded
// (tests and journeys read it after the wizard ran).
HOSTTIERSERVERDESIGN_EXPORT QStringList lastServerProjectCalls();
} // namespace kx
