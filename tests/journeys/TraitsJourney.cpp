// Journey 7: the Pascal personality's deployment trait in the running host.
// Project > Deployment is offered for a Pascal project on Linux 64 while
// the project names no SDK for the platform, withdrawn while it names one
// the host's SDK services do not know (as a project file brought from
// another machine does), and offered again once the project drops it.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSDKAPI.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace journeys {
namespace {

TEST(Journey, DeploymentFollowsWhetherTheProjectsSDKIsKnown)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    ASSERT_TRUE(Supports<IOTAPlatformSDKServices>(KestrixIDEServices())) << "the SDK manager's services are loaded";

    const IPtr<IOTAProject> project = newPascalConsoleProjectFor(host, QStringLiteral("Linux64"));
    ASSERT_TRUE(project);
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    EXPECT_TRUE(host.click(QStringLiteral("ProjectDeployManagerItem")))
        << "no SDK named: Project > Deployment is offered";

    platforms->SetSDK(QStringLiteral("Linux64"), QStringLiteral("elsewhere.sdk"));
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    ASSERT_TRUE(services);
    EXPECT_EQ(services->GetProjectPlatformSDK(QStringLiteral("Linux64"), IPtr<IInterface>(project)),
              QStringLiteral("elsewhere.sdk"));
    EXPECT_FALSE(host.click(QStringLiteral("ProjectDeployManagerItem"))) << "an unknown SDK cannot deploy";

    platforms->SetSDK(QStringLiteral("Linux64"), QString());
    EXPECT_TRUE(host.click(QStringLiteral("ProjectDeployManagerItem")));
}

} // namespace
} // namespace journeys
