// The output of the notes save without its tree (PolyxNotesWrite.cpp):
// the buffer it writes into, the pieces it copies often, and the escapes
// of the document's serializer (PolyxNotesEscape.cpp).
#pragma once

#include "PolyxLargeBuffers.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace polyxnoteswrite {

// The bytes being written, grown by doubling; taken whole at the end
// without a copy.  Writers ask for room and write behind the cursor
// without further checks.
class Buffer {
public:
    explicit Buffer(qsizetype capacity)
        : data_(std::max<qsizetype>(capacity, 4096), Qt::Uninitialized), at_(data_.data()), end_(at_ + data_.size())
    {
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
    }
    // The cursor, with at least n bytes free behind it.
    char* room(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
        return at_;
    }
    // Moves the cursor to what was written behind it.
    void done(char* at) { at_ = at; }
    void append(const char* s, std::size_t n)
    {
        char* const at = room(n);
        std::memcpy(at, s, n);
        at_ = at + n;
    }
    void append(const char* s) { append(s, std::strlen(s)); }
    void append(const std::string& s) { append(s.data(), s.size()); }
    Buffer& operator+=(const char* s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(const std::string& s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(char c)
    {
        append(&c, 1);
        return *this;
    }
    std::size_t size() const { return static_cast<std::size_t>(at_ - data_.constData()); }
    const char* data() const { return data_.constData(); }
    // Set where a character XML cannot carry may have been written: the
    // text is then checked whole.
    bool Doubt = false;
    void resize(std::size_t n) { at_ = data_.data() + n; }
    QByteArray take()
    {
        data_.truncate(static_cast<qsizetype>(size()));
        return std::move(data_);
    }

private:
    void grow(std::size_t n)
    {
        const std::size_t used = size();
        data_.resize(static_cast<qsizetype>(std::max(used * 2, used + n)));
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
        at_ = data_.data() + used;
        end_ = data_.data() + data_.size();
    }
    QByteArray data_;
    char* at_;
    char* end_;
};

inline char* put(char* at, const char* s, std::size_t n)
{
    std::memcpy(at, s, n);
    return at + n;
}
inline char* put(char* at, const std::string& s) { return put(at, s.data(), s.size()); }

// The most bytes one UTF-16 unit of a text becomes ("&quot;"; a surrogate
// pair becomes four).
constexpr std::size_t MaxPerUnit = 6;
// What the escape and a Piece may store beyond what they write (and is
// then written over).
constexpr std::size_t TailRoom = 64;

// A run of bytes written often (a line's start with its indentation): one
// of up to Stroke bytes is copied in one stroke of that size.
class Piece {
public:
    static constexpr std::size_t Stroke = 48;
    static_assert(Stroke <= TailRoom);
    Piece() = default;
    explicit Piece(std::string text) : text_(std::move(text))
    {
        std::memcpy(bytes_, text_.data(), std::min(text_.size(), Stroke));
    }
    std::size_t size() const { return text_.size(); }
    // Writes the piece at `at`, with room for TailRoom bytes more.
    char* put(char* at) const
    {
        if (text_.size() > Stroke) return polyxnoteswrite::put(at, text_);
        std::memcpy(at, bytes_, Stroke);
        return at + text_.size();
    }

private:
    char bytes_[Stroke] = {};
    std::string text_;
};

inline const Piece NoPiece;

inline void append(Buffer& out, const Piece& piece) { out.done(piece.put(out.room(piece.size() + TailRoom))); }

// Whether bytes may hold a character XML cannot carry: a control character
// other than tab and the line breaks, or the lead byte of U+FFFE and U+FFFF.
bool doubtful(const QByteArray& bytes);

// The escapes of the document's serializer over UTF-8 bytes (Out: Buffer
// or std::string); like it, a text ends at a NUL.  Doubtful bytes set
// `doubt`.
template <bool Attribute, typename Out>
void escapeInto(Out& out, const QByteArray& s, bool& doubt);

// `head`, `s` escaped (in UTF-8), `tail`.
template <bool Attribute>
void escaped(Buffer& out, const Piece& head, const QString& s, const char* tail, std::size_t tailSize);

template <bool Attribute>
void escapeString(Buffer& out, const QString& s)
{
    escaped<Attribute>(out, NoPiece, s, "", 0);
}

// `s` escaped as a text, in a string of its own.
std::string escapedText(const QString& s, bool& doubt);

} // namespace polyxnoteswrite
