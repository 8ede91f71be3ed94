// The package loader: reads the information of a set of package files,
// orders them by their requires, loads and initializes them, runs their
// registration procedures; at the end finalizes them, takes away what each
// left registered, and unloads them.  One package file can be loaded on
// demand and unloaded again.
#include "hostcore/PackageLoader.h"

#include "hostcore/MessageView.h"
#include "hostcore/ModuleGroups.h"
#include "hostcore/PackageUnloading.h"
#include "hostcore/Registrations.h"
#include "rtl/Thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <algorithm>
#include <functional>

namespace kx {

namespace {
PackageLoader* gHostLoader = nullptr;
}

TMulticastEvent<const QString&>& PackageFinalizing()
{
    static auto* e = new TMulticastEvent<const QString&>; // handlers may run at the very end
    return *e;
}

QString packageFileName(const QString& name)
{
    if (QFileInfo(name).suffix().compare(QStringLiteral("kpl"), Qt::CaseInsensitive) != 0) return name;
    return name.left(name.size() - 3) + QStringLiteral("so");
}

QString packageStateName(PackageState s)
{
    switch (s) {
    case PackageState::Pending: return QStringLiteral("pending");
    case PackageState::Loaded: return QStringLiteral("loaded");
    case PackageState::Registered: return QStringLiteral("registered");
    case PackageState::Failed: return QStringLiteral("failed");
    case PackageState::Unloaded: return QStringLiteral("unloaded");
    }
    return {};
}

struct PackageLoader::Impl {
    struct Entry {
        PackageStatus status;
        void* handle = nullptr;
        bool finalized = false;
    };
    // The files of one loadFiles call on their way in.
    struct Batch {
        QList<Entry> fresh;
        QHash<QString, int> index; // package name -> position in fresh
        QList<int> order;          // requires first
        QList<int> loaded;         // initialized, in load order
    };

    QList<Entry> entries; // in load order
    QStringList fileErrors;
    QStringList warnings;
    LoadTimes times;

    Entry* byName(const QString& n)
    {
        for (auto& e : entries)
            if (e.status.info.name == n) return &e;
        return nullptr;
    }

    static void fail(PackageStatus& s, const QString& error)
    {
        s.state = PackageState::Failed;
        s.error = error;
    }

    // 1. The package information of every file, no code loaded.
    void readInformation(const QStringList& files, Batch& b, bool skipOnDemand)
    {
        for (const QString& file : files) {
            PackageInfo info;
            QString err;
            if (!readPackageInfo(file, &info, &err)) {
                fileErrors << QStringLiteral("%1: %2").arg(file, err);
                continue;
            }
            if (skipOnDemand && info.onDemand) continue;
            if (byName(info.name) || b.index.contains(info.name)) {
                fileErrors << QStringLiteral("%1: duplicate package name %2 (already given by another file)")
                                  .arg(file, info.name);
                continue;
            }
            b.index.insert(info.name, int(b.fresh.size()));
            Entry e;
            e.status.info = info;
            b.fresh.append(e);
        }
    }

    // 2. Every package on a cycle of requires fails, with the cycle named.
    static void markCycles(Batch& b)
    {
        QHash<QString, int> mark; // 0 new, 1 on the path, 2 done
        QStringList path;
        std::function<void(const QString&)> visit = [&](const QString& n) {
            mark[n] = 1;
            path << n;
            for (const QString& r : b.fresh[b.index.value(n)].status.info.requiredPackages) {
                if (!b.index.contains(r)) continue;
                if (mark.value(r) == 1) {
                    const QStringList cycle = path.mid(path.indexOf(r)) << r;
                    const QString text =
                        QStringLiteral("circular requires: %1").arg(cycle.join(QStringLiteral(" -> ")));
                    for (qsizetype k = 0; k + 1 < cycle.size(); ++k) {
                        PackageStatus& s = b.fresh[b.index.value(cycle[k])].status;
                        if (s.state != PackageState::Failed) fail(s, text);
                    }
                } else if (mark.value(r) == 0) {
                    visit(r);
                }
            }
            path.removeLast();
            mark[n] = 2;
        };
        for (const auto& e : b.fresh)
            if (mark.value(e.status.info.name) == 0) visit(e.status.info.name);
    }

    // 3. Dependency order (requires first); ties keep the files' order.
    static void orderByRequires(Batch& b)
    {
        QList<bool> placed(b.fresh.size(), false);
        std::function<void(int)> place = [&](int i) {
            if (placed[i]) return;
            placed[i] = true;
            if (b.fresh[i].status.state != PackageState::Failed)
                for (const QString& r : b.fresh[i].status.info.requiredPackages)
                    if (b.index.contains(r)) place(b.index.value(r));
            b.order << i;
        };
        for (int i = 0; i < b.fresh.size(); ++i) place(i);
    }

    // A required package: one of this batch or one loaded before.
    const PackageStatus* required(const Batch& b, const QString& name)
    {
        if (auto it = b.index.find(name); it != b.index.end()) return &b.fresh[*it].status;
        if (const Entry* e = byName(name)) return &e->status;
        return nullptr;
    }

    // 4. Loads and initializes each package in order.
    void loadAndInitialize(Batch& b)
    {
        for (int i : b.order) {
            Entry& e = b.fresh[i];
            if (e.status.state == PackageState::Failed || !requiresLoaded(b, e.status)) continue;
            if (loadOne(e)) b.loaded << i;
        }
    }

    bool requiresLoaded(const Batch& b, PackageStatus& s)
    {
        for (const QString& r : s.info.requiredPackages) {
            const PackageStatus* dep = required(b, r);
            if (!dep) {
                fail(s, QStringLiteral("requires package %1, which is missing").arg(r));
                return false;
            }
            if (dep->state == PackageState::Failed || dep->state == PackageState::Unloaded) {
                fail(s, QStringLiteral("requires package %1, which failed to load").arg(r));
                return false;
            }
        }
        return true;
    }

    bool loadOne(Entry& e)
    {
        PackageStatus& s = e.status;
        QElapsedTimer t;
        t.start();
        const QByteArray path = QFile::encodeName(s.info.fileName);
        void* h = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            fail(s, QStringLiteral("cannot load: %1").arg(QString::fromLocal8Bit(dlerror())));
            return false;
        }
        using InitFn = const char* (*)();
        auto init = reinterpret_cast<InitFn>(dlsym(h, "Initialize"));
        if (!init || !dlsym(h, "Finalize")) {
            dlclose(h);
            fail(s, QStringLiteral("not a package (no Initialize or Finalize entry point)"));
            return false;
        }
        QString err;
        {
            PackageScope scope(s.info.name);
            if (const char* text = init()) err = QString::fromUtf8(text);
        }
        if (!err.isEmpty()) {
            fail(s, QStringLiteral("Initialize failed: %1").arg(err));
            // The units it started are finalized again; what they left
            // registered goes before the code does, and so does what
            // services hold for its group.
            unloadGroupOf(s.info.name);
            dropLeftovers(s.info.name);
            dlclose(h);
            return false;
        }
        e.handle = h;
        s.state = PackageState::Loaded;
        s.loadNs = t.nsecsElapsed();
        return true;
    }

    // 5. The registration procedures, in load order and unit order.
    static void registerUnits(Batch& b)
    {
        for (int i : b.loaded) {
            Entry& e = b.fresh[i];
            PackageStatus& s = e.status;
            QElapsedTimer t;
            t.start();
            PackageScope scope(s.info.name);
            QStringList failures;
            for (const auto& u : s.info.units) {
                for (const QString& proc : u.registrationProcs) {
                    const QByteArray sym = (u.name + QLatin1Char('_') + proc).toUtf8();
                    using RegFn = const char* (*)();
                    auto fn = reinterpret_cast<RegFn>(dlsym(e.handle, sym.constData()));
                    if (!fn) {
                        failures << QStringLiteral("%1.%2 is not exported").arg(u.name, proc);
                        continue;
                    }
                    if (const char* err = fn())
                        failures << QStringLiteral("%1.%2 failed: %3").arg(u.name, proc, QString::fromUtf8(err));
                }
            }
            s.registerNs = t.nsecsElapsed();
            // A failing procedure leaves the package loaded (its code may be
            // in use by what it did register); the failure is reported.
            s.state = PackageState::Registered;
            if (!failures.isEmpty()) s.error = failures.join(QStringLiteral("; "));
        }
    }

    // Takes away what the package still has registered, with a warning.
    void dropLeftovers(const QString& package)
    {
        const QStringList left = removeRegistrationsOf(package);
        if (left.isEmpty()) return;
        const QString text = QStringLiteral("Package %1 left registrations behind; removed: %2")
                                 .arg(package, left.join(QStringLiteral(", ")));
        warnings << text;
        qWarning("%s", qUtf8Printable(text));
        MessageView().AddTitleMessage(text);
    }

    // Runs the five steps over a set of files.
    void loadBatch(const QStringList& files, bool skipOnDemand)
    {
        Batch b;
        QElapsedTimer total, step;
        total.start();
        step.start();
        readInformation(files, b, skipOnDemand);
        times.files += int(files.size());
        times.infoNs += step.nsecsElapsed();

        step.restart();
        markCycles(b);
        orderByRequires(b);
        times.orderNs += step.nsecsElapsed();

        step.restart();
        loadAndInitialize(b);
        times.loadNs += step.nsecsElapsed();

        step.restart();
        registerUnits(b);
        times.registerNs += step.nsecsElapsed();

        for (int i : b.order) entries.append(b.fresh[i]);
        times.totalNs += total.nsecsElapsed();
    }

    qsizetype indexOf(PackageHandle h) const
    {
        if (!h) return -1;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (reinterpret_cast<PackageHandle>(entries[i].handle) == h) return i;
        return -1;
    }

    void finalize(Entry& entry)
    {
        if (!entry.handle || entry.finalized) return;
        // A package's Finalize may unload packages it loaded on demand (the
        // form translator lets its design packages go): the list changes
        // under it, so the entry is not touched again after the call; it is
        // marked first and found again by its handle.
        entry.finalized = true;
        void* const handle = entry.handle;
        const QString name = entry.status.info.name;
        QElapsedTimer t;
        t.start();
        // What services keep of the package's making goes first, while
        // everything it registered still stands.
        PackageFinalizing().Send(name);
        using FinFn = void (*)();
        if (auto fin = reinterpret_cast<FinFn>(dlsym(handle, "Finalize"))) {
            PackageScope scope(name);
            fin();
        }
        // Services drop what they hold for the package's group while its
        // code is still loaded.
        unloadGroupOf(name);
        dropLeftovers(name);
        const qsizetype i = indexOf(reinterpret_cast<PackageHandle>(handle));
        if (i >= 0) entries[i].status.unloadNs = t.nsecsElapsed();
    }
};

PackageLoader::PackageLoader() : d(std::make_unique<Impl>())
{
    if (!gHostLoader) gHostLoader = this;
}

PackageLoader::~PackageLoader()
{
    unloadAll();
    if (gHostLoader == this) gHostLoader = nullptr;
}

void PackageLoader::loadFolder(const QString& dir)
{
    QElapsedTimer t;
    t.start();
    QDir folder(dir);
    QStringList files;
    for (const QString& n : folder.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
        files << folder.absoluteFilePath(n);
    const qint64 listing = t.nsecsElapsed();
    // Packages marked for loading on demand wait for LoadPackage.
    d->loadBatch(files, true);
    d->times.totalNs += listing;
}

void PackageLoader::loadFiles(const QStringList& files) { d->loadBatch(files, false); }

PackageHandle PackageLoader::loadPackage(const QString& fileName, QString* error)
{
    const QString file = packageFileName(fileName);
    auto failWith = [&](const QString& cause) -> PackageHandle {
        if (error) *error = QStringLiteral("%1: %2").arg(file, cause);
        return 0;
    };
    Impl::Batch b;
    PackageInfo info;
    QString err;
    if (!readPackageInfo(file, &info, &err)) return failWith(err);
    if (const Impl::Entry* other = d->byName(info.name); other && other->handle)
        return failWith(
            QStringLiteral("package %1 is already loaded (from %2)").arg(info.name, other->status.info.fileName));
    for (const QString& r : info.requiredPackages) {
        const Impl::Entry* dep = d->byName(r);
        if (!dep || !dep->handle) return failWith(QStringLiteral("requires package %1, which is not loaded").arg(r));
    }
    Impl::Entry e;
    e.status.info = info;
    b.fresh.append(e);
    b.index.insert(info.name, 0);
    b.order << 0;
    QElapsedTimer t;
    t.start();
    if (!d->loadOne(b.fresh[0])) return failWith(b.fresh[0].status.error);
    b.loaded << 0;
    d->times.loadNs += t.nsecsElapsed();
    t.restart();
    Impl::registerUnits(b);
    d->times.registerNs += t.nsecsElapsed();
    d->entries.append(b.fresh[0]);
    const PackageStatus& s = d->entries.last().status;
    if (error) *error = s.error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(file, s.error);
    return reinterpret_cast<PackageHandle>(d->entries.last().handle);
}

bool PackageLoader::unloadPackage(PackageHandle handle, QString* error)
{
    const qsizetype i = d->indexOf(handle);
    if (i < 0) {
        if (error) *error = QStringLiteral("no package is loaded with this handle");
        return false;
    }
    const QString name = d->entries[i].status.info.name;
    for (const auto& other : d->entries)
        if (other.handle && other.status.info.requiredPackages.contains(name)) {
            if (error)
                *error = QStringLiteral("package %1 cannot be unloaded: package %2 requires it")
                             .arg(name, other.status.info.name);
            return false;
        }
    // Its Finalize lets go of what it registered; what it left is taken
    // away while its code is still loaded; then the code goes.  Finalize
    // may unload other packages, so its place is looked up again.
    d->finalize(d->entries[i]);
    const qsizetype at = d->indexOf(handle);
    if (at < 0) {
        if (error) error->clear();
        return true;
    }
    dlclose(d->entries[at].handle);
    d->entries.removeAt(at);
    if (error) error->clear();
    return true;
}

PackageHandle PackageLoader::handleOf(const QString& name) const
{
    const Impl::Entry* e = d->byName(name);
    return e ? reinterpret_cast<PackageHandle>(e->handle) : 0;
}

const PackageStatus* PackageLoader::find(PackageHandle handle) const
{
    const qsizetype i = d->indexOf(handle);
    return i < 0 ? nullptr : &d->entries[i].status;
}

PackageLoader* PackageLoader::host() { return gHostLoader; }

PackageHandle LoadPackage(const QString& fileName, QString* error)
{
    if (PackageLoader* l = PackageLoader::host()) return l->loadPackage(fileName, error);
    if (error) *error = QStringLiteral("%1: no package loader is running").arg(packageFileName(fileName));
    return 0;
}

bool UnloadPackage(PackageHandle handle, QString* error)
{
    if (PackageLoader* l = PackageLoader::host()) return l->unloadPackage(handle, error);
    if (error) *error = QStringLiteral("no package loader is running");
    return false;
}

void PackageLoader::finalizeAll()
{
    for (qsizetype i = d->entries.size() - 1; i >= 0; --i) d->finalize(d->entries[i]);
}

void PackageLoader::unloadAll()
{
    finalizeAll();
    // Calls queued for the main thread that have not run hold the packages'
    // code: the ones their threads queued (a debug session's last
    // notifications, queued quietly) and the ones they posted to the
    // application, the one receiver that outlives them (a debugger's message
    // box).  With every package going, they go now, while that code is
    // loaded, not at the process's exit or in the event loop of a host
    // started again.
    TThread::DropQueuedCalls();
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
    for (qsizetype i = d->entries.size() - 1; i >= 0; --i) {
        auto& e = d->entries[i];
        if (!e.handle) continue;
        QElapsedTimer t;
        t.start();
        dlclose(e.handle);
        e.handle = nullptr;
        e.status.state = PackageState::Unloaded;
        e.status.unloadNs += t.nsecsElapsed();
    }
}

QList<PackageStatus> PackageLoader::packages() const
{
    QList<PackageStatus> ok, failed;
    for (const auto& e : d->entries) (e.status.state == PackageState::Failed ? failed : ok).append(e.status);
    return ok + failed;
}

const PackageStatus* PackageLoader::find(const QString& name) const
{
    for (const auto& e : d->entries)
        if (e.status.info.name == name) return &e.status;
    return nullptr;
}

QStringList PackageLoader::errors() const
{
    QStringList l = d->fileErrors;
    for (const auto& e : d->entries)
        if (!e.status.error.isEmpty()) l << QStringLiteral("%1: %2").arg(e.status.info.name, e.status.error);
    return l;
}

QStringList PackageLoader::warnings() const { return d->warnings; }

LoadTimes PackageLoader::times() const { return d->times; }

} // namespace kx
