// The host's browser embedding calls (BrowserHost.h).
#include "hostbrowserhost/BrowserHost.h"

#include "webbrowser/WebBrowserEx.h"

namespace {

// Records the embedding calls and marks the browsers they took effect on. Both calls work alike:
// null is refused unrecorded, other browsers are recorded before anything can fail, and the mark
// is set last. The marks are dynamic properties that the has... functions read back.
QList<QPointer<TWebBrowserEx>>& bhCalls()
{
    static QList<QPointer<TWebBrowserEx>> calls;
    return calls;
}

QList<QPointer<TWebBrowserEx>>& bhSubclassCalls()
{
    static QList<QPointer<TWebBrowserEx>> calls;
    return calls;
}

// Failures still to come, shared by both kinds of call; zero or less means none.
int gFailures = 0;

bool failNow()
{
    if (gFailures <= 0) return false;
    --gFailures;
    return true;
}

// The marks on the control itself, so that a freed browser leaves nothing
// behind.
const char* const bhHandlerProperty = "kxHostUIHandler";
const char* const bhSubclassProperty = "kxHostInputSubclass";

} // namespace

bool SetWebBrowserUIHandler(TWebBrowserEx* Browser)
{
    if (!Browser) return false;
    bhCalls().append(Browser);
    if (failNow()) return false;
    Browser->setProperty(bhHandlerProperty, true);
    return true;
}

bool SubclassWebBrowserInputWindow(TWebBrowserEx* Browser)
{
    if (!Browser) return false;
    bhSubclassCalls().append(Browser);
    // failNow comes first, so a pending failure is used up even when the document is not complete.
    if (failNow() || Browser->ReadyState() != READYSTATE_COMPLETE) return false;
    Browser->setProperty(bhSubclassProperty, true);
    return true;
}

namespace kx {

bool hasWebBrowserUIHandler(const TWebBrowserEx* Browser)
{
    // A property that was not set reads as false.
    return Browser && Browser->property(bhHandlerProperty).toBool();
}

bool hasSubclassedInputWindow(const TWebBrowserEx* Browser)
{
    return Browser && Browser->property(bhSubclassProperty).toBool();
}

QList<QPointer<TWebBrowserEx>> webBrowserUIHandlerCalls() { return bhCalls(); }

void clearWebBrowserUIHandlerCalls() { bhCalls().clear(); }

QList<QPointer<TWebBrowserEx>> subclassInputWindowCalls() { return bhSubclassCalls(); }

void clearSubclassInputWindowCalls() { bhSubclassCalls().clear(); }

// Replaces what is left of an earlier count; 0 ends the failures.
void failBrowserHostCalls(int count) { gFailures = count; }

} // namespace kx
