// The package in the host: the host loads it after the form designer it
// requires, reports it, and lets it go again without a warning naming it.
#include <gtest/gtest.h>

#include "kxtest/HostReport.h"

namespace {

TEST(ControlEditorsPackage, TheHostLoadsItAfterTheFormDesignerAndReportsIt)
{
    const kxtest::HostReport r = kxtest::runHostReport({QStringLiteral("--repeat"), QStringLiteral("2")});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const qsizetype designer = r.out.indexOf(QStringLiteral("\nmdformdesigner: registered"));
    const qsizetype editors = r.out.indexOf(QStringLiteral("\nmdcontroleditors: registered"));
    ASSERT_GE(designer, 0) << qPrintable(r.out);
    ASSERT_GE(editors, 0) << qPrintable(r.out);
    EXPECT_LT(designer, editors);
    EXPECT_TRUE(r.packageLines(QStringLiteral("mdcontroleditors")).contains(QStringLiteral("  requires: mdformdesigner")))
        << qPrintable(r.out);
    EXPECT_FALSE(r.err.contains(QStringLiteral("mdcontroleditors"))) << qPrintable(r.err);
}

} // namespace
