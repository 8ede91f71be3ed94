// The main window's menus, popup menus and toolbar commands: every item in
// its place, the enable rules read from the active object's attributes when
// a menu opens, the object actions inserted at run time after a marker, the
// commands with their confirmations, and the view options.
//
// The window makes its commands object once its controls exist; the object
// belongs to the window and is found again with Of().
#pragma once

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/Export.h"

#include "loom/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace DbBlobFm {
class TBlobForm;
}

namespace DbExplMenus {

using DbExplIF::TExploreObject;

inline const QString SConfirmDelete = QStringLiteral("Delete %s?");
inline const QString SConfirmRename = QStringLiteral("Rename %s to %s?");
inline const QString SConfirmSave = QStringLiteral("Save all edits to %s?");
inline const QString SConfirmCancel = QStringLiteral("Cancel all edits to %s?");
inline const QString SInternalError = QStringLiteral("Internal error");

// The edit items' commands, sent to the focused control.
enum TEditCommand { ecUndo, ecCut, ecCopy, ecPaste, ecClear, ecSelectAll };

class CLASSICDBBROWSER_EXPORT TExplorerCommands : public TComponent {
public:
    // Completes the window's menus and toolbar and connects the commands.
    explicit TExplorerCommands(DbExplFm::TDbExplorerForm* form);
    // Frees the BLOB viewer without telling the window, which is going.
    ~TExplorerCommands() override;
    static TExplorerCommands* Of(const DbExplFm::TDbExplorerForm* form);
    DbExplFm::TDbExplorerForm* Form() const { return form_; }

    // Rebuilds the object's actions after the marker, up to the stop item
    // (or the end of the marker's menu).
    void AddMenuActions(TExploreObject* object, TMenuItem* marker, TMenuItem* stop);
    // Runs the active object's action whose index is the item's tag.
    void ExecuteAction(TMenuItem* item);
    // Enables the six edit items of the group that starts with `first`.
    void EnableEditMenu(TMenuItem* first);
    // The enable rules of the object items for the active object.
    void EnableObjectItems();

    // The question before deleting, renaming, applying or cancelling (the
    // arguments fill the text); true when the command goes on.
    bool ConfirmAction(TExploreObject* object, DbExplIF::TExploreAttribute attribute,
                       const QStringList& arguments = {});
    // A finished message: asked with OK and Cancel when confirmations are
    // on, else answered yes.
    bool Confirmation(const QString& message);
    // Ends in-place label editing (cancelling it when asked); focus in the
    // property grid or the Text page's memo moves to the tree, so that
    // their pending changes are written.
    void EndEdits(bool cancel);
    void EndViewEdit(bool cancel);

    // The commands.
    void OpenOrClose();
    void RefreshObject();
    void RefreshAll();
    void NewObject();
    void DeleteObject();
    void RenameObject();
    void ApplyObject();
    void CancelObject();
    void SaveObjectAs();
    void SaveTextToFile();
    void PreviousObject();
    void SwitchView();
    void ChooseTextFont();
    // Shows the BLOB viewer (made when there is none, following the
    // current grid while it shows) or frees it.
    void SetViewingBlobs(bool on);
    DbBlobFm::TBlobForm* BlobViewer() const;
    void EditCommand(int command);

    // The tag of an object action's item.
    static int ActionIndex(const TMenuItem* item);

private:
    void buildMainMenu();
    void buildPopups();
    void buildToolBar();
    void checkViewItems();
    void addViewStyleItems(TMenuItem* view, const char* prefix);
    void selectActive();
    void withUpdate(const std::function<void()>& operation);
    void busy(const std::function<void()>& operation);
    TMenuItem* item(const QString& name) const { return form_->MenuItem(name); }

    DbExplFm::TDbExplorerForm* form_;
    // The viewer belongs to no component: it goes with these commands or
    // when it closes itself.
    QPointer<DbBlobFm::TBlobForm> blobViewer_;
};

// Builds a confirmation text: each "%s" takes the next argument.
CLASSICDBBROWSER_EXPORT QString FormatText(const QString& pattern, const QStringList& arguments);

} // namespace DbExplMenus
