// The journeys' host: kpxhost's start-up (kx::HostApp) over the build's
// package folder, every package loaded, initialized and registered in
// catalog order, nothing registered by the test; and what a user does in
// it: menu items and actions found by their registered names, the idle
// updates the application runs between events.
#pragma once

#include "HostApp.h"

#include <QString>
#include <QStringList>

class TAction;
class TMenuItem;

namespace journeys {

class JourneyHost {
public:
    JourneyHost();
    // Shuts the host down as kpxhost does (packages finalized, what they
    // left registered taken away, the IDE services reset, packages
    // unloaded).
    ~JourneyHost();
    JourneyHost(const JourneyHost&) = delete;
    JourneyHost& operator=(const JourneyHost&) = delete;

    kx::HostApp& app() { return app_; }
    // The folder of the build's packages.
    static QString packageFolder();
    // The package files in that folder (base names without ".so").
    static QStringList builtPackages();
    // Loader errors (a package that failed to load or register).
    QStringList errors() const { return app_.errors(); }

    // What the application does when idle: the idle handlers and the
    // actions' update handlers.
    void idle();
    // The main-menu item or the action of that component name; null when
    // none is registered.
    TMenuItem* menuItem(const QString& name) const;
    TAction* action(const QString& name) const;
    // Clicks the menu item after an idle update, as a person does; false
    // when there is no such item or it is hidden or disabled.
    bool click(const QString& menuItemName);
    // Runs the action after an idle update; false when it is missing,
    // hidden or disabled.
    bool execute(const QString& actionName);

private:
    kx::HostApp app_;
};

} // namespace journeys
