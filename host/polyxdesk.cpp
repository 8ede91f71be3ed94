// The stand-alone translation workspace: loads the translation package
// through the host's package loader, makes the workspace main window the
// application's main window (PolyxfrmMain), passes its command line through
// and exits with the code the window sets.  It is not the IDE: InIDE stays
// false.
//
// Without a display, and for the batch switches -I and -E, it runs on Qt's
// offscreen platform.  Two environment variables serve tests and reviews:
// POLYXDESK_CLOSE_WHEN_IDLE closes the window as soon as the event loop is
// idle, and POLYXDESK_SCREENSHOT=<file.png> saves a picture of the window
// there and then closes it.
//
// An exception that escapes an event handler is shown (logged in a batch
// run) by the main window and the program goes on; one that ends the
// program is written to standard error and, in a batch run, to the log.
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/HostEvents.h"
#include "hostcore/HostProcess.h"
#include "hostcore/PackageLoader.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include <dlfcn.h>

#include <exception>

// On a display the desktop's bus library keeps a buffer to the end of the
// process; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

bool batchSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstricmp(argv[i], "-I") == 0 || qstricmp(argv[i], "-E") == 0) return true;
    return false;
}

// The file of the translation package this program was linked with, so that
// the loader runs that very library's entry points.
QString translationKernelFile()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&PolyxfrmMain), &info) || !info.dli_fname) return {};
    return QFile::decodeName(info.dli_fname);
}

// An exception that escapes an event handler is reported by the main window
// and the program goes on.
class TPolyxdeskApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        return PolyxDeliverEvent([&] { return QApplication::notify(receiver, event); });
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool hasDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if ((batchSwitch(argc, argv) || !hasDisplay) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::set_terminate(PolyxTerminate);
    TPolyxdeskApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Polyxdesk"));
    kx::setRunningInIDE(false);
    QTextStream err(stderr);

    kx::PackageLoader loader;
    QString error;
    const QString kernel = translationKernelFile();
    if (kernel.isEmpty() || !loader.loadPackage(kernel, &error)) {
        err << "polyxdesk: cannot load the translation package: "
            << (kernel.isEmpty() ? QStringLiteral("not found") : error) << '\n';
        return 1;
    }
    // The modes the command line selects (translator mode, no-merge mode).
    PolyxScanCommandLine(QCoreApplication::arguments().mid(1));
    kx::fireMainFormCreated();

    int code = 0;
    {
        const QStringList args = QCoreApplication::arguments().mid(1);
        TPolyxfrmMain::SetStartupArguments(args);
        auto* form = new TPolyxfrmMain;
        PolyxfrmMain = form;
        // The window's idle processing runs whenever the loop has nothing to do.
        kx::installIdleTimer();
        form->show();
        // On the first turn of the event loop: the command line (a batch run
        // closes the window when it ends).
        QTimer::singleShot(0, form, [form, args] { form->ExecuteCmdLine(args); });
        const QString shot = qEnvironmentVariable("POLYXDESK_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTimer::singleShot(300, form, [form, shot, &err] {
                if (!form->grab().save(shot)) err << "polyxdesk: cannot save " << shot << '\n';
                form->close();
            });
        } else if (qEnvironmentVariableIsSet("POLYXDESK_CLOSE_WHEN_IDLE")) {
            QTimer::singleShot(0, form, [form] { form->close(); });
        }
        const int rc = QApplication::exec();
        // Settings and translators go while the loader still runs.
        form->SaveSettings();
        form->FinishCmdLine();
        code = form->ExitCode != 0 ? form->ExitCode : rc;
        delete form;
    }
    err.flush();
    Application()->DestroyComponents();
    kx::mainFormDestroyed();
    loader.finalizeAll();
    kx::resetIDEServices();
    loader.unloadAll();
    return code;
}
