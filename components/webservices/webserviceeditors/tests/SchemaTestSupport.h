// Helpers of the schema walker and importer tests: an in-memory resolver, a
// feedback procedure that records its lines, and an import into text.
#pragma once

#include "rtl/XmlSchema.h"
#include "webserviceeditors/SchemaImport.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QStringList>

#include <map>

namespace wstest {

// The default options for as long as it lives; the options in force before
// come back after it.
class DefaultOptions {
public:
    DefaultOptions() : saved_(Global_WSDLGenFlags) { Global_WSDLGenFlags = Default_WSDLGenFlags; }
    ~DefaultOptions() { Global_WSDLGenFlags = saved_; }
    DefaultOptions(const DefaultOptions&) = delete;
    DefaultOptions& operator=(const DefaultOptions&) = delete;

private:
    TWSDLGenFlags saved_;
};

class MemoryResolver : public kx::xsd::XmlSchemaResolver {
public:
    QByteArray fetch(const QString& location, const QString& referrer) override
    {
        asked << location + QStringLiteral(" <- ") + referrer;
        const auto it = docs.find(location);
        if (it == docs.end()) throw kx::xsd::EXmlSchemaError(location + QStringLiteral(": not found"));
        return it->second;
    }
    std::map<QString, QByteArray> docs;
    QStringList asked;
};

// The feedback lines written, formatted ("%s" filled in order).
inline QStringList& feedback()
{
    static QStringList lines;
    return lines;
}

inline void recordFeedback(const QString& format, const QStringList& args)
{
    QString line = format;
    for (const QString& a : args) {
        const int at = line.indexOf(QLatin1String("%s"));
        if (at >= 0) line.replace(at, 2, a);
    }
    feedback() << line;
}

// Imports the schema at `location` and answers the dump of the model.
inline QString importToText(kx::xsd::XmlSchemaResolver* resolver, const QString& location,
                            TWSDLImporterOpts* options = nullptr)
{
    feedback().clear();
    TSchemaImportResult r = ImportSchemaFile(location, resolver, &recordFeedback);
    const QString text = DumpWSDLTypes(r.Types);
    if (options) *options = r.Options;
    CleanupTypes(r.Types);
    return text;
}

} // namespace wstest
