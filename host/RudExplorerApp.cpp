/*
 * Runs the database explorer as a program of its own. start() ends any earlier run, loads the
 * package, registers the SQL root, hooks the error dialog and then makes the root and its window;
 * stop() undoes these steps in reverse order. A non-null loaded_ marks a run in progress: a failed
 * load resets it, and stop() returns at once without it.
 */
#include "RudExplorerApp.h"

#include "classicdbbrowser/DbExcept.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include "hostcore/HostProcess.h"
#include "hostcore/PackageLoader.h"

#include <QFile>

#include <dlfcn.h>

namespace kx {

namespace {

// The file of the explorer package the program was linked with, so that
// the loader runs that very library's entry points.
QString explorerPackageFile()
{
    // The address of a function inside the package leads dladdr to the library file that holds it;
    // an empty result makes start() fail with "not found".
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&DbFmMisc::RegisterRuDAddOn), &info) || !info.dli_fname) return {};
    return QFile::decodeName(info.dli_fname);
}

ExplDb::TDb* makeSqlRoot(DbExplIF::TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

const QString SqliteDriver = QStringLiteral("SQLITE");

} // namespace

struct RudExplorerApp::Loaded {
    PackageLoader loader;
    // Set once the SQL root is registered, so that stop() unregisters only what was registered.
    bool registered = false;
};

RudExplorerApp::RudExplorerApp() = default;

RudExplorerApp::~RudExplorerApp() { stop(); }

DbExplFm::TDbExplorerForm* RudExplorerApp::form() const { return root_ ? root_->Form() : nullptr; }

bool RudExplorerApp::start(const QStringList& arguments, QString* error)
{
    stop();
    setRunningInIDE(false);
    loaded_ = std::make_unique<Loaded>();
    QString why;
    const QString package = explorerPackageFile();
    if (package.isEmpty() || !loaded_->loader.loadPackage(package, &why)) {
        if (error) *error = package.isEmpty() ? QStringLiteral("not found") : why;
        loaded_->loader.unloadAll();
        loaded_.reset();
        return false;
    }
    ExplDb::RegisterDbExplorer(makeSqlRoot, SqliteDriver);
    loaded_->registered = true;
    DbFmMisc::FormStateKey() = QStringLiteral("ClassicExplorer");
    DbExcept::DbEngineErrorDlg() = new DbExcept::TDbEngineErrorDlg();
    DbExcept::DbEngineErrorDlg()->HookExceptions();
    root_ = new DbExplFm::TRuDForm();
    auto* window = new DbExplFm::TDbExplorerForm(arguments);
    root_->SetForm(window);
    window->Show();
    return true;
}

void RudExplorerApp::stop()
{
    if (!loaded_) return;
    // The window (if still open) goes with the root.
    if (root_) root_->Release();
    root_ = nullptr;
    delete DbExcept::DbEngineErrorDlg();
    DbExcept::DbEngineErrorDlg() = nullptr;
    if (loaded_->registered) ExplDb::UnregisterDbExplorer(SqliteDriver);
    // Comes last, so that the window and the dialog are destroyed while the package's code is
    // still loaded.
    loaded_->loader.finalizeAll();
    loaded_->loader.unloadAll();
    loaded_.reset();
}

} // namespace kx
