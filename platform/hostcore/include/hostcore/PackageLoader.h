// The host's package loader.
//
// A package is a shared library whose package information (JSON) lies in its
// ELF section ".kxpkginfo" (hostcore/PackageInfo.h).  The loader reads that
// information from every file first without loading any code, resolves
// requires, loads the packages in dependency order and runs each one's
// Initialize, then calls the registration procedures of each package's
// units; unloading runs in reverse.  A file or package that fails (damaged
// or foreign file, missing or failed dependency, cycle, duplicate name,
// failing Initialize) is reported by name with the cause, and every package
// that does not depend on it still loads.  What a package leaves registered
// with the host when it goes is taken away before its code is unloaded, and
// named in a warning.
//
// One package file can also be loaded on demand and unloaded again
// (LoadPackage / UnloadPackage below): translator packages and design
// packages, which the start-up loader skips when their definition marks them
// ON_DEMAND.
#pragma once

#include "hostcore/PackageInfo.h"
#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace kx {

enum class PackageState { Pending, Loaded, Registered, Failed, Unloaded };
HOSTCORE_EXPORT QString packageStateName(PackageState s);

struct PackageStatus {
    PackageInfo info;
    PackageState state = PackageState::Pending;
    QString error;         // why it failed
    qint64 loadNs = 0;     // load + Initialize
    qint64 registerNs = 0; // registration procedures
    qint64 unloadNs = 0;   // Finalize + removal of what it left + unload
};

// Time spent in each step of loading, summed over loadFolder/loadFiles calls.
struct LoadTimes {
    int files = 0;         // files looked at
    qint64 infoNs = 0;     // package information of every file (no code loaded)
    qint64 orderNs = 0;    // cycles and dependency order
    qint64 loadNs = 0;     // dlopen + Initialize of every package
    qint64 registerNs = 0; // registration procedures
    qint64 totalNs = 0;    // the whole of loadFolder/loadFiles
};

// A package loaded on demand, as LoadPackage answers it; 0 is none.
using PackageHandle = quintptr;

// The file a package name stands for: a ".kpl" name (as settings, data and
// file dialogs carry it) is the ".so" of the same base name beside it; any
// other name is taken as it is.
HOSTCORE_EXPORT QString packageFileName(const QString& name);

class HOSTCORE_EXPORT PackageLoader {
public:
    PackageLoader();
    ~PackageLoader(); // unloads what is still loaded
    PackageLoader(const PackageLoader&) = delete;
    PackageLoader& operator=(const PackageLoader&) = delete;

    // Every "*.so" file of the folder (not its subfolders), sorted by name.
    void loadFolder(const QString& dir);
    // Reads, orders, loads, initializes and registers the given files.
    void loadFiles(const QStringList& files);
    // Runs Finalize of every loaded package, dependants first, and takes
    // away what each left registered; the code stays loaded, so that the
    // host can drop what no package claims before unloadAll.
    void finalizeAll();
    // Finalizes what is not yet finalized, lets go of the calls queued for
    // the main thread that have not run (TThread's queue, the calls posted
    // to the application: they may hold the packages' code), then unloads
    // every package, dependants first.
    void unloadAll();

    // Loads one package file on demand (a ".kpl" name maps to its ".so"):
    // reads its information, loads it, runs its Initialize and then its
    // registration procedures, exactly as for the packages loaded at
    // start-up.  The packages it requires must be loaded already.  Answers
    // its handle; 0, with the cause in *error ("<file>: <cause>"), when the
    // file is missing, is not a package, names a package that is already
    // loaded, requires a package that is not loaded, or its Initialize
    // fails; then nothing of it stays loaded.  A registration procedure that
    // fails leaves the package loaded (as at start-up); the failure is in
    // errors() and in *error.
    PackageHandle loadPackage(const QString& fileName, QString* error = nullptr);
    // Unloads one package (loaded on demand or at start-up): its Finalize
    // runs, what it still has registered is taken away (with the warning),
    // then its code goes and it leaves packages().  False, with the cause,
    // for a handle this loader does not know or a package that another
    // loaded package requires.
    bool unloadPackage(PackageHandle handle, QString* error = nullptr);
    // The handle of a loaded package; 0 when none of that name is loaded.
    PackageHandle handleOf(const QString& name) const;
    // The package a handle names; null for an unknown handle.
    const PackageStatus* find(PackageHandle handle) const;

    // The loader of this process's host: the first loader made, until it
    // is destroyed (the host's, or the stand-alone workspace's).
    static PackageLoader* host();

    // In load order; failed packages after the loaded ones.
    QList<PackageStatus> packages() const;
    const PackageStatus* find(const QString& name) const;
    // One line per failure: "<package or file>: <cause>".
    QStringList errors() const;
    // One line per package that left registrations behind (at unloading,
    // or after a failing Initialize): "Package <name> left registrations
    // behind; removed: <kind> <name>, ...".  Also written to the message
    // view and the log.
    QStringList warnings() const;
    LoadTimes times() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The host's LoadPackage and UnloadPackage: loadPackage and unloadPackage
// of PackageLoader::host(); with no loader in the process they fail with
// "no package loader is running".
HOSTCORE_EXPORT PackageHandle LoadPackage(const QString& fileName, QString* error = nullptr);
HOSTCORE_EXPORT bool UnloadPackage(PackageHandle handle, QString* error = nullptr);

} // namespace kx
