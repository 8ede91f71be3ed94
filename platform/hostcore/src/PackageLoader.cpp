#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <functional>

namespace kx {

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

bool parsePackageInfo(const QByteArray& json, PackageInfo* info, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("package information is not valid: %1").arg(pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toInt() != 1 || o.value(QStringLiteral("name")).toString().isEmpty()) {
        *error = QStringLiteral("package information has an unknown format");
        return false;
    }
    auto strings = [](const QJsonValue& v) {
        QStringList l;
        for (const auto& x : v.toArray()) l << x.toString();
        return l;
    };
    info->name = o.value(QStringLiteral("name")).toString();
    info->description = o.value(QStringLiteral("description")).toString();
    info->requiredPackages = strings(o.value(QStringLiteral("requires")));
    info->hostPackages = strings(o.value(QStringLiteral("host")));
    info->exports = strings(o.value(QStringLiteral("exports")));
    info->units.clear();
    for (const auto& u : o.value(QStringLiteral("units")).toArray()) {
        const QJsonObject uo = u.toObject();
        PackageUnitInfo ui;
        ui.name = uo.value(QStringLiteral("name")).toString();
        ui.hasInitialization = uo.value(QStringLiteral("init")).toBool();
        ui.hasFinalization = uo.value(QStringLiteral("fin")).toBool();
        ui.registrationProcs = strings(uo.value(QStringLiteral("register")));
        info->units.append(ui);
    }
    return true;
}

namespace {

// Finds the named section of a 64-bit little-endian ELF image.
bool elfSection(const QByteArray& img, const char* wanted, QByteArray* out, QString* error)
{
    const auto size = static_cast<std::size_t>(img.size());
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(img.constData(), ELFMAG, SELFMAG) != 0) {
        *error = QStringLiteral("not a shared library");
        return false;
    }
    Elf64_Ehdr eh;
    std::memcpy(&eh, img.constData(), sizeof eh);
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN) {
        *error = QStringLiteral("not a 64-bit shared library");
        return false;
    }
    const std::uint64_t shTableEnd = eh.e_shoff + std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr);
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff == 0 || shTableEnd > size || eh.e_shstrndx >= eh.e_shnum) {
        *error = QStringLiteral("damaged section table");
        return false;
    }
    auto header = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, img.constData() + eh.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = header(eh.e_shstrndx);
    if (names.sh_offset + names.sh_size > size) {
        *error = QStringLiteral("damaged section names");
        return false;
    }
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = header(i);
        if (sh.sh_name >= names.sh_size) continue;
        const char* nm = img.constData() + names.sh_offset + sh.sh_name;
        const std::size_t room = names.sh_size - sh.sh_name;
        if (strnlen(nm, room) == room || std::strcmp(nm, wanted) != 0) continue;
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset + sh.sh_size > size) {
            *error = QStringLiteral("damaged package information");
            return false;
        }
        QByteArray data(img.constData() + sh.sh_offset, qsizetype(sh.sh_size));
        const qsizetype nul = data.indexOf('\0');
        if (nul >= 0) data.truncate(nul);
        *out = data;
        return true;
    }
    *error = QStringLiteral("not a package (no package information)");
    return false;
}

} // namespace

bool readPackageInfo(const QString& fileName, PackageInfo* info, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the file: %1").arg(f.errorString());
        return false;
    }
    const QByteArray img = f.readAll();
    QByteArray json;
    if (!elfSection(img, ".kxpkginfo", &json, error)) return false;
    if (!parsePackageInfo(json, info, error)) return false;
    info->fileName = QFileInfo(fileName).absoluteFilePath();
    return true;
}

struct PackageLoader::Impl {
    struct Entry {
        PackageStatus status;
        void* handle = nullptr;
    };
    QList<Entry> entries;           // in load order once ordered
    QStringList fileErrors;         // files that are not packages

    Entry* byName(const QString& n)
    {
        for (auto& e : entries)
            if (e.status.info.name == n) return &e;
        return nullptr;
    }
};

PackageLoader::PackageLoader() : d(std::make_unique<Impl>()) {}
PackageLoader::~PackageLoader() { unloadAll(); }

void PackageLoader::loadFolder(const QString& dir)
{
    QDir folder(dir);
    QStringList files;
    for (const QString& n : folder.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
        files << folder.absoluteFilePath(n);
    loadFiles(files);
}

void PackageLoader::loadFiles(const QStringList& files)
{
    using Entry = Impl::Entry;
    QList<Entry> fresh;
    // 1. Package information of every file, no code loaded.
    for (const QString& file : files) {
        PackageInfo info;
        QString err;
        if (!readPackageInfo(file, &info, &err)) {
            d->fileErrors << QStringLiteral("%1: %2").arg(file, err);
            continue;
        }
        const bool dup = d->byName(info.name) != nullptr
            || std::any_of(fresh.begin(), fresh.end(), [&](const Entry& e) { return e.status.info.name == info.name; });
        if (dup) {
            d->fileErrors << QStringLiteral("%1: duplicate package name %2 (already given by another file)").arg(file, info.name);
            continue;
        }
        Entry e;
        e.status.info = info;
        fresh.append(e);
    }

    QHash<QString, int> index;
    for (int i = 0; i < fresh.size(); ++i) index.insert(fresh[i].status.info.name, i);
    auto known = [&](const QString& n) -> PackageStatus* {
        if (auto it = index.find(n); it != index.end()) return &fresh[*it].status;
        if (auto* e = d->byName(n)) return &e->status;
        return nullptr;
    };

    // 2. Cycles: every package on a cycle fails, with the cycle named in full.
    {
        QHash<QString, int> mark; // 0 new, 1 on stack, 2 done
        QStringList stack;
        std::function<void(const QString&)> visit = [&](const QString& n) {
            mark[n] = 1;
            stack << n;
            const int i = index.value(n, -1);
            if (i >= 0) {
                for (const QString& r : fresh[i].status.info.requiredPackages) {
                    if (!index.contains(r)) continue;
                    if (mark.value(r) == 1) {
                        const QStringList cyc = stack.mid(stack.indexOf(r)) << r;
                        const QString text = QStringLiteral("circular requires: %1").arg(cyc.join(QStringLiteral(" -> ")));
                        for (int k = 0; k < cyc.size() - 1; ++k) {
                            PackageStatus& s = fresh[index[cyc[k]]].status;
                            if (s.state != PackageState::Failed) {
                                s.state = PackageState::Failed;
                                s.error = text;
                            }
                        }
                    } else if (mark.value(r) == 0) {
                        visit(r);
                    }
                }
            }
            stack.removeLast();
            mark[n] = 2;
        };
        for (const auto& e : fresh)
            if (mark.value(e.status.info.name) == 0) visit(e.status.info.name);
    }

    // 3. Dependency order (requires first); ties keep the files' order.
    QList<int> order;
    {
        QHash<QString, bool> placed;
        std::function<void(int)> place = [&](int i) {
            const QString& n = fresh[i].status.info.name;
            if (placed.value(n)) return;
            placed[n] = true;
            if (fresh[i].status.state != PackageState::Failed)
                for (const QString& r : fresh[i].status.info.requiredPackages)
                    if (index.contains(r)) place(index[r]);
            order << i;
        };
        for (int i = 0; i < fresh.size(); ++i) place(i);
    }

    // 4. Load and initialize in that order.
    QList<int> loadedNow;
    for (int i : order) {
        Entry& e = fresh[i];
        PackageStatus& s = e.status;
        if (s.state == PackageState::Failed) continue;
        for (const QString& r : s.info.requiredPackages) {
            PackageStatus* dep = known(r);
            if (!dep) {
                s.state = PackageState::Failed;
                s.error = QStringLiteral("requires package %1, which is missing").arg(r);
                break;
            }
            if (dep->state == PackageState::Failed || dep->state == PackageState::Unloaded) {
                s.state = PackageState::Failed;
                s.error = QStringLiteral("requires package %1, which failed to load").arg(r);
                break;
            }
        }
        if (s.state == PackageState::Failed) continue;

        QElapsedTimer t;
        t.start();
        const QByteArray path = QFile::encodeName(s.info.fileName);
        void* h = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            s.state = PackageState::Failed;
            s.error = QStringLiteral("cannot load: %1").arg(QString::fromLocal8Bit(dlerror()));
            continue;
        }
        using InitFn = const char* (*)();
        auto init = reinterpret_cast<InitFn>(dlsym(h, "Initialize"));
        auto fin = dlsym(h, "Finalize");
        if (!init || !fin) {
            dlclose(h);
            s.state = PackageState::Failed;
            s.error = QStringLiteral("not a package (no Initialize or Finalize entry point)");
            continue;
        }
        const char* err = nullptr;
        {
            PackageScope scope(s.info.name);
            err = init();
        }
        if (err) {
            s.state = PackageState::Failed;
            s.error = QStringLiteral("Initialize failed: %1").arg(QString::fromUtf8(err));
            dlclose(h);
            continue;
        }
        e.handle = h;
        s.state = PackageState::Loaded;
        s.loadNs = t.nsecsElapsed();
        loadedNow << i;
    }

    // 5. Registration procedures, in load order and unit order.
    for (int i : loadedNow) {
        Entry& e = fresh[i];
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
        if (failures.isEmpty()) {
            s.state = PackageState::Registered;
        } else {
            // The package stays loaded (its code may be in use by what it did
            // register); the failure is reported.
            s.state = PackageState::Registered;
            s.error = failures.join(QStringLiteral("; "));
        }
    }

    for (int i : order) d->entries.append(fresh[i]);
}

void PackageLoader::unloadAll()
{
    for (qsizetype i = d->entries.size() - 1; i >= 0; --i) {
        auto& e = d->entries[i];
        if (!e.handle) continue;
        QElapsedTimer t;
        t.start();
        using FinFn = void (*)();
        if (auto fin = reinterpret_cast<FinFn>(dlsym(e.handle, "Finalize"))) {
            PackageScope scope(e.status.info.name);
            fin();
        }
        dlclose(e.handle);
        e.handle = nullptr;
        e.status.state = PackageState::Unloaded;
        e.status.unloadNs = t.nsecsElapsed();
    }
}

QList<PackageStatus> PackageLoader::packages() const
{
    QList<PackageStatus> ok, failed;
    for (const auto& e : d->entries)
        (e.status.state == PackageState::Failed ? failed : ok).append(e.status);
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

} // namespace kx
