// Tests of the host's browser embedding: the UI handler call is recorded
// and marks the browser; a freed browser leaves a null record.
#include "hostbrowserhost/BrowserHost.h"

#include "webbrowser/WebBrowserEx.h"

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
