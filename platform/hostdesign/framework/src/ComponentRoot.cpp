// The host's design roots.
#include "hostdesign/ComponentRoot.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/DesignerStructure.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/SourceModules.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QLoggingCategory>

#include <mutex>
#include <utility>

namespace {

// Keeps the life of a design root from opening to closing and tells the registered listeners about
// it. Open reads or makes the root component, puts it into a host form and only then lists the
// root as open; Close and the destructor take it out of the lists again. The active root, the list
// of open roots and the kept source modules are process-wide and hold bare root pointers, so a
// root must leave all of them before it is gone. Selection, deletion and the root lookups work on
// the component tree that Open made.
Q_LOGGING_CATEGORY(lcRoots, "kx.hostdesign.roots")

IRoot* gActiveRoot = nullptr;

// The source modules the host keeps for open roots whose module is not
// one of its own: the module services' current module follows the root
// in front, as it follows an editor.  A kept module looks its root's
// designer up while the root lives and does not keep it alive.
QHash<IRoot*, IPtr<kx::TSourceModule>>& rootModules()
{
    // Never freed, so a root destroyed late at process exit can still take its entry out.
    static auto* modules = new QHash<IRoot*, IPtr<kx::TSourceModule>>;
    return *modules;
}

// A root whose module is already a TSourceModule gets that one and nothing is kept. For any other
// root the first call makes a module and later calls return the same one. The reference into the
// hash must stay valid until the return, so nothing in between may add or remove entries.
IPtr<kx::TSourceModule> sourceModuleOf(IRoot* Root)
{
    const IPtr<IInterface> module = Root->GetModule();
    if (auto* own = dynamic_cast<kx::TSourceModule*>(module.get())) return IPtr<kx::TSourceModule>(own);
    IPtr<kx::TSourceModule>& kept = rootModules()[Root];
    if (!kept) {
        const auto files = Supports<IOTAModuleFiles>(module);
        // A module that can name its files decides the unit name; otherwise the root's own file
        // name serves for both unit and form.
        const QString unit = files ? files->GetFileName() : Root->GetFileName();
        kept = IPtr<kx::TSourceModule>(new kx::TSourceModule(unit, Root->GetFileName()));
        if (kx::TFormEditor* editor = kept->FormEditor())
            editor->SetDesignerLookup([Root]() -> IPtr<IDesigner> {
                // Root may be a dead pointer by now, so it is first looked up by address and used
                // only if its entry is still there. forgetRootModule removes the entry, after
                // which the lookup answers with no designer.
                auto* const internal = rootModules().contains(Root) ? dynamic_cast<IInternalRoot*>(Root) : nullptr;
                return internal ? internal->GetRootDesigner() : IPtr<IDesigner>();
            });
    }
    return kept;
}

// A closing root's kept module closes with it (and stops being current).
void forgetRootModule(IRoot* Root)
{
    // The entry is taken out before Close runs, so a designer lookup made during the closing
    // already finds none.
    if (const IPtr<kx::TSourceModule> kept = rootModules().take(Root)) kept->Close();
}
// The open roots, in the order they opened.
QList<TComponentRoot*> gOpenRoots;

// Restores the class group active before, also when the body raises.
struct ClassGroupScope {
    explicit ClassGroupScope(TPersistentClass group) : previous(ActivateClassGroup(group)) {}
    ~ClassGroupScope() { ActivateClassGroup(previous); }
    TPersistentClass previous;
};

QString classNameOf(TComponent* c)
{
    const TPersistentClass cls = c ? ClassOf(*c) : nullptr;
    return cls ? QString::fromUtf8(cls->ClassName) : QString();
}

std::mutex gNotificationsLock;
// Lives as long as the process: a package's handle may take its listener
// away at exit, after function-local statics are gone.
QList<IPtr<IDesignNotification>>& notifications()
{
    static auto* list = new QList<IPtr<IDesignNotification>>;
    return *list;
}

} // namespace

void NotifyDesignNotifications(const std::function<void(IDesignNotification&)>& Call)
{
    // The list is copied under the lock and called without it, so a listener can add or remove
    // registrations from inside its call without a deadlock. The copy also holds the listeners for
    // the whole round: one removed meanwhile is still called this time.
    QList<IPtr<IDesignNotification>> listeners;
    {
        std::lock_guard g(gNotificationsLock);
        listeners = notifications();
    }
    for (const IPtr<IDesignNotification>& l : listeners) Call(*l);
}

namespace kx {
RegistrationHandle addDesignNotification(const IPtr<IDesignNotification>& Listener)
{
    if (!Listener) return {};
    {
        std::lock_guard g(gNotificationsLock);
        notifications() << Listener;
    }
    // Serves both the recorded registration and the handle. Running it a second time finds nothing
    // to remove.
    const auto remove = [Listener] {
        std::lock_guard g(gNotificationsLock);
        notifications().removeAll(Listener);
    };
    const RegistrationId id = recordRegistration(QStringLiteral("design notification"), QString(), remove);
    return RegistrationHandle([remove, id] {
        remove();
        forgetRegistration(id);
    });
}
} // namespace kx

namespace kx {
namespace {
IDesignWindow* gSelectionSource = nullptr;
} // namespace

void setDesignerSelection(const IPtr<IDesigner>& Designer, const IPtr<IDesignWindow>& Source,
                          const IPtr<IDesignerSelections>& Selection)
{
    if (!Designer) return;
    // The source can be asked for through selectionChangeSource while SetSelections runs. Nested
    // calls put the outer source back, also when an exception passes through, so outside such a
    // call it is null.
    IDesignWindow* const outer = std::exchange(gSelectionSource, Source.get());
    try {
        Designer->SetSelections(Selection);
    } catch (...) {
        gSelectionSource = outer;
        throw;
    }
    gSelectionSource = outer;
}

IDesignWindow* selectionChangeSource() { return gSelectionSource; }
} // namespace kx

IRoot* ActiveRoot() { return gActiveRoot; }

bool InternalEmbeddedDesigner()
{
    IPtr<IOTAServices> services = Supports<IOTAServices>(KestrixIDEServices());
    IPtr<IOTAEnvironmentOptions> options =
        services ? services->GetEnvironmentOptions() : IPtr<IOTAEnvironmentOptions>();
    const QVariant value = options ? options->GetOptionValue(QStringLiteral("InternalEmbeddedDesigner")) : QVariant();
    // A missing service, missing options or an unset value all count as true; only a stored value
    // that converts to false turns it off.
    return !value.isValid() || value.toBool();
}
void ActivateRoot(IRoot* Root)
{
    // Set first, so that code reached from the calls below already sees the new root as active.
    // With a null Root the current source module and the Structure view stay as they are, but the
    // event is still sent.
    gActiveRoot = Root;
    if (Root) {
        kx::setCurrentSourceModule(sourceModuleOf(Root));
        // The Structure view shows the active root.
        ShowActivatedDesigner(Supports<IDesigner>(Root));
    }
    RootActivatedDesignerEvent().Send(Root, Root);
}

kx::TGuardedEvent<IInterface*, IRoot*>& RootActivatedDesignerEvent()
{
    // The event is made on first use with the host's handler already added, so no caller can get
    // it without that handler.
    static auto* e = [] {
        auto* event = new kx::TGuardedEvent<IInterface*, IRoot*>(QStringLiteral("EvRootActivatedDesigner"));
        // The host's own part: a designer without a root leaves none active.
        event->Add([](IInterface*, IRoot* Root) {
            if (!Root) gActiveRoot = nullptr;
        });
        return event;
    }();
    return *e;
}

namespace {
QList<TDesignerCommand>& commandsRun()
{
    static QList<TDesignerCommand> run;
    return run;
}
kx::TDesignerCommandHandler& commandHandler()
{
    static kx::TDesignerCommandHandler handler;
    return handler;
}
} // namespace

void RunDesignerCommand(TDesignerCommand Command, IDesigner* Designer)
{
    // Recorded before the handler is looked at, so a command counts as run even when no handler is
    // set.
    commandsRun().append(Command);
    // Works on a copy, so a handler may replace itself through setDesignerCommandHandler while it
    // runs.
    if (const kx::TDesignerCommandHandler handler = commandHandler()) handler(Command, Designer);
}

namespace kx {
QList<TDesignerCommand> designerCommandsRun() { return commandsRun(); }
void clearDesignerCommandsRun() { commandsRun().clear(); }
TDesignerCommandHandler setDesignerCommandHandler(TDesignerCommandHandler Handler)
{
    // Returns the handler that was set before, so a caller can put it back later.
    return std::exchange(commandHandler(), std::move(Handler));
}
} // namespace kx

void TComponentRoot::ActivateSurface(bool Activating)
{
    // Losing activation changes nothing here: the root stays the active one until another is
    // activated or it closes.
    if (Activating) ActivateRoot(this);
}

TComponentRoot::TComponentRoot(const IPtr<IComponentDesigner>& Designer, const IPtr<IInterface>& Module,
                               QString FileName, bool Existing, std::optional<TDatedStream> RootStream,
                               std::optional<TDatedStream> DesignStream, QString RootName, QString Ancestor,
                               QString FileSystem, const IPtr<IRoot>& ARoot, QString ViewName)
    : TRootDesigner(nullptr), designer_(Designer), module_(Module), fileName_(std::move(FileName)), existing_(Existing),
      rootStream_(std::move(RootStream)), designStream_(std::move(DesignStream)), rootName_(std::move(RootName)),
      ancestor_(std::move(Ancestor)), fileSystem_(std::move(FileSystem)), masterRoot_(ARoot),
      viewName_(std::move(ViewName))
{
    // Captures the bare this and makes the interface pointer for each call; an owning pointer
    // stored in the root's own callback would keep the root alive.
    OnSelectionChanged = [this](const IPtr<IDesignerSelections>& selection) {
        const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
        NotifyDesignNotifications([&](IDesignNotification& n) { n.SelectionChanged(self, selection); });
    };
}

void TComponentRoot::Modified()
{
    TRootDesigner::Modified();
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(self); });
}

TComponent* TComponentRoot::CreateComponent(TPersistentClass cls)
{
    TComponent* made = TRootDesigner::CreateComponent(cls);
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemInserted(self, made); });
    return made;
}

TComponent* TComponentRoot::CreateComponentPos(TPersistentClass ComponentClass, int X, int Y)
{
    (void)X;
    (void)Y;
    // Without an open root or a class nothing is made. Creation goes through CreateComponent, so
    // listeners hear of the new component before it is selected.
    if (!root_ || !ComponentClass) return nullptr;
    TComponent* made = CreateComponent(ComponentClass);
    if (made) SelectComponent(made);
    return made;
}

TComponentRoot::~TComponentRoot()
{
    // Covers a root that goes away without Close; after a Close these steps find nothing left to
    // do. Listeners are not told here.
    listAsModuleDesigner(false);
    if (gActiveRoot == static_cast<IRoot*>(this)) gActiveRoot = nullptr;
    forgetRootModule(this);
}

IPtr<IDesignEnvironment> TComponentRoot::Environment() const
{
    return designer_ ? designer_->GetEnvironment() : IPtr<IDesignEnvironment>();
}

void TComponentRoot::Open()
{
    // Opening an open root does nothing, so its component and form are not made twice.
    if (root_) return;
    std::unique_ptr<TComponent> root;
    {
        // The root's class group is active only while the root is made, so class names are
        // resolved in that group and the former one is back before the form is built.
        ClassGroupScope group(ClassGroup());
        try {
            root = rootStream_ ? ReadRoot(rootStream_->Data) : NewRoot();
        } catch (const Exception& e) {
            // The host hears of it; whatever it answers, no half-read root
            // is kept.
            FormReadError(e.Message());
            throw;
        }
    }
    // The given name is for a newly made root; one read from a stream keeps the name it was read
    // with.
    if (!rootName_.isEmpty() && !rootStream_) root->SetName(rootName_);
    root_ = std::move(root);
    SetRoot(root_.get());
    try {
        CreateHostForm();
        if (form_) {
            form_->SetDesigner(IPtr<IDesigner>(static_cast<IDesigner*>(this)));
            form_->SetDesigning(true);
            // Default bounds are for a truly new root: one with a stream, or marked as existing,
            // is left as it is.
            if (!rootStream_ && !existing_) DefaultBounds();
            CreateSurface();
        }
    } catch (...) {
        // Undoes the half-done opening in reverse: the form goes first, then the designer lets go
        // of the root, then the root is freed. With root_ empty again, a later Open can start
        // afresh.
        CloseDesignerForm();
        form_ = nullptr;
        SetRoot(nullptr);
        root_.reset();
        throw;
    }
    // Comes after the steps guarded above, so a root whose form could not be made never shows up
    // in the lists.
    listAsModuleDesigner(true);
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    // The flag is false for a real opening or closing and true when the root wakes from or enters
    // dormancy.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(self, false); });
    qCDebug(lcRoots) << "root opened" << fileName_ << (root_ ? root_->Name() : QString());
}

std::unique_ptr<TComponent> TComponentRoot::NewRoot()
{
    const TPersistentClass cls = GetClass(ancestor_);
    // An unknown class and a class that cannot be created both end here. The root made below has
    // no owner component, so the returned pointer alone owns it.
    if (!cls || !cls->Create) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ancestor_));
    return std::unique_ptr<TComponent>(cls->Create(nullptr));
}

std::unique_ptr<TComponent> TComponentRoot::ReadRoot(const QByteArray& Stream)
{
    // A root of its unit's own class is made as the ancestor the unit or
    // the creator names.
    return kx::readDesignRoot(Stream, kx::rootAncestors(fileName_, Stream, ancestor_));
}

int TComponentRoot::FormReadError(const QString& Message)
{
    qCWarning(lcRoots) << "error reading" << fileName_ << Message;
    return 1;
}

void TComponentRoot::Show()
{
    // A dormant root gets its state back before its form is shown; Hide does not wake it.
    Resurrect();
    if (form_) form_->Show();
}

void TComponentRoot::ShowAs(int WindowState)
{
    Resurrect();
    if (form_) form_->ShowAs(WindowState);
}

void TComponentRoot::Hide()
{
    if (form_) form_->Hide();
}

void TComponentRoot::Close()
{
    // Listeners are told first, while the root component and form still exist. A second Close
    // finds root_ empty and tells them nothing.
    if (root_) {
        const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
        NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(self, false); });
    }
    listAsModuleDesigner(false);
    if (gActiveRoot == static_cast<IRoot*>(this)) gActiveRoot = nullptr;
    forgetRootModule(this);
    ClearSelection();
    CloseDesignerForm();
    DestroyRoot();
}

void TComponentRoot::DestroyRoot()
{
    // The designer must let go of the root before it is freed, or it would be left with a dangling
    // pointer.
    SetRoot(nullptr);
    root_.reset();
}

void TComponentRoot::GoDormant()
{
    if (dormant_) return;
    // The state is saved before the listeners hear of the closing; a second call returns above, so
    // it does not save again.
    SaveDormantState();
    dormant_ = true;
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(self, true); });
}

void TComponentRoot::Resurrect()
{
    if (!dormant_) return;
    // Cleared before restoring, so a Show reached during the restore does not start another one.
    dormant_ = false;
    RestoreDormantState();
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(self, true); });
}

QByteArray TComponentRoot::WriteToStream(const QString& ViewName)
{
    // A root writes itself when asked for its own view name. Otherwise the master's table decides:
    // if a "Phone" view is asked for "Tablet", it goes to its master, finds the open "Tablet" root
    // and calls that with "Tablet", which then matches here. Passing a view its own name ends the
    // recursion after one step.
    if (ViewName == viewName_) return root_ ? WriteRootComponent(*root_) : QByteArray();
    // Another view of the same form: the master finds it by name; an
    // unknown name or the first place is the master view.
    auto* master = masterRoot_ ? dynamic_cast<TComponentRoot*>(masterRoot_.get()) : this;
    TComponentRoot* view = master ? master->viewRoots_.value(ViewName) : nullptr;
    if (!view || master->views_.indexOf(ViewName) < 0) view = master;
    // Reached with no view when the master is not a TComponentRoot; the root then writes itself.
    // Without a root component the result is empty.
    if (!view || view == this) return root_ ? WriteRootComponent(*root_) : QByteArray();
    return view->WriteToStream(view->viewName_);
}

void TComponentRoot::AddView(const QString& Name)
{
    // Empty and repeated names are ignored. A name stays listed after its view closes;
    // WriteToStream then falls back to the master, as viewRoots_ no longer has it.
    if (!Name.isEmpty() && !views_.contains(Name)) views_ << Name;
}

// ---- selection, delete and undelete -----------------------------------------------

int TComponentRoot::SelectionCount()
{
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    GetSelections(list);
    return list->GetCount();
}

TComponent* TComponentRoot::Selected(int Index)
{
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    GetSelections(list);
    // An index out of range and a selected object that is not a component both give null, so
    // callers must check.
    return Index >= 0 && Index < list->GetCount() ? dynamic_cast<TComponent*>(list->Get(Index)) : nullptr;
}

bool TComponentRoot::RootSelected()
{
    for (int i = 0, n = SelectionCount(); i < n; ++i)
        if (root_ && Selected(i) == root_.get()) return true;
    return false;
}

QByteArray TComponentRoot::StreamSelection()
{
    QByteArray out;
    for (int i = 0, n = SelectionCount(); i < n; ++i) {
        TComponent* c = Selected(i);
        // The root itself is never streamed. With the root and two buttons selected, the result is
        // two blocks, each starting with the signature, and one closing zero byte; with nothing
        // but the root it is the zero byte alone.
        if (!c || c == root_.get()) continue;
        out += QByteArray("TPF0", 4);
        WriteComponent(out, *c, root_.get());
    }
    out += char(0);
    return out;
}

void TComponentRoot::DeleteSelection()
{
    if (!root_) return;
    // Guarded pointers, because deleting one component can delete others further down the list.
    QList<QPointer<TComponent>> doomed;
    for (int i = 0, n = SelectionCount(); i < n; ++i)
        if (TComponent* c = Selected(i); c && c != root_.get()) doomed << c;
    // Returns before undelete_ is replaced, so a delete with nothing to remove keeps what an
    // earlier one saved.
    if (doomed.isEmpty()) return;
    // Must come before ClearSelection, since the stream is built from the current selection. The
    // selection is then emptied before the components it refers to are deleted.
    undelete_ = StreamSelection();
    ClearSelection();
    const IPtr<IDesigner> self(static_cast<IDesigner*>(this));
    for (const QPointer<TComponent>& c : doomed) {
        if (!c) continue; // a parent took its children along
        // Sent before the delete, so listeners can still look at the component.
        NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemDeleted(self, c.data()); });
        delete c.data();
    }
    Modified();
}

void TComponentRoot::DoUndelete()
{
    if (undelete_.isEmpty()) return;
    // A copy, so the data being read stays intact whatever happens to undelete_ meanwhile. It is
    // cleared only after reading: a delete can be undone once, but a read that raises leaves it
    // for another try.
    const QByteArray stream = undelete_;
    SelectReadStream(stream);
    undelete_.clear();
    Modified();
}

void TComponentRoot::SelectAll()
{
    if (!root_) return;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    // Takes the components in the root's list and not the root itself.
    for (TComponent* c : root_->ComponentList()) list->Add(c);
    SetSelections(list);
}

// ---- IForm ----------------------------------------------------------------------

QString TComponentRoot::GetFormName() { return root_ ? root_->Name() : rootName_; }

void TComponentRoot::SetFormName(const QString& Name)
{
    if (root_) root_->SetName(Name);
    // Kept even without a root, so a name set before Open is what GetFormName answers and what a
    // newly made root receives.
    rootName_ = Name;
}

QString TComponentRoot::GetFormClassName() { return classNameOf(root_.get()); }

QStringList TComponentRoot::GetAncestorClassNames()
{
    QStringList names;
    const TPersistentClass cls = root_ ? ClassOf(*root_) : nullptr;
    // Starts at the parent, so the root's own class is left out and the nearest ancestor comes
    // first.
    for (TPersistentClass c = cls ? cls->Parent : nullptr; c; c = c->Parent) names << QString::fromUtf8(c->ClassName);
    return names;
}

QStringList TComponentRoot::GetComponentNames()
{
    QStringList names;
    if (root_)
        for (TComponent* c : root_->ComponentList()) names << c->Name();
    return names;
}

bool TComponentRoot::HasComponent(const QString& Name) { return root_ && root_->FindComponent(Name) != nullptr; }

void TComponentRoot::listAsModuleDesigner(bool listed)
{
    // Makes repeated calls harmless: Close and the destructor both unlist, and only the first of
    // them has an effect.
    if (listed == listed_) return;
    listed_ = listed;
    if (listed) ListModuleDesigner(fileName_, static_cast<IForm*>(this));
    else UnlistModuleDesigner(static_cast<IForm*>(this));
    if (listed) gOpenRoots << this;
    else gOpenRoots.removeAll(this);
    // A device view is found through its master while it is open.
    if (auto* master = dynamic_cast<TComponentRoot*>(masterRoot_.get())) {
        if (listed) {
            master->AddView(viewName_);
            master->viewRoots_.insert(viewName_, this);
        } else if (master->viewRoots_.value(viewName_) == this) {
            master->viewRoots_.remove(viewName_);
        }
    }
}

QList<IRoot*> OpenRoots()
{
    QList<IRoot*> roots;
    // Views are skipped, so a form with several open views appears once, through its master.
    for (TComponentRoot* root : gOpenRoots)
        if (!root->IsView() && root->GetRootComponent()) roots << root;
    return roots;
}

IPtr<IDesigner> FindRootDesigner(const TComponent* Root)
{
    if (!Root) return nullptr;
    for (TComponentRoot* root : gOpenRoots)
        if (!root->IsView() && root->GetRootComponent() == Root) return root->GetRootDesigner();
    return nullptr;
}

IRoot* FindRoot(const QString& RootName)
{
    // Goes through the roots in opening order, so of two with the same name the one opened first
    // is found. Case does not matter: "mainform" finds "MainForm".
    for (TComponentRoot* root : gOpenRoots)
        if (!root->IsView() && root->GetRootComponent()
            && root->GetRootComponent()->Name().compare(RootName, Qt::CaseInsensitive) == 0)
            return root;
    return nullptr;
}
