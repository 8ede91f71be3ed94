// Package start-up support: the process-wide registry of unit sections.
//
// A package's generated table lists every unit the package uses, its own
// units and those of its required packages, in unit order.  Initialize runs
// the initialization section of each listed unit that no loaded package has
// run yet; Finalize runs the finalization sections in reverse order once the
// last package that listed a unit goes.
#pragma once

#include "rtl/Export.h"

#include <QString>

namespace kx {

using SectionProc = void (*)();

struct UnitEntry {
    const char* name;
    SectionProc initialization; // may be null
    SectionProc finalization;   // may be null
};

struct PackageUnitTable {
    const char* packageName;
    const UnitEntry* units;
    int unitCount;
};

// Runs the initialization sections of the table's units that are not yet
// initialized in this process.  On an exception the units this call started
// are finalized again (reverse order) and the error text is returned in
// *error; the answer is then false.
RTL_EXPORT bool initializePackageUnits(const PackageUnitTable& table, QString* error);

// Drops the table's hold on its units; runs the finalization sections of
// units no other loaded package lists, in reverse unit order.
RTL_EXPORT void finalizePackageUnits(const PackageUnitTable& table);

// How many loaded packages list the unit (0 when it is not initialized).
RTL_EXPORT int unitUseCount(const QString& unitName);

} // namespace kx
