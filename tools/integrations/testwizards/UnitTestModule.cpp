/*
 * Makes open projects answer questions about their unit-test settings. Registration puts a member
 * in the module handler gauntlet; that member passes over modules that are not projects, and
 * project groups too, and gives a remaining project its handler. The handler builds its settings
 * afresh on each request, so it keeps no copy of them.
 */
#include "testwizards/UnitTestModule.h"

#include "testwizards/UnitTestUtils.h"

namespace {
// The index the gauntlet returned, or -1 while nothing is registered; the register and unregister
// routines both test it, so a repeated call returns early.
int gMemberIndex = -1;
}

void TUnitTestProjectModHandler::AttachTo(const IPtr<IOTAProject>& Project)
{
    const auto module = Supports<IOTADocumentModule>(Project);
    if (!module) return;
    module->AddModuleHandler(
        IPtr<IInterface>(static_cast<IOTAUnitTestProjectModule*>(new TUnitTestProjectModHandler(Project.get()))));
}

IPtr<IOTAUnitTestProjectSettings> TUnitTestProjectModHandler::GetProjectSettings()
{
    if (!FProject) return {};
    return UnitTestUtils::CreateProjectSettings(IPtr<IOTAProject>(FProject));
}

bool TUnitTestProjectModHandler::GetIsUnitTestProject()
{
    const auto settings = GetProjectSettings();
    return settings && !settings->GetTestFramework().isEmpty();
}

void TUnitTestGauntletHandler::AttachHandler(const IPtr<IInterface>& Module)
{
    const auto module = Supports<IOTADocumentModule>(Module);
    if (!module || !module->GetIsProject() || module->GetIsProjectGroup()) return;
    if (const auto project = Supports<IOTAProject>(Module)) TUnitTestProjectModHandler::AttachTo(project);
}

namespace UnitTestModule {

void RegisterModuleGauntletHandler()
{
    if (gMemberIndex >= 0) return;
    gMemberIndex = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(new TUnitTestGauntletHandler),
                                                      kGauntletPriority);
}

void UnregisterModuleGauntletHandler()
{
    if (gMemberIndex < 0) return;
    kx::removeModuleHandlerGauntletMember(gMemberIndex);
    gMemberIndex = -1;
}

} // namespace UnitTestModule
