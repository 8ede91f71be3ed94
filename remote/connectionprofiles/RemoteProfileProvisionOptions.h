// The "Provisioning" page of the options dialog: one configuration frame
// per build type of the target platforms, made when its build type is
// first chosen, checked before another is chosen or the dialog closes, and
// asked to store its values when the dialog closes with OK.
#pragma once

#include "connectionprofiles/Export.h"

#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformSigning.h"

#include <QList>
#include <QPointer>

class QComboBox;
class QLabel;
class QWidget;

namespace RemoteProfileManager {

class CONNECTIONPROFILES_EXPORT TProvisionPage : public TPropertySheet {
public:
    explicit TProvisionPage(TComponent* Owner = nullptr);
    ~TProvisionPage() override;

    static const QString ClassName;
    static constexpr int PageHelpContext = 16302;

    void PageShown() override { PropertySheetShow(); }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

    void PropertySheetCreate();
    void PropertySheetShow();
    // Raises ENonAIRException when the frame shown is not valid (the
    // choice then goes back to the build type shown).
    void cbPlatformConfigurationsChange();
    // True, or raises as above.
    bool ValidateProperties();
    void WriteEnvOptions();

    QWidget* Form() const { return FForm; }
    int ComboIndex() const { return FComboIndex; }
    TBasePlatformConfigFrame* EditingFrame() const { return FPlatformConfigFrameEditing; }
    bool PageWasShown() const { return FPageShown; }
    // The frames made so far, in child order.
    QList<TBasePlatformConfigFrame*> Frames() const;
    int HelpContext() const { return FHelpContext; }

    QLabel* lbTarget = nullptr;
    QComboBox* cbPlatformConfigurations = nullptr;
    QWidget* PanelContainer = nullptr;
    QLabel* lNoExtraInfoNeeded = nullptr;

private:
    [[noreturn]] void RaiseInvalid() const;

    int FComboIndex = 0;
    QPointer<TBasePlatformConfigFrame> FPlatformConfigFrameEditing;
    bool FPageShown = false;
    int FHelpContext = PageHelpContext;
    QWidget* FForm = nullptr;
    QList<QPointer<TBasePlatformConfigFrame>> FFrames;
};

} // namespace RemoteProfileManager

namespace RemoteProfileProvisionOptions {
CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();
} // namespace RemoteProfileProvisionOptions
