// What the flat C interface's entry points (RAClientFlat.cpp) share with
// its support (RAClientFlatSupport.cpp): the registry of handles and
// blocks, texts in the ANSI code page, packed file times, and the adapters
// that turn records of C function pointers into listener interfaces.
// Nothing here is exported.
#pragma once

// The entry points are the library's only exports (as in RAClientFlat.cpp,
// which may share a unity batch with the support).
#ifndef TRA_FLAT_API
#define TRA_FLAT_API __attribute__((visibility("default")))
#endif
#include "remoteagentclient/remoteagentclient_flat.h"

#include "remoteagentclient/RAClientBase.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace RAClientFlat {

// ---- handles and blocks -------------------------------------------------------------

enum class THandleKind { Factory, Client, Stream };

// Handles are tokens, never addresses: each is issued once (a counter), so
// a stale handle cannot come to name a later object that happens to live
// at the same address.  They lie outside the canonical address range, so
// no address of a live object can pass for one either.
constexpr std::uintptr_t HandleBase = 0x4B58000000000000u;

class THandleRegistry {
public:
    std::uintptr_t Issue(THandleKind Kind, void* Object)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return IssueLocked(Kind, Object);
    }

    // The object of a live handle of that kind, or null.
    void* Find(std::uintptr_t Handle, THandleKind Kind)
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FHandles.find(Handle);
        return it != FHandles.end() && it->second.Kind == Kind ? it->second.Object : nullptr;
    }

    // The handle already issued for a live object, else a new one.
    std::uintptr_t HandleFor(THandleKind Kind, void* Object)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto& [handle, entry] : FHandles)
            if (entry.Kind == Kind && entry.Object == Object) return handle;
        return IssueLocked(Kind, Object);
    }

    // Ends one handle; false when it was not live.
    bool Drop(std::uintptr_t Handle)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FHandles.erase(Handle) > 0;
    }

    void DropKind(THandleKind Kind)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FHandles.begin(); it != FHandles.end();)
            it = it->second.Kind == Kind ? FHandles.erase(it) : std::next(it);
    }

    void DropAll()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FHandles.clear();
    }

    // A block handed out to the caller, freed only through Release.
    void* Allocate(std::size_t Size)
    {
        void* block = std::malloc(Size ? Size : 1);
        if (!block) throw std::bad_alloc();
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
            std::lock_guard<std::mutex> lock(FLock);
            if (FBlocks.erase(Block) == 0) return false;
        }
        std::free(Block);
        return true;
    }

private:
    struct TEntry {
        THandleKind Kind;
        void* Object;
    };

    std::uintptr_t IssueLocked(THandleKind Kind, void* Object)
    {
        const std::uintptr_t handle = HandleBase | (++FCounter << 4);
        FHandles.emplace(handle, TEntry{Kind, Object});
        return handle;
    }

    std::mutex FLock;
    std::uintptr_t FCounter = 0;
    std::unordered_map<std::uintptr_t, TEntry> FHandles;
    std::unordered_set<void*> FBlocks;
};

// The one registry of the flat interface.
extern RAClientFlat::THandleRegistry Registry;

template <class H>
std::uintptr_t HandleValue(H Handle)
{
    return reinterpret_cast<std::uintptr_t>(Handle);
}

template <class H>
H AsHandle(std::uintptr_t Value)
{
    return reinterpret_cast<H>(Value);
}
// The live factory or client of a handle, or null.
RAClientBase::TRAClientFactory* LiveFactory(TRAClientFactoryHandle Handle);
RAClientBase::TRAClient* LiveClient(TRAClientHandle Handle);

// A block that goes back to the registry unless it was handed out.
class TPendingBlock {
public:
    explicit TPendingBlock(std::size_t Size) : FBlock(Registry.Allocate(Size)) {}
    ~TPendingBlock()
    {
        if (FBlock) Registry.Release(FBlock);
    }
    TPendingBlock(const TPendingBlock&) = delete;
    TPendingBlock& operator=(const TPendingBlock&) = delete;
    char* Data() const { return static_cast<char*>(FBlock); }
    void* HandOut() { return std::exchange(FBlock, nullptr); }

private:
    void* FBlock;
};
// ---- texts and times -------------------------------------------------------------------

QString FromText(const char* Text);
// A new zero-terminated copy in the ANSI code page, freed by the caller
// with TRAMemory_Deallocate.
char* NewText(const QString& Text);

// ---- adapters ----------------------------------------------------------------------------

// The adapted record, or none when the record is null or incomplete.
IPtr<RAClientBase::IConnectionListener> ConnectionListener(const TConnectionListenerCallback* Record, void* UserData);
IPtr<RAClientBase::IFileListener> FileListener(const TFileListenerCallback* Record, void* UserData);
IPtr<RAClientBase::IFileIteration> FileIteration(const TFileIterationCallback* Record, void* UserData);
IPtr<RAClientBase::IVirtualFile> VirtualFile(const TVirtualFileCallback* Record);

} // namespace RAClientFlat
