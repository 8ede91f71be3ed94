/*
 * Holds the process-wide registrations that link a designer to the running program: a callback
 * that yields the application's window handle, the current application object, services added by
 * id, and the table of presentation proxies. The callback and the service list share one lock,
 * taken both by the functions in the namespace and by the service methods at the end. The proxy
 * table is one object for the whole process, searched by text keys built from either a control
 * class and type or a presentation name.
 */
#include "zuv/DesignHooks.h"

#include <QHash>

#include <mutex>

namespace Zuv {

namespace {

// Not recursive, so nothing that runs while it is held may call back into a function here that
// takes it.
std::mutex gHooksLock;

TApplicationHWNDProc& hwndProc()
{
    static TApplicationHWNDProc proc;
    return proc;
}

TApplication*& application()
{
    static TApplication* app = nullptr;
    return app;
}

struct AddedService {
    TGUID id;
    IPtr<IInterface> implementation;
};

// At namespace scope, not a function's static: made when the library loads,
// it goes after the packages' handles that take their services away, at
// exit as when the library is unloaded.
QList<AddedService> gAddedServices;

QList<AddedService>& addedServices() { return gAddedServices; }

// Upper-casing makes the lookup ignore case: class "TEdit" with type 1 gives "TEDIT|1".
QString classKey(const QString& controlClass, TControlType type)
{
    return QStringLiteral("%1|%2").arg(controlClass.toUpper()).arg(int(type));
}

// The lower-case prefix keeps names apart from class keys in the same list, as a class called
// "name" is keyed "NAME|...".
QString nameKey(const QString& presentationName) { return QStringLiteral("name|") + presentationName.toLower(); }

} // namespace

TApplicationHWNDProc RegisterApplicationHWNDProc(TApplicationHWNDProc proc)
{
    std::lock_guard g(gHooksLock);
    // After the swap the parameter holds the previous callback, which the caller gets back and can
    // register again later.
    std::swap(hwndProc(), proc);
    return proc;
}

quintptr ApplicationHWND()
{
    TApplicationHWNDProc proc;
    {
        // The callback is copied under the lock but called after it is released, so it may itself
        // register another one.
        std::lock_guard g(gHooksLock);
        proc = hwndProc();
    }
    return proc ? proc() : 0;
}

TApplication::~TApplication()
{
    // An object that is not the current application leaves the registration alone.
    if (application() == this) application() = nullptr;
}

TApplication* Application() { return application(); }

void SetApplication(TApplication* app) { application() = app; }

IPtr<IInterface> AddedBehaviorService(const TGUID& service)
{
    std::lock_guard g(gHooksLock);
    for (const AddedService& s : addedServices())
        if (s.id == service) return s.implementation;
    return {};
}

TPresentationProxyFactory& TPresentationProxyFactory::Current()
{
    static TPresentationProxyFactory factory;
    return factory;
}

// Gives -1 for an unknown key. Each adding method checks this first, so a key occurs at most once.
qsizetype TPresentationProxyFactory::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].key == key) return i;
    return -1;
}

void TPresentationProxyFactory::Register(const QString& controlClass, TControlType type, TPresentationProxyClass proxy)
{
    const QString key = classKey(controlClass, type);
    if (indexOf(key) >= 0)
        throw EInvalidOperation(QStringLiteral("A presentation proxy of %1 is registered already").arg(controlClass));
    items_.append({key, proxy});
}

// Never throws for a known key, unlike Register. It returns the proxy that was replaced, or null
// when the key was new and an entry was added.
TPresentationProxyClass TPresentationProxyFactory::Replace(const QString& controlClass, TControlType type,
                                                           TPresentationProxyClass proxy)
{
    const QString key = classKey(controlClass, type);
    const qsizetype i = indexOf(key);
    if (i < 0) {
        items_.append({key, proxy});
        return nullptr;
    }
    return std::exchange(items_[i].proxy, proxy);
}

void TPresentationProxyFactory::Unregister(const QString& controlClass, TControlType type)
{
    const qsizetype i = indexOf(classKey(controlClass, type));
    if (i >= 0) items_.removeAt(i);
}

void TPresentationProxyFactory::Register(const QString& presentationName, TPresentationProxyClass proxy)
{
    const QString key = nameKey(presentationName);
    if (indexOf(key) >= 0)
        throw EInvalidOperation(
            QStringLiteral("A presentation proxy named %1 is registered already").arg(presentationName));
    items_.append({key, proxy});
}

TPresentationProxyClass TPresentationProxyFactory::Replace(const QString& presentationName,
                                                           TPresentationProxyClass proxy)
{
    const QString key = nameKey(presentationName);
    const qsizetype i = indexOf(key);
    if (i < 0) {
        items_.append({key, proxy});
        return nullptr;
    }
    return std::exchange(items_[i].proxy, proxy);
}

void TPresentationProxyFactory::Unregister(const QString& presentationName)
{
    const qsizetype i = indexOf(nameKey(presentationName));
    if (i >= 0) items_.removeAt(i);
}

// The control type is part of the key, so a proxy registered for one type is not found for
// another.
TPresentationProxyClass TPresentationProxyFactory::Find(const QString& controlClass, TControlType type) const
{
    const qsizetype i = indexOf(classKey(controlClass, type));
    return i < 0 ? nullptr : items_[i].proxy;
}

TPresentationProxyClass TPresentationProxyFactory::Find(const QString& presentationName) const
{
    const qsizetype i = indexOf(nameKey(presentationName));
    return i < 0 ? nullptr : items_[i].proxy;
}

int TPresentationProxyFactory::Count() const { return int(items_.size()); }

TPresentationProxyClass StyledPresentationProxy(const QString& presentationClass)
{
    static std::mutex lock;
    // Never freed: factories point at the records until the process ends.
    static auto* records = new QHash<QString, TPresentationProxyClassInfo*>;
    std::lock_guard g(lock);
    // A new key gets a null entry, filled in below through the reference. Later calls return the
    // same record, so equal class names give equal pointers.
    TPresentationProxyClassInfo*& r = (*records)[presentationClass];
    if (!r)
        r = new TPresentationProxyClassInfo{
            presentationClass.isEmpty() ? QStringLiteral("TStyledPresentationProxy")
                                        : QStringLiteral("TStyledPresentationProxy<%1>").arg(presentationClass)};
    return r;
}

} // namespace Zuv

void TBehaviorServices::AddBehaviorService(const TGUID& service, const IPtr<IInterface>& implementation)
{
    std::lock_guard g(Zuv::gHooksLock);
    // An id that is already listed gets the new implementation in place, which keeps one entry per
    // id.
    for (Zuv::AddedService& s : Zuv::addedServices())
        if (s.id == service) {
            s.implementation = implementation;
            return;
        }
    Zuv::addedServices().append({service, implementation});
}

void TBehaviorServices::RemoveBehaviorService(const TGUID& service)
{
    IPtr<IInterface> going; // released outside the lock
    // Locals are destroyed in reverse order, so this guard unlocks before the pointer above lets
    // go. With the two lines swapped, the release would happen under the lock.
    std::lock_guard g(Zuv::gHooksLock);
    for (qsizetype i = 0; i < Zuv::addedServices().size(); ++i)
        if (Zuv::addedServices()[i].id == service) {
            going = Zuv::addedServices()[i].implementation;
            Zuv::addedServices().removeAt(i);
            return;
        }
}
