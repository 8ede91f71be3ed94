// The host's side of the Pascal symbol browser (see PascalBrowserHost.h).
#include "ornithhostcore/PascalBrowserHost.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

// Made when the library loads, before the packages that use it, so it
// outlives their handles; it goes when the library is unloaded after them.
std::mutex gPbhLock;
IPtr<IPascalBrowserCompiler> gPbhRegistered;

std::mutex& pbhLock() { return gPbhLock; }
IPtr<IPascalBrowserCompiler>& pbhRegistered() { return gPbhRegistered; }

// Holds the id of the current registration record, with 0 meaning that there is none. The
// unregistering code relies on that 0 to know there is nothing to forget.
kx::RegistrationId& pbhRecord()
{
    static kx::RegistrationId id = 0;
    return id;
}

} // namespace

// The two places are filled in order, first the unit and then the class, so a caller must pass the
// names that way round.
const QString sCouldNotLoadUnitSymbol = QStringLiteral("The symbols of unit %s are not available, so class %s cannot "
                                                       "be browsed.\n\nDo you want to look for the unit yourself?");
const QString sFindUnit = QStringLiteral("Find Unit");
// The text before the bar is only the label and the text after it holds the patterns, so a new
// extension has to be added to both.
const QString sUnitOnlyFilter = QStringLiteral("Ornith units (*.pas;*.pp;*.ocu)|*.pas;*.pp;*.ocu");

// At most one compiler is registered at a time, as the previous one is removed first. A null
// Compiler therefore just clears the slot.
void RegisterPascalBrowserCompiler(const IPtr<IPascalBrowserCompiler>& Compiler)
{
    UnRegisterPascalBrowserCompiler();
    if (!Compiler) return;
    {
        std::lock_guard g(pbhLock());
        pbhRegistered() = Compiler;
    }
    // The record is made after the lock is released. Its callback goes through
    // UnRegisterPascalBrowserCompiler, which takes the same non-recursive mutex and would deadlock
    // if it ran while that was held.
    pbhRecord() = kx::recordRegistration(QStringLiteral("browser compiler"), QStringLiteral("Pascal"),
                                         [] { UnRegisterPascalBrowserCompiler(); });
}

void UnRegisterPascalBrowserCompiler()
{
    // Declared outside the locked block so that the old reference is dropped after the mutex is
    // free. A compiler whose destructor calls back into PascalBrowserCompiler would otherwise lock
    // the mutex twice.
    IPtr<IPascalBrowserCompiler> old;
    {
        std::lock_guard g(pbhLock());
        old = std::exchange(pbhRegistered(), nullptr);
    }
    // The id is set to 0 before the record is forgotten, so a nested call finds nothing left to
    // forget.
    if (const kx::RegistrationId id = std::exchange(pbhRecord(), 0)) kx::forgetRegistration(id);
}

// Unlike RegisterPascalBrowserCompiler, a null Compiler leaves the current registration alone and
// gives an empty handle.
kx::RegistrationHandle addPascalBrowserCompiler(const IPtr<IPascalBrowserCompiler>& Compiler)
{
    if (!Compiler) return {};
    RegisterPascalBrowserCompiler(Compiler);
    return kx::RegistrationHandle([Compiler] {
        // Only the compiler this handle stands for is removed. If another one has been registered
        // since, the old handle must not take it away.
        if (PascalBrowserCompiler() == Compiler) UnRegisterPascalBrowserCompiler();
    });
}

IPtr<IPascalBrowserCompiler> PascalBrowserCompiler()
{
    std::lock_guard g(pbhLock());
    return pbhRegistered();
}

// Each step may be missing, whether services, group or active project, and a null is passed on as
// a null result.
IPtr<IOTAProject> ActiveProject()
{
    const IPtr<IOTAModuleServices> ms = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = ms ? ms->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    return group ? group->GetActiveProject() : IPtr<IOTAProject>();
}

// Looks in the project's current configuration, or in the base configuration when the current name
// is not known. An invalid QVariant means that no value was found, which callers can tell from a
// value that is set.
QVariant ProjectOptionValue(const IPtr<IOTAProject>& Project, const QString& Name)
{
    const auto configs = Supports<IProjectBuildConfigurations>(Project);
    const auto custom = Supports<ICustomProject>(Project);
    if (!configs || !custom) return {};
    TBuildConfiguration* c = configs->Configuration(custom->GetCurrentConfiguration());
    if (!c) c = configs->BaseConfiguration();
    if (!c) return {};
    // A platform configuration holds values of that platform over the configuration's own.
    if (c->Platforms().contains(custom->GetCurrentPlatform()))
        c = c->PlatformConfiguration(custom->GetCurrentPlatform());
    return c->HasValue(Name) ? QVariant(c->GetValue(Name)) : QVariant();
}

// Builds the line in a fixed order: the switches, the project's own folder, the folders of the
// search path and last the file to compile.
QString GetCompilerCommandLine(const IPtr<IOTAProject>& Project, const QString& Switches, const QString& FileName)
{
    QString line = Switches;
    const auto custom = Supports<ICustomProject>(Project);
    if (custom && !custom->GetFileName().isEmpty())
        line = AppendUnitFolder(line, QDir::cleanPath(QFileInfo(custom->GetFileName()).absolutePath()) + u'/');
    const QVariant path = ProjectOptionValue(Project, QStringLiteral("PQC_UnitSearchPath"));
    if (!path.isNull()) {
        // Macros are expanded before the split, so one that stands for several folders is split as
        // well. "src; lib;" gives "src" and "lib": the empty part is skipped and the blank is
        // trimmed.
        const QString expanded = ExpandRootMacro(path.toString(), custom ? custom->GetProjectProperties() : QString());
        for (const QString& folder : expanded.split(u';', Qt::SkipEmptyParts))
            line = AppendUnitFolder(line, folder.trimmed());
    }
    if (!FileName.isEmpty()) line += u' ' + FileName;
    return line.trimmed();
}
