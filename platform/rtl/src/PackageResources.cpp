/*
 * Puts resource data of packages into Qt's resource system, each package under a root of its own
 * name, and finds entries there by type and name. The registered() list keeps the data pointer of
 * each package, because Qt wants the same pointer and root again to unregister. gLock guards that
 * list. A search without a package goes through them in registration order, and the first match
 * wins.
 */
#include "rtl/PackageResources.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QResource>

namespace kx {

namespace {

struct Registered {
    QString package;
    const uchar* data;
};

QMutex gLock;
QList<Registered>& registered()
{
    static QList<Registered> list;
    return list;
}

QString rootOf(const QString& package) { return QLatin1Char('/') + package; }

} // namespace

QString packageResourcePath(const QString& Package, const QString& Type, const QString& Name)
{
    // Type and name are folded to upper case, so the resource data must store them that way.
    return QStringLiteral(":/%1/%2/%3").arg(Package, Type.toUpper(), Name.toUpper());
}

bool registerPackageResources(const QString& Package, const uchar* Data)
{
    if (Package.isEmpty() || !Data) return false;
    // Must run before the lock below is taken: it locks gLock itself, and a QMutex is not
    // recursive.
    unregisterPackageResources(Package);
    if (!QResource::registerResource(Data, rootOf(Package))) return false;
    QMutexLocker lock(&gLock);
    registered().append({Package, Data});
    return true;
}

void unregisterPackageResources(const QString& Package)
{
    QMutexLocker lock(&gLock);
    QList<Registered>& list = registered();
    // Runs backwards so that removeAt() does not shift entries still to be visited.
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i].package == Package) {
            QResource::unregisterResource(list[i].data, rootOf(Package));
            list.removeAt(i);
        }
}

QStringList resourcePackages()
{
    QMutexLocker lock(&gLock);
    QStringList names;
    for (const Registered& r : registered()) names << r.package;
    return names;
}

bool packageHasResource(const QString& Package, const QString& Type, const QString& Name)
{
    if (Type.isEmpty() || Name.isEmpty() || Name.contains(QLatin1Char('/'))) return false;
    const QFileInfo info(packageResourcePath(Package, Type, Name));
    return info.exists() && info.isFile();
}

QString findPackageResource(const QString& Type, const QString& Name)
{
    // Iterates over a copy of the names, so the lock is not held during the lookups.
    for (const QString& package : resourcePackages())
        if (packageHasResource(package, Type, Name)) return packageResourcePath(package, Type, Name);
    return {};
}

} // namespace kx
