// Grouped lists on a tree: group rows and the items below them.
#include "hostcontrols/GroupedTree.h"

#include <QFont>
#include <QTreeWidget>

// Builds and reads a two-level tree in which top-level rows are groups and their direct children
// are items. AddGroupRow stores the id under Qt::UserRole on column 0; GroupRow searches for it
// there, and GroupIdOf reads it back through the item's parent. GroupedItems goes one level deep.
QTreeWidgetItem* AddGroupRow(QTreeWidget* Tree, const QString& Caption, int Group)
{
    auto* group = new QTreeWidgetItem(Tree, {Caption});
    group->setData(0, Qt::UserRole, Group);
    group->setFlags(Qt::ItemIsEnabled);
    SetRowBold(group, true);
    return group;
}

void SetRowBold(QTreeWidgetItem* Row, bool Bold)
{
    QFont font = Row->font(0);
    font.setBold(Bold);
    Row->setFont(0, font);
}

QTreeWidgetItem* GroupRow(const QTreeWidget* Tree, int Group)
{
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = Tree->topLevelItem(i);
        // A top-level row without a stored id reads as 0, so it would match group 0.
        if (g->data(0, Qt::UserRole).toInt() == Group) return g;
    }
    return nullptr;
}

QList<QTreeWidgetItem*> GroupedItems(const QTreeWidget* Tree)
{
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = Tree->topLevelItem(i);
        for (int k = 0; k < g->childCount(); ++k) items.append(g->child(k));
    }
    return items;
}

int GroupIdOf(const QTreeWidgetItem* Item)
{
    return Item && Item->parent() ? Item->parent()->data(0, Qt::UserRole).toInt() : -1;
}
