// Helpers the browser control's tests share: a document from markup, an
// element by id.
#pragma once

#include "webbrowser/HTMLDom.h"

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
