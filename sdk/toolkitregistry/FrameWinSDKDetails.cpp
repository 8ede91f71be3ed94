// The Windows 10 SDK tools frame: four tool paths, validated in the order
// MakeAppx, MakeCert, Pvk2Pfx, SignTool.
#include "FrameWinSDKDetails.h"

#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace FrameWinSDKDetails {

namespace {

// The %s is a plain marker that winFill replaces with a tool's file name; QString::arg would not
// recognise it.
const QString sSelectFile = QStringLiteral("Select %s file location");
const QString sCannotLocate = QStringLiteral("Cannot locate %s in the specified path. Please check your selection.");
const QString sSaveAnyway = QStringLiteral(
    "Cannot locate %s in this path, please, check your selection. Do you want to save your changes anyway?");

// Works on a copy because QString::replace edits in place, so the shared templates above stay
// intact. "Select %s file location" with "SignTool.exe" becomes "Select SignTool.exe file
// location".
QString winFill(const QString& Pattern, const QString& Value)
{
    return QString(Pattern).replace(QStringLiteral("%s"), Value);
}

} // namespace

// The tool name in the message comes from the tooltip of the edit, so that tooltip is data as well
// as a hint. Rewording it would change the warning here and the question in UpdateProperties. An
// item without an edit gets an empty name.
QString TEditorItem::GetInvalidPathWarningMassage() const
{
    return winFill(sCannotLocate, Edit ? Edit->toolTip() : QString());
}

TFrmWinSDKDetails::TFrmWinSDKDetails(QWidget* AOwner, bool WizardCaptions) : QWidget(AOwner)
{
    const int size = 16;
    // Never added to a layout and kept hidden: the label only holds the warning icon, which the
    // rows below copy.
    ImageWarning = new QLabel(this);
    ImageWarning->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    ImageWarning->setVisible(false);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    ScrollBox = new QScrollArea;
    ScrollBox->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    // One row of the form. The edit member is the address of a named field such as &MakeAppxEdit,
    // so the loop can create the control and still fill the field that SetData and GetData use.
    struct Tool {
        const char* caption;
        const char* wizardCaption;
        const char* hint;
        int tag;
        QLineEdit** edit;
    };
    const Tool tools[] = {
        {"MakeAppx.exe location", "MakeAppx.exe location (e.g. SDK_BASE_PATH\\bin\\x64\\makeappx.exe):", "MakeAppx.exe",
         1, &MakeAppxEdit},
        {"SignTool.exe location", "SignTool.exe location (e.g. SDK_BASE_PATH\\bin\\x64\\signtool.exe):", "SignTool.exe",
         2, &SignToolEdit},
        {"MakeCert.exe location", "MakeCert.exe location (e.g. SDK_BASE_PATH\\bin\\x64\\makecert.exe):", "MakeCert.exe",
         3, &MakeCertEdit},
        {"Pvk2Pfx.exe location", "Pvk2Pfx.exe location (e.g. SDK_BASE_PATH\\bin\\x64\\pvk2pfx.exe):", "Pvk2Pfx.exe", 4,
         &Pvk2PfxEdit},
    };
    QList<TEditorItem> byTag;
    int row = 0;
    for (const Tool& t : tools) {
        // A tool takes two grid rows, the caption across three columns and then edit, button and
        // icon. With four tools the rows run from 0 to 7, and row is 8 after the loop.
        grid->addWidget(new QLabel(QLatin1String(WizardCaptions ? t.wizardCaption : t.caption)), row++, 0, 1, 3);
        TEditorItem item;
        item.Edit = new QLineEdit;
        // Must be set before the icon's tooltip is built below, since GetInvalidPathWarningMassage
        // reads the name back from here.
        item.Edit->setToolTip(QLatin1String(t.hint));
        item.SelBtn = new QPushButton(QStringLiteral("..."));
        item.SelBtn->setProperty("tag", t.tag);
        item.SelBtn->setToolTip(winFill(sSelectFile, QLatin1String(t.hint)));
        item.Img = new QLabel;
        item.Img->setPixmap(ImageWarning->pixmap());
        item.Img->setToolTip(item.GetInvalidPathWarningMassage());
        item.Img->setVisible(false);
        grid->addWidget(item.Edit, row, 0);
        grid->addWidget(item.SelBtn, row, 1);
        grid->addWidget(item.Img, row++, 2);
        *t.edit = item.Edit;
        QLineEdit* edit = item.Edit;
        // textChanged also fires for setText, so paths loaded by SetData or picked in BrowseClick
        // take this route too. Validate runs first so that an OnPathChanged handler reads an
        // up-to-date IsDataValid.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            Validate();
            if (OnPathChanged) OnPathChanged(edit);
        });
        QPushButton* button = item.SelBtn;
        connect(button, &QPushButton::clicked, this, [this, button] { BrowseClick(button); });
        byTag << item;
    }
    // The empty row after the last tool takes the spare height and keeps the rows together at the
    // top.
    grid->setRowStretch(row, 1);
    ScrollBox->setWidget(inner);
    // Validation and the warning shown follow this order.
    FEditsList = {byTag[0], byTag[2], byTag[3], byTag[1]};
}

TFrmWinSDKDetails::~TFrmWinSDKDetails() = default;

// Rechecks the whole list and sets the icons and the flag together. An empty path or a folder
// counts as missing, because isFile accepts only an existing file.
void TFrmWinSDKDetails::Validate()
{
    FIsDataValid = true;
    for (const TEditorItem& item : std::as_const(FEditsList)) {
        const bool exists = QFileInfo(item.Edit->text()).isFile();
        item.Img->setVisible(!exists);
        if (!exists) FIsDataValid = false;
    }
}

void TFrmWinSDKDetails::SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto sdk = Supports<IOTAPlatformSDKWin10>(PlatformSDK);
    if (!sdk) return;
    FPlatformSDK = sdk;
    MakeAppxEdit->setText(sdk->GetMakeAppx());
    SignToolEdit->setText(sdk->GetSignTool());
    MakeCertEdit->setText(sdk->GetMakeCert());
    Pvk2PfxEdit->setText(sdk->GetPvk2pfx());
    // Still needed after the setText calls: they emit nothing when the text stays the same, for
    // example when four empty paths are loaded into a new frame.
    Validate();
}

// Writes the texts as they stand, valid or not; asking the user about missing files is left to
// UpdateProperties.
void TFrmWinSDKDetails::GetData(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto sdk = Supports<IOTAPlatformSDKWin10>(PlatformSDK);
    if (!sdk) return;
    sdk->SetMakeAppx(MakeAppxEdit->text());
    sdk->SetSignTool(SignToolEdit->text());
    sdk->SetMakeCert(MakeCertEdit->text());
    sdk->SetPvk2pfx(Pvk2PfxEdit->text());
}

bool TFrmWinSDKDetails::UpdateProperties()
{
    // Files can appear or vanish on disk without an edit, so the earlier result is not reused.
    Validate();
    if (FIsDataValid) return true;
    for (const TEditorItem& item : std::as_const(FEditsList)) {
        // isHidden reports the icon's own state as set by Validate. isVisible would also be false
        // whenever a parent is not shown, and the missing tool would be passed over.
        if (item.Img->isHidden()) continue;
        return MessageDlg(winFill(sSaveAnyway, item.Edit->toolTip()), mtWarning, mbOKCancel) == mrOk;
    }
    return true;
}

// Checks the paths stored in the SDK object, not the texts in a frame, so it needs no instance. An
// SDK of another kind gives false.
bool TFrmWinSDKDetails::HasValidate(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto sdk = Supports<IOTAPlatformSDKWin10>(PlatformSDK);
    if (!sdk) return false;
    for (const QString& file : {sdk->GetMakeAppx(), sdk->GetSignTool(), sdk->GetMakeCert(), sdk->GetPvk2pfx()})
        if (!QFileInfo(file).isFile()) return false;
    return true;
}

void TFrmWinSDKDetails::EnableUI(bool DoEnable)
{
    for (const TEditorItem& item : std::as_const(FEditsList)) {
        item.Edit->setEnabled(DoEnable);
        item.SelBtn->setEnabled(DoEnable);
        item.Img->setEnabled(DoEnable);
    }
    ScrollBox->setEnabled(DoEnable);
}

void TFrmWinSDKDetails::BrowseClick(QPushButton* Button)
{
    for (const TEditorItem& item : std::as_const(FEditsList)) {
        if (item.SelBtn != Button) continue;
        TOpenDialog dialog;
        dialog.Title = Button->toolTip();
        // The dialog opens on the current file: for C:\Kits\signtool.exe the name is signtool.exe
        // and the folder C:\Kits. After Execute, FileName holds the user's choice, and setting it
        // as text triggers validation through textChanged. Cancelling leaves the edit alone.
        dialog.FileName = ExtractFileName(item.Edit->text());
        dialog.InitialDir = ExtractFileDir(item.Edit->text());
        if (dialog.Execute()) item.Edit->setText(dialog.FileName);
        return;
    }
}

} // namespace FrameWinSDKDetails
