// The data-set dialogs: order and dBASE index files.
#include "classicdbbrowser/DsOrder.h"
#include "ClassicLog.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDb.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace DsOrder {

namespace {

// List entries that stand for something other than an index or file name. They are compared as
// text later on, so what is shown and what is tested must stay the same string.
const QString kNone = QStringLiteral("<none>");
const QString kPrimary = QStringLiteral("<Primary>");

// OK and Cancel; OK runs the apply step, which keeps the dialog open when it raises.
void okCancel(QDialog* dialog, QBoxLayout* layout, const std::function<void()>& apply)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = new QPushButton(QStringLiteral("Help"), dialog);
    help->setObjectName(QStringLiteral("HelpBtn"));
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);
    // The dialog closes only after apply has returned. The lambda holds its own copy of apply,
    // because the reference passed in is gone by the time of the click.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, apply] {
        try {
            apply();
            dialog->done(mrOk);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(mrCancel); });
}

// True if the data set's database is made of local files. DatabaseName may be an alias, whose
// driver is then asked for, or a folder path. If the alias lookup raises, the folder test alone
// decides.
bool standardDatabase(TDBDataSet* dataset)
{
    if (!dataset) return false;
    try {
        return Session()
                       .GetAliasDriverName(dataset->DatabaseName())
                       .compare(QLatin1String("STANDARD"), Qt::CaseInsensitive)
                   == 0
               || QFileInfo(dataset->DatabaseName()).isDir();
    } catch (...) {
        return QFileInfo(dataset->DatabaseName()).isDir();
    }
}

// Either sign is enough, the declared table type or the file extension, both without regard to
// case: ORDERS.dbf counts as dBASE whatever TableType says. The database must be a local one in
// both cases.
bool tableOfType(TTable* table, TDBDataSet* dataset, const char* type, const char* extension)
{
    if (!table || !standardDatabase(dataset)) return false;
    return table->TableType().compare(QLatin1String(type), Qt::CaseInsensitive) == 0
           || QFileInfo(table->TableName()).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// Climbs the owner chain, starting with the sender itself, to the explorer window it belongs to.
// Returns null if no owner is such a window.
DbExplFm::TDbExplorerForm* windowOf(TComponent* sender)
{
    for (TComponent* c = sender; c; c = c->Owner())
        if (auto* form = dynamic_cast<DbExplFm::TDbExplorerForm*>(c)) return form;
    return nullptr;
}

} // namespace

// ---- the base

void TDatasetForm::SetDataset(TDBDataSet* dataset)
{
    // The pointer is only kept, not owned. DatasetChanged then fills the widgets, so this must be
    // called once the form is fully constructed, as ShowDatasetForm does.
    dataset_ = dataset;
    DatasetChanged();
}

// Null for a query as well as for no data set, so the methods that work on tables test the result
// first.
TTable* TDatasetForm::Table() const { return dynamic_cast<TTable*>(dataset_); }

QString TDatasetForm::DatasetName() const { return Table() ? Table()->TableName() : QString(); }

bool TDatasetForm::IsParadoxTable() const { return tableOfType(Table(), dataset_, "PARADOX", "DB"); }

bool TDatasetForm::IsDBaseTable() const { return tableOfType(Table(), dataset_, "DBASE", "DBF"); }

int ShowDatasetForm(TDBDataSet* dataset, const TDatasetFormFactory& make, int helpContext)
{
    // The data set is set before CanShow is asked, so the answer can depend on it. A form that
    // declines counts as cancelled. The form is destroyed on return, so callers get only the
    // dialog result.
    std::unique_ptr<TDatasetForm> form(make());
    form->SetDataset(dataset);
    if (!form->CanShow()) return mrCancel;
    return DbExplDialogs::ShowDialog(form.get(), helpContext);
}

// ---- order

TDatasetOrderForm::TDatasetOrderForm(QWidget* parent) : TDatasetForm(parent)
{
    setObjectName(QStringLiteral("DatasetOrderForm"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("IndexList"));
    fields_ = new QLineEdit(this);
    fields_->setObjectName(QStringLiteral("IndexFields"));
    indices_ = new QPushButton(QStringLiteral("&Indices..."), this);
    indices_->setObjectName(QStringLiteral("IndicesBtn"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available Indices:"), this));
    layout->addWidget(list_);
    layout->addWidget(new QLabel(QStringLiteral("Index Fields:"), this));
    layout->addWidget(fields_);
    layout->addWidget(indices_);
    okCancel(this, layout, [this] { Apply(); });
    // textEdited reports typing but not setText. EntryClicked can therefore fill the field without
    // calling FieldsTyped, and since the list reports clicks only, a row chosen by FieldsTyped
    // does not overwrite what is being typed.
    QObject::connect(fields_, &QLineEdit::textEdited, this, [this](const QString& text) { FieldsTyped(text); });
    QObject::connect(list_, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { EntryClicked(list_->row(item)); });
    // A double click presses the real OK button, so it takes the same path through Apply and its
    // error handling.
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (auto* ok = findChild<QPushButton*>(QStringLiteral("OKBtn"))) ok->click();
    });
    // The index files chosen in the second dialog change which indexes the table offers, so the
    // list is read again after OK. Cancel leaves it as it is.
    QObject::connect(indices_, &QPushButton::clicked, this, [this] {
        try {
            if (ShowDatasetForm(
                    Dataset(), [] { return new TDatasetIndicesForm; }, 2060)
                == mrOk)
                ReadIndexes();
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
}

void TDatasetOrderForm::DatasetChanged()
{
    setWindowTitle(QStringLiteral("Set %1 Order").arg(DatasetName()));
    indices_->setVisible(IsDBaseTable());
    // Filling the list selects nothing, and Apply treats no selection like the first row. Pressing
    // OK straight away therefore applies the field names shown here.
    ReadIndexes();
    if (TTable* table = Table()) fields_->setText(table->IndexFieldNames());
}

// Keeps the order that FieldsTyped and EntryClicked rely on: row 0 is kNone, and row n + 1 is
// entry n of IndexDefs. An entry added or left out here would shift both.
void TDatasetOrderForm::ReadIndexes()
{
    list_->clear();
    list_->addItem(kNone);
    TTable* table = Table();
    if (!table) return;
    table->UpdateIndexDefs();
    const bool paradox = IsParadoxTable();
    // A Paradox primary index has no name, so it gets a readable entry, which Apply turns back
    // into the empty name.
    for (const TIndexDef& def : table->IndexDefs()) list_->addItem(def.Name.isEmpty() && paradox ? kPrimary : def.Name);
}

// Follows the typing by selecting the index that covers these fields, or kNone if there is none.
void TDatasetOrderForm::FieldsTyped(const QString& text)
{
    TTable* table = Table();
    const TIndexDef* def = table ? table->FindIndexForFields(text) : nullptr;
    int row = 0;
    if (def) {
        // The position is the distance from the start of the list, so def must point into that
        // same IndexDefs list. The third definition gives at = 2 and row 3, as kNone takes row 0.
        const int at = int(def - table->IndexDefs().constData());
        row = at + 1;
    }
    list_->setCurrentRow(row);
}

void TDatasetOrderForm::EntryClicked(int row)
{
    TTable* table = Table();
    // Row 0 and rows past the definitions have no fields to show. Any other row maps back by one:
    // row 2 shows the fields of definition 1.
    if (row <= 0 || !table || row - 1 >= table->IndexDefs().size()) {
        fields_->setText(QString());
        return;
    }
    fields_->setText(table->IndexDefs()[row - 1].Fields);
}

void TDatasetOrderForm::Apply()
{
    TTable* table = Table();
    if (!table) return;
    QListWidgetItem* current = list_->currentItem();
    // Two ways to set the order. With no row or kNone chosen, the typed field names count, and
    // empty text asks for no order. With an index chosen, its name counts and the text is ignored.
    if (!current || list_->currentRow() == 0) {
        table->SetIndexFieldNames(fields_->text());
    } else {
        const QString name = current->text();
        // The type is tested too, so that an index of another table type that really bears this
        // name is still set by name.
        table->SetIndexName(name == kPrimary && IsParadoxTable() ? QString() : name);
    }
    // If opening raises, the exception reaches the OK handler, which shows it and leaves the
    // dialog open for another choice.
    table->Open();
}

// ---- index files

TDatasetIndicesForm::TDatasetIndicesForm(QWidget* parent) : TDatasetForm(parent)
{
    setObjectName(QStringLiteral("DatasetIndicesForm"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("IndexFiles"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* box = new QGroupBox(QStringLiteral("Indices"), this);
    (new QVBoxLayout(box))->addWidget(list_);
    add_ = new QPushButton(QStringLiteral("&Add..."), this);
    add_->setObjectName(QStringLiteral("AddBtn"));
    delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    delete_->setObjectName(QStringLiteral("DeleteBtn"));
    clear_ = new QPushButton(QStringLiteral("&Clear"), this);
    clear_->setObjectName(QStringLiteral("ClearBtn"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, delete_, clear_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    okCancel(this, layout, [this] { Apply(); });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { enableButtons(); });
    QObject::connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    QObject::connect(clear_, &QPushButton::clicked, this, [this] { ClearList(); });
    // The file must exist, so a name typed into the dialog that matches no file is dropped without
    // a message.
    QObject::connect(add_, &QPushButton::clicked, this, [this] {
        TOpenDialog dialog;
        dialog.Filter = QStringLiteral("dBase Multiple Index (*.MDX)|*.mdx|dBase Index (*.NDX)|*.ndx");
        dialog.InitialDir = StartFolder();
        if (dialog.Execute() && QFileInfo(dialog.FileName).isFile()) AddFile(dialog.FileName);
    });
}

void TDatasetIndicesForm::DatasetChanged()
{
    setWindowTitle(QStringLiteral("Set %1 Indices").arg(DatasetName()));
    const bool dbase = IsDBaseTable();
    add_->setEnabled(dbase);
    // A table that is not dBASE has no index files to show, so the list gets the placeholder
    // alone.
    showList(dbase && Table() ? Table()->IndexFiles() : QStringList());
}

QString TDatasetIndicesForm::StartFolder() const
{
    if (!Dataset()) return QString();
    // The engine keeps alias names (of up to 31 characters) in Unicode, so the
    // name is looked up as it stands: no conversion to a DOS code page, and
    // no cut to 30 characters, which would find another alias or none.
    const QString name = Dataset()->DatabaseName();
    // A name with a slash or backslash is a folder path already and needs no alias lookup.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return name;
    try {
        if (Session().GetAliasDriverName(name).compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
            return QString();
        // For a local alias the folder is in its PATH parameter. PATH=C:\Data gives C:\Data, as
        // mid(5) skips the five characters of the prefix.
        for (const QString& param : Session().GetAliasParams(name))
            if (param.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive)) return param.mid(5);
    } catch (...) {
        // An alias the session cannot read has no folder to start in.
        qCWarning(lcClassicDbBrowser) << "reading the alias" << name << "raised:" << currentExceptionText();
    }
    return QString();
}

// The list widget itself holds the edited state. The placeholder is left out, so a list showing
// only kNone yields no files.
QStringList TDatasetIndicesForm::files() const
{
    QStringList names;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text() != kNone) names << list_->item(i)->text();
    return names;
}

// The list is refilled only through here, which keeps the placeholder and the buttons in step with
// it. Refilling also drops the selection, so the buttons are set again explicitly instead of
// waiting for a selection signal.
void TDatasetIndicesForm::showList(const QStringList& names)
{
    list_->clear();
    if (names.isEmpty()) list_->addItem(kNone);
    else list_->addItems(names);
    enableButtons();
}

void TDatasetIndicesForm::enableButtons()
{
    const bool dbase = IsDBaseTable();
    // For a dBASE table, Clear needs at least one real file and Delete a selected one. The
    // placeholder can be selected, but it does not count.
    const bool any = !files().isEmpty();
    bool selected = false;
    for (QListWidgetItem* item : list_->selectedItems()) selected = selected || item->text() != kNone;
    clear_->setEnabled(!dbase || any);
    delete_->setEnabled(!dbase || selected);
}

void TDatasetIndicesForm::AddFile(const QString& path)
{
    // Only the file name is kept, without its folder. Names are compared without case, so adding
    // orders.mdx to a list with ORDERS.MDX changes nothing.
    const QString name = QFileInfo(path).fileName();
    QStringList names = files();
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    showList(names);
}

void TDatasetIndicesForm::DeleteSelected()
{
    // Works on the names, not on the rows, so removing one does not shift the others. A selected
    // placeholder matches nothing, as files() leaves it out.
    QStringList names = files();
    for (QListWidgetItem* item : list_->selectedItems()) names.removeAll(item->text());
    showList(names);
}

void TDatasetIndicesForm::ClearList() { showList({}); }

void TDatasetIndicesForm::Apply()
{
    // Adding, deleting and clearing touch only the list. The table gets the result here in one
    // call, so Cancel leaves its files as they were.
    if (TTable* table = Table()) table->SetIndexFiles(files());
}

// ---- filter

TDatasetFilterForm::TDatasetFilterForm(QWidget* parent) : TDatasetForm(parent)
{
    setObjectName(QStringLiteral("DatasetFilterForm"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("FilterEdit"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    okCancel(this, layout, [this] { Apply(); });
}

void TDatasetFilterForm::DatasetChanged()
{
    setWindowTitle(QStringLiteral("Set %1 Filter").arg(DatasetName()));
    // The same form serves tables and queries, so the current filter is taken from whichever the
    // data set is.
    if (Table()) filter_->setText(Table()->Filter());
    else if (auto* query = dynamic_cast<TQuery*>(Dataset())) filter_->setText(query->Filter());
    else filter_->clear();
}

void TDatasetFilterForm::Apply()
{
    // Text of blanks only becomes empty, and an empty text switches filtering off in both branches
    // below.
    const QString text = filter_->text().trimmed();
    if (auto* query = dynamic_cast<TQuery*>(Dataset())) {
        // The query filters the rows it holds at once.
        const QString before = query->Filter();
        const bool wasFiltered = query->Filtered();
        try {
            // Filtering is off while the text changes, so the new text takes effect only when it
            // is switched on again.
            query->SetFiltered(false);
            query->SetFilter(text);
            query->SetFiltered(!text.isEmpty());
        } catch (...) {
            // The old text goes back before the old switch, so filtering never resumes with the
            // text that failed. The exception is passed on to keep the dialog open.
            query->SetFilter(before);
            query->SetFiltered(wasFiltered);
            throw;
        }
        return;
    }
    TTable* table = Table();
    if (!table) return;
    const QString before = table->Filter();
    const bool wasFiltered = table->Filtered();
    // Remembered because a closed table only stores the new settings and is not opened by this
    // dialog. An open one is closed and opened again to apply them.
    const bool wasOpen = table->Active();
    table->SetFiltered(false);
    table->SetFilter(text);
    table->SetFiltered(!text.isEmpty());
    if (!wasOpen) return;
    try {
        table->Close();
        table->Open();
    } catch (...) {
        // The table keeps the filter it had.
        table->SetFilter(before);
        // The table was open before, so it is opened again with its old filter before the error is
        // passed on.
        table->SetFiltered(wasFiltered);
        table->Open();
        throw;
    }
}

// ---- range

TDatasetRangeForm::TDatasetRangeForm(QWidget* parent) : TDatasetForm(parent)
{
    setObjectName(QStringLiteral("DatasetRangeForm"));
    setSizeGripEnabled(true);
    grid_ = new QTableWidget(3, 1, this);
    grid_->setObjectName(QStringLiteral("RangeGrid"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    start_ = new QCheckBox(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("StartExclusive"));
    end_ = new QCheckBox(QStringLiteral("End"), this);
    end_->setObjectName(QStringLiteral("EndExclusive"));
    auto* exclude = new QGroupBox(QStringLiteral("E&xclude"), this);
    auto* excludeLayout = new QHBoxLayout(exclude);
    excludeLayout->addWidget(start_);
    excludeLayout->addWidget(end_);
    auto* reset = new QPushButton(QStringLiteral("&Reset"), this);
    reset->setObjectName(QStringLiteral("ResetBtn"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(exclude);
    layout->addWidget(reset);
    okCancel(this, layout, [this] { Apply(); });
    QObject::connect(reset, &QPushButton::clicked, this, [this] {
        try {
            Reset();
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    // cellChanged also fires when the code fills cells, which reading_ tells apart from the user's
    // edits. CellEdited raises on a bad value, and the exception is caught here because it must
    // not leave a slot called by Qt.
    QObject::connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        try {
            CellEdited(row, column);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
}

void TDatasetRangeForm::DatasetChanged()
{
    setWindowTitle(QStringLiteral("Set %1 Range").arg(DatasetName()));
    // Each field of the current order becomes a grid column: "CustNo; OrderNo" gives two, with the
    // blank trimmed below. Without a table or field names only the title column is left.
    fields_ = Table() ? Table()->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
    for (QString& f : fields_) f = f.trimmed();
    readRange();
}

// Rebuilds the grid from the table's range: field names in row 0, start values in row 1, end
// values in row 2. Column 0 holds titles, so field c sits in column c + 1.
void TDatasetRangeForm::readRange()
{
    reading_ = true;
    grid_->clear();
    grid_->setColumnCount(int(fields_.size()) + 1);
    const char* const titles[] = {"Range", "From", "To"};
    for (int r = 0; r < 3; ++r) {
        auto* title = new QTableWidgetItem(QString::fromLatin1(titles[r]));
        // Enabled but not editable, so titles cannot be typed over.
        title->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(r, 0, title);
    }
    const TKeyRange range = Table() ? Table()->Range() : TKeyRange{};
    for (int c = 0; c < fields_.size(); ++c) {
        auto* title = new QTableWidgetItem(fields_[c]);
        title->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(0, c + 1, title);
        // A range may give values for fewer fields than the order has; the remaining cells stay
        // empty. Every cell still gets an item, because the code reads cells without testing for
        // null.
        grid_->setItem(1, c + 1, new QTableWidgetItem(c < range.Start.size() ? range.Start[c].toString() : QString()));
        grid_->setItem(2, c + 1, new QTableWidgetItem(c < range.End.size() ? range.End[c].toString() : QString()));
    }
    start_->setChecked(range.StartExclusive);
    end_->setChecked(range.EndExclusive);
    // Keeps the last accepted texts for CellEdited to restore, first the whole start row, then the
    // whole end row.
    before_.clear();
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c <= fields_.size(); ++c) before_ << grid_->item(r, c)->text();
    reading_ = false;
}

void TDatasetRangeForm::CellEdited(int row, int column)
{
    if (reading_ || row < 1 || column < 1 || column > fields_.size()) return;
    QTableWidgetItem* cell = grid_->item(row, column);
    // Position in before_, row by row. With two fields, the end value of the second is row 2,
    // column 2: (2 - 1) * 2 + 2 - 1 = 3.
    const int slot = (row - 1) * int(fields_.size()) + column - 1;
    const QString text = cell->text();
    // Stays ftString if the table is closed or the field is not found, and then any text is
    // accepted.
    TFieldType type = ftString;
    if (TTable* table = Table(); table && table->Active())
        if (TDataSetField* field = table->FindField(fields_[column - 1])) type = field->DataType();
    bool ok = true;
    // An empty cell means no limit and passes for every type. Otherwise 1.5 is refused for an
    // integer field but accepted for a float field; types outside the two groups are not checked.
    if (!text.isEmpty()) {
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
        case ftByte:
        case ftLongWord: text.trimmed().toLongLong(&ok); break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle: text.trimmed().toDouble(&ok); break;
        default: break;
        }
    }
    if (!ok) {
        // The old text is put back before raising. Setting it fires cellChanged again, so reading_
        // keeps that from being handled as another edit.
        reading_ = true;
        cell->setText(before_.value(slot));
        reading_ = false;
        throw DbExplIF::ERuDError(QStringLiteral("%1 cannot have a value of %2").arg(fields_[column - 1], text));
    }
    // Only an accepted text becomes the one a later bad edit falls back to.
    if (slot < before_.size()) before_[slot] = text;
}

void TDatasetRangeForm::Apply()
{
    TTable* table = Table();
    if (!table) return;
    auto values = [this](int row) {
        QList<Variant> list;
        for (int c = 1; c <= fields_.size(); ++c) {
            const QString text = grid_->item(row, c)->text();
            // The values form a leading part of the key, so the first empty cell ends them. Cells
            // holding 10, nothing and 5 give only 10.
            if (text.isEmpty()) break;
            list << Variant(text);
        }
        return list;
    };
    TKeyRange range;
    range.Start = values(1);
    range.End = values(2);
    range.StartExclusive = start_->isChecked();
    range.EndExclusive = end_->isChecked();
    // Texts compare with the field values as the variants convert them.
    if (table->Active()) {
        // Start and end may hold different numbers of values, so each list is walked to its own
        // length. Entry i belongs to fields_[i] in both.
        for (int i = 0; i < range.Start.size(); ++i)
            if (TDataSetField* f = table->FindField(fields_[i]);
                f && f->DataType() != ftString && f->DataType() != ftMemo)
                range.Start[i] = Variant(range.Start[i].toString().trimmed().toDouble());
        for (int i = 0; i < range.End.size(); ++i)
            if (TDataSetField* f = table->FindField(fields_[i]);
                f && f->DataType() != ftString && f->DataType() != ftMemo)
                range.End[i] = Variant(range.End[i].toString().trimmed().toDouble());
    }
    // The old range is kept so that it can be set again if the table does not open with the new
    // one. The exception then goes on to the OK handler.
    const TKeyRange before = table->Range();
    table->SetRange(range);
    try {
        table->Close();
        table->Open();
    } catch (...) {
        table->SetRange(before);
        throw;
    }
}

void TDatasetRangeForm::Reset()
{
    TTable* table = Table();
    if (!table) return;
    // Reset acts on the table at once, without waiting for OK, so a later Cancel does not bring
    // the range back. A closed table just loses its range; an open one is reopened to show all its
    // rows.
    table->CancelRange();
    if (table->Active()) {
        table->Close();
        table->Open();
    }
    // Empties the value cells and check boxes to match the cancelled range, and renews the texts
    // in before_.
    readRange();
}

// ---- registrations

void RegisterAddOns()
{
    // Each handler finds the explorer window through the sender and does nothing if there is none.
    // Exceptions are shown inside the handler, so none reaches the caller. The number is the
    // dialog's help context.
    DbFmMisc::RegisterRuDAddOn(QStringLiteral("PMTOrder"), [](TComponent* sender) {
        try {
            if (DbExplFm::TDbExplorerForm* form = windowOf(sender))
                ShowDatasetForm(
                    form->DbTable(), [] { return new TDatasetOrderForm; }, 2070);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    DbFmMisc::RegisterRuDAddOn(QStringLiteral("PMTRange"), [](TComponent* sender) {
        try {
            if (DbExplFm::TDbExplorerForm* form = windowOf(sender))
                ShowDatasetForm(
                    form->DbTable(), [] { return new TDatasetRangeForm; }, 2080);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    // Hands the query to the same filter form that the next handler opens for the table; the form
    // tells them apart by type.
    DbFmMisc::RegisterRuDAddOn(QStringLiteral("PMQFilter"), [](TComponent* sender) {
        try {
            if (DbExplFm::TDbExplorerForm* form = windowOf(sender))
                ShowDatasetForm(
                    form->DbQuery(), [] { return new TDatasetFilterForm; }, 2090);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
    DbFmMisc::RegisterRuDAddOn(QStringLiteral("PMTFilter"), [](TComponent* sender) {
        try {
            if (DbExplFm::TDbExplorerForm* form = windowOf(sender))
                ShowDatasetForm(
                    form->DbTable(), [] { return new TDatasetFilterForm; }, 2090);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
}

} // namespace DsOrder
