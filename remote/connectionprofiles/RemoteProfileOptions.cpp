// The Connection Profile Manager page: the working copy of the service,
// the list of profiles by platform, the properties of the selected one,
// and the commands that add, copy, rename, delete, export, import, test
// and make profiles default.
#include "RemoteProfileOptions.h"

#include "hostcontrols/GroupedTree.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/ToolsAPI.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace RemoteProfileManager {

namespace {

// Shared by the export and import dialogs, so both offer the same kind of file.
const QString sProfileFilter = QStringLiteral("Profile files (*.profile)|*.profile");

// Hands the list's keys and double clicks to the page.
class TProfileListFilter : public QObject {
public:
    explicit TProfileListFilter(TRemoteProfilePage* Page) : QObject(nullptr), FPage(Page) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The page's answer becomes the filter's result: true swallows the key, false lets the
        // tree handle it, so arrow keys still move through the list.
        if (Event->type() == QEvent::KeyPress) return FPage->ProfileListKeyDown(static_cast<QKeyEvent*>(Event)->key());
        return QObject::eventFilter(Watched, Event);
    }

private:
    TRemoteProfilePage* FPage;
};

} // namespace

const QString TRemoteProfilePage::ClassName = QStringLiteral("TRemoteProfilePage");

// Builds the form and wires the signals, but reads no profiles: the services are fetched and the
// list is filled at the first PropertySheetShow. Until then the page stands in the state for no
// selection that the closing UpdateProperties(nullptr) sets.
TRemoteProfilePage::TRemoteProfilePage(TComponent* Owner) : TPropertySheet(Owner)
{
    SetName(QStringLiteral("RemoteProfilePage"));
    FForm = new QWidget;
    FForm->setWindowTitle(QStringLiteral("Connection Profile Manager"));
    FForm->setProperty("helpContext", HelpContext);
    FForm->setMinimumSize(400, 350);

    ProfilesGroup = new QGroupBox(QStringLiteral("&Profiles"));
    ProfileList = new QTreeWidget;
    ProfileList->setColumnCount(1);
    ProfileList->setHeaderLabels({QStringLiteral("Profiles")});
    ProfileList->setHeaderHidden(true);
    ProfileList->setRootIsDecorated(false);
    ProfileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProfileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProfileList->setContextMenuPolicy(Qt::ActionsContextMenu);
    (new QVBoxLayout(ProfilesGroup))->addWidget(ProfileList);

    PropertiesGroup = new QGroupBox(QStringLiteral("Properties"));
    PlatformLabel = new QLabel(QStringLiteral("Platfor&m:"));
    PlatformCombo = new TPlatformsComboBox;
    PlatformCombo->SetSorted(true);
    PlatformLabel->setBuddy(PlatformCombo);
    HostNameLabel = new QLabel(QStringLiteral("&Host name:"));
    HostNameCombo = new THistoryComboBox;
    HostNameCombo->SetHistoryList(QStringLiteral("hlRemoteProfileHostName"));
    HostNameLabel->setBuddy(HostNameCombo);
    PortNumberLabel = new QLabel(QStringLiteral("Port &number:"));
    PortNumberCombo = new THistoryComboBox;
    PortNumberCombo->SetHistoryList(QStringLiteral("hlRemoteProfilePortNumber"));
    PortNumberLabel->setBuddy(PortNumberCombo);
    RemoteProfilePasswordFrame = new TRemoteProfilePasswordFrame;

    // The form owns the actions, so deleting FForm in the destructor frees them along with the
    // widgets.
    auto makeAction = [this](const QString& text) { return new QAction(text, FForm); };
    AddAction = makeAction(QStringLiteral("&Add..."));
    CopyAction = makeAction(QStringLiteral("&Copy..."));
    RenameAction = makeAction(QStringLiteral("R&ename..."));
    DeleteAction = makeAction(QStringLiteral("&Delete"));
    ExportAction = makeAction(QStringLiteral("E&xport..."));
    ImportAction = makeAction(QStringLiteral("&Import..."));
    TestConnectionAction = makeAction(QStringLiteral("&Test Connection"));
    SetAsDefaultAction = makeAction(QStringLiteral("Set as &Default"));
    PullRemoteFilesAction = makeAction(QStringLiteral("&Update Local File Cache"));
    // Under the ActionsContextMenu policy the list's context menu is made of the actions added to
    // the list itself, so this line is what puts the entry there.
    ProfileList->addAction(SetAsDefaultAction);

    auto* testButton = new QToolButton;
    testButton->setDefaultAction(TestConnectionAction);
    auto* grid = new QGridLayout(PropertiesGroup);
    grid->addWidget(PlatformLabel, 0, 0);
    grid->addWidget(PlatformCombo, 0, 1);
    grid->addWidget(HostNameLabel, 1, 0);
    grid->addWidget(HostNameCombo, 1, 1);
    grid->addWidget(PortNumberLabel, 2, 0);
    grid->addWidget(PortNumberCombo, 2, 1);
    grid->addWidget(RemoteProfilePasswordFrame, 3, 0, 1, 2);
    grid->addWidget(testButton, 4, 1, Qt::AlignRight);
    grid->setRowStretch(5, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(ProfilesGroup, 1);
    top->addWidget(PropertiesGroup, 3);
    auto* bottom = new QHBoxLayout;
    // A button with a default action takes its text and enabled state from that action, which is
    // why UpdateActions sets only actions and touches no buttons.
    for (QAction* a : {AddAction, CopyAction, RenameAction, DeleteAction, ExportAction, ImportAction}) {
        auto* b = new QToolButton;
        b->setDefaultAction(a);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    auto* layout = new QVBoxLayout(FForm);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    SaveProfileDialog = new TSaveDialog(this);
    SaveProfileDialog->Filter = sProfileFilter;
    SaveProfileDialog->OverwritePrompt = false; // the page asks itself
    OpenProfileDialog = new TOpenDialog(this);
    OpenProfileDialog->Filter = sProfileFilter;
    OpenProfileDialog->Title = QStringLiteral("Import Connection Profile");

    auto* filter = new TProfileListFilter(this);
    // The filter was built without a parent; the list becomes its owner here and deletes it.
    filter->setParent(ProfileList);
    ProfileList->installEventFilter(filter);
    // This signal also comes when code moves the current row. FUpdating marks those moves, so only
    // the user's own reach ProfileListSelectItem.
    QObject::connect(ProfileList, &QTreeWidget::currentItemChanged, ProfileList, [this](QTreeWidgetItem* current) {
        if (!FUpdating) ProfileListSelectItem(current);
    });
    QObject::connect(ProfileList, &QTreeWidget::itemDoubleClicked, ProfileList, [this] { ProfileListDblClick(); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so loading a
    // profile into the boxes does not start a commit.
    QObject::connect(PlatformCombo, &QComboBox::activated, PlatformCombo, [this] { PlatformComboChange(); });
    // Direct edits apply when the user has finished with the box.
    QObject::connect(HostNameCombo->lineEdit(), &QLineEdit::editingFinished, HostNameCombo,
                     [this] { HostNameComboChange(); });
    QObject::connect(HostNameCombo, &QComboBox::activated, HostNameCombo, [this] { HostNameComboChange(); });
    QObject::connect(PortNumberCombo->lineEdit(), &QLineEdit::editingFinished, PortNumberCombo,
                     [this] { PortNumberComboChange(); });
    QObject::connect(PortNumberCombo, &QComboBox::activated, PortNumberCombo, [this] { PortNumberComboChange(); });
    // Sent at each change of the text, so the Test Connection action follows the typing instead of
    // waiting until the box is left.
    QObject::connect(HostNameCombo, &QComboBox::editTextChanged, HostNameCombo, [this] { UpdateActions(); });
    QObject::connect(PortNumberCombo, &QComboBox::editTextChanged, PortNumberCombo, [this] { UpdateActions(); });
    QObject::connect(RemoteProfilePasswordFrame->PasswordEdit, &QLineEdit::textEdited, RemoteProfilePasswordFrame,
                     [this] { RemoteProfilePasswordFramePasswordEditChange(); });
    QObject::connect(AddAction, &QAction::triggered, FForm, [this] { AddButtonClick(); });
    QObject::connect(CopyAction, &QAction::triggered, FForm, [this] { CopyActionExecute(); });
    QObject::connect(RenameAction, &QAction::triggered, FForm, [this] { RenameActionExecute(); });
    QObject::connect(DeleteAction, &QAction::triggered, FForm, [this] { DeleteActionExecute(); });
    QObject::connect(ExportAction, &QAction::triggered, FForm, [this] { ExportProfileActionExecute(); });
    QObject::connect(ImportAction, &QAction::triggered, FForm, [this] { ImportProfileActionExecute(); });
    QObject::connect(TestConnectionAction, &QAction::triggered, FForm, [this] { TestConnectionActionExecute(); });
    QObject::connect(SetAsDefaultAction, &QAction::triggered, FForm, [this] { SetAsDefaultItemClick(); });
    QObject::connect(PullRemoteFilesAction, &QAction::triggered, FForm, [this] { PullRemoteFilesActionExecute(); });
    UpdateProperties(nullptr);
}

// The map and FSelectedItem refer to rows of the tree, which die with FForm, so they are emptied
// before it is deleted. The SDK services are given a null manager only if FInitialized is set,
// because only then did PropertySheetShow hand them the working copy; this happens while the page
// still holds its own reference to that copy.
TRemoteProfilePage::~TRemoteProfilePage()
{
    // PropertySheetDestroy
    FItemProfiles.clear();
    FSelectedItem = nullptr;
    delete FForm;
    FForm = nullptr;
    if (FInitialized && FPlatformSDKServices) FPlatformSDKServices->SetProfileMgr(nullptr);
    FPlatformSDKServices = nullptr;
    FProfileManager = nullptr;
    FPlatformServices = nullptr;
    FRemoteProfileServices = nullptr;
    FRenamedProfiles.clear();
}

// Gives null before the first successful show, when FProfileManager is still empty, so callers
// must check the result.
TRemoteProfileManager* TRemoteProfilePage::WorkingCopy() const
{
    return dynamic_cast<TRemoteProfileManager*>(FProfileManager.get());
}

// ---- the list ----------------------------------------------------------------------------

QTreeWidgetItem* TRemoteProfilePage::GroupItem(int Group) const { return GroupRow(ProfileList, Group); }

QList<QTreeWidgetItem*> TRemoteProfilePage::Items() const { return GroupedItems(ProfileList); }

// A null row or a group header is not in the map and gives a null profile. The other methods rely
// on this as their test for whether a profile is selected.
OTAProfile TRemoteProfilePage::ProfileOf(QTreeWidgetItem* Item) const { return FItemProfiles.value(Item); }

int TRemoteProfilePage::GroupOf(QTreeWidgetItem* Item) const { return GroupIdOf(Item); }

// Makes the row and its entry in FItemProfiles together; that entry is what tells a profile's row
// from a group header. Returns null and adds nothing if the group has no row or the profile is
// null.
QTreeWidgetItem* TRemoteProfilePage::AddItem(const OTAProfile& Profile, int Group)
{
    QTreeWidgetItem* group = GroupItem(Group);
    if (!group || !Profile) return nullptr;
    auto* item = new QTreeWidgetItem(group, {Profile->GetName()});
    FItemProfiles.insert(item, Profile);
    return item;
}

// Compares the objects and not their names, so a profile is still found after a rename, and two
// profiles of the same name are kept apart.
QTreeWidgetItem* TRemoteProfilePage::FindItem(const OTAProfile& Profile) const
{
    for (auto it = FItemProfiles.cbegin(); it != FItemProfiles.cend(); ++it)
        if (it.value().get() == Profile.get()) return it.key();
    return nullptr;
}

// Moves the current row without committing or loading anything, since the list's handler is
// skipped while FUpdating is set. The flag is cleared at the end and not restored, so a call from
// inside another stretch guarded by FUpdating would end that guard early.
void TRemoteProfilePage::SetCurrentItemQuietly(QTreeWidgetItem* Item)
{
    FUpdating = true;
    ProfileList->setCurrentItem(Item);
    FUpdating = false;
}

// A group's id is the index of its platform in PlatformCombo. PropertySheetShow creates the groups
// with these indexes, and CommitProperties compares them with currentIndex, so the combo's entries
// must keep their places once the groups exist.
int TRemoteProfilePage::GroupFromPlatform(const QString& Name) const { return PlatformCombo->IndexOfPlatform(Name); }

// False for the three iOS names in any letter case, so "iosdevice32" is refused too; any other
// name passes. PropertySheetShow reads no profiles for a refused platform, though its group row is
// still made.
bool TRemoteProfilePage::ValidatePlatform(const QString& Name)
{
    for (const char* ios : {"iOSSimulator", "iOSDevice32", "iOSDevice64"})
        if (Name.compare(QLatin1String(ios), Qt::CaseInsensitive) == 0) return false;
    return true;
}

// The first successful show fetches the services, fills a working copy of the profiles and builds
// the list from it. Later shows keep that copy, the rows and the selection, and only add rows for
// profiles that have none yet.
void TRemoteProfilePage::PropertySheetShow()
{
    if (FInitialized) {
        // Profiles made meanwhile (for instance through the SDK pages).
        if (!FProfileManager) return;
        for (int i = 0; i < PlatformCombo->count(); ++i) {
            const QString platform = PlatformCombo->PlatformAt(i);
            if (!ValidatePlatform(platform)) continue;
            const int count = FProfileManager->GetProfileCount(platform);
            for (int k = 0; k < count; ++k) {
                const OTAProfile p = FProfileManager->GetProfile(platform, k);
                // FindItem keeps a profile that is already listed from getting a second row each
                // time the page is shown.
                if (p && !FindItem(p)) AddItem(p, i);
            }
        }
        UpdateActions();
        return;
    }
    FRemoteProfileServices = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    FPlatformServices = Supports<IOTAPlatformServices>(KestrixIDEServices());
    FPlatformSDKServices = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    const auto source = Supports<IRemoteProfileManager>(FRemoteProfileServices);
    // Leaves before FInitialized is set, so the next show tries the whole setup again.
    if (!source || !FPlatformServices || !FPlatformSDKServices) return;

    FInitialized = true;
    FProfileManager = IPtr<IRemoteProfileManager>(new TRemoteProfileManager(nullptr));
    // Set ahead of Assign so that it is already in force while the copy is being filled. It is a
    // static member, shared by all objects of the class.
    TRemoteProfileManager::FDisableNotifications = true;
    FProfileManager->Assign(source);
    // From here on the SDK services are given the working copy, already filled, in place of the
    // service's own manager; the destructor takes it back.
    FPlatformSDKServices->SetProfileMgr(IPtr<IOTARemoteProfileServices>(FProfileManager));

    const QString preselect = FProfileManager->GetSelectedProfile();
    QSet<int> hidden = PlatformCombo->HiddenPlatforms();
    hidden.insert(5);
    hidden.remove(6);
    // The hidden set has to be settled before the loop below, which makes one group for each entry
    // the combo then has and uses the entry's index as the group id.
    PlatformCombo->SetHiddenPlatforms(hidden);

    QTreeWidgetItem* remembered = nullptr;
    // Keeps the selection handler quiet while rows are added; the one real selection is made by
    // SelectItem at the end.
    FUpdating = true;
    for (int i = 0; i < PlatformCombo->count(); ++i) {
        const QString platform = PlatformCombo->PlatformAt(i);
        QTreeWidgetItem* group = AddGroupRow(ProfileList, PlatformCombo->itemText(i), i);
        group->setExpanded(true);
        if (!ValidatePlatform(platform)) continue;
        const int count = FProfileManager->GetProfileCount(platform);
        for (int k = 0; k < count; ++k) {
            QTreeWidgetItem* item = AddItem(FProfileManager->GetProfile(platform, k), i);
            // Matches by name alone, so if two platforms have a profile of that name, the one
            // whose platform comes first in the combo is taken.
            if (item && !remembered && item->text(0) == preselect) remembered = item;
        }
    }
    ProfileList->expandAll();
    FUpdating = false;
    FRenamedProfiles.clear();
    if (remembered) {
        const QList<QTreeWidgetItem*> items = Items();
        SelectItem(int(items.indexOf(remembered)));
    } else {
        // With no profiles at all, index 0 is out of range and SelectItem falls back to showing no
        // selection.
        SelectItem(0);
    }
}

// Runs when the tree has already moved its current row while FSelectedItem still names the old
// one. That is why CommitProperties here writes the boxes into the profile being left, and only
// then does UpdateProperties load the new one.
void TRemoteProfilePage::ProfileListSelectItem(QTreeWidgetItem* Item)
{
    if (Item && !FItemProfiles.contains(Item)) {
        // A group header is no profile: the selection stays.
        SetCurrentItemQuietly(FSelectedItem);
        return;
    }
    if (Item == FSelectedItem) return;
    if (!CommitProperties()) {
        // The values shown were refused: the user stays on their profile.
        SetCurrentItemQuietly(FSelectedItem);
        return;
    }
    UpdateProperties(Item);
}

// Index counts the rows returned by Items(). Nothing is committed here: the boxes are overwritten
// with the new profile's values, so a caller that wants to keep edits must call CommitProperties
// first. An index out of range, such as -1, clears the selection.
void TRemoteProfilePage::SelectItem(int Index)
{
    const QList<QTreeWidgetItem*> items = Items();
    if (Index >= 0 && Index < items.size()) {
        ProfileList->setFocus();
        SetCurrentItemQuietly(items[Index]);
        UpdateProperties(items[Index]);
    } else {
        SetCurrentItemQuietly(nullptr);
        UpdateProperties(nullptr);
    }
}

void TRemoteProfilePage::EnableProperties(bool Enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{PlatformLabel, PlatformCombo, HostNameLabel, HostNameCombo,
                                                      PortNumberLabel, PortNumberCombo, PropertiesGroup})
        w->setEnabled(Enable);
    RemoteProfilePasswordFrame->EnableUI(Enable);
}

// Loads a profile into the boxes, or blanks and disables them for null. FUpdating is set
// throughout so that the change handlers do not write half loaded values back into the profile.
void TRemoteProfilePage::UpdateProperties(QTreeWidgetItem* Item)
{
    FSelectedItem = Item;
    FUpdating = true;
    const OTAProfile profile = ProfileOf(Item);
    if (!profile) {
        PlatformCombo->setCurrentIndex(-1);
        HostNameCombo->setEditText(QString());
        PortNumberCombo->setEditText(QString());
        RemoteProfilePasswordFrame->SetData(QString(), true, false);
        EnableProperties(false);
    } else {
        const int index = PlatformCombo->IndexOfPlatform(profile->GetPlatformName());
        if (index >= 0) PlatformCombo->setCurrentIndex(index);
        HostNameCombo->setEditText(profile->GetHostName());
        PortNumberCombo->setEditText(QString::number(profile->GetPortNumber()));
        RemoteProfilePasswordFrame->SetData(profile->GetCredential());
        EnableProperties(true);
    }
    FUpdating = false;
    // Comes last because the action states are worked out from FSelectedItem and from the texts
    // just placed in the boxes.
    UpdateActions();
}

// Checks the port, then the host, then the platform, and stops at the first failure. The results
// come back through the parameters: a host typed as " build1 " is returned as "build1". With no
// selection it returns true and leaves both parameters as they were, so callers set them
// beforehand.
bool TRemoteProfilePage::ValidateProperties(QString& HostName, int& PortNumber)
{
    if (!FSelectedItem) return true;
    if (!VerifyIntInPropComboBox(PortNumberCombo, 0, 65535, PortNumberLabel->text(), PortNumber)) return false;
    if (!VerifyNonBlankPropComboBox(HostNameCombo, HostNameLabel->text())) return false;
    HostName = HostNameCombo->currentText().trimmed();
    if (PlatformCombo->SelectedPlatform().isEmpty()) {
        MessageDlg(QStringLiteral("Please specify a Platform for this profile"), mtError, mbOK);
        // A hidden widget cannot hold the focus, so the combo is shown before it is given it.
        PlatformCombo->setVisible(true);
        PlatformCombo->setFocus();
        return false;
    }
    return true;
}

// Writes the boxes into the selected profile and moves its row if the platform has changed. Both
// checks come before the first write, so a refusal leaves the profile and the histories untouched.
// With no profile selected it returns true, as there is nothing to hold the caller back.
bool TRemoteProfilePage::CommitProperties()
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile) return true;
    QString host;
    int port = 0;
    if (!ValidateProperties(host, port)) return false;
    if (!RemoteProfilePasswordFrame->CheckCredential()) return false;
    // With the flag up, HostNameComboChange and PortNumberComboChange return at once, should the
    // history update make the boxes signal.
    FUpdating = true;
    HostNameCombo->UpdateHistory();
    PortNumberCombo->UpdateHistory();
    FUpdating = false;
    const QString platform = PlatformCombo->SelectedPlatform();
    profile->SetPlatformName(platform);
    const int group = PlatformCombo->currentIndex();
    // Moves the row to its new platform's group: with the row in group 0 and the combo at index 3,
    // it is taken from group 0 and appended to group 3. removeChild does not delete the item, so
    // FSelectedItem and the key in FItemProfiles stay valid.
    if (GroupOf(FSelectedItem) != group) {
        if (QTreeWidgetItem* target = GroupItem(group)) {
            FUpdating = true;
            QTreeWidgetItem* item = FSelectedItem;
            item->parent()->removeChild(item);
            target->addChild(item);
            // Taking the row out of the tree loses its place as the current one, so it is made
            // current again, still under FUpdating to avoid a nested selection change.
            ProfileList->setCurrentItem(item);
            FUpdating = false;
        }
    }
    profile->SetHostName(host);
    profile->SetPortNumber(port);
    TOTARemoteProfileCredential credential;
    RemoteProfilePasswordFrame->GetData(credential);
    profile->SetCredential(credential);
    // Profiles edited here carry no system root and no paths.
    profile->SetSystemRoot(QString());
    profile->SetPaths({});
    // A new platform can change whether this profile is its platform's default, so the bold rows
    // are worked out again.
    RefreshFonts();
    return true;
}

// Commits all the boxes and not just the platform, because the row may have to move to another
// group. The actions are refreshed even if the commit was refused.
void TRemoteProfilePage::PlatformComboChange()
{
    if (FUpdating) return;
    CommitProperties();
    UpdateActions();
}

void TRemoteProfilePage::HostNameComboChange()
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (FUpdating || !profile) return;
    QString host;
    int port = 0;
    // The whole set of boxes is checked although only the host is stored, so a new host waits
    // until the port is valid as well.
    if (!ValidateProperties(host, port)) return;
    profile->SetHostName(host);
}

void TRemoteProfilePage::PortNumberComboChange()
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (FUpdating || !profile) return;
    QString host;
    int port = 0;
    if (!ValidateProperties(host, port)) return;
    // Only the port is written here; the host, the credential and the histories wait for
    // CommitProperties.
    profile->SetPortNumber(port);
}

// Stores the credential at each edit of the password, without the CheckCredential call that
// CommitProperties makes, so the user is not interrupted halfway through typing.
void TRemoteProfilePage::RemoteProfilePasswordFramePasswordEditChange()
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (FUpdating || !profile) return;
    TOTARemoteProfileCredential credential;
    RemoteProfilePasswordFrame->GetData(credential);
    profile->SetCredential(credential);
}

// ---- drawing and action states ---------------------------------------------------------

void TRemoteProfilePage::RefreshFonts()
{
    // Goes over all rows and not just the selected one, because making one profile the default
    // takes the bold from another. Setting the text again also brings in changed names.
    for (QTreeWidgetItem* item : Items()) {
        const OTAProfile profile = ProfileOf(item);
        const bool isDefault =
            FProfileManager && profile
            && FProfileManager->GetDefaultForPlatform(profile->GetPlatformName()).get() == profile.get();
        SetRowBold(item, isDefault);
        if (profile) item->setText(0, profile->GetName());
    }
}

bool TRemoteProfilePage::CopyActionUpdate() const { return FSelectedItem != nullptr; }

// Only asks whether both boxes hold something, since it runs at each keystroke and must not raise
// messages. A port of "abc" passes here and is left to ValidateProperties.
bool TRemoteProfilePage::TestConnectionActionUpdate() const
{
    return FSelectedItem && !HostNameCombo->currentText().trimmed().isEmpty()
           && !PortNumberCombo->currentText().trimmed().isEmpty();
}

// The action is off for the Win32 and Win64 groups, and for a profile that is already its
// platform's default.
bool TRemoteProfilePage::SetAsDefaultActionUpdate() const
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile || !FProfileManager) return false;
    const int group = GroupOf(FSelectedItem);
    if (group == GroupFromPlatform(QStringLiteral("Win32")) || group == GroupFromPlatform(QStringLiteral("Win64")))
        return false;
    return FProfileManager->GetDefaultForPlatform(profile->GetPlatformName()).get() != profile.get();
}

// Adding and importing need no selected profile, so their actions are left alone here.
void TRemoteProfilePage::UpdateActions()
{
    const bool selected = CopyActionUpdate();
    for (QAction* a : {CopyAction, RenameAction, DeleteAction, ExportAction}) a->setEnabled(selected);
    TestConnectionAction->setEnabled(TestConnectionActionUpdate());
    SetAsDefaultAction->setEnabled(SetAsDefaultActionUpdate());
    PullRemoteFilesAction->setEnabled(selected);
    RefreshFonts();
}

// ---- keys and default ------------------------------------------------------------------

bool TRemoteProfilePage::ProfileListKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_Space: SetSelectedAsDefault(); return true;
    case Qt::Key_Insert: AddButtonClick(); return true;
    case Qt::Key_Delete: DeleteSelected(); return true;
    default: return false;
    }
}

void TRemoteProfilePage::ProfileListDblClick() { SetSelectedAsDefault(); }

// Commits first, so that the default is set for the platform now shown in the box and not for the
// one stored before. If the commit is refused, the default stays as it was. The change is made in
// the working copy, and UpdateActions then moves the bold and turns the action off.
void TRemoteProfilePage::SetSelectedAsDefault()
{
    if (!CommitProperties()) return;
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile || !FProfileManager) return;
    FProfileManager->SetAsDefaultForPlatform(profile);
    UpdateActions();
}

} // namespace RemoteProfileManager
