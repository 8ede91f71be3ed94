// Linguistic string comparison on ICU, in the manner of the Windows
// CompareStringW: the locale's collation, case-sensitive unless asked.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QStringView>

#include <cstdint>

namespace kx {

inline constexpr std::uint32_t NORM_IGNORECASE = 0x00000001;
inline constexpr std::uint32_t NORM_IGNORENONSPACE = 0x00000002;
inline constexpr std::uint32_t LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr std::uint32_t LOCALE_USER_DEFAULT = 0x0400;

inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

// Compares two texts by the collation of the locale `lcid` (0 and the
// default locale ids: the user's locale).  Flags: NORM_IGNORECASE (case is
// ignored), NORM_IGNORENONSPACE (accents are ignored); others are accepted
// and have no effect.  Answers CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN, or 0 for an unknown LCID.
RTL_EXPORT int compareStringLocale(std::uint32_t lcid, std::uint32_t flags, QStringView a, QStringView b);

// The sort key of a text under the same collation: two keys compared byte
// by byte order (and equate) their texts as compareStringLocale does.  For
// an unknown LCID the key is the text's UTF-16 code units, high byte first.
RTL_EXPORT QByteArray sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text);
// The same key behind one `lead` byte, made in one piece.
RTL_EXPORT QByteArray sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text, char lead);

// The same key in `out`, which keeps its room from one call to the next:
// no allocation once it is large enough.
RTL_EXPORT void sortKeyLocale(std::uint32_t lcid, std::uint32_t flags, QStringView text, char lead, QByteArray& out);

// The keys sortKeyLocale makes, for many texts: each appended to one
// buffer instead of a string of its own.  One maker serves one thread at a
// time (it holds a collator of its own).
class RTL_EXPORT SortKeyMaker {
public:
    SortKeyMaker(std::uint32_t lcid, std::uint32_t flags);
    ~SortKeyMaker();
    SortKeyMaker(const SortKeyMaker&) = delete;
    SortKeyMaker& operator=(const SortKeyMaker&) = delete;
    // Appends what sortKeyLocale(lcid, flags, text, lead) answers to `out`;
    // answers the number of bytes appended.
    qsizetype append(QStringView text, char lead, QByteArray& out);

private:
    // A clone of the collator, null for an unknown LCID.
    void* collator_ = nullptr;
};

} // namespace kx
