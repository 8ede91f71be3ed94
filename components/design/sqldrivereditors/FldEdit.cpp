/*
 * Edits a string of field names by letting the user move names between a list of available fields
 * and an ordered list of chosen ones. Each EditFields overload leads to run, which loads the
 * lists, shows the form modally and replaces the caller's string only on OK. ParseFieldNames turns
 * the string into plain names and FormatFieldNames turns the chosen names back into a string, both
 * guided by the same quote character. The two list widgets are themselves the working state, and
 * the button handlers shift items and then call SetItem to restore focus, selection and button
 * states. Table, schema, quote character and provider must be set before LoadLists runs.
 */
#include "sqldrivereditors/FldEdit.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace FldEdit {

namespace {
constexpr int kHelpContext = 6504;

QStringList entries(const TStringList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out.append(list.Strings(i));
    return out;
}

QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

// Extended selection lets several names be moved at once, which is why the handlers scan for
// selected rows instead of using the current one.
QListWidget* makeList(QWidget* parent, const char* name, bool sorted)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(sorted);
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise; with this off, Enter
    // pressed in a list does not click one of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Splits the string by the comma-text rules, then strips the quote character from names that start
// with it. With a backtick as quote, `NAME` has 6 characters, so mid(1, 4) leaves NAME. A lone
// quote character gives length 0 and thus an empty name.
QStringList ParseFieldNames(const QString& fieldNames, const QString& quoteChar)
{
    TStringList list;
    list.SetCommaText(fieldNames);
    QStringList names = entries(list);
    if (!quoteChar.isEmpty()) {
        for (QString& n : names)
            if (n.startsWith(quoteChar.at(0))) n = n.mid(1, std::max<qsizetype>(0, n.size() - 2));
    }
    return names;
}

// A name goes bare only if it consists of A to Z, 0 to 9 and underscore: CUST_NO needs no quotes,
// while Cust and ORDER NO do. Lower case counts as needing them, and so does an empty name, which
// would otherwise disappear from the joined text.
bool NeedsQuoting(const QString& name)
{
    if (name.isEmpty()) return true;
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return !((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'); });
}

// Without a quote character the names are written as comma text. With one, just the names that
// need it are quoted: ID and Order Date with a double quote give ID, "Order Date". Only the first
// character of quoteChar is used, for both the opening and the closing quote.
QString FormatFieldNames(const QStringList& names, const QString& quoteChar)
{
    if (quoteChar.isEmpty()) {
        TStringList list;
        list.Assign(names);
        return list.CommaText();
    }
    const QChar q = quoteChar.at(0);
    QStringList out;
    for (const QString& n : names) {
        if (!NeedsQuoting(n)) {
            out.append(n);
            continue;
        }
        // A quote character inside a name is doubled, so that the name
        // cannot end its quotes early.
        QString inner = n;
        inner.replace(q, QString(2, q));
        out.append(q + inner + q);
    }
    return out.join(QStringLiteral(", "));
}

TFieldEditForm::TFieldEditForm()
{
    setObjectName(QStringLiteral("FieldEditForm"));
    setWindowTitle(QStringLiteral("SortFields Editor"));
    auto* grid = new QGridLayout(this);
    auto* srcLabel = new QLabel(QStringLiteral("&Available Fields:"), this);
    auto* dstLabel = new QLabel(QStringLiteral("Order &by Fields:"), this);
    // The available names are sorted, but the chosen list must not be: its row order is the value
    // that Result writes.
    SrcList = makeList(this, "SrcList", true);
    DstList = makeList(this, "DstList", false);
    srcLabel->setBuddy(SrcList);
    dstLabel->setBuddy(DstList);
    IncludeBtn = makeButton(this, "IncludeBtn", QStringLiteral(">"));
    IncAllBtn = makeButton(this, "IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = makeButton(this, "ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = makeButton(this, "ExAllBtn", QStringLiteral("<<"));
    UpButton = makeButton(this, "UpButton", QStringLiteral("Up"));
    DownButton = makeButton(this, "DownButton", QStringLiteral("Down"));
    OKBtn = makeButton(this, "OKBtn", QStringLiteral("OK"));
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("Cancel"));
    HelpBtn = makeButton(this, "HelpBtn", QStringLiteral("&Help"));
    // Nothing is chosen until LoadLists fills the lists and SetButtons sets the real states.
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);

    auto* moves = new QVBoxLayout;
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn}) moves->addWidget(b);
    moves->addStretch();
    auto* order = new QVBoxLayout;
    order->addWidget(UpButton);
    order->addWidget(DownButton);
    order->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
    grid->addWidget(srcLabel, 0, 0);
    grid->addWidget(dstLabel, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(DstList, 1, 2);
    grid->addLayout(order, 1, 3);
    grid->addLayout(buttons, 2, 0, 1, 4);

    connect(IncludeBtn, &QPushButton::clicked, this, [this] { Include(); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { IncludeAll(); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { Exclude(); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { ExcludeAll(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { Include(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [] {
        // The application's help for this form; there is no help viewer to
        // open here.
    });
}

TFieldEditForm::~TFieldEditForm() = default;

// Fills both lists, then reconciles them so that a name stands in one of them only. With table
// fields A, B, C and the value C,X, the chosen list ends as C and the available list as A, B; X is
// dropped because the table does not have it.
void TFieldEditForm::LoadLists(const QString& fieldNames)
{
    DstList->clear();
    DstList->addItems(ParseFieldNames(fieldNames, FQuoteChar));
    SrcList->clear();
    bool providerFailed = false;
    if (GetFieldNames || GetFieldNamesForSchema) {
        TStringList fields;
        try {
            // The provider that takes a schema wins if both are set.
            if (GetFieldNamesForSchema) GetFieldNamesForSchema(FTableName, FSchemaName, fields);
            else GetFieldNames(FTableName, fields);
            // Reached only when the provider returned normally, so names gathered before an
            // exception are not shown.
            SrcList->addItems(entries(fields));
        } catch (const Exception&) {
            providerFailed = true;
        } catch (const std::exception&) {
            providerFailed = true;
        }
    }
    // Without the table's fields there is nothing to reconcile against:
    // the chosen names stay rather than vanish from the stored value.
    if (!providerFailed) {
        // The index advances only when an entry is kept; after a removal the next entry has moved
        // into row i.
        for (int i = 0; i < DstList->count();) {
            // MatchFixedString ignores case, so a stored cust_no finds CUST_NO; the chosen list
            // keeps the stored spelling.
            const auto found = SrcList->findItems(DstList->item(i)->text(), Qt::MatchFixedString);
            if (found.isEmpty()) {
                delete DstList->takeItem(i);
            } else {
                // The match leaves the available list, so a name chosen twice finds nothing the
                // second time and its duplicate is removed. takeItem gives up ownership, hence the
                // delete.
                delete SrcList->takeItem(SrcList->row(found.first()));
                ++i;
            }
        }
    }
    SetButtons();
}

QString TFieldEditForm::Result() const { return FormatFieldNames(entries(DstList), FQuoteChar); }

void TFieldEditForm::SetButtons()
{
    const bool src = SrcList->count() > 0;
    const bool dst = DstList->count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
}

// Selects one row after a move, clamping the index to the rows left. If the last of 3 rows was
// taken, index 2 becomes 1. An empty list just gets the focus, but the buttons are refreshed in
// either case.
void TFieldEditForm::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    if (list->count() > 0) {
        index = std::clamp(index, 0, list->count() - 1);
        list->clearSelection();
        list->setCurrentRow(index);
        list->item(index)->setSelected(true);
    }
    SetButtons();
}

// Going backwards also keeps the rows still to be visited in place while items are taken out. With
// A and C selected in A, B, C, the target receives C and then A; a sorted target orders them
// itself.
void TFieldEditForm::MoveSelected(QListWidget* from, QListWidget* to)
{
    // Scanned from the last entry to the first: they arrive reversed.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected()) continue;
        QListWidgetItem* item = from->takeItem(i);
        item->setSelected(false);
        to->addItem(item);
    }
}

// The first selected row is noted before the move, because SetItem needs a place to continue from.
// With B selected in A, B, C, D, first is 1 and C is selected afterwards. With no selection
// nothing happens.
void TFieldEditForm::Include()
{
    int first = -1;
    for (int i = 0; i < SrcList->count(); ++i)
        if (SrcList->item(i)->isSelected()) {
            first = i;
            break;
        }
    if (first < 0) return;
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, first);
}

// Mirror of Include: the selection continues in the chosen list, while the returned names fall
// into sorted position in the available list.
void TFieldEditForm::Exclude()
{
    int first = -1;
    for (int i = 0; i < DstList->count(); ++i)
        if (DstList->item(i)->isSelected()) {
            first = i;
            break;
        }
    if (first < 0) return;
    MoveSelected(DstList, SrcList);
    SetItem(DstList, first);
}

// Taking row 0 until the list is empty keeps the names in their displayed order, unlike
// MoveSelected, which reverses them.
void TFieldEditForm::IncludeAll()
{
    while (SrcList->count() > 0) DstList->addItem(SrcList->takeItem(0));
    SetItem(SrcList, 0);
}

void TFieldEditForm::ExcludeAll()
{
    while (DstList->count() > 0) SrcList->addItem(DstList->takeItem(0));
    SetItem(DstList, 0);
}

// Moves the first selected name one row up; others stay put and lose their selection in SetItem. A
// name already at the top ends the search without a change.
void TFieldEditForm::MoveUp()
{
    for (int i = 0; i < DstList->count(); ++i) {
        if (!DstList->item(i)->isSelected()) continue;
        if (i > 0) {
            DstList->insertItem(i - 1, DstList->takeItem(i));
            SetItem(DstList, i - 1);
        }
        return;
    }
}

void TFieldEditForm::MoveDown()
{
    for (int i = 0; i < DstList->count(); ++i) {
        if (!DstList->item(i)->isSelected()) continue;
        if (i + 1 < DstList->count()) {
            // takeItem runs before the insertion, so i + 1 counts rows in the shortened list: from
            // A, B, C with i = 0, B, C remains and inserting at 1 gives B, A, C.
            DstList->insertItem(i + 1, DstList->takeItem(i));
            SetItem(DstList, i + 1);
        }
        return;
    }
}

namespace {
// The caller's string is written only after OK; any other result leaves it as it was and returns
// false.
bool run(TFieldEditForm& form, QString& fieldNames)
{
    form.LoadLists(fieldNames);
    if (ShowModalForm(&form, kHelpContext) != mrOk) return false;
    fieldNames = form.Result();
    return true;
}
} // namespace

bool EditFields(QString& fieldNames, const QString& tableName, const TGetFieldNamesProc& getFieldNames,
                const QString& quoteChar)
{
    TFieldEditForm form;
    form.FTableName = tableName;
    form.FQuoteChar = quoteChar;
    form.GetFieldNames = getFieldNames;
    return run(form, fieldNames);
}

// Hands the list's text to the string overload and leaves the list untouched unless that reports
// OK.
bool EditFields(TStringList& fieldNames, const QString& tableName, const TGetFieldNamesProc& getFieldNames,
                const QString& quoteChar)
{
    QString text = fieldNames.Text();
    if (!EditFields(text, tableName, getFieldNames, quoteChar)) return false;
    fieldNames.SetText(text);
    return true;
}

bool EditFields(QString& fieldNames, const QString& tableName, const TGetFieldNamesForSchemaProc& getFieldNames,
                const QString& schemaName, const QString& quoteChar)
{
    TFieldEditForm form;
    form.FTableName = tableName;
    form.FSchemaName = schemaName;
    form.FQuoteChar = quoteChar;
    // Setting this provider makes LoadLists pass the schema name along with the table name.
    form.GetFieldNamesForSchema = getFieldNames;
    return run(form, fieldNames);
}

} // namespace FldEdit
