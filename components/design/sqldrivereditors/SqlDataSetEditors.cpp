// The SQL data sets' editors and the database category (SqlDataSetEditors.h).
#include "sqldrivereditors/SqlDataSetEditors.h"

#include "hostdesign/PropertyCategories.h"
#include "vevizeriv/SqlExpr.h"

#include "rtl/StringList.h"

namespace {

TSQLDataSet* dataSetOf(TComponent* c) { return dynamic_cast<TSQLDataSet*>(c); }

// Builds the class record for editor type E. The type is fixed when the template is instantiated,
// so the factory lambda needs no captures.
template <class E>
TComponentEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new E(c, d); }};
}

} // namespace

const TComponentEditorClassInfo TSqlDataSetEditor::Class = editorClass<TSqlDataSetEditor>("TSqlDataSetEditor");
const TComponentEditorClassInfo TSqlStoredProcEditor::Class = editorClass<TSqlStoredProcEditor>("TSqlStoredProcEditor");
const TComponentEditorClassInfo TSqlQueryEditor::Class = editorClass<TSqlQueryEditor>("TSqlQueryEditor");
const TSelectionEditorClassInfo TCustomSQLDataSetSelectionEditor::Class{
    QStringLiteral("TCustomSQLDataSetSelectionEditor"),
    [](const IPtr<IDesigner>& d) -> TBaseSelectionEditor* { return new TCustomSQLDataSetSelectionEditor(d); }};

bool TSqlDataSetEditor::CanExecute()
{
    TSQLDataSet* d = dataSetOf(GetComponent());
    // The text has to sort after a single space, so neither an empty command nor one lone space
    // counts as something to run.
    return d && d->CommandText > QLatin1String(" ");
}

bool TSqlStoredProcEditor::CanExecute()
{
    auto* p = dynamic_cast<TSQLStoredProc*>(GetComponent());
    return p && p->StoredProcName() > QLatin1String(" ");
}

bool TSqlQueryEditor::CanExecute()
{
    auto* q = dynamic_cast<TSQLQuery*>(GetComponent());
    if (!q || q->SQL().isEmpty()) return false;
    // The lines are joined into one comma list and its first comma is taken out: lines a and b
    // give a,b and then ab, which can run, while a list that is a lone comma ends up empty and
    // cannot.
    QString comma = TStringList(q->SQL().split(QLatin1Char('\n'))).CommaText();
    if (const qsizetype i = comma.indexOf(QLatin1Char(',')); i >= 0) comma.remove(i, 1);
    return !comma.isEmpty();
}

// The run verb exists only while CanExecute holds and sits right behind the inherited ones: with
// three of those it has index 3. GetVerb and ExecuteVerb rely on that position.
int TSqlDataSetEditor::GetVerbCount() { return TDataSetEditor::GetVerbCount() + (CanExecute() ? 1 : 0); }

QString TSqlDataSetEditor::GetVerb(int index)
{
    const int base = TDataSetEditor::GetVerbCount();
    if (index < base) return TDataSetEditor::GetVerb(index);
    return index == base && CanExecute() ? SCommandExecute : QString();
}

void TSqlDataSetEditor::ExecuteVerb(int index)
{
    const int base = TDataSetEditor::GetVerbCount();
    if (index < base) return TDataSetEditor::ExecuteVerb(index);
    if (index == base && CanExecute()) dataSetOf(GetComponent())->ExecSQL();
}

void TCustomSQLDataSetSelectionEditor::RequiresUnits(const TGetStrProc& proc) { proc(QStringLiteral("Data.FMTBcd")); }

kx::RegistrationHandle addDatabaseCategory(TPersistentClass cls, const QStringList& patterns)
{
    // A class that was not found yields an empty handle, so callers need not test it first.
    if (!cls) return {};
    QStringList names;
    for (const TPropInfo* p : cls->PropList()) {
        const QString name = QString::fromUtf8(p->Name);
        for (const QString& pattern : patterns) {
            // A trailing star makes the pattern a prefix, so Param* takes in Params; without it
            // the whole name must match. Case is ignored either way.
            const bool match = pattern.endsWith(QLatin1Char('*'))
                                   ? name.startsWith(pattern.chopped(1), Qt::CaseInsensitive)
                                   : name.compare(pattern, Qt::CaseInsensitive) == 0;
            if (match) {
                names << name;
                // One hit is enough; going on would list a name twice when two patterns match it.
                break;
            }
        }
    }
    if (names.isEmpty()) return {};
    return kx::addPropertiesInCategory(sDatabaseCategoryName, QString::fromUtf8(cls->ClassName), names);
}
