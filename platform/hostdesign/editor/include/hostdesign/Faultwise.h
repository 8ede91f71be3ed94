// The host's error marks ("Faultwise"): the errors the language services
// report for a file, kept per line of the editor buffer that shows it, for
// the views to mark.  On a refresh the host asks the module's error
// providers (IOTAModuleErrors) for the file's errors and hands them to
// UpdateErrorMarks.  A document module's providers are its module
// handlers that answer IOTAModuleErrors.
//
//     kx::refreshErrorMarks(providers, buffer->GetFileName(), buffer.get());
//     kx::refreshModuleErrorMarks(module.get());          // the same for a module
//     const auto marks = kx::errorMarks(buffer.get());   // line -> errors
#pragma once

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ModuleRegions.h"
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

namespace kx {
// Keeps Errors as the marks of Buffer, grouped by their start line.
// Replace: the buffer's earlier marks go first; otherwise Errors are added
// to them.  A null buffer or one without an open editor (an open file's or
// a private buffer's) is ignored; the marks leave with the buffer's editor.
HOSTDESIGN_EXPORT void UpdateErrorMarks(const TOTAErrors& Errors, TEditBuffer* Buffer, bool Replace);
// The marks of Buffer by start line, in the order they were given.
HOSTDESIGN_EXPORT QMap<int, TOTAErrors> errorMarks(TEditBuffer* Buffer);
// The host's refresh: every provider's errors of FileName, in the
// providers' order, become Buffer's marks.  A null provider is skipped.
HOSTDESIGN_EXPORT void refreshErrorMarks(const QList<IPtr<IOTAModuleErrors>>& Providers, const QString& FileName,
                                         TEditBuffer* Buffer);
// The error providers of a document module: its module handlers that
// answer IOTAModuleErrors, in the order added.
HOSTDESIGN_EXPORT QList<IPtr<IOTAModuleErrors>> moduleErrorProviders(TDocumentModule* Module);
// The refresh of a document module: its providers' errors of its file
// become the marks of its buffer.
HOSTDESIGN_EXPORT void refreshModuleErrorMarks(TDocumentModule* Module);
// The folding regions the code editor gets for a document module: the
// regions of its file from each module handler that answers
// IOTAModuleRegions, in the handlers' order.
HOSTDESIGN_EXPORT TOTARegions moduleRegions(TDocumentModule* Module);
} // namespace kx
