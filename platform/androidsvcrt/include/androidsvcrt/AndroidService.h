// The class library's Android service runtime: the data modules an Android
// service is made of.  TAndroidService is a started (or bound) service,
// TAndroidIntentService one that handles each intent sent to it on a
// worker.  Both are ZUV data modules; their classes join the ZUV class
// group, so that service modules stream through loom's registry like any
// ZUV root.
#pragma once

#include "androidsvcrt/Export.h"

#include "zuv/Forms.h"

namespace AndroidSvc {

class ANDROIDSVCRT_EXPORT TAndroidService : public Zuv::TDataModule {
public:
    explicit TAndroidService(TComponent* owner = nullptr) : Zuv::TDataModule(owner) {}
    // The handlers' names of the service's events.
    // Whether OnCreate runs before the module's components are made.
    bool OldCreateOrder = false;
    QString OnStartCommand, OnBind, OnUnBind, OnRebind, OnTaskRemoved;
};

class ANDROIDSVCRT_EXPORT TAndroidIntentService : public Zuv::TDataModule {
public:
    explicit TAndroidIntentService(TComponent* owner = nullptr) : Zuv::TDataModule(owner) {}
    bool OldCreateOrder = false;
    QString OnHandleIntent;
};

// The classes' registry entries (their parent is the ZUV data module).
ANDROIDSVCRT_EXPORT TPersistentClass AndroidServiceClass();
ANDROIDSVCRT_EXPORT TPersistentClass AndroidIntentServiceClass();

// Registers both classes (with the ZUV classes they descend from); counted
// like Zuv::RegisterZuvClasses, and undone by as many unregister calls.
ANDROIDSVCRT_EXPORT void RegisterAndroidServiceClasses();
ANDROIDSVCRT_EXPORT void UnregisterAndroidServiceClasses();

} // namespace AndroidSvc
