// The system's locales as one static table (the class library's `Languages`
// list): LCID, default ANSI code page, display name, language tag and the
// three-letter language abbreviation.  Sorted by LCID; one entry per LCID.
//
// Tags are the language and the country joined by "-" ("en-US", "sr-RS"):
// locales that differ only in script or sort order share one tag.  A code
// page of 0 marks a locale without an ANSI code page (Unicode only).
#pragma once

#include "rtl/Export.h"

#include <QString>

#include <cstdint>
#include <span>

namespace kx {

struct LocaleEntry {
    std::uint32_t lcid;
    std::uint32_t ansiCodePage;
    const char16_t* displayName;
    const char* tag;
    const char* abbreviation;
};

// Every entry, ascending by LCID.
RTL_EXPORT std::span<const LocaleEntry> systemLocales();
// Binary search by LCID; null when absent.
RTL_EXPORT const LocaleEntry* findLocale(std::uint32_t lcid);
// Case-insensitive search by tag; the entry with the lowest LCID wins.
RTL_EXPORT const LocaleEntry* findLocaleByTag(const QString& tag);

// The LCID of the user's locale (from LANG/LC_ALL through the table;
// en-US, 1033, when the environment names no known locale).
RTL_EXPORT std::uint32_t userDefaultLCID();
// The thread locale: the user's default here.
RTL_EXPORT std::uint32_t threadLocale();

} // namespace kx

// The class library's list of installed locales, in table order.
class RTL_EXPORT TLanguages {
public:
    int Count() const;
    // Index out of range raises EListError.
    QString Name(int index) const;
    std::uint32_t LocaleID(int index) const;
    QString Ext(int index) const;        // the three-letter abbreviation
    QString LocaleName(int index) const; // the tag
    // Position of the LCID, -1 when absent.
    int IndexOf(std::uint32_t lcid) const;
};

RTL_EXPORT TLanguages& Languages();
