// The browser control stand-in's parse and legacy serialization of a page,
// in a unit of its own: the control's type names (THTMLWriter,
// THTMLAttribute) are also the designer's and markup completion's.
#include "LegacyBrowser.h"

#include "webbrowser/HTMLWriter.h"

// A using-directive of its own keeps this unit out of the other tests'
// unity batches (cmake/KxUnity.cmake).
using namespace Qt::Literals::StringLiterals;

QString legacyBrowserRoundTrip(const QString& Page, QString* Error)
{
    auto doc = THTMLDocument::create();
    if (doc->loadFromBytes(Page.toUtf8(), Error) != kx::web::S_OK) return QString();
    return THTMLWriter::write(doc.get(), hdLegacy, false);
}
