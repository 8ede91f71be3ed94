// The Table Properties dialog (IDEToDoTableDlg.h).
#include "tasklist/IDEToDoTableDlg.h"

#include "hostbrowserhost/BrowserHost.h"
#include "hostcore/Folders.h"
#include "loom/Controls.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "webbrowser/WebBrowserEx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds and runs a modal dialog that edits a working copy of the to-do HTML table and previews it
// in an embedded browser. ReadData copies the shared table into FTempTable and its columns into
// FColumns; FColumn points at the copy whose values the column page shows. Edits travel from the
// controls to FColumn when the selection changes, to FTempTable in Apply, and to the shared table
// in SaveData, which Edit calls after OK. FFilling is set while code fills the controls, so that
// their signals are not taken for user edits. One instance is made on demand.
TTableOptionsDlg*& tdDialog()
{
    static TTableOptionsDlg* dialog = nullptr;
    return dialog;
}

// The label carries its colour in this dynamic property, because the style sheet holds only the
// converted screen colour and the original number could not be read back from it.
const char* const tdColorProperty = "kxColor";

std::uint32_t tdColorOf(const QLabel* Panel) { return Panel->property(tdColorProperty).toUInt(); }

void tdSetColor(QLabel* Panel, std::uint32_t Color)
{
    Panel->setProperty(tdColorProperty, Color);
    // The qint32 step keeps the sign: a colour with its top bit set, such as 0xFF00000F, reaches
    // ColorToScreen as -16777201 and not as a large positive number.
    const QColor c = ColorToScreen(qint64(qint32(Color)));
    Panel->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

// Button ids are the positions in Items, and callers cast them straight to and from THAlignment
// and TVAlignment, so the order of the captions has to follow the order of those enums. The box
// and the group share one object name, and the buttons add their index to it, as in rgAlign0.
QButtonGroup* tdRadioGroup(QWidget* Parent, QLayout* Into, const QString& Name, const QString& Caption,
                           const QStringList& Items)
{
    auto* box = new QGroupBox(Caption, Parent);
    box->setObjectName(Name);
    auto* l = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(Name);
    for (int i = 0; i < Items.size(); ++i) {
        auto* r = new QRadioButton(Items[i], box);
        r->setObjectName(Name + QString::number(i));
        l->addWidget(r);
        group->addButton(r, i);
    }
    Into->addWidget(box);
    return group;
}

void tdCheck(QButtonGroup* Group, int Index)
{
    if (QAbstractButton* b = Group->button(Index)) b->setChecked(true);
}

} // namespace

TTableOptionsDlg::TTableOptionsDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TableOptionsDlg"));
    setWindowTitle(QStringLiteral("Table Properties"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(757, 420);
    auto* main = new QHBoxLayout(this);

    // Left: the pages and the buttons.
    auto* tabHost = new QWidget(this);
    tabHost->setObjectName(QStringLiteral("pTabHost"));
    tabHost->setFixedWidth(361);
    auto* left = new QVBoxLayout(tabHost);
    PageControl = new QTabWidget(tabHost);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    left->addWidget(PageControl);
    // textEdited fires for typing but not for setText, so filling an edit from code never enables
    // Apply. A MaxLength of 0 leaves Qt's own limit in place.
    auto edit = [this](QWidget* Page, QFormLayout* Form, const char* Name, const char* Caption, int MaxLength = 0) {
        auto* e = new QLineEdit(Page);
        e->setObjectName(QString::fromLatin1(Name));
        if (MaxLength > 0) e->setMaxLength(MaxLength);
        Form->addRow(QString::fromLatin1(Caption), e);
        connect(e, &QLineEdit::textEdited, this, [this] { changed(); });
        return e;
    };
    auto colorRow = [](QWidget* Page, QFormLayout* Form, const char* Panel, const char* Button, const char* Caption,
                       QLabel*& P, QPushButton*& B) {
        auto* row = new QHBoxLayout;
        P = new QLabel(Page);
        P->setObjectName(QString::fromLatin1(Panel));
        P->setFixedSize(40, 20);
        B = new QPushButton(QStringLiteral("..."), Page);
        B->setObjectName(QString::fromLatin1(Button));
        B->setFixedWidth(30);
        row->addWidget(P);
        row->addWidget(B);
        row->addStretch();
        Form->addRow(QString::fromLatin1(Caption), row);
    };

    auto* tsTable = new QWidget(PageControl);
    tsTable->setObjectName(QStringLiteral("tsTable"));
    auto* tableForm = new QFormLayout(tsTable);
    eTableCaption = edit(tsTable, tableForm, "eTableCaption", "&Caption:");
    eTableBorder = edit(tsTable, tableForm, "eTableBorder", "&Border Width:", 2);
    eTableWidth = edit(tsTable, tableForm, "eTableWidth", "&Width (Percent):");
    eCellSpacing = edit(tsTable, tableForm, "eCellSpacing", "Cell &Spacing:");
    eCellPadding = edit(tsTable, tableForm, "eCellPadding", "Cell &Padding:");
    colorRow(tsTable, tableForm, "pBackColor", "btnColor", "Background C&olor:", pBackColor, btnColor);
    auto* tableRadios = new QVBoxLayout;
    rgTableAlignment =
        tdRadioGroup(tsTable, tableRadios, QStringLiteral("rgTableAlignment"), QStringLiteral("Alignment"),
                     {QStringLiteral("&Left"), QStringLiteral("&Right"), QStringLiteral("Ce&nter")});
    tableForm->addRow(tableRadios);
    PageControl->addTab(tsTable, QStringLiteral("Table"));

    auto* tsColumns = new QWidget(PageControl);
    tsColumns->setObjectName(QStringLiteral("tsColumns"));
    auto* colForm = new QFormLayout(tsColumns);
    ColList = new QListWidget(tsColumns);
    ColList->setObjectName(QStringLiteral("ColList"));
    ColList->setMaximumHeight(90);
    colForm->addRow(QStringLiteral("&Column:"), ColList);
    auto* radios = new QHBoxLayout;
    rgAlign = tdRadioGroup(tsColumns, radios, QStringLiteral("rgAlign"), QStringLiteral("Alignment"),
                           {QStringLiteral("&Left"), QStringLiteral("&Right"), QStringLiteral("Ce&nter ")});
    rgVAlign = tdRadioGroup(tsColumns, radios, QStringLiteral("rgVAlign"), QStringLiteral("Vertical Alignment"),
                            {QStringLiteral("To&p"), QStringLiteral("Mi&ddle"), QStringLiteral("Botto&m")});
    colForm->addRow(radios);
    eColFontSize = edit(tsColumns, colForm, "eColFontSize", "&Size:");
    eFontFace = edit(tsColumns, colForm, "eFontFace", "&Face:", 30);
    colorRow(tsColumns, colForm, "pFontColor", "btnColColor", "C&olor:", pFontColor, btnColColor);
    auto check = [this](QWidget* Page, QFormLayout* Form, const char* Name, const char* Caption) {
        auto* c = new QCheckBox(QString::fromLatin1(Caption), Page);
        c->setObjectName(QString::fromLatin1(Name));
        Form->addRow(c);
        // Unlike textEdited, toggled also fires when setChecked changes the box from code; the
        // FFilling test in changed() is what keeps showColumn from enabling Apply.
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
        return c;
    };
    cbBold = check(tsColumns, colForm, "cbBold", "&Bold");
    cbItalic = check(tsColumns, colForm, "cbItalic", "&Italic");
    eColTitle = edit(tsColumns, colForm, "eColTitle", "&Title:");
    eColWidth = edit(tsColumns, colForm, "eColWidth", "&Width (Percent):");
    eColHeight = edit(tsColumns, colForm, "eColHeight", "Hei&ght (Pixels):");
    cbWrapText = check(tsColumns, colForm, "cbWrapText", "Wrap Te&xt");
    cbVisible = check(tsColumns, colForm, "cbVisible", "&Visible");
    PageControl->addTab(tsColumns, QStringLiteral("Columns"));
    for (QButtonGroup* g : {rgTableAlignment, rgAlign, rgVAlign})
        connect(g, &QButtonGroup::idClicked, this, [this] { changed(); });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* Name, const char* Caption) {
        auto* b = new QPushButton(QString::fromLatin1(Caption), tabHost);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPreview = button("btnPreview", "Pre&view >>");
    btnPreview->hide();
    btnOK = button("btnOK", "OK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel", "Cancel");
    btnHelp = button("btnHelp", "Help");
    btnApply = button("btnApply", "&Apply");
    btnApply->setEnabled(false);
    left->addLayout(buttons);
    main->addWidget(tabHost);

    // Right: the preview.
    auto* ieHost = new QWidget(this);
    ieHost->setObjectName(QStringLiteral("pIEHost"));
    auto* right = new QVBoxLayout(ieHost);
    auto* panel2 = new QLabel(QStringLiteral("Loading..."), ieHost);
    panel2->setObjectName(QStringLiteral("Panel2"));
    right->addWidget(panel2);
    Browser = new TWebBrowserEx;
    Browser->SetName(QStringLiteral("Browser"));
    Browser->SetUserMode(true);
    right->addWidget(Browser->Widget(), 1);
    main->addWidget(ieHost, 1);
    Browser->OnDocumentComplete = [this](TWebBrowserEx* B, const QString&) {
        SetWebBrowserUIHandler(B);
        FHaveUIHandler = true;
    };
    Browser->OnDownloadComplete = [panel2](TWebBrowserEx*) { panel2->hide(); };

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnColor, &QPushButton::clicked, this, [this] { chooseColor(pBackColor, FTempTable->BColor); });
    connect(btnColColor, &QPushButton::clicked, this,
            [this] { chooseColor(pFontColor, FColumn ? FColumn->Font().Color : 0); });
    // Clearing and refilling the list moves the current row as well; without the guard
    // ColListClick would run in the middle of ReadData.
    connect(ColList, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling) ColListClick();
    });
    // Connected after the tabs are added, because the first addTab emits currentChanged and
    // fillTableControls needs FTempTable, which is created further down. On the column page
    // ColListClick stores and reshows the same column, so text that is no number gives way to the
    // last value that was.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int Page) {
        if (Page == 0) fillTableControls();
        else ColListClick();
    });

    FFileName = fnTempDir() + QStringLiteral("/ToDoTable.html");
    FTempTable = std::make_unique<THTMLTable>();
    for (int i = 0; i < THTMLTable::ColumnCount; ++i)
        FColumns[size_t(i)] = std::make_unique<THTMLColumn>(nullptr, QString());
    ReadData();
    FDefaultWidth = width();
}

TTableOptionsDlg::~TTableOptionsDlg()
{
    // The callbacks capture this and a child label. They are cleared first so that nothing the
    // browser raises while being deleted can reach a dialog already coming apart.
    Browser->OnDocumentComplete = nullptr;
    Browser->OnDownloadComplete = nullptr;
    delete Browser;
}

void TTableOptionsDlg::changed()
{
    if (!FFilling) btnApply->setEnabled(true);
}

void TTableOptionsDlg::chooseColor(QLabel* Panel, std::uint32_t Start)
{
    const QColor start = ColorToScreen(qint64(qint32(Start)));
    const QColor c = QColorDialog::getColor(start, this);
    if (!c.isValid()) return;
    // Red goes in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or
    // 0x0080FF.
    tdSetColor(Panel, std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16);
    btnApply->setEnabled(true);
}

void TTableOptionsDlg::ReadData()
{
    FFilling = true;
    if (THTMLTable* shared = Table()) shared->AssignTo(*FTempTable);
    ColList->clear();
    for (int i = 0; i < THTMLTable::ColumnCount; ++i) {
        THTMLColumn* src = FTempTable->Column(i);
        src->AssignTo(*FColumns[size_t(i)]);
        FColumns[size_t(i)]->SetColType(src->ColType());
        ColList->addItem(src->RefString());
    }
    // Cleared before ColListClick runs, since that first stores the controls into FColumn, and the
    // controls still hold values from before the reload.
    FColumn = nullptr;
    ColList->setCurrentRow(0);
    FFilling = false;
    ColListClick();
}

// Runs only after OK, when Apply has already brought FTempTable up to date. A missing shared table
// is created first, and the options are written once it holds the new values.
void TTableOptionsDlg::SaveData()
{
    THTMLTable* shared = Table() ? Table() : CreateSharedTable();
    FTempTable->AssignTo(*shared);
    WriteTableOptions();
}

void TTableOptionsDlg::fillTableControls()
{
    FFilling = true;
    eTableCaption->setText(FTempTable->Caption);
    eTableBorder->setText(QString::number(FTempTable->Border));
    eTableWidth->setText(QString::number(FTempTable->Width));
    eCellSpacing->setText(QString::number(FTempTable->CellSpacing));
    eCellPadding->setText(QString::number(FTempTable->CellPadding));
    tdSetColor(pBackColor, FTempTable->BColor);
    tdCheck(rgTableAlignment, int(FTempTable->Align));
    FFilling = false;
}

// Copies the column controls into C; a number that doesn't parse is skipped and C keeps its old
// one. With a width of 30 and "abc" typed, SetWidth isn't called and the next showColumn puts 30
// back.
void TTableOptionsDlg::storeColumn(THTMLColumn* C)
{
    C->SetTitle(eColTitle->text());
    C->SetWrap(cbWrapText->isChecked());
    C->SetVisible(cbVisible->isChecked());
    // checkedId is -1 while no button is checked; qMax turns that into 0, the first choice.
    C->SetVAlign(TVAlignment(qMax(0, rgVAlign->checkedId())));
    C->SetAlign(THAlignment(qMax(0, rgAlign->checkedId())));
    int v = 0;
    if (TryStrToInt(eColWidth->text(), v)) C->SetWidth(v);
    if (TryStrToInt(eColHeight->text(), v)) C->SetHeight(v);
    THTMLFont f = C->Font();
    if (TryStrToInt(eColFontSize->text(), v)) f.Size = v;
    f.Face = eFontFace->text().toLatin1().left(30);
    f.Bold = cbBold->isChecked();
    f.Italic = cbItalic->isChecked();
    f.Color = tdColorOf(pFontColor);
    C->SetFont(f);
}

void TTableOptionsDlg::showColumn(THTMLColumn* C)
{
    FFilling = true;
    eColTitle->setText(C->Title());
    eColWidth->setText(QString::number(C->Width()));
    eColHeight->setText(QString::number(C->Height()));
    tdCheck(rgAlign, int(C->Align()));
    tdCheck(rgVAlign, qMin(int(C->VAlign()), 2)); // baseline is kept, not offered
    cbVisible->setChecked(C->Visible());
    const THTMLFont f = C->Font();
    eColFontSize->setText(QString::number(f.Size));
    eFontFace->setText(QString::fromLatin1(f.Face));
    cbBold->setChecked(f.Bold);
    cbItalic->setChecked(f.Italic);
    cbWrapText->setChecked(C->Wrap());
    tdSetColor(pFontColor, f.Color);
    FFilling = false;
}

// Stores the column being left before showing the new one, so edits survive a switch of rows.
// FColumn has to change between the two steps: storeColumn must see the old column while the
// controls still show it. A row of -1, as in an empty list, leaves FColumn null and the controls
// unchanged.
void TTableOptionsDlg::ColListClick()
{
    if (FColumn) storeColumn(FColumn);
    const int row = ColList->currentRow();
    FColumn = row >= 0 && row < THTMLTable::ColumnCount ? FColumns[size_t(row)].get() : nullptr;
    if (FColumn) showColumn(FColumn);
}

// Brings FTempTable up to date; the shared table isn't touched. The table numbers go through
// StrToInt, which raises on empty text or "abc", unlike the lenient TryStrToInt of storeColumn, so
// callers have to catch Exception.
void TTableOptionsDlg::Apply()
{
    if (FColumn) storeColumn(FColumn);
    for (int i = 0; i < THTMLTable::ColumnCount; ++i) FColumns[size_t(i)]->AssignTo(*FTempTable->Column(i));
    // Every number is converted before anything is stored: a bad one
    // raises with the table as it was.
    const int border = StrToInt(eTableBorder->text());
    const int width = StrToInt(eTableWidth->text());
    const int spacing = StrToInt(eCellSpacing->text());
    const int padding = StrToInt(eCellPadding->text());
    FTempTable->Caption = eTableCaption->text();
    FTempTable->Border = border;
    FTempTable->Width = width;
    FTempTable->CellSpacing = spacing;
    FTempTable->CellPadding = padding;
    FTempTable->Align = THAlignment(qMax(0, rgTableAlignment->checkedId()));
    FTempTable->BColor = tdColorOf(pBackColor);
}

void TTableOptionsDlg::Preview()
{
    FTempTable->SaveToFile(FFileName);
    Browser->Navigate(FFileName);
}

void TTableOptionsDlg::FormShow()
{
    PageControl->setCurrentIndex(0);
    // setCurrentIndex emits nothing when page 0 is already current, so the controls are filled
    // here explicitly.
    fillTableControls();
    setMinimumWidth(FDefaultWidth);
    btnApply->setEnabled(false);
    try {
        Apply();
        Preview();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

void TTableOptionsDlg::btnApplyClick()
{
    try {
        Apply();
        Preview();
        btnApply->setEnabled(false);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// Only a successful Apply leads to done(mrOk), the result that makes Edit save.
void TTableOptionsDlg::btnOKClick()
{
    try {
        Apply();
    } catch (const Exception&) {
        return; // stays open
    }
    done(mrOk);
}

// QDialog routes Esc and the window's close button through reject to this virtual method, so the
// cleanup runs for those as well as for OK and Cancel. It has to end in QDialog::done, which hides
// the dialog and sets its result.
void TTableOptionsDlg::done(int Result)
{
    // The form's close: the shown column dropped, the preview file gone.
    FColumn = nullptr;
    if (QFile::exists(FFileName)) QFile::remove(FFileName);
    QDialog::done(Result);
}

// ReadData comes first, since FormShow applies and previews what it loaded. On any result but mrOk
// the shared table stays as it was.
void TTableOptionsDlg::Edit()
{
    ReadData();
    FormShow();
    if (ShowModalForm(this, 6044) == mrOk) SaveData();
}

TTableOptionsDlg* TableOptionsDlg()
{
    if (!tdDialog()) tdDialog() = new TTableOptionsDlg;
    return tdDialog();
}

// exchange empties the pointer before the delete, so a second call deletes null, which does
// nothing, and a later TableOptionsDlg creates a new dialog.
void FreeTableOptionsDlg() { delete std::exchange(tdDialog(), nullptr); }
