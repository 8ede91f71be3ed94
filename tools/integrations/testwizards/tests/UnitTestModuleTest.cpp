// The per-project handler through the host's gauntlet: every project the
// host opens while the member is registered answers its settings, which
// write through to the project's node; groups and other modules get none;
// a project opened before registration has none.  (The handler keeps no
// settings object, so projects are freed: LSan checks it in every run.)
#include "TestWizardsSupport.h"

#include "testwizards/UnitTestModule.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectStorage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UnitTestModuleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        UnitTestModule::UnregisterModuleGauntletHandler();
        kx::closeAllProjects();
        twtest::stopUnits();
    }
    QTemporaryDir dir;
};

TEST_F(UnitTestModuleTest, ProjectsOpenedWhileRegisteredAnswerTheirSettings)
{
    const auto before = kx::newProject(dir.filePath("Before.kpxproj"));
    UnitTestModule::RegisterModuleGauntletHandler();
    UnitTestModule::RegisterModuleGauntletHandler(); // once only
    const auto project = kx::newProject(dir.filePath("AppTests.kpxproj"));

    EXPECT_FALSE(Supports<IOTAUnitTestProjectModule>(before));
    const auto module = Supports<IOTAUnitTestProjectModule>(project);
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->GetIsUnitTestProject());
    module->GetProjectSettings()->SetTestFramework("KxUnit");
    module->GetProjectSettings()->SetTestRunner("Console");
    EXPECT_TRUE(module->GetIsUnitTestProject());
    EXPECT_EQ(module->GetProjectSettings()->GetTestRunner(), "Console");
    EXPECT_TRUE(UnitTestUtils::IsUnitTestProject(project));
    EXPECT_EQ(UnitTestUtils::GetProjectTestFramework(project), "KxUnit");

    // A source project names only its test project: not a test project.
    const auto source = kx::newProject(dir.filePath("App.kpxproj"));
    Supports<IOTAUnitTestProjectModule>(source)->GetProjectSettings()->SetTestProjectName(project->GetFileName());
    EXPECT_FALSE(UnitTestUtils::IsUnitTestProject(source));

    UnitTestModule::UnregisterModuleGauntletHandler();
    EXPECT_FALSE(Supports<IOTAUnitTestProjectModule>(kx::newProject(dir.filePath("After.kpxproj"))));
    // Projects that have a handler keep it.
    EXPECT_TRUE(Supports<IOTAUnitTestProjectModule>(project));
}

TEST_F(UnitTestModuleTest, GroupsAndOtherModulesGetNoHandler)
{
    IPtr<TUnitTestGauntletHandler> member(new TUnitTestGauntletHandler);
    kx::openProject(kx::newProject(dir.filePath("App.kpxproj")));
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    ASSERT_TRUE(services);
    const auto group = services->MainProjectGroup();
    ASSERT_TRUE(group);
    member->AttachHandler(IPtr<IInterface>(group.get()));
    EXPECT_FALSE(Supports<IOTAUnitTestProjectModule>(group));
    const IPtr<IInterface> plain(::StringToIOTAFile(QStringLiteral("unit Other;")).get());
    member->AttachHandler(plain);
    EXPECT_FALSE(Supports<IOTAUnitTestProjectModule>(plain));
    member->AttachHandler(IPtr<IInterface>());
}

} // namespace
