// The listener that the service hands to agent clients during a remote
// operation: it answers every listener interface of the client by
// forwarding to the service, without holding a reference to it (the
// service may live on the stack or in the services object).
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

namespace RemoteProfileManager {

// IConnectionListener and IProgressListener both have an Abort: the
// connection's asks the connection callback, the progress listener's the
// host's progress form, so each has an object of its own.
class TServiceConnectionListener : public TInterfacedObject, public RAClientBase::IConnectionListener {
public:
    KX_INTERFACES(RAClientBase::IConnectionListener)
    explicit TServiceConnectionListener(TRemoteProfileManager* Service) : FService(Service) {}
    bool Retry() override { return FService->Retry(); }
    bool Abort() override { return FService->ConnectionAbort(); }

private:
    TRemoteProfileManager* FService;
};

class TServiceListener : public TInterfacedObject,
                         public RAClientBase::IFileListener,
                         public RAClientBase::IFileIteration,
                         public RAClientBase::IProgressListener {
public:
    KX_INTERFACES(RAClientBase::IFileListener, RAClientBase::IFileIteration, RAClientBase::IProgressListener)
    explicit TServiceListener(TRemoteProfileManager* Service) : FService(Service) {}

    bool Abort() override { return FService->Abort(); }
    bool Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                   std::int64_t NewSize) override
    {
        return FService->Overwrite(Name, OldDate, OldSize, NewDate, NewSize);
    }
    void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) override
    {
        FService->PreCopy(Parent, Dir, Name, FileSize);
    }
    std::uint8_t BytesCopied(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t Copied,
                             std::int64_t Total, QIODevice* Stream) override
    {
        return FService->BytesCopied(Parent, Dir, Name, Copied, Total, Stream);
    }
    bool ContinueOnError(const QString& Name, const QString& ErrorMessage) override
    {
        return FService->ContinueOnError(Name, ErrorMessage);
    }
    void Deleted(const QString& Dir, const QString& Name) override { FService->Deleted(Dir, Name); }
    std::uint8_t Accept(const QString& Dir, const QString& Name, bool IsDir, std::int32_t& Flags) override
    {
        return FService->Accept(Dir, Name, IsDir, Flags);
    }
    void Changed(RAClientBase::IProgressListenerControl State, const QString& Message) override
    {
        FService->Changed(State, Message);
    }
    void Completed() override { FService->Completed(); }

private:
    TRemoteProfileManager* FService;
};

} // namespace RemoteProfileManager
