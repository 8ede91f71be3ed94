// The main window's commands: enabling the object items, the object
// actions, the confirmations and what each command does.
#include "classicdbbrowser/DbExplMenus.h"

#include "classicdbbrowser/DbBlobFm.h"
#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDx.h"

#include "loom/DBGrids.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;

namespace DbExplMenus {

namespace {

// The in-place editor of an item view, or none.
QLineEdit* commandLabelEditor(QAbstractItemView* view)
{
    if (!view) return nullptr;
    // Item views create their editors as children of the viewport. The test for visibility or
    // focus passes over editors that are hidden and no longer in use.
    for (QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible() || editor->hasFocus()) return editor;
    return nullptr;
}

// Ends an item view's label edit: Escape cancels it, Return takes the text.
bool endLabelEdit(QAbstractItemView* view, bool cancel)
{
    QLineEdit* editor = commandLabelEditor(view);
    if (!editor) return false;
    // The key takes the route of a typed one, so the view's delegate ends the edit by its usual
    // rules and the text is not handled separately here.
    QKeyEvent key(QEvent::KeyPress, cancel ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &key);
    return true;
}

bool isTextEditor(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

TDBGrid* gridOf(QWidget* w)
{
    // Climbs from the widget itself through its parents, so a cell editor or the grid's viewport
    // also finds its grid. Null gives null.
    for (; w; w = w->parentWidget())
        if (auto* grid = dynamic_cast<TDBGrid*>(w)) return grid;
    return nullptr;
}

bool hasSelectedText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->hasSelectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->textCursor().hasSelection();
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->textCursor().hasSelection();
    return false;
}

} // namespace

// Keeps BeginUpdate and EndUpdate paired around an operation. On an exception EndUpdate runs first
// and the error then goes on to the caller, so a failed command does not leave the window held in
// its update state.
void TExplorerCommands::withUpdate(const std::function<void()>& operation)
{
    form_->BeginUpdate();
    try {
        operation();
    } catch (...) {
        form_->EndUpdate();
        throw;
    }
    form_->EndUpdate();
}

void TExplorerCommands::busy(const std::function<void()>& operation) { form_->ExecuteOp(operation); }

void TExplorerCommands::selectActive()
{
    if (TExploreObject* active = form_->ActiveObject()) form_->Select(active);
}

// ---- enabling

void TExplorerCommands::EnableObjectItems()
{
    TExploreObject* object = form_->ActiveObject();
    // The object is loaded so that the attributes and actions read below are current. One whose
    // loading would open it is left alone: showing a menu must not open anything. A failure is
    // reported, and the items are still set afterwards.
    if (object && !object->LoadOpens()) {
        try {
            object->Load();
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    }
    // Answers false without an object, so with nothing active the items that depend on it are
    // disabled.
    auto has = [object](TExploreAttribute a) { return object && object->Attributes().contains(a); };
    auto enable = [this](std::initializer_list<const char*> names, bool on) {
        // Each command can appear in the main menu and, with the PM prefix, in the popup menu.
        // Names without an item are skipped.
        for (const char* name : names)
            if (TMenuItem* i = item(QString::fromLatin1(name))) i->SetEnabled(on);
    };
    const bool active = object && object->Active();
    // Open and Close exclude each other: both need eaOpen, and the active state picks one.
    enable({"MOpen", "PMOpen"}, has(eaOpen) && !active);
    enable({"MClose", "PMClose"}, has(eaOpen) && active);
    enable({"MNew", "PMNew"}, has(eaNew));
    enable({"MDelete", "PMDelete"}, has(eaDelete));
    enable({"MRename", "PMRename", "PMRenameKey"}, has(eaRename));
    enable({"MApply", "PMApply"}, has(eaSave));
    enable({"MCancel", "PMCancel"}, has(eaCancel));
    // Save As depends on the owner, which must accept a copy of the object. SaveObjectAs relies on
    // this, as it uses the owner without a check.
    const bool copy = object && object->Owner() && object->Owner()->CanAcceptObject(object).contains(atCopy);
    enable({"MSaveAs", "PMSaveAs"}, copy);
    enable({"MRefresh", "PMRefresh"}, has(eaRefresh));
    enable({"MPrevious"}, form_->PreviousObject() != nullptr);
    if (TMenuItem* all = item(QStringLiteral("MRefreshAll")); all && all->Visible())
        all->SetEnabled(form_->RuDRoot() && form_->RuDRoot()->Attributes().contains(eaRefresh));
    // The action items are rebuilt in both menus. In the main menu they end at the exit separator,
    // in the popup they run to its end.
    AddMenuActions(object, item(QStringLiteral("MActionsSep")), item(QStringLiteral("MExitSep")));
    AddMenuActions(object, item(QStringLiteral("PMActionsSep")), nullptr);
}

void TExplorerCommands::EnableEditMenu(TMenuItem* first)
{
    TMenuItem* group = first ? first->Parent() : nullptr;
    if (!group) return;
    // The edit items are found by their distance from the first one, not by name, so their order
    // in the menu must stay as it is. With the first at index 4, Cut is at 6 and Select All at 10.
    const int at = first->MenuIndex();
    auto at_ = [group, at](int offset) { return at + offset < group->Count() ? group->Items(at + offset) : nullptr; };
    TMenuItem* undo = at_(0);
    TMenuItem* cut = at_(2);
    TMenuItem* copy = at_(3);
    TMenuItem* paste = at_(4);
    TMenuItem* clear = at_(5);
    TMenuItem* selectAll = at_(6);
    // Select All has the greatest offset. When it exists, the items before it exist too, so this
    // one test covers the rest.
    if (!selectAll) return;
    QWidget* focus = QApplication::focusWidget();
    // Asked before the grid, so an open cell editor inside a grid gets the rules of a text field.
    if (isTextEditor(focus)) {
        const bool selected = hasSelectedText(focus);
        undo->SetEnabled(true);
        selectAll->SetEnabled(true);
        cut->SetEnabled(selected);
        copy->SetEnabled(selected);
        clear->SetEnabled(selected);
        paste->SetEnabled(!QApplication::clipboard()->text().isEmpty());
    } else if (gridOf(focus)) {
        undo->SetEnabled(false);
        selectAll->SetEnabled(false);
        for (TMenuItem* i : {cut, copy, paste, clear}) i->SetEnabled(true);
    } else {
        undo->SetEnabled(true);
        selectAll->SetEnabled(true);
        for (TMenuItem* i : {cut, copy, paste, clear}) i->SetEnabled(false);
    }
    // Edited as text just when it stands in the same menu, a handler for editing is set and the
    // active object has text.
    if (TMenuItem* text = item(QStringLiteral("MText")); text && group == text->Parent()) {
        TExploreObject* object = form_->ActiveObject();
        text->SetEnabled(bool(form_->OnEdit) && object && object->Attributes().contains(eaText));
    }
}

void TExplorerCommands::EditCommand(int command)
{
    // Text fields are driven by their own methods. Other controls, QTextEdit among them, receive
    // the matching key press instead, which a control such as the blob viewer's picture handles in
    // its keyPressEvent.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (command) {
        case ecUndo: line->undo(); break;
        case ecCut: line->cut(); break;
        case ecCopy: line->copy(); break;
        case ecPaste: line->paste(); break;
        // Without a selection, del removes the character right of the cursor, whereas the plain
        // text branch below then removes nothing.
        case ecClear: line->del(); break;
        case ecSelectAll: line->selectAll(); break;
        }
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        switch (command) {
        case ecUndo: plain->undo(); break;
        case ecCut: plain->cut(); break;
        case ecCopy: plain->copy(); break;
        case ecPaste: plain->paste(); break;
        case ecClear: plain->textCursor().removeSelectedText(); break;
        case ecSelectAll: plain->selectAll(); break;
        }
        return;
    }
    if (!focus) return;
    // Other controls take the standard keys.
    const QKeySequence::StandardKey keys[] = {QKeySequence::Undo,  QKeySequence::Cut,    QKeySequence::Copy,
                                              QKeySequence::Paste, QKeySequence::Delete, QKeySequence::SelectAll};
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(keys[command]);
    // A platform may have no key for a command; nothing is sent then. Otherwise the first binding
    // is used.
    if (bindings.isEmpty()) return;
    const QKeyCombination combination = bindings.first()[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(focus, &press);
}

// ---- object actions

void TExplorerCommands::AddMenuActions(TExploreObject* object, TMenuItem* marker, TMenuItem* stop)
{
    if (!marker || !marker->Parent()) return;
    TMenuItem* menu = marker->Parent();
    // The items after the marker up to the stop item (or the end) go.
    for (int i = marker->MenuIndex() + 1; i < menu->Count() && menu->Items(i) != stop;) delete menu->Items(i);
    int inserted = 0;
    if (object) {
        TEActions* actions = object->Actions();
        for (int index = 0; actions && index < actions->Count(); ++index) {
            TEAction* action = actions->Items(index);
            const TEnabledState state = action->EnabledState(object);
            // Absent actions get no item, so menu position and action index can differ. If the
            // second of three is absent, the two items follow the marker directly but carry the
            // tags 0 and 2.
            if (state == enNotPresent) continue;
            auto* added = new TMenuItem(form_);
            added->SetCaption(action->Text());
            added->SetHelpContext(action->HelpContext());
            added->SetEnabled(state == enEnabled);
            added->Tag = index;
            added->OnClick = [this, added](TComponent*) {
                // Errors are shown here, so they do not travel out through the menu's click
                // handling.
                try {
                    ExecuteAction(added);
                } catch (...) {
                    DbFmMisc::ShowCurrentException();
                }
            };
            menu->Insert(marker->MenuIndex() + 1 + inserted, added);
            ++inserted;
        }
    }
    // The marker is a separator for the actions and is hidden when none follow it.
    marker->SetVisible(inserted > 0);
}

void TExplorerCommands::ExecuteAction(TMenuItem* menuItem)
{
    // The action runs on the object active at the click, while the index comes from the object the
    // menu was built for. The items therefore have to be rebuilt when the active object changes.
    TExploreObject* object = form_->ActiveObject();
    if (!object || !menuItem) return;
    const int index = ActionIndex(menuItem);
    withUpdate([&] { object->Actions()->Items(index)->Execute(object); });
}

// ---- confirmations

bool TExplorerCommands::Confirmation(const QString& message)
{
    // With confirmations switched off, each question counts as answered with OK.
    if (!form_->ShowConfirms()) return true;
    return MessageDlg(message, mtConfirmation, mbOKCancel) == mrOk;
}

bool TExplorerCommands::ConfirmAction(TExploreObject* object, TExploreAttribute attribute, const QStringList& arguments)
{
    // The object's name is the first argument of the message texts; the caller's arguments follow
    // it.
    const QStringList args = QStringList{object->Name()} + arguments;
    QString text;
    switch (attribute) {
    case eaDelete:
    case eaRename: {
        // Only a saved root that cannot be saved in place is asked now;
        // other changes are confirmed when they are applied.
        const bool root = dynamic_cast<ExplDx::TERoot*>(object) != nullptr;
        if (object->State() != esOld || !root || object->Attributes().contains(eaSave)) return true;
        text = FormatText(attribute == eaDelete ? SConfirmDelete : SConfirmRename, args);
        break;
    }
    // Saving an object marked as deleted carries the deletion out, so the question is about
    // deleting.
    case eaSave: text = FormatText(object->State() == esDeleted ? SConfirmDelete : SConfirmSave, args); break;
    // Cancelling an object not yet saved discards it entirely, which is why it too asks about
    // deleting.
    case eaCancel: text = FormatText(object->State() == esNew ? SConfirmDelete : SConfirmCancel, args); break;
    default: text = SInternalError;
    }
    return Confirmation(text);
}

// ---- label editing

void TExplorerCommands::EndViewEdit(bool cancel) { endLabelEdit(form_->SummaryView(), cancel); }

void TExplorerCommands::EndEdits(bool cancel)
{
    if (form_->SummaryActive()) {
        if (cancel) EndViewEdit(true);
    } else {
        endLabelEdit(form_->CurrentTree(), cancel);
    }
    QWidget* focus = QApplication::focusWidget();
    QWidget* grid = form_->PropertyList();
    // The cell editors are children of the property list, so focus inside one counts as being in
    // the list.
    const bool inGrid = focus && grid && (focus == grid || grid->isAncestorOf(focus));
    const bool inMemo = focus && focus == form_->DefinitionMemo();
    if (inGrid || inMemo) {
        if (QTreeWidget* tree = form_->CurrentTree()) tree->setFocus();
        // Their leaving handlers write what is pending.
        if (inMemo) form_->DefinitionMemoExit();
    }
}

// ---- commands

void TExplorerCommands::OpenOrClose()
{
    TExploreObject* object = form_->ActiveObject();
    if (!object) return;
    // Runs after success and failure alike. A click toggles the button by itself, so its state is
    // set again from the object. The old pointer is just compared and not followed, as the
    // operation may have changed the active object.
    auto settle = [this, object] {
        TExploreObject* now = form_->ActiveObject();
        if (QToolButton* button = form_->ToolButton(QStringLiteral("SBOpen"))) button->setChecked(now && now->Active());
        if (now != object && now) form_->Select(now);
    };
    try {
        withUpdate([&] {
            if (object->Active()) {
                // Collapsed before closing, so the tree does not show children while they are
                // being dropped.
                form_->Collapse(object);
                busy([&] { object->Close(); });
            } else {
                busy([&] { object->Open(); });
            }
            form_->ShowCurrent();
        });
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

void TExplorerCommands::RefreshObject()
{
    TExploreObject* object = form_->ActiveObject();
    if (!object) return;
    withUpdate([&] {
        // The expanded state is read before Collapse changes it. The node is looked up again after
        // the refresh, because the tree may hold a different one by then.
        QTreeWidgetItem* node = form_->EOToNode(object);
        const bool expanded = node && node->isExpanded();
        form_->Collapse(object);
        busy([&] { object->Refresh(); });
        // Expanded again just if the window still shows this object; it is loaded first so that
        // the node has its children.
        if (expanded && object == form_->ShowingObject()) {
            object->Load();
            if (QTreeWidgetItem* again = form_->EOToNode(object)) again->setExpanded(true);
        }
    });
}

void TExplorerCommands::RefreshAll()
{
    DbExplFm::TRuDForm* root = form_->RuDRoot();
    if (!root) return;
    withUpdate([&] {
        // Moves to the first node before the refresh, which may replace the nodes below it.
        if (QTreeWidget* tree = form_->CurrentTree(); tree && tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
        busy([&] { root->Refresh(); });
    });
}

void TExplorerCommands::NewObject()
{
    EndEdits(false);
    TExploreObject* object = form_->ActiveObject();
    if (!object) return;
    // This object has its own command for new entries, so the call is handed to that menu item.
    if (object->Owner() == form_->RuDRoot() && object->ObjectClass() == QLatin1String("DATAREP")) {
        if (TMenuItem* dictionaryNew = item(QStringLiteral("MDRNew"))) dictionaryNew->Click();
        return;
    }
    form_->Select(object);
    QString parameter;
    if (dynamic_cast<ExplDb::TDatabases*>(object) || dynamic_cast<ExplDb::TDb*>(object)) {
        // Asked before the update starts: dismissing the dialog leaves nothing to undo, and no
        // dialog waits inside an update.
        if (!DbExplDialogs::AskNewAliasDriver(parameter)) return;
    }
    TExploreObject* created = nullptr;
    withUpdate([&] {
        created = object->New(parameter);
        // The window's naming step: its valid name, then it becomes active.
        if (created) form_->New(created);
    });
    if (!created) return;
    if (QTreeWidgetItem* node = form_->EOToNode(created)) {
        // Nodes that need opening are left collapsed, as expanding them would reach into objects
        // not yet open.
        if (!created->StaticAttrs().contains(eaOpen))
            node->treeWidget()->expandRecursively(node->treeWidget()->indexFromItem(node));
        // Starts after the update has ended, so the name editor opens on a settled tree node.
        if (created->Attributes().contains(eaRename)) node->treeWidget()->editItem(node, 0);
    }
}

void TExplorerCommands::DeleteObject()
{
    // The label edit is cancelled, since a half-typed name is of no use to an object about to go.
    // The active object is read afterwards, because ending an edit may change it.
    EndEdits(true);
    TExploreObject* object = form_->ActiveObject();
    if (!object || !ConfirmAction(object, eaDelete)) return;
    withUpdate([&] {
        form_->Collapse(object);
        busy([&] { object->Delete(); });
    });
}

void TExplorerCommands::RenameObject()
{
    // This just opens the in-place editor, on the summary's current item or on the tree's current
    // node. The new name is taken when that editor ends.
    if (form_->SummaryActive()) {
        if (QTreeWidgetItem* selected = form_->SummaryView()->currentItem())
            form_->SummaryView()->editItem(selected, 0);
        return;
    }
    if (QTreeWidget* tree = form_->CurrentTree())
        if (QTreeWidgetItem* node = tree->currentItem()) tree->editItem(node, 0);
}

void TExplorerCommands::ApplyObject()
{
    // Here the label edit is accepted, in contrast to Delete and Cancel, so that a typed name
    // belongs to what is saved.
    EndEdits(false);
    TExploreObject* object = form_->ActiveObject();
    if (!object || !ConfirmAction(object, eaSave)) return;
    withUpdate([&] { busy([&] { object->Save(); }); });
}

void TExplorerCommands::CancelObject()
{
    EndEdits(true);
    TExploreObject* object = form_->ActiveObject();
    if (!object || !ConfirmAction(object, eaCancel)) return;
    withUpdate([&] { busy([&] { object->Cancel(); }); });
}

void TExplorerCommands::SaveObjectAs()
{
    EndEdits(false);
    TExploreObject* object = form_->ActiveObject();
    if (!object) return;
    // The attributes it had before the dialog.
    const TExploreAttributes attrs = object->Attributes();
    QString name;
    if (!DbExplDialogs::AskSaveAsName(object, name)) return;
    withUpdate([&] {
        // A pending rename is taken back first, so the original keeps its name and the new name
        // goes to the copy. If CUSTOMER was renamed to CLIENT and CLIENT is entered, the object
        // becomes CUSTOMER again and a copy named CLIENT is made.
        if (object->Name() != object->OriginalName() && attrs.contains(eaRename))
            object->Rename(object->OriginalName());
        const bool pending = object->State() != esOld;
        // A copy is made for a different name, or for pending changes that cannot be saved in
        // place. The same name with savable changes is a plain save, and without changes nothing
        // happens.
        if (name != object->Name() || (pending && !attrs.contains(eaSave))) {
            TExploreObject* copy = object->Owner()->Accept(object, atCopy);
            // Named with the new name and saved when it can be.
            if (copy) form_->New(copy, name);
        } else if (pending) {
            object->Save();
        }
    });
}

void TExplorerCommands::SaveTextToFile()
{
    // A plain text editor with the focus is saved; otherwise the definition memo is.
    auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    if (!memo) memo = form_->DefinitionMemo();
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("Save Query");
    if (!dialog.Execute()) return;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was. The text is stored in the local 8-bit encoding.
    QSaveFile file(dialog.FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(memo->toPlainText().toLocal8Bit()) < 0 || !file.commit())
        RuDError(QStringLiteral("Cannot write %1").arg(dialog.FileName));
}

void TExplorerCommands::PreviousObject()
{
    if (TExploreObject* previous = form_->PreviousObject()) form_->Select(previous);
}

void TExplorerCommands::SwitchView()
{
    QWidget* focus = QApplication::focusWidget();
    auto* pages = form_->ClientWidget()->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    // Toggles between the two sides: from the trees to the pages when a page is showing, and in
    // the other cases back to the current tree.
    const bool inTrees = focus && form_->TreePanel()->isAncestorOf(focus);
    if (pages && pages->isVisible() && !form_->CurrentPage().isEmpty() && inTrees) pages->setFocus();
    else if (QTreeWidget* tree = form_->CurrentTree()) tree->setFocus();
}

void TExplorerCommands::ChooseTextFont()
{
    QFontDialog dialog(form_->TextFont());
    if (ShowModalForm(&dialog) == mrOk) form_->SetTextFont(dialog.currentFont());
}

// Null when no viewer is open. A viewer closed by the user deletes itself, so the stored pointer
// has to read as null afterwards for SetViewingBlobs to create a new one.
DbBlobFm::TBlobForm* TExplorerCommands::BlobViewer() const { return blobViewer_.data(); }

TExplorerCommands::~TExplorerCommands()
{
    if (DbBlobFm::TBlobForm* viewer = blobViewer_.data()) {
        // The viewer's destructor calls this handler, which uses these commands and the window; it
        // is removed because both may be going away.
        viewer->OnCloseNotify = nullptr;
        delete viewer;
    }
}

void TExplorerCommands::SetViewingBlobs(bool on)
{
    DbBlobFm::TBlobForm* viewer = BlobViewer();
    if (on) {
        // An open viewer is reused and just pointed at the current grid.
        if (!viewer) {
            viewer = new DbBlobFm::TBlobForm(nullptr);
            blobViewer_ = viewer;
            // The viewer closing itself switches the option off.
            viewer->OnCloseNotify = [this](DbBlobFm::TBlobForm*) {
                form_->SetViewingBlobs(false);
                checkViewItems();
            };
        }
        viewer->Window()->show();
        viewer->Window()->raise();
        TDBGrid* grid = form_->CurrentGrid();
        // A hidden grid counts as none, and the viewer then shows its blank page.
        viewer->ShowBlob(grid && grid->isVisible() ? grid : nullptr);
    } else if (viewer) {
        // Removed before the delete, since the destructor would otherwise call back and switch the
        // option off a first time before the lines below do it.
        viewer->OnCloseNotify = nullptr;
        delete viewer;
    }
    form_->SetViewingBlobs(on);
    checkViewItems();
}

} // namespace DbExplMenus
