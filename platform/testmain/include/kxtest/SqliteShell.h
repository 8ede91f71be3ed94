// Tests' helper: the sqlite3 client run on a database file with a script on
// its standard input.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace kxtest {

// Answers the client's standard output; a failing script fails the case.
inline QString RunSqliteShell(const QString& file, const QByteArray& script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace kxtest
