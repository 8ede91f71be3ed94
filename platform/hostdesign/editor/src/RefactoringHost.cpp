// The host's side of refactoring (see RefactoringHost.h).
#include "hostdesign/RefactoringHost.h"

#include "loom/Menus.h"

namespace {

// Finds the refactoring service of a module and keeps the process-wide state around it.
// ModuleRefactorings asks the module itself first and turns to the replaceable source, by file
// name, when the module does not offer the service. The manager is one shared object, while the
// compile flag and the completion hooks are plain globals that other code sets.
kx::ModuleRefactoringsSource& source()
{
    // Created on first use and not deleted, so the reference stays valid during static
    // destruction.
    static auto* s = new kx::ModuleRefactoringsSource;
    return *s;
}

bool gCompiling = false;

} // namespace

IPtr<IOTAModuleRefactorings> ModuleRefactorings(const IPtr<IInterface>& Module, const QString& FileName)
{
    if (!Module) return nullptr;
    if (auto own = Supports<IOTAModuleRefactorings>(Module)) return own;
    return source() ? source()(FileName) : nullptr;
}

void TRefactoringManager::PopulateLocalMenu(TMenuItem* Menu)
{
    if (!Menu) return;
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        auto* item = new TMenuItem(Menu);
        // The index keeps the names distinct: NativeRefactoring0, NativeRefactoring1.
        item->SetName(QStringLiteral("NativeRefactoring%1").arg(i));
        item->SetCaption(FEntries[i]);
        Menu->Add(item);
    }
}

TRefactoringManager* RefactoringManager()
{
    static auto* m = new TRefactoringManager;
    return m;
}

bool GetBackgroundCompileActive() { return gCompiling; }

namespace CodeCompletionHooks {
std::function<bool()> GotoCurrentSymbolDeclaration;
std::function<void(int, const QString&, const QString&)> DeclareVariableProc;
std::function<void(const QString&)> ImportScopeProc;
} // namespace CodeCompletionHooks

namespace kx {

void setModuleRefactoringsSource(ModuleRefactoringsSource Source) { source() = std::move(Source); }

void setBackgroundCompileActive(bool Active) { gCompiling = Active; }

} // namespace kx
