// The local agent's Android targets, launcher, devices and emulators, and
// the unit-wide state of the adb server that the first device listing
// starts.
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

// Unit-wide state: whether the first device listing is still to come, and
// the adb whose server that listing started.
bool gFirstDeviceQuery = true;
// Empty while there is no server for finalization to stop.
QString gStartedAdbPath;

// A line of the emulator console, without its line end; false when none
// came within Ms.
bool ReadConsoleLine(QTcpSocket& Socket, int Ms, QString& Line)
{
    // Ms limits one wait for more bytes, not the line as a whole, so a line that trickles in may
    // take longer.
    while (!Socket.canReadLine()) {
        if (!Socket.waitForReadyRead(Ms)) return false;
    }
    QByteArray bytes = Socket.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
    Line = QString::fromLatin1(bytes);
    return true;
}

} // namespace

// ---- targets, launcher, devices, emulator ---------------------------------------------------------

bool TLocalMethodsClient::RunCapturedUnredirected(const QString& Tool, const TToolArgs& Params, int TimeOut)
{
    // For a 32-bit process on 64-bit Windows, redirection would send a tool path under System32 to
    // the 32-bit folder, so it is off during the run. The setting belongs to the thread, so it is
    // restored on both ways out; old counts only when switched is true.
    void* old = nullptr;
    const bool switched = RAUtils::IsWow64Process() && RAUtils::DisableWow64FsRedirection(old);
    try {
        const bool ok = DoRun(Tool, Params, QString(), true, true, TimeOut, nullptr);
        if (switched) RAUtils::RevertWow64FsRedirection(old);
        return ok;
    } catch (...) {
        if (switched) RAUtils::RevertWow64FsRedirection(old);
        throw;
    }
}

// A tool that fails or prints nothing gives an empty list; nullopt stands for an exception. After
// 20000 ms DoRun kills the tool but still reports success, so the lines collected until then are
// used. They arrive in FLastError.
std::optional<QStringList> TLocalMethodsClient::GetAndroidTargets(const QString& SDKPath)
{
    try {
        QStringList targets;
        const QString tool = FixupRelativePathIfNeeded(SDKPath);
        const bool ok = RunCapturedUnredirected(tool, Words(QStringLiteral("list targets -c")), 20000);
        if (ok && !FLastError.isEmpty()) {
            QString text = FLastError;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                if (line.startsWith(QLatin1String("android-"))) targets.append(line);
            }
        }
        return targets;
    } catch (const Exception& e) {
        SetException(e);
        return std::nullopt;
    }
}

// The result is not a plain path: path p with device emulator-5554 and Debug gives "p
// %androiddevice% emulator-5554 %@debugmode% ". The blanks around a marker are part of it.
QString TLocalMethodsClient::GetAndroidLauncher(const QString& SDKPath, const QString& DeviceId, bool Debug)
{
    QString r = FixupRelativePathIfNeeded(SDKPath);
    if (!DeviceId.isEmpty()) r += DeviceMarker + DeviceId;
    if (Debug) r += DebugMarker;
    return r;
}

// Builds one flat list with ten strings per device: kind ("0" emulator, "1" other), name, target,
// id, running, online, height, width, density, diagonal. Both places that append a row must keep
// this layout. The virtual devices are read first, so that a running emulator can be matched with
// its entry and take it off avds. An exception drops the rows gathered so far.
TJSONList TLocalMethodsClient::GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath, bool /*Device*/)
{
    try {
        QJsonArray list;
        const QString adb = FixupRelativePathIfNeeded(DeviceSDKPath);
        const QString android = FixupRelativePathIfNeeded(EmulatorSDKPath);
        TVirtualDeviceList avds;

        // The virtual devices the android tool knows.
        const bool ok = RunCapturedUnredirected(android, Words(QStringLiteral("list avd")), 0);
        if (ok && !FLastError.isEmpty()) {
            QString text = FLastError;
            QString name, target;
            bool skipping = false;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                // Once an entry has its name and target, its other lines are passed over up to a
                // blank line or a row of dashes, so none of them can start a new entry.
                if (skipping) {
                    if (line.isEmpty() || line.startsWith(QLatin1String("---"))) skipping = false;
                    continue;
                }
                QString value;
                bool gaveName = false;
                if (name.isEmpty() && GetValue(QStringLiteral("Name: "), line, value)) {
                    name = value;
                    gaveName = true;
                }
                if (!gaveName && target.isEmpty() && GetValue(QStringLiteral("Target: "), line, value)) target = value;
                if (!name.isEmpty() && !target.isEmpty()) {
                    avds.append({name, target});
                    name.clear();
                    target.clear();
                    skipping = true;
                }
            }
        }

        // Only the first listing of the process tells whether the adb
        // server runs already; if not, the next adb command starts it and
        // the unit stops it at its end.
        if (gFirstDeviceQuery) {
            // Cleared before the check, so that a check that throws is not repeated. The check
            // must precede the devices run below, which would start the server itself.
            gFirstDeviceQuery = false;
            if (!RAUtils::IsAppRunning(adb, false)) gStartedAdbPath = adb;
        }

        if (DoRun(adb, {Lit(QStringLiteral("devices"))}, QString(), true, true, 0, nullptr) && !FLastError.isEmpty()) {
            QString text = FLastError;
            // adb puts a tab between id and state. With a blank instead, the tests for " device"
            // and " offline" match; the heading line and other states match neither and are
            // skipped.
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            const QLocale locale;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                const bool online = line.endsWith(QLatin1String(" device"));
                if (!online && !line.endsWith(QLatin1String(" offline"))) continue;
                QString id = line.left(line.indexOf(QLatin1Char(' ')));
                std::int32_t height = 0, width = 0, density = 1;
                double diagonal = 0;
                bool densityFound = false;
                QString kind, name, target;
                if (id.startsWith(QLatin1String("emulator-"))) {
                    kind = QStringLiteral("0");
                    name = GetEmulatorDisplayName(id, target, &avds);
                } else {
                    kind = QStringLiteral("1");
                    // This call must come before the screen query: it may replace id with a longer
                    // one, and densityFound tells the query whether it may still set the density.
                    name = GetDeviceDisplayName(adb, id, line, density, densityFound);
                    GetDeviceScreenInfo(adb, id, height, width, density, densityFound);
                    // Pixels along the diagonal divided by pixels per inch: 800 by 600 at density
                    // 200 gives 1000 / 200 = 5. Squaring as double avoids integer overflow, and a
                    // reported density of 0 leaves the diagonal at 0.
                    if (density != 0) diagonal = std::sqrt(double(height) * height + double(width) * width) / density;
                }
                QString diag = FloatToStr(diagonal);
                diag.replace(QLatin1Char('.'), locale.decimalPoint());
                list << kind << name << target << id << QStringLiteral("true")
                     << (online ? QStringLiteral("true") : QStringLiteral("false")) << QString::number(height)
                     << QString::number(width) << QString::number(density) << diag;
            }
        }

        // Entries matched with a running emulator are gone from avds by now; the rest have no adb
        // id.
        for (const auto& avd : avds)
            list << QStringLiteral("0") << avd.first << avd.second << QString() << QStringLiteral("false")
                 << QStringLiteral("false") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("1")
                 << QStringLiteral("0");
        return list;
    } catch (const Exception& e) {
        SetException(e);
        return TJSONList();
    }
}

// Asks the emulator's own console for the name of its virtual device and falls back to Id when no
// name comes. With VirtualDevices given, the matching entry supplies Target and is removed from
// the caller's list; with null, Target stays empty.
QString TLocalMethodsClient::GetEmulatorDisplayName(const QString& Id, QString& Target,
                                                    TVirtualDeviceList* VirtualDevices)
{
    QString name;
    Target.clear();
    try {
        int port = -1;
        // The prefix has nine characters: "emulator-5554" gives port 5554. Anything that is no
        // number gives -1 and fails the range check.
        if (Id.startsWith(QLatin1String("emulator-"))) port = StrToIntDef(Id.mid(9), -1);
        if (port > 0 && port < 65536) {
            QTcpSocket console;
            console.connectToHost(QStringLiteral("localhost"), quint16(port));
            if (console.waitForConnected(FConsoleTimeout)) {
                QString line;
                // The console greets with lines that end in OK. They are read off first, or one of
                // them would be taken for the answer. If OK does not come in time, the command is
                // sent all the same.
                while (ReadConsoleLine(console, FConsoleTimeout, line))
                    if (line.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0) break;
                console.write("avd name\r\n");
                console.waitForBytesWritten(FConsoleTimeout);
                if (ReadConsoleLine(console, FConsoleTimeout, line)) name = line;
            }
            console.abort();
        }
        if (name.isEmpty()) return Id;
        if (VirtualDevices) {
            for (qsizetype i = 0; i < VirtualDevices->size(); ++i) {
                if (VirtualDevices->at(i).first.compare(name, Qt::CaseInsensitive) != 0) continue;
                Target = VirtualDevices->at(i).second;
                // The removal shifts the later entries, so the loop ends here instead of going on
                // with i.
                VirtualDevices->removeAt(i);
                break;
            }
        }
        return name;
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Naming a device failed: %s", qUtf8Printable(currentExceptionText()));
        return Id;
    }
}

// An empty result stands for a failed run as well as for a command that printed nothing. There is
// no time limit: the call lasts as long as adb does.
QString TLocalMethodsClient::QueryAdb(const QString& AdbPath, const QString& DeviceId, const QString& Command)
{
    if (DoRun(AdbPath, DeviceItem(DeviceId) + Words(Command), QString(), true, true, 0, nullptr))
        return Trim(FLastError);
    return QString();
}

// The manufacturer stands in for a blank model. A failed run returns at once, without a second
// start of adb.
QString TLocalMethodsClient::QueryDeviceModel(const QString& AdbPath, const QString& DeviceId)
{
    if (!DoRun(AdbPath, DeviceItem(DeviceId) + Words(QStringLiteral("shell getprop ro.product.model")), QString(), true,
               true, 0, nullptr))
        return QString();
    const QString model = Trim(FLastError);
    if (!model.isEmpty()) return model;
    return QueryAdb(AdbPath, DeviceId, QStringLiteral("shell getprop ro.product.manufacturer"));
}

// DeviceId comes in as the text up to the first blank and may go out as a longer id, which the
// caller then uses for its further queries. After an exception the name is still made from what
// was read before it.
QString TLocalMethodsClient::GetDeviceDisplayName(const QString& AdbPath, QString& DeviceId, const QString& DeviceLine,
                                                  std::int32_t& Density, bool& DensityFound)
{
    DensityFound = false;
    QString model, manufacturer;
    try {
        model = QueryDeviceModel(AdbPath, DeviceId);

        // adb may list an id that holds blanks: the whole line before the state.
        QString secondId = DeviceLine;
        // " device" has 7 characters, " offline" 8. From "my phone device" the caller cut the id
        // "my"; this gives "my phone".
        secondId.chop(DeviceLine.endsWith(QLatin1String(" device")) ? 7 : 8);
        secondId = Trim(secondId);
        if (model.isEmpty() && secondId != DeviceId) {
            model = QueryDeviceModel(AdbPath, secondId);
            if (!model.isEmpty()) DeviceId = secondId;
        }

        if (!model.isEmpty()) {
            const QString density = QueryAdb(AdbPath, DeviceId, QStringLiteral("shell getprop ro.sf.lcd_density"));
            if (!density.isEmpty()) {
                DensityFound = true;
                // A density that is no number counts as found, with the value 1, so the screen
                // query will not replace it.
                Density = StrToIntDef(density, 1);
            }
        } else {
            const QString cat = QStringLiteral("shell cat system/build.prop");
            QString props = QueryAdb(AdbPath, DeviceId, cat);
            if (props.isEmpty() && secondId != DeviceId) {
                props = QueryAdb(AdbPath, secondId, cat);
                if (!props.isEmpty()) DeviceId = secondId;
            }
            props += QLatin1Char('\n'); // the trimmed text lost its last line end
            while (!props.isEmpty()) {
                const QString line = GetLine(props);
                QString value;
                if (model.isEmpty() && GetValue(QStringLiteral("ro.product.model="), line, value)) {
                    model = value;
                } else if (manufacturer.isEmpty()
                           && GetValue(QStringLiteral("ro.product.manufacturer="), line, value)) {
                    manufacturer = value;
                } else if (!DensityFound && GetValue(QStringLiteral("ro.sf.lcd_density="), line, value)) {
                    Density = StrToIntDef(value, 1);
                    DensityFound = true;
                }
                // The manufacturer is not waited for, since a model takes precedence over it;
                // without a model the text is read to its end.
                if (!model.isEmpty() && DensityFound) break;
            }
        }
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Reading a device's properties failed: %s",
                  qUtf8Printable(currentExceptionText()));
    }
    if (!model.isEmpty()) return model;
    if (!manufacturer.isEmpty()) return manufacturer;
    return DeviceId;
}

// Returns true on every path. When the device gives no answer, Height, Width and Density keep the
// values they came with.
bool TLocalMethodsClient::GetDeviceScreenInfo(const QString& AdbPath, const QString& DeviceId, std::int32_t& Height,
                                              std::int32_t& Width, std::int32_t& Density, bool DensityKnown)
{
    try {
        if (!DoRun(AdbPath, DeviceItem(DeviceId) + Words(QStringLiteral("shell dumpsys window")), QString(), true, true,
                   0, nullptr)
            || FLastError.isEmpty())
            return true;
        QString text = FLastError;
        while (!text.isEmpty()) {
            const QString line = GetLine(text);
            if (!line.startsWith(QLatin1String("init="))) continue;
            // For "init=1080x1920 480dpi cur=1080x1920", x is 4 and blank is 9 within rest: Width
            // is 1080, Height the 4 characters from position 5, 1920, and the text before dpi
            // gives 480. A missing part gives 0 for a size, 1 for the density.
            const QString rest = line.mid(5);
            const int x = rest.indexOf(QLatin1Char('x'));
            Width = StrToIntDef(x < 0 ? QString() : rest.left(x), 0);
            const int blank = x < 0 ? -1 : rest.indexOf(QLatin1Char(' '), x + 1);
            Height = StrToIntDef(x < 0 ? QString() : rest.mid(x + 1, blank < 0 ? -1 : blank - x - 1), 0);
            if (!DensityKnown) {
                const QString after = blank < 0 ? QString() : Trim(rest.mid(blank + 1));
                const int dpi = after.indexOf(QLatin1String("dpi"));
                Density = StrToIntDef(dpi < 0 ? QString() : after.left(dpi), 1);
            }
            break;
        }
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Reading a device's screen failed: %s", qUtf8Printable(currentExceptionText()));
    }
    return true;
}

// One look at adb's list, without a retry. An emulator shown as offline does not count as started
// yet. The names are compared with case, unlike in the search through the virtual devices.
bool TLocalMethodsClient::VerifyEmulatorStarted(const QString& AdbPath, const QString& EmulatorName)
{
    if (!DoRun(AdbPath, {Lit(QStringLiteral("devices"))}, QString(), true, true, 0, nullptr) || FLastError.isEmpty())
        return false;
    QString text = FLastError;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    while (!text.isEmpty()) {
        const QString line = GetLine(text);
        if (!line.endsWith(QLatin1String(" device"))) continue;
        const QString id = line.left(line.indexOf(QLatin1Char(' ')));
        if (!id.startsWith(QLatin1String("emulator-"))) continue;
        QString target;
        if (GetEmulatorDisplayName(id, target, nullptr) == EmulatorName) return true;
    }
    return false;
}

bool TLocalMethodsClient::StartAndroidEmulator(const QString& DeviceSDKPath, const QString& EmulatorSDKPath,
                                               const QString& EmulatorName, const TCallbackRef& Callback)
{
    try {
        const QString adb = FixupRelativePathIfNeeded(DeviceSDKPath);
        const QString emulator = FixupRelativePathIfNeeded(EmulatorSDKPath);
        const TToolArgs p{Lit(QStringLiteral("@") + EmulatorName), Lit(QStringLiteral("-gpu")),
                          Lit(QStringLiteral("on"))};
        if (!RunWait(emulator, p)) return false;
        if (Callback) {
            // With a callback there is no time limit: the loop ends when the emulator is up,
            // reported through Completed, or when the callback cancels.
            for (;;) {
                if (VerifyEmulatorStarted(adb, EmulatorName)) {
                    Completed(Callback);
                    return true;
                }
                if (Cancelled(Callback)) return false;
            }
        }
        QElapsedTimer since;
        since.start();
        for (;;) {
            // The check comes before the clock, so even a limit of 0 gives one attempt, and the
            // last one may overrun the limit.
            if (VerifyEmulatorStarted(adb, EmulatorName)) return true;
            if (since.elapsed() >= FEmulatorStartTimeout) return false;
        }
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}
// ---- unit-wide state ------------------------------------------------------------------------------------

bool FirstDeviceQueryPending() { return gFirstDeviceQuery; }

QString StartedAdbPath() { return gStartedAdbPath; }

// The next listing after this checks for a running server again; a path still held is forgotten,
// not acted on.
void initialization()
{
    gFirstDeviceQuery = true;
    gStartedAdbPath.clear();
}

void finalization()
{
    // A server that already ran at the first listing left no path here and is not stopped.
    // Clearing the path makes a second call skip this step.
    if (!gStartedAdbPath.isEmpty()) {
        TLocalMethodsClient agent;
        agent.DoRun(TLocalMethodsClient::FixupRelativePathIfNeeded(gStartedAdbPath),
                    {Lit(QStringLiteral("kill-server"))}, QString(), true, false, 0, nullptr);
        gStartedAdbPath.clear();
    }
    RAToolProcess::StopKeptTools();
}

} // namespace RALocalProxy
