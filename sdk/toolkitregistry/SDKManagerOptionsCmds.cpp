// The commands of the SDK Manager page (add, delete, set as default,
// export, import, update the local file cache), the units that register
// the page and its add-in, and the start-up that hooks the SDK service
// into the host.
#include "SDKManagerOptionsPage.h"

#include "hostcore/Folders.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SDKManagerOptionsPage {

using PlatformSDKManager::SameSDK;
using PlatformSDKManager::TPlatformSDKImportError;

namespace {

// Splits the import in two: SDKs that support one of these interfaces take the steps that pull
// files from a remote machine into a local cache, and any other SDK goes straight into the list.
bool cmdsIsRemoteKind(const OTASDK& SDK)
{
    return Supports<IOTAPlatformSDKOSX>(SDK) || Supports<IOTAPlatformSDKLinux>(SDK);
}

// Expands the macros first and converts afterwards, so that separators brought in by an expanded
// macro are converted along with the rest. The file calls below work on this form, never on the
// stored text.
QString cmdsLocal(const QString& Stored) { return kx::fromWindowsPath(ExpandRootMacro(Stored)); }

// Deletes a folder with everything in it; true when nothing is left.
bool cmdsRemoveTree(const QString& Folder)
{
    const QFileInfo info(Folder);
    // For a link whose target is gone, exists() answers false, so the link test is needed to have
    // such a link removed instead of reported as already gone.
    if (!info.exists() && !info.isSymLink()) return true;
    // A link to a folder skips this branch and is removed as a link below, which leaves the
    // contents of its target alone.
    if (info.isDir() && !info.isSymLink()) return QDir(Folder).removeRecursively();
    return QFile::remove(Folder);
}

// True when Path names a folder strictly below Root (both canonical).
bool cmdsBelow(const QString& Root, const QString& Path)
{
    // Canonical paths have links and ".." resolved and are empty for something that does not
    // exist, so both folders must exist for a true answer. The added slash keeps a sibling out:
    // with the root /a/sdks, /a/sdks/x passes, while /a/sdks2 and /a/sdks itself do not.
    const QString root = QFileInfo(Root).canonicalFilePath();
    const QString path = QFileInfo(Path).canonicalFilePath();
    return !root.isEmpty() && !path.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

const QString sCannotDeleteTemporal =
    QStringLiteral("Unable to import the SDK: The %1 temporal folder cannot be deleted. Please, check that you have "
                   "write permissions on that folder and try again.");
const QString sCannotDelete = QStringLiteral("Unable to import the SDK: The %1 folder cannot be deleted. Please, "
                                             "check that you have write permissions on that folder and try again.");

} // namespace

void TSDKManagerOptions::UpdatePropertiesOrAddSDK(const OTASDK& PlatformSDK)
{
    if (!PlatformSDK) return;
    // One SDK can belong to several platform groups. Each group is handled by itself, so a
    // platform without a group costs one message and the remaining platforms are still processed.
    const QStringList platforms = TPlatformSDKManager::GetGroupPlatformName(PlatformSDK->GetPlatformName());
    for (const QString& platform : platforms) {
        const int group = GroupFromPlatform(platform);
        if (group < 0) {
            MessageDlg(QStringLiteral("The imported SDK has an invalid platform"), mtError, mbOK);
            continue;
        }
        // An SDK that is already listed gets no second item. Its shown properties are refreshed
        // only when its item is the selected one, because the import may have changed the values
        // on display.
        if (ItemExists(group, PlatformSDK->GetDisplayName())) {
            if (QTreeWidgetItem* item = FindItem(PlatformSDK)) {
                if (item == FSelectedItem) UpdateProperties(item);
            }
            continue;
        }
        QTreeWidgetItem* added = AddItem(group, PlatformSDK);
        // Runs for each added item, so after an SDK that spans several groups the last one added
        // stays selected. AddActionExecute selects the first one instead.
        SelectItem(int(Items().indexOf(added)));
    }
    UpdateActions();
}

void TSDKManagerOptions::AddActionExecute()
{
    if (!FPlatformSDKManager) return;
    // Comes before the wizard because a new SDK moves the selection further down, and the commit
    // has to concern the item selected until then.
    CommitProperties();
    const OTASDK sdk = FPlatformSDKManager->ExecuteNewSDKWizard(true, QString());
    if (!sdk) return;
    QTreeWidgetItem* first = nullptr;
    for (const QString& platform : TPlatformSDKManager::GetGroupPlatformName(sdk->GetPlatformName())) {
        const int group = GroupFromPlatform(platform);
        // Platforms without a group are passed over without a message here, unlike in an import.
        // If no item was added at all, the selection stays as it is.
        if (group < 0 || ItemExists(group, sdk->GetDisplayName())) continue;
        QTreeWidgetItem* added = AddItem(group, sdk);
        if (!first) first = added;
    }
    if (first) SelectItem(int(Items().indexOf(first)));
    UpdateActions();
}

void TSDKManagerOptions::DeleteSelected()
{
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk || !FPlatformSDKManager) return;
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the SDK named '%1'?").arg(sdk->GetDisplayName()),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // The platform and the position are both derived from the tree item, so they must be read
    // before it is deleted.
    const QString platform = GroupPlatform(FSelectedItem);
    const int index = int(Items().indexOf(FSelectedItem));
    QTreeWidgetItem* item = FSelectedItem;
    // Cleared before the deletion, so that code running in response to it cannot reach the dying
    // item through this field. The map entry goes for the same reason, as its key is the item's
    // address.
    FSelectedItem = nullptr;
    FItemSDKs.remove(item);
    // Deleting the current item makes the tree choose another one and signal the change. The flag
    // marks that span; the real choice follows at the end.
    FUpdating = true;
    delete item;
    FUpdating = false;
    FPlatformSDKManager->RemovePlatformSDK(sdk, platform);
    const int remaining = int(Items().size());
    // Selects the item before the deleted one: deleting index 3 selects 2, deleting index 0
    // selects the new first item, and an empty list gives -1.
    SelectItem(remaining > 0 ? (index > 0 ? index - 1 : 0) : -1);
}

void TSDKManagerOptions::SetSelectedAsDefault()
{
    CommitProperties();
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk || !FPlatformSDKManager) return;
    FPlatformSDKManager->SetAsDefaultForPlatform(sdk, GroupPlatform(FSelectedItem));
    UpdateActions();
    // The default mark can change on an item other than the selected one, so the whole list is
    // repainted.
    ProfileList->viewport()->update();
}

void TSDKManagerOptions::ExportPlatformSDKActionExecute()
{
    CommitProperties();
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk || !FPlatformSDKManager) return;
    SaveDialog->Title = QStringLiteral("Export '%1' SDK").arg(sdk->GetDisplayName());
    SaveDialog->FileName = sdk->GetName();
    if (!SaveDialog->Execute()) return;
    // The extension is forced before the existence test, so the overwrite question concerns the
    // file that is really written. A chosen "a.txt" becomes "a.sdk", and that name is tested.
    const QString fileName = ChangeFileExt(SaveDialog->FileName, QStringLiteral(".sdk"));
    if (QFileInfo::exists(fileName) && MessageDlg(sFileOverwritePrompt.arg(fileName), mtConfirmation, mbYesNo) != mrYes)
        return;
    FPlatformSDKManager->SavePlatformSDKFile(fileName, sdk, GroupPlatform(FSelectedItem));
}

void TSDKManagerOptions::UndoImport(const OTASDK& SDK)
{
    // An SDK with an item in the list was there before the import and is kept. Only one that the
    // import itself brought in is removed from the manager.
    if (!FindItem(SDK)) FPlatformSDKManager->RemovePlatformSDK(SDK);
}

bool TSDKManagerOptions::ReplaceLocalCache(const OTASDK& SDK, const QString& PlatformNameFromExistingSDK,
                                           const QString& OldRoot)
{
    // Expects the SDK's system root to point at the temporary folder already; the caller sets it
    // and puts it back. The files are pulled there, then the folder takes the place of OldRoot by
    // a rename, so the old cache is not touched while the pull is running.
    const QString sdksRoot = cmdsLocal(QStringLiteral("$(KPXPLATFORMSDKSDIR)"));
    const QString temporal = SDK->GetSystemRoot();
    const QString T = cmdsLocal(temporal);
    const QString E = cmdsLocal(OldRoot);
    // Removes the temporary folder on each way out. After a successful rename nothing is left
    // under that name, and cmdsRemoveTree then has nothing to do.
    struct RemoveTemporal {
        QString Folder;
        ~RemoveTemporal() { cmdsRemoveTree(Folder); }
    } cleanup{T};

    // Leftovers of an earlier import would mix with the newly pulled files, so the pull starts
    // only when the folder is gone.
    if (!cmdsRemoveTree(T)) {
        MessageDlg(sCannotDeleteTemporal.arg(T), mtError, mbOK);
        return false;
    }
    // A pull that is cancelled or fails ends here, before the old folder is looked at.
    if (!FPlatformSDKManager->SelectProfileToPullRemoteFiles(SDK, PlatformNameFromExistingSDK)) return false;
    const QFileInfo old(E);
    if (old.exists() || old.isSymLink()) {
        // The SDK file names this folder: only a folder below the SDKs'
        // root is ever deleted.
        if (!cmdsBelow(sdksRoot, E) || !cmdsRemoveTree(E)) {
            MessageDlg(sCannotDelete.arg(E), mtError, mbOK);
            return false;
        }
    }
    // The rename creates no missing parent folders, so the parent of the target has to exist
    // first.
    QDir().mkpath(QFileInfo(E).absolutePath());
    if (std::rename(QFile::encodeName(T).constData(), QFile::encodeName(E).constData()) != 0) {
        MessageDlg(QString::fromLocal8Bit(std::strerror(errno)), mtError, mbOK);
        return false;
    }
    return true;
}

QString TSDKManagerOptions::OldProfileImportMessage(TPlatformSDKImportError Error)
{
    // An empty result means that there is nothing to tell the user; the caller then ends the
    // import without a message.
    switch (Error) {
    case PlatformSDKManager::psieNoOSXPlatform:
        return QStringLiteral("You are attempting to import a profile that is not for macOS");
    case PlatformSDKManager::psieActualProfile:
        return QStringLiteral("Use import from \"Connection Profile Manager\" to import this type of profile");
    case PlatformSDKManager::psieNoLinuxPlatform:
        return QStringLiteral("You are attempting to import a profile that is not for Linux64");
    default: return {};
    }
}

void TSDKManagerOptions::ImportPlatformSDKActionExecute()
{
    if (!FPlatformSDKManager || !OpenDialog->Execute()) return;
    const QString fileName = OpenDialog->FileName;
    if (ExtractFileExt(fileName) == QLatin1String(".profile")) {
        TPlatformSDKImportError error = PlatformSDKManager::psieOK;
        const OTASDK sdk = FPlatformSDKManager->ImportSDKFromOldProfile(fileName, error);
        if (sdk) {
            UpdatePropertiesOrAddSDK(sdk);
            return;
        }
        const QString message = OldProfileImportMessage(error);
        if (!message.isEmpty()) MessageDlg(message, mtInformation, mbOK);
        return;
    }

    QString existingPlatform;
    const OTASDK sdk = FPlatformSDKManager->LoadPlatformSDK(fileName, existingPlatform);
    if (!sdk) return;
    if (!cmdsIsRemoteKind(sdk)) {
        UpdatePropertiesOrAddSDK(sdk);
        return;
    }
    // No existing platform means there is no earlier cache to replace, so the files are pulled
    // directly into the SDK's own root.
    if (existingPlatform.isEmpty()) {
        if (FPlatformSDKManager->SelectProfileToPullRemoteFiles(sdk)) UpdatePropertiesOrAddSDK(sdk);
        else UndoImport(sdk);
        return;
    }
    const QString oldRoot = sdk->GetSystemRoot();
    const QString name = sdk->GetName();
    // A name such as "Abc" gives "$(KPXPLATFORMSDKSDIR)\Abc_temp", a sibling of the other folders
    // below the SDKs' root.
    const QString temporal = QStringLiteral("$(KPXPLATFORMSDKSDIR)\\%1_temp").arg(name);
    // The backslash is tested separately because the path is built with backslashes and converted
    // later, when one inside the name would turn into a folder level.
    if (!kx::isSafeFileName(name + QStringLiteral("_temp")) || name.contains(QLatin1Char('\\'))) {
        // A name that leads out of the SDKs' root gives no temporary folder.
        MessageDlg(sCannotDeleteTemporal.arg(cmdsLocal(temporal)), mtError, mbOK);
        UndoImport(sdk);
        return;
    }
    // Redirects the pull to the temporary folder. Both branches below restore the old root before
    // they do anything else, so neither the list nor the undo works with the temporary path.
    sdk->SetSystemRoot(ExpandRootMacro(temporal));
    if (ReplaceLocalCache(sdk, existingPlatform, oldRoot)) {
        sdk->SetSystemRoot(oldRoot);
        UpdatePropertiesOrAddSDK(sdk);
    } else {
        sdk->SetSystemRoot(oldRoot);
        UndoImport(sdk);
    }
}

void TSDKManagerOptions::PullRemoteFilesActionExecute()
{
    CommitProperties();
    const OTASDK sdk = SDKOf(FSelectedItem);
    if (!sdk || !FPlatformSDKManager) return;
    // With a single platform the SDK alone settles the matter. With two or more, the group holding
    // the selected item decides which platform is meant.
    if (TPlatformSDKManager::GetGroupPlatformName(sdk->GetPlatformName()).size() < 2)
        FPlatformSDKManager->SelectProfileToPullRemoteFiles(sdk);
    else FPlatformSDKManager->SelectProfileToPullRemoteFiles(sdk, GroupPlatform(FSelectedItem));
}

namespace {
// Holds the page's registration from initialization() until finalization() resets it.
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    gPage = kx::addOptionPage(TSDKManagerOptions::ClassName, QStringLiteral("Deployment.SDK Manager"),
                              [](TComponent* Owner) { return new TSDKManagerOptions(Owner); });
}

void finalization() { gPage.reset(); }

} // namespace SDKManagerOptionsPage

namespace SDKManagerAddInOptions {

// Its address is handed to addAddInOptions at registration; no code here assigns it directly.
TSDKManagerAddInEnvironmentOptions* SDKManagerAddInEnvironmentOptions = nullptr;

namespace {
const QString kSDKAddInClass = QStringLiteral("TSDKManagerAddInEnvironmentOptions");
kx::RegistrationHandle gAddIn;
} // namespace

TSDKManagerAddInEnvironmentOptions::~TSDKManagerAddInEnvironmentOptions() { TEnvironmentOptions::AddInDestroyed(this); }

void TSDKManagerAddInEnvironmentOptions::CustomizeDialog(QStringList& PropertySheets)
{
    const QString page = SDKManagerOptionsPage::TSDKManagerOptions::ClassName;
    // The test keeps the page from being listed twice when the same list is passed again.
    if (!PropertySheets.contains(page)) PropertySheets.append(page);
}

void initialization() { gAddIn = kx::addAddInOptions(kSDKAddInClass, &SDKManagerAddInEnvironmentOptions); }

void finalization() { gAddIn.reset(); }

} // namespace SDKManagerAddInOptions

namespace PlatformSDKCmds {

TPlatformSDKCommands* PlatformSDKCommands = nullptr;

namespace {
kx::RegistrationHandle gSDKStartup;
kx::ExtensionHandle gSDKService;
} // namespace

TPlatformSDKCommands::TPlatformSDKCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("PlatformSDKCommands"));
    PlatformSDKCommands = this;
}

TPlatformSDKCommands::~TPlatformSDKCommands()
{
    // Clears the global only while it still refers to this object, so destroying another instance
    // does not disconnect the current one.
    if (PlatformSDKCommands == this) PlatformSDKCommands = nullptr;
}

void ProductStartup()
{
    PlatformSDKManager::TPlatformSDKManager* service = PlatformSDKManager::PlatformSDKMgr();
    // The handle doubles as a "done" mark: a second start-up registers no second extension, while
    // the Assign below is repeated.
    if (!gSDKService)
        gSDKService =
            kx::addExtension(IPtr<IInterface>(static_cast<PlatformSDKManager::IPlatformSDKManager*>(service)));
    service->Assign(
        IPtr<PlatformSDKManager::IPlatformSDKManager>(static_cast<PlatformSDKManager::IPlatformSDKManager*>(service)));
    // The command object is created only in a host that offers INTAServices, and once at most. Its
    // constructor stores the global pointer, which is why the result of new is not kept here.
    if (Supports<INTAServices>(KestrixIDEServices()) && !PlatformSDKCommands) new TPlatformSDKCommands(Application());
}

void initialization()
{
    // Only hooks the start-up to the main form event; the service itself is set up when that event
    // arrives.
    gSDKStartup = kx::addHandler(MainFormCreated(), [] { ProductStartup(); });
}

void finalization()
{
    // The start-up handler goes first, so that no late event can register the service again or
    // create new commands during the teardown. The destructor clears the global pointer, and
    // deleting a null pointer does nothing.
    gSDKStartup.reset();
    gSDKService.reset();
    delete PlatformSDKCommands;
}

} // namespace PlatformSDKCmds
