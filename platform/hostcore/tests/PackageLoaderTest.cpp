// The package loader with the fixture packages: order, unit sections,
// failures named by package, and what packages leave registered.
#include "fixtures/FixtureServices.h"
#include "hostcore/MessageView.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/PackageSupport.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>


using namespace kx;

namespace {

QString fixtureDir() { return qEnvironmentVariable("KX_FIXTURE_DIR"); }
QString fixture(const QString& name, const QString& sub = {})
{
    return QDir(fixtureDir() + (sub.isEmpty() ? QString() : QLatin1Char('/') + sub)).absoluteFilePath(name + QStringLiteral(".so"));
}

class PackageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        logPath_ = dir_.filePath(QStringLiteral("log.txt"));
        qputenv("KX_FIXTURE_LOG", logPath_.toLocal8Bit());
        clearRegistrations();
        resetIDEServices();
        resetMainMenu(true);
    }
    void TearDown() override
    {
        resetIDEServices();
        qunsetenv("KX_FIXTURE_LOG");
    }
    QStringList log() const
    {
        QFile f(logPath_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
    QString logPath_;
};

TEST_F(PackageLoaderTest, ReadsInformationWithoutLoading)
{
    PackageInfo info;
    QString err;
    ASSERT_TRUE(readPackageInfo(fixture(QStringLiteral("fxmiddle")), &info, &err)) << err.toStdString();
    EXPECT_EQ(info.name, QStringLiteral("fxmiddle"));
    EXPECT_EQ(info.requiredPackages, QStringList{QStringLiteral("fxbase")});
    ASSERT_EQ(info.units.size(), 1);
    EXPECT_EQ(info.units[0].name, QStringLiteral("FxMiddle"));
    EXPECT_EQ(info.units[0].registrationProcs, QStringList{QStringLiteral("IDERegister")});
    EXPECT_TRUE(log().isEmpty()) << "reading the information ran package code";
}

TEST_F(PackageLoaderTest, LoadsInDependencyOrderAndFinalizesInReverse)
{
    {
        PackageLoader loader;
        // Given dependants first: the loader must still start with fxbase.
        loader.loadFiles({fixture(QStringLiteral("fxmiddle")), fixture(QStringLiteral("fxother")), fixture(QStringLiteral("fxbase"))});
        EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(loader.find(QStringLiteral("fxmiddle"))->state, PackageState::Registered);
        EXPECT_EQ(unitUseCount(QStringLiteral("FxShared")), 3); // fxbase, fxmiddle (through fxbase), fxother
        const auto regs = registrationsOf(QStringLiteral("fxmiddle"));
        ASSERT_EQ(regs.size(), 1);
        EXPECT_EQ(regs[0].name, QStringLiteral("FxMiddleItem"));
        EXPECT_NE(HostMainMenu()->FindItem(QStringLiteral("FxMiddleItem")), nullptr);
        EXPECT_TRUE(Supports<FxFixtures::IFxService>(KestrixIDEServices()));
        loader.unloadAll();
        EXPECT_EQ(unitUseCount(QStringLiteral("FxShared")), 0);
        // Each took away what it added: nothing left, no warning.
        EXPECT_TRUE(loader.warnings().isEmpty()) << loader.warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(registrations().isEmpty());
        EXPECT_EQ(HostMainMenu()->FindItem(QStringLiteral("FxMiddleItem")), nullptr);
        EXPECT_EQ(extensionCount(), 0);
    }
    const QStringList expected = {
        QStringLiteral("init FxShared"), QStringLiteral("init FxBase"), QStringLiteral("init FxMiddle"),
        QStringLiteral("init FxOther"), // FxShared is not run a second time for fxother
        QStringLiteral("Register FxBase"), QStringLiteral("IDERegister FxMiddle"), QStringLiteral("Register FxOther"),
        QStringLiteral("fin FxOther"), QStringLiteral("fin FxMiddle"), QStringLiteral("freed service of fxbase"),
        QStringLiteral("fin FxBase"), QStringLiteral("fin FxShared"),
    };
    EXPECT_EQ(log(), expected);
}

TEST_F(PackageLoaderTest, FailuresAreNamedAndTheRestStillLoads)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxcyclea"), QStringLiteral("cycle")), fixture(QStringLiteral("fxcycleb"), QStringLiteral("cycle")),
                      fixture(QStringLiteral("fxneedsmissing"), QStringLiteral("missing")), fixture(QStringLiteral("fxfailinit")),
                      fixture(QStringLiteral("fxother"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    EXPECT_TRUE(errs.contains(QStringLiteral("fxcyclea: circular requires: fxcyclea -> fxcycleb -> fxcyclea"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxcycleb: circular requires:"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxneedsmissing: requires package fxnotthere, which is missing"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxfailinit: Initialize failed: initialization of unit FxFailInit failed: Exception: fixture refuses to start")))
        << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
    EXPECT_EQ(loader.find(QStringLiteral("fxfailinit"))->state, PackageState::Failed);
    EXPECT_TRUE(log().contains(QStringLiteral("Register FxOther")));
}

TEST_F(PackageLoaderTest, DependantOfAFailedPackageFails)
{
    // fxmiddle without fxbase in the set, and a file that is not a package.
    QFile junk(dir_.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a shared library");
    junk.close();
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxmiddle")), junk.fileName(), dir_.filePath(QStringLiteral("absent.so"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    EXPECT_TRUE(errs.contains(QStringLiteral("fxmiddle: requires package fxbase, which is missing"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(junk.fileName() + QStringLiteral(": not a shared library"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("absent.so: cannot read the file"))) << errs.toStdString();
}

TEST_F(PackageLoaderTest, DuplicateNameIsRefused)
{
    QFile::copy(fixture(QStringLiteral("fxother")), dir_.filePath(QStringLiteral("copy.so")));
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxother")), dir_.filePath(QStringLiteral("copy.so"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    EXPECT_TRUE(errs.contains(QStringLiteral("copy.so: duplicate package name fxother"))) << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
}

TEST_F(PackageLoaderTest, DependantOfAPackageWhoseInitializeFailsIsNotLoaded)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxneedsfailinit"), QStringLiteral("faileddep")), fixture(QStringLiteral("fxfailinit")),
                      fixture(QStringLiteral("fxother"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    EXPECT_TRUE(errs.contains(QStringLiteral("fxfailinit: Initialize failed: initialization of unit FxFailInit failed")))
        << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxneedsfailinit: requires package fxfailinit, which failed to load")))
        << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxneedsfailinit"))->state, PackageState::Failed);
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
    EXPECT_FALSE(log().contains(QStringLiteral("init FxNeedsFailInit"))) << "its code never ran";
    EXPECT_EQ(unitUseCount(QStringLiteral("FxFailInitFirst")), 0) << "the units its Initialize started were finalized";
}

TEST_F(PackageLoaderTest, WhatAFailedInitializeLeftRegisteredGoesBeforeItsCode)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxfailinit"))});
    EXPECT_EQ(loader.find(QStringLiteral("fxfailinit"))->state, PackageState::Failed);
    // The removal runs code of the package: it must still be loaded then.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("init FxFailInitFirst"), QStringLiteral("init FxFailInit"),
                                  QStringLiteral("removed FxHalfStarted")}));
    EXPECT_EQ(loader.warnings(),
              QStringList{QStringLiteral("Package fxfailinit left registrations behind; removed: service FxHalfStarted")});
    EXPECT_TRUE(registrationsOf(QStringLiteral("fxfailinit")).isEmpty());
}

TEST_F(PackageLoaderTest, WhatAPackageLeavesRegisteredIsRemovedBeforeUnloadingAndNamed)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxleaky"), QStringLiteral("leaky")), fixture(QStringLiteral("fxbase"))});
    ASSERT_EQ(loader.find(QStringLiteral("fxleaky"))->state, PackageState::Registered) << loader.errors().join(QLatin1Char('\n')).toStdString();
    TMenuItem* item = HostMainMenu()->FindItem(QStringLiteral("FxLeakyItem"));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->Action(), nullptr);
    EXPECT_EQ(IDENotifiers().Count(), 1);
    EXPECT_EQ(extensionCount(), 2);
    EXPECT_EQ(registrationsOf(QStringLiteral("fxleaky")).size(), 4);

    loader.unloadAll();
    const QString warning = QStringLiteral(
        "Package fxleaky left registrations behind; removed: service FxLeakyService, notifier FxFixtures::TFxNotifier, "
        "action FxLeakyAction, menu item FxLeakyItem");
    EXPECT_EQ(loader.warnings(), QStringList{warning}) << "fxbase removed its own service: no warning for it";
    EXPECT_EQ(HostMainMenu()->FindItem(QStringLiteral("FxLeakyItem")), nullptr);
    EXPECT_EQ(IDENotifiers().Count(), 0);
    EXPECT_EQ(extensionCount(), 0);
    EXPECT_TRUE(registrations().isEmpty());
    // Its objects were freed after its Finalize, while its code was loaded
    // (freeing them after unloading would have crashed here).
    const QStringList l = log();
    const qsizetype fin = l.indexOf(QStringLiteral("fin FxLeaky"));
    ASSERT_GE(fin, 0);
    EXPECT_GT(l.indexOf(QStringLiteral("freed service of fxleaky")), fin);
    EXPECT_GT(l.indexOf(QStringLiteral("freed notifier of fxleaky")), fin);
    bool inMessageView = false;
    for (const HostMessage& m : MessageView().Messages()) inMessageView = inMessageView || m.text == warning;
    EXPECT_TRUE(inMessageView);
}

} // namespace
