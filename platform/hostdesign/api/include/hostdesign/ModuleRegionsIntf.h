// The records of a module's regions and errors and the regions
// interface.  Header-only; hostdesign/ModuleRegions.h (hostdesigneditor)
// includes this header.
#pragma once

#include "hostdesign/EditorIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

// A foldable range of the text.
struct TOTARegion {
    int RegionKind = 0;
    TOTACharPos Start;
    TOTACharPos Stop;
    QString Name;
    bool Valid = false;
    bool operator==(const TOTARegion&) const = default;
};
using TOTARegions = QList<TOTARegion>;

// An error mark: its message and the range it underlines.
struct TOTAError {
    QString Text;
    TOTACharPos Start;
    TOTACharPos Stop;
    bool operator==(const TOTAError&) const = default;
};
using TOTAErrors = QList<TOTAError>;

// A module handler that supplies the folding regions of its module's file.
struct IOTAModuleRegions : IInterface {
    KX_INTERFACE(IOTAModuleRegions, IInterface, "{5E0B7C21-94A6-4D3F-8B12-6A9C3E7F0D45}");
    // The regions of the file (empty: none).
    virtual TOTARegions GetRegions(const QString& FileName) = 0;
};
