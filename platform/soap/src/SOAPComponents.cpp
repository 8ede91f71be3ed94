// The SOAP components' class-registry faces, ActivateWSDL and the
// certificate store.
#include "soap/SOAPComponents.h"

#include "loom/ComponentClassInfo.h"
#include "loom/Dialogs.h"
#include "loom/FieldProps.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {} // namespace

// The class info is built by a lambda on the first call, so that its property list can be filled
// before the object becomes constant. Later calls return the same address, which stays valid until
// the process ends. The other Class() methods here work the same way.
TPersistentClass TClientCert::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info = component<TClientCert>("TClientCert");
        info.Properties.push_back(stringFieldProp("Subject", &TClientCert::Subject));
        info.Properties.push_back(stringFieldProp("Issuer", &TClientCert::Issuer));
        info.Properties.push_back(stringFieldProp("FriendlyName", &TClientCert::FriendlyName));
        return info;
    }();
    return &c;
}

TPersistentClass TClientCertEx::Class()
{
    static const TPersistentClassInfo c = [] {
        // TClientCert's class info is handed over as the second argument, and only the two
        // properties that this class adds are pushed here.
        TPersistentClassInfo info = component<TClientCertEx>("TClientCertEx", TClientCert::Class());
        info.Properties.push_back(stringFieldProp("SerialNum", &TClientCertEx::SerialNum));
        info.Properties.push_back(stringFieldProp("CertName", &TClientCertEx::CertName));
        return info;
    }();
    return &c;
}

THTTPReqResp::THTTPReqResp(TComponent* owner, bool extendedCertificate) : TComponent(owner)
{
    // The kind of certificate settings is fixed at construction, and the object has this component
    // as its owner. TClientCertEx is used through the TClientCert pointer, so code that needs the
    // extra fields has to cast.
    ClientCertificate = extendedCertificate ? new TClientCertEx(this) : new TClientCert(this);
}

TPersistentClass THTTPReqResp::Class()
{
    static const TPersistentClassInfo c = [] {
        using A = THTTPReqResp;
        TPersistentClassInfo info = component<A>("THTTPReqResp");
        info.Properties.push_back(stringFieldProp("URL", &A::URL));
        info.Properties.push_back(stringFieldProp("UserName", &A::UserName));
        TPropInfo password = stringFieldProp("Password", &A::Password);
        // A secret: kept in memory only, never written to a form stream.
        password.Stored = [](TPersistent&) { return false; };
        info.Properties.push_back(password);
        info.Properties.push_back(stringFieldProp("Proxy", &A::Proxy));
        info.Properties.push_back(stringFieldProp("Agent", &A::Agent, QStringLiteral("Kestrix SOAP 1.1")));
        TPropInfo cert;
        // Published as a plain TComponent, because the object may be a TClientCert or a
        // TClientCertEx. It can be read but not exchanged, and Stored keeps the reference out of
        // the stream.
        cert.Name = "ClientCertificate";
        cert.Kind = pkComponent;
        cert.TypeName = "TComponent";
        cert.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<A&>(o).ClientCertificate); };
        cert.Set = [](TPersistent&, const QVariant&) {}; // the node's own settings object
        cert.Stored = [](TPersistent&) { return false; };
        info.Properties.push_back(cert);
        return info;
    }();
    return &c;
}

// An empty TWSDLItems is there from the start, so WSDLItemsObj is not null before the first
// ActivateWSDL.
THTTPRIO::THTTPRIO(TComponent* owner) : TComponent(owner), WSDLItemsObj(std::make_unique<soap::TWSDLItems>()) {}

THTTPRIO::~THTTPRIO() = default;

TPersistentClass THTTPRIO::Class()
{
    static const TPersistentClassInfo c = [] {
        using A = THTTPRIO;
        TPersistentClassInfo info = component<A>("THTTPRIO");
        info.Properties.push_back(stringFieldProp("WSDLLocation", &A::WSDLLocation));
        info.Properties.push_back(stringFieldProp("Service", &A::Service));
        info.Properties.push_back(stringFieldProp("Port", &A::Port));
        info.Properties.push_back(stringFieldProp("URL", &A::URL));
        TPropInfo node;
        node.Name = "HTTPWebNode";
        node.Kind = pkComponent;
        node.TypeName = "THTTPReqResp";
        node.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<A&>(o).HTTPWebNode.data()); };
        node.Set = [](TPersistent& o, const QVariant& v) {
            // A value that is null or not a THTTPReqResp clears the link, as the dynamic_cast then
            // gives null.
            static_cast<A&>(o).HTTPWebNode = dynamic_cast<THTTPReqResp*>(v.value<QObject*>());
        };
        info.Properties.push_back(node);
        return info;
    }();
    return &c;
}

// Loads the document at WSDLLocation into a new item set and swaps it in only when the load
// succeeded and gave definitions. On every false return the items from before stay in place. The
// login and proxy come from the arguments, not from HTTPWebNode.
bool THTTPRIO::ActivateWSDL(const QString& userName, const QString& password, const QString& proxy)
{
    if (!WSDLItemsObj || WSDLLocation.isEmpty()) return false;
    auto loader = std::make_shared<soap::TDocumentLoader>();
    loader->UserName = userName;
    loader->Password = password;
    loader->Proxy = proxy;
    // The items share ownership of the loader, so it lives on after this method returns for as
    // long as they hold it.
    auto items = std::make_unique<soap::TWSDLItems>(loader);
    try {
        items->Load(WSDLLocation);
        if (!items->HasDefinitions()) return false;
    } catch (const Exception&) {
        // Only Exception and classes derived from it become a false result; others, such as
        // std::bad_alloc, pass on to the caller.
        return false;
    }
    WSDLItemsObj = std::move(items);
    return true;
}

QStringList ConverterOptionNames()
{
    return {QStringLiteral("soSendMultiRefObj"), QStringLiteral("soTryAllSchema"),
            QStringLiteral("soRootRefNodesToBody"), QStringLiteral("soDontSendEmptyNodes"),
            QStringLiteral("soUTF8InHeader")};
}

namespace {

// Publishes the WebDispatch object that T holds by value. Object returns the address of that
// member, so it is edited in place, no Set is needed, and the pointer is good only as long as the
// component lives.
template <class T>
TPropInfo webDispatchProp()
{
    TPropInfo p;
    p.Name = "WebDispatch";
    p.Kind = pkClass;
    p.TypeName = "TWebDispatch";
    p.Object = [](TPersistent& o) -> TPersistent* { return &static_cast<T&>(o).WebDispatch; };
    return p;
}

// Publishes a set kept as a bit mask in a qulonglong field, with 0, the empty set, as the value
// given to fieldProp.
template <class T>
TPropInfo setFieldProp(const char* name, qulonglong T::*field, QStringList names)
{
    TPropInfo p = fieldProp(name, pkSet, field, QVariant::fromValue(qulonglong(0)));
    p.Names = std::move(names);
    // These replace the accessors that fieldProp returned, so the whole mask travels as one
    // qulonglong. A value that cannot be converted to a number stores 0 and so empties the set.
    p.Get = [field](TPersistent& o) { return QVariant::fromValue(static_cast<T&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { static_cast<T&>(o).*field = v.toULongLong(); };
    return p;
}

// Each T gets its own static class info, as each instantiation of a template has its own statics.
// The name therefore counts only on the first call for a T.
template <class T>
TPersistentClass invoker(const char* name)
{
    static const TPersistentClassInfo c = [name] {
        TPersistentClassInfo info = component<T>(name);
        TPropInfo converter;
        converter.Name = "Converter";
        converter.Kind = pkClass;
        converter.TypeName = "TOPToSoapDomConvert";
        // T has to derive from THTTPSoapInvoker, whose constructor creates the converter.
        converter.Object = [](TPersistent& o) -> TPersistent* { return static_cast<T&>(o).Converter; };
        info.Properties.push_back(converter);
        return info;
    }();
    return &c;
}

} // namespace

THTTPSoapInvoker::THTTPSoapInvoker(TComponent* owner) : TComponent(owner), Converter(new TOPToSoapDomConvert(this)) {}

TPersistentClass TOPToSoapDomConvert::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info = component<TOPToSoapDomConvert>("TOPToSoapDomConvert");
        info.Properties.push_back(setFieldProp("Options", &TOPToSoapDomConvert::Options, ConverterOptionNames()));
        return info;
    }();
    return &c;
}

TPersistentClass THTTPSoapDispatcher::Class()
{
    static const TPersistentClassInfo c = [] {
        using A = THTTPSoapDispatcher;
        TPersistentClassInfo info = component<A>("THTTPSoapDispatcher");
        TPropInfo dispatcher;
        dispatcher.Name = "Dispatcher";
        dispatcher.Kind = pkComponent;
        dispatcher.TypeName = "TComponent";
        dispatcher.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(static_cast<A&>(o).Dispatcher.data());
        };
        dispatcher.Set = [](TPersistent& o, const QVariant& v) {
            // Any TComponent is accepted; null or another kind of object clears the link.
            static_cast<A&>(o).Dispatcher = dynamic_cast<TComponent*>(v.value<QObject*>());
        };
        info.Properties.push_back(dispatcher);
        info.Properties.push_back(webDispatchProp<A>());
        return info;
    }();
    return &c;
}

TPersistentClass TWSDLHTMLPublish::Class()
{
    static const TPersistentClassInfo c = [] {
        using A = TWSDLHTMLPublish;
        TPersistentClassInfo info = component<A>("TWSDLHTMLPublish");
        info.Properties.push_back(webDispatchProp<A>());
        info.Properties.push_back(
            setFieldProp("PublishOptions", &A::PublishOptions, {QStringLiteral("poUTF8ContentType")}));
        info.Properties.push_back(fieldProp("AdminEnabled", pkBoolean, &A::AdminEnabled));
        return info;
    }();
    return &c;
}

TPersistentClass THTTPSoapPascalInvoker::Class() { return invoker<THTTPSoapPascalInvoker>("THTTPSoapPascalInvoker"); }
TPersistentClass THTTPSoapCppInvoker::Class() { return invoker<THTTPSoapCppInvoker>("THTTPSoapCppInvoker"); }

namespace soap {

// The environment variable wins when it is set and not empty; otherwise the folder lies below the
// user's generic data folder. The folder is only named here, not created.
QString CertificateStoreFolder()
{
    const QString env = qEnvironmentVariable("KX_CERTIFICATE_STORE");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kestrix/certificates");
}

// Reads the .pem files in name order, which makes the list's order repeatable. A file may hold
// several certificates, and each becomes an entry of its own. A missing folder gives an empty
// list.
QList<TCertificate> StoreCertificates()
{
    QList<TCertificate> list;
    const QDir folder(CertificateStoreFolder());
    for (const QString& file : folder.entryList({QStringLiteral("*.pem")}, QDir::Files, QDir::Name)) {
        for (const QSslCertificate& c : QSslCertificate::fromPath(folder.filePath(file), QSsl::Pem)) {
            if (c.isNull()) continue;
            TCertificate t;
            t.ValidFrom = c.effectiveDate();
            t.ValidTo = c.expiryDate();
            t.Subject = c.subjectDisplayName();
            t.Issuer = c.issuerDisplayName();
            // A subject may name several organizations: "A" and "B" become "A, B". The common name
            // below takes the first value, or an empty string when there is none.
            t.FriendlyName = c.subjectInfo(QSslCertificate::Organization).join(QStringLiteral(", "));
            t.SerialNum = QString::fromLatin1(c.serialNumber());
            t.Name = c.subjectInfo(QSslCertificate::CommonName).value(0);
            list << t;
        }
    }
    return list;
}

// Lets the user pick one certificate from the store in a modal dialog. `chosen` is written only
// when the result is true; cancelling leaves it as it was.
bool SelectCertificate(QWidget* parent, const QString& title, const QString& prompt, TCertificate& chosen)
{
    const QList<TCertificate> certificates = StoreCertificates();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CertificateSelectDialog"));
    dialog.setWindowTitle(title);
    // The widgets are children of the dialog on the stack, so they are freed with it on every
    // return.
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("Certificates"));
    for (const TCertificate& c : certificates) list->addItem(QStringLiteral("%1 (%2)").arg(c.Subject, c.Issuer));
    if (!certificates.isEmpty()) list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The dialog ends with the mr codes, because the result of ShowModalForm is compared with mrOk
    // below.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.done(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.done(mrCancel); });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (ShowModalForm(&dialog) != mrOk) return false;
    const int row = list->currentRow();
    // Rows were added in the order of `certificates` and are not sorted, so the row is also the
    // index. With an empty store the current row is -1, and OK gives false as well.
    if (row < 0 || row >= certificates.size()) return false;
    chosen = certificates[row];
    return true;
}

} // namespace soap
