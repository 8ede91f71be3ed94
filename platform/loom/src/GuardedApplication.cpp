// The host's application object (GuardedApplication.h).
#include "loom/GuardedApplication.h"

#include "loom/ExceptionHandler.h"

namespace kx {

TGuardedApplication::TGuardedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TGuardedApplication::notify(QObject* Receiver, QEvent* Event)
{
    // An exception derived from std::exception that a handler throws ends here instead of
    // unwinding through Qt's event loop; the event then counts as unhandled.
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& error) {
        HandleException(error);
    }
    return false;
}

} // namespace kx
