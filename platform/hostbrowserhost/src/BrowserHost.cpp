// The host's browser embedding calls (BrowserHost.h).
#include "hostbrowserhost/BrowserHost.h"

#include "webbrowser/WebBrowserEx.h"

namespace {

QList<QPointer<TWebBrowserEx>>& bhCalls()
{
    static QList<QPointer<TWebBrowserEx>> calls;
    return calls;
}

// The browsers that carry the handler, marked on the control itself so
// that a freed browser leaves nothing behind.
const char* const bhHandlerProperty = "kxHostUIHandler";

} // namespace

void SetWebBrowserUIHandler(TWebBrowserEx* Browser)
{
    if (!Browser) return;
    Browser->setProperty(bhHandlerProperty, true);
    bhCalls().append(Browser);
}

namespace kx {

bool hasWebBrowserUIHandler(const TWebBrowserEx* Browser)
{
    return Browser && Browser->property(bhHandlerProperty).toBool();
}

QList<QPointer<TWebBrowserEx>> webBrowserUIHandlerCalls() { return bhCalls(); }

void clearWebBrowserUIHandlerCalls() { bhCalls().clear(); }

} // namespace kx
