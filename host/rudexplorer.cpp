// The classic database explorer as a program of its own: it loads the
// explorer package through the host's package loader (a package that does
// not load, such as one whose definition file is of another version, ends
// the program with the loader's message), keeps the window state under the
// settings key "ClassicExplorer", creates the explorer root and the main
// window, binds them and shows the window.  It registers the SQL root for
// the engine's SQLite driver, and engine errors nobody handled show in the
// engine error dialog.
//
// Without a display it runs on Qt's offscreen platform.
// RUDEXPLORER_SCREENSHOT=<file.png> saves a picture of the window there once
// it is shown and closes it; RUDEXPLORER_CLOSE_WHEN_IDLE closes it at once.
// RUDEXPLORER_SHOW=<path> selects the object at that path below a tree's
// root (an alias along it is opened) and RUDEXPLORER_PAGE=<caption> shows
// that page of it, before the picture is taken; what was shown is told on
// the standard error.
#include "classicdbbrowser/DbExcept.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include "hostcore/HostProcess.h"
#include "hostcore/PackageLoader.h"
#include "loom/Component.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The file of the explorer package this program was linked with, so that
// the loader runs that very library's entry points.
QString explorerPackageFile()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&DbFmMisc::RegisterRuDAddOn), &info) || !info.dli_fname) return {};
    return QFile::decodeName(info.dli_fname);
}

ExplDb::TDb* makeSqlRoot(DbExplIF::TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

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
    kx::setRunningInIDE(false);
    QTextStream err(stderr);

    kx::PackageLoader loader;
    QString error;
    const QString package = explorerPackageFile();
    if (package.isEmpty() || !loader.loadPackage(package, &error)) {
        err << "rudexplorer: cannot load the explorer package: " << (package.isEmpty() ? QStringLiteral("not found") : error)
            << '\n';
        return 1;
    }
    ExplDb::RegisterDbExplorer(makeSqlRoot, QStringLiteral("SQLITE"));
    DbFmMisc::FormStateKey() = QStringLiteral("ClassicExplorer");

    int code = 0;
    DbExcept::DbEngineErrorDlg() = new DbExcept::TDbEngineErrorDlg();
    DbExcept::DbEngineErrorDlg()->HookExceptions();
    {
        auto* root = new DbExplFm::TRuDForm();
        auto* form = new DbExplFm::TDbExplorerForm(QCoreApplication::arguments().mid(1));
        QObject::connect(form, &QObject::destroyed, &app, [] { QCoreApplication::quit(); });
        root->SetForm(form);
        form->Show();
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
        code = QApplication::exec();
        // The window (if still open) goes with the root.
        root->Release();
    }
    err.flush();
    delete DbExcept::DbEngineErrorDlg();
    DbExcept::DbEngineErrorDlg() = nullptr;
    ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
    loader.finalizeAll();
    loader.unloadAll();
    return code;
}
