// Registries of the host that packages fill: dockable views of the desktop,
// gallery wizards and the environment options' add-ins and pages.  Each
// registration is recorded (kinds "view", "wizard", "option page") for the
// host's report.  The host's use of them (desktop layouts, the gallery,
// the options dialog) comes later; what is kept here is what was
// registered, by whom.
#pragma once

#include "hostcore/Events.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Dockable views: the class (by name) with its desktop section and the
// name under which the desktop saves and restores it.
HOSTDESIGN_EXPORT void RegisterDesktopFormClass(const QString& className, const QString& section, const QString& name);
HOSTDESIGN_EXPORT void UnregisterDesktopFormClass(const QString& className);
// The variable that holds a view's one window, by desktop name.
HOSTDESIGN_EXPORT void RegisterFieldAddress(const QString& name, void* address);
HOSTDESIGN_EXPORT void UnregisterFieldAddress(void* address);

// Forms the desktop shows in its default layout, by class name; a class
// registered twice is kept once.
HOSTDESIGN_EXPORT void RegisterDefaultForm(const QString& className);
HOSTDESIGN_EXPORT void UnregisterDefaultForm(const QString& className);

// Gallery and menu wizards; the index stays valid until removed.
HOSTDESIGN_EXPORT int RegisterPackageWizard(const IPtr<IOTAWizard>& wizard);
HOSTDESIGN_EXPORT void RemovePackageWizard(int index);
namespace kx {
// What the gallery lists now: the registered wizards that answer
// IOTARepositoryWizard at this moment, in the order registered (a wizard
// may refuse the interface while it has nothing to offer).
HOSTDESIGN_EXPORT QList<IPtr<IOTARepositoryWizard>> galleryWizards();
} // namespace kx

// Option pages of the environment options dialog, by class name.
HOSTDESIGN_EXPORT void RegisterPropertySheetClass(const QString& className);
HOSTDESIGN_EXPORT void UnregisterPropertySheetClass(const QString& className);

// An add-in of the environment options: the host makes one instance when
// it is registered, asks it to add its pages to the dialog's page list and
// frees it when it is unregistered.
class HOSTDESIGN_EXPORT TAddInOptions : public TComponent {
public:
    explicit TAddInOptions(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TAddInOptions() override;
    // Adds the class names of its pages to `propertySheets`.
    virtual void CustomizeDialog(QStringList& propertySheets) { Q_UNUSED(propertySheets); }
    virtual bool GetIsModified() { return false; }
    // True: the dialog makes every page this add-in lists when it opens, in
    // list order, one page per entry (a class may be listed more than
    // once), and each page takes its place from its own AreaPath.  False:
    // the pages are listed by class and made when first shown.
    virtual bool MakesPagesWithDialog() const { return false; }
};

class HOSTDESIGN_EXPORT TEnvironmentOptions {
public:
    // Creates the add-in (owned by the application), stores it in
    // `*instance` and keeps it until UnregisterAddInOptions.
    template <class T>
    static void RegisterAddInOptions(const QString& className, T** instance)
    {
        registerAddIn(
            className, [] { return static_cast<TAddInOptions*>(new T(Application())); },
            [instance](TAddInOptions* a) {
                if (instance) *instance = static_cast<T*>(a);
            });
    }
    // Frees the add-in of that class; its variable becomes null.
    static void UnregisterAddInOptions(const QString& className);
    // Called by an add-in's destructor.
    static void AddInDestroyed(TAddInOptions* addIn);
    // The page class names the add-ins put into the dialog (of the add-ins
    // whose pages are made when first shown).
    static QStringList PropertySheets();
    // The entries of the add-ins that make their pages with the dialog, in
    // order (asked once each time the dialog opens).
    static QStringList PropertySheetsMadeWithDialog();
    static QStringList AddInClassNames();
    // Opens the options dialog at a page path (OptionsDialog.h).
    static bool Edit(const QString& dialogName, const QString& pagePath);
    // The options' change event: sent when the options dialog closes with
    // OK, and by whoever changes an option of its own accord (the editors'
    // insert state, say).  The parameter is the changer, or null.
    static TMulticastEvent<TComponent*>& ChangeEvent();
    static void Changed(TComponent* sender = nullptr) { ChangeEvent().Send(sender); }

private:
    static void registerAddIn(const QString& className, const std::function<TAddInOptions*()>& create,
                              const std::function<void(TAddInOptions*)>& setVariable);
};

namespace kx {
struct DesktopFormRecord {
    QString className;
    QString section;
    QString name;
    QString package;
    RegistrationId record = 0;
};
HOSTDESIGN_EXPORT QList<DesktopFormRecord> registeredDesktopForms();
// The wizards registered and not removed, in the order registered.
HOSTDESIGN_EXPORT QList<IPtr<IOTAWizard>> registeredWizards();
HOSTDESIGN_EXPORT QStringList registeredPropertySheets();
// The default forms registered and not removed, in the order registered.
HOSTDESIGN_EXPORT QStringList registeredDefaultForms();
} // namespace kx
