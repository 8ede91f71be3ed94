// Runs the built host with --report over the built package folder, without a
// display, and gives what it printed: the package tests' check that the host
// loads, orders and registers a package.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kxtest {

struct HostReport {
    bool finished = false;
    int exitCode = -1;
    QString out, err;

    // The report's block that starts at `from` (up to the next blank line).
    QString section(qsizetype from) const { return out.mid(from, out.indexOf(QStringLiteral("\n\n"), from) - from); }
    // The lines the package's block lists below "<package>: registered",
    // up to the next line that is not indented; empty when it is not listed.
    QStringList packageLines(const QString& package) const
    {
        QStringList lines;
        bool in = false;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line == package + QStringLiteral(": registered")) {
                in = true;
            } else if (in) {
                if (!line.startsWith(QLatin1String("  "))) break;
                lines << line;
            }
        }
        return lines;
    }
};

// `more`: further arguments (e.g. "--repeat", "2").
inline HostReport runHostReport(const QStringList& more = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    const QString build = qEnvironmentVariable("KX_BUILD_DIR");
    p.start(
        build + QStringLiteral("/bin/kpxhost"),
        QStringList{QStringLiteral("--report"), QStringLiteral("--packages"), build + QStringLiteral("/bin/packages")}
            + more);
    HostReport r;
    r.finished = p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace kxtest
