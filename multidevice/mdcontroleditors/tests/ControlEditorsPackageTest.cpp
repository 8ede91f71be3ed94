// The package in the host: the host loads it after the form designer it
// requires, reports it, and lets it go again without a warning naming it.
#include <gtest/gtest.h>

#include "kxtest/HostReport.h"

#include <QFile>

namespace {

// The registrations in the order the package makes them, one report line
// each ("<kind>: <name>").
QStringList goldenRegistrations()
{
    QFile file(QStringLiteral(MDCE_TEST_DIR "/golden/registrations.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines) l.prepend(QStringLiteral("  "));
    return lines;
}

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
    EXPECT_TRUE(
        r.packageLines(QStringLiteral("mdcontroleditors")).contains(QStringLiteral("  requires: mdformdesigner")))
        << qPrintable(r.out);
    EXPECT_FALSE(r.err.contains(QStringLiteral("mdcontroleditors"))) << qPrintable(r.err);
}

TEST(ControlEditorsPackage, TheHostReportListsEveryRegistrationInTheOrderOfTheTable)
{
    const QStringList golden = goldenRegistrations();
    ASSERT_EQ(golden.size(), 492) << "the golden table is missing or cut";
    const kxtest::HostReport r = kxtest::runHostReport({});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QStringList lines = r.packageLines(QStringLiteral("mdcontroleditors"));
    lines.removeAll(QStringLiteral("  requires: mdformdesigner"));
    EXPECT_EQ(lines, golden);
    // Spot checks of the table's edge cases, readable on their own.
    EXPECT_EQ(lines.count(QStringLiteral("  component: 3D Shapes.TPlane")), 1); // the second call adds none
    EXPECT_TRUE(lines.contains(QStringLiteral("  component: TCalendarEdit")));  // no palette entry
    EXPECT_TRUE(lines.contains(QStringLiteral("  component: TMaterialBook")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  property editor: TAlphaColor TFontColorForState.*: TColorForStateProperty")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  property editor: TAlphaColor TPersistent.*: TAlphaColorProperty")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("  property editor: string TCustomButton.StyleLookup: TStyleLookupPropertyButton")));
    // The list-view unit registers after the rest, its structure node among its editors.
    EXPECT_EQ(lines.indexOf(QStringLiteral("  sprig: TListView: TListViewSprig")), 487);
    EXPECT_EQ(lines.last(),
              QStringLiteral("  selection editor: TListViewObjectsProperties: TListViewObjectsPropertyDynamicEditor"));
}

} // namespace
