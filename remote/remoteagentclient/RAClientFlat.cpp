// The flat C interface of the agent client (include/remoteagentclient/remoteagentclient_flat.h):
// C functions over TRAClient and TRAClientFactory for programs outside the
// system.  Clients, the factory and progress streams travel as opaque
// handles that a registry issues and checks; texts and lists as blocks that
// the registry hands out and takes back; listeners as records of C function
// pointers that adapters (RAClientFlatSupport.cpp) turn into the listener
// interfaces.
//
// Only the exported C functions leave the library: everything else is
// hidden, and the unit's finalization too.
#define TRA_FLAT_API __attribute__((visibility("default")))
#include "remoteagentclient/remoteagentclient_flat.h"

#include "remoteagentclient/RAClientBase.h"

#include "RAClientFlatSupport.h"
#include "RAClientProxy.h"
#include "RAUtils.h"

#include "RALog.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cxxabi.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace RAClientBase;

namespace RAClientFlat {

namespace {

// The environment of a run: one "NAME=VALUE" line per variable.
bool EnvironmentLines(std::int32_t Count, const TEnvVarInfo* Vars, QStringList& Lines)
{
    Lines.clear();
    if (Count <= 0) return true;
    if (!Vars) return false;
    for (std::int32_t i = 0; i < Count; ++i)
        Lines.append(FromText(Vars[i].Name) + QLatin1Char('=') + FromText(Vars[i].Value));
    return true;
}

// Runs the body of an exported function: no exception leaves it.
template <class F>
TRABool Guarded(F&& Body)
{
    try {
        return Body() ? 1 : 0;
    } catch (abi::__forced_unwind&) {
        throw; // thread cancellation must unwind
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "A call of the flat interface failed: %s",
                  qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

// Runs the body of an exported function on the live client of a handle:
// 0 for a handle that is not a live client.  Prepare, when given, runs
// first (checks and clears the caller's result variables; false answers 0).
template <class P, class F>
TRABool WithClient(TRAClientHandle Handle, P&& Prepare, F&& Body)
{
    return Guarded([&] {
        if (!Prepare()) return false;
        TRAClient* client = LiveClient(Handle);
        return client && Body(*client);
    });
}

template <class F>
TRABool WithClient(TRAClientHandle Handle, F&& Body)
{
    return WithClient(
        Handle, [] { return true; }, std::forward<F>(Body));
}

// ---- shared steps --------------------------------------------------------------------

// Whether every out-parameter was given.
template <class... P>
bool AllGiven(P*... Out)
{
    return ((Out != nullptr) && ...);
}

// The Prepare step of one out-parameter: false when it is missing, else
// it holds Unset until the client answered.
template <class T>
auto Cleared(T* Out, T Unset)
{
    return [=] {
        if (!Out) return false;
        *Out = Unset;
        return true;
    };
}

// A scalar result: *Value holds Unset until the client answered.
template <class T, class F>
TRABool ScalarResult(TRAClientHandle Client, T* Value, T Unset, F&& Read)
{
    return WithClient(Client, Cleared(Value, Unset), [&](TRAClient& client) {
        *Value = Read(client);
        return true;
    });
}

// A text result: *Text is null until the client answered.
template <class F>
TRABool TextResult(TRAClientHandle Client, char** Text, F&& Read)
{
    return ScalarResult<char*>(Client, Text, nullptr, [&](TRAClient& client) { return NewText(Read(client)); });
}

// A block of records followed by the zero-terminated texts (ANSI code
// page) they point to, handed out whole.  Built in two passes over the
// same texts: Measure each text for the size, then Place each one, so that
// no list of converted texts is held beside the block.
template <class R>
class TFlatAnswer {
public:
    void Measure(const QString& Text) { FTextSize += std::size_t(kx::toAnsi(Text).size()) + 1; }
    void Measure(const rezaveza::JsonScalar& Element) { FTextSize += std::size_t(ansiOf(Element).size()) + 1; }

    // Allocates the block for Count records and the measured texts.
    R* Allocate(qsizetype Count)
    {
        FRecordsSize = std::size_t(Count) * sizeof(R);
        FBlock.emplace(FRecordsSize + FTextSize);
        FNext = FBlock->Data() + FRecordsSize;
        return reinterpret_cast<R*>(FBlock->Data());
    }

    // Copies a text measured before into the block; where it begins.
    char* Place(const QString& Text) { return PlaceBytes(kx::toAnsi(Text)); }
    char* Place(const rezaveza::JsonScalar& Element) { return PlaceBytes(ansiOf(Element)); }

    R* HandOut() { return static_cast<R*>(FBlock->HandOut()); }

private:
    // An element's text in the ANSI code page: plain ASCII as it stands.
    static QByteArray ansiOf(const rezaveza::JsonScalar& Element)
    {
        return RAClientProxy::IsPlainAscii(Element) ? Element.raw.toByteArray() : kx::toAnsi(Element.text());
    }

    char* PlaceBytes(const QByteArray& bytes)
    {
        char* const end = FBlock->Data() + FRecordsSize + FTextSize;
        if (std::size_t(end - FNext) < std::size_t(bytes.size()) + 1) throw std::length_error("flat answer");
        char* start = FNext;
        std::memcpy(start, bytes.constData(), std::size_t(bytes.size()));
        start[bytes.size()] = '\0';
        FNext += bytes.size() + 1;
        return start;
    }

    std::size_t FTextSize = 0;
    std::size_t FRecordsSize = 0;
    std::optional<TPendingBlock> FBlock;
    char* FNext = nullptr;
};

// A run: the environment (one "NAME=VALUE" line per variable) checked and
// built, then Call(client, environment, command file).
template <class F>
TRABool RunResult(TRAClientHandle Client, std::int32_t* Pid, std::int32_t EnvCount, const TEnvVarInfo* EnvVars,
                  F&& Call)
{
    return WithClient(
        Client, [&] { return AllGiven(Pid); },
        [&](TRAClient& client) {
            QStringList env;
            if (!EnvironmentLines(EnvCount, EnvVars, env)) return false;
            QString commandFile;
            return Call(client, env, commandFile);
        });
}

} // namespace

// Unit finalization: the factory and its clients are about to go (the
// client unit frees them after this), so no handle stays live.  Blocks
// already handed out stay the caller's.
__attribute__((visibility("hidden"))) void finalization() { Registry.DropAll(); }

} // namespace RAClientFlat

using namespace RAClientFlat;

// ---- the factory ------------------------------------------------------------------------

extern "C" TRA_FLAT_API TRABool TRAClientFactory_GetInstance(TRAClientFactoryHandle* Factory)
{
    return Guarded([&] {
        if (!Factory) return false;
        *Factory = nullptr;
        TRAClientFactory* instance = TRAClientFactory::GetInstance();
        if (!instance) return false;
        *Factory = AsHandle<TRAClientFactoryHandle>(Registry.HandleFor(THandleKind::Factory, instance));
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClientFactory_Free(TRAClientFactoryHandle* Factory)
{
    return Guarded([&] {
        if (!Factory) return false;
        TRAClientFactory* factory = LiveFactory(*Factory);
        if (!factory) return false;
        // The factory frees every client it lists, and every client handle
        // was issued for a client of the one factory instance.
        Registry.Drop(HandleValue(*Factory));
        Registry.DropKind(THandleKind::Client);
        *Factory = nullptr;
        delete factory;
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClientFactory_CreateClient(TRAClientFactoryHandle Factory, const char* Name,
                                                              const TVirtualFileCallback* VirtualFileRecord,
                                                              TRAClientHandle* Client)
{
    return Guarded([&] {
        if (!Client) return false;
        *Client = nullptr;
        TRAClientFactory* factory = LiveFactory(Factory);
        if (!factory) return false;
        TRAClient* client = factory->CreateClient(FromText(Name), VirtualFile(VirtualFileRecord));
        try {
            *Client = AsHandle<TRAClientHandle>(Registry.Issue(THandleKind::Client, client));
        } catch (...) {
            delete client;
            throw;
        }
        return true;
    });
}

// ---- clients -----------------------------------------------------------------------------

extern "C" TRA_FLAT_API TRABool TRAClient_Free(TRAClientHandle* Client)
{
    return Guarded([&] {
        if (!Client) return false;
        TRAClient* client = LiveClient(*Client);
        if (!client) return false;
        Registry.Drop(HandleValue(*Client));
        *Client = nullptr;
        // From inside one of the client's callbacks it goes once the
        // running operation has returned.
        TRAClient::Free(client);
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetHostName(TRAClientHandle Client, char** HostName)
{
    return TextResult(Client, HostName, [](TRAClient& c) { return c.HostName(); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetPort(TRAClientHandle Client, std::int32_t* Port)
{
    return ScalarResult<std::int32_t>(Client, Port, -1, [](TRAClient& c) { return c.Port(); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetName(TRAClientHandle Client, char** Name)
{
    return TextResult(Client, Name, [](TRAClient& c) { return c.Name(); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_IsConnected(TRAClientHandle Client, TRABool* Connected)
{
    return ScalarResult<TRABool>(Client, Connected, 0, [](TRAClient& c) { return TRABool(c.IsConnected() ? 1 : 0); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetSysRoot(TRAClientHandle Client, char** SysRoot)
{
    return TextResult(Client, SysRoot, [](TRAClient& c) { return c.GetSysRoot(); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_SetSysRoot(TRAClientHandle Client, const char* SysRoot)
{
    return WithClient(Client, [&](TRAClient& client) {
        client.SetSysRoot(FromText(SysRoot));
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_SetPlatform(TRAClientHandle Client, const char* Platform)
{
    return WithClient(Client, [&](TRAClient& client) {
        client.SetPlatform(FromText(Platform));
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_Connect(TRAClientHandle Client, const char* HostName, std::int32_t Port,
                                                  const TConnectionListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        client.SetHostName(FromText(HostName));
        client.SetPort(Port);
        return client.Connect(ConnectionListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_Disconnect(TRAClientHandle Client)
{
    return WithClient(Client, [&](TRAClient& client) {
        client.Disconnect();
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetLastError(TRAClientHandle Client, char** Error)
{
    return TextResult(Client, Error, [](TRAClient& c) { return c.GetLastError(); });
}

// ---- file transfer --------------------------------------------------------------------------

extern "C" TRA_FLAT_API TRABool TRAClient_PutFile(TRAClientHandle Client, const char* Path, std::int32_t Flags,
                                                  const char* DestName, const TFileListenerCallback* Listener,
                                                  void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.PutFile(FromText(Path), Flags, FromText(DestName), FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_PutFileEx(TRAClientHandle Client, const char* DestDir, const char* Path,
                                                    std::int32_t Flags, const char* DestName,
                                                    const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.PutFile(FromText(DestDir), FromText(Path), Flags, FromText(DestName),
                              FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_PutFiles(TRAClientHandle Client, const char* SrcDir, TRABool IncludeSubDir,
                                                   const TFileIterationCallback* Filter,
                                                   const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.PutFiles(FromText(SrcDir), IncludeSubDir != 0, FileIteration(Filter, UserData),
                               FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_PutFilesEx(TRAClientHandle Client, const char* DestDir, const char* SrcDir,
                                                     TRABool IncludeSubDir, const TFileIterationCallback* Filter,
                                                     const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.PutFiles(FromText(DestDir), FromText(SrcDir), IncludeSubDir != 0, FileIteration(Filter, UserData),
                               FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetFile(TRAClientHandle Client, const char* Path,
                                                  const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(
        Client, [&](TRAClient& client) { return client.GetFile(FromText(Path), FileListener(Listener, UserData)); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetFiles(TRAClientHandle Client, const char* SrcDir, TRABool IncludeSubDir,
                                                   const char* FileMask, const TFileIterationCallback* Filter,
                                                   const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.GetFiles(FromText(SrcDir), IncludeSubDir != 0, FromText(FileMask),
                               FileIteration(Filter, UserData), FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_ListFiles(TRAClientHandle Client, const char* Path, std::int32_t Attr,
                                                    TRABool IncludesTimeStamp, std::int32_t* Count, TFileInfo** Files,
                                                    char** Dir)
{
    return WithClient(
        Client,
        [&] {
            if (!AllGiven(Count, Files, Dir)) return false;
            *Count = 0;
            *Files = nullptr;
            *Dir = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            const bool timeStamps = IncludesTimeStamp != 0;
            // Read straight from the answer's text in two passes (measure,
            // then place): neither a document of it nor a list of records
            // is held beside the block handed out.
            const QByteArray text = client.ListFilesText(FromText(Path), Attr, timeStamps);
            const qsizetype per = timeStamps ? 5 : 2;
            // Element 0 stands for the listed folder itself; a list that is
            // not flat is no listing.
            const qsizetype elements = rezaveza::flatJsonArrayCount(text);
            if (elements < 1 + per) return false;
            const qsizetype entries = (elements - 1) / per;
            if (entries > std::numeric_limits<std::int32_t>::max()) return false;
            const qsizetype used = 1 + entries * per;

            TFlatAnswer<TFileInfo> answer;
            qsizetype at = 0;
            rezaveza::forEachFlatJsonElement(text, [&](const rezaveza::JsonScalar& e) {
                if (at > 0 && at < used && (at - 1) % per == 0) answer.Measure(e);
                ++at;
            });
            TFileInfo* records = answer.Allocate(entries);
            QString folderName;
            std::int32_t date = 0;
            at = 0;
            rezaveza::forEachFlatJsonElement(text, [&](const rezaveza::JsonScalar& e) {
                const qsizetype i = at++;
                if (i == 0) {
                    folderName = e.text();
                    return;
                }
                if (i >= used) return;
                TFileInfo& record = records[(i - 1) / per];
                switch ((i - 1) % per) {
                case 0: record.Name = answer.Place(e); break;
                case 1:
                    record.Attr = RAClientProxy::ElementInt32(e);
                    // Without time stamps the agent sent no time and no size.
                    record.Date = 0;
                    record.Size = 0;
                    break;
                case 2: date = RAClientProxy::ElementInt32(e); break;
                case 3:
                    record.Date =
                        DateTimeToFileDate(RAUtils::TSDateTimeToTDateTime(date, RAClientProxy::ElementInt32(e)));
                    break;
                case 4: record.Size = RAClientProxy::ElementInt64(e); break;
                }
            });
            char* folder = NewText(folderName);
            *Files = answer.HandOut();
            *Count = std::int32_t(entries);
            *Dir = folder;
            return true;
        });
}

// ---- run, debug and environment ------------------------------------------------------------

extern "C" TRA_FLAT_API TRABool TRAClient_Run(TRAClientHandle Client, const char* Path, const char* Params,
                                              const char* WorkDir, std::int32_t EnvCount, const TEnvVarInfo* EnvVars,
                                              const char* Launcher, const char* UserName, std::int32_t* Pid)
{
    return RunResult(Client, Pid, EnvCount, EnvVars,
                     [&](TRAClient& client, const QStringList& env, QString& commandFile) {
                         return client.Run(FromText(Path), FromText(Params), FromText(WorkDir), &env,
                                           FromText(Launcher), FromText(UserName), *Pid, commandFile, nullptr);
                     });
}

extern "C" TRA_FLAT_API TRABool TRAClient_RunEx(TRAClientHandle Client, const char* Dir, const char* Name,
                                                const char* Params, const char* WorkDir, std::int32_t EnvCount,
                                                const TEnvVarInfo* EnvVars, const char* Launcher, const char* UserName,
                                                std::int32_t* Pid)
{
    return RunResult(Client, Pid, EnvCount, EnvVars,
                     [&](TRAClient& client, const QStringList& env, QString& commandFile) {
                         return client.Run(FromText(Dir), FromText(Name), FromText(Params), FromText(WorkDir), &env,
                                           FromText(Launcher), FromText(UserName), *Pid, commandFile, nullptr);
                     });
}

extern "C" TRA_FLAT_API TRABool TRAClient_Debug(TRAClientHandle Client, const char* UserName, TRABool Proc32,
                                                std::uintptr_t* Handle, std::int32_t* Port, std::int32_t* Id)
{
    return WithClient(
        Client, [&] { return AllGiven(Handle, Port, Id); },
        [&](TRAClient& client) { return client.Debug(FromText(UserName), Proc32 != 0, *Handle, *Port, *Id); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetEnvEx(TRAClientHandle Client, std::int32_t* Count, TEnvVarInfo** Vars)
{
    return WithClient(
        Client,
        [&] {
            if (!AllGiven(Count, Vars)) return false;
            *Count = 0;
            *Vars = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            // Read straight from the answer's text: the pairs are ordered
            // by name as the client's map orders them (the last value of a
            // name repeated wins), by their places in the text, and then
            // measured and placed into the block.
            const QByteArray text = client.GetEnvText();
            const qsizetype elements = rezaveza::flatJsonArrayCount(text);
            if (elements < 2) return false;
            struct Pair {
                rezaveza::JsonScalar Name, Value;
            };
            std::vector<Pair> pairs;
            pairs.reserve(std::size_t(elements / 2));
            bool haveName = false;
            rezaveza::JsonScalar name;
            rezaveza::forEachFlatJsonElement(text, [&](const rezaveza::JsonScalar& e) {
                if (haveName) pairs.push_back({name, e});
                else name = e;
                haveName = !haveName;
            });
            const auto less = [](const rezaveza::JsonScalar& a, const rezaveza::JsonScalar& b) {
                if (RAClientProxy::IsPlainAscii(a) && RAClientProxy::IsPlainAscii(b))
                    return std::string_view(a.raw.data(), std::size_t(a.raw.size()))
                           < std::string_view(b.raw.data(), std::size_t(b.raw.size()));
                return a.text() < b.text();
            };
            std::stable_sort(pairs.begin(), pairs.end(),
                             [&](const Pair& a, const Pair& b) { return less(a.Name, b.Name); });
            // Of each run of one name, the last pair.
            std::size_t kept = 0;
            for (std::size_t i = 0; i < pairs.size(); ++i)
                if (i + 1 == pairs.size() || less(pairs[i].Name, pairs[i + 1].Name)) pairs[kept++] = pairs[i];
            pairs.resize(kept);
            if (pairs.empty() || pairs.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;

            TFlatAnswer<TEnvVarInfo> answer;
            for (const Pair& p : pairs) {
                answer.Measure(p.Name);
                answer.Measure(p.Value);
            }
            TEnvVarInfo* records = answer.Allocate(qsizetype(pairs.size()));
            for (const Pair& p : pairs) {
                records->Name = answer.Place(p.Name);
                records->Value = answer.Place(p.Value);
                ++records;
            }
            *Vars = answer.HandOut();
            *Count = std::int32_t(pairs.size());
            return true;
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetEnv(TRAClientHandle Client, const char* Name, char** Value)
{
    return WithClient(Client, Cleared<char*>(Value, nullptr), [&](TRAClient& client) {
        QString value;
        if (!client.GetEnv(FromText(Name), value)) return false;
        *Value = NewText(value);
        return true;
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_SetEnv(TRAClientHandle Client, const char* Name, const char* Value)
{
    return WithClient(Client, [&](TRAClient& client) { return client.SetEnv(FromText(Name), FromText(Value)); });
}

// ---- streams and memory ------------------------------------------------------------------------

extern "C" TRA_FLAT_API std::int32_t TRAFile_Read(TRAStreamHandle Stream, void* Buffer, std::int32_t Count)
{
    try {
        auto* stream = static_cast<QIODevice*>(Registry.Find(HandleValue(Stream), THandleKind::Stream));
        if (!stream || !Buffer || Count <= 0) return -1;
        const qint64 read = stream->read(static_cast<char*>(Buffer), Count);
        return read > 0 ? std::int32_t(read) : -1;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Reading a stream of the flat interface failed: %s",
                  qUtf8Printable(currentExceptionText()));
        return -1;
    }
}

extern "C" TRA_FLAT_API TRABool TRAMemory_Deallocate(void** Block)
{
    return Guarded([&] {
        if (!Block) return false;
        // The caller's variable may be of any object pointer type.
        void* block = nullptr;
        std::memcpy(&block, Block, sizeof block);
        if (!block) return true; // nothing to free
        if (!Registry.Release(block)) return false;
        block = nullptr;
        std::memcpy(Block, &block, sizeof block);
        return true;
    });
}
