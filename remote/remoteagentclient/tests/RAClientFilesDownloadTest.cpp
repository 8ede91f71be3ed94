// Fetches into the local mirror and removal from it: real trees on both
// sides, the stand-in agent as a separate process over loopback, trees
// compared with diff -r; names from a misbehaving agent write nothing
// outside the mirror.
#include "RAClientFilesTestSupport.h"

#include <QHash>

using namespace filetest;

namespace {

// Where a fetch without a destination puts a remote file: the same path
// below the system root.
QString MirrorOf(const QString& sysRoot, const QString& remotePath) { return sysRoot + remotePath; }

// A time-stamp pair of 2021-06-07 (a plain day in the agent's listings).
constexpr int kTSDate = 737948;

// A file system held in memory, as a caller-held one would be.
class MemoryFileSystem : public TInterfacedObject, public IVirtualFile {
public:
    KX_INTERFACES(IVirtualFile)
    QHash<QString, QByteArray> files;
    // Packed DOS times by file name, as FileInfo reports them. A name without an entry reports 0,
    // so a test sets a time only where it checks one.
    QHash<QString, std::int32_t> times;
    // Counts of BeginUpdate and EndUpdate calls. A test compares both, because a bracket left open
    // on some path shows up as a difference.
    int begun = 0;
    int ended = 0;

    // Mode 0 opens an existing file and fails with -1 if the name is unknown; any other mode
    // creates the file or empties the one that is there. The handle is the index of the new entry
    // in open_, so the first Open returns 0 and the second 1, even for the same name.
    std::int32_t Open(const QString& Name, std::int32_t Mode, bool) override
    {
        if (Mode == 0 && !files.contains(Name)) return -1;
        if (Mode != 0) files[Name] = QByteArray();
        open_.append({Name, 0});
        return std::int32_t(open_.size() - 1);
    }
    // The entry stays in open_. Removing it would shift the later entries and make handles still
    // in use point at other files.
    std::int32_t Close(std::int32_t) override { return 0; }
    std::uint32_t Read(std::int32_t H, void* Buffer, std::uint32_t Count) override
    {
        // A handle from a failed Open is answered with the all-ones count, which a caller can tell
        // from 0, the answer at the end of the data.
        if (H < 0) return 0xFFFFFFFFu;
        auto& [name, pos] = open_[H];
        const QByteArray& data = files[name];
        // The count is cut to what is left: asking for 10 bytes at position 25 of a 29-byte file
        // yields 4, and the next call yields 0.
        const auto n = std::uint32_t(std::min<qint64>(Count, data.size() - pos));
        std::memcpy(Buffer, data.constData() + pos, n);
        pos += n;
        return n;
    }
    std::uint32_t Write(std::int32_t H, void* Buffer, std::uint32_t Count) override
    {
        auto& [name, pos] = open_[H];
        QByteArray& data = files[name];
        // The buffer grows only when the write passes its end and is not shortened by a write in
        // the middle. Writing 4 bytes at position 8 of a 10-byte file makes it 12 bytes long;
        // writing them at position 2 leaves it at 10.
        data.resize(std::max<qint64>(data.size(), pos + Count));
        std::memcpy(data.data() + pos, Buffer, Count);
        pos += Count;
        return Count;
    }
    std::int32_t Seek(std::int32_t H, std::int32_t Offset, std::int32_t Origin) override
    {
        auto& [name, pos] = open_[H];
        // Origin 0 counts from the start, 1 from the current position and any other value from the
        // end, so Seek(H, 0, 2) returns the file's size.
        const qint64 base = Origin == 0 ? 0 : Origin == 1 ? pos : files[name].size();
        pos = base + Offset;
        return std::int32_t(pos);
    }
    void Flush(std::int32_t) override {}
    // Returns 0 and fills both values when the name is known. For an unknown name it returns -1
    // and leaves Time and Size as the caller had them.
    std::int32_t FileInfo(const QString& Name, std::int32_t& Time, std::int32_t& Size) override
    {
        if (!files.contains(Name)) return -1;
        Time = times.value(Name, 0);
        Size = std::int32_t(files[Name].size());
        return 0;
    }
    void BeginUpdate() override { ++begun; }
    void EndUpdate() override { ++ended; }

private:
    // One name and read/write position per Open call, indexed by the handle. Positions belong to
    // the handle and data to the name, so two handles on one file move independently over the same
    // bytes.
    QList<QPair<QString, qint64>> open_;
};

// 2020-02-03 04:05:06 as a DOS packed date and time.
constexpr std::int32_t kPackedTime =
    std::int32_t(((2020 - 1980) << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3);

} // namespace

// The steps share one mirror and build on each other: the second fetch is silent only because the
// first filled the mirror, and the overwrite question needs the copy left by both. A step inserted
// between them changes what the later ones see.
TEST(RAClientDownload, MirrorOfATreeAndOfNothingChanged)
{
    Dirs d;
    const QString remote = d.path("remote");
    MakeTree(remote);
    QDir(remote).rmdir("emptydir"); // a folder without files leaves no trace
    SetTime(remote + "/sub/b.txt", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 678)));
    Agent agent(d.path("scratch"));
    const QString root = d.path("mirror");
    auto client = Connected(agent.port(), root);

    ASSERT_TRUE(client->GetFiles(remote, true, QString(), nullptr, nullptr)) << qPrintable(client->GetLastError());
    EXPECT_EQ(DiffTrees(remote, MirrorOf(root, remote)), "");
    // The agent keeps times to the second; the mirror copy has the agent's time.
    EXPECT_EQ(Time(MirrorOf(root, remote) + "/sub/b.txt"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

    // Nothing changed: nothing fetched, the listener hears nothing.
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->GetFiles(remote, true, QString(), nullptr, listener));
    EXPECT_TRUE(listener->log.isEmpty()) << qPrintable(listener->log.join('\n'));

    // A changed file is offered; declining keeps the old copy.
    Write(remote + "/sub/b.txt", "beta, longer\n");
    listener->overwrite = false;
    ASSERT_TRUE(client->GetFiles(remote, true, QString(), nullptr, listener));
    // "beta\n" is 5 bytes and "beta, longer\n" is 13. The question is the only entry: a declined
    // file gets no PreCopy and no progress call.
    EXPECT_EQ(listener->log, QStringList{"Overwrite b.txt 5->13"});
    EXPECT_EQ(Read(MirrorOf(root, remote) + "/sub/b.txt"), "beta\n");
    listener->overwrite = true;
    listener->log.clear();
    ASSERT_TRUE(client->GetFiles(remote, true, QString(), nullptr, listener));
    // Entry 0 is the overwrite question, so the copy starts at entry 1. The folder is logged in
    // two parts, the root with its slash and the path below it, hence mid(1) to drop the leading
    // slash of the remote path.
    EXPECT_EQ(listener->log.value(1), "PreCopy " + root + "/|" + remote.mid(1) + "/sub/|b.txt|13");
    EXPECT_EQ(DiffTrees(remote, MirrorOf(root, remote)), "");

    // Below the SDK's path the mirror leaves the SDK path out; a mask
    // takes matching files and every folder.
    client->SetSDKPath(remote, QString());
    ASSERT_TRUE(client->GetFiles(remote + "/sub", true, "*.txt", nullptr, nullptr));
    EXPECT_EQ(Tree(root + "/sub"), Names({"b.txt", "deeper/", "deeper/d.txt"}));
    // One named file, into a destination folder below the root and into
    // an absolute one.
    ASSERT_TRUE(client->GetFiles("inc", remote, false, "a.txt", nullptr, nullptr));
    EXPECT_EQ(Read(root + "/inc/a.txt"), "alpha\n");
    ASSERT_TRUE(client->GetFile(d.path("abs"), remote + "/a.txt", nullptr));
    EXPECT_EQ(Read(d.path("abs/a.txt")), "alpha\n");
}

// Each row scripts the listener's reply to the first progress call and states what must be on disk
// afterwards. The same five replies run against a file of several blocks and one of a single
// block, since the two take different ways to the disk but must look alike to the listener.
TEST(RAClientDownload, ListenerRepliesDuringTheCopy)
{
    // A large file comes in blocks; a small one (one block at most) is
    // taken whole and put on disk by the writer, the listener hearing of
    // it the same way.
    const QByteArray large = QByteArray(16384, '1') + QByteArray(16384, '2') + QByteArray(16384, '3') + "tail";
    // Exactly one block, the largest size that still counts as small; one more byte would make it
    // a file of two blocks.
    const QByteArray small = QByteArray(16384, 's');
    struct Case {
        const char* what;
        // A reference, so large and small must be declared before the table and outlive it.
        const QByteArray& data;
        // The reply to a progress call: 1 goes on, 4 goes on without further calls, 3 stops and
        // discards, 0 stops and keeps what has arrived, 2 does the same and also hands over the
        // partial data.
        std::uint8_t answer;
        bool partialCopy;
        qint64 localBytes; // -1: no file
        // Reply 1 is asked again for each block, so the large file gives 49156 / 16384 rounded up,
        // which is 4. After the other replies the first call is also the last.
        int progressCalls;
    };
    const Case cases[] = {
        {"continue", large, 1, false, large.size(), 4},
        {"continue silently", large, 4, false, large.size(), 1},
        {"stop and discard", large, 3, false, -1, 1},
        {"stop and keep", large, 0, false, 16384, 1},
        {"stop and keep, partial copy shown", large, 2, true, 16384, 1},
        {"small, continue", small, 1, false, small.size(), 1},
        {"small, continue silently", small, 4, false, small.size(), 1},
        {"small, stop and discard", small, 3, false, -1, 1},
        {"small, stop and keep", small, 0, false, small.size(), 1},
        {"small, partial copy shown", small, 2, true, small.size(), 1},
    };
    // Folders, agent and client are new for each row. With a shared mirror, a file left by one row
    // would make the next fetch an overwrite or skip it as unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dirs d;
        const QString remote = d.path("remote/big.bin");
        Write(remote, c.data);
        SetTime(remote, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
        Agent agent(d.path("scratch"));
        auto client = Connected(agent.port(), d.path("mirror"));
        client->SetAllowPartialCopy(c.partialCopy);
        IPtr<RecordingListener> listener(new RecordingListener);
        listener->copyAnswers = {c.answer};
        // The result stands for the walk: the listener decided.
        EXPECT_TRUE(client->GetFile(remote, listener)) << qPrintable(client->GetLastError());
        const QString local = MirrorOf(d.path("mirror"), remote);
        // A missing file maps to -1, so it can't be mistaken for an empty one, whose size is 0.
        EXPECT_EQ(QFileInfo::exists(local) ? QFileInfo(local).size() : -1, c.localBytes);
        EXPECT_EQ(listener->count("BytesCopied"), c.progressCalls);
        // The listener hears of the copy before its first block.
        ASSERT_GE(listener->log.size(), 2);
        EXPECT_TRUE(listener->log[0].startsWith("PreCopy ")) << qPrintable(listener->log.join('\n'));
        EXPECT_EQ(
            listener->log[1],
            QStringLiteral("BytesCopied big.bin %1/%2").arg(std::min<qint64>(c.data.size(), 16384)).arg(c.data.size()));
        // Skipped where the file was discarded. A kept part must be an exact prefix of the source,
        // and it carries the agent's time just as a full copy does.
        if (c.localBytes > 0) {
            EXPECT_EQ(Read(local), c.data.left(c.localBytes));
            EXPECT_EQ(Time(local), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
        }
        EXPECT_EQ(listener->withStream, c.partialCopy ? 1 : 0);
        if (c.partialCopy) {
            EXPECT_EQ(listener->partial, c.data.left(16384));
        }
        // No temporary file is left beside the target.
        EXPECT_EQ(Tree(QFileInfo(local).absolutePath()), c.localBytes < 0 ? "" : "big.bin");
    }
}

// The remote file spans three blocks (40000 bytes) and the listener discards it at the first, so
// the fetch ends with data outstanding. The copy already in the mirror must survive, which rules
// out truncating or writing the target before the new data are complete.
TEST(RAClientDownload, StoppedFetchKeepsTheOlderCopy)
{
    Dirs d;
    const QString remote = d.path("remote/a.bin");
    Write(remote, QByteArray(40000, 'n'));
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    const QString local = MirrorOf(d.path("mirror"), remote);
    Write(local, "older copy");
    IPtr<RecordingListener> listener(new RecordingListener);
    listener->copyAnswers = {3};
    EXPECT_TRUE(client->GetFile(remote, listener));
    EXPECT_EQ(Read(local), "older copy");
}

// An empty file has no block to report, yet it must be created, get its time and be announced
// once. Text stubs arrive with their content but under the library's name, .tbd becoming .dylib.
TEST(RAClientDownload, EmptyFilesAndTextStubs)
{
    Dirs d;
    const QString remote = d.path("remote");
    Write(remote + "/usr/lib/empty.a", QByteArray());
    SetTime(remote + "/usr/lib/empty.a", QDateTime(QDate(2019, 9, 9), QTime(9, 9, 9)));
    Write(remote + "/usr/lib/libz.tbd", "--- !tapi-tbd\n");
    Write(remote + "/usr/lib/libc++.tbd", "--- !tapi-tbd\n");
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->GetFiles(remote + "/usr/lib", false, QString(), nullptr, listener))
        << qPrintable(client->GetLastError());
    const QString local = MirrorOf(d.path("mirror"), remote) + "/usr/lib";
    EXPECT_EQ(Tree(local), Names({"empty.a", "libc++.dylib", "libz.dylib"}));
    EXPECT_EQ(QFileInfo(local + "/empty.a").size(), 0);
    EXPECT_EQ(Time(local + "/empty.a"), QDateTime(QDate(2019, 9, 9), QTime(9, 9, 9)));
    // 0/0 is the single progress call for the empty file, so a listener that counts files by
    // progress does not miss it.
    EXPECT_EQ(listener->count("BytesCopied empty.a 0/0"), 1);
    // A single stub keeps its translated name too.
    ASSERT_TRUE(client->GetFile("stub", remote + "/usr/lib/libz.tbd", nullptr));
    EXPECT_EQ(Tree(d.path("mirror/stub")), Names({"libz.dylib"}));
}

// The placeholder stands for every version folder below clang, and the version itself drops out of
// the target path: 14.0.0/include/stddef.h and 15.0.0/include/stdint.h meet in one include folder.
// The result also holds top.h, which lies beside include, so the whole version folder is walked
// although the path ends in include.
TEST(RAClientDownload, VersionedClangFolderIsFlattened)
{
    Dirs d;
    const QString clang = d.path("remote/usr/lib/clang");
    Write(clang + "/14.0.0/include/stddef.h", "14");
    Write(clang + "/15.0.0/include/stdint.h", "15");
    Write(clang + "/15.0.0/top.h", "top");
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));
    ASSERT_TRUE(client->GetFiles("clang", clang + "/%CLANGVERSION%/include", true, QString(), nullptr, nullptr))
        << qPrintable(client->GetLastError());
    EXPECT_EQ(Tree(d.path("mirror/clang")), Names({"include/", "include/stddef.h", "include/stdint.h", "top.h"}));
}

// The same failures are run without a listener, where the call returns false and sets the error,
// and with one that agrees to continue, where the call returns true and the error text reaches
// only the listener.
TEST(RAClientDownload, MissingFilesAndFoldersAndAgentRefusals)
{
    Dirs d;
    Write(d.path("remote/a.txt"), "a");
    Write(d.path("remote/b.txt"), "b");
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"));

    EXPECT_FALSE(client->GetFile(d.path("remote/none.txt"), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 4);
    EXPECT_EQ(client->GetLastError(), "File does not exist: " + d.path("remote/none.txt"));
    IPtr<RecordingListener> listener(new RecordingListener);
    listener->continueOnError = true;
    EXPECT_TRUE(client->GetFile(d.path("remote/none.txt"), listener));
    EXPECT_EQ(listener->log, QStringList{"ContinueOnError none.txt|File does not exist: " + d.path("remote/none.txt")});

    EXPECT_FALSE(client->GetFiles(d.path("remote/nodir"), true, QString(), nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 5);
    EXPECT_EQ(client->GetLastError(), "Directory does not exist: " + d.path("remote/nodir"));

    // The agent fails to deliver: the listener decides whether the walk
    // goes on.
    Agent refusing(
        d.path("scratch"),
        {{"failures", QJsonObject{{"GetFile", QJsonObject{{"kind", "false"}, {"code", 6}, {"text", "busy"}}}}}});
    // A mirror of its own, so that nothing left in the first one can affect which files this
    // client asks for.
    auto second = Connected(refusing.port(), d.path("mirror2"));
    EXPECT_FALSE(second->GetFiles(d.path("remote"), false, QString(), nullptr, nullptr));
    // The agent's own code and text come through unchanged, unlike codes 4 and 5 above, which
    // belong to a missing file and a missing folder.
    EXPECT_EQ(second->GetLastErrNo(), 6);
    EXPECT_EQ(second->GetLastError(), "busy");
    listener->log.clear();
    EXPECT_TRUE(second->GetFiles(d.path("remote"), false, QString(), nullptr, listener));
    // The entry for b.txt shows that the walk really went on after a.txt failed, and that the
    // listener is asked anew for each file.
    EXPECT_EQ(listener->log, (QStringList{"ContinueOnError a.txt|busy", "ContinueOnError b.txt|busy"}));
}

// The source trees cover a framework with a real binary, links, and a nested framework (Foo), one
// whose binary is only a text stub (Bar), and one with neither binary nor versions (NoBinary). The
// mirror is compared as a whole, so an extra file fails the test as surely as a missing one.
TEST(RAClientDownload, FrameworksWithLinksAndTextStubs)
{
    Dirs d;
    const QString S = d.path("remote/Frameworks");
    const QString foo = S + "/Foo.framework";
    Write(foo + "/Versions/A/Foo", "FOO-BINARY");
    Write(foo + "/Versions/A/Headers/Foo.h", "// foo");
    Write(foo + "/Versions/A/Libraries/libfoo.dylib", "LIBFOO");
    // The first argument is the link's text and is resolved from the folder that holds the link,
    // so "A" means Versions/A. The links below go through Current and thus need two steps to reach
    // a real file.
    ASSERT_TRUE(QFile::link("A", foo + "/Versions/Current"));
    ASSERT_TRUE(QFile::link("Versions/Current/Foo", foo + "/Foo"));
    ASSERT_TRUE(QFile::link("Versions/Current/Headers", foo + "/Headers"));
    ASSERT_TRUE(QFile::link("Versions/Current/Libraries", foo + "/Libraries"));
    Write(foo + "/libextra.dylib", "EXTRA");
    Write(foo + "/Frameworks/Inner.framework/Inner", "INNER");
    Write(foo + "/Frameworks/Inner.framework/Headers/Inner.h", "// inner");
    const QString bar = S + "/Bar.framework";
    Write(bar + "/Versions/A/Bar.tbd", "--- !tapi-tbd bar");
    Write(bar + "/Versions/A/Headers/Bar.h", "// bar");
    ASSERT_TRUE(QFile::link("A", bar + "/Versions/Current"));
    ASSERT_TRUE(QFile::link("Versions/Current/Bar.tbd", bar + "/Bar.tbd"));
    ASSERT_TRUE(QFile::link("Versions/Current/Headers", bar + "/Headers"));
    Write(bar + "/libbarextra.tbd", "--- !tapi-tbd extra");
    Write(S + "/NoBinary.framework/Headers/x.h", "// x");

    Agent agent(d.path("scratch"));
    const QString root = d.path("mirror");
    auto client = Connected(agent.port(), root);
    // With the SDK path set to the parent folder, the frameworks land in root/Frameworks and not
    // below the full remote path.
    client->SetSDKPath(d.path("remote"), QString());
    ASSERT_TRUE(client->GetFrameworkFiles(S, "Foo", false, nullptr, nullptr)) << qPrintable(client->GetLastError());
    ASSERT_TRUE(client->GetFrameworkFiles(S + "/", "Bar", false, nullptr, nullptr))
        << qPrintable(client->GetLastError());
    ASSERT_TRUE(client->GetFrameworkFiles(S, "NoBinary", false, nullptr, nullptr))
        << qPrintable(client->GetLastError());

    // The mirror as the tools expect it: link files for links, text stubs
    // under the binary's name.
    const QString expected = d.path("expected/Frameworks");
    // The link file names the final target: the remote link reads Versions/Current/Foo, and
    // Current is resolved to A. For Bar the stub's ending is dropped as well, giving
    // Versions/A/Bar.
    Write(expected + "/Foo.framework/Foo.lnk", "Versions/A/Foo");
    Write(expected + "/Foo.framework/Versions/A/Foo", "FOO-BINARY");
    Write(expected + "/Foo.framework/Versions/A/Libraries/libfoo.dylib", "LIBFOO");
    Write(expected + "/Foo.framework/libextra.dylib", "EXTRA");
    // Headers appear once, as real files at the framework's top, and are not repeated below
    // Versions/A.
    Write(expected + "/Foo.framework/Headers/Foo.h", "// foo");
    Write(expected + "/Foo.framework/Frameworks/Inner.framework/Inner", "INNER");
    Write(expected + "/Foo.framework/Frameworks/Inner.framework/Headers/Inner.h", "// inner");
    Write(expected + "/Bar.framework/Bar.lnk", "Versions/A/Bar");
    Write(expected + "/Bar.framework/Versions/A/Bar", "--- !tapi-tbd bar");
    Write(expected + "/Bar.framework/libbarextra.dylib", "--- !tapi-tbd extra");
    Write(expected + "/Bar.framework/Headers/Bar.h", "// bar");
    Write(expected + "/NoBinary.framework/Headers/x.h", "// x");
    EXPECT_EQ(DiffTrees(expected, root + "/Frameworks"), "");

    // All files: every file of the framework as the agent lists it.
    ASSERT_TRUE(client->GetFrameworkFiles(S, "Foo", true, nullptr, nullptr)) << qPrintable(client->GetLastError());
    // In this mode linked folders are followed and their files copied under the link's path, so
    // the header exists below Current too, and Foo is a plain copy of the binary, not a link file.
    EXPECT_EQ(Read(root + "/Frameworks/Foo.framework/Versions/Current/Headers/Foo.h"), "// foo");
    EXPECT_EQ(Read(root + "/Frameworks/Foo.framework/Foo"), "FOO-BINARY");

    // A filter that skips nested frameworks.
    IPtr<ScriptedFilter> filter(new ScriptedFilter);
    // Reply 2 skips the entry and everything below it while the walk goes on. The key has no
    // slash, but the filter is asked with one, which marks a folder.
    filter->answers = {{"Inner.framework", 2}};
    // The earlier fetches already put Inner.framework into the mirror; without this the check for
    // its absence would fail whatever the filter did.
    QDir(root).removeRecursively();
    ASSERT_TRUE(client->GetFrameworkFiles(S, "Foo", false, filter, nullptr));
    EXPECT_FALSE(QFileInfo::exists(root + "/Frameworks/Foo.framework/Frameworks"));
    EXPECT_TRUE(filter->asked.contains("Inner.framework/"));

    EXPECT_FALSE(client->GetFrameworkFiles(S, QString(), false, nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 15);
    EXPECT_EQ(client->GetLastError(), "Invalid framework");
}

// Removal takes remote paths and maps them to the mirror as a fetch does; the remote files are not
// touched. The steps run on one mirror and each relies on what the last one left.
TEST(RAClientDownload, LocalRemovalPrunesEmptyFoldersUpToTheRoot)
{
    Dirs d;
    const QString remote = d.path("remote");
    for (const char* n : {"a.txt", "b.txt", "c.h", "sub/d.txt", "sub/e.txt"}) Write(remote + "/" + n, n);
    Write(remote + "/other/x.txt", "x");
    Agent agent(d.path("scratch"));
    const QString root = d.path("mirror");
    auto client = Connected(agent.port(), root);
    ASSERT_TRUE(client->GetFiles(remote, true, QString(), nullptr, nullptr));
    const QString local = MirrorOf(root, remote);

    // One file, reported.
    IPtr<RecordingListener> listener(new RecordingListener);
    ASSERT_TRUE(client->RemoveLocalFile(remote + "/a.txt", listener));
    EXPECT_EQ(listener->log, QStringList{"Deleted " + local + "/|a.txt"});
    // A file that is not there: still true.
    EXPECT_TRUE(client->RemoveLocalFile(remote + "/a.txt", nullptr));

    // A filter that stops at the second entry.
    IPtr<ScriptedFilter> filter(new ScriptedFilter);
    // Reply 3 ends the walk at once: c.h itself stays, and the folders sub and other are not even
    // offered to the filter.
    filter->answers = {{"c.h", 3}};
    listener->log.clear();
    ASSERT_TRUE(client->RemoveLocalFiles(remote, true, filter, listener));
    EXPECT_EQ(filter->asked, (QStringList{"b.txt", "c.h"}));
    EXPECT_EQ(listener->log, QStringList{"Deleted " + local + "/|b.txt"});

    // A set by mask; the folder it empties goes too.
    ASSERT_TRUE(client->RemoveLocalFile(remote + "/sub/*.txt", nullptr));
    EXPECT_EQ(Tree(local), Names({"c.h", "other/", "other/x.txt"}));

    // Emptied folders go up to, not including, the system root.
    listener->log.clear();
    // This empties only other, since c.h keeps its parent in place. The next call removes c.h, and
    // then the emptied parents go one by one.
    ASSERT_TRUE(client->RemoveLocalFiles(remote + "/other", true, nullptr, listener));
    ASSERT_TRUE(client->RemoveLocalFiles(remote, true, nullptr, listener));
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(Tree(root), "");
    EXPECT_TRUE(listener->log.contains("Deleted " + local + "/other|"));
    // section('/', 1, 1) is the first component of the absolute path, for example "tmp" of
    // "/tmp/x/remote". Its removal shows that pruning climbed to the level just below the root.
    EXPECT_TRUE(listener->log.contains("Deleted " + root + "/" + remote.section('/', 1, 1) + "|"));

    // A link in the mirror is removed as a link: what it points to stays.
    Write(d.path("precious/keep.txt"), "keep");
    // The pruning above removed this folder, so it has to be made again before a link can be put
    // into it.
    QDir().mkpath(local);
    ASSERT_TRUE(QFile::link(d.path("precious"), local + "/link"));
    ASSERT_TRUE(client->RemoveLocalFiles(remote, true, nullptr, nullptr));
    EXPECT_EQ(Read(d.path("precious/keep.txt")), "keep");
    // exists() follows links, and the target folder is still there, so false can only mean that
    // the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(local + "/link"));
    // Nothing outside the root is named.
    EXPECT_FALSE(client->RemoveLocalFile("/../../" + d.path("precious/keep.txt"), nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 9);
    EXPECT_EQ(Read(d.path("precious/keep.txt")), "keep");
}

// Names reach the client in two ways, from a folder listing and from the path in the FileExists
// answer, and both are checked against the local folder. The mirror sits one level down, in top,
// so that a name climbing one step too far lands where the test looks.
TEST(RAClientDownload, NamesFromTheAgentNeverLeaveTheMirror)
{
    Dirs d;
    const QString remote = d.path("remote");
    QDir().mkpath(remote);
    // A listing is a flat array: the folder first, then six strings for each file. The five names
    // below give 31 elements; an entry with another number of fields would shift those after it.
    auto entry = [](const QString& name) { return QJsonArray{name, "32", QString::number(kTSDate), "0", "3", "f"}; };
    QJsonArray listing{remote};
    // The forms differ on purpose: climbing with backslashes, an absolute path, a climb hidden
    // behind a plain folder, a bare "..", and last an ordinary name that must still arrive.
    for (const QString& n : {QStringLiteral("..\\..\\evil1.txt"), QStringLiteral("/evil2.txt"),
                             QStringLiteral("sub/../../evil3.txt"), QStringLiteral(".."), QStringLiteral("ok.txt")})
        for (const auto& v : entry(n)) listing.append(v);
    const QJsonObject scripts{
        {"ListFilesEx", QJsonObject{{"result", listing}}},
        {"GetFile", QJsonObject{{"streamBytes", 3}, {"out", QJsonObject{{"Size", 3}}}}},
        // The agent rewrites the asked path into one that climbs out.
        {"FileExists",
         QJsonObject{
             {"out", QJsonObject{{"Path", "\\..\\..\\..\\evil4.txt"}, {"TSDate", kTSDate}, {"TSTime", 0}, {"Size", 3}}},
             {"result", true}}},
    };
    Agent agent(d.path("scratch"), {{"scripts", scripts}});
    const QString root = d.path("top/mirror");
    auto client = Connected(agent.port(), root);

    // Without a listener the first such name ends the walk.
    EXPECT_FALSE(client->GetFiles(remote, false, QString(), nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 9);
    EXPECT_EQ(client->GetLastError(),
              "The agent named a file outside the local folder: " + kx::toWindowsPath(remote) + "\\..\\..\\evil1.txt");
    // With one that lets the walk go on, only the plain name arrives.
    IPtr<RecordingListener> listener(new RecordingListener);
    listener->continueOnError = true;
    ASSERT_TRUE(client->GetFiles(remote, false, QString(), nullptr, listener));
    // Four of the five names are refused, each reported on its own, and ok.txt is not among them.
    EXPECT_EQ(listener->count("ContinueOnError"), 4);
    // The same listing with a given destination, because the target path is then built from
    // another base.
    ASSERT_TRUE(client->GetFiles("dest", remote, false, "*", nullptr, listener));
    EXPECT_FALSE(client->GetFile(remote + "/a.txt", nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 9);

    // Everything that was written lies in the mirror.
    const QStringList written = TreeListing(d.path("top"));
    for (const QString& w : written) EXPECT_TRUE(w.startsWith("mirror/")) << qPrintable(w);
    EXPECT_TRUE(written.contains("mirror" + remote + "/ok.txt"));
    EXPECT_TRUE(written.contains("mirror/dest/ok.txt"));
    for (const QString& w : written) EXPECT_FALSE(w.contains("evil")) << qPrintable(w);
    // A search of the whole temporary folder, which also catches a name that climbed past top.
    EXPECT_EQ(Names(TreeListing(d.path("")).filter("evil")), "");
}

TEST(RAClientDownload, CallerHeldFileSystemIsUsedBothWays)
{
    Dirs d;
    IPtr<MemoryFileSystem> fs(new MemoryFileSystem);
    const QString localFile = d.path("local/a.txt");
    Write(localFile, "on disk");
    // The same name holds other data here than on disk, so the uploaded content tells which of the
    // two was read.
    fs->files[localFile] = "from the caller's file system";
    fs->times[localFile] = kPackedTime;
    Write(d.path("remote/r.txt"), "remote");
    Agent agent(d.path("scratch"));
    auto client = Connected(agent.port(), d.path("mirror"), "Linux64", fs);

    ASSERT_TRUE(client->PutFile(".\\", localFile, 0, QString(), nullptr)) << qPrintable(client->GetLastError());
    EXPECT_EQ(Read(d.path("scratch/a.txt")), "from the caller's file system");
    // The packed seconds field counts in steps of two, so the 3 in kPackedTime comes out as 6
    // seconds.
    EXPECT_EQ(Time(d.path("scratch/a.txt")), QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
    TDateTime t = 0;
    std::int64_t size = 0;
    EXPECT_TRUE(client->GetFileInfo(localFile, t, size));
    // The length of the text held in memory; the file on disk has 7 bytes.
    EXPECT_EQ(size, 29);

    ASSERT_TRUE(client->GetFile(d.path("remote/r.txt"), nullptr)) << qPrintable(client->GetLastError());
    // The memory file system finds files by exact name, so the key must be spelled as the client
    // spells it, with links in the root's path resolved.
    const QString target = QFileInfo(d.path("mirror")).canonicalFilePath() + d.path("remote/r.txt");
    // value() leaves the table alone, while operator[] would add an empty entry for a missing
    // name.
    EXPECT_EQ(fs->files.value(target), "remote");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(fs->begun, 2);
    EXPECT_EQ(fs->ended, 2);
}

// The folder named clash makes one of three files impossible to create. Files before it must be
// intact, the folder's content must stay, and the failure must reach the caller although the
// writing runs apart from the walk.
TEST(RAClientDownload, ALocalWriteFailureFailsTheFetch)
{
    Dirs d;
    const QString remote = d.path("remote");
    Write(remote + "/a.txt", "a");
    Write(remote + "/clash", "small file");
    Write(remote + "/z.txt", "z");
    Agent agent(d.path("scratch"));
    const QString root = d.path("mirror");
    auto client = Connected(agent.port(), root);
    // A folder stands where the file must go.
    Write(root + remote + "/clash/keep.txt", "keep");

    // Without a listener small files are written while the walk goes on;
    // the failure is the walk's result.
    EXPECT_FALSE(client->GetFiles(remote, false, QString(), nullptr, nullptr));
    EXPECT_EQ(client->GetLastErrNo(), 9);
    EXPECT_TRUE(client->GetLastError().startsWith("Cannot create file \"" + root + remote + "/clash\""))
        << qPrintable(client->GetLastError());
    EXPECT_EQ(Read(root + remote + "/a.txt"), "a");
    EXPECT_EQ(Read(root + remote + "/clash/keep.txt"), "keep");

    // With a listener as well: the failure is the walk's result, and the
    // walk stops once the writer has reported it.  A file fetched in the
    // meantime is there whole.
    QFile::remove(root + remote + "/a.txt");
    QFile::remove(root + remote + "/z.txt");
    IPtr<RecordingListener> listener(new RecordingListener);
    EXPECT_FALSE(client->GetFiles(remote, false, QString(), nullptr, listener));
    EXPECT_EQ(client->GetLastErrNo(), 9);
    EXPECT_TRUE(client->GetLastError().startsWith("Cannot create file \"" + root + remote + "/clash\""))
        << qPrintable(client->GetLastError());
    EXPECT_EQ(Read(root + remote + "/a.txt"), "a");
    EXPECT_EQ(Read(root + remote + "/clash/keep.txt"), "keep");
    // Whether z.txt is fetched depends on how soon the writer reports the failure, so its presence
    // is left open and only its content is checked.
    if (QFileInfo::exists(root + remote + "/z.txt")) {
        EXPECT_EQ(Read(root + remote + "/z.txt"), "z");
    }
    // The listener is not asked about a local write failure, so it can't turn this one into a
    // success as it can with an agent's refusal.
    EXPECT_EQ(listener->count("ContinueOnError"), 0);
}
