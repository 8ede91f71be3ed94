// The shell's "open" verb over the desktop services, with its record.
#include "loom/Shell.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <mutex>

namespace {
std::mutex gShellLock;
QStringList& opened()
{
    // Allocated once and not deleted, so the record stays usable while static objects are
    // destroyed at exit.
    static auto* l = new QStringList;
    return *l;
}
} // namespace

bool ShellOpen(const QString& Target)
{
    {
        std::lock_guard g(gShellLock);
        opened().append(Target);
    }
    // The lock is released by now, so the desktop call does not hold up readers of the record.
    // Without a real display the target is only recorded and the call reports success.
    const QString platform = QGuiApplication::platformName();
    if (platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return true;
    return QDesktopServices::openUrl(QUrl::fromUserInput(Target));
}

namespace kx {

QStringList shellOpened()
{
    std::lock_guard g(gShellLock);
    return opened();
}

void clearShellOpened()
{
    std::lock_guard g(gShellLock);
    opened().clear();
}

} // namespace kx
