// The host's Win32 Pascal compiler, as far as it is here: it compiles only
// what a resource-module library source holds.  The ".res" files that its
// "{$R 'name.res' ...}" directives name, and each form named there (its
// binary stream as an RCDATA resource named by its root class), are linked
// with the mingw-w64 binutils into a resource-only PE library named after
// the "library" line, with the extension of the "{$E ext}" line, in the
// folder of the -E switch (else beside the source).  Every call is recorded.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

struct ResourceLibraryCall {
    QString source;    // the library source
    QString switches;  // as given
    bool flag = false; // the compile call's third argument
    QString output;    // the library written; empty when none was
    bool ok = false;
};

// What the compiler takes from a library source: the "library" name (empty
// when the line is missing), the extension of "{$E ext}" without its dot
// ("dll" when there is none) and the names of the "{$R '...' ...}"
// directives in order, as written.
struct ResourceLibrarySource {
    QString name;
    QString ext;
    QStringList resources;
};
HOSTCORE_EXPORT ResourceLibrarySource parseResourceLibrarySource(const QString& text);

// Compiles `source` with `switches` ("-U<dirs> -E<folder>", values possibly
// in double quotes).  False with the reasons in `messages` (each naming the
// file or program) when a named file is missing or unreadable, a form
// cannot be converted, or a program fails or cannot be started.
HOSTCORE_EXPORT bool compileResourceLibrary(const QString& source, const QString& switches, bool flag,
                                            QStringList* messages);

// The calls since the last clear, oldest first.
HOSTCORE_EXPORT QList<ResourceLibraryCall> resourceLibraryCalls();
HOSTCORE_EXPORT void clearResourceLibraryCalls();

} // namespace kx
