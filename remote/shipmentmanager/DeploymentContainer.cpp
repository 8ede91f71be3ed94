// The per-project deployment container: files under one of three key forms
// (local name; prefix + local name; configuration + platform + local name),
// classes by id, remote project roots per platform, listeners with stable
// slots, and the operations that revert platforms.
#include "shipmentmanager/DeploymentModel.h"

#include "shipmentmanager/DeploymentStorage.h"

#include "hostdesign/HostPaths.h"
#include "hostdesign/ProjectStorage.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <algorithm>

namespace {

// One step shared by all containers. As a local static it exists from the first call on, whatever
// the order in which units are initialized. While it is empty, EnsureDefaultDeployment does
// nothing.
TDeploymentModuleHandler::TEnsureStep& ensureStep()
{
    static TDeploymentModuleHandler::TEnsureStep step;
    return step;
}

// The item object behind an interface of this package; the class
// library's invalid-cast error for any other implementation.
template <class T, class I>
T* ownItem(const IPtr<I>& p)
{
    // A null pointer fails the same way as a foreign implementation, so adding a null file or
    // class throws before the container has changed.
    T* item = p ? dynamic_cast<T*>(p.get()) : nullptr;
    if (!item) throw EInvalidCast();
    return item;
}

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// The comparison is exact, so "android" is not found. Win32 and Win64 are not in the list, which
// spares them the class count in the ensure step.
bool IsDeploymentPlatformName(const QString& Platform)
{
    static const QStringList platforms{QStringLiteral("Android"),     QStringLiteral("iOSSimulator"),
                                       QStringLiteral("iOSDevice32"), QStringLiteral("iOSDevice64"),
                                       QStringLiteral("OSX32"),       QStringLiteral("OSX64"),
                                       QStringLiteral("Linux64")};
    return platforms.contains(Platform);
}

// FSelf is a shared cell holding this container's address. The destructor empties the cell, not
// the pointers to it, so everyone sharing it learns of the end at once.
TDeploymentModuleHandler::TDeploymentModuleHandler(IOTAProject* Module)
    : FModule(Module), FSelf(std::make_shared<TDeploymentModuleHandler*>(this))
{}

TDeploymentModuleHandler::~TDeploymentModuleHandler()
{
    // Items that outlive the container see no owner from now on.
    *FSelf = nullptr;
}

bool TDeploymentModuleHandler::CanHandleModule(const IPtr<IInterface>& Module)
{
    const auto module = Supports<IOTADocumentModule>(Module);
    return module && module->GetIsProject() && !module->GetIsProjectGroup();
}

// Hooks the container to the project twice: as a module handler, through which it is found as
// IProjectDeployment, and as a module notifier, whose index Destroyed needs. Returns null for
// anything CanHandleModule turns down.
IPtr<TDeploymentModuleHandler> TDeploymentModuleHandler::AttachTo(const IPtr<IOTAProject>& Project)
{
    if (!CanHandleModule(Project)) return {};
    IPtr<TDeploymentModuleHandler> handler(new TDeploymentModuleHandler(Project.get()));
    Supports<IOTADocumentModule>(Project)->AddModuleHandler(
        IPtr<IInterface>(static_cast<IProjectDeployment*>(handler.get())));
    if (const auto m = Supports<IOTAModule>(Project))
        handler->FModuleNotifierIndex =
            m->AddNotifier(IPtr<IOTAModuleNotifier>(static_cast<IOTAModuleNotifier90*>(handler.get())));
    return handler;
}

void TDeploymentModuleHandler::SetEnsureStep(TEnsureStep Step) { ensureStep() = std::move(Step); }

void TDeploymentModuleHandler::EnsureDefaultDeployment()
{
    if (!FModule) return;
    if (const auto& step = ensureStep()) step(*this);
}

// The module is going away: listeners are told first, while FModule is still set, then the
// notifier is removed and the pointer dropped. From then on EnsureDefaultDeployment returns early.
void TDeploymentModuleHandler::Destroyed()
{
    if (FModuleNotifierIndex >= 0 && FModule) {
        if (const auto m = Supports<IOTAModule>(FModule)) {
            // A copy is walked, because a listener may take itself out of FNotifiers during the
            // call.
            for (const auto& n : QList<IPtr<IProjectDeploymentNotifier>>(FNotifiers))
                if (n) n->Destroyed();
            m->RemoveNotifier(FModuleNotifierIndex);
        }
    }
    // With the index at -1 a second call tells nobody anything.
    FModuleNotifierIndex = -1;
    FModule = nullptr;
}

// Reaches the listeners in slot order, or nobody while FBlockNotification is set. Item may be
// null, as it is for dcReconciled.
void TDeploymentModuleHandler::Notify(IProjectDeploymentItem* Item, int Code)
{
    if (FBlockNotification) return;
    const IPtr<IProjectDeploymentItem> item(Item);
    // Walks a copy, so listeners can come and go meanwhile: one added now waits for the next
    // change, one removed now may still get this call. Emptied slots are skipped.
    for (const auto& n : QList<IPtr<IProjectDeploymentNotifier>>(FNotifiers))
        if (n) n->ItemChanged(item, Code);
}

// Moves a renamed file to its new key with its old order number: DebugWin64a.dll becoming
// DebugWin64b.dll keeps its place in the list. Nothing moves unless the old key still holds this
// very file and the map accepts the rename.
void TDeploymentModuleHandler::FileRenamed(IProjectDeploymentFile* File, const QString& OldKey, const QString& NewKey)
{
    // Only the key form of configuration, platform and local name follows.
    if (File && (!File->GetConfiguration().isEmpty() || !File->GetFilePlatform().isEmpty())
        && FFiles.Value(OldKey).get() == File && FFiles.Rename(OldKey, NewKey))
        FKeyOrder.insert(NewKey, FKeyOrder.take(OldKey));
}

// The slot number is the caller's ticket for RemoveDeploymentNotifier.
int TDeploymentModuleHandler::AddDeploymentNotifier(const IPtr<IProjectDeploymentNotifier>& N)
{
    FNotifiers.append(N);
    return int(FNotifiers.size()) - 1;
}

void TDeploymentModuleHandler::RemoveDeploymentNotifier(int Index)
{
    // The slot is emptied, not erased, so the other tickets stay valid. After slots 0, 1 and 2 are
    // handed out and 1 is removed, 2 still means the same listener and the next one gets 3.
    if (Index >= 0 && Index < FNotifiers.size()) FNotifiers[Index] = nullptr;
}

void TDeploymentModuleHandler::AddClass(const IPtr<IProjectDeploymentClass>& C)
{
    ownItem<TDeploymentClass>(C)->SetOwner(this);
    FClasses.Insert(C->GetClassId(), C);
}

// All the AddFile forms end here. FFiles maps keys to files, FKeyOrder gives each key its place,
// and FMembers counts under how many keys a file is listed. The three must change together, since
// lookUp trusts FMembers to tell which index entries still count.
void TDeploymentModuleHandler::addFileUnderKey(const QString& Key, const IPtr<IProjectDeploymentFile>& F)
{
    TDeploymentFile* file = ownItem<TDeploymentFile>(F);
    file->SetOwner(this);
    // A different file under this key is pushed out and loses one count. At zero it leaves
    // FMembers, and lookUp ignores its remaining index entries.
    if (const IPtr<IProjectDeploymentFile> before = FFiles.Value(Key); before && before.get() != F.get())
        if (auto* b = dynamic_cast<TDeploymentFile*>(before.get()); b && --FMembers[b] <= 0) FMembers.remove(b);
    // Adding the same file under the same key again must not raise its count, or a later removal
    // would leave it a member without a key.
    const bool replaced = FFiles.Contains(Key) && FFiles.Value(Key).get() == F.get();
    FFiles.Insert(Key, F);
    // A key that is already known keeps its number, so a replacement takes the place of its
    // predecessor.
    if (!FKeyOrder.contains(Key)) FKeyOrder.insert(Key, ++FNextOrder);
    if (!replaced) ++FMembers[file];
    const quint64 order = FKeyOrder.value(Key);
    // Zero means no order yet. A file under several keys takes the smallest number: with keys
    // numbered 7 and 3 it sorts as 3.
    if (file->ListOrder() == 0 || order < file->ListOrder()) file->SetListOrder(order);
    indexFile(file);
    Notify(file->AsItem(), dcFileAdded);
}

// Does nothing for an unknown key. The index entries stay behind; they stop counting once the file
// has left FMembers.
void TDeploymentModuleHandler::removeFileUnderKey(const QString& Key)
{
    // This reference keeps the file alive for the notification after the map has let go of it.
    const IPtr<IProjectDeploymentFile> f = FFiles.Value(Key);
    if (!f) return;
    FFiles.Remove(Key);
    FKeyOrder.remove(Key);
    if (auto* file = dynamic_cast<TDeploymentFile*>(f.get()); file && --FMembers[file] <= 0) FMembers.remove(file);
    Notify(f.get(), dcFileRemoved);
}

// Only appends: after a change of class or name the old entries remain in their buckets, and
// lookUp filters them out. Files that are not members are not indexed. Keys are lower case because
// names and classes are compared without regard to case.
void TDeploymentModuleHandler::indexFile(TDeploymentFile* File)
{
    if (!FMembers.contains(File)) return;
    FByClass[File->GetDeploymentClass().toLower()].append(File);
    FByName[File->GetLocalName().toLower()].append(File);
    FIndexEntries += 2;
    // Bounds the leftovers: with 100 members the indexes are rebuilt once they pass 656 entries
    // and shrink to 200, two for each member.
    if (FIndexEntries > 4 * qsizetype(FMembers.size()) + 256) rebuildIndex();
}

void TDeploymentModuleHandler::rebuildIndex()
{
    FByClass.clear();
    FByName.clear();
    FIndexEntries = 0;
    for (auto it = FMembers.cbegin(); it != FMembers.cend(); ++it) {
        FByClass[it.key()->GetDeploymentClass().toLower()].append(it.key());
        FByName[it.key()->GetLocalName().toLower()].append(it.key());
        FIndexEntries += 2;
    }
}

// The new class or name needs an entry of its own; the old one is left to the filter in lookUp.
void TDeploymentModuleHandler::FileIndexChanged(TDeploymentFile* File) { indexFile(File); }

// Starts from the name bucket if a name is given, else from the class bucket, and then tests all
// the criteria again, because a bucket can hold outdated entries. An empty criterion matches
// everything. The result is in list order with each file once.
TDeploymentFiles TDeploymentModuleHandler::lookUp(const QString& LocalName, const QString& Configuration,
                                                  const QString& ClassId, const QString& Platform)
{
    const QList<TDeploymentFile*>* bucket = nullptr;
    static const QList<TDeploymentFile*> none;
    if (!LocalName.isEmpty()) {
        const auto it = FByName.constFind(LocalName.toLower());
        bucket = it == FByName.constEnd() ? &none : &*it;
    } else {
        const auto it = FByClass.constFind(ClassId.toLower());
        bucket = it == FByClass.constEnd() ? &none : &*it;
    }
    QList<TDeploymentFile*> found;
    for (TDeploymentFile* f : *bucket) {
        // Has to be the first test: the buckets hold plain pointers, and an entry may belong to a
        // file that has been removed and freed. Only the pointer value is compared here.
        if (!FMembers.contains(f)) continue;
        if (!LocalName.isEmpty() && !sameText(f->GetLocalName(), LocalName)) continue;
        if (!Configuration.isEmpty() && !sameText(f->GetConfiguration(), Configuration)) continue;
        if (!ClassId.isEmpty() && !sameText(f->GetDeploymentClass(), ClassId)) continue;
        // Platforms are matched exactly, unlike the name, configuration and class above.
        if (!Platform.isEmpty() && !f->GetPlatforms().contains(Platform)) continue;
        found.append(f);
    }
    // A file that changed its class and came back has two entries in one bucket. Sorting brings
    // them next to each other, which std::unique needs, as it drops only neighbouring equals.
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->ListOrder() < b->ListOrder(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    TDeploymentFiles r;
    r.reserve(found.size());
    for (TDeploymentFile* f : found) r.append(IPtr<IProjectDeploymentFile>(f));
    return r;
}

void TDeploymentModuleHandler::AddFile(const IPtr<IProjectDeploymentFile>& F)
{
    addFileUnderKey(F ? F->GetLocalName() : QString(), F);
}

void TDeploymentModuleHandler::AddFile(const QString& Prefix, const IPtr<IProjectDeploymentFile>& F)
{
    addFileUnderKey(Prefix + (F ? F->GetLocalName() : QString()), F);
}

void TDeploymentModuleHandler::AddFile(const QString& Configuration, const QString& Platform,
                                       const IPtr<IProjectDeploymentFile>& F)
{
    // The parts are joined without a separator: Debug, Win64 and App.exe give DebugWin64App.exe.
    // GetFile and RemoveFile must be given the same three parts to meet this entry.
    addFileUnderKey(Configuration + Platform + (F ? F->GetLocalName() : QString()), F);
}

// Empties the contents but keeps the listeners and the remote project roots, and sends no
// notification.
void TDeploymentModuleHandler::Clear()
{
    FFiles.Clear();
    FClasses.Clear();
    FKeyOrder.clear();
    FMembers.clear();
    // With FMembers empty this simply clears both indexes and the entry count.
    rebuildIndex();
}

IPtr<IProjectDeploymentClass> TDeploymentModuleHandler::CreateClass(const QString& Id)
{
    IPtr<IProjectDeploymentClass> c(new TDeploymentClass(Id));
    AddClass(c);
    return c;
}

IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::CreateFile(const QString& LocalName)
{
    IPtr<IProjectDeploymentFile> f(new TDeploymentFile(LocalName));
    AddFile(f);
    return f;
}

IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::CreateFile(const QString& Prefix, const QString& LocalName)
{
    IPtr<IProjectDeploymentFile> f(new TDeploymentFile(LocalName));
    AddFile(Prefix, f);
    return f;
}

IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::CreateFile(const QString& Configuration, const QString& Platform,
                                                                  const QString& LocalName)
{
    IPtr<TDeploymentFile> f(new TDeploymentFile(LocalName));
    // Set before the file is added, so listeners told of dcFileAdded already see the configuration
    // and platform.
    f->SetConfiguration(Configuration);
    f->SetFilePlatform(Platform);
    const IPtr<IProjectDeploymentFile> file(f.get());
    AddFile(Configuration, Platform, file);
    return file;
}

// A name or class allows the quick way through the indexes; with neither, all files are walked and
// only configuration and platform narrow the result. Empty arguments match everything.
TDeploymentFiles TDeploymentModuleHandler::FindFiles(const QString& LocalName, const QString& Configuration,
                                                     const QString& ClassId, const QString& Platform)
{
    if (!LocalName.isEmpty() || !ClassId.isEmpty()) {
        // lookUp does not ensure the defaults itself, so its callers have to do it first.
        EnsureDefaultDeployment();
        return lookUp(LocalName, Configuration, ClassId, Platform);
    }
    TDeploymentFiles r;
    for (const auto& f : GetFiles()) {
        if (!LocalName.isEmpty() && !sameText(f->GetLocalName(), LocalName)) continue;
        if (!Configuration.isEmpty() && !sameText(f->GetConfiguration(), Configuration)) continue;
        if (!ClassId.isEmpty() && !sameText(f->GetDeploymentClass(), ClassId)) continue;
        if (!Platform.isEmpty() && !f->GetPlatforms().contains(Platform)) continue;
        r.append(f);
    }
    return r;
}

TDeploymentClasses TDeploymentModuleHandler::GetClasses()
{
    EnsureDefaultDeployment();
    return FClasses.Values();
}

IPtr<IProjectDeploymentClass> TDeploymentModuleHandler::GetClass(const QString& Id)
{
    EnsureDefaultDeployment();
    return FClasses.Value(Id);
}

// Works on the classes as they are now, without the ensure step that GetClasses runs.
TDeploymentClasses TDeploymentModuleHandler::FindClassesForFile(const QString& FileName, const QString& Platform)
{
    TDeploymentClasses r;
    for (const auto& c : FClasses.Values())
        if (c->MatchesExtension(FileName, Platform)) r.append(c);
    return r;
}

// Null when nothing is listed under the key. The same holds for the two forms below, which differ
// only in how the key is put together.
IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::GetFile(const QString& LocalName)
{
    EnsureDefaultDeployment();
    return FFiles.Value(LocalName);
}

IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::GetFile(const QString& Prefix, const QString& LocalName)
{
    EnsureDefaultDeployment();
    return FFiles.Value(Prefix + LocalName);
}

IPtr<IProjectDeploymentFile> TDeploymentModuleHandler::GetFile(const QString& Configuration, const QString& Platform,
                                                               const QString& LocalName)
{
    EnsureDefaultDeployment();
    return FFiles.Value(Configuration + Platform + LocalName);
}

TDeploymentFiles TDeploymentModuleHandler::GetFiles()
{
    EnsureDefaultDeployment();
    return FFiles.Values();
}

TDeploymentFiles TDeploymentModuleHandler::GetFilesOfClass(const QString& ClassId)
{
    EnsureDefaultDeployment();
    return lookUp(QString(), QString(), ClassId, QString());
}

// An empty platform means the project's current one. A platform without an entry gives an empty
// string; otherwise macros are expanded anew on each call, so the result follows the project's
// present settings.
QString TDeploymentModuleHandler::GetProjectRoot(const QString& Platform)
{
    QString platform = Platform;
    if (platform.isEmpty() && FModule) platform = FModule->GetCurrentPlatform();
    if (!FProjectDirs.Contains(platform)) return {};
    QString root =
        TIDEMacros::ExpandMacros(FProjectDirs.Value(platform),
                                 FModule ? IPtr<IInterface>(static_cast<IOTAProject*>(FModule)) : IPtr<IInterface>());
    // Callers can append a name directly: for "out" the character at index 2 is no delimiter, so
    // it becomes "out\". An empty root stays empty and gets no backslash.
    if (!root.isEmpty() && !IsPathDelimiter(root, int(root.size()) - 1)) root += QLatin1Char('\\');
    return root;
}

// Tells what is loaded at the moment; it does not trigger the reading of the defaults.
bool TDeploymentModuleHandler::IsEmpty() { return FFiles.Count() + FClasses.Count() == 0; }

void TDeploymentModuleHandler::RemoveClass(const QString& Id) { FClasses.Remove(Id); }

void TDeploymentModuleHandler::RemoveFile(const QString& LocalName) { removeFileUnderKey(LocalName); }

void TDeploymentModuleHandler::RemoveFile(const QString& Prefix, const QString& LocalName)
{
    removeFileUnderKey(Prefix + LocalName);
}

void TDeploymentModuleHandler::RemoveFile(const QString& Configuration, const QString& Platform,
                                          const QString& LocalName)
{
    removeFileUnderKey(Configuration + Platform + LocalName);
}

// Each key is rebuilt from the file's own configuration, platform and local name; with the first
// two empty that is the plain local name.
void TDeploymentModuleHandler::RemoveFilesOfClass(const QString& ClassId)
{
    QStringList keys;
    for (const auto& f : GetFilesOfClass(ClassId))
        keys.append(f->GetConfiguration() + f->GetFilePlatform() + f->GetLocalName());
    for (const QString& k : keys) removeFileUnderKey(k);
}

void TDeploymentModuleHandler::SetProjectRoot(const QString& Platform, const QString& Name)
{
    if (!Name.isEmpty() || !FProjectDirs.Contains(Platform)) FProjectDirs.Insert(Platform, Name);
    else FProjectDirs.Remove(Platform);
}

void TDeploymentModuleHandler::RemovePlatform(const QString& Platform)
{
    for (const auto& f : FFiles.Values())
        if (f->GetPlatforms().contains(Platform)) f->RemovePlatform(Platform);
    // Having no classes makes the ensure step read the defaults again at the next access.
    FClasses.Clear();
}

// Reads FClasses directly. Going through GetClasses would recurse without end, because
// EnsureDefaults calls this before it sets FEnsuring.
int TDeploymentModuleHandler::CountClassesForPlatform(const QString& Platform)
{
    if (Platform.isEmpty()) return 0;
    int n = 0;
    for (const auto& c : FClasses.Values())
        if (c->GetPlatforms().contains(Platform)) ++n;
    return n;
}

bool TDeploymentModuleHandler::IsDeploymentPlatform(const QString& Platform)
{
    return IsDeploymentPlatformName(Platform);
}

// Takes one platform from a file unless its class is exempt. When user files are kept, the exempt
// classes are those in FSkippingClasses; otherwise only AndroidServiceOutput is, compared without
// regard to case.
void TDeploymentModuleHandler::revertFilePlatform(const IPtr<IProjectDeploymentFile>& F, const QString& Platform,
                                                  bool KeepUserFiles)
{
    const QString cls = F->GetDeploymentClass();
    const bool keep =
        KeepUserFiles ? FSkippingClasses.contains(cls) : sameText(cls, QStringLiteral("AndroidServiceOutput"));
    if (!keep) F->RemovePlatform(Platform);
}

void TDeploymentModuleHandler::RevertPlatform(const QString& Platform, bool KeepUserFiles)
{
    for (const auto& f : FFiles.Values())
        if (f->GetPlatforms().contains(Platform)) revertFilePlatform(f, Platform, KeepUserFiles);
    // The classes go altogether, not just those of this platform: an empty class list is what
    // makes the next ensure step read the defaults back in.
    FClasses.Clear();
}

void TDeploymentModuleHandler::RevertAllPlatforms(bool KeepUserFiles)
{
    for (const auto& f : FFiles.Values())
        for (const QString& p : f->GetPlatforms()) revertFilePlatform(f, p, KeepUserFiles);
    FClasses.Clear();
}

// Sorts a list of its own, so the container's order is unaffected. Ids are compared without regard
// to case, and equal ones keep their order.
TDeploymentClasses TDeploymentModuleHandler::GetSortedClasses()
{
    TDeploymentClasses r = GetClasses();
    std::stable_sort(r.begin(), r.end(),
                     [](const auto& a, const auto& b) { return CompareText(a->GetClassId(), b->GetClassId()) < 0; });
    return r;
}
