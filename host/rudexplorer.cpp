// The classic database explorer as a program of its own: its start-up
// (RudExplorerApp, which the journeys run the same way) loads the explorer
// package through the host's package loader (a package that does not load,
// such as one whose definition file is of another version, ends the program
// with the loader's message), keeps the window state under the settings key
// "ClassicExplorer", creates the explorer root and the main window, binds
// them and shows the window.  It registers the SQL root for the engine's
// SQLite driver, and engine errors nobody handled show in the engine error
// dialog.  The aliases are those of the engine's configuration file
// (KPX_VQE_CONFIG), the settings those of KPX_SETTINGS_FILE.
//
// Without a display it runs on Qt's offscreen platform.
// RUDEXPLORER_SCREENSHOT=<file.png> saves a picture of the window there once
// it is shown and closes it; RUDEXPLORER_CLOSE_WHEN_IDLE closes it at once.
// RUDEXPLORER_SHOW=<path> selects the object at that path below a tree's
// root (an alias along it is opened) and RUDEXPLORER_PAGE=<caption> shows
// that page of it, before the picture is taken; what was shown is told on
// the standard error.
#include "RudExplorerApp.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Selects the object at the path below one of the trees' roots and shows the
// page; tells what it showed, or why it could not.
void showPath(DbExplFm::TDbExplorerForm* form, const QString& path, const QString& page, QTextStream& err)
{
    try {
        for (int i = 0; i < form->TreeCount(); ++i) {
            DbExplIF::TExploreObject* root = form->Tree(i).Root;
            const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
            // The objects along the path are opened as they are reached.
            DbExplIF::TExploreObject* object = root;
            for (const QString& part : parts) {
                if (object->StaticAttrs().contains(DbExplIF::eaOpen) && !object->Active()) object->Open();
                object = object->Children()->FindByName(part);
                if (!object) break;
            }
            if (!object || object == root) continue;
            form->Select(object);
            if (!page.isEmpty()) form->ShowPage(page);
            err << "rudexplorer: showing " << object->PathName() << " on " << form->CurrentPage() << '\n';
            return;
        }
        err << "rudexplorer: no object at " << path << '\n';
    } catch (const std::exception& e) {
        err << "rudexplorer: cannot show " << path << ": " << QString::fromUtf8(e.what()) << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool hasDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!hasDisplay && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Classic Explorer"));
    QTextStream err(stderr);

    kx::RudExplorerApp explorer;
    QString error;
    if (!explorer.start(QCoreApplication::arguments().mid(1), &error)) {
        err << "rudexplorer: cannot load the explorer package: " << error << '\n';
        return 1;
    }
    DbExplFm::TDbExplorerForm* form = explorer.form();
    QObject::connect(form, &QObject::destroyed, &app, [] { QCoreApplication::quit(); });
    const QString show = qEnvironmentVariable("RUDEXPLORER_SHOW");
    if (!show.isEmpty()) showPath(form, show, qEnvironmentVariable("RUDEXPLORER_PAGE"), err);
    const QString shot = qEnvironmentVariable("RUDEXPLORER_SCREENSHOT");
    if (!shot.isEmpty()) {
        QTimer::singleShot(300, form, [form, shot, &err] {
            if (!form->Widget()->grab().save(shot)) err << "rudexplorer: cannot save " << shot << '\n';
            form->Close();
        });
    } else if (qEnvironmentVariableIsSet("RUDEXPLORER_CLOSE_WHEN_IDLE")) {
        QTimer::singleShot(0, form, [form] { form->Close(); });
    }
    const int code = QApplication::exec();
    err.flush();
    explorer.stop();
    return code;
}
