// The host's file open handlers: packages that open files of their own
// kinds (a diagram, a design project) register a handler; the host asks
// the pre-filters first, then the others, in the order registered, and the
// first that can open the file opens it.
//
//     gHandler = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new TMyHandler), "TMyHandler");
//     kx::openFileWithHandlers("/src/Model.qzvuse", true);   // the handler's module
#pragma once

#include "hostcore/Registrations.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

// Filter ids: -1 and 0 mean "any filter" (the host's open dialog with no
// filter chosen).
struct IOTAFileOpenHandler : IInterface {
    KX_INTERFACE(IOTAFileOpenHandler, IInterface, "{C2E7A913-5B48-4D0F-86A1-3F9D2E7B0C65}");
    virtual bool CanOpen(int FilterId, const QString& FileName) = 0;
    // The module that shows the file (opened, or the one open already);
    // raises when the file cannot be opened.
    virtual IPtr<IInterface> FileOpen(int FilterId, const QString& FileName, bool Show) = 0;
    // Adds the handler's entries of the open dialog's filter list ("Text
    // (*.ext)|*.ext"; an empty entry for a handler without one).
    virtual void GetFilters(QStringList& Filters, bool ProjectOnly) = 0;
    // Asked before the handlers that are not.
    virtual bool IsPrefilter() = 0;
};

// The name is what the host's report lists (the handler's class name).
HOSTDESIGN_EXPORT int RegisterFileOpenHandler(const IPtr<IOTAFileOpenHandler>& Handler, const QString& Name);
HOSTDESIGN_EXPORT void UnregisterFileOpenHandler(int Index);

namespace kx {
// RegisterFileOpenHandler, taken away with the handle.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addFileOpenHandler(const IPtr<IOTAFileOpenHandler>& Handler,
                                                                      const QString& Name);
// The handlers, pre-filters first, each group in the order registered.
HOSTDESIGN_EXPORT QList<IPtr<IOTAFileOpenHandler>> fileOpenHandlers();
// Opens the file through the first handler that can open it; null when
// none can.  Raises what the handler raises.
HOSTDESIGN_EXPORT IPtr<IInterface> openFileWithHandlers(const QString& FileName, bool Show, int FilterId = 0);
// The open dialog's filter list.
HOSTDESIGN_EXPORT QStringList fileOpenFilters(bool ProjectOnly);
} // namespace kx
