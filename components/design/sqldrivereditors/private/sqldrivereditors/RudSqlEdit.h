// The command-text builder of SQL data sets: the host's SQL builder with a
// connection, schema and table-scope panel on top.  "&Get Database
// Objects" assigns the chosen connection to the data set at once (also
// when the dialog is then cancelled); OK writes the schema, the command
// text and, for a connection other than the data set's, a connection of
// the designed root.
#pragma once

#include "hostdbdesign/SQLEditForm.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Classes.h"
#include "sqldrivereditors/Export.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QListWidget;
class TComponent;
class TSQLConnection;
class TSQLDataSet;

namespace RudSqlEdit {

// The components of a class that the designer's root holds by name.
class SQLDRIVEREDITORS_EXPORT TCandidateList : public QList<TComponent*> {
public:
    TCandidateList(const IPtr<IDesigner>& designer, TPersistentClass componentClass);
};

class SQLDRIVEREDITORS_EXPORT TVEVizerivSqlEditForm : public TSQLEditForm {
public:
    TVEVizerivSqlEditForm(TSQLDataSet* dataSet, QList<TSQLConnection*>& candidates);
    ~TVEVizerivSqlEditForm() override;

    TSQLDataSet* LSqlDataSet;
    QList<TSQLConnection*>& LSqlConnections;
    TSQLConnection* ActiveSqlConnection = nullptr;
    TSQLConnection* PassedInSqlConnection = nullptr;
    bool FDisableSchema = false;
    int curIndex = -1;

    QComboBox* ConnectionComboBox;
    QComboBox* SchemaNameComboBox;
    QListWidget* TableScopeCheckListBox;
    QPushButton* GetTablesButton;

    void ConnectionChanged(int index);
    // The schema box's drop-down: opens the connection and lists schemas.
    void SchemaDropDown();
    void GetDatabaseObjects();
    // OK: writes the schema and command text (and the connection).
    void ApplyTo(const IPtr<IDesigner>& designer);

protected:
    void FormShow() override;
    void ActionUpdate() override;

private:
    void scopeFrom(const TSQLConnection* connection);
    unsigned scopeBits() const;
};

SQLDRIVEREDITORS_EXPORT bool EditSQL(const QString& commandText, QList<TSQLConnection*>& candidates,
                                     TSQLDataSet* dataSet, const IPtr<IDesigner>& designer);
// The given connection when the designed root holds it; else a new one made
// by the designer on the root (at 0,0).
SQLDRIVEREDITORS_EXPORT TSQLConnection* GetSqlConnection(const IPtr<IDesigner>& designer, TSQLDataSet* dataSet,
                                                         TSQLConnection* connection);

} // namespace RudSqlEdit
