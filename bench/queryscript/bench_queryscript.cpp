// A script of 100,000 statements (inserts and updates, "--" and "/* */"
// comments, quoted semicolons) run by TQueryScript on a SQLite alias of the
// engine, beside `sqlite3 db < script.sql` in the same run; both run the
// script inside one transaction on a fresh copy of the same database.
// Goal: within 1.5 times the shell.
//
//   bench_queryscript [statements] [rounds]
#include "Median.h"
#include "classicdbbrowser/ExplDb.h"

#include "vqe/DBTables.h"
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

// Builds a repeatable script and times it in alternating rounds, first through the shell and then
// through TQueryScript, each on a new copy of one empty database. The shell receives its
// transaction as BEGIN and COMMIT text around the script, while TQueryScript receives the bare
// script and TDatabase opens and commits the transaction. The medians of both series give the
// final ratio.
QByteArray makeScript(int statements)
{
    QByteArray s;
    s.reserve(statements * 64);
    for (int i = 0; i < statements; ++i) {
        if (i % 10 == 0) s += "-- batch " + QByteArray::number(i / 10) + "\n";
        if (i % 25 == 0) s += "/* a block comment\n   over two lines */\n";
        // Every fourth statement is an update, so inserted ids skip 3, 7, 11 and so on and never
        // collide. Statement 3 updates id 1, which exists; statement 7 aims at id 3, which was
        // never inserted, so it changes no row.
        if (i % 4 == 3)
            s += "UPDATE item SET qty = qty + 1, note = 'up;dated' WHERE id = " + QByteArray::number(i / 2) + ";\n";
        else
            s += "INSERT INTO item (id, name, qty, note) VALUES (" + QByteArray::number(i) + ", 'item "
                 + QByteArray::number(i) + "', " + QByteArray::number(i % 17) + ", 'a;b;''c''');\n";
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int statements = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    // Set before the first Session() call below, with the path inside the temporary folder.
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    kx::bench::sqliteShell(
        empty, "CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER, note VARCHAR(40));\n");
    const QByteArray script = makeScript(statements);
    const QByteArray wrapped = "BEGIN;\n" + script + "COMMIT;\n";
    const QString db = dir.filePath(QStringLiteral("run.sqlite"));
    Session().SetConfigMode(cfmSession);
    // The alias keeps one fixed path; the rounds swap the file beneath it.
    Session().AddAlias(QStringLiteral("Bench"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + db});
    const QString text = QString::fromUtf8(script);

    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        // QFile::copy refuses to overwrite, so the old database must go first. In the first round
        // there is nothing to remove, which does no harm.
        QFile::remove(db);
        QFile::copy(empty, db);
        QElapsedTimer t;
        t.start();
        kx::bench::sqliteShell(db, wrapped);
        theirs.push_back(t.nsecsElapsed() / 1e6);

        QFile::remove(db);
        QFile::copy(empty, db);
        // The inner block ends before the time is taken, so opening, committing and the
        // destructors of q and database all count, and both objects are gone before the next round
        // replaces the file.
        t.restart();
        {
            TDatabase database;
            database.SetDatabaseName(QStringLiteral("Bench"));
            database.Open();
            database.StartTransaction();
            TQueryScript q;
            q.SetDatabaseName(QStringLiteral("Bench"));
            q.SetSQL(text);
            q.ExecSQL();
            database.Commit();
            // A run that stopped early would look fast, so it ends the benchmark instead of
            // entering the figures.
            if (q.CurrentStmt() < statements) {
                std::fprintf(stderr, "only %d statements ran\n", q.CurrentStmt());
                return 1;
            }
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("%d statements, %d rounds (medians)\n", statements, rounds);
    std::printf("TQueryScript   %10.1f ms\n", a);
    std::printf("sqlite3 shell  %10.1f ms\n", b);
    // The goal is only reported: 30 ms against 20 ms gives 1.50 and "met", and the exit code is 0
    // either way.
    std::printf("ratio          %10.2f (goal <= 1.5) %s\n", a / b, a / b <= 1.5 ? "met" : "NOT MET");
    return 0;
}
