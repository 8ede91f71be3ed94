// The WSDL import wizard: Component > "Import WSDL..." and the gallery's
// "WSDL Importer".  Four pages in the host's page-graph wizards (language,
// WSDL location, SOAP version, import options); Finish imports the document
// headless, writes the unit in the chosen language and adds it to the
// active project as a new module (TWSDLModuleCreator), or overwrites the
// editor buffers of a unit of the same name already in the project.
//
// "WSDLImp.ini" (WSDLImpIniFileName): "Wizard State" holds the window's
// bounds, "RememberLastInput" and "LastWSDLDir"; "InputFiles" the last ten
// locations under "0".."9".  A location loses its "user:password@" before
// it is written; a password typed on the location page is kept in memory
// for the run only.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/GenWizard.h"
#include "webserviceeditors/WSDLImpConst.h"

#include "hostdesign/KestrixWizards.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostnetdesign/Xmlbindmgr.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMemIniFile;
class TWSDLWriter;
class TAction;
class TMenuItem;
struct IWSDLImporter;

// At most this many locations are remembered.
inline constexpr int kWSDLHistoryCount = 10;
inline constexpr int kWSDLImportHelpContext = 12300;

// "WSDLImp.ini" in the folder the host's services report (the bin folder),
// else the host program's folder.
WEBSERVICEEDITORS_EXPORT QString WSDLImpIniFileName();
// The values "0".."9" of section "InputFiles", in order, up to the first
// empty one.
WEBSERVICEEDITORS_EXPORT QStringList ReadWSDLFileHistory(const TMemIniFile& ini);
// A location as the history stores it: a URL of any scheme without its
// user information ("user:password@"); a path as it stands.
WEBSERVICEEDITORS_EXPORT QString HistoryLocation(const QString& location);
// The history of the "InputFiles" options: "0".."9" up to the first empty
// one, each as HistoryLocation gives it.
WEBSERVICEEDITORS_EXPORT QStringList LoadWSDLFileHistory(const TBindingOptions& history);
// Empties the options, then stores the first (at most) ten locations, each
// as HistoryLocation gives it, under "0", "1", ...
WEBSERVICEEDITORS_EXPORT void StoreWSDLFileHistory(TBindingOptions& history, const QStringList& locations);

// The creator of the module a writer fills: a unit of the writer's output
// name, placed beside the active project (without one, in the host's folder
// for new files).
class WEBSERVICEEDITORS_EXPORT TWSDLModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    // The writer is not owned.
    explicit TWSDLModuleCreator(TWSDLWriter* writer);
    QString GetCreatorType() override { return QStringLiteral("Unit"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return QStringLiteral("WSDLModule"); }
    QString GetImplFileName() override;
    QString GetIntfFileName() override;
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString&, const QString&, const QString&) override;
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return false; }
    bool GetShowSource() override { return true; }
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override;
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override;
    void FormCreated(const IPtr<IInterface>&) override {}

private:
    QString placed(const QString& ext) const;
    TWSDLWriter* FWSDLWriter;
    QString FFilePath;
};

class WEBSERVICEEDITORS_EXPORT TWSDLImporterWizard : public TInterfacedObject, public IMrWizard {
public:
    KX_INTERFACES(IMrWizard)
    TWSDLImporterWizard();
    ~TWSDLImporterWizard() override;

    // IMrWizard
    IPtr<IWizardPage> FirstPage() override;
    QString Caption() override { return QStringLiteral("Import WSDL"); }
    void Start() override;
    void Finish() override;
    void Cancel() override;
    IPtr<IMrHostWizard> GetWizard() override { return FWizard; }
    void SetWizard(const IPtr<IMrHostWizard>& wizard) override { FWizard = wizard; }
    int GetHelpContext() override { return kWSDLImportHelpContext; }
    QString GetPersonality() override { return FPersonality; }

    void SetPersonality(const QString& personality) { FPersonality = personality; }
    QString WSDLLocation() const { return FWSDLLocation; }
    TWSDLGenFlags WSDLGenFlags() const { return FWSDLGenFlags; }
    int SOAPVersion() const { return FSOAPVersion; }
    bool SkippedLanguagePage() const { return FSkippedLanguagePage; }
    const QStringList& WSDLFileHistory() const { return FWSDLFileHistory; }

    IPtr<IWizardPage> HandleLanguagePage(const IPtr<IWizardPage>& page);
    IPtr<IWizardPage> HandleWSDLLocationPage(const IPtr<IWizardPage>& page);
    IPtr<IWizardPage> HandleSOAPVersionPage(const IPtr<IWizardPage>& page);
    IPtr<IWizardPage> HandleWSDLOptionsPage(const IPtr<IWizardPage>& page);
    // Finish's import: the unit written and put into the project.
    void ImportWSDL();

private:
    void InitOptions();
    void LoadWSDLFileHistory();
    void SaveWSDLFileHistory();
    void OptionChanged(const QString& section, const QString& name, const QString& value);
    template <class Page>
    bool CreatePage(TWizardPageKind kind, IPtr<Page>& page, const QString& name);
    void SetImage(const IPtr<IWizardPage>& page, const QString& resourceName);
    void saveBounds();
    bool overwriteOpenModule(TWSDLWriter& writer, const QString& fileName);

    IPtr<IMrHostWizard> FWizard;
    IPtr<IChoicePage> FLanguagePage;
    IPtr<IWSDLImporterWizardLocationPage> FWSDLLocationPage;
    IPtr<IChoicePage> FSOAPVersionPage;
    IPtr<IOptionsPage> FWSDLOptionsPage;
    QString FPersonality;
    QString FWSDLLocation;
    QString FAuthenticationUserName, FAuthenticationPassword, FAuthenticationProxy;
    int FSOAPVersion = 0;
    TWSDLGenFlags FWSDLGenFlags;
    bool FSkippedLanguagePage = false;
    std::unique_ptr<TMemIniFile> FIniFile;
    std::unique_ptr<TBindingOptions> FUIOptions;
    std::unique_ptr<TBindingOptions> FWSDLHistory;
    QStringList FWSDLFileHistory;
};

// Runs the wizard through the host's wizards; an error of the import is
// shown as "WSDL Import Error", with `retry` offering to start again with
// the same language on Yes.  Without the host's wizards nothing happens.
WEBSERVICEEDITORS_EXPORT void RunWSDLImportWizard(bool retry);

// The gallery item "WSDL Importer" of a personality.
class WEBSERVICEEDITORS_EXPORT TWSDLImportWizard : public TGenericWizard {
public:
    explicit TWSDLImportWizard(const QString& personality);
    // The wizard without the retry question: errors reach the host.
    void Execute() override;
};

// Component > "Import WSDL...".
class WEBSERVICEEDITORS_EXPORT TSOAPMenus {
public:
    TSOAPMenus();
    ~TSOAPMenus();
    void DoImportWSDLExecute();
    TMenuItem* MenuItem() const;
    TAction* Command() const;

private:
    struct Handles;
    std::unique_ptr<Handles> FHandles;
};

// The task dialog's text after a failed import of `location`: the
// failure, then (ErrorText) the offer to try again.
WEBSERVICEEDITORS_EXPORT QString WSDLImportFailureText(const QString& location, const QString& message);
WEBSERVICEEDITORS_EXPORT QString WSDLImportErrorText(const QString& location, const QString& message);

namespace WSDLImporterWizard {
WEBSERVICEEDITORS_EXPORT void Register();
WEBSERVICEEDITORS_EXPORT void finalization();
} // namespace WSDLImporterWizard

namespace SoapIdeReg {
WEBSERVICEEDITORS_EXPORT void Register();
WEBSERVICEEDITORS_EXPORT void finalization();
} // namespace SoapIdeReg
