// The language table of the translation tools and the conversions between
// LCIDs, language tags ("en-US") and locale names ("en_US"); 8-bit text in a
// code page; the escaped literal form of resource-script strings; locale
// comparisons; line-break helpers.  The table is built once, at unit
// start-up, from the class library's static locale table.
#pragma once

#include "translationkernel/Export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TRANSLATIONKERNEL_EXPORT TPolyxLanguage {
public:
    std::uint32_t LocaleID = 0;
    std::uint32_t CodePage = 0;
    QString DispName;
    QString LangTag;
};

// An owning list sorted by LocaleID, one entry per LCID.
class TRANSLATIONKERNEL_EXPORT TPolyxLanguageList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError outside 0..Count-1.
    TPolyxLanguage* Items(int index) const;
    void Insert(int index, std::unique_ptr<TPolyxLanguage> item);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TPolyxLanguage>> items_;
};

TRANSLATIONKERNEL_EXPORT extern TPolyxLanguageList* W32Languages;
TRANSLATIONKERNEL_EXPORT extern TPolyxLanguageList* NETLanguages;   // nil: nothing fills it
TRANSLATIONKERNEL_EXPORT extern std::uint32_t PolyxDefaultUILocale; // 0; nothing assigns it

// A read-only indexed view of W32Languages.
class TRANSLATIONKERNEL_EXPORT TPolyxLanguages {
public:
    int Count() const;
    int IndexOf(std::uint32_t id) const;
    std::uint32_t GetLCID(int index) const;
    std::uint32_t GetCodePage(int index) const;
    QString GetName(int index) const;
};
TRANSLATIONKERNEL_EXPORT extern TPolyxLanguages* PolyxLanguages;

// The class library's text for an unknown language.
TRANSLATIONKERNEL_EXPORT extern const QString SUnknown; // "<unknown>"

TRANSLATIONKERNEL_EXPORT bool AddLanguage(std::uint32_t lcid, std::uint32_t codePage, const QString& name,
                                          const QString& langTag, TPolyxLanguageList& list);
TRANSLATIONKERNEL_EXPORT bool AddLanguage(std::uint32_t lcid, std::uint32_t codePage, const QString& name,
                                          const QString& langTag);
TRANSLATIONKERNEL_EXPORT void ClearLanguages();
TRANSLATIONKERNEL_EXPORT std::uint32_t LCIDToCodePage(std::uint32_t lcid);
TRANSLATIONKERNEL_EXPORT QString LCIDToLangName(std::uint32_t lcid);
TRANSLATIONKERNEL_EXPORT QString LCIDToLangTag(std::uint32_t lcid);
TRANSLATIONKERNEL_EXPORT bool IsValidLCID(std::uint32_t lcid);
TRANSLATIONKERNEL_EXPORT bool TryLCIDToLangTag(std::uint32_t lcid, QString& tag);
TRANSLATIONKERNEL_EXPORT std::uint32_t LangTagToLCID(const QString& tag);
TRANSLATIONKERNEL_EXPORT bool IsValidLangTag(const QString& tag);
TRANSLATIONKERNEL_EXPORT bool TryLangTagToLCID(const QString& tag, std::uint32_t& lcid);
TRANSLATIONKERNEL_EXPORT QString LCIDToLocaleName(std::uint32_t lcid);
TRANSLATIONKERNEL_EXPORT std::uint32_t LocaleNameToLCID(const QString& name);
TRANSLATIONKERNEL_EXPORT bool IsValidLocaleName(const QString& name);
TRANSLATIONKERNEL_EXPORT bool TryLocaleNameToLCID(const QString& name, std::uint32_t& lcid);
TRANSLATIONKERNEL_EXPORT bool TryLCIDToLocaleName(std::uint32_t lcid, QString& name);
// "$" and eight upper-case hexadecimal digits.
TRANSLATIONKERNEL_EXPORT QString LCIDToStr(std::uint32_t lcid);
// 0 for ""; decimal, "$hex" or "0xhex"; raises Exception
// "'%s' is not a valid LCID value".
TRANSLATIONKERNEL_EXPORT std::uint32_t StrToLCID(const QString& s);
TRANSLATIONKERNEL_EXPORT QString OldLocaleNameToLocaleName(const QString& s);
TRANSLATIONKERNEL_EXPORT QString OldLocaleNameToLangTag(const QString& s);
// Leaves the thread locale as it is and answers the ANSI code page; the
// form translator calls it in pairs that therefore have no effect.
TRANSLATIONKERNEL_EXPORT std::uint32_t PolyxSetThreadLocale(std::uint32_t lcid);
// 8-bit text of a code page (0: the ANSI code page) and back; bytes or
// characters the code page cannot convert become "?".
TRANSLATIONKERNEL_EXPORT QString StringToWideStringCP(std::uint32_t codePage, const QByteArray& s);
TRANSLATIONKERNEL_EXPORT QByteArray WideStringToStringCP(std::uint32_t codePage, const QString& s);
TRANSLATIONKERNEL_EXPORT QString EscapedTextToWideString(const QString& s);
TRANSLATIONKERNEL_EXPORT QString WideStringToEscapedText(const QString& s);
// CompareStringW: a count of -1 reads up to the terminating zero.  Answers
// 1, 2, 3 (less, equal, greater) or 0 on failure.
TRANSLATIONKERNEL_EXPORT int PolyxCompareStringW(std::uint32_t locale, std::uint32_t cmpFlags, const char16_t* string1,
                                                 int count1, const char16_t* string2, int count2);
// Linguistic and case-sensitive: <0, 0, >0; -2 when the comparison fails.
TRANSLATIONKERNEL_EXPORT int PolyxWideCompareStr(std::uint32_t lcid, const QString& s1, const QString& s2);
TRANSLATIONKERNEL_EXPORT bool PolyxWideSameText(std::uint32_t lcid, const QString& s1, const QString& s2);
// These four read the text only up to its first NUL character.
TRANSLATIONKERNEL_EXPORT bool HasCR(const QString& s);
TRANSLATIONKERNEL_EXPORT bool HasLF(const QString& s);
TRANSLATIONKERNEL_EXPORT QString CRLFtoLF(const QString& s);
TRANSLATIONKERNEL_EXPORT QString LFtoCRLF(const QString& s);

namespace PolyxIntlUtils {
void initialization();
void finalization();
} // namespace PolyxIntlUtils
