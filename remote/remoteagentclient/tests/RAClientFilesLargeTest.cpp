// Files beyond 4 GiB: sizes in listings, archive markers and progress are
// 64-bit, and file data are streamed, not held in memory.
#include "RAClientFilesTestSupport.h"

#include <QElapsedTimer>

#include <fstream>
#include <string>

using namespace filetest;

namespace {

constexpr qint64 kBeyond4GiB = (qint64(1) << 32) + 1;

// gcc names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A sparse file of the given size with a few bytes written at both ends.
void MakeSparse(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("head");
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.seek(size - 4));
    f.write("tail");
}

// Peak resident memory of a process in KiB (VmHWM).
long PeakKiB(const QString& pid = QStringLiteral("self"))
{
    std::ifstream f(("/proc/" + pid + "/status").toStdString());
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

TEST(RAClientLargeFiles, SizesBeyond4GiBInListingsMarkersAndProgress)
{
    Dirs d;
    const QString remote = d.path("remote/big.bin");
    MakeSparse(remote, kBeyond4GiB);
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));

    const TRAFileInfoArray list = client->ListFiles(d.path("remote"), 0x1FF, true);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].Size, kBeyond4GiB);
    TDateTime t = 0;
    std::int64_t size = 0;
    ASSERT_TRUE(client->FileExists(remote, t, size));
    EXPECT_EQ(size, kBeyond4GiB);

    // A fetch that the listener stops after the first block: the sizes
    // it is told are the whole 64-bit size.
    IPtr<RecordingListener> listener(new RecordingListener);
    listener->copyAnswers = {3};
    ASSERT_TRUE(client->GetFiles(d.path("remote"), false, QString(), nullptr, listener));
    EXPECT_EQ(listener->log.value(0),
              QStringLiteral("PreCopy %1/|%2/|big.bin|4294967297").arg(d.path("mirror"), d.path("remote").mid(1)));
    EXPECT_EQ(listener->log.value(1), "BytesCopied big.bin 16384/4294967297");
    EXPECT_FALSE(QFileInfo::exists(d.path("mirror") + remote));

    // An upload stopped the same way.
    const QString local = d.path("local/big.bin");
    MakeSparse(local, kBeyond4GiB);
    listener->log.clear();
    listener->copyAnswers = {3};
    EXPECT_FALSE(client->PutFile(local, 0, QString(), listener));
    EXPECT_EQ(listener->log.value(1), "BytesCopied big.bin 16384/4294967297");
    const QString landing = d.path("scratch") + "/root__drive" + local;
    EXPECT_FALSE(QFileInfo::exists(landing));

    // The archive marker of a 64-bit size: an archived copy of that size
    // and time is found and nothing is sent.
    const QString archived = landing + ".__RA4294967297";
    MakeSparse(archived, 16);
    SetTime(archived, QDateTime::fromSecsSinceEpoch(Time(local).toSecsSinceEpoch()));
    listener->log.clear();
    ASSERT_TRUE(client->PutFile(local, 2, QString(), listener)) << qPrintable(client->GetLastError());
    EXPECT_TRUE(listener->log.isEmpty()) << qPrintable(listener->log.join('\n'));
    // Another time: the archived copy is offered with its 64-bit size.
    SetTime(archived, QDateTime::fromSecsSinceEpoch(Time(local).toSecsSinceEpoch() - 60));
    listener->overwrite = false;
    ASSERT_TRUE(client->PutFile(local, 2, QString(), listener));
    EXPECT_EQ(listener->log, QStringList{"Overwrite big.bin 4294967297->4294967297"});
}

// Streams a file both ways.  By default 256 MiB, so that the case stays
// short; KX_LARGE_FILE_MIB sets another size (4097 streams a file beyond
// 4 GiB: about 15 s up and 9 s down in a debug build).
TEST(RAClientLargeFiles, DataAreStreamedWithoutBeingHeldInMemory)
{
    const int mib = qEnvironmentVariableIntValue("KX_LARGE_FILE_MIB");
    const qint64 size = (mib > 0 ? qint64(mib) : 256) << 20;
    Dirs d;
    const QString local = d.path("local/big.bin");
    MakeSparse(local, size);
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    const QString agentPid = QString::number(agent.pid());
    const long before = PeakKiB();
    const long agentBefore = PeakKiB(agentPid);

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(client->PutFile(".\\", local, 0, QString(), nullptr)) << qPrintable(client->GetLastError());
    const qint64 upMs = timer.restart();
    ASSERT_TRUE(client->GetFile(d.path("scratch/big.bin"), nullptr)) << qPrintable(client->GetLastError());
    const qint64 downMs = timer.elapsed();
    std::printf("streamed %lld bytes: up %lld ms, down %lld ms\n", (long long)size, (long long)upMs, (long long)downMs);

    EXPECT_EQ(QFileInfo(d.path("scratch/big.bin")).size(), size);
    const QString fetched = d.path("mirror") + d.path("scratch/big.bin");
    EXPECT_EQ(QFileInfo(fetched).size(), size);
    QFile f(fetched);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), "head");
    ASSERT_TRUE(f.seek(size - 4));
    EXPECT_EQ(f.read(4), "tail");
    // Memory on both sides stays within a few transport windows (4 chunks
    // of 512 KiB), whatever the size.  (The address sanitizer holds freed
    // blocks back, so there the peak says nothing.)
    if (!kSanitized) {
        EXPECT_LT(PeakKiB() - before, 16 * 1024);
        EXPECT_LT(PeakKiB(agentPid) - agentBefore, 16 * 1024);
    }
}
