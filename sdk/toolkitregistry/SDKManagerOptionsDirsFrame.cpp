// The remote path list frame: the rows of the four path groups, the item
// dialog for adding and editing, moving within a group, the defaults of
// the platform and the check of the local root.
#include "SDKManagerOptionsDirsFrame.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostcore/Folders.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace SDKManagerOptionsDirsFrame {

namespace {

// The last two columns are hidden but carry data: each row is the only storage of its path item,
// so fields the user never sees must live there too and survive a load and a read back.
enum TDirsColumn { colPath = 0, colMask = 1, colSubDirs = 2, colDestination = 3, colReserved = 4 };

// The position in this array is the group number, which is also the PathType of the items below
// that heading. Reordering the captions alone would put items under the wrong heading.
const char* const kGroupCaptions[TRemoteProfileDirsFrame::GroupCount] = {"Include paths", "Library paths", "Frameworks",
                                                                         "Other paths"};
// The placeholder takes the profile name; "Abc" gives "$(KPXPROFILESDIR)\Abc".
const QString sDefaultRoot = QStringLiteral("$(KPXPROFILESDIR)\\%1");

// Characters a Windows path may not hold; the same rule on every system.
bool dirsValidPathChars(const QString& Path)
{
    for (const QChar c : Path) {
        // Rejects control characters, tabs and line breaks included. Colons and both kinds of
        // slash pass, so "C:\a" is accepted and "C:\a?" is not; an empty path passes as well.
        if (c.unicode() < 32) return false;
        if (QStringLiteral("\"*<>?|").contains(c)) return false;
    }
    return true;
}

} // namespace

TRemoteProfileDirsFrame::TRemoteProfileDirsFrame(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("RemoteProfileDirsFrame"));
    setMinimumHeight(287);
    LocalRootLabel = new QLabel(QStringLiteral("&Local root directory:"));
    LocalRootCombo = new THistoryComboBox;
    LocalRootCombo->SetHistoryList(QStringLiteral("hlRemoteProfileLocalRoot"));
    LocalRootLabel->setBuddy(LocalRootCombo);
    RootButton = new QToolButton;
    RootButton->setText(QStringLiteral("..."));
    RootButton->setToolTip(QStringLiteral("Select local root directory"));
    RemotePathsLabel = new QLabel(QStringLiteral("&Remote paths:"));
    RemotePathsList = new QTreeWidget;
    RemotePathsList->setColumnCount(5);
    RemotePathsList->setHeaderLabels({QStringLiteral("Directory"), QStringLiteral("File mask/Framework name"),
                                      QStringLiteral("Subdirectories"), QString(), QString()});
    RemotePathsList->setColumnHidden(colDestination, true);
    RemotePathsList->setColumnHidden(colReserved, true);
    RemotePathsList->header()->setSectionResizeMode(colPath, QHeaderView::Stretch);
    // With the last section left unstretched, the spare width goes to the path column, which is
    // set to stretch.
    RemotePathsList->header()->setStretchLastSection(false);
    RemotePathsList->setColumnWidth(colMask, 190);
    RemotePathsList->setColumnWidth(colSubDirs, 130);
    RemotePathsList->setRootIsDecorated(false);
    RemotePathsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    RemotePathsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RemotePathsLabel->setBuddy(RemotePathsList);
    // The headings are created once and stay for the life of the frame; filling the list replaces
    // only their children. GroupItem relies on the top-level order being the group number.
    for (int g = 0; g < GroupCount; ++g) {
        auto* group = new QTreeWidgetItem(RemotePathsList, {QLatin1String(kGroupCaptions[g])});
        // GroupOf and ItemOf read this number back to learn the group of a row from its parent.
        group->setData(0, Qt::UserRole, g);
        // Enabled but not selectable, so a heading can become the current item without counting as
        // a selected path.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
    }
    RemotePathsList->expandAll();

    auto makeAction = [this](const QString& hint) {
        auto* a = new QAction(hint, this);
        a->setToolTip(hint);
        return a;
    };
    AddAction = makeAction(QStringLiteral("Add a new path item"));
    EditAction = makeAction(QStringLiteral("Edit the selected path item"));
    DeleteAction = makeAction(QStringLiteral("Delete the selected path item"));
    ResetAction = makeAction(QStringLiteral("Reset paths to default for the selected platform"));
    SaveAsDefaultAction = makeAction(QStringLiteral("Save paths as the default for the selected platform"));
    UpAction = makeAction(QStringLiteral("Move the selected path item up within its path group"));
    DownAction = makeAction(QStringLiteral("Move the selected path item down within its path group"));
    PullRemoteFilesAction = new QAction(QStringLiteral("&Update Local File Cache"), this);

    auto* buttons = new QVBoxLayout;
    for (QAction* a : {AddAction, EditAction, DeleteAction, ResetAction, SaveAsDefaultAction, UpAction, DownAction}) {
        auto* b = new QToolButton;
        // A button with a default action takes its icon, text, tool tip and enabled state from it,
        // so UpdateActions only has to deal with the actions.
        b->setDefaultAction(a);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    PullFilesButton = new QToolButton;
    PullFilesButton->setObjectName(QStringLiteral("PullFilesButton"));
    PullFilesButton->setDefaultAction(PullRemoteFilesAction);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LocalRootLabel, 0, 0, 1, 2);
    grid->addWidget(LocalRootCombo, 1, 0);
    grid->addWidget(RootButton, 1, 1);
    grid->addWidget(RemotePathsLabel, 2, 0, 1, 2);
    grid->addWidget(RemotePathsList, 3, 0);
    grid->addLayout(buttons, 3, 1);
    grid->addWidget(PullFilesButton, 4, 0, Qt::AlignRight);
    grid->setRowStretch(3, 1);

    // The filter sees key presses before the tree does, which lets the frame's shortcuts override
    // the tree's own navigation.
    RemotePathsList->installEventFilter(this);
    QObject::connect(AddAction, &QAction::triggered, this, [this] { AddEditActionExecute(AddAction); });
    QObject::connect(EditAction, &QAction::triggered, this, [this] { AddEditActionExecute(EditAction); });
    QObject::connect(DeleteAction, &QAction::triggered, this, [this] { DeleteActionExecute(); });
    QObject::connect(ResetAction, &QAction::triggered, this, [this] { ResetActionExecute(); });
    QObject::connect(SaveAsDefaultAction, &QAction::triggered, this, [this] { SaveAsDefaultActionExecute(); });
    QObject::connect(UpAction, &QAction::triggered, this, [this] { UpActionExecute(); });
    QObject::connect(DownAction, &QAction::triggered, this, [this] { DownActionExecute(); });
    // The frame does not know how to pull files; its user supplies the callback. Without one, the
    // action does nothing.
    QObject::connect(PullRemoteFilesAction, &QAction::triggered, this, [this] {
        if (OnPullRemoteFilesExecute) OnPullRemoteFilesExecute(PullRemoteFilesAction);
    });
    QObject::connect(RootButton, &QToolButton::clicked, this, [this] { RootButtonClick(); });
    // The combo box signals text set by code as well as typed text. FFilling tells the two apart,
    // so that loading data is not reported as a change by the user.
    QObject::connect(LocalRootCombo, &QComboBox::editTextChanged, this, [this] {
        if (!FFilling) DoUpdate();
    });
    QObject::connect(RemotePathsList, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    QObject::connect(RemotePathsList, &QTreeWidget::itemDoubleClicked, this, [this] { RemotePathsListDblClick(); });
    // Sets the first enabled states; it must come after all the actions have been created.
    UpdateActions();
}

TRemoteProfileDirsFrame::~TRemoteProfileDirsFrame() = default;

// ---- rows --------------------------------------------------------------------------------------

QTreeWidgetItem* TRemoteProfileDirsFrame::GroupItem(int Group) const
{
    // Gives null for a group number out of range, so callers that pass a PathType replace unknown
    // values first.
    return Group >= 0 && Group < GroupCount ? RemotePathsList->topLevelItem(Group) : nullptr;
}

QList<QTreeWidgetItem*> TRemoteProfileDirsFrame::Rows() const
{
    // Returns the path rows in display order across all groups, without the headings. With 2, 0, 1
    // and 0 rows in the groups, index 2 is the only row of the third group. DeleteActionExecute
    // and Neighbour count in these positions.
    QList<QTreeWidgetItem*> rows;
    for (int g = 0; g < GroupCount; ++g) {
        QTreeWidgetItem* group = GroupItem(g);
        for (int k = 0; k < group->childCount(); ++k) rows.append(group->child(k));
    }
    return rows;
}

QTreeWidgetItem* TRemoteProfileDirsFrame::SelectedRow() const
{
    QTreeWidgetItem* current = RemotePathsList->currentItem();
    // The parent test leaves out the headings, and the selection test leaves out a row that is
    // merely current, so commands act only on a path the user sees highlighted.
    return current && current->parent() && current->isSelected() ? current : nullptr;
}

int TRemoteProfileDirsFrame::GroupOf(QTreeWidgetItem* Row) const
{
    return Row && Row->parent() ? Row->parent()->data(0, Qt::UserRole).toInt() : -1;
}

void TRemoteProfileDirsFrame::SelectRow(QTreeWidgetItem* Row)
{
    // Accepts null to clear the current item. Setting the item that is already current sends no
    // signal, which is why the actions are updated explicitly at the end.
    RemotePathsList->setCurrentItem(Row);
    if (Row) Row->setSelected(true);
    UpdateActions();
}

TOTARemoteProfilePathItem TRemoteProfileDirsFrame::ItemOf(QTreeWidgetItem* Row)
{
    // The inverse of WriteRow. The subdirectory flag is recovered by comparing the cell with the
    // same sYes text that WriteRow puts there, so the two must change together. The path type
    // comes from the parent heading, and a row without a parent counts as rpptOther.
    TOTARemoteProfilePathItem item;
    if (!Row) return item;
    item.Path = Row->text(colPath);
    item.Mask = Row->text(colMask);
    item.IncludeSubDir = Row->text(colSubDirs) == sYes;
    item.DestinationDir = Row->text(colDestination);
    item.Reserved = Row->text(colReserved);
    item.PathType =
        Row->parent() ? std::uint8_t(Row->parent()->data(0, Qt::UserRole).toInt()) : std::uint8_t(rpptOther);
    return item;
}

void TRemoteProfileDirsFrame::WriteRow(QTreeWidgetItem* Row, const TOTARemoteProfilePathItem& Item)
{
    // Leaves out PathType because the parent heading stands for it; the caller has to place the
    // row in the right group.
    Row->setText(colPath, Item.Path);
    Row->setText(colMask, Item.Mask);
    Row->setText(colSubDirs, Item.IncludeSubDir ? sYes : sNo);
    Row->setText(colDestination, Item.DestinationDir);
    Row->setText(colReserved, Item.Reserved);
}

QTreeWidgetItem* TRemoteProfileDirsFrame::AddRow(const TOTARemoteProfilePathItem& Item)
{
    // A type beyond the known groups goes under the other paths instead of being dropped. Reading
    // such a row back then yields rpptOther, not the original number.
    QTreeWidgetItem* group = GroupItem(Item.PathType < GroupCount ? int(Item.PathType) : int(rpptOther));
    auto* row = new QTreeWidgetItem(group);
    WriteRow(row, Item);
    return row;
}

void TRemoteProfileDirsFrame::FillList(const TOTARemoteProfilePathArray& PathArray)
{
    // Taking the children detaches them from the heading before they are deleted, and the headings
    // themselves remain.
    for (int g = 0; g < GroupCount; ++g) qDeleteAll(GroupItem(g)->takeChildren());
    for (const TOTARemoteProfilePathItem& item : PathArray) AddRow(item);
    RemotePathsList->expandAll();
    UpdateActions();
}

// ---- data --------------------------------------------------------------------------------------

void TRemoteProfileDirsFrame::SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    FEnabledUI = true;
    // No change callback in this mode, so edits made to an SDK's paths are not announced; whoever
    // needs them fetches them with GetData.
    FUpdateProc = nullptr;
    // Stays set until everything is loaded, so the new root text does not set off DoUpdate halfway
    // through the filling.
    FFilling = true;
    FPlatformSDK = PlatformSDK;
    if (PlatformSDK) {
        FPlatformName = PlatformSDK->GetPlatformName();
        FProfileName = PlatformSDK->GetName();
        LocalRootCombo->setEditText(PlatformSDK->GetSystemRoot());
        // The path list is part of the OSX and Linux interfaces, not of the common one, so the SDK
        // is asked for each of them in turn.
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(PlatformSDK)) FillList(osx->GetPaths());
        else if (const auto linux = Supports<IOTAPlatformSDKLinux>(PlatformSDK)) FillList(linux->GetPaths());
    } else {
        FPlatformName.clear();
        FProfileName.clear();
        LocalRootCombo->setEditText(QString());
        FillList({});
    }
    FFilling = false;
    UpdateActions();
}

void TRemoteProfileDirsFrame::SetData(const QString& ProfileName, const QString& LocalRoot,
                                      const TOTARemoteProfilePathArray& PathArray, const TUpdateProc& UpdateProc,
                                      const QString& PlatformName)
{
    // Loads plain values instead of an SDK object. The callback is stored before the filling, yet
    // does not run during it because FFilling holds back the root text's change signal.
    FEnabledUI = true;
    FUpdateProc = UpdateProc;
    FPlatformName = PlatformName;
    FProfileName = ProfileName;
    FFilling = true;
    LocalRootCombo->setEditText(LocalRoot);
    FillList(PathArray);
    FFilling = false;
    UpdateActions();
}

void TRemoteProfileDirsFrame::GetData(QString& LocalRoot, TOTARemoteProfilePathArray& PathArray, bool UpdateHistory)
{
    // The root is returned as typed, with its macros unexpanded, and the array is rebuilt from the
    // rows in display order, group by group.
    LocalRoot = LocalRootCombo->currentText();
    PathArray.clear();
    for (QTreeWidgetItem* row : Rows()) PathArray.append(ItemOf(row));
    if (UpdateHistory) {
        // Updating the history may disturb the edit text, so the text is set again afterwards. The
        // flag keeps both steps from counting as a change by the user.
        FFilling = true;
        LocalRootCombo->UpdateHistory();
        LocalRootCombo->setEditText(LocalRoot);
        FFilling = false;
    }
}

void TRemoteProfileDirsFrame::EnableUI(bool DoEnable)
{
    FEnabledUI = DoEnable;
    // Covers the input controls only. The path actions follow FEnabledUI in UpdateActions, while
    // the pull action depends on its own callback and can stay available in a disabled frame.
    for (QWidget* w :
         std::initializer_list<QWidget*>{RemotePathsList, RemotePathsLabel, LocalRootCombo, RootButton, LocalRootLabel})
        w->setEnabled(DoEnable);
    UpdateActions();
}

void TRemoteProfileDirsFrame::DoUpdate()
{
    // The callback runs first, so the enabled states computed afterwards reflect whatever it
    // changed.
    if (FUpdateProc) FUpdateProc();
    UpdateActions();
}

void TRemoteProfileDirsFrame::SetDefaultRoot()
{
    // Fills in a root only when none is given; a text of blanks alone counts as none. Outside a
    // filling, the new text triggers DoUpdate through the combo box's signal.
    if (LocalRootCombo->currentText().trimmed().isEmpty()) LocalRootCombo->setEditText(sDefaultRoot.arg(FProfileName));
}

// ---- checks ------------------------------------------------------------------------------------

bool TRemoteProfileDirsFrame::HasValidData(bool BlankDataOK)
{
    // When blank data is not accepted, both a root and at least one path are required. This case
    // answers false without a message, unlike the character check below.
    if (!BlankDataOK && (LocalRootCombo->currentText().trimmed().isEmpty() || Rows().isEmpty())) return false;
    // Macros are expanded first, so that the characters tested are those of the resulting path.
    if (!dirsValidPathChars(ExpandRootMacro(LocalRootCombo->currentText()))) {
        MessageDlg(QStringLiteral("Please specify a valid root directory"), mtError, mbOK);
        // Focus is requested only when the combo box can take it, as the check may also run while
        // the frame is hidden or disabled.
        if (LocalRootCombo->isEnabled() && LocalRootCombo->isVisible()) LocalRootCombo->setFocus();
        return false;
    }
    return true;
}

bool TRemoteProfileDirsFrame::ValidatePathItem(const TOTARemoteProfilePathItem& PathItem)
{
    // Compares the candidate with the rows currently in the tree. The history is left alone, since
    // this is only a check.
    QString root;
    TOTARemoteProfilePathArray items;
    GetData(root, items, false);
    for (const TOTARemoteProfilePathItem& item : std::as_const(items))
        if (item == PathItem) {
            MessageDlg(QStringLiteral("A duplicate path item already exists"), mtError, mbOK);
            return false;
        }
    return true;
}

// ---- actions -----------------------------------------------------------------------------------

void TRemoteProfileDirsFrame::AddEditActionExecute(QAction* Sender)
{
    const bool edit = Sender == EditAction;
    QTreeWidgetItem* selected = SelectedRow();
    if (edit && !selected) return;
    TOTARemoteProfilePathItem item;
    // A new path starts in the group of the selected row, or under the other paths when no row is
    // selected. When editing, the whole item is replaced by the row's values just below.
    item.PathType = selected ? std::uint8_t(GroupOf(selected)) : std::uint8_t(rpptOther);
    QString caption;
    if (edit) {
        item = ItemOf(selected);
        caption = QStringLiteral("Edit Remote Path Item");
    }
    const bool showFramework = FPlatformName == QLatin1String("OSX32") || FPlatformName == QLatin1String("OSX64");
    // The dialog works on the local copy and calls ValidatePathItem through the callback.
    // Cancelling leaves the tree untouched, because rows are written only after this point.
    if (!SDKManagerPathEditDlg::GetRemotePathInfo(
            item, showFramework, caption, [this](const TOTARemoteProfilePathItem& i) { return ValidatePathItem(i); }))
        return;
    QTreeWidgetItem* row = nullptr;
    if (edit) {
        row = selected;
        QTreeWidgetItem* target = GroupItem(item.PathType < GroupCount ? int(item.PathType) : int(rpptOther));
        // A changed type moves the existing row to the end of its new group. It must be taken from
        // the old heading first, as a tree item can be added only while it has no parent.
        if (row->parent() != target) {
            row->parent()->removeChild(row);
            target->addChild(row);
        }
        WriteRow(row, item);
    } else {
        row = AddRow(item);
    }
    RemotePathsList->expandAll();
    SelectRow(row);
    // Once the list holds exactly one path, an empty root is filled from the profile name. With
    // more rows, a blank root is left to the user.
    if (Rows().size() == 1) SetDefaultRoot();
    DoUpdate();
}

void TRemoteProfileDirsFrame::DeleteActionExecute()
{
    QTreeWidgetItem* selected = SelectedRow();
    if (!selected) return;
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the selected path item?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    const QList<QTreeWidgetItem*> rows = Rows();
    // The position must be taken before the row is deleted. Deleting index 3 selects the row now
    // at 2, and deleting index 0 selects the new first row; the neighbour may belong to another
    // group.
    const int index = int(rows.indexOf(selected));
    delete selected;
    const QList<QTreeWidgetItem*> remaining = Rows();
    if (!remaining.isEmpty()) SelectRow(remaining[index > 0 ? index - 1 : 0]);
    else SelectRow(nullptr);
    DoUpdate();
}

void TRemoteProfileDirsFrame::ResetActionExecute()
{
    const QString display = RemoteProfileManager::GetPlatformDisplayName(FPlatformName);
    if (MessageDlg(QStringLiteral("Are you sure you want to reset the path list for this SDK to the defaults for the "
                                  "%1 platform?")
                       .arg(display),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    const auto service = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!service || !FPlatformSDK) return;
    // The SDK's own default file lies in the application-data folder; a
    // name that is not one plain file name names no file of it.
    const QString name = FPlatformSDK->GetName();
    if (kx::isSafeFileName(name)) {
        const QString own = service->GetDefaultFileName(name);
        // The file has to be gone before the default paths are requested below, so that the saved
        // list being discarded can no longer supply them.
        if (QFile::exists(own)) QFile::remove(own);
    }
    // Groups the new rows and a possibly filled-in root into one change, reported by the single
    // DoUpdate after the flag is lowered. A root that is already set survives the reset.
    FFilling = true;
    FillList(service->GetDefaultPaths(FPlatformSDK));
    SetDefaultRoot();
    FFilling = false;
    DoUpdate();
}

void TRemoteProfileDirsFrame::SaveAsDefaultActionExecute()
{
    const auto service = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!FPlatformSDK) return;
    QString root;
    TOTARemoteProfilePathArray items;
    GetData(root, items, false);
    // SetDefaultPaths receives only the SDK object, so the rows must be stored in that object
    // first. Saving as default therefore also changes the SDK's own paths at once; the root that
    // was read is not stored.
    if (const auto osx = Supports<IOTAPlatformSDKOSX>(FPlatformSDK)) osx->SetPaths(items);
    else if (const auto linux = Supports<IOTAPlatformSDKLinux>(FPlatformSDK)) linux->SetPaths(items);
    if (service) service->SetDefaultPaths(FPlatformSDK);
}

QTreeWidgetItem* TRemoteProfileDirsFrame::Neighbour(int Step) const
{
    QTreeWidgetItem* selected = SelectedRow();
    if (!selected) return nullptr;
    const QList<QTreeWidgetItem*> rows = Rows();
    // Counts through all groups, so the row found may lie under another heading. Callers compare
    // the parents to stop a move at the edge of its group. Null means no selection or the end of
    // the list.
    const int at = int(rows.indexOf(selected)) + Step;
    return at >= 0 && at < rows.size() ? rows[at] : nullptr;
}

void TRemoteProfileDirsFrame::Move(int Step)
{
    QTreeWidgetItem* selected = SelectedRow();
    QTreeWidgetItem* neighbour = Neighbour(Step);
    if (!selected || !neighbour || neighbour->parent() != selected->parent()) return;
    QTreeWidgetItem* group = selected->parent();
    const TOTARemoteProfilePathItem item = ItemOf(selected);
    // The row is moved by inserting a copy and deleting the original. The hidden columns come
    // along because the copy is made through ItemOf and WriteRow.
    auto* copy = new QTreeWidgetItem;
    WriteRow(copy, item);
    const int at = group->indexOfChild(neighbour);
    // The position is counted while the original is still in place. With A, B, C and B moving
    // down, C is at 2, so the copy goes in at 3 and deleting the original leaves A, C, B. Moving B
    // up inserts at the 0 of A and leaves B, A, C.
    group->insertChild(Step < 0 ? at : at + 1, copy);
    delete selected;
    SelectRow(copy);
    DoUpdate();
}

void TRemoteProfileDirsFrame::UpActionExecute() { Move(-1); }

void TRemoteProfileDirsFrame::DownActionExecute() { Move(1); }

void TRemoteProfileDirsFrame::RootButtonClick()
{
    // The variable serves as both the start folder and the result. A chosen folder replaces the
    // text as a plain path, so macros that stood there are gone; cancelling keeps them.
    QString folder = kx::fromWindowsPath(ExpandRootMacro(LocalRootCombo->currentText()));
    if (SelectDirectory(LocalRootLabel->text(), QString(), folder)) LocalRootCombo->setEditText(folder);
}

void TRemoteProfileDirsFrame::UpdateActions()
{
    QTreeWidgetItem* selected = SelectedRow();
    AddAction->setEnabled(FEnabledUI);
    EditAction->setEnabled(FEnabledUI && selected);
    DeleteAction->setEnabled(FEnabledUI && selected);
    ResetAction->setEnabled(FEnabledUI);
    SaveAsDefaultAction->setEnabled(FEnabledUI);
    QTreeWidgetItem* above = Neighbour(-1);
    QTreeWidgetItem* below = Neighbour(1);
    // Uses the same parent comparison as Move, so the action is enabled exactly when a move would
    // have an effect.
    UpAction->setEnabled(FEnabledUI && selected && above && above->parent() == selected->parent());
    DownAction->setEnabled(FEnabledUI && selected && below && below->parent() == selected->parent());
    // The owner of the frame decides whether files can be pulled. Without this callback the
    // action's state is left as it is.
    if (OnPullRemoteFilesUpdate) {
        const bool enabled = OnPullRemoteFilesUpdate(PullRemoteFilesAction);
        PullRemoteFilesAction->setEnabled(enabled);
    }
}

// ---- keys and mouse ----------------------------------------------------------------------------

bool TRemoteProfileDirsFrame::RemotePathsListKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // The tests below rely on the enabled states, so these are brought up to date before a key is
    // judged.
    UpdateActions();
    if (Shift & Qt::ControlModifier) {
        if (Key == Qt::Key_Up) {
            if (UpAction->isEnabled()) UpActionExecute();
            // Reported as handled even when the row cannot move; otherwise the tree would get the
            // key and shift the current row instead.
            return true;
        }
        if (Key == Qt::Key_Down) {
            if (DownAction->isEnabled()) DownActionExecute();
            return true;
        }
    }
    // Unlike the Ctrl keys above, Insert and Delete are passed on to the tree when their action is
    // disabled.
    if (Key == Qt::Key_Insert && AddAction->isEnabled()) {
        AddEditActionExecute(AddAction);
        return true;
    }
    if (Key == Qt::Key_Delete && DeleteAction->isEnabled()) {
        DeleteActionExecute();
        return true;
    }
    return false;
}

void TRemoteProfileDirsFrame::RemotePathsListDblClick()
{
    UpdateActions();
    // A double-click edits the selected path; on a heading, where no row counts as selected, it
    // starts a new entry instead.
    if (EditAction->isEnabled()) AddEditActionExecute(EditAction);
    else if (AddAction->isEnabled()) AddEditActionExecute(AddAction);
}

bool TRemoteProfileDirsFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == RemotePathsList && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Returning true ends the handling here and the tree never sees the key; every other event
        // takes the normal route.
        if (RemotePathsListKeyDown(key->key(), key->modifiers())) return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace SDKManagerOptionsDirsFrame
