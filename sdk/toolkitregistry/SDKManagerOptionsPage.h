// The "SDK Manager" page of the environment options: the SDKs of every
// target platform grouped by platform (each platform's default in bold),
// edited in a working copy of the SDK service that replaces the service's
// SDKs only when the dialog closes with OK; the properties of the selected
// SDK in the path list, Android or Windows 10 frame.  Its units also
// register the page and its add-in and hook the SDK service into the host
// when the main form has been created.
#pragma once

#include "toolkitregistry/PlatformSDKManager.h"

#include "FrameWinSDKDetails.h"
#include "SDKAndroidOptionsDirsFrame.h"
#include "SDKManagerOptionsDirsFrame.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformIntf.h"

#include <QHash>
#include <QStringList>

class QAction;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace SDKManagerOptionsPage {

using PlatformSDKManager::IPlatformSDKManager;
using PlatformSDKManager::TPlatformSDKManager;

class TOOLKITREGISTRY_EXPORT TSDKManagerOptions : public TPropertySheet {
public:
    explicit TSDKManagerOptions(TComponent* Owner = nullptr);
    ~TSDKManagerOptions() override;

    static const QString ClassName;
    static constexpr int HelpContext = 1807;

    // TPropertySheet
    void PageShown() override { PropertySheetShow(); }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    void PropertySheetCreate();
    void PropertySheetShow();
    void ProfileListSelectItem(QTreeWidgetItem* Item);
    void ProfileListDblClick() { SetSelectedAsDefault(); }
    // Space, Insert and Delete; true when the key was taken.
    bool ProfileListKeyDown(int Key);

    void SelectItem(int Index);
    int GroupFromPlatform(const QString& PlatformName) const;
    bool ItemExists(int GroupId, const QString& Caption) const;
    bool ValidatePlatformSDKProperties();
    void CommitProperties();
    void UpdateProperties(QTreeWidgetItem* Item);
    void UpdatePropertiesOrAddSDK(const OTASDK& PlatformSDK);

    // The actions.
    void AddActionExecute();
    void DeleteSelected();
    void SetSelectedAsDefault();
    void ExportPlatformSDKActionExecute();
    void ImportPlatformSDKActionExecute();
    // What the import of an old profile tells the user for its error; empty
    // for the errors it keeps quiet about.
    static QString OldProfileImportMessage(PlatformSDKManager::TPlatformSDKImportError Error);
    void PullRemoteFilesActionExecute();
    bool PullRemoteFilesActionUpdate();
    // Runs the enabled tests of the actions and redraws the list.
    void UpdateActions();

    // The frames, made on first use.
    SDKManagerOptionsDirsFrame::TRemoteProfileDirsFrame* SDKOptionsDirsFrame();
    SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame* SDKAndroidOptionsDirsFrame();
    FrameWinSDKDetails::TFrmWinSDKDetails* SDKWinOptionsDirsFrame();
    // Whether a frame exists yet.
    bool HasFrames(bool& Dirs, bool& Android, bool& Windows) const;
    void RemoteProfileDirsFrameAddPathButtonClick();
    void RemoteProfileDirsFrameResetActionExecute();
    void RemoteProfileDirsFrameResetButtonClick();

    // For callers that look at the page.
    QWidget* Form() const { return FForm; }
    IPtr<IPlatformSDKManager> WorkingCopy() const { return FPlatformSDKManager; }
    QTreeWidgetItem* SelectedItem() const { return FSelectedItem; }
    // The SDK items in list order.
    QList<QTreeWidgetItem*> Items() const;
    OTASDK SDKOf(QTreeWidgetItem* Item) const;
    // The group (position in the platform list) of an item; -1 for none.
    int GroupOf(QTreeWidgetItem* Item) const;
    QString GroupPlatform(QTreeWidgetItem* Item) const;
    bool IsBold(QTreeWidgetItem* Item) const;

    QGroupBox* SDKVersionsGroup = nullptr;
    QTreeWidget* ProfileList = nullptr;
    QGroupBox* PropertiesGroup = nullptr;
    QAction* AddAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* ExportPlatformSDKAction = nullptr;
    QAction* ImportPlatformSDKAction = nullptr;
    QAction* SetAsDefaultAction = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TOpenDialog* OpenDialog = nullptr;

private:
    QTreeWidgetItem* GroupItem(int Group) const;
    QTreeWidgetItem* AddItem(int Group, const OTASDK& SDK);
    QTreeWidgetItem* FindItem(const OTASDK& SDK) const;
    void SetCurrentItemQuietly(QTreeWidgetItem* Item);
    void RefreshFonts();
    void ShowFrame(QWidget* Frame);
    // The steps that fill an existing SDK's cache anew through a temporary
    // folder; false when they failed (the user was told).
    bool ReplaceLocalCache(const OTASDK& SDK, const QString& PlatformNameFromExistingSDK, const QString& OldRoot);
    // Removes an SDK the import added unless the list shows it.
    void UndoImport(const OTASDK& SDK);

    IPtr<IPlatformSDKManager> FPlatformSDKManager;
    IPtr<IOTAPlatformServices> FPlatformServices;
    QStringList FPlatforms;
    bool FInitialized = false;
    QTreeWidgetItem* FSelectedItem = nullptr;
    SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame* FSDKAndroidOptionsFrame = nullptr;
    FrameWinSDKDetails::TFrmWinSDKDetails* FSDKWinOptionsFrame = nullptr;
    SDKManagerOptionsDirsFrame::TRemoteProfileDirsFrame* FSDKOptionsFrame = nullptr;
    QHash<QTreeWidgetItem*, OTASDK> FItemSDKs;
    QWidget* FForm = nullptr;
    bool FUpdating = false;
};

// The page's unit: registers the page class and its factory.
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

} // namespace SDKManagerOptionsPage

namespace SDKManagerAddInOptions {

class TOOLKITREGISTRY_EXPORT TSDKManagerAddInEnvironmentOptions : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    ~TSDKManagerAddInEnvironmentOptions() override;
    bool GetIsModified() override { return false; }
    void CustomizeDialog(QStringList& PropertySheets) override;
};

TOOLKITREGISTRY_EXPORT extern TSDKManagerAddInEnvironmentOptions* SDKManagerAddInEnvironmentOptions;
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

} // namespace SDKManagerAddInOptions

namespace PlatformSDKCmds {

// The package's commands module (no components).
class TOOLKITREGISTRY_EXPORT TPlatformSDKCommands : public TComponent {
public:
    explicit TPlatformSDKCommands(TComponent* Owner = nullptr);
    ~TPlatformSDKCommands() override;
};

TOOLKITREGISTRY_EXPORT extern TPlatformSDKCommands* PlatformSDKCommands;
// At main-form creation: the SDK service joins the host's services.
TOOLKITREGISTRY_EXPORT void ProductStartup();
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

} // namespace PlatformSDKCmds
