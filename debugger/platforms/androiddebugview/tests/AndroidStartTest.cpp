// Starting on Android: with no launcher the agent's Android launcher runs
// the application (through the local agent's profile when the run names
// none), then the session attaches; a failed run raises its text.
#include "RecordingProfiles.h"

#include "androiddebugview/AndroidDebugger.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RegistrationHandles.h"

#include "kxtest/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(AndroidStart, TheLocalAgentProfileRunsTheAppAndTheAttachNeedsTheFrontEnd)
{
    IPtr<TRecordingProfiles> profiles(new TRecordingProfiles);
    kx::ExtensionHandle service =
        kx::addExtension(IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles.get())));
    profiles->AddProfile(QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc"), QStringLiteral("Android"),
                         QStringLiteral("127.0.0.1"), 1, {}, QString(), {}, false);
    const IPtr<IOTAProject> project = kx::newProject(QStringLiteral("/tmp/App.oproj"), QStringLiteral("Android"));
    TRecordedDeviceInfo::AddTo(project, QStringLiteral("emulator-5554"), QString(),
                               QStringLiteral("com.example.droid"));
    kx::openProject(project);
    TAndroidDebugger debugger;
    auto* p = dynamic_cast<TAndroidProcess*>(debugger.NewProcess());
    ASSERT_NE(p, nullptr);

    // A failed run: its text, no session.
    EXPECT_THROW(p->CreateProcess(0, QStringLiteral("libApp.so"), QString(), QString(), {}, QStringLiteral("/w"), 7),
                 EDbkError);
    // The launcher of the project's device, the run of its package.
    EXPECT_EQ(profiles->Calls, (QStringList{QStringLiteral("GetAndroidLauncher emulator-5554 debug"),
                                            QStringLiteral("Run libApp.so|||droidlaunch|/w|com.example.droid")}));
    EXPECT_EQ(p->GDBProcess(), nullptr);

    // A run that works: the local attach then needs the front end under KPX,
    // which is missing here; the factory's error reaches the host.
    profiles->Calls.clear();
    profiles->RunError.clear();
    profiles->RunPid = 4242;
    QTemporaryDir kpx;
    ASSERT_TRUE(kpx.isValid());
    ::setenv("KPX", kpx.path().toLocal8Bit().constData(), 1);
    EXPECT_ANY_THROW(
        p->CreateProcess(0, QStringLiteral("libApp.so"), QString(), QString(), {}, QStringLiteral("/w"), 7));
    ::unsetenv("KPX");
    EXPECT_EQ(profiles->Calls.size(), 2);
    EXPECT_EQ(p->GDBProcess(), nullptr);

    kx::closeAllProjects();
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
}
