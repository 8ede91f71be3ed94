// The host's editor area and its custom editor views: a package hands the
// editor-view service a view object; the host makes the view's frame as a
// page (a tab) of the editor area, tells the view, and frees the frame and
// lets go of the view when the page closes.
//
//     if (auto views = Supports<IOTAEditorViewServices>(KestrixIDEServices()))
//         views->ShowEditorView(IPtr<INTACustomEditorView>(myView));
//
// One page per view object: showing a view that has a page brings that page
// forward and takes its caption again.  A person closing a page asks the
// view first (Close); CloseEditorView closes without asking.
//
// IOTAEditorViewServices carries the id packages use; the two view
// interfaces carry ids of our own choosing.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/EditorViewsIntf.h"
#include "loom/StatusBar.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QTabWidget;
class QWidget;

// The host's editor-view manager: the kinds of editor view packages offer,
// by view identifier.  The host makes a registered kind's view when it opens
// it (a View command, or the desktop restoring a saved editor view) and
// shows it in the editor area.
//
//     gView = kx::addEditView({QStringLiteral("ModulesView"), create, loadState});
//     ...
//     gView.reset();
struct TEditViewClass {
    QString Identifier;
    // Makes a new view of the kind (the host shows it).
    std::function<IPtr<INTACustomEditorView>()> Create;
    // Restores the kind's view from its section of a desktop file (may be
    // empty: the view is then made anew).
    std::function<void(const QString& DesktopFile, const QString& Section)> LoadViewState;
    // Writes a shown view of the kind into its section of a desktop file
    // (may be empty: the kind keeps nothing but its identifier).
    std::function<void(const IPtr<INTACustomEditorView>& View, const QString& DesktopFile, const QString& Section)>
        SaveViewState;
};

class HOSTDESIGN_EXPORT TEditViewManager {
public:
    // Registering an identifier again replaces its entry.
    void RegisterEditView(const TEditViewClass& Class);
    void UnregisterEditView(const QString& Identifier);
    bool IsRegistered(const QString& Identifier) const;
    QStringList Identifiers() const;
    // Makes a view of that kind and shows it; null for a kind not registered.
    IPtr<INTACustomEditorView> OpenView(const QString& Identifier);
    // The desktop loader: restores the kind's view; false for a kind not
    // registered.
    bool LoadViewState(const QString& Identifier, const QString& DesktopFile, const QString& Section);
    // The desktop saver: the view's kind writes it; false for a null view or
    // a kind not registered.
    bool SaveViewState(const IPtr<INTACustomEditorView>& View, const QString& DesktopFile, const QString& Section);
    // How many views of that kind the manager made.
    int CreatedCount(const QString& Identifier) const;
    // A number of the identifier's registration, new with each one; 0 when
    // it is not registered.
    quint64 RegistrationSerial(const QString& Identifier) const;

private:
    QList<TEditViewClass> classes_;
    QHash<QString, quint64> serials_; // by identifier in lower case
    quint64 lastSerial_ = 0;
    QList<QPair<QString, int>> created_;
};

// The manager (it lives as long as the host).
HOSTDESIGN_EXPORT TEditViewManager* EditViewManager();

namespace kx {

// RegisterEditView, held by a handle that takes away only its own
// registration, not one made since under the same identifier.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addEditView(const TEditViewClass& Class);

// The editor area: a tab widget made on first use (the host's main window
// takes it as its central widget; tests use it offscreen).  Its tabs can
// be closed by a person.
HOSTDESIGN_EXPORT QTabWidget* editorArea();
// The host's editor-view service (what the IDE services object answers).
HOSTDESIGN_EXPORT IPtr<IOTAEditorViewServices> hostEditorViewServices();
// The views that have a page, in tab order, and a view's frame (null
// without a page).
HOSTDESIGN_EXPORT QList<IPtr<INTACustomEditorView>> shownEditorViews();
HOSTDESIGN_EXPORT QWidget* editorViewFrame(const IPtr<INTACustomEditorView>& View);
// The page takes the view's caption and display again (not brought
// forward, the view not selected); nothing for a view without a page.
HOSTDESIGN_EXPORT void refreshEditorView(const IPtr<INTACustomEditorView>& View);
// What the page of a view shows now: the names of its view tabs, the
// overlay image of its page tab (-1: none) and its status panels; empty,
// -1 and empty for a view without a page.
HOSTDESIGN_EXPORT QStringList editorViewTabNames(const IPtr<INTACustomEditorView>& View);
HOSTDESIGN_EXPORT int editorViewOverlayImage(const IPtr<INTACustomEditorView>& View);
HOSTDESIGN_EXPORT QList<TStatusPanel> editorViewStatusPanels(const IPtr<INTACustomEditorView>& View);
// What a person's click on a page's close button does: asks the view, and
// closes the page when it allows.  False when the page stays.
HOSTDESIGN_EXPORT bool closeEditorViewAsked(const IPtr<INTACustomEditorView>& View);
// Closes every page without asking (the host at shutdown, tests).
HOSTDESIGN_EXPORT void closeAllEditorViews();
// The desktop's editor views: saving writes, for each shown view of a
// registered kind in page order, a section "EditorView<n>" (n from 0) with
// its "Identifier" and what the kind saves, and the count under
// "EditorViews"; loading restores each saved section through its kind.
// Answer how many views were saved, or how many saved sections went to
// their kinds (a kind may find its view shown already).
HOSTDESIGN_EXPORT int saveEditorViewStates(const QString& DesktopFile);
HOSTDESIGN_EXPORT int loadEditorViewStates(const QString& DesktopFile);

} // namespace kx
