// The per-project unit-test handler: a member of the host's module-handler
// gauntlet attaches one handler to every project the host opens, so that
// asking a project for IOTAUnitTestProjectModule answers its unit-test
// settings.  Project groups and source files get nothing; a project opened
// while the member is not registered has no handler.
//
// The handler does not keep a settings object: a settings object holds its
// project and the project holds the handler, so a kept one would keep the
// project alive for ever.  Each GetProjectSettings loads the settings from
// the project's "UnitTesting" node, where every setter writes.
#pragma once

#include "testwizards/Export.h"
#include "testwizards/UnitTestIntf.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsIntf.h"

class TESTWIZARDS_EXPORT TUnitTestProjectModHandler : public TInterfacedObject,
                                                      public IOTAUnitTestProjectModule,
                                                      public IOTANotifier {
public:
    KX_INTERFACES(IOTAUnitTestProjectModule, IOTANotifier)
    // Attaches a new handler to the project; the project holds it.
    static void AttachTo(const IPtr<IOTAProject>& Project);

    IPtr<IOTAUnitTestProjectSettings> GetProjectSettings() override;
    bool GetIsUnitTestProject() override;

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override { FProject = nullptr; }
    void Modified() override {}

private:
    explicit TUnitTestProjectModHandler(IOTAProject* Project) : FProject(Project) {}
    IOTAProject* FProject; // not owned: the project holds this handler
};

class TESTWIZARDS_EXPORT TUnitTestGauntletHandler : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override;
};

namespace UnitTestModule {
inline constexpr int kGauntletPriority = 1000;
// Adds the gauntlet member once; a second call does nothing.
TESTWIZARDS_EXPORT void RegisterModuleGauntletHandler();
// Removes the member and forgets it.
TESTWIZARDS_EXPORT void UnregisterModuleGauntletHandler();
} // namespace UnitTestModule
