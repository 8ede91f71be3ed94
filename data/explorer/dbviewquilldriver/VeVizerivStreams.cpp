// The component streams of the node objects: what a connection, table,
// view, procedure or server-method node puts on a form when dropped.
//
// The stream: four integers (0, 0 and twice 2147483647), then for each
// component a filer signature and the component as the binary object
// stream writes it, then a null value marker.
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "loom/Classes.h"
#include "vevizeriv/SqlExpr.h"

namespace VeVizerivObjects {

namespace {

TDesignedFormRoot& designedFormRoot()
{
    static TDesignedFormRoot root;
    return root;
}

// Below the connection component: left 0, top 48.
constexpr qint32 kBelowConnection = 0x300000;

// Writes the stream of a drop: the connection component and, when
// `addDataSet` gives one, its data set.  Everything lives under a
// temporary root that goes with the call.
bool writeDrop(QIODevice* out, TConnectionObject* connection,
               const std::function<TSQLDataSet*(TComponent* root, TSQLConnection* c)>& addDataSet)
{
    TComponent root;
    auto* c = static_cast<TSQLConnection*>(connection->CreateComponent(&root));
    TSQLDataSet* dataSet = addDataSet ? addDataSet(&root, c) : nullptr;
    const bool leaveOut = dataSet && DesignedFormHasConnection(c->Name());
    if (dataSet && !leaveOut) dataSet->DesignInfo = kBelowConnection;
    DriverNodes::WriteDropStream(out, root, leaveOut ? c : nullptr);
    return true;
}

template <class T>
T* newDataSet(TComponent* root, TSQLConnection* c, const QString& name)
{
    auto* d = new T(root);
    d->SQLConnection = c;
    d->SetName(name);
    return d;
}

bool writeEntityDrop(QIODevice* out, TConnectionObject* connection, const QString& name, const QString& schema,
                     const char* suffix)
{
    return writeDrop(out, connection, [&](TComponent* root, TSQLConnection* c) {
        auto* d = newDataSet<TSQLDataSet>(root, c, CleanComponentName(name) + QLatin1String(suffix));
        d->SchemaName = schema;
        d->CommandType = TSQLCommandType::ctTable;
        d->CommandText = name;
        return d;
    });
}

} // namespace

void SetDesignedFormRoot(TDesignedFormRoot ARoot) { designedFormRoot() = std::move(ARoot); }

bool DesignedFormHasConnection(const QString& AComponentName)
{
    TComponent* form = DriverNodes::DesignedForm(designedFormRoot());
    if (!form) return false;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        TPersistentClass cls = ClassOf(*c);
        if (cls && QString::fromUtf8(cls->ClassName).compare(QLatin1String("TSQLConnection"), Qt::CaseInsensitive) == 0
            && c->Name().compare(AComponentName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TComponent* TConnectionObject::CreateComponent(TComponent* AOwner)
{
    auto c = std::make_unique<TSQLConnection>(AOwner);
    c->SetConnectionName(FConnectionName);
    c->LoginPrompt = false;
    c->SetName(CleanComponentName(FConnectionName) + QLatin1String("Connection"));
    return c.release();
}

bool TConnectionObject::GetComponentStream(QIODevice* AStream) { return writeDrop(AStream, this, {}); }

bool TTableObject::GetComponentStream(QIODevice* AStream)
{
    return writeEntityDrop(AStream, FConnection, FTableName, FSchemaName, "Table");
}

bool TViewObject::GetComponentStream(QIODevice* AStream)
{
    return writeEntityDrop(AStream, FConnection, FViewName, FSchemaName, "View");
}

bool TProcedureObject::GetComponentStream(QIODevice* AStream)
{
    return writeDrop(AStream, FConnection, [this](TComponent* root, TSQLConnection* c) {
        auto* d = newDataSet<TSQLStoredProc>(root, c, CleanComponentName(FMethodName) + QLatin1String("Proc"));
        d->MaxBlobSize = -1;
        d->SchemaName = FSchemaName;
        d->SetStoredProcName(FMethodName);
        return d;
    });
}

bool TServerMethodObject::GetComponentStream(QIODevice* AStream)
{
    return writeDrop(AStream, FConnection, [this](TComponent* root, TSQLConnection* c) {
        auto* d = newDataSet<TSqlServerMethod>(root, c, CleanComponentName(FMethodName));
        d->SetServerMethodName(GetName());
        return d;
    });
}

} // namespace VeVizerivObjects
