// Walks every token of a resource-script string table of 125 KB to 2 MB
// and searches it for a word near its end and for all its literals; prints
// the times and the cost per KB, which should stay flat as the table grows.
//   bench_zazaraze
#include "translationkernel/PolyxZazaRaze.h"

#include <QElapsedTimer>

#include <cstdio>

static QByteArray stringTable(int kb)
{
    QByteArray t = "STRINGTABLE\r\nBEGIN\r\n";
    for (int i = 0; t.size() < kb * 1024; ++i)
        t += "  " + QByteArray::number(1000 + i) + ",  \"Text number " + QByteArray::number(i) +
             " with \\\"quotes\\\" and %d\"  // note\r\n";
    t += "END\r\n/* last */ LASTWORD\r\n";
    return t;
}

int main()
{
    for (const int kb : {125, 250, 500, 1000, 2000}) {
        const QByteArray text = stringTable(kb);
        TZazaRazeer z;
        z.InitParser(QStringLiteral("strings.rc"), true, text.constData());
        QElapsedTimer timer;
        timer.start();
        int tokens = 0;
        while (z.NextToken(1, false, false, false)) ++tokens;
        const qint64 walk = timer.elapsed();
        z.RestoreDefaults();
        timer.restart();
        const bool found = z.FindSingleToken("LASTWORD", nullptr, false, false, false) != nullptr;
        const qint64 search = timer.nsecsElapsed() / 1000;
        z.RestoreDefaults();
        timer.restart();
        int literals = 0;
        while (!z.NextString(false, false, false).isEmpty()) ++literals;
        const qint64 strings = timer.elapsed();
        std::printf("%3d KB: %d tokens walked in %lld ms (%.2f ms/KB); last word %s in %lld us; %d literals in %lld ms\n", kb,
                    tokens, static_cast<long long>(walk), double(walk) / kb, found ? "found" : "MISSING",
                    static_cast<long long>(search), literals, static_cast<long long>(strings));
    }
    return 0;
}
