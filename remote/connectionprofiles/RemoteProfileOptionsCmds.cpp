// The commands of the Connection Profile Manager page (add, copy, rename,
// delete, export, import, test, update the local file cache), its answers
// to the options dialog, and the page's unit.
#include "RemoteProfileOptions.h"

#include "PullFilesProgressForm.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/RegistrationHandles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace RemoteProfileManager {

namespace {

// Carries out the page's commands on the profile of the selected row, against the working copy in
// FProfileManager. Commands other than delete and import first call CommitProperties, so values
// still in the edit boxes reach the profile before it is copied, renamed, exported or tested, and
// refused values end the command silently. New rows go through AddItem and are then selected by
// their position in Items(). Renames collect in FRenamedProfiles, and the dialog's close message
// hands them and the working copy to the service.
constexpr int kMaxRenameLength = 50;
constexpr int kTestFailedHelp = 16350;

// Qt stacks override cursors, so each set needs exactly one restore; tying the pair to a scope
// keeps them balanced on every way out.
struct TCommandWaitCursor {
    TCommandWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCommandWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TRemoteProfilePage::AddButtonClick()
{
    if (!FProfileManager || !CommitProperties()) return;
    // A null result from the wizard means there is nothing to list, and the selection stays where
    // it was.
    const OTAProfile profile = FProfileManager->ExecuteNewProfileWizard(QString(), false);
    if (!profile) return;
    const int group = GroupFromPlatform(profile->GetPlatformName());
    if (group < 0) return;
    QTreeWidgetItem* item = AddItem(profile, group);
    // SelectItem takes a position in the whole list, so the index can be looked up only after the
    // row has been added.
    SelectItem(int(Items().indexOf(item)));
}

void TRemoteProfilePage::CopyActionExecute()
{
    if (!FProfileManager || !CommitProperties()) return;
    const OTAProfile source = ProfileOf(FSelectedItem);
    if (!source) return;
    QString answer;
    if (!InputQuery(QStringLiteral("New Profile"), QStringLiteral("Enter the name for the new profile"), answer))
        return;
    const QString name = answer.trimmed();
    if (!FProfileManager->ValidateProfileName(name)) return;
    // The copy takes the source's values, but its system root is passed through ReplacePathPart
    // with the old and the new name, so the two profiles are not simply handed the same root.
    const OTAProfile copy = FProfileManager->AddProfile(
        name, source->GetPlatformName(), source->GetHostName(), source->GetPortNumber(), source->GetCredential(),
        ReplacePathPart(source->GetSystemRoot(), source->GetName(), name), source->GetPaths(), false);
    const int group = copy ? GroupFromPlatform(copy->GetPlatformName()) : -1;
    if (group < 0) return;
    QTreeWidgetItem* item = AddItem(copy, group);
    SelectItem(int(Items().indexOf(item)));
}

void TRemoteProfilePage::RenameActionExecute()
{
    if (!FProfileManager || !CommitProperties()) return;
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile) return;
    const QString oldName = profile->GetName().trimmed();
    QString answer = oldName;
    // A name over the limit is reported and asked for again with the rejected text still in the
    // box; cancelling leaves the profile untouched.
    for (;;) {
        if (!InputQuery(QStringLiteral("Rename Profile"), QStringLiteral("Enter the new name for this profile"),
                        answer))
            return;
        if (answer.size() <= kMaxRenameLength) break;
        MessageDlg(QStringLiteral("Profile name is too long, maximum of %1 characters").arg(kMaxRenameLength), mtError,
                   mbOK);
    }
    const QString newName = answer.trimmed();
    // The comparison ignores case, so changing "mac" to "Mac" counts as no rename and ends here.
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0) return;
    if (!FProfileManager->ValidateProfileName(newName)) return;

    // Old name at the page's start to the current name.
    bool found = false;
    // Chains of renames are folded into one entry. Renaming A to B inserts A=B; renaming B to C
    // finds the value B and makes it A=C; renaming C back to A finds the key equal to the new name
    // and erases the entry, so no rename is reported.
    for (auto it = FRenamedProfiles.begin(); it != FRenamedProfiles.end();) {
        if (it.value() != oldName) {
            ++it;
            continue;
        }
        found = true;
        if (it.key() == newName) {
            it = FRenamedProfiles.erase(it); // back to its first name
        } else {
            it.value() = newName;
            ++it;
        }
    }
    if (!found) FRenamedProfiles.insert(oldName, newName);

    profile->SetName(newName);
    // The name is set on the profile first, because UpdateProperties reads the row's profile.
    UpdateProperties(FSelectedItem);
    FSelectedItem->setText(0, newName);
}

// Works without CommitProperties: values typed for a profile about to go need not be valid.
void TRemoteProfilePage::DeleteSelected()
{
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile || !FProfileManager) return;
    const QString name = profile->GetName();
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the profile named '%1'?").arg(name), mtConfirmation,
                   mbYesNo)
        != mrYes)
        return;
    // A deleted profile must not be announced as renamed, so entries that lead to its name are
    // dropped; erase already returns the next iterator.
    for (auto it = FRenamedProfiles.begin(); it != FRenamedProfiles.end();)
        it = it.value() == name ? FRenamedProfiles.erase(it) : std::next(it);
    const int index = int(Items().indexOf(FSelectedItem));
    QTreeWidgetItem* item = FSelectedItem;
    // The selection and the map entry are cleared before the row is deleted, so neither is left
    // with a dangling pointer. The local profile reference is still needed for RemoveProfile
    // below.
    FSelectedItem = nullptr;
    FItemProfiles.remove(item);
    // Deleting the current row makes the tree choose another and emit signals, hence the flag
    // around it.
    FUpdating = true;
    delete item;
    FUpdating = false;
    FProfileManager->RemoveProfile(profile);
    const int remaining = int(Items().size());
    // The row above takes over: deleting position 2 selects 1. Deleting position 0 selects the row
    // that moved up into 0, and an empty list selects -1.
    if (remaining > 0) SelectItem(index > 0 ? index - 1 : 0);
    else SelectItem(-1);
}

void TRemoteProfilePage::ExportProfileActionExecute()
{
    if (!FProfileManager || !CommitProperties()) return;
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile) return;
    SaveProfileDialog->Title = QStringLiteral("Export '%1' Profile").arg(profile->GetName());
    SaveProfileDialog->FileName = profile->GetName();
    if (!SaveProfileDialog->Execute()) return;
    QString fileName = SaveProfileDialog->FileName;
    // The extension is added before the existence test, so the prompt asks about the file that
    // will really be written: "build" becomes "build.profile", while "build.txt" stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".profile");
    if (QFile::exists(fileName) && MessageDlg(sFileOverwritePrompt.arg(fileName), mtConfirmation, mbYesNo) == mrNo)
        return;
    FProfileManager->SaveProfile(profile, fileName);
}

void TRemoteProfilePage::ImportProfileActionExecute()
{
    if (!FProfileManager || !OpenProfileDialog->Execute()) return;
    const QString fileName = OpenProfileDialog->FileName;
    // A profile of a platform that is not listed is refused before it is
    // read into the working copy: nothing is added or replaced.
    const QString platform = FProfileManager->GetProfilePlatformName(fileName);
    // An empty platform name is not refused here; LoadProfile and the group test after it decide.
    if (!platform.isEmpty() && GroupFromPlatform(ParentPlatformName(platform)) < 0) {
        MessageDlg(QStringLiteral("The imported profile has an invalid platform"), mtError, mbOK);
        return;
    }
    const OTAProfile profile = FProfileManager->LoadProfile(fileName);
    if (!profile) return;
    const int group = GroupFromPlatform(profile->GetPlatformName());
    if (group < 0) {
        MessageDlg(QStringLiteral("The imported profile has an invalid platform"), mtError, mbOK);
        return;
    }
    // The loaded profile may already have a row, which is then reused instead of adding a second
    // one for the same profile.
    if (QTreeWidgetItem* item = FindItem(profile)) {
        if (GroupOf(item) != group) {
            FUpdating = true;
            // removeChild does not delete the row, so the pointer stays valid until the new group
            // takes it over.
            item->parent()->removeChild(item);
            GroupItem(group)->addChild(item);
            FUpdating = false;
        }
        item->setText(0, profile->GetName());
        SetCurrentItemQuietly(item);
        UpdateProperties(item);
    } else {
        QTreeWidgetItem* added = AddItem(profile, group);
        SelectItem(int(Items().indexOf(added)));
    }
}

void TRemoteProfilePage::TestConnectionActionExecute()
{
    if (!FProfileManager || !CommitProperties()) return;
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile) return;
    QString error;
    bool success = false;
    {
        // The scope ends before the result is shown, so the message box appears with the normal
        // cursor.
        const TCommandWaitCursor wait;
        success = FProfileManager->TestConnection(profile, error, nullptr);
    }
    const QString message = ConnectionTestMessage(success, error, profile->GetHostName(), profile->GetPortNumber());
    if (success) MessageDlg(message, mtInformation, mbOK);
    else MessageDlg(message, mtInformation, mbOK | mbHelp, kTestFailedHelp);
}

bool TRemoteProfilePage::UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount,
                                        const QString& StatusMessage, const QString& Path, const QString& FileName,
                                        int FileCurrentPercent)
{
    return PullFilesProgressForm::UpdateProgress(ProgressType, CurPathItem, TotalPathItemCount, StatusMessage, Path,
                                                 FileName, FileCurrentPercent, true);
}

void TRemoteProfilePage::PullRemoteFilesActionExecute()
{
    if (!FProfileManager || !CommitProperties()) return;
    const OTAProfile profile = ProfileOf(FSelectedItem);
    if (!profile) return;
    // The Boolean from UpdateProgress goes back to the operation as the callback's answer to each
    // progress report.
    FProfileManager->GetProfileFiles(
        profile, focAsk, nullptr,
        [this](int Type, int Cur, int Total, const QString& Status, const QString& Path, const QString& File,
               int Percent) { return UpdateProgress(Type, Cur, Total, Status, Path, File, Percent); });
}

qintptr TRemoteProfilePage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    if (Msg == cmPropertySheetValidate) {
        QString host;
        int port = 0;
        // A result of 1 reports the page as invalid, 0 as valid. The password is checked only when
        // a profile is selected, after the host and port have passed.
        if (!ValidateProperties(host, port)) return 1;
        return !FSelectedItem || RemoteProfilePasswordFrame->CheckCredential() ? 0 : 1;
    }
    if (Msg == cmPropertySheetClose) {
        // Cleared whichever way the dialog closes, and before the renames are announced and the
        // profiles replaced.
        TRemoteProfileManager::FDisableNotifications = false;
        // Values refused on OK end the close silently, as every commit does
        // (the validation request before it has reported them).
        if (Param == 1 && FProfileManager && CommitProperties()) {
            TRemoteProfileManager* service = dynamic_cast<TRemoteProfileManager*>(FRemoteProfileServices.get());
            const auto target = Supports<IRemoteProfileManager>(FRemoteProfileServices);
            // The renames are announced while the service still holds its old profiles; Assign
            // then replaces them and WriteEnvOptions stores the result.
            if (service) service->NotifyRenames(FRenamedProfiles);
            if (target) {
                target->Assign(FProfileManager);
                target->WriteEnvOptions();
            }
        }
    }
    return 0;
}

} // namespace RemoteProfileManager

namespace RemoteProfileOptions {

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    // The handle holds the registration until finalization resets it; the factory makes a new page
    // for each owner that asks.
    gPage = kx::addOptionPageFactory(
        RemoteProfileManager::TRemoteProfilePage::ClassName, QStringLiteral("Deployment.Connection Profile Manager"),
        [](TComponent* Owner) { return new RemoteProfileManager::TRemoteProfilePage(Owner); });
}

void finalization() { gPage.reset(); }

} // namespace RemoteProfileOptions
