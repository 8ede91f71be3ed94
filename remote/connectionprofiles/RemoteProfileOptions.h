// The "Connection Profile Manager" page of the options dialog: every
// connection profile grouped by platform, edited in a working copy of the
// remote profile service that replaces the service's profiles only when
// the dialog closes with OK.
#pragma once

#include "RemoteProfileWizard.h"

#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformIntf.h"

#include <QHash>
#include <QMap>
#include <QPointer>

class QAction;
class QGroupBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class THistoryComboBox;
class TPlatformsComboBox;

namespace RemoteProfileManager {

class CONNECTIONPROFILES_EXPORT TRemoteProfilePage : public TPropertySheet {
public:
    explicit TRemoteProfilePage(TComponent* Owner = nullptr);
    ~TRemoteProfilePage() override;

    static const QString ClassName;
    static constexpr int HelpContext = 2107;

    // TPropertySheet
    void PageShown() override { PropertySheetShow(); }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    // Handlers and operations of the page.
    void PropertySheetShow();
    void ProfileListSelectItem(QTreeWidgetItem* Item);
    void ProfileListDblClick();
    // Space, Insert and Delete; true when the key was taken.
    bool ProfileListKeyDown(int Key);
    void PlatformComboChange();
    void HostNameComboChange();
    void PortNumberComboChange();
    void RemoteProfilePasswordFramePasswordEditChange();
    void AddButtonClick();
    void CopyActionExecute();
    bool CopyActionUpdate() const;
    void RenameActionExecute();
    void DeleteActionExecute() { DeleteSelected(); }
    void ExportProfileActionExecute();
    void ImportProfileActionExecute();
    void TestConnectionActionExecute();
    bool TestConnectionActionUpdate() const;
    void SetAsDefaultItemClick() { SetSelectedAsDefault(); }
    bool SetAsDefaultActionUpdate() const;
    void PullRemoteFilesActionExecute();

    void SelectItem(int Index);
    void UpdateProperties(QTreeWidgetItem* Item);
    // False when the values were refused: the caller ends silently.
    bool CommitProperties();
    bool ValidateProperties(QString& HostName, int& PortNumber);
    static bool ValidatePlatform(const QString& Name);
    int GroupFromPlatform(const QString& Name) const;
    void SetSelectedAsDefault();
    void DeleteSelected();
    bool UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount, const QString& StatusMessage,
                        const QString& Path, const QString& FileName, int FileCurrentPercent);
    // Runs the enabled tests of the actions and repaints the list.
    void UpdateActions();

    // For callers that look at the page.
    QWidget* Form() const { return FForm; }
    IPtr<IRemoteProfileManager> ProfileManager() const { return FProfileManager; }
    TRemoteProfileManager* WorkingCopy() const;
    const QMap<QString, QString>& RenamedProfiles() const { return FRenamedProfiles; }
    QTreeWidgetItem* SelectedItem() const { return FSelectedItem; }
    // The profile items in list order.
    QList<QTreeWidgetItem*> Items() const;
    OTAProfile ProfileOf(QTreeWidgetItem* Item) const;
    // The group (combo index) an item is listed in; -1 for none.
    int GroupOf(QTreeWidgetItem* Item) const;

    QGroupBox* ProfilesGroup = nullptr;
    QTreeWidget* ProfileList = nullptr;
    QGroupBox* PropertiesGroup = nullptr;
    QLabel* PlatformLabel = nullptr;
    TPlatformsComboBox* PlatformCombo = nullptr;
    QLabel* HostNameLabel = nullptr;
    THistoryComboBox* HostNameCombo = nullptr;
    QLabel* PortNumberLabel = nullptr;
    THistoryComboBox* PortNumberCombo = nullptr;
    TRemoteProfilePasswordFrame* RemoteProfilePasswordFrame = nullptr;
    QAction* AddAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* RenameAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* ExportAction = nullptr;
    QAction* ImportAction = nullptr;
    QAction* TestConnectionAction = nullptr;
    QAction* SetAsDefaultAction = nullptr;
    QAction* PullRemoteFilesAction = nullptr;
    TSaveDialog* SaveProfileDialog = nullptr;
    TOpenDialog* OpenProfileDialog = nullptr;

private:
    QTreeWidgetItem* GroupItem(int Group) const;
    QTreeWidgetItem* AddItem(const OTAProfile& Profile, int Group);
    QTreeWidgetItem* FindItem(const OTAProfile& Profile) const;
    void SetCurrentItemQuietly(QTreeWidgetItem* Item);
    void EnableProperties(bool Enable);
    void RefreshFonts();

    IPtr<IOTARemoteProfileServices> FRemoteProfileServices;
    IPtr<IOTAPlatformServices> FPlatformServices;
    IPtr<IRemoteProfileManager> FProfileManager;
    QTreeWidgetItem* FSelectedItem = nullptr;
    bool FInitialized = false;
    QMap<QString, QString> FRenamedProfiles;
    IPtr<IOTAPlatformSDKServices> FPlatformSDKServices;
    QHash<QTreeWidgetItem*, OTAProfile> FItemProfiles;
    QWidget* FForm = nullptr;
    bool FUpdating = false;
};

} // namespace RemoteProfileManager

// The page's unit: registers the page class, and unregisters it.
namespace RemoteProfileOptions {
CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();
} // namespace RemoteProfileOptions
