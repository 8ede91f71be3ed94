// The master-fields row of a SQL table: the host's field-link designer over
// the table and its master data set, both opened for the designer and
// closed again afterwards when it opened them.
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdbdesign/FieldLinkProperty.h"

class TSQLTable;

// The class library's message for a data set without a connection.
inline const QString SMissingConnection = QStringLiteral("Missing SQLConnection property");

class SQLDRIVEREDITORS_EXPORT TSQLTableFieldLinkProperty : public TFieldLinkProperty {
public:
    using TFieldLinkProperty::TFieldLinkProperty;
    static const TPropertyEditorClassInfo Class;
    // EDatabaseError SMissingConnection for a table without a connection.
    void Edit() override;

protected:
    TDataSet* DataSet() override;
    TDataSet* MasterDataSet() override;
    bool IndexBased() override;
    std::vector<TFieldLinkIndexDef> IndexDefs() override;
    QString IndexName() override;
    void SetIndexName(const QString& name) override;
    QString IndexFieldNames() override;
    void SetIndexFieldNames(const QString& names) override;
    QString MasterFields() override;
    void SetMasterFields(const QString& fields) override;

private:
    TSQLTable* table() const;
};
