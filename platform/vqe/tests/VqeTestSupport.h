// Test helpers of the engine: a private configuration file and ODBC files,
// SQLite databases made with the sqlite3 client.
#pragma once

#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace vqetest {

// Runs the sqlite3 client on a file with the script on its standard input;
// answers its standard output.
inline QString sqlite3(const QString& file, const QByteArray& script) { return kxtest::RunSqliteShell(file, script); }

// A fresh session over a configuration file in a temporary folder, with
// unixODBC's files pointing there too (no data sources unless written).
class EngineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KPX_VQE_CONFIG", path("vqe.cfg").toUtf8());
        odbcFolder();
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
    // One folder for the test program holds the drivers file (the SQLite, PostgreSQL and
    // MariaDB drivers, and one whose library is missing, each kept loaded)
    // and the data sources, which tests add to.
    static QString odbcFolder()
    {
        static QTemporaryDir folder;
        static bool made = [] {
            const QByteArray odbc = "/usr/lib/x86_64-linux-gnu/odbc/";
            QFile inst(folder.filePath(QStringLiteral("odbcinst.ini")));
            inst.open(QIODevice::WriteOnly);
            inst.write("[SQLite3]\nDriver=" + qgetenv("KX_SQLITE_ODBC_DRIVER")
                       + "\nDontDLClose=1\n"
                         "[PostgreSQL]\nDriver="
                       + odbc
                       + "psqlodbcw.so\nDontDLClose=1\n"
                         "[MariaDB]\nDriver="
                       + odbc
                       + "libmaodbc.so\nDontDLClose=1\n"
                         "[Missing]\nDriver="
                       + QFile::encodeName(folder.filePath(QStringLiteral("nosuch-odbc.so"))) + "\n");
            QFile(folder.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
            return true;
        }();
        (void)made;
        // The test main puts the environment back after each case.
        qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
        qputenv("ODBCINI", QFile::encodeName(folder.filePath(QStringLiteral("odbc.ini"))));
        return folder.path();
    }
    // Adds (or replaces) a data source: "Name=Value" lines, Driver first.
    static void addDataSource(const QString& name, const QByteArray& lines)
    {
        static QMap<QString, QByteArray> sources;
        sources.insert(name, lines);
        QByteArray ini;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            ini += "[" + it.key().toUtf8() + "]\n" + it.value();
        QFile f(odbcFolder() + QStringLiteral("/odbc.ini"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ini);
    }

    QTemporaryDir dir;
};

} // namespace vqetest
