// The classic explorer as a person starts it: the aliases written to the
// engine's configuration file (as scripts/rudexplorer-sample.sh writes
// them), then the rudexplorer program's own start-up (RudExplorerApp) with
// its command line, in this process so that the journey drives its window:
// its menus, its trees and pages, and the dialogs answered on their widgets.
// Nothing of the explorer (root, window, SQL root, error dialog) is made by
// the journey.
#pragma once

#include "RudExplorerApp.h"
#include "classicdbbrowser/DbExplFm.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMenuItem;

namespace journeys {

// One alias of the engine's configuration file: its driver and the
// parameters it opens with ("DATABASE NAME=...").
struct ExplorerAlias {
    QString name;
    QString driver;
    QStringList params;
};

// Writes the configuration file (readable by its owner only) and points the
// engine at it (KPX_VQE_CONFIG), as the sample script does before it starts
// the program.
void writeExplorerAliases(const QString& file, const QList<ExplorerAlias>& aliases);

class ExplorerProgram {
public:
    // Starts the explorer with the arguments after the program's name.
    explicit ExplorerProgram(const QStringList& arguments = {});
    ~ExplorerProgram();
    ExplorerProgram(const ExplorerProgram&) = delete;
    ExplorerProgram& operator=(const ExplorerProgram&) = delete;

    // Whether the program started (its package loaded), and why not.
    bool started() const { return started_; }
    QString error() const { return error_; }
    DbExplFm::TDbExplorerForm* form() const { return app_.form(); }
    DbExplFm::TRuDForm* root() const { return app_.root(); }

    // The root of the window's tree tab of that class, its tab shown; null
    // when the window has no such tree.
    template <class T>
    T* showTree() const
    {
        for (int i = 0; form() && i < form()->TreeCount(); ++i)
            if (auto* found = dynamic_cast<T*>(form()->Tree(i).Root)) {
                form()->SetTabIndex(i);
                return found;
            }
        return nullptr;
    }

    // Opens the item's menu (its items follow the selection) and clicks the
    // item as a person does: false when there is no such item or it is
    // hidden or disabled.
    bool click(const QString& itemName) const;
    // Types the text into the label editor open in the current tree (as
    // after Object > New or Rename) and presses Enter; false when no editor
    // is open.
    bool typeLabel(const QString& text) const;
    // Types the text as the value of the selected object's property of that
    // name in the Definition page's property grid and presses Enter; false
    // when the grid has no such row or it takes no text.
    bool typeProperty(const QString& name, const QString& text) const;
    // Ends the program: the window goes with the root, the package is
    // unloaded.
    void stop();

private:
    kx::RudExplorerApp app_;
    bool started_ = false;
    QString error_;
};

} // namespace journeys
