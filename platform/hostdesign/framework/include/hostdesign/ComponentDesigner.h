// The host's component-designer framework: the designers of form files
// (one per framework, found by name and by the extension of its form
// files), the environment the host hands a designer when it starts it, the
// custom modules that build a root's design form, the top-levels handlers
// that tell the host about a framework's top-level windows, and the
// action classes each framework brings.
//
//     void InitializeDesigner(const IPtr<IDesignEnvironment>& env) { ... kx::addDesigner(designer) ... }
//     RegisterInitializeDesigner(InitializeDesigner);   // runs it with the host's environment
//     Designers()->FindByExtension("zuv");
//
// Roots, surfaces and the design-form operations come with the designers
// that design them; what is here is what registers and finds them.
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"

#include "loom/Classes.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
struct IActivatable;
struct IDesignWindow;
struct IRoot;
struct TDatedStream;

namespace kx {
// The host's object inspector takes the keyboard to edit its selected row,
// starting with Ch (nothing typed when Ch is null); when that edit ends,
// ReturnTo comes forward again (ForceActive).  Without an inspector window
// nothing happens.
HOSTDESIGN_EXPORT void activateInspector(QChar Ch, const IPtr<IActivatable>& ReturnTo);
// A window that goes is no longer anyone's return target.
HOSTDESIGN_EXPORT void forgetInspectorReturnTarget(IActivatable* Target);
// Makes Selection the designer's selection on behalf of a design window.
// While the change is told (the design notifications' SelectionChanged),
// selectionChangeSource() answers Source, so the window that made the
// change passes over its own news.
HOSTDESIGN_EXPORT void setDesignerSelection(const IPtr<IDesigner>& Designer, const IPtr<IDesignWindow>& Source,
                                            const IPtr<IDesignerSelections>& Selection);
HOSTDESIGN_EXPORT IDesignWindow* selectionChangeSource();
} // namespace kx

// What the host offers a designer: backup names, where new windows go, the
// main window, the age stamp of new files, and the end of a drop.
struct IDesignEnvironment : IInterface {
    KX_INTERFACE(IDesignEnvironment, IInterface, "{6E0C1B7D-4F2A-4B88-9E53-2A7D8C1F0B64}");
    virtual QString GetBackupName(const QString& FileName) = 0;
    virtual QPoint GetDefaultPosition() = 0;
    virtual QRect GetMainWindowRect() = 0;
    // The packed file age (as FileAge answers) a new file is stamped with.
    virtual int GetFileAge() = 0;
    virtual void PostDrop() = 0;
    // Opens the object inspector for editing, handing the keyboard back to
    // ReturnTo afterwards: the host's inspector.
    virtual void ActivateInspector(QChar Ch, const IPtr<IActivatable>& ReturnTo)
    {
        kx::activateInspector(Ch, ReturnTo);
    }
};

// The environment a designer keeps: the host's, or `environment` made safe
// to call: a null environment answers empty values, and an error inside it
// is logged and answered with an empty value instead of reaching the
// designer.
HOSTDESIGN_EXPORT IPtr<IDesignEnvironment> ProtectEnvironment(const IPtr<IDesignEnvironment>& environment);

// A designer of a framework's roots, as the host sees it.
struct IComponentDesigner : IInterface {
    KX_INTERFACE(IComponentDesigner, IInterface, "{2C8E5A71-93D4-4E0B-B6F2-7A1D5C9E3F08}");
    // The designer's name in the host's list (its class name).
    virtual QString GetName() = 0;
    // The extension of its form files, without the dot ("zuv").
    virtual QString GetExtension() = 0;
    virtual IPtr<IDesignEnvironment> GetEnvironment() = 0;
    virtual bool Active() = 0;
    // The class group roots of the module are read with; null: the
    // designer's own.
    virtual TPersistentClass GetActiveClassGroup(const IPtr<IInterface>& Module) = 0;
    // The units a new component descending from the class needs, each
    // handed to AddUnit.
    virtual void GetUnitNames(const QString& ClassName, const std::function<void(const QString& Unit)>& AddUnit) = 0;
    // The roots of a module (hostdesign/ComponentRoot.h), made closed: of a
    // file (or new, named RootName, of the ancestor class), read from a
    // stream, or made from a module creator's files.  Null from a designer
    // that designs no roots.
    virtual IPtr<IRoot> CreateRoot(const IPtr<IInterface>& Module, const QString& FileName, bool Existing,
                                   const QString& RootName, const QString& Ancestor, const QString& FileSystem,
                                   const IPtr<IRoot>& Root, const QString& ViewName) = 0;
    virtual IPtr<IRoot> CreateFromStream(const IPtr<IInterface>& Module, const QString& FileName,
                                         const QString& FileSystem, const TDatedStream& Stream, const IPtr<IRoot>& Root,
                                         const QString& ViewName) = 0;
    virtual IPtr<IRoot> CreateNewRoot(const IPtr<IInterface>& Module, const QString& FileName,
                                      const IPtr<IInterface>& Creator, const IPtr<IRoot>& Root,
                                      const QString& ViewName) = 0;
    // Makes Selection the selection of Designer on behalf of the design
    // window Source (kx::setDesignerSelection).
    virtual void SetSelection(const IPtr<IDesigner>& Designer, const IPtr<IDesignWindow>& Source,
                              const IPtr<IDesignerSelections>& Selection)
    {
        kx::setDesignerSelection(Designer, Source, Selection);
    }
};

// The base of component designers: a name, the kept environment.
class HOSTDESIGN_EXPORT TComponentDesigner : public TInterfacedObject, public IComponentDesigner {
public:
    KX_INTERFACES(IComponentDesigner)
    TComponentDesigner(QString Name, const IPtr<IDesignEnvironment>& Environment);
    ~TComponentDesigner() override;
    QString GetName() override { return name_; }
    IPtr<IDesignEnvironment> GetEnvironment() override { return environment_; }
    bool Active() override { return false; }
    TPersistentClass GetActiveClassGroup(const IPtr<IInterface>&) override { return nullptr; }
    // None here.
    void GetUnitNames(const QString&, const std::function<void(const QString& Unit)>&) override {}
    // No roots here.
    IPtr<IRoot> CreateRoot(const IPtr<IInterface>&, const QString&, bool, const QString&, const QString&,
                           const QString&, const IPtr<IRoot>&, const QString&) override;
    IPtr<IRoot> CreateFromStream(const IPtr<IInterface>&, const QString&, const QString&, const TDatedStream&,
                                 const IPtr<IRoot>&, const QString&) override;
    IPtr<IRoot> CreateNewRoot(const IPtr<IInterface>&, const QString&, const IPtr<IInterface>&, const IPtr<IRoot>&,
                              const QString&) override;

private:
    QString name_;
    IPtr<IDesignEnvironment> environment_;
};

// The host's list of designers.  A designer added under a name already
// listed takes that entry's place.
struct IDesignerList : IInterface {
    KX_INTERFACE(IDesignerList, IInterface, "{FE5E8AD1-28D6-4D96-B5E7-455A2A8B9FC5}");
    virtual void Add(const IPtr<IComponentDesigner>& Designer) = 0;
    virtual void Remove(const IPtr<IComponentDesigner>& Designer) = 0;
    virtual int Count() = 0;
    virtual IPtr<IComponentDesigner> Get(int Index) = 0;
    // By name or by extension (without the dot), without regard to case;
    // null when none.
    virtual IPtr<IComponentDesigner> FindByName(const QString& Name) = 0;
    virtual IPtr<IComponentDesigner> FindByExtension(const QString& Extension) = 0;
};
HOSTDESIGN_EXPORT IPtr<IDesignerList> Designers();

// A designer's start: the host runs the procedure with its environment
// (the host is up whenever a package registers, so it runs at once).
using TInitializeDesignerProc = std::function<void(const IPtr<IDesignEnvironment>& Environment)>;
HOSTDESIGN_EXPORT void RegisterInitializeDesigner(const TInitializeDesignerProc& Proc);

// ---- custom modules --------------------------------------------------------------

// Custom module attributes, by bit: the first asks for sizing handles of a
// single-control root, the second lets the root have several views.
enum TCustomModuleAttribute { cmaVirtualSize = 0, cmaMultiView = 1 };
using TCustomModuleAttributes = unsigned;

struct ICustomModule : IInterface {
    KX_INTERFACE(ICustomModule, IInterface, "{95B0E3A2-1C7F-4D68-A4E9-3F2B8D6C0E51}");
};

// What a root's custom module says about it: its attributes and verbs, the
// components it takes, whether it nests in other roots.
class HOSTDESIGN_EXPORT TCustomModule : public TInterfacedObject, public ICustomModule {
public:
    KX_INTERFACES(ICustomModule)
    TCustomModule(TComponent* Root, const IPtr<IDesigner>& Designer);
    ~TCustomModule() override;
    TComponent* Root() const { return root_; }
    const IPtr<IDesigner>& Designer() const { return designer_; }
    virtual TCustomModuleAttributes GetAttributes() { return 0; }
    virtual int GetVerbCount() { return 0; }
    virtual QString GetVerb(int) { return {}; }
    virtual void ExecuteVerb(int) {}
    // Raises when the component may not be placed on the root.
    virtual void ValidateComponent(TComponent*) {}
    virtual bool Nestable() { return false; }

private:
    TComponent* root_;
    IPtr<IDesigner> designer_;
};

// The module class recorded for the root's class (the nearest in its class
// chain), made for the root; the plain TCustomModule when the record makes
// none; null when no module is recorded.
HOSTDESIGN_EXPORT IPtr<TCustomModule> CreateCustomModule(TComponent* Root, const IPtr<IDesigner>& Designer);
// The host's plain custom module as a record.
HOSTDESIGN_EXPORT TCustomModuleClass PlainCustomModuleClass();

// ---- palette templates -------------------------------------------------------------

// A component template on the palette: the units it needs, its class and
// the component stream it inserts.
struct TPaletteTemplate {
    QString UnitName;
    QString ClassName;
    QStringList Units;
    QByteArray Stream;
    QString Package;
};
// Adds (or replaces, by class name) a template, credited to the current
// package and taken away with it.
HOSTDESIGN_EXPORT void AddPaletteTemplate(const TPaletteTemplate& Template);
HOSTDESIGN_EXPORT QList<TPaletteTemplate> PaletteTemplates();

// ---- top-levels handlers -----------------------------------------------------------

// Tells the host about a framework's top-level windows.
struct ITopLevelsHandler : IInterface {
    KX_INTERFACE(ITopLevelsHandler, IInterface, "{A4F1D2C7-6B3E-4A95-8D07-1E9C5B2F7A36}");
    virtual TComponent* ComponentFromHandle(QObject* Window) = 0;
    virtual bool Activate(TComponent* Component) = 0;
    virtual QString GetCaptionOf(TComponent* Component) = 0;
    virtual bool IsDesignerRoot(TComponent* Component) = 0;
};
HOSTDESIGN_EXPORT QList<IPtr<ITopLevelsHandler>> TopLevelsHandlers();

// ---- framework actions -----------------------------------------------------------

// The action support class of a framework (its IDE actions), recorded by
// framework name.
HOSTDESIGN_EXPORT void RegisterActionsInFramework(const QString& Framework, TDesignRecordClassInfo const* Actions);
// Null when the framework brought none.
HOSTDESIGN_EXPORT TDesignRecordClassInfo const* FrameworkActions(const QString& Framework);

// The host's action editor: action classes registered under categories by
// a class library's action hooks.
struct TRegisteredAction {
    QString Category;
    TPersistentClass ActionClass = nullptr;
};
HOSTDESIGN_EXPORT void RegActions(const QString& Category, const QList<TPersistentClass>& Classes);
HOSTDESIGN_EXPORT void UnRegActions(const QList<TPersistentClass>& Classes);
HOSTDESIGN_EXPORT void
EnumActions(const std::function<void(const QString& Category, TPersistentClass ActionClass)>& Proc);
// A new action of the class owned by Owner (null for an abstract class).
HOSTDESIGN_EXPORT TComponent* CreateAction(TComponent* Owner, TPersistentClass ActionClass);

namespace kx {
// Registrations held by handles (credited to the current package).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDesigner(const IPtr<IComponentDesigner>& Designer);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addTopLevelsHandler(const IPtr<ITopLevelsHandler>& Handler);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addActionsInFramework(const QString& Framework,
                                                                         TDesignRecordClassInfo const* Actions);
// The host's own environment; a test may put another in its place (null:
// the host's again).
HOSTDESIGN_EXPORT IPtr<IDesignEnvironment> hostDesignEnvironment();
HOSTDESIGN_EXPORT void setHostDesignEnvironment(const IPtr<IDesignEnvironment>& Environment);
} // namespace kx
