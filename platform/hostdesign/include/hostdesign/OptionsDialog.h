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
#pragma once

#include "loom/Component.h"
#include "loom/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr int cmPropertySheetValidate = 110;
inline constexpr int cmPropertySheetClose = 273;

// One page of the options dialog.
class HOSTDESIGN_EXPORT TPropertySheet : public TComponent {
public:
    explicit TPropertySheet(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TPropertySheet() override;
    // The dialog shows the page (the page it was opened at, or one the
    // user picks).
    virtual void PageShown() {}
    // A broadcast of the dialog; see above for 110 and 273.
    virtual qintptr PropertySheetBroadcast(int Msg, qintptr Param)
    {
        Q_UNUSED(Msg);
        Q_UNUSED(Param);
        return 0;
    }
};

using TPropertySheetFactory = std::function<TPropertySheet*(TComponent* owner)>;

// How the dialog makes a page of that class, and where the page sits in
// the page tree ("Deployment.Connection Profile Manager").  Registering a
// class name again replaces its entry.
HOSTDESIGN_EXPORT void RegisterPropertySheetFactory(const QString& className, const QString& pagePath,
                                             const TPropertySheetFactory& factory);
HOSTDESIGN_EXPORT void UnregisterPropertySheetFactory(const QString& className);
// A page of the class made by its registered factory; null when no factory
// is registered for it (or the factory made none).
HOSTDESIGN_EXPORT TPropertySheet* CreateRegisteredPropertySheet(const QString& className, TComponent* owner);

// The name of the host's environment options dialog.
inline const QString DefaultEnvironmentOptionsDialog = QStringLiteral("EnvironmentOptions");

// Opens the options dialog at the page of that path (compared without
// regard to case; the first page when none has it).  True when it closed
// with OK.
HOSTDESIGN_EXPORT bool EditEnvironmentOptions(const QString& dialogName, const QString& pagePath);

namespace kx {

// The dialog while it is open.
struct HOSTDESIGN_EXPORT OptionsDialogState {
    QString dialogName;
    QString pagePath;             // as asked
    QStringList pageClasses;      // every page class the dialog lists
    QStringList pagePaths;        // the page tree: the path of each listed class with a factory
    QList<TPropertySheet*> pages; // the pages made so far (shown at least once), in list order
    TPropertySheet* selected = nullptr;
    int attempts = 0;             // how many times the runner was asked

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
