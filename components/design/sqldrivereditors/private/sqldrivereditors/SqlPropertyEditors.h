// The Object Inspector's editors of the veVizeriv components' string
// properties: drop-downs filled from the live database (tables,
// procedures, schemas, indexes, packages, server methods, command types,
// key fields), the installed drivers and named connections, the driver's
// settings with their chain of delegate drivers below the "Driver" row,
// and the command-text and sort-field dialogs.
//
// One base editor does the work; a subclass only chooses the kind of
// names (Activate).  A delegate object fetches the names.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdbdesign/DBStringProperty.h"
#include "vevizeriv/SqlExpr.h"

#include <QPointer>
#include <QStringList>

#include <memory>

// The package's texts.
inline const QString SDriverFormCaption = QStringLiteral("veVizeriv Drivers ");
inline const QString SDlgOpenCaption = QStringLiteral("Open trace log file");
inline const QString rsRemoveDelegate = QStringLiteral("Remove Delegate");

enum TPropertyType {
    typeSortFields,
    typeCommandText,
    typeKeyNames,
    typeDriverName,
    typeConnectionName,
    typeTableName,
    typeProcedureName,
    typeIndexName,
    typePackageName,
    typeSchemaName,
    typeRudCommandType,
    typeServerMethodName,
};

class TSQLStringProperty;

// Fetches the names an editor offers.
class SQLDRIVEREDITORS_EXPORT TSQLStringPropertyDelegate {
public:
    explicit TSQLStringPropertyDelegate(TSQLStringProperty* editor) : FEditor(editor) {}
    virtual ~TSQLStringPropertyDelegate() = default;

    virtual void GetIndexNames(TSQLConnection* connection, QStringList& list);
    // The data set's key fields; the data set is opened for it and closed
    // again when it was closed, also when reading them raises.
    virtual void GetKeyNames(TSQLConnection* connection, QStringList& list);
    virtual void GetTableNames(TSQLConnection* connection, QStringList& list);
    virtual void GetProcedureNames(TSQLConnection* connection, QStringList& list);
    virtual void GetCommandText(TSQLConnection* connection, QStringList& list);
    // The edited connection, or the edited data set's; null when there is
    // none or it has no connection name, driver name or parameters.  A
    // data set's connection is opened when `open` is asked (its login
    // prompt may appear; failures raise); an edited connection never is.
    virtual TSQLConnection* FindConnection(bool open);
    // The edited component as a data set; null when it is none.
    virtual TSQLDataSet* GetSQLDataSetComponent();

    int GetCommandType() const;
    TPersistent* GetComponent(int index) const;

protected:
    TSQLStringProperty* FEditor;
};

class SQLDRIVEREDITORS_EXPORT TSQLStringProperty : public TDBStringProperty {
public:
    using TDBStringProperty::TDBStringProperty;
    ~TSQLStringProperty() override;
    static const TPropertyEditorClassInfo Class;

    // The kind (and a data set's command type) is chosen when the host sets
    // the row up, and again whenever the row is read or edited: the command
    // type may have changed meanwhile.
    void Initialize() override { Activate(); }
    TPropertyAttributes GetAttributes() override;
    // The names of the editor's kind, with the wait cursor on (restored
    // also when the database raises); none without a connection.
    void GetValueList(QStringList& list) override;

    // The table names (command type table) or procedure names (stored
    // procedure) of the data set's schema, quoted by the database's rules
    // where needed while the connection is open; `list` is left alone when
    // there are none.
    static void GetCommandText(TSQLConnection* connection, TSQLDataSet* dataSet, int commandType, QStringList& list);

    // FindConnection of the delegate, with the wait cursor on when `open`.
    TSQLConnection* GetConnection(bool open);
    TSQLStringPropertyDelegate* Delegate();
    TPropertyType PropertyType() const { return FPropertyType; }
    // 1 query, 2 table, 3 stored procedure, 4 server method; 0 when not set.
    int CommandType() const { return FCommandType; }

protected:
    // Makes the delegate (on first use).
    virtual TSQLStringPropertyDelegate* CreateDelegate();

    TPropertyType FPropertyType = typeSortFields;
    QPointer<TSQLConnection> FConnection;
    int FCommandType = 0;

private:
    std::unique_ptr<TSQLStringPropertyDelegate> FDelegate;
};

// CommandText: a drop-down of tables or procedures for those command
// types, the command-text builder for a query.
class SQLDRIVEREDITORS_EXPORT TSQLEditProperty : public TSQLStringProperty {
public:
    using TSQLStringProperty::TSQLStringProperty;
    static const TPropertyEditorClassInfo Class;
    void Activate() override;
    // True when a connection is found and connected.
    bool AutoFill() override;
    using TSQLStringProperty::Edit;
    void Edit() override;

protected:
    virtual void EditSQLText();
    QString FTableName;
};

#define KX_SQL_STRING_PROPERTY(Name, Base)                                                                             \
    class SQLDRIVEREDITORS_EXPORT Name : public Base {                                                                 \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        static const TPropertyEditorClassInfo Class;                                                                   \
        void Activate() override;                                                                                      \
    }
#define KX_SQL_LIST_PROPERTY(Name)                                                                                     \
    class SQLDRIVEREDITORS_EXPORT Name : public TSQLStringProperty {                                                   \
    public:                                                                                                            \
        using TSQLStringProperty::TSQLStringProperty;                                                                  \
        static const TPropertyEditorClassInfo Class;                                                                   \
        void Activate() override;                                                                                      \
        bool AutoFill() override { return false; }                                                                     \
    }
// SortFieldNames: the field picker over the command's table, else the
// command-text builder.
KX_SQL_STRING_PROPERTY(TSQLSortFieldsNameProperty, TSQLEditProperty);
KX_SQL_STRING_PROPERTY(TIdxColNamesProperty, TSQLStringProperty);
KX_SQL_STRING_PROPERTY(TSQLIndexNameProperty, TSQLStringProperty);
KX_SQL_LIST_PROPERTY(TSQLTableNameProperty);
KX_SQL_LIST_PROPERTY(TSQLStoredProcNameProperty);
KX_SQL_LIST_PROPERTY(TSQLPackageNameProperty);
KX_SQL_LIST_PROPERTY(TSQLSchemaNameProperty);
KX_SQL_LIST_PROPERTY(TSQLRudCommandTypeProperty);
KX_SQL_LIST_PROPERTY(TSQLServerMethodNameProperty);
#undef KX_SQL_STRING_PROPERTY
#undef KX_SQL_LIST_PROPERTY

// DriverName, shown as "Driver": the drivers' display names; once a driver
// is chosen it expands into the driver's settings, "DelegateName" and
// "DelegateConnection".
class SQLDRIVEREDITORS_EXPORT TSQLDriversProperty : public TSQLStringProperty {
public:
    using TSQLStringProperty::TSQLStringProperty;
    static const TPropertyEditorClassInfo Class;
    void Activate() override { FPropertyType = typeDriverName; }
    TPropertyAttributes GetAttributes() override;
    QString GetName() override { return QStringLiteral("Driver"); }
    QString GetValue() override;
    // A display name is stored as its driver's name; any other text as typed.
    void SetValue(const QString& value) override;
    void GetProperties(const TGetPropProc& proc) override;
};

// ConnectionName, with a trailing "*" while the driver's settings were
// changed.
class SQLDRIVEREDITORS_EXPORT TSQLConnectionsProperty : public TSQLStringProperty {
public:
    using TSQLStringProperty::TSQLStringProperty;
    static const TPropertyEditorClassInfo Class;
    void Activate() override { FPropertyType = typeConnectionName; }
    QString GetName() override;
};

// A row over one settings object of a connection (its own or a delegate's).
class SQLDRIVEREDITORS_EXPORT TConnectionDataProperty : public TInterfacedObject, public IProperty {
public:
    KX_INTERFACES(IProperty)
    TConnectionDataProperty(const IPtr<IDesigner>& designer, TConnectionData* data)
        : designer_(designer), FConnectionData(data)
    {}

    void Activate() override {}
    bool AllEqual() override { return true; }
    bool AutoFill() override { return true; }
    void Edit() override {}
    bool HasInstance(TPersistent*) override { return false; }
    TPropertyAttributes GetAttributes() override { return {paValueList}; }
    int GetEditLimit() override { return 255; }
    bool GetEditValue(QString& value) override;
    void GetProperties(const TGetPropProc&) override {}
    const TPropInfo* GetPropInfo() override { return nullptr; }
    QString GetPropType() override { return QStringLiteral("string"); }
    void GetValues(const TGetStrProc&) override {}
    void Revert() override {}
    bool ValueAvailable() override { return true; }

protected:
    void modified();
    IPtr<IDesigner> designer_;
    TConnectionData* FConnectionData;
};

// "DelegateName": the named connections a delegate can take.
class SQLDRIVEREDITORS_EXPORT TDelegateNameProperty : public TConnectionDataProperty {
public:
    using TConnectionDataProperty::TConnectionDataProperty;
    QString GetName() override { return QStringLiteral("DelegateName"); }
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;
};

// "DelegateConnection": the delegate's driver; expands into its settings
// and the next link of the chain.
class SQLDRIVEREDITORS_EXPORT TDelegateDriverProperty : public TConnectionDataProperty {
public:
    using TConnectionDataProperty::TConnectionDataProperty;
    QString GetName() override { return QStringLiteral("DelegateConnection"); }
    TPropertyAttributes GetAttributes() override { return {paValueList, paSubProperties, paVolatileSubProperties}; }
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const QString& value) override;
    void GetProperties(const TGetPropProc& proc) override;
};

// One setting of a settings object; a Boolean one offers False and True.
class SQLDRIVEREDITORS_EXPORT TConnectionSettingProperty : public TConnectionDataProperty {
public:
    TConnectionSettingProperty(const IPtr<IDesigner>& designer, TConnectionData* data, QString name)
        : TConnectionDataProperty(designer, data), name_(std::move(name))
    {}
    QString GetName() override { return name_; }
    TPropertyAttributes GetAttributes() override;
    // A password setting answers a mask while it has a value.
    QString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    // EPropertyError "Invalid property value" when the text does not fit;
    // the mask given back leaves a password as it was.
    void SetValue(const QString& value) override;

private:
    QString name_;
};

// Hands proc the rows of a settings object: its settings, then
// "DelegateName" and "DelegateConnection".
SQLDRIVEREDITORS_EXPORT void GetConnectionDataProperties(const IPtr<IDesigner>& designer, TConnectionData* data,
                                                         const TGetPropProc& proc);
