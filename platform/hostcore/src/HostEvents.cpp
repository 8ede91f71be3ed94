/*
 * Holds the host's main form and idle events and the code that fires them. One atomic flag pairs
 * creation with destruction, so each fires once per main form, and a timer on the application runs
 * action updates followed by the idle handlers. Failed handlers can be reported to the log and the
 * message view.
 */
#include "hostcore/HostEvents.h"

#include "hostcore/MessageView.h"
#include "loom/Actions.h"
#include "loom/ExceptionHandler.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<bool> gMainFormCreated{false};
}

kx::TGuardedEvent<>& MainFormCreated()
{
    static auto* ev = new kx::TGuardedEvent<>(QStringLiteral("main form created"));
    return *ev;
}

kx::TGuardedEvent<>& MainFormDestroyed()
{
    static auto* ev = new kx::TGuardedEvent<>(QStringLiteral("main form destroyed"));
    return *ev;
}

namespace kx {

void reportHandlerFailure(const QString& event, const QString& package, const QString& error)
{
    const QString text =
        package.isEmpty()
            ? QStringLiteral("A handler of the %1 event failed: %2").arg(event, error)
            : QStringLiteral("A handler of the %1 event (package %2) failed: %3").arg(event, package, error);
    qWarning("%s", qUtf8Printable(text));
    MessageView().AddTitleMessage(text);
}

TGuardedEvent<>& HostIdle()
{
    static auto* ev = new TGuardedEvent<>(QStringLiteral("idle"));
    return *ev;
}

void fireMainFormCreated()
{
    // Only the call that turns the flag from false to true sends the event; repeats do nothing.
    if (gMainFormCreated.exchange(true)) return;
    MainFormCreated().Send();
}

bool mainFormWasCreated() { return gMainFormCreated.load(); }

void mainFormDestroyed()
{
    // Stays silent unless creation was announced before, and resets the flag so that a later main
    // form is announced again.
    if (gMainFormCreated.exchange(false)) MainFormDestroyed().Send();
}

int runIdleHandlers()
{
    const int ran = UpdateActions();
    HostIdle().Send();
    return ran;
}

void installIdleTimer(int intervalMs)
{
    auto* app = QCoreApplication::instance();
    // Needs an existing application object, which owns the timer; without one nothing is
    // installed.
    if (!app) return;
    auto* timer = new QTimer(app);
    timer->setObjectName(QStringLiteral("kxIdleTimer"));
    QObject::connect(timer, &QTimer::timeout, app, [] {
        static bool running = false; // a handler may run the event loop
        // A tick that arrives while a handler runs a nested event loop is dropped, not queued.
        if (running) return;
        running = true;
        // An error of an idle handler is the application's to show.
        try {
            runIdleHandlers();
        } catch (const std::exception& error) {
            HandleException(error);
        }
        running = false;
    });
    timer->start(intervalMs);
}

} // namespace kx
