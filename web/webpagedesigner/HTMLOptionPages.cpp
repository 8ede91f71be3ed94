// The options dialog's pages of the designer and formatter option sets:
// each works directly on the live option fields.
#include "HTMLOptionPages.h"

#include "webpagedesigner/HTMLDesignerOptions.h"

#include "hostcontrols/PropControls.h"
#include "hostcontrols/WebColorDlg.h"
#include "loom/Fonts.h"
#include "loom/WebColors.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The up-down arrows of a grid size: they stop at 200 (the field itself
// takes up to 500 typed into the box) and write the box's text into the
// field at once.
QSpinBox* gridUpDown(QWidget* Parent, TPropEdit* Edit, TIntegerPropField* Field)
{
    auto* upDown = new QSpinBox(Parent);
    upDown->setRange(2, 200);
    // The starting 8 is replaced at once by the field's value, which the spin box limits to its
    // range: a field of 500 shows as 200 in the arrows.
    upDown->setValue(8);
    upDown->setValue(Field->Value());
    // Connected only after the starting value is set, so that limiting 500 to 200 does not write
    // 200 into the field just because the page was opened. The edit is the context object, which
    // ends the connection when the edit is destroyed.
    QObject::connect(upDown, &QSpinBox::valueChanged, Edit, [Edit](int Value) {
        Edit->setText(QString::number(Value));
        Edit->Commit();
    });
    return upDown;
}

} // namespace

THTMLDesignerOptions::THTMLDesignerOptions(TComponent* AOwner)
    : TPropertySheet(AOwner), FPage(std::make_unique<QWidget>()), FColorDlg(std::make_unique<TWebColorDlg>())
{
    SetName(QStringLiteral("HTMLDesignerOptions"));
    FColorDlg->StayOnTop = false;
    FColorDlg->AllowColorNames = false;
    // FOptions is kept beside the local reference because the button's handler and updateSample
    // need the options after the constructor has returned. The controls hold addresses of its
    // fields, so the options must outlive the page.
    THTMLDesignerAddInOptions& o = *(FOptions = &designerOptions());
    // FPage owns the whole widget tree. The members such as ShowGridCheck point into that tree
    // without owning anything and are valid only as long as FPage is.
    QWidget* page = FPage.get();
    page->setMinimumSize(409, 362);
    auto* column = new QVBoxLayout(page);

    auto* grid = new QGroupBox(QStringLiteral("Grid options"), page);
    auto* gridLayout = new QVBoxLayout(grid);
    ShowGridCheck = new TPropCheckBox(grid);
    ShowGridCheck->setText(QStringLiteral("Sho&w grid"));
    ShowGridCheck->SetField(&o.DesignerOptShowGrid);
    SnapToGridCheck = new TPropCheckBox(grid);
    SnapToGridCheck->setText(QStringLiteral("Sna&p to grid"));
    SnapToGridCheck->SetField(&o.DesignerOptSnapToGrid);
    gridLayout->addWidget(ShowGridCheck);
    gridLayout->addWidget(SnapToGridCheck);
    gridLayout->addWidget(new QLabel(QStringLiteral("Grid size"), grid));
    auto* sizes = new QFormLayout;
    GridSizeXEdit = new TPropEdit(grid);
    GridSizeXEdit->SetField(&o.DesignerOptGridSizeX);
    GridSizeYEdit = new TPropEdit(grid);
    GridSizeYEdit->SetField(&o.DesignerOptGridSizeY);
    // The arrows come after the edits because gridUpDown writes through the edit it is given,
    // which must already be tied to its field for the commit to reach it.
    GridSizeXUpDown = gridUpDown(grid, GridSizeXEdit, &o.DesignerOptGridSizeX);
    GridSizeYUpDown = gridUpDown(grid, GridSizeYEdit, &o.DesignerOptGridSizeY);
    auto* xRow = new QHBoxLayout;
    xRow->addWidget(GridSizeXEdit);
    xRow->addWidget(GridSizeXUpDown);
    auto* yRow = new QHBoxLayout;
    yRow->addWidget(GridSizeYEdit);
    yRow->addWidget(GridSizeYUpDown);
    sizes->addRow(QStringLiteral("&X"), xRow);
    sizes->addRow(QStringLiteral("&Y"), yRow);
    gridLayout->addLayout(sizes);
    column->addWidget(grid);

    auto* designer = new QGroupBox(QStringLiteral("Designer options"), page);
    auto* designerLayout = new QVBoxLayout(designer);
    auto* theme = new TPropCheckBox(designer);
    theme->setText(QStringLiteral("&Render HTML controls using Windows theme"));
    theme->SetField(&o.DesignerOptionsUseTheme);
    auto* div = new TPropCheckBox(designer);
    div->setText(QStringLiteral("&Insert DIV tag when Return key is pressed (default is P tag)"));
    div->SetField(&o.DesignerInsertDIVonReturn);
    auto* layoutList = new TPropComboBox(designer);
    // No member keeps this list, so the object name is the way to find it among the page's
    // children.
    layoutList->setObjectName(QStringLiteral("DefaultPageLayout"));
    layoutList->SetField(&o.DefaultPageLayoutEnumPropField);
    designerLayout->addWidget(theme);
    designerLayout->addWidget(div);
    designerLayout->addWidget(new QLabel(QStringLiteral("&Default page layout"), designer));
    designerLayout->addWidget(layoutList);
    column->addWidget(designer);

    auto* highlight = new QGroupBox(QStringLiteral("Designer element highlighting"), page);
    auto* highlightLayout = new QVBoxLayout(highlight);
    HighlightCheck = new TPropCheckBox(highlight);
    HighlightCheck->setText(QStringLiteral("&Highlight designer element when editing in the tag editor"));
    HighlightCheck->SetField(&o.DesignerHighlightTagEditorTag);
    HighlightColorButton = new QPushButton(QStringLiteral("&Select highlight color"), highlight);
    // The toggled signal reports only later changes, so the button's first state has to be taken
    // from the option itself.
    HighlightColorButton->setEnabled(o.DesignerHighlightTagEditorTag.Value());
    HighlightSample = new QLabel(highlight);
    // Without this the label would not paint the palette colour that updateSample sets as its
    // background.
    HighlightSample->setAutoFillBackground(true);
    QObject::connect(HighlightCheck, &QCheckBox::toggled, HighlightColorButton, &QPushButton::setEnabled);
    // The sample label is the context object, so the connection ends together with the page's
    // widgets and the handler cannot run after them.
    QObject::connect(HighlightColorButton, &QPushButton::clicked, HighlightSample, [this] {
        FColorDlg->SelectedColor = FOptions->DesignerHighlightColor.Value();
        // Cancelling the dialog leaves both the option and the sample as they were. After a choice
        // the option is set first, because updateSample reads the colour from it.
        if (!FColorDlg->Execute()) return;
        FOptions->DesignerHighlightColor.SetValue(FColorDlg->SelectedColor);
        updateSample();
    });
    highlightLayout->addWidget(HighlightCheck);
    highlightLayout->addWidget(HighlightColorButton);
    highlightLayout->addWidget(HighlightSample);
    column->addWidget(highlight);

    auto* view = new QGroupBox(QStringLiteral("Default editor view"), page);
    auto* viewLayout = new QFormLayout(view);
    auto* viewList = new TPropComboBox(view);
    viewList->setObjectName(QStringLiteral("DefaultEditorView"));
    viewList->SetField(&o.DefaultEditorViewEnumPropField);
    viewLayout->addRow(QStringLiteral("HT&ML"), viewList);
    column->addWidget(view);
    // The stretch takes up the spare height, so the groups keep to the top when the page is taller
    // than they need.
    column->addStretch();
    // This comes last because it needs both FOptions and the sample label.
    updateSample();
}

// Defined where the widget and dialog types are complete, which deleting them through the unique
// pointers requires.
THTMLDesignerOptions::~THTMLDesignerOptions() = default;

void THTMLDesignerOptions::updateSample()
{
    const QString text = FOptions->DesignerHighlightColor.Value();
    QPalette p = HighlightSample->palette();
    // The option holds the colour as text. That text is converted for the background and also
    // shown unchanged, so the sample gives both the colour and its written form.
    p.setColor(QPalette::Window, ColorToQColor(WebColorStrToColor(text)));
    HighlightSample->setPalette(p);
    HighlightSample->setText(text);
}

THTMLFormatterOptionsPage::THTMLFormatterOptionsPage(TComponent* AOwner)
    : TPropertySheet(AOwner), FPage(std::make_unique<QWidget>())
{
    SetName(QStringLiteral("HTMLFormatterOptionsPage"));
    THTMLFormatterAddInOptions& o = formatterOptions();
    QWidget* page = FPage.get();
    page->setMinimumSize(400, 225);
    auto* column = new QVBoxLayout(page);

    auto* indenting = new QGroupBox(QStringLiteral("Indenting"), page);
    auto* indentLayout = new QVBoxLayout(indenting);
    UseSpacesRadio = new QRadioButton(QStringLiteral("Using &spaces"), indenting);
    UseTabsRadio = new QRadioButton(QStringLiteral("&Using tabs"), indenting);
    // Both buttons are set from the one flag, so exactly one is checked at the start. They share a
    // parent, which makes radio buttons exclusive, so checking one later clears the other.
    UseSpacesRadio->setChecked(!o.FormatterOptionsUseTabIndent.Value());
    UseTabsRadio->setChecked(o.FormatterOptionsUseTabIndent.Value());
    // The clicked signal comes from the user and not from setChecked, so filling the page writes
    // nothing to the option. The lambda refers to the options object itself and not to the local
    // name, so it stays usable after the constructor as long as that object lives.
    QObject::connect(UseSpacesRadio, &QRadioButton::clicked, page,
                     [&o] { o.FormatterOptionsUseTabIndent.SetValue(false); });
    QObject::connect(UseTabsRadio, &QRadioButton::clicked, page,
                     [&o] { o.FormatterOptionsUseTabIndent.SetValue(true); });
    auto* size = new TPropEdit(indenting);
    size->SetField(&o.FormatterOptionsIndentSize);
    auto* sizeRow = new QFormLayout;
    sizeRow->addRow(QStringLiteral("Si&ze"), size);
    indentLayout->addWidget(UseSpacesRadio);
    indentLayout->addWidget(UseTabsRadio);
    indentLayout->addLayout(sizeRow);
    column->addWidget(indenting);

    auto* tags = new QGroupBox(QStringLiteral("Tag formatting"), page);
    auto* tagLayout = new QVBoxLayout(tags);
    auto* sameLine = new TPropCheckBox(tags);
    sameLine->setText(QStringLiteral("&Place end tags on the same line"));
    sameLine->SetField(&o.FormatterOptionsEndTagsOnSameLine);
    auto* tagCase = new TPropComboBox(tags);
    // As on the designer page, the two lists are held by no member and can be found by their
    // object names.
    tagCase->setObjectName(QStringLiteral("HTMLTagCase"));
    tagCase->SetField(&o.HTMLTagCase);
    auto* attrCase = new TPropComboBox(tags);
    attrCase->setObjectName(QStringLiteral("HTMLAttributeCase"));
    attrCase->SetField(&o.HTMLAttributeCase);
    auto* cases = new QFormLayout;
    cases->addRow(QStringLiteral("&Tags"), tagCase);
    cases->addRow(QStringLiteral("&Attributes"), attrCase);
    tagLayout->addWidget(sameLine);
    tagLayout->addWidget(new QLabel(QStringLiteral("Capitalization"), tags));
    tagLayout->addLayout(cases);
    column->addWidget(tags);
    column->addStretch();
}

THTMLFormatterOptionsPage::~THTMLFormatterOptionsPage() = default;

// Both factories return the base type, so a caller can create a page without knowing its class.
TPropertySheet* newHTMLDesignerOptionsPage(TComponent* Owner) { return new THTMLDesignerOptions(Owner); }
TPropertySheet* newHTMLFormatterOptionsPage(TComponent* Owner) { return new THTMLFormatterOptionsPage(Owner); }
