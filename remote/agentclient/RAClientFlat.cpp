// The flat C interface of the agent client (include/remoteagentclient/remoteagentclient_flat.h):
// C functions over TRAClient and TRAClientFactory for programs outside the
// system.  Clients, the factory and progress streams travel as opaque
// handles that a registry issues and checks; texts and lists as blocks that
// the registry hands out and takes back; listeners as records of C function
// pointers that the adapters below turn into the listener interfaces.
//
// Only the exported C functions leave this unit: everything else lives in an
// anonymous namespace, and the unit's finalization is hidden.
#define TRA_FLAT_API __attribute__((visibility("default")))
#include "remoteagentclient/remoteagentclient_flat.h"

#include "remoteagentclient/RAClientBase.h"

#include "rtl/CodePages.h"
#include "rtl/SysUtils.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using namespace RAClientBase;

namespace RAClientFlat {

namespace {

// ---- handles and blocks -------------------------------------------------------------

enum class THandleKind { Factory, Client, Stream };

// Handles are tokens, never addresses: each is issued once (a counter), so
// a stale handle cannot come to name a later object that happens to live
// at the same address.  They lie outside the canonical address range, so
// no address of a live object can pass for one either.
constexpr std::uintptr_t HandleBase = 0x4B58000000000000u;

// One mutex guards two separate tables: handles, which name objects owned elsewhere, and blocks,
// which the registry itself frees. Dropping a handle therefore does not destroy its object, while
// releasing a block does free its memory. FLock is not recursive, so a public method must not call
// another public method while it holds the lock.
class THandleRegistry {
public:
    // Every call issues a fresh token, even for an object that already has one. Use HandleFor
    // where repeated requests must give the same handle.
    std::uintptr_t Issue(THandleKind Kind, void* Object)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return IssueLocked(Kind, Object);
    }

    // The object of a live handle of that kind, or null.
    void* Find(std::uintptr_t Handle, THandleKind Kind)
    {
        // The lock is held for the lookup alone and is gone before the object is used, so a
        // callback running inside a client operation can call back into the flat interface without
        // blocking on the registry.
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FHandles.find(Handle);
        // The kind is compared as well as the token, because the stored pointer is untyped: a
        // client handle passed where a factory is expected gives null here instead of being cast
        // to the wrong class.
        return it != FHandles.end() && it->second.Kind == Kind ? it->second.Object : nullptr;
    }

    // The handle already issued for a live object, else a new one.
    std::uintptr_t HandleFor(THandleKind Kind, void* Object)
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The map is keyed by handle, so finding an object means a walk through all entries.
        // Search and issue happen under one lock; otherwise two threads asking at once could each
        // issue a handle for the same object.
        for (const auto& [handle, entry] : FHandles)
            if (entry.Kind == Kind && entry.Object == Object) return handle;
        return IssueLocked(Kind, Object);
    }

    // Ends one handle; false when it was not live.
    bool Drop(std::uintptr_t Handle)
    {
        std::lock_guard<std::mutex> lock(FLock);
        // erase reports how many entries went, 0 or 1, so dropping the same handle twice gives
        // true and then false.
        return FHandles.erase(Handle) > 0;
    }

    // Ends all handles of one kind at once; the factory's release uses it to retire its clients
    // without knowing their handles.
    void DropKind(THandleKind Kind)
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Erasing invalidates the iterator to the removed entry, so the loop has no step of its
        // own: it continues either from the iterator that erase returns or from the next entry.
        for (auto it = FHandles.begin(); it != FHandles.end();)
            it = it->second.Kind == Kind ? FHandles.erase(it) : std::next(it);
    }

    // Only the handles go. FBlocks keeps its entries, so blocks a caller still holds can be given
    // back afterwards, and FCounter runs on, so a later handle does not repeat an earlier one.
    void DropAll()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FHandles.clear();
    }

    // A block handed out to the caller, freed only through Release.
    void* Allocate(std::size_t Size)
    {
        // malloc may answer null for a size of zero, which would look like a failure here, so at
        // least one byte is requested.
        void* block = std::malloc(Size ? Size : 1);
        if (!block) throw std::bad_alloc();
        // The block must be recorded before anyone sees it, since Release refuses pointers it does
        // not know. If the insertion throws, the memory is freed here because no other owner
        // exists yet.
        try {
            std::lock_guard<std::mutex> lock(FLock);
            FBlocks.insert(block);
        } catch (...) {
            std::free(block);
            throw;
        }
        return block;
    }

    // Frees a block this registry handed out; false for any other pointer.
    bool Release(void* Block)
    {
        {
            // The entry is erased before the memory is freed. In the reverse order another
            // thread's malloc could receive the same address and record it while the old entry is
            // still there, and the erase would then remove the record of the new block.
            std::lock_guard<std::mutex> lock(FLock);
            if (FBlocks.erase(Block) == 0) return false;
        }
        std::free(Block);
        return true;
    }

private:
    // Object is stored as void*, so Kind is the only record of the type to cast it back to. Issue
    // it with a pointer of exactly the class that the matching lookup casts to.
    struct TEntry {
        THandleKind Kind;
        void* Object;
    };

    // The caller must already hold FLock; Issue and HandleFor both do. Locking again here would
    // deadlock.
    std::uintptr_t IssueLocked(THandleKind Kind, void* Object)
    {
        // The counter is raised first and shifted by four bits, so the first handle is
        // 0x4B58000000000010 and the second 0x4B58000000000020. The bare base and zero are
        // therefore not issued, and the counter has 44 bits before it would reach the sixteen bits
        // of the base.
        const std::uintptr_t handle = HandleBase | (++FCounter << 4);
        FHandles.emplace(handle, TEntry{Kind, Object});
        return handle;
    }

    std::mutex FLock;
    // Never set back, not even by DropAll; the promise that a token is issued once rests on this.
    std::uintptr_t FCounter = 0;
    std::unordered_map<std::uintptr_t, TEntry> FHandles;
    std::unordered_set<void*> FBlocks;
};

// The single registry of the unit. Handles and blocks from any exported function are checked
// against it, which is why TRAMemory_Deallocate can free the results of all of them.
THandleRegistry Registry;

// The C side sees handles as pointer types, but the value is a token: it is converted to an
// integer for lookup and must never be dereferenced.
template <class H>
std::uintptr_t HandleValue(H Handle)
{
    return reinterpret_cast<std::uintptr_t>(Handle);
}

// The reverse of HandleValue. A value of 0 becomes a null handle, which TStreamHandle uses for a
// callback without a stream.
template <class H>
H AsHandle(std::uintptr_t Value)
{
    return reinterpret_cast<H>(Value);
}

// Null for a handle that is zero, stale or of another kind. The cast is sound only because factory
// handles are issued from a TRAClientFactory pointer.
TRAClientFactory* LiveFactory(TRAClientFactoryHandle Handle)
{
    return static_cast<TRAClientFactory*>(Registry.Find(HandleValue(Handle), THandleKind::Factory));
}

// As LiveFactory, for clients. The result is a plain pointer that holds no reference to the
// client.
TRAClient* LiveClient(TRAClientHandle Handle)
{
    return static_cast<TRAClient*>(Registry.Find(HandleValue(Handle), THandleKind::Client));
}

// A block that goes back to the registry unless it was handed out.
class TPendingBlock {
public:
    // Throws std::bad_alloc when no memory is to be had, so a constructed object always holds a
    // block.
    explicit TPendingBlock(std::size_t Size) : FBlock(Registry.Allocate(Size)) {}
    ~TPendingBlock()
    {
        // Runs on every early return and exception between allocation and HandOut; after HandOut
        // the pointer is null and nothing is released.
        if (FBlock) Registry.Release(FBlock);
    }
    // A copy would be a second owner of the same block, and both destructors would release it.
    TPendingBlock(const TPendingBlock&) = delete;
    TPendingBlock& operator=(const TPendingBlock&) = delete;
    char* Data() const { return static_cast<char*>(FBlock); }
    // Passes ownership to the caller. The block stays recorded in the registry, which is what lets
    // the caller give it back through TRAMemory_Deallocate. Call it only once nothing after it can
    // throw, or the block would have no owner.
    void* HandOut() { return std::exchange(FBlock, nullptr); }

private:
    void* FBlock;
};

// ---- texts and times -------------------------------------------------------------------

QString FromText(const char* Text) { return Text ? kx::fromAnsi(QByteArray(Text)) : QString(); }

// A new zero-terminated copy in the ANSI code page, freed by the caller
// with TRAMemory_Deallocate.
char* NewText(const QString& Text)
{
    // The length must come from the converted bytes, since the ANSI form need not have as many
    // bytes as the QString has characters. An empty text still yields a one-byte block holding the
    // terminator, so success with an empty text differs from a null result.
    const QByteArray bytes = kx::toAnsi(Text);
    TPendingBlock block(std::size_t(bytes.size()) + 1);
    std::memcpy(block.Data(), bytes.constData(), std::size_t(bytes.size()));
    block.Data()[bytes.size()] = '\0';
    return static_cast<char*>(block.HandOut());
}

// The local time as a packed file date-time: date in the high word, time
// (two-second steps) in the low word; 0 outside the years 1980 to 2107.
std::int32_t DateTimeToFileDate(TDateTime Date)
{
    Word year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    DecodeDateTime(Date, year, month, day, hour, min, sec, msec);
    // The year gets seven bits, counted from 1980, so 127 is the highest offset. A year outside
    // the range would wrap below zero or spill over the top of the date word.
    if (year < 1980 || year > 2107) return 0;
    // Year offset from bit 9, month from bit 5, day in the low five bits. For 15 March 2024 that
    // is 44 << 9, 3 << 5 and 15, together 0x586F.
    const std::uint32_t date = (std::uint32_t(year - 1980) << 9) | (std::uint32_t(month) << 5) | day;
    // Hour from bit 11, minute from bit 5, seconds halved. For 13:45:30 that is 13 << 11, 45 << 5
    // and 15, together 0x6DAF; an odd second is rounded down.
    const std::uint32_t time = (std::uint32_t(hour) << 11) | (std::uint32_t(min) << 5) | (sec / 2);
    // The two examples above combine to 0x586F6DAF. From 2044 on the year offset sets the top bit
    // and the result is negative, so compare such values as unsigned.
    return std::int32_t((date << 16) | time);
}

// Runs the body of an exported function: no exception leaves it.
template <class F>
TRABool Guarded(F&& Body)
{
    // C callers cannot handle a C++ exception, so any failure, running out of memory included,
    // becomes 0. Result variables keep whatever the body had stored by then, which is why bodies
    // write them last.
    try {
        return Body() ? 1 : 0;
    } catch (abi::__forced_unwind&) {
        // The C library ends the process when a cancellation is caught and not passed on, so this
        // handler has to stand before the catch-all.
        throw; // thread cancellation must unwind
    } catch (...) {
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
        // Prepare runs before the handle is looked up, so the result variables it clears are
        // defined even when the call then fails on a stale handle.
        if (!Prepare()) return false;
        TRAClient* client = LiveClient(Handle);
        return client && Body(*client);
    });
}

// For functions without result variables to prepare; the two overloads are told apart by their
// number of arguments.
template <class F>
TRABool WithClient(TRAClientHandle Handle, F&& Body)
{
    return WithClient(Handle, [] { return true; }, std::forward<F>(Body));
}

// ---- adapters ----------------------------------------------------------------------------

bool Complete(const TConnectionListenerCallback* R) { return R && R->Retry && R->Abort; }
// The adapters call through the record's pointers without checking them, so every pointer an
// adapter uses has to be tested here. A callback added to an adapter needs its test in the
// matching Complete.
bool Complete(const TFileListenerCallback* R)
{
    return R && R->Overwrite && R->PreCopy && R->BytesCopied && R->ContinueOnError && R->Deleted;
}
bool Complete(const TFileIterationCallback* R) { return R && R->Accept; }
bool Complete(const TVirtualFileCallback* R)
{
    return R && R->Open && R->Close && R->Read && R->Write && R->Seek && R->Flush && R->FileInfo && R->BeginUpdate
           && R->EndUpdate;
}

// Keeps the pointer to the caller's record and does not copy it, so the record must stay valid as
// long as the adapter can be called. Build it only from a record that passed Complete. UserData is
// handed back unchanged and never looked into.
class TConnectionListenerAdapter : public TInterfacedObject, public IConnectionListener {
public:
    KX_INTERFACES(IConnectionListener)
    TConnectionListenerAdapter(const TConnectionListenerCallback* Record, void* UserData)
        : FRecord(Record), FUserData(UserData)
    {
    }
    bool Retry() override
    {
        // An exception from the callback counts as the answer false, the same as a returned 0.
        try {
            return FRecord->Retry(FUserData) != 0;
        } catch (...) {
            return false;
        }
    }
    bool Abort() override
    {
        try {
            return FRecord->Abort(FUserData) != 0;
        } catch (...) {
            return false;
        }
    }

private:
    const TConnectionListenerCallback* FRecord;
    void* FUserData;
};

// The stream of one BytesCopied call as a handle that lives for that call.
class TStreamHandle {
public:
    explicit TStreamHandle(QIODevice* Stream)
        : FHandle(Stream ? Registry.Issue(THandleKind::Stream, Stream) : 0)
    {
    }
    ~TStreamHandle()
    {
        // Ends the handle on return and on exception alike. A callback that keeps it for later
        // gets -1 from TRAFile_Read instead of reaching a stream that may be gone.
        if (FHandle) Registry.Drop(FHandle);
    }
    TStreamHandle(const TStreamHandle&) = delete;
    TStreamHandle& operator=(const TStreamHandle&) = delete;
    TRAStreamHandle Get() const { return AsHandle<TRAStreamHandle>(FHandle); }

private:
    std::uintptr_t FHandle;
};

// Turns listener calls into C calls. The ANSI texts are temporaries that live until the end of the
// call expression, so a callback that wants to keep a name must copy it. As with the connection
// adapter, the record is kept by pointer.
class TFileListenerAdapter : public TInterfacedObject, public IFileListener {
public:
    KX_INTERFACES(IFileListener)
    TFileListenerAdapter(const TFileListenerCallback* Record, void* UserData) : FRecord(Record), FUserData(UserData)
    {
    }
    bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                   std::int64_t NewSize) override
    {
        // Both dates go out in the packed form of DateTimeToFileDate, so the callback sees
        // two-second steps, and 0 for a date outside the range of that format. Any nonzero answer
        // counts as true.
        return FRecord->Overwrite(kx::toAnsi(Name).constData(), DateTimeToFileDate(OldDate), OldSize,
                                  DateTimeToFileDate(NewDate), NewSize)
               != 0;
    }
    void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) override
    {
        FRecord->PreCopy(kx::toAnsi(Parent).constData(), kx::toAnsi(Dir).constData(), kx::toAnsi(Name).constData(),
                         FileSize);
    }
    std::uint8_t BytesCopied(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t Copied,
                             std::int64_t Total, QIODevice* Stream) override
    {
        try {
            // Must be declared before the call: the handle has to be live while the callback runs,
            // so that it can pass it to TRAFile_Read, and it ends when this scope is left.
            const TStreamHandle stream(Stream);
            return FRecord->BytesCopied(kx::toAnsi(Parent).constData(), kx::toAnsi(Dir).constData(),
                                        kx::toAnsi(Name).constData(), Copied, Total, stream.Get(), FUserData);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            // The callback's own answers are passed on untouched; 3 is the answer given in its
            // place when it throws. TFileIterationAdapter::Accept uses the same value.
            return 3;
        }
    }
    bool ContinueOnError(const QString& Name, const QString& ErrorMessage) override
    {
        return FRecord->ContinueOnError(kx::toAnsi(Name).constData(), kx::toAnsi(ErrorMessage).constData()) != 0;
    }
    void Deleted(const QString& Dir, const QString& Name) override
    {
        FRecord->Deleted(kx::toAnsi(Dir).constData(), kx::toAnsi(Name).constData());
    }

private:
    const TFileListenerCallback* FRecord;
    void* FUserData;
};

class TFileIterationAdapter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    TFileIterationAdapter(const TFileIterationCallback* Record, void* UserData) : FRecord(Record), FUserData(UserData)
    {
    }
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override
    {
        try {
            // Flags is passed by address, so the callback can change the caller's value in place;
            // if it leaves it alone, the value stays as it came.
            return FRecord->Accept(kx::toAnsi(Dir).constData(), kx::toAnsi(Name).constData(), IsDir ? 1 : 0, &Flags,
                                   FUserData);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            return 3;
        }
    }

private:
    const TFileIterationCallback* FRecord;
    void* FUserData;
};

// Passes file operations straight through with no state beyond the record. The integer handles are
// those the record's own Open returned; they are not registry handles and are not checked here.
class TVirtualFileAdapter : public TInterfacedObject, public IVirtualFile {
public:
    KX_INTERFACES(IVirtualFile)
    explicit TVirtualFileAdapter(const TVirtualFileCallback* Record) : FRecord(Record) {}
    std::int32_t Open(const QString& Name, std::int32_t Mode, bool NeedBOM) override
    {
        return FRecord->Open(kx::toAnsi(Name).constData(), Mode, NeedBOM ? 1 : 0);
    }
    std::int32_t Close(std::int32_t Handle) override { return FRecord->Close(Handle); }
    std::uint32_t Read(std::int32_t Handle, void* Buffer, std::uint32_t Count) override
    {
        return FRecord->Read(Handle, Buffer, Count);
    }
    std::uint32_t Write(std::int32_t Handle, void* Buffer, std::uint32_t Count) override
    {
        return FRecord->Write(Handle, Buffer, Count);
    }
    std::int32_t Seek(std::int32_t Handle, std::int32_t Offset, std::int32_t Origin) override
    {
        return FRecord->Seek(Handle, Offset, Origin);
    }
    void Flush(std::int32_t Handle) override { FRecord->Flush(Handle); }
    std::int32_t FileInfo(const QString& Name, std::int32_t& Time, std::int32_t& Size) override
    {
        // Time and Size are filled through their addresses by the callback itself; nothing is
        // preset here.
        return FRecord->FileInfo(kx::toAnsi(Name).constData(), &Time, &Size);
    }
    void BeginUpdate() override { FRecord->BeginUpdate(); }
    void EndUpdate() override { FRecord->EndUpdate(); }

private:
    const TVirtualFileCallback* FRecord;
};

// The adapted record, or none when the record is null or incomplete.
IPtr<IConnectionListener> ConnectionListener(const TConnectionListenerCallback* Record, void* UserData)
{
    // An incomplete record is treated like a missing one and does not fail the call: the operation
    // goes ahead with no listener. The other three functions of this group follow the same rule.
    if (!Complete(Record)) return nullptr;
    return IPtr<IConnectionListener>(new TConnectionListenerAdapter(Record, UserData));
}

IPtr<IFileListener> FileListener(const TFileListenerCallback* Record, void* UserData)
{
    if (!Complete(Record)) return nullptr;
    return IPtr<IFileListener>(new TFileListenerAdapter(Record, UserData));
}

IPtr<IFileIteration> FileIteration(const TFileIterationCallback* Record, void* UserData)
{
    if (!Complete(Record)) return nullptr;
    return IPtr<IFileIteration>(new TFileIterationAdapter(Record, UserData));
}

// Takes no user data, since none of the virtual file callbacks has a parameter for it.
IPtr<IVirtualFile> VirtualFile(const TVirtualFileCallback* Record)
{
    if (!Complete(Record)) return nullptr;
    return IPtr<IVirtualFile>(new TVirtualFileAdapter(Record));
}

// ---- shared steps --------------------------------------------------------------------

// A text result: *Text is null until the client answered.
template <class F>
TRABool TextResult(TRAClientHandle Client, char** Text, F&& Read)
{
    // The text is copied into a block before it is stored, so if the read or the allocation
    // throws, *Text is still null. On success the caller owns the block.
    return WithClient(
        Client,
        [&] {
            if (!Text) return false;
            *Text = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            *Text = NewText(Read(client));
            return true;
        });
}

// The environment of a run: one "NAME=VALUE" line per variable.
bool EnvironmentLines(std::int32_t Count, const TEnvVarInfo* Vars, QStringList& Lines)
{
    Lines.clear();
    // A count of zero or less means no variables and is a success, whatever Vars is. Only a
    // positive count with a null array is refused.
    if (Count <= 0) return true;
    if (!Vars) return false;
    // A variable LANG with the value C becomes "LANG=C"; a null Value gives "LANG=", since
    // FromText turns null into an empty text.
    for (std::int32_t i = 0; i < Count; ++i)
        Lines.append(FromText(Vars[i].Name) + QLatin1Char('=') + FromText(Vars[i].Value));
    return true;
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
    // Repeated calls give the same handle while it is live, through HandleFor. There is no count
    // of requests, so one TRAClientFactory_Free ends the handle for everyone who asked for it.
    return Guarded([&] {
        if (!Factory) return false;
        *Factory = nullptr;
        TRAClientFactory* instance = TRAClientFactory::GetInstance();
        if (!instance) return false;
        *Factory = AsHandle<TRAClientFactoryHandle>(Registry.HandleFor(THandleKind::Factory, instance));
        return true;
    });
}

// Takes the address of the handle so that the caller's variable can be cleared. Other copies of
// the handle go stale and are refused by the registry.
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
        // The deletion comes after the handles were dropped, so a lookup made during or after it
        // finds neither the factory nor its clients.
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
        // A null or incomplete virtual file record is accepted and the client is created with
        // none. When a record is given, it must stay valid for as long as the client may use it.
        TRAClient* client = factory->CreateClient(FromText(Name), VirtualFile(VirtualFileRecord));
        try {
            *Client = AsHandle<TRAClientHandle>(Registry.Issue(THandleKind::Client, client));
        } catch (...) {
            // Without a handle the caller could never reach or free this client, so it is deleted
            // before the exception goes on to Guarded, which answers 0.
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
        // The handle ends at once even when the object lives on until a running operation returns,
        // so further calls with it from inside that callback already answer 0.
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
    // *Port starts at -1, so a caller that ignores the return value sees -1 for a dead handle
    // rather than an undefined number.
    return WithClient(
        Client,
        [&] {
            if (!Port) return false;
            *Port = -1;
            return true;
        },
        [&](TRAClient& client) {
            *Port = client.Port();
            return true;
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetName(TRAClientHandle Client, char** Name)
{
    return TextResult(Client, Name, [](TRAClient& c) { return c.Name(); });
}

extern "C" TRA_FLAT_API TRABool TRAClient_IsConnected(TRAClientHandle Client, TRABool* Connected)
{
    // The return value tells whether the question could be asked, *Connected holds the answer: a
    // live but unconnected client gives 1 with *Connected 0.
    return WithClient(
        Client,
        [&] {
            if (!Connected) return false;
            *Connected = 0;
            return true;
        },
        [&](TRAClient& client) {
            *Connected = client.IsConnected() ? 1 : 0;
            return true;
        });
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
        // Host and port are stored in the client before Connect, which takes only the listener.
        // Nothing here puts the old values back if connecting fails.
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
    // The listener adapter is built for this call; the paths are converted from the ANSI code page
    // first. The Ex form differs only in the leading DestDir, which selects the other overload of
    // PutFile.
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
    // Filter and listener share the one UserData pointer, so a caller using both must keep the
    // state of both behind it. Either may be null. The same holds for PutFilesEx and GetFiles.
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
        return client.PutFiles(FromText(DestDir), FromText(SrcDir), IncludeSubDir != 0,
                                FileIteration(Filter, UserData), FileListener(Listener, UserData));
    });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetFile(TRAClientHandle Client, const char* Path,
                                                  const TFileListenerCallback* Listener, void* UserData)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.GetFile(FromText(Path), FileListener(Listener, UserData));
    });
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

// On success the caller owns two blocks: *Files, which holds the records and their names together,
// and *Dir. Each is given back with its own TRAMemory_Deallocate; the Name pointers inside the
// records must not be freed singly and end with *Files.
extern "C" TRA_FLAT_API TRABool TRAClient_ListFiles(TRAClientHandle Client, const char* Path, std::int32_t Attr,
                                                    TRABool IncludesTimeStamp, std::int32_t* Count, TFileInfo** Files,
                                                    char** Dir)
{
    return WithClient(
        Client,
        [&] {
            if (!Count || !Files || !Dir) return false;
            *Count = 0;
            *Files = nullptr;
            *Dir = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            const bool timeStamps = IncludesTimeStamp != 0;
            const TRAFileInfoArray list = client.ListFiles(FromText(Path), Attr, timeStamps);
            // Element 0 stands for the listed folder itself.
            if (list.size() < 2) return false;
            const qsizetype entries = list.size() - 1;
            // *Count is a 32-bit number, so a longer list is refused rather than cut short.
            if (entries > std::numeric_limits<std::int32_t>::max()) return false;

            // The names are converted once and kept, so that the bytes measured for the block are
            // exactly the bytes copied into it later.
            QList<QByteArray> names;
            names.reserve(entries);
            // One block takes the records first and all names after them. With entries "a.txt" and
            // "readme" the size is two records plus 6 + 7 bytes, each name counted with its
            // terminator.
            std::size_t size = std::size_t(entries) * sizeof(TFileInfo);
            for (qsizetype i = 1; i < list.size(); ++i) {
                names.append(kx::toAnsi(list[i].Name));
                size += std::size_t(names.last().size()) + 1;
            }
            TPendingBlock block(size);
            // The records stand at the start because malloc aligns the block for any ordinary
            // type; the texts behind them need no alignment.
            auto* records = reinterpret_cast<TFileInfo*>(block.Data());
            char* text = block.Data() + std::size_t(entries) * sizeof(TFileInfo);
            for (qsizetype i = 0; i < entries; ++i) {
                // Shifted by one against list, which begins with the folder, while names and
                // records begin with the first entry.
                const TRAFileInfo& entry = list[i + 1];
                const QByteArray& name = names[i];
                std::memcpy(text, name.constData(), std::size_t(name.size()));
                text[name.size()] = '\0';
                TFileInfo& record = records[i];
                record.Name = text;
                record.Attr = entry.Attr;
                // Without time stamps the agent sent no time and no size.
                record.Date = timeStamps ? DateTimeToFileDate(entry.Date) : 0;
                record.Size = timeStamps ? entry.Size : 0;
                text += name.size() + 1;
            }
            // The last step that can throw, taken before any result variable is set. If it fails,
            // the pending block releases itself and the caller still sees null pointers and a
            // count of 0.
            char* folder = NewText(list[0].Name);
            *Files = static_cast<TFileInfo*>(block.HandOut());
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
    // Only Pid is checked and no start value is written, so for a dead handle or a null EnvVars
    // with a positive count the caller's variable keeps what it held.
    return WithClient(
        Client,
        [&] {
            if (!Pid) return false;
            return true;
        },
        [&](TRAClient& client) {
            QStringList env;
            if (!EnvironmentLines(EnvCount, EnvVars, env)) return false;
            // Receives an output of client.Run that the flat interface does not pass on; it is
            // dropped on return.
            QString commandFile;
            return client.Run(FromText(Path), FromText(Params), FromText(WorkDir), &env, FromText(Launcher),
                               FromText(UserName), *Pid, commandFile, nullptr);
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_RunEx(TRAClientHandle Client, const char* Dir, const char* Name,
                                                const char* Params, const char* WorkDir, std::int32_t EnvCount,
                                                const TEnvVarInfo* EnvVars, const char* Launcher,
                                                const char* UserName, std::int32_t* Pid)
{
    return WithClient(
        Client,
        [&] {
            if (!Pid) return false;
            return true;
        },
        [&](TRAClient& client) {
            QStringList env;
            if (!EnvironmentLines(EnvCount, EnvVars, env)) return false;
            QString commandFile;
            // The folder and the file name go separately, which selects the longer overload of
            // Run; the rest is as in TRAClient_Run.
            return client.Run(FromText(Dir), FromText(Name), FromText(Params), FromText(WorkDir), &env,
                               FromText(Launcher), FromText(UserName), *Pid, commandFile, nullptr);
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_Debug(TRAClientHandle Client, const char* UserName, TRABool Proc32,
                                                std::uintptr_t* Handle, std::int32_t* Port, std::int32_t* Id)
{
    return WithClient(
        Client,
        [&] {
            // All three result pointers are needed, because they are dereferenced to be handed to
            // client.Debug; a single null makes the call answer 0.
            if (!Handle || !Port || !Id) return false;
            return true;
        },
        [&](TRAClient& client) {
            return client.Debug(FromText(UserName), Proc32 != 0, *Handle, *Port, *Id);
        });
}

// Returns the whole environment in one block, laid out as in TRAClient_ListFiles, so a single
// TRAMemory_Deallocate of *Vars frees the records and every text. The records come in key order,
// since QMap iterates that way.
extern "C" TRA_FLAT_API TRABool TRAClient_GetEnvEx(TRAClientHandle Client, std::int32_t* Count, TEnvVarInfo** Vars)
{
    return WithClient(
        Client,
        [&] {
            if (!Count || !Vars) return false;
            *Count = 0;
            *Vars = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            const QMap<QString, QString> env = client.GetEnv();
            // An empty environment answers 0, the same as a failure, with *Count 0 and *Vars null.
            if (env.isEmpty() || env.size() > std::numeric_limits<std::int32_t>::max()) return false;

            // Holds name and value by turns: variable i has its name at 2 * i and its value at 2 *
            // i + 1, which the filling loop relies on.
            QList<QByteArray> texts;
            texts.reserve(env.size() * 2);
            std::size_t size = std::size_t(env.size()) * sizeof(TEnvVarInfo);
            for (auto it = env.cbegin(); it != env.cend(); ++it) {
                texts.append(kx::toAnsi(it.key()));
                texts.append(kx::toAnsi(it.value()));
                // The 2 counts the two terminators. A variable A with the value xyz needs 1 + 3 +
                // 2 = 6 bytes besides its record.
                size += std::size_t(texts[texts.size() - 2].size()) + std::size_t(texts.last().size()) + 2;
            }
            TPendingBlock block(size);
            auto* records = reinterpret_cast<TEnvVarInfo*>(block.Data());
            char* text = block.Data() + std::size_t(env.size()) * sizeof(TEnvVarInfo);
            // Copies one text with its terminator to the current position, moves the position
            // behind it and returns where the text began. It does no bounds check: it must be
            // called once for each element of texts, as the size was reckoned.
            auto place = [&text](const QByteArray& bytes) {
                char* start = text;
                std::memcpy(text, bytes.constData(), std::size_t(bytes.size()));
                text[bytes.size()] = '\0';
                text += bytes.size() + 1;
                return start;
            };
            for (qsizetype i = 0; i < env.size(); ++i) {
                records[i].Name = place(texts[2 * i]);
                records[i].Value = place(texts[2 * i + 1]);
            }
            *Vars = static_cast<TEnvVarInfo*>(block.HandOut());
            *Count = std::int32_t(env.size());
            return true;
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_GetEnv(TRAClientHandle Client, const char* Name, char** Value)
{
    return WithClient(
        Client,
        [&] {
            if (!Value) return false;
            *Value = nullptr;
            return true;
        },
        [&](TRAClient& client) {
            QString value;
            // An unsuccessful lookup answers 0 and leaves *Value null, while a variable found with
            // an empty value gives 1 and an empty text that the caller must still free.
            if (!client.GetEnv(FromText(Name), value)) return false;
            *Value = NewText(value);
            return true;
        });
}

extern "C" TRA_FLAT_API TRABool TRAClient_SetEnv(TRAClientHandle Client, const char* Name, const char* Value)
{
    return WithClient(Client, [&](TRAClient& client) {
        return client.SetEnv(FromText(Name), FromText(Value));
    });
}

// ---- streams and memory ------------------------------------------------------------------------

extern "C" TRA_FLAT_API std::int32_t TRAFile_Read(TRAStreamHandle Stream, void* Buffer, std::int32_t Count)
{
    try {
        // Works only inside the BytesCopied callback that received the handle, as the handle is
        // dropped when that callback returns.
        auto* stream = static_cast<QIODevice*>(Registry.Find(HandleValue(Stream), THandleKind::Stream));
        if (!stream || !Buffer || Count <= 0) return -1;
        const qint64 read = stream->read(static_cast<char*>(Buffer), Count);
        // End of data, a read error and an unusable argument all give -1, and 0 is never returned,
        // so a caller can loop until -1. A positive result may be less than Count; it fits in 32
        // bits because it cannot exceed Count.
        return read > 0 ? std::int32_t(read) : -1;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return -1;
    }
}

extern "C" TRA_FLAT_API TRABool TRAMemory_Deallocate(void** Block)
{
    return Guarded([&] {
        if (!Block) return false;
        // The caller's variable may be of any object pointer type.
        void* block = nullptr;
        // The pointer is copied as bytes because reading, say, a char* variable through a void**
        // would break the aliasing rules.
        std::memcpy(&block, Block, sizeof block);
        if (!block) return true; // nothing to free
        // A pointer that the registry did not hand out, or has already taken back, is refused, and
        // the caller's variable is left unchanged.
        if (!Registry.Release(block)) return false;
        block = nullptr;
        // Clearing the caller's variable makes a second call with it a harmless success; other
        // copies of the pointer are not cleared.
        std::memcpy(Block, &block, sizeof block);
        return true;
    });
}
