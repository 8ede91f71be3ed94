// The application's exception handler.
#include "loom/ExceptionHandler.h"

#include "loom/Dialogs.h"

#include <QString>

namespace kx {

// The static is built at the first call, so the handler can be set even during static
// initialisation. Callers install one by assigning through the returned reference.
std::function<void(const std::exception& E)>& applicationExceptionHandler()
{
    static std::function<void(const std::exception& E)> handler;
    return handler;
}

// An installed handler replaces the message box altogether.
void HandleException(const std::exception& E)
{
    if (const auto& handler = applicationExceptionHandler()) {
        handler(E);
        return;
    }
    MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
}

} // namespace kx
