// The in-memory project model: build configurations with inheritance and a
// project that answers the host's project interfaces.
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectFileOps.h"
#include "hostdesign/RemoteRunOptions.h"

#include "hostdesign/IDEEvents.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QFileInfo>

#include <mutex>

// Keeps a project in memory: its configurations, platforms, files and options, offered to the host
// through QueryInterface, which goes by flags and the personality. A configuration looks up a
// value in itself and then in its parents. Changes to the file list are made first, then told to
// the project's own notifiers and last to the process-wide events. Options objects are made on
// request, hold the project and store their values in its base configuration. Design packages and
// the options editor hook are shared by the whole process.
TBuildConfiguration::TBuildConfiguration(const QString& name, TBuildConfiguration* parent)
    : name_(name), parent_(parent)
{}
TBuildConfiguration::~TBuildConfiguration() = default;

// The nearest configuration that has the name wins, even if its value is empty. A platform
// configuration of Debug asks itself, then Debug, then Base; it does not ask Base's configuration
// for the same platform.
QString TBuildConfiguration::GetValue(const QString& name) const
{
    for (const TBuildConfiguration* c = this; c; c = c->parent_)
        if (auto it = c->values_.find(name); it != c->values_.end()) return *it;
    return {};
}

bool TBuildConfiguration::HasValue(const QString& name, bool inherited) const
{
    // Without inheritance the loop ends after its first round, so only this configuration's own
    // values count.
    for (const TBuildConfiguration* c = this; c; c = inherited ? c->parent_ : nullptr)
        if (c->values_.contains(name)) return true;
    return false;
}

void TBuildConfiguration::SetValue(const QString& name, const QString& value)
{
    // order_ takes a name once, at its first setting; overwriting a value keeps its place.
    if (!values_.contains(name)) order_.append(name);
    values_.insert(name, value);
}

bool TBuildConfiguration::GetBoolean(const QString& name) const
{
    // Only the word true, in any case, counts. A missing value, an empty one or "1" reads as
    // false.
    return GetValue(name).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void TBuildConfiguration::SetBoolean(const QString& name, bool value)
{
    SetValue(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// Made on first request, owned here and with this configuration as parent, so it starts out
// inheriting everything. Asking is enough to make the platform appear in Platforms(). The pointer
// stays valid as long as this configuration lives.
TBuildConfiguration* TBuildConfiguration::PlatformConfiguration(const QString& platform)
{
    auto& slot = platforms_[platform];
    if (!slot) slot = std::make_unique<TBuildConfiguration>(platform, this);
    return slot.get();
}

QStringList TBuildConfiguration::Platforms() const
{
    QStringList r;
    for (const auto& [name, c] : platforms_) r.append(name);
    return r;
}

TConfigurableProject::TConfigurableProject(const QString& name, bool withConfigurations)
    : name_(name), withConfigurations_(withConfigurations)
{
    // Such a project also does not answer the configuration interfaces itself; see QueryInterface.
    if (!withConfigurations) return;
    // Must be added first: BaseConfiguration returns the front of the list. Debug and Release fall
    // back to it for values they do not set.
    TBuildConfiguration* base = AddConfiguration(QStringLiteral("Base"), nullptr);
    AddConfiguration(QStringLiteral("Debug"), base);
    AddConfiguration(QStringLiteral("Release"), base);
}

TConfigurableProject::~TConfigurableProject()
{
    // The module goes: its handlers that listen are told, then released.
    // The count is pinned first, so that a handler that queries the module
    // while it is told cannot free it a second time.
    addRefImpl();
    // Emptied before anyone is told, so a query that arrives meanwhile finds no handlers to pass
    // on to. The local list keeps them alive until the destructor's body ends.
    const auto handlers = std::exchange(handlers_, {});
    for (const auto& h : handlers)
        if (const auto n = Supports<IOTANotifier>(h)) n->Destroyed();
    // Loops over a copy, as a notifier may change the list while it is told. The null test skips
    // slots emptied by RemoveNotifier.
    for (const auto& n : QList<IPtr<IOTAModuleNotifier>>(notifiers_))
        if (n) n->Destroyed();
    notifiers_.clear();
}

void TConfigurableProject::AddModuleHandler(const IPtr<IInterface>& Handler)
{
    // Handlers are kept in the order they were added, which is the order in which QueryInterface
    // asks them.
    if (Handler && !handlers_.contains(Handler)) handlers_.append(Handler);
}

void TConfigurableProject::RemoveModuleHandler(const IPtr<IInterface>& Handler)
{
    const qsizetype i = handlers_.indexOf(Handler);
    // The handler leaves the list before its reference is released, so if this destroys it, code
    // running from its destructor no longer finds it in the list.
    if (i >= 0) IPtr<IInterface> dropped = handlers_.takeAt(i);
}

namespace {
// The project's file operations, handed out on request; holds the project.
class TProjectFileOperations : public TInterfacedObject, public IOTAProjectFileOperations {
public:
    KX_INTERFACES(IOTAProjectFileOperations)
    explicit TProjectFileOperations(TConfigurableProject* Project) : FProject(Project), FHold(Project) {}
    void AddFile(const QString& FileName, bool) override { FProject->AddFile(FileName); }
    void RemoveFile(const QString& FileName) override
    {
        // The project's RemoveFile tells its notifiers whether or not it found the file; this test
        // keeps unlisted names from being announced.
        if (FProject->GetProjectFileList().contains(FileName, Qt::CaseInsensitive)) FProject->RemoveFile(FileName);
    }

private:
    // Gives access to the class's own methods; the counted reference in FHold is what keeps the
    // project alive for it.
    TConfigurableProject* FProject;
    IPtr<IOTAProject> FHold;
};
} // namespace

HResult TConfigurableProject::QueryInterface(const TGUID& iid, void** obj)
{
    using namespace kx::detail;
    if (iid == IOTAProjectFileOperations::IID) {
        // A fresh object for each query, so two queries give different pointers. Its own
        // QueryInterface puts a reference in obj before the local one is released.
        IPtr<IOTAProjectFileOperations> ops(new TProjectFileOperations(this));
        return ops->QueryInterface(iid, obj);
    }
    // The project's own interfaces come before the handlers', so a handler can add an interface
    // but cannot replace one that the project answers.
    if (queryChains<TConfigurableProject, IOTAProject, IOTAProjectPlatforms, ICustomProject>(this, iid, obj) == S_OK)
        return S_OK;
    // When one of these conditions fails, the query moves on and a handler may still answer it. A
    // project without configurations can thus get them from a handler.
    if (withConfigurations_
        && queryChains<TConfigurableProject, IProjectBuildConfigurations, IOTAProjectOptionsConfigurations>(this, iid,
                                                                                                            obj)
               == S_OK)
        return S_OK;
    if (offersVersionInfo_ && queryChains<TConfigurableProject, IProjectVersionInfo>(this, iid, obj) == S_OK)
        return S_OK;
    if (offersCodeManager_ && queryChains<TConfigurableProject, ICodeManagerProject>(this, iid, obj) == S_OK)
        return S_OK;
    if (offersModuleUpdater_ && queryChains<TConfigurableProject, IModuleUpdater>(this, iid, obj) == S_OK) return S_OK;
    if (personality_ == sOrnithPersonality && queryChains<TConfigurableProject, IOrnithProject>(this, iid, obj) == S_OK)
        return S_OK;
    if (queryChains<TConfigurableProject, IOTAModule, IOTAProjectModules>(this, iid, obj) == S_OK) return S_OK;
    if (queryChains<TConfigurableProject, IOTADocumentModule>(this, iid, obj) == S_OK) return S_OK;
    // Then the module's handlers; the module's own notifier interface is
    // not asked of them.
    if (iid != IOTANotifier::IID)
        for (const auto& h : handlers_)
            if (h->QueryInterface(iid, obj) == S_OK && *obj) return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

// Edits the plain platform list and leaves modified_ alone. SetPlatformSupported keeps a separate
// record, with flags and an order of its own.
void TConfigurableProject::SetSupported(const QString& Platform, bool Value)
{
    if (Value && !platforms_.contains(Platform)) platforms_.append(Platform);
    if (!Value) platforms_.removeAll(Platform);
}

namespace {
// A per-platform flag; the order in which platforms were first set.
bool setPlatformFlag(QHash<QString, bool>& Flags, QStringList& Order, const QString& Platform, bool Value)
{
    // A platform keeps its place even when switched off: A on, B on, A off, A on again still lists
    // A before B.
    if (!Order.contains(Platform)) Order.append(Platform);
    // False means nothing changed. The first setting counts as a change even when it is false,
    // because contains() tells a missing flag from one that is off.
    if (Flags.contains(Platform) && Flags.value(Platform) == Value) return false;
    Flags.insert(Platform, Value);
    return true;
}

QStringList platformsFlagged(const QHash<QString, bool>& Flags, const QStringList& Order)
{
    QStringList r;
    for (const QString& p : Order)
        if (Flags.value(p)) r.append(p);
    return r;
}
} // namespace

void TConfigurableProject::SetPlatformSupported(const QString& Platform, bool Value)
{
    // Setting a flag to the value it already has does not mark the project as modified.
    if (setPlatformFlag(supportedFlags_, supportedOrder_, Platform, Value)) modified_ = true;
}

void TConfigurableProject::SetPlatformEnabled(const QString& Platform, bool Value)
{
    if (setPlatformFlag(enabledFlags_, enabledOrder_, Platform, Value)) modified_ = true;
}

QStringList TConfigurableProject::PlatformsSupported() const
{
    return platformsFlagged(supportedFlags_, supportedOrder_);
}

QStringList TConfigurableProject::PlatformsEnabled() const { return platformsFlagged(enabledFlags_, enabledOrder_); }

void TConfigurableProject::SetProfile(const QString& Platform, const QString& Value)
{
    // A platform without a profile reads as an empty string, so setting an empty one there neither
    // stores an entry nor marks the project.
    if (profiles_.value(Platform) == Value) return;
    profiles_.insert(Platform, Value);
    modified_ = true;
}

void TConfigurableProject::SetSDK(const QString& Platform, const QString& Value)
{
    // Follows the same rule as SetProfile: an empty value for an unknown platform is no change.
    if (sdks_.value(Platform) == Value) return;
    sdks_.insert(Platform, Value);
    modified_ = true;
}

TBuildConfiguration* TConfigurableProject::BaseConfiguration()
{
    // Null for a project created without configurations, as long as none has been added; callers
    // must test for it.
    return configurations_.empty() ? nullptr : configurations_.front().get();
}

QList<TBuildConfiguration*> TConfigurableProject::Configurations()
{
    QList<TBuildConfiguration*> r;
    for (const auto& c : configurations_) r.append(c.get());
    return r;
}

TBuildConfiguration* TConfigurableProject::Configuration(const QString& name)
{
    // Names match in any case, and the first match wins.
    for (const auto& c : configurations_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

TBuildConfiguration* TConfigurableProject::AddConfiguration(const QString& name, TBuildConfiguration* parent)
{
    // Each configuration is a separate heap object, so the pointers returned here and the parent
    // pointers stay valid when the vector grows. The parent must live at least as long as the new
    // configuration, which holds it as a plain pointer.
    configurations_.push_back(std::make_unique<TBuildConfiguration>(name, parent));
    return configurations_.back().get();
}

void TConfigurableProject::SetProjectState(const TProjectState& State)
{
    platform_ = State.platform;
    configuration_ = State.configuration;
    // Taken over from the state, so this can clear the mark as well as set it; the assignments
    // above do not count as a modification.
    modified_ = State.modified;
}

// Until a file name is set, the name given to the constructor is used.
QString TConfigurableProject::GetModuleName() { return ExtractModuleName(fileName_.isEmpty() ? name_ : fileName_); }

QString TConfigurableProject::GetOutputFile(const QString& Configuration, const QString& Platform)
{
    // A name stored by SetOutputFile wins over the computed one. The key joins both names, as in
    // Debug|P, and must match in case.
    if (const auto it = outputs_.constFind(Configuration + QLatin1Char('|') + Platform); it != outputs_.constEnd())
        return *it;
    QString prefix, extension;
    // For an unknown platform the prefix and extension stay empty and a path is still returned.
    if (const auto platform = PlatformManager().GetPlatform(Platform)) {
        prefix = platform->GetOutputFilePrefix(applicationType_);
        extension = platform->GetOutputExtension(applicationType_);
    }
    // With project file /w/App.x, platform P, configuration Debug, prefix lib, extension .so and
    // sanitized name App this gives /w/P/Debug/libApp.so. The folder has to end in a separator, as
    // the platform is appended directly.
    const QString folder = ExtractFilePath(kx::normalizeSeparators(fileName_));
    return folder + Platform + QLatin1Char('/') + Configuration + QLatin1Char('/') + prefix + GetSanitizedProjectName()
           + extension;
}

void TConfigurableProject::SetOutputFile(const QString& Configuration, const QString& Platform, const QString& FileName)
{
    outputs_.insert(Configuration + QLatin1Char('|') + Platform, FileName);
}

QString TConfigurableProject::GetProjectProperties()
{
    const QString module = GetModuleName();
    // One arg call fills all the places in a single pass, so a percent sign followed by a digit
    // inside a value is not replaced again. Project /w/App.x in Debug on P gives
    // Config=Debug;Platform=P;PROJECTNAME=App and so on, with /w as the directory.
    return QStringLiteral("Config=%1;Platform=%2;PROJECTNAME=%3;MSBuildProjectName=%3;MSBuildProjectDirectory=%4")
        .arg(configuration_, platform_, module, ExtractFileDir(kx::normalizeSeparators(fileName_)));
}

QString TConfigurableProject::GetMSBuildOutputKind()
{
    const QString kind = msbuild_.Root().GetProperty(QStringLiteral("AppType"));
    // An AppType in the MSBuild data takes precedence; the project's own application type is the
    // fallback.
    return kind.isEmpty() ? applicationType_ : kind;
}

bool TConfigurableProject::GetRemoteDebugSymbols(const QString& ConfigName, const QString& Platform)
{
    TBuildConfiguration* c = Configuration(ConfigName);
    if (!c) return false;
    // An empty platform asks the configuration itself. Otherwise its platform configuration is
    // asked, which inherits, so a flag set on the configuration holds for each platform that does
    // not set its own.
    return (Platform.isEmpty() ? c : c->PlatformConfiguration(Platform))
        ->GetBoolean(QStringLiteral("RemoteDebugSymbols"));
}

// The returned index is the caller's handle for RemoveNotifier.
int TConfigurableProject::AddNotifier(const IPtr<IOTAModuleNotifier>& Notifier)
{
    notifiers_.append(Notifier);
    return int(notifiers_.size()) - 1;
}

void TConfigurableProject::RemoveNotifier(int Index)
{
    // The slot is emptied, not removed, so other handles stay valid: after removing 1 out of 0, 1,
    // 2, handle 2 still means the same notifier and the next one added gets 3.
    if (Index >= 0 && Index < notifiers_.size()) notifiers_[Index] = nullptr;
}

namespace {
// Each registered notifier that answers the newer interface I, in order
// (a copy: a notifier may register or remove others while it is told).
template <class I, class F>
void tellNotifiers(const QList<IPtr<IOTAModuleNotifier>>& notifiers, F call)
{
    for (const auto& n : QList<IPtr<IOTAModuleNotifier>>(notifiers))
        if (const auto i = Supports<I>(n)) call(i);
}
} // namespace

void TConfigurableProject::AddFile(const QString& FileName)
{
    // Counts are keyed by the lower-case name, so a file that differs only in case is not listed
    // twice. The notices below go out in either case.
    if (fileCounts_.value(FileName.toLower()) == 0) {
        files_.append(FileName);
        ++fileCounts_[FileName.toLower()];
    }
    tellNotifiers<IOTAProjectNotifier>(notifiers_, [&](const auto& n) { n->ModuleAdded(FileName); });
    kx::ProjectModuleAdded().Send(fileName_, FileName);
}

TOTAModuleInfo TConfigurableProject::GetModuleInfo(int Index)
{
    // An index out of range gives an empty record.
    if (Index < 0 || Index >= files_.size()) return {};
    return {files_[Index], formNames_.value(files_[Index].toLower())};
}

void TConfigurableProject::SetFormName(const QString& FileName, const QString& FormName)
{
    // An empty form name deletes the entry. Keys are lower case, as GetModuleInfo looks them up
    // that way.
    if (FormName.isEmpty()) formNames_.remove(FileName.toLower());
    else formNames_.insert(FileName.toLower(), FormName);
}

void TConfigurableProject::RemoveFile(const QString& FileName)
{
    // The count is tested first, so an unlisted file skips the search. One entry is removed per
    // call, and the break ends the loop before the shifted list is read again.
    for (qsizetype i = 0; fileCounts_.value(FileName.toLower()) > 0 && i < files_.size(); ++i)
        if (files_[i].compare(FileName, Qt::CaseInsensitive) == 0) {
            files_.removeAt(i);
            // The entry is dropped at zero, so fileCounts_ holds only files that are listed.
            if (--fileCounts_[FileName.toLower()] <= 0) fileCounts_.remove(FileName.toLower());
            break;
        }
    tellNotifiers<IOTAProjectNotifier>(notifiers_, [&](const auto& n) { n->ModuleRemoved(FileName); });
    kx::ProjectModuleRemoved().Send(fileName_, FileName);
}

void TConfigurableProject::RenameFile(const QString& OldFileName, const QString& NewFileName)
{
    for (QString& f : files_)
        if (f.compare(OldFileName, Qt::CaseInsensitive) == 0) {
            // The old name's count must go down before f is overwritten, since f supplies the key.
            // Renaming a.pas to B.pas drops the count of a.pas from 1 to 0, removes it, and sets
            // b.pas to 1.
            if (--fileCounts_[f.toLower()] <= 0) fileCounts_.remove(f.toLower());
            f = NewFileName;
            ++fileCounts_[f.toLower()];
        }
    tellNotifiers<IOTAProjectNotifier>(notifiers_, [&](const auto& n) { n->ModuleRenamed(OldFileName, NewFileName); });
    kx::ProjectModuleRenamed().Send(fileName_, OldFileName, NewFileName);
}

void TConfigurableProject::Rename(const QString& NewFileName)
{
    // Copied because fileName_ is overwritten below while the later notices still need the old
    // name. BeforeRename runs while the project has its old name; the notices after the assignment
    // find the new one. The method itself renames nothing on disk.
    const QString old = fileName_;
    tellNotifiers<IOTAModuleNotifier90>(notifiers_, [&](const auto& n) { n->BeforeRename(old, NewFileName); });
    fileName_ = NewFileName;
    name_ = ExtractModuleName(NewFileName);
    tellNotifiers<IOTAModuleNotifier90>(notifiers_, [&](const auto& n) { n->AfterRename(old, NewFileName); });
    tellNotifiers<IOTAModuleNotifier>(notifiers_, [&](const auto& n) { n->ModuleRenamed(NewFileName); });
    kx::ProjectRenamed().Send(old, NewFileName);
}

// Only tells the notifiers; the caller does the saving and calls this once before it and once
// after.
void TConfigurableProject::NotifyModuleSave(bool After)
{
    tellNotifiers<IOTAModuleNotifier>(notifiers_, [&](const auto& n) {
        if (After) n->AfterSave();
        else n->BeforeSave();
    });
}

QString ProjectChosenDevice(const IPtr<IInterface>& project, const QString& platform)
{
    const auto configs = Supports<IProjectBuildConfigurations>(project);
    TBuildConfiguration* base = configs ? configs->BaseConfiguration() : nullptr;
    // Reads the base configuration's platform part, which falls back to a Device set on Base
    // itself. Debug and Release are not asked. A project without configurations gives an empty
    // string.
    return base ? base->PlatformConfiguration(platform)->GetValue(QStringLiteral("Device")) : QString();
}

IPtr<IProjectBuildConfigurations> ProjectBuildConfigurations(const IPtr<IInterface>& project)
{
    return Supports<IProjectBuildConfigurations>(project);
}

QString ExtractModuleName(const QString& fileName)
{
    QString f = fileName;
    // Lets a path with backslashes be split on systems where Qt does not treat them as separators.
    // Only the last extension is cut: C:\w\My.App.x gives My.App.
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(f).completeBaseName();
}

namespace {
// Guards the list of design packages, which registerDesignPackage, clearDesignPackages and
// FindDesignPackage share.
std::mutex gPackagesLock;
QList<TDesignPackageInfo>& designPackages()
{
    static QList<TDesignPackageInfo> p;
    return p;
}
} // namespace

namespace kx {
void registerDesignPackage(const TDesignPackageInfo& info)
{
    std::lock_guard g(gPackagesLock);
    auto& all = designPackages();
    for (auto& p : all)
        if (p.name.compare(info.name, Qt::CaseInsensitive) == 0) {
            p = info;
            return;
        }
    all.append(info);
}

void clearDesignPackages()
{
    std::lock_guard g(gPackagesLock);
    designPackages().clear();
}
} // namespace kx

std::optional<TDesignPackageInfo> FindDesignPackage(const QString& name)
{
    std::lock_guard g(gPackagesLock);
    // The match is returned as a copy, which stays usable after the list is cleared or changed.
    for (const auto& p : designPackages())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return std::nullopt;
}

// ---- project options -------------------------------------------------------------

namespace {

// The function that stands in for the options dialog, and the pages asked for so far.
struct TProjectOptionsEditor {
    std::function<bool(const IPtr<IInterface>&, const QString&)> editor;
    QStringList pages;
};
TProjectOptionsEditor& projectOptionsEditor()
{
    static TProjectOptionsEditor e;
    return e;
}

// The options of one project; holds the project while it lives.  The
// debugger's remote run options are kept in the base configuration.
class TProjectOptionsObject : public TInterfacedObject,
                              public ICustomProjectOptions,
                              public IOTAProjectOptions,
                              public IOTARemoteRunOptions,
                              public IOTARemoteRunProfile,
                              public ICustomProjectOptionValues,
                              public IOTADebuggerParameters {
public:
    KX_INTERFACES(ICustomProjectOptions, IOTAProjectOptions, IOTARemoteRunOptions, IOTARemoteRunProfile,
                  ICustomProjectOptionValues, IOTADebuggerParameters)
    explicit TProjectOptionsObject(TConfigurableProject* Project)
        : project_(static_cast<IOTAProject*>(Project)), config_(Project)
    {}
    // IOTARemoteRunOptions, IOTARemoteRunProfile
    QString GetRemotePath() override { return text(RemoteRunOptionNames::RemotePath); }
    void SetRemotePath(const QString& V) override { setText(RemoteRunOptionNames::RemotePath, V); }
    QString GetRemoteHost() override { return text(RemoteRunOptionNames::RemoteHost); }
    void SetRemoteHost(const QString& V) override { setText(RemoteRunOptionNames::RemoteHost, V); }
    QString GetRemoteParams() override { return text(RemoteRunOptionNames::RemoteParams); }
    void SetRemoteParams(const QString& V) override { setText(RemoteRunOptionNames::RemoteParams, V); }
    QString GetRemoteLauncher() override { return text(RemoteRunOptionNames::RemoteLauncher); }
    void SetRemoteLauncher(const QString& V) override { setText(RemoteRunOptionNames::RemoteLauncher, V); }
    bool GetUseRemoteLauncher() override { return flag(RemoteRunOptionNames::UseRemoteLauncher); }
    void SetUseRemoteLauncher(bool V) override { setFlag(RemoteRunOptionNames::UseRemoteLauncher, V); }
    bool GetRemoteDebug() override { return flag(RemoteRunOptionNames::RemoteDebug); }
    void SetRemoteDebug(bool V) override { setFlag(RemoteRunOptionNames::RemoteDebug, V); }
    QString GetRemoteCWD() override { return text(RemoteRunOptionNames::RemoteCWD); }
    void SetRemoteCWD(const QString& V) override { setText(RemoteRunOptionNames::RemoteCWD, V); }
    QString GetRemoteProfile() override { return text(RemoteRunOptionNames::RemoteProfile); }
    void SetRemoteProfile(const QString& V) override { setText(RemoteRunOptionNames::RemoteProfile, V); }
    // ICustomProjectOptionValues
    QString GetValue(const QString& Name) override { return text(Name); }
    void SetValue(const QString& Name, const QString& Value) override { setText(Name, Value); }
    // IOTADebuggerParameters
    QString GetHostApplication() override { return text(QStringLiteral("HostApplication")); }
    void SetHostApplication(const QString& V) override { setText(QStringLiteral("HostApplication"), V); }
    QString GetRunParams() override { return text(QStringLiteral("RunParams")); }
    void SetRunParams(const QString& V) override { setText(QStringLiteral("RunParams"), V); }
    QString GetTargetName() override
    {
        // Not tested for null: the project is a TConfigurableProject, whose QueryInterface answers
        // ICustomProject without a condition.
        const auto custom = Supports<ICustomProject>(project_);
        return custom->GetOutputFile(custom->GetCurrentConfiguration(), custom->GetCurrentPlatform());
    }
    bool Edit(const QString& PageName) override
    {
        TProjectOptionsEditor& e = projectOptionsEditor();
        // Recorded before anything opens, so the page counts whether the hook or the dialog
        // handles it and whatever the answer is.
        e.pages.append(PageName);
        if (e.editor) return e.editor(IPtr<IInterface>(project_.get()), PageName);
        return EditProjectOptions(IPtr<IInterface>(project_.get()), PageName);
    }
    void Save() override { kx::saveProjectFile(project_); }

private:
    // Null for a project without configurations. The getters then return an empty string or false,
    // and the setters do nothing.
    TBuildConfiguration* base() const { return config_->BaseConfiguration(); }
    QString text(const QString& Name) const { return base() ? base()->GetValue(Name) : QString(); }
    bool flag(const QString& Name) const { return base() && base()->GetBoolean(Name); }
    void setText(const QString& Name, const QString& Value)
    {
        // An unchanged value returns early and leaves the project unmodified. HasValue is needed
        // because a missing value also reads as empty: without it, a first setting to an empty
        // string would not be stored.
        if (!base() || (base()->HasValue(Name) && base()->GetValue(Name) == Value)) return;
        base()->SetValue(Name, Value);
        project_->MarkModified();
    }
    void setFlag(const QString& Name, bool Value)
    {
        // As in setText, a first false is stored even though a missing flag already reads as
        // false.
        if (!base() || (base()->HasValue(Name) && base()->GetBoolean(Name) == Value)) return;
        base()->SetBoolean(Name, Value);
        project_->MarkModified();
    }
    IPtr<IOTAProject> project_;
    TConfigurableProject* config_; // kept alive by project_
};

} // namespace

IPtr<ICustomProjectOptions> TConfigurableProject::GetOptions()
{
    // Each call makes a new object, but all of them work on the same base configuration, so a
    // value set through one is seen through the others. The project keeps no reference to it,
    // which would form a cycle with the one the object holds.
    return IPtr<ICustomProjectOptions>(new TProjectOptionsObject(this));
}

namespace kx {
void setProjectOptionsEditor(std::function<bool(const IPtr<IInterface>&, const QString&)> Editor)
{
    // An empty function brings back the normal dialog; the list of pages is kept.
    projectOptionsEditor().editor = std::move(Editor);
}
QStringList projectOptionsPagesOpened() { return projectOptionsEditor().pages; }
// Clears the hook and the recorded pages together.
void resetProjectOptionsEditor() { projectOptionsEditor() = {}; }
} // namespace kx
