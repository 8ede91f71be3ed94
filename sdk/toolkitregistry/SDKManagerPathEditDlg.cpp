// The path item dialog: fixed layout (the path type buttons 23 pixels
// apart; without the framework choice the dialog is that much shorter),
// labels that follow the path type, and the checks made when it closes
// with OK.
#include "SDKManagerPathEditDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace SDKManagerPathEditDlg {

namespace {

const QString sPathEditCaption = QStringLiteral("Add Remote Path Item");
const QString sFileMaskCaption = QStringLiteral("&File mask:");
const QString sFrameworkNameCaption = QStringLiteral("&Framework name:");
const QString sSubDirCaption = QStringLiteral("Include &subdirectories");
const QString sNonEssentialCaption = QStringLiteral("Include non-e&ssential framework files");

constexpr int kDialogWidth = 360;
constexpr int kDialogHeight = 290;
constexpr int kGroupTop = 110;
constexpr int kFirstRadio = 20;

} // namespace

TPathEditDlg::TPathEditDlg(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("PathEditDlg"));
    setWindowTitle(sPathEditCaption);
    setProperty("helpContext", HelpContext);
    setFixedSize(kDialogWidth, kDialogHeight);

    RemotePathLabel = new QLabel(QStringLiteral("&Path on remote machine:"), this);
    RemotePathLabel->setGeometry(8, 8, 340, 16);
    RemotePathCombo = new THistoryComboBox(this);
    RemotePathCombo->setObjectName(QStringLiteral("RemotePathCombo"));
    RemotePathCombo->SetHistoryList(QStringLiteral("hlRemoteProfileRemoteIncludePathsPath"));
    RemotePathCombo->setGeometry(8, 26, 344, 24);
    RemotePathLabel->setBuddy(RemotePathCombo);

    FileMaskLabel = new QLabel(sFileMaskCaption, this);
    FileMaskLabel->setGeometry(8, 56, 340, 16);
    FileMaskCombo = new QComboBox(this);
    FileMaskCombo->setObjectName(QStringLiteral("FileMaskCombo"));
    FileMaskCombo->setEditable(true);
    FileMaskCombo->setGeometry(8, 74, 344, 24);
    FileMaskLabel->setBuddy(FileMaskCombo);

    PathTypeGroup = new QGroupBox(QStringLiteral(" Path type "), this);
    PathTypeGroup->setGeometry(8, kGroupTop, 344, kFirstRadio + 4 * RadioStep + 6);
    auto radio = [this](const QString& caption, const char* name, int index) {
        auto* b = new QRadioButton(caption, PathTypeGroup);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(12, kFirstRadio + index * RadioStep, 320, 20);
        QObject::connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) PathTypeClick();
        });
        return b;
    };
    IncludePathButton = radio(QStringLiteral("&Include path"), "IncludePathButton", 0);
    LibraryPathButton = radio(QStringLiteral("&Library path"), "LibraryPathButton", 1);
    FrameworkButton = radio(QStringLiteral("F&ramework"), "FrameworkButton", 2);
    OtherPathButton = radio(QStringLiteral("&Other path"), "OtherPathButton", 3);

    IncludeSubDirCheck = new QCheckBox(sSubDirCaption, this);
    IncludeSubDirCheck->setObjectName(QStringLiteral("IncludeSubDirCheck"));
    IncludeSubDirCheck->setGeometry(8, PathTypeGroup->geometry().bottom() + 8, 344, 20);

    const int buttonsTop = kDialogHeight - 34;
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(112, buttonsTop, 75, 25);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(193, buttonsTop, 75, 25);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setGeometry(274, buttonsTop, 75, 25);

    QObject::connect(OKButton, &QPushButton::clicked, this, [this] {
        if (FormCloseQuery()) done(mrOk);
    });
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(HelpButton, &QPushButton::clicked, this, [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
    });
    IncludePathButton->setChecked(true);
}

QRadioButton* TPathEditDlg::ButtonOfType(int Type) const
{
    switch (Type) {
    case rpptInclude: return IncludePathButton;
    case rpptLibrary: return LibraryPathButton;
    case rpptFramework: return FrameworkButton;
    default: return OtherPathButton;
    }
}

int TPathEditDlg::SelectedType() const
{
    if (IncludePathButton->isChecked()) return rpptInclude;
    if (LibraryPathButton->isChecked()) return rpptLibrary;
    if (FrameworkButton->isChecked()) return rpptFramework;
    return rpptOther;
}

void TPathEditDlg::PathTypeClick()
{
    const bool framework = FrameworkButton->isChecked();
    FileMaskLabel->setText(framework ? sFrameworkNameCaption : sFileMaskCaption);
    IncludeSubDirCheck->setText(framework ? sNonEssentialCaption : sSubDirCaption);
}

void TPathEditDlg::Prepare(const TOTARemoteProfilePathItem& Item, bool ShowFramework, const QString& Caption,
                           const TValidatePathItem& Validate)
{
    RemotePathCombo->setEditText(Item.Path);
    FileMaskCombo->setEditText(Item.Mask);
    IncludeSubDirCheck->setChecked(Item.IncludeSubDir);
    if (!Caption.isEmpty()) setWindowTitle(Caption);
    OnValidatePathItem = Validate;
    if (!ShowFramework && !FrameworkButton->isHidden()) {
        // The buttons below the framework choice move up into its place.
        FrameworkButton->setVisible(false);
        const int step = OtherPathButton->y() - FrameworkButton->y();
        OtherPathButton->move(OtherPathButton->x(), FrameworkButton->y());
        PathTypeGroup->resize(PathTypeGroup->width(), PathTypeGroup->height() - step);
        IncludeSubDirCheck->move(IncludeSubDirCheck->x(), IncludeSubDirCheck->y() - step);
        for (QPushButton* b : {OKButton, CancelButton, HelpButton}) b->move(b->x(), b->y() - step);
        setFixedSize(width(), height() - step);
    }
    ButtonOfType(Item.PathType)->setChecked(true);
    PathTypeClick();
    PathItem = Item;
    FOpened = Item;
}

bool TPathEditDlg::FormCloseQuery()
{
    if (!VerifyNonBlankPropComboBox(RemotePathCombo, RemotePathLabel->text())) return false;
    if (!VerifyNonBlankPropComboBox(FileMaskCombo, FileMaskLabel->text())) return false;
    TOTARemoteProfilePathItem result;
    result.Path = RemotePathCombo->currentText();
    result.Mask = FileMaskCombo->currentText();
    result.IncludeSubDir = IncludeSubDirCheck->isChecked();
    result.PathType = std::uint8_t(SelectedType());
    result.DestinationDir = FOpened.DestinationDir;
    result.Reserved = FOpened.Reserved;
    const bool changed = result.Path != FOpened.Path || result.Mask != FOpened.Mask
                         || result.IncludeSubDir != FOpened.IncludeSubDir || result.PathType != FOpened.PathType;
    if (changed && OnValidatePathItem && !OnValidatePathItem(result)) return false;
    PathItem = result;
    RemotePathCombo->UpdateHistory();
    if (FileMaskCombo->findText(result.Mask) < 0) FileMaskCombo->insertItem(0, result.Mask);
    return true;
}

bool GetRemotePathInfo(TOTARemoteProfilePathItem& PathItem, bool ShowFramework, const QString& Caption,
                       const TValidatePathItem& Validate)
{
    TPathEditDlg dialog;
    dialog.Prepare(PathItem, ShowFramework, Caption, Validate);
    if (ShowModalForm(&dialog, TPathEditDlg::HelpContext) != mrOk) return false;
    PathItem = dialog.PathItem;
    return true;
}

} // namespace SDKManagerPathEditDlg
