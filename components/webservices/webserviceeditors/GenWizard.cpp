// The gallery wizard base and the active-project queries (GenWizard.h).
#include "webserviceeditors/GenWizard.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

// Base for the gallery wizards together with queries about the active project. The queries ask the
// IDE services afresh on each call and answer with false, null or nullopt when a service is
// absent.
TGenericWizard::TGenericWizard(const QString& personality) : Personality(personality) {}

TGenericWizard::~TGenericWizard() = default;

HResult TGenericWizard::QueryInterface(const TGUID& iid, void** obj)
{
    // This has to come before the general lookup, which lists the interface among its chains and
    // would hand it out even when no frameworks are offered.
    if (iid == IOTARepositoryWizard160::IID && !OffersFrameworks) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return ::kx::detail::queryChains<TGenericWizard, IOTARepositoryWizard160, IOTAFormWizard, IGenericWizard>(this, iid,
                                                                                                              obj);
}

bool IsCLXProject()
{
    const auto services = Supports<IOTAServices>(KestrixIDEServices());
    return services && services->GetActiveDesignerType().compare(QLatin1String("xfm"), Qt::CaseInsensitive) == 0;
}

IPtr<IOTAProject> ActiveProject()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    return modules ? modules->GetActiveProject() : IPtr<IOTAProject>();
}

std::optional<TOTAModuleInfo> GetModuleFromActiveProject(const QString& fileName)
{
    const auto modules = Supports<IOTAProjectModules>(ActiveProject());
    if (!modules) return std::nullopt;
    // Folders and case are ignored on both sides, so /a/Unit1.pas finds a module stored as
    // /b/UNIT1.PAS. The first match wins.
    const QString wanted = ExtractFileName(fileName);
    for (int i = 0; i < modules->GetModuleCount(); ++i) {
        const TOTAModuleInfo info = modules->GetModuleInfo(i);
        if (ExtractFileName(info.FileName).compare(wanted, Qt::CaseInsensitive) == 0) return info;
    }
    return std::nullopt;
}

bool FileExistInActiveProject(const QString& fileName) { return GetModuleFromActiveProject(fileName).has_value(); }
