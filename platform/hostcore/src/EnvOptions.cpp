/*
 * Keeps environment options as properties in an MSBuild-style XML file, grouped by condition, and
 * lets registered hooks write into it during a save. A save runs BeginEnvFileSave, which loads the
 * file into one shared writer, then the hooks, then EndEnvFileSave, which writes the document if
 * it changed. Begin and End nest, and just the outermost pair touches the disk. A file that cannot
 * be loaded is moved aside if possible, with a report to the log and the message view. Reading an
 * option loads the file afresh and does not look at an open writer.
 */
#include "hostcore/EnvOptions.h"

#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"

#include "HostFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <mutex>

namespace {
const QString kNamespace = QStringLiteral("http://schemas.microsoft.com/developer/msbuild/2003");
const QString kPropertyGroup = QStringLiteral("PropertyGroup");
const QString kCondition = QStringLiteral("Condition");

void report(const QString& text)
{
    // The text goes through "%s" because file names and parser messages may hold percent signs.
    qWarning("%s", qUtf8Printable(text));
    kx::MessageView().AddTitleMessage(text);
}
} // namespace

struct TEnvOptionsFile::Impl {
    // QDomElement handles share their nodes with this document, so changing an element returned by
    // the helpers below changes the document itself.
    QDomDocument doc;

    void reset()
    {
        doc = QDomDocument();
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        // Elements are made without namespace processing, so that the
        // namespace is declared once, on the root.
        QDomElement root = doc.createElement(QStringLiteral("Project"));
        root.setAttribute(QStringLiteral("xmlns"), kNamespace);
        doc.appendChild(root);
    }
    QDomElement root() const { return doc.documentElement(); }

    QList<QDomElement> groups() const
    {
        QList<QDomElement> r;
        for (QDomElement e = root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.tagName() == kPropertyGroup) r.append(e);
        return r;
    }
    // A missing attribute reads as an empty string, so an empty condition finds the group that has
    // no Condition. If several groups share a condition, the first in document order is used for
    // reading and writing alike.
    QDomElement group(const QString& condition) const
    {
        for (const QDomElement& g : groups())
            if (g.attribute(kCondition) == condition) return g;
        return {};
    }
    QDomElement ensureGroup(const QString& condition)
    {
        QDomElement g = group(condition);
        if (!g.isNull()) return g;
        g = doc.createElement(kPropertyGroup);
        if (!condition.isEmpty()) g.setAttribute(kCondition, condition);
        root().appendChild(g);
        return g;
    }
    // Looks at direct children only and compares names case-sensitively; the first match wins.
    static QDomElement property(const QDomElement& g, const QString& name)
    {
        for (QDomElement e = g.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.tagName() == name) return e;
        return {};
    }
};

TEnvOptionsFile::TEnvOptionsFile() : d(std::make_unique<Impl>()) { d->reset(); }
TEnvOptionsFile::~TEnvOptionsFile() = default;

void TEnvOptionsFile::Clear()
{
    d->reset();
    modified_ = true;
}

// Parses into a local document and takes it over only when it is well formed and rooted in
// "Project". On failure the object falls back to an empty project, so it stays usable, and the
// reason goes to error if the caller passed one.
bool TEnvOptionsFile::Parse(const QByteArray& xml, QString* error)
{
    QDomDocument doc;
    // The stream reader resolves no external entities and loads no DTD.
    QXmlStreamReader reader(xml);
    QString msg;
    int line = 0;
    int column = 0;
    QString why;
    if (!doc.setContent(&reader, false, &msg, &line, &column))
        why = QStringLiteral("%1 (line %2, column %3)").arg(msg).arg(line).arg(column);
    else if (doc.documentElement().tagName() != QLatin1String("Project"))
        why = QStringLiteral("the root element is not \"Project\"");
    if (!why.isEmpty()) {
        if (error) *error = why;
        d->reset();
        return false;
    }
    // The reader hands namespace declarations over apart from attributes:
    // the root keeps the one of MSBuild files.
    QDomElement root = doc.documentElement();
    if (!root.hasAttribute(QStringLiteral("xmlns"))) root.setAttribute(QStringLiteral("xmlns"), kNamespace);
    d->doc = doc;
    modified_ = false;
    return true;
}

bool TEnvOptionsFile::Load(const QString& fileName, QString* error)
{
    QFile f(fileName);
    // A missing file counts as an empty project and a success, which lets the very first save
    // start from nothing. Only a file that exists but cannot be opened or parsed is a failure.
    if (!f.exists()) {
        d->reset();
        modified_ = false;
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        d->reset();
        return false;
    }
    return Parse(f.readAll(), error);
}

QByteArray TEnvOptionsFile::ToXml() const { return d->doc.toByteArray(2); }

bool TEnvOptionsFile::Save(const QString& fileName, QString* error) const
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file that commit() renames over the target, so a failure on
    // the way leaves the previous file as it was. The chain below sets owner-only rights before
    // the first byte is written; keep that order.
    QSaveFile out(fileName);
    const QByteArray bytes = ToXml();
    // Signing values (stored password encodings among them) live here.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

// Replaces the whole element instead of editing its text, which also drops attributes or child
// nodes the old one had. A group made here always receives the property, because a new group
// cannot already hold it.
void TEnvOptionsFile::SetProperty(const QString& name, const QString& value, const QString& condition)
{
    QDomElement g = d->ensureGroup(condition);
    QDomElement p = Impl::property(g, name);
    // Writing the same value again leaves modified_ alone, so a save in which nothing changed does
    // not rewrite the file.
    if (!p.isNull() && p.text() == value) return;
    QDomElement fresh = d->doc.createElement(name);
    // An empty value is stored as an element without text. It still counts as present, unlike a
    // property that was removed.
    if (!value.isEmpty()) fresh.appendChild(d->doc.createTextNode(value));
    if (p.isNull()) g.appendChild(fresh);
    else g.replaceChild(fresh, p);
    modified_ = true;
}

// An empty result can mean an empty value or a missing property; found tells the two apart.
QString TEnvOptionsFile::GetProperty(const QString& name, const QString& condition, bool* found) const
{
    const QDomElement g = d->group(condition);
    const QDomElement p = g.isNull() ? QDomElement() : Impl::property(g, name);
    if (found) *found = !p.isNull();
    return p.isNull() ? QString() : p.text();
}

bool TEnvOptionsFile::HasProperty(const QString& name, const QString& condition) const
{
    bool found = false;
    GetProperty(name, condition, &found);
    return found;
}

int TEnvOptionsFile::RemoveProperty(const QString& name)
{
    int n = 0;
    // groups() returns a list of its own, so the call below may take emptied groups out of the
    // document during the loop.
    for (const QDomElement& g : d->groups())
        if (RemoveProperty(name, g.attribute(kCondition))) ++n;
    return n;
}

bool TEnvOptionsFile::RemoveProperty(const QString& name, const QString& condition)
{
    QDomElement g = d->group(condition);
    if (g.isNull()) return false;
    bool removed = false;
    // Searches again from the start after each removal, so repeated elements of the same name all
    // go, while GetProperty reads just the first.
    for (QDomElement p = Impl::property(g, name); !p.isNull(); p = Impl::property(g, name)) {
        g.removeChild(p);
        removed = true;
    }
    // A group that loses its last property here goes too, so removals leave no empty PropertyGroup
    // behind.
    if (removed && g.firstChildElement().isNull()) d->root().removeChild(g);
    if (removed) modified_ = true;
    return removed;
}

// Answers one entry per group in document order; the group without a Condition gives an empty
// string.
QStringList TEnvOptionsFile::Conditions() const
{
    QStringList r;
    for (const QDomElement& g : d->groups()) r.append(g.attribute(kCondition));
    return r;
}

QStringList TEnvOptionsFile::PropertyNames(const QString& condition) const
{
    QStringList r;
    const QDomElement g = d->group(condition);
    for (QDomElement e = g.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) r.append(e.tagName());
    return r;
}

// No element is opened or closed in the document: the condition is only remembered, and clearing
// it selects the group without a Condition.
void TEnvFileWriter::OpenPropertyGroup(const QString& condition) { group_ = condition; }

void TEnvFileWriter::ClosePropertyGroup() { group_.clear(); }

namespace {
// State of the save in progress: depth counts the open Begin calls, and writer exists from the
// outermost Begin to its End.
struct OpenFile {
    int depth = 0;
    std::unique_ptr<TEnvFileWriter> writer;
};
OpenFile& openFile()
{
    static OpenFile* f = new OpenFile;
    return *f;
}
TMulticastEvent<TInitializeEnvFileSave&>& saveHooks()
{
    static auto* hooks = new TMulticastEvent<TInitializeEnvFileSave&>;
    return *hooks;
}
// Registration records of the save hooks, by cookie.
std::mutex gHookRecordsLock;
QHash<int, kx::RegistrationId>& hookRecords()
{
    static auto* records = new QHash<int, kx::RegistrationId>;
    return *records;
}
} // namespace

QString EnvOptionsFileName() { return fnAppDataDir() + QStringLiteral("/EnvOptions.proj"); }

TEnvFileWriter& BeginEnvFileSave()
{
    OpenFile& f = openFile();
    // Only the step from 0 to 1 loads the file. With two nested pairs the depth runs 1, 2, 1, 0:
    // the inner Begin gets the same writer, the inner End does nothing, and the last End writes
    // what both have set.
    if (f.depth++ == 0) {
        f.writer = std::make_unique<TEnvFileWriter>();
        const QString file = EnvOptionsFileName();
        QString error;
        if (!f.writer->Load(file, &error)) {
            // An empty answer means the file could not be renamed and is still in place. The
            // writer then starts empty, and EndEnvFileSave checks the file again before it writes.
            const QString aside = kx::detail::moveAside(file);
            report(aside.isEmpty()
                       ? QStringLiteral("Environment options file \"%1\" could not be read (%2).").arg(file, error)
                       : QStringLiteral("Environment options file \"%1\" is damaged (%2). It was kept as \"%3\"; a "
                                        "new one is written.")
                             .arg(file, error, aside));
        }
    }
    return *f.writer;
}

void EndEnvFileSave()
{
    OpenFile& f = openFile();
    if (f.depth == 0) return;
    if (--f.depth > 0) return;
    // Takes the writer out of the shared state before anything can throw, so after a failed save
    // the next Begin loads the file afresh.
    std::unique_ptr<TEnvFileWriter> w = std::move(f.writer);
    if (!w->Modified()) return;
    const QString file = EnvOptionsFileName();
    if (QFileInfo::exists(file)) {
        // A file that could not be read (and was not moved aside) is not written over.
        TEnvOptionsFile probe;
        QString error;
        if (!probe.Load(file, &error))
            throw Exception(QStringLiteral("Environment options file \"%1\" could not be read (%2); it is not "
                                           "written over.")
                                .arg(file, error));
    }
    QString error;
    if (!w->Save(file, &error))
        throw Exception(QStringLiteral("Could not write environment options file \"%1\": %2").arg(file, error));
}

// Copies one setting of the application's ini file into a property; where the setting is absent,
// the default value is written.
void TInitializeEnvFileSave::UpdateEnvFile(const QString& section, const QString& ident, const QString& property,
                                           const QString& defaultValue)
{
    writer_.WriteProperty(property, AppIniFile()->ReadString(section, ident, defaultValue));
}

// Adds the hook first, since the undo action of its registration record needs the cookie, and then
// files the record under that cookie for UnregisterEnvSave to find.
int RegisterEnvSave(TEnvSaveProc proc)
{
    const int cookie = saveHooks().Add([proc = std::move(proc)](TInitializeEnvFileSave& init) {
        // A hook may leave its group open; closing it here keeps the next hook's properties from
        // landing under that condition.
        init.Writer().ClosePropertyGroup();
        try {
            proc(init);
        } catch (...) {
            // Each hook's failure ends here, so the remaining hooks still run and the save goes
            // on.
            report(QStringLiteral("An environment options save hook failed: %1").arg(currentExceptionText()));
        }
    });
    const kx::RegistrationId id =
        kx::recordRegistration(QStringLiteral("notifier"), QStringLiteral("environment options save hook"),
                               [cookie] { UnregisterEnvSave(cookie); });
    std::lock_guard g(gHookRecordsLock);
    hookRecords().insert(cookie, id);
    return cookie;
}

void UnregisterEnvSave(int cookie)
{
    // A cookie that is unknown or already removed ends here, so a direct call and the record's
    // undo action may both arrive. Only the first goes on to drop the record.
    if (!saveHooks().Remove(cookie)) return;
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gHookRecordsLock);
        id = hookRecords().take(cookie);
    }
    kx::forgetRegistration(id);
}

void SaveEnvironmentOptions()
{
    TEnvFileWriter& w = BeginEnvFileSave();
    try {
        TInitializeEnvFileSave init(w);
        saveHooks().Send(init);
        w.ClosePropertyGroup();
    } catch (...) {
        // End has to run on this path as well: a missed one would keep depth above 0, and later
        // saves would join the old writer without ever reaching the disk. It also writes what was
        // set before the failure.
        EndEnvFileSave();
        throw;
    }
    EndEnvFileSave();
}

QString ReadEnvOption(const QString& name, const QString& condition, bool* found)
{
    TEnvOptionsFile f;
    // The result is not checked, because a failed load leaves an empty project and the property
    // then reads as not found.
    f.Load(EnvOptionsFileName());
    return f.GetProperty(name, condition, found);
}
