// TAnsiIntlStream: the byte text buffer of the tokenizer and the creators.
#include "translationkernel/PolyxIntlStrm.h"

#include <cstring>

// Edits a byte text in place inside a memory stream and keeps a zero byte just past its size, so
// that the text can be read as a C string. Insert, Delete and Replace shift the tail with
// moveTail, which finds the end by that zero; it must therefore be set before each shift and again
// after the size changes. Offsets are not checked, so callers must keep them within the text.
void TAnsiIntlStream::SetNullTerminator()
{
    if (Size() == Capacity()) SetCapacity(Capacity() + 100);
    Memory()[Size()] = 0;
}

void TAnsiIntlStream::moveTail(qint64 from, qint64 to)
{
    // The run measured as a zero-terminated string, bounded by the block.
    const char* p = Memory() + from;
    const qint64 limit = Capacity() - from;
    const qint64 n = static_cast<qint64>(strnlen(p, static_cast<size_t>(limit > 0 ? limit : 0)));
    const qint64 room = Capacity() - to;
    // The terminator moves along with the text, and the count is cut to the room left in the
    // block.
    const qint64 count = n + 1 <= room ? n + 1 : room;
    if (count > 0) std::memmove(Memory() + to, p, static_cast<size_t>(count));
}

void TAnsiIntlStream::Insert(int start, const QByteArray& st)
{
    try {
        if (!Memory()) {
            SetSize(st.size());
            SetPosition(0);
            Write(st.constData(), st.size());
        } else {
            SetNullTerminator();
            SetSize(Size() + st.size());
            if (Size() == Capacity()) SetCapacity(Capacity() + 100);
            // The tail moves before the new bytes are written over its old place: inserting XY at
            // 2 in abcd moves cd to 4 and gives abXYcd.
            moveTail(start, start + st.size());
            std::memcpy(Memory() + start, st.constData(), static_cast<size_t>(st.size()));
        }
    } catch (...) {
        SetPosition(0);
        if (Memory()) SetNullTerminator();
        throw;
    }
    SetPosition(0);
    SetNullTerminator();
}

void TAnsiIntlStream::Delete(int start, int len)
{
    if (!Memory()) return;
    SetNullTerminator();
    // The tail moves down while the old size still covers it; shrinking first could cut it off.
    moveTail(start + len, start);
    SetSize(Size() - len);
    SetPosition(0);
    SetNullTerminator();
}

void TAnsiIntlStream::Replace(int start, int len, const QByteArray& st)
{
    if (!Memory()) {
        Insert(start, st);
        return;
    }
    const qint64 d = st.size() - len;
    if (d == 0) {
        std::memcpy(Memory() + start, st.constData(), static_cast<size_t>(st.size()));
        SetPosition(0);
        return;
    }
    SetNullTerminator();
    if (d > 0) {
        SetSize(Size() + d);
        if (Size() == Capacity()) SetCapacity(Capacity() + 100);
        moveTail(start + len, start + st.size());
        std::memcpy(Memory() + start, st.constData(), static_cast<size_t>(st.size()));
    } else {
        // When shrinking, the size goes down last: replacing two bytes at 1 of abcdef by X moves
        // def to 2 and gives aXdef.
        moveTail(start + len, start + st.size());
        std::memcpy(Memory() + start, st.constData(), static_cast<size_t>(st.size()));
        SetSize(Size() + d);
    }
    SetPosition(0);
    SetNullTerminator();
}

void TAnsiIntlStream::Replace(const QByteArray& oldSt, const QByteArray& newSt, bool all)
{
    SetNullTerminator();
    // An empty search text would match at every position.
    if (oldSt.isEmpty()) return;
    qint64 from = 0;
    for (;;) {
        // The content up to its terminator, in its current place.
        const qint64 length = static_cast<qint64>(strnlen(Memory(), static_cast<size_t>(Size())));
        if (from > length) return;
        // This only views the stream's memory, so it is made anew each round, as Replace may move
        // the block.
        const QByteArray content = QByteArray::fromRawData(Memory(), static_cast<qsizetype>(length));
        const qsizetype at = content.indexOf(oldSt, static_cast<qsizetype>(from));
        if (at < 0) return;
        Replace(static_cast<int>(at), static_cast<int>(oldSt.size()), newSt);
        SetPosition(0);
        if (!all) return;
        // The search goes on behind the inserted text, so replacing a by aa comes to an end.
        from = at + newSt.size();
    }
}
