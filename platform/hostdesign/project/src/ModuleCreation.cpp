// The host's creation of modules from creators (ModuleCreation.h).
#include "hostdesign/ModuleCreation.h"

#include "hostdesign/CreatedModuleSinks.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

// Guards the list from made() and the shown counters in its records. It is not recursive, so
// nameTaken and formTaken, which take it themselves, must not be called while it is held.
std::mutex gLock;

class TCreatedModule;

struct CreatedSinkEntry {
    // Names the entry for its removal. A position would not do, as it shifts when earlier entries
    // go.
    int id;
    kx::TCreatedModuleSink sink;
};
// Separate from gLock, so registering a sink does not wait for work on the modules.
std::mutex gCreatedSinkLock;
QList<CreatedSinkEntry>& createdModuleSinks()
{
    // Allocated once and never freed, so a handle released late, during the end of the process,
    // still finds a valid list. Callers hold gCreatedSinkLock.
    static auto* l = new QList<CreatedSinkEntry>;
    return *l;
}

// Callers hold gLock while they use the returned reference.
QList<IPtr<TCreatedModule>>& made()
{
    // Lives as long as the process: the records hold only texts.
    static auto* l = new QList<IPtr<TCreatedModule>>;
    return *l;
}

class TCreatedModule : public TInterfacedObject, public IOTAModule, public IOTAModuleFiles {
public:
    KX_INTERFACES(IOTAModule, IOTAModuleFiles)
    explicit TCreatedModule(kx::CreatedModule r) : record(std::move(r)) {}
    // Keeps no notifier and answers -1, so RemoveNotifier has nothing to undo.
    int AddNotifier(const IPtr<IOTAModuleNotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}
    QString GetFileName() override { return record.implFileName; }
    int GetModuleFileCount() override { return files().size(); }
    // value() returns an empty pair for an index out of range, so a wrong index gives an empty
    // text. The same holds for the source below.
    QString GetModuleFileName(int Index) override { return files().value(Index).first; }
    QString GetModuleFileSource(int Index) override { return files().value(Index).second; }
    QString GetFormName() override { return record.hasForm ? record.formName : QString(); }
    QString GetFormText() override { return record.formText; }
    void Show() override
    {
        std::lock_guard g(gLock);
        // The record's one field that changes after construction, hence the lock.
        ++record.shown;
    }

    // Implementation first, then interface. A missing part takes no index: with only an interface
    // file, that one is index 0.
    QList<std::pair<QString, QString>> files() const
    {
        QList<std::pair<QString, QString>> l;
        if (record.hasImpl) l.append({record.implFileName, record.implSource});
        if (record.hasIntf) l.append({record.intfFileName, record.intfSource});
        return l;
    }
    kx::CreatedModule record;
};

bool sameFile(const QString& a, const QString& b)
{
    // Ignores letter case on each platform, so Unit1.pas and unit1.PAS count as one file. Relative
    // names are taken from the current directory.
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

bool nameTaken(const QString& fileName)
{
    // Checks the open modules and the disk first, outside the lock. The list below adds modules
    // created in memory that have no file yet.
    if (FindDocModule(fileName) || QFileInfo::exists(fileName)) return true;
    std::lock_guard g(gLock);
    for (const auto& m : made())
        if (sameFile(m->record.implFileName, fileName)
            || (m->record.hasIntf && sameFile(m->record.intfFileName, fileName)))
            return true;
    return false;
}

bool formTaken(const QString& formName)
{
    std::lock_guard g(gLock);
    // Modules without a form are skipped. Names are compared without regard to case.
    for (const auto& m : made())
        if (m->record.hasForm && m->record.formName.compare(formName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The folder and extension of new files for the owner project.
void newFilePlace(const IPtr<IInterface>& owner, QString& folder, QString& extension)
{
    // The fallback when there is no owner, when the owner is no project, or when the project has
    // no file name yet.
    folder = StartupDirectory();
    extension = QStringLiteral(".pas");
    if (const auto project = Supports<IOTAProject>(owner); project && !project->GetFileName().isEmpty())
        folder = QFileInfo(project->GetFileName()).absolutePath();
    if (const auto custom = Supports<ICustomProject>(owner); custom && custom->GetPersonality() == sCorvanePersonality)
        extension = QStringLiteral(".cpp");
}

// The first "<prefix><n><extension>" in the folder that is free, and n.
QString newUnitName(const QString& prefix, const QString& folder, const QString& extension, int* number = nullptr)
{
    const QString base = prefix.isEmpty() ? QStringLiteral("Unit") : prefix;
    // Counts from 1 and takes the first gap: with Unit1.pas and Unit3.pas present the result is
    // Unit2.pas and number becomes 2.
    for (int n = 1;; ++n) {
        const QString name = QDir(folder).filePath(base + QString::number(n) + extension);
        // The test covers the full name with its extension, so Unit1.cpp does not block Unit1.pas.
        if (!nameTaken(name)) {
            if (number) *number = n;
            return name;
        }
    }
}

QString newFormName(const QString& ancestor)
{
    QString base = ancestor.isEmpty() ? QStringLiteral("Form") : ancestor;
    // Drops the type prefix: TDataModule gives DataModule1. The length test keeps a lone "T" from
    // becoming an empty base.
    if (base.size() > 1 && base.startsWith(QLatin1Char('T'))) base.remove(0, 1);
    for (int n = 1;; ++n)
        if (!formTaken(base + QString::number(n))) return base + QString::number(n);
}

QString textOf(const IPtr<IOTAFile>& f, bool& present)
{
    // Presence follows from the file object, not its text: a creator that returns an object with
    // empty source still counts as having the file.
    present = bool(f);
    return f ? f->GetSource() : QString();
}

class TModuleCreation : public TInterfacedObject, public IOTAModuleCreation {
public:
    KX_INTERFACES(IOTAModuleCreation)

    IPtr<IOTAModule> CreateModule(const IPtr<IOTACreator>& Creator) override
    {
        if (!Creator) return {};
        kx::CreatedModule r;
        r.creatorType = Creator->GetCreatorType();
        // The results of this call, GetFileSystem, GetUnnamed and GetMainForm are not used; the
        // calls are made for the creator's sake.
        Creator->GetExisting();
        Creator->GetFileSystem();
        const IPtr<IInterface> owner = Creator->GetOwner();
        Creator->GetUnnamed();
        const auto module = Supports<IOTAModuleCreator>(Creator);
        // Only module creators go further. For others the result is null and nothing has been
        // registered.
        if (!module) return {};
        r.ancestor = module->GetAncestorName();
        r.implFileName = module->GetImplFileName();
        r.intfFileName = module->GetIntfFileName();
        r.formName = module->GetFormName();
        // Optional: a creator with this interface supplies file objects and may leave some out;
        // one without it supplies just an implementation source.
        const auto files = Supports<IOTAModuleCreatorFiles>(Creator);
        if (files) {
            files->GetMainForm();
            r.showForm = files->GetShowForm();
            r.showSource = files->GetShowSource();
        }
        QString folder, extension;
        newFilePlace(owner, folder, extension);
        // Names are settled before any source is requested, since the creator receives them as
        // arguments.
        if (r.implFileName.isEmpty()) r.implFileName = newUnitName(QString(), folder, extension);
        // Only C++ modules get a header name by default, beside the implementation: main.cpp gives
        // main.h.
        if (r.intfFileName.isEmpty()
            && QFileInfo(r.implFileName).suffix().compare(QLatin1String("cpp"), Qt::CaseInsensitive) == 0)
            r.intfFileName = QFileInfo(r.implFileName)
                                 .dir()
                                 .filePath(QFileInfo(r.implFileName).completeBaseName() + QStringLiteral(".h"));
        const bool wantsForm = r.creatorType == QLatin1String("Form");
        if (r.formName.isEmpty() && wantsForm) r.formName = newFormName(r.ancestor);
        const QString moduleIdent = QFileInfo(r.implFileName).completeBaseName();
        // Every text first: a creator that raises leaves nothing made.
        if (files) {
            // The second argument of textOf sets the matching flag, so the three flags record
            // which files the creator really returned.
            r.implSource = textOf(files->NewImplFile(moduleIdent, r.formName, r.ancestor), r.hasImpl);
            r.intfSource = textOf(files->NewIntfSource(moduleIdent, r.formName, r.ancestor), r.hasIntf);
            r.formText = textOf(files->NewFormFile(r.formName, r.ancestor), r.hasForm);
        } else {
            r.implSource = module->NewImplSource(moduleIdent, r.formName, r.ancestor);
            r.hasImpl = true;
        }
        // A creator of type Form that gave no form text still makes a form, with formText left
        // empty.
        if (!r.hasForm && wantsForm && !r.formName.isEmpty()) r.hasForm = true;
        // Names proposed earlier are withdrawn when their part was not made, so the record never
        // names a form or header it does not have.
        if (!r.hasForm) r.formName.clear();
        if (!r.hasIntf) r.intfFileName.clear();
        // The module goes into its owner project and is open.
        if (auto* project = dynamic_cast<TConfigurableProject*>(Supports<IOTAProject>(owner).get())) {
            // Only reached for the host's own project class; with any other owner, or none,
            // ownerFile stays empty.
            r.ownerFile = project->GetFileName();
            project->AddFile(r.implFileName);
            if (r.hasForm) project->SetFormName(r.implFileName, r.formName);
        }
        // From here on both names count as open modules.
        kx::addOpenDocModule(r.implFileName);
        if (r.hasIntf) kx::addOpenDocModule(r.intfFileName);
        IPtr<TCreatedModule> m(new TCreatedModule(r));
        {
            std::lock_guard g(gLock);
            made().append(m);
        }
        QList<CreatedSinkEntry> told;
        {
            std::lock_guard g(gCreatedSinkLock);
            // Copied so that the sinks run without the lock. A sink may then add or remove sinks,
            // which would block on this mutex if it were still held.
            told = createdModuleSinks();
        }
        // Sinks run after the module is in the list, so FindModule and createdModules already
        // include it.
        for (const CreatedSinkEntry& e : told) e.sink(r, Creator);
        // Comes last, once the module is registered and announced. The creator is given a null
        // form editor.
        if (files && r.hasForm) files->FormCreated({});
        return IPtr<IOTAModule>(m.get());
    }

    IPtr<IOTAModule> FindModule(const QString& FileName) override
    {
        // Held through the search; the returned pointer holds its own reference, so the module
        // stays valid after clearCreatedModules.
        std::lock_guard g(gLock);
        for (const auto& m : made())
            if (sameFile(m->record.implFileName, FileName)
                || (m->record.hasIntf && sameFile(m->record.intfFileName, FileName)))
                return IPtr<IOTAModule>(m.get());
        return {};
    }

    void GetNewModuleAndClassName(const QString& Prefix, QString& UnitIdent, QString& ClassName,
                                  QString& FileName) override
    {
        QString folder, extension;
        newFilePlace(kx::hostModuleServices()->GetActiveProject(), folder, extension);
        int n = 0;
        FileName = newUnitName(Prefix, folder, extension, &n);
        UnitIdent = QFileInfo(FileName).completeBaseName();
        // The class takes the number of the unit: if Unit3 is the first free unit, the class is
        // TForm3. Nothing is reserved, so a second call before a module is made gives the same
        // names.
        ClassName = QStringLiteral("TForm") + QString::number(n);
    }
};

} // namespace

IPtr<IOTAFile> StringToIOTAFile(const QString& source) { return IPtr<IOTAFile>(new TOTAFile(source)); }

namespace kx {

IPtr<IOTAModuleCreation> hostModuleCreation()
{
    // Held for the life of the process, as the module services are.
    static auto* s = [] {
        auto* p = new TModuleCreation;
        // An extra reference that is never released, so the count cannot fall to zero when the
        // callers' pointers go.
        p->_AddRef();
        return p;
    }();
    return IPtr<IOTAModuleCreation>(s);
}

RegistrationHandle addCreatedModuleSink(TCreatedModuleSink Sink)
{
    static int lastId = 0;
    std::lock_guard g(gCreatedSinkLock);
    // Incremented under the lock, so two registrations at once get different ids.
    const int id = ++lastId;
    createdModuleSinks().append({id, std::move(Sink)});
    // The handle captures only the id, so its action stays valid however the list has changed, and
    // removes nothing if the entry is already gone.
    return RegistrationHandle([id] {
        std::lock_guard g(gCreatedSinkLock);
        createdModuleSinks().removeIf([id](const CreatedSinkEntry& e) { return e.id == id; });
    });
}

QList<CreatedModule> createdModules()
{
    std::lock_guard g(gLock);
    QList<CreatedModule> l;
    // Copies of the records: a caller can read them without the lock, but later changes such as
    // the shown count do not reach them.
    for (const auto& m : made()) l.append(m->record);
    return l;
}

void clearCreatedModules()
{
    // Declared before the guard, so it is destroyed after it: the modules are released once the
    // lock is free.
    QList<IPtr<TCreatedModule>> gone;
    std::lock_guard g(gLock);
    gone.swap(made());
}

} // namespace kx
