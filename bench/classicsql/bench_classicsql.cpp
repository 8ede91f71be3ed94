// A SQLite database of 5,000 tables with 50,000 columns and 10,000 indexes
// listed and fully expanded (every table's columns, indexes and foreign
// keys) through the classic explorer's SQL root with the shipped
// definitions, beside the sqlite3 shell running the same catalog queries in
// one script, in the same run.  Goal: within 5 times the shell.
//
//   bench_classicsql [tables] [rounds]
#include "Median.h"
#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/RudCtrl.h"

#include "vqe/Session.h"

#include "SqliteShell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using kx::bench::median;

// Builds a wide SQLite database, then in each round times the shell on a catalog script and the
// explorer's object tree on the same file. schema and catalogScript must agree on the table names
// t0, t1 and so on, since the script names each table itself while the tree finds them through the
// alias "Bench". The root factory has to be registered and the alias added before the first
// lookup. A round that lists the wrong number of tables ends the run with status 1.
QByteArray schema(int tables)
{
    // One transaction around the whole schema; without it SQLite would commit every CREATE on its
    // own, which is far slower.
    QByteArray s = "BEGIN;\n";
    for (int t = 0; t < tables; ++t) {
        const QByteArray n = "t" + QByteArray::number(t);
        s += "CREATE TABLE " + n + " (id INTEGER PRIMARY KEY";
        for (int c = 1; c < 10; ++c) s += ", c" + QByteArray::number(c) + " VARCHAR(20)";
        // Each table refers to the one before it, so t0 has ten columns and no foreign key, and t1
        // has eleven columns and one key to t0.
        if (t > 0) s += ", parent INTEGER REFERENCES t" + QByteArray::number(t - 1) + " (id)";
        s += ");\nCREATE INDEX " + n + "_a ON " + n + " (c1);\nCREATE INDEX " + n + "_b ON " + n + " (c2, c3 DESC);\n";
    }
    return s + "COMMIT;\n";
}

// The catalog queries the definitions run, for the shell: the tables, then
// per table its columns, its indexes and its foreign keys.
QByteArray catalogScript(int tables)
{
    // The escape makes the underscore literal, so only names starting with "sqlite_" are left out;
    // a bare underscore would match any character.
    QByteArray s =
        "SELECT CAST(name AS VARCHAR(128)), CAST(sql AS VARCHAR(4000)) FROM sqlite_master WHERE type = 'table'"
        " AND name NOT LIKE 'sqlite!_%' ESCAPE '!';\n";
    // Three queries for each table: 5,000 tables give 15,001 statements with the one above.
    for (int t = 0; t < tables; ++t) {
        const QByteArray n = "'t" + QByteArray::number(t) + "'";
        s += "SELECT cid, CAST(name AS VARCHAR(128)), CAST(type AS VARCHAR(64)), \"notnull\", CAST(dflt_value AS "
             "VARCHAR(256)), pk FROM pragma_table_info("
             + n + ");\n";
        // SQLite stores a null sql for the indexes it creates itself for constraints, so this
        // keeps only those made by CREATE INDEX.
        s += "SELECT CAST(name AS VARCHAR(128)), CAST(tbl_name AS VARCHAR(128)), CAST(sql AS VARCHAR(4000)) FROM "
             "sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = "
             + n + ";\n";
        // The column names table, from and to are SQL keywords, hence the double quotes.
        s += "SELECT id, seq, CAST(\"table\" AS VARCHAR(128)), CAST(\"from\" AS VARCHAR(128)), CAST(\"to\" AS "
             "VARCHAR(128)) FROM pragma_foreign_key_list("
             + n + ");\n";
    }
    return s;
}

ExplDb::TDb* MakeSqlRoot(DbExplIF::TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    const QString db = dir.filePath(QStringLiteral("catalog.sqlite"));
    kx::bench::sqliteShell(db, schema(tables));
    // Built once, ahead of the rounds, so that putting the text together is not counted in the
    // shell's time.
    const QByteArray script = catalogScript(tables);

    DbExplIF::initialization();
    RudCtrl::initialization();
    CfgRev::initialization();
    ExplDb::initialization();
    DbSql::initialization();
    ExplDb::RegisterDbExplorer(MakeSqlRoot, QStringLiteral("SQLITE"));
    RudCtrl::MDManager()->Load();
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Bench"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + db});
    Session().SetConfigMode(cmAll);

    std::vector<double> ours, theirs;
    long long objects = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        kx::bench::sqliteShell(db, script);
        theirs.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // Reset in each round, so the total printed at the end is that of one round and not the
        // sum of all.
        objects = 0;
        auto* databases = new ExplDb::TDatabases(nullptr);
        DbExplIF::TExploreObject* list = databases->Find(QStringLiteral("Bench/Tables"));
        // A failed lookup counts as 0 tables and is caught by the check after the timing.
        const int count = list ? list->Children()->Count() : 0;
        for (int i = 0; i < count; ++i) {
            DbExplIF::TExploreObject* table = list->Children()->Items(i);
            const int sets = table->Children()->Count();
            for (int s = 0; s < sets; ++s) objects += table->Children()->Items(s)->Children()->Count();
        }
        // Released before the clock is read, so our figure includes giving up the tree.
        databases->Release();
        ours.push_back(t.nsecsElapsed() / 1e6);
        if (count != tables) {
            std::fprintf(stderr, "listed %d tables of %d\n", count, tables);
            return 1;
        }
    }
    // Done while the application object and the temporary directory still exist; both go only when
    // main returns.
    ResetSession();
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("%d tables, %lld columns, indexes and keys, %d rounds (medians)\n", tables, objects, rounds);
    std::printf("SQL root       %10.1f ms\n", a);
    std::printf("sqlite3 shell  %10.1f ms\n", b);
    // For example, 400 ms against 100 ms gives 4.00, which is met; a missed goal still exits with
    // 0.
    std::printf("ratio          %10.2f (goal <= 5) %s\n", a / b, a / b <= 5 ? "met" : "NOT MET");
    return 0;
}
