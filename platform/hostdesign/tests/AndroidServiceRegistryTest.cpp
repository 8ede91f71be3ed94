// The main project group's Android services of application projects: lists
// handed out as copies, stored back per application, and forgotten with an
// application that leaves the group.
#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

TEST(AndroidServiceRegistryTest, ListsPerApplicationAreCopiesStoredBack)
{
    kx::closeAllProjects();
    const IPtr<IOTAProject> app = kx::newProject(QStringLiteral("/w/App.oproj"), QStringLiteral("Android"));
    const IPtr<IOTAProject> other = kx::newProject(QStringLiteral("/w/Other.oproj"), QStringLiteral("Android"));
    const IPtr<IOTAProject> calibrate = kx::newProject(QStringLiteral("/w/Calibrate.oproj"), QStringLiteral("Android"));
    const IPtr<IOTAProject> tracker = kx::newProject(QStringLiteral("/w/Tracker.oproj"), QStringLiteral("Android"));
    for (const auto& p : {app, other, calibrate, tracker}) kx::openProject(p);
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    ASSERT_TRUE(modules);
    const auto registry = Supports<IOTAAndroidServiceRegistry>(modules->MainProjectGroup());
    ASSERT_TRUE(registry) << "the main project group keeps the services";

    IPtr<IOTAAndroidServiceList> list = registry->GetServices(app);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 0);
    list->Add(calibrate);
    list->Add(tracker);
    list->Add(calibrate); // listed already
    list->Add({});
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(registry->GetServices(app)->Count(), 0) << "a copy until stored back";
    registry->SetServices(app, list);
    IPtr<IOTAAndroidServiceList> stored = registry->GetServices(app);
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(stored->Item(0), calibrate);
    EXPECT_EQ(stored->Item(1), tracker);
    EXPECT_FALSE(stored->Item(2));
    EXPECT_EQ(registry->GetServices(other)->Count(), 0) << "per application";

    stored->Remove(calibrate);
    registry->SetServices(app, stored);
    ASSERT_EQ(registry->GetServices(app)->Count(), 1);
    EXPECT_EQ(registry->GetServices(app)->Item(0), tracker);
    registry->SetServices(app, NewAndroidServiceList());
    EXPECT_EQ(registry->GetServices(app)->Count(), 0);
    registry->SetServices({}, stored); // nothing to store it for
    EXPECT_EQ(registry->GetServices({})->Count(), 0);

    // An application closed takes its list along.
    registry->SetServices(other, stored);
    modules->MainProjectGroup()->RemoveProject(other);
    EXPECT_EQ(registry->GetServices(other)->Count(), 0);
    kx::closeAllProjects();
}

TEST(AndroidServiceRegistryTest, PlatformServicesReportTheApplicationTypeOnAPlatform)
{
    const auto types = Supports<IOTAPlatformApplicationTypes>(Supports<IOTAPlatformServices>(KestrixIDEServices()));
    ASSERT_TRUE(types) << "the platform services answer application types";
    const IPtr<IOTAProject> service = kx::newProject(QStringLiteral("/w/Calibrate.oproj"), QStringLiteral("Android"));
    service->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QStringLiteral("Library"));
    const IPtr<IOTAProject> app = kx::newProject(QStringLiteral("/w/App.oproj"), QStringLiteral("Android"));
    app->GetMSProjectFile().SetProperty(QStringLiteral("AppType"), QStringLiteral("Application"));
    const struct {
        IPtr<IOTAProject> project;
        const char* platform;
        const char* type;
    } cases[] = {
        {service, "Android", "AndroidService"}, {service, "Win32", "Library"}, {app, "Android", "Application"},
        {app, "iOSDevice64", "Application"},    {{}, "Android", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(types->GetProjectApplicationType(QString::fromLatin1(c.platform), c.project),
                  QString::fromLatin1(c.type))
            << c.platform;
}
