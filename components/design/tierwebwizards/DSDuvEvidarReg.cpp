// The multi-tier server's web registrations (DSDuvEvidarReg.h).
#include "tierwebwizards/DSDuvEvidarReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hosttierserverdesign/TierServerExperts.h"
#include "rezaveza/ServerComponents.h"

namespace DSDuvEvidarReg {

namespace {
// Owns what Register() adds until finalization() resets it.
kx::RegistrationList gRegistrations;
// Kept apart from the list because initialization() fills it, not Register().
kx::RegistrationHandle gWizardType;
} // namespace

// The descriptor that Register() passes to the registry; its function creates an editor for a
// given designer.
const TSelectionEditorClassInfo TDSCustomHTTPServiceFileDispatcherSelectionEditor::Class{
    QStringLiteral("TDSCustomHTTPServiceFileDispatcherSelectionEditor"),
    [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* {
        return new TDSCustomHTTPServiceFileDispatcherSelectionEditor(designer);
    }};

// Scans the components of the designer's root, not the selection, so a handler on an unselected
// dispatcher counts as well.
void TDSCustomHTTPServiceFileDispatcherSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    // Without a designer or a root there is nothing to scan, and no unit is required.
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (auto* d = dynamic_cast<TDSCustomHTTPServiceFileDispatcher*>(root->Components(i));
            d && (d->AfterDispatch || d->BeforeDispatch)) {
            // Returning at the first match keeps the unit from being reported twice: with three
            // dispatchers, two of them handled, proc is called once.
            proc(sDSHTTPCommonUnit);
            return;
        }
}

// Creates the wizard's answers module, runs the wizard on it and copies the answers into the
// project in the callback.
void ExecuteWebBrokerWizard(const QString& personality)
{
    auto ui = TCustomExpertsWizard::Create<TDSWebBrokerExpertsUIModule>();
    // The callback captures personality by reference, so it may only run while this call is still
    // active.
    RunServerProjectWizard(*ui, personality,
                           [&personality](TDSServerExpertsUIModule& answers, TDSServerProject& project) {
                               // The cast is unchecked; it relies on answers being the web-broker
                               // module created above and passed in through its base type.
                               auto& ui = static_cast<TDSWebBrokerExpertsUIModule&>(answers);
                               // The order of these setters is part of the tested behaviour: the
                               // package's test compares the recorded calls one by one, from
                               // PlatformTypes to ApacheInfo.
                               project.SetPlatformTypes(ui.PlatformTypes);
                               project.SetFrameworkType(ui.FrameworkType);
                               project.SetPersonality(personality);
                               project.SetProjectType(ui.ProjectType);
                               project.SetHTTPPort(ui.HTTPPort);
                               project.SetHTTPS(ui.HTTPS);
                               project.SetServerFeatures(ui.ServerFeatures);
                               project.SetSelectedClassName(ui.SelectedClassName);
                               project.SetCertFileInfo(ui.CertFileInfo);
                               project.SetWebModuleAnswer(ui.WebModuleAnswer);
                               project.SetApacheInfo(ui.ApacheInfo);
                           });
}

// Adds the wizard type separately from Register(), so a caller that has run finalization() needs
// this call as well to get the type back.
void initialization() { gWizardType = kx::addSupportedWizardType(2); }

void Register()
{
    // The selection editor is bound to the custom dispatcher class, while the palette gets the
    // concrete classes.
    gRegistrations << kx::addComponents(sRezaVezaServerPalettePage,
                                        {{TDSHTTPService::Class(), &typeid(TDSHTTPService)},
                                         {TDSHTTPServiceFileDispatcher::Class(), &typeid(TDSHTTPServiceFileDispatcher)},
                                         {TDSHTTPWebDispatcher::Class(), &typeid(TDSHTTPWebDispatcher)}})
                   << kx::addSelectionEditor(TDSCustomHTTPServiceFileDispatcher::Class(),
                                             &TDSCustomHTTPServiceFileDispatcherSelectionEditor::Class);
    // Registers the wizard once per personality under the same identifier, so it shows up twice in
    // the host's report. The lambda copies personality because it runs long after the loop
    // variable is gone.
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")})
        gRegistrations << kx::addServerProjectWizard(
            personality, QStringLiteral("Vantrel.NewRezaVezaWebApp"), sWebServerName, sWebServerComment,
            QStringLiteral("NEWREZAVEZAWEBAPPICON"), [personality] { ExecuteWebBrokerWizard(personality); });
}

// Undoes both Register() and initialization(), in reverse order of their setup.
void finalization()
{
    gRegistrations.reset();
    gWizardType.reset();
}

} // namespace DSDuvEvidarReg
