// The multi-device wizard packages in the running IDE: however they come
// and go, the host knows one ZUV framework and one ZUV form designer; the
// New Component wizard finds the ZUV components' callback, and the
// designer of ".zuv" files names the units a new ZUV component needs.
#include "JourneyHost.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/WizardCallbacks.h"

#include <QDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

const TGUID kZuvComponentsCallback = TGUID::parse("{F0A45AE7-2A7A-4633-B12E-E423CE3FC6CA}");

int zuvDesigners()
{
    int n = 0;
    for (int i = 0; i < Designers()->Count(); ++i)
        if (Designers()->Get(i)->GetExtension() == QStringLiteral("zuv")) ++n;
    return n;
}

void expectOneFrameworkAndOneDesigner(const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_TRUE(FrameworkServices()->IsFrameworkKnown(QStringLiteral("ZUV"), sOrnithPersonality));
    EXPECT_EQ(zuvDesigners(), 1);
    EXPECT_EQ(TopLevelsHandlers().size(), 1);
}

TEST(Journey, MultiDevicePackagesLeaveOneFrameworkAndOneDesigner)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    const QString report = host.app().report(false);
    for (const char* p : {"mdformdesigner", "ornithmdforms", "ornithmobileforms", "ornithandroidsvc"})
        EXPECT_TRUE(report.contains(QStringLiteral("\n%1: registered\n").arg(QLatin1String(p)))) << p;
    expectOneFrameworkAndOneDesigner("at start-up");

    // The two packages above ornithmdforms go and come back in the other
    // order.
    kx::PackageLoader* loader = kx::PackageLoader::host();
    ASSERT_TRUE(loader);
    const QStringList top{QStringLiteral("ornithandroidsvc"), QStringLiteral("ornithmobileforms")};
    for (const QString& p : top) {
        QString error;
        ASSERT_TRUE(kx::UnloadPackage(loader->handleOf(p), &error)) << qPrintable(error);
    }
    expectOneFrameworkAndOneDesigner("without the wizard packages");
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        QString error;
        const QString file = QDir(JourneyHost::packageFolder()).filePath(*it + QStringLiteral(".so"));
        ASSERT_NE(kx::LoadPackage(file, &error), kx::PackageHandle(0)) << qPrintable(error);
    }
    expectOneFrameworkAndOneDesigner("after loading them again");

    // The New Component wizard's selection manager of ZUV components.
    auto callback = Supports<ISelectionManagerWizardCallback>(FindWizardCallback(kZuvComponentsCallback));
    ASSERT_TRUE(callback);
    const IPtr<ISelectionManager> manager = callback->CreateSelectionManager();
    ASSERT_TRUE(manager);
    manager->Initialize();
    for (const QString& item : manager->Items()) EXPECT_FALSE(item.isEmpty());

    // A new component descending from a ZUV rectangle needs these units.
    QStringList units;
    Designers()->FindByExtension(QStringLiteral("zuv"))->GetUnitNames(QStringLiteral("TRectangle"),
                                                                      [&](const QString& u) { units << u; });
    EXPECT_EQ(units, (QStringList{QStringLiteral("ZUV.Objects"), QStringLiteral("ZUV.Controls"), QStringLiteral("ZUV.Types")}));
    EXPECT_EQ(host.app().warnings(), QStringList());
}

} // namespace
} // namespace journeys
