// Runs a program on a stand-in agent through the remote profile service on
// a "Linux64" profile, which the service does behind the host's modal
// progress form, on the X display the environment names; prints what the
// form did, one line each:
//   shown <title> modal=<0|1>    the form became a visible window
//   exposed                      the X server mapped it
//   result <0|1> pid=<n>         the run's answer
//   closed                       no progress form is left afterwards
// Arguments: the agent's port, its password, the program's marker file.
#include "connectionprofiles/RemoteProfileManager.h"
#include "hostdesign/HostProgress.h"
#include "remoteagentclient/RACipher.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class Watcher : public QObject {
public:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QDialog*>(Object); d && d->isWindow()) {
                std::printf("shown %s modal=%d\n", qPrintable(d->windowTitle()), d->isModal() ? 1 : 0);
                // The X server maps the window after this event; the run may
                // end sooner than that on a fast machine, so the first turn
                // of the event loop after the show waits for the mapping
                // (a guard of minutes ends a server that never maps it).
                QTimer::singleShot(0, d, [this] {
                    const QDeadlineTimer guard(std::chrono::minutes(2));
                    while (!exposed_ && !guard.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                });
            }
        } else if (Event->type() == QEvent::Expose && !exposed_) {
            if (auto* w = qobject_cast<QWindow*>(Object); w && w->isExposed() && Comprgrs::ProgressForm()) {
                exposed_ = true;
                std::printf("exposed\n");
            }
        }
        std::fflush(stdout);
        return false;
    }

private:
    bool exposed_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    Watcher watcher;
    app.installEventFilter(&watcher);
    QTemporaryDir mirror;
    using RemoteProfileManager::TRemoteProfileManager;
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p =
        mgr.AddProfile(QStringLiteral("lin"), QStringLiteral("Linux64"), QStringLiteral("127.0.0.1"),
                       QString::fromLocal8Bit(argv[1]).toInt(),
                       {RACipher::Encrypt(QString::fromLocal8Bit(argv[2])), true, true}, mirror.path(), {}, false);
    QString error, commandFile;
    int pid = 0;
    const bool ok = mgr.Run(p, QStringLiteral("/usr/bin"), QStringLiteral("touch"), QString::fromLocal8Bit(argv[3]),
                            QString(), QString(), {}, QString(), error, pid, commandFile, nullptr);
    std::printf("result %d pid=%d\n", ok ? 1 : 0, pid);
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error));
    if (!Comprgrs::ProgressForm()) std::printf("closed\n");
    return 0;
}
