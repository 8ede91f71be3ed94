// The document loader of the WSDL items: fetches WSDL and schema documents
// from local files and over HTTP(S), with a proxy, a user name and password
// (basic authentication) and a time-out.
//
// Safe form: a document read over HTTP(S) resolves its references only to
// HTTP(S) locations, never to a local path or a "file:" URL; local files are
// read only for local referrers (or as the first document).  Every fetched
// location is reported to OnFetch.  The password never appears in an error
// text or a reported location ("user:password@" is cut from URLs).
#pragma once

#include "rtl/XmlSchema.h"
#include "soap/Export.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace soap {

// A document that cannot be fetched: the message names the location and the cause.
class SOAP_EXPORT EDocumentLoadError : public kx::xsd::EXmlSchemaError {
public:
    explicit EDocumentLoadError(QString message) : EXmlSchemaError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDocumentLoadError"); }
};

// "http://" or "https://" at the start, without regard to case.
SOAP_EXPORT bool IsHttpLocation(const QString& location);
// The location without a "user:password@" part, for messages.
SOAP_EXPORT QString DisplayLocation(const QString& location);

class SOAP_EXPORT TDocumentLoader : public kx::xsd::XmlSchemaResolver {
public:
    // "host:port" or "http://host:port"; empty for a direct connection.
    QString Proxy;
    QString UserName;
    QString Password;
    // Milliseconds for one document; 0 or less waits 30 seconds.
    int Timeout = 30000;
    // Documents larger than this are refused.
    qint64 MaxBytes = 64ll << 20;
    // Called with each location before it is fetched.
    std::function<void(const QString&)> OnFetch;

    // Checks the referrer rule, reports the location, then reads it.
    QByteArray fetch(const QString& location, const QString& referrer) override;

protected:
    virtual QByteArray fetchFile(const QString& path);
    virtual QByteArray fetchHttp(const QString& url);
};

} // namespace soap
