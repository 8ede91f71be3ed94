// Android's local attach end to end: the local agent's profile runs the
// application and answers its pid and a command file; the session starts
// the front end "androidgdb.exe" under KPX (our androidgdb stand-in over
// Debian's gdb) with that file, and the front end attaches to the program.
#include "EngineTestSupport.h"
#include "RecordingProfiles.h"

#include "androiddebugview/AndroidDebugger.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "linuxdebugview/TargetTables.h"
#include "nativedebugengine/GDBIntf.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class AndroidAttach : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("kpx/bin")));
        // The front end keeps its file name; the stand-in runs the vendor gdb.
        ASSERT_TRUE(QFile::link(EnvPath("KX_ANDROID_GDB"), dir_.filePath(QStringLiteral("kpx/bin/androidgdb.exe"))));
        kpx_ = std::make_unique<TScopedEnv>("KPX", QFile::encodeName(dir_.filePath(QStringLiteral("kpx"))));
        backend_ = std::make_unique<TScopedEnv>("KX_ANDROIDGDB_BACKEND", QFile::encodeName(EnvPath("KX_VENDOR_GDB")));
        runtime_ = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
        profiles = IPtr<TRecordingProfiles>(new TRecordingProfiles);
        service_ = kx::addExtension(
            IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles.get())));
        profiles->AddProfile(QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc"), QStringLiteral("Android"),
                             QStringLiteral("127.0.0.1"), 1, {}, QString(), {}, false);
        kx::openProject(kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), QStringLiteral("Android")));
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, false), true);
        process = dynamic_cast<TAndroidProcess*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
    }
    void TearDown() override
    {
        if (DebugMgr().Processes().contains(process)) {
            if (IPtr<IDbkProc> p = process->GetDbkProc()) p->terminate(0);
            PumpUntil([&] { return !DebugMgr().Processes().contains(process); });
        }
        if (DebugMgr().Processes().contains(process)) DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
        kx::closeAllProjects();
        PumpFor(100);
        runtime_.reset();
        backend_.reset();
        kpx_.reset();
    }
    // The command file the local agent answers for an attach to Pid.
    QString commandFile(const QString& Text)
    {
        const QString path = dir_.filePath(QStringLiteral("attach.cmd"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text.toUtf8());
        return path;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TScopedEnv> kpx_, backend_, runtime_;
    kx::ExtensionHandle service_;
    IPtr<TRecordingProfiles> profiles;
    TAndroidDebugger debugger;
    TAndroidProcess* process = nullptr;
};

TEST_F(AndroidAttach, TheFrontEndUnderKPXAttachesThroughTheAgentsCommandFile)
{
    TOwnDebuggee app(Debuggee(QStringLiteral("exitcode")), QStringLiteral("wait"));
    ASSERT_GT(app.Pid(), 1);
    const QString script = commandFile(QStringLiteral("attach %1\n").arg(app.Pid()));
    profiles->RunError.clear();
    profiles->RunPid = app.Pid();
    profiles->RunCommandFile = script;

    ASSERT_TRUE(process->CreateProcess(0, QStringLiteral("libApp.so"), QString(), QString(), {}, dir_.path(), 7));
    EXPECT_EQ(profiles->Calls, (QStringList{QStringLiteral("GetAndroidLauncher  debug"),
                                            QStringLiteral("Run libApp.so|||droidlaunch|%1|").arg(dir_.path())}));
    ASSERT_NE(process->GDBProcess(), nullptr);
    ASSERT_TRUE(process->GetDbkProc());
    EXPECT_EQ(process->GDBProcess()->GetPid(), app.Pid());
    // The front end has the application: it is traced.
    EXPECT_TRUE(PumpUntil([&] { return ProcessTraced(app.Pid()); }));
    // The host goes on; a pause reaches the program through the front
    // end's interrupt pipe and stops it on the host.
    int stops = 0;
    const int handler = DebugMgr().ThreadStateChanged.Add([&](Debug::TThread* t, std::int32_t e) {
        if (e == tnStopped && t->Process() == process) ++stops;
    });
    process->SetExceptOption();
    process->Started();
    ASSERT_EQ(process->GetDbkProc()->run(), DBK_OK);
    PumpFor(500);
    const int before = stops;
    ASSERT_EQ(process->GetDbkProc()->stop(), DBK_OK);
    EXPECT_TRUE(PumpUntil([&] { return stops > before; }));
    DebugMgr().ThreadStateChanged.Remove(handler);

    process->GetDbkProc()->terminate(0);
    EXPECT_TRUE(PumpUntil([&] { return app.Ended(); }));
    EXPECT_TRUE(PumpUntil([&] { return !DebugMgr().Processes().contains(process); }));
    DebugMgr().ReleaseGoneProcesses();
    // The kernel deletes the command file when it goes.
    EXPECT_TRUE(PumpUntil([&] { return !QFile::exists(script); }));
}

} // namespace
