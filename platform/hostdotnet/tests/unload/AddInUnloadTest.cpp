// A program that links none of the host's framework and platforms
// libraries: an add-in brings them along, and when it goes they go with
// it, taking their service parts; the IDE services' reset then asks only
// the parts that are still there.
#include "../addin/TestAddIns.h"

#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

const QString sPartsAddIn = QStringLiteral("Kx.Test.PartsAddIn.dll");

bool libraryLoaded(const char* Name)
{
    void* h = dlopen(Name, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

struct Case {
    const char* name;
    bool releaseFirst; // the add-in released before the reset, or by it
};

class AddInUnload : public ::testing::TestWithParam<Case> {};

TEST_P(AddInUnload, TheHostLibrariesAnAddInBroughtGoWithItAndTheirPartsToo)
{
    ASSERT_FALSE(libraryLoaded("libhostdesignframework.so")) << "this program must not link it";
    EXPECT_FALSE(Supports<IOTAPropInspServices>(KestrixIDEServices()));
    ManagedAddInLoader()->LoadAssembly(sPartsAddIn);
    ASSERT_TRUE(libraryLoaded("libhostdesignframework.so"));
    ASSERT_TRUE(libraryLoaded("libhostdesignplatforms.so"));
    EXPECT_TRUE(Supports<IOTAPropInspServices>(KestrixIDEServices())) << "the framework part answers";
    ASSERT_TRUE(Supports<ITestAddInService>(KestrixIDEServices()));

    if (GetParam().releaseFirst) ManagedAddInLoader()->ReleaseAssembly(sPartsAddIn);
    kx::resetIDEServices(); // releases a loaded add-in first, then goes on with the parts left
    EXPECT_TRUE(ManagedAddInLoader()->LoadedLibraries().isEmpty());
    EXPECT_FALSE(libraryLoaded("libhostdesignframework.so"));
    EXPECT_FALSE(libraryLoaded("libhostdesignplatforms.so"));
    EXPECT_FALSE(Supports<IOTAPropInspServices>(KestrixIDEServices()));
    EXPECT_FALSE(Supports<ITestAddInService>(KestrixIDEServices()));
    kx::resetIDEServices();

    // Loaded again, the parts come back.
    ManagedAddInLoader()->LoadAssembly(sPartsAddIn);
    EXPECT_TRUE(Supports<IOTAPropInspServices>(KestrixIDEServices()));
    kx::resetIDEServices();
    EXPECT_FALSE(libraryLoaded("libhostdesignframework.so"));
}

INSTANTIATE_TEST_SUITE_P(ReleasedAndReset, AddInUnload,
                         ::testing::Values(Case{"ReleasedFirst", true}, Case{"ReleasedByTheReset", false}),
                         [](const auto& Info) { return std::string(Info.param.name); });

} // namespace
