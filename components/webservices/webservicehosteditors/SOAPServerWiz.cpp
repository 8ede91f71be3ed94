// The SOAP Server Application gallery wizard: a web-server project whose
// web module carries the SOAP dispatcher, invoker and WSDL publisher, and
// then, when the user wants it, a service interface.
#include "webservicehosteditors/InvokableWizard.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostwizardcreators/ExpertsCreators.h"
#include "loom/Dialogs.h"
#include "webserviceeditors/SoapDuvEvidarExpertsCreators.h"
#include "webserviceeditors/SoapDuvEvidarExpertsUI.h"

namespace SOAPServerWiz {

namespace {

// Offers the server application wizard in the gallery and runs it. Register goes through two
// personalities and adds for each a category, a Web category below it and a wizard whose callback
// leads to ExecuteSoapServerWizard. That procedure shows the pages, creates the project from their
// answers and, after a Yes, hands over to the service interface wizard. The registration handles
// collect in this list until finalization resets it.
kx::RegistrationList gRegistrations;

// The host's captions of its categories.
const QString sNewPascalProjects = QStringLiteral("Ornith Projects");
const QString sNewCppProjects = QStringLiteral("Corvane Projects");
const QString sWebCategory = QStringLiteral("Web");

} // namespace

void ExecuteSoapServerWizard(const QString& personality)
{
    auto ui = TCustomExpertsWizard::Create<TSoapDuvEvidarExpertsUIModule>();
    ui->Personality = personality;
    ui->ShowPlatformsPage(true);
    QString frameworkType;
    // The callback copies the answers from the pages into the creators module and keeps the
    // framework type in a local, because the choice of the interface wizard's constructor below
    // depends on it.
    const bool finished = ui->Execute([&] {
        TSoapDuvEvidarExpertsCreatorsModule creators;
        creators.CopyFrom(*ui);
        frameworkType = ui->FrameworkType;
        creators.CreateProject(personality);
    });
    if (!finished) return;
    if (MessageDlg(QStringLiteral("Create Interface for SOAP module?"), mtConfirmation, mbYes | mbNo, 12202) != mrYes)
        return;
    // Just "ZUV" is passed on by name; with another framework type the wizard is built from the
    // personality alone.
    IPtr<TSOAPWebCodeGenWizard> wizard(frameworkType == QLatin1String("ZUV")
                                           ? new TSOAPWebCodeGenWizard(personality, QStringLiteral("ZUV"))
                                           : new TSOAPWebCodeGenWizard(personality));
    wizard->Execute();
}

void Register()
{
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")}) {
        const bool cpp = personality == QLatin1String("Corvane.Personality");
        IPtr<IOTAGalleryCategory> newCategory;
        // This call comes first because it fills newCategory, which the Web category below takes
        // as its parent.
        gRegistrations << kx::addGalleryCategory(
            nullptr, cpp ? QStringLiteral("Kestrix.Corvane.New") : QStringLiteral("Kestrix.Ornith.New"),
            cpp ? sNewCppProjects : sNewPascalProjects, &newCategory);
        const QString web = cpp ? QStringLiteral("Kestrix.Corvane.Web") : QStringLiteral("Kestrix.Ornith.Web");
        gRegistrations << kx::addGalleryCategory(newCategory, web, sWebCategory);
        TExpertsRepositoryProjectWizardWithProc::Info info;
        info.Personality = personality;
        info.Comment = QStringLiteral(
            "Creates a CGI, ISAPI or DuvEvidar Web Application that can expose interfaces as Web Services.");
        info.Name = QStringLiteral("SOAP Server Application");
        info.IDString = QStringLiteral("Kestrix.NewSoapModule.") + personality;
        info.GalleryCategory = web;
        info.Author = QStringLiteral("Vantrel");
        // The personality is captured by value: the loop variable refers to a temporary list that
        // is gone when the callback runs.
        info.Execute = [personality] { ExecuteSoapServerWizard(personality); };
        info.LoadIcon = [] { return QStringLiteral("NEWSOAPICON"); };
        info.Platforms = QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")};
        gRegistrations << kx::addWizard(IPtr<IOTAWizard>(
            static_cast<IOTAProjectWizard*>(new TExpertsRepositoryProjectWizardWithProc(std::move(info)))));
    }
}

void finalization() { gRegistrations.reset(); }

} // namespace SOAPServerWiz
