// The host's environment options dialog, as far as packages take part in
// it: option pages (TPropertySheet) registered by class name with their
// place in the page tree, add-ins that put pages into the dialog
// (TEnvironmentOptions in IDERegistry.h), and the dialog itself, opened at
// a page path.  The dialog lists every page under its path; a page is made
// when it is first shown, so pages the user never looked at are neither
// made nor told of OK.
//
// The dialog talks to its pages by broadcasts: 110 asks each page whether
// the values may be accepted (a page that answers 1 keeps the dialog open)
// and 273 tells every page that the dialog closes, with the parameter 1
// when it closed with OK.
//
// The dialog's closing is decided by a runner: tests (and a headless host)
// set one with kx::setOptionsDialogRunner; without one the dialog closes
// with Cancel at once.
//
// The project options dialog works the same way over the pages registered
// for it (dialog name "ProjectOptions"): a page is told to load (127) when
// it is made, and to save (126) when the dialog closes with OK, each time
// with a TPropertySheetMessage whose LParam is the project.
#pragma once

#include "loom/Component.h"
#include "loom/Dialogs.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

inline constexpr int cmPropertySheetValidate = 110;
inline constexpr int cmPropertySheetClose = 273;
inline constexpr int cmPropertySheetSaveOptions = 126;
inline constexpr int cmPropertySheetLoadOptions = 127;

class QPushButton;
class QWidget;
class TDebugger;

// What a broadcast of the project options and Load Process dialogs
// carries: its parameter is the address of one of these.
struct TPropertySheetMessage {
    IInterface* WParam = nullptr;  // 126, 127: options the dialog hands over itself
    IInterface* LParam = nullptr;  // 126, 127: the project the options belong to
    TDebugger* Debugger = nullptr; // 814: the Load Process dialog's debugger
    QPushButton* Button = nullptr; // 815: the dialog's Load button
    int Index = -1;                // 812, 813: the "After load" choice
    bool* Flag = nullptr;          // 123
};
// One page of the options dialog.
class HOSTDESIGN_EXPORT TPropertySheet : public TComponent {
public:
    explicit TPropertySheet(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TPropertySheet() override;
    // The dialog shows the page (the page it was opened at, or one the
    // user picks).
    virtual void PageShown() {}
    // The dialog shows another page in front of this one.
    virtual void PageHidden() {}
    // The page's controls, for a dialog that shows its pages as tabs (null:
    // the page has none).  The page keeps owning them.
    virtual QWidget* PageWidget() const { return nullptr; }
    // A broadcast of the dialog; see above for 110 and 273.
    virtual qintptr PropertySheetBroadcast(int Msg, qintptr Param)
    {
        Q_UNUSED(Msg);
        Q_UNUSED(Param);
        return 0;
    }
    // The page's own place in the page tree, set when the page is made
    // ("Language.Formatter.Pascal"); empty: the path its class was
    // registered with.  Only pages made with the dialog (an add-in's pages,
    // see TAddInOptions::MakesPagesWithDialog) can place themselves.
    QString AreaPath() const { return property("kxAreaPath").toString(); }
    void SetAreaPath(const QString& Path) { setProperty("kxAreaPath", Path); }
    // The page's caption in the page tree; empty: the last part of its path.
    QString Caption() const { return property("kxCaption").toString(); }
    void SetCaption(const QString& Text) { setProperty("kxCaption", Text); }
};

using TPropertySheetFactory = std::function<TPropertySheet*(TComponent* owner)>;

// The names of the host's dialogs made of property sheets.
inline const QString DefaultEnvironmentOptionsDialog = QStringLiteral("EnvironmentOptions");
inline const QString ProjectOptionsDialog = QStringLiteral("ProjectOptions");
inline const QString LoadProcessDialog = QStringLiteral("LoadProcess");

// How the dialog makes a page of that class, where the page sits in the
// page tree ("Deployment.Connection Profile Manager") and which dialog
// shows it.  Registering a class name again replaces its entry.
HOSTDESIGN_EXPORT void RegisterPropertySheetFactory(const QString& className, const QString& pagePath,
                                                    const TPropertySheetFactory& factory,
                                                    const QString& dialogName = DefaultEnvironmentOptionsDialog);
HOSTDESIGN_EXPORT void UnregisterPropertySheetFactory(const QString& className);
// A page of the class made by its registered factory; null when no factory
// is registered for it (or the factory made none).
HOSTDESIGN_EXPORT TPropertySheet* CreateRegisteredPropertySheet(const QString& className, TComponent* owner);

// A page class registered with a factory for one dialog, and its path.
struct TRegisteredPropertySheet {
    QString className;
    QString pagePath;
};
// The page classes with a factory registered for that dialog (compared
// without regard to case), in the order they were registered.
HOSTDESIGN_EXPORT QList<TRegisteredPropertySheet> RegisteredPropertySheetsOf(const QString& dialogName);

// Opens the options dialog at the page of that path (compared without
// regard to case; the first page when none has it).  True when it closed
// with OK.
HOSTDESIGN_EXPORT bool EditEnvironmentOptions(const QString& dialogName, const QString& pagePath);
// Opens the project options dialog of that project at the page of that
// path; true when it closed with OK (the pages made have saved).
HOSTDESIGN_EXPORT bool EditProjectOptions(const IPtr<IInterface>& project, const QString& pagePath);

// A dialog of pages as the host's dialogs run it: the pages registered for
// the dialog name, the page at pagePath shown first, `made` told of each
// page when it is made, `accepted` of each made page after an OK that no
// page refused (110), and 273 at the end.  True when it closed with OK.
HOSTDESIGN_EXPORT bool RunPropertySheetDialog(const QString& dialogName, const QString& pagePath,
                                              const std::function<void(TPropertySheet*)>& made,
                                              const std::function<void(TPropertySheet*)>& accepted);

namespace kx {

// The dialog while it is open.
struct HOSTDESIGN_EXPORT OptionsDialogState {
    QString dialogName;
    QString pagePath;             // as asked
    QStringList pageClasses;      // every page class the dialog lists
    QStringList pagePaths;        // the page tree: the path of each listed class with a factory
    QList<TPropertySheet*> pages; // the pages made so far (shown at least once), in list order
    TPropertySheet* selected = nullptr;
    int attempts = 0; // how many times the runner was asked

    // The user picks the page at that path (compared without regard to
    // case): it is made if it was not yet, selected and told it is shown.
    // Null (and the selection kept) when no listed page has that path.
    TPropertySheet* ShowPage(const QString& path);

    // Set by the dialog: makes (or finds) the page at a path.
    std::function<TPropertySheet*(const QString& path)> pageAt;
};

// Answers mrOk or mrCancel; after an OK that a page refused it is asked
// again.
using OptionsDialogRunner = std::function<TModalResult(OptionsDialogState&)>;
HOSTDESIGN_EXPORT void setOptionsDialogRunner(const OptionsDialogRunner& runner);
// How often the dialog was opened, and the path it was last opened at.
HOSTDESIGN_EXPORT int optionsDialogOpenCount();
HOSTDESIGN_EXPORT QString lastOptionsDialogPage();

} // namespace kx
