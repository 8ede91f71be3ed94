// The flat C interface's handle registry and callback-record adapters,
// called as an outside program calls them (the C functions, nothing else):
// null, foreign and stale handles are refused without being touched, blocks
// go back only once, and a null or incomplete record leaves the operation
// without that listener, filter or virtual file.
#include "remoteagentclient/remoteagentclient_flat.h"
#include "standinagent/StandInAgentProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A page that faults on any access: a handle pointing there proves that the
// interface never dereferences what it was given.
class GuardPage {
public:
    // The mapping is anonymous, so it has no file: descriptor -1 and offset 0. The length given
    // here must be the one given back to munmap.
    GuardPage() : page_(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~GuardPage() { munmap(page_, 4096); }
    template <class H>
    H As() const
    {
        // The same address can pose as a client, a factory, a stream or a memory block, so one
        // page serves the tests of all four registries' answers. It may only be compared and
        // passed on, never read.
        return reinterpret_cast<H>(page_);
    }

private:
    void* page_;
};

using Agent = StandInAgentProcess;

// A factory and one client of it, freed at the end.
struct FlatClient {
    // A constructor cannot use ASSERT_*, which returns from the function it stands in, so a
    // failure here is recorded and the test goes on with whatever handles it has. The virtual file
    // record is given at creation; Connect has no place for it.
    explicit FlatClient(const char* name = "flat", const TVirtualFileCallback* vfs = nullptr)
    {
        EXPECT_EQ(TRAClientFactory_GetInstance(&factory), 1);
        EXPECT_EQ(TRAClientFactory_CreateClient(factory, name, vfs, &client), 1);
    }
    ~FlatClient()
    {
        // A test that frees the client itself passes c.client, which TRAClient_Free sets to null,
        // so the client is not freed a second time here. The factory is left alone: GetInstance
        // hands out one shared instance, and freeing it would end the clients of every other
        // holder.
        if (client) TRAClient_Free(&client);
    }
    // Connects without a connection listener, so a failure comes back after a single attempt
    // instead of asking for retries.
    bool Connect(int port)
    {
        TRAClient_SetPlatform(client, "Linux64");
        return TRAClient_Connect(client, "127.0.0.1", port, nullptr, nullptr) == 1;
    }
    // Kept so that a test can create further clients, or pass it where another kind of handle
    // belongs.
    TRAClientFactoryHandle factory = nullptr;
    TRAClientHandle client = nullptr;
};

// Opening a file for writing does not create its folders, so they are made first. ASSERT_TRUE
// leaves only this helper, and the calling test continues. The QFile closes on return, which puts
// the data on disk before an upload or listing looks for it.
void WriteTestFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every client function, called with one handle; each must answer 0.
std::vector<std::pair<const char*, std::function<TRABool(TRAClientHandle)>>> ClientCalls()
{
    // The output variables are static because the lambdas run after this function has returned
    // and, having no captures, can name only statics. Their values are not looked at; only the
    // answer of each call counts.
    static char* text;
    static std::int32_t n;
    static TRABool b;
    static TFileInfo* files;
    static TEnvVarInfo* vars;
    static std::uintptr_t handle;
    // The name goes into the failure message. A client function added to the interface needs a row
    // here, or the refusal test will not cover it.
    return {
        {"GetHostName", [](TRAClientHandle h) { return TRAClient_GetHostName(h, &text); }},
        {"GetPort", [](TRAClientHandle h) { return TRAClient_GetPort(h, &n); }},
        {"GetName", [](TRAClientHandle h) { return TRAClient_GetName(h, &text); }},
        {"IsConnected", [](TRAClientHandle h) { return TRAClient_IsConnected(h, &b); }},
        {"GetSysRoot", [](TRAClientHandle h) { return TRAClient_GetSysRoot(h, &text); }},
        {"SetSysRoot", [](TRAClientHandle h) { return TRAClient_SetSysRoot(h, "/tmp"); }},
        {"SetPlatform", [](TRAClientHandle h) { return TRAClient_SetPlatform(h, "Linux64"); }},
        {"Connect", [](TRAClientHandle h) { return TRAClient_Connect(h, "127.0.0.1", 1, nullptr, nullptr); }},
        {"Disconnect", [](TRAClientHandle h) { return TRAClient_Disconnect(h); }},
        {"PutFile", [](TRAClientHandle h) { return TRAClient_PutFile(h, "/etc/hostname", 0, "", nullptr, nullptr); }},
        {"PutFileEx",
         [](TRAClientHandle h) { return TRAClient_PutFileEx(h, "d", "/etc/hostname", 0, "", nullptr, nullptr); }},
        {"PutFiles", [](TRAClientHandle h) { return TRAClient_PutFiles(h, "/etc", 0, nullptr, nullptr, nullptr); }},
        {"PutFilesEx",
         [](TRAClientHandle h) { return TRAClient_PutFilesEx(h, "d", "/etc", 0, nullptr, nullptr, nullptr); }},
        {"GetFile", [](TRAClientHandle h) { return TRAClient_GetFile(h, "a.txt", nullptr, nullptr); }},
        {"GetFiles", [](TRAClientHandle h) { return TRAClient_GetFiles(h, "d", 0, "*", nullptr, nullptr, nullptr); }},
        {"Run", [](TRAClientHandle h) { return TRAClient_Run(h, "/bin/true", "", "", 0, nullptr, "", "", &n); }},
        {"RunEx", [](TRAClientHandle h) { return TRAClient_RunEx(h, "/bin", "true", "", "", 0, nullptr, "", "", &n); }},
        {"Debug", [](TRAClientHandle h) { return TRAClient_Debug(h, "", 0, &handle, &n, &n); }},
        {"ListFiles", [](TRAClientHandle h) { return TRAClient_ListFiles(h, "d", 0x1FF, 1, &n, &files, &text); }},
        {"GetEnvEx", [](TRAClientHandle h) { return TRAClient_GetEnvEx(h, &n, &vars); }},
        {"GetEnv", [](TRAClientHandle h) { return TRAClient_GetEnv(h, "PATH", &text); }},
        {"SetEnv", [](TRAClientHandle h) { return TRAClient_SetEnv(h, "A", "B"); }},
        {"GetLastError", [](TRAClientHandle h) { return TRAClient_GetLastError(h, &text); }},
    };
}

} // namespace

// ---- the handle registry ----------------------------------------------------------------

TEST(RAClientFlatHandles, NullForeignAndUnmappedHandlesAreRefusedByEveryFunction)
{
    GuardPage guard;
    // Readable memory that is no handle: looking inside would not crash here, so only a wrong
    // answer can show it. The guard page covers the opposite case.
    int local = 0;
    const std::vector<std::pair<const char*, TRAClientHandle>> handles{
        {"null", nullptr},
        {"stack address", reinterpret_cast<TRAClientHandle>(&local)},
        {"unmapped page", guard.As<TRAClientHandle>()},
    };
    // EXPECT rather than ASSERT, so that one function that accepts a bad handle does not hide the
    // others.
    for (const auto& [what, handle] : handles)
        for (const auto& [name, call] : ClientCalls()) EXPECT_EQ(call(handle), 0) << name << " with " << what;

    // The outputs start with values other than the expected ones (7 against -1, 1 against 0),
    // which proves that a refused call still writes them.
    std::int32_t port = 7;
    EXPECT_EQ(TRAClient_GetPort(guard.As<TRAClientHandle>(), &port), 0);
    EXPECT_EQ(port, -1);
    TRABool connected = 1;
    EXPECT_EQ(TRAClient_IsConnected(guard.As<TRAClientHandle>(), &connected), 0);
    EXPECT_EQ(connected, 0);

    // A refused free leaves the caller's variable as it was, while a successful one sets it to
    // null.
    TRAClientHandle client = guard.As<TRAClientHandle>();
    EXPECT_EQ(TRAClient_Free(&client), 0);
    EXPECT_EQ(client, guard.As<TRAClientHandle>());
    TRAClientFactoryHandle factory = guard.As<TRAClientFactoryHandle>();
    // Creation differs from freeing here: client still holds the page's address from above, and
    // the refused call clears it to null.
    EXPECT_EQ(TRAClientFactory_CreateClient(factory, "x", nullptr, &client), 0);
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(TRAClientFactory_Free(&factory), 0);
    EXPECT_EQ(factory, guard.As<TRAClientFactoryHandle>());
    TRAClientFactoryHandle none = nullptr;
    EXPECT_EQ(TRAClientFactory_Free(&none), 0);
}

TEST(RAClientFlatHandles, FactoryHandleIsNotAClientHandleNorTheOtherWayRound)
{
    // Both handles are live, so the refusals below come from the kind of handle and not from its
    // age.
    FlatClient c;
    std::int32_t port = 0;
    EXPECT_EQ(TRAClient_GetPort(reinterpret_cast<TRAClientHandle>(c.factory), &port), 0);
    TRAClientHandle other = nullptr;
    EXPECT_EQ(TRAClientFactory_CreateClient(reinterpret_cast<TRAClientFactoryHandle>(c.client), "x", nullptr, &other),
              0);
    // The client still answers after its handle was misused. 64211 is the port it reports when no
    // connect has given it one.
    EXPECT_EQ(TRAClient_GetPort(c.client, &port), 1);
    EXPECT_EQ(port, 64211);
}

TEST(RAClientFlatHandles, FreedClientStaysRefusedAlsoAfterNewClientsAreMade)
{
    FlatClient c("first");
    // TRAClient_Free clears only the variable it is given, so a copy is needed to try the old
    // handle again.
    TRAClientHandle stale = c.client;
    ASSERT_EQ(TRAClient_Free(&c.client), 1);
    EXPECT_EQ(c.client, nullptr);
    EXPECT_EQ(TRAClient_Free(&stale), 0);

    // New clients (which may well reuse the freed memory) get new handles.
    std::vector<TRAClientHandle> fresh(8);
    // All eight stay alive together, which gives the allocator more chances to hand out the freed
    // memory. If a handle came back with it, the stale copy would quietly reach a stranger's
    // client.
    for (auto& h : fresh) {
        ASSERT_EQ(TRAClientFactory_CreateClient(c.factory, "second", nullptr, &h), 1);
        EXPECT_NE(h, stale);
    }
    char* name = nullptr;
    EXPECT_EQ(TRAClient_GetName(stale, &name), 0);
    EXPECT_EQ(name, nullptr);
    // The destructor of c knows only c.client, which is null by now, so these are freed by hand.
    for (auto& h : fresh) EXPECT_EQ(TRAClient_Free(&h), 1);
}

TEST(RAClientFlatHandles, FreeingTheFactoryEndsItsClientsAndTheFactoryHandle)
{
    // Plain handles instead of FlatClient, since here the factory itself is freed and its clients
    // go with it.
    TRAClientFactoryHandle factory = nullptr;
    ASSERT_EQ(TRAClientFactory_GetInstance(&factory), 1);
    // Instances are not counted: after two GetInstance calls a single free below is enough to end
    // the factory, and its copy is refused from then on.
    TRAClientFactoryHandle same = nullptr;
    ASSERT_EQ(TRAClientFactory_GetInstance(&same), 1);
    EXPECT_EQ(same, factory);
    TRAClientHandle a = nullptr, b = nullptr;
    ASSERT_EQ(TRAClientFactory_CreateClient(factory, "a", nullptr, &a), 1);
    ASSERT_EQ(TRAClientFactory_CreateClient(factory, "b", nullptr, &b), 1);

    TRAClientFactoryHandle stale = factory;
    ASSERT_EQ(TRAClientFactory_Free(&factory), 1);
    EXPECT_EQ(factory, nullptr);
    TRABool connected = 1;
    EXPECT_EQ(TRAClient_IsConnected(a, &connected), 0);
    // A client already ended through its factory cannot be freed again on its own.
    EXPECT_EQ(TRAClient_Free(&b), 0);
    TRAClientHandle c = nullptr;
    EXPECT_EQ(TRAClientFactory_CreateClient(stale, "c", nullptr, &c), 0);
    EXPECT_EQ(TRAClientFactory_Free(&stale), 0);

    // A new instance gets a new handle.
    ASSERT_EQ(TRAClientFactory_GetInstance(&factory), 1);
    EXPECT_NE(factory, stale);
    EXPECT_EQ(TRAClientFactory_Free(&factory), 1);
}

// ---- blocks and streams ---------------------------------------------------------------------

TEST(RAClientFlatMemory, BlocksGoBackOnceAndForeignPointersAreLeftAlone)
{
    FlatClient c("memory");
    char* name = nullptr;
    ASSERT_EQ(TRAClient_GetName(c.client, &name), 1);
    EXPECT_STREQ(name, "memory");
    // The first release sets name to null, so the second attempt needs its own copy of the
    // address. That copy is afterwards only compared, not read.
    char* copy = name;
    EXPECT_EQ(TRAMemory_Deallocate(reinterpret_cast<void**>(&name)), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(TRAMemory_Deallocate(reinterpret_cast<void**>(&copy)), 0); // already freed
    EXPECT_NE(copy, nullptr);

    // Memory from the program's own heap is not a block of the interface: the call answers 0,
    // leaves the pointer alone, and std::free still has to release it.
    void* foreign = std::malloc(16);
    void* kept = foreign;
    EXPECT_EQ(TRAMemory_Deallocate(&foreign), 0);
    EXPECT_EQ(foreign, kept);
    std::free(foreign);

    GuardPage guard;
    void* unmapped = guard.As<void*>();
    EXPECT_EQ(TRAMemory_Deallocate(&unmapped), 0);
    // A null block counts as released and answers 1, but a null address of the variable itself is
    // refused with 0.
    void* none = nullptr;
    EXPECT_EQ(TRAMemory_Deallocate(&none), 1);
    EXPECT_EQ(TRAMemory_Deallocate(nullptr), 0);
}

TEST(RAClientFlatMemory, TextsAreAnsiCopies)
{
    FlatClient c("caf\xe9"); // Windows-1252 for "café"
    char* name = nullptr;
    ASSERT_EQ(TRAClient_GetName(c.client, &name), 1);
    // The comparison is by bytes: in UTF-8 the last letter would be the two bytes C3 A9 instead of
    // the single E9.
    EXPECT_STREQ(name, "caf\xe9");
    TRAMemory_Deallocate(reinterpret_cast<void**>(&name));
}

// The texts of a listing and of the environment lie in the one block that
// holds the records, one after the other in record order, each in the ANSI
// code page ("?" for a character it lacks).
TEST(RAClientFlatMemory, ListsAreOneBlockOfRecordsAndAnsiTexts)
{
    // Both variables reach the agent as Unicode. The first fits the ANSI code page; the second has
    // two characters that do not, so its value comes back as two question marks.
    Agent agent({}, {"--env", QString::fromUtf8("CAF\u00c9=caf\u00e9"), "--env", QString::fromUtf8("JP=\u65e5\u672c")});
    FlatClient c("lists");
    ASSERT_TRUE(c.Connect(agent.port()));
    for (const char* name : {"plain.txt", "caf\u00e9.txt", "\u65e5\u672c.txt"})
        WriteTestFile(agent.scratch() + "/names/" + QString::fromUtf8(name), "x");

    std::int32_t count = 0;
    TFileInfo* files = nullptr;
    char* dir = nullptr;
    ASSERT_EQ(TRAClient_ListFiles(c.client, "names", 0x1EF, 1, &count, &files, &dir), 1);
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    // Pointer arithmetic in whole records: with three files the first text is expected right
    // behind the third record.
    const char* next = reinterpret_cast<const char*>(files + count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Compares addresses, not texts, so it checks where the name lies in the block.
        EXPECT_EQ(files[i].Name, next) << i;
        names.emplace_back(files[i].Name);
        next += names.back().size() + 1;
    }
    // Sorted so that the check does not depend on the order in which the agent lists the folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"??.txt", "caf\xe9.txt", "plain.txt"}));
    // One release covers the records and their texts; the names were copied into strings before.
    // The folder text is a block of its own and goes back separately.
    TRAMemory_Deallocate(reinterpret_cast<void**>(&files));
    TRAMemory_Deallocate(reinterpret_cast<void**>(&dir));

    TEnvVarInfo* vars = nullptr;
    ASSERT_EQ(TRAClient_GetEnvEx(c.client, &count, &vars), 1);
    next = reinterpret_cast<const char*>(vars + count);
    std::vector<std::string> pairs;
    for (std::int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(vars[i].Name, next) << i;
        next += std::strlen(vars[i].Name) + 1;
        EXPECT_EQ(vars[i].Value, next) << i;
        next += std::strlen(vars[i].Value) + 1;
        pairs.push_back(std::string(vars[i].Name) + "=" + vars[i].Value);
    }
    // Only the two pairs passed in are looked for, as the environment may hold others.
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), "CAF\xc9=caf\xe9"), pairs.end());
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), "JP=??"), pairs.end());
    TRAMemory_Deallocate(reinterpret_cast<void**>(&vars));
}

TEST(RAClientFlatStreams, ReadRefusesStreamsItDidNotHandOut)
{
    GuardPage guard;
    char buffer[8];
    int local = 0;
    // A refused stream answers -1, unlike the 0 with which the client functions refuse a handle.
    EXPECT_EQ(TRAFile_Read(nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(TRAFile_Read(reinterpret_cast<TRAStreamHandle>(&local), buffer, sizeof buffer), -1);
    EXPECT_EQ(TRAFile_Read(guard.As<TRAStreamHandle>(), buffer, sizeof buffer), -1);
}

// ---- callback-record adapters -------------------------------------------------------------------

namespace {

int gRetries = 0;
// Counts twice: through the user pointer, which shows that the caller's pointer arrives, and in
// the global, which decides. The first and second question get yes, the third no.
TRABool RetryTwice(void* user)
{
    ++*static_cast<int*>(user);
    return ++gRetries <= 2 ? 1 : 0;
}
TRABool NoAbort(void*) { return 0; }

} // namespace

TEST(RAClientFlatAdapters, ConnectionListenerIsUsedOnlyWhenComplete)
{
    struct Case {
        const char* what;
        TConnectionListenerCallback record;
        bool useRecord;
        int expectedRetryQuestions;
    };
    // The incomplete records still hold one working function. In the row without Abort, a count of
    // 0 shows that the whole record is dropped, not just the missing part.
    const Case cases[] = {
        {"complete", {RetryTwice, NoAbort}, true, 3},
        {"no Abort", {RetryTwice, nullptr}, true, 0},
        {"no Retry", {nullptr, NoAbort}, true, 0},
        {"no record", {}, false, 0},
    };
    for (const Case& k : cases) {
        FlatClient c("retry");
        // Must start at 0 for each case: the complete record leaves it at 3, and the next one
        // would then be told no at its first question.
        gRetries = 0;
        int asked = 0;
        // Nothing listens on port 1: every attempt fails at once.
        EXPECT_EQ(TRAClient_Connect(c.client, "127.0.0.1", 1, k.useRecord ? &k.record : nullptr, &asked), 0) << k.what;
        // A complete record is asked after each failed attempt (true, true,
        // false: three attempts); without one there is one attempt.
        EXPECT_EQ(asked, k.expectedRetryQuestions) << k.what;
    }
}

namespace {

struct ListenerLog {
    int preCopy = 0;
    int bytesCopied = 0;
    std::vector<std::string> names;
};
// PreCopy gets no user pointer, so it reaches its log through this global. It points to a log on
// the test's stack and must be set before each call that may report.
ListenerLog* gLog = nullptr;

TRABool Overwrite(const char*, std::int32_t, std::int64_t, std::int32_t, std::int64_t) { return 1; }
void PreCopy(const char*, const char*, const char* name, std::int64_t)
{
    ++gLog->preCopy;
    // Stored as a string of its own, so the log does not depend on how long the caller keeps the
    // text.
    gLog->names.push_back(name);
}
std::uint8_t BytesCopied(const char*, const char*, const char*, std::int64_t, std::int64_t, TRAStreamHandle, void* user)
{
    ++static_cast<ListenerLog*>(user)->bytesCopied;
    return 1;
}
TRABool ContinueOnError(const char*, const char*) { return 0; }
void Deleted(const char*, const char*) {}

// Answers 2 for every entry, with which the filter test expects nothing to be uploaded, and counts
// the questions through the user pointer.
std::uint8_t SkipAll(const char*, const char*, std::int32_t, std::int32_t*, void* user)
{
    ++*static_cast<int*>(user);
    return 2;
}

} // namespace

TEST(RAClientFlatAdapters, FileListenerWithAnUnsetFunctionIsLeftOut)
{
    // Declared before the client, so it is destroyed after it: the client is freed while its agent
    // still runs.
    Agent agent;
    FlatClient c("files");
    ASSERT_TRUE(c.Connect(agent.port()));
    const QString source = agent.path("src/a.txt");
    WriteTestFile(source, "payload");
    // Held in a variable because constData points into it and is used by all the uploads below.
    const QByteArray path = source.toLocal8Bit();

    const TFileListenerCallback complete{Overwrite, PreCopy, BytesCopied, ContinueOnError, Deleted};
    // Each row leaves out a different one of the five functions.
    const TFileListenerCallback unset[] = {
        {nullptr, PreCopy, BytesCopied, ContinueOnError, Deleted},
        {Overwrite, nullptr, BytesCopied, ContinueOnError, Deleted},
        {Overwrite, PreCopy, nullptr, ContinueOnError, Deleted},
        {Overwrite, PreCopy, BytesCopied, nullptr, Deleted},
        {Overwrite, PreCopy, BytesCopied, ContinueOnError, nullptr},
    };
    int n = 0;
    for (const TFileListenerCallback& record : unset) {
        ListenerLog log;
        gLog = &log;
        // A folder of its own for each round, so that a file from an earlier upload cannot satisfy
        // the check.
        const std::string dest = "incomplete" + std::to_string(n++);
        EXPECT_EQ(TRAClient_PutFileEx(c.client, dest.c_str(), path.constData(), 0, "", &record, &log), 1);
        // Shows that the functions that are set are not called either. In the row where
        // BytesCopied itself is null the count could not rise anyway; there the test shows that
        // the null is not called.
        EXPECT_EQ(log.bytesCopied, 0) << dest;
        EXPECT_TRUE(QFile::exists(agent.scratch() + "/" + QString::fromStdString(dest) + "/a.txt")) << dest;
    }

    ListenerLog log;
    gLog = &log;
    EXPECT_EQ(TRAClient_PutFileEx(c.client, "complete", path.constData(), 0, "", &complete, &log), 1);
    // At least one, since the number of reports depends on how the transfer is cut into pieces.
    EXPECT_GE(log.bytesCopied, 1);

    // The fetch of the uploaded file reports through the same record.
    ListenerLog fetched;
    gLog = &fetched;
    TRAClient_SetSysRoot(c.client, agent.path("mirror").toLocal8Bit().constData());
    // The remote path is written with a backslash, although the upload above created a folder on a
    // Linux agent. The listener is told the bare file name, without that folder.
    EXPECT_EQ(TRAClient_GetFile(c.client, "complete\\a.txt", &complete, &fetched), 1);
    EXPECT_EQ(fetched.preCopy, 1);
    EXPECT_EQ(fetched.names, std::vector<std::string>{"a.txt"});
    EXPECT_GE(fetched.bytesCopied, 1);
}

TEST(RAClientFlatAdapters, FilterRecordWithoutAcceptIsLeftOut)
{
    Agent agent;
    FlatClient c("filter");
    ASSERT_TRUE(c.Connect(agent.port()));
    WriteTestFile(agent.path("tree/a.txt"), "a");
    WriteTestFile(agent.path("tree/b.txt"), "b");
    const QByteArray tree = agent.path("tree").toLocal8Bit();

    int asked = 0;
    const TFileIterationCallback skipAll{SkipAll};
    EXPECT_EQ(TRAClient_PutFilesEx(c.client, "skipped", tree.constData(), 0, &skipAll, nullptr, &asked), 1);
    // One question for each of the two files. Skipping them all is no failure: the upload still
    // answers 1.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(agent.scratch() + "/skipped/a.txt"));

    const TFileIterationCallback unset{nullptr};
    // The same counter is passed on to both uploads, so its staying at 2 shows that nothing was
    // asked.
    EXPECT_EQ(TRAClient_PutFilesEx(c.client, "taken", tree.constData(), 0, &unset, nullptr, &asked), 1);
    EXPECT_EQ(TRAClient_PutFilesEx(c.client, "none", tree.constData(), 0, nullptr, nullptr, &asked), 1);
    EXPECT_EQ(asked, 2);
    for (const char* dest : {"taken", "none"}) {
        EXPECT_TRUE(QFile::exists(agent.scratch() + "/" + dest + "/a.txt")) << dest;
        EXPECT_TRUE(QFile::exists(agent.scratch() + "/" + dest + "/b.txt")) << dest;
    }
}

namespace {

// A virtual file system over one in-memory file.
struct MemoryFile {
    QByteArray data;
    qint64 pos = 0;
    int fileInfoCalls = 0;
    int opens = 0;
};
// The virtual file functions have no user pointer, so they all work on the file set here.
MemoryFile* gFile = nullptr;

// Any path opens the same file from its start. The number returned is arbitrary, as the other
// functions ignore it.
std::int32_t VOpen(const char*, std::int32_t, std::int32_t)
{
    ++gFile->opens;
    gFile->pos = 0;
    return 5;
}
std::int32_t VClose(std::int32_t) { return 0; }
// Hands out at most what is left: of the 11 bytes of "from memory", reads of 8 give 8, then 3,
// then 0. The position must lie within the data, or the remainder would turn negative.
std::uint32_t VRead(std::int32_t, void* buffer, std::uint32_t count)
{
    const qint64 n = std::min<qint64>(count, gFile->data.size() - gFile->pos);
    std::memcpy(buffer, gFile->data.constData() + gFile->pos, std::size_t(n));
    gFile->pos += n;
    return std::uint32_t(n);
}
std::uint32_t VWrite(std::int32_t, void*, std::uint32_t) { return 0xFFFFFFFFu; }
// Origin 0 counts from the start, 1 from the current position and anything else from the end:
// offset -3 from the end of 11 bytes gives 8.
std::int32_t VSeek(std::int32_t, std::int32_t offset, std::int32_t origin)
{
    const qint64 base = origin == 0 ? 0 : origin == 1 ? gFile->pos : gFile->data.size();
    gFile->pos = base + offset;
    return std::int32_t(gFile->pos);
}
void VFlush(std::int32_t) {}
std::int32_t VFileInfo(const char*, std::int32_t* time, std::int32_t* size)
{
    // The time is a packed DOS date: years since 1980 from bit 25 (1980 + 44 = 2024), the month
    // from bit 21, the day from bit 16, and the time of day in the low 16 bits, here zero.
    ++gFile->fileInfoCalls;
    *time = (44 << 25) | (1 << 21) | (2 << 16); // 2024-01-02 00:00:00
    *size = std::int32_t(gFile->data.size());
    return 0;
}
void VBegin() {}
void VEnd() {}

} // namespace

TEST(RAClientFlatAdapters, VirtualFileRecordIsUsedOnlyWhenComplete)
{
    Agent agent;
    // The same path exists on disk with other contents, so the text that arrives tells which
    // source was read.
    WriteTestFile(agent.path("disk/v.txt"), "from the disk");
    const QByteArray path = agent.path("disk/v.txt").toLocal8Bit();

    const TVirtualFileCallback complete{VOpen, VClose, VRead, VWrite, VSeek, VFlush, VFileInfo, VBegin, VEnd};
    // Only one of the nine functions is missing, which must be enough to send the client back to
    // the disk.
    TVirtualFileCallback incomplete = complete;
    incomplete.Seek = nullptr;

    struct Case {
        const char* what;
        const TVirtualFileCallback* record;
        const char* expected;
    };
    const Case cases[] = {
        {"complete", &complete, "from memory"},
        {"incomplete", &incomplete, "from the disk"},
        {"none", nullptr, "from the disk"},
    };
    for (const Case& k : cases) {
        // Declared before the client, so it outlives it: the client may call into the file until
        // it is freed at the end of the round.
        MemoryFile file{"from memory"};
        gFile = &file;
        FlatClient c("vfs", k.record);
        ASSERT_TRUE(c.Connect(agent.port())) << k.what;
        EXPECT_EQ(TRAClient_PutFileEx(c.client, k.what, path.constData(), 0, "", nullptr, nullptr), 1) << k.what;
        QFile sent(agent.scratch() + "/" + k.what + "/v.txt");
        ASSERT_TRUE(sent.open(QIODevice::ReadOnly)) << k.what;
        EXPECT_EQ(sent.readAll(), QByteArray(k.expected)) << k.what;
        // The record's functions must be used in the complete case and not called in the others,
        // even for the file's size and time.
        EXPECT_EQ(file.fileInfoCalls > 0, k.record == &complete) << k.what;
    }
    // The last round's file is gone by now, so the pointer to it is cleared.
    gFile = nullptr;
}
