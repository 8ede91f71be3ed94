/*
 * Builds SQL text in a dialog from table and field names that bound callbacks supply.
 * PopulateTableList fills the table list and selects a table; a change of row fills the field list
 * through PopulateFieldList and then refreshes the buttons. AddTable and AddFields write quoted
 * names into the memo. EditSQL wraps the sequence: bind the callbacks, names and memo, populate,
 * run Execute, and read the memo back on OK. The callbacks and name members have to be set before
 * PopulateTableList, since it reads them at once.
 */
#include "hostdbdesign/SQLEditForm.h"

#include "data/SqlNames.h"

#include "loom/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TSQLEditForm::TSQLEditForm()
{
    setObjectName(QStringLiteral("SQLEditForm"));
    setWindowTitle(QStringLiteral("CommandText Editor"));
    auto* layout = new QVBoxLayout(this);
    topLayout_ = new QVBoxLayout;
    layout->addLayout(topLayout_);
    auto* lists = new QHBoxLayout;
    auto* tables = new QVBoxLayout;
    auto* fields = new QVBoxLayout;
    TableList = new QListWidget(this);
    TableList->setObjectName(QStringLiteral("TableList"));
    FieldList = new QListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddTableButton = new QPushButton(QStringLiteral("Add Table to SQL"), this);
    AddTableButton->setObjectName(QStringLiteral("AddTableButton"));
    AddFieldButton = new QPushButton(QStringLiteral("Add Field to SQL"), this);
    AddFieldButton->setObjectName(QStringLiteral("AddFieldButton"));
    tables->addWidget(new QLabel(QStringLiteral("&Tables:"), this));
    tables->addWidget(TableList);
    tables->addWidget(AddTableButton);
    fields->addWidget(new QLabel(QStringLiteral("&Fields:"), this));
    fields->addWidget(FieldList);
    fields->addWidget(AddFieldButton);
    lists->addLayout(tables);
    lists->addLayout(fields);
    layout->addLayout(lists);
    MetaInfoSQLLabel = new QLabel(QStringLiteral("&SQL:"), this);
    SQLMemo = new QPlainTextEdit(this);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    MetaInfoSQLLabel->setBuddy(SQLMemo);
    layout->addWidget(MetaInfoSQLLabel);
    layout->addWidget(SQLMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    connect(TableList, &QListWidget::currentRowChanged, this, [this] {
        PopulateFieldList();
        Update();
    });
    connect(AddTableButton, &QPushButton::clicked, this, [this] { AddTable(); });
    connect(AddFieldButton, &QPushButton::clicked, this, [this] { AddFields(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TSQLEditForm::~TSQLEditForm() = default;

void TSQLEditForm::PopulateTableList()
{
    // Both lists are emptied before the provider runs, so a provider that raises leaves no names
    // of an earlier fill.
    TableList->clear();
    FieldList->clear();
    QStringList names;
    // The provider that takes a schema wins when both are bound; with neither bound the list stays
    // empty.
    if (GetTableNamesForSchema) names = GetTableNamesForSchema(SchemaName);
    else if (GetTableNames) names = GetTableNames();
    TableList->addItems(names);
    if (!names.isEmpty()) {
        int row = 0;
        const QString wanted = TableName;
        // TableName may be bare in any letter case, or quoted exactly as QuoteName writes it, so
        // orders finds the row Orders. The first match wins, and row 0 is used when none fits.
        for (int i = 0; i < names.size(); ++i)
            if (!wanted.isEmpty()
                && (names[i].compare(wanted, Qt::CaseInsensitive) == 0 || QuoteName(names[i]) == wanted)) {
                row = i;
                break;
            }
        TableList->setCurrentRow(row);
    }
    // Setting the row normally fills the fields through the signal already; this call also covers
    // an empty list, and repeating it adds nothing twice because the field list is cleared first.
    PopulateFieldList();
    Update();
}

void TSQLEditForm::PopulateFieldList()
{
    FieldList->clear();
    const QListWidgetItem* table = TableList->currentItem();
    if (!table) return;
    if (GetFieldNamesForSchema) FieldList->addItems(GetFieldNamesForSchema(table->text(), SchemaName));
    else if (GetFieldNames) FieldList->addItems(GetFieldNames(table->text()));
}

QString TSQLEditForm::QuoteName(const QString& name) const
{
    // A name as the catalog lists it, quoted always (a reserved word or a
    // name that looks quoted is a name like any other).
    if (QuoteChar.isEmpty()) return name;
    // Only the first character of QuoteChar counts; an opening bracket is paired with the closing
    // one, other characters with themselves.
    const QChar q = QuoteChar.at(0);
    return SqlQuotedName(name, {q, q == u'[' ? QChar(u']') : q});
}

void TSQLEditForm::AddTable()
{
    const QListWidgetItem* table = TableList->currentItem();
    if (!table) return;
    const QString name = QuoteName(table->text());
    // A blank memo gets a whole statement, such as select * from Orders when QuoteChar is empty;
    // otherwise the name goes in at the cursor, replacing any selected text.
    if (SQLMemo->toPlainText().trimmed().isEmpty()) SQLMemo->setPlainText(QStringLiteral("select * from ") + name);
    else SQLMemo->insertPlainText(name);
}

void TSQLEditForm::AddFields()
{
    QStringList names;
    // Walks the rows, so the names come in list order whatever order they were selected in.
    for (int i = 0; i < FieldList->count(); ++i)
        if (FieldList->item(i)->isSelected()) names.append(QuoteName(FieldList->item(i)->text()));
    if (names.isEmpty()) return;
    const QString text = SQLMemo->toPlainText();
    // Anchored at the start, so only a statement opening with a bare star is rewritten; select T.*
    // from T does not match and gets the names inserted instead.
    static const QRegularExpression star(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = star.match(text);
    if (m.hasMatch()) {
        // "select * from T" becomes "select A, B from T".
        QString replaced = text;
        // The pattern lets only blanks and the word select stand before the star, so the first
        // star found is the one to replace.
        const qsizetype starAt = text.indexOf(u'*', m.capturedStart());
        replaced.replace(starAt, 1, names.join(QStringLiteral(", ")));
        SQLMemo->setPlainText(replaced);
    } else {
        SQLMemo->insertPlainText(names.join(QStringLiteral(", ")));
    }
}

int TSQLEditForm::Execute(int helpContext)
{
    // FormShow goes first, so that ActionUpdate sees what a derived form set up there.
    FormShow();
    Update();
    return ShowModalForm(this, helpContext);
}

void TSQLEditForm::ActionUpdate()
{
    AddTableButton->setEnabled(TableList->currentItem() != nullptr);
    bool anyField = false;
    for (int i = 0; i < FieldList->count() && !anyField; ++i) anyField = FieldList->item(i)->isSelected();
    AddFieldButton->setEnabled(anyField);
}

bool EditSQL(QString& sql, std::function<QStringList()> tableNames,
             std::function<QStringList(const QString& tableName)> fieldNames, const QString& tableName,
             const QString& quoteChar, const QString& schemaName)
{
    TSQLEditForm form;
    form.GetTableNames = std::move(tableNames);
    form.GetFieldNames = std::move(fieldNames);
    form.TableName = tableName;
    form.QuoteChar = quoteChar;
    form.SchemaName = schemaName;
    form.SQLMemo->setPlainText(sql);
    form.PopulateTableList();
    // Anything but OK leaves sql as it came in.
    if (form.Execute() != mrOk) return false;
    sql = form.SQLMemo->toPlainText();
    return true;
}
