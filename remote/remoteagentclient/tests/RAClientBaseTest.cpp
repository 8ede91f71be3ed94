// Records, enumerations, interfaces, archive-file marker and adapters of
// the agent client.
#include "remoteagentclient/RAClientBase.h"

#include <gtest/gtest.h>

using namespace RAClientBase;

TEST(RAClientBase, ArchiveFileMarker)
{
    EXPECT_EQ(FormArchiveFileName("a.txt", 0), QStringLiteral("a.txt.__RA0"));
    EXPECT_EQ(FormArchiveFileName("lib.so", 1000), QStringLiteral("lib.so.__RA1000"));
    // A size of -1 is written as "*" rather than as a number. The table below reads "*" back as
    // -1, so the value survives a round trip.
    EXPECT_EQ(FormArchiveFileName("a.txt", -1), QStringLiteral("a.txt.__RA*"));

    // In a row, size -1 means that no usable size was found. The marker text may still be cut off
    // then: "a.txt.__RA12x" gives -1 but becomes "a.txt".
    struct Case {
        const char* name;
        std::int64_t size;
        const char* without;
    };
    const Case cases[] = {
        {"a.txt.__RA3000000000", -1, "a.txt"}, // beyond 32 bits
        {"a.txt.__RA12x", -1, "a.txt"},
        {"a.txt", -1, "a.txt"},
        {"a.__RA-5", -5, "a"},
        {"lib.so.__RA1000", 1000, "lib.so"},
        {"a.txt.__RA*", -1, "a.txt"},
        {"dir.__RA7/file", -1, "dir.__RA7/file"}, // a folder's dot does not count
        {"x\\dir.__RA7\\file.txt", -1, "x\\dir.__RA7\\file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetArchiveFileSize(c.name), c.size);
        EXPECT_EQ(RemoveArchiveFileMarker(c.name), QString::fromLatin1(c.without));
        // Both outputs start with values that no row expects after a failed lookup, so the call
        // has to write them itself: an empty name and -1.
        QString newName = QStringLiteral("junk");
        std::int64_t size = 0;
        EXPECT_EQ(HasArchiveFileMarker(c.name, newName, size), c.size != -1);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(newName, c.size == -1 ? QString() : QString::fromLatin1(c.without));
    }
}

TEST(RAClientBase, InterfaceIdsAndEnumerations)
{
    // The ids are compared as literal text, because an accidental edit to one of them would still
    // compile.
    EXPECT_EQ(IConnectionListener::IID.toString(), QStringLiteral("{338D650B-3914-47DD-AE4A-77AD973F93F4}"));
    EXPECT_EQ(IFileListener::IID.toString(), QStringLiteral("{116B92F7-13DE-4C73-AD0C-C18DED3CFE52}"));
    EXPECT_EQ(IFileIteration::IID.toString(), QStringLiteral("{B3161FDB-1014-41F2-BB7B-C506090A1A1D}"));
    EXPECT_EQ(IProgressListener::IID.toString(), QStringLiteral("{12D5B8DB-FC65-40E7-A8AF-682DF6EED027}"));
    EXPECT_EQ(IVirtualFile::IID.toString(), QStringLiteral("{12A93091-4C18-4045-BBAF-092F4F6E7B59}"));
    EXPECT_EQ(PROGRESS_LISTENER_GDBSERVER, 7);
    EXPECT_EQ(PROGRESS_LISTENER_INSTALL, 5);
    EXPECT_EQ(pLinux, 3);
    EXPECT_EQ(dtSimulator, 2);
    EXPECT_EQ(btAppStore, 2);
    EXPECT_EQ(FRAMEWORK, 3);
    EXPECT_EQ(XcodePlatformNames[piPhoneSimulator], QStringLiteral("iPhoneSimulator"));

    TRAException e(QStringLiteral("gone"), 0x209);
    // The text given to the constructor lands in LastError, while Message stays empty. Code that
    // reports this exception has to read LastError.
    EXPECT_TRUE(e.Message().isEmpty());
    EXPECT_EQ(e.LastError(), QStringLiteral("gone"));
    EXPECT_EQ(e.LastErrNo(), 0x209);

    TRAPathItem p{"a", "b", true, "c", "d"};
    // Every member starts out filled, so a member that Init forgets to clear shows up below.
    p.Init();
    EXPECT_TRUE(p.Path.isEmpty() && p.MaskOrFramework.isEmpty() && p.DestDir.isEmpty() && p.Flags.isEmpty());
    EXPECT_FALSE(p.IncludeSubDir);
}

namespace {

// The inner filter for the adapter test. Its answer 3 and flag value 9 differ from what the
// adapter gives by itself, so a forwarded call can be told from a local decision.
class Filter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    std::uint8_t Accept(const QString&, const QString& Name, bool, std::int32_t& Flags) override
    {
        Flags = 9;
        return Name == QLatin1String("skip.tbd") ? 2 : 3;
    }
};

// A file system whose Open raises and whose Read answers a fixed value.
class Fs : public TInterfacedObject, public IVirtualFile {
public:
    KX_INTERFACES(IVirtualFile)
    bool openRaises = false;
    // 0xFFFFFFFF stands for a failed read. Read then leaves the buffer untouched.
    std::uint32_t readAnswer = 0;
    bool readRaises = false;
    // The start value is neither the handle 4 of a good Open nor the -1 of a failed one, so a Read
    // that was not forwarded is noticed.
    std::int32_t lastReadHandle = 12345;
    int closes = 0;
    int flushes = 0;
    std::int32_t Open(const QString&, std::int32_t, bool NeedBOM) override
    {
        EXPECT_FALSE(NeedBOM);
        if (openRaises) throw Exception(QStringLiteral("cannot open"));
        return 4;
    }
    std::int32_t Close(std::int32_t) override
    {
        // Counted before the throw, so the attempt shows even though the call fails.
        ++closes;
        throw Exception(QStringLiteral("close fails"));
    }
    std::uint32_t Read(std::int32_t Handle, void* Buffer, std::uint32_t Count) override
    {
        lastReadHandle = Handle;
        if (readRaises) throw Exception(QStringLiteral("read fails"));
        // Limited to the smaller of the two sizes, so an answer larger than Count cannot write
        // past the caller's buffer.
        if (readAnswer != 0xFFFFFFFFu) std::memset(Buffer, 'x', std::min(Count, readAnswer));
        return readAnswer;
    }
    std::uint32_t Write(std::int32_t, void*, std::uint32_t Count) override { return Count; }
    std::int32_t Seek(std::int32_t, std::int32_t Offset, std::int32_t Origin) override
    {
        // Origin 2 seeks from the end and answers 100 whatever the offset. The stream's size() is
        // checked against that value.
        return Origin == 2 ? 100 : Offset;
    }
    void Flush(std::int32_t) override { ++flushes; }
    std::int32_t FileInfo(const QString&, std::int32_t&, std::int32_t&) override { return 0; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
};

} // namespace

TEST(RAClientBase, FileIterationAdapters)
{
    IPtr<IFileIteration> framework(new TFrameworkFileIterationAdapter(QStringLiteral("Foo.tbd"), nullptr));
    std::int32_t flags = 0;
    // Without an inner filter the adapter answers 2 for its own name and 1 for another.
    EXPECT_EQ(framework->Accept("d", "Foo.tbd", false, flags), 2);
    EXPECT_EQ(framework->Accept("d", "Bar.tbd", false, flags), 1);

    IPtr<IFileIteration> wrapped(
        new TFrameworkFileIterationAdapter(QStringLiteral("Foo.tbd"), IPtr<IFileIteration>(new Filter)));
    // Filter would answer 3 for this name, so the 2 shows that the adapter's own name is decided
    // first. Other names go to the inner filter.
    EXPECT_EQ(wrapped->Accept("d", "Foo.tbd", false, flags), 2);
    EXPECT_EQ(wrapped->Accept("d", "skip.tbd", false, flags), 2);
    EXPECT_EQ(wrapped->Accept("d", "Bar.tbd", false, flags), 3);
    // The 9 was set by Filter, so the adapter passes the flags reference through to it.
    EXPECT_EQ(flags, 9);

    IPtr<IFileIteration> all(new TFileIterationAdapter(5));
    flags = 0;
    EXPECT_EQ(all->Accept("d", "x", true, flags), 1);
    EXPECT_EQ(flags, 5);
}

TEST(RAClientBase, VirtualFileStream)
{
    IPtr<Fs> fs(new Fs);
    fs->openRaises = true;
    fs->readAnswer = 3;
    {
        // The test keeps its own reference to the file system, so the counters can still be read
        // after the stream is gone.
        TVirtualFileStream s(IPtr<IVirtualFile>(fs.get()), QStringLiteral("a"), 0);
        // The exception from Open does not leave the constructor. The stream exists with handle
        // -1.
        EXPECT_EQ(s.Handle(), -1);
        char buf[8];
        EXPECT_EQ(s.read(buf, sizeof buf), 3); // what the file system answers for that handle
        EXPECT_EQ(fs->lastReadHandle, -1);
        fs->readAnswer = 0xFFFFFFFFu;
        // The failure value must not reach the caller as a huge or negative length, so it is
        // turned into 0, as is the exception below.
        EXPECT_EQ(s.read(buf, sizeof buf), 0);
        fs->readRaises = true;
        EXPECT_EQ(s.read(buf, sizeof buf), 0);
    }
    EXPECT_EQ(fs->flushes, 1); // destruction flushes and closes, ignoring failures
    // Open had failed and the handle was -1, yet flush and close were both still called once.
    EXPECT_EQ(fs->closes, 1);

    fs->openRaises = false;
    TVirtualFileStream w(IPtr<IVirtualFile>(fs.get()), QStringLiteral("b"), 1);
    EXPECT_EQ(w.Handle(), 4);
    EXPECT_EQ(w.write("abc", 3), 3);
    EXPECT_EQ(w.size(), 100);
}
