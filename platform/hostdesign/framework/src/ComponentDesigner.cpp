// The component-designer framework: designers, their environment, custom
// modules, palette templates, top-levels handlers and framework actions.
#include "hostdesign/ComponentDesigner.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/IDEActions.h"

#include "hostcore/Registrations.h"
#include "rtl/SysUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace {

// Designers, top-levels handlers, palette templates and actions are kept in one shared state
// behind a single lock. Searches by name or extension and EnumActions run on a copy, so the code
// they call does so without the lock held. The add functions in namespace kx enter an item and
// also record its removal, so it can leave through its handle or through its registration record.
// Designers reach their environment through a wrapper that logs exceptions and answers default
// values. A custom module is chosen by walking from the root's class up to the nearest ancestor
// with a recorded module class.
Q_LOGGING_CATEGORY(lcDesigners, "kx.hostdesign.designers")

// ---- environment ----------------------------------------------------------------

class THostDesignEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    // "Unit1.zuv" -> "Unit1.~zuv".
    QString GetBackupName(const QString& FileName) override
    {
        const QFileInfo fi(FileName);
        // Only the part after the last dot counts, so "a.tar.gz" becomes "a.tar.~gz". The
        // directory is kept, as the cut is made in the full name.
        const QString suffix = fi.suffix();
        if (suffix.isEmpty()) return FileName + QStringLiteral(".~");
        return FileName.left(FileName.size() - suffix.size()) + QLatin1Char('~') + suffix;
    }
    QPoint GetDefaultPosition() override { return GetMainWindowRect().topLeft() + QPoint(100, 100); }
    // Answers the usable area of the primary screen, not the bounds of a window.
    QRect GetMainWindowRect() override
    {
        // Screens exist only under a QGuiApplication. In a console process, or with no screen, the
        // fixed rectangle below is used and the default position becomes (100, 100).
        QScreen* screen =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    // This is the current time as a file date; no file is looked at.
    int GetFileAge() override { return DateTimeToFileDate(Now()); }
    void PostDrop() override {}
};

// Forwards each call to the inner environment through guard, so a failing environment does not
// throw its Exception or std::exception into a designer.
class TProtectedEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    explicit TProtectedEnvironment(IPtr<IDesignEnvironment> inner) : inner_(std::move(inner)) {}
    QString GetBackupName(const QString& FileName) override
    {
        return guard<QString>([&] { return inner_->GetBackupName(FileName); });
    }
    QPoint GetDefaultPosition() override
    {
        return guard<QPoint>([&] { return inner_->GetDefaultPosition(); });
    }
    QRect GetMainWindowRect() override
    {
        return guard<QRect>([&] { return inner_->GetMainWindowRect(); });
    }
    int GetFileAge() override
    {
        return guard<int>([&] { return inner_->GetFileAge(); });
    }
    void PostDrop() override
    {
        // guard has to return a value, so calls without a result return a 0 that nobody reads.
        guard<int>([&] {
            inner_->PostDrop();
            return 0;
        });
    }
    void ActivateInspector(QChar Ch, const IPtr<IActivatable>& ReturnTo) override
    {
        guard<int>([&] {
            inner_->ActivateInspector(Ch, ReturnTo);
            return 0;
        });
    }

private:
    // Answers T() when there is no inner environment or the call throws: an empty string, the
    // point (0, 0), an empty rectangle or 0. A caller cannot tell these from real answers except
    // by the log. Exceptions of other types pass through.
    template <class T, class F>
    T guard(F call)
    {
        if (!inner_) return T();
        try {
            return call();
        } catch (const Exception& e) {
            qCWarning(lcDesigners) << "design environment:" << e.Message();
        } catch (const std::exception& e) {
            qCWarning(lcDesigners) << "design environment:" << e.what();
        }
        return T();
    }
    IPtr<IDesignEnvironment> inner_;
};

struct State {
    // Recursive because Add calls a designer's GetName while holding it, and that code may call
    // back into these functions on the same thread.
    std::recursive_mutex lock;
    IPtr<IDesignEnvironment> environment;
    QList<IPtr<IComponentDesigner>> designers;
    QList<IPtr<ITopLevelsHandler>> topLevels;
    QList<TPaletteTemplate> templates;
    // A framework's actions record and the object that answers for it.
    struct FrameworkActions {
        QString first;
        TDesignRecordClassInfo const* second;
        // Not owned, and may be null; FrameworkIDEActions then falls back to the host's actions.
        const TIDEActions* object;
    };
    QList<FrameworkActions> frameworkActions;
    QList<TRegisteredAction> actions;
};

State& state()
{
    static State* s = new State; // outlives the packages that unload at exit
    return *s;
}

// ---- the designer list ----------------------------------------------------------

class TDesignerList : public TInterfacedObject, public IDesignerList {
public:
    KX_INTERFACES(IDesignerList)
    void Add(const IPtr<IComponentDesigner>& Designer) override
    {
        if (!Designer) return;
        std::lock_guard g(state().lock);
        auto& list = state().designers;
        const QString name = Designer->GetName();
        // A designer with the same name, ignoring case, is replaced in its place, so names stay
        // unique and the other indexes do not move.
        for (auto& d : list)
            if (d->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                d = Designer;
                return;
            }
        list << Designer;
    }
    void Remove(const IPtr<IComponentDesigner>& Designer) override
    {
        std::lock_guard g(state().lock);
        state().designers.removeAll(Designer);
    }
    int Count() override
    {
        std::lock_guard g(state().lock);
        return int(state().designers.size());
    }
    IPtr<IComponentDesigner> Get(int Index) override
    {
        std::lock_guard g(state().lock);
        // The list can shrink between a caller's Count and Get, so an index out of range answers
        // null.
        return Index >= 0 && Index < state().designers.size() ? state().designers[Index] : IPtr<IComponentDesigner>();
    }
    IPtr<IComponentDesigner> FindByName(const QString& Name) override
    {
        return find(
            [&](const IPtr<IComponentDesigner>& d) { return d->GetName().compare(Name, Qt::CaseInsensitive) == 0; });
    }
    IPtr<IComponentDesigner> FindByExtension(const QString& Extension) override
    {
        QString ext = Extension;
        // ".zuv" and "zuv" find the same designer. The designer's own extension is compared as it
        // stands, so it should carry no dot.
        if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
        return find([&](const IPtr<IComponentDesigner>& d) {
            return d->GetExtension().compare(ext, Qt::CaseInsensitive) == 0;
        });
    }

private:
    template <class P>
    IPtr<IComponentDesigner> find(P pred)
    {
        // The predicate calls into designers, so it runs on a copy after the lock is released. The
        // copied pointers keep the designers alive meanwhile.
        QList<IPtr<IComponentDesigner>> copy;
        {
            std::lock_guard g(state().lock);
            copy = state().designers;
        }
        for (const auto& d : copy)
            if (pred(d)) return d;
        return {};
    }
};

// Starts with the class itself and then climbs its parents, so a class without a record of its own
// uses that of its closest recorded ancestor. Null when the whole chain has none.
TPersistentClass nearestRecordedClass(TPersistentClass cls)
{
    for (TPersistentClass c = cls; c; c = c->Parent)
        if (GetCustomModuleClass(c)) return c;
    return nullptr;
}

const TDesignRecordClassInfo kPlainCustomModule{QStringLiteral("TCustomModule"), {}};

} // namespace

// An environment that is already wrapped is returned as it is, so passing it on repeatedly does
// not stack wrappers. Null is wrapped too, which gives an object that answers defaults.
IPtr<IDesignEnvironment> ProtectEnvironment(const IPtr<IDesignEnvironment>& environment)
{
    if (dynamic_cast<TProtectedEnvironment*>(environment.get())) return environment;
    return IPtr<IDesignEnvironment>(new TProtectedEnvironment(environment));
}

// environment_ is therefore set even when Environment is null.
TComponentDesigner::TComponentDesigner(QString Name, const IPtr<IDesignEnvironment>& Environment)
    : name_(std::move(Name)), environment_(ProtectEnvironment(Environment))
{}

// This and the two functions below are the defaults for a designer that does not support that way
// of making a root: they answer null.
IPtr<IRoot> TComponentDesigner::CreateRoot(const IPtr<IInterface>&, const QString&, bool, const QString&,
                                           const QString&, const QString&, const IPtr<IRoot>&, const QString&)
{
    return {};
}

IPtr<IRoot> TComponentDesigner::CreateFromStream(const IPtr<IInterface>&, const QString&, const QString&,
                                                 const TDatedStream&, const IPtr<IRoot>&, const QString&)
{
    return {};
}

IPtr<IRoot> TComponentDesigner::CreateNewRoot(const IPtr<IInterface>&, const QString&, const IPtr<IInterface>&,
                                              const IPtr<IRoot>&, const QString&)
{
    return {};
}

TComponentDesigner::~TComponentDesigner() = default;

IPtr<IDesignerList> Designers()
{
    // The object holds no data of its own; it works on the designers in the shared state.
    static IPtr<IDesignerList> list(new TDesignerList);
    return list;
}

// Calls Proc at once and does not keep it, so it gets the host environment that is current at this
// moment.
void RegisterInitializeDesigner(const TInitializeDesignerProc& Proc)
{
    if (!Proc) return;
    Proc(ProtectEnvironment(kx::hostDesignEnvironment()));
}

// ---- custom modules ---------------------------------------------------------------

TCustomModule::TCustomModule(TComponent* Root, const IPtr<IDesigner>& Designer) : root_(Root), designer_(Designer) {}
TCustomModule::~TCustomModule() = default;

// Null without a root, or when neither its class nor an ancestor has a module class recorded.
IPtr<TCustomModule> CreateCustomModule(TComponent* Root, const IPtr<IDesigner>& Designer)
{
    if (!Root) return {};
    TPersistentClass cls = nearestRecordedClass(ClassOf(*Root));
    if (!cls) return {};
    TCustomModuleClass module = GetCustomModuleClass(cls);
    // The record's own creator is preferred; a record without one gets the base TCustomModule.
    if (module->CreateModule) return IPtr<TCustomModule>(module->CreateModule(Root, Designer));
    return IPtr<TCustomModule>(new TCustomModule(Root, Designer));
}

TCustomModuleClass PlainCustomModuleClass() { return &kPlainCustomModule; }

// ---- palette templates -------------------------------------------------------------

void AddPaletteTemplate(const TPaletteTemplate& Template)
{
    TPaletteTemplate t = Template;
    // Replaces whatever package the caller filled in by the one being loaded or run now, as
    // kx::currentPackage() reports it.
    t.Package = kx::currentPackage();
    std::lock_guard g(state().lock);
    auto& list = state().templates;
    // A later template for the same class name, ignoring case, replaces the earlier one and moves
    // to the end of the list.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TPaletteTemplate& x) {
                                  return x.ClassName.compare(t.ClassName, Qt::CaseInsensitive) == 0;
                              }),
               list.end());
    list << t;
    const QString className = t.ClassName;
    // The record's removal takes the template away when its package goes.
    kx::recordRegistration(QStringLiteral("palette template"), className, [className] {
        std::lock_guard g(state().lock);
        auto& l = state().templates;
        l.erase(std::remove_if(l.begin(), l.end(),
                               [&](const TPaletteTemplate& x) {
                                   return x.ClassName.compare(className, Qt::CaseInsensitive) == 0;
                               }),
                l.end());
    });
}

// Returns a copy, so the caller can go through it without the lock while templates come and go.
QList<TPaletteTemplate> PaletteTemplates()
{
    std::lock_guard g(state().lock);
    return state().templates;
}

// ---- top-levels handlers -----------------------------------------------------------

QList<IPtr<ITopLevelsHandler>> TopLevelsHandlers()
{
    std::lock_guard g(state().lock);
    return state().topLevels;
}

// ---- framework actions -------------------------------------------------------------

void RegisterActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions)
{
    RegisterActionsInFramework(Framework, Actions, nullptr);
}

void RegisterActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions,
                                const TIDEActions* Object)
{
    std::lock_guard g(state().lock);
    auto& list = state().frameworkActions;
    // There is one entry per framework, and a new registration overwrites both of its parts.
    // Registering without an object therefore also clears an object set earlier.
    for (auto& e : list)
        if (e.first.compare(Framework, Qt::CaseInsensitive) == 0) {
            e.second = Actions;
            e.object = Object;
            return;
        }
    list.append({Framework, Actions, Object});
}

// The reference is used after the lock is released, so a registered object must outlive its users.
// An unknown framework, or one registered without an object, gets the host's actions.
const TIDEActions& FrameworkIDEActions(const QString& Framework)
{
    std::lock_guard g(state().lock);
    for (const auto& e : state().frameworkActions)
        if (e.first.compare(Framework, Qt::CaseInsensitive) == 0 && e.object) return *e.object;
    return HostIDEActions();
}

// Unlike FrameworkIDEActions there is no fallback: an unknown framework gives null.
TDesignRecordClassInfo const* FrameworkActions(const QString& Framework)
{
    std::lock_guard g(state().lock);
    for (const auto& e : state().frameworkActions)
        if (e.first.compare(Framework, Qt::CaseInsensitive) == 0) return e.second;
    return nullptr;
}

// Null classes are skipped. Repeated registrations are kept as separate entries, so a class can
// appear under several categories.
void RegActions(const QString& Category, const QList<TPersistentClass>& Classes)
{
    std::lock_guard g(state().lock);
    for (TPersistentClass c : Classes)
        if (c) state().actions.append({Category, c});
}

// Removes the classes from every category at once.
void UnRegActions(const QList<TPersistentClass>& Classes)
{
    std::lock_guard g(state().lock);
    auto& list = state().actions;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TRegisteredAction& a) { return Classes.contains(a.ActionClass); }),
               list.end());
}

void EnumActions(const std::function<void(const QString& Category, TPersistentClass ActionClass)>& Proc)
{
    // Proc runs on a copy without the lock, so it may register or unregister actions; such changes
    // show only in the next enumeration.
    QList<TRegisteredAction> copy;
    {
        std::lock_guard g(state().lock);
        copy = state().actions;
    }
    for (const TRegisteredAction& a : copy) Proc(a.Category, a.ActionClass);
}

TComponent* CreateAction(TComponent* Owner, TPersistentClass ActionClass)
{
    if (!ActionClass || !ActionClass->Create) return nullptr;
    return ActionClass->Create(Owner);
}

namespace kx {

namespace {
// Gives an item that is already in the list two ways out: the registration record and the returned
// handle. Both remove by identity, so the second to run finds nothing. The list is captured by
// reference and must outlive both, which holds for the lists in state(), as that is not freed.
template <class T>
RegistrationHandle listHandle(const QString& kind, const QString& name, QList<IPtr<T>>& list, const IPtr<T>& item)
{
    const RegistrationId id = recordRegistration(kind, name, [&list, item] {
        std::lock_guard g(state().lock);
        list.removeAll(item);
    });
    return RegistrationHandle([&list, item, id] {
        {
            std::lock_guard g(state().lock);
            list.removeAll(item);
        }
        // With the item gone, its record is dropped too, so the removal does not run again later.
        forgetRegistration(id);
    });
}
} // namespace

// Removal goes by identity: if another designer of the same name has since taken the place,
// dropping this handle leaves that one registered.
RegistrationHandle addDesigner(const IPtr<IComponentDesigner>& Designer)
{
    if (!Designer) return {};
    Designers()->Add(Designer);
    return listHandle(QStringLiteral("designer"), Designer->GetName(), state().designers, Designer);
}

RegistrationHandle addTopLevelsHandler(const IPtr<ITopLevelsHandler>& Handler)
{
    if (!Handler) return {};
    {
        std::lock_guard g(state().lock);
        state().topLevels << Handler;
    }
    return listHandle(QStringLiteral("top-levels handler"), QString(), state().topLevels, Handler);
}

RegistrationHandle addActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions)
{
    return addActionsInFramework(Framework, Actions, nullptr);
}

RegistrationHandle addActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions,
                                         const TIDEActions* Object)
{
    RegisterActionsInFramework(Framework, Actions, Object);
    // Removes the entry only if it still holds these Actions. When record A for a framework was
    // overwritten by record B, dropping A's handle leaves B in place.
    auto drop = [Framework, Actions] {
        std::lock_guard g(state().lock);
        auto& list = state().frameworkActions;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& e) {
                                      return e.second == Actions
                                             && e.first.compare(Framework, Qt::CaseInsensitive) == 0;
                                  }),
                   list.end());
    };
    const RegistrationId id = recordRegistration(QStringLiteral("framework actions"), Framework, drop);
    return RegistrationHandle([drop, id] {
        drop();
        forgetRegistration(id);
    });
}

// The default environment is made on the first request and then shared; one set earlier is used
// instead.
IPtr<IDesignEnvironment> hostDesignEnvironment()
{
    std::lock_guard g(state().lock);
    if (!state().environment) state().environment = IPtr<IDesignEnvironment>(new THostDesignEnvironment);
    return state().environment;
}

// Null brings the default back at the next request. Designers made earlier keep the environment
// they were given.
void setHostDesignEnvironment(const IPtr<IDesignEnvironment>& Environment)
{
    std::lock_guard g(state().lock);
    state().environment = Environment;
}

} // namespace kx
