// Grouped lists on a tree: group rows, their items and the group of an item.
#include "hostcontrols/GroupedTree.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(GroupedTreeTest, GroupRowsHoldTheirItemsInListOrder)
{
    QTreeWidget tree;
    QTreeWidgetItem* first = AddGroupRow(&tree, QStringLiteral("First"), 3);
    // The numbers 3 and 7 are group ids, not row positions, so GroupRow has to search for them and
    // gives null for 5.
    QTreeWidgetItem* second = AddGroupRow(&tree, QStringLiteral("Second"), 7);
    EXPECT_TRUE(first->font(0).bold());
    EXPECT_EQ(first->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(first->text(0), QStringLiteral("First"));
    EXPECT_EQ(GroupRow(&tree, 7), second);
    EXPECT_EQ(GroupRow(&tree, 3), first);
    EXPECT_EQ(GroupRow(&tree, 5), nullptr);

    // Made before a1 and a2 but in the second group, so the expected order a1, a2, b follows the
    // tree and not the order of creation.
    auto* b = new QTreeWidgetItem(second, {QStringLiteral("b")});
    auto* a1 = new QTreeWidgetItem(first, {QStringLiteral("a1")});
    auto* a2 = new QTreeWidgetItem(first, {QStringLiteral("a2")});
    EXPECT_EQ(GroupedItems(&tree), (QList<QTreeWidgetItem*>{a1, a2, b}));
    EXPECT_EQ(GroupIdOf(a2), 3);
    EXPECT_EQ(GroupIdOf(b), 7);
    // A group row belongs to no group itself, and gives the same -1 as a null item.
    EXPECT_EQ(GroupIdOf(first), -1);
    EXPECT_EQ(GroupIdOf(nullptr), -1);

    // Italic is set first to show that SetRowBold changes the weight alone and keeps the rest of
    // the row's font.
    QFont italic = a1->font(0);
    italic.setItalic(true);
    a1->setFont(0, italic);
    SetRowBold(a1, true);
    EXPECT_TRUE(a1->font(0).bold());
    EXPECT_TRUE(a1->font(0).italic());
    SetRowBold(a1, false);
    EXPECT_FALSE(a1->font(0).bold());
    EXPECT_TRUE(a1->font(0).italic());
}
