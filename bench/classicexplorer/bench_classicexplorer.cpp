// The classic explorer's main window, offscreen, on a SQLite alias of
// 10,000 tables: the "Tables" set expanded and shown in the tree and in the
// Summary list (details view), then every table selected in the tree in
// turn.  Goals: the expansion under 1 s, each selection under 10 ms.
// Beside each selection's wall time the process's processor time is taken
// (all its threads): on a busy machine the wall time of a few selections
// holds the time the process waited for a processor.  The main thread's
// scheduler figures split each selection's wall time further: its own time
// on a processor, its wait for one while runnable, and the time it slept;
// the slowest tenth of a percent is printed so split.  The goal is judged
// at the 99.9th percentile of the wall time.
//
//   QT_QPA_PLATFORM=offscreen bench_classicexplorer [tables] [rounds]
#include "Median.h"
#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"

#include "vqe/Session.h"

#include "SchedStat.h"
#include "SqliteShell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using kx::bench::median;

QByteArray schema(int tables)
{
    QByteArray s = "BEGIN;\n";
    for (int t = 0; t < tables; ++t)
        s += "CREATE TABLE t" + QByteArray::number(t) + " (id INTEGER PRIMARY KEY, name VARCHAR(20), v NUMERIC);\n";
    return s + "COMMIT;\n";
}

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The value below which the given share of the timings lie.
double percentile(std::vector<double> v, double share)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(share * double(v.size())))];
}

void printTimes(const char* what, const std::vector<double>& v)
{
    const auto over = std::count_if(v.begin(), v.end(), [](double ms) { return ms >= 10; });
    std::printf("%s: median %.3f ms, 99th %.3f ms, 99.9th %.3f ms, slowest %.3f ms, %ld of %zu at 10 ms or more\n",
                what, median(v), percentile(v, 0.99), percentile(v, 0.999), percentile(v, 1), long(over), v.size());
}

// The selections at or above the 99.9th percentile of the wall time (the
// slowest tenth of a percent), their wall time split as the main thread
// spent it, and the 99.9th percentile of the wall time less the main
// thread's wait for a processor (the selection's time had it never waited).
void printTail(const std::vector<double>& Wall, const std::vector<double>& Cpu,
               const std::vector<kx::bench::TSchedSample>& Main)
{
    if (Wall.empty()) return;
    const double edge = percentile(Wall, 0.999);
    double wall = 0, cpu = 0, run = 0, wait = 0, slept = 0, slowestRun = 0;
    long n = 0, vol = 0, invol = 0, minor = 0, major = 0;
    std::vector<double> unwaited;
    for (std::size_t i = 0; i < Wall.size(); ++i) {
        unwaited.push_back(Wall[i] - Main[i].WaitMs);
        if (Wall[i] < edge) continue;
        ++n;
        wall += Wall[i];
        cpu += Cpu[i];
        run += Main[i].RunMs;
        wait += Main[i].WaitMs;
        slept += std::max(0.0, Wall[i] - Main[i].RunMs - Main[i].WaitMs);
        slowestRun = std::max(slowestRun, Main[i].RunMs);
        vol += Main[i].Voluntary;
        invol += Main[i].Involuntary;
        minor += Main[i].MinorFaults;
        major += Main[i].MajorFaults;
    }
    std::printf("the slowest %ld (wall %.3f ms or more), mean per selection: wall %.3f ms, processor time of the "
                "process %.3f ms; main thread on a processor %.3f ms (at most %.3f), waiting for one %.3f ms, "
                "asleep %.3f ms; switches %.1f voluntary, %.1f involuntary; page faults %.1f minor, %.1f major\n",
                n, edge, wall / n, cpu / n, run / n, slowestRun, wait / n, slept / n, double(vol) / n,
                double(invol) / n, double(minor) / n, double(major) / n);
    printTimes("selection, wall less the main thread's wait for a processor", unwaited);
}

ExplDb::TDb* makeSqlRoot(DbExplIF::TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    const QString db = dir.filePath(QStringLiteral("wide.sqlite"));
    kx::bench::sqliteShell(db, schema(tables));

    DbExplIF::initialization();
    RudCtrl::initialization();
    CfgRev::initialization();
    ExplDb::initialization();
    DbSql::initialization();
    ExplDb::RegisterDbExplorer(makeSqlRoot, QStringLiteral("SQLITE"));
    RudCtrl::MDManager()->Load();
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Bench"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + db});
    Session().SetConfigMode(cmAll);

    std::vector<double> expansions, selections, selectionCpu;
    std::vector<kx::bench::TSchedSample> selectionMain;
    const kx::bench::TThreadSched mainThread;
    for (int r = 0; r < rounds; ++r) {
        auto* root = new DbExplFm::TRuDForm();
        auto* form = new DbExplFm::TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        ExplDb::TDatabases* databases = nullptr;
        for (int i = 0; i < root->Children()->Count() && !databases; ++i)
            databases = dynamic_cast<ExplDb::TDatabases*>(root->Children()->Items(i));
        DbExplIF::TExploreObject* alias =
            databases ? databases->Children()->FindByName(QStringLiteral("Bench")) : nullptr;
        if (!alias) {
            std::fprintf(stderr, "no alias\n");
            return 1;
        }
        alias->Open();
        DbExplIF::TExploreObject* set = databases->Find(QStringLiteral("Bench/Tables"));
        if (!set) {
            std::fprintf(stderr, "no tables\n");
            return 1;
        }
        form->SetViewStyle(DbExplFm::vsReport);
        // The expansion: the set's tables loaded, in the tree and the list.
        QElapsedTimer t;
        t.start();
        form->Select(set);
        form->EOToNode(set)->setExpanded(true);
        form->ShowPage(QStringLiteral("Summary"));
        app.processEvents();
        expansions.push_back(t.nsecsElapsed() / 1e6);
        const int listed = form->SummaryView()->topLevelItemCount();
        if (listed != tables || form->EOToNode(set)->childCount() != tables) {
            std::fprintf(stderr, "listed %d, tree %d of %d\n", listed, form->EOToNode(set)->childCount(), tables);
            return 1;
        }
        // Every table selected in the tree in turn, its page shown.
        for (int i = 0; i < tables; ++i) {
            QTreeWidgetItem* node = form->EOToNode(set->Children()->Items(i));
            const kx::bench::TSchedSample before = mainThread.Now();
            const double cpu = processCpuMs();
            t.restart();
            form->CurrentTree()->setCurrentItem(node);
            app.processEvents();
            selections.push_back(t.nsecsElapsed() / 1e6);
            selectionCpu.push_back(processCpuMs() - cpu);
            selectionMain.push_back(mainThread.Now() - before);
        }
        root->Release();
        app.processEvents();
    }
    ResetSession();
    const double expansion = median(expansions);
    const double tail = percentile(selections, 0.999);
    std::printf("tables %d, rounds %d\n", tables, rounds);
    std::printf("expansion (tree and Summary list): median %.1f ms (goal < 1000 ms)\n", expansion);
    printTimes("selection, wall (goal: 99.9th percentile < 10 ms)", selections);
    printTimes("selection, processor time of the process", selectionCpu);
    if (mainThread.Available()) printTail(selections, selectionCpu, selectionMain);
    const bool met = expansion < 1000 && tail < 10;
    std::printf("%s\n", met ? "goals met" : "goals missed");
    return met ? 0 : 2;
}
