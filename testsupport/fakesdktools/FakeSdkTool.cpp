// A stand-in for an SDK tool that cannot run here.  Tests link or copy it
// under the tool's name ("adb", "emulator", "android", "makeappx",
// "signtool", ...) and give it a rule file; every call is recorded.
//
// Rule file: FAKESDK_CONFIG, else the program path followed by ".json":
//
//   { "log": "<file>",            calls, one JSON object a line:
//                                 {"tool":..., "args":[...], "cwd":...}
//                                 (default: program path + ".log")
//     "rules": [ {                the first rule that matches and is not used
//                                 up answers; none: no output, exit code 0
//        "args": [...],           match: exactly these arguments
//        "contains": "text",      match: the arguments joined by blanks hold it
//        "times": n,              answers only the first n matching calls
//        "stdout": "...", "stderr": "...",
//        "stdoutBytes": n, "stderrBytes": n,
//                                 n bytes of filler on each stream, written
//                                 in turns of 64 KiB (a reader that waits
//                                 for one stream before the other stalls)
//        "pidFile": "<file>",     writes "<pid> <helper pid>\n" there
//        "spawnHelper": true,     starts a helper process that sleeps a minute
//                                 in the tool's process group, holding its
//                                 output pipes (for stop checks)
//        "sleepMs": n,            then waits this long
//        "exit": n } ] }          and ends with this code
//
// How often each rule was used is kept in the program path + ".state".
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

// Appends one line to a file under an exclusive lock.
void AppendLine(const QString& path, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ::flock(fd, LOCK_EX);
    WriteAll(fd, line.constData(), size_t(line.size()));
    WriteAll(fd, "\n", 1);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

void SleepMs(int ms)
{
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool Matches(const QJsonObject& rule, const QStringList& args)
{
    if (rule.contains(QLatin1String("args"))) {
        QStringList want;
        for (const QJsonValue& v : rule.value(QLatin1String("args")).toArray()) want << v.toString();
        if (want != args) return false;
    }
    if (rule.contains(QLatin1String("contains"))
        && !args.join(QLatin1Char(' ')).contains(rule.value(QLatin1String("contains")).toString()))
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QString self = QFile::decodeName(argv[0]);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);

    QString configPath = QFile::decodeName(qgetenv("FAKESDK_CONFIG"));
    if (configPath.isEmpty()) configPath = self + QStringLiteral(".json");
    QJsonObject config;
    QFile configFile(configPath);
    if (configFile.open(QIODevice::ReadOnly)) config = QJsonDocument::fromJson(configFile.readAll()).object();

    const QString logPath = config.value(QLatin1String("log")).toString(self + QStringLiteral(".log"));
    QJsonObject call{{QStringLiteral("tool"), QFileInfo(self).fileName()},
                     {QStringLiteral("args"), QJsonArray::fromStringList(args)},
                     {QStringLiteral("cwd"), QDir::currentPath()}};
    AppendLine(logPath, QJsonDocument(call).toJson(QJsonDocument::Compact));

    // Which rule answers: count earlier uses under the state file's lock.
    const QString statePath = self + QStringLiteral(".state");
    const QJsonArray rules = config.value(QLatin1String("rules")).toArray();
    QJsonObject rule;
    const int stateFd = ::open(QFile::encodeName(statePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (stateFd >= 0) {
        ::flock(stateFd, LOCK_EX);
        QByteArray state;
        char buf[4096];
        for (ssize_t n; (n = ::read(stateFd, buf, sizeof buf)) > 0;) state.append(buf, n);
        const QList<QByteArray> used = state.split('\n');
        for (qsizetype i = 0; i < rules.size(); ++i) {
            const QJsonObject r = rules.at(i).toObject();
            if (!Matches(r, args)) continue;
            const int times = r.value(QLatin1String("times")).toInt(-1);
            if (times >= 0 && used.count(QByteArray::number(i)) >= times) continue;
            rule = r;
            const QByteArray line = QByteArray::number(i) + '\n';
            ::lseek(stateFd, 0, SEEK_END);
            WriteAll(stateFd, line.constData(), size_t(line.size()));
            break;
        }
        ::flock(stateFd, LOCK_UN);
        ::close(stateFd);
    }

    pid_t helper = 0;
    if (rule.value(QLatin1String("spawnHelper")).toBool()) {
        helper = ::fork();
        if (helper == 0) {
            // Stays in the tool's process group and holds its pipes open.
            SleepMs(60000);
            ::_exit(0);
        }
    }
    const QString pidFile = rule.value(QLatin1String("pidFile")).toString();
    if (!pidFile.isEmpty()) AppendLine(pidFile, QByteArray::number(::getpid()) + ' ' + QByteArray::number(helper));

    const QByteArray out = rule.value(QLatin1String("stdout")).toString().toUtf8();
    const QByteArray err = rule.value(QLatin1String("stderr")).toString().toUtf8();
    WriteAll(STDOUT_FILENO, out.constData(), size_t(out.size()));
    WriteAll(STDERR_FILENO, err.constData(), size_t(err.size()));

    qint64 outLeft = rule.value(QLatin1String("stdoutBytes")).toInteger();
    qint64 errLeft = rule.value(QLatin1String("stderrBytes")).toInteger();
    if (outLeft > 0 || errLeft > 0) {
        const QByteArray chunk(64 * 1024, 'x');
        while (outLeft > 0 || errLeft > 0) {
            if (outLeft > 0) {
                const qint64 n = std::min<qint64>(outLeft, chunk.size());
                WriteAll(STDOUT_FILENO, chunk.constData(), size_t(n));
                outLeft -= n;
            }
            if (errLeft > 0) {
                const qint64 n = std::min<qint64>(errLeft, chunk.size());
                WriteAll(STDERR_FILENO, chunk.constData(), size_t(n));
                errLeft -= n;
            }
        }
    }

    const int sleepMs = rule.value(QLatin1String("sleepMs")).toInt();
    if (sleepMs > 0) SleepMs(sleepMs);
    return rule.value(QLatin1String("exit")).toInt(0);
}
