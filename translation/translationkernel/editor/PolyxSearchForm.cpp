// The "Search" dialog: its two pages, the fonts of the pattern boxes, the
// validation of OK, the per-type column lists kept in step, the stored
// choices, the search in files over the workspace tree, the docking of the
// results, and the singletons' start and end.
#include "translationkernel/PolyxSearchForm.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxSearchResults.h"
#include "translationkernel/PolyxSelectFontDlg.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxTranslatorForm.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "hostcore/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Runs the two-page search dialog and carries out the search in files. ShowSearchDlg() shows the
// form modally, and OkClick() closes it with mrOk only when the active page validates; for the
// Find page the result simply goes back to the caller, while for Find in Files SearchInFiles()
// walks the workspace tree and each hit passes through FoundInFile() to the results window.
// InitSearchInFilesListBoxes() has to fill the type lists before that page can validate, and
// FreeListBoxes() stores the choices and empties them afterwards. Row i of chklboxFileType and
// FTypes[i] describe the same file type, and nearly all the list code depends on that pairing.
TfrmPolyxSearchForm* frmPolyxSearchForm = nullptr;

namespace polyxsearchform {

const QString sAtLeastOneItem = QStringLiteral("At least one item must be selected");
const QString sSearchBlank = QStringLiteral("Search string cannot be blank");
const QString sAtLeastOneType = QStringLiteral("At least one file type must be checked");
const QString sTypeNeedsField = QStringLiteral("File type %1 must have at least one field checked");
const QString sNotFound = QStringLiteral("Search string '%1' not found");
const char* const kSyncRole = "polyxSync";

// Counts the ancestors, so a top-level item has depth 0, as does null. The search treats items at
// depth 3, those with three ancestors, as the file nodes.
int depthOf(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent()) ++depth;
    return depth;
}

// An item counts as below itself, so a scope node is included in its own search.
bool isBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

void setAll(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// True for an empty list as well, which makes CheckAllCaption() offer "Uncheck all" there.
bool allChecked(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked) return false;
    return true;
}

bool anyChecked(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) return true;
    return false;
}

// The item joins the list before its flags and state are set, so a connected itemChanged handler
// would fire for each new row. InitSearchInFilesListBoxes() therefore fills a list first and
// connects it afterwards.
QListWidgetItem* checkItem(QListWidget* list, const QString& text, bool checked)
{
    auto* it = new QListWidgetItem(text, list);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return it;
}

} // namespace polyxsearchform

using namespace polyxsearchform;

// ---- construction -------------------------------------------------------------------------------

TfrmPolyxSearchForm::TfrmPolyxSearchForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Search"));
    setObjectName(QStringLiteral("frmPolyxSearchForm"));
    auto* outer = new QVBoxLayout(this);
    pgctrlSearch = new QTabWidget(this);
    pgctrlSearch->setObjectName(QStringLiteral("pgctrlSearch"));
    outer->addWidget(pgctrlSearch, 1);

    // Find.
    tabSearch = new QWidget;
    tabSearch->setObjectName(QStringLiteral("tabSearch"));
    auto* find = new QVBoxLayout(tabSearch);
    auto* patternRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Text to find:"), tabSearch);
    cmboxSearchText = new TPolyxHistoryComboBox(tabSearch);
    cmboxSearchText->setObjectName(QStringLiteral("cmboxSearchText"));
    cmboxSearchText->setEditable(true);
    label->setBuddy(cmboxSearchText);
    btnSearchFont = new QToolButton(tabSearch);
    btnSearchFont->setText(QStringLiteral("F"));
    patternRow->addWidget(label);
    patternRow->addWidget(cmboxSearchText, 1);
    patternRow->addWidget(btnSearchFont);
    find->addLayout(patternRow);
    auto* options = new QGroupBox(QStringLiteral("Options"), tabSearch);
    auto* optionsLayout = new QVBoxLayout(options);
    chkboxCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), options);
    chkboxWholeWordsOnly = new QCheckBox(QStringLiteral("&Whole words only"), options);
    chkboxIgnorePickLetters = new QCheckBox(QStringLiteral("&Ignore pick letters"), options);
    for (QCheckBox* c : {chkboxCaseSensitive, chkboxWholeWordsOnly, chkboxIgnorePickLetters})
        optionsLayout->addWidget(c);
    auto* scope = new QGroupBox(QStringLiteral("Scope"), tabSearch);
    auto* scopeLayout = new QVBoxLayout(scope);
    rbGlobal = new QRadioButton(QStringLiteral("&Global"), scope);
    rbSelectedRows = new QRadioButton(QStringLiteral("&Selected rows"), scope);
    rbGlobal->setChecked(true);
    scopeLayout->addWidget(rbGlobal);
    scopeLayout->addWidget(rbSelectedRows);
    auto* columns = new QGroupBox(QStringLiteral("C&olumns"), tabSearch);
    auto* columnsLayout = new QVBoxLayout(columns);
    chklboxColumns = new QListWidget(columns);
    chklboxColumns->setObjectName(QStringLiteral("chklboxColumns"));
    columnsLayout->addWidget(chklboxColumns);
    auto* findRow = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(scope);
    findRow->addLayout(left);
    findRow->addWidget(columns, 1);
    find->addLayout(findRow, 1);
    pgctrlSearch->addTab(tabSearch, QStringLiteral("Find"));

    // Find in Files.
    tabSearchInFiles = new QWidget;
    tabSearchInFiles->setObjectName(QStringLiteral("tabSearchInFiles"));
    auto* files = new QVBoxLayout(tabSearchInFiles);
    auto* filePatternRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("&Text to find:"), tabSearchInFiles);
    cmboxFileSearchText = new TPolyxHistoryComboBox(tabSearchInFiles);
    cmboxFileSearchText->setObjectName(QStringLiteral("cmboxFileSearchText"));
    cmboxFileSearchText->setEditable(true);
    fileLabel->setBuddy(cmboxFileSearchText);
    btnFileSearchFont = new QToolButton(tabSearchInFiles);
    btnFileSearchFont->setText(QStringLiteral("F"));
    filePatternRow->addWidget(fileLabel);
    filePatternRow->addWidget(cmboxFileSearchText, 1);
    filePatternRow->addWidget(btnFileSearchFont);
    files->addLayout(filePatternRow);
    auto* where = new QGroupBox(QStringLiteral("Where"), tabSearchInFiles);
    auto* whereLayout = new QVBoxLayout(where);
    rbProject = new QRadioButton(QStringLiteral("Search files in &project"), where);
    rbAllProjects = new QRadioButton(QStringLiteral("Search in &all projects"), where);
    rbNode = new QRadioButton(QStringLiteral("Search in &node"), where);
    rbProject->setChecked(true);
    for (QRadioButton* r : {rbProject, rbAllProjects, rbNode}) whereLayout->addWidget(r);
    files->addWidget(where);
    auto* types = new QGroupBox(QStringLiteral("&File types"), tabSearchInFiles);
    auto* typesLayout = new QVBoxLayout(types);
    auto* split = new QSplitter(Qt::Horizontal, types);
    chklboxFileType = new QListWidget(split);
    chklboxFileType->setObjectName(QStringLiteral("chklboxFileType"));
    pnlFields = new QWidget(split);
    pnlFields->setObjectName(QStringLiteral("pnlFields"));
    // Holds one column list per file type and shows the one belonging to the selected type; the
    // lists are added later by InitSearchInFilesListBoxes().
    new QStackedLayout(pnlFields);
    typesLayout->addWidget(split, 1);
    chkboxSynchronize = new QCheckBox(QStringLiteral("Keep check lists &synchronized"), types);
    typesLayout->addWidget(chkboxSynchronize);
    files->addWidget(types, 1);
    auto* fileOptions = new QGroupBox(QStringLiteral("Options"), tabSearchInFiles);
    auto* fileOptionsLayout = new QVBoxLayout(fileOptions);
    chkboxFileCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), fileOptions);
    chkboxFileWholeWordsOnly = new QCheckBox(QStringLiteral("&Whole words only"), fileOptions);
    chkboxFileIgnorePickLetters = new QCheckBox(QStringLiteral("&Ignore pick letters"), fileOptions);
    for (QCheckBox* c : {chkboxFileCaseSensitive, chkboxFileWholeWordsOnly, chkboxFileIgnorePickLetters})
        fileOptionsLayout->addWidget(c);
    files->addWidget(fileOptions);
    pgctrlSearch->addTab(tabSearchInFiles, QStringLiteral("Find in Files"));
    tabSearch->setProperty("Tag", 0);
    tabSearchInFiles->setProperty("Tag", 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    for (QPushButton* b : {btnOK, btnCancel, btnHelp}) buttons->addWidget(b);
    outer->addLayout(buttons);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(helpContext()); });
    QObject::connect(pgctrlSearch, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    QObject::connect(chklboxFileType, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when there is no current row any more, for example in an emptied list.
        if (row >= 0) SelectFileType(row);
    });
    QObject::connect(chklboxFileType, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = chklboxFileType->row(item);
        // The row may have no entry in FTypes while the two are being filled or emptied, so the
        // index is checked before use.
        if (row < 0 || row >= int(FTypes.size())) return;
        QListWidget* list = FTypes[row]->F2;
        const bool on = item->checkState() == Qt::Checked;
        list->setEnabled(on);
        // The text colour is changed along with the enabled state, and taken from the dialog's own
        // palette when the type is ticked again, so no earlier colour needs to be remembered.
        QPalette pal = list->palette();
        pal.setColor(QPalette::Text,
                     on ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::Text));
        list->setPalette(pal);
        if (!on) list->clearSelection();
    });
    QObject::connect(chkboxSynchronize, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on does any work, as the lists have to be brought to a common state
        // first. Switching off leaves the checks as they are.
        if (on) SetSynchronized(true);
    });

    // The check-all popups.
    auto checkAllMenu = [this](QListWidget* list) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            QMenu menu(list);
            menu.addAction(CheckAllCaption(list), [this, list] { CheckAllClick(list); });
            menu.exec(list->mapToGlobal(at));
        });
    };
    checkAllMenu(chklboxColumns);
    checkAllMenu(chklboxFileType);

    // The font menu of the Find page (rebuilt when shown).
    auto fontMenu = [this](QToolButton* button, TPolyxHistoryComboBox* box, bool findPage) {
        // The menu lives on the stack and exec() blocks until it closes, so its actions run while
        // it still exists. It is built anew at each click because the languages offered depend on
        // the grid of the current showing.
        QObject::connect(button, &QToolButton::clicked, this, [this, button, box, findPage] {
            QMenu menu(button);
            menu.addAction(QStringLiteral("Default font"), [this, box, findPage] {
                box->setFont(QFont());
                if (PolyxGridDefaultFont) box->setFont(PolyxGridDefaultFont->ToQFont());
                // The pattern language is derived from the font: ReferenceFont works it out where
                // there is one, otherwise the default language is used. The zero in
                // FSearchTextFontLCID below marks that no language font is chosen.
                const std::uint32_t lcid = ReferenceFont
                                               ? ReferenceFont->GetLCID(PolyxGridDefaultFont, PolyxDefaultLCID(), 0)
                                               : PolyxDefaultLCID();
                (findPage ? FSearchLCID : FSearchInFilesLCID) = lcid;
                FSearchTextFontLCID = 0;
            });
            if (FGrid) {
                // Offers the original and the translation language of the grid, leaving out any
                // without a display name.
                for (std::uint32_t lcid : {FGrid->Model()->OrigLCID(), FGrid->Model()->XlatLCID()}) {
                    const QString name = LCIDToLangName(lcid);
                    if (name.isEmpty()) continue;
                    menu.addAction(name, [this, box, findPage, lcid] {
                        TFont* f = PolyxGridFonts ? PolyxGridFonts->GetFont(lcid) : nullptr;
                        if (f) box->setFont(f->ToQFont());
                        FSearchTextFontLCID = lcid;
                        (findPage ? FSearchLCID : FSearchInFilesLCID) =
                            ReferenceFont && f ? ReferenceFont->GetLCID(f, lcid, 0) : lcid;
                    });
                }
            }
            menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        });
    };
    fontMenu(btnSearchFont, cmboxSearchText, true);
    // The Find in Files button offers the stored language fonts in the pop-up.
    QObject::connect(btnFileSearchFont, &QToolButton::clicked, this, [this] {
        // Looked up at each click and not in the constructor, because initialization() creates
        // this form before the font dialog.
        if (!frmSelectFontDlg) return;
        // The handler is set anew before each showing, so the choice arrives at this form's
        // SelectFileSearchFont() whatever the dialog was last used for.
        frmSelectFontDlg->OnSelectFont = [this](void*, QFont& font, std::uint32_t lcid) {
            SelectFileSearchFont(font, lcid);
        };
        frmSelectFontDlg->ShowUp(btnFileSearchFont->mapToGlobal(QPoint(0, 0)), btnFileSearchFont->width(),
                                 btnFileSearchFont->height(), cmboxFileSearchText->font());
    });

    for (TPolyxHistoryComboBox* box : {cmboxSearchText, cmboxFileSearchText}) {
        box->clear();
        box->RootKey = PolyxBaseRegKey();
        // Both pattern boxes use the same key, so the two pages share one history.
        box->KeyPath = QStringLiteral("History Lists\\hlTMSearchText");
        // A history that cannot be read is passed over, so the form can still be created and a
        // pattern typed by hand.
        try {
            box->LoadHistory();
        } catch (const std::exception&) {
        }
    }
    // Both pattern languages start as the default language, read when the
    // dialog is first shown (the unit starts before the settings are in place).
    FSearchLCID = 0;
    FSearchInFilesLCID = 0;
    FSearchTextFontLCID = 0;
}

TfrmPolyxSearchForm::~TfrmPolyxSearchForm() = default;

// Only F1 without modifiers is taken for help. Everything else goes on to QDialog, which handles
// Escape and the default button.
void TfrmPolyxSearchForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(helpContext());
        return;
    }
    QDialog::keyPressEvent(event);
}

int TfrmPolyxSearchForm::helpContext() const { return ActivePage() == stSearch ? 7101 : 7102; }

TSearchTab TfrmPolyxSearchForm::ActivePage() const
{
    return pgctrlSearch->currentWidget() == tabSearchInFiles ? stSearchInFiles : stSearch;
}

// ---- showing ----------------------------------------------------------------------------------------

TModalResult TfrmPolyxSearchForm::ShowSearchDlg(TSearchTabs tabs, TSearchTab activeTab, TPolyxGrid* grid)
{
    // The argument tabs is a bit mask with one bit per TSearchTab value. Asking for an active page
    // that is not in the mask counts as a cancel, and nothing is changed or shown.
    if (!(tabs & (1u << activeTab))) return mrCancel;
    FTabs = tabs;
    pgctrlSearch->setTabVisible(0, tabs & (1u << stSearch));
    pgctrlSearch->setTabVisible(1, tabs & (1u << stSearchInFiles));
    pgctrlSearch->setCurrentIndex(activeTab == stSearch ? 0 : 1);
    FGrid = grid;
    // Zero means not yet set. Languages found in an earlier showing are kept.
    if (FSearchLCID == 0) FSearchLCID = PolyxDefaultLCID();
    if (FSearchInFilesLCID == 0) FSearchInFilesLCID = PolyxDefaultLCID();
    // A font chosen for one language is dropped once the grid shows a pair that does not contain
    // that language. Without a grid, or when the Find page is not offered, the choice stays.
    if (grid && (tabs & (1u << stSearch)) && FSearchTextFontLCID != grid->Model()->OrigLCID()
        && FSearchTextFontLCID != grid->Model()->XlatLCID())
        FSearchTextFontLCID = 0;
    // Both pages get the same font and pattern language: the font of the remembered language if
    // there is one, otherwise the grid's default. If no font is found, the boxes and languages
    // keep what they had.
    TFont* f =
        FSearchTextFontLCID && PolyxGridFonts ? PolyxGridFonts->GetFont(FSearchTextFontLCID) : PolyxGridDefaultFont;
    if (ReferenceFont && f) FSearchLCID = FSearchInFilesLCID = ReferenceFont->GetLCID(f, FSearchLCID, 0);
    for (TPolyxHistoryComboBox* box : {cmboxSearchText, cmboxFileSearchText}) {
        if (f) box->setFont(f->ToQFont());
        try {
            // Read again at each showing, since the key may have been written since the form was
            // created.
            box->LoadHistory();
        } catch (const std::exception&) {
        }
        box->FillTextBox();
    }
    // Called directly because setCurrentIndex() sends no signal when the page is already current,
    // and the scope buttons depend on the tree selection of this moment.
    pageChanged();
    TModalResult result = ShowModalForm(this, helpContext());
    // FreeListBoxes() later reads result() to decide whether the choices are stored.
    setResult(result);
    if (result != mrOk) return result;
    TWaitCursor wait(false);
    if (ActivePage() == stSearchInFiles) {
        if (frmPolyxSearchResults) frmPolyxSearchResults->SetPersistentResults(true);
        result = SearchInFiles();
    }
    return result;
}

// Puts the focus into the pattern box and, for Find in Files, picks the starting scope from the
// tree selection. This overrides the scope used last time.
void TfrmPolyxSearchForm::pageChanged()
{
    if (ActivePage() == stSearch) {
        cmboxSearchText->setFocus();
        return;
    }
    cmboxFileSearchText->setFocus();
    rbAllProjects->setEnabled(true);
    QTreeWidgetItem* selected = GlobalParentTreeView ? GlobalParentTreeView->currentItem() : nullptr;
    if (selected) {
        // A selected file node, at depth 3, turns the node search off and falls back to the
        // project; any higher node preselects the node search.
        rbNode->setEnabled(depthOf(selected) != 3);
        if (rbNode->isEnabled()) rbNode->setChecked(true);
        else rbProject->setChecked(true);
    } else {
        rbProject->setChecked(true);
    }
}

// ---- OK -------------------------------------------------------------------------------------------------

void TfrmPolyxSearchForm::OkClick()
{
    if (frmPolyxSearchResults) frmPolyxSearchResults->RequestToClear(true);
    if (ActivePage() == stSearch ? ValidateFind() : ValidateFindInFiles()) done(mrOk);
}

// Checks the columns before the pattern, so only the first problem is reported. On success the
// pattern is recorded and copied to the other page, which then opens with the same text.
bool TfrmPolyxSearchForm::ValidateFind()
{
    if (!anyChecked(chklboxColumns)) {
        ShowError(sAtLeastOneItem);
        chklboxColumns->setFocus();
        return false;
    }
    if (cmboxSearchText->currentText().isEmpty()) {
        ShowError(sSearchBlank);
        cmboxSearchText->setFocus();
        return false;
    }
    // Failing to write the history must not stop the search, so the exception ends here.
    auto remember = [](TPolyxHistoryComboBox* box) {
        try {
            box->UpdateHistory();
        } catch (const std::exception&) {
        }
    };
    remember(cmboxSearchText);
    cmboxFileSearchText->setCurrentText(cmboxSearchText->currentText());
    remember(cmboxFileSearchText);
    return true;
}

// Unlike ValidateFind(), it leaves the history alone; SearchInFiles() records the pattern once the
// dialog has closed.
bool TfrmPolyxSearchForm::ValidateFindInFiles()
{
    if (cmboxFileSearchText->currentText().isEmpty()) {
        ShowError(sSearchBlank);
        return false;
    }
    if (!anyChecked(chklboxFileType)) {
        ShowError(sAtLeastOneType);
        return false;
    }
    // Gathers a line for each ticked type without a ticked column, so that one message names them
    // all. With two such types the message has two lines. Unticked types may have no columns
    // ticked.
    QStringList lines;
    for (int i = 0; i < int(FTypes.size()); ++i)
        if (chklboxFileType->item(i)->checkState() == Qt::Checked && !anyChecked(FTypes[i]->F2))
            lines << sTypeNeedsField.arg(FTypes[i]->F1->GetDesc());
    if (!lines.isEmpty()) {
        ShowError(lines.join(QStringLiteral("\r\n")));
        return false;
    }
    return true;
}

// ---- file types and column lists ----------------------------------------------------------------------

QString TfrmPolyxSearchForm::searchKey(const IPtr<IPolyxFileType>& type) const
{
    return PolyxBaseRegKey() + type->GetSubKey() + QStringLiteral("\\Search");
}

// Brings the lists in line with the registered file types: drops entries no longer registered,
// adds new ones in registry order, then applies the stored checks. Types already listed keep their
// widgets, so it can be called repeatedly.
void TfrmPolyxSearchForm::InitSearchInFilesListBoxes()
{
    auto* stack = static_cast<QStackedLayout*>(pnlFields->layout());
    // Runs from the end so that erasing an entry does not shift those still to be visited. With no
    // registry at all, every entry is dropped.
    for (int i = int(FTypes.size()) - 1; i >= 0; --i) {
        if (PolyxFileTypes && PolyxFileTypes->IndexOf(FTypes[i]->F1) >= 0) continue;
        delete FTypes[i]->F2;
        // takeItem() hands the item over to the caller, so it has to be deleted here.
        delete chklboxFileType->takeItem(i);
        FTypes.erase(FTypes.begin() + i);
    }
    for (int t = 0; PolyxFileTypes && t < PolyxFileTypes->Count(); ++t) {
        IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(t);
        bool known = false;
        // Compared by description and not by object, so a second type with the same description
        // gets no row of its own.
        for (const auto& e : FTypes) known = known || e->F1->GetDesc() == type->GetDesc();
        if (known) continue;
        auto entry = std::make_unique<TTwoObjs>();
        entry->F1 = type;
        entry->F2 = new QListWidget(pnlFields);
        entry->F2->setObjectName(QStringLiteral("Fields_") + type->GetName());
        stack->addWidget(entry->F2);
        for (int id = 0; id < type->GetColumnCount(); ++id) {
            // Hidden columns and those without a caption get no row, so a row number in this list
            // is not a column id. The Sync code stored with each row is what relates columns of
            // different types.
            const TColInfo ci = type->GetColumnInfo(TPolyxAllColId(id));
            if (!ci.DisplayIt || ci.Caption.isEmpty()) continue;
            checkItem(entry->F2, ci.Caption, true)->setData(Qt::UserRole, int(ci.Sync));
        }
        QListWidget* list = entry->F2;
        QObject::connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
            // Setting a check in another list raises itemChanged there too. FSyncing stops these
            // nested calls, which would otherwise mirror the change back and forth.
            if (FSyncing || !chkboxSynchronize->isChecked()) return;
            FSyncing = true;
            const int sync = item->data(Qt::UserRole).toInt();
            // Copies the new state to the first row with the same Sync code in each of the other
            // lists. A type without such a column is left as it is.
            for (const auto& e : FTypes) {
                if (e->F2 == list) continue;
                for (int i = 0; i < e->F2->count(); ++i)
                    if (e->F2->item(i)->data(Qt::UserRole).toInt() == sync) {
                        e->F2->item(i)->setCheckState(item->checkState());
                        break;
                    }
            }
            FSyncing = false;
        });
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            QMenu menu(list);
            menu.addAction(CheckAllCaption(list), [this, list] { CheckAllClick(list); });
            menu.exec(list->mapToGlobal(at));
        });
        // Insert in registry order.
        int at = 0;
        while (at < int(FTypes.size()) && PolyxFileTypes->IndexOf(FTypes[at]->F1) < t) ++at;
        // Made without a parent list, so setting flags and check state raises no signal before the
        // matching FTypes entry exists.
        auto* item = new QListWidgetItem(type->GetDesc());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        chklboxFileType->insertItem(at, item);
        // Inserted at the same index as the list item; a different position would pair every later
        // row with the wrong type.
        FTypes.insert(FTypes.begin() + at, std::move(entry));
    }
    // Stored choices.
    for (int i = 0; i < int(FTypes.size()); ++i) {
        TRegistry reg;
        // A type with nothing stored keeps its present checks, which for a new type means
        // everything ticked.
        if (!reg.OpenKeyReadOnly(searchKey(FTypes[i]->F1))) continue;
        QListWidget* list = FTypes[i]->F2;
        for (int c = 0; c < list->count(); ++c) {
            // Values are named by row in the list, not by column id: if column 0 is hidden, column
            // 1 sits in row 0 and is stored as Col0. FreeListBoxes() writes the same names.
            const QString name = QStringLiteral("Col%1").arg(c);
            // The type is tested first, so a value of another kind is skipped and the check keeps
            // its state.
            if (reg.ValueExists(name) && reg.GetDataType(name) == rdInteger)
                list->item(c)->setCheckState(reg.ReadBool(name) ? Qt::Checked : Qt::Unchecked);
        }
        if (reg.ValueExists(QStringLiteral("Selected")) && reg.GetDataType(QStringLiteral("Selected")) == rdInteger)
            chklboxFileType->item(i)->setCheckState(reg.ReadBool(QStringLiteral("Selected")) ? Qt::Checked
                                                                                             : Qt::Unchecked);
    }
    // Also brings the enabled state of all column lists in line with the checks just loaded.
    if (!FTypes.empty()) SelectFileType(0);
}

// Stores the choices only if the last showing ended with OK, then takes the type lists apart. A
// cancelled dialog leaves the stored values untouched.
void TfrmPolyxSearchForm::FreeListBoxes()
{
    if (result() == mrOk) {
        try {
            kx::SettingsUpdate bracket;
            for (int i = 0; i < int(FTypes.size()); ++i) {
                TRegistry reg;
                // A key that cannot be opened skips just this type; an exception ends the storing
                // altogether, and the lists are still freed below.
                if (!reg.OpenKey(searchKey(FTypes[i]->F1), true)) continue;
                reg.WriteBool(QStringLiteral("Selected"), chklboxFileType->item(i)->checkState() == Qt::Checked);
                QListWidget* list = FTypes[i]->F2;
                for (int c = 0; c < list->count(); ++c)
                    reg.WriteBool(QStringLiteral("Col%1").arg(c), list->item(c)->checkState() == Qt::Checked);
            }
        } catch (const std::exception&) {
        }
    }
    for (auto& e : FTypes) delete e->F2;
    // Emptied before the check list, so a row signal raised by the clearing finds no entry and
    // returns at the bounds checks.
    FTypes.clear();
    chklboxFileType->clear();
    // The search record still refers to the file types and to a column list deleted above, so
    // these references are dropped with them.
    FSearchInfo.CurrFileType = IPtr<IPolyxFileType>();
    FSearchInfo.FileTypes.clear();
    FSearchInfo.ListBox = nullptr;
    // Resets the outcome, so a later call without a new showing does not store the choices again.
    setResult(mrNone);
}

void TfrmPolyxSearchForm::SelectFileType(int index)
{
    if (index < 0 || index >= int(FTypes.size())) return;
    // Setting the row raises currentRowChanged, which calls this method again; by then the row
    // matches, so the nesting ends after one level.
    if (chklboxFileType->currentRow() != index) chklboxFileType->setCurrentRow(index);
    // Selected by widget and not by index, because the stack keeps the order of creation while
    // FTypes follows the registry order.
    static_cast<QStackedLayout*>(pnlFields->layout())->setCurrentWidget(FTypes[index]->F2);
    for (int i = 0; i < int(FTypes.size()); ++i) {
        FTypes[i]->F2->setVisible(i == index);
        FTypes[i]->F2->setEnabled(chklboxFileType->item(i)->checkState() == Qt::Checked);
    }
}

// Goes through the list item, so the itemChanged handler also updates the column list of that
// type. An index out of range is ignored.
void TfrmPolyxSearchForm::SetFileTypeChecked(int index, bool checked)
{
    if (index < 0 || index >= chklboxFileType->count()) return;
    chklboxFileType->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Takes the same path as a click: with synchronizing on, the change is copied to the other column
// lists. A null list or a row out of range is ignored.
void TfrmPolyxSearchForm::SetColumnChecked(QListWidget* list, int row, bool checked)
{
    if (!list || row < 0 || row >= list->count()) return;
    list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmPolyxSearchForm::SetSynchronized(bool on)
{
    // Changing the box raises toggled, whose handler calls back here with the box already in the
    // wanted state. The merge below then runs once, inside that nested call.
    if (chkboxSynchronize->isChecked() != on) {
        chkboxSynchronize->setChecked(on); // the toggled handler runs again
        return;
    }
    if (!on) return;
    // Keeps the itemChanged handlers from mirroring each single change while the merge is going
    // on.
    FSyncing = true;
    // Merges per Sync code from 0 to 9: one ticked column is enough to tick all columns with that
    // code. If three types have a column with code 3 and only one is ticked, all three end up
    // ticked. A column with a code outside this range keeps its state.
    for (int sync = 0; sync <= 9; ++sync) {
        bool any = false;
        for (const auto& e : FTypes)
            for (int i = 0; i < e->F2->count(); ++i)
                if (e->F2->item(i)->data(Qt::UserRole).toInt() == sync && e->F2->item(i)->checkState() == Qt::Checked)
                    any = true;
        for (const auto& e : FTypes)
            for (int i = 0; i < e->F2->count(); ++i)
                if (e->F2->item(i)->data(Qt::UserRole).toInt() == sync)
                    e->F2->item(i)->setCheckState(any ? Qt::Checked : Qt::Unchecked);
    }
    FSyncing = false;
}

QString TfrmPolyxSearchForm::CheckAllCaption(QListWidget* list) const
{
    return list && allChecked(list) ? QStringLiteral("Uncheck all") : QStringLiteral("Check all");
}

void TfrmPolyxSearchForm::CheckAllClick(QListWidget* list)
{
    if (!list) return;
    FActiveCheckListBox = list;
    // Unticks only when everything is ticked; a partly ticked list becomes fully ticked, in
    // agreement with the caption of the menu.
    const bool check = !allChecked(list);
    // Only the per-type column lists take part in synchronizing. The list of types and the columns
    // of the Find page are always changed alone.
    const bool columnList = list != chklboxFileType && list != chklboxColumns;
    FSyncing = true;
    setAll(list, check);
    // With synchronizing on, every column of every type is set, not just those sharing a code with
    // the clicked list.
    if (columnList && chkboxSynchronize->isChecked())
        for (const auto& e : FTypes) setAll(e->F2, check);
    FSyncing = false;
    // Refreshes which column lists are enabled, since the ticks of the types may have changed.
    // With no current row the call returns at once.
    SelectFileType(chklboxFileType->currentRow());
}

void TfrmPolyxSearchForm::CheckAllColumns(bool checked) { setAll(chklboxColumns, checked); }

// ---- search in files ------------------------------------------------------------------------------------

TModalResult TfrmPolyxSearchForm::SearchInFiles()
{
    const QString pattern = cmboxFileSearchText->currentText();
    try {
        cmboxFileSearchText->UpdateHistory();
        // Copies the pattern to the Find page, the counterpart of what ValidateFind() does. The
        // local copy of the pattern is used for the search message and is unaffected if the
        // history fails.
        cmboxSearchText->setCurrentText(pattern);
        cmboxSearchText->UpdateHistory();
    } catch (const std::exception&) {
    }
    if (frmPolyxSearchResults) {
        if (!frmPolyxSearchResults->isVisible() && frmPolyxSearchResults->NeedsToBeDocked() && GlobalParentDockPanel)
            frmPolyxSearchResults->DockInto(GlobalParentDockPanel);
        // Shown before the search starts, so the window can be painted while searchNode() lets
        // events through.
        frmPolyxSearchResults->show();
        frmPolyxSearchResults->raise();
    }
    FSearchInfo.FileTypes.clear();
    // Only ticked types go into the record; searchNode() passes over files of other types.
    for (int i = 0; i < int(FTypes.size()); ++i)
        if (chklboxFileType->item(i)->checkState() == Qt::Checked) FSearchInfo.FileTypes << FTypes[i]->F1;
    if (GlobalParentTreeView) {
        QTreeWidgetItem* selected = GlobalParentTreeView->currentItem();
        if (rbNode->isChecked() && selected) {
            searchNode(selected);
        } else if (rbAllProjects->isChecked() || !selected) {
            // Without a selected node the current project is not known:
            // every project is searched.
            for (int i = 0; i < GlobalParentTreeView->topLevelItemCount(); ++i)
                searchNode(GlobalParentTreeView->topLevelItem(i));
        } else {
            // Climbs to the top-level item, which stands for the project that contains the
            // selection.
            QTreeWidgetItem* project = selected;
            while (project->parent()) project = project->parent();
            searchNode(project);
        }
    }
    if (!frmPolyxSearchResults || !frmPolyxSearchResults->HasResults()) {
        TaskMessageDlg(QStringLiteral("Information"), sNotFound.arg(pattern), mtInformation, mbOK);
        if (frmPolyxSearchResults) frmPolyxSearchResults->hide();
        HideDockPanel();
    }
    return mrOk;
}

// Walks the whole tree and keeps the file nodes at or below scope, so the cost depends on the tree
// and not on the scope. The caller has to make sure that GlobalParentTreeView is set.
void TfrmPolyxSearchForm::searchNode(QTreeWidgetItem* scope)
{
    const QString pattern = cmboxFileSearchText->currentText();
    for (QTreeWidgetItemIterator it(GlobalParentTreeView); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (depthOf(node) != 3 || !isBelow(node, scope)) continue;
        // The tree stores the node record as a pointer converted to a number, and it must be read
        // back in exactly that form. Nodes without a record or type are skipped.
        auto* info = reinterpret_cast<PNodeInfo>(node->data(0, Qt::UserRole).value<quintptr>());
        if (!info || !info->TypeId) continue;
        const IPtr<IPolyxFileType> type = Supports<IPolyxFileType>(info->TypeId);
        FSearchInfo.CurrFileType = type;
        int index = -1;
        for (int i = 0; i < FSearchInfo.FileTypes.size(); ++i)
            if (type && FSearchInfo.FileTypes[i].get() == type.get()) index = i;
        if (index < 0) continue;
        // Set before the search because FoundInFile() takes the file name and type of each hit
        // from this record and not from its arguments.
        FSearchInfo.FileName = info->Path;
        // Keeps the windows painted during a long search but holds back mouse and keyboard input,
        // so the user cannot start something else in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Hands over the column list of this type, with its ticks, as part of the search record.
        for (const auto& e : FTypes)
            if (e->F1.get() == type.get()) FSearchInfo.ListBox = e->F2;
        FSearchInfo.PatternLCID = FSearchInFilesLCID;
        type->Search(FSearchInfo, pattern, chkboxFileCaseSensitive->isChecked(), chkboxFileWholeWordsOnly->isChecked(),
                     chkboxFileIgnorePickLetters->isChecked(),
                     [this](void* s, const QString& p, const QString& t, const QString& f, std::int32_t c,
                            std::int32_t m, std::int32_t d, std::int32_t pos, std::uint32_t o, std::uint32_t x,
                            bool& go) { FoundInFile(s, p, t, f, c, m, d, pos, o, x, go); });
    }
}

// Called by the file type for each hit during Search(). The final flag is left unchanged, so this
// handler never asks for the search to stop.
void TfrmPolyxSearchForm::FoundInFile(void*, const QString& pattern, const QString& templ, const QString&,
                                      std::int32_t column, std::int32_t mgrRow, std::int32_t displayRow,
                                      std::int32_t position, std::uint32_t origLCID, std::uint32_t xlatLCID, bool&)
{
    if (!frmPolyxSearchResults) return;
    TSearchLineRec rec;
    rec.AOrigLCID = origLCID;
    rec.AXlatLCID = xlatLCID;
    rec.AColAsEnum = column;
    rec.AMgrLine = mgrRow;
    rec.ADisplayLine = displayRow;
    rec.AFoundPos = position;
    rec.APattern = pattern;
    rec.ATemplate = templ;
    rec.AFileName = FSearchInfo.FileName;
    rec.AFileType = FSearchInfo.CurrFileType;
    // The column number is only meaningful together with its file type, so the column details are
    // looked up here and stored with the hit.
    if (rec.AFileType) rec.AColInfo = rec.AFileType->GetColumnInfo(TPolyxAllColId(column));
    rec.AIsFindInFiles = true;
    frmPolyxSearchResults->AddSearchResult(rec);
}

// ---- docking ----------------------------------------------------------------------------------------------

void TfrmPolyxSearchForm::SetDockResults(QWidget* form, bool canShow)
{
    FCanShowDockResults = canShow;
    FDockForm = form;
}

// Opens the panel the results are docked in. A translator form as dock target manages its own
// panel; otherwise the shared workspace panel is used.
void TfrmPolyxSearchForm::ShowDockPanel()
{
    if (auto* editor = dynamic_cast<TPolyxTranslatorForm*>(FDockForm.data())) {
        editor->ShowDockPanel();
        return;
    }
    if (!GlobalParentDockPanel) return;
    if (GlobalParentDockSplitter) GlobalParentDockSplitter->show();
    QWidget* owner = GlobalParentDockPanel->window();
    // The Tag property holds the height saved by HideDockPanel(); it reads as 0 if nothing was
    // saved.
    const int remembered = GlobalParentDockPanel->property("Tag").toInt();
    // At least a sixth of the window height, or 150 if the panel is itself the window. In a window
    // 900 high the minimum is 150, so a remembered 240 wins, while 0 gives 150.
    const int least = owner && owner != GlobalParentDockPanel ? owner->height() / 6 : 150;
    // Lifts the limit of 3 set by HideDockPanel(). This has to come before resize(), which would
    // otherwise be held to that limit.
    GlobalParentDockPanel->setMaximumHeight(QWIDGETSIZE_MAX);
    GlobalParentDockPanel->resize(GlobalParentDockPanel->width(), std::max(remembered, least));
}

void TfrmPolyxSearchForm::HideDockPanel()
{
    if (auto* editor = dynamic_cast<TPolyxTranslatorForm*>(FDockForm.data())) {
        editor->HideDockPanel();
        return;
    }
    if (!GlobalParentDockPanel) return;
    // Saves the height only while the panel is open. A second call finds a height of 3 and leaves
    // the remembered value alone.
    if (GlobalParentDockPanel->height() > 3) GlobalParentDockPanel->setProperty("Tag", GlobalParentDockPanel->height());
    GlobalParentDockPanel->setMaximumHeight(3);
    if (GlobalParentDockSplitter) GlobalParentDockSplitter->hide();
}

// Shows the results in the right panel if that is allowed and there are any, otherwise hides both
// window and panel.
void TfrmPolyxSearchForm::ProcessDockResults()
{
    if (!frmPolyxSearchResults) return;
    if (FCanShowDockResults && frmPolyxSearchResults->HasResults()) {
        auto* editor = dynamic_cast<TPolyxTranslatorForm*>(FDockForm.data());
        QWidget* panel = editor ? editor->SearchResultsPanel() : GlobalParentDockPanel;
        // Docks only when the window sits somewhere else, so repeated calls do not move it again.
        if (panel && frmPolyxSearchResults->parentWidget() != panel) frmPolyxSearchResults->DockInto(panel);
        frmPolyxSearchResults->show();
        frmPolyxSearchResults->raise();
        ShowDockPanel();
    } else {
        frmPolyxSearchResults->hide();
        HideDockPanel();
    }
}

// ---- the singletons ---------------------------------------------------------------------------------------

void TfrmPolyxSearchForm::SelectFileSearchFont(const QFont& font, std::uint32_t lcid)
{
    TFont* fitting = PolyxGridDefaultFont;
    if (lcid != 0) {
        cmboxFileSearchText->setFont(font);
        FSearchInFilesLCID = lcid;
        FSearchTextFontLCID = lcid;
        if (PolyxGridFonts) fitting = PolyxGridFonts->GetFont(lcid);
    } else {
        cmboxFileSearchText->setFont(QFont());
        FSearchInFilesLCID = PolyxDefaultLCID();
        FSearchTextFontLCID = 0;
    }
    // The language set above is only a starting value: given a fitting font, ReferenceFont has the
    // last word.
    if (ReferenceFont && fitting) FSearchInFilesLCID = ReferenceFont->GetLCID(fitting, FSearchInFilesLCID, 0);
    cmboxFileSearchText->update();
}

namespace PolyxSearchInit {

void initialization()
{
    // Widgets need a QApplication. Under a plain QCoreApplication the pointers stay null, which is
    // why code using these windows tests them first.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    frmPolyxSearchForm = new TfrmPolyxSearchForm(nullptr);
    frmPolyxSearchResults = new TfrmPolyxSearchResults(nullptr);
    frmSelectFontDlg = new TfrmSelectFontDlg(nullptr);
    // A window that goes with the panel it was docked in leaves no
    // dangling singleton behind.
    QObject::connect(frmPolyxSearchResults, &QObject::destroyed, [] { frmPolyxSearchResults = nullptr; });
    // Clears the pointer whoever deletes the form, so finalization() does not delete it a second
    // time.
    QObject::connect(frmPolyxSearchForm, &QObject::destroyed, [] { frmPolyxSearchForm = nullptr; });
}

// Deleting a null pointer does nothing, so this also works if initialization() created no windows
// or one of them has already gone.
void finalization()
{
    delete frmSelectFontDlg;
    // The font dialog has no destroyed handler, so this assignment is what clears its pointer.
    frmSelectFontDlg = nullptr;
    delete frmPolyxSearchResults;
    frmPolyxSearchResults = nullptr;
    delete frmPolyxSearchForm;
    frmPolyxSearchForm = nullptr;
}

} // namespace PolyxSearchInit
