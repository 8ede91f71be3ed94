// The package as the host loads it: the host executable over the package
// folder, headless, reports connectionprofiles loaded after
// remoteagentclient, with what its unit registered.
#include <gtest/gtest.h>

#include "kxtest/HostReport.h"

namespace {

TEST(ConnectionProfilesPackage, TheHostLoadsItAndItsUnitRegisters)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    const QString& out = r.out;
    const QString& err = r.err;
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(err);
    const qsizetype agent = out.indexOf("remoteagentclient: registered");
    const qsizetype profiles = out.indexOf("connectionprofiles: registered\n  requires: remoteagentclient\n");
    ASSERT_GE(agent, 0) << qPrintable(out);
    ASSERT_GT(profiles, agent) << qPrintable(out);
    const QString section = r.section(profiles);
    EXPECT_TRUE(section.contains("TRemoteProfileAddInEnvironmentOptions")) << qPrintable(section);
    EXPECT_FALSE(err.contains("connectionprofiles")) << qPrintable(err);
}

} // namespace
