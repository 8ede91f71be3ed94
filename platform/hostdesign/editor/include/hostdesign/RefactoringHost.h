// The host's side of refactoring: the refactoring face of a module, the
// host's native refactoring manager, whether a background compile runs
// now, and the code-completion hooks a refactoring package fills.
//
// A module answers IOTAModuleRefactorings (hostdesign/StudioToolsTLB.h)
// when it offers it itself, else through the source an engine registers
// (kx::setModuleRefactoringsSource), asked with the module's file name.
//
// Everything runs on the main thread.
#pragma once

#include "hostdesign/StudioToolsTLB.h"

#include <QStringList>

#include <functional>

class TMenuItem;

// The refactoring face of a module; null when it has none.
HOSTDESIGN_EXPORT IPtr<IOTAModuleRefactorings> ModuleRefactorings(const IPtr<IInterface>& Module,
                                                                  const QString& FileName);

// The host's native refactorings: how many are enabled now, and their
// entries put into a menu.  The stand-in's entries are set by tests.
class HOSTDESIGN_EXPORT TRefactoringManager {
public:
    int GetEnabledRefactoringCount() const { return FEnabled; }
    // Appends an item per entry, named "NativeRefactoring<N>".
    void PopulateLocalMenu(TMenuItem* Menu);
    void SetEnabledRefactoringCount(int Count) { FEnabled = Count; }
    void SetEntries(const QStringList& Captions) { FEntries = Captions; }

private:
    int FEnabled = 0;
    QStringList FEntries;
};
HOSTDESIGN_EXPORT TRefactoringManager* RefactoringManager();

// Whether the host compiles in the background now.
HOSTDESIGN_EXPORT bool GetBackgroundCompileActive();

// The code-completion hooks (null until a package sets them).
namespace CodeCompletionHooks {
// Goes to the declaration of the symbol at the caret; false when it cannot.
HOSTDESIGN_EXPORT extern std::function<bool()> GotoCurrentSymbolDeclaration;
HOSTDESIGN_EXPORT extern std::function<void(int, const QString&, const QString&)> DeclareVariableProc;
HOSTDESIGN_EXPORT extern std::function<void(const QString&)> ImportScopeProc;
} // namespace CodeCompletionHooks

namespace kx {
using ModuleRefactoringsSource = std::function<IPtr<IOTAModuleRefactorings>(const QString& FileName)>;
// The engine's source of module faces; an empty one takes it away.
HOSTDESIGN_EXPORT void setModuleRefactoringsSource(ModuleRefactoringsSource Source);
// Tests: a background compile running now, or not.
HOSTDESIGN_EXPORT void setBackgroundCompileActive(bool Active);
} // namespace kx
