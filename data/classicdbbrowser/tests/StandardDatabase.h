// A standard database "Std" (a folder of a Paradox and a dBASE table file,
// each a SQLite file) and a SQLite alias "Lite" in an isolated session: the
// setting of the engine-native databases' tests.
#pragma once

#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"

#include "ClassicUnits.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace classictest {

class StandardDatabaseTest : public ::testing::Test {
protected:
    DatabaseUnits units{true};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        IsolateSession(dir);
        // The file beside the package's module.
        RudCtrl::MDManager()->Load();
        QDir(dir.path()).mkpath(QStringLiteral("t"));
        kxtest::RunSqliteShell(table("country.DB"),
                               "CREATE TABLE country (code CHAR(2) PRIMARY KEY, name VARCHAR(40) NOT NULL);\n");
        kxtest::RunSqliteShell(table("orders.DBF"), "CREATE TABLE orders (no INTEGER, country CHAR(2), amount REAL);\n"
                                                    "CREATE INDEX orders_country ON orders (country, no);\n");
        single = dir.filePath(QStringLiteral("single.sqlite"));
        kxtest::RunSqliteShell(single, "CREATE TABLE item (id INTEGER, label TEXT);\n");
        Session().SetConfigMode(cfmSession);
        Session().AddStandardAlias(QStringLiteral("Std"), dir.filePath(QStringLiteral("t")), QStringLiteral("PARADOX"));
        Session().AddAlias(QStringLiteral("Lite"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + single});
        Session().SetConfigMode(cmAll);
    }
    QString table(const char* file) const { return dir.filePath(QStringLiteral("t/") + QString::fromLatin1(file)); }
    // What the sqlite3 client answers, a line each.
    static QStringList client(const QString& file, const QByteArray& sql)
    {
        return kxtest::RunSqliteShell(file, sql).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    ExplDx::TEObjects* node(const QString& path) { return dynamic_cast<ExplDx::TEObjects*>(databases->Find(path)); }

    QTemporaryDir dir;
    QString single;
    ExplDb::TDatabases* databases = nullptr;
};

} // namespace classictest
