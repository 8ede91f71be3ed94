// The host's embedding calls for the browser controls that packages put on
// their forms.  SetWebBrowserUIHandler installs the host's UI handler on a
// browser (its context menu, accelerators and external object stay the
// host's); SubclassWebBrowserInputWindow routes the keys of the browser's
// input window through the host first (its shortcuts keep working while
// the browser has the focus).  Each answers whether it took; each call is
// recorded, so a package's use can be checked.
//
//     Browser->OnDocumentComplete = [](TWebBrowserEx* b, const QString&) { SetWebBrowserUIHandler(b); };
#pragma once

#include "hostbrowserhost/Export.h"

#include <QList>
#include <QPointer>

class TWebBrowserEx;

// Installs the host's UI handler on the browser; false for none.
HOSTBROWSERHOST_EXPORT bool SetWebBrowserUIHandler(TWebBrowserEx* Browser);
// Subclasses the browser's input window; false for none, and for a
// browser whose document is not complete yet (its window is not there).
HOSTBROWSERHOST_EXPORT bool SubclassWebBrowserInputWindow(TWebBrowserEx* Browser);

namespace kx {
// Whether the browser has the host's UI handler.
HOSTBROWSERHOST_EXPORT bool hasWebBrowserUIHandler(const TWebBrowserEx* Browser);
// Whether the browser's input window is subclassed.
HOSTBROWSERHOST_EXPORT bool hasSubclassedInputWindow(const TWebBrowserEx* Browser);
// Every SetWebBrowserUIHandler call so far, oldest first (a browser since
// freed is null).
HOSTBROWSERHOST_EXPORT QList<QPointer<TWebBrowserEx>> webBrowserUIHandlerCalls();
HOSTBROWSERHOST_EXPORT void clearWebBrowserUIHandlerCalls();
// Every SubclassWebBrowserInputWindow call so far, oldest first.
HOSTBROWSERHOST_EXPORT QList<QPointer<TWebBrowserEx>> subclassInputWindowCalls();
HOSTBROWSERHOST_EXPORT void clearSubclassInputWindowCalls();
// The next `count` calls of either kind fail (answer false, change
// nothing), as they do when the host cannot reach the browser's window.
HOSTBROWSERHOST_EXPORT void failBrowserHostCalls(int count);
} // namespace kx
