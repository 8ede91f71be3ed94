// The kind dialog of the multi-device application and form items.
#include "ornithmobileforms/ZuvMobileWizard.h"
#include "ornithmobileforms/ZuvMobileIDECmd.h"

#include "hostcore/Settings.h"
#include "rtl/PackageResources.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZuvMobileIDECmd {

namespace {
// Both strings repeat identifiers that IDERegister registers: the Blank Application item and the
// multi-device category. They must be kept in step with it.
const QString kTemplateItem = QStringLiteral("NewOrnithFmiMobileHDApp");
const QString kMultiDeviceCategory = QStringLiteral("Kestrix.Ornith.MultiDevice");
constexpr int kAppHelpContext = 16503;
constexpr int kFormHelpContext = 16507;

// Which of the browser's option controls is checked, tested in the order
// copy, inherit, use.
int browseOption(const TGalleryBrowseDlg* Browser)
{
    if (Browser->CopyOption->isChecked()) return gboCopy;
    if (Browser->InheritOption->isChecked()) return gboInherit;
    if (Browser->UseOption->isChecked()) return gboUse;
    // With none of the three checked, the item is copied.
    return gboCopy;
}
} // namespace

// ---- the page ------------------------------------------------------------------------

TZuvMobileIDECmdWizardNew::TZuvMobileIDECmdWizardNew(IWizard* Wizard, QWidget* Parent)
    : TWizardFrame(Wizard, Parent), owner_(dynamic_cast<TZuvMobileIDECmdWizard*>(Wizard))
{
    // owner_ is null when the hosting wizard is of another class, which is why its uses below test
    // it first.
    setObjectName(QStringLiteral("ZuvMobileIDECmdWizardNew"));
    resize(530, 420);
    // The four choices are one group of their own (the embedded gallery
    // has radio buttons of its own).
    kinds_ = new QButtonGroup(this);
    // The tag serves as group id and as property, and its values 0 to 3 equal those of
    // TNewZuvType, so a clicked tag can be handed to the wizard as the kind without conversion.
    auto make = [this](const char* Name, const QString& Caption, int Tag) {
        auto* b = new QRadioButton(Caption, this);
        kinds_->addButton(b, Tag);
        b->setObjectName(QString::fromLatin1(Name));
        b->setProperty("tag", Tag);
        // Qt emits clicked for user clicks but not for setChecked, so SetSelection can check a
        // button without running this handler.
        connect(b, &QRadioButton::clicked, this, [this, b] { rHDZuvClick(b); });
        return b;
    };
    rHDZuv = make("rHDZuv", QStringLiteral("&HD Multi-Device Application"), 0);
    rHRHZuv = make("rHRHZuv", QStringLiteral("H&RH Multi-Device Application"), 1);
    r3DZuv = make("r3DZuv", QStringLiteral("3&D Multi-Device Application"), 2);
    rMobileTemplateZuv =
        make("rMobileTemplateZuv", QStringLiteral("&Select from Multi-Device Application Templates"), 3);
    rHRHZuv->setVisible(false);
    GalleryPanel = new QWidget(this);
    GalleryPanel->setObjectName(QStringLiteral("GalleryPanel"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(rHDZuv), static_cast<QWidget*>(rHRHZuv), static_cast<QWidget*>(r3DZuv),
                       static_cast<QWidget*>(rMobileTemplateZuv)})
        layout->addWidget(w);
    // The stretch factor gives the gallery the spare height, while the choices keep theirs.
    layout->addWidget(GalleryPanel, 1);
    // The embedded gallery of the multi-device templates.
    Gallery = BrowseNewDialogEmbedded(GalleryPanel, kTemplateItem, kMultiDeviceCategory);
    Gallery->OnItemSelected = [this] { UpdateFinish(); };
    Gallery->OnItemDblClick = [this] {
        // A double click counts as OK, but only when the choice would also enable that button;
        // otherwise it does nothing.
        if (ValidSelection() && owner_) owner_->Form()->FinishClick();
    };
    Arrange();
}

// The title, the description and the captions are all built from this text, e.g. "Select a Form
// type." and "&HD Form" in form mode.
QString TZuvMobileIDECmdWizardNew::ModeText() const
{
    return FModeForm ? QStringLiteral("Form") : QStringLiteral("Multi-Device Application");
}

QString TZuvMobileIDECmdWizardNew::GetTitle() { return ModeText(); }

QString TZuvMobileIDECmdWizardNew::GetDescription() { return QStringLiteral("Select a %1 type.").arg(ModeText()); }

void TZuvMobileIDECmdWizardNew::SetModeForm(bool Value)
{
    FModeForm = Value;
    Arrange();
}

void TZuvMobileIDECmdWizardNew::SetModeHRH(bool Value)
{
    FModeHRH = Value;
    Arrange();
}

void TZuvMobileIDECmdWizardNew::SetModeApp(bool Value)
{
    FModeApp = Value;
    Arrange();
}

// The captions follow the mode; the template choice and the gallery are an
// application's only, and the HRH choice shows only in HRH mode (the
// layout keeps the template choice below the last shown choice).
void TZuvMobileIDECmdWizardNew::Arrange()
{
    const QString mode = ModeText();
    rHDZuv->setText(QStringLiteral("&HD %1").arg(mode));
    rHRHZuv->setText(QStringLiteral("H&RH %1").arg(mode));
    r3DZuv->setText(QStringLiteral("3&D %1").arg(mode));
    // Form mode overrides application mode: with both set, the templates stay hidden.
    const bool templates = FModeApp && !FModeForm;
    rMobileTemplateZuv->setVisible(templates);
    GalleryPanel->setVisible(templates);
    rHRHZuv->setVisible(FModeHRH);
}

void TZuvMobileIDECmdWizardNew::SetSelection(int Kind)
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // each button is set from its tag. Kind 2 checks the 3D button alone; a kind outside 0 to 3
    // leaves none checked, and the selection is then not valid.
    kinds_->setExclusive(false);
    for (QRadioButton* b : {rHDZuv, rHRHZuv, r3DZuv, rMobileTemplateZuv})
        b->setChecked(b->property("tag").toInt() == Kind);
    kinds_->setExclusive(true);
    Gallery->EnableGalleryList(Kind == 3);
}

bool TZuvMobileIDECmdWizardNew::ValidSelection() const
{
    // A checked HRH button counts only in HRH mode, since it is hidden otherwise. The template
    // choice also needs application mode and a selected gallery item.
    if (rHDZuv->isChecked() || r3DZuv->isChecked() || (FModeHRH && rHRHZuv->isChecked())) return true;
    return FModeApp && rMobileTemplateZuv->isChecked() && Gallery->IsItemSelected();
}

void TZuvMobileIDECmdWizardNew::UpdateFinish() { Wizard()->SetFinishButtonEnabled(ValidSelection()); }

void TZuvMobileIDECmdWizardNew::rHDZuvClick(QRadioButton* Sender)
{
    UpdateFinish();
    const int tag = Sender->property("tag").toInt();
    // The kind is reported at the click, so the wizard already holds it when the dialog closes.
    // The gallery is enabled for tag 3 only.
    if (owner_) owner_->SetAppTypeSelection(tag);
    Gallery->EnableGalleryList(tag == 3);
}

void TZuvMobileIDECmdWizardNew::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // Set again whenever the page is shown, because the text depends on the mode. The button state
    // is refreshed too, as a preselection made by SetSelection emits no click.
    Wizard()->SetDescription(GetDescription());
    UpdateFinish();
}

bool TZuvMobileIDECmdWizardNew::Hide(bool) { return ValidSelection(); }

// ---- the wizard ----------------------------------------------------------------------

TZuvMobileIDECmdWizard::TZuvMobileIDECmdWizard() = default;
TZuvMobileIDECmdWizard::~TZuvMobileIDECmdWizard() = default;

TZuvMobileIDECmdWizardNew* TZuvMobileIDECmdWizard::Page()
{
    // The page is made on first use. Modes set before that are held in the wizard's fields and
    // applied here; later changes are passed on by the setters, so both orders give the same page.
    if (!FPage) {
        FPage = new TZuvMobileIDECmdWizardNew(this, GetPageParent());
        FPage->SetModeForm(FModeForm);
        FPage->SetModeHRH(FModeHRH);
        FPage->SetModeApp(FModeApp);
    }
    return FPage;
}

QString TZuvMobileIDECmdWizard::GetTitle()
{
    return FModeForm ? QStringLiteral("Multi-Device Form") : QStringLiteral("Multi-Device Application");
}

void TZuvMobileIDECmdWizard::SetModeHRH(bool Value)
{
    FModeHRH = Value;
    if (FPage) FPage->SetModeHRH(Value);
}

void TZuvMobileIDECmdWizard::SetModeForm(bool Value)
{
    FModeForm = Value;
    if (FPage) FPage->SetModeForm(Value);
}

void TZuvMobileIDECmdWizard::SetModeApp(bool Value)
{
    FModeApp = Value;
    if (FPage) FPage->SetModeApp(Value);
}

bool TZuvMobileIDECmdWizard::Run()
{
    // Page() creates the page if needed, so the modes and the initial kind are in place before the
    // dialog executes.
    Page()->SetSelection(FSelected);
    SetImage(QPixmap(kx::packageResourcePath(QStringLiteral("ornithmobileforms"), QLatin1String(kx::rtBitmap),
                                             QStringLiteral("WIZARDIMAGE"))));
    return Execute();
}

void TZuvMobileIDECmdWizard::AfterRun(bool Confirmed)
{
    // HD, HRH and 3D choices are left to the calling item, which makes the form or project after
    // the dialog returns. Only a confirmed template choice is carried out here.
    if (!Confirmed || FSelected != NewZuvTypeMobileTemplate || !FPage) return;
    TGalleryBrowseDlg* gallery = FPage->Gallery;
    if (!gallery->GetSelectedItem()) return;
    // Read before the item is taken out of the gallery, so that it reflects what the user
    // confirmed.
    const int option = browseOption(gallery);
    // The wizard owns the item from here; it goes also when its run raises.
    const std::unique_ptr<TGalleryItem> item = gallery->ExtractItemAndClear();
    DoSelect(item.get(), option);
    // Reached only when the item's run did not raise, so a failed run leaves the stored kind
    // unchanged.
    if (TRegistryIniFile* ini = AppIniFile())
        ini->WriteInteger(QStringLiteral("Globals"), sWizardZuvNewMobileAppType, FSelected);
}

void ExecuteZuvMobileIDECmdWizard(int InitialKind, TNewZuvWizardMode Mode, IPtr<IZuvMobileIDECmdWizard>& Wizard)
{
    // Cleared first, so the caller sees null after a cancel and also when something below raises.
    Wizard = {};
    IPtr<TZuvMobileIDECmdWizard> w(new TZuvMobileIDECmdWizard);
    w->SetAppTypeSelection(InitialKind);
    if (Mode == NewZuvMobileWzdApp) {
        w->Form()->resize(780, 593);
        w->HelpContext = kAppHelpContext;
        w->SetModeApp(true);
        // A one-page choice has no help link.
        w->Form()->HelpLinkLabel->setVisible(false);
        w->Form()->HelpButton->setVisible(false);
    } else {
        w->HelpContext = kFormHelpContext;
        w->SetModeForm(true);
    }
    // There is a single page, so Back and Next are hidden and Finish acts as the OK button.
    w->Form()->CancelButton->setVisible(true);
    w->Form()->BackButton->setVisible(false);
    w->Form()->NextButton->setVisible(false);
    w->Form()->FinishButton->setText(QStringLiteral("OK"));
    const bool confirmed = w->Run();
    // A chosen template runs here, before the caller gets the wizard back.
    w->AfterRun(confirmed);
    // The returned reference keeps the wizard alive after w goes out of scope, so the caller can
    // still ask it for the chosen kind.
    if (confirmed) Wizard = IPtr<IZuvMobileIDECmdWizard>(static_cast<IZuvMobileIDECmdWizard*>(w.get()));
}

} // namespace ZuvMobileIDECmd
