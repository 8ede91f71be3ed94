// The SOAP server application wizard's UI and creators modules
// (SoapDuvEvidarExpertsUI.h, SoapDuvEvidarExpertsCreators.h).
#include "webserviceeditors/SoapDuvEvidarExpertsCreators.h"
#include "webserviceeditors/SoapDuvEvidarExpertsUI.h"

#include <QFile>

// Adapts the general web server wizard to SOAP server applications. The UI module sets the
// caption, help context, pages and picture; the creators module sets the template properties and
// supplies the form text. Markers such as [!HTTPSoapInvoker] in that text match property names set
// in UpdateProperties, so both have to change together.
void TSoapDuvEvidarExpertsUIModule::DataModuleCreate()
{
    // The base class runs first, so that the settings below are not overwritten by its own.
    TInetExpertsUIModule::DataModuleCreate();
    Caption = QStringLiteral("New SOAP Server Application");
    HelpContext = 12202;
    EnablePages();
    // The callback captures this, so it must not be called after the module is gone.
    OnLoadImage = [this](QPixmap& image) { return WebServerProjectWizardLoadImage(image); };
}

bool TSoapDuvEvidarExpertsUIModule::WebServerProjectWizardLoadImage(QPixmap& image)
{
    // The package's bitmap resource; a missing one leaves the image empty.
    QPixmap loaded(QStringLiteral(":/webserviceeditors/NEWPROJECTWIZARD.png"));
    // The caller's image is assigned only after a successful load; answering false leaves it as it
    // was.
    if (loaded.isNull()) return false;
    image = loaded;
    return true;
}

// The invoker marker appears in the dispatcher's reference as well as in the object's name and
// class, so all three stay in step: HTTPSoapCppInvoker gives HTTPSoapCppInvoker1 of class
// THTTPSoapCppInvoker. The form also names a DefaultHandlerAction method, which the module's
// source has to provide.
const QString sSoapWebModuleFormText =
    QStringLiteral("object [!FormIdent]: T[!FormIdent]\n"
                   "  OldCreateOrder = False\n"
                   "  Actions = <\n"
                   "    item\n"
                   "      Default = True\n"
                   "      Name = 'DefaultHandler'\n"
                   "      PathInfo = '/'\n"
                   "      OnAction = [!FormIdent]DefaultHandlerAction\n"
                   "    end>\n"
                   "  Left = 271\n"
                   "  Top = 114\n"
                   "  Height = 230\n"
                   "  Width = 415\n"
                   "  object HTTPSoapDispatcher1: THTTPSoapDispatcher\n"
                   "    Dispatcher = [!HTTPSoapInvoker]1\n"
                   "    WebDispatch.PathInfo = 'soap*'\n"
                   "    Left = 60\n"
                   "    Top = 11\n"
                   "  end\n"
                   "  object [!HTTPSoapInvoker]1: T[!HTTPSoapInvoker]\n"
                   "    Converter.Options = [soSendMultiRefObj, soTryAllSchema, soUTF8InHeader]\n"
                   "    Left = 60\n"
                   "    Top = 67\n"
                   "  end\n"
                   "  object WSDLHTMLPublish1: TWSDLHTMLPublish\n"
                   "    WebDispatch.MethodType = mtAny\n"
                   "    WebDispatch.PathInfo = 'wsdl*'\n"
                   "    PublishOptions = [poUTF8ContentType]\n"
                   "    AdminEnabled = False\n"
                   "    Left = 60\n"
                   "    Top = 123\n"
                   "  end\n"
                   "end\n");

void TSoapDuvEvidarExpertsCreatorsModule::UpdateProperties()
{
    TInetExpertsCreatorsModule::UpdateProperties();
    SetProperty(etIntf, QStringLiteral("SOAPWebModuleIntf"), QStringLiteral("TRUE"));
    SetProperty(etSource, QStringLiteral("SoapWebModuleSource"), QStringLiteral("TRUE"));
    SetProperty(etForm, QStringLiteral("WebModuleOFMSource"), QStringLiteral("TRUE"));
    // One personality gets the Pascal invoker; every other value, an empty one included, gets the
    // C++ invoker.
    SetProperty(etForm, QStringLiteral("HTTPSoapInvoker"),
                Personality == QLatin1String("Ornith.Personality") ? QStringLiteral("HTTPSoapPascalInvoker")
                                                                   : QStringLiteral("HTTPSoapCppInvoker"));
    FormText = sSoapWebModuleFormText;
}

void TSoapDuvEvidarExpertsCreatorsModule::CreateModules() { TInetExpertsCreatorsModule::CreateModules(); }
