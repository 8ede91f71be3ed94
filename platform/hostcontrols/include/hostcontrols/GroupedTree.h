// Grouped lists on a tree: one bold top-level row per group (its id kept
// under Qt::UserRole) holding the group's items as children. Free helpers the
// option pages with such a list share.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Appends a bold, enabled but unselectable group row with the given id.
HOSTCONTROLS_EXPORT QTreeWidgetItem* AddGroupRow(QTreeWidget* Tree, const QString& Caption, int Group);
// Shows a row's text in bold or not, keeping the rest of its font.
HOSTCONTROLS_EXPORT void SetRowBold(QTreeWidgetItem* Row, bool Bold);
// The group row with the given id, or nullptr.
HOSTCONTROLS_EXPORT QTreeWidgetItem* GroupRow(const QTreeWidget* Tree, int Group);
// Every item below the group rows, group by group, in list order.
HOSTCONTROLS_EXPORT QList<QTreeWidgetItem*> GroupedItems(const QTreeWidget* Tree);
// The id of the group holding an item; -1 for nullptr or a group row.
HOSTCONTROLS_EXPORT int GroupIdOf(const QTreeWidgetItem* Item);
