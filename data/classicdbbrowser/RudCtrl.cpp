// The definition file's reader, its version check, the value-list cache,
// the explorer registry and the tree's root.
#include "classicdbbrowser/RudCtrl.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "loom/Dialogs.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace RudCtrl {

using namespace DbExplIF;

namespace {

// Reads the definition text into named sections of "name=value" lines and answers lookups on them,
// first under a root's own id and then under its base id. The module-wide pointers below hold the
// one definition manager, the value-list cache, the explorer list and the parentless root.
// initialization() checks the definitions' version before it creates the cache, and finalization()
// frees what is left. When the root loads its children it runs the registered constructors, and
// its refresh rereads the definitions before the children are refreshed.
TMDManager* gRudManager = nullptr;
TCachedValues* gRudCachedValues = nullptr;
TRuDRoot* gRudRoot = nullptr;

struct RudExplorer {
    TExploreObjectClass cls;
    TExplorerConstructor create;
};
QList<RudExplorer>* gRudExplorers = nullptr;

// The folder of this package's own module file.
QString RudModuleFolder()
{
    // dladdr finds the module that contains the given address, so the function passed must be one
    // that is compiled into this package.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CheckMDVersion), &info) == 0 || !info.dli_fname) return QString();
    // A package loaded through a link to its file reads the definitions
    // beside the file itself.
    const QFileInfo module(QFile::decodeName(info.dli_fname));
    // canonicalFilePath() resolves links but is empty when the file cannot be found. The path as
    // the loader gave it is used then.
    const QString file = module.canonicalFilePath();
    return file.isEmpty() ? module.absolutePath() : QFileInfo(file).absolutePath();
}

// The text's lines, split at CR LF, LF or CR.
QStringList RudSplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one line end, so the LF is skipped: "a\r\nb" gives "a" and "b", with no
        // empty line between them.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // Text after the last line end still counts as a line, but a final line end adds no empty one.
    if (start < n) lines << text.mid(start);
    return lines;
}

// The text before the first "=", or nothing for a line without one.
QString RudLineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

} // namespace

TMDRootIds::~TMDRootIds() = default;

QString MDKey(const QStringList& parts) { return parts.join(QLatin1Char(':')); }

// ---- The definition manager ------------------------------------------------

TMDManager::TMDManager() { Load(); }

TMDManager::~TMDManager() = default;

void TMDManager::Clear() { sections_.clear(); }

void TMDManager::Load()
{
    QByteArray bytes;
    bool found = false;
    // The embedded resource wins. The file beside the module is read only when the resource cannot
    // be opened, and if neither is found the sections stay as they were.
    QFile resource(SRuDResourcePath);
    if (resource.open(QIODevice::ReadOnly)) {
        bytes = resource.readAll();
        found = true;
    } else {
        const QString folder = RudModuleFolder();
        if (!folder.isEmpty()) found = kx::readFileBytes(folder + QLatin1Char('/') + SRuDFileName, &bytes, nullptr);
    }
    if (found) LoadFromBytes(bytes);
}

void TMDManager::LoadFromBytes(const QByteArray& bytes) { LoadFromText(kx::decodeTextFile(bytes)); }

void TMDManager::LoadFromText(const QString& text)
{
    // The sections are built aside and moved in at the end, so a load replaces the earlier
    // contents and does not add to them.
    QList<Section> sections;
    Section* current = nullptr;
    for (const QString& line : RudSplitLines(text)) {
        // Only a semicolon in the first column makes a comment; a line with a blank before it is
        // kept as data.
        if (line.isEmpty() || line.front() == QLatin1Char(';')) continue;
        if (line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
            sections.append(Section{line.mid(1, line.size() - 2), {}});
            // The pointer is taken again after each append, because growing the list may move its
            // elements.
            current = &sections.last();
            continue;
        }
        // Lines ahead of the first section header belong to no section and are dropped.
        if (current) current->lines << line;
    }
    sections_ = std::move(sections);
}

const TMDManager::Section* TMDManager::FindSection(const QString& name) const
{
    // Names match without regard to case, and the first of several sections with the same name
    // wins. The pointer returned goes stale with the next Clear() or load.
    for (const Section& section : sections_) {
        if (::SameText(section.name, name)) return &section;
    }
    return nullptr;
}

bool TMDManager::FindValue(const Section& section, const QString& name, QString* value)
{
    for (const QString& line : section.lines) {
        // The line splits at its first "=", so "A=b=c" gives the value "b=c". Nothing is trimmed:
        // "A =b" is found only under the name "A ". When no line matches, the caller's value is
        // left untouched.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && ::SameText(line.left(eq), name)) {
            *value = line.mid(eq + 1);
            return true;
        }
    }
    return false;
}

QString TMDManager::ReadString(const QString& section, const QString& name, const QString& defaultValue) const
{
    QString value;
    const Section* s = FindSection(section);
    // A key that is present with nothing after "=" gives an empty string, not the default.
    if (s && FindValue(*s, name, &value)) return value;
    return defaultValue;
}

int TMDManager::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    const QString text = ReadString(section, name, QString());
    bool ok = false;
    // Hexadecimal is accepted as "0x1F" or "$1F", both 31. It is read unsigned and then converted,
    // so "0xFFFFFFFF" gives -1 instead of failing as too large. Missing or unreadable text gives
    // the default.
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        const uint value = text.mid(2).toUInt(&ok, 16);
        return ok ? int(value) : defaultValue;
    }
    if (text.startsWith(QLatin1Char('$'))) {
        const uint value = text.mid(1).toUInt(&ok, 16);
        return ok ? int(value) : defaultValue;
    }
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TMDManager::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    // Any number but zero is true. A word such as "True" is not a number and so gives the default.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

QStringList TMDManager::ReadSection(const QString& section) const
{
    QStringList names;
    if (const Section* s = FindSection(section)) {
        // A line without "=" adds an empty name, which keeps the names in step with the lines of
        // ReadSectionValues.
        for (const QString& line : s->lines) names << RudLineName(line);
    }
    return names;
}

QStringList TMDManager::ReadSections() const
{
    QStringList names;
    for (const Section& section : sections_) names << section.name;
    return names;
}

QStringList TMDManager::ReadSectionValues(const QString& section) const
{
    const Section* s = FindSection(section);
    return s ? s->lines : QStringList();
}

QStringList TMDManager::ReadStringList(const QString& section, const QString& name) const
{
    QStringList list;
    const Section* s = FindSection(section);
    if (!s) return list;
    for (int i = 1; i <= MaxNumberedKeys; ++i) {
        QString value;
        // Numbering starts at 1 and the first missing or empty entry ends the list: with Name1,
        // Name2 and Name4 present, only the first two are returned.
        if (!FindValue(*s, name + QString::number(i), &value) || value.isEmpty()) break;
        list << value;
    }
    return list;
}

QString TMDManager::SectionName(const TMDRootIds* root, bool base, const QString& kind)
{
    // For a root whose id is "X" the "Properties" section is named "X Properties". Without a root
    // the kind alone is the name, so the own and the base lookup read the same section.
    return root ? root->RootId(base) + QLatin1Char(' ') + kind : kind;
}

QStringList TMDManager::GetSection(const TMDRootIds* root, const QString& kind) const
{
    // The base section is a replacement and not a supplement: it is read only when the root's own
    // section is missing or has no lines.
    QStringList lines = ReadSectionValues(SectionName(root, false, kind));
    if (lines.isEmpty()) lines = ReadSectionValues(SectionName(root, true, kind));
    return lines;
}

QString TMDManager::ItemIn(const QString& section, const QString& kind) const
{
    const QString value = ReadString(section, kind, QString());
    // A long value may be spread over numbered keys, whose parts are joined with one space. The
    // plain key takes precedence over them.
    if (!value.isEmpty()) return value;
    return ReadStringList(section, kind).join(QLatin1Char(' '));
}

QString TMDManager::GetItem(const TMDRootIds* root, const QString& kind) const
{
    const QString properties = QStringLiteral("Properties");
    QString value = ItemIn(SectionName(root, false, properties), kind);
    if (value.isEmpty()) value = ItemIn(SectionName(root, true, properties), kind);
    return value;
}

QStringList TMDManager::ItemsIn(const QString& section, const QString& name) const
{
    const QString comma = QStringLiteral(",");
    const QString value = ReadString(section, name, QString());
    if (!value.isEmpty()) return ExplMisc::DelimList(value, comma);
    QStringList list;
    // Each numbered part is split at its commas by itself, so "a,b" followed by "c" gives three
    // items and no item can run over from one part into the next.
    for (const QString& part : ReadStringList(section, name)) list << ExplMisc::DelimList(part, comma);
    return list;
}

QStringList TMDManager::GetItems(const TMDRootIds* root, const QString& name) const
{
    const QString properties = QStringLiteral("Properties");
    QStringList list = ItemsIn(SectionName(root, false, properties), name);
    if (list.isEmpty()) list = ItemsIn(SectionName(root, true, properties), name);
    return list;
}

TMDManager* MDManager() { return gRudManager; }

TMDManager* RequiresMDManager()
{
    // The manager is created, and its definitions loaded, at the first request. MDManager() only
    // looks and returns null before that.
    if (!gRudManager) gRudManager = new TMDManager;
    return gRudManager;
}

void ReleaseMDManager()
{
    delete gRudManager;
    gRudManager = nullptr;
}

// ---- The version check -------------------------------------------------------

void CheckMDVersion()
{
    const QString version =
        RequiresMDManager()->ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString());
    QString message;
    // When no definitions were found the manager is empty, so a missing file shows up here as an
    // empty version. Otherwise the text must equal the expected version exactly; an older and a
    // newer one are both refused.
    if (version.isEmpty()) message = Format(Res::SErrorNoDbDict, {SRuDFileName});
    else if (version != SRuDVersion)
        message = Format(Res::SErrorBadDbDictVersion, {SRuDFileName, SRuDVersion, version});
    else return;
    TaskMessageDlg(QString(), message, mtError, mbOK);
    // The message has been shown by now; Abort() leaves by an exception, which initialization()
    // catches to release the manager and then passes on.
    Abort();
}

// ---- The value-list cache ------------------------------------------------------

TCachedValues::TCachedValues() = default;
TCachedValues::~TCachedValues() = default;

bool TCachedValues::Find(const QString& key, TEPropertyEditor** editor) const
{
    for (const Entry& entry : entries_) {
        if (::SameText(entry.key, key)) {
            *editor = entry.editor.get();
            return true;
        }
    }
    return false;
}

void TCachedValues::Add(const QString& key, TEPropertyEditor* editor)
{
    // The cache takes ownership of the editor. Keys are not checked for duplicates, and Find()
    // returns the entry added first.
    entries_.push_back(Entry{key, std::unique_ptr<TEPropertyEditor>(editor)});
}

// This destroys the editors, so pointers obtained from Find() must not be used afterwards.
void TCachedValues::Clear() { entries_.clear(); }

TCachedValues* CachedValues() { return gRudCachedValues; }

// ---- The explorer registry -------------------------------------------------------

void RegisterExplorer(TExploreObjectClass cls, TExplorerConstructor create)
{
    if (!gRudExplorers) gRudExplorers = new QList<RudExplorer>;
    gRudExplorers->append(RudExplorer{cls, std::move(create)});
}

void UnregisterExplorer(TExploreObjectClass cls)
{
    if (!gRudExplorers) return;
    for (qsizetype i = 0; i < gRudExplorers->size(); ++i) {
        // One call removes one entry; a class registered twice needs two calls.
        if (gRudExplorers->at(i).cls == cls) {
            gRudExplorers->removeAt(i);
            return;
        }
    }
}

QList<TExploreObjectClass> RegisteredExplorers()
{
    QList<TExploreObjectClass> classes;
    if (gRudExplorers) {
        for (const RudExplorer& e : *gRudExplorers) classes << e.cls;
    }
    return classes;
}

// ---- The root --------------------------------------------------------------------

TExploreObjectClass TRuDRoot::StaticClass()
{
    // There is a single static instance, so its address can stand for the class when classes are
    // compared by pointer.
    static const TExploreClass cls{"TRuDRoot", TExploreObject::StaticClass()};
    return &cls;
}

TRuDRoot::TRuDRoot(TExploreObject* parent) : TExploreObject(parent)
{
    if (!parent) {
        // Only a root without a parent claims the global place, and only one may hold it.
        if (gRudRoot) RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("RuDRoot already exists"));
        gRudRoot = this;
    }
    ChangeStaticAttrs({eaRefresh, eaSave, eaCancel}, {});
    NameAfterClass();
}

TRuDRoot::~TRuDRoot()
{
    // A root that never took the global place must not clear it for the one that holds it.
    if (gRudRoot == this) gRudRoot = nullptr;
}

void TRuDRoot::NameAfterClass() { SetName(QString::fromLatin1(ClassType()->name)); }

TRuDRoot* RuDRoot() { return gRudRoot; }

QString TRuDRoot::GetPathName() const
{
    if (!Owner() && gRudRoot == this) return QStringLiteral("/");
    return TExploreObject::GetPathName();
}

void TRuDRoot::DoLoadChildren()
{
    Properties()->Load();
    if (!gRudExplorers) return;
    // The loop runs over a copy, so a constructor function that registers or unregisters explorers
    // does not disturb it.
    const QList<RudExplorer> explorers = *gRudExplorers;
    for (const RudExplorer& e : explorers) e.create(this);
}

void TRuDRoot::DoRefresh()
{
    TMDManager* manager = RequiresMDManager();
    // The definitions are reread and the cached value lists dropped before the children refresh,
    // so the children do not work from old entries. The manager object itself stays, which keeps
    // pointers to it valid.
    manager->Clear();
    manager->Load();
    if (gRudCachedValues) gRudCachedValues->Clear();
    Properties()->Clear();
    if (Children()->Loaded()) {
        const int count = Children()->Count();
        for (int i = 0; i < count; ++i) {
            TExploreObject* child = Children()->Items(i);
            if (child->Attributes().contains(eaRefresh)) child->Refresh();
        }
    }
    Properties()->Load();
    TExploreObject::DoRefresh();
}

void TRuDRoot::SetSystemObjects(bool value)
{
    if (value == systemObjects_) return;
    systemObjects_ = value;
    if (!Children()->Loaded()) return;
    const int count = Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* child = Children()->Items(i);
        // A child whose own children are not loaded has no list to bring up to date, so it is left
        // alone.
        if (child->Children()->Loaded() && child->Attributes().contains(eaRefresh)) child->Refresh();
    }
}

// ---- The unit --------------------------------------------------------------------

void initialization()
{
    try {
        CheckMDVersion();
    } catch (...) {
        // The package does not load: nothing of this unit stays.
        ReleaseMDManager();
        throw;
    }
    // The cache exists only after the version check has passed; until then CachedValues() returns
    // null.
    if (!gRudCachedValues) gRudCachedValues = new TCachedValues;
}

void finalization()
{
    // The cached editors go first, while the definition manager still exists. The pointers are
    // reset so that the accessors return null afterwards.
    delete gRudCachedValues;
    gRudCachedValues = nullptr;
    delete gRudExplorers;
    gRudExplorers = nullptr;
    ReleaseMDManager();
}

} // namespace RudCtrl
