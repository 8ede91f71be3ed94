// The SDK Manager page: the working copy of the SDK service, the list of
// SDKs by platform, the frame of the selected SDK, drawing and the answers
// to the options dialog.
#include "SDKManagerOptionsPage.h"

#include "hostcontrols/GroupedTree.h"
#include "hostdesign/ToolsAPI.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace SDKManagerOptionsPage {

namespace {

// Hands the list's keys to the page.
class TSDKListFilter : public QObject {
public:
    // The filter doesn't own the page. FPage stays valid because the filter is a child of the
    // list, and the page's destructor deletes that list along with FForm.
    explicit TSDKListFilter(TSDKManagerOptions* Page) : QObject(nullptr), FPage(Page) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The page's answer becomes the filter's result: true swallows the key before the tree
        // sees it, false lets the tree handle it, so keys the page doesn't take, such as the
        // arrows, still move the selection.
        if (Event->type() == QEvent::KeyPress) return FPage->ProfileListKeyDown(static_cast<QKeyEvent*>(Event)->key());
        return QObject::eventFilter(Watched, Event);
    }

private:
    TSDKManagerOptions* FPage;
};

// Tells the SDKs that are edited in the path list frame from those with a frame of their own.
// UpdateProperties, CommitProperties and the Update Local File Cache test all branch on it, so a
// new kind using the path list has to be added here and given its own SetPaths branch in
// CommitProperties.
bool pageIsRemoteKind(const OTASDK& SDK)
{
    return Supports<IOTAPlatformSDKOSX>(SDK) || Supports<IOTAPlatformSDKLinux>(SDK);
}

} // namespace

const QString TSDKManagerOptions::ClassName = QStringLiteral("TSDKManagerOptions");

TSDKManagerOptions::TSDKManagerOptions(TComponent* Owner) : TPropertySheet(Owner)
{
    SetName(QStringLiteral("SDKManagerOptions"));
    FForm = new QWidget;
    FForm->setWindowTitle(QStringLiteral("SDK Manager"));
    FForm->setProperty("helpContext", HelpContext);

    SDKVersionsGroup = new QGroupBox(QStringLiteral("&SDK versions"));
    ProfileList = new QTreeWidget;
    ProfileList->setColumnCount(1);
    ProfileList->setHeaderLabels({QStringLiteral("Profiles")});
    ProfileList->setHeaderHidden(true);
    ProfileList->setRootIsDecorated(false);
    ProfileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProfileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the context menu is built from the actions added to the list itself, which
    // is why SetAsDefaultAction is added to ProfileList below while the other four become buttons.
    ProfileList->setContextMenuPolicy(Qt::ActionsContextMenu);
    (new QVBoxLayout(SDKVersionsGroup))->addWidget(ProfileList);

    PropertiesGroup = new QGroupBox(QStringLiteral("Properties"));
    PropertiesGroup->setMinimumHeight(390);
    auto* propertiesLayout = new QVBoxLayout(PropertiesGroup);
    propertiesLayout->setContentsMargins(4, 4, 4, 4);

    auto makeAction = [this](const QString& text) { return new QAction(text, FForm); };
    AddAction = makeAction(QStringLiteral("&Add..."));
    DeleteAction = makeAction(QStringLiteral("&Delete"));
    ExportPlatformSDKAction = makeAction(QStringLiteral("E&xport..."));
    ImportPlatformSDKAction = makeAction(QStringLiteral("&Import..."));
    SetAsDefaultAction = makeAction(QStringLiteral("Set as &Default"));
    ProfileList->addAction(SetAsDefaultAction);

    // Two columns of 28.57 % and 71.43 % (2 to 5).
    auto* top = new QHBoxLayout;
    top->addWidget(SDKVersionsGroup, 2);
    top->addWidget(PropertiesGroup, 5);
    auto* bottom = new QHBoxLayout;
    for (QAction* a : {AddAction, DeleteAction, ExportPlatformSDKAction, ImportPlatformSDKAction}) {
        auto* b = new QToolButton;
        b->setDefaultAction(a);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    auto* layout = new QVBoxLayout(FForm);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    SaveDialog = new TSaveDialog(this);
    SaveDialog->Title = QStringLiteral("Export SDK");
    SaveDialog->Filter = QStringLiteral("SDK files (*.sdk)|*.sdk");
    SaveDialog->OverwritePrompt = false; // the page asks itself
    OpenDialog = new TOpenDialog(this);
    OpenDialog->Title = QStringLiteral("Import SDK");
    OpenDialog->Filter = QStringLiteral("SDK files (*.sdk)|*.sdk|ZR3 Profile files (*.profile)|*.profile");

    auto* filter = new TSDKListFilter(this);
    filter->setParent(ProfileList);
    ProfileList->installEventFilter(filter);
    // Row changes made by code run with FUpdating set and are ignored here; only changes made by
    // the user, or by code that leaves the flag clear, reach the commit and reload.
    QObject::connect(ProfileList, &QTreeWidget::currentItemChanged, ProfileList, [this](QTreeWidgetItem* current) {
        if (!FUpdating) ProfileListSelectItem(current);
    });
    QObject::connect(ProfileList, &QTreeWidget::itemDoubleClicked, ProfileList, [this] { ProfileListDblClick(); });
    QObject::connect(AddAction, &QAction::triggered, FForm, [this] { AddActionExecute(); });
    QObject::connect(DeleteAction, &QAction::triggered, FForm, [this] { DeleteSelected(); });
    QObject::connect(ExportPlatformSDKAction, &QAction::triggered, FForm, [this] { ExportPlatformSDKActionExecute(); });
    QObject::connect(ImportPlatformSDKAction, &QAction::triggered, FForm, [this] { ImportPlatformSDKActionExecute(); });
    QObject::connect(SetAsDefaultAction, &QAction::triggered, FForm, [this] { SetSelectedAsDefault(); });
    // The order matters: the frame pointers are cleared first, then UpdateProperties(nullptr) sets
    // the empty state, with the properties group disabled and Delete, Export and Set as Default
    // off until an SDK is selected.
    PropertySheetCreate();
    UpdateProperties(nullptr);
}

TSDKManagerOptions::~TSDKManagerOptions()
{
    // The map is emptied before the form goes because its keys are rows of ProfileList, which die
    // with FForm. The form has no parent widget, so it is deleted by hand, and the working copy is
    // released only after the rows' SDK references.
    FItemSDKs.clear();
    FSelectedItem = nullptr;
    delete FForm;
    FForm = nullptr;
    FPlatformSDKManager = nullptr;
    FPlatformServices = nullptr;
}

// Only resets the pointers and deletes nothing. It belongs before the first use of a frame: the
// getters below take a null pointer to mean that the frame has still to be built.
void TSDKManagerOptions::PropertySheetCreate()
{
    FSDKAndroidOptionsFrame = nullptr;
    FSDKWinOptionsFrame = nullptr;
    FSDKOptionsFrame = nullptr;
}

// ---- frames ------------------------------------------------------------------------------------

void TSDKManagerOptions::ShowFrame(QWidget* Frame)
{
    // Frames that were never built are null and are skipped. Passing null hides every existing
    // frame, which is how the properties area is emptied when no SDK is selected.
    for (QWidget* f : std::initializer_list<QWidget*>{FSDKOptionsFrame, FSDKAndroidOptionsFrame, FSDKWinOptionsFrame})
        if (f && f != Frame) f->setVisible(false);
    if (Frame) {
        Frame->setVisible(true);
        Frame->raise();
    }
}

// Builds the frame on the first call and returns the same one afterwards. The two callbacks are
// connected only then, so the button in the frame runs the page's download action and asks the
// page whether it is enabled.
SDKManagerOptionsDirsFrame::TRemoteProfileDirsFrame* TSDKManagerOptions::SDKOptionsDirsFrame()
{
    if (!FSDKOptionsFrame) {
        FSDKOptionsFrame = new SDKManagerOptionsDirsFrame::TRemoteProfileDirsFrame(PropertiesGroup);
        PropertiesGroup->layout()->addWidget(FSDKOptionsFrame);
        FSDKOptionsFrame->OnPullRemoteFilesExecute = [this](QObject*) { PullRemoteFilesActionExecute(); };
        FSDKOptionsFrame->OnPullRemoteFilesUpdate = [this](QObject*) { return PullRemoteFilesActionUpdate(); };
    }
    FSDKOptionsFrame->raise();
    return FSDKOptionsFrame;
}

SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame* TSDKManagerOptions::SDKAndroidOptionsDirsFrame()
{
    if (!FSDKAndroidOptionsFrame) {
        FSDKAndroidOptionsFrame = new SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame(PropertiesGroup);
        PropertiesGroup->layout()->addWidget(FSDKAndroidOptionsFrame);
    }
    FSDKAndroidOptionsFrame->raise();
    return FSDKAndroidOptionsFrame;
}

FrameWinSDKDetails::TFrmWinSDKDetails* TSDKManagerOptions::SDKWinOptionsDirsFrame()
{
    if (!FSDKWinOptionsFrame) {
        FSDKWinOptionsFrame = new FrameWinSDKDetails::TFrmWinSDKDetails(PropertiesGroup);
        PropertiesGroup->layout()->addWidget(FSDKWinOptionsFrame);
    }
    FSDKWinOptionsFrame->raise();
    FSDKWinOptionsFrame->setVisible(true);
    return FSDKWinOptionsFrame;
}

bool TSDKManagerOptions::HasFrames(bool& Dirs, bool& Android, bool& Windows) const
{
    Dirs = FSDKOptionsFrame != nullptr;
    Android = FSDKAndroidOptionsFrame != nullptr;
    Windows = FSDKWinOptionsFrame != nullptr;
    return Dirs || Android || Windows;
}

void TSDKManagerOptions::RemoteProfileDirsFrameAddPathButtonClick()
{
    SDKOptionsDirsFrame()->AddEditActionExecute(SDKOptionsDirsFrame()->AddAction);
}

void TSDKManagerOptions::RemoteProfileDirsFrameResetActionExecute() { SDKOptionsDirsFrame()->ResetActionExecute(); }

void TSDKManagerOptions::RemoteProfileDirsFrameResetButtonClick() { SDKOptionsDirsFrame()->ResetActionExecute(); }

// ---- the list ----------------------------------------------------------------------------------

QTreeWidgetItem* TSDKManagerOptions::GroupItem(int Group) const { return GroupRow(ProfileList, Group); }

QList<QTreeWidgetItem*> TSDKManagerOptions::Items() const { return GroupedItems(ProfileList); }

// A null item, a group header or an unknown row yields a null SDK, since the map returns a default
// value for a missing key. Callers rely on this and test the result instead of the item.
OTASDK TSDKManagerOptions::SDKOf(QTreeWidgetItem* Item) const { return FItemSDKs.value(Item); }

int TSDKManagerOptions::GroupOf(QTreeWidgetItem* Item) const { return GroupIdOf(Item); }

QString TSDKManagerOptions::GroupPlatform(QTreeWidgetItem* Item) const
{
    const int group = GroupOf(Item);
    // A group id is an index into FPlatforms, so the range check turns the -1 of an item without a
    // group into an empty name.
    return group >= 0 && group < FPlatforms.size() ? FPlatforms[group] : QString();
}

// Returns null and adds nothing when the group row doesn't exist or the SDK is null. The map entry
// is what makes a row count as an SDK row, so code that deletes a row must also remove its entry,
// or a dangling key stays behind.
QTreeWidgetItem* TSDKManagerOptions::AddItem(int Group, const OTASDK& SDK)
{
    QTreeWidgetItem* group = GroupItem(Group);
    if (!group || !SDK) return nullptr;
    auto* item = new QTreeWidgetItem(group, {SDK->GetDisplayName()});
    FItemSDKs.insert(item, SDK);
    group->setExpanded(true);
    return item;
}

// The map is keyed by row, so finding the row of an SDK means scanning the values. SameSDK decides
// the match, not pointer equality, so a different object for the same SDK can be found too.
QTreeWidgetItem* TSDKManagerOptions::FindItem(const OTASDK& SDK) const
{
    for (auto it = FItemSDKs.cbegin(); it != FItemSDKs.cend(); ++it)
        if (PlatformSDKManager::SameSDK(it.value().get(), SDK.get())) return it.key();
    return nullptr;
}

int TSDKManagerOptions::GroupFromPlatform(const QString& PlatformName) const
{
    for (int i = 0; i < FPlatforms.size(); ++i)
        if (FPlatforms[i].compare(PlatformName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Compares captions without regard to case and only within one group: with "Sdk 1" in group 0,
// "SDK 1" exists there but may still be free in group 1.
bool TSDKManagerOptions::ItemExists(int GroupId, const QString& Caption) const
{
    const QTreeWidgetItem* group = GroupItem(GroupId);
    if (!group) return false;
    for (int k = 0; k < group->childCount(); ++k)
        if (group->child(k)->text(0).compare(Caption, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Moves the tree's current row without running ProfileListSelectItem. The flag ends up false
// whatever it was before, so don't call this inside a longer stretch that needs FUpdating to stay
// true.
void TSDKManagerOptions::SetCurrentItemQuietly(QTreeWidgetItem* Item)
{
    FUpdating = true;
    ProfileList->setCurrentItem(Item);
    FUpdating = false;
}

void TSDKManagerOptions::PropertySheetShow()
{
    // The list is filled once; later calls keep the working copy and its edits. When the platform
    // services are missing, FInitialized stays false, so the next showing tries again.
    if (FInitialized) return;
    FPlatformServices = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (!FPlatformServices) {
        SelectItem(0);
        return;
    }
    FInitialized = true;
    auto* copy = new TPlatformSDKManager(nullptr);
    FPlatformSDKManager = IPtr<IPlatformSDKManager>(static_cast<IPlatformSDKManager*>(copy));
    FPlatformSDKManager->SetAutoCloseProgressDialog(false);
    // The flag is static and so applies to every manager, not just this copy. It stays set until
    // the close broadcast clears it.
    TPlatformSDKManager::FDisableNotifications = true;
    FPlatformSDKManager->Assign(
        IPtr<IPlatformSDKManager>(static_cast<IPlatformSDKManager*>(PlatformSDKManager::PlatformSDKMgr())));
    const QString preselect = FPlatformSDKManager->GetSelectedPlatformSDK();

    FPlatforms = FPlatformServices->AllPlatforms();
    QTreeWidgetItem* remembered = nullptr;
    // Adding rows can change the current row; the flag keeps such changes from committing or
    // loading properties while the list is half built.
    FUpdating = true;
    for (int i = 0; i < FPlatforms.size(); ++i) {
        AddGroupRow(ProfileList, FPlatformServices->GetPlatformDisplayName(FPlatforms[i]), i);
        const int count = FPlatformSDKManager->GetPlatformSDKCount(FPlatforms[i]);
        for (int j = 0; j < count; ++j) {
            const OTASDK sdk = FPlatformSDKManager->GetPlatformSDK(FPlatforms[i], j);
            QTreeWidgetItem* item = AddItem(i, sdk);
            // Only the first SDK with the remembered name counts, in platform order, should two
            // platforms hold SDKs of the same name.
            if (item && !remembered && sdk->GetName() == preselect) remembered = item;
        }
    }
    ProfileList->expandAll();
    FUpdating = false;
    // The index counts SDK rows across all groups: with two SDKs in the first group, the second
    // SDK of the next group has index 3. Without a remembered SDK the first one is selected, and
    // an empty list ends with nothing selected.
    SelectItem(remembered ? int(Items().indexOf(remembered)) : 0);
}

// Sets the row quietly and then calls ProfileListSelectItem itself, so the properties are loaded
// exactly once, even if the row was already current and the tree would send no signal. An index
// out of range clears the selection without committing the frame's edits first.
void TSDKManagerOptions::SelectItem(int Index)
{
    const QList<QTreeWidgetItem*> items = Items();
    if (Index >= 0 && Index < items.size()) {
        ProfileList->setFocus();
        SetCurrentItemQuietly(items[Index]);
        ProfileListSelectItem(items[Index]);
    } else {
        SetCurrentItemQuietly(nullptr);
        UpdateProperties(nullptr);
    }
}

void TSDKManagerOptions::ProfileListSelectItem(QTreeWidgetItem* Item)
{
    if (Item && !FItemSDKs.contains(Item)) {
        // A group header is no SDK: the selection stays.
        SetCurrentItemQuietly(FSelectedItem);
        return;
    }
    // Commit has to come first: it reads FSelectedItem and the visible frame, which still belong
    // to the SDK being left. UpdateProperties then overwrites both.
    CommitProperties();
    UpdateProperties(Item);
}

// Loads the frame that fits the SDK's kind and makes Item the selected one. It doesn't save the
// former SDK's edits, so callers that want them kept must run CommitProperties beforehand. An SDK
// of none of the known kinds leaves the group enabled but without a frame.
void TSDKManagerOptions::UpdateProperties(QTreeWidgetItem* Item)
{
    FSelectedItem = Item;
    const OTASDK sdk = SDKOf(Item);
    QWidget* shown = nullptr;
    if (sdk) {
        if (pageIsRemoteKind(sdk)) {
            auto* frame = SDKOptionsDirsFrame();
            frame->SetData(sdk);
            frame->EnableUI(true);
            shown = frame;
        } else if (Supports<IOTAPlatformSDKAndroid>(sdk)) {
            auto* frame = SDKAndroidOptionsDirsFrame();
            frame->SetData(sdk);
            frame->EnableUI(true);
            shown = frame;
        } else if (Supports<IOTAPlatformSDKWin10>(sdk)) {
            auto* frame = SDKWinOptionsDirsFrame();
            frame->SetData(sdk);
            frame->EnableUI(true);
            shown = frame;
        }
        PropertiesGroup->setEnabled(true);
    } else {
        PropertiesGroup->setEnabled(false);
    }
    ShowFrame(shown);
    UpdateActions();
}

// Writes the frame's values into the selected SDK of the working copy; the service itself is
// untouched until the dialog closes with OK. Without a selected SDK, or when its frame was never
// built, nothing is written.
void TSDKManagerOptions::CommitProperties()
{
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk) return;
    if (pageIsRemoteKind(sdk)) {
        if (!FSDKOptionsFrame) return;
        QString root;
        TOTARemoteProfilePathArray paths;
        FSDKOptionsFrame->GetData(root, paths, true);
        sdk->SetSystemRoot(root);
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(sdk)) osx->SetPaths(paths);
        else if (const auto linux = Supports<IOTAPlatformSDKLinux>(sdk)) linux->SetPaths(paths);
    } else if (Supports<IOTAPlatformSDKAndroid>(sdk)) {
        if (FSDKAndroidOptionsFrame) FSDKAndroidOptionsFrame->GetData(sdk);
    } else if (Supports<IOTAPlatformSDKWin10>(sdk)) {
        if (FSDKWinOptionsFrame) FSDKWinOptionsFrame->GetData(sdk);
    }
}

// ---- drawing and action states -----------------------------------------------------------------

bool TSDKManagerOptions::IsBold(QTreeWidgetItem* Item) const
{
    const OTASDK sdk = SDKOf(Item);
    if (!sdk || !FPlatformSDKManager) return false;
    const QString platform = GroupPlatform(Item);
    return FPlatformSDKManager->PlatformNameExists(sdk->GetPlatformName(), platform)
           && PlatformSDKManager::SameSDK(FPlatformSDKManager->GetDefaultForPlatform(platform).get(), sdk.get());
}

void TSDKManagerOptions::RefreshFonts()
{
    for (QTreeWidgetItem* item : Items()) SetRowBold(item, IsBold(item));
}

bool TSDKManagerOptions::PullRemoteFilesActionUpdate()
{
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk || !pageIsRemoteKind(sdk) || !FSDKOptionsFrame) return false;
    QString root;
    TOTARemoteProfilePathArray paths;
    // Reads the values as they stand in the frame, not those last committed, and passes false so
    // that a mere enabled test leaves the root folder's history alone. A root of blanks counts as
    // empty: "  " with three paths still gives false.
    FSDKOptionsFrame->GetData(root, paths, false);
    return !root.trimmed().isEmpty() && !paths.isEmpty();
}

// Must run after each change of selection or default, because it also refreshes the bold rows. Set
// as Default is off for an SDK that already is its platform's default.
void TSDKManagerOptions::UpdateActions()
{
    const OTASDK sdk = SDKOf(FSelectedItem);
    DeleteAction->setEnabled(bool(sdk));
    ExportPlatformSDKAction->setEnabled(bool(sdk));
    SetAsDefaultAction->setEnabled(
        sdk && FPlatformSDKManager
        && !PlatformSDKManager::SameSDK(FPlatformSDKManager->GetDefaultForPlatform(sdk->GetPlatformName()).get(),
                                        sdk.get()));
    if (FSDKOptionsFrame && sdk && pageIsRemoteKind(sdk))
        FSDKOptionsFrame->PullRemoteFilesAction->setEnabled(PullRemoteFilesActionUpdate());
    RefreshFonts();
}

bool TSDKManagerOptions::ProfileListKeyDown(int Key)
{
    // A listed key counts as taken even if its action finds nothing to do, for instance Delete
    // without a selected SDK.
    switch (Key) {
    case Qt::Key_Space: SetSelectedAsDefault(); return true;
    case Qt::Key_Insert: AddActionExecute(); return true;
    case Qt::Key_Delete: DeleteSelected(); return true;
    default: return false;
    }
}

// ---- OK and Cancel -----------------------------------------------------------------------------

bool TSDKManagerOptions::ValidatePlatformSDKProperties()
{
    const QList<QTreeWidgetItem*> items = Items();
    for (int i = 0; i < items.size(); ++i) {
        const OTASDK sdk = SDKOf(items[i]);
        if (const auto android = Supports<IOTAPlatformSDKAndroid>(sdk)) {
            // The selected SDK may have edits that are still only in the frame, so they are
            // fetched before the test. SDKs in other rows were committed when the selection left
            // them.
            if (items[i] == FSelectedItem && FSDKAndroidOptionsFrame) FSDKAndroidOptionsFrame->GetData(sdk);
            if (SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame::HasValidate(android)) continue;
            // Selecting the failing SDK loads it into its frame, where UpdateProperties gets a
            // chance to complete it. If that fails, the check stops with this SDK still selected;
            // otherwise it goes on with the next row.
            SelectItem(i);
            if (!SDKAndroidOptionsDirsFrame()->UpdateProperties()) return false;
        } else if (Supports<IOTAPlatformSDKWin10>(sdk)) {
            if (items[i] == FSelectedItem && FSDKWinOptionsFrame) FSDKWinOptionsFrame->GetData(sdk);
            if (FrameWinSDKDetails::TFrmWinSDKDetails::HasValidate(sdk)) continue;
            SelectItem(i);
            if (!SDKWinOptionsDirsFrame()->UpdateProperties()) return false;
        }
    }
    return true;
}

// For validation, 0 lets the dialog go on and 1 objects. A page that was never filled has no
// working copy, so it has nothing to object to and nothing to save on closing.
qintptr TSDKManagerOptions::PropertySheetBroadcast(int Msg, qintptr Param)
{
    if (Msg == cmPropertySheetValidate) {
        if (!FPlatformSDKManager) return 0;
        return ValidatePlatformSDKProperties() ? 0 : 1;
    }
    if (Msg == cmPropertySheetClose) {
        // Notifications come back on however the dialog closes, and before Assign, so the service
        // takes over the new SDKs with them enabled.
        TPlatformSDKManager::FDisableNotifications = false;
        if (Param == 1 && FPlatformSDKManager) {
            // The selected SDK's last edits exist only in its frame until now; they must reach the
            // working copy before Assign copies it into the service and WriteEnvOptions stores the
            // result.
            CommitProperties();
            TPlatformSDKManager* service = PlatformSDKManager::PlatformSDKMgr();
            service->Assign(FPlatformSDKManager);
            service->WriteEnvOptions();
        }
    }
    return 0;
}

} // namespace SDKManagerOptionsPage
