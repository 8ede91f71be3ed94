// The host's open document modules and their module services.
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorReadProbe.h"

#include "hostdesign/EditorSubViews.h"
#include "hostdesign/ModuleHandlers.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <mutex>

namespace {

// Keeps the list of open document modules and opens, saves, reloads and closes the files behind
// them. Opening looks the exact file name up first, so a listed file yields its existing module;
// otherwise the text is read, a module is made and listed, and the handler gauntlet runs over it.
// A module answers interface queries itself, then through its handlers, then through registered
// providers. Saving surrounds the write with handler notifications, and closing unlists the module
// before its handlers are told and its buffer is closed. Handler and provider lists are copied
// under a lock and called outside it.
QList<IPtr<TDocumentModule>>& modules()
{
    // Allocated once and not deleted, so the list can still be reached while other statics are
    // destroyed at exit.
    static auto* l = new QList<IPtr<TDocumentModule>>;
    return *l;
}

// Throws before touching date if the file cannot be opened. The time is taken before the content
// is read, so a later write by another program shows up as a differing date in CheckFileDate.
QString readModuleText(const QString& fileName, QDateTime* date)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    *date = QFileInfo(fileName).lastModified();
    return QString::fromUtf8(f.readAll());
}

} // namespace

void closeModuleBuffer(TDocumentModule* m) { kx::closeEditor(m->buffer_); }

namespace {

// The Id is what a registration handle remembers, so an entry can be removed without comparing
// providers.
struct ModuleProviderEntry {
    int Id;
    TModuleInterfaceProvider Provider;
};
// Guards both the provider list and the id counter in addModuleInterfaceProvider. It is not
// recursive, so no provider may be called while it is held.
std::mutex& dmProvidersLock()
{
    static std::mutex m;
    return m;
}
QList<ModuleProviderEntry>& dmProviders()
{
    static QList<ModuleProviderEntry> list;
    return list;
}

} // namespace

// The first source to answer S_OK wins: the module's own interfaces, then handlers in the order
// they were attached, then providers in the order they were registered.
HResult TDocumentModule::QueryInterface(const TGUID& iid, void** obj)
{
    if (::kx::detail::queryChains<TDocumentModule, IInterface>(this, iid, obj) == S_OK) return S_OK;
    for (const IPtr<IInterface>& h : ModuleHandlers())
        if (h->QueryInterface(iid, obj) == S_OK) return S_OK;
    // Working on a copy lets a provider register or remove providers while it runs without locking
    // the mutex twice.
    QList<ModuleProviderEntry> providers;
    {
        std::lock_guard g(dmProvidersLock());
        providers = dmProviders();
    }
    // The provider's answer is itself asked for iid, which puts the right pointer into obj; an
    // answer that does not support iid is passed over.
    for (const ModuleProviderEntry& e : providers)
        if (const IPtr<IInterface> answer = e.Provider(this, iid))
            if (answer->QueryInterface(iid, obj) == S_OK) return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

namespace {
// A shown module's buffer is an open editor; a hidden one's is its own.
// Each change of its text is the module's modification (the handler holds
// only the name, so a buffer that outlives its module harms nothing).
IPtr<TEditBuffer> moduleBuffer(const QString& FileName, const QString& Text, bool Shown)
{
    IPtr<TEditBuffer> b = Shown ? kx::openEditor(FileName, Text) : IPtr<TEditBuffer>(new TEditBuffer(FileName, Text));
    b->Changed.Add([FileName](int) { kx::moduleModifiedEvent().Send(FileName); });
    return b;
}
} // namespace

TDocumentModule::TDocumentModule(const QString& FileName, const QString& Text, const QDateTime& FileDate, bool Shown)
    : fileName_(FileName), buffer_(moduleBuffer(FileName, Text, Shown)), savedText_(Text), fileDate_(FileDate),
      shown_(Shown)
{}

void TDocumentModule::AddOwnerModule(const IPtr<IInterface>& Owner)
{
    std::lock_guard g(lock_);
    if (Owner && !owners_.contains(Owner)) owners_.append(Owner);
}

// Hands out a copy, so the caller can walk it without holding the lock.
QList<IPtr<IInterface>> TDocumentModule::OwnerModules()
{
    std::lock_guard g(lock_);
    return owners_;
}

namespace {
// The ToolsAPI face of a document module: one file, shown in its buffer.
class TDocumentModuleInterface : public TInterfacedObject, public IOTAModuleEditors {
public:
    explicit TDocumentModuleInterface(TDocumentModule* Module) : module_(Module) {}
    // What this object does not implement falls through to the module, and so to its handlers and
    // providers.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (::kx::detail::queryChains<TDocumentModuleInterface, IOTAModuleEditors>(this, iid, obj) == S_OK) return S_OK;
        return module_->QueryInterface(iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    QString GetFileName() override { return module_->FileName(); }
    int GetModuleFileCount() override { return 1; }
    // Each successful call wraps the same buffer in a new source editor, so compare buffers rather
    // than editor pointers.
    IPtr<IOTASourceEditor> GetModuleFileEditor(int Index) override
    {
        if (Index != 0 || !module_->Buffer()) return {};
        return IPtr<IOTASourceEditor>(new TSourceEditor(module_->Buffer(), module_->FileName()));
    }
    IPtr<IOTASourceEditor> GetCurrentEditor() override { return module_->Shown() ? GetModuleFileEditor(0) : nullptr; }

private:
    // A counted reference: the module stays alive for as long as someone holds this object.
    IPtr<TDocumentModule> module_;
};
} // namespace

IPtr<IOTAModuleEditors> TDocumentModule::ModuleInterface()
{
    return IPtr<IOTAModuleEditors>(new TDocumentModuleInterface(this));
}

void TDocumentModule::AddModuleHandler(const IPtr<IInterface>& Handler)
{
    if (!Handler) return;
    std::lock_guard g(lock_);
    if (!handlers_.contains(Handler)) handlers_.append(Handler);
}

void TDocumentModule::RemoveModuleHandler(const IPtr<IInterface>& Handler)
{
    // Declared before the guard and therefore destroyed after it, so a handler that dies here can
    // call back into the module without meeting a held lock.
    IPtr<IInterface> dropped; // let go outside the lock
    std::lock_guard g(lock_);
    const qsizetype i = handlers_.indexOf(Handler);
    if (i >= 0) dropped = handlers_.takeAt(i);
}

QList<IPtr<IInterface>> TDocumentModule::ModuleHandlers()
{
    std::lock_guard g(lock_);
    return handlers_;
}

// Destroyed is sent from a copy with the lock released, so a handler may detach itself during the
// call.
void TDocumentModule::ModuleClosing()
{
    QList<IPtr<IInterface>> all;
    {
        std::lock_guard g(lock_);
        all = handlers_;
    }
    for (const IPtr<IInterface>& h : all)
        if (const auto n = Supports<IOTANotifier>(h)) n->Destroyed();
    std::lock_guard g(lock_);
    // The remaining references move into the list declared ahead of the guard, so the last
    // releases also happen unlocked.
    all += std::exchange(handlers_, {});
}

// True when the file is missing or its time differs in either direction, older included. A module
// from createModule starts with a null date, so it reports true until a save or reload supplies
// one.
bool TDocumentModule::CheckFileDate() const
{
    const QFileInfo info(fileName_);
    return !info.exists() || info.lastModified() != fileDate_;
}

void TDocumentModule::ReloadFile()
{
    QDateTime date;
    // Read first: if this throws, the old buffer, text and date are still in place. Afterwards the
    // buffer is a replacement, so pointers to the earlier one no longer show the module's text.
    const QString text = readModuleText(fileName_, &date);
    kx::closeEditor(buffer_);
    buffer_ = moduleBuffer(fileName_, text, shown_);
    savedText_ = text;
    fileDate_ = date;
}

void TDocumentModule::Save() { Save(false, true); }

namespace {
// Tells the module's handlers that answer IOTANotifier of a save.
void tellHandlers(TDocumentModule* Module, void (IOTANotifier::*Event)())
{
    // ModuleHandlers returns a copy, so a handler may attach or detach others during the event.
    for (const IPtr<IInterface>& h : Module->ModuleHandlers())
        if (const auto n = Supports<IOTANotifier>(h)) (n.get()->*Event)();
}
} // namespace

// BeforeSave goes out on each call, but AfterSave follows only a completed write, not an
// unmodified text or an exception. Handlers must not count on the two being paired.
void TDocumentModule::Save(bool, bool Force)
{
    // A handler may still put what it holds into the buffer (a designer's
    // page), so the modified test follows BeforeSave.
    tellHandlers(this, &IOTANotifier::BeforeSave);
    if (!Force && !Modified()) return;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the old file as it was.
    QSaveFile f(fileName_);
    const QByteArray bytes = buffer_->Text().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName_, f.errorString()));
    savedText_ = buffer_->Text();
    // Read back from the disk, because CheckFileDate compares with the file's own time and would
    // otherwise report this save as a change.
    fileDate_ = QFileInfo(fileName_).lastModified();
    tellHandlers(this, &IOTANotifier::AfterSave);
}

namespace kx {

IPtr<TDocumentModule> openModule(const QString& FileName)
{
    return openModule(FileName, [](const QString& Name, const QString& Text, const QDateTime& Date, bool Shown) {
        return IPtr<TDocumentModule>(new TDocumentModule(Name, Text, Date, Shown));
    });
}

// The factory runs only for a file that is not yet listed and could be read. If it returns null,
// so does this function.
IPtr<TDocumentModule> openModule(const QString& FileName, const TDocumentModuleFactory& Make)
{
    if (IPtr<TDocumentModule> m = findModule(FileName)) return m;
    QDateTime date;
    const QString text = readModuleText(FileName, &date);
    return addModule(Make(FileName, text, date, true));
}

IPtr<TDocumentModule> addModule(const IPtr<TDocumentModule>& Module)
{
    if (!Module) return {};
    if (IPtr<TDocumentModule> m = findModule(Module->FileName())) {
        // The listed module wins over a second one for the same name, whose buffer is closed.
        // Adding the same module again changes nothing.
        if (m != Module) closeModuleBuffer(Module.get());
        return m;
    }
    // Listed before the gauntlet, so a handler that looks the file up finds this module.
    modules().append(Module);
    runModuleHandlerGauntlet(IPtr<IInterface>(Module));
    return Module;
}

IPtr<TDocumentModule> findModule(const QString& FileName)
{
    probeEditorRead();
    for (const IPtr<TDocumentModule>& m : modules())
        if (m->FileName() == FileName) return m;
    return {};
}

QList<IPtr<TDocumentModule>> openModules() { return modules(); }

bool saveAllModules()
{
    bool ok = true;
    // Every module is asked: a handler may still hold edits its buffer has
    // not seen (a designer's page), and Save writes only what is modified
    // once the handlers had their BeforeSave.
    for (const IPtr<TDocumentModule>& m : modules()) {
        // One module's failure is remembered in the result but does not keep the rest from being
        // saved.
        try {
            m->Save(false, false);
        } catch (const Exception&) {
            ok = false;
        }
    }
    return ok;
}

bool closeAllModules()
{
    // The copy keeps the modules alive while they close; the shared list is emptied first, so
    // handlers told of the closing no longer find them there.
    const QList<IPtr<TDocumentModule>> all = modules();
    modules().clear();
    for (const IPtr<TDocumentModule>& m : all) {
        m->ModuleClosing();
        closeModuleBuffer(m.get());
    }
    return true;
}

bool closeModule(const QString& FileName)
{
    const IPtr<TDocumentModule> m = findModule(FileName);
    if (!m) return false;
    modules().removeOne(m);
    m->ModuleClosing();
    closeModuleBuffer(m.get());
    return true;
}

// ---- what the module services add ----

namespace {
IPtr<TEditBuffer> topBuffer()
{
    const QList<IPtr<TEditBuffer>> all = openEditors();
    return all.isEmpty() ? IPtr<TEditBuffer>() : all.last();
}
} // namespace

// Null also when the top buffer belongs to no module, even if modules are open.
IPtr<TDocumentModule> currentModule()
{
    const IPtr<TEditBuffer> top = topBuffer();
    if (!top) return {};
    for (const IPtr<TDocumentModule>& m : modules())
        if (m->Buffer() == top) return m;
    return {};
}

IPtr<IOTASourceEditor> currentSourceEditor()
{
    const IPtr<TEditBuffer> top = topBuffer();
    if (!top) return {};
    const IPtr<TDocumentModule> m = currentModule();
    return IPtr<IOTASourceEditor>(new TSourceEditor(top, m ? m->FileName() : top->GetFileName()));
}

IPtr<TDocumentModule> createModule(const QString& FileName, const QString& Text, const IPtr<IInterface>& Creator)
{
    // For a name already listed, Text and Creator are ignored and the existing module is just
    // brought to the front.
    IPtr<TDocumentModule> m = findModule(FileName);
    if (!m) {
        m = IPtr<TDocumentModule>(new TDocumentModule(FileName, Text, QDateTime()));
        // Set before the gauntlet, so handlers can already ask for the creator.
        m->SetCreator(Creator);
        modules().append(m);
        runModuleHandlerGauntlet(IPtr<IInterface>(m));
    }
    bringEditorToFront(m->Buffer());
    moduleActivatedEvent().Send();
    return m;
}

IPtr<TDocumentModule> showModule(const QString& FileName)
{
    IPtr<TDocumentModule> m = openModule(FileName);
    bringEditorToFront(m->Buffer());
    showModuleViews(m.get());
    moduleActivatedEvent().Send();
    return m;
}

TGuardedEvent<>& moduleActivatedEvent()
{
    static auto* e = new TGuardedEvent<>(QStringLiteral("EvModuleActivated"));
    return *e;
}

TGuardedEvent<const QString&>& moduleModifiedEvent()
{
    static auto* e = new TGuardedEvent<const QString&>(QStringLiteral("EvModuleModified"));
    return *e;
}

// Matches without regard to case and returns the canonical spelling, or a null string for other
// names.
QString FindFileFilter(const QString& Name)
{
    static const QString utf8 = QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8");
    return Name.compare(utf8, Qt::CaseInsensitive) == 0 ? utf8 : QString();
}

} // namespace kx

namespace kx {

RegistrationHandle addModuleInterfaceProvider(TModuleInterfaceProvider Provider)
{
    static int lastId = 0;
    std::lock_guard g(dmProvidersLock());
    // Ids are not reused, so a handle removes only its own entry even if the same provider was
    // added twice.
    const int id = ++lastId;
    dmProviders().append({id, std::move(Provider)});
    return RegistrationHandle([id] {
        std::lock_guard g(dmProvidersLock());
        dmProviders().removeIf([id](const ModuleProviderEntry& e) { return e.Id == id; });
    });
}

} // namespace kx
