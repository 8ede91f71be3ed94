// Projects held as XML project documents, the project-options events with
// the store on the personality node, and the recording compiler.
#include "hostdesign/ProjectDocuments.h"

#include "hostdesign/CompilerOptions.h"
#include "hostdesign/ContainerManager.h"
#include "hostdesign/ResourceFiles.h"

#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/Xml.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <mutex>

namespace {

// Looks only at direct children and compares tag names exactly, so a deeper or differently cased
// element is not found. The first match wins when a name occurs twice. A null parent has no
// children and gives a null element, which lets callers chain lookups without testing each step.
QDomElement firstChildNamed(const QDomNode& parent, const QString& name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == name) return e;
    return QDomElement();
}

// Tells plain values from nested structures: one child element is enough for false. An element
// without any children counts as text, so an empty value still shows up in ReadSectionValues as
// "Name=".
bool holdsOnlyText(const QDomElement& e)
{
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement()) return false;
    return true;
}

// Guards both the list of compiled projects and the table of factories. It is not recursive, so
// notifiers and factories, which may come back into these functions, have to be called after it is
// released.
std::mutex gCompilerLock;
std::atomic<bool> gBackground{true};
// One entry per compile that was let through, in the order they ran. Callers must hold
// gCompilerLock.
QStringList& compiled()
{
    // Allocated once and not deleted, so the list stays usable for code that still runs during
    // exit.
    static auto* l = new QStringList;
    return *l;
}

// Keyed by the personality in lower case; setProjectDocumentFactory and loadDocumentProject both
// lower the name before they touch the table. Callers must hold gCompilerLock.
QHash<QString, std::function<IPtr<TDocumentProject>(const QString&)>>& factories()
{
    static auto* f = new QHash<QString, std::function<IPtr<TDocumentProject>(const QString&)>>;
    return *f;
}

// The personality named in the document's PersonalityInfo.
QString documentPersonality(const QDomDocument& doc)
{
    // The value sits two levels down: PersonalityInfo holds an Option element, which in turn holds
    // an Option element whose Name attribute is Personality. The store does that inner lookup once
    // it is given the PersonalityInfo element as its node.
    const QDomElement info = firstChildNamed(doc.documentElement(), QStringLiteral("PersonalityInfo"));
    if (info.isNull()) return QString();
    TProjectNodeIniFile ini(info, QString());
    return ini.ReadString(QStringLiteral("Option"), QStringLiteral("Personality"), QString());
}

} // namespace

// ---- the store --------------------------------------------------------------------

TProjectNodeIniFile::TProjectNodeIniFile(const QDomElement& Node, const QString& FileName)
    : TCustomIniFile(FileName), node_(Node)
{}

// Section names become XML tag names, which may hold neither spaces nor backslashes, so both turn
// into underscores: "Version Info\Keys" is stored as "Version_Info_Keys". Reads and writes go
// through the same mapping, hence either spelling reaches the same entry. The mapping cannot be
// undone, and names that differ only in these characters share one entry.
QString TProjectNodeIniFile::Normalize(const QString& Name)
{
    QString r = Name;
    for (QChar& c : r)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return r;
}

QDomElement TProjectNodeIniFile::section(const QString& Name) const { return firstChildNamed(node_, Normalize(Name)); }

// Keys are told apart by their Name attribute, not by their tag, since WriteString gives every key
// it creates the tag of its section. A null section yields a null key, which is how ReadString and
// ValueExists cope with a missing section.
QDomElement TProjectNodeIniFile::key(const QDomElement& Section, const QString& Name) const
{
    const QString n = Normalize(Name);
    for (QDomElement e = Section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.attribute(QStringLiteral("Name")) == n) return e;
    return QDomElement();
}

// The default is returned only when the key is missing. A key that exists with empty text gives an
// empty string.
QString TProjectNodeIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    const QDomElement k = key(section(Section), Ident);
    return k.isNull() ? Default : k.text();
}

// Creates the section and the key on demand. QDom elements are handles to shared nodes, so the
// change lands directly in the document that node_ belongs to, and a later save of that document
// includes it.
void TProjectNodeIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    QDomDocument doc = node_.ownerDocument();
    QDomElement s = section(Section);
    if (s.isNull()) s = node_.appendChild(doc.createElement(Normalize(Section))).toElement();
    QDomElement k = key(s, Ident);
    if (k.isNull()) {
        // The new key repeats the section's tag: writing Personality into Option gives an Option
        // element inside Option, with Name set to Personality.
        k = s.appendChild(doc.createElement(s.tagName())).toElement();
        k.setAttribute(QStringLiteral("Name"), Normalize(Ident));
    }
    while (!k.firstChild().isNull()) k.removeChild(k.firstChild());
    // The loop before this has emptied the key, so the new text replaces the old value instead of
    // being added to it.
    k.appendChild(doc.createTextNode(Value));
}

// Rebuilds the list as Name=Value lines in document order. The list is cleared first, so a missing
// section leaves it empty. Keys with elements inside are left out because their value is not a
// single text.
void TProjectNodeIniFile::ReadSectionValues(const QString& Section, TStringList& Strings)
{
    Strings.Clear();
    const QDomElement s = section(Section);
    for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (holdsOnlyText(e)) Strings.Add(e.attribute(QStringLiteral("Name")) + QLatin1Char('=') + e.text());
}

bool TProjectNodeIniFile::SectionExists(const QString& Section) { return !section(Section).isNull(); }

bool TProjectNodeIniFile::ValueExists(const QString& Section, const QString& Ident)
{
    return !key(section(Section), Ident).isNull();
}

void TProjectNodeIniFile::EraseSection(const QString& Section)
{
    QDomElement s = section(Section);
    if (!s.isNull()) s.parentNode().removeChild(s);
}

// Removes the key alone; the section stays even when this was its last key, so SectionExists still
// answers true afterwards.
void TProjectNodeIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    QDomElement k = key(section(Section), Ident);
    if (!k.isNull()) k.parentNode().removeChild(k);
}

// ---- file entries -----------------------------------------------------------------

void TCustomFileEntry::Read(const QDomElement& Node)
{
    ModuleName = Node.attribute(QStringLiteral("ModuleName"));
    Parent = Node.attribute(QStringLiteral("Parent"));
}

// ModuleName and Parent are written only when set, which matches Read: a missing attribute comes
// back as an empty string.
void TCustomFileEntry::Write(QDomElement& Node)
{
    Node.setAttribute(QStringLiteral("FileName"), FileName);
    Node.setAttribute(QStringLiteral("ContainerId"), ContainerId);
    if (!ModuleName.isEmpty()) Node.setAttribute(QStringLiteral("ModuleName"), ModuleName);
    if (!Parent.isEmpty()) Node.setAttribute(QStringLiteral("Parent"), Parent);
}

// The current field values serve as defaults, so attributes missing from the node leave
// FormFileName and FormKind as they were. A FormKind that is not a number becomes 0, because that
// is what toInt gives on failure.
void TProjectUsesEntry::Read(const QDomElement& Node)
{
    TCustomFileEntry::Read(Node);
    FormFileName = Node.attribute(QStringLiteral("FormFileName"), FormFileName);
    FormKind = Node.attribute(QStringLiteral("FormKind"), QString::number(FormKind)).toInt();
}

void TProjectUsesEntry::Write(QDomElement& Node)
{
    TCustomFileEntry::Write(Node);
    Node.setAttribute(QStringLiteral("FormFileName"), FormFileName);
    Node.setAttribute(QStringLiteral("FormKind"), FormKind);
}

// ---- the project ------------------------------------------------------------------

TDocumentProject::TDocumentProject(const QString& FileName, const QString& Personality)
    : TConfigurableProject(ExtractModuleName(FileName), false)
{
    // The name and the personality are set before the document is built. The skeleton made below
    // is a root with PersonalityInfo and an empty node named after the personality, which are the
    // parts loadDocumentProject insists on when it reads a file back.
    SetFileName(FileName);
    SetPersonality(Personality);
    // Only the extension changes, so a project file "Demo.xyz" gets the target "Demo.exe" in the
    // same directory.
    targetName_ = ChangeFileExt(FileName, QStringLiteral(".exe"));
    QDomElement root = doc_.createElementNS(sProjectDocumentNamespace, QStringLiteral("KestrixProject"));
    doc_.appendChild(root);
    TProjectNodeIniFile info(root.appendChild(doc_.createElement(QStringLiteral("PersonalityInfo"))).toElement(),
                             FileName);
    info.WriteString(QStringLiteral("Option"), QStringLiteral("Personality"), Personality);
    root.appendChild(doc_.createElement(Personality));
}

// Answers for the two interfaces named here and leaves the rest to the base class. The cast to the
// exact interface matters because each base of an object with several may lie at a different
// address.
HResult TDocumentProject::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == ICustomProjectGroupProject::IID) {
        *obj = static_cast<ICustomProjectGroupProject*>(this);
        // The caller receives a counted reference and has to release it.
        _AddRef();
        return S_OK;
    }
    if (iid == IOTAProjectBuilder::IID) {
        *obj = static_cast<IOTAProjectBuilder*>(this);
        _AddRef();
        return S_OK;
    }
    return TConfigurableProject::QueryInterface(iid, obj);
}

QString TDocumentProject::GetModuleName(int Index)
{
    const QString file = GetModuleFileName(Index);
    return file.isEmpty() ? QString() : ExtractModuleName(file);
}

// Asks the notifiers first, records the compile, then writes the resource output and reports the
// result. A veto from beforeCompile ends the build with false: nothing is recorded and
// afterCompile is not sent.
bool TDocumentProject::BuildProject(int CompileMode, bool Wait)
{
    Q_UNUSED(Wait);
    const IPtr<IInterface> self(static_cast<IOTAProject*>(this));
    // The notifiers are told outside the lock: they may compile themselves.
    if (kx::beforeCompile(self, false)) return false;
    {
        std::lock_guard g(gCompilerLock);
        // An entry is the file name plus markers, for example "Demo.xyz|make|background" for a
        // make while background compiling is on. Every mode other than cmOTAMake is recorded as
        // "|build".
        compiled().append(GetProjectFileName()
                          + (CompileMode == cmOTAMake ? QStringLiteral("|make") : QStringLiteral("|build"))
                          + (gBackground.load() ? QStringLiteral("|background") : QString()));
    }
    // With compileFails_ set the right-hand side is not evaluated, so a forced failure writes no
    // resource output.
    const bool succeeded = !compileFails_ && kx::detail::writeORCOutput(self);
    kx::afterCompile(succeeded, false);
    return succeeded;
}

bool TDocumentProject::ShouldCompile()
{
    return TContainerManager::ShouldCompile(IPtr<IInterface>(static_cast<IOTAProject*>(this)));
}

// Adds the node when the document has none, so even a caller that only wants to read may change
// the document. In return the result can be handed straight to a TProjectNodeIniFile.
QDomElement TDocumentProject::PersonalityNode()
{
    QDomElement root = doc_.documentElement();
    QDomElement node = firstChildNamed(root, GetPersonality());
    if (node.isNull()) node = root.appendChild(doc_.createElement(GetPersonality())).toElement();
    return node;
}

namespace kx {

TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>& ProjectOptionLoad()
{
    static auto* e = new TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>(QStringLiteral("ProjectOptionLoad"));
    return *e;
}

TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>& ProjectOptionSave()
{
    static auto* e = new TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>(QStringLiteral("ProjectOptionSave"));
    return *e;
}

IPtr<TDocumentProject> newDocumentProject(const QString& FileName, const QString& Personality)
{
    return IPtr<TDocumentProject>(new TDocumentProject(FileName, Personality));
}

// Reads and checks the file before any project object is made, so a bad file raises
// EProjectDocumentError and leaves nothing half built. The factory registered for the personality
// makes the object; without one a plain TDocumentProject is used.
IPtr<TDocumentProject> loadDocumentProject(const QString& FileName)
{
    QDomDocument doc;
    QString cause;
    if (!xmlLoadFromFile(FileName, &doc, &cause))
        throw EProjectDocumentError(
            Format(QStringLiteral("The project file %s cannot be read: %s"), {FileName, cause}));
    const QString personality = documentPersonality(doc);
    if (doc.documentElement().tagName() != QLatin1String("KestrixProject") || personality.isEmpty()
        || firstChildNamed(doc.documentElement(), personality).isNull())
        throw EProjectDocumentError(Format(
            QStringLiteral("The project file %s cannot be read: it is not a project document with a personality"),
            {FileName}));
    std::function<IPtr<TDocumentProject>(const QString&)> factory;
    {
        std::lock_guard g(gCompilerLock);
        // Only the lookup runs under the lock. The factory is copied out and called after the
        // block, so it may itself use the functions that take gCompilerLock.
        factory = factories().value(personality.toLower());
    }
    IPtr<TDocumentProject> project =
        factory ? factory(FileName) : IPtr<TDocumentProject>(new TDocumentProject(FileName, personality));
    // The document has to be in place before the next steps, because reloadProjectOptions hands
    // the project's personality node to the load handlers.
    project->SetDocument(doc);
    project->SetFileDate(QFileInfo(FileName).lastModified());
    project->DocumentLoaded();
    reloadProjectOptions(project);
    // Comes last so that changes made by DocumentLoaded or by the load handlers do not leave a
    // freshly opened project marked as modified.
    project->SetModified(false);
    return project;
}

// Sends the load event with a store on the live personality node, so whatever a handler writes
// goes into the project's document. A null project is ignored.
void reloadProjectOptions(const IPtr<TDocumentProject>& Project)
{
    if (!Project) return;
    TProjectNodeIniFile ini(Project->PersonalityNode(), Project->GetFileName());
    ProjectOptionLoad().Send(ini, IPtr<IInterface>(static_cast<IOTAProject*>(Project.get())));
}

// Runs only the notifier round, with the second argument true where BuildProject passes false.
// Nothing is compiled or recorded, and unless a notifier vetoes, success is reported.
void codeInsightCompile(const IPtr<IInterface>& Project)
{
    if (!beforeCompile(Project, true)) afterCompile(true, true);
}

// The order matters: the save handlers write their options into the document first, then the
// document goes to disk. If writing fails, the exception leaves the project's modified state and
// file date alone, and the closing notification is not sent.
void saveDocumentProject(const IPtr<TDocumentProject>& Project)
{
    if (!Project) return;
    Project->NotifyModuleSave(false);
    TProjectNodeIniFile ini(Project->PersonalityNode(), Project->GetFileName());
    ProjectOptionSave().Send(ini, IPtr<IInterface>(static_cast<IOTAProject*>(Project.get())));
    QString cause;
    if (!xmlSaveToFile(Project->Document(), Project->GetFileName(), 2, &cause))
        throw EProjectDocumentError(
            Format(QStringLiteral("The project file %s cannot be written: %s"), {Project->GetFileName(), cause}));
    // The module's resource file goes with the project.
    kx::saveModuleResourceFile(IPtr<IInterface>(static_cast<IOTAProject*>(Project.get())));
    Project->SetModified(false);
    // Read after the write, so the project carries the time stamp of the file it has just
    // produced.
    Project->SetFileDate(QFileInfo(Project->GetFileName()).lastModified());
    Project->NotifyModuleSave(true);
}

// A later factory for the same personality replaces the earlier one, and an empty function removes
// the entry. Case does not matter.
void setProjectDocumentFactory(const QString& Personality,
                               std::function<IPtr<TDocumentProject>(const QString& FileName)> Factory)
{
    std::lock_guard g(gCompilerLock);
    if (Factory) factories().insert(Personality.toLower(), std::move(Factory));
    else factories().remove(Personality.toLower());
}

bool backgroundCompiling() { return gBackground.load(); }

void setBackgroundCompiling(bool On) { gBackground.store(On); }

// Returns a copy taken under the lock, so the caller can walk it while further compiles are
// recorded.
QStringList compiledProjects()
{
    std::lock_guard g(gCompilerLock);
    return compiled();
}

void clearCompiledProjects()
{
    std::lock_guard g(gCompilerLock);
    compiled().clear();
}

} // namespace kx
