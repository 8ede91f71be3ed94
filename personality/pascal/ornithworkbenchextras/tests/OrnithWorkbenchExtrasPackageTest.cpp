// The host executable with ornithworkbenchextras loaded: its report shows
// the package after the two it requires (workbenchextras and
// ornithcomwizards) with the resource-form updaters.
#include "kxtest/HostReport.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(OrnithWorkbenchExtrasPackage, TheHostLoadsItAndReportsTheUpdaters)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The leading line break ties each name to the start of a line. Without it, "workbenchextras:
    // registered" would also be found inside the "ornithworkbenchextras" line.
    const qsizetype base = r.out.indexOf(QStringLiteral("\nworkbenchextras: registered\n"));
    const qsizetype com = r.out.indexOf(QStringLiteral("\nornithcomwizards: registered\n"));
    const qsizetype at = r.out.indexOf(QStringLiteral("\nornithworkbenchextras: registered\n"));
    ASSERT_GE(at, 0) << qPrintable(r.out);
    // A missing line gives -1, which would pass as "before" in the comparisons below, so presence
    // is asserted first.
    ASSERT_GE(base, 0) << qPrintable(r.out);
    ASSERT_GE(com, 0) << qPrintable(r.out);
    EXPECT_LT(base, at);
    EXPECT_LT(com, at);
    // The section runs from the package's line to 40 characters past the start of "source
    // updaters:". The expected "source updaters: TResourceFormUpdaters" with its line break takes
    // 39, so it just fits.
    const QString section = r.out.mid(at, r.out.indexOf(QStringLiteral("source updaters:"), at) + 40 - at);
    EXPECT_TRUE(section.contains(QStringLiteral("  requires: workbenchextras, ornithcomwizards\n")))
        << qPrintable(section);
    EXPECT_TRUE(section.contains(QStringLiteral("  source updaters: TResourceFormUpdaters\n"))) << qPrintable(section);
    EXPECT_FALSE(r.err.contains(QStringLiteral("ornithworkbenchextras"))) << qPrintable(r.err);
}

} // namespace
