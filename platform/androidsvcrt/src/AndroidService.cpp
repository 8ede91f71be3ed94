// The Android service data modules and their registration.
#include "androidsvcrt/AndroidService.h"

#include "zuv/Registration.h"

#include <mutex>

namespace AndroidSvc {

namespace {
// Describes the two service classes to the streaming registry through hand-built class records,
// each with property accessors and a factory. Registering finds the ZUV data module class, makes
// it the parent of both records and then adds them. A count under one lock lets the first
// registration do the work and the last unregistration undo it.
std::mutex gLock;
int gRegistered = 0;

// Builds an event property that streams as the handler's name. One template serves both classes
// through the member pointer: handler("OnBind", &TAndroidService::OnBind) reads and writes that
// string.
template <class T>
TPropInfo handler(const char* Name, QString T::*Member)
{
    TPropInfo p;
    p.Name = Name;
    p.Kind = pkString;
    p.IsEvent = true;
    // The cast is to a reference, so an object of another class throws std::bad_cast instead of
    // being read wrongly.
    p.Get = [Member](TPersistent& o) { return QVariant::fromValue(dynamic_cast<T&>(o).*Member); };
    p.Set = [Member](TPersistent& o, const QVariant& v) { dynamic_cast<T&>(o).*Member = v.toString(); };
    p.Default = QString();
    return p;
}

template <class T>
TPropInfo oldCreateOrder()
{
    TPropInfo p;
    p.Name = "OldCreateOrder";
    p.Kind = pkBoolean;
    p.Get = [](TPersistent& o) { return QVariant(dynamic_cast<T&>(o).OldCreateOrder); };
    p.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<T&>(o).OldCreateOrder = v.toBool(); };
    p.Default = false;
    return p;
}

// The class records at namespace scope, not as functions' statics: made when
// the library loads, they go after the packages' handles that unregister
// them, at exit as when the library is unloaded.
TPersistentClassInfo gServiceInfo = [] {
    TPersistentClassInfo c;
    c.ClassName = "TAndroidService";
    c.Properties = {oldCreateOrder<TAndroidService>(),
                    handler("OnStartCommand", &TAndroidService::OnStartCommand),
                    handler("OnBind", &TAndroidService::OnBind),
                    handler("OnUnBind", &TAndroidService::OnUnBind),
                    handler("OnRebind", &TAndroidService::OnRebind),
                    handler("OnTaskRemoved", &TAndroidService::OnTaskRemoved)};
    c.Create = [](TComponent* owner) -> TComponent* { return new TAndroidService(owner); };
    return c;
}();
TPersistentClassInfo& serviceInfo() { return gServiceInfo; }

TPersistentClassInfo gIntentServiceInfo = [] {
    TPersistentClassInfo c;
    c.ClassName = "TAndroidIntentService";
    c.Properties = {oldCreateOrder<TAndroidIntentService>(),
                    handler("OnHandleIntent", &TAndroidIntentService::OnHandleIntent)};
    c.Create = [](TComponent* owner) -> TComponent* { return new TAndroidIntentService(owner); };
    return c;
}();
TPersistentClassInfo& intentServiceInfo() { return gIntentServiceInfo; }
} // namespace

TPersistentClass AndroidServiceClass() { return &serviceInfo(); }
TPersistentClass AndroidIntentServiceClass() { return &intentServiceInfo(); }

void RegisterAndroidServiceClasses()
{
    const std::lock_guard g(gLock);
    // Calls after the first just raise the count.
    if (gRegistered++ > 0) return;
    Zuv::RegisterZuvClasses();
    const TPersistentClass dataModule = Zuv::FindZuvClass(QStringLiteral("TDataModule"));
    // The parent is set here, not in the initializers, because it is looked up among the
    // registered ZUV classes.
    serviceInfo().Parent = dataModule;
    intentServiceInfo().Parent = dataModule;
    RegisterClass<TAndroidService>(&serviceInfo());
    RegisterClass<TAndroidIntentService>(&intentServiceInfo());
}

void UnregisterAndroidServiceClasses()
{
    const std::lock_guard g(gLock);
    // An extra call leaves the count at 0. With two registrations, the first call goes from 2 to 1
    // and returns, and the second reaches 0 and unregisters.
    if (gRegistered == 0 || --gRegistered > 0) return;
    // Undone in reverse order, so the ZUV classes outlast the records whose parent is one of them.
    UnRegisterClass(&intentServiceInfo());
    UnRegisterClass(&serviceInfo());
    Zuv::UnregisterZuvClasses();
}

} // namespace AndroidSvc
