// The interfaces of a module's error providers.  Header-only; the host's
// error marks and their refresh are in hostdesign/Faultwise.h
// (hostdesigneditor).
#pragma once

#include "hostdesign/EditorIntf.h"
#include "hostdesign/ModuleRegionsIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QMap>
#include <QString>

// An error's place: the character index in its line and the line, as the
// reporting service gives them (the record of ModuleRegions.h).
using TOTAErrorPos = TOTACharPos;

// An error provider of a module.
struct IOTAModuleErrors : IInterface {
    KX_INTERFACE(IOTAModuleErrors, IInterface, "{0A4C0C5E-5B8E-4F5B-9A7E-3D1F6C2B8E41}");
    // The errors of the file (empty: the module's current file).
    virtual TOTAErrors GetErrors(const QString& FileName) = 0;
};

// The host's own error source of a module, asked by the providers before
// the language services: true when it answers the file's errors (Errors
// then holds them).
struct IOTAHostModuleErrors : IInterface {
    KX_INTERFACE(IOTAHostModuleErrors, IInterface, "{27B1140A-7A75-487D-8A4B-74E6868B6AB6}");
    virtual bool GetModuleErrors(const QString& FileName, TOTAErrors& Errors) = 0;
};
