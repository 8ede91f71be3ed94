// The host executable with ornithworkbench loaded: its headless report
// lists the personality, its traits, the gallery categories and items,
// and shutting down leaves nothing behind.
#include "kxtest/HostReport.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs the host executable once and reads what it printed, so the test sees the package as the
// host loads it rather than through its own classes. The run must finish with exit code 0 before
// the text is looked at. Most checks then work on the package's own stretch of the report, cut out
// of the output, while the help traits, the service and the menu item are looked up in the whole
// output.
TEST(OrnithWorkbenchPackage, TheHostLoadsItAndReportsThePersonality)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The position is -1 when the package never registered, and the next assertion stops the test
    // before the cut below uses it.
    const qsizetype at = r.out.indexOf(QStringLiteral("ornithworkbench: registered\n"));
    ASSERT_GE(at, 0) << qPrintable(r.out);
    // The section runs from the registered line to the end of the line that holds "project
    // import:". The inner search starts at the package's own position, so an import line printed
    // earlier is not taken.
    const QString section =
        r.out.mid(at, r.out.indexOf(QStringLiteral("\n"), r.out.indexOf(QStringLiteral("project import:"), at)) - at);
    EXPECT_TRUE(section.contains(QStringLiteral("  personality: Ornith.Personality\n"))) << qPrintable(section);
    // The count is exact, so an extra trait in the section fails as surely as a missing one.
    EXPECT_EQ(section.count(QStringLiteral("  personality trait: Ornith.Personality {")), 21) << qPrintable(section);
    // ... the host's compiler and run-time packages traits among them.
    for (const char* id : {"{4091673F-E194-4693-80CD-C33C796F95E0}", "{C1305025-D13E-4E84-9987-6B259B440CC3}",
                           "{F3D1BA5A-2F0F-4A44-A400-7B2E39927F1C}", "{2926930F-C072-4827-963D-0AE063881645}",
                           "{2B8D5E71-9C04-4A3F-B7E6-0D4A1C8F3E07}"})
        EXPECT_TRUE(section.contains(QStringLiteral("personality trait: Ornith.Personality ") + QLatin1String(id)))
            << id;
    // The line break in the pattern makes the id end its line, so a longer id that starts with the
    // same text does not match.
    for (const char* c : {"Kestrix.Ornith.New", "Kestrix.Ornith.Windows", "Kestrix.Ornith.MultiDevice",
                          "Kestrix.Ornith.IndividualFiles", "Kestrix.Ornith.Database"})
        EXPECT_TRUE(section.contains(QStringLiteral("  gallery category: ") + QLatin1String(c) + QLatin1Char('\n')))
            << c;
    EXPECT_TRUE(section.contains(QStringLiteral("  gallery item: NewOrnithConsoleApp (Kestrix.Ornith.New)\n")))
        << qPrintable(section);
    EXPECT_TRUE(section.contains(QStringLiteral(
        "  gallery item: NewOrnithDataModule (Kestrix.Ornith.IndividualFiles, Kestrix.Ornith.Database)\n")))
        << qPrintable(section);
    EXPECT_EQ(section.count(QStringLiteral("  gallery item: ")), 7);
    // Context help, the code-query service and the Sync Prototypes menu.
    for (const char* id : {"{DEE36173-1597-498A-A85A-C90BFCAE9B74}", "{914E82DB-4123-4AA8-91D9-DB105E1FEC64}",
                           "{E5C7F259-B34C-4ADE-B27B-E5B7E23FB6E2}"})
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("  personality trait: Ornith.Personality ") + QLatin1String(id) + u'\n'))
            << id;
    EXPECT_TRUE(r.out.contains(QStringLiteral("  service: TPasCodeQueryServices\n"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("  menu item: ViewEditorItem\n"))) << qPrintable(r.out);
    // Output on the error stream fails the test just when it names this package.
    EXPECT_FALSE(r.err.contains(QStringLiteral("ornithworkbench"))) << qPrintable(r.err);
}

} // namespace
