// The Provisioning page: the build-type choice over the platforms'
// configuration frames, and the page's unit.
#include "RemoteProfileProvisionOptions.h"

#include "hostcore/HostExceptions.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace RemoteProfileManager {

// Shows one configuration frame at a time for the build type chosen in the combo box.
// cbPlatformConfigurationsChange does the central work: it checks the frame being left, hides all
// frames, then finds or creates the one for the new choice. Frames stay in FFrames once made, so
// their values survive switching and can be stored together at the end. Invalid data travels as an
// exception, which the combo handler and PropertySheetBroadcast turn into a message.
const QString TProvisionPage::ClassName = QStringLiteral("TProvisionPage");

TProvisionPage::TProvisionPage(TComponent* Owner) : TPropertySheet(Owner)
{
    SetName(QStringLiteral("ProvisionPage"));
    // The form has no parent here, so the destructor deletes it.
    FForm = new QWidget;
    FForm->setWindowTitle(QStringLiteral("Provisioning"));
    FForm->setProperty("helpContext", PageHelpContext);
    FForm->setMinimumSize(300, 280);
    lbTarget = new QLabel(QStringLiteral("&Build Type"));
    cbPlatformConfigurations = new QComboBox;
    cbPlatformConfigurations->setEditable(false);
    lbTarget->setBuddy(cbPlatformConfigurations);
    PanelContainer = new QWidget;
    auto* panel = new QVBoxLayout(PanelContainer);
    panel->setContentsMargins(0, 0, 0, 0);
    lNoExtraInfoNeeded = new QLabel(QStringLiteral("No extra information needed"));
    lNoExtraInfoNeeded->setAlignment(Qt::AlignCenter);
    lNoExtraInfoNeeded->setVisible(false);
    panel->addWidget(lNoExtraInfoNeeded);
    auto* layout = new QVBoxLayout(FForm);
    layout->addWidget(lbTarget);
    layout->addWidget(cbPlatformConfigurations);
    layout->addWidget(PanelContainer, 1);
    // The user's choice: a refused change is reported like any error the
    // host catches.
    QObject::connect(cbPlatformConfigurations, &QComboBox::activated, FForm, [this] {
        try {
            cbPlatformConfigurationsChange();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
    });
    // Comes last, because filling the combo box and showing the first frame need the widgets made
    // above.
    PropertySheetCreate();
}

TProvisionPage::~TProvisionPage()
{
    // PropertySheetDestroy: the frames go with the page (their owner).
    delete FForm;
    FForm = nullptr;
}

QList<TBasePlatformConfigFrame*> TProvisionPage::Frames() const
{
    QList<TBasePlatformConfigFrame*> r;
    // A QPointer turns null when its frame is destroyed elsewhere, and such entries are skipped.
    for (const QPointer<TBasePlatformConfigFrame>& f : FFrames)
        if (f) r.append(f);
    return r;
}

void TProvisionPage::PropertySheetCreate()
{
    DoPopulatePlatformConfigurationsComboBox(cbPlatformConfigurations, PlatformManager().AllPlatforms());
    if (cbPlatformConfigurations->count() > 0) {
        cbPlatformConfigurations->setCurrentIndex(0);
        // Called directly, since setting the index from code does not emit activated. With an
        // empty list no frame is made.
        cbPlatformConfigurationsChange();
    }
    FPageShown = false;
}

void TProvisionPage::RaiseInvalid() const
{
    // Names the build type at FComboIndex, which is the one whose frame is shown, not a new choice
    // the combo box may have held.
    throw ENonAIRException(
        QStringLiteral("There are some missing or erroneous fields in the Provisioning page, in the '%1' build type.")
            .arg(cbPlatformConfigurations->itemText(FComboIndex))
        + QStringLiteral("\r\n") + QStringLiteral("Please enter the required data before you continue."));
}

void TProvisionPage::cbPlatformConfigurationsChange()
{
    // A non-empty answer from GetValidateProperties means the frame is not valid. If build type 0
    // is shown and the user picks 2, the combo box goes back to 0 before the exception is raised,
    // so it keeps matching the visible frame.
    if (FPlatformConfigFrameEditing && !FPlatformConfigFrameEditing->GetValidateProperties().isEmpty()) {
        {
            const QSignalBlocker block(cbPlatformConfigurations);
            cbPlatformConfigurations->setCurrentIndex(FComboIndex);
        }
        RaiseInvalid();
    }
    lNoExtraInfoNeeded->setVisible(false);
    for (TBasePlatformConfigFrame* f : Frames()) f->Control()->setVisible(false);
    FComboIndex = cbPlatformConfigurations->currentIndex();

    TBasePlatformConfigFrame* frame = nullptr;
    if (const TPlatformConfigFrameClass* cls = PlatformConfigurationFrameOf(cbPlatformConfigurations, FComboIndex)) {
        // Frames are matched by class name, so build types that share a frame class also share one
        // frame and its values.
        for (TBasePlatformConfigFrame* f : Frames())
            if (f->FrameClassName().compare(cls->className, Qt::CaseInsensitive) == 0) frame = f; // the last counts
        if (!frame && cls->create) {
            frame = cls->create(this);
            if (frame) {
                // The name is what later searches compare, so it must be set for the frame to be
                // found again.
                frame->SetFrameClassName(cls->className);
                FFrames.append(frame);
                PanelContainer->layout()->addWidget(frame->Control());
                // Stored options are loaded only on creation; loading them again on each return
                // would overwrite the user's edits.
                frame->LoadEnvOptions();
                frame->UpdateControls();
            }
        }
        if (frame) {
            FHelpContext = frame->HelpContext;
            frame->Control()->setVisible(true);
            // Showing a frame is its show event.
            frame->DoFrameShow();
        }
    }
    if (!frame) lNoExtraInfoNeeded->setVisible(true);
    FPlatformConfigFrameEditing = frame;
}

void TProvisionPage::PropertySheetShow()
{
    FPageShown = true;
    if (FPlatformConfigFrameEditing) FPlatformConfigFrameEditing->UpdateControls();
}

bool TProvisionPage::ValidateProperties()
{
    // Returns true or does not return at all, as RaiseInvalid always throws.
    if (!FPlatformConfigFrameEditing || FPlatformConfigFrameEditing->GetValidateProperties().isEmpty()) return true;
    RaiseInvalid();
}

void TProvisionPage::WriteEnvOptions()
{
    // Covers hidden frames as well as the visible one; a hidden frame was checked when the user
    // left it.
    for (TBasePlatformConfigFrame* f : Frames()) f->WriteEnvOptions();
}

qintptr TProvisionPage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    // A page the user has not opened neither blocks the dialog nor stores anything.
    if (!FPageShown) return 0;
    try {
        if (Msg == cmPropertySheetValidate) {
            ValidateProperties();
        } else if (Msg == cmPropertySheetClose && Param == 1) {
            // Run with the choice unchanged, this checks the visible frame once more and raises if
            // it is invalid, so WriteEnvOptions is not reached with bad data.
            cbPlatformConfigurationsChange();
            WriteEnvOptions();
        }
    } catch (const Exception& e) {
        // The dialog stays open and the user sees why.
        MessageDlg(e.Message(), mtError, mbOK);
        return 1;
    }
    return 0;
}

} // namespace RemoteProfileManager

namespace RemoteProfileProvisionOptions {

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    // The registration lives in gPage until finalization resets it.
    gPage = kx::addOptionPageFactory(RemoteProfileManager::TProvisionPage::ClassName,
                                     QStringLiteral("Deployment.Provisioning"),
                                     [](TComponent* Owner) { return new RemoteProfileManager::TProvisionPage(Owner); });
}

void finalization() { gPage.reset(); }

} // namespace RemoteProfileProvisionOptions
