/*
 * Keeps a tree of named keys with typed values in memory, loads it from a JSON file on first use
 * and writes the whole tree back after changes. Calls that read or change settings lock the store,
 * load it if needed and work on the nodes; a change is saved at once unless an update bracket is
 * open. TRegistry adds an open key and a read-only flag, and TRegistryIniFile maps sections to
 * keys below a base key. Both keep paths and not nodes, so the tree may change or be reloaded
 * between their calls. If the file must not be replaced, settings live in memory only.
 */
#include "hostcore/Settings.h"

#include "hostcore/MessageView.h"

#include "HostFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>
#include <mutex>
#include <vector>

namespace kx {

namespace {

const QString kFormat = QStringLiteral("kpx-settings");
// Files with a higher number are refused and left alone; a lower or absent one is read like the
// current format.
constexpr int kVersion = 1;

// One key of the tree, owning its subkeys. Names are compared without regard to case but keep the
// spelling of their first use. Subkeys sit behind unique_ptr, so a Node pointer survives sorting
// and growth of the list; erasing the key ends it.
struct Node {
    QString name;
    // Kept in the order of first writing, unlike the subkeys, which are sorted by name.
    QList<QPair<QString, SettingsValue>> values;
    std::vector<std::unique_ptr<Node>> keys;

    // Names and texts are kept in storage of the store's own: a caller's
    // string may be a literal of a package that is unloaded before the
    // store is written.
    static QString owned(const QString& s) { return s.isNull() ? QString() : QString(s.constData(), s.size()); }
    static SettingsValue owned(const SettingsValue& v)
    {
        SettingsValue c = v;
        c.text = owned(v.text);
        return c;
    }
    Node* child(const QString& n) const
    {
        for (const auto& k : keys)
            if (k->name.compare(n, Qt::CaseInsensitive) == 0) return k.get();
        return nullptr;
    }
    // Appends a new subkey at the end; callers have to restore the order with sortKeys.
    Node* ensureChild(const QString& n)
    {
        if (Node* c = child(n)) return c;
        auto c = std::make_unique<Node>();
        c->name = owned(n);
        keys.push_back(std::move(c));
        return keys.back().get();
    }
    int valueIndex(const QString& n) const
    {
        for (int i = 0; i < values.size(); ++i)
            if (values[i].first.compare(n, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
};

QStringList splitKey(const QString& key) { return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

QString typeName(TRegDataType t)
{
    switch (t) {
    case rdString: return QStringLiteral("string");
    case rdExpandString: return QStringLiteral("expand");
    case rdInteger: return QStringLiteral("integer");
    case rdBinary: return QStringLiteral("binary");
    case rdUnknown: break;
    }
    return QStringLiteral("unknown");
}

QJsonObject toJson(const Node& n, bool isRoot)
{
    QJsonObject o;
    // The root has no name; fromJson demands one of every other key.
    if (!isRoot) o.insert(QStringLiteral("name"), n.name);
    QJsonArray values;
    for (const auto& [name, v] : n.values) {
        QJsonObject jv;
        jv.insert(QStringLiteral("name"), name);
        jv.insert(QStringLiteral("type"), typeName(v.type));
        switch (v.type) {
        case rdString:
        case rdExpandString: jv.insert(QStringLiteral("data"), v.text); break;
        case rdInteger: jv.insert(QStringLiteral("data"), v.integer); break;
        // JSON has no type for bytes, so they are stored as Base64 text.
        case rdBinary: jv.insert(QStringLiteral("data"), QString::fromLatin1(v.binary.toBase64())); break;
        case rdUnknown: break;
        }
        values.append(jv);
    }
    QJsonArray keys;
    for (const auto& k : n.keys) keys.append(toJson(*k, false));
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("keys"), keys);
    return o;
}

void sortKeys(Node* n)
{
    std::stable_sort(n->keys.begin(), n->keys.end(),
                     [](const auto& a, const auto& b) { return a->name.compare(b->name, Qt::CaseInsensitive) < 0; });
}

// Reads one key; false with the reason in *error for malformed content.
bool fromJson(const QJsonObject& o, Node* n, const QString& path, QString* error)
{
    // A missing list counts as empty; one of another type makes the key malformed.
    const QJsonValue values = o.value(QStringLiteral("values"));
    const QJsonValue keys = o.value(QStringLiteral("keys"));
    if ((!values.isUndefined() && !values.isArray()) || (!keys.isUndefined() && !keys.isArray())) {
        *error = QStringLiteral("key \"%1\" is malformed").arg(path);
        return false;
    }
    for (const QJsonValue& jv : values.toArray()) {
        const QJsonObject v = jv.toObject();
        const QJsonValue name = v.value(QStringLiteral("name"));
        const QString type = v.value(QStringLiteral("type")).toString();
        const QJsonValue data = v.value(QStringLiteral("data"));
        // Checked after the reads above, which is possible because toObject gives an empty object
        // for a value of another type.
        if (!jv.isObject() || !name.isString()) {
            *error = QStringLiteral("a value of key \"%1\" has no name").arg(path);
            return false;
        }
        SettingsValue sv;
        bool ok = true;
        if (type == QLatin1String("string") || type == QLatin1String("expand")) {
            sv.type = type == QLatin1String("string") ? rdString : rdExpandString;
            ok = data.isString();
            sv.text = data.toString();
        } else if (type == QLatin1String("integer")) {
            sv.type = rdInteger;
            const double d = data.toDouble();
            // JSON numbers are doubles. Casting to an integer and back exposes fractions: 1.5
            // becomes 1, which differs, so the value is rejected.
            ok = data.isDouble() && d == static_cast<double>(static_cast<qint32>(d));
            sv.integer = static_cast<qint32>(d);
        } else if (type == QLatin1String("binary")) {
            sv.type = rdBinary;
            ok = data.isString();
            // Decoding stops at a bad character, so damaged data is reported and not silently
            // shortened.
            const auto decoded =
                QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ok = ok && decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
            sv.binary = decoded.decoded;
        } else {
            ok = false;
        }
        if (!ok) {
            *error = QStringLiteral("value \"%1\" of key \"%2\" is malformed").arg(name.toString(), path);
            return false;
        }
        // The search ignores case, so Font and font in one key count as the same value twice.
        if (n->valueIndex(name.toString()) >= 0) {
            *error = QStringLiteral("value \"%1\" of key \"%2\" appears twice").arg(name.toString(), path);
            return false;
        }
        n->values.append({name.toString(), sv});
    }
    for (const QJsonValue& jk : keys.toArray()) {
        const QString name = jk.toObject().value(QStringLiteral("name")).toString();
        // A name with a backslash could never be reached, since splitKey divides paths there.
        if (!jk.isObject() || name.isEmpty() || name.contains(QLatin1Char('\\'))) {
            *error = QStringLiteral("a subkey of \"%1\" has no valid name").arg(path);
            return false;
        }
        if (n->child(name)) {
            *error = QStringLiteral("key \"%1\\%2\" appears twice").arg(path, name);
            return false;
        }
        Node* c = n->ensureChild(name);
        // Here path only serves the messages. A failure at any depth ends the reading, and the
        // partly filled tree is thrown away by ensureLoaded.
        if (!fromJson(jk.toObject(), c, path.isEmpty() ? name : path + QLatin1Char('\\') + name, error)) return false;
    }
    // The order in the file is not relied on; a file edited by hand is sorted here.
    sortKeys(n);
    return true;
}

QString defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vantrel/KPX/20.0/settings.json");
}

// Empty text does nothing, so the answer of ensureLoaded can be passed on unchecked.
void report(const QString& text)
{
    if (text.isEmpty()) return;
    qWarning("%s", qUtf8Printable(text));
    kx::MessageView().AddTitleMessage(text);
}

} // namespace

struct SettingsStore::Impl {
    std::recursive_mutex m;
    bool loaded = false;
    QString file;
    std::unique_ptr<Node> root;
    QString loadError;
    // Where a damaged file was moved to; empty if that did not happen.
    QString corruptCopy;
    // Set when the file's content could not be taken over and is still in place, so saving would
    // destroy it.
    bool saveBlocked = false;
    bool blockReported = false;
    // Memory differs from the file. It stays set when a write fails or is blocked, so a later save
    // tries again.
    bool dirty = false;
    // Number of open update brackets; while it is above zero, changed does not write.
    int updateDepth = 0;

    // Loads once; answers a text to report (outside the lock).
    QString ensureLoaded()
    {
        if (loaded) return {};
        // Set before reading, so a failed load counts as loaded as well: it is reported once and
        // not repeated until reset.
        loaded = true;
        root = std::make_unique<Node>();
        loadError.clear();
        corruptCopy.clear();
        saveBlocked = false;
        blockReported = false;
        dirty = false;
        file = qEnvironmentVariable("KPX_SETTINGS_FILE");
        if (file.isEmpty()) file = defaultFileName();
        // Made absolute now, so a later change of the current folder does not redirect the saves.
        file = QFileInfo(file).absoluteFilePath();
        QFile f(file);
        // A missing file is no error: the tree starts empty, and the first save creates the file.
        if (!f.exists()) return {};
        if (!f.open(QIODevice::ReadOnly)) {
            loadError = f.errorString();
            saveBlocked = true;
            return QStringLiteral("Settings file \"%1\" could not be read: %2. The host continues with empty "
                                  "settings and will not write that file.")
                .arg(file, loadError);
        }
        const QByteArray data = f.readAll();
        f.close();
        QString why;
        // Read into a tree of its own, so an error halfway leaves root empty and not half filled.
        auto tree = std::make_unique<Node>();
        QJsonParseError perr{};
        const QJsonDocument doc = QJsonDocument::fromJson(data, &perr);
        if (perr.error != QJsonParseError::NoError) {
            why = QStringLiteral("%1 at offset %2").arg(perr.errorString()).arg(perr.offset);
        } else if (!doc.isObject() || doc.object().value(QStringLiteral("format")).toString() != kFormat) {
            why = QStringLiteral("not a settings file of this host");
        } else if (const int version = doc.object().value(QStringLiteral("version")).toInt(); version > kVersion) {
            // Not damaged: left in place and never written over.
            loadError = QStringLiteral("written by a newer version of the host (format %1)").arg(version);
            saveBlocked = true;
            return QStringLiteral("Settings file \"%1\" was %2. The host continues with empty settings and will "
                                  "not write that file.")
                .arg(file, loadError);
        } else if (!doc.object().value(QStringLiteral("root")).isObject()) {
            why = QStringLiteral("it has no root key");
        } else {
            // The result can be ignored because fromJson fills why whenever it fails.
            fromJson(doc.object().value(QStringLiteral("root")).toObject(), tree.get(), QString(), &why);
        }
        if (why.isEmpty()) {
            root = std::move(tree);
            return {};
        }
        loadError = why;
        // Once the damaged file is out of the way its path is free, so saving stays allowed. If it
        // could not be moved, saving is blocked below to preserve it.
        const QString aside = detail::moveAside(file);
        if (!aside.isEmpty()) {
            corruptCopy = aside;
            return QStringLiteral("Settings file \"%1\" is damaged (%2). It was kept as \"%3\"; the host continues "
                                  "with empty settings.")
                .arg(file, why, aside);
        }
        saveBlocked = true;
        return QStringLiteral("Settings file \"%1\" is damaged (%2) and could not be moved aside. The host continues "
                              "with empty settings and will not write that file.")
            .arg(file, why);
    }

    // Follows the path from the root without creating anything. An empty key gives the root, a
    // missing part gives null.
    Node* find(const QString& key)
    {
        Node* n = root.get();
        for (const QString& part : splitKey(key)) {
            n = n->child(part);
            if (!n) return nullptr;
        }
        return n;
    }

    Node* ensure(const QString& key)
    {
        Node* n = root.get();
        for (const QString& part : splitKey(key)) {
            const bool isNew = !n->child(part);
            Node* c = n->ensureChild(part);
            // Sorted at once, so that subkeys are listed in order without a reload. The pointer c
            // stays valid, because sorting moves the owning pointers and not the nodes.
            if (isNew) sortKeys(n);
            n = c;
        }
        return n;
    }

    // Writes when no update bracket is open.
    void changed()
    {
        dirty = true;
        // Inside a bracket the change is only marked: ten values set there cost one write, made by
        // the endUpdate that closes the outermost bracket.
        if (updateDepth == 0) save();
    }

    void save()
    {
        if (!dirty) return;
        // The dirty flag is left set, which is how flush learns that changes are being held back.
        if (saveBlocked) return;
        QJsonObject top;
        top.insert(QStringLiteral("format"), kFormat);
        top.insert(QStringLiteral("version"), kVersion);
        top.insert(QStringLiteral("root"), toJson(*root, true));
        const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The old file stays in place until commit succeeds, so a failed or broken-off write does
        // not damage it.
        QSaveFile out(file);
        QString err;
        if (!out.open(QIODevice::WriteOnly)) {
            err = out.errorString();
        } else {
            // The file is readable and writable for its owner alone, set before the content is
            // written.
            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (out.write(bytes) != bytes.size() || !out.commit()) err = out.errorString();
        }
        if (!err.isEmpty()) {
            if (out.isOpen()) out.cancelWriting();
            // The change that led here is already in memory and remains there, so a caller such as
            // setValue may throw although the new value can be read back.
            throw ERegistryException(QStringLiteral("Could not write settings file \"%1\": %2").arg(file, err));
        }
        dirty = false;
    }
};

SettingsStore::SettingsStore() : d(new Impl) {}
SettingsStore::~SettingsStore() { delete d; }

SettingsStore& SettingsStore::instance()
{
    // Never destroyed: packages may still read settings during exit.
    static SettingsStore* store = new SettingsStore;
    return *store;
}

// Loads under a first lock, reports the result without it, then locks again until the caller's
// scope ends. Reporting goes to the message view, which must not run while this thread holds the
// store. Since it declares g, it can stand once per scope and needs a scope that covers the whole
// access.
#define KX_LOCKED_LOADED                                                                                               \
    {                                                                                                                  \
        QString r;                                                                                                     \
        {                                                                                                              \
            std::lock_guard g(d->m);                                                                                   \
            r = d->ensureLoaded();                                                                                     \
        }                                                                                                              \
        report(r);                                                                                                     \
    }                                                                                                                  \
    std::lock_guard g(d->m)

QString SettingsStore::fileName()
{
    KX_LOCKED_LOADED;
    return d->file;
}

QString SettingsStore::loadError()
{
    KX_LOCKED_LOADED;
    return d->loadError;
}

QString SettingsStore::corruptCopy()
{
    KX_LOCKED_LOADED;
    return d->corruptCopy;
}

bool SettingsStore::keyExists(const QString& key)
{
    KX_LOCKED_LOADED;
    return d->find(key) != nullptr;
}

// An existing key is left alone and causes no write.
void SettingsStore::createKey(const QString& key)
{
    KX_LOCKED_LOADED;
    if (d->find(key)) return;
    d->ensure(key);
    d->changed();
}

bool SettingsStore::deleteKey(const QString& key)
{
    KX_LOCKED_LOADED;
    QStringList parts = splitKey(key);
    if (parts.isEmpty()) return false; // the root stays
    const QString last = parts.takeLast();
    // For a key of one part the list is now empty, so find answers the root as the parent.
    Node* parent = d->find(parts.join(QLatin1Char('\\')));
    if (!parent) return false;
    for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
        if ((*it)->name.compare(last, Qt::CaseInsensitive) == 0) {
            // Destroys the key with everything below it. The iterator is invalid afterwards, so
            // the loop has to be left here.
            parent->keys.erase(it);
            d->changed();
            return true;
        }
    }
    return false;
}

// A missing key and a key without subkeys both give an empty list.
QStringList SettingsStore::subKeys(const QString& key)
{
    KX_LOCKED_LOADED;
    QStringList r;
    if (Node* n = d->find(key))
        for (const auto& k : n->keys) r.append(k->name);
    return r;
}

QStringList SettingsStore::valueNames(const QString& key)
{
    KX_LOCKED_LOADED;
    QStringList r;
    if (Node* n = d->find(key))
        for (const auto& v : n->values) r.append(v.first);
    return r;
}

bool SettingsStore::valueExists(const QString& key, const QString& name)
{
    KX_LOCKED_LOADED;
    Node* n = d->find(key);
    return n && n->valueIndex(name) >= 0;
}

// Returns a copy, which stays usable after the lock is gone.
std::optional<SettingsValue> SettingsStore::value(const QString& key, const QString& name)
{
    KX_LOCKED_LOADED;
    Node* n = d->find(key);
    if (!n) return std::nullopt;
    const int i = n->valueIndex(name);
    if (i < 0) return std::nullopt;
    return n->values[i].second;
}

// Missing keys along the path are created.
void SettingsStore::setValue(const QString& key, const QString& name, const SettingsValue& v)
{
    KX_LOCKED_LOADED;
    Node* n = d->ensure(key);
    const int i = n->valueIndex(name);
    if (i >= 0) {
        // Writing an equal value does not touch the file. The key existed before in this case, so
        // ensure has not changed anything either.
        if (n->values[i].second == v) return;
        n->values[i].second = Node::owned(v);
    } else {
        n->values.append({Node::owned(name), Node::owned(v)});
    }
    d->changed();
}

bool SettingsStore::deleteValue(const QString& key, const QString& name)
{
    KX_LOCKED_LOADED;
    Node* n = d->find(key);
    if (!n) return false;
    const int i = n->valueIndex(name);
    if (i < 0) return false;
    n->values.removeAt(i);
    d->changed();
    return true;
}

// Brackets nest and belong to the store, not to a thread: while one is open, changes made by other
// threads wait too.
void SettingsStore::beginUpdate()
{
    KX_LOCKED_LOADED;
    ++d->updateDepth;
}

void SettingsStore::endUpdate()
{
    KX_LOCKED_LOADED;
    // Depth 2 to 1 writes nothing, 1 to 0 saves. A surplus call, for instance after reset has
    // cleared the depth, is ignored.
    if (d->updateDepth > 0 && --d->updateDepth == 0) d->save();
}

// Writes pending changes even inside an open bracket. If the file is blocked, the user is told
// once per load, and only if there are changes to lose.
void SettingsStore::flush()
{
    bool blocked = false;
    QString file;
    {
        KX_LOCKED_LOADED;
        d->save();
        blocked = d->saveBlocked && d->dirty && !d->blockReported;
        if (blocked) d->blockReported = true;
        file = d->file;
    }
    // Reported after the inner block has released the lock.
    if (blocked) report(QStringLiteral("Settings are kept in memory only: \"%1\" is not written over.").arg(file));
}

// Forgets the tree, unsaved changes and open brackets included, without writing. The next access
// loads again and reads KPX_SETTINGS_FILE afresh.
void SettingsStore::reset()
{
    std::lock_guard g(d->m);
    d->loaded = false;
    d->root.reset();
    d->updateDepth = 0;
}

#undef KX_LOCKED_LOADED

SettingsUpdate::SettingsUpdate() { SettingsStore::instance().beginUpdate(); }

// An exception must not leave a destructor, so a failed write is reported here. The changes stay
// in memory and marked as unsaved.
SettingsUpdate::~SettingsUpdate()
{
    try {
        SettingsStore::instance().endUpdate();
    } catch (const Exception& e) {
        report(e.Message());
    }
}

} // namespace kx

using kx::SettingsStore;
using kx::SettingsValue;

namespace {
QString joinKey(const QString& a, const QString& b)
{
    QStringList parts = a.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts += b.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}
} // namespace

// A leading backslash means the store's root; otherwise the key counts from the open key, or from
// the root if none is open.
QString TRegistry::resolve(const QString& key) const
{
    if (key.startsWith(QLatin1Char('\\'))) return joinKey(QString(), key);
    return joinKey(open_ ? current_ : QString(), key);
}

void TRegistry::checkWritable(const QString& name) const
{
    if (readOnly_) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// Replaces the open key on success. On failure the earlier key stays open with its read-only
// state.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = resolve(key);
    auto& s = SettingsStore::instance();
    if (!s.keyExists(path)) {
        if (!canCreate) return false;
        s.createKey(path);
    }
    current_ = path;
    open_ = true;
    // Cleared explicitly, since the key open before may have been read-only.
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const QString path = resolve(key);
    if (!SettingsStore::instance().keyExists(path)) return false;
    current_ = path;
    open_ = true;
    readOnly_ = true;
    return true;
}

// The empty path left here names the store's root.
void TRegistry::CloseKey()
{
    current_.clear();
    open_ = false;
    readOnly_ = false;
}

bool TRegistry::KeyExists(const QString& key) { return SettingsStore::instance().keyExists(resolve(key)); }

// Does not open the key. An existing one also gives true; a failed write shows as an exception
// from the store.
bool TRegistry::CreateKey(const QString& key)
{
    SettingsStore::instance().createKey(resolve(key));
    return true;
}

bool TRegistry::DeleteKey(const QString& key) { return SettingsStore::instance().deleteKey(resolve(key)); }

bool TRegistry::HasSubKeys() { return !SettingsStore::instance().subKeys(current_).isEmpty(); }

QStringList TRegistry::GetKeyNames() { return SettingsStore::instance().subKeys(current_); }

QStringList TRegistry::GetValueNames() { return SettingsStore::instance().valueNames(current_); }

bool TRegistry::ValueExists(const QString& name) { return SettingsStore::instance().valueExists(current_, name); }

bool TRegistry::DeleteValue(const QString& name)
{
    // Checked before the store is touched, so a refused call changes nothing.
    checkWritable(name);
    return SettingsStore::instance().deleteValue(current_, name);
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    const auto v = SettingsStore::instance().value(current_, name);
    return v ? v->type : rdUnknown;
}

// A missing value reads as empty text, while one of another type throws. Numbers are not converted
// here, unlike in TRegistryIniFile.
QString TRegistry::ReadString(const QString& name)
{
    const auto v = SettingsStore::instance().value(current_, name);
    if (!v) return {};
    if (v->type != rdString && v->type != rdExpandString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->text;
}

int TRegistry::ReadInteger(const QString& name)
{
    const auto v = SettingsStore::instance().value(current_, name);
    // No integer could stand for a missing value, so that throws as well.
    if (!v || v->type != rdInteger) throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->integer;
}

bool TRegistry::ReadBool(const QString& name) { return ReadInteger(name) != 0; }

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    const auto v = SettingsStore::instance().value(current_, name);
    if (!v) return {};
    if (v->type != rdBinary) throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->binary;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    checkWritable(name);
    SettingsStore::instance().setValue(current_, name, SettingsValue::string(value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    checkWritable(name);
    SettingsStore::instance().setValue(current_, name, SettingsValue::expandString(value));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    checkWritable(name);
    SettingsStore::instance().setValue(current_, name, SettingsValue::integerValue(value));
}

// Booleans are stored as the integers 1 and 0, which is what ReadBool expects.
void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    checkWritable(name);
    SettingsStore::instance().setValue(current_, name, SettingsValue::binaryValue(value));
}

TRegistryIniFile::TRegistryIniFile(const QString& baseKey) : base_(joinKey(QString(), baseKey)) {}

QString TRegistryIniFile::key(const QString& section) const { return joinKey(base_, section); }

// Lenient where TRegistry is strict: integers come back as decimal text, and a missing or binary
// value gives the default instead of an exception.
QString TRegistryIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue)
{
    const auto v = SettingsStore::instance().value(key(section), ident);
    if (!v) return defaultValue;
    switch (v->type) {
    case rdString:
    case rdExpandString: return v->text;
    case rdInteger: return QString::number(v->integer);
    default: return defaultValue;
    }
}

void TRegistryIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    SettingsStore::instance().setValue(key(section), ident, SettingsValue::string(value));
}

int TRegistryIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue)
{
    const auto v = SettingsStore::instance().value(key(section), ident);
    if (!v) return defaultValue;
    if (v->type == rdInteger) return v->integer;
    if (v->type == rdString || v->type == rdExpandString) {
        bool ok = false;
        // Text is accepted if it is a number as a whole: 42 with blanks around it gives 42, while
        // 4x gives the default.
        const int i = v->text.trimmed().toInt(&ok);
        return ok ? i : defaultValue;
    }
    return defaultValue;
}

void TRegistryIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    SettingsStore::instance().setValue(key(section), ident, SettingsValue::integerValue(value));
}

// Accepts integers and text. TRUE gives true, 2 gives true, 0 gives false, and yes gives the
// default because it is neither a known word nor a number.
bool TRegistryIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue)
{
    const auto v = SettingsStore::instance().value(key(section), ident);
    if (!v) return defaultValue;
    if (v->type == rdInteger) return v->integer != 0;
    if (v->type == rdString || v->type == rdExpandString) {
        const QString t = v->text.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const int i = t.toInt(&ok);
        return ok ? i != 0 : defaultValue;
    }
    return defaultValue;
}

void TRegistryIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteInteger(section, ident, value ? 1 : 0);
}

// A missing value and one of another type both give an empty array.
QByteArray TRegistryIniFile::ReadBinaryData(const QString& section, const QString& ident)
{
    const auto v = SettingsStore::instance().value(key(section), ident);
    return v && v->type == rdBinary ? v->binary : QByteArray();
}

void TRegistryIniFile::WriteBinaryData(const QString& section, const QString& ident, const QByteArray& value)
{
    SettingsStore::instance().setValue(key(section), ident, SettingsValue::binaryValue(value));
}

QStringList TRegistryIniFile::ReadSection(const QString& section)
{
    return SettingsStore::instance().valueNames(key(section));
}

QStringList TRegistryIniFile::ReadSectionValues(const QString& section)
{
    QStringList r;
    // A binary value shows as its name and the equals sign alone, as ReadString falls back to the
    // empty default.
    for (const QString& name : ReadSection(section)) r.append(name + QLatin1Char('=') + ReadString(section, name, {}));
    return r;
}

QStringList TRegistryIniFile::ReadSections() { return SettingsStore::instance().subKeys(base_); }

// Lists paths relative to section, each parent before what lies below it. With A holding B the
// recursive answer is A, A\B; without recurse it is A.
QStringList TRegistryIniFile::ReadSubSections(const QString& section, bool recurse)
{
    QStringList r;
    for (const QString& sub : SettingsStore::instance().subKeys(key(section))) {
        r.append(sub);
        if (recurse) {
            const QString path = joinKey(section, sub);
            for (const QString& below : ReadSubSections(path, true)) r.append(sub + QLatin1Char('\\') + below);
        }
    }
    return r;
}

bool TRegistryIniFile::SectionExists(const QString& section)
{
    return SettingsStore::instance().keyExists(key(section));
}

bool TRegistryIniFile::ValueExists(const QString& section, const QString& ident)
{
    return SettingsStore::instance().valueExists(key(section), ident);
}

void TRegistryIniFile::EraseSection(const QString& section)
{
    // Tested after normalizing, so a section of backslashes alone is caught as well.
    if (joinKey(QString(), section).isEmpty()) return; // never the base key itself
    SettingsStore::instance().deleteKey(key(section));
}

// Deletes one value, not a key of the store; whole sections go through EraseSection.
void TRegistryIniFile::DeleteKey(const QString& section, const QString& ident)
{
    SettingsStore::instance().deleteValue(key(section), ident);
}

// Writes outside a bracket are saved already, so this matters for changes still held back by a
// bracket or left by a failed write.
void TRegistryIniFile::UpdateFile() { SettingsStore::instance().flush(); }

TRegistryIniFile* AppIniFile()
{
    // Created on first use and not freed, so it can still be used during exit.
    static TRegistryIniFile* ini = new TRegistryIniFile(rkBaseRegKey);
    return ini;
}
