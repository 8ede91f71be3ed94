// The host's application object: an exception that a handler raises while
// Qt delivers an event (a button's click, a menu item, a timer) reaches
// the application's exception handler (ExceptionHandler.h: an error box
// unless the host set another) and never unwinds through Qt's event loop.
//
//     kx::TGuardedApplication app(argc, argv);   // instead of QApplication
#pragma once

#include "rtl/Export.h"

#include <QApplication>

namespace kx {
class LOOM_EXPORT TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& Argc, char** Argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};
} // namespace kx
