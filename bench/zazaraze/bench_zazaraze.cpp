// Walks every token of a resource-script string table of 125 KB to 2 MB
// and searches it for a word near its end and for all its literals; prints
// the times (median of the rounds) and the cost per KB, which should stay
// flat as the table grows, and a verdict on the goal: each of the three
// costs on 2 MB within 2.5 times its cost on 1 MB (twice the text: linear
// is 2, the rest is the machine's noise).  Exit status 2 when the goal is
// missed.
//   bench_zazaraze [rounds]
#include "translationkernel/PolyxZazaRaze.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray stringTable(int kb)
{
    QByteArray t = "STRINGTABLE\r\nBEGIN\r\n";
    for (int i = 0; t.size() < kb * 1024; ++i)
        t += "  " + QByteArray::number(1000 + i) + ",  \"Text number " + QByteArray::number(i)
             + " with \\\"quotes\\\" and %d\"  // note\r\n";
    t += "END\r\n/* last */ LASTWORD\r\n";
    return t;
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Costs {
    qint64 walk = 0, search = 0, literals = 0; // nanoseconds, medians
    int tokens = 0, strings = 0;
    bool found = false;
};

Costs measure(const QByteArray& text, int rounds)
{
    Costs c;
    std::vector<qint64> walk, search, literals;
    for (int r = 0; r < rounds; ++r) {
        TZazaRazeer z;
        z.InitParser(QStringLiteral("strings.rc"), true, text.constData());
        QElapsedTimer timer;
        timer.start();
        int tokens = 0;
        while (z.NextToken(1, false, false, false)) ++tokens;
        walk.push_back(timer.nsecsElapsed());
        z.RestoreDefaults();
        timer.restart();
        c.found = z.FindSingleToken("LASTWORD", nullptr, false, false, false) != nullptr;
        search.push_back(timer.nsecsElapsed());
        z.RestoreDefaults();
        timer.restart();
        int strings = 0;
        while (!z.NextString(false, false, false).isEmpty()) ++strings;
        literals.push_back(timer.nsecsElapsed());
        c.tokens = tokens;
        c.strings = strings;
    }
    c.walk = median(walk);
    c.search = median(search);
    c.literals = median(literals);
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr double kLimit = 2.5;
    Costs at1mb, at2mb;
    bool allFound = true;
    for (const int kb : {125, 250, 500, 1000, 2000}) {
        const Costs c = measure(stringTable(kb), rounds);
        allFound = allFound && c.found;
        std::printf("%4d KB: %d tokens walked in %.1f ms (%.3f ms/KB); last word %s in %.1f us (%.3f us/KB); "
                    "%d literals in %.1f ms (%.3f ms/KB)\n",
                    kb, c.tokens, c.walk / 1e6, c.walk / 1e6 / kb, c.found ? "found" : "MISSING", c.search / 1e3,
                    c.search / 1e3 / kb, c.strings, c.literals / 1e6, c.literals / 1e6 / kb);
        if (kb == 1000) at1mb = c;
        if (kb == 2000) at2mb = c;
    }
    const auto ratio = [](qint64 big, qint64 small) { return small > 0 ? double(big) / double(small) : 0.0; };
    const double walk = ratio(at2mb.walk, at1mb.walk), search = ratio(at2mb.search, at1mb.search),
                 literals = ratio(at2mb.literals, at1mb.literals);
    const bool met = allFound && walk <= kLimit && search <= kLimit && literals <= kLimit;
    std::printf("2 MB against 1 MB (linear: 2, goal: at most %.1f): walk %.2f, search %.2f, literals %.2f -> goal %s\n",
                kLimit, walk, search, literals, met ? "met" : "MISSED");
    return met ? 0 : 2;
}
