// The image dialog (see HTMLImageDlg.h).
#include "webpagedialogs/HTMLImageDlg.h"

#include "rtl/Paths.h"
#include "rtl/RelativePath.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

// Lets the user fill in the attributes of an HTML image, leaving the common work to the base
// dialog and adding what images need. A source can come from the Select-URL dialog, from a file
// handed to OnBrowseImageAccept, or from the source list; each route ends in ReadImageSize, which
// fills in width and height if the name leads to a local file. Path is the folder that relative
// sources are resolved against, and GetAttribute goes the other way when the source is read back.
// FUpdate connects LoadAttributes with FormShow: once cleared, the border and spacing are no
// longer blanked.
THTMLImageDialog* HTMLImageDialog = nullptr;

QStringList ImageAlignItems()
{
    // The default entry has to stay at index 0. LoadAttributes in both the image and the input
    // dialog selects 0 first and accepts a match only above it.
    return {sDefaultItem,
            QStringLiteral("absbottom"),
            QStringLiteral("absmiddle"),
            QStringLiteral("baseline"),
            QStringLiteral("bottom"),
            QStringLiteral("left"),
            QStringLiteral("middle"),
            QStringLiteral("right"),
            QStringLiteral("texttop"),
            QStringLiteral("top")};
}

THTMLImageDialog::THTMLImageDialog(QWidget* AOwner) : TBaseHTMLTagDialog(AOwner)
{
    setObjectName(QStringLiteral("HTMLImageDialog"));
    setWindowTitle(QStringLiteral("Insert Image"));
    resize(479, 317);
    HelpContext = 12466;
    AttrGroupBox->setTitle(QStringLiteral(" Image Attributes "));
    FSelectURLDlg.FilterIndex = 3;

    // One key for the three open actions: the Select-URL dialog's.
    BrowseImageAction->setShortcut(QKeySequence());
    BrowseImageAction1 = new QAction(QStringLiteral("&Browse..."), this);
    BrowseImageAction1->setObjectName(QStringLiteral("BrowseImageAction1"));
    BrowseImageAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The action belongs to the dialog as well as to the tool button below, so Ctrl+O does not
    // depend on the button being visible.
    addAction(BrowseImageAction1);
    connect(BrowseImageAction1, &QAction::triggered, this, [this] { BrowseImageAction1Execute(); });
    ImageMapAction = new QAction(QStringLiteral("B&rowse..."), this);
    ImageMapAction->setObjectName(QStringLiteral("ImageMapAction"));
    addAction(ImageMapAction);
    ImageMapDialog.Title = QStringLiteral("Select Image Map");
    ImageMapDialog.Filter = QStringLiteral("Image map|*.map");
    connect(ImageMapAction, &QAction::triggered, this, [this] {
        if (ImageMapDialog.Execute()) ImageMapActionAccept(ImageMapDialog.FileName);
    });
    OnBrowseImageAccept = [this](const QString& FileName) { BrowseImageActionAccept(FileName); };

    auto* form = new QFormLayout(FirstTab);
    SrcCombo = AddTextCombo(QStringLiteral("_src"), FirstTab);
    auto* browse = new QToolButton;
    browse->setObjectName(QStringLiteral("ImageBrowseButton"));
    browse->setDefaultAction(BrowseImageAction1);
    form->addRow(QStringLiteral("&Image source:"), FieldRow(SrcCombo, browse));
    AlignCombo = AddListCombo(QStringLiteral("_align"), ImageAlignItems(), FirstTab);
    form->addRow(QStringLiteral("&Alignment:"), AlignCombo);
    WidthEdit = AddDigitEdit(QStringLiteral("_width"), FirstTab);
    WidthEdit->setText(QStringLiteral("30"));
    WidthUpDown = new TUpDown(WidthEdit, FirstTab, QStringLiteral("WidthUpDown"), 1, 2000);
    form->addRow(QStringLiteral("&Width:"), FieldRow(WidthEdit, WidthUpDown));
    HeightEdit = AddDigitEdit(QStringLiteral("_height"), FirstTab);
    HeightEdit->setText(QStringLiteral("30"));
    HeightUpDown = new TUpDown(HeightEdit, FirstTab, QStringLiteral("HeightUpDown"), 1, 2000);
    form->addRow(QStringLiteral("&Height:"), FieldRow(HeightEdit, HeightUpDown));
    BorderEdit = AddDigitEdit(QStringLiteral("_border"), FirstTab);
    BorderEdit->setText(QStringLiteral("1"));
    BorderUpDown = new TUpDown(BorderEdit, FirstTab, QStringLiteral("BorderUpDown"));
    form->addRow(QStringLiteral("Bor&der size:"), FieldRow(BorderEdit, BorderUpDown));
    HSpaceEdit = AddDigitEdit(QStringLiteral("_hspace"), FirstTab);
    HSpaceEdit->setText(QStringLiteral("0"));
    HorzUpDown = new TUpDown(HSpaceEdit, FirstTab, QStringLiteral("HorzUpDown"), 0, 999);
    form->addRow(QStringLiteral("H&orizontal spacing:"), FieldRow(HSpaceEdit, HorzUpDown));
    VSpaceEdit = AddDigitEdit(QStringLiteral("_vspace"), FirstTab);
    VSpaceEdit->setText(QStringLiteral("0"));
    VertUpDown = new TUpDown(VSpaceEdit, FirstTab, QStringLiteral("VertUpDown"), 0, 999);
    form->addRow(QStringLiteral("&Vertical spacing:"), FieldRow(VSpaceEdit, VertUpDown));
    form->addRow(QStringLiteral("&Class:"), AddEdit(QStringLiteral("_class"), FirstTab));
    form->addRow(QStringLiteral("&Style:"), AddEdit(QStringLiteral("_style"), FirstTab));
    AltEdit = AddEdit(QStringLiteral("_alt"), FirstTab);
    form->addRow(QStringLiteral("Al&ternate text:"), AltEdit);
    UseMapCombo = AddTextCombo(QStringLiteral("_usemap"), FirstTab);
    auto* mapBrowse = new QToolButton;
    mapBrowse->setObjectName(QStringLiteral("ImageMapBrowseButton"));
    mapBrowse->setDefaultAction(ImageMapAction);
    form->addRow(QStringLiteral("I&mage map:"), FieldRow(UseMapCombo, mapBrowse));
    IsMapCheck = new QCheckBox(QStringLiteral("Imag&e map information on server"), FirstTab);
    IsMapCheck->setObjectName(QStringLiteral("_ismap"));
    form->addRow(IsMapCheck);

    // Qt sends activated only when the user picks an entry, so setting the combo from code does
    // not run SourceSelect.
    connect(SrcCombo, &QComboBox::activated, this, [this] { SourceSelect(); });
    ConnectControls();
}

// The check box answers "true" or a null string, so an unchecked box counts as an empty value. The
// source is made relative to Path; the trailing delimiter marks the base as a folder, so a Path of
// "/site" is passed on as "/site/". With no Path the text is returned as typed.
QString THTMLImageDialog::GetAttribute(QWidget* Control)
{
    if (Control == IsMapCheck) return IsMapCheck->isChecked() ? QStringLiteral("true") : QString();
    if (Control == SrcCombo) {
        const QString text = SrcCombo->currentText();
        return Path.isEmpty() ? text : ExtractRelativePath(IncludeTrailingPathDelimiter(Path), text);
    }
    return TBaseHTMLTagDialog::GetAttribute(Control);
}

// For the check box, Value is ignored and the state is read from the control, so the box must
// already show the new state. Nothing is written if the element belongs to a document other than
// the one now in the browser.
void THTMLImageDialog::UpdateAttribute(QWidget* Control, const QString& Value)
{
    if (Control != IsMapCheck) {
        TBaseHTMLTagDialog::UpdateAttribute(Control, Value);
        return;
    }
    if (!FElement || !FWebBrowser || FElement->ownerDocument() != FWebBrowser->Document()) return;
    FElement->setAttribute(QStringLiteral("ismap"), IsMapCheck->isChecked());
    MarkChanged();
}

void THTMLImageDialog::FormShow()
{
    // The base runs first, so the blanking below has the last word over the texts 1, 0 and 0 set
    // by the constructor. Width and height are not blanked here.
    TBaseHTMLTagDialog::FormShow();
    if (FUpdate) {
        // A new image: no border or spacing of the form's defaults.
        UpdateControl(BorderEdit, QString());
        UpdateControl(HSpaceEdit, QString());
        UpdateControl(VSpaceEdit, QString());
        // Comes after the three updates, so that clearing the fields is not left standing as an
        // edit by the user.
        MarkUnchanged();
    }
}

// Runs the base loading, then moves each spin control to the number found in its attribute. An
// attribute that is missing or empty leaves its control as it was, so no number is made up for it.
void THTMLImageDialog::LoadAttributes()
{
    TBaseHTMLTagDialog::LoadAttributes();
    setWindowTitle(QStringLiteral("Image Properties"));
    if (FElement && FElement->isImg()) {
        auto text = [this](const char* Name) { return FElement->getAttribute(QLatin1String(Name), 2).toString(); };
        if (!text("width").isEmpty()) WidthUpDown->SetPosition(LeadingNumber(text("width"), 0));
        if (!text("height").isEmpty()) HeightUpDown->SetPosition(LeadingNumber(text("height"), 0));
        if (!text("border").isEmpty()) BorderUpDown->SetPosition(LeadingNumber(text("border"), 0));
        if (!text("vspace").isEmpty()) VertUpDown->SetPosition(LeadingNumber(text("vspace"), 0));
        if (!text("hspace").isEmpty()) HorzUpDown->SetPosition(LeadingNumber(text("hspace"), 0));
        AlignCombo->setCurrentIndex(0);
        // The match ignores case: "ABSMIDDLE" finds index 2. An unknown word gives -1 and leaves
        // the default entry chosen above.
        const int align = AlignCombo->findText(text("align"), Qt::MatchFixedString);
        if (align > 0) AlignCombo->setCurrentIndex(align);
    }
    // Keeps a later FormShow from blanking the border and spacing just loaded from an existing
    // image.
    FUpdate = false;
}

void THTMLImageDialog::BrowseImageAction1Execute()
{
    if (!FSelectURLDlg.Execute()) return;
    const QString url = FSelectURLDlg.PreviewURL();
    UpdateControl(SrcCombo, url);
    ReadImageSize(url);
}

void THTMLImageDialog::BrowseImageActionAccept(const QString& FileName)
{
    // A real file URL: "/" separators, the name percent-encoded.
    UpdateControl(SrcCombo, QUrl::fromLocalFile(FileName).toString(QUrl::FullyEncoded));
    ReadImageSize(FileName);
}

void THTMLImageDialog::ImageMapActionAccept(const QString& FileName) { UpdateControl(UseMapCombo, FileName); }

void THTMLImageDialog::SourceSelect()
{
    // The text is copied before ControlChange runs, so the size is read for the entry the user
    // picked even if handling the change rewrites the field.
    const QString source = SrcCombo->currentText();
    ControlChange(SrcCombo);
    ReadImageSize(source);
}

// Takes a file URL, a plain path or a path relative to Path. Width and height stay untouched when
// the name is remote or leads to no existing file, and are cleared when the file exists but cannot
// be read as an image.
void THTMLImageDialog::ReadImageSize(const QString& Name)
{
    QString file = Name;
    const QUrl url(Name);
    if (url.isLocalFile()) file = url.toLocalFile();
    else if (!url.scheme().isEmpty()) return; // a remote address: never fetched
    // Done after the file URL has been turned into a path, so only truly relative names get the
    // prefix: "img/a.png" with Path "/site" becomes "/site/img/a.png".
    if (IsRelativePath(file) && !Path.isEmpty()) file = IncludeTrailingPathDelimiter(Path) + file;
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    QImageReader reader(file);
    QImage picture;
    if (reader.read(&picture) && !picture.isNull()) {
        UpdateControl(WidthEdit, QString::number(picture.width()));
        UpdateControl(HeightEdit, QString::number(picture.height()));
    } else {
        // The old numbers would describe a different picture, so both fields are emptied.
        UpdateControl(WidthEdit, QString());
        UpdateControl(HeightEdit, QString());
    }
}
