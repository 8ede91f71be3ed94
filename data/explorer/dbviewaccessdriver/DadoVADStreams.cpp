// The component streams of the node objects: what a connection, table,
// view or procedure node puts on a form when dropped.
//
// The stream: four integers (0, 0 and twice 2147483647), then for each
// component a filer signature and the component as the binary object
// stream writes it, then a null value marker.
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "loom/Classes.h"

namespace DadoVADObjects {

namespace {

TDesignedFormRoot& designedFormRoot()
{
    static TDesignedFormRoot root;
    return root;
}

// Below the connection component: left 0, top 48.
constexpr qint32 kBelowConnection = 0x300000;

// The dataset's name from the object part of the entity's name, as the
// plug-in connection (opened) decodes it.
QString componentName(TConnectionObject* connection, const QString& entity, const char* suffix)
{
    TDadoVADConnection* plugin =
        ConnectionManager()->GetConnection(connection->Driver()->GetName(), connection->GetConnectionName());
    if (!plugin)
        throw Exception(
            QStringLiteral("No connection factory for the driver \"%1\"").arg(connection->Driver()->GetName()));
    plugin->Open();
    return CleanComponentName(plugin->GetDecodedObjectName(entity)) + QLatin1String(suffix);
}

// Writes the stream of a drop: the connection component and, when
// `addDataSet` gives one, its data set.  Everything made lives under a
// temporary root that goes with the call.
bool writeDrop(QIODevice* out, TConnectionObject* connection,
               const std::function<TDVDataSet*(TComponent* root)>& addDataSet)
{
    TComponent root;
    auto* c = static_cast<TDVConnection*>(connection->CreateComponent(&root));
    TDVDataSet* dataSet = addDataSet ? addDataSet(&root) : nullptr;
    TDVConnection* existing = nullptr;
    if (dataSet) {
        existing = dynamic_cast<TDVConnection*>(DesignedFormConnection(connection->GetConnectionName()));
        dataSet->Connection = existing ? existing : c;
        if (!existing) dataSet->DesignInfo = kBelowConnection;
    }
    DriverNodes::WriteDropStream(out, root, existing ? c : nullptr);
    return true;
}

bool writeEntityDrop(QIODevice* out, TConnectionObject* connection, const QString& name, const char* suffix)
{
    const QString component = componentName(connection, name, suffix);
    return writeDrop(out, connection, [&](TComponent* root) {
        auto* q = new TDVQuery(root);
        q->SetName(component);
        q->SQL = QStringLiteral("SELECT * FROM ") + name;
        return q;
    });
}

} // namespace

void SetDesignedFormRoot(TDesignedFormRoot ARoot) { designedFormRoot() = std::move(ARoot); }

TComponent* DesignedFormConnection(const QString& AConnectionDefName)
{
    TComponent* form = DriverNodes::DesignedForm(designedFormRoot());
    if (!form) return nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        TPersistentClass cls = ClassOf(*c);
        auto* dv = dynamic_cast<TDVConnection*>(c);
        if (dv && cls
            && QString::fromUtf8(cls->ClassName).compare(QLatin1String("TDVConnection"), Qt::CaseInsensitive) == 0
            && dv->ConnectionDefName().compare(AConnectionDefName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

TComponent* TConnectionObject::CreateComponent(TComponent* AOwner)
{
    auto c = std::make_unique<TDVConnection>(AOwner);
    c->SetConnectionDefName(FConnectionName);
    c->LoginPrompt = false;
    c->SetName(CleanComponentName(FConnectionName) + QLatin1String("Connection"));
    return c.release();
}

bool TConnectionObject::GetComponentStream(QIODevice* AStream) { return writeDrop(AStream, this, {}); }

bool TTableObject::GetComponentStream(QIODevice* AStream)
{
    return writeEntityDrop(AStream, FConnection, FTableName, "Table");
}

bool TViewObject::GetComponentStream(QIODevice* AStream)
{
    return writeEntityDrop(AStream, FConnection, FViewName, "View");
}

bool TProcedureObject::GetComponentStream(QIODevice* AStream)
{
    const QString component = componentName(FConnection, FMethodName, "Proc");
    return writeDrop(AStream, FConnection, [&](TComponent* root) {
        auto* p = new TDVStoredProc(root);
        p->SetName(component);
        p->CatalogName = FCatalogName;
        p->SchemaName = FSchemaName;
        p->StoredProcName = FMethodName;
        return p;
    });
}

} // namespace DadoVADObjects
