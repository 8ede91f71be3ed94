// Throughput of the MI reply parser on large replies (run by hand; see
// bench/README.md): a ~1 MB -symbol-list-lines answer (and a 10 KB one, to
// compare the cost per byte), 512-frame stacks with arguments, 5,000
// variable children and full register lists.
#include "GDBOutput.h"
#include "GDBResult.h"
#include "MiResultFactory.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

namespace {

// A session that keeps one waiting request and drops every notification.
class TBenchProcess : public TQuietProcess {
public:
    // Not owned here: Measure creates the result, parks it in this field and deletes it after the
    // reply has been processed.
    TGDBResult* Waiting = nullptr;
    // The token is ignored, so the fixed number at the head of each reply never has to match a
    // request. The exchange leaves null behind, so a result is handed out once per assignment.
    TGDBResult* RemoveWaitObject(const QString&) override { return std::exchange(Waiting, nullptr); }
};

QString Lines(int targetBytes)
{
    QString s = QStringLiteral("0660000000001^done,lines=[");
    for (int i = 0; s.size() < targetBytes; ++i) {
        if (i) s += QLatin1Char(',');
        s += QStringLiteral("{pc=\"0x%1\",line=\"%2\"}").arg(0x401000 + i * 4, 16, 16, QLatin1Char('0')).arg(i / 3 + 1);
    }
    return s + QStringLiteral("]\n");
}

// The text argument holds escaped quotes, a comma, braces and brackets inside one quoted value, so
// the reply cannot be split by looking for delimiters alone.
QString Frames()
{
    QString s = QStringLiteral("0320000000001^done,stack=[");
    for (int i = 0; i < 512; ++i) {
        if (i) s += QLatin1Char(',');
        s += QStringLiteral(
                 "frame={level=\"%1\",addr=\"0x%2\",func=\"recurse_%1\",args=[{name=\"depth\",value=\"%1\"},"
                 "{name=\"text\",value=\"0x5555 \\\"a, {b} [c]\\\"\"}],file=\"deep.c\",fullname=\"/src/deep.c\","
                 "line=\"%3\",arch=\"i386:x86-64\"}")
                 .arg(i)
                 .arg(0x555555555000ull + i * 16, 16, 16, QLatin1Char('0'))
                 .arg(10 + i);
    }
    return s + QStringLiteral("]\n");
}

QString Arguments()
{
    QString s = QStringLiteral("0310000000001^done,stack-args=[");
    for (int i = 0; i < 512; ++i) {
        if (i) s += QLatin1Char(',');
        s += QStringLiteral("frame={level=\"%1\",args=[{name=\"depth\",value=\"%1\"},{name=\"p\",value=\"0x7ffe%1\"},"
                            "{name=\"s\",value=\"{x = 1, y = 2}\"}]}")
                 .arg(i);
    }
    return s + QStringLiteral("]\n");
}

// The numchild text repeats the loop's bound, so change the two together.
QString Children()
{
    QString s = QStringLiteral("0400000000001^done,numchild=\"5000\",children=[");
    for (int i = 0; i < 5000; ++i) {
        if (i) s += QLatin1Char(',');
        s += QStringLiteral(
                 "child={name=\"var1.%1\",exp=\"%1\",numchild=\"0\",value=\"%2\",type=\"int\",thread-id=\"1\"}")
                 .arg(i)
                 .arg(i * 7);
    }
    return s + QStringLiteral("],has_more=\"0\"\n");
}

// Numbers run from 0 to 199, the same ones main puts in regs. Values are unpadded hex: register 0
// gives 0x7, register 1 gives 0x1007.
QString Registers()
{
    QString s = QStringLiteral("0540000000001^done,register-values=[");
    for (int i = 0; i < 200; ++i) {
        if (i) s += QLatin1Char(',');
        s += QStringLiteral("{number=\"%1\",value=\"0x%2\"}").arg(i).arg(0x1000ull * i + 7, 0, 16);
    }
    return s + QStringLiteral("]\n");
}

struct Row {
    const char* name;
    QString reply;
    // Returns a new result on every call, and the caller deletes it.
    std::function<TGDBResult*()> make;
};

// MB/s over enough runs to take about a second.
double Measure(const Row& row, TBenchProcess* p)
{
    // size() counts UTF-16 units, which equals bytes here because the generated replies are plain
    // ASCII.
    const double mb = double(row.reply.size()) / (1024.0 * 1024.0);
    QElapsedTimer t;
    t.start();
    int runs = 0;
    // The second condition guarantees three runs even when a single one takes longer than a
    // second.
    while (t.elapsed() < 1000 || runs < 3) {
        // Each run needs a fresh result, because the last one was filled and deleted. Its creation
        // and deletion are therefore part of the measured time.
        TGDBResult* r = row.make();
        p->Waiting = r;
        ProcessGDBOutput(row.reply, p);
        if (r->Error || !r->IsAvailable()) {
            QTextStream(stderr) << row.name << ": the reply did not read\n";
            delete r;
            return 0;
        }
        delete r;
        ++runs;
    }
    return mb * runs / (double(t.nsecsElapsed()) / 1e9);
}

} // namespace

int main()
{
    IPtr<TBenchProcess> p(new TBenchProcess);
    TIntegerArray regs;
    for (int i = 0; i < 200; ++i) regs << i;
    // All replies are built here, before any timing starts.
    const Row rows[] = {
        {"symbol-list-lines 10 KB", Lines(10 * 1024), [] { return new TSymbolListLinesResult(true); }},
        {"symbol-list-lines 1 MB", Lines(1024 * 1024), [] { return new TSymbolListLinesResult(true); }},
        {"stack-list-frames 512", Frames(), [] { return new TStackListFramesResult; }},
        {"stack-list-arguments 512", Arguments(), [] { return new TStackListArgumentsResult; }},
        {"var-list-children 5000", Children(), [] { return new TVarListChildrenResult; }},
        {"register-values 200", Registers(), [regs] { return new TDataListRegisterValuesResult(regs); }},
    };
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3\n").arg("reply", -28).arg("bytes", 10).arg("MB/s", 8);
    double small = 0, large = 0;
    for (const Row& row : rows) {
        const double rate = Measure(row, p.get());
        out << QStringLiteral("%1 %2 %3\n").arg(row.name, -28).arg(row.reply.size(), 10).arg(rate, 8, 'f', 1);
        // The literals must equal the row names above, or the rate stays 0 and the final ratio
        // means nothing.
        if (QLatin1String(row.name) == QLatin1String("symbol-list-lines 10 KB")) small = rate;
        if (QLatin1String(row.name) == QLatin1String("symbol-list-lines 1 MB")) large = rate;
    }
    // Cost per byte is the inverse of the rate, hence small over large: 40 MB/s against 20 MB/s
    // prints 2.00x. A value near 1 means that the time grows linearly with the reply.
    out << QStringLiteral("cost per byte, 1 MB against 10 KB: %1x\n").arg(small / large, 0, 'f', 2);
    return 0;
}
