// Test helpers of the engine: a private configuration file and ODBC files,
// SQLite databases made with the sqlite3 client.
#pragma once

#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vqetest {

// Runs the sqlite3 client on a file with the script on its standard input;
// answers its standard output.
inline QString sqlite3(const QString& file, const QByteArray& script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A fresh session over a configuration file in a temporary folder, with
// unixODBC's files pointing there too (no data sources unless written).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KPX_VQE_CONFIG", path("vqe.cfg").toUtf8());
        qputenv("ODBCSYSINI", dir.path().toUtf8());
        qputenv("ODBCINI", path("odbc.ini").toUtf8());
        writeFile("odbcinst.ini", "");
        writeFile("odbc.ini", "");
        ResetSession();
    }
    void TearDown() override { ResetSession(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A SQLite database made by the sqlite3 client.
    QString makeDb(const QString& name, const QByteArray& script) const
    {
        const QString file = path(name);
        sqlite3(file, script);
        return file;
    }
    // The SQLite ODBC driver and data sources on the given files.
    void writeSqliteOdbc(const QList<QPair<QString, QString>>& sources) const
    {
        const QByteArray driver = qgetenv("KX_SQLITE_ODBC_DRIVER");
        writeFile("odbcinst.ini", "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + driver + "\n");
        QByteArray ini;
        for (const auto& s : sources)
            ini += "[" + s.first.toUtf8() + "]\nDriver=SQLite3\nDatabase=" + s.second.toUtf8() + "\n";
        writeFile("odbc.ini", ini);
    }

    QTemporaryDir dir;
};

} // namespace vqetest
