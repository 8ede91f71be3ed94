// Load of a large TMX repository and lookups in it.  Modes (run.sh runs
// each in a process of its own):
//   bench_repository gen FILE UNITS  writes a TMX file of UNITS units in three languages
//   bench_repository load FILE [MIN_PIECE]
//                                    Load; prints the milliseconds (MIN_PIECE: the file
//                                    cut into pieces of at least that many bytes, -1 in
//                                    one piece; the count of pieces goes to stderr)
//   bench_repository save FILE OUT   loads, then prints the milliseconds of SaveAs(OUT)
//   bench_repository lookup FILE     loads, then prints the milliseconds of
//                                    PolyxRepositoryGetString for every original and of
//                                    a binary search over precomputed collation keys
//                                    (medians of five rounds, the two in turn)
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" const char* Initialize();
extern "C" void Finalize();

namespace {

const char* kWords[] = {"open",  "file",    "save", "window",  "close", "print",    "édition", "view",  "Help", "about",
                        "tools", "options", "Find", "replace", "next",  "previous", "copy",    "paste", "cut",  "undo"};

QByteArray escaped(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

void generate(const QString& name, int units)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly)) std::exit(2);
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"bench\" "
            "srclang=\"en-US\" adminlang=\"en-US\" segtype=\"sentence\" datatype=\"plaintext\" o-tmf=\"bench\" "
            "creationtoolversion=\"1\"/>\n<body>\n");
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < units; ++i) {
        QString en;
        for (int w = 0; w < 3; ++w) en += QString::fromUtf8(kWords[next() % 20]) + QLatin1Char(' ');
        en += QString::number(next());
        const QByteArray u = "<tu><tuv xml:lang=\"en-US\"><seg>" + escaped(en)
                             + "</seg></tuv><tuv xml:lang=\"de-DE\"><seg>" + escaped(QStringLiteral("Deutsch ") + en)
                             + "</seg><note>n" + QByteArray::number(i) + "</note></tuv><tuv xml:lang=\"fr-FR\"><seg>"
                             + escaped(QStringLiteral("Français ") + en) + "</seg></tuv></tu>\n";
        f.write(u);
    }
    f.write("</body>\n</tmx>\n");
}

int run(int argc, char** argv)
{
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "gen") == 0) {
        generate(name, argc > 3 ? std::atoi(argv[3]) : 100000);
        return 0;
    }
    const bool load = std::strcmp(argv[1], "load") == 0;
    if (load && argc > 3) PolyxRepositorySetScanPieces(std::atoll(argv[3]));
    auto r = PolyxRepositoryGetRepository();
    QElapsedTimer t;
    t.start();
    r->Load(name);
    if (load) {
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
        if (argc > 3) std::fprintf(stderr, "%d pieces\n", PolyxRepositoryScanPieceCount());
        return r->GetRecCount() > 0 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "save") == 0 && argc > 3) {
        t.restart();
        r->SaveAs(QString::fromLocal8Bit(argv[3]));
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
        return 0;
    }
    std::vector<QString> originals;
    for (int i = 0; i < r->GetRecCount(); ++i) originals.push_back(r->GetRecord(i)->Get(QStringLiteral("en-US")));
    std::vector<QString> queries = originals;
    std::reverse(queries.begin(), queries.end());
    IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
    qint64 found = 0;
    auto ours = [&] {
        found = 0;
        t.restart();
        for (const QString& q : queries)
            found += PolyxRepositoryGetString(q, 0x409, list, 0x407, QString()) ? list->GetCount() : 0;
        return t.elapsed();
    };

    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("en_US", &status);
    auto key = [c](const QString& s) {
        std::string k(64, '\0');
        int n = ucol_getSortKey(c, reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()),
                                reinterpret_cast<uint8_t*>(k.data()), static_cast<int32_t>(k.size()));
        if (n > static_cast<int>(k.size())) {
            k.resize(static_cast<std::size_t>(n));
            n = ucol_getSortKey(c, reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()),
                                reinterpret_cast<uint8_t*>(k.data()), n);
        }
        k.resize(static_cast<std::size_t>(n));
        return k;
    };
    std::vector<std::string> keys;
    for (const QString& s : originals) keys.push_back(key(s));
    std::sort(keys.begin(), keys.end());
    qint64 hits = 0;
    auto plain = [&] {
        hits = 0;
        t.restart();
        for (const QString& q : queries) hits += std::binary_search(keys.begin(), keys.end(), key(q)) ? 1 : 0;
        return t.elapsed();
    };
    // Five rounds, the two in turn, and the median of each: one slow round
    // on a busy machine does not decide.
    std::vector<qint64> a, b;
    for (int round = 0; round < 5; ++round) {
        a.push_back(ours());
        b.push_back(plain());
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const qint64 oursMs = a[a.size() / 2];
    const qint64 plainMs = b[b.size() / 2];
    ucol_close(c);
    std::printf("%lld %lld %lld %lld\n", static_cast<long long>(oursMs), static_cast<long long>(plainMs),
                static_cast<long long>(found), static_cast<long long>(hits));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_repository gen|load|save|lookup FILE [UNITS|OUT|MIN_PIECE]\n");
        return 2;
    }
    if (const char* error = Initialize()) {
        std::fprintf(stderr, "%s\n", error);
        return 2;
    }
    int rc = 0;
    try {
        rc = run(argc, argv);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    Finalize();
    return rc;
}
