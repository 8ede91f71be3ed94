// Callers that re-enter the client through the flat C interface from its
// own callbacks: disconnecting it, freeing it or freeing the factory while
// a fetch, an upload or a connect is running.  The running call ends (it
// fails), the release takes effect when it has returned, and nothing is
// touched after it was freed (the sanitizer build checks).  Also the
// flat interface's answers about connection state and environment values.
#include "remoteagentclient/remoteagentclient_flat.h"
#include "standinagent/StandInAgentProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

// Named apart: the flat tests' callbacks of the same names share a unity batch.
namespace flat_reentry {

using Agent = StandInAgentProcess;

enum class TAction { Disconnect, FreeClient, FreeFactory };

// What a callback does when it is first called, and what it saw.
struct Reentry {
    TAction action = TAction::Disconnect;
    TRAClientHandle client = nullptr;
    TRAClientFactoryHandle factory = nullptr;
    int calls = 0;
    int refusedAfter = 0; // calls into the freed client that were refused
};
Reentry* gReentry = nullptr;

void Act()
{
    Reentry& r = *gReentry;
    if (r.calls++ > 0) {
        // The client is gone for the caller from the first release on.
        if (r.action != TAction::Disconnect) {
            TRABool connected = 1;
            r.refusedAfter += TRAClient_IsConnected(r.client, &connected) == 0 ? 1 : 0;
        }
        return;
    }
    TRAClientHandle handle = r.client;
    TRAClientFactoryHandle factory = r.factory;
    switch (r.action) {
    case TAction::Disconnect: EXPECT_EQ(TRAClient_Disconnect(handle), 1); break;
    case TAction::FreeClient: EXPECT_EQ(TRAClient_Free(&handle), 1); break;
    case TAction::FreeFactory: EXPECT_EQ(TRAClientFactory_Free(&factory), 1); break;
    }
}

TRABool Overwrite(const char*, std::int32_t, std::int64_t, std::int32_t, std::int64_t) { return 1; }
void PreCopy(const char*, const char*, const char*, std::int64_t) {}
std::uint8_t BytesCopied(const char*, const char*, const char*, std::int64_t, std::int64_t, TRAStreamHandle, void*)
{
    Act();
    return TRA_COPY_CONTINUE;
}
TRABool ContinueOnError(const char*, const char*) { return 0; }
void Deleted(const char*, const char*) {}
const TFileListenerCallback kListener{Overwrite, PreCopy, BytesCopied, ContinueOnError, Deleted};

TRABool RetryAfterActing(void*)
{
    Act();
    return 1; // asks for another attempt, which must not come
}
TRABool NoAbort(void*) { return 0; }

void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

const char* Name(TAction a)
{
    switch (a) {
    case TAction::Disconnect: return "disconnect";
    case TAction::FreeClient: return "free the client";
    case TAction::FreeFactory: return "free the factory";
    }
    return "";
}

} // namespace flat_reentry

using namespace flat_reentry;

TEST(RAClientFlatReentry, ReleasingTheClientFromItsOwnCallbacksIsSafe)
{
    Agent agent;
    // Big enough for several progress reports either way.
    WriteFile(agent.scratch() + "/big.bin", QByteArray(3 * 1024 * 1024, 'b'));
    WriteFile(agent.path("src/up.bin"), QByteArray(3 * 1024 * 1024, 'u'));
    const QByteArray upload = agent.path("src/up.bin").toLocal8Bit();

    enum class TOperation { Fetch, Upload, Connect };
    for (const TOperation operation : {TOperation::Fetch, TOperation::Upload, TOperation::Connect}) {
        for (const TAction action : {TAction::Disconnect, TAction::FreeClient, TAction::FreeFactory}) {
            SCOPED_TRACE(std::string(operation == TOperation::Fetch    ? "fetch, "
                                     : operation == TOperation::Upload ? "upload, "
                                                                       : "connect, ")
                         + Name(action));
            Reentry r;
            r.action = action;
            gReentry = &r;
            ASSERT_EQ(TRAClientFactory_GetInstance(&r.factory), 1);
            ASSERT_EQ(TRAClientFactory_CreateClient(r.factory, "reentry", nullptr, &r.client), 1);
            TRAClient_SetPlatform(r.client, "Linux64");
            // A mirror of its own each time: the fetch must not find the file.
            static int round = 0;
            const QByteArray mirror = agent.path(QStringLiteral("mirror%1").arg(++round)).toLocal8Bit();
            TRAClient_SetSysRoot(r.client, mirror.constData());
            TRABool result = 1;
            if (operation == TOperation::Connect) {
                // Nothing listens on port 1: the listener is asked at once.
                const TConnectionListenerCallback retry{RetryAfterActing, NoAbort};
                result = TRAClient_Connect(r.client, "127.0.0.1", 1, &retry, nullptr);
            } else {
                ASSERT_EQ(TRAClient_Connect(r.client, "127.0.0.1", agent.port(), nullptr, nullptr), 1);
                result = operation == TOperation::Fetch
                             ? TRAClient_GetFile(r.client, "big.bin", &kListener, nullptr)
                             : TRAClient_PutFileEx(r.client, "up", upload.constData(), 0, "", &kListener, nullptr);
            }
            EXPECT_EQ(result, 0);
            EXPECT_EQ(r.calls, 1) << "the operation went on after the release";
            TRABool connected = 1;
            if (action == TAction::Disconnect) {
                EXPECT_EQ(TRAClient_IsConnected(r.client, &connected), 1);
                EXPECT_EQ(connected, 0);
                // The client is usable again.
                EXPECT_EQ(TRAClient_Connect(r.client, "127.0.0.1", agent.port(), nullptr, nullptr), 1);
                EXPECT_EQ(TRAClient_GetFile(r.client, "big.bin", nullptr, nullptr), 1);
                EXPECT_EQ(TRAClient_Free(&r.client), 1);
            } else {
                EXPECT_EQ(TRAClient_IsConnected(r.client, &connected), 0);
                TRAClientHandle stale = r.client;
                EXPECT_EQ(TRAClient_Free(&stale), 0);
            }
            if (action != TAction::FreeFactory) {
                EXPECT_EQ(TRAClientFactory_Free(&r.factory), 1);
            }
            gReentry = nullptr;
        }
    }
}

// The connection state follows the agent: once it has gone, the client is
// not connected.  A failed read of an environment value answers 0.
TEST(RAClientFlatReentry, ConnectionStateAndEnvironmentFailuresAreTrue)
{
    Agent agent(QJsonObject{{"failures", QJsonObject{{"GetEnv", QJsonObject{{"kind", "raise"}, {"text", "no env"}}}}}});
    TRAClientFactoryHandle factory = nullptr;
    TRAClientHandle client = nullptr;
    ASSERT_EQ(TRAClientFactory_GetInstance(&factory), 1);
    ASSERT_EQ(TRAClientFactory_CreateClient(factory, "state", nullptr, &client), 1);
    TRAClient_SetPlatform(client, "Linux64");
    char* value = nullptr;
    EXPECT_EQ(TRAClient_GetEnv(client, "HOME", &value), 0); // not connected
    EXPECT_EQ(value, nullptr);
    ASSERT_EQ(TRAClient_Connect(client, "127.0.0.1", agent.port(), nullptr, nullptr), 1);
    EXPECT_EQ(TRAClient_GetEnv(client, "HOME", &value), 0);
    EXPECT_EQ(value, nullptr);
    char* error = nullptr;
    ASSERT_EQ(TRAClient_GetLastError(client, &error), 1);
    EXPECT_NE(std::strstr(error, "no env"), nullptr) << error;
    TRAMemory_Deallocate(reinterpret_cast<void**>(&error));

    TRABool connected = 0;
    ASSERT_EQ(TRAClient_IsConnected(client, &connected), 1);
    EXPECT_EQ(connected, 1);
    agent.stop();
    QElapsedTimer t;
    t.start();
    while (connected && t.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(TRAClient_IsConnected(client, &connected), 1);
    }
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(TRAClientFactory_Free(&factory), 1);
}
