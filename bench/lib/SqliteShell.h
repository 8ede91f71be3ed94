// Benchmarks' helper: the sqlite3 client run on a database file with a
// script on its standard input; a failing script ends the benchmark.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace kx::bench {

// Answers the client's standard output.
inline QByteArray sqliteShell(const QString& db, const QByteArray& script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db});
    p.waitForStarted();
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

} // namespace kx::bench
