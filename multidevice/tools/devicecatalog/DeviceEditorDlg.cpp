// The device settings dialog: its controls, the values the device manager
// reads and writes, loading and saving orientations, validation and the
// closing rule.  The preview's zoom, shadow and grab handles are in
// DeviceEditorPreview.cpp.
#include "devicecatalog/DeviceEditorDlg.h"

#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

namespace DeviceEditorDlg {

namespace {
// CloseWithOk erases this whole section and rewrites it, so a key added under it must be written
// there too or it is lost on OK.
const QString kSection = QStringLiteral("DeviceManager");
const QString kAutozoom = QStringLiteral("Autozoom");

// Builds a number edit that starts at 0. The validator limits typed characters, not the value: an
// empty edit and 99999999999 both match the pattern, and Validate rejects them because toInt
// reports failure. Text set from code with setText is not held back by the validator.
QLineEdit* numberEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    // Digits only while typing (backspace is always allowed).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// An edit's integer: ok false when empty or not a number.
int toInt(const QLineEdit* e, bool* ok) { return e->text().toInt(ok); }
} // namespace

// Builds the controls, fills the two combo boxes and connects the signals last, so that filling
// runs no handler. With no form factor chosen yet, the closing calls hide the orientation pane and
// read the portrait layout into the edits.
TfrmMobileDevices::TfrmMobileDevices(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmMobileDevices"));
    setWindowTitle(QStringLiteral("Device Settings"));
    resize(780, 576);
    setMinimumSize(600, 534);
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    root->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("&Name:"), this), 0, 0);
    ebDescription = new QLineEdit(this);
    ebDescription->setObjectName(QStringLiteral("ebDescription"));
    top->addWidget(ebDescription, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("&Platform:"), this), 1, 0);
    cbPlatform = new QComboBox(this);
    cbPlatform->setObjectName(QStringLiteral("cbPlatform"));
    top->addWidget(cbPlatform, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("&Form Factor:"), this), 2, 0);
    cbFormFactor = new QComboBox(this);
    cbFormFactor->setObjectName(QStringLiteral("cbFormFactor"));
    top->addWidget(cbFormFactor, 2, 1);
    cbDefaultDevice = new QCheckBox(QStringLiteral("Select this device as &default"), this);
    cbDefaultDevice->setObjectName(QStringLiteral("cbDefaultDevice"));
    cbDefaultDevice->hide();

    pcOrientations = new QTabBar(this);
    pcOrientations->setObjectName(QStringLiteral("pcOrientations"));
    // A tab's index is cast straight to TOTADeviceOrientation and also indexes FLayouts, so the
    // order of these captions must match the enum's values.
    for (const char* t : {"Portrait", "Upside down", "Landscape left", "Landscape right"})
        pcOrientations->addTab(QString::fromLatin1(t));
    root->addWidget(pcOrientations);
    lblNoAvailableOrientations = new QLabel(QStringLiteral("Orientation not available for this kind of device"), this);
    root->addWidget(lblNoAvailableOrientations);

    OrientationPane = new QWidget(this);
    root->addWidget(OrientationPane, 1);
    auto* pane = new QHBoxLayout(OrientationPane);
    auto* fields = new QVBoxLayout;
    pane->addLayout(fields);
    cbEnableOrientation = new QCheckBox(QStringLiteral("Enable Orientation"), OrientationPane);
    cbEnableOrientation->setObjectName(QStringLiteral("cbEnableOrientation"));
    fields->addWidget(cbEnableOrientation);
    fields->addWidget(new QLabel(QStringLiteral("Device &Background:"), OrientationPane));
    auto* bg = new QHBoxLayout;
    ebDeviceBackground = new QLineEdit(OrientationPane);
    ebDeviceBackground->setObjectName(QStringLiteral("ebDeviceBackground"));
    ebDeviceBackground->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("..."), OrientationPane);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    bg->addWidget(ebDeviceBackground);
    bg->addWidget(btnBrowse);
    fields->addLayout(bg);
    auto group = [&](const QString& title, QWidget* a, QWidget* b) {
        auto* g = new QGroupBox(title, OrientationPane);
        auto* l = new QHBoxLayout(g);
        l->addWidget(a);
        l->addWidget(b);
        fields->addWidget(g);
    };
    ebLeft = numberEdit(OrientationPane, QStringLiteral("ebLeft"));
    ebTop = numberEdit(OrientationPane, QStringLiteral("ebTop"));
    ebWidth = numberEdit(OrientationPane, QStringLiteral("ebWidth"));
    ebHeight = numberEdit(OrientationPane, QStringLiteral("ebHeight"));
    ebStatusbarSize = numberEdit(OrientationPane, QStringLiteral("ebStatusbarSize"));
    cbStatusbarPosition = new QComboBox(OrientationPane);
    cbStatusbarPosition->setObjectName(QStringLiteral("cbStatusbarPosition"));
    // The index is what a layout stores as StatusBarPosition. Validate and the preview rely on 0
    // and 1 being the horizontal bars and 2 and 3 the vertical ones, so another order would change
    // the meaning of stored layouts.
    cbStatusbarPosition->addItems(
        {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"), QStringLiteral("Right")});
    cbStatusbarPosition->setCurrentIndex(0);
    group(QStringLiteral(" Screen upper-left corner: "), ebLeft, ebTop);
    group(QStringLiteral(" Screen size: "), ebWidth, ebHeight);
    group(QStringLiteral(" Status bar: "), ebStatusbarSize, cbStatusbarPosition);
    fields->addStretch();
    auto* previewBox = new QVBoxLayout;
    pane->addLayout(previewBox, 1);
    imPreview = new QLabel(OrientationPane);
    imPreview->setObjectName(QStringLiteral("imPreview"));
    imPreview->setMinimumSize(300, 300);
    previewBox->addWidget(imPreview, 1);
    auto* zoomRow = new QHBoxLayout;
    tbZoom = new QSlider(Qt::Horizontal, OrientationPane);
    tbZoom->setObjectName(QStringLiteral("tbZoom"));
    tbZoom->setRange(-9, 9);
    tbZoom->setTickPosition(QSlider::NoTicks);
    lblZoomFactor = new QLabel(QStringLiteral("x1"), OrientationPane);
    cbAutozoom = new QCheckBox(QStringLiteral("Autozoom"), OrientationPane);
    cbAutozoom->setToolTip(
        QStringLiteral("Zooms in automatically to x3 when interacting with the grab handles, in order "
                       "to allow a better adjustment of the screen area"));
    zoomRow->addWidget(tbZoom, 1);
    zoomRow->addWidget(lblZoomFactor);
    zoomRow->addWidget(cbAutozoom);
    previewBox->addLayout(zoomRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // FormCreate: the autozoom setting, the zoom at 1, the offered values.
    cbAutozoom->setChecked(AppIniFile()->ReadBool(kSection, kAutozoom, true));
    if (auto platforms = Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        // Platforms are reduced to their distinct OS families, so two platforms of the same family
        // give one row. FFamilies grows in step with the combo box and maps a row back to its
        // family.
        QList<int> families;
        for (const QString& name : platforms->AllPlatforms())
            if (IPtr<IOTAPlatform> p = platforms->GetPlatform(name)) {
                const int f = p->GetOSFamily();
                if (f >= 0 && f <= 7 && !families.contains(f)) families << f;
            }
        for (int f = 0; f <= 7; ++f)
            if (families.contains(f)) {
                FFamilies << TOTAOSFamily(f);
                cbPlatform->addItem(cOSFamilyDisplayNames.value(f, cOSFamilyDisplayNames.last()));
            }
    }
    // Because one value is skipped, a row number can differ from the enum value. FFormFactors maps
    // rows back to values and must grow in step with the combo box.
    for (int f = 0; f < 10; ++f) {
        if (f == dffFullScreen) continue;
        FFormFactors << TOTADeviceFormFactor(f);
        cbFormFactor->addItem(ZuvDeviceDesignerTypes::sDeviceFormFactors.value(f));
    }
    // A combo box selects its first row when that is added, so both are set back to -1, the
    // "nothing chosen" state that Validate looks for.
    cbFormFactor->setCurrentIndex(-1);
    cbPlatform->setCurrentIndex(-1);
    pcOrientations->setCurrentIndex(0);

    connect(cbFormFactor, &QComboBox::currentIndexChanged, this, [this] { UpdateFormFactorUI(); });
    connect(cbEnableOrientation, &QCheckBox::clicked, this, [this] {
        RefreshTabIcon(FCurrent);
        UpdateOrientationUI();
    });
    for (QLineEdit* e : {ebLeft, ebTop, ebWidth, ebHeight, ebStatusbarSize})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // While a layout or picture is loaded the edits change one after another, and
            // redrawing then would mix old and new numbers. The loading code redraws once it is
            // done.
            if (FLoading) return;
            ApplyShadow();
            RefreshPreview();
        });
    connect(cbStatusbarPosition, &QComboBox::currentIndexChanged, this, [this] { RefreshPreview(); });
    // Position 2 gives 3, position 0 gives 1 and position -3 gives 1.0 / 4. With an integer
    // division the last would be 0, which SetZoom ignores.
    connect(tbZoom, &QSlider::valueChanged, this, [this](int p) { SetZoom(p >= 0 ? p + 1 : 1.0 / (1 - p)); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        TOpenDialog dlg;
        dlg.Filter =
            QStringLiteral("All supported images (*.bmp, *.jpg, *.jpeg, *.png)|*.bmp; *.jpeg; *.jpg; *.png|Bitmap "
                           "files (*.bmp)|*.bmp|JPEG files (*.jpg, *.jpeg)|*.jpg; *.jpeg|PNG files "
                           "(*.png)|*.png|All files (*.*)|*.*");
        if (dlg.Execute()) LoadPicture(dlg.FileName);
    });
    connect(pcOrientations, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != FCurrent) ChangeOrientation(TOTADeviceOrientation(index));
    });
    UpdateFormFactorUI();
    ReadOrientation(doPortrait);
}

TfrmMobileDevices::~TfrmMobileDevices() = default;

QString TfrmMobileDevices::DeviceName() const { return ebDescription->text().trimmed(); }
void TfrmMobileDevices::SetDeviceName(const QString& Value) { ebDescription->setText(Value); }

TOTAOSFamily TfrmMobileDevices::DevicePlatform() const
{
    const int i = cbPlatform->currentIndex();
    return i >= 0 && i < FFamilies.size() ? FFamilies[i] : osfUnknown;
}
void TfrmMobileDevices::SetDevicePlatform(TOTAOSFamily Value)
{
    const qsizetype i = FFamilies.indexOf(Value);
    if (i >= 0) cbPlatform->setCurrentIndex(int(i));
}
// Answers dffDesktop when nothing is chosen, so code that must tell the two apart checks the combo
// box's index first, as Validate and UpdateFormFactorUI do.
TOTADeviceFormFactor TfrmMobileDevices::FormFactor() const
{
    const int i = cbFormFactor->currentIndex();
    return i >= 0 && i < FFormFactors.size() ? FFormFactors[i] : dffDesktop;
}
void TfrmMobileDevices::SetFormFactor(TOTADeviceFormFactor Value)
{
    const qsizetype i = FFormFactors.indexOf(Value);
    if (i < 0) return;
    cbFormFactor->setCurrentIndex(int(i));
    // Setting the index that is already selected emits no signal, so the update is also made
    // directly.
    UpdateFormFactorUI();
}
bool TfrmMobileDevices::DefaultDevice() const { return cbDefaultDevice->isChecked(); }
void TfrmMobileDevices::SetDefaultDevice(bool Value) { cbDefaultDevice->setChecked(Value); }

// Returns the stored layout. Edits made on the current tab are missing from it until
// SaveOrientation has run, and an orientation outside 0 to 3 gives a default layout.
TOTADeviceLayout TfrmMobileDevices::GetOrientation(TOTADeviceOrientation Orientation) const
{
    return Orientation >= 0 && Orientation < 4 ? FLayouts[size_t(Orientation)] : TOTADeviceLayout{};
}
// The layout is stored first because ReadOrientation loads from FLayouts. The tab's flag comes
// last because for the current tab it is taken from the check box, which ReadOrientation has just
// set.
void TfrmMobileDevices::SetOrientation(TOTADeviceOrientation Orientation, const TOTADeviceLayout& Value)
{
    if (Orientation < 0 || Orientation > 3) return;
    FLayouts[size_t(Orientation)] = Value;
    if (Orientation == FCurrent) ReadOrientation(Orientation);
    RefreshTabIcon(Orientation);
}

void TfrmMobileDevices::ChangeToAddDevice()
{
    setWindowTitle(QStringLiteral("New device settings"));
    ebDescription->setText(QStringLiteral("New device name"));
    UpdateFormFactorUI();
    ReadOrientation(CurrentOrientation());
}

TOTADeviceOrientation TfrmMobileDevices::CurrentOrientation() const { return TOTADeviceOrientation(FCurrent); }

// Loads a stored layout into the controls. The picture goes before the numbers because LoadPicture
// also writes a default screen rectangle: a 400 x 800 picture puts 10, 10, 380 and 780 in the
// edits, and the stored numbers must replace those, not the reverse. FLoading keeps the edits'
// handlers quiet until the values are in.
void TfrmMobileDevices::ReadOrientation(TOTADeviceOrientation Orientation)
{
    const TOTADeviceLayout l = FLayouts[size_t(Orientation)];
    FLoading = true;
    cbEnableOrientation->setChecked(l.Enabled);
    UpdateOrientationUI();
    LoadPicture(l.BackgroundImage);
    ebLeft->setText(QString::number(l.Left));
    ebTop->setText(QString::number(l.Top));
    ebWidth->setText(QString::number(l.Width));
    ebHeight->setText(QString::number(l.Height));
    ebStatusbarSize->setText(QString::number(l.StatusBarSize));
    cbStatusbarPosition->setCurrentIndex(std::min<int>(l.StatusBarPosition, 3));
    FLoading = false;
    // LoadPicture judged the handles by the path as written. Here the root macro is expanded
    // first, so a stored path that uses it shows them too.
    FShowHandles = !l.BackgroundImage.isEmpty() && QFileInfo::exists(ExpandRootMacro(l.BackgroundImage));
    ApplyShadow();
    RefreshPreview();
}

// Copies the controls into the current layout without checking them, so callers run Validate
// first. For a disabled orientation Validate skips the numbers, and an empty edit is then stored
// as 0.
void TfrmMobileDevices::SaveOrientation()
{
    TOTADeviceLayout& l = FLayouts[size_t(FCurrent)];
    l.Enabled = cbEnableOrientation->isChecked();
    l.BackgroundImage = ebDeviceBackground->text();
    l.Left = ebLeft->text().toInt();
    l.Top = ebTop->text().toInt();
    l.Width = ebWidth->text().toInt();
    l.Height = ebHeight->text().toInt();
    l.StatusBarSize = ebStatusbarSize->text().toInt();
    // An index of -1 would turn into 255 in the unsigned char, hence the lower bound.
    l.StatusBarPosition = static_cast<unsigned char>(std::max(0, cbStatusbarPosition->currentIndex()));
    // The mask image is not edited here: the stored one stays.
}

// Leaves the current tab only if its values pass. The save must come before FCurrent changes,
// since SaveOrientation writes to the layout FCurrent selects; otherwise the old tab's values
// would overwrite the new tab's layout. On failure the layouts and the edits' values stay as they
// were.
bool TfrmMobileDevices::ChangeOrientation(TOTADeviceOrientation To)
{
    if (!Validate(false, true)) {
        pcOrientations->setCurrentIndex(FCurrent);
        return false;
    }
    SaveOrientation();
    FCurrent = To;
    pcOrientations->setCurrentIndex(To);
    ReadOrientation(To);
    return true;
}

// Computer form factors have no orientations, so they show the label in place of the tabs and the
// pane. Having no form factor selected is treated the same way.
void TfrmMobileDevices::UpdateFormFactorUI()
{
    const bool orientations = cbFormFactor->currentIndex() >= 0 && !IsComputerFormFactor(FormFactor());
    pcOrientations->setVisible(orientations);
    OrientationPane->setVisible(orientations);
    lblNoAvailableOrientations->setVisible(!orientations);
    if (orientations) UpdateOrientationUI();
}

// The check box itself stays enabled, or a disabled orientation could not be switched on again.
// Widgets inside the group boxes follow their box, so direct children are enough.
void TfrmMobileDevices::UpdateOrientationUI()
{
    for (QWidget* w : OrientationPane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != cbEnableOrientation) w->setEnabled(cbEnableOrientation->isChecked());
}

void TfrmMobileDevices::RefreshTabIcon(int Index)
{
    const bool enabled = Index == FCurrent ? cbEnableOrientation->isChecked() : FLayouts[size_t(Index)].Enabled;
    pcOrientations->setTabData(Index, enabled);
}

// Always returns false, so Validate can report and return in a single statement. Messages silences
// the box alone: the focus moves either way, and an edit's text is selected so that typing
// replaces it.
bool TfrmMobileDevices::Fail(const QString& Message, QWidget* Focus, bool Messages)
{
    if (Messages) MessageDlg(Message, mtError, mbOK);
    if (Focus) {
        Focus->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(Focus)) e->selectAll();
    }
    return false;
}

// Stops at the first problem. Full adds the name, the platform and the need for at least one
// enabled orientation. The numbers are checked for the current tab alone in both modes, so those
// of other tabs depend on the check made when the user left them.
bool TfrmMobileDevices::Validate(bool Full, bool Messages)
{
    if (cbFormFactor->currentIndex() < 0)
        return Fail(QStringLiteral("Form Factor field must be set"), cbFormFactor, Messages);
    const bool computer = IsComputerFormFactor(FormFactor());
    if (Full) {
        if (DeviceName().isEmpty()) return Fail(QStringLiteral("Name cannot be empty"), ebDescription, Messages);
        if (OnCheckForDuplicates && (!FClosingWithOk || !OnCheckForDuplicates(this)))
            return Fail(
                QStringLiteral("'%1' already exists as another device's internal name.\rPlease try a different name")
                    .arg(DeviceName()),
                ebDescription, Messages);
        if (cbPlatform->currentIndex() < 0)
            return Fail(QStringLiteral("Platform field must be set"), cbPlatform, Messages);
        // The current tab's state comes from the check box, because its layout has not been saved
        // yet at this point.
        bool any = cbEnableOrientation->isChecked();
        for (int o = 0; o < 4; ++o)
            if (o != FCurrent) any = any || FLayouts[size_t(o)].Enabled;
        if (!any && !computer)
            return Fail(QStringLiteral("There is no enabled orientation. At least one of them must be enabled"),
                        nullptr, true);
    }
    if (cbEnableOrientation->isChecked() && !computer) {
        if (!QFileInfo(ebDeviceBackground->text()).isFile())
            return Fail(QStringLiteral("The specified image path is not valid, a device background image is required"),
                        ebDeviceBackground, Messages);
        // toInt yields 0 for an empty or too large number, and 0 is a valid left, top and bar
        // size, so ok has to be tested as well.
        bool ok = false;
        const int left = toInt(ebLeft, &ok);
        if (!ok || left < 0) return Fail(QStringLiteral("Left must be a non negative integer value"), ebLeft, Messages);
        const int top = toInt(ebTop, &ok);
        if (!ok || top < 0) return Fail(QStringLiteral("Top must be a non negative integer value"), ebTop, Messages);
        const int width = toInt(ebWidth, &ok);
        if (!ok || width < 1) return Fail(QStringLiteral("Width must be a positive integer value"), ebWidth, Messages);
        const int height = toInt(ebHeight, &ok);
        if (!ok || height < 1)
            return Fail(QStringLiteral("Height must be a positive integer value"), ebHeight, Messages);
        const int bar = toInt(ebStatusbarSize, &ok);
        if (!ok || bar < 0)
            return Fail(QStringLiteral("Status bar size must be a non negative integer value"), ebStatusbarSize,
                        Messages);
        // Touching the edge is allowed: in a picture 400 wide, left 10 takes a width up to 390 and
        // fails at 391.
        if (left + width > FPicture.width() || top + height > FPicture.height())
            return Fail(QStringLiteral("The screen area is out of the current image bounds"), nullptr, Messages);
        const int position = cbStatusbarPosition->currentIndex();
        // A top or bottom bar takes its size from the height, a left or right one from the width.
        // A bar as large as the screen area still passes.
        if ((position <= 1 && bar > height) || (position >= 2 && bar > width))
            return Fail(QStringLiteral("The status bar is out of the current screen area bounds"), nullptr, Messages);
    }
    return true;
}

// Validates, stores the current tab and writes the settings, or stores nothing if the check fails.
// FClosingWithOk is set around the check because Validate asks OnCheckForDuplicates only while it
// is true; with a callback set and the flag false, a full check fails at the name.
bool TfrmMobileDevices::CloseWithOk()
{
    FClosingWithOk = true;
    const bool valid = Validate(true, true);
    FClosingWithOk = false;
    if (!valid) return false;
    SaveOrientation();
    AppIniFile()->EraseSection(kSection);
    AppIniFile()->WriteBool(kSection, kAutozoom, cbAutozoom->isChecked());
    return true;
}

// A failed check leaves the dialog open, since the base class's accept is what closes it.
void TfrmMobileDevices::accept()
{
    if (CloseWithOk()) QDialog::accept();
}

} // namespace DeviceEditorDlg
