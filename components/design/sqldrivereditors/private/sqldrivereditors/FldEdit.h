// The sort-fields editor: an ordered choice of a table's field names.
//
// The incoming names are read as comma text (commas, and outside double
// quotes blanks and line breaks, separate; double quotes enclose a name and
// are removed); a name that starts with the quote character loses its first
// and last character.  The table's fields come from the provider; the names
// the table does not have leave the chosen list.  On OK, without a quote
// character, the result is comma text; with one, each name that is not only
// upper-case letters A-Z, digits and "_" is quoted (the quote character
// inside doubled) and the names are joined with ", ".
#pragma once

#include "sqldrivereditors/Export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;
class TStringList;

namespace FldEdit {

using TGetFieldNamesProc = std::function<void(const QString& tableName, TStringList& list)>;
using TGetFieldNamesForSchemaProc =
    std::function<void(const QString& tableName, const QString& schemaName, TStringList& list)>;
// Kept for other packages; nothing here raises it.
using TExecuteEvent = std::function<void()>;

// The incoming names (comma text, then the quote character's stripping).
SQLDRIVEREDITORS_EXPORT QStringList ParseFieldNames(const QString& fieldNames, const QString& quoteChar);
// Whether a name needs the quote character around it.
SQLDRIVEREDITORS_EXPORT bool NeedsQuoting(const QString& name);
// The result written back on OK.
SQLDRIVEREDITORS_EXPORT QString FormatFieldNames(const QStringList& names, const QString& quoteChar);

class SQLDRIVEREDITORS_EXPORT TFieldEditForm : public QDialog {
public:
    TFieldEditForm();
    ~TFieldEditForm() override;

    QString FTableName;
    QString FSchemaName;
    QString FQuoteChar;
    TGetFieldNamesProc GetFieldNames;
    TGetFieldNamesForSchemaProc GetFieldNamesForSchema;

    // Fills both lists: the chosen names, then the table's fields, then
    // the reconcile.  A provider that raises leaves the source list empty
    // and the chosen names as they came (they are not the table's to drop).
    void LoadLists(const QString& fieldNames);
    QString Result() const;

    // The buttons' actions.
    void Include();
    void IncludeAll();
    void Exclude();
    void ExcludeAll();
    void MoveUp();
    void MoveDown();

    QListWidget* SrcList;
    QListWidget* DstList;
    QPushButton* IncludeBtn;
    QPushButton* IncAllBtn;
    QPushButton* ExcludeBtn;
    QPushButton* ExAllBtn;
    QPushButton* UpButton;
    QPushButton* DownButton;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

private:
    void SetButtons();
    void SetItem(QListWidget* list, int index);
    static void MoveSelected(QListWidget* from, QListWidget* to);
};

// True when OK was pressed; the names are then written back.
SQLDRIVEREDITORS_EXPORT bool EditFields(QString& fieldNames, const QString& tableName,
                                        const TGetFieldNamesProc& getFieldNames, const QString& quoteChar);
SQLDRIVEREDITORS_EXPORT bool EditFields(TStringList& fieldNames, const QString& tableName,
                                        const TGetFieldNamesProc& getFieldNames, const QString& quoteChar);
SQLDRIVEREDITORS_EXPORT bool EditFields(QString& fieldNames, const QString& tableName,
                                        const TGetFieldNamesForSchemaProc& getFieldNames, const QString& schemaName,
                                        const QString& quoteChar);

} // namespace FldEdit
