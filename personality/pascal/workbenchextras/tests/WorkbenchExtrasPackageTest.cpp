// The host executable with workbenchextras loaded: the package registers
// its views and option pages when it loads, and its start-up (once the main
// form exists) adds the class explorer's IDE notifier.
#include "kxtest/HostReport.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkbenchExtrasPackage, TheHostLoadsItAndRunsItsStartUp)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const qsizetype at = r.out.indexOf(QStringLiteral("\nworkbenchextras: registered\n"));
    ASSERT_GE(at, 0) << qPrintable(r.out);
    const QString section = r.section(at + 1);
    for (const char* line : {"  view: DebugLogView", "  view: ThreadStatus", "  view: LocalVarsWindow"})
        EXPECT_TRUE(section.contains(QLatin1String(line))) << line << '\n' << qPrintable(section);
    EXPECT_TRUE(r.out.contains(QStringLiteral("notifier: ClassExplorerModel::TClassExplorerEditorHooks")))
        << qPrintable(r.out);
    EXPECT_FALSE(r.err.contains(QStringLiteral("workbenchextras"))) << qPrintable(r.err);
}

} // namespace
