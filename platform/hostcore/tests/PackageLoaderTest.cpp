// The package loader with the fixture packages: order, unit sections,
// failures named by package, and what packages leave registered.
#include "hostcore/PackageLoader.h"
#include "fixtures/FixtureLog.h"
#include "fixtures/FixtureServices.h"
#include "hostcore/MessageView.h"
#include "hostcore/ModuleGroups.h"
#include "hostcore/PackageUnloading.h"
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

// Runs the loader over built fixture packages and reads back what happened from a log file they
// write to. SetUp names that file in an environment variable and resets the shared registrations,
// services and menu; log() returns the lines in the order written, which is how the tests prove
// the order of initialization, registration, finalization and freeing. loadFiles and loadFolder
// collect errors and carry on, while LoadPackage and UnloadPackage handle one package and answer
// with a handle or an error text. Later tests let host callbacks write to the same log, so their
// place among the package lines can be checked.
QString fixtureDir() { return qEnvironmentVariable("KX_FIXTURE_DIR"); }
// The optional sub names a folder below the fixture folder. It holds packages that would disturb
// the other tests, such as a pair that require each other.
QString fixture(const QString& name, const QString& sub = {})
{
    return QDir(fixtureDir() + (sub.isEmpty() ? QString() : QLatin1Char('/') + sub))
        .absoluteFilePath(name + QStringLiteral(".so"));
}

class PackageLoaderTest : public ::testing::Test {
protected:
    // Registrations, services and the menu belong to the process and not to a loader, so what an
    // earlier test left would otherwise be counted here.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        logPath_ = dir_.filePath(QStringLiteral("log.txt"));
        // Must be set before a package is loaded, since the packages write their first lines while
        // they initialize.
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
        // No file means that nothing has been logged yet, so the answer is an empty list and not a
        // failure.
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Skipping empty parts drops the empty string that a closing newline would leave at the
        // end of the list.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Removes the folder with the log and the files made by the test when the fixture object is
    // destroyed.
    QTemporaryDir dir_;
    QString logPath_;
};

TEST_F(PackageLoaderTest, ReadsInformationWithoutLoading)
{
    PackageInfo info;
    QString err;
    // Goes straight to the reader without a loader, so the empty log at the end shows that a
    // package can be inspected while none of its units run.
    ASSERT_TRUE(readPackageInfo(fixture(QStringLiteral("fxmiddle")), &info, &err)) << err.toStdString();
    EXPECT_EQ(info.name, QStringLiteral("fxmiddle"));
    EXPECT_EQ(info.requiredPackages, QStringList{QStringLiteral("fxbase")});
    ASSERT_EQ(info.units.size(), 1);
    EXPECT_EQ(info.units[0].name, QStringLiteral("FxMiddle"));
    EXPECT_EQ(info.units[0].registrationProcs, QStringList{QStringLiteral("IDERegister")});
    EXPECT_TRUE(log().isEmpty()) << "reading the information ran package code";
}

// The inner block destroys the loader before the log is compared, so the exact match also shows
// that its destructor adds no second round of finalization after unloadAll().
TEST_F(PackageLoaderTest, LoadsInDependencyOrderAndFinalizesInReverse)
{
    {
        PackageLoader loader;
        // Given dependants first: the loader must still start with fxbase.
        loader.loadFiles({fixture(QStringLiteral("fxmiddle")), fixture(QStringLiteral("fxother")),
                          fixture(QStringLiteral("fxbase"))});
        EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(loader.find(QStringLiteral("fxmiddle"))->state, PackageState::Registered);
        EXPECT_EQ(unitUseCount(QStringLiteral("FxShared")), 3); // fxbase, fxmiddle (through fxbase), fxother
        const auto regs = registrationsOf(QStringLiteral("fxmiddle"));
        ASSERT_EQ(regs.size(), 1);
        EXPECT_EQ(regs[0].name, QStringLiteral("FxMiddleItem"));
        EXPECT_NE(HostMainMenu()->FindItem(QStringLiteral("FxMiddleItem")), nullptr);
        // The service comes from fxbase and is reached through the host's services, which shows
        // that the package's registration took effect there.
        EXPECT_TRUE(Supports<FxFixtures::IFxService>(KestrixIDEServices()));
        loader.unloadAll();
        // Three uses were counted above and each unload gives back its share. The unit is
        // finalized when the last one goes, so "fin FxShared" closes the log.
        EXPECT_EQ(unitUseCount(QStringLiteral("FxShared")), 0);
        // Each took away what it added: nothing left, no warning.
        EXPECT_TRUE(loader.warnings().isEmpty()) << loader.warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(registrations().isEmpty());
        EXPECT_EQ(HostMainMenu()->FindItem(QStringLiteral("FxMiddleItem")), nullptr);
        // Checked apart from registrations(), so that neither count can hide something left in the
        // other.
        EXPECT_EQ(extensionCount(), 0);
    }
    const QStringList expected = {
        QStringLiteral("init FxShared"),    QStringLiteral("init FxBase"),
        QStringLiteral("init FxMiddle"),
        QStringLiteral("init FxOther"), // FxShared is not run a second time for fxother
        QStringLiteral("Register FxBase"),  QStringLiteral("IDERegister FxMiddle"),
        QStringLiteral("Register FxOther"), QStringLiteral("fin FxOther"),
        QStringLiteral("fin FxMiddle"),     QStringLiteral("freed service of fxbase"),
        QStringLiteral("fin FxBase"),       QStringLiteral("fin FxShared"),
    };
    // The whole list is compared, so an extra, missing or repeated line fails too. It shows all
    // units initialized before the first Register call.
    EXPECT_EQ(log(), expected);
}

// Three kinds of failure share one call: a circular requires, a required package that is not
// there, and a unit that throws while it initializes. None of them may stop fxother.
TEST_F(PackageLoaderTest, FailuresAreNamedAndTheRestStillLoads)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxcyclea"), QStringLiteral("cycle")),
                      fixture(QStringLiteral("fxcycleb"), QStringLiteral("cycle")),
                      fixture(QStringLiteral("fxneedsmissing"), QStringLiteral("missing")),
                      fixture(QStringLiteral("fxfailinit")), fixture(QStringLiteral("fxother"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    // The message spells out the full circle, starting and ending with the package it is reported
    // for. The other member gets an error of its own, checked next.
    EXPECT_TRUE(errs.contains(QStringLiteral("fxcyclea: circular requires: fxcyclea -> fxcycleb -> fxcyclea")))
        << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxcycleb: circular requires:"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxneedsmissing: requires package fxnotthere, which is missing")))
        << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxfailinit: Initialize failed: initialization of unit FxFailInit failed: "
                                             "Exception: fixture refuses to start")))
        << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
    // A package that failed in loadFiles stays in the loader with the state Failed, so find() does
    // not return null for it.
    EXPECT_EQ(loader.find(QStringLiteral("fxfailinit"))->state, PackageState::Failed);
    EXPECT_TRUE(log().contains(QStringLiteral("Register FxOther")));
}

TEST_F(PackageLoaderTest, DependantOfAFailedPackageFails)
{
    // fxmiddle without fxbase in the set, and a file that is not a package.
    QFile junk(dir_.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a shared library");
    // Closed here so that the text is on disk before the loader opens the file.
    junk.close();
    PackageLoader loader;
    loader.loadFiles(
        {fixture(QStringLiteral("fxmiddle")), junk.fileName(), dir_.filePath(QStringLiteral("absent.so"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    // The loader does not look for fxbase in the fixture folder, though it lies beside fxmiddle:
    // only packages in the given set count.
    EXPECT_TRUE(errs.contains(QStringLiteral("fxmiddle: requires package fxbase, which is missing")))
        << errs.toStdString();
    EXPECT_TRUE(errs.contains(junk.fileName() + QStringLiteral(": not a shared library"))) << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("absent.so: cannot read the file"))) << errs.toStdString();
}

TEST_F(PackageLoaderTest, DuplicateNameIsRefused)
{
    // The copy has another file name but carries the same package name inside, and it is that
    // inner name which must be unique.
    QFile::copy(fixture(QStringLiteral("fxother")), dir_.filePath(QStringLiteral("copy.so")));
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxother")), dir_.filePath(QStringLiteral("copy.so"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    // The error names the second file, and the first one given stays loaded.
    EXPECT_TRUE(errs.contains(QStringLiteral("copy.so: duplicate package name fxother"))) << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
}

// The failure shows only when fxfailinit runs, after the requirements were found to be present.
// The dependant must therefore be checked again just before its own turn.
TEST_F(PackageLoaderTest, DependantOfAPackageWhoseInitializeFailsIsNotLoaded)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxneedsfailinit"), QStringLiteral("faileddep")),
                      fixture(QStringLiteral("fxfailinit")), fixture(QStringLiteral("fxother"))});
    const QString errs = loader.errors().join(QLatin1Char('\n'));
    EXPECT_TRUE(
        errs.contains(QStringLiteral("fxfailinit: Initialize failed: initialization of unit FxFailInit failed")))
        << errs.toStdString();
    EXPECT_TRUE(errs.contains(QStringLiteral("fxneedsfailinit: requires package fxfailinit, which failed to load")))
        << errs.toStdString();
    EXPECT_EQ(loader.find(QStringLiteral("fxneedsfailinit"))->state, PackageState::Failed);
    EXPECT_EQ(loader.find(QStringLiteral("fxother"))->state, PackageState::Registered);
    EXPECT_FALSE(log().contains(QStringLiteral("init FxNeedsFailInit"))) << "its code never ran";
    // FxFailInitFirst had started before FxFailInit threw, so its use has to be given back
    // although the package never finished initializing.
    EXPECT_EQ(unitUseCount(QStringLiteral("FxFailInitFirst")), 0) << "the units its Initialize started were finalized";
}

// Covers a package that registers a service and then throws. Its Finalize cannot be relied on to
// take the service away, so the loader removes it and says so in a warning.
TEST_F(PackageLoaderTest, WhatAFailedInitializeLeftRegisteredGoesBeforeItsCode)
{
    PackageLoader loader;
    loader.loadFiles({fixture(QStringLiteral("fxfailinit"))});
    EXPECT_EQ(loader.find(QStringLiteral("fxfailinit"))->state, PackageState::Failed);
    // The removal runs code of the package: it must still be loaded then.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("init FxFailInitFirst"), QStringLiteral("init FxFailInit"),
                                  QStringLiteral("removed FxHalfStarted")}));
    EXPECT_EQ(loader.warnings(), QStringList{QStringLiteral(
                                     "Package fxfailinit left registrations behind; removed: service FxHalfStarted")});
    EXPECT_TRUE(registrationsOf(QStringLiteral("fxfailinit")).isEmpty());
}

// fxleaky leaves behind one registration of each kind: service, notifier, action and menu item.
// The loader has to take away all four after Finalize and before the library goes, since their
// destructors are code in that library.
TEST_F(PackageLoaderTest, WhatAPackageLeavesRegisteredIsRemovedBeforeUnloadingAndNamed)
{
    PackageLoader loader;
    // fxleaky is given first although fxbase is in the set too; the loader chooses the order, not
    // the caller.
    loader.loadFiles({fixture(QStringLiteral("fxleaky"), QStringLiteral("leaky")), fixture(QStringLiteral("fxbase"))});
    ASSERT_EQ(loader.find(QStringLiteral("fxleaky"))->state, PackageState::Registered)
        << loader.errors().join(QLatin1Char('\n')).toStdString();
    TMenuItem* item = HostMainMenu()->FindItem(QStringLiteral("FxLeakyItem"));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->Action(), nullptr);
    EXPECT_EQ(IDENotifiers().Count(), 1);
    EXPECT_EQ(extensionCount(), 2);
    EXPECT_EQ(registrationsOf(QStringLiteral("fxleaky")).size(), 4);

    loader.unloadAll();
    // Compared as a whole, so the order of the four entries is fixed as well as their names.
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
    // indexOf gives -1 for a missing line, and the two comparisons below would then hold for a
    // line at any position.
    ASSERT_GE(fin, 0);
    EXPECT_GT(l.indexOf(QStringLiteral("freed service of fxleaky")), fin);
    EXPECT_GT(l.indexOf(QStringLiteral("freed notifier of fxleaky")), fin);
    bool inMessageView = false;
    // The warning must also reach the user through the message view, not only through warnings().
    for (const HostMessage& m : MessageView().Messages()) inMessageView = inMessageView || m.text == warning;
    EXPECT_TRUE(inMessageView);
}

TEST_F(PackageLoaderTest, OnDemandPackageIsSkippedAtStartUpAndLoadsAndUnloadsByItsKplName)
{
    PackageLoader loader;
    // The loader in use makes itself known as the host's. The free functions LoadPackage and
    // UnloadPackage reach it that way, without being given a loader.
    ASSERT_EQ(PackageLoader::host(), &loader);
    loader.loadFiles({fixture(QStringLiteral("fxbase"))});
    // Skipping is not a failure: the package is neither listed nor reported as an error.
    loader.loadFolder(fixtureDir() + QStringLiteral("/ondemand"));
    EXPECT_EQ(loader.find(QStringLiteral("fxondemand")), nullptr) << "the start-up loader skips it";
    EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join(QLatin1Char('\n')).toStdString();

    // Settings and dialogs name it ".kpl".
    const QString kpl = fixtureDir() + QStringLiteral("/ondemand/fxondemand.kpl");
    QString err;
    const PackageHandle h = LoadPackage(kpl, &err);
    // A handle of 0 means that loading failed and err holds the cause.
    ASSERT_NE(h, 0u) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(loader.handleOf(QStringLiteral("fxondemand")), h);
    ASSERT_NE(loader.find(h), nullptr);
    EXPECT_EQ(loader.find(h)->state, PackageState::Registered);
    EXPECT_EQ(registrationsOf(QStringLiteral("fxondemand")).size(), 1);

    // Loaded twice: refused, the first stays.
    EXPECT_EQ(LoadPackage(kpl, &err), 0u);
    EXPECT_TRUE(err.contains(QStringLiteral("package fxondemand is already loaded"))) << err.toStdString();
    // What it requires cannot go while it is loaded.
    EXPECT_FALSE(UnloadPackage(loader.handleOf(QStringLiteral("fxbase")), &err));
    // The refusal names the dependant, so the user learns what has to be unloaded first.
    EXPECT_EQ(err, QStringLiteral("package fxbase cannot be unloaded: package fxondemand requires it"));

    ASSERT_TRUE(UnloadPackage(h, &err)) << err.toStdString();
    // An unloaded package is forgotten altogether, unlike one that failed in loadFiles, which
    // stays listed as Failed.
    EXPECT_EQ(loader.find(QStringLiteral("fxondemand")), nullptr);
    EXPECT_TRUE(registrationsOf(QStringLiteral("fxondemand")).isEmpty());
    EXPECT_TRUE(loader.warnings().isEmpty()) << "it let go of its own service";
    EXPECT_FALSE(UnloadPackage(h, &err)) << "a handle is good once";
    const QStringList l = log();
    // The filter minds case, so it keeps the lines that carry the unit name FxOnDemand and drops
    // those with the package name fxondemand.
    const QStringList ownLines = l.filter(QStringLiteral("FxOnDemand"));
    EXPECT_EQ(ownLines, (QStringList{QStringLiteral("init FxOnDemand"), QStringLiteral("Register FxOnDemand"),
                                     QStringLiteral("fin FxOnDemand")}));

    // And it loads again after it went.
    const PackageHandle again = loader.loadPackage(kpl, &err);
    // Shows that the name was released on unloading; otherwise this would be refused as already
    // loaded, like the second attempt above.
    EXPECT_NE(again, 0u) << err.toStdString();
}

// Here a refused package must not stay listed, in contrast to loadFiles: the caller gets 0 and the
// cause, and packages() stays empty.
TEST_F(PackageLoaderTest, LoadPackageRefusalsLeaveNothingLoaded)
{
    QFile junk(dir_.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a shared library");
    junk.close();
    struct Case {
        QString file;
        QString cause;
    };
    // The first two are asked for as .kpl but the errors name the .so, since the name is mapped
    // before the file is opened. The third shows that loading one package does not bring in what
    // it requires, even though fxbase exists as a fixture.
    const Case cases[] = {
        {dir_.filePath(QStringLiteral("junk.kpl")), QStringLiteral("junk.so: not a shared library")},
        {dir_.filePath(QStringLiteral("absent.kpl")), QStringLiteral("absent.so: cannot read the file")},
        {fixtureDir() + QStringLiteral("/ondemand/fxondemand.so"),
         QStringLiteral("fxondemand.so: requires package fxbase, which is not loaded")},
        {fixture(QStringLiteral("fxfailinit")),
         QStringLiteral("fxfailinit.so: Initialize failed: initialization of unit FxFailInit failed")},
    };
    PackageLoader loader;
    // One loader serves all the cases, so something left over from one refusal would show in the
    // next or in the checks after the loop.
    for (const Case& c : cases) {
        QString err;
        EXPECT_EQ(loader.loadPackage(c.file, &err), 0u) << c.file.toStdString();
        EXPECT_TRUE(err.contains(c.cause)) << err.toStdString();
    }
    EXPECT_TRUE(loader.packages().isEmpty());
    EXPECT_EQ(unitUseCount(QStringLiteral("FxFailInitFirst")), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("init FxOnDemand")));
}

// The suffix is matched without regard to case and replaced by a lower-case ".so", while the rest
// of the path keeps its spelling. A ".kpl" inside a folder name is left alone, as the last case
// shows.
TEST(PackageFileName, KplNamesMapToTheSoBesideThem)
{
    EXPECT_EQ(packageFileName(QStringLiteral("/p/formfiletranslator.kpl")), QStringLiteral("/p/formfiletranslator.so"));
    EXPECT_EQ(packageFileName(QStringLiteral("/p/Res.KPL")), QStringLiteral("/p/Res.so"));
    EXPECT_EQ(packageFileName(QStringLiteral("/p/x.so")), QStringLiteral("/p/x.so"));
    EXPECT_EQ(packageFileName(QStringLiteral("/p.kpl/x")), QStringLiteral("/p.kpl/x"));
}

} // namespace

namespace {

// Holds the group passed to the latest logGroup call; -1 means that there was no call since the
// test last reset it.
int gSeenGroup = -1;
// Records the call twice over: the variable tells which group was named, the log line tells when
// it happened relative to the packages' own lines.
void logGroup(int group)
{
    gSeenGroup = group;
    fixtureLog(QByteArray("group ").append(QByteArray::number(group)).constData());
}
// Does nothing, so it can stay registered while gSeenGroup shows whether logGroup was called.
void otherGroupProc(int) {}

} // namespace

TEST_F(PackageLoaderTest, EachPackageIsAGroupAndUnloadingTellsTheCallbacksAfterFinalize)
{
    // The host is a group, each package one of its own, stable while loaded.
    EXPECT_EQ(CurrentGroup(), kHostGroup);
    int a = 0;
    int b = 0;
    {
        // While the scope lives, the current group is that of the named package. The block ends it
        // before the next package's scope begins.
        PackageScope scope(QStringLiteral("pkga"));
        a = CurrentGroup();
    }
    {
        PackageScope scope(QStringLiteral("pkgb"));
        b = CurrentGroup();
    }
    EXPECT_NE(a, kHostGroup);
    EXPECT_NE(a, b);
    // The group can still be looked up by name after its scope has ended.
    EXPECT_EQ(groupOfPackage(QStringLiteral("pkga")), a);

    // The callback stays registered for as long as the handle holds it; h.reset() below takes it
    // away.
    RegistrationHandle h = addGroupChange(logGroup);
    NotifyGroupChange(logGroup); // added once only
    gSeenGroup = -1;
    {
        PackageLoader loader;
        loader.loadFiles({fixture(QStringLiteral("fxbase"))});
        loader.loadFolder(fixtureDir() + QStringLiteral("/ondemand"));
        QString err;
        const PackageHandle p = LoadPackage(fixtureDir() + QStringLiteral("/ondemand/fxondemand.kpl"), &err);
        ASSERT_NE(p, 0u) << err.toStdString();
        // Read before unloading, because a later load of the same package gets another number.
        const int group = groupOfPackage(QStringLiteral("fxondemand"));
        ASSERT_TRUE(UnloadPackage(p, &err)) << err.toStdString();
        // The callback is given the number of the group that goes, not the current one.
        EXPECT_EQ(gSeenGroup, group);
        const QStringList l = log();
        const qsizetype fin = l.indexOf(QStringLiteral("fin FxOnDemand"));
        ASSERT_GE(fin, 0);
        // Makes sure that there is a line after "fin FxOnDemand" before it is indexed.
        ASSERT_LT(fin + 1, l.size());
        EXPECT_EQ(l[fin + 1], QStringLiteral("group %1").arg(group)) << "called once, right after Finalize";
        // Loaded again, it is a new group.
        ASSERT_NE(LoadPackage(fixtureDir() + QStringLiteral("/ondemand/fxondemand.kpl"), &err), 0u);
        EXPECT_NE(groupOfPackage(QStringLiteral("fxondemand")), group);
        // Also read beforehand, since unloadAll() ends the group.
        const int base = groupOfPackage(QStringLiteral("fxbase"));
        loader.unloadAll();
        EXPECT_TRUE(log().contains(QStringLiteral("group %1").arg(base)))
            << "the start-up packages' groups are told at shutdown too";
    }
    // The callback is the host's registration, taken away by its handle.
    NotifyGroupChange(otherGroupProc);
    h.reset();
    gSeenGroup = -1;
    // Tells the callbacks about a group without a library behind it: pkga was only ever a scope in
    // this test.
    unloadGroupOf(QStringLiteral("pkga"));
    // otherGroupProc is still registered at this point, so the unchanged -1 shows that resetting
    // the handle removed logGroup.
    EXPECT_EQ(gSeenGroup, -1);
    UnnotifyGroupChange(otherGroupProc);
    UnnotifyGroupChange(otherGroupProc); // twice is harmless
    // Group callbacks count as registrations too, so both must be gone for the list to be empty.
    EXPECT_TRUE(registrations().isEmpty());
}

TEST_F(PackageLoaderTest, TheHostHearsOfEachPackageRightBeforeItFinalizes)
{
    // The callback writes to the log the packages use, which makes its place among their lines
    // visible. The returned cookie is needed to remove it again.
    const int cookie = PackageFinalizing().Add(
        [](const QString& name) { fixtureLog(QByteArray("finalizing ").append(name.toUtf8()).constData()); });
    {
        PackageLoader loader;
        loader.loadFiles({fixture(QStringLiteral("fxbase"))});
        QString err;
        const PackageHandle p = LoadPackage(fixtureDir() + QStringLiteral("/ondemand/fxondemand.kpl"), &err);
        ASSERT_NE(p, 0u) << err.toStdString();
        // Loading alone must not announce anything.
        EXPECT_FALSE(log().contains(QStringLiteral("finalizing fxondemand")));
        ASSERT_TRUE(UnloadPackage(p, &err)) << err.toStdString();
        const QStringList l = log();
        const qsizetype at = l.indexOf(QStringLiteral("finalizing fxondemand"));
        // Guards the mid() below, which needs the position of a line that was found.
        ASSERT_GE(at, 0);
        // Its Finalize frees its service, then ends its unit.
        EXPECT_EQ(l.mid(at), (QStringList{"finalizing fxondemand", "freed service of fxondemand", "fin FxOnDemand"}));
        // Unloading one package must not announce the one it requires, which stays loaded.
        EXPECT_FALSE(l.contains(QStringLiteral("finalizing fxbase")));
        loader.unloadAll();
    }
    // The list of callbacks is not tied to the loader, and the fixture's SetUp does not clear it
    // by name, so the test removes its own entry.
    PackageFinalizing().Remove(cookie);
    const QStringList l = log();
    // unloadAll() ran after fxondemand had gone, and it must not announce that package a second
    // time.
    EXPECT_EQ(l.count(QStringLiteral("finalizing fxondemand")), 1);
    EXPECT_EQ(l.count(QStringLiteral("finalizing fxbase")), 1);
    const qsizetype base = l.indexOf(QStringLiteral("finalizing fxbase"));
    // fxbase is announced after its dependant has finished and before its own unit ends. The count
    // of 1 above rules out a position of -1.
    EXPECT_GT(base, l.indexOf(QStringLiteral("fin FxOnDemand")));
    EXPECT_LT(base, l.indexOf(QStringLiteral("fin FxBase")));
}
