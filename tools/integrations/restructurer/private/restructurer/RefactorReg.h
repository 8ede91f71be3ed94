// The package's start-up (unit RefactorReg): the refactoring engine's
// assembly "Kestrix.Studio.Refactoring.dll" is registered as an IDE add-in
// (a missing or failing library is reported naming the file; the commands
// then stay disabled), and once the host's main form exists the command
// module and the Find References and Refactorings windows are made.
#pragma once

#include "restructurer/Export.h"

inline const QString sRefactoringAssembly = QStringLiteral("Kestrix.Studio.Refactoring.dll");

namespace RefactorReg {
RESTRUCTURER_EXPORT void IDERegister();
RESTRUCTURER_EXPORT void finalization();
} // namespace RefactorReg
