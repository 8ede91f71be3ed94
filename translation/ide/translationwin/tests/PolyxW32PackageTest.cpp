// The package as the host loads it: its tools are registered at once, the
// gallery wizard and the repository window once the main form exists, and
// when the package goes nothing of it stays registered with the host.
#include "W32TestSupport.h"

#include "translationwin/PolyxW32ResourceDLLWizard.h"

#include "translationstudio/PolyxRepositoryForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/PackageLoader.h"
#include "hostdesign/IDERegistry.h"

namespace {

int registeredWizardsWithId()
{
    int n = 0;
    for (const IPtr<IOTAWizard>& w : kx::registeredWizards())
        if (w->GetIDString() == sW32ResDLLWizardID) ++n;
    return n;
}

TEST(W32PackageTest, WhatThePackageRegistersGoesWithIt)
{
    const QString packages = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
    kx::PackageLoader loader;
    loader.loadFiles({packages + QStringLiteral("translationkernel.so"),
                      packages + QStringLiteral("translationstudio.so"),
                      packages + QStringLiteral("translationwin.so")});
    ASSERT_TRUE(loader.errors().isEmpty()) << qUtf8Printable(loader.errors().join(QLatin1Char('\n')));
    ASSERT_NE(loader.handleOf(QStringLiteral("translationwin")), 0u);

    EXPECT_TRUE(FindItemContainerCreatorById(sW32RCContainerId));
    EXPECT_TRUE(FindItemContainerCreatorById(sW32FormContainerId));
    EXPECT_EQ(registeredWizardsWithId(), 0);

    kx::fireMainFormCreated();
    EXPECT_EQ(registeredWizardsWithId(), 1);
    EXPECT_NE(TRepositoryForm, nullptr);

    loader.unloadAll();
    EXPECT_TRUE(loader.warnings().isEmpty()) << qUtf8Printable(loader.warnings().join(QLatin1Char('\n')));
    EXPECT_FALSE(FindItemContainerCreatorById(sW32RCContainerId));
    EXPECT_FALSE(FindItemContainerCreatorById(sW32FormContainerId));
    EXPECT_EQ(registeredWizardsWithId(), 0);
    EXPECT_EQ(TRepositoryForm, nullptr);
    kx::mainFormDestroyed();
}

} // namespace
