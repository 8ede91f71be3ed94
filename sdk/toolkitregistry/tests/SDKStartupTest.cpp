// The SDK service's start-up at main-form creation: it joins the host's
// services, takes its own store over again and makes its commands module;
// the unit's finalization takes both away.
#include "SDKTestSupport.h"

#include "../SDKManagerOptionsPage.h"

#include "hostcore/HostEvents.h"

namespace {

class SDKStartupTest : public SDKTest {
protected:
    void TearDown() override
    {
        PlatformSDKCmds::finalization();
        kx::mainFormDestroyed();
        SDKTest::TearDown();
    }
};

TEST_F(SDKStartupTest, MainFormCreationPublishesTheService)
{
    {
        // What an earlier session stored.
        TPlatformSDKManager writer(AppIniFile());
        const OTASDK sdk = described("stored", "Linux64");
        writer.AddPlatformSDK(sdk);
        writer.SaveOptions(AppIniFile(), false);
    }
    PlatformSDKCmds::initialization();
    EXPECT_FALSE(Supports<IOTAPlatformSDKServices>(KestrixIDEServices()));
    EXPECT_FALSE(PlatformSDKCmds::PlatformSDKCommands);
    kx::fireMainFormCreated();
    const auto service = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    ASSERT_TRUE(service);
    EXPECT_EQ(Supports<IPlatformSDKManager>(service).get(), static_cast<IPlatformSDKManager*>(PlatformSDKMgr()));
    EXPECT_EQ(names(*PlatformSDKMgr(), "Linux64"), QStringList({"stored"}));
    ASSERT_TRUE(PlatformSDKCmds::PlatformSDKCommands);
    EXPECT_EQ(PlatformSDKCmds::PlatformSDKCommands->Owner(), Application());
    // The store still holds the SDK after the service took itself over.
    TPlatformSDKManager reread(AppIniFile());
    EXPECT_EQ(names(reread, "Linux64"), QStringList({"stored"}));

    PlatformSDKCmds::finalization();
    EXPECT_FALSE(Supports<IOTAPlatformSDKServices>(KestrixIDEServices()));
    EXPECT_FALSE(PlatformSDKCmds::PlatformSDKCommands);
}

} // namespace
