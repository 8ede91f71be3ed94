// The escapes of the document's serializer, in one pass from UTF-16 into
// the notes save's output (see PolyxNotesEscape.h).
#include "PolyxNotesEscape.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace polyxnoteswrite {

namespace {

// The characters the document's serializer escapes, and NUL, at which a
// text ends.
template <bool Attribute>
constexpr bool special(unsigned c)
{
    return c == 0 || c == '&' || c == '<' || c == '>'
           || (Attribute && (c == '"' || c == '\t' || c == '\n' || c == '\r'));
}
template <bool Attribute>
constexpr std::array<bool, 128> Specials = [] {
    std::array<bool, 128> t{};
    for (unsigned c = 0; c < t.size(); ++c) t[c] = special<Attribute>(c);
    return t;
}();

// The escape of a special character other than NUL.
template <bool Attribute>
char* putEscape(char* at, unsigned c)
{
    switch (c) {
    case '&': return put(at, "&amp;", 5);
    case '<': return put(at, "&lt;", 4);
    case '>': return put(at, "&gt;", 4);
    case '"': return put(at, "&quot;", 6);
    case '\t': return put(at, "&#9;", 4);
    case '\n': return put(at, "&#10;", 5);
    default: return put(at, "&#13;", 5);
    }
}

} // namespace

bool doubtful(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == 0xEF || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
    });
}

// The escapes of the document's serializer over UTF-8 bytes; like it, a
// text ends at a NUL.  Runs without a character to escape are copied whole.
// Doubtful bytes set `doubt`.
template <bool Attribute, typename Out>
void escapeInto(Out& out, const QByteArray& s, bool& doubt)
{
    const char* p = s.constData();
    const char* const end = p + s.size();
    const char* run = p;
    doubt = doubt || doubtful(s);
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || !Specials<Attribute>[c]) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        if (c == 0) return;
        char escape[8];
        out.append(escape, static_cast<std::size_t>(putEscape<Attribute>(escape, c) - escape));
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

namespace {

#ifdef __SSE2__
// The bytes of up to sixteen units packed (see escapeUtf16); a bit set for
// each that is not plain ASCII nor a character written as it stands.
template <bool Attribute>
unsigned stops(__m128i x)
{
    __m128i hit = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8('>')))));
    if constexpr (Attribute) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
    return static_cast<unsigned>(_mm_movemask_epi8(x) | _mm_movemask_epi8(hit));
}
#endif

// `s` escaped and in UTF-8, written at `at` (room for MaxPerUnit bytes a
// unit and TailRoom) in one pass; the end of what was written, or null
// where `s` holds a lone surrogate (whose UTF-8 form is the converter's to
// choose).  A control character other than tab and the line breaks, U+FFFE
// or U+FFFF sets `doubt`.
template <bool Attribute>
char* escapeUtf16(char* at, const QString& s, bool& doubt)
{
    const auto* c = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const end = c + s.size();
    // Kept apart from `at`, which may point anywhere.
    bool suspect = false;
    for (;;) {
#ifdef __SSE2__
        // Sixteen units at a time while they are plain ASCII, then the rest.
        // Packing turns 0x100-0x7FFF into 0xFF and 0x8000 and above into 0:
        // both stop the run, as do the special characters and those below
        // 0x20.
        while (end - c >= 16) {
            const __m128i x = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8)));
            const unsigned stop = stops<Attribute>(x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            const int plain = stop == 0 ? 16 : __builtin_ctz(stop);
            at += plain;
            c += plain;
            if (plain < 16) break;
        }
        if (c < end && end - c < 16) {
            // The rest, fewer than sixteen units, through a copy padded
            // with NULs (eight bytes more may be stored: see TailRoom).
            const auto left = static_cast<std::size_t>(end - c);
            char16_t rest[16] = {};
            std::memcpy(rest, c, left * sizeof(char16_t));
            const __m128i x = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest + 8)));
            const unsigned stop = stops<Attribute>(x) | (1u << left);
            if (left <= 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(at), x);
            else _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            const auto plain = static_cast<std::size_t>(__builtin_ctz(stop));
            at += plain;
            c += plain;
        }
#endif
        if (c == end) break;
        const unsigned u = *c++;
        if (u < 0x80) {
            if (!Specials<Attribute>[u]) {
                suspect = suspect || (u < 0x20 && u != '\t' && u != '\n' && u != '\r');
                *at++ = static_cast<char>(u);
            } else if (u == 0) {
                break;
            } else {
                at = putEscape<Attribute>(at, u);
            }
        } else if (u < 0x800) {
            *at++ = static_cast<char>(0xC0 | (u >> 6));
            *at++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            suspect = suspect || u >= 0xFFFE;
            *at++ = static_cast<char>(0xE0 | (u >> 12));
            *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && c < end && *c >= 0xDC00 && *c <= 0xDFFF) {
            const unsigned v = 0x10000 + ((u - 0xD800) << 10) + (*c++ - 0xDC00);
            *at++ = static_cast<char>(0xF0 | (v >> 18));
            *at++ = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (v & 0x3F));
        } else {
            return nullptr;
        }
    }
    doubt = doubt || suspect;
    return at;
}

} // namespace

template <bool Attribute>
void escaped(Buffer& out, const Piece& head, const QString& s, const char* tail, std::size_t tailSize)
{
    char* at = head.put(out.room(head.size() + MaxPerUnit * static_cast<std::size_t>(s.size()) + TailRoom + tailSize));
    if (char* const end = escapeUtf16<Attribute>(at, s, out.Doubt)) {
        at = end;
    } else {
        out.done(at);
        escapeInto<Attribute>(out, s.toUtf8(), out.Doubt);
        at = out.room(tailSize);
    }
    out.done(put(at, tail, tailSize));
}

std::string escapedText(const QString& s, bool& doubt)
{
    std::string r(MaxPerUnit * static_cast<std::size_t>(s.size()) + TailRoom, '\0');
    if (char* const end = escapeUtf16<false>(r.data(), s, doubt)) {
        r.resize(static_cast<std::size_t>(end - r.data()));
    } else {
        r.clear();
        escapeInto<false>(r, s.toUtf8(), doubt);
    }
    return r;
}

template void escapeInto<false, Buffer>(Buffer&, const QByteArray&, bool&);
template void escapeInto<true, Buffer>(Buffer&, const QByteArray&, bool&);
template void escapeInto<false, std::string>(std::string&, const QByteArray&, bool&);
template void escapeInto<true, std::string>(std::string&, const QByteArray&, bool&);
template void escaped<false>(Buffer&, const Piece&, const QString&, const char*, std::size_t);
template void escaped<true>(Buffer&, const Piece&, const QString&, const char*, std::size_t);

} // namespace polyxnoteswrite
