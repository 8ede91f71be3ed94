// The tables of a 10,000-table SQLite database and the columns of every
// table, listed through the explorer plug-in's node objects (the "Sqlite"
// driver, a connection from a registry file), beside the sqlite3 shell in
// the same run: ".tables", and a column query per table (one script of
// 10,000 "pragma_table_info" queries).  Goal: within 3 times the shell.
//
//   bench_sqldriver [tables] [rounds]
#include "Median.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// Builds a throwaway SQLite database with the sqlite3 shell, then times listing its tables and
// their columns through the plug-in's node objects. main() writes a registry file with one
// connection and names it in the environment before starting the plug-in and registering the
// driver. A round walks driver, connection, tables and fields, closes the connection, and then
// times two shell runs on the same file. Medians over the rounds give the printed ratio, and the
// driver is unregistered before Finalize().
extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

using namespace VeVizerivObjects;

using kx::bench::median;

// Takes ownership: the list is deleted on return, so a caller passes a freshly made list and must
// not use it afterwards.
int count(QObject* list)
{
    std::unique_ptr<QObject> owned(list);
    return list->property("Count").toInt();
}

// Calls Item by name through the meta-object system and stays null if the call fails. The caller
// gets a plain pointer and does not delete it.
QObject* item(QObject* list, int i)
{
    QObject* o = nullptr;
    QMetaObject::invokeMethod(list, "Item", Q_RETURN_ARG(QObject*, o), Q_ARG(int, i));
    return o;
}

// Runs sqlite3 on the database with `script` on its standard input; ms.
double shell(const QString& db, const QByteArray& script)
{
    // The clock starts before the process does, so the shell's start-up and its opening of the
    // database are part of the result.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db});
    p.waitForStarted();
    p.write(script);
    // End of input is what makes sqlite3 leave; without it the loop below would not end.
    p.closeWriteChannel();
    // Output is read and dropped between waits of at most 100 ms, so a long listing does not pile
    // up in memory. If the program could not be started, the loop is skipped.
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(100);
        p.readAllStandardOutput();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("tables.sqlite"));
    {
        // One transaction around the whole script spares SQLite a separate commit for each CREATE
        // TABLE.
        QByteArray script = "BEGIN;\n";
        for (int i = 0; i < tables; ++i)
            script +=
                QStringLiteral(
                    "CREATE TABLE T%1 (Id INTEGER PRIMARY KEY, Name TEXT, Amount NUMERIC, Created DATE, Note TEXT);\n")
                    .arg(i)
                    .toUtf8();
        script += "COMMIT;\n";
        shell(db, script);
    }
    TRegistryFile reg(dir.filePath(QStringLiteral("connections.vvreg")));
    reg.Ensure(QStringLiteral("Bench")).SetValue(QStringLiteral("DriverName"), QStringLiteral("Sqlite"));
    reg.Ensure(QStringLiteral("Bench")).SetValue(QStringLiteral("Database"), db);
    reg.Save();
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(reg.FileName()));
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "bench_sqldriver: %s\n", error);
        return 1;
    }
    VEVizerivServices::TVEVizerivServices::RegisterDriver(QStringLiteral("Sqlite"), QStringLiteral("SQLite"));

    // Built once, outside the timed part, so that assembling the text is not charged to the shell.
    QByteArray columnScript;
    for (int i = 0; i < tables; ++i)
        columnScript += QStringLiteral("SELECT name FROM pragma_table_info('T%1');\n").arg(i).toUtf8();

    std::vector<double> ours, dotTables, columns;
    int listed = 0, fields = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        {
            TDriverObject driver(QStringLiteral("Sqlite"), QStringLiteral("SQLite"));
            std::unique_ptr<QObject> connections(driver.GetConnectionNodes());
            auto* connection = static_cast<TConnectionObject*>(item(connections.get(), 0));
            std::unique_ptr<QObject> list(connection->GetTableNodes());
            listed = list->property("Count").toInt();
            // Reset per round, so the printed number is that of the last round: 10,000 tables of 5
            // columns give 50,000.
            fields = 0;
            for (int i = 0; i < listed; ++i)
                fields += count(static_cast<TTableObject*>(item(list.get(), i))->GetFieldNodes());
            // Closing happens inside the timed block, as the shell's time also includes its exit.
            ConnectionManager()->FindConnection(QStringLiteral("Bench"))->Close();
        }
        // Read after the block ends, so destroying the node lists and the driver object counts
        // too.
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        dotTables.push_back(shell(db, ".tables\n"));
        columns.push_back(shell(db, columnScript));
    }
    // The peer is the sum of two medians: 40 ms for .tables and 260 ms for the columns make 300
    // ms, and the goal is then met up to 900 ms.
    const double peer = median(dotTables) + median(columns);
    std::printf("tables %d, columns %d, rounds %d (median ms)\n", listed, fields, rounds);
    std::printf("  node objects (tables and every table's columns): %.1f\n", median(ours));
    std::printf("  sqlite3 .tables: %.1f   sqlite3 column query per table: %.1f   together: %.1f\n", median(dotTables),
                median(columns), peer);
    std::printf("  ratio %.2f (goal: within 3) %s\n", median(ours) / peer, median(ours) <= 3 * peer ? "met" : "MISSED");
    VEVizerivServices::TVEVizerivServices::UnregisterDriver(QStringLiteral("Sqlite"));
    Finalize();
    return 0;
}
