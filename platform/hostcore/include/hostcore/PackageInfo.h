// Package information: what a package file says about itself (name,
// description, requires, host packages, units with their sections,
// exports), read from its ELF section ".kxpkginfo" without loading any of
// its code.
//
// The reader takes the file as outside input: it reads only the ELF header,
// the section table, the section-name table and the one section, checks
// every offset and size against the file's size before it reads, and
// answers a damaged or foreign file with the cause instead of reading past
// its end.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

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
    QStringList requiredPackages; // deliverables
    QStringList hostPackages;     // platform libraries
    QList<PackageUnitInfo> units;
    QStringList exports;
    bool onDemand = false; // loaded only when asked for (LoadPackage), never at start-up
};

// Random read access to the bytes of a package file.
class HOSTCORE_EXPORT PackageImage {
public:
    virtual ~PackageImage();
    virtual quint64 size() const = 0;
    // Reads `length` bytes at `offset`; the reader asks only for ranges
    // inside size().  False, with the reason in *error, when they cannot be
    // read.
    virtual bool read(quint64 offset, void* into, std::size_t length, QString* error) = 0;
};

// Reads the package information of an image.  False, with the cause in
// *error, for an image that is not a package or is damaged.
HOSTCORE_EXPORT bool readPackageInfo(PackageImage& image, PackageInfo* info, QString* error);
// The same over bytes in memory (the whole file).
HOSTCORE_EXPORT bool parsePackageInfo(const char* data, std::size_t size, PackageInfo* info, QString* error);
// The same over a file, read piece by piece; info->fileName becomes its
// absolute path.
HOSTCORE_EXPORT bool readPackageInfo(const QString& fileName, PackageInfo* info, QString* error);
// Parses the JSON text of a package's information.
HOSTCORE_EXPORT bool parsePackageInfoJson(const QByteArray& json, PackageInfo* info, QString* error);

} // namespace kx
