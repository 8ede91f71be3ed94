// The byte text buffer: edits keep the zero terminator and rewind.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxIntlStrm.h"

#include <gtest/gtest.h>

namespace {

// Tests an in-memory byte buffer that is edited by position or by search text. After an edit the
// content must be followed by a zero byte that Size does not count, and the position must be back
// at 0. Small tables cover the ends, empty buffers and a block without spare room; a long run of
// pseudo-random edits then compares the buffer with a QByteArray after every step.
QByteArray contentOf(const TAnsiIntlStream& s) { return s.ToByteArray(); }

// Capacity must be strictly greater than Size because the terminator sits at index Size. The
// assertion ends just this helper on a null block; the calling test goes on.
void expectTerminated(const TAnsiIntlStream& s)
{
    ASSERT_NE(s.Memory(), nullptr);
    EXPECT_GT(s.Capacity(), s.Size());
    EXPECT_EQ(s.Memory()[s.Size()], 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(AnsiIntlStream, InsertIntoEmptyAndAtBothEnds)
{
    TAnsiIntlStream s;
    s.Insert(0, "abc");
    EXPECT_EQ(contentOf(s), QByteArray("abc"));
    EXPECT_EQ(s.Size(), 3);
    expectTerminated(s);
    s.Insert(3, "de");
    s.Insert(0, ">");
    // Position 2 lies in the text as it is now: ">abcde" becomes ">a--bcde".
    s.Insert(2, "--");
    EXPECT_EQ(contentOf(s), QByteArray(">a--bcde"));
    expectTerminated(s);
}

TEST(AnsiIntlStream, DeleteAndReplaceByPosition)
{
    TAnsiIntlStream empty;
    empty.Delete(0, 3);
    // Deleting from a stream without content must not allocate a block just for the terminator.
    EXPECT_EQ(empty.Memory(), nullptr);

    struct Case {
        int start;
        int len;
        QByteArray st;
        QByteArray result;
    };
    // Covers shrinking, growing, the last byte, a cut up to the end and, with start 8 and length
    // 0, appending behind the content.
    const Case cases[] = {
        {2, 3, "", "01567"},   {2, 3, "xyz", "01xyz567"}, {0, 1, "ABCDEF", "ABCDEF1234567"},
        {7, 1, "", "0123456"}, {8, 0, "!", "01234567!"},  {3, 5, "-", "012-"},
    };
    for (const Case& c : cases) {
        TAnsiIntlStream s;
        s.Insert(0, "01234567");
        // Moved away from 0 first, otherwise the check for the rewind would prove nothing.
        s.SetPosition(4);
        s.Replace(c.start, c.len, c.st);
        EXPECT_EQ(contentOf(s), c.result) << c.start << "," << c.len;
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(s.Memory()[s.Size()], 0);
    }
    TAnsiIntlStream s;
    s.Insert(0, "hello world");
    s.Delete(5, 6);
    EXPECT_EQ(contentOf(s), QByteArray("hello"));
    expectTerminated(s);

    TAnsiIntlStream fresh;
    fresh.Replace(0, 0, QByteArray("new"));
    EXPECT_EQ(contentOf(fresh), QByteArray("new"));
    expectTerminated(fresh);
}

TEST(AnsiIntlStream, ReplaceText)
{
    struct Case {
        QByteArray content, oldSt, newSt;
        bool all;
        QByteArray result;
    };
    // The search goes on behind the inserted text; if it looked at "aa" again, the third case
    // would never finish. An empty search text matches nothing, and removing everything still
    // leaves a terminated block.
    const Case cases[] = {
        {"aaa", "a", "b", false, "baa"},   {"aaa", "a", "b", true, "bbb"},
        {"aXa", "a", "aa", true, "aaXaa"}, // the new text holds the old one
        {"abab", "ab", "", true, ""},      {"xyz", "q", "r", true, "xyz"},
        {"xyz", "", "r", true, "xyz"},     {"one two one", "one", "three", true, "three two three"},
    };
    for (const Case& c : cases) {
        TAnsiIntlStream s;
        s.Insert(0, c.content);
        s.Replace(c.oldSt, c.newSt, c.all);
        EXPECT_EQ(contentOf(s), c.result) << c.content.constData() << " " << c.oldSt.constData();
        EXPECT_EQ(s.Memory()[s.Size()], 0);
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(AnsiIntlStream, FullBlockGetsRoomForTheTerminator)
{
    TAnsiIntlStream s;
    s.Insert(0, "abcdefgh");
    s.SetCapacity(s.Size()); // the content fills the block exactly
    ASSERT_EQ(s.Capacity(), 8);
    // The content fills indexes 0 to 7 and the zero belongs at index 8, so the block has to grow
    // first; at least 100 bytes are added, 8 to 108.
    s.SetNullTerminator();
    EXPECT_GE(s.Capacity(), 108);
    EXPECT_EQ(contentOf(s), QByteArray("abcdefgh"));
    EXPECT_EQ(s.Memory()[8], 0);
}

TEST(AnsiIntlStream, LongEditsStayConsistent)
{
    // Many edits across block boundaries against a plain byte-array model.
    TAnsiIntlStream s;
    QByteArray model;
    // A fixed seed makes a failing step come back on the next run.
    quint32 seed = 12345;
    auto next = [&](int n) {
        // The product wraps at 32 bits by design. The low 8 bits are dropped, as they repeat
        // quickly in such a generator.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
    };
    for (int i = 0; i < 3000; ++i) {
        const QByteArray piece(next(40), static_cast<char>('a' + next(26)));
        // An empty model allows just the insert, since next(0) would divide by zero in the other
        // branches.
        const int op = model.isEmpty() ? 0 : next(3);
        if (op == 0) {
            // The added 1 makes the end of the text a possible place to insert.
            const int at = next(static_cast<int>(model.size()) + 1);
            s.Insert(at, piece);
            model.insert(at, piece);
        } else {
            const int at = next(static_cast<int>(model.size()));
            // Keeps the range inside the text: with 10 bytes and at 7, len is 0 to 3.
            const int len = next(static_cast<int>(model.size()) - at + 1);
            if (op == 1) {
                s.Delete(at, len);
                model.remove(at, len);
            } else {
                s.Replace(at, len, piece);
                model.replace(at, len, piece);
            }
        }
        ASSERT_EQ(contentOf(s), model) << i;
        ASSERT_EQ(s.Memory()[s.Size()], 0);
    }
}

} // namespace
