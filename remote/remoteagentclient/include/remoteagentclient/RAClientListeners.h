// The listener interfaces through which callers of the agent client take
// part in long operations (connect, transfers, runs, a virtual file
// system), and the adapters the client puts between them.
#pragma once

#include "remoteagentclient/Export.h"
#include "remoteagentclient/RAClientTypes.h"

#include "rtl/Interfaces.h"

#include <QIODevice>
#include <QString>

#include <cstdint>

namespace RAClientBase {

// ---- listener interfaces ---------------------------------------------------------

struct IConnectionListener : IInterface {
    KX_INTERFACE(IConnectionListener, IInterface, "{338D650B-3914-47DD-AE4A-77AD973F93F4}");
    // Asked after a connect attempt opened no connection; true retries.
    virtual bool Retry() = 0;
    virtual bool Abort() = 0;
};

struct IFileListener : IInterface {
    KX_INTERFACE(IFileListener, IInterface, "{116B92F7-13DE-4C73-AD0C-C18DED3CFE52}");
    virtual bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                           std::int64_t NewSize) = 0;
    virtual void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) = 0;
    // 1 continue, 4 continue silently, 3 stop and discard, else stop and keep.
    virtual std::uint8_t BytesCopied(const QString& Parent, const QString& Dir, const QString& Name,
                                     std::int64_t Copied, std::int64_t Total, QIODevice* Stream) = 0;
    virtual bool ContinueOnError(const QString& Name, const QString& ErrorMessage) = 0;
    virtual void Deleted(const QString& Dir, const QString& Name) = 0;
};

struct IFileIteration : IInterface {
    KX_INTERFACE(IFileIteration, IInterface, "{B3161FDB-1014-41F2-BB7B-C506090A1A1D}");
    // 1 take, 2 skip, 3 stop the walk; Flags become an upload's transfer flags.
    virtual std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) = 0;
};

struct IProgressListener : IInterface {
    KX_INTERFACE(IProgressListener, IInterface, "{12D5B8DB-FC65-40E7-A8AF-682DF6EED027}");
    virtual void Changed(IProgressListenerControl State, const QString& Message) = 0;
    virtual void Completed() = 0;
    virtual bool Abort() = 0;
};

struct IVirtualFile : IInterface {
    KX_INTERFACE(IVirtualFile, IInterface, "{12A93091-4C18-4045-BBAF-092F4F6E7B59}");
    // Mode 0 reads, 1 creates; answers a handle.
    virtual std::int32_t Open(const QString& Name, std::int32_t Mode, bool NeedBOM) = 0;
    virtual std::int32_t Close(std::int32_t Handle) = 0;
    // Bytes read or written; all bits set means failure.
    virtual std::uint32_t Read(std::int32_t Handle, void* Buffer, std::uint32_t Count) = 0;
    virtual std::uint32_t Write(std::int32_t Handle, void* Buffer, std::uint32_t Count) = 0;
    // Origin 0 start, 1 current, 2 end; answers the new position.
    virtual std::int32_t Seek(std::int32_t Handle, std::int32_t Offset, std::int32_t Origin) = 0;
    virtual void Flush(std::int32_t Handle) = 0;
    // Last-write time as a DOS packed date and time, and size.
    virtual std::int32_t FileInfo(const QString& Name, std::int32_t& Time, std::int32_t& Size) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// ---- adapters ------------------------------------------------------------------------

// A stream over a file of an IVirtualFile.  Mode 0 opens for reading,
// anything else creates the file.
class REMOTEAGENTCLIENT_EXPORT TVirtualFileStream : public QIODevice {
public:
    TVirtualFileStream(const IPtr<IVirtualFile>& FileSystem, const QString& Name, std::int32_t Mode);
    ~TVirtualFileStream() override;

    std::int32_t Handle() const { return FHandle; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;
    // Setting the size does nothing.
    void SetSize(qint64) {}

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    std::int32_t SeekRaw(std::int32_t Offset, std::int32_t Origin) const;

    std::int32_t FHandle = -1;
    IPtr<IVirtualFile> FFileSystem;
};

// Takes every entry and gives it the caller's transfer flags.
class REMOTEAGENTCLIENT_EXPORT TFileIterationAdapter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    explicit TFileIterationAdapter(std::int32_t Flags) : FFlags(Flags) {}
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override;

private:
    std::int32_t FFlags;
};

// Skips one entry by name and asks the wrapped filter (or takes) the rest.
class REMOTEAGENTCLIENT_EXPORT TFrameworkFileIterationAdapter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    TFrameworkFileIterationAdapter(const QString& Name, const IPtr<IFileIteration>& Filter)
        : FName(Name), FFilter(Filter)
    {}
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override;

private:
    QString FName;
    IPtr<IFileIteration> FFilter;
};

} // namespace RAClientBase
