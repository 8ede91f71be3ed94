// Each package of the catalog, in catalog order, loaded into a host that
// holds only it and the packages it requires, then taken down again: the
// package's finalization must take away exactly what it added.  The host's
// registries afterwards are what a host without packages leaves, and the
// loader had nothing left over to remove (it names every package that left
// a registration behind).  Each package runs in a process of its own.
#include "HostApp.h"

#include "hostcore/HostEvents.h"
#include "hostcore/PackageInfo.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdebugkernel/DebugKernelEvents.h"
#include "hostdebugkernel/ExternalViewers.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorFont.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace journeys {
namespace {

QString packageFolder() { return qEnvironmentVariable("KX_PACKAGE_DIR"); }

// The packages of the catalog, in catalog order.
std::vector<std::string> catalog()
{
    std::vector<std::string> names;
    for (const QString& n : QStringLiteral(KX_PACKAGE_CATALOG).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.push_back(n.toStdString());
    return names;
}

QString packageFile(const QString& name) { return QDir(packageFolder()).filePath(name + QStringLiteral(".so")); }

// The package and every package it requires, requires first.
bool requiredClosure(const QString& name, QStringList* order, QString* error)
{
    if (order->contains(name)) return true;
    kx::PackageInfo info;
    if (!kx::readPackageInfo(packageFile(name), &info, error)) return false;
    for (const QString& r : info.requiredPackages)
        if (!requiredClosure(r, order, error)) return false;
    order->append(name);
    return true;
}

int menuItemCount(TMenuItem* item)
{
    int n = 0;
    for (int i = 0; item && i < item->Count(); ++i) n += 1 + menuItemCount(item->Items(i));
    return n;
}

// What packages can add to the host, one line per registry.
QStringList hostRegistries()
{
    QStringList lines;
    for (const kx::Registration& r : kx::registrations())
        lines << QStringLiteral("registration %1: %2 %3").arg(r.package, r.kind, r.name);
    TMainMenu* menu = kx::HostMainMenu();
    lines << QStringLiteral("main menu items %1").arg(menu ? menuItemCount(menu->Items()) : -1);
    TActionList* actions = kx::HostActionList();
    lines << QStringLiteral("actions %1").arg(actions ? actions->ActionCount() : -1);
    lines << QStringLiteral("wizards %1").arg(kx::registeredWizards().size());
    lines << QStringLiteral("option pages %1").arg(kx::registeredPropertySheets().join(QLatin1Char(' ')));
    lines << QStringLiteral("default forms %1").arg(kx::registeredDefaultForms().join(QLatin1Char(' ')));
    QStringList desktop;
    for (const kx::DesktopFormRecord& f : kx::registeredDesktopForms()) desktop << f.className;
    lines << QStringLiteral("desktop forms %1").arg(desktop.join(QLatin1Char(' ')));
    lines << QStringLiteral("platforms %1").arg(PlatformManager().AllPlatforms().join(QLatin1Char(' ')));
    // Registries that keep no record: read without calling into what a
    // package left there (its code may be gone).
    for (const QString& who : {sOrnithPersonality, sCorvanePersonality})
        lines << QStringLiteral("compilers of %1: %2")
                     .arg(who, PlatformManager().AvailablePlatforms(who).join(QLatin1Char(' ')));
    lines << QStringLiteral("editor views %1").arg(EditViewManager()->Identifiers().join(QLatin1Char(' ')));
    lines << QStringLiteral("editor action lists %1").arg(kx::editorActionLists().size());
    const auto personalities = PersonalityServices();
    lines << QStringLiteral("personalities %1")
                 .arg(personalities ? personalities->Personalities().join(QLatin1Char(' ')) : QStringLiteral("-"));
    // The handlers of the host's events.
    lines << QStringLiteral("main-form-created handlers %1").arg(MainFormCreated().Count());
    lines << QStringLiteral("main-form-destroyed handlers %1").arg(MainFormDestroyed().Count());
    lines << QStringLiteral("idle handlers %1").arg(kx::HostIdle().Count());
    lines << QStringLiteral("editor handlers %1 %2 %3 %4")
                 .arg(kx::EditorOpened().Count())
                 .arg(kx::EditorClosing().Count())
                 .arg(kx::EditViewCreated().Count())
                 .arg(EditorFontChanged().Count());
    lines << QStringLiteral("project handlers %1 %2 %3 %4")
                 .arg(kx::ProjectOptionLoad().Count())
                 .arg(kx::ProjectOptionSave().Count())
                 .arg(kx::ProjectClosing().Count())
                 .arg(kx::ProjectRenamed().Count());
    lines << QStringLiteral("platform handlers %1 %2")
                 .arg(kx::PlatformAdded().Count())
                 .arg(kx::PlatformRemoved().Count());
    lines << QStringLiteral("compile handlers %1").arg(kx::CompilerBeforeCompile().Count());
    lines
        << QStringLiteral("debug kernel handlers %1 %2").arg(DbkApiEvent().Count()).arg(ExternalViewerShown().Count());
    return lines;
}

class LoadUnload : public ::testing::TestWithParam<std::string> {};

TEST_P(LoadUnload, FinalizingTakesAwayWhatThePackageAdded)
{
    const QString name = QString::fromStdString(GetParam());
    QStringList order;
    QString error;
    ASSERT_TRUE(requiredClosure(name, &order, &error)) << qPrintable(error);

    // What a host without packages leaves behind.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    {
        kx::HostApp host;
        host.start(empty.path());
        host.stop();
    }
    const QStringList before = hostRegistries();

    // The package and what it requires, loaded as at start-up (a package
    // loaded only on demand is loaded so once its requires are in).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList onDemand;
    for (const QString& p : order) {
        kx::PackageInfo info;
        ASSERT_TRUE(kx::readPackageInfo(packageFile(p), &info, &error)) << qPrintable(error);
        if (info.onDemand) onDemand << p;
        ASSERT_TRUE(QFile::link(packageFile(p), QDir(folder.path()).filePath(p + QStringLiteral(".so"))));
    }
    kx::HostApp host;
    host.start(folder.path());
    std::vector<kx::PackageHandle> loaded;
    for (const QString& p : onDemand) {
        const kx::PackageHandle h = kx::LoadPackage(QDir(folder.path()).filePath(p + QStringLiteral(".so")), &error);
        ASSERT_NE(h, kx::PackageHandle(0)) << qPrintable(error);
        loaded.push_back(h);
    }
    EXPECT_EQ(host.errors(), QStringList());
    const QString report = host.report(false);
    for (const QString& p : order)
        EXPECT_TRUE(report.contains(QStringLiteral("\n%1: registered\n").arg(p))) << qPrintable(report);

    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        EXPECT_TRUE(kx::UnloadPackage(*it, &error)) << qPrintable(error);
    host.stop();
    EXPECT_EQ(host.warnings(), QStringList());
    EXPECT_EQ(hostRegistries(), before);
}

INSTANTIATE_TEST_SUITE_P(Catalog, LoadUnload, ::testing::ValuesIn(catalog()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace journeys
