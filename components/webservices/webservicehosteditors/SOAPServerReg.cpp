// The SOAP server components' registrations (SOAPServerReg.h).
#include "webservicehosteditors/SOAPServerReg.h"

#include "duvevidar/WebModule.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DataModuleDesigner.h"
#include "soap/SOAPComponents.h"

namespace {
// Collects the handles made in Register, so that finalization can let go of them together.
kx::RegistrationList gRegistrations;
} // namespace

// Register passes the address of this object, so it needs static storage; the lambda creates an
// editor for the designer it is given.
const TSelectionEditorClassInfo THTTPSOAPPascalInvokerSelectionEditor::Class{
    QStringLiteral("THTTPSOAPPascalInvokerSelectionEditor"),
    [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* {
        return new THTTPSOAPPascalInvokerSelectionEditor(designer);
    }};
const TSelectionEditorClassInfo TWSDLHTMLPublishSelectionEditor::Class{
    QStringLiteral("TWSDLHTMLPublishSelectionEditor"), [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* {
        return new TWSDLHTMLPublishSelectionEditor(designer);
    }};

// Reports through the callback, one call per name, the units that a form using the Pascal invoker
// needs.
void THTTPSOAPPascalInvokerSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    proc(QStringLiteral("Soap.InvokeRegistry"));
    proc(QStringLiteral("Soap.WSDLIntf"));
}

void TWSDLHTMLPublishSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    for (const char* unit : {"System.TypInfo", "Soap.WebServExp", "Soap.WSDLBind", "Xml.XMLSchema"})
        proc(QString::fromLatin1(unit));
}

namespace SOAPServerReg {

void Register()
{
    // The SOAP server application's web module opens in the data-module
    // designer with its actions.
    duvevidar::RegisterWebModuleClasses();
    // RegisterWebModuleClasses returns no handle, so its undo call is wrapped in one and is kept
    // in the same list as the other registrations.
    gRegistrations << kx::RegistrationHandle([] { duvevidar::UnregisterWebModuleClasses(); })
                   << kx::addDataModuleClass(TWebModule::Class());
    const QString page = QStringLiteral("WebServices");
    // Each entry pairs a component's class reference with its C++ type. The two invokers are added
    // to the same page, but only the Pascal one gets a selection editor below.
    gRegistrations << kx::addComponents(page, {{THTTPSoapDispatcher::Class(), &typeid(THTTPSoapDispatcher)},
                                               {TWSDLHTMLPublish::Class(), &typeid(TWSDLHTMLPublish)}})
                   << kx::addComponents(page, {{THTTPSoapPascalInvoker::Class(), &typeid(THTTPSoapPascalInvoker)}})
                   << kx::addComponents(page, {{THTTPSoapCppInvoker::Class(), &typeid(THTTPSoapCppInvoker)}})
                   << kx::addSelectionEditor(THTTPSoapPascalInvoker::Class(),
                                             &THTTPSOAPPascalInvokerSelectionEditor::Class)
                   << kx::addSelectionEditor(TWSDLHTMLPublish::Class(), &TWSDLHTMLPublishSelectionEditor::Class);
}

// Resetting the list also drops the wrapped handle, whose function unregisters the web module
// classes.
void finalization() { gRegistrations.reset(); }

} // namespace SOAPServerReg
