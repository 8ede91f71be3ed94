// Signable platforms, build types and the configuration-frame registry.
#include "hostdesign/PlatformSigning.h"

#include "rtl/Exceptions.h"

#include <QComboBox>
#include <QWidget>

#include <mutex>

// Keeps a process-wide list of configuration frames by platform and build type, and lets signable
// platforms find the frames of their build types in it. A platform sets up its build types on the
// first query that needs them, and GetBuildTypeFrame keeps a frame in the build type once the list
// has answered one. The combo box filler asks each platform for these frames and stores them as
// item data, which PlatformConfigurationFrameOf turns back into pointers. gFramesLock guards the
// list and its serial counter; the platforms' own build types are used without a lock.
TBasePlatformConfigFrame::TBasePlatformConfigFrame(TComponent* owner) : TComponent(owner) {}

// When something else has destroyed the widget first, such as its Qt parent, control_ reads null
// and the delete does nothing.
TBasePlatformConfigFrame::~TBasePlatformConfigFrame() { delete control_.data(); }

QWidget* TBasePlatformConfigFrame::Control()
{
    // The widget starts without a parent. If it was destroyed from outside, the next call makes a
    // new one, so callers should not keep the pointer for long.
    if (!control_) {
        control_ = new QWidget;
        control_->setObjectName(Name());
    }
    return control_;
}

void DoPopulatePlatformConfigurationsComboBox(QComboBox* Combo, const QStringList& Platforms)
{
    Combo->clear();
    for (const QString& name : Platforms) {
        const IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(name);
        const auto provision = Supports<IPlatformProvisionInformation>(platform);
        // Skipped platforms leave no row and others give one per build type, so a row number says
        // nothing about the position in Platforms.
        if (!provision) continue;
        QString display = platform->GetDisplayName();
        if (display.isEmpty()) display = name;
        for (const QString& buildType : provision->AllBuildTypes()) {
            const TPlatformConfigFrameClass* frame = provision->GetBuildTypeFrame(buildType);
            // A build type without a frame still gets its row, with 0 as data. Both texts go into
            // one arg call, so a "%2" inside the display name is not taken for a place marker.
            Combo->addItem(QStringLiteral("%1 - %2").arg(display, provision->GetBuildTypeDisplayName(buildType)),
                           QVariant::fromValue(quintptr(frame)));
        }
    }
}

const TPlatformConfigFrameClass* PlatformConfigurationFrameOf(const QComboBox* Combo, int Index)
{
    if (Index < 0 || Index >= Combo->count()) return nullptr;
    return reinterpret_cast<const TPlatformConfigFrameClass*>(Combo->itemData(Index).value<quintptr>());
}

namespace {
// The frame is borrowed: removing an entry leaves the frame class itself alone.
struct FrameEntry {
    QString platform, buildType;
    const TPlatformConfigFrameClass* frame;
    quint64 serial; // tells a registration from a later one of the same frame
};
// Raised before use under gFramesLock, so the first registration gets 1 and no serial comes twice.
quint64 gFrameSerial = 0;
std::mutex gFramesLock;
// Lives as long as the process: a package's handle may take its frame away
// while static objects are destroyed at exit.
QList<FrameEntry>& frames()
{
    static auto* f = new QList<FrameEntry>;
    return *f;
}
} // namespace

void RegisterPlatformConfigurationFrame(const QString& platform, const QString& buildType,
                                        const TPlatformConfigFrameClass* frameClass)
{
    // Has to come before the lock below, because it locks the same non-recursive mutex itself.
    UnregisterPlatformConfigurationFrame(platform, buildType);
    if (!frameClass) return;
    std::lock_guard g(gFramesLock);
    frames().append({platform, buildType, frameClass, ++gFrameSerial});
}

void UnregisterPlatformConfigurationFrame(const QString& platform, const QString& buildType)
{
    std::lock_guard g(gFramesLock);
    frames().removeIf([&](const FrameEntry& e) { return e.platform == platform && e.buildType == buildType; });
}

const TPlatformConfigFrameClass* FindPlatformConfigurationFrame(const QString& platform, const QString& buildType)
{
    std::lock_guard g(gFramesLock);
    for (const auto& e : frames())
        if (e.platform == platform && e.buildType == buildType) return e.frame;
    return nullptr;
}

int DistributionTypeFromName(const QString& Name)
{
    if (Name.isEmpty()) return dtNone;
    static const char* const names[] = {"dtNone", "dtAdHoc", "dtStore"};
    // The position in names is the answer, so "DTSTORE" gives 2; an unknown name ends at -1,
    // unlike an empty one.
    for (int i = 0; i < 3; ++i)
        if (Name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TBuildType::TBuildType(const QString& key, const QString& displayName, int imageIndex)
    : key_(key), displayName_(displayName), imageIndex_(imageIndex)
{}

TBaseSignablePlatform::TBaseSignablePlatform(const QString& name, const QString& displayName, const QString& pathDelim,
                                             int imageIndex)
    : TBasePlatform(name, displayName, pathDelim, imageIndex)
{}

TBaseSignablePlatform::~TBaseSignablePlatform() = default;

void TBaseSignablePlatform::EnsureBuildTypes()
{
    if (buildTypesReady_) return;
    // Set before the call, so that InitBuildTypes may itself use BuildType or AllBuildTypes
    // without starting over.
    buildTypesReady_ = true;
    InitBuildTypes();
}

TBuildType* TBaseSignablePlatform::AddBuildType(const QString& key, const QString& displayName, int imageIndex)
{
    for (const auto& b : buildTypes_)
        if (b->Key() == key) throw EStringListError(QStringLiteral("Duplicates not allowed"));
    // Each build type is allocated on its own, so pointers handed out earlier stay valid as the
    // container grows.
    buildTypes_.push_back(std::make_unique<TBuildType>(key, displayName, imageIndex));
    return buildTypes_.back().get();
}

TBuildType* TBaseSignablePlatform::BuildType(const QString& key)
{
    EnsureBuildTypes();
    for (const auto& b : buildTypes_)
        if (b->Key() == key) return b.get();
    return nullptr;
}

QStringList TBaseSignablePlatform::AllBuildTypes()
{
    EnsureBuildTypes();
    QStringList r;
    for (const auto& b : buildTypes_) r.append(b->Key());
    return r;
}

QString TBaseSignablePlatform::GetBuildTypeDisplayName(const QString& buildType)
{
    const TBuildType* b = BuildType(buildType);
    return b ? b->DisplayName() : QString();
}

int TBaseSignablePlatform::GetBuildTypeImageIndex(const QString& buildType)
{
    const TBuildType* b = BuildType(buildType);
    return b ? b->ImageIndex() : -1;
}

QString TBaseSignablePlatform::GetBuildTypeKey(const QString& displayName)
{
    EnsureBuildTypes();
    // AddBuildType refuses duplicate keys but not duplicate display names; of two equal ones, the
    // first added wins.
    for (const auto& b : buildTypes_)
        if (b->DisplayName() == displayName) return b->Key();
    return {};
}

const TPlatformConfigFrameClass* TBaseSignablePlatform::GetBuildTypeFrame(const QString& buildType)
{
    TBuildType* b = BuildType(buildType);
    if (!b) return nullptr;
    // A miss is not final: the list is asked again on the next call, so a frame registered after
    // the first query is still found.
    if (!b->GetFrame()) b->SetFrame(FindPlatformConfigurationFrame(GetName(), buildType));
    return b->GetFrame();
}

QStringList TBaseSignablePlatform::AllBuildTypeProperties(const QString& buildType)
{
    QStringList r;
    if (const TBuildType* b = BuildType(buildType))
        for (const auto& p : b->Properties()) r.append(p.name);
    return r;
}

QString TBaseSignablePlatform::GetEnvironmentKey(const QString& buildType, const QString& property)
{
    // An empty answer can mean an unknown build type, an unknown property or a property whose key
    // is empty.
    if (const TBuildType* b = BuildType(buildType))
        for (const auto& p : b->Properties())
            if (p.name == property) return p.environmentKey;
    return {};
}

QString TBaseSignablePlatform::GetProjectOptionKey(const QString& buildType, const QString& property)
{
    if (const TBuildType* b = BuildType(buildType))
        for (const auto& p : b->Properties())
            if (p.name == property) return p.projectOptionKey;
    return {};
}

namespace kx {

RegistrationHandle addPlatformConfigurationFrame(const QString& platform, const QString& buildType,
                                                 const TPlatformConfigFrameClass* frameClass)
{
    if (!frameClass) {
        UnregisterPlatformConfigurationFrame(platform, buildType);
        return {};
    }
    std::lock_guard g(gFramesLock);
    // Removed here under the same lock as the append, so no lookup falls between the old frame and
    // the new one.
    frames().removeIf([&](const FrameEntry& e) { return e.platform == platform && e.buildType == buildType; });
    // The handle remembers this number rather than the names. If serial 5 is replaced by serial 6
    // for the same pair, releasing the handle of 5 finds nothing and 6 stays.
    const quint64 serial = ++gFrameSerial;
    frames().append({platform, buildType, frameClass, serial});
    // Takes away only its own registration, not one made over it since.
    return RegistrationHandle([serial] {
        std::lock_guard g(gFramesLock);
        frames().removeIf([&](const FrameEntry& e) { return e.serial == serial; });
    });
}

} // namespace kx
