// The classic database explorer's start-up, as the rudexplorer program runs
// it: the explorer package loaded through the host's package loader, the
// SQL root registered for the engine's SQLite driver, the window state kept
// under the settings key "ClassicExplorer", the engine error dialog hooked,
// the explorer root made with its main window over the command line's
// arguments, and the window shown.  The aliases are the engine's own
// (its configuration file, KPX_VQE_CONFIG); the settings are the host's
// (KPX_SETTINGS_FILE).  The program and the journeys that drive it start it
// the same way.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace DbExplFm {
class TDbExplorerForm;
class TRuDForm;
} // namespace DbExplFm

namespace kx {

class RudExplorerApp {
public:
    RudExplorerApp();
    // Stops what start() started.
    ~RudExplorerApp();
    RudExplorerApp(const RudExplorerApp&) = delete;
    RudExplorerApp& operator=(const RudExplorerApp&) = delete;

    // Starts the explorer with the arguments after the program's name
    // ("-EnableEdits" ...) and shows its window; false with the reason when
    // the package does not load.
    bool start(const QStringList& arguments, QString* error = nullptr);
    // The explorer root and its main window (null once the window closed).
    DbExplFm::TRuDForm* root() const { return root_; }
    DbExplFm::TDbExplorerForm* form() const;
    // Closes the window (if still open) with the root, takes the hooks and
    // registrations away and unloads the package.
    void stop();

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
    DbExplFm::TRuDForm* root_ = nullptr;
};

} // namespace kx
