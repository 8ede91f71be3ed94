// The input dialog (see HTMLInputDlg.h).
#include "webpagedialogs/HTMLInputDlg.h"

#include "webpagedialogs/HTMLImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Inserts or edits an HTML input element, with the fields common to all types above a stack whose
// page depends on the chosen type. Picking another type runs TypeSelect, which sets up a new
// element through SetHTMLTag, switches the page and then copies the visible fields into that
// element. The caption is no attribute but text placed in the document right after the element;
// SetHTMLTag renews the two markup pointers that CaptionEditChange uses to replace it.
// LoadAttributes prepares the dialog for an existing input, which has no caption field.
THTMLInputDialog* HTMLInputDialog = nullptr;

using namespace kx::web;

THTMLInputDialog::THTMLInputDialog(QWidget* AOwner) : TBaseHTMLTagDialog(AOwner)
{
    setObjectName(QStringLiteral("HTMLInputDialog"));
    setWindowTitle(QStringLiteral("Insert Input"));
    resize(567, 270);
    HelpContext = 12465;
    FSelectImageURLDlg.FilterIndex = 3;
    FSelectImageMapURLDlg.FilterIndex = 4;

    // The fields of every type, above the pages.
    auto* common = new QWidget(AttrGroupBox);
    auto* form = new QFormLayout(common);
    // These texts are used as they stand: GetDefaultAttributes puts them into the tag and
    // UpdatePageControl compares them case-sensitively. Changing one means changing the comparison
    // too.
    TypeCombo = AddListCombo(QStringLiteral("_type"),
                             {QStringLiteral("text"), QStringLiteral("password"), QStringLiteral("checkbox"),
                              QStringLiteral("radio"), QStringLiteral("submit"), QStringLiteral("reset"),
                              QStringLiteral("file"), QStringLiteral("hidden"), QStringLiteral("image"),
                              QStringLiteral("button")},
                             common);
    // Set on the two combos that get handlers of their own at the end of the constructor,
    // TypeSelect and AlignChange, and set before ConnectControls is called.
    TypeCombo->setProperty("kxOwnHandler", true);
    form->addRow(QStringLiteral("&Input type:"), TypeCombo);
    NameEdit = AddEdit(QStringLiteral("_name"), common);
    form->addRow(QStringLiteral("&Name:"), NameEdit);
    ValueEdit = AddEdit(QStringLiteral("_value"), common);
    form->addRow(QStringLiteral("&Value:"), ValueEdit);
    TabIndexEdit = AddDigitEdit(QStringLiteral("_tabindex"), common);
    TabIndexUpDown = new TUpDown(TabIndexEdit, common, QStringLiteral("TabIndexUpDown"), 0, 32767);
    form->addRow(QStringLiteral("&Tab index:"), FieldRow(TabIndexEdit, TabIndexUpDown));
    AltEdit = AddEdit(QStringLiteral("_alt"), common);
    form->addRow(QStringLiteral("&Alt text:"), AltEdit);
    form->addRow(QStringLiteral("&Class:"), AddEdit(QStringLiteral("_class"), common));
    form->addRow(QStringLiteral("&Style:"), AddEdit(QStringLiteral("_style"), common));
    // The cast is unchecked, so the group box must really have a QVBoxLayout. Index 0 puts the
    // common fields above the pages.
    static_cast<QVBoxLayout*>(AttrGroupBox->layout())->insertWidget(0, common);
    common->stackUnder(PageControl1); // first among the attribute controls, as on screen

    // Text and password.
    auto* first = new QFormLayout(FirstTab);
    ReadOnlyCheck = new QCheckBox(QStringLiteral("&Read only"), FirstTab);
    ReadOnlyCheck->setObjectName(QStringLiteral("_readonly"));
    first->addRow(ReadOnlyCheck);
    MaxLengthEdit = AddDigitEdit(QStringLiteral("_maxlength"), FirstTab);
    MaxLengthUpDown = new TUpDown(MaxLengthEdit, FirstTab, QStringLiteral("MaxLengthUpDown"), 1, 2000);
    first->addRow(QStringLiteral("&Max length:"), FieldRow(MaxLengthEdit, MaxLengthUpDown));

    // Checkbox and radio.
    CheckInputTab = new QWidget;
    CheckInputTab->setObjectName(QStringLiteral("CheckInputTab"));
    auto* check = new QFormLayout(CheckInputTab);
    CaptionLabel = new QLabel(QStringLiteral("Caption:"), CheckInputTab);
    // Named without the leading underscore of the attribute fields, because its text goes beside
    // the element and is written by CaptionEditChange.
    CaptionEdit = AddEdit(QStringLiteral("CaptionEdit"), CheckInputTab);
    check->addRow(CaptionLabel, CaptionEdit);
    CheckedCheck = new QCheckBox(QStringLiteral("Checked"), CheckInputTab);
    CheckedCheck->setObjectName(QStringLiteral("_checked"));
    check->addRow(CheckedCheck);
    PageControl1->addWidget(CheckInputTab);

    // Image.
    ImageInputTab = new QWidget;
    ImageInputTab->setObjectName(QStringLiteral("ImageInputTab"));
    auto* image = new QFormLayout(ImageInputTab);
    AlignCombo = AddListCombo(QStringLiteral("_align"), ImageAlignItems(), ImageInputTab);
    AlignCombo->setProperty("kxOwnHandler", true);
    image->addRow(QStringLiteral("&Alignment:"), AlignCombo);
    SrcEdit = AddEdit(QStringLiteral("_src"), ImageInputTab);
    auto* srcBrowse = new QPushButton(QStringLiteral("&Browse..."), ImageInputTab);
    srcBrowse->setObjectName(QStringLiteral("SrcBrowseButton"));
    image->addRow(QStringLiteral("Image &source:"), FieldRow(SrcEdit, srcBrowse));
    UseMapEdit = AddEdit(QStringLiteral("_usemap"), ImageInputTab);
    auto* mapBrowse = new QPushButton(QStringLiteral("Bro&wse..."), ImageInputTab);
    mapBrowse->setObjectName(QStringLiteral("UseMapBrowseButton"));
    image->addRow(QStringLiteral("I&mage map:"), FieldRow(UseMapEdit, mapBrowse));
    IsMapCheck = new QCheckBox(QStringLiteral("Imag&e map information on server"), ImageInputTab);
    IsMapCheck->setObjectName(QStringLiteral("_ismap"));
    image->addRow(IsMapCheck);
    PageControl1->addWidget(ImageInputTab);

    // Submit, reset and button.
    BlankTab = new QWidget;
    BlankTab->setObjectName(QStringLiteral("BlankTab"));
    PageControl1->addWidget(BlankTab);

    connect(TypeCombo, &QComboBox::activated, this, [this] { TypeSelect(); });
    connect(AlignCombo, &QComboBox::activated, this, [this] { AlignChange(); });
    // Unlike activated, textChanged is also sent when code sets the text, which is why
    // CaptionEditChange tests FLoadAttributes.
    connect(CaptionEdit, &QLineEdit::textChanged, this, [this] { CaptionEditChange(); });
    connect(srcBrowse, &QPushButton::clicked, this, [this] { SrcBrowseClick(); });
    connect(mapBrowse, &QPushButton::clicked, this, [this] { UseMapBrowseClick(); });
    ConnectControls();
    UpdatePageControl();
}

// Reads the combo at the moment of the call, giving "type=radio" when radio is chosen.
QString THTMLInputDialog::GetDefaultAttributes() { return QStringLiteral("type=") + TypeCombo->currentText(); }

// The base call comes first, so that FElement is the element the caption has to follow. The old
// pointers and FUndoCaption are then dropped, as they describe the caption of the previous
// element. Without an element or browser both pointers stay empty, and CaptionEditChange does
// nothing.
void THTMLInputDialog::SetHTMLTag(const QString& Tag)
{
    TBaseHTMLTagDialog::SetHTMLTag(Tag);
    FStartPos.reset();
    FEndPos.reset();
    FUndoCaption = false;
    if (!FElement || !FWebBrowser) return;
    // The caption goes right after the element, between these two.
    THTMLMarkupServices& services = FWebBrowser->MarkupServices();
    FStartPos = services.CreateMarkupPointer();
    OleCheck(FStartPos->MoveAdjacentToElement(FElement.get(), ELEM_ADJ_AfterEnd));
    FEndPos = services.CreateMarkupPointer();
    // With left gravity the pointer stays with the content on its left, so text later inserted
    // right behind the caption falls outside the range that is removed. It has no position until
    // the first caption is written.
    FEndPos->SetGravity(POINTER_GRAVITY_Left);
}

void THTMLInputDialog::FormShow()
{
    // Cleared before the base call, since clearing afterwards would wipe any values the base fills
    // in.
    TabIndexEdit->clear();
    MaxLengthEdit->clear();
    TBaseHTMLTagDialog::FormShow();
    MarkUnchanged();
}

// The types file and hidden have no page, so the whole stack is hidden for them, while submit,
// reset and button show an empty one. TypeSelect copies only fields that are on screen, so this
// choice also decides which values reach a new element.
void THTMLInputDialog::UpdatePageControl()
{
    const QString type = TypeCombo->currentText();
    QWidget* page = nullptr;
    if (type == QLatin1String("text") || type == QLatin1String("password")) page = FirstTab;
    else if (type == QLatin1String("checkbox") || type == QLatin1String("radio")) page = CheckInputTab;
    else if (type == QLatin1String("image")) page = ImageInputTab;
    else if (type == QLatin1String("submit") || type == QLatin1String("reset") || type == QLatin1String("button"))
        page = BlankTab;
    PageControl1->setVisible(page != nullptr);
    if (page) PageControl1->setCurrentWidget(page);
}

void THTMLInputDialog::TypeSelect()
{
    try {
        SetHTMLTag(QStringLiteral("INPUT"));
    } catch (const EAbort&) {
        // Shown already; the fields stay for another choice.
    }
    // Must come before the copy loop, which would otherwise see the page of the former type.
    UpdatePageControl();
    MarkChanged();
    if (!FElement) return;
    // The new element gets what the fields on screen say.
    for (QWidget* w : AttributeControls()) {
        // The type is skipped because choosing it is what led to this element, and empty values
        // are skipped below so that they add no attributes.
        if (w == TypeCombo || !IsOnScreen(w)) continue;
        const QString value = GetAttribute(w);
        if (value.isEmpty()) continue;
        if (w == AlignCombo) AlignChange();
        else UpdateAttribute(w, value);
    }
    FireChange();
}

// Replaces the whole caption on each change. Going from "Yes" to "Yes!" removes the three
// characters between the pointers, inserts four at the start and places the end pointer anew.
// Nothing happens while attributes are loading, or when the pointers belong to another document
// than the browser's.
void THTMLInputDialog::CaptionEditChange()
{
    if (FLoadAttributes || !FStartPos || !FEndPos || !FWebBrowser || !FElement) return;
    if (FStartPos->Document() != FWebBrowser->Document()) return;
    THTMLMarkupServices& services = FWebBrowser->MarkupServices();
    // The first caption has nothing to remove. If removing fails, the method stops, as inserting
    // would leave both the old and the new text in the document.
    if (FUndoCaption && Failed(services.Remove(FStartPos.get(), FEndPos.get()))) return;
    const QString text = CaptionEdit->text();
    if (Failed(services.InsertText(text, FStartPos.get())) || Failed(FEndPos->MoveToPointer(FStartPos.get()))) return;
    // Walks the end pointer from the start over the inserted text. An empty caption takes no steps
    // and leaves an empty range for the next removal.
    for (qsizetype i = 0; i < text.size(); ++i) FEndPos->MoveUnit(MOVEUNIT_NEXTCHAR);
    FUndoCaption = true;
    MarkChanged();
    FireChange();
}

// The default entry is written to the element as "left", and other entries as they are shown. The
// guard keeps the element untouched until its attributes have been loaded.
void THTMLInputDialog::AlignChange()
{
    if (!FElement || (FLoadAttributes && !FAttributesLoaded)) return;
    const QString align = AlignCombo->currentText();
    FElement->setAttribute(QStringLiteral("align"),
                           align.compare(sDefaultItem, Qt::CaseInsensitive) == 0 ? QStringLiteral("left") : align);
    MarkChanged();
    FireChange();
}

void THTMLInputDialog::SrcBrowseClick()
{
    if (FSelectImageURLDlg.Execute()) UpdateControl(SrcEdit, FSelectImageURLDlg.FileName);
}

void THTMLInputDialog::UseMapBrowseClick()
{
    if (FSelectImageMapURLDlg.Execute()) UpdateControl(UseMapEdit, FSelectImageMapURLDlg.FileName);
}

void THTMLInputDialog::LoadAttributes()
{
    TBaseHTMLTagDialog::LoadAttributes();
    setWindowTitle(QStringLiteral("Input Properties"));
    // No caption for an existing input: the check box takes its place.
    CaptionLabel->hide();
    CaptionEdit->hide();
    if (auto* check = qobject_cast<QFormLayout*>(CheckInputTab->layout())) {
        // The box is taken out of its old row first, so that the layout does not hold it twice
        // when it moves to the top.
        check->removeWidget(CheckedCheck);
        check->insertRow(0, CheckedCheck);
    }
    if (!FElement || !FElement->isInput()) return;
    const int tabIndex = LeadingNumber(FElement->getAttribute(QStringLiteral("tabindex"), 2).toString(), 0);
    // A tab index of 0 is shown as an empty field, not as a number.
    if (tabIndex == 0) TabIndexEdit->clear();
    else TabIndexUpDown->SetPosition(tabIndex);
    // Brings the spin control in line with the text already loaded. Its range ends at 2000, so the
    // field may then differ from the attribute; the last check therefore reads the attribute
    // itself.
    if (!MaxLengthEdit->text().isEmpty()) MaxLengthUpDown->SetPosition(LeadingNumber(MaxLengthEdit->text(), 1));
    const int type = TypeCombo->findText(FElement->type(), Qt::MatchFixedString);
    // Selecting by code does not send activated, so TypeSelect does not run and the existing
    // element is kept. That is also why UpdatePageControl has to be called explicitly below. A
    // type missing from the list leaves the selection alone.
    if (type >= 0) TypeCombo->setCurrentIndex(type);
    ReadOnlyCheck->setChecked(FElement->readOnly());
    AlignCombo->setCurrentIndex(0);
    const int align = AlignCombo->findText(FElement->attributeText(QStringLiteral("align")), Qt::MatchFixedString);
    if (align > 0) AlignCombo->setCurrentIndex(align);
    UpdatePageControl();
    // The control's answer for "no limit".
    if (FElement->getAttribute(QStringLiteral("maxlength"), 2).toString().trimmed() == QLatin1String("2147483647"))
        MaxLengthEdit->clear();
}
