// The values in which the engine-bound target debuggers differ: exception
// lists, command-set changes and the identity of each target.  The Linux
// family's packages (macOS 64, iOS, Android) take their lists from here.
#pragma once

#include "hostdebugkernel/Dbkdebugopts.h"
#include "linuxdebugview/Export.h"

#include <QList>

#include <cstdint>

// The POSIX signal list: codes 1 to 31, and code 32 "EXC_BAD_ACCESS" when
// WithBadAccess.  SIGINT is debugger-owned when SigIntOwned; SIGTRAP always.
LINUXDEBUGVIEW_EXPORT QList<TExceptionRange> PosixExceptionList(bool SigIntOwned, bool WithBadAccess);

// A command set changed from the inherited one: members removed, then added.
LINUXDEBUGVIEW_EXPORT std::uint32_t ChangeCommandSet(std::uint32_t Inherited, std::initializer_list<int> Remove,
                                                     std::initializer_list<int> Add = {});
