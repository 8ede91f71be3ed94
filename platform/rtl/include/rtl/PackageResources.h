// Resources of the loaded packages: named bitmaps, raw data and PNGs,
// compiled into each package as Qt resources under ":/<package>/<type>/<NAME>"
// and registered by the package's unit initialization (removed by its
// finalization).  A resource is found by type and name over the packages
// in the order they were registered (load order): the first that holds it
// wins.  Names are filed in capitals and looked up without regard to case.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx {

// The resource types as the packages file them.
inline constexpr const char* rtBitmap = "BITMAP";
inline constexpr const char* rtRcData = "RCDATA";

// Registers a package's compiled resources (rcc's binary form, which must
// stay valid until they are unregistered) under ":/<Package>".  A package
// registered again moves to the end of the order.  False when Qt refuses
// the data.
RTL_EXPORT bool registerPackageResources(const QString& Package, const uchar* Data);
// Takes the package's resources away; nothing when it has none.
RTL_EXPORT void unregisterPackageResources(const QString& Package);
// The packages with resources, in load order.
RTL_EXPORT QStringList resourcePackages();
// The resource path of the first package that holds a resource of that
// type and name; empty when none does.
RTL_EXPORT QString findPackageResource(const QString& Type, const QString& Name);
// Whether Package itself holds the resource.
RTL_EXPORT bool packageHasResource(const QString& Package, const QString& Type, const QString& Name);
// The path a package files a resource under.
RTL_EXPORT QString packageResourcePath(const QString& Package, const QString& Type, const QString& Name);

} // namespace kx
