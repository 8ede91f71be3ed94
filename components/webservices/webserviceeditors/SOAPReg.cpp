// The SOAP client components' registrations and editors (SOAPReg.h).
#include "webserviceeditors/SOAPReg.h"

#include "webserviceeditors/WSDLImporterWizard.h"

#include "hostcore/Folders.h"
#include "hostcore/RegistrationList.h"
#include "loom/Dialogs.h"
#include "loom/OpenDialogOptions.h"
#include "rtl/IniFiles.h"
#include "rtl/Paths.h"
#include "soap/SOAPComponents.h"

namespace {

// Registers the SOAP client components with their property and selection editors, and implements
// those editors. Register gathers the registrations in gRegistrations, which finalization resets.
// The service and port lists share one path: checkedRIO raises when something needed is absent,
// activate loads the WSDL with the web node's settings, and WSDLItemsObj then supplies the names.
// The location editor works from FInputFiles instead, which GetAttributes fills and GetValues
// hands out, so the attributes have to be asked for first.
template <class E>
TPropertyEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new E(designer, count); }};
}

template <class E>
TSelectionEditorClassInfo selectionClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer) -> TBaseSelectionEditor* { return new E(designer); }};
}

// Holds the registrations from Register until finalization; a registration not added here would
// not be covered by that reset.
kx::RegistrationList gRegistrations;

// The RIO whose WSDL document is asked, after the checks both lists make.
THTTPRIO& checkedRIO(TPersistent* component)
{
    // The cast gives null both for a null component and for one of another class, so both end in
    // the same exception as an empty location.
    auto* rio = dynamic_cast<THTTPRIO*>(component);
    if (!rio) throw Exception(SNoWSDLLocation);
    if (rio->WSDLLocation.isEmpty()) throw Exception(SNoWSDLLocation);
    if (!rio->HTTPWebNode) throw Exception(SNoHTTPWebNode);
    return *rio;
}

bool activate(THTTPRIO& rio)
{
    // Dereferences HTTPWebNode without a test, so call this only with a RIO that has passed
    // checkedRIO.
    const THTTPReqResp& node = *rio.HTTPWebNode;
    return rio.ActivateWSDL(node.UserName, node.Password, node.Proxy);
}

} // namespace

// Register hands out the addresses of these objects, so they need static storage and must outlast
// the registrations.
const TPropertyEditorClassInfo TWSDLProperty::Class = editorClass<TWSDLProperty>("TWSDLProperty");
const TPropertyEditorClassInfo TWSDLRIOServiceProperty::Class =
    editorClass<TWSDLRIOServiceProperty>("TWSDLRIOServiceProperty");
const TPropertyEditorClassInfo TWSDLRIOPortProperty::Class = editorClass<TWSDLRIOPortProperty>("TWSDLRIOPortProperty");
const TPropertyEditorClassInfo TWSDLLocationProperty::Class =
    editorClass<TWSDLLocationProperty>("TWSDLLocationProperty");
const TPropertyEditorClassInfo THTTPClientCertProperty::Class =
    editorClass<THTTPClientCertProperty>("THTTPClientCertProperty");
const TSelectionEditorClassInfo THTTPRioSelectionEditor::Class =
    selectionClass<THTTPRioSelectionEditor>("THTTPRioSelectionEditor");
const TSelectionEditorClassInfo THTTPReqRespSelectionEditor::Class =
    selectionClass<THTTPReqRespSelectionEditor>("THTTPReqRespSelectionEditor");

void TWSDLProperty::GetValues(const TGetStrProc& proc)
{
    // The list is complete before the first proc call, so an exception from GetValueList leaves
    // the receiver without partial entries.
    QStringList list;
    GetValueList(list);
    for (const QString& entry : list) proc(entry);
}

void TWSDLRIOServiceProperty::GetValueList(QStringList& list)
{
    THTTPRIO& rio = checkedRIO(GetComponent(0));
    // Without an items object, or when activation answers false, the list stays empty and no
    // exception is raised here.
    if (rio.WSDLItemsObj && activate(rio)) list << rio.WSDLItemsObj->GetServices();
}

void TWSDLRIOPortProperty::GetValueList(QStringList& list)
{
    auto* component = dynamic_cast<THTTPRIO*>(GetComponent(0));
    // Unlike the service list, this one stays quietly empty for another component class or an
    // absent items object; only then do the raising checks of checkedRIO apply.
    if (!component || !component->WSDLItemsObj) return;
    THTTPRIO& rio = checkedRIO(component);
    if (!activate(rio)) return;
    // Checked after activation, so an empty service is reported only once the WSDL is active.
    if (rio.Service.isEmpty()) throw Exception(SNoService);
    list << rio.WSDLItemsObj->GetPortsForService(rio.Service);
}

TPropertyAttributes TWSDLLocationProperty::GetAttributes()
{
    // Cleared before reading, so a failed read cannot leave entries of an earlier call behind; the
    // property then offers the dialog instead of a list.
    FInputFiles.clear();
    try {
        const TMemIniFile ini(IncludeTrailingPathDelimiter(fnBinDir()) + QStringLiteral("WSDLImp.ini"));
        FInputFiles = ini.ReadSectionValues(QStringLiteral("InputFiles"));
    } catch (const Exception&) {
        // An unreadable file offers no history.
    }
    if (!FInputFiles.isEmpty()) return {paValueList, paRevertable, TPropertyAttribute(10)};
    return {paDialog, paRevertable, TPropertyAttribute(10)};
}

void TWSDLLocationProperty::GetValues(const TGetStrProc& proc)
{
    for (const QString& line : FInputFiles) {
        // Only the text up to the first equals sign is dropped: "1=svc?x=y" gives "svc?x=y". A
        // line without one is passed on whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        proc(eq < 0 ? line : line.mid(eq + 1));
    }
}

void TWSDLLocationProperty::Edit()
{
    TOpenOptionsDialog dialog;
    dialog.Title = QStringLiteral("Open");
    dialog.FileName = GetValue();
    dialog.Options << TOpenOption::PathMustExist;
    dialog.Filter = QStringLiteral("WSDL files (*.wsdl)|*.wsdl|XML files (*.xml)|*.xml");
    if (dialog.Execute()) SetValue(dialog.FileName);
}

TPropertyAttributes THTTPClientCertProperty::GetAttributes()
{
    TPropertyAttributes a = TPropertyEditor::GetAttributes();
    a << paDialog << paReadOnly << paValueEditable;
    return a;
}

void THTTPClientCertProperty::Edit()
{
    auto* node = dynamic_cast<THTTPReqResp*>(GetComponent(0));
    // The dialog fills in an existing certificate object and creates none, so without one there is
    // nothing to edit.
    if (!node || !node->ClientCertificate) return;
    soap::TCertificate chosen;
    // The choice goes into a local first, so leaving the dialog without one keeps the component's
    // certificate unchanged.
    if (!soap::SelectCertificate(nullptr, QStringLiteral("Vantrel SOAP"),
                                 QStringLiteral("Select a Client Certificate to be used at runtime"), chosen))
        return;
    TClientCert& cert = *node->ClientCertificate;
    cert.Subject = chosen.Subject;
    cert.Issuer = chosen.Issuer;
    cert.FriendlyName = chosen.FriendlyName;
    // The serial number and certificate name have a place only in the extended class; a plain
    // TClientCert receives the three fields above.
    if (auto* ex = dynamic_cast<TClientCertEx*>(&cert)) {
        ex->SerialNum = chosen.SerialNum;
        ex->CertName = chosen.Name;
    }
    // The fields were set directly and not through SetValue, so the designer has to be told of the
    // change. There may be no designer.
    if (Designer()) Designer()->Modified();
}

void THTTPRioSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    proc(QStringLiteral("Soap.InvokeRegistry"));
    proc(QStringLiteral("System.Net.URLClient"));
}

void THTTPReqRespSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    proc(QStringLiteral("System.Net.URLClient"));
    proc(QStringLiteral("System.Net.HttpClient"));
}

namespace SOAPReg {

void Register()
{
    const QString string = QStringLiteral("string");
    gRegistrations << kx::addComponents(QStringLiteral("WebServices"),
                                        {{THTTPRIO::Class(), &typeid(THTTPRIO)},
                                         {THTTPReqResp::Class(), &typeid(THTTPReqResp)},
                                         {TOPToSoapDomConvert::Class(), &typeid(TOPToSoapDomConvert)}})
                   << kx::addPropertyEditor(string, THTTPRIO::Class(), QStringLiteral("Port"),
                                            &TWSDLRIOPortProperty::Class)
                   << kx::addPropertyEditor(string, THTTPRIO::Class(), QStringLiteral("Service"),
                                            &TWSDLRIOServiceProperty::Class)
                   << kx::addPropertyEditor(string, THTTPRIO::Class(), QStringLiteral("WSDLLocation"),
                                            &TWSDLLocationProperty::Class)
                   << kx::addPropertyEditor(QStringLiteral("TComponent"), THTTPReqResp::Class(),
                                            QStringLiteral("ClientCertificate"), &THTTPClientCertProperty::Class)
                   << kx::addSelectionEditor(THTTPRIO::Class(), &THTTPRioSelectionEditor::Class)
                   << kx::addSelectionEditor(THTTPReqResp::Class(), &THTTPReqRespSelectionEditor::Class);
}

void finalization() { gRegistrations.reset(); }

} // namespace SOAPReg
