// Benchmark: the Code Explorer keeping up with typing.  The largest ".pas"
// or ".pp" unit of a folder (by default Debian's fpc-source), and the
// largest that declares a class, is each opened in
// an editor and shown by a unit info model with its whole tree generated;
// then a one-line edit (a character typed on a line in the middle of the
// implementation, and taken away again, alternately) is followed by the
// parse and the refresh of the tree, as the parse thread does it; so is a
// character typed into (and taken out of) the name of a routine declared
// in the interface section (median and worst of each; goal: the slowest
// edit under 50 ms, the verdict printed, exit status 2 when missed).  With
// "--phases" the parse, the symbols and the tree refresh are timed apart.
// Usage: bench_codeexplorer [folder] [edits] [--phases]
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/ModExplorerOptions.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

using namespace PascalParserNodes;

namespace {

class TBenchModule final : public TInterfacedObject, public Updaters::IModule {
public:
    KX_INTERFACES(Updaters::IModule)
    explicit TBenchModule(QString File) : FFile(std::move(File)) {}
    QString GetFileName() override { return FFile; }

private:
    QString FFile;
};

// Times the tree's refresh: the model tells its listeners when it starts and ends.
class TBenchTreeTimer final : public TInterfacedObject, public IGraphModelListener {
public:
    KX_INTERFACES(IGraphModelListener)
    void BeginUpdate() override { FTimer.start(); }
    void EndUpdate() override { Ms = FTimer.nsecsElapsed() / 1e6; }
    void ModelChanged(const TGraphModelEvent&) override {}
    double Ms = 0;

private:
    QElapsedTimer FTimer;
};

int benchCountNodes(Parsernodes::TNode* Node)
{
    int n = 1;
    for (const auto& c : Node->Children()) n += benchCountNodes(c.get());
    return n;
}

// The calling thread's processor time in ms (the refresh runs on it whole:
// the wall time less what other processes of a loaded machine took).
double benchThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double benchMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

namespace {

// The refresh after one-line edits of one unit and after a declared
// routine's name edits; answers the slowest of all in ms, in wall time and
// in the thread's processor time ({-1, -1} when the unit cannot be read).
std::pair<double, double> benchUnit(const QString& Path, int Edits, bool Phases)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return {-1, -1};
    const QString text = QString::fromUtf8(f.readAll());
    const IPtr<TEditBuffer> buffer = kx::openEditor(Path, text);
    IPtr<TUnitInfoModel> model(new TUnitInfoModel);
    QElapsedTimer t;
    double slowest = 0, slowestCpu = 0;
    t.start();
    model->NewModule(IPtr<IInterface>(new TBenchModule(Path)));
    Pasmgr::ParseThread().WaitIdle(60000);
    model->Parse();
    const int nodes = benchCountNodes(model->RootNode());
    const double firstMs = t.nsecsElapsed() / 1e6;

    const TPasUnit parsed = ParsePascalUnit(text);
    const int lines = buffer->GetLinesInBuffer();
    const int line = parsed.ImplementationStart.IsValid() ? (parsed.ImplementationStart.Line + lines) / 2 : lines / 2;
    const qsizetype at = buffer->LineStart(line);
    std::vector<double> ms, cpuMs, parseMs, symbolMs, treeMs, unitMs, refreshMs, releaseMs;
    // The parse thread releases the old unit after a delivery and before
    // its next parse: so does this run, outside the refresh's time (the
    // release would otherwise run beside the next refresh and share its heap).
    const auto release = [&](std::vector<double>& Out) {
        t.restart();
        Pasmgr::ParseThread().WaitIdle(60000);
        Out.push_back(t.nsecsElapsed() / 1e6);
    };
    IPtr<TBenchTreeTimer> tree(new TBenchTreeTimer);
    model->AddModelListener(IPtr<IGraphModelListener>(tree.get()));
    const int movedBefore = model->RootNode()->MovedRefreshes();
    for (int i = 0; i < Edits; ++i) {
        if (i % 2 == 0) buffer->Replace(at, 0, QStringLiteral(" "));
        else buffer->Replace(at, 1, QString());
        t.restart();
        double cpu = benchThreadMs();
        model->Parse(); // text, parse, symbols, refresh under the model's lock
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu = benchThreadMs() - cpu;
        cpuMs.push_back(cpu);
        refreshMs.push_back(tree->Ms);
        unitMs.push_back(ms.back() - tree->Ms);
        release(releaseMs);
        if (Phases) {
            t.restart();
            ParsePascalUnit(buffer->Text());
            parseMs.push_back(t.nsecsElapsed() / 1e6);
            // The symbols are built as the parse thread builds them: with the
            // parse (both read one token list); the parse's time is taken off.
            t.restart();
            auto symbols = Symbols::BuildUnitSymbols(buffer->Text());
            symbolMs.push_back(t.nsecsElapsed() / 1e6 - parseMs.back());
            // The tree refreshed from symbols read anew (compared class by
            // class), then pointed back at the unit the model shows.
            t.restart();
            model->RootNode()->NewSymbol(symbols.get(), {});
            treeMs.push_back(t.nsecsElapsed() / 1e6);
            model->RootNode()->NewSymbol(model->Manager()->LastUnit()->Unit(), {});
        }
    }
    std::sort(ms.begin(), ms.end());
    slowest = ms.back();
    slowestCpu = *std::max_element(cpuMs.begin(), cpuMs.end());
    std::printf("%s: %.1f KB, %d lines, %d nodes; first parse and tree %.1f ms; after a one-line edit on line %d: "
                "median %.2f ms, worst %.2f ms of %d (goal: under 50 ms); processor time median %.2f, worst %.2f ms\n",
                qPrintable(Path), text.size() / 1024.0, lines, nodes, firstMs, line, ms[ms.size() / 2], ms.back(),
                Edits, benchMedian(cpuMs), slowestCpu);
    if (Phases) {
        std::printf("  phases (median): the unit (scan, parse, symbols) %.2f ms, the tree %.2f ms; %d of %d refreshes "
                    "moved the symbols; then the old unit released on the parse thread %.2f ms\n",
                    benchMedian(unitMs), benchMedian(refreshMs), model->RootNode()->MovedRefreshes() - movedBefore,
                    Edits, benchMedian(releaseMs));
        std::printf(
            "  a full parse for comparison (median): parse %.2f ms, symbols %.2f ms, tree refresh from them %.2f ms\n",
            benchMedian(parseMs), benchMedian(symbolMs), benchMedian(treeMs));
    }
    // A declaration changed: a character typed into (and taken out of) the
    // name of a routine declared in the middle of the interface section,
    // so that the symbols and the tree change.
    const qsizetype mid = parsed.InterfaceStart.IsValid() && parsed.ImplementationStart.IsValid()
                              ? (parsed.InterfaceStart.Offset + parsed.ImplementationStart.Offset) / 2
                              : -1;
    const qsizetype decl = mid < 0 ? -1
                                   : text.indexOf(QRegularExpression(QStringLiteral(R"(\b(procedure|function)\s+\w)"),
                                                                     QRegularExpression::CaseInsensitiveOption),
                                                  mid);
    if (decl >= 0 && decl < parsed.ImplementationStart.Offset) {
        const qsizetype name = text.indexOf(QRegularExpression(QStringLiteral(R"(\s\w)")), decl) + 1;
        std::vector<double> declMs, declCpuMs, declUnitMs, declTreeMs, declReleaseMs;
        for (int i = 0; i < Edits; ++i) {
            if (i % 2 == 0) buffer->Replace(name, 0, QStringLiteral("Z"));
            else buffer->Replace(name, 1, QString());
            t.restart();
            double cpu = benchThreadMs();
            model->Parse();
            declMs.push_back(t.nsecsElapsed() / 1e6);
            declCpuMs.push_back(benchThreadMs() - cpu);
            slowestCpu = std::max(slowestCpu, declCpuMs.back());
            declTreeMs.push_back(tree->Ms);
            declUnitMs.push_back(declMs.back() - tree->Ms);
            slowest = std::max(slowest, declMs.back());
            release(declReleaseMs);
        }
        std::printf(
            "  after a character typed into a declared routine's name on line %d: median %.2f ms, worst %.2f ms "
            "(the unit %.2f ms, the tree %.2f ms; then the old unit released %.2f ms); processor time median %.2f, "
            "worst %.2f ms\n",
            buffer->LineOf(name), benchMedian(declMs), *std::max_element(declMs.begin(), declMs.end()),
            benchMedian(declUnitMs), benchMedian(declTreeMs), benchMedian(declReleaseMs), benchMedian(declCpuMs),
            *std::max_element(declCpuMs.begin(), declCpuMs.end()));
    }
    model->RemoveModelListener(IPtr<IGraphModelListener>(tree.get()));
    model = nullptr;
    kx::closeEditor(buffer);
    return {slowest, slowestCpu};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool phases = args.contains(QStringLiteral("--phases"));
    QStringList rest = args.mid(1);
    rest.removeAll(QStringLiteral("--phases"));
    const QString root = rest.size() > 0 ? rest[0] : QStringLiteral("/usr/share/fpcsrc/3.2.2");
    const int edits = rest.size() > 1 ? rest[1].toInt() : 100;
    // The units by size, largest first: the largest of all and the largest that declares a class.
    QList<QFileInfo> units;
    QDirIterator it(root, {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) units << QFileInfo(it.next());
    std::sort(units.begin(), units.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.size() > b.size(); });
    if (units.isEmpty()) {
        std::fprintf(stderr, "no Pascal unit under %s\n", qPrintable(root));
        return 2;
    }
    QString withClasses;
    const QRegularExpression classLine(QStringLiteral(R"(^\s*\w+\s*=\s*class\s*\()"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& fi : units) {
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly) && classLine.match(QString::fromUtf8(f.readAll())).hasMatch()) {
            withClasses = fi.filePath();
            break;
        }
    }
    kx::createModExplorerOpts();
    const auto all = benchUnit(units.first().filePath(), edits, phases);
    const auto classes =
        withClasses.isEmpty() || withClasses == units.first().filePath() ? all : benchUnit(withClasses, edits, phases);
    Pasmgr::ParseThread().Shutdown();
    const double wall = std::max(all.first, classes.first), cpu = std::max(all.second, classes.second);
    const bool met = all.first >= 0 && classes.first >= 0 && wall < 50.0;
    std::printf("slowest edit %.2f ms (processor time %.2f ms): goal (every edit under 50 ms) %s\n", wall, cpu,
                met          ? "met"
                : cpu < 50.0 ? "not met in wall time, met in processor time"
                             : "not met");
    return met ? 0 : 2;
}
