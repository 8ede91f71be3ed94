// What the two template file formats share: reading and writing the XML
// document, the service's objects, Booleans in the class library's forms.
#pragma once

#include "hostcore/Registrations.h"
#include "snippetmanager/CodeTemplateAPI.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>

namespace TemplateXml {

// While one lives on this thread, a file loaded again is not read and
// parsed again: the service opens one around each file it asks the readers
// about, which would otherwise parse the file once per reader asked and
// again to read it.
class DocumentCache {
public:
    DocumentCache();
    ~DocumentCache();
    DocumentCache(const DocumentCache&) = delete;
    DocumentCache& operator=(const DocumentCache&) = delete;

private:
    bool outer_;
};

// The file as a document (no namespace processing: "xmlns" is an attribute
// like the others); raises when it cannot be read or is not well-formed.
QDomDocument load(const QString& fileName);
// Writes a document element by element, attributes in the order given
// (version "1.0", UTF-8, indented), then over the file through a temporary
// file; save raises when the file cannot be written.
class Writer {
public:
    Writer();
    void start(const QString& name) { w_.writeStartElement(name); }
    void attribute(const QString& name, const QString& value) { w_.writeAttribute(name, value); }
    // An element holding only `text` (no text node when empty).
    void element(const QString& name, const QString& text);
    // The code as a CDATA section, or as text when it holds the section's
    // end (both readers take an element's text when there is no section).
    void code(const QString& code);
    void text(const QString& text);
    void end() { w_.writeEndElement(); }
    void save(const QString& fileName);
    QByteArray bytes();

private:
    QByteArray data_;
    QXmlStreamWriter w_;
};

// Registers a format's reader and writer factories and the extension
// ".xml" for it, when the host answers the template service.
void registerFormat(const QString& format, const IPtr<IOTATemplateReaderFactory>& reader,
                    const IPtr<IOTATemplateWriterFactory>& writer);
// Runs `postCreate` when the main form is created, or at once when it
// exists already (a package loaded later); the handle holds the handler.
kx::RegistrationHandle atMainFormCreation(std::function<void()> postCreate);

// The template service, when the host answers it.
IPtr<IOTACodeTemplateServices> services();
// A new object of the service's for the id (raises without a service).
template <class T>
IPtr<T> create()
{
    const IPtr<IOTACodeTemplateServices> s = services();
    return s ? Supports<T>(s->CreateClass(T::IID)) : IPtr<T>();
}
// The edit options of a language ("Kestrix.EditOptions.Default" without
// a service).
QString optionIDOf(const QString& language);

// The class library's variant-to-Boolean conversion of a text: "true" and
// "false" in any letter case, or a whole number (non-zero is true); raises
// for anything else.
bool toBool(const QString& text);
// The class library's text of a Boolean variant.
inline QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
// An attribute as a Boolean, `absent` when the element lacks it.
bool boolAttribute(const QDomElement& e, const QString& name, bool absent);

} // namespace TemplateXml
