// The host's life cycle around the package loader.
#pragma once

#include "hostcore/PackageLoader.h"
#include "hostcore/Registrations.h"

#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;

namespace kx {

class HostApp {
public:
    HostApp();
    ~HostApp();

    // Loads every package of the folder, runs their registration, fires
    // the main-form-created event and runs the idle handlers once.
    void start(const QString& packageFolder);
    // Finalizes the packages, dependants first, takes away what they left
    // registered (with a warning), resets the IDE services and unloads the
    // packages.
    void stop();

    // Each package, its state and what it registered; then the platforms
    // (with the build types of those that sign), the personalities with
    // their traits and the services, each with the package that added it;
    // with timing, the load, registration and main-form-created times per
    // package.
    QString report(bool timing) const;
    QString shutdownTimes() const;
    QStringList errors() const;
    // The loader's warnings (packages that left registrations behind), up
    // to now or, after stop(), of the whole run.
    QStringList warnings() const;

    // The main window with the menus and views the packages added, made
    // once and shown (again).
    void showMainWindow();

private:
    std::unique_ptr<PackageLoader> loader_;
    // The host's RegisterComponents hook (the design registry's palette).
    RegistrationHandle designRegistry_;
    RegistrationHandle moduleProjects_;
    RegistrationHandle designerStructure_;
    RegistrationHandle inspectorFollower_;
    // Creators' modules become document modules (FileDoors.h).
    RegistrationHandle createdModules_;
    // A unit made in a Pascal project is listed in its main source.
    RegistrationHandle projectSources_;
    RegistrationHandle dataModules_;
    RegistrationHandle stopShowsSource_;
    std::unique_ptr<QMainWindow> window_;
    qint64 mainFormNs_ = 0;
    QList<PackageStatus> lastStatus_;
    QStringList lastWarnings_;
};

} // namespace kx
