// Starting with a launcher: the console program runs on the remote machine
// through the profile service first; a failed run, or no project or
// profile, never leaves a session behind.
#include "RecordingProfiles.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "linuxdebugview/LinuxDebugger.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Drives TLinux64Process::CreateProcess with a launcher against a recording profile service. A
// test fails on an unexpected remote call, a missing error or a leftover GDBProcess. The service
// registration, the open projects and the process live outside the fixture object, so TearDown
// must undo each of them.
class LinuxStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        service_ = kx::addExtension(
            IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles.get())));
        // "box" is the one profile a test can name and find; its platform text matches that of the
        // projects the tests open.
        profiles->AddProfile(QStringLiteral("box"), QStringLiteral("Linux64"), QStringLiteral("127.0.0.1"), 1, {},
                             QString(), {}, false);
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        // A fatal failure in SetUp keeps the test body from running with a null process.
        ASSERT_NE(process, nullptr);
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        service_.reset();
        // The fixture holds only a plain pointer: it reports the process gone to the kernel and
        // then lets the manager release it, rather than deleting it.
        DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
    }

    IPtr<TRecordingProfiles> profiles{new TRecordingProfiles};
    kx::ExtensionHandle service_;
    TLinux64Debugger debugger;
    TLinux64Process* process = nullptr;
};

} // namespace

TEST_F(LinuxStart, AFailedRemoteRunRaisesItsTextAndMakesNoSession)
{
    kx::openProject(kx::newProject(QStringLiteral("/tmp/Game.oproj"), QStringLiteral("Linux64")));
    process->RemoteProfileName = QStringLiteral("box");
    // FAIL returns from the test, so the checks below run only after an EDbkError was caught;
    // another exception type escapes and fails the test as well.
    try {
        process->CreateProcess(0, QStringLiteral("/home/me/Game"), QStringLiteral("/usr/bin/xterm -e"), QString(), {},
                               QStringLiteral("/home/me"), 9);
        FAIL() << "no error";
    } catch (const EDbkError& e) {
        // The text is the default RunError of the recording service, so it must travel from Run's
        // Error argument into the exception unchanged.
        EXPECT_EQ(e.Message(), QStringLiteral("The console program could not be started."));
    }
    EXPECT_EQ(process->GDBProcess(), nullptr);
    // The list fixes both order and arguments. The path returned by ExpandPath becomes Run's first
    // field, and the two empty fields after it show that neither a program nor its parameters are
    // handed over there.
    EXPECT_EQ(profiles->Calls,
              (QStringList{QStringLiteral("ExpandPath $(Outrider)/outriderconsole"),
                           QStringLiteral("Run /home/agent/outriderconsole|||/usr/bin/xterm -e|/home/me|")}));
}

TEST_F(LinuxStart, NoProjectOrNoProfileRunsNothingRemotely)
{
    struct Case {
        bool project;
        const char* profile;
    };
    // Each case takes away one condition: the first has a known profile but no project, the second
    // an open project but an unknown profile.
    for (const Case c : {Case{false, "box"}, Case{true, "nosuch"}}) {
        SCOPED_TRACE(c.profile);
        if (c.project) kx::openProject(kx::newProject(QStringLiteral("/tmp/Game.oproj"), QStringLiteral("Linux64")));
        process->RemoteProfileName = QLatin1String(c.profile);
        // The session then takes prepared command 0 of a profile it cannot reach.
        EXPECT_ANY_THROW(process->CreateProcess(0, QStringLiteral("/home/me/Game"), QStringLiteral("/usr/bin/xterm -e"),
                                                QString(), {}, QStringLiteral("/home/me"), 9));
        EXPECT_TRUE(profiles->Calls.isEmpty()) << profiles->Calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(process->GDBProcess(), nullptr);
        // Closing inside the loop keeps a project of one case from satisfying the next, whatever
        // order the cases stand in.
        kx::closeAllProjects();
    }
}
