// Shared by the element dialogs' tests: a browser control with a loaded
// page, its markup as the control writes it, and that markup read back by
// libxml2's HTML parser.
#pragma once

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "loom/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QString>

#include <libxml/HTMLparser.h>

#include <gtest/gtest.h>

#include <memory>

// One element of libxml2's reading.
struct XElement {
    QString name;
    QMap<QString, QString> attrs;
    QList<XElement> children;
    // Every element below with the name, in document order.
    QList<XElement> all(const QString& Name) const
    {
        QList<XElement> out;
        for (const XElement& c : children) {
            if (c.name == Name) out.append(c);
            out += c.all(Name);
        }
        return out;
    }
};

inline void readXml(xmlNode* Node, XElement& Into)
{
    for (xmlNode* n = Node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        XElement e;
        e.name = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        for (xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            e.attrs.insert(QString::fromUtf8(reinterpret_cast<const char*>(a->name)),
                           v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString());
            xmlFree(v);
        }
        readXml(n->children, e);
        Into.children.append(e);
    }
}

// The markup as libxml2's HTML parser reads it (names in lower case).
inline XElement libxmlRead(const QString& Html)
{
    const QByteArray bytes = Html.toUtf8();
    XElement root;
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), "page.htm", "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return root;
    readXml(xmlDocGetRootElement(doc), root);
    xmlFreeDoc(doc);
    return root;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        browser = std::make_unique<TWebBrowserEx>();
    }
    void TearDown() override { kx::DialogScript::clear(); }
    // Loads the page and puts the caret at the end of the element with the id.
    void load(const QString& Html, const QString& CaretIn = QString())
    {
        browser->LoadFromString(Html);
        QDeadlineTimer deadline(10000);
        while (browser->ReadyState() != READYSTATE_COMPLETE && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(browser->ReadyState(), READYSTATE_COMPLETE);
        browser->UndoManager().Clear();
        if (!CaretIn.isEmpty()) {
            THTMLElement* at = byId(CaretIn);
            ASSERT_NE(at, nullptr);
            auto p = browser->MarkupServices().CreateMarkupPointer();
            ASSERT_EQ(p->MoveAdjacentToElement(at, ELEM_ADJ_BeforeEnd), 0);
            ASSERT_EQ(browser->MoveCaretToPointer(p.get()), 0);
        }
    }
    THTMLElement* byId(const QString& Id) const
    {
        for (THTMLElement* e : browser->Document()->all())
            if (e->id() == Id) return e;
        return nullptr;
    }
    QString markup() const { return THTMLWriter::write(browser->Document().get(), hdLegacy, false); }
    XElement parsed() const { return libxmlRead(markup()); }
    // A scripted answer that runs Act on the form and presses Button.
    static kx::DialogAnswer answer(std::function<void(QWidget*)> Act, const QString& Button)
    {
        kx::DialogAnswer a;
        a.onForm = std::move(Act);
        a.press = {Button};
        return a;
    }
    std::unique_ptr<TWebBrowserEx> browser;
};
