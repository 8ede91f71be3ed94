// The SQL components' structure-view nodes (SqlSprigs.h).
#include "sqldrivereditors/SqlSprigs.h"

#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

namespace {

// Builds the record for a node class that wraps a component. The lambda captures nothing and makes
// an S from the TPersistent it is given, so S must be constructible from a TPersistent pointer.
// The parent is passed on as an address and is not read here.
template <class S>
TDesignRecordClassInfo sprigClass(const char* name, const TDesignRecordClassInfo* parent)
{
    return {QString::fromLatin1(name), parent, [](TPersistent* item) -> TSprig* { return new S(item); }};
}

// A connection node that may be dropped: a component with a connection
// name, or a connection known by name.
bool droppableConnection(TSprig* item)
{
    // A component node is decided here either way: one without a TSQLConnection behind it, or with
    // an empty ConnectionName, is refused and never reaches the test below.
    if (auto* c = dynamic_cast<TSQLConnectionSprig*>(item))
        return c->Connection() && !c->Connection()->ConnectionName().isEmpty();
    return dynamic_cast<TSQLImpliedConnectionSprig*>(item) != nullptr;
}

// The node a data set or monitor with that connection sits under: the
// connection's own node when the connection is a component of this root;
// for a connection elsewhere (on another data module) the node of its
// connection name, one under the root for each name.
TSprig* connectionNode(TRootSprig& root, TSQLConnection* connection)
{
    // Without a connection there is no node to sit under, so the ChooseParent callers pass on
    // null.
    if (!connection) return nullptr;
    // This lookup must come first: a connection held by this root then gets no implied node, even
    // when one with the same connection name already exists.
    if (TSprig* own = root.Find(connection)) return own;
    const QString name = connection->ConnectionName();
    // Reusing a match keeps one node for each name: two data sets on different outside connections
    // both named "Sales" end up under the same node. The comparison is case-sensitive, so "sales"
    // would get a node of its own.
    for (int i = 0; i < root.Count(); ++i) {
        auto* implied = dynamic_cast<TSQLImpliedConnectionSprig*>(root.Items(i));
        if (implied && implied->ConnectionName() == name) return implied;
    }
    // The root takes ownership through the unique_ptr; callers receive a plain pointer they must
    // not delete.
    return root.Add(std::make_unique<TSQLImpliedConnectionSprig>(name));
}

} // namespace

const TDesignRecordClassInfo TSQLConnectionSprig::Class =
    sprigClass<TSQLConnectionSprig>("TSQLConnectionSprig", &TComponentSprig::Class);
// The factory is left empty because this node is built from a connection name, not from a
// TPersistent; connectionNode creates it.
const TDesignRecordClassInfo TSQLImpliedConnectionSprig::Class{
    QStringLiteral("TSQLImpliedConnectionSprig"), &TTransientSprig::Class, {}};
const TDesignRecordClassInfo TSqlDataSetSprig::Class =
    sprigClass<TSqlDataSetSprig>("TSqlDataSetSprig", &TDataSetSprig::Class);
// The table, stored procedure and query records name TSqlDataSetSprig::Class as parent, which lets
// the InheritsFrom test in TSQLConnectionSprig::PaletteOver cover them too.
const TDesignRecordClassInfo TSQLTableSprig::Class =
    sprigClass<TSQLTableSprig>("TSQLTableSprig", &TSqlDataSetSprig::Class);
const TDesignRecordClassInfo TSQLStoredProcSprig::Class =
    sprigClass<TSQLStoredProcSprig>("TSQLStoredProcSprig", &TSqlDataSetSprig::Class);
const TDesignRecordClassInfo TSQLQuerySprig::Class =
    sprigClass<TSQLQuerySprig>("TSQLQuerySprig", &TSqlDataSetSprig::Class);
const TDesignRecordClassInfo TSQLMonitorSprig::Class =
    sprigClass<TSQLMonitorSprig>("TSQLMonitorSprig", &TComponentSprig::Class);

// The number indexes the captions: 1 gives "Table", while -1 or 4 gives an empty string. The bound
// 4 has to change together with the array.
QString CommandTypeCaption(int commandType)
{
    static const char* const captions[] = {"Query", "Table", "StoredProc", "ServerMethod"};
    return commandType >= 0 && commandType < 4 ? QString::fromLatin1(captions[commandType]) : QString();
}

// ---- connections ------------------------------------------------------------------------------------------

TSQLConnection* TSQLConnectionSprig::Connection() const { return dynamic_cast<TSQLConnection*>(Component()); }

QString TSQLConnectionSprig::SprigName() const { return Connection() ? Connection()->ConnectionName() : QString(); }

QString TSQLConnectionSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

QString TSQLConnectionSprig::Caption() const
{
    return CaptionFor(Connection() ? Connection()->DriverName() : QString(), UniqueName());
}

bool TSQLConnectionSprig::ItemProblem() const
{
    TSQLConnection* c = Connection();
    return !c || c->ConnectionName().isEmpty() || c->DriverName().isEmpty();
}

// A null sprigClass skips the InheritsFrom calls and leaves the answer to the base class.
bool TSQLConnectionSprig::PaletteOver(TSprigClass sprigClass, TPersistentClass cls)
{
    if (sprigClass
        && (sprigClass->InheritsFrom(&TSqlDataSetSprig::Class) || sprigClass->InheritsFrom(&TSQLMonitorSprig::Class)))
        return true;
    return TComponentSprig::PaletteOver(sprigClass, cls);
}

// The base gets null because no component stands behind this node. Its unique name is derived from
// the connection name, so "Sales" gives "<ImpliedConnection>.Sales", and ItemClass is looked up by
// name since there is no instance to take it from.
TSQLImpliedConnectionSprig::TSQLImpliedConnectionSprig(const QString& connectionName)
    : TTransientSprig(nullptr), connectionName_(connectionName)
{
    SetUniqueName(QStringLiteral("<ImpliedConnection>.") + connectionName);
    ItemClass = FindVEVizerivClass(QStringLiteral("TSQLConnection"));
}

QString TSQLImpliedConnectionSprig::Caption() const
{
    return CaptionFor(connectionName_, QStringLiteral("Implied Sql Connection"));
}

// ---- data sets ----------------------------------------------------------------------------------------------

TSQLDataSet* TSqlDataSetSprig::DataSet() const { return dynamic_cast<TSQLDataSet*>(Component()); }

QString TSqlDataSetSprig::CaptionText() const
{
    return DataSet() ? CommandTypeCaption(int(DataSet()->CommandType)) : QString();
}

// Only an empty text counts as missing; a CommandText of blanks passes, unlike in TSQLQuerySprig,
// which trims first.
bool TSqlDataSetSprig::CommandMissing() const { return !DataSet() || DataSet()->CommandText.isEmpty(); }

QString TSqlDataSetSprig::Caption() const { return CaptionFor(CaptionText(), UniqueName()); }

bool TSqlDataSetSprig::ItemProblem() const { return !DataSet() || !DataSet()->SQLConnection || CommandMissing(); }

TSprig* TSqlDataSetSprig::ChooseParent(TRootSprig& root)
{
    return DataSet() ? connectionNode(root, DataSet()->SQLConnection) : nullptr;
}

bool TSqlDataSetSprig::DragOver(TSprig* item) { return droppableConnection(item) || TDataSetSprig::DragOver(item); }

bool TSqlDataSetSprig::DragDrop(TSprig* item)
{
    auto* node = dynamic_cast<TSQLConnectionSprig*>(item);
    if (!node || !DataSet()) return TDataSetSprig::DragDrop(item);
    // Dropping on the connection already in use returns false and leaves the property unassigned;
    // true is returned only after an assignment.
    if (DataSet()->SQLConnection == node->Connection()) return false;
    DataSet()->SQLConnection = node->Connection();
    return true;
}

QString TSQLTableSprig::CaptionText() const
{
    auto* t = dynamic_cast<TSQLTable*>(Component());
    return t ? t->TableName() : QString();
}

// The table name serves as both caption text and command, so an empty one, or a component that is
// not a TSQLTable, counts as missing.
bool TSQLTableSprig::CommandMissing() const { return CaptionText().isEmpty(); }

QString TSQLStoredProcSprig::CaptionText() const
{
    auto* p = dynamic_cast<TSQLStoredProc*>(Component());
    return p ? p->StoredProcName() : QString();
}

bool TSQLStoredProcSprig::CommandMissing() const { return CaptionText().isEmpty(); }

// The SQL is trimmed before the test, so a query holding only spaces and line breaks is reported
// as having no command.
bool TSQLQuerySprig::CommandMissing() const
{
    auto* q = dynamic_cast<TSQLQuery*>(Component());
    return !q || q->SQL().trimmed().isEmpty();
}

// ---- monitors -----------------------------------------------------------------------------------------------

TSQLMonitor* TSQLMonitorSprig::Monitor() const { return dynamic_cast<TSQLMonitor*>(Component()); }

QString TSQLMonitorSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

QString TSQLMonitorSprig::Caption() const { return CaptionFor(QStringLiteral("SQLMonitor"), UniqueName()); }

bool TSQLMonitorSprig::ItemProblem() const { return !Monitor() || !Monitor()->SQLConnection(); }

// Shares connectionNode with the data sets, so a monitor and a data set on the same connection sit
// under the same node.
TSprig* TSQLMonitorSprig::ChooseParent(TRootSprig& root)
{
    return Monitor() ? connectionNode(root, Monitor()->SQLConnection()) : nullptr;
}

bool TSQLMonitorSprig::DragOver(TSprig* item) { return droppableConnection(item) || TComponentSprig::DragOver(item); }

bool TSQLMonitorSprig::DragDrop(TSprig* item)
{
    auto* node = dynamic_cast<TSQLConnectionSprig*>(item);
    if (!node || !Monitor()) return TComponentSprig::DragDrop(item);
    // As with data sets, an unchanged connection returns false without calling the setter.
    if (Monitor()->SQLConnection() == node->Connection()) return false;
    Monitor()->SetSQLConnection(node->Connection());
    return true;
}
