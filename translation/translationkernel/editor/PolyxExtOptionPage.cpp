// The translation tools' options dialog: the four built-in pages, the pages
// of registered option-page classes, and applying or discarding on close.
#include "translationkernel/PolyxExtOptionPage.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxTypes.h"

#include "hostcontrols/PropControls.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace polyxextopt {

// One registered option-page class. The id is an opaque key that is only compared for equality,
// never dereferenced, and it may occur more than once in the list. The make function is called
// once for each dialog that opens, and the dialog takes over the page it returns.
struct PageEntry {
    const void* id;
    TPolyxOptionPageClass make;
};
// Null before initialization() and again after finalization(). The registration functions and the
// dialog constructor therefore test it first, and a registration made outside that span is dropped
// without a message.
std::vector<PageEntry>* gPages = nullptr;

// The index into this table is also the index of the palette button in buildColor() and the
// argument of PaletteClick(), so reordering the entries reorders the palette on screen.
const TColor kPaletteColors[16] = {clBlack,
                                   clMaroon,
                                   clGreen,
                                   clOlive,
                                   clNavy,
                                   RGBColor(128, 0, 128),
                                   RGBColor(0, 128, 128),
                                   clGray,
                                   clSilver,
                                   clRed,
                                   clLime,
                                   clYellow,
                                   clBlue,
                                   RGBColor(255, 0, 255),
                                   clAqua,
                                   clWhite};

// Used by both the colour sample and the font sample.
const QString kSampleText = QStringLiteral("AaBbYyZz");

// SaveSchemeAs() uses this to refuse the four names that ship with the tools. Case is ignored, so
// a name that differs from a built-in one only in capitals is refused too.
bool isBuiltInName(const QString& name)
{
    for (const QString* s : {&sColorSchemeClassic, &sColorSchemeDefault, &sColorSchemeOcean, &sColorSchemeTwilight})
        if (name.compare(*s, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QPixmap swatch(TColor color, int size)
{
    QPixmap p(size, size);
    p.fill(ColorToQColor(color));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // A one-pixel outline drawn by drawRect reaches one pixel beyond the given width and height,
    // hence size - 1. For a size of 14 the frame lies on pixels 0 and 13, and with 14 its right
    // and bottom edges would fall outside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return p;
}

// The colour sample: three boxes for edit, non-edit and selection colours,
// then one swatch per status role.
class SampleBox : public QWidget {
public:
    // Keeps a reference to the caller's list instead of a copy. The dialog passes FLines, so after
    // changing a colour it only has to call update() for the sample to show it.
    SampleBox(QWidget* parent, const QList<TPolyxColorLine>& lines) : QWidget(parent), lines_(lines)
    {
        setMinimumSize(300, 110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The code below reads the lines by fixed position, up to index 9, so nothing is painted
        // while the list is still short or empty.
        if (lines_.size() < PolyxColorCount) return;
        static const char* labels[3] = {"Edit field colors", "Non-edit field colors", "Selection colors"};
        const int half = width() / 2;
        // Each of the three rows holds a caption in its upper half and a colour box in its lower
        // half. At a height of 110 a row is 36 pixels: the caption takes 18, and the box 16,
        // starting 18 below the row's top.
        const int rowH = height() / 3;
        for (int i = 0; i < 3; ++i) {
            const QRect label(4, i * rowH, half - 8, rowH / 2);
            const QRect box(4, i * rowH + rowH / 2, half - 8, rowH / 2 - 2);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(labels[i]));
            p.fillRect(box, ColorToQColor(lines_[2 * i].Color));
            p.setPen(ColorToQColor(lines_[2 * i + 1].Color));
            p.drawText(box, Qt::AlignCenter, kSampleText);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(half, 0, half, height());
        const int statusH = height() / 4;
        for (int i = 0; i < 4; ++i) {
            const QRect sw(half + 6, i * statusH + 3, statusH - 6, statusH - 6);
            p.fillRect(sw, ColorToQColor(lines_[6 + i].Color));
            p.drawRect(sw);
            p.drawText(QRect(sw.right() + 5, i * statusH, width() - sw.right() - 5, statusH),
                       Qt::AlignLeft | Qt::AlignVCenter, lines_[6 + i].Text);
        }
    }

private:
    // Not owned. The list must stay at the same address for as long as this widget can be painted.
    const QList<TPolyxColorLine>& lines_;
};

} // namespace polyxextopt

using namespace polyxextopt;

// Optional hook for opening a repository file. When it is set, applyRepositoryFile() hands it the
// full path; otherwise the repository object loads the file directly.
std::function<void(const QString& fileName)> PolyxOpenRepositoryEntry;

// Adds the class at the end of the list, and that order decides the order of the extra tabs. An
// empty function is ignored, so the dialog can call each stored entry without testing it.
void RegisterOptionPage(const void* id, TPolyxOptionPageClass pageClass)
{
    if (gPages && pageClass) gPages->push_back({id, std::move(pageClass)});
}

namespace kx {
RegistrationHandle addPolyxOptionPage(const void* id, TPolyxOptionPageClass pageClass)
{
    // The same test as in RegisterOptionPage(), repeated here because a handle must not be
    // returned for an entry that was not added. Its release would otherwise remove another entry
    // registered under the same id.
    if (!gPages || !pageClass) return {};
    RegisterOptionPage(id, std::move(pageClass));
    return RegistrationHandle([id] { UnregisterOptionPage(id); });
}
} // namespace kx

// Removes the first entry with this id and stops. With ids A, B, A in the list, one call for A
// leaves B, A, so each registration needs its own removal. Dialogs that are already open keep the
// pages they made.
void UnregisterOptionPage(const void* id)
{
    if (!gPages) return;
    for (auto it = gPages->begin(); it != gPages->end(); ++it)
        if (it->id == id) {
            // The erase invalidates the iterator, so the function has to return here instead of
            // going on with the loop.
            gPages->erase(it);
            return;
        }
}

int RegisteredOptionPageCount() { return gPages ? int(gPages->size()) : 0; }

// Must run before the first registration, since pages offered earlier are not kept.
void PolyxExtOptionPage::initialization() { gPages = new std::vector<PageEntry>; }

void PolyxExtOptionPage::finalization()
{
    delete gPages;
    // Handles released after this point still call UnregisterOptionPage(), which finds the null
    // pointer and returns.
    gPages = nullptr;
}

// ---- creation ---------------------------------------------------------------------------------------------

TfrmPolyxExtOptionPage::TfrmPolyxExtOptionPage(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Translation Tools Options"));
    PageControl = new QTabWidget(this);
    tsPreferences = new QWidget;
    tsRepository = new QWidget;
    tsColor = new QWidget;
    tsFont = new QWidget;
    PageControl->addTab(tsPreferences, QStringLiteral("Preferences"));
    PageControl->addTab(tsRepository, QStringLiteral("Repository"));
    PageControl->addTab(tsColor, QStringLiteral("Color"));
    PageControl->addTab(tsFont, QStringLiteral("Font"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);

    // Working copies before the pages that show them.
    FFonts = std::make_unique<TPolyxGridFonts>();
    // Either global set may be null, in which case the working copy stays as constructed. The font
    // and colour pages edit only these copies. The globals change in ApplyFonts() and
    // ApplyColors(), so Cancel has nothing to undo for them.
    if (PolyxGridFonts) PolyxGridFonts->CopyTo(*FFonts);
    FSchemes = std::make_unique<TPolyxColorSchemes>();
    if (PolyxColorSchemes) FSchemes->Assign(*PolyxColorSchemes);

    buildPreferences();
    buildRepository();
    buildFont();
    // The controls were bound to their fields by the build functions above, before the stored
    // values were read. The UpdateControl() calls that follow bring the loaded values onto the
    // screen.
    if (PolyxINTOptionProps) PolyxINTOptionProps->LoadOptions();
    // At this point only the dialog's own check boxes are found, because the registered pages are
    // added further down and look after their own controls.
    for (auto* box : findChildren<TPropCheckBox*>()) box->UpdateControl();
    edEditorFilename->UpdateControl();
    cmbRepositoryFilename->UpdateControl();
    rgDuplicateAction->UpdateControl();
    rgMultipleFindAction->UpdateControl();
    // buildPreferences() creates these two boxes hidden, so outside the IDE their values are still
    // loaded and saved although the user never sees them.
    if (InIDE) {
        cbAutomaticallyCompileProjects->setVisible(true);
        cbShowTranslationManagerAfterRDW->setVisible(true);
        gbUpdaters->setTitle(QStringLiteral(" Resource DLL Wizard "));
        gbPolyxdesk->setTitle(QStringLiteral(" Translation Manager "));
    }
    buildColor();

    if (gPages) {
        // The loop walks the vector itself, so a page class must not register or unregister pages
        // while its page is being made. That would invalidate the iteration.
        for (const PageEntry& entry : *gPages) {
            QDialog* page = entry.make(this);
            if (!page) continue;
            // Passing the window flags along matters because setParent() without them resets the
            // flags. The page stays hidden for its whole life, as only its tab sheets are shown.
            page->setParent(this, page->windowFlags());
            page->hide();
            // Stored before the search for a tab control, so a page without one is still told the
            // result and deleted in the destructor.
            FPages << page;
            auto* tabs = page->findChild<QTabWidget*>();
            if (!tabs) continue;
            // Takes the first tab each time until none is left, which keeps the order. removeTab()
            // does not delete the sheet, and addTab() then makes PageControl its parent. From here
            // on the sheet lives in this dialog while its logic stays in the hidden page.
            while (tabs->count() > 0) {
                const QString text = tabs->tabText(0);
                QWidget* sheet = tabs->widget(0);
                tabs->removeTab(0);
                PageControl->addTab(sheet, text);
            }
        }
    }
    PageControl->setCurrentWidget(tsPreferences);
    // Connected after the start page is chosen, so building the dialog does not trigger it. When
    // the colour page comes up, the element list gets the focus and a current row, because a
    // palette click without one only beeps.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl->currentWidget() != tsColor) return;
        lbElements->setFocus();
        if (lbElements->currentRow() < 0 && lbElements->count() > 0) lbElements->setCurrentRow(0);
    });
}

namespace polyxextopt {
// Creates a check box tied to an option field. The field's address is stored, so the field must
// outlive the box. The parent needs a layout already, which groupIn() provides.
TPropCheckBox* boundBox(QWidget* parent, const QString& caption, TBooleanPropField& field)
{
    auto* box = new TPropCheckBox(parent);
    box->setText(caption);
    box->SetField(&field);
    parent->layout()->addWidget(box);
    return box;
}
// Adds a titled group with a vertical layout to a page. The page must have its own layout before
// the call, which is why the build functions create that first.
QGroupBox* groupIn(QWidget* page, const QString& title)
{
    auto* group = new QGroupBox(title, page);
    new QVBoxLayout(group);
    page->layout()->addWidget(group);
    return group;
}
} // namespace polyxextopt

void TfrmPolyxExtOptionPage::buildPreferences()
{
    // The options object must exist before the dialog is created, since the controls are bound to
    // its members here and in buildRepository().
    auto& o = *PolyxINTOptionProps;
    new QVBoxLayout(tsPreferences);
    gbUpdaters = groupIn(tsPreferences, QStringLiteral(" Updaters "));
    cbAutomaticallyQueryRepository =
        boundBox(gbUpdaters, QStringLiteral("&Automatically query repository"), o.AutomaticallyQueryRepository);
    cbAutomaticallyCompileProjects =
        boundBox(gbUpdaters, QStringLiteral("Automatically &compile projects"), o.AutomaticallyCompileProjects);
    cbShowTranslationManagerAfterRDW =
        boundBox(gbUpdaters, QStringLiteral("Show &Translation Manager after RDW"), o.ShowTranslationManagerAfterRDW);
    cbAutomaticallyCompileProjects->setVisible(false);
    cbShowTranslationManagerAfterRDW->setVisible(false);
    gbPolyxdesk = groupIn(tsPreferences, QStringLiteral(" Polyxdesk "));
    cbAutomaticQuoteStrings =
        boundBox(gbPolyxdesk, QStringLiteral("Automatically &quote strings"), o.AutomaticQuoteStrings);
    cbUseNewlyTranslated = boundBox(gbPolyxdesk, QStringLiteral("&Use 'NewlyTranslated' status"), o.UseNewlyTranslated);
    QGroupBox* misc = groupIn(tsPreferences, QStringLiteral(" Miscellaneous "));
    cbAutomaticSaveFiles = boundBox(misc, QStringLiteral("Aut&omatically save files"), o.AutomaticSaveFiles);
    cbHideEmptyItems = boundBox(misc, QStringLiteral("H&ide empty items"), o.HideEmptyItems);
    // Not made with groupIn(), because this group needs a horizontal row and a widget can hold
    // only one layout.
    auto* editor = new QGroupBox(QStringLiteral(" &External Editor "), tsPreferences);
    auto* row = new QHBoxLayout(editor);
    edEditorFilename = new TPropEdit(editor);
    edEditorFilename->SetField(&o.EditorFilename);
    btnEditor = new QPushButton(QStringLiteral("..."), editor);
    btnEditor->setObjectName(QStringLiteral("btnEditor"));
    row->addWidget(edEditorFilename);
    row->addWidget(btnEditor);
    tsPreferences->layout()->addWidget(editor);
    connect(btnEditor, &QPushButton::clicked, this, [this] { BrowseEditor(); });
}

void TfrmPolyxExtOptionPage::buildRepository()
{
    auto& o = *PolyxINTOptionProps;
    new QVBoxLayout(tsRepository);
    QGroupBox* group = groupIn(tsRepository, QStringLiteral(" Translation Repository "));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("File&name :"), group));
    cmbRepositoryFilename = new THistoryPropComboBox(group);
    // Bound to two things: the option that holds the file name, and the history manager's list of
    // earlier repository names.
    cmbRepositoryFilename->SetField(&o.RepositoryFilename, &o.PolyxHistoryManager, hlRepositoryFilename);
    btnRepositoryFilename = new QPushButton(QStringLiteral("..."), group);
    btnRepositoryFilename->setObjectName(QStringLiteral("btnRepositoryFilename"));
    row->addWidget(cmbRepositoryFilename, 1);
    row->addWidget(btnRepositoryFilename);
    // layout() returns the base class, which has no addLayout(). The cast holds because groupIn()
    // gives each group a QVBoxLayout.
    static_cast<QVBoxLayout*>(group->layout())->addLayout(row);
    connect(btnRepositoryFilename, &QPushButton::clicked, this, [this] { BrowseRepository(); });
    rgDuplicateAction = new TPropRadioGroup(tsRepository);
    rgDuplicateAction->setTitle(QStringLiteral(" Duplicate Action "));
    rgDuplicateAction->SetField(&o.AddToRepositoryDuplicateAction,
                                {QStringLiteral("&Skip"), QStringLiteral("&Add"), QStringLiteral("&Force Add"),
                                 QStringLiteral("&Replace"), QStringLiteral("&Display selection")});
    tsRepository->layout()->addWidget(rgDuplicateAction);
    rgMultipleFindAction = new TPropRadioGroup(tsRepository);
    rgMultipleFindAction->setTitle(QStringLiteral(" Multiple Find Action "));
    rgMultipleFindAction->SetField(
        &o.GetFromRepositoryMultipleFindAction,
        {QStringLiteral("S&kip"), QStringLiteral("&Use first"), QStringLiteral("D&isplay selection")});
    tsRepository->layout()->addWidget(rgMultipleFindAction);
}

void TfrmPolyxExtOptionPage::buildColor()
{
    auto* grid = new QGridLayout(tsColor);
    grid->addWidget(new QLabel(QStringLiteral("&Color Scheme:"), tsColor), 0, 0);
    cmbColorScheme = new QComboBox(tsColor);
    cmbColorScheme->setObjectName(QStringLiteral("cmbColorScheme"));
    grid->addWidget(cmbColorScheme, 0, 1);
    btnSaveAs = new QPushButton(QStringLiteral("&Save As"), tsColor);
    btnSaveAs->setToolTip(QStringLiteral("Save new color scheme"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), tsColor);
    btnRemove->setToolTip(QStringLiteral("Remove color scheme"));
    grid->addWidget(btnSaveAs, 0, 2);
    grid->addWidget(btnRemove, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("&Element:"), tsColor), 1, 0);
    lbElements = new QListWidget(tsColor);
    grid->addWidget(lbElements, 2, 0, 1, 2);
    auto* palette = new QWidget(tsColor);
    auto* cells = new QGridLayout(palette);
    for (int i = 0; i < 16; ++i) {
        auto* panel = new QPushButton(palette);
        panel->setFlat(true);
        panel->setAutoFillBackground(true);
        panel->setFixedSize(24, 24);
        panel->setStyleSheet(QStringLiteral("background-color: %1; border: 2px inset gray;")
                                 .arg(ColorToQColor(kPaletteColors[i]).name()));
        // Fills a grid of four by four row by row. Colour 6, for example, goes to row 1, column 2.
        cells->addWidget(panel, i / 4, i % 4);
        connect(panel, &QPushButton::clicked, this, [this, i] { PaletteClick(i); });
        Palette << panel;
    }
    grid->addWidget(palette, 2, 2, 1, 2);
    // FLines is still empty here. It is filled by the SelectScheme() call further down, and until
    // then the sample paints nothing.
    pbSample = new SampleBox(tsColor, FLines);
    grid->addWidget(new QLabel(QStringLiteral("Sample"), tsColor), 3, 0);
    grid->addWidget(pbSample, 4, 0, 1, 4);
    cbUseColors = new QCheckBox(QStringLiteral("&Use colors"), tsColor);
    grid->addWidget(cbUseColors, 5, 0, 1, 4);

    // Remembered so that ApplyColors() can tell SaveAll() whether the user switched the setting.
    // Without a global scheme set, colours count as in use.
    FOldUseColors = PolyxColorSchemes ? PolyxColorSchemes->UseColors : true;
    cbUseColors->setChecked(FOldUseColors);
    for (int i = 0; i < FSchemes->Count(); ++i) cmbColorScheme->addItem(FSchemes->GetColorScheme(i)->SchemeDisName);
    // A stored selection outside the list falls back to the first scheme: with four schemes, a
    // value of 7 becomes 0. With no schemes at all -1 is passed on, which selects nothing and
    // leaves Remove disabled.
    const int selected = FSchemes->Selected >= 0 && FSchemes->Selected < FSchemes->Count() ? FSchemes->Selected : 0;
    SelectScheme(FSchemes->Count() > 0 ? selected : -1);
    // The activated signal comes only from the user's choice. The setCurrentIndex() call inside
    // SelectScheme() therefore does not lead back into it.
    connect(cmbColorScheme, &QComboBox::activated, this, [this](int index) { SelectScheme(index); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { SaveSchemeAs(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveScheme(); });
}

void TfrmPolyxExtOptionPage::buildFont()
{
    auto* layout = new QVBoxLayout(tsFont);
    auto* group = new QGroupBox(QStringLiteral(" &Grid fonts "), tsFont);
    auto* inner = new QVBoxLayout(group);
    sgFonts = new QTableWidget(group);
    sgFonts->setColumnCount(3);
    sgFonts->setHorizontalHeaderLabels({sPolyxGridFontLabelLang, sPolyxGridFontLabelFont, sPolyxGridFontLabelSize});
    sgFonts->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFonts->verticalHeader()->hide();
    sgFonts->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    inner->addWidget(sgFonts);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Sample :"), group));
    pnlFontSample = new QLabel(kSampleText, group);
    pnlFontSample->setFrameShape(QFrame::Panel);
    row->addWidget(pnlFontSample, 1);
    btnFont = new QPushButton(QStringLiteral("&Font..."), group);
    row->addWidget(btnFont);
    inner->addLayout(row);
    layout->addWidget(group);
    fillFontGrid();
    // Table rows count from 0, while FRowLang keeps entry 0 for the header, so each table row is
    // passed on as row + 1.
    connect(sgFonts, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { showRowFont(row + 1); });
    connect(btnFont, &QPushButton::clicked, this, [this] { ChooseFont(); });
    if (sgFonts->rowCount() > 0) sgFonts->selectRow(0);
    showRowFont(1);
}

void TfrmPolyxExtOptionPage::fillFontGrid()
{
    // Languages by display name (case-sensitive locale order, equal names
    // in table order); the header row maps to language 0.
    FRowLang.assign(1, 0);
    // Holds language indices in display order, built by insertion. Each name goes behind those
    // that compare less or equal. If language 0 is English and language 1 is Czech, order ends as
    // 1, 0 and FRowLang as 0, 1, 0.
    std::vector<int> order;
    const int count = PolyxLanguages ? PolyxLanguages->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString name = PolyxLanguages->GetName(i);
        auto at = order.begin();
        while (at != order.end() && PolyxWideCompareStr(0, PolyxLanguages->GetName(*at), name) <= 0) ++at;
        order.insert(at, i);
    }
    FRowLang.insert(FRowLang.end(), order.begin(), order.end());
    sgFonts->setRowCount(int(order.size()));
    for (int r = 0; r < int(order.size()); ++r) {
        const std::uint32_t lcid = PolyxLanguages->GetLCID(order[std::size_t(r)]);
        TFont* f = FFonts->GetFont(lcid);
        sgFonts->setItem(r, 0, new QTableWidgetItem(PolyxLanguages->GetName(order[std::size_t(r)])));
        // A language without a font of its own gets empty cells. ChooseFont() fills them once a
        // font is picked.
        sgFonts->setItem(r, 1, new QTableWidgetItem(f ? f->Name : QString()));
        sgFonts->setItem(r, 2, new QTableWidgetItem(f ? QString::number(f->Size) : QString()));
    }
}

void TfrmPolyxExtOptionPage::showRowFont(int row)
{
    // Row 0 is the header, and a row past the end means there is no such language. Both leave the
    // sample label as it was.
    if (row < 1 || row >= int(FRowLang.size()) || !PolyxLanguages) return;
    TFont* f = FFonts->GetFont(PolyxLanguages->GetLCID(FRowLang[std::size_t(row)]));
    if (f) pnlFontSample->setFont(f->ToQFont());
}

int TfrmPolyxExtOptionPage::ActiveHelpContext() const
{
    QWidget* w = PageControl->currentWidget();
    if (w == tsPreferences) return hcPolyxOptionsPreferences;
    if (w == tsRepository) return hcPolyxOptionsRepository;
    if (w == tsColor) return hcPolyxOptionsColor;
    if (w == tsFont) return hcPolyxOptionsFont;
    // Tabs that came from registered page classes have no help topic here and give 0.
    return 0;
}

// ---- colour page ------------------------------------------------------------------------------------------

void TfrmPolyxExtOptionPage::loadElements(const TPolyxColorScheme& scheme)
{
    FLines.clear();
    // FLines is a working copy of the scheme's lines. Palette clicks change it, and
    // storeShownColors() writes it back. The list items are added in the same order, so a list row
    // is also an index into FLines.
    scheme.CopyTo(FLines);
    const int current = lbElements->currentRow();
    lbElements->clear();
    for (const TPolyxColorLine& line : FLines)
        lbElements->addItem(new QListWidgetItem(QIcon(swatch(line.Color, 14)), line.Text));
    if (current >= 0 && current < lbElements->count()) lbElements->setCurrentRow(current);
    pbSample->update();
}

// Writes the edited lines back into the scheme they were loaded from. Callers set FShownScheme to
// -1 first when the lines must not go back, as after saving under a new name or removing a scheme.
void TfrmPolyxExtOptionPage::storeShownColors()
{
    if (FShownScheme < 0 || FShownScheme >= FSchemes->Count()) return;
    FSchemes->GetColorScheme(FShownScheme)->LoadFrom(FLines);
}

void TfrmPolyxExtOptionPage::SelectScheme(int index)
{
    // Has to come before FShownScheme changes, otherwise the edits of the old scheme would be
    // written into the new one. Switching back and forth keeps unsaved colours in the working
    // copy.
    storeShownColors();
    FShownScheme = index;
    if (index >= 0 && index < FSchemes->Count()) {
        cmbColorScheme->setCurrentIndex(index);
        loadElements(*FSchemes->GetColorScheme(index));
        lbElements->setCurrentRow(0);
    }
    UpdateRemoveEnabled();
}

void TfrmPolyxExtOptionPage::UpdateRemoveEnabled()
{
    const bool builtIn =
        FShownScheme >= 0 && FShownScheme < FSchemes->Count() && FSchemes->GetColorScheme(FShownScheme)->IsOEM();
    // Requiring two schemes means one is left after a removal, so the SelectScheme(0) in
    // RemoveScheme() has something to show. Built-in schemes can be recoloured but not removed.
    btnRemove->setEnabled(FSchemes->Count() >= 2 && FShownScheme >= 0 && !builtIn);
}

void TfrmPolyxExtOptionPage::PaletteClick(int index)
{
    const int row = lbElements->currentRow();
    if (row < 0 || row >= FLines.size()) {
        QApplication::beep();
        return;
    }
    // Changes only the displayed lines. The scheme itself receives them when another scheme is
    // selected or the colours are applied.
    FLines[row].Color = kPaletteColors[index];
    lbElements->item(row)->setIcon(QIcon(swatch(FLines[row].Color, 14)));
    pbSample->update();
}

void TfrmPolyxExtOptionPage::SaveSchemeAs()
{
    // Declared outside the loop, so the next prompt starts from the refused name. The loop ends
    // with an accepted name, or returns when the user cancels. An empty name simply asks again.
    QString name;
    for (;;) {
        if (!InputQuery(QStringLiteral("Save New Color Scheme"), QStringLiteral("Enter name for the new color scheme:"),
                        name))
            return;
        if (name.isEmpty()) continue;
        if (isBuiltInName(name)) {
            MessageDlg(QStringLiteral("You cannot save over an original color scheme."), mtError, mbOK);
            continue;
        }
        break;
    }
    int existing = -1;
    // Compares with the registered name, not the one displayed, and ignores case. If several
    // match, the last one is kept, which is enough because only the fact that one exists is used.
    for (int i = 0; i < FSchemes->Count(); ++i)
        if (FSchemes->GetColorScheme(i)->SchemeRegName.compare(name, Qt::CaseInsensitive) == 0) existing = i;
    if (existing >= 0
        && MessageDlg(QStringLiteral("Color scheme \"%1\" already exists. Replace color scheme?").arg(name),
                      mtConfirmation, mbYesNo)
               != mrYes)
        return;
    auto scheme = std::make_unique<TPolyxColorScheme>(name, name);
    scheme->LoadFrom(FLines);
    const int index = FSchemes->Add(std::move(scheme));
    // An index at or past the end of the combo box means a scheme that is not listed yet. With
    // four items, a result of 4 adds a name, while a result of 2 refers to an entry already there.
    if (index >= cmbColorScheme->count()) cmbColorScheme->addItem(name);
    // The new scheme is the one on display; the old one keeps its colours.
    FShownScheme = -1;
    SelectScheme(index);
}

void TfrmPolyxExtOptionPage::RemoveScheme()
{
    // Refreshes the button and then uses its state as the test, so the rules for removal stay in
    // one place.
    UpdateRemoveEnabled();
    if (!btnRemove->isEnabled()) return;
    if (MessageDlg(QStringLiteral("Remove color scheme \"%1\"?").arg(cmbColorScheme->currentText()), mtConfirmation,
                   mbYesNo)
        != mrYes)
        return;
    const int index = FShownScheme;
    FSchemes->Delete(index);
    cmbColorScheme->removeItem(index);
    // After the deletion the next scheme has moved into this index. Without the reset,
    // SelectScheme() would store the removed scheme's colours into it.
    FShownScheme = -1;
    SelectScheme(0);
}

// ---- font page --------------------------------------------------------------------------------------------

void TfrmPolyxExtOptionPage::ChooseFont()
{
    if (!PolyxLanguages) return;
    QList<int> rows;
    for (const QModelIndex& i : sgFonts->selectionModel()->selectedRows()) rows << i.row() + 1;
    // Falls back to the current row when nothing is selected. The rows collected here count from 1
    // to match FRowLang, and the table calls below subtract 1 again.
    if (rows.isEmpty() && sgFonts->currentRow() >= 0) rows << sgFonts->currentRow() + 1;
    if (rows.isEmpty()) return;
    const int current = sgFonts->currentRow() >= 0 ? sgFonts->currentRow() + 1 : rows.first();
    // The dialog starts with the font of the current row, even when several rows are selected. If
    // that language has none, it starts with the dialog's own font.
    TFont* start = FFonts->GetFont(PolyxLanguages->GetLCID(FRowLang[std::size_t(current)]));
    QFontDialog dialog(start ? start->ToQFont() : font(), this);
    dialog.setWindowTitle(rows.size() == 1 ? QString(sPolyxGridFontDialogCaption)
                                                 .replace(QStringLiteral("%s"),
                                                          PolyxLanguages->GetName(FRowLang[std::size_t(rows.first())]))
                                           : QStringLiteral("Font"));
    if (ShowModalForm(&dialog) != mrOk) return;
    const QFont chosen = dialog.currentFont();
    for (int row : rows) {
        const std::uint32_t lcid = PolyxLanguages->GetLCID(FRowLang[std::size_t(row)]);
        TFont* f = FFonts->Add(lcid);
        f->Name = chosen.family();
        // pointSize() is -1 for a font whose size is set in pixels, and the old size is then kept.
        // Other sizes are held between 8 and 26, so 6 becomes 8 and 40 becomes 26.
        if (chosen.pointSize() > 0) f->Size = qBound(8, chosen.pointSize(), 26);
        f->Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u)
                   | (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
        sgFonts->item(row - 1, 1)->setText(f->Name);
        sgFonts->item(row - 1, 2)->setText(QString::number(f->Size));
    }
    showRowFont(current);
}

// ---- file buttons -----------------------------------------------------------------------------------------

void TfrmPolyxExtOptionPage::BrowseEditor()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open");
    dlg.Filter = QStringLiteral("Exe files (*.exe)|*.exe|All files (*.*)|*.*");
    dlg.FileName = edEditorFilename->text();
    if (!dlg.Execute()) return;
    edEditorFilename->setText(dlg.FileName);
    // Puts the chosen file into the bound option at once. Cancelling the options dialog reloads
    // the stored options and so drops it again.
    edEditorFilename->Commit();
}

void TfrmPolyxExtOptionPage::BrowseRepository()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Repository File");
    dlg.Filter = QStringLiteral("XML Translation Repository (*.tmx)|*.tmx|Translation Repository (*.rps)|*.rps");
    dlg.DefaultExt = QStringLiteral("tmx");
    // The option may hold a root macro instead of a real folder, and the file dialog needs the
    // expanded path.
    const QString current = PolyxExpandRootMacro(cmbRepositoryFilename->currentText());
    dlg.FileName = current;
    dlg.InitialDir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (!dlg.Execute()) return;
    // Sets only the text. The option receives it in ApplyPreferences(), after
    // applyRepositoryFile() has shortened it again.
    cmbRepositoryFilename->setCurrentText(dlg.FileName);
}

// ---- applying ---------------------------------------------------------------------------------------------

void TfrmPolyxExtOptionPage::applyRepositoryFile()
{
    // The name is looked for in three steps: the text in the box, then the file now open, then the
    // option's default. If all are empty, no repository is opened.
    QString name = PolyxExpandRootMacro(cmbRepositoryFilename->currentText().trimmed());
    const QString open = PolyxRepositoryGetFileName();
    if (name.isEmpty()) name = open;
    if (name.isEmpty() && PolyxINTOptionProps)
        name = PolyxExpandRootMacro(PolyxINTOptionProps->RepositoryFilename.Default());
    if (!name.isEmpty()) {
        // Made absolute and cleaned so the comparison with the open file works on a full path. A
        // name without an extension gets one: data/main ends in main.tmx, while main.rps stays as
        // it is.
        name = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
        if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".tmx");
        if (name != open) {
            // Unsaved entries of the old repository are written before another file takes its
            // place. An exception from saving or loading leaves this function and is shown by
            // apply().
            if (PolyxRepositoryModified()) PolyxRepositorySave();
            if (PolyxOpenRepositoryEntry) PolyxOpenRepositoryEntry(name);
            else PolyxRepositoryGetRepository()->Load(name);
        }
    }
    // Turns the root folder back into its macro. This has to happen before ApplyPreferences()
    // commits the box, so the stored option holds the short form.
    cmbRepositoryFilename->setCurrentText(PolyxCollapseRootMacro(cmbRepositoryFilename->currentText()));
}

void TfrmPolyxExtOptionPage::ApplyPreferences()
{
    auto& o = *PolyxINTOptionProps;
    // Text typed without leaving the field may not have reached its option yet, so both boxes are
    // committed before the options are saved.
    edEditorFilename->Commit();
    cmbRepositoryFilename->Commit();
    o.SaveOptions();
    // The status given to translated entries is a global derived from this option, so it has to be
    // set again whenever the option may have changed.
    TranslatedStatus = o.UseNewlyTranslated.Value() ? rsNewlyTranslated : rsTranslated;
}

void TfrmPolyxExtOptionPage::ApplyColors()
{
    // Collects the last palette clicks, which so far exist only in FLines, before the schemes are
    // copied.
    storeShownColors();
    if (PolyxColorSchemes) {
        PolyxColorSchemes->Assign(*FSchemes);
        // Set after Assign(), because the dialog tracks the choice in the combo box and does not
        // update Selected in its working copy.
        PolyxColorSchemes->Selected = cmbColorScheme->currentIndex();
        PolyxColorSchemes->UseColors = cbUseColors->isChecked();
        PolyxColorSchemes->SaveAll(cbUseColors->isChecked() != FOldUseColors);
    }
}

void TfrmPolyxExtOptionPage::ApplyFonts()
{
    if (PolyxGridFonts) {
        // Merges the working copy into the shared set, saves it, and only then announces the
        // change. Open grids register a handler with this object that works out their row height
        // again.
        PolyxGridFonts->Merge(*FFonts);
        PolyxGridFonts->SaveAll();
        PolyxGridFonts->FontChanged();
    }
}

void TfrmPolyxExtOptionPage::apply()
{
    edEditorFilename->Commit();
    // A repository that cannot be opened is reported, and the other settings are still applied.
    // The repository step comes first because it rewrites the file name that ApplyPreferences()
    // then stores.
    try {
        applyRepositoryFile();
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    ApplyPreferences();
    ApplyColors();
    ApplyFonts();
}

TfrmPolyxExtOptionPage::~TfrmPolyxExtOptionPage()
{
    // Turns Qt's dialog result into the modal codes used here. Any code other than mrOk counts as
    // a refusal for the extra pages.
    const int modal = result() == QDialog::Accepted ? mrOk : result() == QDialog::Rejected ? mrCancel : result();
    // Passed on before anything is applied or deleted, since the pages read their result while
    // being destroyed.
    for (QDialog* page : FPages) page->setResult(modal == mrOk ? QDialog::Accepted : QDialog::Rejected);
    try {
        // With ApplyOnClose off, neither branch runs: nothing is applied and the options are not
        // reloaded. The owner then has to call ApplyPreferences(), ApplyColors() and ApplyFonts()
        // before the dialog goes.
        if (!ApplyOnClose) {
            // The owner applies the parts itself.
        } else if (modal == mrOk && PolyxINTOptionProps) apply();
        else if (PolyxINTOptionProps) PolyxINTOptionProps->LoadOptions();
    } catch (const std::exception&) {
        // A destructor reports nothing more; the stored options stay.
    }
    // The extra pages decide in their own destructors, before the tabs
    // they gave away go with this dialog.
    for (QDialog* page : FPages) delete page;
    FPages.clear();
}
