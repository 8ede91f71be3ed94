// The support of the flat C interface (RAClientFlatSupport.h): the handle
// registry, texts and times, and the adapters from records of C function
// pointers to the client's listener interfaces.
#include "RAClientFlatSupport.h"

#include "RALog.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QByteArray>
#include <QIODevice>

#include <cxxabi.h>

#include <cstring>

using namespace RAClientBase;

namespace RAClientFlat {

// Keeps the one table of live handles and translates between C callers and the C++ client. An
// entry point looks a handle up by value and kind and gets a typed object or null. A record of
// function pointers is checked for gaps once and then wrapped in an adapter, which converts texts
// to the ANSI code page and bools to integers on each call. The adapters hold a pointer to the
// caller's record, not a copy, so the record and the user data must outlive them.
THandleRegistry Registry;

TRAClientFactory* LiveFactory(TRAClientFactoryHandle Handle)
{
    // The cast from void* holds because Find compares the kind too: a client handle passed here
    // yields null, not a pointer of the wrong type. Whatever is issued as Factory must therefore
    // be stored as a TRAClientFactory*.
    return static_cast<TRAClientFactory*>(Registry.Find(HandleValue(Handle), THandleKind::Factory));
}

TRAClient* LiveClient(TRAClientHandle Handle)
{
    return static_cast<TRAClient*>(Registry.Find(HandleValue(Handle), THandleKind::Client));
}

// ---- texts and times -------------------------------------------------------------------

QString FromText(const char* Text) { return Text ? kx::fromAnsi(QByteArray(Text)) : QString(); }

// A new zero-terminated copy in the ANSI code page, freed by the caller
// with TRAMemory_Deallocate.
char* NewText(const QString& Text)
{
    const QByteArray bytes = kx::toAnsi(Text);
    // One byte more than the text, for the terminator: "abc" takes 4 bytes and gets its zero at
    // index 3. Until HandOut the block belongs to this local object, whose destructor gives it
    // back if something throws.
    TPendingBlock block(std::size_t(bytes.size()) + 1);
    std::memcpy(block.Data(), bytes.constData(), std::size_t(bytes.size()));
    block.Data()[bytes.size()] = '\0';
    // HandOut empties the local owner, so its destructor leaves the block alone. The registry
    // still lists the address, which is what lets Release accept it later.
    return static_cast<char*>(block.HandOut());
}

// ---- adapters ----------------------------------------------------------------------------

namespace {

// The adapters call their function pointers without testing them, so a record is accepted only
// with all of them set. A pointer that an adapter starts to use needs a test here as well.
bool Complete(const TConnectionListenerCallback* R) { return R && R->Retry && R->Abort; }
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

class TConnectionListenerAdapter : public TInterfacedObject, public IConnectionListener {
public:
    KX_INTERFACES(IConnectionListener)
    TConnectionListenerAdapter(const TConnectionListenerCallback* Record, void* UserData)
        : FRecord(Record), FUserData(UserData)
    {}
    bool Retry() override
    {
        // An exception from the callback ends here and counts as "no", just like a zero result, so
        // a failing callback cannot cause endless retries.
        try {
            return FRecord->Retry(FUserData) != 0;
        } catch (...) {
            qCWarning(lcRemoteAgentClient, "A retry callback failed: %s", qUtf8Printable(currentExceptionText()));
            return false;
        }
    }
    bool Abort() override
    {
        // A failing callback is logged and answers false, so the failure does not itself request
        // an abort.
        try {
            return FRecord->Abort(FUserData) != 0;
        } catch (...) {
            qCWarning(lcRemoteAgentClient, "A callback failed: %s", qUtf8Printable(currentExceptionText()));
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
    // A null stream is passed on as 0. No issued handle can be 0, because each one carries the
    // nonzero HandleBase bits.
    explicit TStreamHandle(QIODevice* Stream) : FHandle(Stream ? Registry.Issue(THandleKind::Stream, Stream) : 0) {}
    ~TStreamHandle()
    {
        // Runs on a normal return and on an exception alike, so a callback that kept the handle
        // finds nothing under it afterwards.
        if (FHandle) Registry.Drop(FHandle);
    }
    // A copy would drop the shared handle on its own destruction while the other object still used
    // it.
    TStreamHandle(const TStreamHandle&) = delete;
    TStreamHandle& operator=(const TStreamHandle&) = delete;
    TRAStreamHandle Get() const { return AsHandle<TRAStreamHandle>(FHandle); }

private:
    std::uintptr_t FHandle;
};

class TFileListenerAdapter : public TInterfacedObject, public IFileListener {
public:
    KX_INTERFACES(IFileListener)
    TFileListenerAdapter(const TFileListenerCallback* Record, void* UserData) : FRecord(Record), FUserData(UserData) {}
    bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                   std::int64_t NewSize) override
    {
        // The converted name is a temporary that lives until the call returns, so a callback must
        // copy a text it wants to keep. The same holds for the other texts the adapters pass.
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
            // Declared inside the try block, so after an exception the handle is already dropped
            // when a handler below runs.
            const TStreamHandle stream(Stream);
            return FRecord->BytesCopied(kx::toAnsi(Parent).constData(), kx::toAnsi(Dir).constData(),
                                        kx::toAnsi(Name).constData(), Copied, Total, stream.Get(), FUserData);
        } catch (abi::__forced_unwind&) {
            // glibc ends a cancelled thread by unwinding its stack with this exception and aborts
            // the process if a handler swallows it. It must be rethrown, and this handler must
            // stand before the general one.
            throw;
        } catch (...) {
            qCWarning(lcRemoteAgentClient, "A copy progress callback failed: %s",
                      qUtf8Printable(currentExceptionText()));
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
    {}
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override
    {
        try {
            // Flags goes out by address, so the callback reads the current value and writes
            // straight into the client's variable. A change made before an exception stays.
            return FRecord->Accept(kx::toAnsi(Dir).constData(), kx::toAnsi(Name).constData(), IsDir ? 1 : 0, &Flags,
                                   FUserData);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            qCWarning(lcRemoteAgentClient, "A callback failed: %s", qUtf8Printable(currentExceptionText()));
            return 3;
        }
    }

private:
    const TFileIterationCallback* FRecord;
    void* FUserData;
};

// Takes no user data, since the record's functions receive only the arguments of the operation
// itself. Handles, counts and results pass through unchanged; just the names and the BOM flag are
// converted.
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
        return FRecord->FileInfo(kx::toAnsi(Name).constData(), &Time, &Size);
    }
    void BeginUpdate() override { FRecord->BeginUpdate(); }
    void EndUpdate() override { FRecord->EndUpdate(); }

private:
    const TVirtualFileCallback* FRecord;
};

} // namespace

IPtr<IConnectionListener> ConnectionListener(const TConnectionListenerCallback* Record, void* UserData)
{
    // A null or incomplete record gives no listener at all, instead of one that fails at its first
    // missing function. The three functions below follow the same rule.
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

IPtr<IVirtualFile> VirtualFile(const TVirtualFileCallback* Record)
{
    if (!Complete(Record)) return nullptr;
    return IPtr<IVirtualFile>(new TVirtualFileAdapter(Record));
}

} // namespace RAClientFlat
