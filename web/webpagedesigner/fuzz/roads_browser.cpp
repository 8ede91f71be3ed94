// The browser control's part of the designer roads harness, in a unit of
// its own: the control's type names (THTMLAttribute) are also markup
// completion's.
#include "RoadsBrowser.h"

#include "webbrowser/HTMLDom.h"

QString roadsBrowserPage(const QString& Page, QStringList* TextAreas)
{
    auto doc = THTMLDocument::create();
    if (doc->loadHTML(Page) != kx::web::S_OK) return QString();
    THTMLElement* root = doc->documentElement();
    if (!root) return QString();
    // What a person typed into the text areas: their text with markup in it.
    for (THTMLElement* area : doc->getElementsByTagName(QStringLiteral("textarea"))) {
        area->setInnerText(area->innerText() + QStringLiteral("</textarea><b>&amp;"));
        TextAreas->append(area->innerText());
    }
    return root->outerHTML();
}

int roadsBrowserTextAreaCount(const QString& Page, QStringList* Texts)
{
    auto doc = THTMLDocument::create();
    if (doc->loadHTML(Page) != kx::web::S_OK) return -1;
    const auto areas = doc->getElementsByTagName(QStringLiteral("textarea"));
    for (THTMLElement* area : areas) Texts->append(area->innerText());
    return int(areas.size());
}

QString roadsBrowserText(const QString& Page)
{
    auto doc = THTMLDocument::create();
    if (doc->loadHTML(Page) != kx::web::S_OK || !doc->documentElement()) return QString();
    QString text = doc->documentElement()->innerText();
    // The writer lays text out with the blanks of markup (space, tab, line
    // feed, form feed, carriage return); any other character is text.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r';
    });
    return text.isNull() ? QStringLiteral("") : text;
}
