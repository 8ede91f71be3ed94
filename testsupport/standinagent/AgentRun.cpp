// The stand-in agent's remote run, debug service and iOS launchers.
//
// Run starts a program of the agent host and answers once it has started.
// Its path is Dir + Name in the client's "\" form: an absolute path (one
// that begins with "\") is taken as the POSIX path on this host, any other
// path lies below the scratch directory (each part a plain name; nothing
// can climb out).
// The working folder follows the same rule (empty: the program's folder).
// The environment is the agent's own (with the values SetEnvEx gave) plus
// the "NAME=VALUE" lines of EnvList.  A Launcher is a command line that the
// program and its parameters are appended to.  Parameters are split like a
// command line, without a shell.  A program started under one of the
// launchers of "iosLaunchers" (run or debug) is answered by its pid as
// always, and the agent also prepares an attach to it under that pid as
// the prepared command's id, which GDBStart takes (once).  Under a debug
// launcher the program waits for its debugger: it is left stopped at its
// first instruction (AgentLaunch.cpp), so that the debugger's run to the
// entry point starts it.  The agent's Android launcher ("androidLauncher")
// serves an application run with no launcher whose package (UserName) is
// named: it is a debug launcher in the same way, and the agent prepares an
// attach to the application under its pid.  With a callback
// the agent reports
// [6, "Launching <name>"], asks [2, ""] whether to abort (the answer "2"
// aborts), starts the program and reports [3, ""].
//
// Settings (JSON file):
//   "iosLaunchers"  {"<device family>": {"run": "...", "debug": "..."}}
//   "androidLauncher" the Android launcher's command line (none without it)
//   "debugPort"     the port Debug answers (default 64212)
//
// Every call is recorded (see StandInAgent::recordCall).
#include "StandInAgent.h"

#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>

using namespace rezaveza;

namespace standin {

namespace {

enum RunError {
    runNotFound = 4,
    runDirNotFound = 5,
    runBadEnvironment = 2,
    runAborted = 6,
    runStartFailed = 7,
    runNoDebugService = 8,
};

// A path on this host from the client's form: absolute paths stay, the
// others are resolved below `scratch`.  False when a relative path is not a
// plain path below it.
bool agentPath(const QString& scratch, QString remote, QString* out)
{
    remote.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (remote.startsWith(QLatin1Char('/'))) {
        *out = QDir::cleanPath(remote);
        return true;
    }
    return kx::safeRelativePath(scratch, remote, out);
}

QString callbackText(const QJsonValue& v) { return jsonValueText(v); }

} // namespace

void StandInAgent::recordCall(TRUDServerCall& c, const QStringList& withheld, const QJsonObject& extra)
{
    QJsonObject in;
    for (int i = 0; i < c.ParamCount(); ++i) {
        const ParamInfo& p = c.Method().params[i];
        if (p.direction == TRUDParameterDirection::Out || p.direction == TRUDParameterDirection::Return) continue;
        if (withheld.contains(p.name)) continue;
        switch (p.dataType) {
        case TRUDDataType::WideString: in[p.name] = c.GetString(i); break;
        case TRUDDataType::Int32: in[p.name] = c.GetInt32(i); break;
        case TRUDDataType::Int64: in[p.name] = double(c.GetInt64(i)); break;
        case TRUDDataType::Boolean: in[p.name] = c.GetBool(i); break;
        case TRUDDataType::JsonValue: in[p.name] = c.IsNull(i) ? QJsonValue() : c.GetJson(i); break;
        case TRUDDataType::Callback: in[p.name] = c.HasCallback(i); break;
        case TRUDDataType::Stream: in[p.name] = !c.IsNull(i); break;
        default: break;
        }
    }
    QJsonObject line{{"method", c.Method().name.section(QLatin1Char('.'), 1)}, {"in", in}};
    for (auto it = extra.begin(); it != extra.end(); ++it) line.insert(it.key(), it.value());
    record(line);
}

void StandInAgent::Run(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString dir = c.GetString(0);
    const QString name = c.GetString(1);
    const QString params = c.GetString(2);
    const QString workDir = c.GetString(3);
    const QJsonValue envList = c.IsNull(4) ? QJsonValue() : c.GetJson(4);
    QString launcher = c.GetString(5);
    const bool progress = c.HasCallback(9);
    QJsonArray replies;
    c.SetInt32(7, -1);
    c.SetString(8, QString());
    auto finish = [&](bool ok) {
        recordCall(c, {}, {{"replies", replies}, {"ok", ok}});
        c.SetBool(10, ok);
    };
    auto fail = [&](int code, const QString& text) {
        setAgentLastError(c, code, text);
        finish(false);
    };

    QString remote = dir;
    if (!remote.isEmpty() && !remote.endsWith(QLatin1Char('\\')) && !remote.endsWith(QLatin1Char('/')))
        remote += QLatin1Char('\\');
    remote += name;
    QString program;
    if (!agentPath(settings_.scratchDir, remote, &program) || !QFileInfo(program).isFile()
        || !QFileInfo(program).isExecutable())
        return fail(runNotFound, QStringLiteral("Program does not exist: %1").arg(remote));
    QString cwd = QFileInfo(program).absolutePath();
    if (!workDir.isEmpty() && (!agentPath(settings_.scratchDir, workDir, &cwd) || !QFileInfo(cwd).isDir()))
        return fail(runDirNotFound, QStringLiteral("Directory does not exist: %1").arg(workDir));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    {
        std::lock_guard l(envMutex_);
        for (auto it = settings_.environment.constBegin(); it != settings_.environment.constEnd(); ++it)
            env.insert(it.key(), it.value());
    }
    for (const QJsonValue& v : envList.toArray()) {
        const QString line = v.toString();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!v.isString() || eq <= 0)
            return fail(runBadEnvironment, QStringLiteral("Invalid environment entry '%1'").arg(jsonValueText(v)));
        env.insert(line.left(eq), line.mid(eq + 1));
    }

    QStringList args = QProcess::splitCommand(params);
    QString start = program;
    bool iosLaunch = false;
    // An application of an Android project (its package named) run with no
    // launcher goes through the agent's own Android launcher.
    const QString androidLauncher = settings_.config.value(QLatin1String("androidLauncher")).toString();
    const bool androidLaunch =
        launcher.trimmed().isEmpty() && !c.GetString(6).isEmpty() && !androidLauncher.trimmed().isEmpty();
    if (androidLaunch) launcher = androidLauncher;
    const bool waitsForDebugger = androidLaunch || isIOSDebugLauncher(launcher);
    if (!launcher.trimmed().isEmpty()) {
        QStringList launch = QProcess::splitCommand(launcher);
        const QString tool = launch.takeFirst();
        iosLaunch = androidLaunch || isIOSLauncher(tool);
        start = tool.contains(QLatin1Char('/')) ? tool : QStandardPaths::findExecutable(tool);
        if (start.isEmpty() || !QFileInfo(start).isExecutable())
            return fail(runNotFound, QStringLiteral("Launcher does not exist: %1").arg(tool));
        args = launch + QStringList{program} + args;
    }

    // The console program under a launcher: the agent prepares a command
    // whose id GDBStart takes; the debugger then runs the program on the
    // console's terminal.  Nothing is started here.
    if (!launcher.trimmed().isEmpty() && QFileInfo(program).fileName() == QLatin1String("outriderconsole")) {
        c.SetInt32(7, prepare({launcher, 0}));
        return finish(true);
    }

    const QString shown = QFileInfo(program).fileName();
    if (progress) {
        replies.append(c.CallBack(9, QJsonArray{kProgressLaunch, QStringLiteral("Launching %1").arg(shown)}));
        const QJsonValue answer = c.CallBack(9, QJsonArray{kProgressAbort, QString()});
        replies.append(answer);
        if (callbackText(answer) == QLatin1String("2"))
            return fail(runAborted, QStringLiteral("Run of %1 was aborted").arg(shown));
    }
    qint64 pid = -1;
    if (waitsForDebugger) {
        QString error;
        pid = startSuspended(start, args, cwd, env, program, &error);
        if (pid <= 0) return fail(runStartFailed, error);
    } else {
        QProcess p;
        p.setProgram(start);
        p.setArguments(args);
        p.setWorkingDirectory(cwd);
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        if (!p.startDetached(&pid)) return fail(runStartFailed, QStringLiteral("Cannot start %1").arg(start));
    }
    if (progress) replies.append(c.CallBack(9, QJsonArray{kProgressCompleted, QString()}));
    c.SetInt32(7, iosLaunch ? prepare({launcher, pid, waitsForDebugger}) : std::int32_t(pid));
    finish(true);
}

std::int32_t StandInAgent::prepare(const PreparedCommand& Command)
{
    std::lock_guard l(preparedMutex_);
    // An attach is known by the pid of its program; a console command gets
    // the next id that no prepared command holds.
    std::int32_t id = std::int32_t(Command.attachPid);
    if (id <= 0) do
            id = nextPrepared_++;
        while (prepared_.contains(id));
    prepared_.insert(id, Command);
    return id;
}

std::optional<StandInAgent::PreparedCommand> StandInAgent::takePrepared(std::int32_t Id)
{
    std::lock_guard l(preparedMutex_);
    const auto it = prepared_.find(Id);
    if (it == prepared_.end()) return std::nullopt;
    PreparedCommand c = it.value();
    prepared_.erase(it);
    return c;
}

bool StandInAgent::isIOSDebugLauncher(const QString& Launcher) const
{
    // The entry whose command line the launcher begins with; of two that
    // fit (a run line that extends the debug line), the longer one.
    const QString line = Launcher.trimmed();
    if (line.isEmpty()) return false;
    qsizetype best = 0;
    bool debug = false;
    const QJsonObject families = settings_.config.value(QLatin1String("iosLaunchers")).toObject();
    for (auto it = families.begin(); it != families.end(); ++it)
        for (const char* kind : {"run", "debug"}) {
            const QString entry = it.value().toObject().value(QLatin1String(kind)).toString().trimmed();
            if (entry.isEmpty() || entry.size() <= best) continue;
            if (line == entry || line.startsWith(entry + QLatin1Char(' '))) {
                best = entry.size();
                debug = QLatin1String(kind) == QLatin1String("debug");
            }
        }
    return debug;
}

bool StandInAgent::isIOSLauncher(const QString& Tool) const
{
    if (Tool.isEmpty()) return false;
    const QJsonObject families = settings_.config.value(QLatin1String("iosLaunchers")).toObject();
    for (auto it = families.begin(); it != families.end(); ++it)
        for (const char* kind : {"run", "debug"}) {
            const QStringList line =
                QProcess::splitCommand(it.value().toObject().value(QLatin1String(kind)).toString());
            if (!line.isEmpty() && line.first() == Tool) return true;
        }
    return false;
}

void StandInAgent::Debug(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    static std::atomic<int> nextId{1};
    recordCall(c);
    if (!settings_.debugWithPort) {
        setAgentLastError(c, runNoDebugService, QStringLiteral("This agent offers no debug service"));
        c.SetInt32(4, 0);
        c.SetInt32(5, 0);
        c.SetBool(6, false);
        return;
    }
    c.SetInt32(4, settings_.config.value(QLatin1String("debugPort")).toInt(64212));
    c.SetInt32(5, nextId++);
    c.SetBool(6, true);
}

void StandInAgent::GetIOSLauncher(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    recordCall(c);
    const QJsonObject family =
        settings_.config.value(QLatin1String("iosLaunchers")).toObject().value(c.GetString(0)).toObject();
    c.SetString(2, family.value(QLatin1String(c.GetBool(1) ? "debug" : "run")).toString());
}

} // namespace standin
