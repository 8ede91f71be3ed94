// The designer-device manager's attributes, the designer-device service and
// the framework services of the host stand-in.
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/FrameworkServices.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QSaveFile>

#include <optional>

#include <algorithm>
#include <array>
#include <mutex>

namespace {
// Keeps the process's designer devices, device attributes and frameworks behind one lock. Edits
// work on live device objects: CreateDevice, DeleteDevice and StoreDevice note a changed name,
// ApplyChanges turns the live state into the committed snapshot, writes the store and tells the
// notifiers, and DiscardChanges puts the snapshot back. The kx functions that add, replace, clear
// or load device objects commit at once instead. The lock is not recursive, so code holding it
// must not call back into the service; notifiers and the registration calls therefore run with it
// released.
std::mutex gDevicesLock;

// One value per exact name and platform; unlike device names, attribute names are compared with
// regard to case. The id ties the entry to its record in the registrations, and the serial changes
// with each new registration of the same key.
struct Attribute {
    QString name, value;
    int platform;
    kx::RegistrationId id = 0;
    quint64 serial = 0; // of the latest registration, for its handle
};
// Lives as long as the process: packages' handles may undo into it at exit.
QList<Attribute>& attributes()
{
    static auto* a = new QList<Attribute>;
    return *a;
}
quint64 gAttributeSerial = 0;
QList<TDesignerDevice>& devices()
{
    static QList<TDesignerDevice> d;
    return d;
}
// The device objects (with their layouts), in the order added.
QList<IPtr<IOTADesignerDevice>>& deviceObjects()
{
    static QList<IPtr<IOTADesignerDevice>> d;
    return d;
}

// The device notifiers by their index.
int gNotifierIndex = -1;
// Keyed by an index that only counts up: the first notifier gets 0, and an index is not given out
// again after its notifier is removed.
QMap<int, IPtr<IOTAMobileDeviceNotifier>>& deviceNotifiers()
{
    static QMap<int, IPtr<IOTAMobileDeviceNotifier>> n;
    return n;
}

// The folder of the device store; empty for none.
QString gStore;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// All state of an editable device in one copyable value, so that a snapshot or a restore is a
// plain assignment. The layouts are indexed by device orientation. The thumbnail image stays in
// memory and is not part of the JSON; the thumbnail string is the path of a stored file.
struct DeviceValues {
    QString name, displayName, thumbnail;
    bool isDefault = false, userData = true;
    TOTADeviceFormFactor formFactor = dffPhone;
    TOTAOSFamily osFamily = osfAndroid;
    std::array<TOTADeviceLayout, 4> layouts{};
    QImage thumbnailImage; // without a store
};

class TEditableDevice;
// A stored thumbnail is kept at once: it is no pending change.
void thumbnailStored(TEditableDevice* device);

// A device whose setters change the live object at once, without lock or change note. Such an edit
// becomes permanent when the next commit copies the values, and DiscardChanges undoes it until
// then. Passing the device to StoreDevice matters for the notifiers: without a noted name
// ApplyChanges still commits the edit but tells nobody.
class TEditableDevice : public TInterfacedObject, public IOTADesignerDevice, public IOTADesignerDeviceEditor {
public:
    KX_INTERFACES(IOTADesignerDevice, IOTADesignerDeviceEditor)
    explicit TEditableDevice(DeviceValues v) : v_(std::move(v)) {}
    QString GetName() override { return v_.name; }
    QString GetDisplayName() override { return v_.displayName; }
    bool GetDefault() override { return v_.isDefault; }
    bool GetUserData() override { return v_.userData; }
    TOTADeviceFormFactor GetFormFactor() override { return v_.formFactor; }
    TOTAOSFamily GetOSFamily() override { return v_.osFamily; }
    int GetListOrder() override { return 0; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation o) override
    {
        // An orientation outside 0 to 3 answers a default layout here and is ignored in SetLayout,
        // so the array is not indexed out of bounds.
        return o >= 0 && o < 4 ? v_.layouts[size_t(o)] : TOTADeviceLayout{};
    }
    void SetDisplayName(const QString& Value) override { v_.displayName = Value; }
    void SetDefault(bool Value) override { v_.isDefault = Value; }
    void SetUserData(bool Value) override { v_.userData = Value; }
    void SetFormFactor(TOTADeviceFormFactor Value) override { v_.formFactor = Value; }
    void SetOSFamily(TOTAOSFamily Value) override { v_.osFamily = Value; }
    void SetLayout(TOTADeviceOrientation o, const TOTADeviceLayout& Value) override
    {
        if (o >= 0 && o < 4) v_.layouts[size_t(o)] = Value;
    }
    QString GetThumbnail() override { return v_.thumbnail; }
    int GetPlatform() override { return int(v_.osFamily); }
    bool DrawThumbnail(QImage& Bitmap) override
    {
        // The caller's bitmap sets the size of the drawing, so a null one gives nothing to draw
        // on.
        if (Bitmap.isNull()) return false;
        for (const auto& l : v_.layouts) {
            // The first enabled layout whose background picture loads is used; the others are
            // passed over. The bitmap is painted only after a picture has loaded, so it is
            // unchanged when the answer is false.
            if (!l.Enabled || l.BackgroundImage.isEmpty()) continue;
            QImage picture(ExpandRootMacro(l.BackgroundImage));
            if (picture.isNull()) continue;
            picture = picture.scaled(Bitmap.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter p(&Bitmap);
            p.fillRect(Bitmap.rect(), Qt::white);
            // Centres the scaled picture on the white ground. For a 100 x 100 bitmap, a 200 x 400
            // picture is scaled to 50 x 100 and drawn at x = (100 - 50) / 2 = 25, y = 0.
            p.drawImage((Bitmap.width() - picture.width()) / 2, (Bitmap.height() - picture.height()) / 2, picture);
            return true;
        }
        return false;
    }
    void StoreThumbnail(const QImage& Bitmap) override
    {
        if (gStore.isEmpty()) {
            v_.thumbnailImage = Bitmap;
            return;
        }
        // The internal name may come from the store's file: only its hex
        // digits and plain characters name the file.
        QString safe;
        // For example, "My Phone (2)" becomes "My_Phone__2_". Slashes and dots are replaced too,
        // so the name adds no folder of its own to the path.
        for (const QChar c : v_.name) safe += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
        const QString dir = gStore + QStringLiteral("/thumbnails");
        QDir().mkpath(dir);
        const QString file = dir + u'/' + safe + QStringLiteral(".png");
        // The path is taken over only after the picture was written, so a failed save leaves the
        // earlier thumbnail in place. thumbnailStored takes gDevicesLock itself, so this method
        // must not be called with the lock held.
        if (Bitmap.save(file, "PNG")) {
            v_.thumbnail = file;
            thumbnailStored(this);
        }
    }
    DeviceValues v_;
};

// The keys and the number forms of the enumerations must match what fromJson reads; a field added
// on one side only is lost when the store is loaded again.
QJsonObject toJson(const DeviceValues& v)
{
    QJsonArray layouts;
    for (const auto& l : v.layouts)
        layouts.append(QJsonObject{{"enabled", l.Enabled},
                                   {"background", l.BackgroundImage},
                                   {"mask", l.MaskImage},
                                   {"left", l.Left},
                                   {"top", l.Top},
                                   {"width", l.Width},
                                   {"height", l.Height},
                                   {"statusBarSize", l.StatusBarSize},
                                   {"statusBarPosition", int(l.StatusBarPosition)}});
    return {{"name", v.name},
            {"displayName", v.displayName},
            {"default", v.isDefault},
            {"userData", v.userData},
            {"formFactor", int(v.formFactor)},
            {"osFamily", int(v.osFamily)},
            {"thumbnail", v.thumbnail},
            {"layouts", layouts}};
}

// Values out of range are taken as the nearest sound one.
std::optional<DeviceValues> fromJson(const QJsonObject& o)
{
    DeviceValues v;
    v.name = o.value("name").toString();
    // The name identifies a device throughout the service, so an entry without one is dropped; the
    // caller skips the empty result and goes on with the next entry.
    if (v.name.isEmpty()) return std::nullopt;
    // Missing fields get usable defaults: the display name falls back to the internal name, and
    // the device counts as user data, as in a new DeviceValues.
    v.displayName = o.value("displayName").toString(v.name);
    v.isDefault = o.value("default").toBool();
    v.userData = o.value("userData").toBool(true);
    // The clamp keeps the cast within the range accepted here: 12 becomes 9 and -3 becomes 0. A
    // value that is not a number reads as 0.
    v.formFactor = TOTADeviceFormFactor(std::clamp(o.value("formFactor").toInt(), 0, 9));
    v.osFamily = TOTAOSFamily(std::clamp(o.value("osFamily").toInt(), 0, 5));
    v.thumbnail = o.value("thumbnail").toString();
    const QJsonArray layouts = o.value("layouts").toArray();
    // Entries past the fourth are ignored, as the array has one place per orientation; with fewer
    // than four, the remaining layouts keep their defaults.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, layouts.size()); ++i) {
        const QJsonObject l = layouts[i].toObject();
        auto& d = v.layouts[size_t(i)];
        d.Enabled = l.value("enabled").toBool();
        d.BackgroundImage = l.value("background").toString();
        d.MaskImage = l.value("mask").toString();
        d.Left = l.value("left").toInt();
        d.Top = l.value("top").toInt();
        d.Width = l.value("width").toInt();
        d.Height = l.value("height").toInt();
        d.StatusBarSize = l.value("statusBarSize").toInt();
        d.StatusBarPosition = static_cast<unsigned char>(std::clamp(l.value("statusBarPosition").toInt(), 0, 3));
    }
    return v;
}

// The device list as it was at the last apply, with the values of the
// editable devices; what DiscardChanges returns to.
struct Snapshot {
    // The two lists run in parallel: values[i] belongs to devices[i] and is empty when that device
    // is not a TEditableDevice. The device pointers are shared with the live list, so the values
    // must be copied separately for an edit to be undoable.
    QList<IPtr<IOTADesignerDevice>> devices;
    QList<std::optional<DeviceValues>> values;
};
Snapshot gCommitted;
// Names touched since the last commit, without duplicates in any case spelling, so that a device
// edited several times is told once per apply.
QStringList gChangedNames;

// Under gDevicesLock: the devices as they are now become the committed state.
void commitDevices()
{
    Snapshot s;
    for (const auto& d : deviceObjects()) {
        s.devices.append(d);
        // Only TEditableDevice exposes its values for copying. Another implementation is kept by
        // pointer alone, so discarding brings it back into the list but cannot undo changes inside
        // it.
        auto* e = dynamic_cast<TEditableDevice*>(d.get());
        s.values.append(e ? std::optional<DeviceValues>(e->v_) : std::nullopt);
    }
    gCommitted = std::move(s);
    gChangedNames.clear();
}
void noteChanged(const QString& name)
{
    if (!gChangedNames.contains(name, Qt::CaseInsensitive)) gChangedNames.append(name);
}

// Under gDevicesLock: writes the device store (when one is set).
void writeValues(const QList<DeviceValues>& values)
{
    if (gStore.isEmpty()) return;
    QJsonArray list;
    for (const auto& v : values) list.append(toJson(v));
    // QSaveFile does not create folders, so the path is made first. It writes to a temporary file
    // and replaces devices.json on commit, so a write that fails midway leaves the former store
    // readable.
    QDir().mkpath(gStore);
    QSaveFile f(gStore + QStringLiteral("/devices.json"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{"devices", list}}).toJson());
        f.commit();
    }
}

// Under gDevicesLock: the store takes the committed state, of the service's
// own devices only (devices added from outside belong to whoever added them).
void writeStore()
{
    QList<DeviceValues> values;
    for (const auto& v : gCommitted.values)
        if (v) values << *v;
    writeValues(values);
}

// A stored thumbnail is no pending change: the committed copy takes it and
// the store is written.
void thumbnailStored(TEditableDevice* device)
{
    std::lock_guard g(gDevicesLock);
    // Only the thumbnail is copied into the snapshot. Other edits of the device stay pending, and
    // since the store is written from the snapshot they do not reach the file either. A device
    // created but not yet applied has no entry here; its thumbnail path is committed with it at
    // the next apply.
    for (qsizetype i = 0; i < gCommitted.devices.size(); ++i)
        if (gCommitted.devices[i].get() == static_cast<IOTADesignerDevice*>(device) && gCommitted.values[i])
            gCommitted.values[i]->thumbnail = device->v_.thumbnail;
    writeStore();
}

// Lookup and editing are served by one object over the same global lists, so a lookup sees pending
// edits, additions and removals before they are applied.
class TDeviceServices : public TInterfacedObject,
                        public IOTADesignerDeviceServices,
                        public IOTADesignerDeviceEditServices {
public:
    KX_INTERFACES(IOTADesignerDeviceServices, IOTADesignerDeviceEditServices)
    IPtr<IOTADesignerDevice> CreateDevice(const QString& InternalName) override
    {
        // Answers null for an empty name or one already taken in any case spelling. Otherwise the
        // device joins the live list but not the snapshot, so DiscardChanges removes it again.
        if (InternalName.isEmpty()) return {};
        std::lock_guard g(gDevicesLock);
        for (const auto& d : deviceObjects())
            if (sameName(d->GetName(), InternalName)) return {};
        DeviceValues v;
        v.name = InternalName;
        v.displayName = InternalName;
        IPtr<IOTADesignerDevice> device(new TEditableDevice(std::move(v)));
        deviceObjects().append(device);
        noteChanged(InternalName);
        return device;
    }
    QStringList DeviceNames() override
    {
        std::lock_guard g(gDevicesLock);
        QStringList names;
        for (const auto& d : deviceObjects()) names << d->GetName();
        return names;
    }
    bool IsNameInUse(const QString& InternalName) override
    {
        std::lock_guard g(gDevicesLock);
        for (const auto& d : deviceObjects())
            if (sameName(d->GetName(), InternalName)) return true;
        return false;
    }
    void DeleteDevice(const QString& InternalName) override
    {
        std::lock_guard g(gDevicesLock);
        auto& all = deviceObjects();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (sameName(all[i]->GetName(), InternalName)) {
                // Removes the device from the live list only. The snapshot still holds a
                // reference, which lets DiscardChanges bring it back and lets ApplyChanges see
                // that it existed before.
                all.removeAt(i);
                noteChanged(InternalName);
                return;
            }
    }
    void StoreDevice(const IPtr<IOTADesignerDevice>& Device) override
    {
        if (!Device) return;
        std::lock_guard g(gDevicesLock);
        // The device already carries its new values, so only its name is noted here; nothing is
        // written before ApplyChanges.
        noteChanged(Device->GetName());
    }
    void ApplyChanges() override
    {
        QList<std::pair<QString, TOTAMobileDeviceChange>> told;
        QList<IPtr<IOTAMobileDeviceNotifier>> notifiers;
        {
            std::lock_guard g(gDevicesLock);
            for (const QString& name : std::as_const(gChangedNames)) {
                bool before = false, now = false;
                for (const auto& d : gCommitted.devices) before = before || sameName(d->GetName(), name);
                for (const auto& d : deviceObjects()) now = now || sameName(d->GetName(), name);
                // The change is found by comparing the snapshot with the live list. Only in the
                // live list: added; only in the snapshot: removed; in both: changed, which
                // includes a device deleted and created again under its name. One created and
                // deleted between two applies is in neither and is not told.
                if (before || now) told.append({name, !now ? mdcRemoved : before ? mdcChanged : mdcAdded});
            }
            // Must follow the comparison above, because it overwrites the snapshot and clears the
            // changed names. writeStore comes after it, as it writes from the snapshot.
            commitDevices();
            writeStore();
            notifiers = deviceNotifiers().values();
        }
        // Works on copies taken under the lock and runs after its release, so a notifier may ask
        // the service or remove itself without blocking on the lock or disturbing this loop.
        for (const auto& [name, change] : told)
            for (const auto& n : notifiers) n->MobileDeviceChanged(name, change);
    }
    void DiscardChanges() override
    {
        std::lock_guard g(gDevicesLock);
        // Restores the list first and then the values inside each editable device. The objects
        // stay the same, so whoever holds a device pointer sees the committed values again.
        deviceObjects() = gCommitted.devices;
        for (qsizetype i = 0; i < gCommitted.devices.size(); ++i)
            if (gCommitted.values[i])
                if (auto* e = dynamic_cast<TEditableDevice*>(gCommitted.devices[i].get()))
                    e->v_ = *gCommitted.values[i];
        gChangedNames.clear();
    }
    bool FindDevice(const QString& name, TDesignerDevice* device) override
    {
        std::lock_guard g(gDevicesLock);
        // The plain device records are searched before the device objects, so a record wins over
        // an object of the same name. The out parameter may be null when only the existence
        // matters.
        for (const auto& d : devices())
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (device) *device = d;
                return true;
            }
        for (const auto& d : deviceObjects())
            if (d->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                // The OS families number Linux 4, the platforms 5.
                if (device)
                    *device = {d->GetName(), d->GetOSFamily() == osfLinux ? 5 : int(d->GetOSFamily()),
                               static_cast<unsigned char>(d->GetFormFactor())};
                return true;
            }
        return false;
    }
    IPtr<IOTADesignerDevice> GetDevice(const QString& name) override
    {
        std::lock_guard g(gDevicesLock);
        // Searches the device objects only; a name known just as a plain record is found by
        // FindDevice but answers null here.
        for (const auto& d : deviceObjects())
            if (d->GetName().compare(name, Qt::CaseInsensitive) == 0) return d;
        return {};
    }
    int AddNotifier(const IPtr<IOTAMobileDeviceNotifier>& Notifier) override
    {
        if (!Notifier) return -1;
        std::lock_guard g(gDevicesLock);
        deviceNotifiers().insert(++gNotifierIndex, Notifier);
        return gNotifierIndex;
    }
    void RemoveNotifier(int Index) override
    {
        // Declared before the guard, so it is destroyed after the lock is released. If this was
        // the last reference, the notifier's destructor runs without the lock. An unknown index
        // takes nothing.
        IPtr<IOTAMobileDeviceNotifier> gone;
        std::lock_guard g(gDevicesLock);
        gone = deviceNotifiers().take(Index);
    }
};

struct Framework {
    QString type, personality, displayName;
    QStringList platforms;
};
QList<Framework>& frameworks()
{
    static QList<Framework> f;
    return f;
}

class TFramework : public TInterfacedObject, public IOTAFramework {
public:
    // Holds its own copy of the registration, so a framework already handed out is not affected by
    // later registerFramework or clearFrameworks calls.
    explicit TFramework(Framework f) : f_(std::move(f)) {}
    KX_INTERFACES(IOTAFramework)
    QString GetDisplayName() override { return f_.displayName; }
    // The platform id must match exactly, whereas type and personality are looked up without
    // regard to case.
    bool SupportsPlatform(const QString& platform) override { return f_.platforms.contains(platform); }

private:
    Framework f_;
};

// The pointer leads into the list, so it is valid only while the caller holds gDevicesLock;
// GetFramework copies the entry before it lets go.
const Framework* findFramework(const QString& type, const QString& personality)
{
    for (const auto& f : frameworks())
        if (f.type.compare(type, Qt::CaseInsensitive) == 0
            && f.personality.compare(personality, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

class TFrameworkServices : public TInterfacedObject, public IOTAFrameworkServices {
public:
    KX_INTERFACES(IOTAFrameworkServices)
    bool IsFrameworkKnown(const QString& type, const QString& personality) override
    {
        std::lock_guard g(gDevicesLock);
        return findFramework(type, personality) != nullptr;
    }
    IPtr<IOTAFramework> GetFramework(const QString& type, const QString& personality) override
    {
        std::lock_guard g(gDevicesLock);
        const Framework* f = findFramework(type, personality);
        return f ? IPtr<IOTAFramework>(new TFramework(*f)) : IPtr<IOTAFramework>();
    }
};
} // namespace

IPtr<IOTADesignerDeviceServices> DesignerDeviceServices()
{
    static auto* s = new IPtr<IOTADesignerDeviceServices>(new TDeviceServices); // lives until exit
    return *s;
}

void TDesignerDeviceManager::RegisterDeviceAttribute(const QString& name, const QString& value, int platform)
{
    {
        std::lock_guard g(gDevicesLock);
        // A known key keeps its entry and its registration record and takes just the new value and
        // a new serial, so one record stands for the key however often it is registered.
        for (auto& a : attributes())
            if (a.name == name && a.platform == platform) {
                a.value = value;
                a.serial = ++gAttributeSerial;
                return;
            }
    }
    // Recorded between the two locked sections: the undo it passes on takes gDevicesLock itself,
    // so the registry is not entered with the lock held.
    const kx::RegistrationId id =
        kx::recordRegistration(QStringLiteral("device attribute"), QStringLiteral("%1/%2").arg(name).arg(platform),
                               [name, platform] { UnRegisterDeviceAttribute(name, platform); });
    std::lock_guard g(gDevicesLock);
    attributes().append({name, value, platform, id, ++gAttributeSerial});
}

void TDesignerDeviceManager::UnRegisterDeviceAttribute(const QString& name, int platform)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gDevicesLock);
        auto& all = attributes();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].name == name && all[i].platform == platform) {
                // The entry leaves the list under the lock, and its record is forgotten after the
                // lock is released. An id of 0 means there is no record to forget, as for an
                // unknown key.
                id = all.takeAt(i).id;
                break;
            }
    }
    if (id) kx::forgetRegistration(id);
}

QString TDesignerDeviceManager::DeviceAttribute(const QString& name, int platform)
{
    std::lock_guard g(gDevicesLock);
    for (const auto& a : attributes())
        if (a.name == name && a.platform == platform) return a.value;
    return {};
}

int TDesignerDeviceManager::AttributeCount()
{
    std::lock_guard g(gDevicesLock);
    return int(attributes().size());
}

namespace kx {
RegistrationHandle addDeviceAttribute(const QString& name, const QString& value, int platform)
{
    TDesignerDeviceManager::RegisterDeviceAttribute(name, value, platform);
    quint64 serial = 0;
    {
        std::lock_guard g(gDevicesLock);
        for (const auto& a : attributes())
            if (a.name == name && a.platform == platform) serial = a.serial;
    }
    // The undo removes the attribute only while its own registration is the latest. If A registers
    // a key with serial 1 and B registers it again with serial 2, A's undo finds 2 and leaves B's
    // value alone, while B's undo removes the entry; A's value does not come back.
    return RegistrationHandle([name, platform, serial] {
        bool own = false;
        {
            std::lock_guard g(gDevicesLock);
            for (const auto& a : attributes())
                if (a.name == name && a.platform == platform) own = a.serial == serial;
        }
        if (own) TDesignerDeviceManager::UnRegisterDeviceAttribute(name, platform);
    });
}
} // namespace kx

IPtr<IOTAFrameworkServices> FrameworkServices()
{
    static auto* s = new IPtr<IOTAFrameworkServices>(new TFrameworkServices); // lives until exit
    return *s;
}

namespace kx {
void addDesignerDevice(const TDesignerDevice& device)
{
    std::lock_guard g(gDevicesLock);
    devices().append(device);
}

void addDesignerDevice(const IPtr<IOTADesignerDevice>& device)
{
    if (!device) return;
    std::lock_guard g(gDevicesLock);
    // Committed at once, so DiscardChanges keeps the device. The notifiers are not told, and the
    // store file is not written here.
    deviceObjects().append(device);
    commitDevices();
}

void changeDesignerDevice(const IPtr<IOTADesignerDevice>& device)
{
    if (!device) return;
    TOTAMobileDeviceChange change = mdcAdded;
    QList<IPtr<IOTAMobileDeviceNotifier>> notifiers;
    {
        std::lock_guard g(gDevicesLock);
        auto& all = deviceObjects();
        for (auto& d : all)
            if (d->GetName().compare(device->GetName(), Qt::CaseInsensitive) == 0) {
                // The new object takes the place of the one with the same name, so the order of
                // the list is kept; an unknown name goes to the end and is told as added.
                d = device;
                change = mdcChanged;
                break;
            }
        if (change == mdcAdded) all.append(device);
        commitDevices();
        notifiers = deviceNotifiers().values();
    }
    // Told outside the lock: a notifier asks the service again.
    for (const auto& n : notifiers) n->MobileDeviceChanged(device->GetName(), change);
}

void clearDesignerDevices()
{
    std::lock_guard g(gDevicesLock);
    devices().clear();
    deviceObjects().clear();
    commitDevices();
}

IPtr<IOTADesignerDevice> makeDesignerDevice(const QString& internalName, const QString& displayName,
                                            TOTADeviceFormFactor formFactor, TOTAOSFamily osFamily, bool userData,
                                            bool isDefault)
{
    // The device is made but not listed; addDesignerDevice or changeDesignerDevice does that. It
    // is a TEditableDevice, so once committed its values are in the snapshot and are written to
    // the store with the others.
    DeviceValues v;
    v.name = internalName;
    v.displayName = displayName;
    v.formFactor = formFactor;
    v.osFamily = osFamily;
    v.userData = userData;
    v.isDefault = isDefault;
    return IPtr<IOTADesignerDevice>(new TEditableDevice(std::move(v)));
}

bool setDesignerDeviceStore(const QString& folder)
{
    QList<IPtr<IOTADesignerDevice>> loaded;
    // An empty folder or a missing file counts as success with nothing loaded. A file that cannot
    // be opened or holds no JSON object answers false and loads no devices, but the folder still
    // becomes the store.
    bool ok = true;
    if (!folder.isEmpty()) {
        QFile f(folder + QStringLiteral("/devices.json"));
        if (f.exists()) {
            QJsonParseError error{};
            const QJsonDocument doc =
                f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &error) : QJsonDocument();
            ok = doc.isObject();
            for (const auto& entry : doc.object().value("devices").toArray())
                if (auto v = fromJson(entry.toObject()))
                    loaded.append(IPtr<IOTADesignerDevice>(new TEditableDevice(*v)));
        }
    }
    std::lock_guard g(gDevicesLock);
    gStore = folder;
    // The store's devices replace those of the same name.
    auto& all = deviceObjects();
    for (const auto& d : loaded) {
        // Runs for each loaded device in turn, so it also removes an earlier entry of the same
        // file: with a name listed twice, the last one stays. Live devices with other names are
        // kept.
        all.removeIf([&](const IPtr<IOTADesignerDevice>& o) { return sameName(o->GetName(), d->GetName()); });
        all.append(d);
    }
    commitDevices();
    return ok;
}

QString designerDeviceStore()
{
    std::lock_guard g(gDevicesLock);
    return gStore;
}

void registerFramework(const QString& type, const QString& personality, const QString& displayName,
                       const QStringList& platforms)
{
    std::lock_guard g(gDevicesLock);
    // Removing first keeps one entry per type and personality, so findFramework has a single
    // match, and registering again replaces the display name and platforms as a whole.
    frameworks().removeIf([&](const Framework& f) {
        return f.type.compare(type, Qt::CaseInsensitive) == 0
               && f.personality.compare(personality, Qt::CaseInsensitive) == 0;
    });
    frameworks().append({type, personality, displayName, platforms});
}

void clearFrameworks()
{
    std::lock_guard g(gDevicesLock);
    frameworks().clear();
}
} // namespace kx
