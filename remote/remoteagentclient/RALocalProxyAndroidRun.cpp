// The local agent's Android run: installing, starting and preparing the
// debugging of an application on a device or an emulator.
#include "RALocalProxy.h"
#include "RALocalProxySupport.h"

#include "hostcore/Cryptutils.h"

#include "RAToolProcess.h"
#include "RAUtils.h"

#include "RALog.h"
#include "hostcore/HostExceptions.h"
#include "rezaveza/Wire.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace RALocalProxy {

using namespace RAClientBase;
using namespace LocalSupport;

namespace {

// Installs an Android package through adb, starts it and, when the launcher text asks for
// debugging, prepares a gdb session for it. Run splits its arguments into adb path, device id and
// port, then goes through optional uninstall, install and launch, and hands a debug run to
// DoPreDebug. That method finds the process with ps, attaches gdbserver where run-as is used,
// forwards a port and writes the gdb command file. The steps share FLastError: DoRun leaves a
// tool's output there, and the next check searches it, so it must be read before another DoRun
// replaces it. FCancelled is shared in the same way and ends the sequence early.
const QString BusyPackageManager =
    QStringLiteral("Error: Could not access the Package Manager.  Is the system running?");
const QString LauncherActivity = QStringLiteral("/com.vantrel.vozarurevo.ZUVNativeActivity");
// Used when Params holds no "-debugport=" or one that is not a number. An explicit 0 asks for an
// unused port instead.
constexpr int DefaultDebugPort = 64311;
// Both limits are in milliseconds, one minute for a device and four for an emulator. They count
// only without a callback, since with one the caller decides when to cancel.
constexpr int DeviceRunTimeout = 60000;
constexpr int EmulatorRunTimeout = 240000;

// The first line of Text (read with GetLine) that holds What; empty when
// none does.
QString FirstLineHolding(QString Text, const QString& What)
{
    // GetLine takes each line off Text, which ends the loop. Text is a copy, so a caller can pass
    // FLastError and still have it whole afterwards.
    while (!Text.isEmpty()) {
        const QString line = TLocalMethodsClient::GetLine(Text);
        if (line.contains(What)) return line;
    }
    return QString();
}

} // namespace

// ---- Android run ------------------------------------------------------------------------------------

bool TLocalMethodsClient::RetryBusyPackageManager(const QString& AdbPath, const TToolArgs& Params, int TimeOut,
                                                  const TCallbackRef& Callback)
{
    // Expects the first run to be done already, with its output in FLastError. Without the busy
    // message there, it returns true at once and runs nothing.
    int tries = 0;
    while (FLastError.contains(BusyPackageManager)) {
        // The package manager comes up some time after the device boots:
        // ask again after a pause, a bounded number of times.
        if (tries >= FBusyRetryLimit) return false;
        ++tries;
        // The pause is slept in slices of at most RunPollPeriod, so a cancel is noticed soon. A
        // delay of 600 ms becomes 250, 250 and 100.
        for (int waited = 0; waited < FBusyRetryDelay; waited += RunPollPeriod) {
            QThread::msleep(unsigned(std::min(RunPollPeriod, FBusyRetryDelay - waited)));
            if (Callback && Cancelled(Callback)) return false;
        }
        // The new run replaces FLastError, so the loop condition then judges the latest answer. On
        // success the caller finds that answer there, not the busy message.
        if (!DoRun(AdbPath, Params, QString(), true, true, TimeOut, Callback)) return false;
    }
    return true;
}

bool TLocalMethodsClient::RunAsTest(const QString& PackageName, const QString& DeviceId, const QString& AdbPath,
                                    const TCallbackRef& Callback, QString& DataDir)
{
    // Asks for the working folder under the application's identity, which tells in one call
    // whether run-as works and where the data folder is. The time-out of 0 sets no limit.
    const TToolArgs p = DeviceItem(DeviceId)
                        + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")), Lit(PackageName)}
                        + Words(QStringLiteral("/system/bin/sh -c pwd"));
    const bool ok = DoRun(AdbPath, p, QString(), true, true, 0, Callback);
    const QString output = Trim(FLastError);
    const QString denied = QStringLiteral("run-as: ");
    if (ok && !FLastError.isEmpty()) {
        DataDir = output;
        return !output.startsWith(denied);
    }
    // Without usable output the usual data folder is assumed. Only output beginning with "run-as:
    // " counts as a refusal; silence counts as consent.
    DataDir = QStringLiteral("/data/data/") + PackageName;
    if (FLastError.isEmpty()) return true;
    return !output.startsWith(denied);
}

bool TLocalMethodsClient::Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
                              const TJSONList& /*EnvList*/, const QString& Launcher, const QString& UserName,
                              std::int32_t& Pid, QString& CommandFile, const TCallbackRef& Callback)
{
    // The outputs get their "nothing found" values first, and a cancel left from an earlier call
    // is cleared, since the checks below would otherwise stop this run.
    CommandFile.clear();
    Pid = -1;
    FCancelled = false;
    const QString packageFile = FormFileName(Dir, Name);

    QString adb = Launcher;
    bool debug = false;
    QString deviceId;
    // The debug marker is cut off before the device id is read, because the id runs to the end of
    // the remaining text and would otherwise include the marker.
    if (const int at = adb.indexOf(DebugMarker); at >= 0) {
        debug = true;
        adb.truncate(at);
    }
    if (const int at = adb.indexOf(DeviceMarker); at >= 0) {
        deviceId = adb.mid(at + DeviceMarker.size());
        adb.truncate(at);
    }
    std::int32_t debugPort = DefaultDebugPort;
    if (const int at = Params.indexOf(QLatin1String("-debugport=")); at >= 0) {
        // 11 is the length of "-debugport=". In "-debugport=5039 -autolaunch" the value starts at
        // 11 and the blank is at 15, so four characters, "5039", are read. Without a blank, the
        // rest of Params is taken.
        const int from = at + 11;
        const int blank = Params.indexOf(QLatin1Char(' '), from);
        debugPort = StrToIntDef(Params.mid(from, blank < 0 ? -1 : blank - from), DefaultDebugPort);
        if (debugPort == 0) debugPort = RAUtils::GetUnusedPort();
    }
    const int timeOut = deviceId.contains(QLatin1String("emulator-")) ? EmulatorRunTimeout : DeviceRunTimeout;
    const bool cleanInstall = Params.contains(QLatin1String("-cleaninstall"));
    const bool autoLaunch = Params.contains(QLatin1String("-autolaunch"));
    const TToolArgs device = DeviceItem(deviceId);

    // Every step returns from this lambda on failure with the error fields already set, so that
    // the progress protocol can be closed in one place below.
    auto steps = [&]() -> bool {
        // The package name reaches the device's shell: nothing but a valid
        // application id goes there.
        if (!IsValidAndroidPackageName(UserName)) {
            FLastError = QStringLiteral("Invalid Android package name: '%1'").arg(UserName);
            FLastErrNo = ErrToolOutput;
            return false;
        }

        if (cleanInstall) {
            StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_UNINSTALL, UserName);
            const TToolArgs p = device + TToolArgs{Lit(QStringLiteral("uninstall")), Lit(UserName)};
            // An uninstall that fails does not stop the run, as the application may simply not be
            // installed. A package manager that stays busy does.
            if (DoRun(adb, p, QString(), true, true, timeOut, Callback)) {
                if (!RetryBusyPackageManager(adb, p, timeOut, Callback)) return false;
            }
            if (FCancelled) return false;
        }

        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_INSTALL, packageFile);
        TToolArgs install = device + TToolArgs{Lit(QStringLiteral("install"))};
        // "-r" lets adb replace an installed application and keep its data. After a clean
        // install's uninstall there is nothing to replace.
        if (!cleanInstall) install << Lit(QStringLiteral("-r"));
        install << Quoted(packageFile);
        if (!DoRun(adb, install, QString(), true, true, timeOut, Callback)) return false;
        if (!RetryBusyPackageManager(adb, install, timeOut, Callback)) return false;
        // adb may report a refused install only in its output, so a successful run is not enough.
        // The line with "Failure [" carries the reason and goes into the message.
        if (FLastError.contains(QLatin1String("Failure ["))) {
            const QString line = FirstLineHolding(FLastError, QStringLiteral("Failure ["));
            FLastError = QStringLiteral("Unable to install %1.\r\n%2").arg(packageFile, line);
            FLastErrNo = ErrToolOutput;
            return false;
        }

        const QString workDir = WorkDir.isEmpty() ? ExtractFilePath(packageFile) : WorkDir;
        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_LAUNCH, UserName);
        TToolArgs launch = device + Words(QStringLiteral("shell am start"));

        bool runAs = false;
        QString dataDir;
        QString gdbServer = QStringLiteral("lib/gdbserver");
        if (debug) {
            // With "-autolaunch" run-as is not tried, so the application gets the port and is
            // expected to start gdbserver itself.
            if (!autoLaunch) runAs = RunAsTest(UserName, deviceId, adb, Callback, dataDir);
            if (runAs) {
                const TToolArgs runAsItems =
                    device + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")), Lit(UserName)};
                if (DoRun(adb, runAsItems + Words(QStringLiteral("ls -l lib/gdbserver")), QString(), true, true,
                          timeOut, Callback)) {
                    const QString line = FirstLineHolding(FLastError, QStringLiteral("gdbserver"));
                    // Not executable by others: use a copy in the application's cache.
                    if (line.size() > 10 && line[9] == QLatin1Char('-') && line[10] == QLatin1Char(' ')) {
                        const QString cached = QStringLiteral("cache/gdbserver");
                        const TToolArgs list = runAsItems + Words(QStringLiteral("ls cache/gdbserver"));
                        DoRun(adb, list, QString(), true, true, timeOut, Callback);
                        // ls prints just the path when the file exists. An error line can hold the
                        // path too, but with more text, hence the comparison for equality.
                        if (FirstLineHolding(FLastError, cached) != cached) {
                            // The results are ignored, since mkdir, for one, fails when the folder
                            // exists. The listing afterwards decides whether the copy is there,
                            // and without it the run falls back to passing the port.
                            for (const char* cmd :
                                 {"mkdir cache", "cp lib/gdbserver cache/", "chmod 755 cache/gdbserver"})
                                DoRun(adb, runAsItems + Words(QString::fromLatin1(cmd)), QString(), false, true,
                                      timeOut, Callback);
                            if (DoRun(adb, list, QString(), true, true, timeOut, Callback)
                                && FirstLineHolding(FLastError, cached) != cached)
                                runAs = false;
                        }
                        gdbServer = cached;
                    }
                }
            }
            if (!runAs)
                launch << Lit(QStringLiteral("--ei")) << Lit(QStringLiteral("port")) << Lit(QString::number(debugPort));
        }

        // Several results above are ignored, so a cancel during those calls shows only in this
        // flag.
        if (FCancelled) return false;
        launch << Lit(QStringLiteral("-n")) << Lit(UserName + LauncherActivity);
        // Started detached: neither the end nor the output of "am start" is awaited. A debug run
        // learns from the process list whether the application came up.
        if (!DoRun(adb, launch, workDir, false, false, timeOut, Callback)) return false;
        if (!debug) return true;
        return DoPreDebug(packageFile, UserName, adb, deviceId, debugPort, Pid, CommandFile, timeOut, runAs, dataDir,
                          gdbServer, Callback);
    };

    bool result = false;
    try {
        result = steps();
    } catch (...) {
        // Listeners are told of the end even when a step throws. A second exception from Completed
        // is only logged, so that the rethrow below passes on the original one.
        if (!FCancelled) {
            try {
                Completed(Callback);
            } catch (...) {
                qCWarning(lcRemoteAgentClient, "Completing a failed run failed too: %s",
                          qUtf8Printable(currentExceptionText()));
            }
        }
        throw;
    }
    if (!FCancelled) Completed(Callback);
    return result;
}

bool TLocalMethodsClient::DoPreDebug(const QString& PackageFile, const QString& PackageName, const QString& AdbPath,
                                     const QString& DeviceId, std::int32_t DebugPort, std::int32_t& Pid,
                                     QString& CommandFile, int TimeOut, bool RunAs, const QString& DataDir,
                                     const QString& GDBServerPath, const TCallbackRef& Callback)
{
    if (!IsValidAndroidPackageName(PackageName)) {
        FLastError = QStringLiteral("Invalid Android package name: '%1'").arg(PackageName);
        FLastErrNo = ErrToolOutput;
        return false;
    }
    const TToolArgs device = DeviceItem(DeviceId);
    const bool emulator = DeviceId.startsWith(QLatin1String("emulator-"));
    Pid = -1;
    QElapsedTimer since;
    since.start();
    // 1 stands for "no parent known". With run-as, gdbserver is started further down, so the loop
    // waits for the application alone.
    int gdbParent = 1;
    bool gdbFound = RunAs;
    bool success = false;

    // Wait for the application's process (and, without run-as, for the
    // gdbserver it starts).
    for (;;) {
        if (DoRun(AdbPath, device + Words(QStringLiteral("shell ps")), QString(), true, true, TimeOut, Callback)
            && !FLastError.isEmpty()) {
            QString text = FLastError;
            while (!text.isEmpty() && !(Pid != -1 && gdbFound)) {
                const QString line = GetLine(text);
                // The blank in front keeps a path such as "/data/data/com.x.app/gdbserver" from
                // being taken for the application's own line.
                if (Pid == -1 && line.contains(QLatin1Char(' ') + PackageName)) {
                    QString rest = line;
                    GetToken(rest);
                    Pid = StrToIntDef(GetToken(rest), -1);
                }
                // The first three columns of ps are user, process id and parent id. From "u0_a57
                // 1260 1234 ..." the parent 1234 is read. A parent of 1 or an unreadable one does
                // not count, and the search goes on.
                if (!gdbFound && line.contains(PackageName + QStringLiteral("/gdbserver"))) {
                    QString rest = line;
                    GetToken(rest);
                    GetToken(rest);
                    gdbParent = StrToIntDef(GetToken(rest), 1);
                    gdbFound = gdbParent != 1;
                }
            }
        }
        if (Pid != -1 && gdbFound) {
            success = true;
            break;
        }
        // Without a callback the time limit ends the wait. With one there is no limit, and only a
        // cancel does.
        if (!Callback) {
            if (since.elapsed() >= TimeOut) {
                FLastError = DeviceTimeoutText;
                break;
            }
        } else if (FCancelled || Cancelled(Callback)) {
            if (Pid != -1 && Pid != gdbParent)
                FLastError =
                    QStringLiteral("Unable to start gdbserver on port '%1'. Port is already in use").arg(DebugPort);
            break;
        }
        QThread::msleep(20);
    }
    if (!success) {
        FLastErrNo = ErrToolOutput;
        return false;
    }

    if (RunAs) {
        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_GDBSERVER, QStringLiteral("GDBServer"));
        TToolArgs p = device
                      + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")), Lit(PackageName),
                                  Lit(GDBServerPath)};
        // On an emulator gdbserver listens on a socket file in the application's data folder, on a
        // device on a TCP port. The forward below must name the same end point.
        if (emulator)
            p << Lit(QStringLiteral("+debug-socket")) << Lit(QStringLiteral("--attach")) << Lit(QString::number(Pid));
        else
            p << Lit(QStringLiteral("--attach")) << Lit(QStringLiteral("tcp:%1").arg(DebugPort))
              << Lit(QString::number(Pid));
        // gdbserver keeps running, so the call does not wait for its end but returns with the
        // first output, which shows whether the socket could be opened.
        bool ok = DoRun(AdbPath, p, QString(), false, true, TimeOut, Callback);
        if (ok && FLastError.contains(QLatin1String("Can't open socket:"))) {
            const QString line = FirstLineHolding(FLastError, QStringLiteral("Can't open socket:"));
            FLastError = QStringLiteral("Unable to start gdbserver on port '%1'\r\n%2").arg(DebugPort).arg(line);
            FLastErrNo = ErrToolOutput;
            ok = false;
        }
        if (!ok) return false;
    }

    // gdb connects to this port on the local machine and adb passes the traffic on. The same
    // number must appear in the forward command and in "target remote" of the command file.
    const int localPort = RAUtils::GetUnusedPort();
    TToolArgs forward =
        device + TToolArgs{Lit(QStringLiteral("forward")), Lit(QStringLiteral("tcp:%1").arg(localPort))};
    if (emulator) forward << Lit(QStringLiteral("localfilesystem:%1/debug-socket").arg(DataDir));
    else forward << Lit(QStringLiteral("tcp:%1").arg(DebugPort));
    if (!DoRun(AdbPath, forward, QString(), true, false, TimeOut, Callback)) return false;

    // Goes up one folder from the package: "C:\out\bin\app.apk" gives "C:\out\", so the debug
    // folder is "C:\out\debug".
    const QString outputDir =
        IncludeTrailingPathDelimiter(ExtractFilePath(ExcludeTrailingPathDelimiter(ExtractFilePath(PackageFile))));
    QString debugDir = outputDir + QStringLiteral("debug");
    if (!QFileInfo::exists(RAUtils::FormExtendedPath(debugDir)))
        debugDir = outputDir + QStringLiteral("library/lib/armeabi-v7a");

    // These copies give gdb the device's own system binaries for symbols. The results are not
    // checked, so a failed pull does not end the preparation.
    for (const char* file : {"/system/bin/app_process", "/system/bin/linker", "/system/lib/libc.so"})
        DoRun(AdbPath,
              device + TToolArgs{Lit(QStringLiteral("pull")), Lit(QString::fromLatin1(file)), Quoted(debugDir)},
              QString(), true, false, TimeOut, Callback);

    // "My App.apk" becomes "libMy_App.so". The name and the search path "." are relative, so gdb
    // has to work from the debug folder.
    QString library =
        QStringLiteral("lib") + ChangeFileExt(ExtractFileName(PackageFile), QString()) + QStringLiteral(".so");
    library.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString setup = QStringLiteral("set solib-search-path .\r\n"
                                         "set breakpoint pending on\r\n"
                                         "file %1\r\n"
                                         "target remote :%2")
                              .arg(library)
                              .arg(localPort);
    const QString path = IncludeTrailingPathDelimiter(debugDir) + QStringLiteral("gdb.setup");
    // QSaveFile puts the file in place only at commit, so a failed write leaves no partial command
    // file. CommandFile is set after that and thus names a complete file.
    QSaveFile file(RAUtils::FormExtendedPath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(kx::toAnsi(setup)) < 0 || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    CommandFile = path;
    return true;
}

} // namespace RALocalProxy
