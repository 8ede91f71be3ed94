// The host's embedding calls for the browser controls that packages put on
// their forms.  SetWebBrowserUIHandler installs the host's UI handler on a
// browser (its context menu, accelerators and external object stay the
// host's); each call is recorded, so a package's use can be checked.
//
//     Browser->OnDocumentComplete = [](TWebBrowserEx* b, const QString&) { SetWebBrowserUIHandler(b); };
#pragma once

#include "hostbrowserhost/Export.h"

#include <QList>
#include <QPointer>

class TWebBrowserEx;

// Installs the host's UI handler on the browser; nothing for none.
HOSTBROWSERHOST_EXPORT void SetWebBrowserUIHandler(TWebBrowserEx* Browser);

namespace kx {
// Whether the browser has the host's UI handler.
HOSTBROWSERHOST_EXPORT bool hasWebBrowserUIHandler(const TWebBrowserEx* Browser);
// Every SetWebBrowserUIHandler call so far, oldest first (a browser since
// freed is null).
HOSTBROWSERHOST_EXPORT QList<QPointer<TWebBrowserEx>> webBrowserUIHandlerCalls();
HOSTBROWSERHOST_EXPORT void clearWebBrowserUIHandlerCalls();
} // namespace kx
