// Handles for what a package adds to the host: extensions of the IDE
// services object, notifiers, main-menu items and actions; and, each
// answering a kx::RegistrationHandle, option pages, views, default forms,
// wizards, environment add-ins and save hooks.  Handles for platforms and
// their configuration frames, personalities and their traits and
// project-manager container creators are declared beside what they
// register (PlatformAPI.h, PlatformSigning.h, Personalities.h,
// ProjectManagerNodes.h), in the part of the layer that owns it.  Event handlers: kx::addHandler; several handles
// kept together: kx::RegistrationList (hostcore/RegistrationList.h).  Each handle
// takes its registration away when reset, assigned over or destroyed (a
// handle thrown away at once takes it away at once), so a
// package that keeps them in its units and resets them in finalization
// leaves nothing behind:
//
//     kx::ExtensionHandle gService;
//     void Register() { gService = kx::addExtension(IPtr<IInterface>(new TMyService)); }
//     void finalization() { gService.reset(); }
//
// Whatever a package still has registered after its Finalize, the loader
// takes away and names in a warning (kx::removeRegistrationsOf).
#pragma once

#include "hostcore/EnvOptions.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ToolsAPI.h"

#include <QPointer>

namespace kx {

// An extension added with AddOTAExtension; removed with RemoveOTAExtension.
class HOSTDESIGN_EXPORT ExtensionHandle : public RegistrationHandle {
public:
    ExtensionHandle() = default;
    // Takes over an index answered by AddOTAExtension (-1: empty).
    explicit ExtensionHandle(int index);
    // -1 when empty.
    int index() const { return *this ? index_ : -1; }

private:
    int index_ = -1;
};

// A notifier added to one of the host's services; removed through that
// service's RemoveNotifier.
class NotifierHandle : public RegistrationHandle {
public:
    NotifierHandle() = default;
    // Takes over an index answered by services->AddNotifier (-1: empty).
    template <class Services>
    NotifierHandle(const IPtr<Services>& services, int index)
        : RegistrationHandle(services && index >= 0
                                 ? std::function<void()>([services, index] { services->RemoveNotifier(index); })
                                 : std::function<void()>()),
          index_(index)
    {}
    int index() const { return *this ? index_ : -1; }

private:
    int index_ = -1;
};

// A component a package put into the host (a menu item, an action): taken
// away by freeing it, which also takes it out of its menu or action list.
// When its owner frees it first, the handle has nothing left to do.
template <class T>
class ComponentHandle : public RegistrationHandle {
public:
    ComponentHandle() = default;
    explicit ComponentHandle(T* component)
        : RegistrationHandle(component ? std::function<void()>([p = QPointer<T>(component)] { delete p.data(); })
                                       : std::function<void()>()),
          component_(component)
    {}
    // Null when empty or already freed.
    T* get() const { return *this ? component_.data() : nullptr; }

private:
    QPointer<T> component_;
};

using MenuItemHandle = ComponentHandle<TMenuItem>;
using ActionHandle = ComponentHandle<TAction>;

// AddOTAExtension, held by a handle.
[[nodiscard]] HOSTDESIGN_EXPORT ExtensionHandle addExtension(const IPtr<IInterface>& extension,
                                                             const QString& name = QString());

// services->AddNotifier(notifier), held by a handle; empty when either is null.
template <class Services, class Notifier>
[[nodiscard]] NotifierHandle addNotifier(const IPtr<Services>& services, const IPtr<Notifier>& notifier)
{
    if (!services || !notifier) return {};
    return NotifierHandle(services, services->AddNotifier(notifier));
}

// INTAServices::AddActionMenu, the item then held by a handle (which frees
// it).  Raises what AddActionMenu raises, and Exception when the IDE
// services are not available; the item is then not inserted.
[[nodiscard]] HOSTDESIGN_EXPORT MenuItemHandle addActionMenu(const QString& targetName, TAction* action,
                                                             TMenuItem* menuItem, bool insertAfter = true,
                                                             bool insertAsChild = false);

// Puts the action into the host's action list (kx::HostActionList) and
// records it; the handle frees it.
[[nodiscard]] HOSTDESIGN_EXPORT ActionHandle addAction(TAction* action);

// An options page: RegisterPropertySheetClass and
// RegisterPropertySheetFactory, both undone by the handle.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle
addOptionPage(const QString& className, const QString& pagePath, const TPropertySheetFactory& factory,
              const QString& dialogName = DefaultEnvironmentOptionsDialog);
// RegisterPropertySheetFactory alone (a page whose class is registered
// elsewhere, or not at all).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle
addOptionPageFactory(const QString& className, const QString& pagePath, const TPropertySheetFactory& factory,
                     const QString& dialogName = DefaultEnvironmentOptionsDialog);

// RegisterPropertySheetClass of a class that several packages may ask
// for: empty when the class is registered already (it stays with whoever
// registered it); else the handle takes away this registration only.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPropertySheetClass(const QString& className);

// A view's class (RegisterDesktopFormClass) and, when given, the variable
// that holds its one window (RegisterFieldAddress).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDesktopForm(const QString& className, const QString& section,
                                                                  const QString& name, void* field = nullptr);
// RegisterDefaultForm.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDefaultForm(const QString& className);
// RegisterFieldAddress.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addFieldAddress(const QString& name, void* address);
// RegisterPackageWizard; empty for a null wizard.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addWizard(const IPtr<IOTAWizard>& wizard);

// TEnvironmentOptions::RegisterAddInOptions (UnregisterAddInOptions frees
// the add-in; its variable becomes null).
template <class T>
[[nodiscard]] RegistrationHandle addAddInOptions(const QString& className, T** instance)
{
    TEnvironmentOptions::RegisterAddInOptions<T>(className, instance);
    return RegistrationHandle([className] { TEnvironmentOptions::UnregisterAddInOptions(className); });
}

// RegisterEnvSave.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addEnvSave(TEnvSaveProc proc);

// Records a component that the current package put into the host as a
// registration of `kind`, removed by freeing the component; the record goes
// when the component is freed.  A component recorded already keeps its
// record.  Answers the record's id.
HOSTDESIGN_EXPORT RegistrationId recordComponent(TComponent* component, const QString& kind, const QString& name);

} // namespace kx
