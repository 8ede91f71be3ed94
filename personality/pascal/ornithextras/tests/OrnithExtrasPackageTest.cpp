// The host executable with ornithextras loaded: its report shows the
// package after the two it requires, with the browser compiler registered.
#include "kxtest/HostReport.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(OrnithExtrasPackage, TheHostLoadsItAndReportsTheBrowserCompiler)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const qsizetype at = r.out.indexOf(QStringLiteral("ornithextras: registered\n"));
    ASSERT_GE(at, 0) << qPrintable(r.out);
    EXPECT_LT(r.out.indexOf(QStringLiteral("ornithworkbench: registered\n")), at);
    EXPECT_LT(r.out.indexOf(QStringLiteral("ornithworkbenchextras: registered\n")), at);
    const QString section = r.out.mid(at, 200);
    EXPECT_TRUE(section.contains(QStringLiteral("  requires: ornithworkbench, ornithworkbenchextras\n")))
        << qPrintable(section);
    EXPECT_TRUE(section.contains(QStringLiteral("  browser compiler: Pascal\n"))) << qPrintable(section);
    EXPECT_FALSE(r.err.contains(QStringLiteral("ornithextras"))) << qPrintable(r.err);
}

} // namespace
