// The updater engine on a resource script of 20,000 strings (or the count
// given), for three languages: a first run, then a run after 1% of the
// strings changed.  Each merge is set against loading and saving the same
// notes once (the goal: the merge adds at most that much again), and
// reading the string tables and writing a translated script from its notes
// against windres compiling the script (the goal: each faster).  The runs
// are repeated for the rounds given, each in a fresh folder.
//   bench_rcupdate [strings] [rounds]
#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCCreator.h"
#include "resscripttranslator/PolyxRCNotes.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxLiterals.h"
#include "translationkernel/PolyxTranslatorUpdater.h"

#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Binds the updater engine to resource scripts through two small classes and times it on generated
// input. In each round run() writes a script, updates the notes of three languages, rewrites the
// script with some strings changed and updates the same notes again. After each update the notes
// just written are loaded and saved once as the yardstick. The last round's folder then serves the
// timings of the translated script, the string table reader and windres. main() brackets this with
// Initialize, whose non-null result is an error message, and Finalize.
extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

// Supplies the engine with the script format's own conversions, notes class and column data. The
// overrides with empty bodies make the checks, dictionary, purge and save of this manager do
// nothing.
class TBenchRCMgr : public TPolyxTranslatorMgr {
public:
    TBenchRCMgr(const QString& fileName, bool) : TPolyxTranslatorMgr(PolyxMgrClassOf<TBenchRCMgr>())
    {
        FFileName = fileName;
    }
    // The leading :: reaches the global function; without it the method would call itself.
    static QString FileNameToNoteName(const QString& f) { return ::FileNameToNoteName(f); }
    static QString ConvertToRawString(const QString& t) { return RCStringToRaw(t); }
    static QString ConvertFromRawString(const QString& t) { return RawToRCString(t); }
    static TPolyxBaseNotesFileClass GetNotesClass() { return PolyxRCNotesClass(); }
    TColInfo GetColInfo(TPolyxAllColId c) override { return PolyxColInfo()[c]; }
    void CheckStats() override {}
    void EggBuild() override {}
    void MakeDictionary(TStringList&) override {}
    void Purge() override {}
    void Save(bool, std::uint32_t, std::uint32_t, bool) override {}
};

class TBenchRCUpdater : public TPolyxCustomUpdater {
public:
    TBenchRCUpdater() : TPolyxCustomUpdater(PolyxMgrClassOf<TBenchRCMgr>()) {}
    // Fills FCurrStrings from the script, read under the original language when FUpdateFromOrig is
    // set and under the translation's language otherwise.
    bool LoadStrings(const QString& fileName) override
    {
        return PolyxGetStringTable(fileName, FCurrStrings, FUpdateFromOrig ? FOrigLCID : FXlatLCID);
    }
    // No creator is offered to the engine; run() times the writing of a translated script
    // separately with its own TPolyxCreator.
    IPtr<IPolyxTranslatorCreator> GetCreator() override { return {}; }
    bool GetProjectFiles(const QString&) override { return false; }
};

// Writes count strings with the ids 1 to count. A changedEvery of 0 changes none; 100 changes
// items 0, 100, 200 and so on, which is 200 of 20,000. A changed string keeps its id, so only its
// text differs between the two scripts.
void writeScript(const QString& name, int count, int changedEvery)
{
    QByteArray rc;
    for (int i = 0; i < count; ++i) {
        // Starts a new table every 500 strings. Item 0 only opens one, while item 500 first closes
        // the table before it.
        if (i % 500 == 0) rc += i ? "END\r\nSTRINGTABLE\r\nBEGIN\r\n" : "STRINGTABLE\r\nBEGIN\r\n";
        const bool changed = changedEvery > 0 && i % changedEvery == 0;
        // The doubled backslashes put the escapes \r\n into the quoted string as text; the single
        // ones at the end break the script's line.
        rc += "  " + QByteArray::number(i + 1) + ", \"String number " + QByteArray::number(i)
              + (changed ? " changed" : "") + " with some words\\r\\nand a second line\"\r\n";
    }
    rc += "END\r\n";
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly)) std::exit(2);
    f.write(rc);
}

// Runs one update from the original language 0x409 to lcid and returns its milliseconds. The file
// list is built before the timer starts, so only Execute is measured.
qint64 timeUpdate(TBenchRCUpdater& u, const QString& rc, const QString& dir, std::uint32_t lcid)
{
    TStringList files;
    files.Add(rc);
    TStats stats;
    QElapsedTimer t;
    t.start();
    u.Execute(files, QString(), QString(), QFileInfo(rc).path(), dir, stats, false, 0x409, lcid, nullptr,
              TCallBackFunc());
    return t.elapsed();
}

// Needs notes that an update has already written. The result of GetItems is dropped, but its cost
// counts as part of the load. The notes object is released after the time is taken, so its
// destruction is not included.
qint64 timeLoadSave(const QString& notesName, const QString& out)
{
    QElapsedTimer t;
    t.start();
    IPtr<IPolyxNotesFile> notes(new TPolyxRCNotesFile);
    notes->Open(notesName);
    notes->GetItems();
    notes->SaveAs(out);
    return t.elapsed();
}

// min / median / max of the values.
QString spread(std::vector<double> v, const char* format)
{
    // Sorts its own copy, so the caller's round order stays. The list must not be empty; with an
    // even count the upper of the two middle values is shown.
    std::sort(v.begin(), v.end());
    const auto f = [format](double x) { return QString::asprintf(format, x); };
    return f(v.front()) + QStringLiteral(" / ") + f(v[v.size() / 2]) + QStringLiteral(" / ") + f(v.back());
}

int run(int count, int rounds)
{
    const std::uint32_t langs[] = {0x40C, 0x407, 0x410};
    std::printf("strings: %d, 3 languages, rounds: %d (min / median / max)\n", count, rounds);
    // Each round: a first run, then a run with 1% of the strings changed,
    // each set against loading and saving the notes it wrote once.
    std::vector<double> first, firstLimit, again, againLimit, firstRatio, againRatio;
    // Declared outside the loop because the steps after the rounds still use the last folder.
    // Assigning a new one deletes the folder of the round before.
    std::unique_ptr<QTemporaryDir> dir;
    QString rc;
    // An update of every language, and loading and saving the notes it
    // wrote once, added to the figures.
    const auto updateAll = [&](std::vector<double>& runs, std::vector<double>& limits, std::vector<double>& ratios) {
        TBenchRCUpdater u;
        qint64 run = 0, limit = 0;
        for (std::uint32_t lcid : langs) {
            // The folder is named after the language in hexadecimal, such as 40c. Both passes of a
            // round use the same name, so the second one meets the notes of the first.
            const QString out = dir->filePath(QString::number(lcid, 16));
            run += timeUpdate(u, rc, out, lcid);
            // Must follow the update, which produces app.rcn. The save goes to copy.rcn, leaving
            // the notes for the next pass as the update wrote them.
            limit +=
                timeLoadSave(QDir(out).filePath(QStringLiteral("app.rcn")), dir->filePath(QStringLiteral("copy.rcn")));
        }
        // The ratio is taken per pass over the sums of the three languages: 300 ms of updates
        // against 200 ms of load and save gives 1.5.
        runs.push_back(double(run)), limits.push_back(double(limit)), ratios.push_back(double(run) / double(limit));
    };
    for (int round = 0; round < rounds; ++round) {
        dir = std::make_unique<QTemporaryDir>();
        rc = dir->filePath(QStringLiteral("app.rc"));
        writeScript(rc, count, 0);
        // Dates the first script one day back, as a TDateTime counts in days, so the rewritten
        // script below carries a clearly later date.
        PolyxSetFileDate(rc, Now() - 1);
        updateAll(first, firstLimit, firstRatio);
        writeScript(rc, count, 100);
        updateAll(again, againLimit, againRatio);
    }
    // Judges the median ratio. The limit is 2 because the update contains a load and a save
    // itself: one share for those, one for the merge.
    const auto verdict = [](const std::vector<double>& r) {
        std::vector<double> v = r;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2] <= 2.0 ? "met" : "NOT met";
    };
    std::printf("first run:                %s ms (load + save once: %s ms)\n", qPrintable(spread(first, "%.0f")),
                qPrintable(spread(firstLimit, "%.0f")));
    std::printf("  run / (load + save):    %s x  goal <= 2 x: %s\n", qPrintable(spread(firstRatio, "%.2f")),
                verdict(firstRatio));
    std::printf("1%% changed:               %s ms (load + save once: %s ms)\n", qPrintable(spread(again, "%.0f")),
                qPrintable(spread(againLimit, "%.0f")));
    std::printf("  run / (load + save):    %s x  goal <= 2 x: %s\n", qPrintable(spread(againRatio, "%.2f")),
                verdict(againRatio));

    QElapsedTimer t;
    t.start();
    // Takes the French notes of the last round. The translated script lands in the language
    // folder, so it doesn't overwrite the source script of the same name one level up.
    const QDir french(dir->filePath(QString::number(langs[0], 16)));
    TPolyxCreator creator;
    const bool written = creator.Execute(french.filePath(QStringLiteral("app.rcn")),
                                         french.filePath(QStringLiteral("app.rc")), langs[0], nullptr);
    std::printf("translated script written: %lld ms%s\n", static_cast<long long>(t.elapsed()),
                written ? "" : qPrintable(QStringLiteral(" (failed: %1)").arg(creator.LastError())));
    t.restart();
    TPolyxStringPairList list;
    // Reads the script as the last pass left it, with the changed strings in it.
    PolyxGetStringTable(rc, list, 0x409);
    const qint64 read = t.elapsed();
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    if (windres.isEmpty()) {
        std::printf("string tables read: %lld ms (windres not installed)\n", static_cast<long long>(read));
        return 0;
    }
    t.restart();
    QProcess p;
    // The time covers starting the process as well as compiling, with a wait of at most ten
    // minutes.
    p.start(windres, {QStringLiteral("-i"), rc, QStringLiteral("-o"), dir->filePath(QStringLiteral("app.res")),
                      QStringLiteral("-O"), QStringLiteral("res")});
    p.waitForFinished(600000);
    const qint64 compiled = t.elapsed();
    // Equal times count as not met, since the comparison is strict.
    std::printf("string tables read: %lld ms (%d entries); windres compile: %lld ms  goal faster: %s\n",
                static_cast<long long>(read), list.Count(), static_cast<long long>(compiled),
                read < compiled ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const char* e = Initialize()) {
        std::fprintf(stderr, "%s\n", e);
        return 1;
    }
    int rc = 0;
    try {
        // At least one round is forced, because spread() and verdict() read the middle of lists
        // that would otherwise be empty.
        rc = run(argc > 1 ? std::atoi(argv[1]) : 20000, argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        rc = 1;
    }
    // Reached after a caught Exception too, so a successful Initialize is still paired with
    // Finalize.
    Finalize();
    return rc;
}
