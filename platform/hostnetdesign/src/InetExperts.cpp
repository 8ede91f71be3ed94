// The host's internet wizard modules (InetExperts.h).
#include "hostnetdesign/InetExperts.h"

#include "hostdesign/ModuleCreation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

// The combo box of the project-type page shows these names; a value outside the enumeration gives
// an empty string.
QString InetProjectTypeName(TInetProjectType type)
{
    switch (type) {
    case ptCGI: return QStringLiteral("CGI");
    case ptISAPI: return QStringLiteral("ISAPI");
    case ptStandAlone: return QStringLiteral("StandAlone");
    case ptApache: return QStringLiteral("Apache");
    }
    return {};
}

// May be called again: the page count, taken before the inherited call can add pages, tells the
// first call from later ones, so the project-type page is added once.
void TInetExpertsUIModule::DataModuleCreate()
{
    const bool first = PageCount() == 0;
    TCustomExpertsWizard::DataModuleCreate();
    if (!first) return;
    // The page is built by this function, which captures the module itself; the module must
    // therefore outlive the wizard's use of it.
    AddPage(sInetProjectTypePageId,
            [this](IWizard* w, QWidget* parent) { return new TInetProjectTypeFrame(w, parent, this); });
    // This call is virtual: in a derived module its own EnablePages runs here, before whatever
    // that module does after the inherited DataModuleCreate returns.
    EnablePages();
}

void TInetExpertsUIModule::EnablePages() { EnablePage(sInetProjectTypePageId, true); }

namespace {
// Adds a labelled field whose parent widget owns it. The object name is the only link to the field
// afterwards, since the frame keeps no pointers and finds its fields by name.
template <class W>
W* add(QFormLayout* form, QWidget* parent, const char* name, const QString& label)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    form->addRow(label, w);
    return w;
}
} // namespace

TInetProjectTypeFrame::TInetProjectTypeFrame(IWizard* wizard, QWidget* parent, TInetExpertsUIModule* module)
    : TExpertsFrame(wizard, parent, module, QStringLiteral("Web server type")), inet_(module)
{
    auto* form = new QFormLayout(this);
    auto* type = add<QComboBox>(form, this, "cmbProjectType", QStringLiteral("&Server type:"));
    // The items must stand in the order of the enumeration, because ReadAnswers and WriteAnswers
    // convert directly between index and ordinal: ptStandAlone is 2 and so is its item.
    for (TInetProjectType t : {ptCGI, ptISAPI, ptStandAlone, ptApache}) type->addItem(InetProjectTypeName(t));
    add<QLineEdit>(form, this, "edHTTPPort", QStringLiteral("HTTP &port:"));
    auto* https = new QCheckBox(QStringLiteral("&HTTPS"), this);
    https->setObjectName(QStringLiteral("cbHTTPS"));
    form->addRow(QString(), https);
    add<QLineEdit>(form, this, "edCertFile", QStringLiteral("&Certificate file:"));
    add<QLineEdit>(form, this, "edKeyFile", QStringLiteral("&Key file:"));
    add<QLineEdit>(form, this, "edRootCertFile", QStringLiteral("&Root certificate file:"));
    add<QLineEdit>(form, this, "edKeyPassword", QStringLiteral("Key file pass&word:"))
        ->setEchoMode(QLineEdit::Password);
    add<QLineEdit>(form, this, "edApacheModule", QStringLiteral("&Apache module:"));
}

// Fills the fields from the module. The names must match those given in the constructor, as the
// result of findChild is used without a test for null.
void TInetProjectTypeFrame::ReadAnswers()
{
    findChild<QComboBox*>(QStringLiteral("cmbProjectType"))->setCurrentIndex(int(inet_->ProjectType));
    findChild<QLineEdit*>(QStringLiteral("edHTTPPort"))->setText(QString::number(inet_->HTTPPort));
    findChild<QCheckBox*>(QStringLiteral("cbHTTPS"))->setChecked(inet_->HTTPS);
    findChild<QLineEdit*>(QStringLiteral("edCertFile"))->setText(inet_->CertFileInfo.CertFile);
    findChild<QLineEdit*>(QStringLiteral("edKeyFile"))->setText(inet_->CertFileInfo.KeyFile);
    findChild<QLineEdit*>(QStringLiteral("edRootCertFile"))->setText(inet_->CertFileInfo.RootCertFile);
    findChild<QLineEdit*>(QStringLiteral("edKeyPassword"))->setText(inet_->CertFileInfo.KeyFilePassword);
    findChild<QLineEdit*>(QStringLiteral("edApacheModule"))->setText(inet_->ApacheInfo.ModuleName);
}

// Checks the port first and stores afterwards, so a refused page leaves every answer in the module
// as it was.
bool TInetProjectTypeFrame::WriteAnswers()
{
    bool ok = false;
    // Blanks around the number are dropped, so " 8080 " gives 8080; an empty field or "80a" leaves
    // ok false.
    const int port = findChild<QLineEdit*>(QStringLiteral("edHTTPPort"))->text().trimmed().toInt(&ok);
    // 1 and 65535 still pass, 0 and 65536 do not. The port is the only answer checked; file names
    // are taken as typed.
    if (!ok || port < 1 || port > 65535) return false;
    inet_->ProjectType = TInetProjectType(findChild<QComboBox*>(QStringLiteral("cmbProjectType"))->currentIndex());
    inet_->HTTPPort = port;
    inet_->HTTPS = findChild<QCheckBox*>(QStringLiteral("cbHTTPS"))->isChecked();
    inet_->CertFileInfo.CertFile = findChild<QLineEdit*>(QStringLiteral("edCertFile"))->text();
    inet_->CertFileInfo.KeyFile = findChild<QLineEdit*>(QStringLiteral("edKeyFile"))->text();
    inet_->CertFileInfo.RootCertFile = findChild<QLineEdit*>(QStringLiteral("edRootCertFile"))->text();
    inet_->CertFileInfo.KeyFilePassword = findChild<QLineEdit*>(QStringLiteral("edKeyPassword"))->text();
    // The page has no field for HandlerName, which keeps its value.
    inet_->ApacheInfo.ModuleName = findChild<QLineEdit*>(QStringLiteral("edApacheModule"))->text();
    return true;
}

// Takes the answers as they are at this moment; later changes in the wizard need another call. The
// key password travels inside CertFileInfo. FormText is no answer of the wizard and has to be set
// separately, before CreateModules.
void TInetExpertsCreatorsModule::CopyFrom(const TInetExpertsUIModule& ui)
{
    PlatformTypes = ui.PlatformTypes;
    FrameworkType = ui.FrameworkType;
    Personality = ui.Personality;
    ProjectType = ui.ProjectType;
    HTTPPort = ui.HTTPPort;
    HTTPS = ui.HTTPS;
    CertFileInfo = ui.CertFileInfo;
    ApacheInfo = ui.ApacheInfo;
}

namespace {

// The web module: the form text filtered, a short source of the host's.
class TWebModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    TWebModuleCreator(TInetExpertsCreatorsModule* module) : module_(module) {}
    QString GetCreatorType() override { return QStringLiteral("Form"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    // The owner is the project the creators module holds when the host asks, so that project has
    // to be made before the web module.
    IPtr<IInterface> GetOwner() override { return IPtr<IInterface>(module_->Project().get()); }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return QStringLiteral("TWebModule"); }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    // Takes its text from NewImplFile, so both ways of asking for the source give the same result.
    QString NewImplSource(const QString& m, const QString& f, const QString& a) override
    {
        return NewImplFile(m, f, a)->GetSource();
    }
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    // Without a form template there is no form file and the result is null. Otherwise FormIdent
    // must be set before the text is filtered, since the name is known only now, when the host
    // passes it in.
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString&) override
    {
        if (module_->FormText.isEmpty()) return {};
        const IPtr<IExpertFilter> filter = module_->FilterFor(etForm);
        filter->SetVariable(QStringLiteral("FormIdent"), FormIdent);
        return StringToIOTAFile(filter->FilterText(module_->FormText));
    }
    // Writes one comment line per property, the interface template's first, then the source
    // template's. The map runs in key order, so equal properties give equal text; a key that both
    // templates have is listed twice.
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent, const QString&) override
    {
        QString text = QStringLiteral("// Web module %1 (%2)\n").arg(ModuleIdent, FormIdent);
        for (TExpertsTemplate t : {etIntf, etSource}) {
            const QMap<QString, QString> p = module_->Properties(t);
            // Key and value go in with a single arg call, so a "%2" inside a key is kept as text
            // and not replaced by the value.
            for (auto it = p.begin(); it != p.end(); ++it)
                text += QStringLiteral("// %1=%2\n").arg(it.key(), it.value());
        }
        return StringToIOTAFile(text);
    }
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override { return {}; }
    void FormCreated(const IPtr<IInterface>&) override {}

private:
    // A plain pointer that does not keep the module alive: the module must exist as long as the
    // host may call this creator.
    TInetExpertsCreatorsModule* module_;
};

} // namespace

// The inherited step comes first, so its work on the template properties is done before the
// creator reads them.
void TInetExpertsCreatorsModule::CreateModules()
{
    TCustomExpertsProject::CreateModules();
    // Recorded before the service is asked for, so the entry appears even when no module creation
    // service is there and no web module is made.
    Calls << QStringLiteral("CreateModules");
    if (const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices()))
        creation->CreateModule(IPtr<IOTACreator>(new TWebModuleCreator(this)));
}
