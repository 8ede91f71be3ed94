// The kind dialog of the multi-device application and form items: a
// one-page wizard with the HD, HRH (hidden unless switched on) and 3D
// choices and, for applications, the templates of the gallery's
// multi-device category in an embedded gallery browser.
#pragma once

#include "ornithmobileforms/Export.h"

#include "hostdesign/GalleryBrowser.h"
#include "hostdesign/SimpleWizard.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>

namespace ZuvMobileIDECmd {

enum TNewZuvWizardMode : unsigned char { NewZuvMobileWzdApp = 0, NewZuvMobileWzdForm = 1 };

struct IZuvMobileIDECmdWizard : IInterface {
    KX_INTERFACE(IZuvMobileIDECmdWizard, IInterface, "{1548D260-63D4-4A2C-B22C-0F338758D40E}");
    virtual void SetAppTypeSelection(int Value) = 0;
    virtual int GetAppTypeSelection() = 0;
    virtual void SetModeHRH(bool Value) = 0;
    virtual void SetModeForm(bool Value) = 0;
    virtual void SetModeApp(bool Value) = 0;
};

class TZuvMobileIDECmdWizard;

class ORNITHMOBILEFORMS_EXPORT TZuvMobileIDECmdWizardNew : public TWizardFrame {
public:
    TZuvMobileIDECmdWizardNew(IWizard* Wizard, QWidget* Parent);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    void SetModeForm(bool Value);
    void SetModeHRH(bool Value);
    void SetModeApp(bool Value);
    // Checks the radio button whose tag is Kind (none for another value).
    void SetSelection(int Kind);
    bool ValidSelection() const;
    // A radio button's click.
    void rHDZuvClick(QRadioButton* Sender);

    QRadioButton* rHDZuv = nullptr;
    QRadioButton* r3DZuv = nullptr;
    QRadioButton* rHRHZuv = nullptr;
    QRadioButton* rMobileTemplateZuv = nullptr;
    QWidget* GalleryPanel = nullptr;
    TGalleryBrowseDlg* Gallery = nullptr;

private:
    void UpdateFinish();
    QString ModeText() const;
    void Arrange();
    TZuvMobileIDECmdWizard* owner_;
    QButtonGroup* kinds_ = nullptr;
    bool FModeForm = false, FModeHRH = false, FModeApp = false;
};

class ORNITHMOBILEFORMS_EXPORT TZuvMobileIDECmdWizard : public TWizard, public IZuvMobileIDECmdWizard {
public:
    KX_INTERFACES(IWizard, IZuvMobileIDECmdWizard)
    TZuvMobileIDECmdWizard();
    ~TZuvMobileIDECmdWizard() override;
    TWizardFrame* GetFirstPage() override { return Page(); }
    TWizardFrame* GetNextPage(TWizardFrame*) override { return nullptr; }
    QString GetTitle() override;
    // Shows the dialog; true when confirmed.
    bool Run();
    // Carries out a confirmed template choice.
    void AfterRun(bool Confirmed);
    TZuvMobileIDECmdWizardNew* Page();

    void SetAppTypeSelection(int Value) override { FSelected = Value; }
    int GetAppTypeSelection() override { return FSelected; }
    void SetModeHRH(bool Value) override;
    void SetModeForm(bool Value) override;
    void SetModeApp(bool Value) override;

private:
    TZuvMobileIDECmdWizardNew* FPage = nullptr;
    int FSelected = 0;
    bool FModeForm = false, FModeHRH = false, FModeApp = false;
};

// Shows the dialog with the initial kind; Wizard is the confirmed wizard,
// null when the user cancelled.
ORNITHMOBILEFORMS_EXPORT void ExecuteZuvMobileIDECmdWizard(int InitialKind, TNewZuvWizardMode Mode,
                                                           IPtr<IZuvMobileIDECmdWizard>& Wizard);

} // namespace ZuvMobileIDECmd
