// The host's settings store: a registry-like tree of keys with typed values,
// kept in one file.
//
// Keys are paths of names separated by "\" ("Software\Vantrel\KPX\20.0"),
// taken from the root of the store (the current user's settings); empty
// parts are ignored.  Key and value names keep the case they were first
// written with and are compared without regard to case.  Subkeys are listed
// sorted (case-insensitively), values in the order they were first written.
//
// The file: JSON, UTF-8, mode 0600 (values may hold password encodings):
//
//   { "format": "kpx-settings", "version": 1,
//     "root": { "values": [ { "name": "X", "type": "string", "data": "text" }, ... ],
//               "keys":   [ { "name": "Software", "values": [...], "keys": [...] }, ... ] } }
//
// with the value types "string", "expand" (text with %VAR% references that
// its reader expands), "integer" (32-bit signed JSON number) and "binary"
// (base64 text).  Booleans are stored as integers 0 and 1.
//
// Location: $KPX_SETTINGS_FILE when set, else
// $XDG_CONFIG_HOME/Vantrel/KPX/20.0/settings.json (~/.config when unset).
// The file is read on first use and written through a temporary file and a
// rename after every change (once at the end of an update bracket).  A file
// that cannot be parsed is renamed "<file>.corrupt-<yyyyMMdd-hhmmss>" and
// reported (message view and stderr) with its name and the cause; the host
// then runs with an empty store.  When the damaged file cannot be moved
// aside (or cannot be read at all), the store keeps its values in memory
// only and never writes over that file.
#pragma once

#include "hostcore/HostExceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The base key of the host's settings.
inline const QString rkBaseRegKey = QStringLiteral("Software\\Vantrel\\KPX\\20.0");

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

namespace kx {

struct SettingsValue {
    TRegDataType type = rdUnknown;
    QString text;       // rdString, rdExpandString
    qint32 integer = 0; // rdInteger
    QByteArray binary;  // rdBinary

    static SettingsValue string(const QString& s) { return {rdString, s, 0, {}}; }
    static SettingsValue expandString(const QString& s) { return {rdExpandString, s, 0, {}}; }
    static SettingsValue integerValue(qint32 i) { return {rdInteger, {}, i, {}}; }
    static SettingsValue binaryValue(const QByteArray& b) { return {rdBinary, {}, 0, b}; }
    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

class HOSTCORE_EXPORT SettingsStore {
public:
    // The process-wide store.
    static SettingsStore& instance();

    QString fileName();
    // Why the file could not be used; empty when it loaded (or was absent).
    QString loadError();
    // Where a damaged file was moved; empty when none was.
    QString corruptCopy();

    bool keyExists(const QString& key);
    // Creates the key and its missing parents.
    void createKey(const QString& key);
    // Deletes the key with all keys and values below it; false when absent.
    bool deleteKey(const QString& key);
    QStringList subKeys(const QString& key);
    QStringList valueNames(const QString& key);
    bool valueExists(const QString& key, const QString& name);
    std::optional<SettingsValue> value(const QString& key, const QString& name);
    // Creates the key when missing.
    void setValue(const QString& key, const QString& name, const SettingsValue& v);
    bool deleteValue(const QString& key, const QString& name);

    // Changes between the two are written once, at the outermost end.
    void beginUpdate();
    void endUpdate();
    // Writes pending changes now.  Raises ERegistryException when the file
    // cannot be written (the values stay in memory).
    void flush();

    // Forgets the loaded tree; the next use reads the file again (from the
    // location the environment names then).
    void reset();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    SettingsStore();
    ~SettingsStore();
    struct Impl;
    Impl* d;
};

// An update bracket; a failed write at its end is reported, not raised.
class HOSTCORE_EXPORT SettingsUpdate {
public:
    SettingsUpdate();
    ~SettingsUpdate();
    SettingsUpdate(const SettingsUpdate&) = delete;
    SettingsUpdate& operator=(const SettingsUpdate&) = delete;
};

} // namespace kx

// Access to the store in the manner of the class library's registry object:
// open a key (relative to the open key, or absolute when it starts with
// "\"), then read and write its values.
class HOSTCORE_EXPORT TRegistry {
public:
    TRegistry() = default;
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Path of the open key from the root, without a leading "\".
    QString CurrentPath() const { return current_; }

    bool KeyExists(const QString& key);
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key);
    bool HasSubKeys();
    QStringList GetKeyNames();
    QStringList GetValueNames();
    bool ValueExists(const QString& name);
    bool DeleteValue(const QString& name);
    TRegDataType GetDataType(const QString& name);

    // A missing value reads as "" (strings) and raises ERegistryException
    // (integers); a value of another type raises ERegistryException.
    QString ReadString(const QString& name);
    int ReadInteger(const QString& name);
    bool ReadBool(const QString& name);
    QByteArray ReadBinaryData(const QString& name);
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteBinaryData(const QString& name, const QByteArray& value);

private:
    QString resolve(const QString& key) const;
    void checkWritable(const QString& name) const;
    QString current_;
    bool open_ = false;
    bool readOnly_ = false;
};

// An ini-style view of a key of the store: sections are subkeys of the base
// key ("A\B" names a subsection), idents are values.  Reads convert between
// text and integers; a missing or unreadable value gives the default.
class HOSTCORE_EXPORT TRegistryIniFile {
public:
    explicit TRegistryIniFile(const QString& baseKey);
    // The base key.
    QString FileName() const { return base_; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue);
    void WriteString(const QString& section, const QString& ident, const QString& value);
    int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    void WriteInteger(const QString& section, const QString& ident, int value);
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    void WriteBool(const QString& section, const QString& ident, bool value);
    QByteArray ReadBinaryData(const QString& section, const QString& ident);
    void WriteBinaryData(const QString& section, const QString& ident, const QByteArray& value);

    // Value names of the section.
    QStringList ReadSection(const QString& section);
    // "name=value" lines of the section.
    QStringList ReadSectionValues(const QString& section);
    // Sections directly below the base key.
    QStringList ReadSections();
    // Subsections of a section (with `recurse`, all below it, as paths).
    QStringList ReadSubSections(const QString& section, bool recurse = false);
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& ident);
    // Erases the section with everything below it.
    void EraseSection(const QString& section);
    // Deletes one value.
    void DeleteKey(const QString& section, const QString& ident);
    // Writes pending changes (see kx::SettingsStore::flush).
    void UpdateFile();

private:
    QString key(const QString& section) const;
    QString base_;
};

// The host's settings under rkBaseRegKey.
HOSTCORE_EXPORT TRegistryIniFile* AppIniFile();
