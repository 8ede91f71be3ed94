// The DadoVAD data view of a large SQLite table, opened offscreen: the time
// until the first screen of rows is in the grid, and the peak memory, for
// two table sizes; beside sqlite3 printing the same first rows in the same
// run.  Goal: within 3 times sqlite3's time, memory independent of the row
// count.
//
//   QT_QPA_PLATFORM=offscreen bench_dataview [rows] [rounds]
#include "Median.h"
#include "dbviewaccessdriver/DadoVADDataViewFrameForm.h"
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "dadovad/Manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// Returns null on success, otherwise the text of the error, which main prints before giving up.
extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

using kx::bench::median;

// Runs sqlite3 on the database with `script` on its standard input; ms.
double shell(const QString& db, const QByteArray& script)
{
    // Started before the process, so every figure from here includes sqlite3's start-up.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db});
    p.waitForStarted();
    p.write(script);
    p.closeWriteChannel();
    // Reads and drops the output while waiting, so it does not pile up in this process and raise
    // the peak that peakMB reports. waitForFinished returns as soon as the process ends, so the
    // 100 ms step does not round the time up.
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(100);
        p.readAllStandardOutput();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The process's resident peak so far, in MB (VmHWM).
double peakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The kernel gives the value in kB after the six characters of "VmHWM:", so a line with
        // 204800 kB yields 200.
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    // Reached when no such line was found, which includes a file that could not be opened.
    return 0;
}

// The recursive query counts from 1 to rows inside a single INSERT; row 3 becomes 'name 3', 4.5,
// 1. The first SELECT always gives a row, so the table is never empty. shell returns only after
// sqlite3 has ended, so the data is complete by then.
void makeTable(const QString& db, int rows)
{
    shell(db, QStringLiteral("CREATE TABLE Big (Id INTEGER PRIMARY KEY, Name TEXT, Amount NUMERIC, Paid BOOLEAN);\n"
                             "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                             "INSERT INTO Big SELECT n, 'name ' || n, n * 1.5, n % 2 FROM c;\n")
                  .arg(rows)
                  .toUtf8());
}

// ms and shellMs are medians over the rounds, shown is the last round's row count, and peak is the
// whole process's high-water mark, not this table's alone.
struct Result {
    double ms = 0, shellMs = 0, peak = 0;
    int shown = 0;
};

Result measure(const QString& db, const QString& def, int rounds)
{
    DVManager().AddConnectionDef(def, QStringLiteral("SQLite"), {{QStringLiteral("Database"), db}}, false);
    DadoVADObjects::TDriverObject driver(QStringLiteral("SQLite"), QStringLiteral("SQLite"));
    // The caller owns the returned nodes, hence the delete. They are not used here; the call is
    // made for what it does in the driver before the connection is looked up by name.
    delete driver.GetConnectionNodes();
    DadoVADObjects::TConnectionObject* conn = driver.GetConnectionObject(def);
    DadoVADObjects::TTableObject table(conn, {}, {}, QStringLiteral("Big"));
    std::vector<double> ours, peer;
    Result r;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        {
            // The clock covers building, showing and filling the frame and one pass of the event
            // loop. It is read inside the block, so destroying the frame is not counted, and the
            // frame is gone before its connection is closed.
            DadoVADDataViewFrameForm::TDataViewFrame frame;
            frame.resize(1000, 700);
            frame.show();
            frame.InitQuery(conn, &table);
            QApplication::processEvents();
            r.shown = frame.DBGrid1->Model().rowCount();
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        conn->Close();
        // The limit is the number of rows the grid's model reported, so both sides deliver the
        // same rows.
        peer.push_back(shell(db, QStringLiteral("SELECT * FROM Big LIMIT %1;\n").arg(r.shown).toUtf8()));
    }
    r.ms = median(ours);
    r.shellMs = median(peer);
    r.peak = peakMB();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform when constructed. It also
    // replaces any value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.sqlite"));
    const QString large = dir.filePath(QStringLiteral("large.sqlite"));
    // A hundredth of the large table: 1,000,000 rows give 10,000, and anything under 100 gives 1.
    makeTable(small, std::max(1, rows / 100));
    makeTable(large, rows);
    qputenv("KPX_DADOVAD_DIR", QFile::encodeName(dir.path()));
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "bench_dataview: %s\n", error);
        return 1;
    }
    // The small table has to be measured first. The peak never falls within a process, so only in
    // this order does b.peak - a.peak show what the large table added.
    const Result a = measure(small, QStringLiteral("Small"), rounds);
    const Result b = measure(large, QStringLiteral("Large"), rounds);
    std::printf("rows %d and %d, rounds %d (median ms)\n", std::max(1, rows / 100), rows, rounds);
    std::printf("  small table: first screen %.1f (%d rows), sqlite3 %.1f, peak %.1f MB\n", a.ms, a.shown, a.shellMs,
                a.peak);
    std::printf("  large table: first screen %.1f (%d rows), sqlite3 %.1f, peak %.1f MB\n", b.ms, b.shown, b.shellMs,
                b.peak);
    std::printf("  ratio %.2f (goal: within 3) %s; peak grew %.1f MB from the small table to the large one\n",
                b.ms / b.shellMs, b.ms <= 3 * b.shellMs ? "met" : "MISSED", b.peak - a.peak);
    Finalize();
    return 0;
}
