// What the engine's inspection tests compare with, learnt without the
// debugger: marker lines of the debuggee sources, the line table
// (readelf --debug-dump=decodedline), symbols and the entry point (readelf),
// disassembly (objdump -d), threads (/proc/<pid>/task) and memory
// (/proc/<pid>/mem).
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltruths {

// Runs a program (looked up in PATH) and answers its standard output, with
// its standard error too when MergeErrors; Ok: it ran and exited with 0.
// Started with fork and exec, not QProcess: the thread checker's run-time
// (clang 14) fails in the child of QProcess's vfork-style clone.
inline QByteArray RunProgram(const QString& Program, const QStringList& Args, bool MergeErrors, bool* Ok = nullptr)
{
    if (Ok) *Ok = false;
    QList<QByteArray> words{QFile::encodeName(Program)};
    for (const QString& a : Args) words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        if (MergeErrors) ::dup2(out[1], 2);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) text.append(buf, n);
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (Ok) *Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return text;
}

inline QString Run(const QString& Program, const QStringList& Args)
{
    return QString::fromLocal8Bit(RunProgram(Program, Args, false));
}

// The line holding Marker in a source file (1-based; 0 when missing).
inline int MarkerLine(const QString& Source, const QString& Marker)
{
    QFile f(Source);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(Marker)) return i + 1;
    return 0;
}

// The statement addresses of a line in the program's line table.
inline QList<std::uint64_t> LineAddresses(const QString& Binary, const QString& File, int Line)
{
    QList<std::uint64_t> out;
    const QString text = Run(QStringLiteral("readelf"), {QStringLiteral("--debug-dump=decodedline"), Binary});
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QStringList f = l.simplified().split(QLatin1Char(' '));
        if (f.size() < 4 || f[0] != File || f[1].toInt() != Line || !l.trimmed().endsWith(QLatin1Char('x'))) continue;
        bool ok = false;
        const std::uint64_t a = f[2].toULongLong(&ok, 16);
        if (ok && !out.contains(a)) out << a;
    }
    return out;
}

inline std::uint64_t SymbolAddress(const QString& Binary, const QString& Name)
{
    const QString text = Run(QStringLiteral("readelf"), {QStringLiteral("-sW"), Binary});
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QStringList f = l.simplified().split(QLatin1Char(' '));
        if (f.size() >= 8 && f[7] == Name) return f[1].toULongLong(nullptr, 16);
    }
    return 0;
}

inline std::uint64_t EntryPoint(const QString& Binary)
{
    const QString text = Run(QStringLiteral("readelf"), {QStringLiteral("-h"), Binary});
    const auto m = QRegularExpression(QStringLiteral("Entry point address:\\s+0x([0-9a-fA-F]+)")).match(text);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

struct Instruction {
    std::uint64_t Address = 0;
    int Size = 0;
    QString Mnemonic;
};

// The instructions of one function as objdump decodes them (Intel syntax).
inline QList<Instruction> Disassembly(const QString& Binary, const QString& Function)
{
    const QString text =
        Run(QStringLiteral("objdump"), {QStringLiteral("-d"), QStringLiteral("-M"), QStringLiteral("intel"),
                                        QStringLiteral("--disassemble=") + Function, Binary});
    QList<Instruction> out;
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9a-f]+):\\t((?:[0-9a-f]{2} )+)\\s*\\t?(\\S*)"));
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const auto m = re.match(l);
        if (!m.hasMatch()) continue;
        const std::uint64_t a = m.captured(1).toULongLong(nullptr, 16);
        const int bytes = int(m.captured(2).trimmed().split(QLatin1Char(' ')).size());
        if (m.captured(3).isEmpty() && !out.isEmpty() && out.last().Address + out.last().Size == a) {
            out.last().Size += bytes; // a long instruction continued on the next line
            continue;
        }
        out << Instruction{a, bytes, m.captured(3)};
    }
    return out;
}

// The thread ids (LWPs) of a process.
inline QStringList Tasks(qint64 Pid)
{
    return QDir(QStringLiteral("/proc/%1/task").arg(Pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Where a position-independent program was loaded: the start of its first
// mapping in /proc/<pid>/maps (add a symbol's address from the file).
inline std::uint64_t LoadBase(qint64 Pid, const QString& Binary)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(Pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QString path = QFileInfo(Binary).canonicalFilePath();
    for (const QByteArray& l : f.readAll().split('\n')) {
        const QStringList parts = QString::fromLocal8Bit(l).simplified().split(QLatin1Char(' '));
        if (parts.size() >= 6 && parts[5] == path && parts[2].toULongLong(nullptr, 16) == 0)
            return parts[0].section(QLatin1Char('-'), 0, 0).toULongLong(nullptr, 16);
    }
    return 0;
}

// Bytes of a stopped, traced process, read by its tracer's side door.
inline QByteArray ProcMem(qint64 Pid, std::uint64_t Address, int Count)
{
    QFile f(QStringLiteral("/proc/%1/mem").arg(Pid));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    if (!f.seek(qint64(Address))) return {};
    return f.read(Count);
}

} // namespace tooltruths
