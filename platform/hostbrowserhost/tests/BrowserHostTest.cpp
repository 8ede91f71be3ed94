// Tests of the host's browser embedding: the UI handler call is recorded
// and marks the browser; a freed browser leaves a null record.
#include "hostbrowserhost/BrowserHost.h"

#include "webbrowser/WebBrowserEx.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(BrowserHostTest, TheUIHandlerCallIsRecorded)
{
    kx::clearWebBrowserUIHandlerCalls();
    auto* browser = new TWebBrowserEx;
    TWebBrowserEx other;
    EXPECT_FALSE(kx::hasWebBrowserUIHandler(browser));
    SetWebBrowserUIHandler(browser);
    SetWebBrowserUIHandler(nullptr);
    EXPECT_TRUE(kx::hasWebBrowserUIHandler(browser));
    EXPECT_FALSE(kx::hasWebBrowserUIHandler(&other));
    ASSERT_EQ(kx::webBrowserUIHandlerCalls().size(), 1);
    EXPECT_EQ(kx::webBrowserUIHandlerCalls().first().data(), browser);
    delete browser;
    ASSERT_EQ(kx::webBrowserUIHandlerCalls().size(), 1);
    EXPECT_TRUE(kx::webBrowserUIHandlerCalls().first().isNull());
    kx::clearWebBrowserUIHandlerCalls();
}

TEST(BrowserHostTest, TheInputWindowIsSubclassedOnceTheDocumentIsComplete)
{
    kx::clearSubclassInputWindowCalls();
    TWebBrowserEx browser;
    browser.LoadFromString(QStringLiteral("<p>x</p>"));
    // Not complete yet: no window to subclass.
    EXPECT_FALSE(SubclassWebBrowserInputWindow(&browser));
    EXPECT_FALSE(SubclassWebBrowserInputWindow(nullptr));
    for (int i = 0; i < 100 && browser.ReadyState() != READYSTATE_COMPLETE; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(browser.ReadyState(), READYSTATE_COMPLETE);
    // A host that cannot reach the window answers false and marks nothing.
    kx::failBrowserHostCalls(2);
    EXPECT_FALSE(SubclassWebBrowserInputWindow(&browser));
    EXPECT_FALSE(SetWebBrowserUIHandler(&browser));
    EXPECT_FALSE(kx::hasSubclassedInputWindow(&browser));
    EXPECT_FALSE(kx::hasWebBrowserUIHandler(&browser));
    EXPECT_TRUE(SubclassWebBrowserInputWindow(&browser));
    EXPECT_TRUE(SetWebBrowserUIHandler(&browser));
    EXPECT_TRUE(kx::hasSubclassedInputWindow(&browser));
    EXPECT_EQ(kx::subclassInputWindowCalls().size(), 3);
    kx::clearSubclassInputWindowCalls();
    kx::clearWebBrowserUIHandlerCalls();
}
