// Pages of our own in the browser control for the designer's utility
// tests: load one, find an element by id, read the markup back.
#pragma once

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace designer_page {

inline THTMLElement* byId(TWebBrowserEx& b, const QString& id)
{
    for (THTMLElement* e : b.Document()->all())
        if (e->id() == id) return e;
    return nullptr;
}

inline QString markup(TWebBrowserEx& b)
{
    return THTMLWriter::write(b.Document().get(), b.Document()->dialect(), true);
}

inline void load(TWebBrowserEx& b, const QString& html)
{
    ASSERT_EQ(b.LoadFromString(html), kx::web::S_OK);
    QDeadlineTimer deadline(10000);
    while (b.ReadyState() != READYSTATE_COMPLETE && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(b.ReadyState(), READYSTATE_COMPLETE);
}

} // namespace designer_page
