// The object-definition file "RuD.DbI" and the explorer's root.
//
// The classic explorer's object types, their properties, names, templates
// and value lists are data: ini-form sections of one definition file that
// ships beside the package.  This unit reads it (TMDManager, one per
// process), checks its version when the package loads, caches the value
// lists built from it (CachedValues), keeps the registry of the tree's
// top-level branches and the single root of the tree (TRuDRoot).
#pragma once

#include "classicdbbrowser/ExploreObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace DbExplIF {
class TEPropertyEditor;
}

namespace RudCtrl {

using DbExplIF::TExploreObject;
using DbExplIF::TExploreObjectClass;

// The file's name, the embedded copy's resource name and the version this
// explorer reads.
inline const QString SRuDFileName = QStringLiteral("RuD.DbI");
inline const QString SRuDResourceName = QStringLiteral("VEVizerivDBI");
inline const QString SRuDVersion = QStringLiteral("3.00");
// Where an embedded copy lives among the process's Qt resources.
inline const QString SRuDResourcePath = QStringLiteral(":/classicdbbrowser/VEVizerivDBI");

namespace Res {
inline const QString SErrorNoDbDict =
    QStringLiteral("%s was not found or identified.  It is needed to explore databases");
inline const QString SErrorBadDbDictVersion = QStringLiteral("%s version mismatch: expecting %s, found %s");
} // namespace Res

// The highest number of a numbered key (Key1 .. Key256).
inline constexpr int MaxNumberedKeys = 256;

// What the definition lookups need of a root: its specific id (base false)
// and the id of the kind it derives from (base true).  The definition-driven
// roots answer it.
class CLASSICDBBROWSER_EXPORT TMDRootIds {
public:
    virtual ~TMDRootIds();
    virtual QString RootId(bool base) const = 0;
};

// The parts joined with ":" (for example "Table:Category").
CLASSICDBBROWSER_EXPORT QString MDKey(const QStringList& parts);

// The definition file's sections, in file order.  Section names and line
// names are matched without regard to case; the first of duplicate
// sections is the one found.
class CLASSICDBBROWSER_EXPORT TMDManager {
public:
    // Loads (Load).
    TMDManager();
    ~TMDManager();
    TMDManager(const TMDManager&) = delete;
    TMDManager& operator=(const TMDManager&) = delete;

    // Releases every section.
    void Clear();
    // Reads the embedded copy, else the file beside the package's module;
    // when neither is found the present sections stay.
    void Load();
    // Parses a definition text (the grammar of the file) into fresh
    // sections.
    void LoadFromText(const QString& text);
    // Parses a file's bytes: a byte-order mark chooses UTF-8 or UTF-16,
    // otherwise UTF-8 when valid, else the ANSI code page.
    void LoadFromBytes(const QByteArray& bytes);

    QString ReadString(const QString& section, const QString& name, const QString& defaultValue) const;
    // Decimal, "0x"/"0X" hexadecimal (longer than two characters) or "$"
    // hexadecimal; anything else gives the default.
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
    // The names of the section's lines.
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    // The section's lines as they stand.
    QStringList ReadSectionValues(const QString& section) const;
    // The values of name1, name2, ... name256, up to the first missing or
    // empty one.
    QStringList ReadStringList(const QString& section, const QString& name) const;

    // The per-root lookups: the section "<root id> <kind>" of the specific
    // id, else of the base id; without a root, the section "<kind>".
    QStringList GetSection(const TMDRootIds* root, const QString& kind) const;
    // In "<root id> Properties": the key's value, else its numbered keys
    // joined with blanks; then the same under the base id.
    QString GetItem(const TMDRootIds* root, const QString& kind) const;
    // In "<root id> Properties": the key's value split at ",", else each of
    // its numbered keys split at ","; then the same under the base id.
    QStringList GetItems(const TMDRootIds* root, const QString& name) const;

private:
    struct Section {
        QString name;
        QStringList lines;
    };
    const Section* FindSection(const QString& name) const;
    // The value of the first line named `name`; false when there is none.
    static bool FindValue(const Section& section, const QString& name, QString* value);
    static QString SectionName(const TMDRootIds* root, bool base, const QString& kind);
    QString ItemIn(const QString& section, const QString& kind) const;
    QStringList ItemsIn(const QString& section, const QString& name) const;

    QList<Section> sections_;
};

// The single definition manager (none before RequiresMDManager).
CLASSICDBBROWSER_EXPORT TMDManager* MDManager();
// Creates it (loading the file) when it does not exist.
CLASSICDBBROWSER_EXPORT TMDManager* RequiresMDManager();
// Releases it (the unit's finalization).
CLASSICDBBROWSER_EXPORT void ReleaseMDManager();

// The version check the package load runs: a missing, unidentified or other
// version of the file shows the message and raises the silent abort.
CLASSICDBBROWSER_EXPORT void CheckMDVersion();

// The cache of value lists: keys (matched without regard to case) with the
// editor built for them, or none.  It owns the editors.
class CLASSICDBBROWSER_EXPORT TCachedValues {
public:
    TCachedValues();
    ~TCachedValues();
    TCachedValues(const TCachedValues&) = delete;
    TCachedValues& operator=(const TCachedValues&) = delete;
    // True when the key is cached; `editor` then is its editor (or none).
    bool Find(const QString& key, DbExplIF::TEPropertyEditor** editor) const;
    // Caches the editor (or none) under the key; the cache owns it.
    void Add(const QString& key, DbExplIF::TEPropertyEditor* editor);
    // Releases every editor.
    void Clear();
    int Count() const { return int(entries_.size()); }

private:
    struct Entry {
        QString key;
        std::unique_ptr<DbExplIF::TEPropertyEditor> editor;
    };
    std::vector<Entry> entries_;
};

// The cache, made by the unit's initialization (none before or after).
CLASSICDBBROWSER_EXPORT TCachedValues* CachedValues();

// The explorer registry: the classes of the tree's top-level branches, with
// the constructor that makes one below a parent.
using TExplorerConstructor = std::function<TExploreObject*(TExploreObject* parent)>;
CLASSICDBBROWSER_EXPORT void RegisterExplorer(TExploreObjectClass cls, TExplorerConstructor create);
CLASSICDBBROWSER_EXPORT void UnregisterExplorer(TExploreObjectClass cls);
// The registered classes in registration order.
CLASSICDBBROWSER_EXPORT QList<TExploreObjectClass> RegisteredExplorers();

// The tree's root.  At most one root without an owner lives in the process.
class CLASSICDBBROWSER_EXPORT TRuDRoot : public TExploreObject {
public:
    // Without a parent, a second root raises "Internal error: RuDRoot
    // already exists".
    explicit TRuDRoot(TExploreObject* parent = nullptr);

    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    bool SystemObjects() const { return systemObjects_; }
    void SetSystemObjects(bool value);
    bool EnableAllEdits() const { return enableAllEdits_; }
    void SetEnableAllEdits(bool value) { enableAllEdits_ = value; }

    QString GetPathName() const override;
    void DoLoadChildren() override;
    void DoRefresh() override;

protected:
    ~TRuDRoot() override;
    // Names the root after its class (a subclass calls it from its own
    // constructor).
    void NameAfterClass();

private:
    bool systemObjects_ = false;
    bool enableAllEdits_ = false;
};

// The single root without an owner, or none.
CLASSICDBBROWSER_EXPORT TRuDRoot* RuDRoot();

// The unit's sections: the version check and the cache; at the end the
// cache, the registry and the manager are released.
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace RudCtrl
