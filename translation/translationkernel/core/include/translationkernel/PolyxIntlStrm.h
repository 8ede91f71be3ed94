// TAnsiIntlStream: an in-memory buffer of 8-bit text, edited in place by
// inserting, deleting and replacing runs of bytes, that always keeps a zero
// byte directly behind its content and rewinds to position 0 after every
// edit.
#pragma once

#include "translationkernel/Export.h"

#include "rtl/MemoryStream.h"

#include <QByteArray>

class TRANSLATIONKERNEL_EXPORT TAnsiIntlStream : public TMemoryStream {
public:
    // Makes room for the terminator (capacity + 100 when the content fills
    // the block) and writes the zero byte at offset Size().
    void SetNullTerminator();
    // Offsets must lie within the content; callers guarantee it.
    void Insert(int start, const QByteArray& st);
    void Delete(int start, int len);
    void Replace(int start, int len, const QByteArray& st);
    // Replaces the first occurrence of oldSt (or, with all, every one); each
    // further search starts behind the text just inserted, so that a new
    // text holding the old one ends.
    void Replace(const QByteArray& oldSt, const QByteArray& newSt, bool all);

private:
    // Moves the zero-terminated run at `from` to `to` (terminator included).
    void moveTail(qint64 from, qint64 to);
};
