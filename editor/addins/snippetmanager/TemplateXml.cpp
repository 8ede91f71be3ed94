// Shared pieces of the template file formats.
#include "TemplateXml.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

#include <QXmlStreamReader>

namespace TemplateXml {

namespace {
// Reads template files into DOM documents, writes them back as XML, and connects a format's reader
// and writer to the host's template service. Loading goes through a one-file cache kept per
// thread, which is consulted and filled only while a DocumentCache is alive. Writing gathers the
// whole document in memory before the file is touched. The service is looked up afresh on each use
// and may be null.
struct Cached {
    bool active = false;
    QString fileName;
    QDomDocument doc;
};
thread_local Cached tCache;
} // namespace

// outer_ must take its value before the body sets the flag. With two nested objects the first gets
// true and the second false, so only the first one's destructor empties the cache.
DocumentCache::DocumentCache() : outer_(!tCache.active) { tCache.active = true; }

DocumentCache::~DocumentCache()
{
    if (!outer_) return;
    tCache = Cached();
}

QDomDocument load(const QString& fileName)
{
    // QDomDocument copies share their nodes, so a caller that edits the returned tree also changes
    // what later loads get. A file rewritten while the cache is active is not noticed, as only the
    // name is compared.
    if (tCache.active && !tCache.fileName.isEmpty() && tCache.fileName == fileName) return tCache.doc;
    QByteArray bytes;
    QString error;
    if (!kx::readFileBytes(fileName, &bytes, &error)) throw Exception(error);
    // The formats name their namespace in an "xmlns" attribute, so the
    // reader reports it as one (no namespace processing).  Like the class
    // library's parser it reads the internal DTD subset only: no external
    // subset is fetched and no external entity resolved.
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&reader, false, &msg, &line, &column))
        throw Exception(QStringLiteral("%1: %2 (line %3, column %4)").arg(fileName, msg).arg(line).arg(column));
    // Reached only after a successful parse, so a failed load leaves the earlier entry in place.
    if (tCache.active) {
        tCache.fileName = fileName;
        tCache.doc = doc;
    }
    return doc;
}

// w_ writes into data_ through this pointer, so data_ has to stay declared before w_.
Writer::Writer() : w_(&data_)
{
    w_.setAutoFormatting(true);
    w_.setAutoFormattingIndent(2);
    w_.writeStartDocument(QStringLiteral("1.0"));
}

void Writer::element(const QString& name, const QString& text)
{
    w_.writeStartElement(name);
    if (!text.isEmpty()) w_.writeCharacters(text);
    w_.writeEndElement();
}

void Writer::code(const QString& code)
{
    if (code.contains(QStringLiteral("]]>"))) w_.writeCharacters(code);
    else w_.writeCDATA(code);
}

void Writer::text(const QString& text)
{
    if (!text.isEmpty()) w_.writeCharacters(text);
}

QByteArray Writer::bytes()
{
    // Closes any elements still open, so this belongs after the last write.
    w_.writeEndDocument();
    return data_;
}

void Writer::save(const QString& fileName)
{
    QString error;
    if (!kx::writeFileAtomically(fileName, bytes(), std::nullopt, &error)) throw Exception(error);
}

void registerFormat(const QString& format, const IPtr<IOTATemplateReaderFactory>& reader,
                    const IPtr<IOTATemplateWriterFactory>& writer)
{
    const IPtr<IOTACodeTemplateServices> s = services();
    if (!s) return;
    s->RegisterReader(reader, format);
    s->RegisterWriter(writer, format);
    s->RegisterExtension(QStringLiteral(".xml"), format);
}

kx::RegistrationHandle atMainFormCreation(std::function<void()> postCreate)
{
    if (kx::mainFormWasCreated()) {
        postCreate();
        // The callback has already run, so the handle is empty.
        return {};
    }
    return kx::addHandler(MainFormCreated(), std::move(postCreate));
}

IPtr<IOTACodeTemplateServices> services() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }

QString optionIDOf(const QString& language)
{
    if (const auto s = services()) return s->LanguageToOptionID(language);
    return QStringLiteral("Kestrix.EditOptions.Default");
}

bool toBool(const QString& text)
{
    const QString t = Trim(text);
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    qint64 n = 0;
    // Numbers are tried after the words: " 2 " is trimmed, parsed as 2 and gives true, while "0"
    // gives false.
    if (TryStrToInt64(t, n)) return n != 0;
    throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Boolean)"));
}

bool boolAttribute(const QDomElement& e, const QString& name, bool absent)
{
    // Only a missing attribute yields `absent`; one that is present but unreadable raises from
    // toBool.
    return e.hasAttribute(name) ? toBool(e.attribute(name)) : absent;
}

} // namespace TemplateXml
