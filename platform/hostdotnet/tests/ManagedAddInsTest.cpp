// The managed add-in loader: the loading rule, what an add-in adds and how
// it goes, and the errors of a missing or failing library.
#include "addin/TestAddIns.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Runs the loader on add-in libraries in the host's bin folder and on names that have no library
// there. The results are checked from outside: what the services object answers, what the
// registration records hold and what the loader lists. Loaded libraries and records are shared by
// the whole process, so TearDown releases what a test left loaded and then resets the services.
// The last tests cover the form that borrows a window and the COM classes that live and die with
// their library.
class ManagedAddIns : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const QString& l : ManagedAddInLoader()->LoadedLibraries()) ManagedAddInLoader()->ReleaseAssembly(l);
        kx::resetIDEServices();
    }
    static IPtr<IManagedAddInLoader> loader() { return Supports<IManagedAddInLoader>(KestrixIDEServices()); }
    static int addInRecords()
    {
        int n = 0;
        for (const kx::Registration& r : kx::registrations())
            if (r.kind == QLatin1String("add-in")) ++n;
        return n;
    }
};

TEST_F(ManagedAddIns, TheLoaderIsAServiceOfTheIDEServicesObject)
{
    ASSERT_TRUE(loader());
    EXPECT_EQ(IManagedAddInLoader::IID, TGUID::parse("{B7D01D1D-5414-48E8-A691-090A0B191D6D}"));
}

TEST_F(ManagedAddIns, AnAssemblyIsTheSharedLibraryOfItsNameInTheBinFolder)
{
    const QString bin = fnBinDir();
    EXPECT_EQ(ManagedAddInLibrary(QStringLiteral("Vantrel.Studio.Visualization.dll")),
              bin + QStringLiteral("/Vantrel.Studio.Visualization.so"));
    // Only the file name counts, in either separator form and letter case of ".dll".
    EXPECT_EQ(ManagedAddInLibrary(QStringLiteral("/elsewhere/Kx.Test.GoodAddIn.DLL")),
              bin + QStringLiteral("/Kx.Test.GoodAddIn.so"));
    // The ".." is not resolved; it is dropped with the rest of the folder part, and only "A.dll"
    // is mapped.
    EXPECT_EQ(ManagedAddInLibrary(QStringLiteral("C:\\x\\..\\A.dll")), bin + QStringLiteral("/A.so"));
}

TEST_F(ManagedAddIns, WhatTheEntryPointAddsIsTheHostsAndGoesWithTheLibrary)
{
    EXPECT_FALSE(Supports<ITestAddInService>(KestrixIDEServices()));
    {
        // The load is made in a package's name, so that a registration wrongly credited to the
        // asker would show up in the check below.
        kx::PackageScope asPackage(QStringLiteral("asker"));
        loader()->LoadAssembly(fnBinDir() + QStringLiteral("/Kx.Test.GoodAddIn.dll"));
        // The bare name maps to the same library path as the full one, so this returns early; the
        // counts of 1 below depend on it.
        loader()->LoadAssembly(QStringLiteral("Kx.Test.GoodAddIn.dll")); // once only
    }
    auto service = Supports<ITestAddInService>(KestrixIDEServices());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->Greeting(), QStringLiteral("hello from the add-in"));
    EXPECT_EQ(loader()->LoadedLibraries(), QStringList{fnBinDir() + QStringLiteral("/Kx.Test.GoodAddIn.so")});
    EXPECT_TRUE(kx::registrationsOf(QStringLiteral("asker")).isEmpty());
    int services = 0;
    // The empty package name stands for the host, which must hold the service exactly once.
    for (const kx::Registration& r : kx::registrationsOf(QString()))
        if (r.kind == QLatin1String("service") && r.name == QLatin1String("TGreeter")) ++services;
    EXPECT_EQ(services, 1);
    EXPECT_EQ(addInRecords(), 1);
    // The object's code is in the library, so this reference has to go before the release.
    service = nullptr;

    loader()->ReleaseAssembly(QStringLiteral("Kx.Test.GoodAddIn.dll"));
    EXPECT_FALSE(Supports<ITestAddInService>(KestrixIDEServices()));
    EXPECT_TRUE(loader()->LoadedLibraries().isEmpty());
    EXPECT_EQ(addInRecords(), 0);
}

TEST_F(ManagedAddIns, RegisteringAnIDEAddInLoadsItsLibraryAndTheServicesResetLetsItGo)
{
    RegisterIDEAddIn(QStringLiteral("Kx.Test.GoodAddIn.dll"));
    EXPECT_TRUE(Supports<ITestAddInService>(KestrixIDEServices()));
    // No release is called here: the reset reaches the loader through the hook that its service
    // part registered.
    kx::resetIDEServices();
    EXPECT_TRUE(ManagedAddInLoader()->LoadedLibraries().isEmpty());
    EXPECT_FALSE(Supports<ITestAddInService>(KestrixIDEServices()));
}

TEST_F(ManagedAddIns, AMissingOrFailingLibraryIsAnErrorNamingTheFileAndLeavesNothing)
{
    struct Case {
        const char* assembly;
        const char* named;
    } cases[] = {
        {"No.Such.Engine.dll", "No.Such.Engine.so"},
        {"Kx.Test.RaisingAddIn.dll", "Kx.Test.RaisingAddIn.so"},
    };
    for (const Case& c : cases) {
        try {
            loader()->LoadAssembly(QString::fromLatin1(c.assembly));
            // Records the failure without leaving the loop, so the checks for leftovers still run
            // for this case.
            ADD_FAILURE() << c.assembly << " loaded";
        } catch (const EManagedAddInError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.named))) << e.Message().toStdString();
        }
        EXPECT_TRUE(loader()->LoadedLibraries().isEmpty()) << c.assembly;
        EXPECT_FALSE(Supports<ITestAddInService>(KestrixIDEServices())) << c.assembly;
        EXPECT_EQ(addInRecords(), 0) << c.assembly;
    }
}

TEST_F(ManagedAddIns, AFormHostsTheEnginesWindowAndGivesItBack)
{
    // Owned outside the form's scope, so it can be examined after the form is gone. A form that
    // deleted it would make the checks below read a dead widget.
    auto engineWindow = std::make_unique<QLabel>(QStringLiteral("engine"));
    {
        TDotNetForm form;
        form.SetNetHandle(engineWindow.get());
        EXPECT_EQ(engineWindow->parentWidget(), form.NetHost());
        EXPECT_EQ(form.NetHost()->NetHandle(), engineWindow.get());
        QLabel other(QStringLiteral("other"));
        // Hosting another window must hand back the first one at once, not only when the form
        // goes.
        form.SetNetHandle(&other);
        EXPECT_EQ(engineWindow->parentWidget(), nullptr);
        // This also gives the second label back, so the form no longer holds it when the scope
        // ends.
        form.SetNetHandle(engineWindow.get());
    }
    // The form went; the engine's window is still the engine's.
    EXPECT_EQ(engineWindow->parentWidget(), nullptr);
    EXPECT_FALSE(engineWindow->isVisible());
}

TEST_F(ManagedAddIns, AnAssemblysComClassesMakeObjectsWhileItIsLoaded)
{
    EXPECT_FALSE(IsComClassRegistered(CLSID_TestCounter));
    // Making an object by id alone loads no library, so before the first load this can only fail.
    EXPECT_THROW(CreateComObject(CLSID_TestCounter), EComClassError);
    IPtr<ITestCounter> first =
        Supports<ITestCounter>(CreateComObjectFromAssembly(QStringLiteral("Kx.Test.GoodAddIn.dll"), CLSID_TestCounter));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Next(), 1);
    EXPECT_EQ(first->Next(), 2);
    // A registered class: a new object each time, from any caller.
    IPtr<ITestCounter> second = Supports<ITestCounter>(CreateComObject(CLSID_TestCounter));
    ASSERT_TRUE(second);
    // The first counter already stands at 2; a count of 1 shows that the factory made a separate
    // object.
    EXPECT_EQ(second->Next(), 1);
    // Another id is no class, also in that assembly.
    try {
        // An interface id passed as a class id: the library is loaded already, so the failure
        // comes from the class lookup, whose message names the library.
        CreateComObjectFromAssembly(QStringLiteral("Kx.Test.GoodAddIn.dll"), ITestCounter::IID);
        ADD_FAILURE() << "an unknown class made an object";
    } catch (const EComClassError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Kx.Test.GoodAddIn.so"))) << e.Message().toStdString();
    }
    // The objects go before their library.
    first.reset();
    second.reset();
    ManagedAddInLoader()->ReleaseAssembly(QStringLiteral("Kx.Test.GoodAddIn.dll"));
    // The class list goes with the library's entry, so the id is unknown again.
    EXPECT_FALSE(IsComClassRegistered(CLSID_TestCounter));
}

TEST_F(ManagedAddIns, AMissingAssemblyMakesNoObjectAndNamesTheFile)
{
    try {
        CreateComObjectFromAssembly(QStringLiteral("Kx.Test.Nowhere.dll"), CLSID_TestCounter);
        ADD_FAILURE() << "a missing assembly made an object";
    } catch (const EManagedAddInError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Kx.Test.Nowhere"))) << e.Message().toStdString();
    }
}

} // namespace
