// The host's package loader.
//
// A package is a shared library whose package information (JSON) lies in its
// ELF section ".kxpkginfo".  The loader reads that information from every
// file first without loading any code, resolves requires, loads the packages
// in dependency order and runs each one's Initialize, then calls the
// registration procedures of each package's units; unloading runs in
// reverse.  A package that fails (missing or failed dependency, cycle,
// duplicate name, not a package, failing Initialize) is reported by name
// with the reason, and every package that does not depend on it still loads.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace kx {

struct PackageUnitInfo {
    QString name;
    bool hasInitialization = false;
    bool hasFinalization = false;
    QStringList registrationProcs; // "Register", "IDERegister"
};

struct PackageInfo {
    QString name;
    QString description;
    QString fileName;
    QStringList requiredPackages;   // deliverables
    QStringList hostPackages; // platform libraries
    QList<PackageUnitInfo> units;
    QStringList exports;
};

// Reads a package file's information without loading it.  False, with the
// reason in *error, for a file that cannot be read or is not a package.
RTL_EXPORT bool readPackageInfo(const QString& fileName, PackageInfo* info, QString* error);
// Parses the JSON text of a package's information.
RTL_EXPORT bool parsePackageInfo(const QByteArray& json, PackageInfo* info, QString* error);

enum class PackageState { Pending, Loaded, Registered, Failed, Unloaded };
RTL_EXPORT QString packageStateName(PackageState s);

struct PackageStatus {
    PackageInfo info;
    PackageState state = PackageState::Pending;
    QString error;          // why it failed
    qint64 loadNs = 0;      // load + Initialize
    qint64 registerNs = 0;  // registration procedures
    qint64 unloadNs = 0;    // Finalize + unload
};

class RTL_EXPORT PackageLoader {
public:
    PackageLoader();
    ~PackageLoader(); // unloads what is still loaded
    PackageLoader(const PackageLoader&) = delete;
    PackageLoader& operator=(const PackageLoader&) = delete;

    // Every "*.so" file of the folder (not its subfolders), sorted by name.
    void loadFolder(const QString& dir);
    // Reads, orders, loads, initializes and registers the given files.
    void loadFiles(const QStringList& files);
    // Finalizes and unloads every loaded package, dependants first.
    void unloadAll();

    // In load order; failed packages after the loaded ones.
    QList<PackageStatus> packages() const;
    const PackageStatus* find(const QString& name) const;
    // One line per failure: "<package or file>: <reason>".
    QStringList errors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kx
