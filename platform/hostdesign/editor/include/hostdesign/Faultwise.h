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
#include "hostdesign/FaultwiseIntf.h"
#include "hostdesign/ModuleRegions.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QMap>
#include <QString>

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
