// The SQL table's master-fields row (SqlFieldLink.h).
#include "sqldrivereditors/SqlFieldLink.h"
#include "SqlDriverEditorsLog.h"
#include "rtl/Exceptions.h"

#include "loom/DataSource.h"
#include "vevizeriv/SqlExpr.h"

const TPropertyEditorClassInfo TSQLTableFieldLinkProperty::Class{
    QStringLiteral("TSQLTableFieldLinkProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TSQLTableFieldLinkProperty(d, n); }};

// Null when the first selected component is not a TSQLTable; Edit and MasterDataSet test for that.
TSQLTable* TSQLTableFieldLinkProperty::table() const { return dynamic_cast<TSQLTable*>(GetComponent(0)); }

void TSQLTableFieldLinkProperty::Edit()
{
    TSQLTable* t = table();
    if (!t) return;
    // Neither data set can be opened without a connection, so the edit ends here, before either is
    // touched.
    if (!t->SQLConnection) throw EDatabaseError(SMissingConnection);
    // What this operation opened is closed again, also on failure.
    struct Reclose {
        TDataSet* master = nullptr;
        TDataSet* detail = nullptr;
        ~Reclose()
        {
            // The detail goes before the master it follows. Each close has its own try, so a
            // failing one does not keep the other open, and no exception leaves the destructor,
            // which would end the program.
            for (TDataSet* d : {detail, master}) {
                if (!d) continue;
                try {
                    d->Close();
                } catch (...) {
                    qCWarning(lcSqlDriverEditors) << "closing a data set again failed:" << currentExceptionText();
                }
            }
        }
    } reclose;
    if (TDataSet* master = MasterDataSet(); master && !master->Active()) {
        master->Open();
        // Set only after Open has returned, so a data set that was active before, or that failed
        // to open, is left alone by the destructor.
        reclose.master = master;
    }
    if (!t->Active()) {
        t->Open();
        reclose.detail = t;
    }
    // The inherited editor runs while the data sets are open; reclose acts when it returns or
    // throws.
    TFieldLinkProperty::Edit();
}

TDataSet* TSQLTableFieldLinkProperty::DataSet() { return table(); }

TDataSet* TSQLTableFieldLinkProperty::MasterDataSet()
{
    TSQLTable* t = table();
    return t && t->MasterSource() ? t->MasterSource()->DataSet : nullptr;
}

// Like the index and master-field accessors below, this uses table() untested, so the edited
// component has to be a TSQLTable.
bool TSQLTableFieldLinkProperty::IndexBased() { return !table()->PSIsSQLBased(); }

std::vector<TFieldLinkIndexDef> TSQLTableFieldLinkProperty::IndexDefs()
{
    std::vector<TFieldLinkIndexDef> defs;
    for (const auto& [name, fields] : table()->IndexDefs()) defs.push_back({name, fields});
    return defs;
}

QString TSQLTableFieldLinkProperty::IndexName() { return table()->IndexName(); }
void TSQLTableFieldLinkProperty::SetIndexName(const QString& name) { table()->SetIndexName(name); }
QString TSQLTableFieldLinkProperty::IndexFieldNames() { return table()->IndexFieldNames(); }
void TSQLTableFieldLinkProperty::SetIndexFieldNames(const QString& names) { table()->SetIndexFieldNames(names); }
QString TSQLTableFieldLinkProperty::MasterFields() { return table()->MasterFields; }
void TSQLTableFieldLinkProperty::SetMasterFields(const QString& fields) { table()->MasterFields = fields; }
