// The Android SDK detection's search over a synthetic NDK of 100,000 files,
// against find(1) on the same tree (run by hand with run.sh; not a test).
//
//   bench_sdkdetect make WORK [FILES]     writes WORK/ndk, WORK/sdk, WORK/jdk
//   bench_sdkdetect search ROOT NAME      one first-match search (a process
//                                         per search, for whole-process timing)
//   bench_sdkdetect compare WORK [RUNS]   in one run: a first-match search for
//                                         a deep name, a search for a name that
//                                         is nowhere, and a full AutoDetectPaths,
//                                         each against find for the same names;
//                                         medians of RUNS and their ratios
#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/PlatformSDK.h"
#include "toolkitregistry/SearchManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char* const kArchs[] = {"arch-arm", "arch-arm64", "arch-mips", "arch-x86", "arch-x86_64"};
const char* const kDeepName = "zz_deep_marker.h";

void put(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    f.write(bytes);
}

void putIn(const QString& dir, const QString& name, const QByteArray& bytes = QByteArray())
{
    QDir().mkpath(dir);
    put(dir + QLatin1Char('/') + name, bytes);
}

// An NDK-shaped tree: platforms x architectures x header folders of 50
// files, toolchains with the linker and strip tool, the STL, gdbservers.
int makeTree(const QString& work, int files)
{
    const QString ndk = work + "/ndk";
    QDir(ndk).removeRecursively();
    int count = 0;
    const int perFolder = 50;
    const int archs = 5;
    const int foldersPerArch = 25;
    const int levels = std::max(1, files / (perFolder * archs * foldersPerArch));
    for (int l = 0; l < levels; ++l) {
        const QString level = QStringLiteral("android-%1").arg(9 + l);
        for (const char* arch : kArchs) {
            const QString usr = ndk + "/platforms/" + level + "/" + arch + "/usr";
            putIn(usr + "/lib", "crtbegin_so.o", "crt");
            ++count;
            for (int d = 0; d < foldersPerArch; ++d) {
                const QString dir = usr + QStringLiteral("/include/group%1").arg(d, 2, 10, QLatin1Char('0'));
                QDir().mkpath(dir);
                for (int f = 0; f < perFolder; ++f, ++count) put(dir + QStringLiteral("/header%1.h").arg(f));
            }
        }
    }
    // The deep name: in the last header folder of the walk's order (names
    // without regard to case: "android-9" comes after "android-24").
    const QString last = ndk + "/platforms/android-9/arch-x86_64/usr/include/group24";
    putIn(last, kDeepName, "deep");
    for (const char* v : {"4.8", "4.9"}) {
        const QString bin = ndk + "/toolchains/arm-linux-androideabi-" + v + "/prebuilt/linux-x86_64/bin";
        const QByteArray text = QByteArray(v) == "4.9" ? "GNU ld (GNU Binutils) 2.21" : "GNU ld (GNU Binutils) 2.20";
        putIn(bin, "arm-linux-androideabi-ld", text);
        putIn(bin, "arm-linux-androideabi-strip", text);
        for (const char* abi : {"armeabi-v7a", "x86"})
            putIn(ndk + "/sources/cxx-stl/gnu-libstdc++/" + v + "/libs/" + abi, "libgnustl_static.a", "a");
        count += 4;
    }
    putIn(ndk + "/prebuilt/android-arm/gdbserver", "gdbserver", "<architecture>arm</architecture>");
    putIn(ndk + "/prebuilt/android-x86/gdbserver", "gdbserver", "<architecture>i386</architecture>");
    // A small SDK and JDK beside it.
    putIn(work + "/sdk/build-tools/25.0.0", "zipalign", "x");
    putIn(work + "/sdk/build-tools/25.0.0", "aapt", "x");
    putIn(work + "/sdk/platform-tools", "adb", "x");
    putIn(work + "/sdk/tools", "android", "x");
    putIn(work + "/sdk/platforms/android-26", "android.jar", "x");
    putIn(work + "/jdk/bin", "keytool", "x");
    putIn(work + "/jdk/bin", "jarsigner", "x");
    return count + 2;
}

QString firstMatch(const QString& root, const QString& name)
{
    SearchManager::TSearchManager s({}, {});
    s.AddFileToFound(SearchManager::SearchKey(root, name));
    s.Execute();
    return s.FoundFilePath();
}

// find(1) for one name: with -quit where the search stops at its first
// match, without where it collects every match.
void runFind(const QString& root, const QString& name, bool quit)
{
    QStringList args{root, "-iname", name, "-print"};
    if (quit) args << "-quit";
    QProcess p;
    p.start("find", args);
    p.waitForFinished(-1);
    p.readAll();
}

double medianMs(int runs, const std::function<void()>& work)
{
    QList<double> t;
    work(); // warm the page cache
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        work();
        t << double(e.nsecsElapsed()) / 1e6;
    }
    std::sort(t.begin(), t.end());
    return t.at(t.size() / 2);
}

void report(const char* what, double ours, double find)
{
    std::printf("%-46s ours %9.1f ms   find %9.1f ms   ratio %.2f\n", what, ours, find, ours / find);
}

int compare(const QString& work, int runs)
{
    const QString ndk = work + "/ndk";
    const QString sdk = work + "/sdk";
    const QString jdk = work + "/jdk";
    if (firstMatch(ndk, kDeepName).isEmpty()) {
        std::fprintf(stderr, "no tree in %s (run make first)\n", qPrintable(work));
        return 2;
    }
    report("first match, deep name", medianMs(runs, [&] { firstMatch(ndk, kDeepName); }),
           medianMs(runs, [&] { runFind(ndk, kDeepName, true); }));
    report("first match, name found nowhere (whole tree)", medianMs(runs, [&] { firstMatch(ndk, "nowhere.h"); }),
           medianMs(runs, [&] { runFind(ndk, "nowhere.h", true); }));

    const double detect = medianMs(runs, [&] {
        auto* a = new PlatformSDKManager::TPlatformSDKAndroid;
        const IPtr<IOTAPlatformSDKAndroid> sdkObject(a);
        sdkObject->SetSystemRoot(sdk);
        sdkObject->SetNDKBasePath(ndk);
        sdkObject->SetJDKPath(jdk);
        if (!sdkObject->AutoDetectPaths()) std::fprintf(stderr, "detection incomplete\n");
    });
    // The same searches with find: first-match names with -quit, names a
    // processing step chooses among without.
    const double finds = medianMs(runs, [&] {
        for (const char* n : {"zipalign", "android", "adb", "aapt"}) runFind(sdk, n, true);
        for (const char* n : {"arm-linux-androideabi-ld", "arm-linux-androideabi-strip", "crtbegin_so.o",
                              "libgnustl_static.a", "crtbegin_so.o", "gdbserver"})
            runFind(ndk, n, false);
        runFind(ndk, "android-19", true);
        for (const char* n : {"keytool", "jarsigner"}) runFind(jdk, n, true);
    });
    report("AutoDetectPaths (13 searches)", detect, finds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "make") {
        const int files = args.size() > 3 ? args[3].toInt() : 100000;
        std::printf("%d files\n", makeTree(args[2], files));
        return 0;
    }
    if (args.size() >= 4 && args[1] == "search") {
        const QString found = firstMatch(args[2], args[3]);
        std::printf("%s\n", qPrintable(found));
        return found.isEmpty() ? 1 : 0;
    }
    if (args.size() >= 3 && args[1] == "compare") return compare(args[2], args.size() > 3 ? args[3].toInt() : 5);
    std::fprintf(stderr, "usage: bench_sdkdetect make WORK [FILES] | search ROOT NAME | compare WORK [RUNS]\n");
    return 2;
}
