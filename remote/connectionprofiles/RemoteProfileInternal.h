// Helpers shared by the service's source files (not part of the package's
// public face).
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/EnvOptions.h"

#include <memory>

namespace RemoteProfileManager {

// The four profile-file lists of a profile's path items, by kind; items of
// other kinds are dropped.
struct TFileLists {
    RAClientBase::TRAPathArray include, library, other, framework;
    void add(const TOTARemoteProfilePathItem& p);
};

// A client of its own with these settings, constructed directly (not
// listed in the factory), so that it may live on any thread.
std::unique_ptr<TRAClient> OwnClient(const QString& Name, const QString& HostName, int Port, const QString& Platform,
                                     const TOTARemoteProfileCredential& Credential);

// The environment-file save hook (RemoteProfileStore.cpp).
void UpdateEnvFileDefaults(TInitializeEnvFileSave& Init);

} // namespace RemoteProfileManager
