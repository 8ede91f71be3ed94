// The interfaces of the host's tools services: notifiers, wizards, the
// environment options, the general, message and native services and the
// IDE services object itself.  Header-only: a package that calls through
// these interfaces includes this header and links hostdesignapi; the object
// that answers them, KestrixIDEServices() and the extension registry are in
// hostdesign/ToolsAPI.h (hostdesignide).
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/NotifierList.h"
#include "loom/Actions.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct IOTANotifier : IInterface {
    KX_INTERFACE(IOTANotifier, IInterface, "{F17A7BCF-E07D-11D1-AB0B-00C04FB16FB3}");
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

// A notifier whose operations do nothing; handlers derive from it.
class TNotifierObject : public TInterfacedObject, public IOTANotifier {
public:
    KX_INTERFACES(IOTANotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

enum TOTAFileNotification {
    ofnFileOpening,
    ofnFileOpened,
    ofnFileClosing,
    ofnDefaultDesktopLoad,
    ofnDefaultDesktopSave,
    ofnProjectDesktopLoad,
    ofnProjectDesktopSave,
    ofnPackageInstalled,
    ofnPackageUninstalled,
    ofnActiveProjectChanged,
};

struct IOTAIDENotifier : IOTANotifier {
    KX_INTERFACE(IOTAIDENotifier, IOTANotifier, "{E052204F-ECE9-11D1-AB19-00C04FB16FB3}");
    virtual void FileNotification(TOTAFileNotification notifyCode, const QString& fileName, bool& cancel) = 0;
    // `project` is the project about to be compiled.
    virtual void BeforeCompile(const IPtr<IInterface>& project, bool& cancel) = 0;
    virtual void AfterCompile(bool succeeded) = 0;
};

// The compile notifications with the code-completion flag: the host calls
// these forms instead of the older ones on notifiers that answer this
// interface.  A compile the host runs for code completion has the flag set.
struct IOTAIDENotifier50 : IOTAIDENotifier {
    KX_INTERFACE(IOTAIDENotifier50, IOTAIDENotifier, "{AD053479-948E-4C02-BA24-EEFFB9BF1392}");
    using IOTAIDENotifier::AfterCompile;
    using IOTAIDENotifier::BeforeCompile;
    virtual void BeforeCompile(const IPtr<IInterface>& project, bool isCodeInsight, bool& cancel) = 0;
    virtual void AfterCompile(bool succeeded, bool isCodeInsight) = 0;
};

enum TWizardStateFlag { wsEnabled = 1, wsChecked = 2 };
using TWizardState = int;

struct IOTAWizard : IOTANotifier {
    KX_INTERFACE(IOTAWizard, IOTANotifier, "{9C0BD847-75B3-4987-B60A-4A6430A8D10C}");
    virtual QString GetIDString() = 0;
    virtual QString GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;
};

// Gallery wizards: a wizard the gallery lists answers IOTARepositoryWizard
// (a wizard may refuse it while it has nothing to offer); a project wizard
// also answers IOTAProjectWizard.
struct IOTARepositoryWizard : IOTAWizard {
    KX_INTERFACE(IOTARepositoryWizard, IOTAWizard, "{AD413C08-FBAB-46C5-9479-A2ADE6AD2FEB}");
    virtual QString GetAuthor() = 0;
    virtual QString GetComment() = 0;
    virtual QString GetPage() = 0;
    // The name of the wizard's icon resource.
    virtual QString GetGlyph() = 0;
};

struct IOTARepositoryWizard60 : IOTARepositoryWizard {
    KX_INTERFACE(IOTARepositoryWizard60, IOTARepositoryWizard, "{D03F98CE-FB52-480C-8F88-3D9A760CB83A}");
    // The designer the wizard serves ("Any" for every one).
    virtual QString GetDesigner() = 0;
};

struct IOTARepositoryWizard80 : IOTARepositoryWizard60 {
    KX_INTERFACE(IOTARepositoryWizard80, IOTARepositoryWizard60, "{D3EB4526-E8AC-45A9-8BF2-D0BB257937B0}");
    // The gallery category id and the personality the wizard belongs to.
    virtual QString GetGalleryCategory() = 0;
    virtual QString GetPersonality() = 0;
};

struct IOTAProjectWizard : IOTARepositoryWizard {
    KX_INTERFACE(IOTAProjectWizard, IOTARepositoryWizard, "{798F4F63-B478-47C8-A291-EF6E5CED89DA}");
};

// The gallery's later wizard version: the frameworks and the platforms the
// wizard's item serves (empty lists: every one).
struct IOTARepositoryWizard160 : IOTARepositoryWizard80 {
    KX_INTERFACE(IOTARepositoryWizard160, IOTARepositoryWizard80, "{4A5C8E21-7B3D-4F90-A6E2-1D8C3B5F7A16}");
    virtual QStringList GetFrameworkTypes() = 0;
    virtual QStringList GetPlatforms() = 0;
};

// A wizard whose item makes a module (a form or unit) rather than a project.
struct IOTAFormWizard : IOTARepositoryWizard {
    KX_INTERFACE(IOTAFormWizard, IOTARepositoryWizard, "{8E2D4B61-3C9A-4F17-B5E0-7A1C6D2F9B38}");
};

// Named values of the host's environment options ("InternalEmbeddedDesigner",
// "VirtualScreenPosition", ...).
struct IOTAEnvironmentOptions : IInterface {
    KX_INTERFACE(IOTAEnvironmentOptions, IInterface, "{130FC7CA-86AC-4DD4-AAF0-E611409EC747}");
    // An invalid QVariant for an option that does not exist.
    virtual QVariant GetOptionValue(const QString& name) = 0;
    virtual void SetOptionValue(const QString& name, const QVariant& value) = 0;
    virtual QStringList GetOptionNames() = 0;
};

// The host's general services.
// The notifier indices of IOTAServices, IOTAMessageServices and
// INTAServices stay valid until removed and are unique across the three;
// RemoveNotifier of any of them takes any such index.
struct IOTAServices : IInterface {
    KX_INTERFACE(IOTAServices, IInterface, "{D1358CFB-9B5C-4E6C-BC4B-C6D06C6689C1}");
    // IDE notifiers.
    virtual int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual IPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
    // rkBaseRegKey.
    virtual QString GetBaseRegistryKey() = 0;
    virtual QString GetTemplateDirectory() = 0;
    virtual QString GetRootDirectory() = 0;
    virtual QString GetBinDirectory() = 0;
    virtual QString GetApplicationDataDirectory() = 0;
    // The host's root-macro expansion of a path.
    virtual QString ExpandRootMacro(const QString& path) = 0;
    // The designer type of the active form ("ofm" for the Loom designer).
    virtual QString GetActiveDesignerType() = 0;
};

struct IOTAMessageNotifier : IOTANotifier {
    KX_INTERFACE(IOTAMessageNotifier, IOTANotifier, "{C5123F2B-76DA-40CD-8F28-182B879055E4}");
    virtual void MessageGroupAdded(const QString& groupName) = 0;
    virtual void MessageGroupDeleted(const QString& groupName) = 0;
};

// The host's message view (see hostcore/MessageView.h); groups by id, 0 is
// the default group.
// The caption of the message view's output tab (the group that tools'
// reports go to).
inline const QString sOutputTabCaption = QStringLiteral("Output");

struct IOTAMessageServices : IInterface {
    KX_INTERFACE(IOTAMessageServices, IInterface, "{AFCD0526-34E5-4C4D-A1C0-AE78A883AD6D}");
    virtual int AddNotifier(const IPtr<IOTAMessageNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual int AddMessageGroup(const QString& groupName) = 0;
    // -1 when there is none.
    virtual int GetGroup(const QString& groupName) = 0;
    virtual void RemoveMessageGroup(int group) = 0;
    virtual void ShowMessageView(int group) = 0;
    virtual void AddTitleMessage(const QString& text, int group) = 0;
    virtual void AddToolMessage(const QString& fileName, const QString& text, const QString& prefix, int line,
                                int column, int group) = 0;
    virtual void ClearMessageGroup(int group) = 0;
    virtual void ClearToolMessages(int group) = 0;
    virtual void ClearAllMessages() = 0;
};

// The host's native services: its main menu, actions and images.
struct INTAServices : IInterface {
    KX_INTERFACE(INTAServices, IInterface, "{8209041F-F37F-4570-88B8-6C310FFFF81A}");
    virtual TMainMenu* GetMainMenu() = 0;
    virtual TActionList* GetActionList() = 0;
    virtual TImageList* GetImageList() = 0;
    // Appends the images to the IDE's images; answers the index of the first.
    virtual int AddImages(TImageList* images) = 0;
    // A main-menu item by component name (case-insensitive); null when none.
    virtual TMenuItem* FindMenuItem(const QString& name) = 0;
    // Inserts `menuItem` (bound to `action` when one is given) next to the
    // main-menu item named `targetName`: as its sibling after it
    // (insertAfter) or before it; with insertAsChild as its last
    // (insertAfter) or first sub-item.  Raises Exception when the target
    // does not exist or no item is given.
    virtual void AddActionMenu(const QString& targetName, TAction* action, TMenuItem* menuItem, bool insertAfter = true,
                               bool insertAsChild = false) = 0;
    virtual void MenuBeginUpdate() = 0;
    virtual void MenuEndUpdate() = 0;
    // Refreshes the shown menu after items were inserted.
    virtual void UpdateMenuAccelerators(TMenu* menu) = 0;
    // Tool-bar notifiers.
    virtual int AddNotifier(const IPtr<IOTANotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
};

// The IDE services object itself.
struct IKestrixIDEServices : IInterface {
    KX_INTERFACE(IKestrixIDEServices, IInterface, "{67C9EBE7-4537-4869-87AB-87DB79BF69D7}");
    virtual bool SupportsService(const TGUID& iid) = 0;
};
