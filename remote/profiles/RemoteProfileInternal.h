// Helpers shared by the service's source files (not part of the package's
// public face).
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/EnvOptions.h"

namespace RemoteProfileManager {

// The four profile-file lists of a profile's path items, by kind; items of
// other kinds are dropped.
struct TFileLists {
    RAClientBase::TRAPathArray include, library, other, framework;
    void add(const TOTARemoteProfilePathItem& p);
};

// The environment-file save hook (RemoteProfileStore.cpp).
void UpdateEnvFileDefaults(TInitializeEnvFileSave& Init);

} // namespace RemoteProfileManager
