// The SOAP runtime's components as the designers see them: the HTTP
// client component with its web node and client certificate, the
// converter, and the server-side dispatcher, publisher and invokers, each
// a class-registry class with the published properties the editors read.
//
// THTTPRIO holds its WSDL document object (WSDLItemsObj) unless it was
// made without one; ActivateWSDL reads WSDLLocation into it through the
// document loader with the web node's login and proxy.
//
// The server-side components hold what their form files hold: the
// dispatcher its invoker and dispatch settings, the invokers their
// converter (with its options), the publisher its dispatch settings,
// publishing options and whether its administration page is on.
//
// Client certificates come from the certificate store, a folder of PEM
// files (CertificateStoreFolder); SelectCertificate shows them in a list
// through the dialog service.
#pragma once

#include "soap/Export.h"
#include "soap/WSDLItems.h"

#include "duvevidar/WebModule.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

// The client-certificate settings of a web node.
class SOAP_EXPORT TClientCert : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QString Subject, Issuer, FriendlyName;
};

// The extended kind also keeps the certificate's serial number and name.
class SOAP_EXPORT TClientCertEx : public TClientCert {
public:
    using TClientCert::TClientCert;
    static TPersistentClass Class();
    QString SerialNum, CertName;
};

class SOAP_EXPORT THTTPReqResp : public TComponent {
public:
    // With an extended client certificate unless told otherwise.
    explicit THTTPReqResp(TComponent* owner = nullptr, bool extendedCertificate = true);
    static TPersistentClass Class();
    QString URL, UserName, Password, Proxy;
    QString Agent = QStringLiteral("Kestrix SOAP 1.1");
    TClientCert* ClientCertificate = nullptr; // owned
};

class SOAP_EXPORT THTTPRIO : public TComponent {
public:
    explicit THTTPRIO(TComponent* owner = nullptr);
    ~THTTPRIO() override;
    static TPersistentClass Class();
    QString WSDLLocation, Service, Port, URL;
    QPointer<THTTPReqResp> HTTPWebNode;
    // The WSDL document object; null when the RIO was made without one.
    std::unique_ptr<soap::TWSDLItems> WSDLItemsObj;
    // Reads WSDLLocation into the document object with that login and
    // proxy; false when there is no object or the document cannot be read.
    bool ActivateWSDL(const QString& userName, const QString& password, const QString& proxy);
};

// The converter's options: bits of ConverterOptionNames, in that order.
class SOAP_EXPORT TOPToSoapDomConvert : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    qulonglong Options = 0;
};
// "soSendMultiRefObj", "soTryAllSchema", "soRootRefNodesToBody",
// "soDontSendEmptyNodes", "soUTF8InHeader".
SOAP_EXPORT QStringList ConverterOptionNames();

class SOAP_EXPORT THTTPSoapDispatcher : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    // The invoker requests go to.
    QPointer<TComponent> Dispatcher;
    TWebDispatch WebDispatch;
};

// The publishing options: bits of "poUTF8ContentType".
class SOAP_EXPORT TWSDLHTMLPublish : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    TWebDispatch WebDispatch;
    qulonglong PublishOptions = 0;
    bool AdminEnabled = false;
};

// An invoker, with its converter (a sub-component it owns).
class SOAP_EXPORT THTTPSoapInvoker : public TComponent {
public:
    explicit THTTPSoapInvoker(TComponent* owner = nullptr);
    TOPToSoapDomConvert* Converter = nullptr; // owned
};

class SOAP_EXPORT THTTPSoapPascalInvoker : public THTTPSoapInvoker {
public:
    using THTTPSoapInvoker::THTTPSoapInvoker;
    static TPersistentClass Class();
};

class SOAP_EXPORT THTTPSoapCppInvoker : public THTTPSoapInvoker {
public:
    using THTTPSoapInvoker::THTTPSoapInvoker;
    static TPersistentClass Class();
};

namespace soap {

// One certificate of the store: the validity dates, then the three
// descriptive texts, the serial number and the name.
struct TCertificate {
    QDateTime ValidFrom, ValidTo;
    QString Subject, Issuer, FriendlyName;
    QString SerialNum, Name;
};

// $KX_CERTIFICATE_STORE, else "kestrix/certificates" in the user's data folder.
SOAP_EXPORT QString CertificateStoreFolder();
// The certificates of the PEM files of the store (unreadable ones left out).
SOAP_EXPORT QList<TCertificate> StoreCertificates();
// Shows the store's certificates in a list over `parent`; true with
// `chosen` set when the user picked one.
SOAP_EXPORT bool SelectCertificate(QWidget* parent, const QString& title, const QString& prompt, TCertificate& chosen);

} // namespace soap
