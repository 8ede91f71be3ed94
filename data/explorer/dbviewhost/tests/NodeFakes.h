// Fake plug-in objects for the node model's tests: named nodes whose
// enumerators give a fresh list each time (counted while alive).
#pragma once

#include "dbviewhost/DataExplorerImpl.h"
#include "dbviewhost/ExplorerNodesHelper.h"
#include "rtl/Filer.h"

#include <QList>
#include <QObject>
#include <QString>

namespace nodetest {

// Goes up in FakeList's constructor and down in its destructor, so a test reads 0 once the code
// that asked for a list has deleted it. The variable is inline, so test files including this
// header share one counter.
inline int gListsAlive = 0;

class FakeList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    // Takes the nodes by pointer without owning them: deleting the list leaves them with their
    // parent FakeNode.
    explicit FakeList(QList<QObject*> items) : items_(std::move(items)) { ++gListsAlive; }
    ~FakeList() override { --gListsAlive; }
    int Count() const { return int(items_.size()); }
    // An index outside the list gives a null pointer, as value() checks the range.
    Q_INVOKABLE QObject* Item(int i) const { return items_.value(i); }

private:
    QList<QObject*> items_;
};

class FakeNode : public QObject, public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(bool Shown MEMBER Shown)
public:
    // The object name is a copy taken here; FakeFrame's request log reads it, while the
    // expressions read the Name property.
    explicit FakeNode(const QString& name) : Name(name) { setObjectName(name); }
    ~FakeNode() override { qDeleteAll(children_); }
    QString Name;
    int Number = 0;
    bool Shown = true;
    int refreshes = 0;
    // Returns the new child, so calls chain downwards: objects.add("Sqlite")->add("EMPLOYEE") puts
    // EMPLOYEE under Sqlite.
    FakeNode* add(const QString& name)
    {
        children_.append(new FakeNode(name));
        return children_.last();
    }
    void remove(const QString& name)
    {
        // Stepping back after takeAt makes the loop look at the element that moved into the gap,
        // so two neighbours of the same name both go.
        for (qsizetype i = 0; i < children_.size(); ++i)
            if (children_[i]->Name == name) delete children_.takeAt(i--);
    }
    // A fresh list of the children, for the tree to free.
    Q_INVOKABLE QObject* GetChildren() const
    {
        QList<QObject*> items;
        for (FakeNode* c : children_) items << c;
        return new FakeList(items);
    }
    // Drops nothing: the count lets a test tell that a refresh expression ran.
    Q_INVOKABLE void DiscardChildren() { ++refreshes; }
    Q_INVOKABLE QObject* Self() { return this; }

private:
    QList<FakeNode*> children_;
};

// The target of the items' command expressions: records the names of the
// objects it ran for.
class FakeCommands : public QObject {
    Q_OBJECT
public:
    QStringList ran;
    Q_INVOKABLE void Run(QObject* Obj) { ran << Obj->property("Name").toString(); }
};

// A tree window as the service sees it: its tree, and the requests it got.
class FakeFrame : public TInterfacedObject, public ITreeFrame {
public:
    KX_INTERFACES(ITreeFrame)
    TBaseVirtualTree tree;
    QStringList requests;
    FakeFrame()
    {
        // The stack starts as a copy of the node's own scopes, so names bound higher up resolve in
        // the expressions of its children.
        tree.OnExpanding = [this](PVirtualNode n, bool&) {
            TNodeData* d = TDataNodeHelper::GetNodeData(&tree, n);
            TScopeList stack;
            stack.AddRange(d->Scopes);
            TDataNodeHelper::AddChildNodes(&tree, n, &stack, d->Item->GetItemsArray(), false);
        };
    }
    TBaseVirtualTree* GetTree() override { return &tree; }
    void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>&, bool Children) override
    {
        // The flag prints as 0 or 1, as in "RefreshNode Orders 1"; Identity must not be null here.
        requests << QStringLiteral("RefreshNode %1 %2").arg(Identity->objectName()).arg(Children);
    }
    void DeleteNode(QObject* Identity) override
    {
        requests << QStringLiteral("DeleteNode %1").arg(Identity->objectName());
    }
    void SelectNewChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name) override
    {
        requests << QStringLiteral("SelectNewChildNode %1 %2").arg(Parent->objectName(), Name);
    }
    void RefreshChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name,
                          bool Children) override
    {
        requests << QStringLiteral("RefreshChildNode %1 %2 %3").arg(Parent->objectName(), Name).arg(Children);
    }
    QStringList topTexts()
    {
        QStringList out;
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNextSibling(n))
            out << TDataNodeHelper::GetNodeText(&tree, n) + (tree.Expanded(n) ? QStringLiteral("+") : QString());
        return out;
    }
};

} // namespace nodetest
