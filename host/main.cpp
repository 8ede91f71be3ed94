// The host executable: loads the packages of its package folder, fires the
// main-form-created event, and then either prints a report of what each
// package registered (headless, or --report) or opens the main window with
// the menus and views the packages added.
#include "HostApp.h"

#include "hostcore/HostProcess.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    const bool wantsReport = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--report") == 0 || qstrcmp(argv[i], "--timing") == 0) return true;
        return false;
    }();
    const bool hasDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wantsReport || !hasDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kpxhost"));
    // Packages ask whether they run inside the IDE (translation tools).
    kx::setRunningInIDE(true);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("IDE host: loads the packages of a folder."));
    cli.addHelpOption();
    QCommandLineOption packagesOpt(QStringLiteral("packages"), QStringLiteral("Folder of the packages to load."), QStringLiteral("dir"),
                                   QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("packages")));
    QCommandLineOption reportOpt(QStringLiteral("report"), QStringLiteral("Print the report and exit (the default without a display)."));
    QCommandLineOption timingOpt(QStringLiteral("timing"), QStringLiteral("With the report: times per package."));
    QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("Load and unload the packages n times (benchmarks)."), QStringLiteral("n"),
                                 QStringLiteral("1"));
    cli.addOptions({packagesOpt, reportOpt, timingOpt, repeatOpt});
    cli.process(app);

    kx::HostApp host;
    const QString folder = cli.value(packagesOpt);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (cli.isSet(reportOpt) || cli.isSet(timingOpt) || !hasDisplay) {
        const int repeat = qMax(1, cli.value(repeatOpt).toInt());
        for (int i = 0; i < repeat; ++i) {
            host.start(folder);
            const bool last = i == repeat - 1;
            if (last) {
                out << host.report(cli.isSet(timingOpt));
                for (const QString& e : host.errors()) err << "error: " << e << '\n';
            }
            host.stop();
            if (last && cli.isSet(timingOpt)) out << host.shutdownTimes();
        }
        out.flush();
        return 0;
    }

    host.start(folder);
    for (const QString& e : host.errors()) err << "error: " << e << '\n';
    err.flush();
    host.showMainWindow();
    const int rc = app.exec();
    host.stop();
    return rc;
}
