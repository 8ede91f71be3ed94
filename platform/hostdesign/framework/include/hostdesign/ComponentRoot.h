// The host's design roots: one designed root component (a form, a frame, a
// control) with its designer, module, host form, selection, undelete
// buffer, views and dormancy.  A framework's designer derives its root
// class from TComponentRoot and supplies what is particular to its roots
// (the host form, the class group, reading and inserting components).
//
//     IPtr<TComponentRoot> root(new TMyRoot(designer, module, "Unit1.zuv", ...));
//     root->Open();                          // read or make the root, build its host form
//     Supports<IForm>(FindModuleDesigner("Unit1.zuv"));   // the source updaters reach it
//
// An open root is listed with the module designers (FindModuleDesigner)
// under its file name until it closes.
#pragma once

#include "hostcore/HostEvents.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/EditHandler.h"
#include "hostdesign/FormDesigner.h"
#include "hostdesign/PropertyEditors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The module a root belongs to, as the root asks it.
struct IDesignerModule : IInterface {
    KX_INTERFACE(IDesignerModule, IInterface, "{0D7E4B92-3C15-4A8F-B6E2-91F5A3C7D048}");
    virtual QString GetModuleName() = 0;
    // The class group its roots are read with; null: the designer's.
    virtual TPersistentClass GetClassGroup() = 0;
    // The module's window became (or stopped being) the active one.
    virtual void Activate(bool Activating) = 0;
    // A change of the root follows (before a cut or a paste).
    virtual void BeforeChange() = 0;
    // The form editor heard that the root was activated.
    virtual void NotifyActivate() = 0;
    virtual bool IsModified() = 0;
    // Saves the module; False when it was not saved.
    virtual bool Save() = 0;
};

// A stream the host hands a root, with the age it is stamped with (-1:
// none).
struct TDatedStream {
    QByteArray Data;
    int Age = -1;
};

struct IRoot : IInterface {
    KX_INTERFACE(IRoot, IInterface, "{8A1F5C37-2E94-4B06-A7D3-6C0B9E2F4158}");
    // Reads or makes the root and builds its host form.
    virtual void Open() = 0;
    virtual QString GetFileName() = 0;
    virtual IPtr<IInterface> GetModule() = 0;
    // The designed component; null before it is open and after it closed.
    virtual TComponent* GetRootComponent() = 0;
    virtual void Show() = 0;
    virtual void ShowAs(int WindowState) = 0;
    virtual void Hide() = 0;
    virtual void Close() = 0;
    // A component of the class made for the root at (X, Y) in the client
    // coordinates of the root's design window (a palette item's drop);
    // answers it, null when the root takes no component of that class.
    virtual TComponent* CreateComponentPos(TPersistentClass ComponentClass, int X, int Y) = 0;
};

// What the host asks of a root inside: its caption, dormancy, writing the
// root or a view, its designer and place.
struct IInternalRoot : IInterface {
    KX_INTERFACE(IInternalRoot, IInterface, "{E3B07D26-915A-4C84-8F2E-5D1A6C9B3074}");
    virtual QString GetRootCaption() = 0;
    virtual void GoDormant() = 0;
    virtual void Resurrect() = 0;
    virtual bool IsDormant() = 0;
    virtual void SaveDormantState() = 0;
    virtual void RestoreDormantState() = 0;
    // The root (its own view name) or the named view of the same form
    // (the master view for a name no open view has), "TPF0" and the
    // component.
    virtual QByteArray WriteToStream(const QString& ViewName) = 0;
    virtual IPtr<IDesigner> GetRootDesigner() = 0;
    virtual void GetPosition(int& Left, int& Top) = 0;
};

// What a design surface asks of the root it is made for.
struct ISurfaceHost : IInterface {
    KX_INTERFACE(ISurfaceHost, IInterface, "{4F96A0C3-D27B-4E51-8B3A-0C7E2D1F9A65}");
    // Gives the form the dark tile look (asks the user first).
    virtual void ConvertToTileStyle() = 0;
    // The custom module of the root (asked for an item provider); none by
    // default.
    virtual IPtr<IInterface> GetCustomModule() { return {}; }
    // Whether Component is a frame of the root whose own components may be
    // changed; none by default.
    virtual bool ModifiableFrame(TComponent* Component)
    {
        (void)Component;
        return false;
    }
    // The surface's window became the active one (the host's Activate of
    // the surface host); nothing by default.
    virtual void ActivateSurface(bool Activating) { (void)Activating; }
    // Help on the selection; nothing by default.
    virtual void ShowHelp() {}
    // In-place editing of the selection, started by the key EditKey (0: no
    // key); ReturnTo is activated when it ends.  Nothing by default.
    virtual void ModalEdit(QChar EditKey, const IPtr<IInterface>& ReturnTo)
    {
        (void)EditKey;
        (void)ReturnTo;
    }
    // Whether the root may go back to its ancestor's state; false by
    // default.
    virtual bool CanRevert() { return false; }
    // Whether the root may change; true by default.
    virtual bool CanModify() { return true; }
    // Whether the root's form file is kept as text; false by default.
    virtual bool GetTextOFM() { return false; }
    // A designer command by number (4: view as text); nothing by default.
    virtual void Command(int Command) { (void)Command; }
    // The component the IDE knows by that name (its actions); none by
    // default.
    virtual TComponent* FindGlobalComponent(const QString& Name)
    {
        (void)Name;
        return nullptr;
    }
};

// The host's handlers of the form designer's own commands, which the
// local menu offers.  Each request is recorded; the work (dialogs,
// alignment, revert, the repository, the text form) belongs to whoever set
// a handler, and without one nothing more happens.
enum class TDesignerCommand {
    AlignToGrid,
    AlignDialog,
    SizeDialog,
    FlipChildrenAll,
    FlipChildrenSelected,
    TabOrderDialog,
    CreationOrderDialog,
    ShowNonVisualComponents,
    RevertComponent,
    SaveTemplateDialog,
    TextOFM,
};
HOSTDESIGN_EXPORT void RunDesignerCommand(TDesignerCommand Command, IDesigner* Designer);
namespace kx {
// The commands since the last clear, oldest first.
HOSTDESIGN_EXPORT QList<TDesignerCommand> designerCommandsRun();
HOSTDESIGN_EXPORT void clearDesignerCommandsRun();
// The handler of the commands (an empty one removes it); answers the one
// it replaces.
using TDesignerCommandHandler = std::function<void(TDesignerCommand, IDesigner*)>;
HOSTDESIGN_EXPORT TDesignerCommandHandler setDesignerCommandHandler(TDesignerCommandHandler Handler);
} // namespace kx

// The host's design notifications: what happens to the roots and their
// components, told to every listener registered.
struct IDesignNotification : IInterface {
    KX_INTERFACE(IDesignNotification, IInterface, "{2B7E9D41-6A03-4C58-B1F2-8E4D0A6C3F97}");
    virtual void ItemDeleted(const IPtr<IDesigner>& Designer, TPersistent* Item) = 0;
    virtual void ItemInserted(const IPtr<IDesigner>& Designer, TPersistent* Item) = 0;
    virtual void ItemsModified(const IPtr<IDesigner>& Designer) = 0;
    virtual void SelectionChanged(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection) = 0;
    // Opened, or woken up when Resurrecting.
    virtual void DesignerOpened(const IPtr<IDesigner>& Designer, bool Resurrecting) = 0;
    // Closed, or gone dormant when GoingDormant.
    virtual void DesignerClosed(const IPtr<IDesigner>& Designer, bool GoingDormant) = 0;
};

// A window that can be brought forward again: the object inspector hands
// the keyboard back to it when an edit it was opened for ends.
struct IActivatable : IInterface {
    KX_INTERFACE(IActivatable, IInterface, "{8C41D2E7-5B93-4F0A-A6E1-3D7F92B04C58}");
    virtual void ForceActive() = 0;
};

// A design window: it hears the design notifications, and hides and shows
// again with the designer it follows.
struct IDesignWindow : IDesignNotification {
    KX_INTERFACE(IDesignWindow, IDesignNotification, "{B7E05A93-2C64-4D1F-9A38-61F4C0D2E7B5}");
    virtual void WindowHide() = 0;
    virtual void WindowShow() = 0;
};

// A designer that belongs to a component designer of the host's list
// (Designers()): its name there.
struct IComponentDesignerName : IInterface {
    KX_INTERFACE(IComponentDesignerName, IInterface, "{3F9A6C21-D84E-4B75-8E02-A5C17B9D6E43}");
    virtual QString GetComponentDesignerName() = 0;
};

// Tells every registered listener (each call on a copy of the list, so a
// listener may come or go meanwhile).
HOSTDESIGN_EXPORT void NotifyDesignNotifications(const std::function<void(IDesignNotification&)>& Call);

namespace kx {
// A listener of the design notifications while the handle lives (credited
// to the current package).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDesignNotification(const IPtr<IDesignNotification>& Listener);

// A listener that hands the design notifications to a window (a QObject
// with IDesignNotification's six operations) while it lives.  SkipSelection,
// when given, leaves out the selection changes it answers true for (the
// changes the window made itself, say).
template <class W>
class TWindowDesignNotifications : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    explicit TWindowDesignNotifications(W* Window, std::function<bool()> SkipSelection = {})
        : window_(Window), skipSelection_(std::move(SkipSelection))
    {}
    void ItemDeleted(const IPtr<IDesigner>& D, TPersistent* Item) override
    {
        if (window_) window_->ItemDeleted(D, Item);
    }
    void ItemInserted(const IPtr<IDesigner>& D, TPersistent* Item) override
    {
        if (window_) window_->ItemInserted(D, Item);
    }
    void ItemsModified(const IPtr<IDesigner>& D) override
    {
        if (window_) window_->ItemsModified(D);
    }
    void SelectionChanged(const IPtr<IDesigner>& D, const IPtr<IDesignerSelections>& S) override
    {
        if (window_ && !(skipSelection_ && skipSelection_())) window_->SelectionChanged(D, S);
    }
    void DesignerOpened(const IPtr<IDesigner>& D, bool Resurrecting) override
    {
        if (window_) window_->DesignerOpened(D, Resurrecting);
    }
    void DesignerClosed(const IPtr<IDesigner>& D, bool GoingDormant) override
    {
        if (window_) window_->DesignerClosed(D, GoingDormant);
    }

private:
    QPointer<W> window_;
    std::function<bool()> skipSelection_;
};
} // namespace kx

// The root designer: the designer of one root.  A root is the root of its
// views too: the master view (index 0) and named device views.
class HOSTDESIGN_EXPORT TComponentRoot : public TRootDesigner,
                                         public IRoot,
                                         public IInternalRoot,
                                         public ISurfaceHost,
                                         public IForm,
                                         public IComponentDesignerName {
public:
    KX_INTERFACES(IDesigner, IRoot, IInternalRoot, ISurfaceHost, IForm, IComponentDesignerName)
    // The arguments the host's designer hands a new root: its designer, the
    // module, the file, whether the file exists, the stream of the root and
    // of its design data (none: the root is new or read from the file), the
    // root's name and its ancestor's class name, the file system, the root
    // it is a view of (with the view's name).
    TComponentRoot(const IPtr<IComponentDesigner>& Designer, const IPtr<IInterface>& Module, QString FileName,
                   bool Existing, std::optional<TDatedStream> RootStream, std::optional<TDatedStream> DesignStream,
                   QString RootName, QString Ancestor, QString FileSystem, const IPtr<IRoot>& ARoot, QString ViewName);
    ~TComponentRoot() override;

    // Reads the root from its stream, or makes a new one of the ancestor's
    // class named RootName, with the root's class group active; then builds
    // the host form (the root its designer, in design state; a new root at
    // its default bounds) and lists the root with the module designers.  A read
    // error goes to FormReadError and is raised again: the root stays
    // closed, nothing half-read is kept.
    void Open() override;
    bool IsOpen() const { return root_ != nullptr; }

    // Modified also tells the design notifications.
    void Modified() override;
    // A component made for the root is told to the design notifications as
    // inserted.
    TComponent* CreateComponent(TPersistentClass cls) override;

    // IRoot
    QString GetFileName() override { return fileName_; }
    IPtr<IInterface> GetModule() override { return module_; }
    TComponent* GetRootComponent() override { return root_.get(); }
    void Show() override;
    void ShowAs(int WindowState) override;
    void Hide() override;
    void Close() override;
    // Here: made by CreateComponent (without a place) and selected; null
    // while closed or for no class.  A framework's root places it.
    TComponent* CreateComponentPos(TPersistentClass ComponentClass, int X, int Y) override;

    // IInternalRoot
    QString GetRootCaption() override { return {}; }
    void GoDormant() override;
    void Resurrect() override;
    bool IsDormant() override { return dormant_; }
    void SaveDormantState() override {}
    void RestoreDormantState() override {}
    QByteArray WriteToStream(const QString& ViewName) override;
    IPtr<IDesigner> GetRootDesigner() override { return IPtr<IDesigner>(static_cast<IDesigner*>(this)); }
    void GetPosition(int& Left, int& Top) override { Left = Top = 0; }

    void ConvertToTileStyle() override {}
    // The surface in front makes this the active root.
    void ActivateSurface(bool Activating) override;

    // IForm: the source updaters' view of the root.
    QString GetFormName() override;
    void SetFormName(const QString& Name) override;
    QString GetFormClassName() override;
    QStringList GetAncestorClassNames() override;
    QStringList GetComponentNames() override;
    bool HasComponent(const QString& Name) override;
    void Refresh() override {}

    // Both answer their own (not the selections').
    using TRootDesigner::GetRoot;

    // The name of the root's component designer; empty without one.
    QString GetComponentDesignerName() override { return designer_ ? designer_->GetName() : QString(); }

    // ---- what a framework's root supplies ----
    // The class group its root is read with.
    virtual TPersistentClass ClassGroup() { return nullptr; }
    // A new root of the ancestor's class; raises for a class that makes
    // none.
    virtual std::unique_ptr<TComponent> NewRoot();
    // The root read from the stream (binary or form text).
    virtual std::unique_ptr<TComponent> ReadRoot(const QByteArray& Stream);
    // Builds the host form of the open root.
    virtual void CreateHostForm() {}
    // Lets go of the host form (the root is closing).
    virtual void CloseDesignerForm() {}
    // Makes the design surface over the host form, once the form is the
    // root's and in the design state.
    virtual void CreateSurface() {}
    // Places the host form of a new root (neither read nor existing).
    virtual void DefaultBounds() {}
    // The host's answer to a read error: 0 ignore, 1 cancel, 2 cancel all.
    virtual int FormReadError(const QString& Message);
    // Components of a component stream inserted under the current parent
    // and selected; all or none.
    virtual void SelectReadStream(const QByteArray& Stream) { (void)Stream; }
    // The selected components (not the root) as a component stream.
    virtual QByteArray StreamSelection();

    // ---- views ----
    bool IsView() const { return masterRoot_ != nullptr; }
    QString ViewName() const { return viewName_; }
    // The device views (the master view is index 0 and has no entry).
    void AddView(const QString& Name);
    QStringList ViewNames() const { return views_; }

    // ---- the host's editing of the root ----
    IPtr<IHostForm> HostForm() const { return form_; }
    // The design surface over the host form (the host's surface
    // interface); none while closed or for a framework without one.
    virtual IPtr<IInterface> DesignSurface() const { return {}; }
    int SelectionCount();
    bool RootSelected();
    TComponent* Selected(int Index);
    bool CanUndelete() const { return !undelete_.isEmpty(); }
    // The last deleted components again, selected.
    void DoUndelete();
    // Streams the selected components into the undelete buffer and frees
    // them (the root stays).
    void DeleteSelection();
    void SelectAll();

    const std::optional<TDatedStream>& RootStream() const { return rootStream_; }
    const std::optional<TDatedStream>& DesignStream() const { return designStream_; }
    bool Existing() const { return existing_; }
    QString RootName() const { return rootName_; }
    QString Ancestor() const { return ancestor_; }
    IPtr<IComponentDesigner> ComponentDesigner() const { return designer_; }
    IPtr<IDesignEnvironment> Environment() const;

protected:
    // The host form, set by CreateHostForm.
    IPtr<IHostForm> form_;
    // Frees the root (the host form let go of it first).
    void DestroyRoot();

private:
    void listAsModuleDesigner(bool listed);

    IPtr<IComponentDesigner> designer_;
    IPtr<IInterface> module_;
    QString fileName_;
    bool existing_;
    std::optional<TDatedStream> rootStream_, designStream_;
    QString rootName_, ancestor_, fileSystem_;
    IPtr<IRoot> masterRoot_;
    QString viewName_;
    QStringList views_;
    // The open device views by name (a master's).
    QHash<QString, TComponentRoot*> viewRoots_;
    std::unique_ptr<TComponent> root_;
    QByteArray undelete_;
    bool dormant_ = false;
    bool listed_ = false;
};

// The open root (not a device view) whose root component has that name,
// without regard to case; null when none.
HOSTDESIGN_EXPORT IRoot* FindRoot(const QString& RootName);

// The open roots (not device views), in the order they opened: what lists
// the other forms a designer's editors may reach (their actions).
HOSTDESIGN_EXPORT QList<IRoot*> OpenRoots();
// The designer of the open root whose root component is Root; null when
// Root is no open root's.
HOSTDESIGN_EXPORT IPtr<IDesigner> FindRootDesigner(const TComponent* Root);

// The root the host's component designer has active; null when none.
HOSTDESIGN_EXPORT IRoot* ActiveRoot();
// A root's activation: it becomes the active root.
HOSTDESIGN_EXPORT void ActivateRoot(IRoot* Root);
// The root-activated designer event: a designer became the active one.
// Sender is what activated it (the root itself for ActivateRoot, which
// sends the event); Root is null for a designer of another kind (a page
// designer in the editor), and the host then has no active root.
// Handlers that raise are reported and the others still run.
HOSTDESIGN_EXPORT kx::TGuardedEvent<IInterface*, IRoot*>& RootActivatedDesignerEvent();

// The environment option "InternalEmbeddedDesigner": roots are designed in
// the editor window (True, also when the option is not set) or in a window
// of their own.
HOSTDESIGN_EXPORT bool InternalEmbeddedDesigner();
