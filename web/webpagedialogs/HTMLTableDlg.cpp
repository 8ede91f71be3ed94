// The table dialog (see HTMLTableDlg.h).
#include "webpagedialogs/HTMLTableDlg.h"

#include "loom/WebColors.h"
#include "rtl/Paths.h"
#include "rtl/RelativePath.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kx::web;

// Edits an HTML table, either one being inserted or one already in the page. Changes of the row
// and column counts and of the cell settings act on FElement at once, while GetAttribute supplies
// the attribute text of the other controls. LoadAttributes goes the opposite way, from an existing
// table into the controls, and hides the cell settings. The methods that alter the page call
// MarkChanged as they go, and FireChange follows when the batch is done. Six color boxes share one
// color dialog, with FColorTarget telling which box the answer belongs to.
THTMLTableDialog* HTMLTableDialog = nullptr;
const QString sElementNotTable = QStringLiteral("Element is not a <table>");

namespace {

const QString sPixels = QStringLiteral("pixels");
const QString sPercent = QStringLiteral("percent");

// The hourglass while rows or cells come and go.
struct TBusyCursor {
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; tying the
    // pair to a scope ensures that on an early exit too. Without an application object both halves
    // do nothing.
    TBusyCursor()
    {
        if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (qApp) QApplication::restoreOverrideCursor();
    }
};

} // namespace

THTMLTableDialog::THTMLTableDialog(QWidget* AOwner) : TBaseHTMLTagDialog(AOwner)
{
    setObjectName(QStringLiteral("HTMLTableDialog"));
    setWindowTitle(QStringLiteral("Insert Table"));
    resize(510, 483);
    HelpContext = 12464;
    AttrGroupBox->setTitle(QStringLiteral(" Table Attributes "));

    // Grid size, above the attribute group.
    RowsEdit = AddDigitEdit(QStringLiteral("RowsEdit"), this);
    // The starting values are set before the change signals are connected further down, so they do
    // not run the handlers on a half-built dialog.
    RowsEdit->setText(QStringLiteral("3"));
    Rows = new TUpDown(RowsEdit, this, QStringLiteral("Rows"), 1, 100);
    ColsEdit = AddDigitEdit(QStringLiteral("ColsEdit"), this);
    ColsEdit->setText(QStringLiteral("3"));
    Cols = new TUpDown(ColsEdit, this, QStringLiteral("Cols"), 1, 25);
    auto* grid = new QFormLayout;
    grid->addRow(QStringLiteral("&Rows:"), FieldRow(RowsEdit, Rows));
    grid->addRow(QStringLiteral("&Columns:"), FieldRow(ColsEdit, Cols));
    // The cast is unchecked: the base dialog has to have given this window a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, grid);

    // Table attributes.
    auto* form = new QFormLayout(FirstTab);
    WidthEdit = AddDigitEdit(QStringLiteral("_width"), FirstTab);
    WidthEdit->setText(QStringLiteral("300"));
    WidthUpDown = new TUpDown(WidthEdit, FirstTab, QStringLiteral("WidthUpDown"), 1, 2000);
    WidthCombo = AddListCombo(QStringLiteral("WidthCombo"), {sPixels, sPercent}, FirstTab);
    form->addRow(QStringLiteral("&Width:"), FieldRow(WidthEdit, WidthUpDown, WidthCombo));
    HeightEdit = AddDigitEdit(QStringLiteral("_height"), FirstTab);
    HeightUpDown = new TUpDown(HeightEdit, FirstTab, QStringLiteral("HeightUpDown"), 1, 2000);
    form->addRow(QStringLiteral("&Height:"), FieldRow(HeightEdit, HeightUpDown, new QLabel(sPixels)));
    AlignCombo = AddListCombo(QStringLiteral("_align"),
                              {sDefaultItem, QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
                              FirstTab);
    form->addRow(QStringLiteral("A&lignment:"), AlignCombo);
    MoreColorsAction = new QAction(QStringLiteral("..."), this);
    MoreColorsAction->setObjectName(QStringLiteral("MoreColorsAction"));
    MoreColorsAction->setToolTip(QStringLiteral("More colors"));
    // Puts a "..." button beside a color box. The click is connected per box, because the shared
    // action could not tell which box was meant; the action only decides whether the click counts.
    auto colorRow = [this](QComboBox* Combo) {
        auto* more = new QToolButton;
        // Named after its box, without the "_" that marks attribute controls.
        more->setObjectName(QStringLiteral("More") + QString(Combo->objectName()).remove(QLatin1Char('_')));
        more->setText(QStringLiteral("..."));
        more->setToolTip(QStringLiteral("More colors"));
        connect(more, &QToolButton::clicked, this, [this, Combo] {
            if (MoreColorsAction->isEnabled()) MoreColorsActionExecute(Combo);
        });
        return FieldRow(Combo, more);
    };
    BgColorCombo = AddColorCombo(QStringLiteral("_bgcolor"), FirstTab);
    form->addRow(QStringLiteral("Backgro&und color:"), colorRow(BgColorCombo));
    BackgroundCombo = AddTextCombo(QStringLiteral("_background"), FirstTab);
    auto* browse = new QToolButton;
    browse->setObjectName(QStringLiteral("BackgroundBrowseButton"));
    browse->setDefaultAction(BrowseImageAction);
    form->addRow(QStringLiteral("Background &image:"), FieldRow(BackgroundCombo, browse));
    BorderColorCombo = AddColorCombo(QStringLiteral("_bordercolor"), FirstTab);
    form->addRow(QStringLiteral("B&order color:"), colorRow(BorderColorCombo));
    BorderColorLightCombo = AddColorCombo(QStringLiteral("_bordercolorlight"), FirstTab);
    form->addRow(QStringLiteral("Highligh&t color:"), colorRow(BorderColorLightCombo));
    BorderColorDarkCombo = AddColorCombo(QStringLiteral("_bordercolordark"), FirstTab);
    form->addRow(QStringLiteral("&Shadow color:"), colorRow(BorderColorDarkCombo));
    BorderEdit = AddDigitEdit(QStringLiteral("_border"), FirstTab);
    BorderEdit->setText(QStringLiteral("1"));
    BorderUpDown = new TUpDown(BorderEdit, FirstTab, QStringLiteral("BorderUpDown"));
    form->addRow(QStringLiteral("Border si&ze:"), FieldRow(BorderEdit, BorderUpDown));
    CellSpacingEdit = AddDigitEdit(QStringLiteral("_cellspacing"), FirstTab);
    CellSpacingEdit->setText(QStringLiteral("1"));
    CellSpacingUpDown = new TUpDown(CellSpacingEdit, FirstTab, QStringLiteral("CellSpacingUpDown"));
    form->addRow(QStringLiteral("C&ell spacing:"), FieldRow(CellSpacingEdit, CellSpacingUpDown));
    CellPaddingEdit = AddDigitEdit(QStringLiteral("_cellpadding"), FirstTab);
    CellPaddingEdit->setText(QStringLiteral("1"));
    CellPaddingUpDown = new TUpDown(CellPaddingEdit, FirstTab, QStringLiteral("CellPaddingUpDown"));
    form->addRow(QStringLiteral("Cell paddi&ng:"), FieldRow(CellPaddingEdit, CellPaddingUpDown));
    SummaryEdit = AddEdit(QStringLiteral("_summary"), FirstTab);
    form->addRow(QStringLiteral("Su&mmary:"), SummaryEdit);
    form->addRow(QStringLiteral("Cl&ass:"), AddEdit(QStringLiteral("_class"), FirstTab));
    form->addRow(QStringLiteral("St&yle:"), AddEdit(QStringLiteral("_style"), FirstTab));

    // Cell attributes (a new table only).
    CellAttrGroup = new QGroupBox(QStringLiteral(" Cell Attributes "), this);
    CellAttrGroup->setObjectName(QStringLiteral("CellAttrGroup"));
    auto* cellForm = new QFormLayout(CellAttrGroup);
    // The names in this group carry no "_", since these values belong to the cells and not to
    // attributes of the table.
    CellBgColorCombo = AddColorCombo(QStringLiteral("CellBgColorCombo"), CellAttrGroup);
    cellForm->addRow(QStringLiteral("Bac&kground color:"), colorRow(CellBgColorCombo));
    CellBorderColorCombo = AddColorCombo(QStringLiteral("CellBorderColorCombo"), CellAttrGroup);
    cellForm->addRow(QStringLiteral("Bor&der color:"), colorRow(CellBorderColorCombo));
    CellAlignCombo = AddListCombo(
        QStringLiteral("CellAlignCombo"),
        {sDefaultItem, QStringLiteral("left"), QStringLiteral("middle"), QStringLiteral("right")}, CellAttrGroup);
    cellForm->addRow(QStringLiteral("Te&xt alignment:"), CellAlignCombo);
    CellWrapText = new QCheckBox(QStringLiteral("No wra&p"), CellAttrGroup);
    CellWrapText->setObjectName(QStringLiteral("CellWrapText"));
    cellForm->addRow(CellWrapText);
    // Position 2 already counts the grid inserted at 0 above, so the two insertions must keep
    // their order.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, CellAttrGroup);

    connect(RowsEdit, &QLineEdit::textChanged, this, [this] { RowsEditChange(); });
    connect(ColsEdit, &QLineEdit::textChanged, this, [this] { ColsEditChange(); });
    // Qt emits activated only for a choice made by the person, not for setCurrentIndex.
    // LoadAttributes can thus select the unit without running WidthComboSelect, but has to set the
    // range itself.
    connect(WidthCombo, &QComboBox::activated, this, [this] { WidthComboSelect(); });
    for (QComboBox* c : {CellBgColorCombo, CellBorderColorCombo, CellAlignCombo})
        connect(c, &QComboBox::currentTextChanged, this, [this] { CellBgColorComboChange(); });
    connect(CellWrapText, &QCheckBox::toggled, this, [this] { CellBgColorComboChange(); });
    OnBrowseImageAccept = [this](const QString& FileName) { BrowseImageActionAccept(FileName); };
    WebColorDlg1.StayOnTop = false;
    WebColorDlg1.OnAccept = [this](TWebColorDlg* Sender) { WebColorDlg1Accept(Sender); };
    ConnectControls();
    SetHTMLTag(QStringLiteral("table"));
}

QList<QComboBox*> THTMLTableDialog::colorBoxes() const
{
    return {BgColorCombo,         BorderColorCombo, BorderColorLightCombo,
            BorderColorDarkCombo, CellBgColorCombo, CellBorderColorCombo};
}

// Adds one named color with its swatch to all six boxes. "clWebRed" is listed as "Red", and an
// index outside the image list is ignored.
void THTMLTableDialog::AddColor(const QString& Name, int ImageIndex)
{
    if (ImageIndex < 0 || ImageIndex >= ImageList1().size()) return;
    const QString name = Name.startsWith(QLatin1String("clWeb")) ? Name.mid(5) : Name;
    for (QComboBox* c : colorBoxes()) {
        const QSignalBlocker block(c);
        // Adding the first item to an empty combo selects it and overwrites the edit text. The
        // text is therefore kept, the selection dropped and the text put back, with signals
        // blocked so that no cell is restyled meanwhile.
        const QString text = c->currentText();
        c->addItem(ImageList1()[ImageIndex], name);
        c->setCurrentIndex(-1);
        c->setEditText(text);
    }
}

// Throws for null and for anything but a table before the base class takes the element, so a
// refused one does not replace the current one.
void THTMLTableDialog::SetElement(THTMLElement* AElement)
{
    if (!AElement || !AElement->isTable()) throw Exception(sElementNotTable);
    TBaseHTMLTagDialog::SetElement(AElement);
}

// Brings the new table to the number of rows asked for; if its rows are there already, none is
// added or removed.
void THTMLTableDialog::ElementCreated()
{
    TBaseHTMLTagDialog::ElementCreated();
    UpdateRows();
}

// Writes the cell settings to one cell. An empty or default setting removes the attribute, so
// going back to the default leaves no empty attribute behind.
void THTMLTableDialog::applyCellAttributes(THTMLElement* Cell)
{
    auto setOrRemove = [Cell](const QString& Name, const QString& Value) {
        if (Value.isEmpty()) Cell->removeAttribute(Name);
        else Cell->setAttribute(Name, Value);
    };
    setOrRemove(QStringLiteral("bgcolor"), CellBgColorCombo->currentText().trimmed());
    const QString align = CellAlignCombo->currentText();
    setOrRemove(QStringLiteral("align"), align.compare(sDefaultItem, Qt::CaseInsensitive) == 0 ? QString() : align);
    setOrRemove(QStringLiteral("bordercolor"), CellBorderColorCombo->currentText().trimmed());
    if (CellWrapText->isChecked()) Cell->setAttribute(QStringLiteral("nowrap"), true);
    else Cell->removeAttribute(QStringLiteral("nowrap"));
    MarkChanged();
}

// Adds or removes cells at the end of the row until it has as many as Cols says: a row of 5 with
// Cols at 3 loses its last two. Only added cells get the cell settings; those already there keep
// their own.
void THTMLTableDialog::updateRowCells(THTMLElement* Row)
{
    const int cols = Cols->Position();
    while (int(Row->cells().size()) < cols) {
        THTMLElement* cell = Row->insertCell(-1);
        // The loop counts the cells afresh on each pass, so without this exit a refused insertion
        // would repeat forever. The deletion below and both loops in UpdateRows stop for the same
        // reason.
        if (!cell) break;
        MarkChanged();
        applyCellAttributes(cell);
    }
    while (int(Row->cells().size()) > cols) {
        if (Failed(Row->deleteCell(-1))) break;
        MarkChanged();
    }
}

// Adds or removes rows at the end of the table. Going from 3 rows to 5 appends two and fills each
// with Cols cells, while the first three keep the cells they have. The inner block ends before
// FireChange, so the normal cursor is back when listeners run.
void THTMLTableDialog::UpdateRows()
{
    if (!FElement || !FElement->isTable()) return;
    {
        TBusyCursor busy;
        const int rows = Rows->Position();
        while (int(FElement->rows().size()) < rows) {
            THTMLElement* r = FElement->insertRow(-1);
            if (!r) break;
            MarkChanged();
            updateRowCells(r);
        }
        while (int(FElement->rows().size()) > rows) {
            if (Failed(FElement->deleteRow(-1))) break;
            MarkChanged();
        }
    }
    FireChange();
}

// Unlike UpdateRows, this brings every row to the same number of cells, so a table with uneven
// rows becomes even.
void THTMLTableDialog::UpdateCells()
{
    if (!FElement || !FElement->isTable()) return;
    {
        TBusyCursor busy;
        for (THTMLElement* r : FElement->rows()) updateRowCells(r);
    }
    FireChange();
}

// Rewrites the settings on all cells, including those that had values of their own. It does not
// call FireChange; that is left to the caller.
void THTMLTableDialog::RefreshCells()
{
    if (!FElement || !FElement->isTable()) return;
    for (THTMLElement* r : FElement->rows())
        for (THTMLElement* c : r->cells()) applyCellAttributes(c);
}

void THTMLTableDialog::RowsEditChange()
{
    // An empty box is usually a number being retyped; taking it as a count would cut rows and lose
    // their contents.
    if (RowsEdit->text().isEmpty()) return;
    // With FLoadAttributes set, the table is left alone until its attributes are loaded, so that
    // values being filled in are not taken for edits.
    if (!FLoadAttributes || FAttributesLoaded) UpdateRows();
}

void THTMLTableDialog::ColsEditChange()
{
    // Columns follow the box only while it is the active control. A count set by code therefore
    // does not add or delete cells, as it would for rows.
    if (ColsEdit->text().isEmpty() || !IsActiveControl(ColsEdit)) return;
    if (!FLoadAttributes || FAttributesLoaded) UpdateCells();
}

void THTMLTableDialog::CellBgColorComboChange()
{
    // Without an element there is nothing to restyle; the settings are read later, by GetInnerHTML
    // or when cells are added.
    if (!FElement) return;
    RefreshCells();
    FireChange();
}

void THTMLTableDialog::WidthComboSelect()
{
    MarkChanged();
    if (WidthCombo->currentText() == sPercent) {
        // Changing "300" pixels to percent gives "100" here and "100%" from GetAttribute, while
        // "50" stays and becomes "50%". The blocker keeps the cut and the new range from being
        // reported on their own.
        const QSignalBlocker block(WidthEdit);
        if (LeadingNumber(WidthEdit->text(), 0) > 100) WidthEdit->setText(QStringLiteral("100"));
        WidthUpDown->SetRange(1, 100);
    } else {
        WidthUpDown->SetRange(1, 2000);
    }
    // Reported even if the number is the same, because the unit is part of the width that
    // GetAttribute returns.
    ControlChange(WidthEdit);
}

QString THTMLTableDialog::GetAttribute(QWidget* Control)
{
    if (Control == WidthEdit) {
        const QString width = WidthEdit->text();
        // An empty width stays empty and does not become a lone "%".
        return width.isEmpty() || WidthCombo->currentText() != sPercent ? width : width + QLatin1Char('%');
    }
    if (Control == BackgroundCombo) {
        const QString text = BackgroundCombo->currentText();
        // The closing delimiter marks the last part of Path as a folder. With "/w/site/" the file
        // "/w/site/img/a.gif" gives "img/a.gif"; from "/w/site" the name "site" would be taken for
        // a file and the result would be "site/img/a.gif". Without a Path the text goes out as
        // typed.
        return Path.isEmpty() ? text : ExtractRelativePath(IncludeTrailingPathDelimiter(Path), text);
    }
    return TBaseHTMLTagDialog::GetAttribute(Control);
}

// All cells are alike, so one is built as text and repeated by Cols, and the finished row by Rows:
// 3 and 3 give nine equal cells. As in applyCellAttributes, empty and default settings are left
// out.
QString THTMLTableDialog::GetInnerHTML()
{
    QString cell = QStringLiteral("<td");
    const QString bg = CellBgColorCombo->currentText().trimmed();
    if (!bg.isEmpty()) cell += QStringLiteral(" bgcolor=") + QuoteValue(bg);
    const QString border = CellBorderColorCombo->currentText().trimmed();
    if (!border.isEmpty()) cell += QStringLiteral(" BORDERCOLOR=") + QuoteValue(border);
    const QString align = CellAlignCombo->currentText();
    if (!align.isEmpty() && align.compare(sDefaultItem, Qt::CaseInsensitive) != 0)
        cell += QStringLiteral(" align=") + QuoteValue(align);
    cell += QStringLiteral("></td>");
    const QString tr = QStringLiteral("<tr>") + cell.repeated(Cols->Position()) + QStringLiteral("</tr>");
    return tr.repeated(Rows->Position());
}

void THTMLTableDialog::FormShow()
{
    TBaseHTMLTagDialog::FormShow();
    if (!FLoadAttributes) {
        // Cleared before MarkUnchanged, so that emptying the box does not count as an edit of a
        // new table.
        HeightEdit->clear();
        MarkUnchanged();
    } else if (HeightEdit->text() == QLatin1String("1")) {
        const QSignalBlocker block(HeightEdit);
        // A loaded height of exactly "1" is shown as empty; with the signals blocked, this is not
        // reported as a change.
        HeightEdit->clear();
    }
}

void THTMLTableDialog::LoadAttributes()
{
    TBaseHTMLTagDialog::LoadAttributes();
    setWindowTitle(QStringLiteral("Table Properties"));
    // Before its first show a Qt widget counts as hidden although nobody hid it; the second test
    // recognizes that state. Once the group has been hidden here both tests fail, so a repeated
    // load does not shrink the window again.
    if (!CellAttrGroup->isHidden() || !CellAttrGroup->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        const int shrink = CellAttrGroup->sizeHint().height();
        CellAttrGroup->hide();
        resize(width(), std::max(0, height() - shrink));
    }
    if (!FElement || !FElement->isTable()) return;
    auto text = [this](const char* Name) { return FElement->getAttribute(QLatin1String(Name), 2).toString(); };
    // Numbers as they begin: "2px" gives 2, "auto" or nothing 0.
    BorderUpDown->SetPosition(LeadingNumber(text("border"), 0));
    CellSpacingUpDown->SetPosition(LeadingNumber(text("cellspacing"), 0));
    CellPaddingUpDown->SetPosition(LeadingNumber(text("cellpadding"), 0));

    const std::vector<THTMLElement*> rows = FElement->rows();
    const int firstCells = rows.empty() ? 0 : int(rows.front()->cells().size());
    bool even = true;
    for (THTMLElement* r : rows)
        if (int(r->cells().size()) != firstCells) even = false;
    // One number cannot describe rows of, say, 3, 3 and 2 cells, so the column box goes away and
    // the rows keep their own counts.
    if (!even) {
        ColsEdit->hide();
        Cols->hide();
    }
    Rows->SetPosition(int(rows.size()));

    const QString width = text("width");
    if (!width.isEmpty()) {
        QString number = width;
        // "50%" selects percent, narrows the range to 1 to 100 and leaves "50" to be parsed.
        if (width.contains(QLatin1Char('%'))) {
            WidthCombo->setCurrentIndex(WidthCombo->findText(sPercent));
            WidthUpDown->SetRange(1, 100);
            number.remove(QLatin1Char('%'));
        }
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        // The whole text must be a number here: "300" is taken, but "300px" fails and leaves the
        // position as it was.
        if (ok) WidthUpDown->SetPosition(n);
    } else {
        WidthEdit->clear();
    }
    const QString height = text("height");
    if (!height.isEmpty()) {
        // The position comes first and the text second, so the box ends up with the height as the
        // page has it. "120px" gives position 120 and shows "120px"; "50%" leaves the position
        // alone and shows "50%".
        if (!height.contains(QLatin1Char('%'))) HeightUpDown->SetPosition(LeadingNumber(height, 1));
        HeightEdit->setText(height);
    } else {
        HeightEdit->clear();
    }
    if (IsActiveControl(ColsEdit)) Cols->SetPosition(firstCells);

    const QString align = text("align");
    // Matches without regard to case, so "CENTER" finds "center". A missing or unknown value falls
    // back to item 0, the default entry.
    const int alignIndex = align.isEmpty() ? -1 : AlignCombo->findText(align, Qt::MatchFixedString);
    AlignCombo->setCurrentIndex(alignIndex > 0 ? alignIndex : 0);
    SummaryEdit->setText(text("summary"));
    for (QComboBox* c : {BgColorCombo, BorderColorCombo, BorderColorLightCombo, BorderColorDarkCombo})
        LoadColorValue(c);
}

void THTMLTableDialog::MoreColorsActionExecute(QComboBox* Target)
{
    // The dialog answers through WebColorDlg1Accept, which knows the box only from this field, so
    // it must be set before Execute.
    FColorTarget = Target;
    WebColorDlg1.SelectedColor = Target ? Target->currentText() : QString();
    WebColorDlg1.Execute();
}

void THTMLTableDialog::WebColorDlg1Accept(TWebColorDlg* Sender)
{
    QComboBox* combo = FColorTarget;
    if (!combo || !Sender) return;
    ColorComboEnter(combo);
    const QString chosen = Sender->SelectedColor;
    // Three steps: an entry spelled exactly alike is selected; otherwise a value with "#", such as
    // "#ff8800", goes in as free text; a name is then looked up without regard to case, so "red"
    // finds "Red". A name not in the list clears the selection.
    const int exact = combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (exact >= 0) {
        combo->setCurrentIndex(exact);
    } else if (chosen.contains(QLatin1Char('#'))) {
        combo->setCurrentIndex(-1);
        // Must follow the line above, since setting the index to -1 empties the edit text.
        combo->setEditText(chosen);
    } else {
        combo->setCurrentIndex(combo->findText(chosen, Qt::MatchFixedString));
    }
}

// The chosen file name is handed on as it is; GetAttribute makes it relative to Path when the
// value is read.
void THTMLTableDialog::BrowseImageActionAccept(const QString& FileName) { UpdateControl(BackgroundCombo, FileName); }
