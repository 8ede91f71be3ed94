// The main window's menus, popup menus and toolbar commands.
#include "classicdbbrowser/DbExplMenus.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDx.h"

#include "loom/DBGrids.h"
#include "loom/QtMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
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

// The name is the link between the form and its commands object: the constructor registers itself
// under it and Of() looks it up again, so both must use this constant.
const QString kCommandsName = QStringLiteral("ExplorerCommands");
TShortCut ctrl(int key) { return ShortCut(key, Qt::ControlModifier); }

// The popup for a context-menu request inside the window: the data page's
// or the Enter SQL page's, else the window's own.
class TContextMenus : public QObject {
public:
    TContextMenus(TDbExplorerForm* form, QObject* parent) : QObject(parent), form_(form) {}
    // A context-menu request is consumed with true even when no popup is found, so nothing further
    // up handles it a second time. Other events pass on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu) return false;
        auto* e = static_cast<QContextMenuEvent*>(event);
        const QString page = form_->CurrentPage();
        QWidget* client = form_->ClientWidget();
        // The filter sits on the client widget, so the child under the cursor has to be worked out
        // from the global position. childAt() answers null over bare background, which leaves the
        // window's own popup.
        QWidget* at = client->childAt(client->mapFromGlobal(e->globalPos()));
        // The current page's caption is not enough: with the Data page showing, a click in the
        // object tree must still give BasePopupMenu. So the widget under the cursor must also lie
        // inside the page control.
        const bool onPages = at && client->findChild<QTabWidget*>(QStringLiteral("PageControl"))
                             && client->findChild<QTabWidget*>(QStringLiteral("PageControl"))->isAncestorOf(at);
        QString name = QStringLiteral("BasePopupMenu");
        if (onPages && page == QLatin1String("Data")) name = QStringLiteral("DataPopupMenu");
        else if (onPages && page == QLatin1String("Enter SQL")) name = QStringLiteral("QueryPopupMenu");
        // A missing component, or one of another type, casts to null and then no menu opens.
        if (auto* popup = dynamic_cast<TPopupMenu*>(form_->FindComponent(name))) kx::popupMenuAt(popup, e->globalPos());
        (void)watched;
        return true;
    }

private:
    TDbExplorerForm* form_;
};

} // namespace

// Replaces the "%s" marks from left to right with the arguments in one pass over the pattern. A
// "%s" inside an argument is therefore copied as it is and not expanded again. With the pattern
// "%s in %s" and the single argument "A" the result is "A in ": a mark without an argument becomes
// empty, and surplus arguments are ignored. Other percent signs, including one at the very end,
// are copied.
QString FormatText(const QString& pattern, const QStringList& arguments)
{
    QString text;
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            text += next < arguments.size() ? arguments[next] : QString();
            ++next;
            // Steps onto the 's'; the loop's own increment then moves past it.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// The form owns this object, which is how Of() can find it by name. The form's pages, memos, tool
// buttons and the transaction isolation menu must exist already, because the steps below look them
// up and attach to them. The main menu, the popups and the toolbar are built first, and the Qt
// side is connected to them afterwards. From then on the menu items call back into this object or
// the form, and the check marks are brought in line by checkViewItems().
TExplorerCommands::TExplorerCommands(TDbExplorerForm* form) : TComponent(form), form_(form)
{
    SetName(kCommandsName);
    buildMainMenu();
    buildPopups();
    buildToolBar();
    // The menu bar and the popups as a person sees them.
    if (auto* menu = dynamic_cast<TMainMenu*>(form->FindComponent(QStringLiteral("MainMenu")))) {
        if (QLayout* layout = form->ClientWidget()->layout()) {
            auto* bar = new QMenuBar(form->ClientWidget());
            bar->setObjectName(QStringLiteral("MainMenuBar"));
            layout->setMenuBar(bar);
            new kx::QtMenuBinder(menu, bar);
        }
    }
    // The filter is a child of the widget it watches, so Qt deletes the two together.
    form->ClientWidget()->installEventFilter(new TContextMenus(form, form->ClientWidget()));
    // This reaches the memos that exist at this moment; one created later would keep Qt's standard
    // context menu.
    for (QPlainTextEdit* memo : form->ClientWidget()->findChildren<QPlainTextEdit*>()) {
        // A QPlainTextEdit answers a context-menu request with its own edit menu. The custom
        // policy makes it emit a signal instead, which opens the form's popup in its place.
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(memo, &QWidget::customContextMenuRequested, memo, [this, memo](const QPoint& point) {
            // The statement memo gets the query popup, and the other memos, such as the definition
            // text, get the base popup.
            const bool query = memo == form_->QueryMemo();
            auto* popup = dynamic_cast<TPopupMenu*>(
                form_->FindComponent(query ? QStringLiteral("QueryPopupMenu") : QStringLiteral("BasePopupMenu")));
            if (popup) kx::popupMenuAt(popup, memo->mapToGlobal(point));
        });
    }
}

// Answers null for a null form and also while the form has no commands object yet, so callers have
// to test the result, as setDataView() does.
TExplorerCommands* TExplorerCommands::Of(const TDbExplorerForm* form)
{
    return form ? dynamic_cast<TExplorerCommands*>(form->FindComponent(kCommandsName)) : nullptr;
}

// The index travels in the item's Tag; -1 stands for no item.
int TExplorerCommands::ActionIndex(const TMenuItem* item) { return item ? item->Tag : -1; }

// ---- building

namespace {

// A menu item's click that shows the error of a command that raises.
std::function<void(TComponent*)> guarded(std::function<void()> command)
{
    // The command is moved into the closure because the handler is stored in the menu item and
    // outlives this call. Whatever it throws ends here in a message, since an exception must not
    // travel on through Qt's event handling. Commands can therefore clean up and rethrow.
    return [command = std::move(command)](TComponent*) {
        try {
            command();
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    };
}

// Finds the item by name or makes it, then appends it to the parent, so
// that the parent's items end up in the order they are placed.
struct TPlacer {
    TDbExplorerForm* form;
    TComponent* owner;
    // An item that already exists is reused: it gets the caption and its new place, but keeps its
    // handler and its visibility. That lets the form create some items beforehand and leave the
    // ordering to this class.
    TMenuItem* operator()(TMenuItem* parent, const char* name, const char* caption, TShortCut shortCut = 0,
                          bool visible = true) const
    {
        TMenuItem* i = form->MenuItem(QString::fromLatin1(name));
        if (!i) {
            // The form is the owner, so a later lookup by name finds the item again instead of
            // making a second one.
            i = new TMenuItem(form);
            i->SetName(QString::fromLatin1(name));
            // The visible argument counts for newly made items alone; an existing item has to be
            // hidden by the caller.
            i->SetVisible(visible);
        }
        i->SetCaption(QString::fromUtf8(caption));
        // Zero means "no shortcut given", so it leaves a shortcut the item already has in place.
        if (shortCut) i->SetShortCut(shortCut);
        parent->Add(i);
        return i;
    }
};

} // namespace

// The Summary list's four view styles and "Auto Arrange", under the
// names prefix + "LargeIcons", ... (the main menu's "M", the popup's "PM").
void TExplorerCommands::addViewStyleItems(TMenuItem* view, const char* prefix)
{
    // The prefix keeps the two sets of items apart by name while they share captions and commands.
    // Both sets are checked together by checkViewItems().
    const TPlacer add{form_, this};
    const QString p = QString::fromLatin1(prefix);
    const char* const styles[][2] = {
        {"LargeIcons", "Lar&ge Icons"}, {"SmallIcons", "S&mall Icons"}, {"List", "&List"}, {"Detail", "&Detail"}};
    // The position in the table serves as the Tag and as the TViewStyle value, and
    // checkViewItems() compares ViewStyle() with the same positions. A reordering has to be made
    // in both tables. With the prefix "PM", s = 2 makes "PMList", and its click sets
    // TViewStyle(2).
    for (int s = 0; s < 4; ++s) {
        TMenuItem* i = add(view, (p + QLatin1String(styles[s][0])).toLatin1().constData(), styles[s][1]);
        i->Tag = s;
        i->OnClick = guarded([this, s] {
            form_->SetViewStyle(DbExplFm::TViewStyle(s));
            // A click in one menu changes the mark in the other menu as well, so both are
            // refreshed at once.
            checkViewItems();
        });
    }
    add(view, (p + QStringLiteral("AutoArrange")).toLatin1().constData(), "&Auto Arrange")->OnClick = guarded([this] {
        form_->SetAutoArrange(!form_->AutoArrange());
        checkViewItems();
    });
}

void TExplorerCommands::buildMainMenu()
{
    auto* menu = dynamic_cast<TMainMenu*>(form_->FindComponent(QStringLiteral("MainMenu")));
    // Without a main menu component this part is skipped, and the constructor goes on with the
    // popups and the toolbar.
    if (!menu) return;
    TPlacer add{form_, this};
    TMenuItem* top = menu->Items();

    TMenuItem* object = add(top, "MObject", "&Object");
    // The items are enabled when the menu opens, so their state reflects the object that is active
    // at that moment.
    object->OnPopup = [this](TMenuItem*) { EnableObjectItems(); };
    // Open and Close run the same command, as do their popup twins and the SBOpen button;
    // OpenOrClose() itself takes the direction.
    add(object, "MOpen", "&Open")->OnClick = guarded([this] { OpenOrClose(); });
    add(object, "MClose", "&Close")->OnClick = guarded([this] { OpenOrClose(); });
    add(object, "MObjectSep", "-");
    add(object, "MNew", "&New...", ctrl(Qt::Key_N))->OnClick = guarded([this] { NewObject(); });
    add(object, "MDelete", "&Delete", ctrl(Qt::Key_D))->OnClick = guarded([this] { DeleteObject(); });
    add(object, "MRename", "Rena&me", ctrl(Qt::Key_M))->OnClick = guarded([this] { RenameObject(); });
    add(object, "MApply", "&Apply", ctrl(Qt::Key_A))->OnClick = guarded([this] { ApplyObject(); });
    add(object, "MCancel", "Cance&l", ShortCut(Qt::Key_Backspace, Qt::AltModifier))->OnClick =
        guarded([this] { CancelObject(); });
    add(object, "MSaveAs", "&Save As...", ctrl(Qt::Key_S))->OnClick = guarded([this] { SaveObjectAs(); });
    add(object, "MActionsSep", "-", 0, false);
    add(object, "MExitSep", "-");
    add(object, "MExit", "E&xit");

    TMenuItem* dictionary = add(top, "MDictionary", "&Dictionary", 0, false);
    // The call is needed besides the false passed above, because TPlacer does not touch the
    // visibility of an item that already existed.
    dictionary->SetVisible(false);
    add(dictionary, "MDRSelect", "&Select...", 0, false);
    add(dictionary, "MDRRegister", "&Register...", 0, false);
    add(dictionary, "MDRUnregister", "&Unregister...", 0, false);
    add(dictionary, "MDRNew", "&New...", 0, false);
    add(dictionary, "MDRDelete", "&Delete...", 0, false);
    // The explorer root's import action, without a target.
    add(dictionary, "MDRImportDb", "I&mport from Database...")->OnClick = guarded([this] {
        // Without an explorer root there is no action to run, and the click does nothing.
        if (!form_->RuDRoot()) return;
        TEAction* import = form_->RuDRoot()->Actions()->ByText(QStringLiteral("Import to Dictionary"));
        // The update bracket must be closed on both paths. While it is open the page-change
        // handler stays silent, so a bracket left open would stop pages from filling when the user
        // switches them. The rethrown error is shown by guarded().
        form_->BeginUpdate();
        try {
            import->Execute(nullptr);
        } catch (...) {
            form_->EndUpdate();
            throw;
        }
        form_->EndUpdate();
    });
    add(dictionary, "MDRImportFile", "&Import from File...");
    add(dictionary, "MDRExport", "&Export to File...", 0, false);

    TMenuItem* edit = add(top, "MEdit", "&Edit");
    TMenuItem* undo = add(edit, "MUndo", "&Undo", ctrl(Qt::Key_Z));
    // EnableEditMenu() receives the first item of an edit group, here and in the two popups, and
    // the groups keep the same seven items in the same order.
    edit->OnPopup = [this, undo](TMenuItem*) { EnableEditMenu(undo); };
    add(edit, "MEditSep", "-");
    add(edit, "MCut", "Cu&t", ctrl(Qt::Key_X));
    add(edit, "MCopy", "&Copy", ctrl(Qt::Key_C));
    add(edit, "MPaste", "&Paste", ctrl(Qt::Key_V));
    add(edit, "MEditDelete", "&Delete");
    add(edit, "MSelectAll", "Se&lect All");
    add(edit, "MTextSep", "-");
    add(edit, "MText", "&Text", ctrl(Qt::Key_T))->OnClick = guarded([this] {
        // OnEdit is an optional hook, so the command needs both an active object and a handler.
        if (TExploreObject* active = form_->ActiveObject(); active && form_->OnEdit) form_->OnEdit(active);
    });
    // These hidden items carry the alternative keys, such as Shift+Delete for Cut, because TPlacer
    // gives an item one shortcut. They are not part of the indexed group below and get their
    // handlers by name.
    add(edit, "MOldCut", "OldCut", ShortCut(Qt::Key_Delete, Qt::ShiftModifier), false);
    add(edit, "MOldCopy", "OldCopy", ctrl(Qt::Key_Insert), false);
    add(edit, "MOldPaste", "OldPaste", ShortCut(Qt::Key_Insert, Qt::ShiftModifier), false);
    add(edit, "MOtherCut", "OtherCut", ctrl(Qt::Key_Delete), false);
    // The table runs parallel to the first seven items of the Edit menu, with -1 for the
    // separator. Index 3, for example, is MCopy and gets ecCopy. An item inserted among those
    // seven needs an entry here too, or the commands after it shift.
    const int editCommands[] = {ecUndo, -1, ecCut, ecCopy, ecPaste, ecClear, ecSelectAll};
    for (int i = 0; i < 7; ++i)
        if (editCommands[i] >= 0) edit->Items(i)->OnClick = guarded([this, c = editCommands[i]] { EditCommand(c); });
    item(QStringLiteral("MOldCut"))->OnClick = guarded([this] { EditCommand(ecCut); });
    item(QStringLiteral("MOtherCut"))->OnClick = guarded([this] { EditCommand(ecCut); });
    item(QStringLiteral("MOldCopy"))->OnClick = guarded([this] { EditCommand(ecCopy); });
    item(QStringLiteral("MOldPaste"))->OnClick = guarded([this] { EditCommand(ecPaste); });

    TMenuItem* view = add(top, "MView", "&View");
    view->OnPopup = [this](TMenuItem*) {
        checkViewItems();
        EnableObjectItems();
    };
    add(view, "MToolbar", "&Toolbar")->OnClick = guarded([this] { form_->SetShowToolBar(!form_->ShowToolBar()); });
    add(view, "MStatusBar", "Status &Bar")->OnClick =
        guarded([this] { form_->SetShowStatusBar(!form_->ShowStatusBar()); });
    add(view, "MBlobExplorer", "Blob &Explorer")->OnClick =
        guarded([this] { SetViewingBlobs(!form_->ViewingBlobs()); });
    add(view, "MObjectView", "&Object View")->OnClick = guarded([this] { form_->SetObjectView(!form_->ObjectView()); });
    add(view, "MSystemData", "&System Data")->OnClick = guarded([this] {
        // ShowCurrent() runs whether or not the switch succeeded, so the window shows the state
        // that was actually reached. The error then goes on to guarded().
        try {
            form_->SetViewSystemData(!form_->ViewSystemData());
        } catch (...) {
            form_->ShowCurrent();
            throw;
        }
        form_->ShowCurrent();
    });
    add(view, "MCompleteText", "&Complete Text")->OnClick = guarded([this] {
        form_->SetViewCompleteText(!form_->ViewCompleteText());
        // The Text page reads this flag while it fills itself, so it must be shown again if it is
        // the current one. Otherwise the change waits until the page is next shown.
        if (form_->CurrentPage() == QLatin1String("Text")) form_->ShowPage(QStringLiteral("Text"));
    });
    add(view, "MChangeText", "Cha&nge Text")->OnClick =
        guarded([this] { form_->SetViewEditText(!form_->ViewEditText()); });
    add(view, "MViewSep1", "-");
    add(view, "MTextFont", "Text &Font...")->OnClick = guarded([this] { ChooseTextFont(); });
    add(view, "MViewSep2", "-");
    addViewStyleItems(view, "M");
    add(view, "MViewSep3", "-");
    add(view, "MPrevious", "&Previous", ctrl(Qt::Key_P))->OnClick = guarded([this] { PreviousObject(); });
    add(view, "MRefresh", "&Refresh", ctrl(Qt::Key_R))->OnClick = guarded([this] { RefreshObject(); });
    add(view, "MRefreshAll", "Refres&h All", 0, false)->OnClick = guarded([this] { RefreshAll(); });
    add(view, "MSwitchView", "Switch View", ShortCut(Qt::Key_F12), false)->OnClick = guarded([this] { SwitchView(); });

    TMenuItem* options = add(top, "MOptions", "O&ptions");
    options->OnPopup = [this](TMenuItem*) { checkViewItems(); };
    add(options, "MQuery", "&Query...", 0, false);
    // The form's makeTransactionControls() has already created this submenu and put it under
    // MOptions. Adding it again at this point gives it its place between Query and Word Wrap.
    if (TMenuItem* isolation = item(QStringLiteral("MTransIsolation"))) options->Add(isolation);
    add(options, "MWordWrap", "W&ord Wrap")->OnClick = guarded([this] { form_->SetWordWrap(!form_->WordWrap()); });
    add(options, "MShowConfirms", "Show &Confirmations")->OnClick =
        guarded([this] { form_->SetShowConfirms(!form_->ShowConfirms()); });
    add(options, "MShowWarnings", "Show &Warnings")->OnClick =
        guarded([this] { form_->SetShowWarnings(!form_->ShowWarnings()); });
    add(options, "MSyncPages", "&Sync Pages", 0, false)->OnClick =
        guarded([this] { form_->SetKeepTreeSync(!form_->KeepTreeSync()); });

    TMenuItem* help = add(top, "MHelp", "&Help");
    add(help, "MContents", "&Contents")->OnClick =
        guarded([] { DbExplDialogs::ShowHelp(DbExplDialogs::hcMainWindow); });
    add(help, "MAbout", "&About...")->OnClick = guarded([this] { DbExplDialogs::ShowAbout(form_->Caption()); });
    // Sets the first check marks. The popup items and the Explore Blobs button are made later,
    // which is why checkViewItems() tolerates items it cannot find.
    checkViewItems();
}

void TExplorerCommands::buildPopups()
{
    // The two building helpers below hold this object by reference and are called before the
    // function returns. The click handlers live longer and must not capture it.
    TPlacer add{form_, this};
    auto hotKey = [this](TMenuItem* i) {
        i->OnClick = guarded([this, i] { DbFmMisc::HotKeyPopup(form_->Widget(), i); });
    };
    // An edit group, as in the Edit menu but without shortcuts; answers its first item.
    auto editGroup = [this, &add](TMenuItem* top, const QString& prefix) {
        // The names and the commands are parallel tables: an entry added to one needs its partner
        // in the other, with -1 for a separator. With the prefix "PMT", the third entry makes the
        // item "PMTCut" and ties it to ecCut.
        const char* const names[][2] = {{"Undo", "&Undo"},           {"EditSep", "-"},    {"Cut", "Cu&t"},
                                        {"Copy", "&Copy"},           {"Paste", "&Paste"}, {"EditDelete", "&Delete"},
                                        {"SelectAll", "Se&lect All"}};
        const int commands[] = {ecUndo, -1, ecCut, ecCopy, ecPaste, ecClear, ecSelectAll};
        TMenuItem* first = nullptr;
        for (int i = 0; i < 7; ++i) {
            TMenuItem* it = add(top, (prefix + QLatin1String(names[i][0])).toLatin1().constData(), names[i][1]);
            if (commands[i] >= 0) it->OnClick = guarded([this, c = commands[i]] { EditCommand(c); });
            // The Undo item is the answer; the callers pass it to EnableEditMenu() when their
            // popup opens.
            if (!first) first = it;
        }
        return first;
    };
    auto transactions = [this, &add](TMenuItem* top, const QString& prefix) {
        // The name is returned as a QByteArray, and constData() is used within the same statement,
        // so the bytes are still alive while add() copies them into a QString.
        auto name = [&](const char* n) { return (prefix + QLatin1String(n)).toLatin1(); };
        add(top, name("Begin").constData(), "&Begin Transaction")->OnClick =
            guarded([this] { form_->BeginTransaction(); });
        add(top, name("Commit").constData(), "Co&mmit Transaction")->OnClick =
            guarded([this] { form_->CommitTransaction(); });
        add(top, name("Rollback").constData(), "&Rollback Transaction")->OnClick =
            guarded([this] { form_->RollbackTransaction(); });
    };
    // Ctrl+Delete to the focused grid: it deletes the row after its own question.
    auto deleteRow = [](TMenuItem* i) {
        i->OnClick = guarded([] {
            // The focus is looked up at the time of the click. If it is not on a grid, nothing
            // happens.
            if (auto* grid = dynamic_cast<TDBGrid*>(QApplication::focusWidget())) {
                // sendEvent() delivers at once and does not take ownership, so the event can live
                // on the stack. Going through the key press keeps the deletion rules, including
                // the question, in the grid itself.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
                QApplication::sendEvent(grid, &press);
            }
        });
    };
    auto gridEditor = [](TMenuItem* i) {
        i->OnClick = guarded([] {
            if (auto* grid = dynamic_cast<TDBGrid*>(QApplication::focusWidget())) grid->edit(grid->currentIndex());
        });
    };

    if (auto* base = dynamic_cast<TPopupMenu*>(form_->FindComponent(QStringLiteral("BasePopupMenu")))) {
        TMenuItem* top = base->Items();
        // The popup is adjusted as it opens, because the same menu serves the summary list, the
        // tree and the text page. View and its separator show while the summary list is active,
        // and Save Text while the Text page is current.
        top->OnPopup = [this](TMenuItem*) {
            const bool summary = form_->SummaryActive();
            item(QStringLiteral("PMView"))->SetVisible(summary);
            item(QStringLiteral("PMViewSep"))->SetVisible(summary);
            // Outside the summary list the selection is brought in line first, before the checks
            // and the enabling that follow.
            if (!summary) selectActive();
            item(QStringLiteral("PMSaveText"))->SetVisible(form_->CurrentPage() == QLatin1String("Text"));
            checkViewItems();
            EnableObjectItems();
        };
        TMenuItem* view = add(top, "PMView", "&View");
        addViewStyleItems(view, "PM");
        add(top, "PMViewSep", "-");
        add(top, "PMOpen", "&Open")->OnClick = guarded([this] { OpenOrClose(); });
        add(top, "PMClose", "&Close")->OnClick = guarded([this] { OpenOrClose(); });
        add(top, "PMRefresh", "&Refresh", ctrl(Qt::Key_R))->OnClick = guarded([this] { RefreshObject(); });
        add(top, "PMObjectSep", "-");
        add(top, "PMNew", "&New...", ctrl(Qt::Key_N))->OnClick = guarded([this] { NewObject(); });
        add(top, "PMDelete", "&Delete", ctrl(Qt::Key_D))->OnClick = guarded([this] { DeleteObject(); });
        add(top, "PMRename", "Rena&me", ctrl(Qt::Key_M))->OnClick = guarded([this] { RenameObject(); });
        add(top, "PMApply", "&Apply", ctrl(Qt::Key_A))->OnClick = guarded([this] { ApplyObject(); });
        add(top, "PMCancel", "Cance&l", ShortCut(Qt::Key_Backspace, Qt::AltModifier))->OnClick =
            guarded([this] { CancelObject(); });
        add(top, "PMSaveAs", "&Save As...", ctrl(Qt::Key_S))->OnClick = guarded([this] { SaveObjectAs(); });
        add(top, "PMSaveText", "Save &Text to File...", 0, false)->OnClick = guarded([this] { SaveTextToFile(); });
        // The hidden items here carry keys without taking a visible place in the popup.
        hotKey(add(top, "PMHotKey", "HotKey", ShortCut(Qt::Key_F10, Qt::AltModifier), false));
        add(top, "PMRenameKey", "_Rename", ShortCut(Qt::Key_F2), false)->OnClick = guarded([this] { RenameObject(); });
        add(top, "PMActionsSep", "-", 0, false);
    }

    if (auto* data = dynamic_cast<TPopupMenu*>(form_->FindComponent(QStringLiteral("DataPopupMenu")))) {
        TMenuItem* top = data->Items();
        TMenuItem* first = editGroup(top, QStringLiteral("PMT"));
        // The first item of this popup's own group is captured, so that opening it enables this
        // group and not the one in the Edit menu.
        top->OnPopup = [this, first](TMenuItem*) { EnableEditMenu(first); };
        add(top, "PMTSep1", "-");
        transactions(top, QStringLiteral("PMT"));
        add(top, "PMTSep2", "-");
        add(top, "PMTOrder", "&Order...", ctrl(Qt::Key_O), false);
        add(top, "PMTRange", "&Range...", ctrl(Qt::Key_R), false);
        add(top, "PMTFilter", "&Filter...", ctrl(Qt::Key_F), false);
        gridEditor(add(top, "PMTGridEditor", "Grid Editor Mode", ShortCut(Qt::Key_F2), false));
        deleteRow(add(top, "PMTDeleteRow", "Delete", ctrl(Qt::Key_Delete), false));
        hotKey(add(top, "PMTHotKey", "HotKey", ShortCut(Qt::Key_F10, Qt::AltModifier), false));
    }

    if (auto* query = dynamic_cast<TPopupMenu*>(form_->FindComponent(QStringLiteral("QueryPopupMenu")))) {
        TMenuItem* top = query->Items();
        TMenuItem* first = editGroup(top, QStringLiteral("PMQ"));
        top->OnPopup = [this, first](TMenuItem*) { EnableEditMenu(first); };
        add(top, "PMQSep1", "-");
        // Several keys mean something else here than in the main menu: Ctrl+S saves the query text
        // instead of the object, and Ctrl+P and Ctrl+N walk through the query history instead of
        // going to the previous object or making a new one.
        add(top, "PMQLoad", "Load from File...", ctrl(Qt::Key_L))->OnClick =
            guarded([this] { form_->LoadQueryFromFile(); });
        add(top, "PMQSave", "Save to File...", ctrl(Qt::Key_S))->OnClick =
            guarded([this] { form_->SaveQueryToFile(); });
        add(top, "PMQSep2", "-");
        add(top, "PMQExecute", "E&xecute", ctrl(Qt::Key_E))->OnClick = guarded([this] { form_->ExecuteQuery(); });
        add(top, "PMQPrevious", "Previous Query", ctrl(Qt::Key_P))->OnClick =
            guarded([this] { form_->PreviousQuery(); });
        add(top, "PMQNext", "Next Query", ctrl(Qt::Key_N))->OnClick = guarded([this] { form_->NextQuery(); });
        add(top, "PMQSep3", "-");
        transactions(top, QStringLiteral("PMQ"));
        add(top, "PMQSep4", "-");
        add(top, "PMQFilter", "&Filter...", ctrl(Qt::Key_F), false);
        add(top, "PMQGridEditor", "Grid Editor Mode", ShortCut(Qt::Key_F2), false);
        deleteRow(add(top, "PMQDeleteRow", "Delete", ctrl(Qt::Key_Delete), false));
        hotKey(add(top, "PMQHotKey", "HotKey", ShortCut(Qt::Key_F10, Qt::AltModifier), false));
    }
}

void TExplorerCommands::buildToolBar()
{
    // The counterpart of guarded() for Qt signals: the same catching, but without the sender
    // argument that a menu item's OnClick passes.
    auto guardedSlot = [](std::function<void()> command) {
        return [command = std::move(command)] {
            try {
                command();
            } catch (...) {
                DbFmMisc::ShowCurrentException();
            }
        };
    };
    QToolButton* raw = form_->ShowAllAttrsButton();
    // The new button joins the bar that holds Show Raw Attrs, so that button must exist before
    // this runs.
    QWidget* bar = raw->parentWidget();
    auto* blobs = new QToolButton(bar);
    blobs->setObjectName(QStringLiteral("SBBlobs"));
    blobs->setText(QStringLiteral("Explore Blobs"));
    blobs->setCheckable(true);
    // Qt toggles a checkable button before it emits clicked, so isChecked() is already the wanted
    // state. A setChecked() from code does not emit clicked, which lets checkViewItems() update
    // the button without starting the command again.
    QObject::connect(blobs, &QToolButton::clicked, blobs,
                     guardedSlot([this, blobs] { SetViewingBlobs(blobs->isChecked()); }));
    bar->setToolTip(QString());
    // The order: Open or Close, Delete, Cancel, Apply, Explore Blobs, Show Raw Attrs.
    if (auto* layout = qobject_cast<QBoxLayout*>(bar->layout())) {
        // The running position advances just for buttons that exist, so a missing one leaves no
        // gap. With SBOpen and SBApply alone they take 0 and 1, Explore Blobs takes 2 and Show Raw
        // Attrs 3. Each button is removed from the layout before it is inserted, since otherwise
        // it would be listed twice.
        int at = 0;
        for (const char* name : {"SBOpen", "SBDelete", "SBCancel", "SBApply"})
            if (QToolButton* b = form_->ToolButton(QString::fromLatin1(name))) {
                layout->removeWidget(b);
                layout->insertWidget(at++, b);
                b->setToolTip(b->text());
            }
        layout->removeWidget(raw);
        layout->insertWidget(at++, blobs);
        layout->insertWidget(at++, raw);
    }
    QObject::connect(form_->ToolButton(QStringLiteral("SBOpen")), &QToolButton::clicked, bar,
                     guardedSlot([this] { OpenOrClose(); }));
    QObject::connect(form_->ToolButton(QStringLiteral("SBDelete")), &QToolButton::clicked, bar,
                     guardedSlot([this] { DeleteObject(); }));
    QObject::connect(form_->ToolButton(QStringLiteral("SBCancel")), &QToolButton::clicked, bar,
                     guardedSlot([this] { CancelObject(); }));
    QObject::connect(form_->ToolButton(QStringLiteral("SBApply")), &QToolButton::clicked, bar,
                     guardedSlot([this] { ApplyObject(); }));
}

void TExplorerCommands::checkViewItems()
{
    auto check = [this](const char* name, bool on) {
        // A missing item is skipped, because the first call comes from buildMainMenu(), before the
        // popups exist.
        if (TMenuItem* i = item(QString::fromLatin1(name))) i->SetChecked(on);
    };
    check("MToolbar", form_->ShowToolBar());
    check("MStatusBar", form_->ShowStatusBar());
    check("MBlobExplorer", form_->ViewingBlobs());
    check("MObjectView", form_->ObjectView());
    check("MSystemData", form_->ViewSystemData());
    check("MCompleteText", form_->ViewCompleteText());
    check("MChangeText", form_->ViewEditText());
    const char* const styles[][2] = {
        {"MLargeIcons", "PMLargeIcons"}, {"MSmallIcons", "PMSmallIcons"}, {"MList", "PMList"}, {"MDetail", "PMDetail"}};
    for (int s = 0; s < 4; ++s) {
        // Marking all four styles on each call makes them behave like a radio group: the mark of
        // the former style is cleared in the same pass.
        check(styles[s][0], form_->ViewStyle() == s);
        check(styles[s][1], form_->ViewStyle() == s);
    }
    check("MAutoArrange", form_->AutoArrange());
    check("PMAutoArrange", form_->AutoArrange());
    check("MWordWrap", form_->WordWrap());
    check("MShowConfirms", form_->ShowConfirms());
    check("MShowWarnings", form_->ShowWarnings());
    check("MSyncPages", form_->KeepTreeSync());
    // The toolbar button mirrors the MBlobExplorer check mark, so the two agree whichever one was
    // used.
    if (QToolButton* blobs = form_->ToolButton(QStringLiteral("SBBlobs"))) blobs->setChecked(form_->ViewingBlobs());
}

} // namespace DbExplMenus
