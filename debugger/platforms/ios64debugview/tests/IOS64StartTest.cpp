// Starting on an iOS device: with no launcher the agent's iOS launcher,
// with the 64-bit LLDB option, runs the application first; a failed run
// raises its text and makes no session.
#include "RecordingProfiles.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "ios64debugview/IOS64Debugger.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

TEST(IOS64Start, TheLauncherCarriesTheLLDBOptionAndAFailedRunRaises)
{
    IPtr<TRecordingProfiles> profiles(new TRecordingProfiles);
    kx::ExtensionHandle service =
        kx::addExtension(IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles.get())));
    profiles->AddProfile(QStringLiteral("mac"), QStringLiteral("iOSDevice64"), QStringLiteral("127.0.0.1"), 1, {},
                         QString(), {}, false);
    const IPtr<IOTAProject> project = kx::newProject(QStringLiteral("/tmp/App.oproj"), QStringLiteral("iOSDevice64"));
    TRecordedDeviceInfo::AddTo(project, QStringLiteral("iPhone"), QStringLiteral("com.example.ios"), QString());
    kx::openProject(project);
    TIOS64Debugger debugger;
    auto* p = dynamic_cast<TIOS64Process*>(debugger.NewProcess());
    ASSERT_NE(p, nullptr);
    p->RemoteProfileName = QStringLiteral("mac");
    try {
        p->CreateProcess(0, QStringLiteral("App.app"), QString(), QStringLiteral("-v"), {}, QStringLiteral("/w"), 8);
        FAIL() << "no error";
    } catch (const EDbkError& e) {
        EXPECT_EQ(e.Message(), profiles->RunError);
    }
    EXPECT_EQ(p->GDBProcess(), nullptr);
    // The launcher of the project's device family, the run of its bundle.
    EXPECT_EQ(profiles->Calls,
              (QStringList{QStringLiteral("GetIOSLauncher iPhone debug"),
                           QStringLiteral("Run App.app||-v|ioslaunch -a arm64 -n|/w|com.example.ios")}));
    kx::closeAllProjects();
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
}
