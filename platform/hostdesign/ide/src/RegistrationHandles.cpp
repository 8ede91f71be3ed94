// Handles over the host's registrations, and the records of components
// (menu items, actions) that packages put into the host.
#include "hostdesign/RegistrationHandles.h"

#include "hostdesign/MainMenu.h"
#include "rtl/Exceptions.h"

#include <QVariant>

namespace kx {

namespace {
// The dynamic property of a component that holds its registration id.
constexpr char kRecordProperty[] = "kxRegistration";
} // namespace

// Pairs host registration calls with handles that carry the matching undo, so a package can give
// back what it put in. The add functions register first and then capture just what the undo needs:
// an index, a cookie, a class name or an address. Menu items and actions are components instead,
// and recordComponent ties their record to the object's lifetime. A negative extension index gives
// a handle with an empty undo.
ExtensionHandle::ExtensionHandle(int index)
    : RegistrationHandle(index >= 0 ? std::function<void()>([index] { RemoveOTAExtension(index); })
                                    : std::function<void()>()),
      index_(index)
{}

ExtensionHandle addExtension(const IPtr<IInterface>& extension, const QString& name)
{
    return ExtensionHandle(AddOTAExtension(extension, name));
}

MenuItemHandle addActionMenu(const QString& targetName, TAction* action, TMenuItem* menuItem, bool insertAfter,
                             bool insertAsChild)
{
    const IPtr<INTAServices> nta = Supports<INTAServices>(KestrixIDEServices());
    // Thrown before anything is inserted, so on failure the menu item has not been handed to the
    // host by this call.
    if (!nta) throw Exception(QStringLiteral("The IDE services are not available"));
    nta->AddActionMenu(targetName, action, menuItem, insertAfter, insertAsChild);
    return MenuItemHandle(menuItem);
}

ActionHandle addAction(TAction* action)
{
    if (!action) return {};
    HostActionList()->AddAction(action);
    // The record is named after the action, or after its caption without ampersands when it has no
    // name: "&Run" is recorded as "Run".
    recordComponent(action, QStringLiteral("action"),
                    action->Name().isEmpty() ? action->Caption().remove(QLatin1Char('&')) : action->Name());
    return ActionHandle(action);
}

RegistrationHandle addOptionPage(const QString& className, const QString& pagePath,
                                 const TPropertySheetFactory& factory, const QString& dialogName)
{
    // The class name is registered here and again inside RegisterPropertySheetFactory; the undo
    // likewise unregisters it in both places. addOptionPageFactory leaves out this outer pair.
    RegisterPropertySheetClass(className);
    RegisterPropertySheetFactory(className, pagePath, factory, dialogName);
    return RegistrationHandle([className] {
        UnregisterPropertySheetFactory(className);
        UnregisterPropertySheetClass(className);
    });
}

RegistrationHandle addOptionPageFactory(const QString& className, const QString& pagePath,
                                        const TPropertySheetFactory& factory, const QString& dialogName)
{
    RegisterPropertySheetFactory(className, pagePath, factory, dialogName);
    return RegistrationHandle([className] { UnregisterPropertySheetFactory(className); });
}

RegistrationHandle addDesktopForm(const QString& className, const QString& section, const QString& name, void* field)
{
    RegisterDesktopFormClass(className, section, name);
    // A null field means the form has no variable to register, and the undo then skips it too.
    // Otherwise the undo goes in reverse: field address first, then form class.
    if (field) RegisterFieldAddress(name, field);
    return RegistrationHandle([className, field] {
        if (field) UnregisterFieldAddress(field);
        UnregisterDesktopFormClass(className);
    });
}

RegistrationHandle addDefaultForm(const QString& className)
{
    RegisterDefaultForm(className);
    return RegistrationHandle([className] { UnregisterDefaultForm(className); });
}

RegistrationHandle addFieldAddress(const QString& name, void* address)
{
    RegisterFieldAddress(name, address);
    return RegistrationHandle([address] { UnregisterFieldAddress(address); });
}

RegistrationHandle addWizard(const IPtr<IOTAWizard>& wizard)
{
    // A null wizard is not registered and yields an empty handle.
    if (!wizard) return {};
    const int index = RegisterPackageWizard(wizard);
    return RegistrationHandle([index] { RemovePackageWizard(index); });
}

RegistrationHandle addEnvSave(TEnvSaveProc proc)
{
    const int cookie = RegisterEnvSave(std::move(proc));
    return RegistrationHandle([cookie] { UnregisterEnvSave(cookie); });
}

RegistrationId recordComponent(TComponent* component, const QString& kind, const QString& name)
{
    if (!component) return 0;
    const QVariant held = component->property(kRecordProperty);
    // A component has at most one live record: recording it again returns the first id and ignores
    // the new kind and name. If that record has since been forgotten, a new one is made and
    // replaces the stored id.
    if (held.isValid() && isRegistered(held.toULongLong())) return held.toULongLong();
    const RegistrationId id =
        recordRegistration(kind, name, [p = QPointer<TComponent>(component)] { delete p.data(); });
    component->setProperty(kRecordProperty, QVariant::fromValue<qulonglong>(id));
    // Covers the other direction: when the component is destroyed first, its record goes with it.
    // The lambda holds just the id, because the component is already being torn down when it runs.
    QObject::connect(component, &QObject::destroyed, [id] { forgetRegistration(id); });
    return id;
}

} // namespace kx
