#include "HostApp.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostdesign/MainWindow.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTextStream>

namespace kx {

HostApp::HostApp() = default;
HostApp::~HostApp() { stop(); }

void HostApp::start(const QString& packageFolder)
{
    clearRegistrations();
    loader_ = std::make_unique<PackageLoader>();
    loader_->loadFolder(packageFolder);
    QElapsedTimer t;
    t.start();
    fireMainFormCreated();
    runIdleHandlers();
    mainFormNs_ = t.nsecsElapsed();
}

void HostApp::stop()
{
    window_.reset();
    if (!loader_) return;
    // What packages created with the application as owner goes before
    // their code does.
    Application()->DestroyComponents();
    mainFormDestroyed();
    // Finalize, and what each package left registered is taken away (with
    // a warning in the log and the message view); then what was added
    // outside any package goes, while all code is still loaded; then the
    // code.
    loader_->finalizeAll();
    resetIDEServices();
    loader_->unloadAll();
    lastStatus_ = loader_->packages();
    loader_.reset();
}

QStringList HostApp::errors() const { return loader_ ? loader_->errors() : QStringList(); }

QString HostApp::report(bool timing) const
{
    QString text;
    QTextStream s(&text);
    if (!loader_) return text;
    const auto pkgs = loader_->packages();
    int ok = 0, failed = 0;
    for (const auto& p : pkgs) (p.state == PackageState::Failed ? failed : ok)++;
    s << "Packages: " << ok << " loaded, " << failed << " failed\n";
    for (const auto& p : pkgs) {
        s << p.info.name << ": " << packageStateName(p.state);
        if (timing && p.state != PackageState::Failed)
            s << QStringLiteral(" (load %1 ms, register %2 ms)").arg(p.loadNs / 1e6, 0, 'f', 3).arg(p.registerNs / 1e6, 0, 'f', 3);
        s << '\n';
        if (!p.error.isEmpty()) s << "  error: " << p.error << '\n';
        if (!p.info.requiredPackages.isEmpty()) s << "  requires: " << p.info.requiredPackages.join(QStringLiteral(", ")) << '\n';
        for (const auto& r : registrationsOf(p.info.name)) s << "  " << r.kind << ": " << r.name << '\n';
    }
    const auto hostRegs = registrationsOf(QString());
    if (!hostRegs.isEmpty()) {
        s << "host:\n";
        for (const auto& r : hostRegs) s << "  " << r.kind << ": " << r.name << '\n';
    }
    if (timing) {
        const LoadTimes t = loader_->times();
        auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 3); };
        s << QStringLiteral("package information: %1 ms (%2 files)\n").arg(ms(t.infoNs)).arg(t.files);
        s << QStringLiteral("dependency order: %1 ms\n").arg(ms(t.orderNs));
        s << QStringLiteral("load and initialize: %1 ms\n").arg(ms(t.loadNs));
        s << QStringLiteral("registration: %1 ms\n").arg(ms(t.registerNs));
        s << QStringLiteral("main-form-created: %1 ms\n").arg(ms(mainFormNs_));
        // The loader's whole time (folder listing and every step above)
        // and the main-form-created event.
        s << QStringLiteral("start-up total: %1 ms\n").arg(ms(t.totalNs + mainFormNs_));
    }
    return text;
}

QString HostApp::shutdownTimes() const
{
    QString text;
    QTextStream s(&text);
    qint64 total = 0;
    for (const auto& p : lastStatus_) {
        if (p.state != PackageState::Unloaded) continue;
        s << QStringLiteral("%1: finalize %2 ms\n").arg(p.info.name).arg(p.unloadNs / 1e6, 0, 'f', 3);
        total += p.unloadNs;
    }
    s << QStringLiteral("shutdown total: %1 ms\n").arg(total / 1e6, 0, 'f', 3);
    return text;
}

void HostApp::showMainWindow()
{
    window_.reset(CreateHostMainWindow());
    installIdleTimer();
    window_->show();
}

} // namespace kx
