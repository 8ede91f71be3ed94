// A design package loaded into the running IDE: its component goes to the
// class registry and onto the host's palette through the hook the host
// installed, its editors answer the lookups, and unloading it leaves
// nothing behind.
#include "JourneyHost.h"

#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"

#include <gtest/gtest.h>

#include <QDir>

namespace journeys {
namespace {

TEST(Journey, ADesignPackageLoadedIntoTheIDEPutsItsComponentOnThePalette)
{
    JourneyHost host;
    const QString file =
        QDir(QString::fromLocal8Bit(qgetenv("KX_DESIGN_PACKAGES"))).filePath(QStringLiteral("dclfxdesign.so"));
    for (int round = 0; round < 2; ++round) {
        QString error;
        const kx::PackageHandle h = kx::LoadPackage(file, &error);
        ASSERT_NE(h, 0u) << error.toStdString();
        const QList<TPaletteEntry> entries = PaletteEntries(QStringLiteral("Fixture Design"));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].Class, GetClass(QStringLiteral("TFxMeter")));
        EXPECT_EQ(entries[0].Package, QStringLiteral("dclfxdesign"));
        ASSERT_NE(GetComponentEditorClass(entries[0].Class), nullptr);
        EXPECT_EQ(kx::registrationsOf(QStringLiteral("dclfxdesign")).size(), 7);
        ASSERT_TRUE(kx::UnloadPackage(h, &error)) << error.toStdString();
        EXPECT_TRUE(PaletteEntries(QStringLiteral("Fixture Design")).isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TFxMeter")), nullptr);
        EXPECT_TRUE(kx::registrationsOf(QStringLiteral("dclfxdesign")).isEmpty());
    }
    EXPECT_TRUE(host.app().warnings().isEmpty()) << host.app().warnings().join('\n').toStdString();
}

} // namespace
} // namespace journeys
