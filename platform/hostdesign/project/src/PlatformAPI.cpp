/*
 * Describes target platforms and keeps the host's registry of them, with the compilers and
 * environment options registered per platform and personality. A platform object answers from its
 * fields and from extension and prefix maps that are filled at the first lookup. The manager
 * stores platforms in the order added and announces additions and removals as events. A fixed
 * table describes the standard platforms, from which the manager creates Win32 at construction and
 * others are made on request. The add functions at the end return handles that take back just the
 * registration they made. A recursive lock guards the manager's lists.
 */
#include "hostdesign/PlatformAPI.h"

#include "hostcore/Registrations.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/PlatformSDKAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include <QHash>
#include <QList>

#include <mutex>

TBasePlatform::TBasePlatform(const QString& name, const QString& displayName, const QString& pathDelim, int imageIndex)
    : name_(name), displayName_(displayName), pathDelim_(pathDelim), imageIndex_(imageIndex)
{}

bool TBasePlatform::IsAvailable(const QString& personality)
{
    if (personalities_.isEmpty()) return true;
    for (const QString& p : personalities_)
        if (p.compare(personality, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The base accepts the project whatever it is, and clears messages so that a caller does not see
// those of an earlier check.
bool TBasePlatform::CheckProject(const IPtr<IInterface>&, QStringList& messages)
{
    messages.clear();
    return true;
}

bool TBasePlatform::IsRemoteProfileRequiredToCompile(const QString&) { return remoteCompile_; }
bool TBasePlatform::IsSDKRequiredToCompile(const QString&) { return sdkCompile_; }
bool TBasePlatform::IsSDKRequiredToRun(const QString&) { return sdkRun_; }

void TBasePlatform::EnsureMaps()
{
    if (mapsReady_) return;
    // Set before the two calls, so a lookup made from inside them returns instead of starting the
    // filling again.
    mapsReady_ = true;
    InitExtensionMaps();
    InitPrefixMaps();
}

namespace {
[[noreturn]] void duplicate() { throw EStringListError(QStringLiteral("Duplicates not allowed")); }
} // namespace

void TBasePlatform::AddOutputExtension(const QString& projectType, const QString& extension)
{
    for (const auto& e : outputExtensions_)
        if (e.first == projectType) duplicate();
    outputExtensions_.append({projectType, extension});
}

// Just the output kind has to be unique. Two kinds may share an extension, and GetFileType then
// returns the one added first.
void TBasePlatform::AddFileExtension(int outputKind, const QString& extension)
{
    for (const auto& e : fileExtensions_)
        if (e.first == outputKind) duplicate();
    fileExtensions_.append({outputKind, extension});
}

void TBasePlatform::AddOutputFilePrefix(const QString& projectType, const QString& prefix)
{
    for (const auto& e : prefixes_)
        if (e.first == projectType) duplicate();
    prefixes_.append({projectType, prefix});
}

QString TBasePlatform::GetFileExtension(int outputKind)
{
    EnsureMaps();
    for (const auto& e : fileExtensions_)
        if (e.first == outputKind) return e.second;
    return {};
}

// Reverse lookup of GetFileExtension, ignoring case; 0 means no kind has the extension.
int TBasePlatform::GetFileType(const QString& extension)
{
    EnsureMaps();
    for (const auto& e : fileExtensions_)
        if (e.second.compare(extension, Qt::CaseInsensitive) == 0) return e.first;
    return 0;
}

QString TBasePlatform::GetOutputExtension(const QString& projectType)
{
    EnsureMaps();
    for (const auto& e : outputExtensions_)
        if (e.first == projectType) return e.second;
    return {};
}

// Goes from project type to extension to file kind: if a type has ".exe" and kind 5 was added with
// ".EXE", the result is 5. A type without an extension gives 1, an extension without a kind gives
// 0.
int TBasePlatform::GetOutputType(const QString& projectType)
{
    const QString ext = GetOutputExtension(projectType);
    return ext.isEmpty() ? 1 : GetFileType(ext);
}

QString TBasePlatform::GetOutputFilePrefix(const QString& projectType)
{
    EnsureMaps();
    for (const auto& e : prefixes_)
        if (e.first == projectType) return e.second;
    return {};
}

QString TBasePlatform::GetProjectDisplayName(const IPtr<IInterface>& project)
{
    const auto p = Supports<ICustomProject>(project);
    if (!p) return {};
    const QString type = p->GetApplicationType();
    // Nothing is put between the parts, so the stored extension has to bring its own dot: "lib",
    // "Foo" and ".so" give "libFoo.so".
    return GetOutputFilePrefix(type) + p->GetProjectName() + GetOutputExtension(type);
}

// supported_ has one bit per operation: with the value 5, bits 0 and 2 are set, so operation 2
// gives true and operation 1 false. The range test comes first because shifting a 64-bit value by
// 64 or more is undefined.
bool TBasePlatform::PlatformSupports(int operation)
{
    return operation >= 0 && operation < 64 && (supported_ >> operation) & 1u;
}

void TBasePlatform::SetSupported(int operation, bool supported)
{
    if (operation < 0 || operation >= 64) return;
    // 1ull keeps the shift in 64 bits; with a plain int, operations from 32 up could not be
    // reached.
    if (supported) supported_ |= 1ull << operation;
    else supported_ &= ~(1ull << operation);
}

QString TBasePlatform::GetOSFamilyDisplayName()
{
    switch (osFamily_) {
    case osfWindows: return QStringLiteral("Windows");
    case osfMacOS: return QStringLiteral("macOS");
    case osfiOS: return QStringLiteral("iOS");
    case osfAndroid: return QStringLiteral("Android");
    case osfLinux: return QStringLiteral("Linux");
    default: return {};
    }
}

namespace {

// Set while the host itself fills the manager: not a package's registration.
thread_local bool tHostFilling = false;

// One row of the standard table. The order of the rows is also the order in which AllPlatforms
// lists these platforms.
struct Standard {
    const char* name;
    const char* displayName;
    const char* delim;
    int imageIndex;
    int id;
    int family;
    bool remote; // needs a connection profile to compile and run
    bool sdk;    // needs an SDK to compile and run
    bool mobile;
    const char* remoteDir;
};

// clang-format off
constexpr Standard kStandardPlatforms[] = {
    {"Win32", "Windows 32-bit", "\\", 0, 1, osfWindows, false, false, false, ".\\"},
    {"Win64", "Windows 64-bit", "\\", 0, 2, osfWindows, false, false, false, ".\\"},
    {"OSX32", "macOS 32-bit", "/", 1, 4, osfMacOS, true, true, false, "Contents\\MacOS\\"},
    {"OSX64", "macOS 64-bit", "/", 1, 4096, osfMacOS, true, true, false, "Contents\\MacOS\\"},
    {"iOSSimulator", "iOS Simulator", "/", 6, 8, osfiOS, true, true, true, "StartUp\\Documents\\"},
    {"iOSDevice32", "iOS Device 32-bit", "/", 6, 64, osfiOS, true, true, true, "StartUp\\Documents\\"},
    {"iOSDevice64", "iOS Device 64-bit", "/", 6, 1024, osfiOS, true, true, true, "StartUp\\Documents\\"},
    {"Android", "Android", "/", 5, 16, osfAndroid, false, true, true, ".\\assets\\internal\\"},
    {"Linux64", "Linux 64-bit", "/", 2, 128, osfLinux, true, true, false, ".\\"},
};
// clang-format on

} // namespace

// The lock is recursive because AvailablePlatforms calls AllPlatforms while holding it, and an
// options holder called by GetEnvOptions may come back to the manager too.
struct TPlatformManager::Impl {
    mutable std::recursive_mutex m;
    QList<IPtr<IOTAPlatform>> platforms;        // in the order added
    QHash<QString, kx::RegistrationId> records; // of platforms packages added
    // Serves both lists: a compiler entry has no holder, and an options entry has no compiler.
    struct CompilerEntry {
        QString platform, personality;
        IPtr<ICompiler> compiler;
        std::function<TDidUzaEnvOptions*()> holder;
        quint64 serial = 0; // of the registration, for its handle
    };
    QList<CompilerEntry> compilers, envOptions;
    quint64 lastSerial = 0;
    QList<QPair<QString, QStringList>> available; // personality, platforms
    static bool same(const CompilerEntry& e, const QString& platform, const QString& personality)
    {
        return e.platform == platform && e.personality.compare(personality, Qt::CaseInsensitive) == 0;
    }
};

// Before any package is loaded the host knows only its own platform,
// Win32; every other platform is added by the package that defines it
// (win64target, the target packages), which adds it only when missing.
TPlatformManager::TPlatformManager() : d(std::make_unique<Impl>())
{
    // Put straight into the list rather than through Add, so Win32 gets no registration record and
    // no PlatformAdded event goes out.
    d->platforms.append(kx::createStandardPlatform(QStringLiteral("Win32")));
}

TPlatformManager::~TPlatformManager() = default;

// Fails on null or on a name already taken; the earlier platform then stays.
bool TPlatformManager::Add(const IPtr<IOTAPlatform>& platform)
{
    if (!platform) return false;
    const QString name = platform->GetName();
    {
        // The lock covers just the check and the append, which must be one step. The record and
        // the event come after this block has released it, so Add does not hold it while listeners
        // run.
        std::lock_guard g(d->m);
        for (const auto& p : d->platforms)
            if (p->GetName() == name) return false;
        d->platforms.append(platform);
    }
    if (!tHostFilling) {
        const kx::RegistrationId id =
            kx::recordRegistration(QStringLiteral("platform"), name, [this, name] { Remove(name); });
        std::lock_guard g(d->m);
        d->records.insert(name, id);
    }
    kx::PlatformAdded().Send(name);
    return true;
}

bool TPlatformManager::Remove(const QString& name)
{
    IPtr<IOTAPlatform> dropped; // released outside the lock
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(d->m);
        for (qsizetype i = 0; i < d->platforms.size(); ++i) {
            if (d->platforms[i]->GetName() == name) {
                dropped = d->platforms.takeAt(i);
                // Yields 0 for a platform the host added itself, which has no record to forget.
                id = d->records.take(name);
                break;
            }
        }
    }
    if (id) kx::forgetRegistration(id);
    // By now the platform has left the list, but dropped still keeps the object alive while
    // listeners run.
    if (dropped) kx::PlatformRemoved().Send(name);
    return static_cast<bool>(dropped);
}

IPtr<IOTAPlatform> TPlatformManager::GetPlatform(const QString& name) const
{
    std::lock_guard g(d->m);
    for (const auto& p : d->platforms)
        if (p->GetName() == name) return p;
    return {};
}

bool TPlatformManager::PlatformExists(const QString& name) const { return static_cast<bool>(GetPlatform(name)); }

// A list set through SetAvailablePlatforms is returned as it stands. Without one, the answer is
// the known platforms that have a compiler for the personality, in AllPlatforms order; a compiler
// for a platform not added is left out.
QStringList TPlatformManager::AvailablePlatforms(const QString& personality) const
{
    std::lock_guard g(d->m);
    for (const auto& [who, list] : d->available)
        if (who.compare(personality, Qt::CaseInsensitive) == 0) return list;
    QStringList r;
    for (const QString& name : AllPlatforms())
        for (const auto& e : d->compilers)
            if (Impl::same(e, name, personality)) {
                r.append(name);
                break;
            }
    return r;
}

// Replaces the personality's list. An empty one removes it, which brings back the answer derived
// from the compilers.
void TPlatformManager::SetAvailablePlatforms(const QString& personality, const QStringList& platforms)
{
    std::lock_guard g(d->m);
    d->available.removeIf([&](const auto& e) { return e.first.compare(personality, Qt::CaseInsensitive) == 0; });
    if (!platforms.isEmpty()) d->available.append({personality, platforms});
}

bool TPlatformManager::PlatformAvailable(const QString& platform, const QString& personality) const
{
    return !platform.isEmpty() && AvailablePlatforms(personality).contains(platform);
}

// Marks the project modified if the platform was not yet supported, but visits the build
// configurations either way. False means the project has no platform support or the name is empty.
bool TPlatformManager::AddPlatformToProject(const IPtr<IInterface>& project, const QString& platform)
{
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    if (!platforms || platform.isEmpty()) return false;
    if (!platforms->GetSupported(platform)) {
        platforms->SetSupported(platform, true);
        if (const auto p = Supports<IOTAProject>(project)) p->MarkModified();
    }
    if (const auto configs = Supports<IProjectBuildConfigurations>(project))
        for (TBuildConfiguration* c : configs->Configurations())
            if (c) c->PlatformConfiguration(platform);
    return true;
}

// Standard platforms come first in table order, the others after them in the order added: Win32,
// Foo, Linux64, Win64 gives Win32, Win64, Linux64, Foo.
QStringList TPlatformManager::AllPlatforms() const
{
    std::lock_guard g(d->m);
    QStringList known;
    for (const auto& p : d->platforms) known.append(p->GetName());
    QStringList r;
    for (const QString& s : kx::standardPlatformNames())
        if (known.contains(s)) r.append(s);
    for (const QString& k : known)
        if (!r.contains(k)) r.append(k);
    return r;
}

void TPlatformManager::RegisterCompiler(const QString& platform, const QString& personality,
                                        const IPtr<ICompiler>& compiler)
{
    registerEntry(true, platform, personality, compiler, nullptr);
}

void TPlatformManager::UnregisterCompiler(const QString& platform, const QString& personality)
{
    // Declared before the guard, so it is destroyed after it: if this was the last reference, the
    // compiler's destructor does not run under this guard.
    IPtr<ICompiler> dropped; // released outside the lock
    std::lock_guard g(d->m);
    for (qsizetype i = 0; i < d->compilers.size(); ++i)
        if (Impl::same(d->compilers[i], platform, personality)) {
            dropped = d->compilers.takeAt(i).compiler;
            return;
        }
}

// Replaces the entry for the same platform and personality and returns its serial. The serials
// start at 1 and grow, so a replacement differs from what it replaced.
quint64 TPlatformManager::registerEntry(bool compiler, const QString& platform, const QString& personality,
                                        const IPtr<ICompiler>& c, std::function<TDidUzaEnvOptions*()> holder)
{
    if (compiler) UnregisterCompiler(platform, personality);
    else UnregisterEnvOptions(platform, personality);
    std::lock_guard g(d->m);
    const quint64 serial = ++d->lastSerial;
    (compiler ? d->compilers : d->envOptions).append({platform, personality, c, std::move(holder), serial});
    return serial;
}

// Removes by serial, not by name: if serial 1 was replaced by serial 2, the handle of 1 finds
// nothing and the newer entry stays.
void TPlatformManager::unregisterEntry(bool compiler, quint64 serial)
{
    Impl::CompilerEntry dropped; // released outside the lock
    std::lock_guard g(d->m);
    auto& entries = compiler ? d->compilers : d->envOptions;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].serial == serial) {
            dropped = entries.takeAt(i);
            return;
        }
}

IPtr<ICompiler> TPlatformManager::GetCompiler(const QString& platform, const QString& personality) const
{
    std::lock_guard g(d->m);
    for (const auto& e : d->compilers)
        if (Impl::same(e, platform, personality)) return e.compiler;
    return {};
}

void TPlatformManager::RegisterEnvOptions(const QString& platform, const QString& personality,
                                          std::function<TDidUzaEnvOptions*()> holder)
{
    registerEntry(false, platform, personality, {}, std::move(holder));
}

void TPlatformManager::UnregisterEnvOptions(const QString& platform, const QString& personality)
{
    std::lock_guard g(d->m);
    for (qsizetype i = 0; i < d->envOptions.size(); ++i)
        if (Impl::same(d->envOptions[i], platform, personality)) {
            d->envOptions.removeAt(i);
            return;
        }
}

TDidUzaEnvOptions* TPlatformManager::GetEnvOptions(const QString& platform, const QString& personality) const
{
    std::lock_guard g(d->m);
    for (const auto& e : d->envOptions)
        if (Impl::same(e, platform, personality)) return e.holder ? e.holder() : nullptr;
    return nullptr;
}

TPlatformManager& PlatformManager()
{
    // Not deleted, so handles that run during static destruction still find it.
    static TPlatformManager* m = new TPlatformManager; // lives until exit
    return *m;
}

namespace kx {

QStringList standardPlatformNames()
{
    QStringList r;
    for (const Standard& s : kStandardPlatforms) r.append(QString::fromLatin1(s.name));
    return r;
}

IPtr<TBasePlatform> createStandardPlatform(const QString& name)
{
    for (const Standard& s : kStandardPlatforms) {
        if (name != QLatin1String(s.name)) continue;
        IPtr<TBasePlatform> p(
            new TBasePlatform(name, QString::fromUtf8(s.displayName), QString::fromLatin1(s.delim), s.imageIndex));
        p->SetId(s.id);
        p->SetOSFamily(s.family);
        p->SetRemoteProfileRequired(s.remote, s.remote);
        p->SetSDKRequired(s.sdk, s.sdk);
        p->SetSupported(psMobile, s.mobile);
        p->SetPlatformRemoteDir(QString::fromLatin1(s.remoteDir));
        return p;
    }
    return {};
}

// Leaves the manager with the named standard platforms; names outside the table are skipped.
void setKnownPlatforms(const QStringList& names)
{
    TPlatformManager& m = PlatformManager();
    // Keeps Add from recording these as package registrations. The flag is per thread, so
    // platforms added by other threads meanwhile are still recorded.
    tHostFilling = true;
    for (const QString& n : m.AllPlatforms()) m.Remove(n);
    for (const QString& n : standardPlatformNames())
        if (names.contains(n)) m.Add(createStandardPlatform(n));
    tHostFilling = false;
}

RegistrationHandle addPlatform(const IPtr<IOTAPlatform>& platform)
{
    if (!platform) return {};
    const QString name = platform->GetName();
    if (!PlatformManager().Add(platform)) return {};
    // Takes away only its own platform, not one added under the same name
    // since (the platform is held until then, so the check is by identity).
    return RegistrationHandle([name, platform] {
        if (PlatformManager().GetPlatform(name) == platform) PlatformManager().Remove(name);
    });
}

// The handle carries the serial, so it takes back this registration and not a later one for the
// same pair.
RegistrationHandle addCompiler(const QString& platform, const QString& personality, const IPtr<ICompiler>& compiler)
{
    const quint64 serial = PlatformManager().registerEntry(true, platform, personality, compiler, nullptr);
    return RegistrationHandle([serial] { PlatformManager().unregisterEntry(true, serial); });
}

RegistrationHandle addEnvOptions(const QString& platform, const QString& personality,
                                 std::function<TDidUzaEnvOptions*()> holder)
{
    const quint64 serial = PlatformManager().registerEntry(false, platform, personality, {}, std::move(holder));
    return RegistrationHandle([serial] { PlatformManager().unregisterEntry(false, serial); });
}

} // namespace kx

namespace kx {

QString projectPlatformSDK(const QString& platform, const IPtr<IInterface>& project)
{
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    return platforms ? platforms->GetSDK(platform) : QString();
}

// True when the named SDK belongs to the platform. The last argument is not used, and an SDK that
// cannot be found gives false.
bool platformSDKServes(const QString& platform, const QString& sdkName, int)
{
    // Without SDK services nothing tells an SDK from another.
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!sdks) return true;
    const OTASDK sdk = sdks->GetPlatformSDK(sdkName);
    return sdk && sdk->GetPlatformName().compare(platform, Qt::CaseInsensitive) == 0;
}

} // namespace kx
