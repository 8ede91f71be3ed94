// The host's SQL builder: a table list fed by a bound table-name provider,
// the chosen table's fields fed by a bound field-name provider, the SQL
// memo, and buttons that add the table or the chosen fields to the memo.
// A derived form adds its own controls above (TopLayout) and extends the
// show and action-update handling (FormShow, ActionUpdate).
#pragma once

#include "hostdbdesign/Export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class HOSTDBDESIGN_EXPORT TSQLEditForm : public QDialog {
public:
    TSQLEditForm();
    ~TSQLEditForm() override;

    // At most one of each pair is bound; a provider that raises gives an
    // empty list (the failure reaches the caller of PopulateTableList).
    std::function<QStringList()> GetTableNames;
    std::function<QStringList(const QString& schemaName)> GetTableNamesForSchema;
    std::function<QStringList(const QString& tableName)> GetFieldNames;
    std::function<QStringList(const QString& tableName, const QString& schemaName)> GetFieldNamesForSchema;
    QString QuoteChar;
    QString SchemaName;
    // The table to select once the list is filled (the query's table).
    QString TableName;

    // Fills the table list from the bound provider, selects TableName (or
    // the first table) and fills its fields.
    void PopulateTableList();
    void PopulateFieldList();
    // The table's or a field's name as the memo gets it: quoted with
    // QuoteChar (inner quote characters doubled) unless a plain identifier.
    QString QuoteName(const QString& name) const;

    void AddTable();
    void AddFields();

    // Shows the form modally through the dialog service: FormShow, then
    // ActionUpdate, then the dialog.  Answers the modal result.
    int Execute(int helpContext = 0);
    // Runs after any change a person makes in the form.
    void Update() { ActionUpdate(); }

    QVBoxLayout* TopLayout() const { return topLayout_; }
    QLabel* MetaInfoSQLLabel;
    QPlainTextEdit* SQLMemo;
    QListWidget* TableList;
    QListWidget* FieldList;
    QPushButton* AddTableButton;
    QPushButton* AddFieldButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;

protected:
    virtual void FormShow() {}
    virtual void ActionUpdate();

private:
    QVBoxLayout* topLayout_;
};

// The host's own SQL builder entry: the form over the given table and
// field providers (field names without a schema), the query's table
// selected, the memo holding `sql`.  True with `sql` set to the memo's
// text when the person pressed OK.
HOSTDBDESIGN_EXPORT bool EditSQL(QString& sql, std::function<QStringList()> tableNames,
                                 std::function<QStringList(const QString& tableName)> fieldNames,
                                 const QString& tableName, const QString& quoteChar, const QString& schemaName);
