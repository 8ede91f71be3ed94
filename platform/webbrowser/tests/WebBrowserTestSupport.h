// Helpers the browser control's tests share: a document from markup, an
// element by id, a load into the control that waits for completion.
#pragma once

#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

inline THTMLDocument::Ptr loadDocument(const QString& html, THTMLDialect dialect = hdLegacy)
{
    auto doc = THTMLDocument::create();
    doc->setDialect(dialect);
    QString error;
    EXPECT_EQ(doc->loadHTML(html, &error), kx::web::S_OK) << error.toStdString();
    return doc;
}

inline THTMLElement* elementById(const THTMLDocument::Ptr& doc, const QString& id)
{
    for (THTMLElement* e : doc->all())
        if (e->id() == id) return e;
    return nullptr;
}

// Loads markup into the control and waits for the document to complete.
inline void loadComplete(TWebBrowserEx& b, const QString& html)
{
    ASSERT_EQ(b.LoadFromString(html), kx::web::S_OK);
    QDeadlineTimer deadline(10000);
    while (b.ReadyState() != READYSTATE_COMPLETE && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(b.ReadyState(), READYSTATE_COMPLETE);
}

// The control's markup of its whole document, as the designer reads it.
inline QString controlMarkup(TWebBrowserEx& b)
{
    return THTMLWriter::write(b.Document().get(), b.Document()->dialect(), true);
}
