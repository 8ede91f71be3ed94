// Fake explorer node objects with the members the driver plug-ins'
// expressions use, for the engine's tests and its fuzz harness.  Each
// records the methods called on it.
#pragma once

#include "bindwise/Bindings.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace bindwisetest {

// A name/value list: Values["Name"].
class FakeStrings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // An expression writes Values["Name"], and the engine calls this method with the bracketed
    // text as its argument. A name that isn't in the hash gives an empty string, not an error.
    Q_INVOKABLE QString Values(const QString& name) const { return values.value(name); }
    // Filled directly by tests. It is a plain member without a property, so expressions reach its
    // content only through Values.
    QHash<QString, QString> values;
};

// A list of nodes (what an enumerator expression gives).
class FakeList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    using QObject::QObject;
    int Count() const { return int(items.size()); }
    // An index below zero or at the size and beyond gives null, so for an empty list even Item(0)
    // is null.
    Q_INVOKABLE QObject* Item(int index) const { return index >= 0 && index < items.size() ? items[index] : nullptr; }
    // Plain pointers: the list doesn't own its nodes, and whoever adds one must keep it alive.
    QList<QObject*> items;
};

// One class plays every kind of node, so each node has all the Get and Discard methods, whether or
// not they suit its kind. A test therefore learns which method ran from calls, not from a missing
// member. The properties are read through Qt's meta-object, while tests set the fields behind them
// directly.
class FakeNode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString DisplayName MEMBER DisplayName)
    Q_PROPERTY(bool Connected MEMBER Connected)
    Q_PROPERTY(bool GeneratorSupported MEMBER GeneratorSupported)
    Q_PROPERTY(QObject* Properties READ properties)
public:
    // DisplayName starts equal to the name. The QObject name stays empty here, and FakeWorld sets
    // it afterwards.
    explicit FakeNode(const QString& name, QObject* parent = nullptr) : QObject(parent), Name(name), DisplayName(name)
    {}
    QString Name, DisplayName;
    bool Connected = true;
    bool GeneratorSupported = false;
    // Both a member and a QObject child of the node. Members are destroyed before the QObject
    // base, and the child takes itself off its parent's list then, so the parent doesn't delete it
    // a second time.
    FakeStrings strings{this};
    mutable QStringList calls;

    QObject* properties() { return &strings; }
    // The children a Get...Nodes call gives (one list per node).
    FakeList* children()
    {
        // Made on first use and the same afterwards, so callers may compare pointers. As a child
        // of the node it is deleted along with it.
        if (!list_) list_ = new FakeList(this);
        return list_;
    }

// Each use defines a pair of methods, and #Kind puts the same word into the recorded text:
// DriverNodes gives GetDriverNodes, recorded as "GetDriverNodes". All the Get methods of a node
// return its one list, so the returned object doesn't tell the kinds apart.
#define KX_FAKE_NODES(Kind)                                                                                            \
    Q_INVOKABLE QObject* Get##Kind()                                                                                   \
    {                                                                                                                  \
        calls << QStringLiteral("Get" #Kind);                                                                          \
        return children();                                                                                             \
    }                                                                                                                  \
    Q_INVOKABLE void Discard##Kind() { calls << QStringLiteral("Discard" #Kind); }
    KX_FAKE_NODES(DriverNodes)
    KX_FAKE_NODES(ConnectionNodes)
    KX_FAKE_NODES(TableNodes)
    KX_FAKE_NODES(ViewNodes)
    KX_FAKE_NODES(ProcedureNodes)
    KX_FAKE_NODES(ServerMethodNodes)
    KX_FAKE_NODES(GeneratorNodes)
    KX_FAKE_NODES(IndexNodes)
    KX_FAKE_NODES(FieldNodes)
    KX_FAKE_NODES(ParameterNodes)
    KX_FAKE_NODES(PrimaryKeyNode)
    KX_FAKE_NODES(ForeignKeyNodes)
#undef KX_FAKE_NODES

private:
    // Null until children() is first called.
    FakeList* list_ = nullptr;
};

// The commands object of the popup menus.
class FakeCommands : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QStringList calls;
    Q_INVOKABLE void RefreshConnections(QObject* driver, QObject* item)
    {
        record("RefreshConnections", {driver, item});
    }
    Q_INVOKABLE void AddConnection(QObject* driver) { record("AddConnection", {driver}); }
    Q_INVOKABLE void OpenSQLWindow(QObject* c) { record("OpenSQLWindow", {c}); }
    Q_INVOKABLE void CloseConnection(QObject* c) { record("CloseConnection", {c}); }
    Q_INVOKABLE void RefreshConnection(QObject* c, QObject* item) { record("RefreshConnection", {c, item}); }
    Q_INVOKABLE void ModifyConnection(QObject* c) { record("ModifyConnection", {c}); }
    Q_INVOKABLE void RenameConnection(QObject* c) { record("RenameConnection", {c}); }
    Q_INVOKABLE void DeleteConnection(QObject* c) { record("DeleteConnection", {c}); }
    Q_INVOKABLE void RefreshNodes(QObject* c, QObject* item, bool all)
    {
        // record takes only objects, so the flag is added to the entry it has just appended,
        // giving "RefreshNodes(MAIN,_Item),True". The order matters: last() needs an entry, and it
        // must be this one.
        record("RefreshNodes", {c, item});
        calls.last() += all ? QStringLiteral(",True") : QStringLiteral(",False");
    }
    Q_INVOKABLE void CreateNewTable(QObject* c, QObject* like) { record("CreateNewTable", {c, like}); }
    Q_INVOKABLE void RetrieveData(QObject* c, QObject* o) { record("RetrieveData", {c, o}); }
    Q_INVOKABLE void AlterTable(QObject* c, QObject* o) { record("AlterTable", {c, o}); }
    Q_INVOKABLE void DropTable(QObject* c, QObject* o) { record("DropTable", {c, o}); }
    Q_INVOKABLE void OpenMethod(QObject* c, QObject* o) { record("OpenMethod", {c, o}); }
    Q_INVOKABLE void DropMethod(QObject* c, QObject* o) { record("DropMethod", {c, o}); }

private:
    void record(const char* name, std::initializer_list<QObject*> args)
    {
        QStringList names;
        // The QObject name is used because the arguments arrive as plain QObject pointers. An
        // object without a name would leave an empty place, while a null argument is written as
        // "nil".
        for (QObject* o : args) names << (o ? o->objectName() : QStringLiteral("nil"));
        // Driver and item give, for example, "RefreshConnections(REZAVEZA,_Item)", with no space
        // after the comma.
        calls << QString::fromLatin1(name) + QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
};

// The scopes of one connection's table: each name bound to its fake node,
// inside the engine's method scope.
struct FakeWorld {
    // The nodes are members without a parent, and scopes hold their addresses, so the world must
    // outlive each scope and value made from it.
    FakeNode objects{QStringLiteral("Objects")}, driver{QStringLiteral("REZAVEZA")}, connection{QStringLiteral("MAIN")},
        obj{QStringLiteral("EMPLOYEE")}, index{QStringLiteral("IX_NAME")}, field{QStringLiteral("NAME")},
        parameter{QStringLiteral("P1")}, primaryKey{QStringLiteral("PK")}, foreignKey{QStringLiteral("FK")},
        item{QStringLiteral("_Item")};
    FakeCommands commands;

    FakeWorld()
    {
        // Copies each Name to the QObject name, which FakeCommands records. This must come before
        // any command runs.
        for (FakeNode* n : nodes()) n->setObjectName(n->Name);
        commands.setObjectName(QStringLiteral("Commands"));
        // Differs from Name only in case, so expressions with and without UpperCase give different
        // results.
        driver.DisplayName = QStringLiteral("RezaVeza");
    }
    // A node added to the world must be listed here too, or its QObject name stays empty. The
    // commands object is no FakeNode and gets its name separately.
    QList<FakeNode*> nodes()
    {
        return {&objects, &driver, &connection, &obj, &index, &field, &parameter, &primaryKey, &foreignKey, &item};
    }
    bindwise::TScopePtr scope()
    {
        // Built anew on each call, but over the same nodes, so recorded calls and changed fields
        // carry over from one scope to the next.
        auto names = std::make_shared<bindwise::TDictionaryScope>();
        // The first argument is the name that expressions use, not the node's own: "Driver" leads
        // to the node named REZAVEZA. Each name may be mapped once, as a repeated one raises
        // EListError.
        names->Map(QStringLiteral("Objects"), bindwise::WrapObject(&objects));
        names->Map(QStringLiteral("Driver"), bindwise::WrapObject(&driver));
        names->Map(QStringLiteral("Connection"), bindwise::WrapObject(&connection));
        names->Map(QStringLiteral("Obj"), bindwise::WrapObject(&obj));
        names->Map(QStringLiteral("Index"), bindwise::WrapObject(&index));
        names->Map(QStringLiteral("Field"), bindwise::WrapObject(&field));
        names->Map(QStringLiteral("Parameter"), bindwise::WrapObject(&parameter));
        names->Map(QStringLiteral("PrimaryKey"), bindwise::WrapObject(&primaryKey));
        names->Map(QStringLiteral("ForeignKey"), bindwise::WrapObject(&foreignKey));
        names->Map(QStringLiteral("Commands"), bindwise::WrapObject(&commands));
        names->Map(QStringLiteral("_Item"), bindwise::WrapObject(&item));
        // The method scope is the outer one, so a name is looked up among the nodes first and then
        // among built-in methods such as IfThen.
        return std::make_shared<bindwise::TNestedScope>(bindwise::TBindingMethodsFactory::GetMethodScope(), names);
    }
};

} // namespace bindwisetest
