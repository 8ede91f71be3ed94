// The host executable: loads the packages of its package folder, fires the
// main-form-created event, and then either prints a report of what each
// package registered (headless, or --report) or opens the main window with
// the menus and views the packages added.
#include "FileCommands.h"
#include "HostApp.h"

#include "loom/GuardedApplication.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// The action of a menu (or the menu bar) by its caption without "&".
QAction* menuAction(const QList<QAction*>& Actions, const QString& Caption)
{
    for (QAction* a : Actions)
        if (QString(a->text()).remove(QLatin1Char('&')).compare(Caption, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void prepareScreenshot(QMainWindow* Window);

// KPXHOST_SCREENSHOT=<file.png>: once the main window shows, saves a
// picture of the screen as <file.png>, then opens each menu path of
// KPXHOST_SCREENSHOT_MENUS ("View>Debug Windows;Run", captions without
// "&") and saves the screen with it open as <file>-<n>.png; then closes the
// window.  For a person looking at the menus under Xvfb.
void screenshotMenus(QMainWindow* Window, const QString& File, const QStringList& Paths, int Index = 0)
{
    if (Index == 0) QTimer::singleShot(300, Window, [Window] { prepareScreenshot(Window); });
    QTimer::singleShot(Index == 0 ? 900 : 300, Window, [=] {
        QString name = File;
        if (Index > 0)
            name.insert(name.endsWith(QLatin1String(".png")) ? name.size() - 4 : name.size(),
                        QStringLiteral("-%1").arg(Index));
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(name))
            QTextStream(stderr) << "kpxhost: cannot save " << name << '\n';
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) m->hide();
        if (Index >= Paths.size()) {
            Window->close();
            return;
        }
        const QStringList steps = Paths[Index].split(QLatin1Char('>'));
        QAction* top = menuAction(Window->menuBar()->actions(), steps.value(0));
        if (top && top->menu()) {
            QMenu* menu = top->menu();
            menu->popup(Window->menuBar()->mapToGlobal(Window->menuBar()->actionGeometry(top).bottomLeft()));
            for (int i = 1; i < steps.size() && menu; ++i) {
                QAction* sub = menuAction(menu->actions(), steps[i]);
                if (!sub || !sub->menu()) break;
                menu->setActiveAction(sub);
                sub->menu()->popup(menu->mapToGlobal(menu->actionGeometry(sub).topRight()));
                menu = sub->menu();
            }
        }
        screenshotMenus(Window, File, Paths, Index + 1);
    });
}

// The action of a menu path ("View>Tool Windows>Templates") of the main
// window's menu bar, null when a step is missing.
QAction* menuPathAction(QMainWindow* Window, const QString& Path)
{
    QList<QAction*> actions = Window->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : Path.split(QLatin1Char('>'))) {
        found = menuAction(actions, step);
        if (!found) return nullptr;
        if (found->menu()) {
            emit found->menu()->aboutToShow(); // submenus filled on opening
            actions = found->menu()->actions();
        }
    }
    return found;
}

// Before the first picture: KPXHOST_SCREENSHOT_ACTIONS (menu paths split by
// ";") are triggered, then KPXHOST_SCREENSHOT_KEYS is typed into the editor
// page in front, "^J" as Ctrl+J.
void prepareScreenshot(QMainWindow* Window)
{
    for (const QString& path :
         qEnvironmentVariable("KPXHOST_SCREENSHOT_ACTIONS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (QAction* a = menuPathAction(Window, path); a && a->isEnabled()) a->trigger();
        else QTextStream(stderr) << "kpxhost: no enabled menu item " << path << '\n';
    }
    const QString keys = qEnvironmentVariable("KPXHOST_SCREENSHOT_KEYS");
    QWidget* target = QApplication::focusWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(Window->centralWidget()); tabs && tabs->currentWidget())
        target = tabs->currentWidget();
    if (keys.isEmpty() || !target) return;
    target->setFocus();
    for (int i = 0; i < keys.size(); ++i) {
        const bool ctrl = keys[i] == QLatin1Char('^') && i + 1 < keys.size();
        const QChar c = ctrl ? keys[++i].toUpper() : keys[i];
        const int key = c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        const QString text = ctrl ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
}

// The IDE ends when its main window closes, whatever other windows (a
// designer window of a form) are still open.
class TQuitOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Once the close went through (it may be refused).
        if (auto* window = qobject_cast<QMainWindow*>(Watched); window && Event->type() == QEvent::Close)
            QTimer::singleShot(0, window, [window] {
                if (!window->isVisible()) QCoreApplication::quit();
            });
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool wantsReport = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--report") == 0 || qstrcmp(argv[i], "--timing") == 0) return true;
        return false;
    }();
    const bool hasDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wantsReport || !hasDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");

    // An error a handler raises under an event is shown in an error box.
    kx::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kpxhost"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("IDE host: loads the packages of a folder."));
    cli.addHelpOption();
    QCommandLineOption packagesOpt(QStringLiteral("packages"), QStringLiteral("Folder of the packages to load."),
                                   QStringLiteral("dir"),
                                   QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("packages")));
    QCommandLineOption reportOpt(QStringLiteral("report"),
                                 QStringLiteral("Print the report and exit (the default without a display)."));
    QCommandLineOption timingOpt(QStringLiteral("timing"), QStringLiteral("With the report: times per package."));
    QCommandLineOption repeatOpt(QStringLiteral("repeat"),
                                 QStringLiteral("Load and unload the packages n times (benchmarks)."),
                                 QStringLiteral("n"), QStringLiteral("1"));
    cli.addOptions({packagesOpt, reportOpt, timingOpt, repeatOpt});
    cli.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open in the editor."),
                              QStringLiteral("[files...]"));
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
    TQuitOnClose quitOnClose;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) w->installEventFilter(&quitOnClose);
    // Each file opens as File > Open opens it: a project or project group
    // becomes the open projects, a form file whose extension a component
    // designer takes opens in that designer, a file a package's open
    // handler takes (a diagram, a design project) opens through it, other
    // files open as editor pages.
    for (const QString& file : cli.positionalArguments()) {
        try {
            kx::OpenFileAsPerson(file);
        } catch (const std::exception& e) {
            err << "error: " << file << ": " << e.what() << '\n';
        }
    }
    err.flush();
    if (const QString shot = qEnvironmentVariable("KPXHOST_SCREENSHOT"); !shot.isEmpty())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QMainWindow*>(w))
                screenshotMenus(
                    window, shot,
                    qEnvironmentVariable("KPXHOST_SCREENSHOT_MENUS").split(QLatin1Char(';'), Qt::SkipEmptyParts));
    const int rc = app.exec();
    host.stop();
    return rc;
}
