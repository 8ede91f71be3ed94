// The choose-profile pop-up (the value of the service's hook
// ShowProfileSelectorFunc): the host's search pop-up with one entry per
// connection profile, and buttons that create or import a profile.
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/SeekwiseSearch.h"

class QPushButton;

namespace RemoteProfileManager {

class CONNECTIONPROFILES_EXPORT TProfileInsightItem : public TBaseSeekwiseItem {
public:
    TProfileInsightItem(const OTAProfile& ARemoteProfile, const QString& APlatformDisplayName);
    QString GetTitle() override;
    QString GetDescription() override;
    OTAProfile RemoteProfile() const { return FRemoteProfile; }

private:
    OTAProfile FRemoteProfile;
    QString FPlatformDisplayName;
};

class CONNECTIONPROFILES_EXPORT TChooseProfileActionManager : public TBaseSeekwiseManager {
public:
    QString GetCategory() override { return {}; }
    void FillItems(QList<SeekwiseItem>& Items) override;

    QString PlatformName;
    QString PlatformDisplayName;
    TRemoteProfileManager* ProfileManager = nullptr; // not owned
};

// The one manager, made on first use.
CONNECTIONPROFILES_EXPORT TChooseProfileActionManager* ChooseProfileActionManager();

class CONNECTIONPROFILES_EXPORT TChooseProfileDialog : public TPopupSearchForm {
public:
    explicit TChooseProfileDialog(TChooseProfileActionManager* Manager, QWidget* Parent = nullptr);
    ~TChooseProfileDialog() override;

    void AddButtonClick();
    void ImportButtonOnClick();
    // Whether the file dialog may close on that file.
    bool OpenProfileDialogCanClose(const QString& FileName);

    QPushButton* AddButton = nullptr;
    QPushButton* ImportButton = nullptr;
    TOpenDialog* OpenProfileDialog = nullptr;

private:
    TChooseProfileActionManager* FManager;
    void AddEntry(const OTAProfile& Profile);
    TComponent FDialogs; // owner of the file dialog
};

// The hook's value.
CONNECTIONPROFILES_EXPORT OTAProfile ShowProfileSelector(const QString& PlatformName,
                                                         TRemoteProfileManager* ProfileMgr);

} // namespace RemoteProfileManager

namespace SelectProfileDlg {
CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();
} // namespace SelectProfileDlg
