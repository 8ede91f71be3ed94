// Tests of the language services' edit queue: edits at original offsets in
// any order, inserts at one place in queue order, and refused overlaps.
#include "ornithhostcore/PascalEditQueue.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

TEST(PascalEditQueueTest, EditsUseOriginalOffsetsInAnyOrder)
{
    TPasEditQueue q;
    const QString src = QStringLiteral("procedure P(A: Integer);");
    q.Replace(src.indexOf(u"Integer"), 7, QStringLiteral("string"));
    q.Insert(src.indexOf(u"A:"), QStringLiteral("const "));
    q.Insert(src.indexOf(u"A:"), QStringLiteral("{x}"));
    q.Delete(src.indexOf(u"procedure "), 10);
    q.Insert(src.size(), QStringLiteral(" overload;"));
    QString text = src;
    ASSERT_TRUE(q.Apply(text));
    EXPECT_EQ(text, QStringLiteral("P(const {x}A: string); overload;"));
}

TEST(PascalEditQueueTest, RefusesOverlapsAndOutsideEditsLeavingTheText)
{
    struct Bad {
        qsizetype Off1, Count1, Off2, Count2;
    } cases[] = {
        {2, 4, 4, 1},  // two deletes overlap
        {2, 4, 3, 0},  // an insert inside a deleted range
        {-1, 0, 0, 0}, // before the text
        {8, 5, 0, 0},  // past its end
    };
    for (const Bad& c : cases) {
        TPasEditQueue q;
        q.Replace(c.Off1, c.Count1, QStringLiteral("x"));
        q.Replace(c.Off2, c.Count2, QStringLiteral("y"));
        QString text = QStringLiteral("abcdefghij");
        QString error;
        EXPECT_FALSE(q.Apply(text, &error)) << c.Off1 << "," << c.Off2;
        EXPECT_EQ(text, QStringLiteral("abcdefghij"));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PascalEditQueueTest, ADeleteAndAnInsertAtItsStartReplaceInEitherOrder)
{
    for (bool deleteFirst : {true, false}) {
        TPasEditQueue q;
        if (deleteFirst) q.Delete(2, 3);
        q.Insert(2, QStringLiteral("XY"));
        q.Insert(2, QStringLiteral("Z"));
        if (!deleteFirst) q.Delete(2, 3);
        QString text = QStringLiteral("abcdefg");
        ASSERT_TRUE(q.Apply(text)) << deleteFirst;
        EXPECT_EQ(text, QStringLiteral("abXYZfg")) << deleteFirst;
    }
}
