// The fonts of the translation grids: one font per language (by LCID), the
// default font for languages without one and the comment column's font,
// kept in the settings below the tools' base key + "\GridFonts", with the
// handlers told when fonts change; and the font measure that finds a font's
// code page and language.
#pragma once

#include "translationkernel/Export.h"

#include "loom/Fonts.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

TRANSLATIONKERNEL_EXPORT extern const QString sPolyxGridFontDialogCaption; // "Font - %s"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxGridFontLabelLang;     // "Language"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxGridFontLabelFont;     // "Font"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxGridFontLabelSize;     // "Size"

// Bit 0 bold, 1 italic, 2 underline, 3 strike-out; other bits are ignored.
TRANSLATIONKERNEL_EXPORT int TFontStylesToInteger(TFontStyles styles);
TRANSLATIONKERNEL_EXPORT TFontStyles IntegerToTFontStyles(int value);

class TPolyxGridFonts;
// A font-change handler: called with the list; `owner` identifies it for
// removal.
struct TPolyxFontChangeEvent {
    const void* owner = nullptr;
    std::function<void(TPolyxGridFonts* sender)> code;
};

class TRANSLATIONKERNEL_EXPORT TPolyxGridFonts {
public:
    virtual ~TPolyxGridFonts() = default;

    // The language's font, or PolyxGridDefaultFont when it has none; never
    // creates.
    TFont* GetFont(std::uint32_t lcid) const;
    // The language's font, created (and loaded from the settings, or a copy
    // of the default font) when missing.
    TFont* Add(std::uint32_t lcid);
    int IndexOf(std::uint32_t lcid) const;
    std::uint32_t GetLang(int index) const;
    TFont* Font(int index) const;
    void Delete(int index);
    void Clear();
    int Count() const { return int(fonts_.size()); }

    // Every own language into `target` (not cleared first).
    void CopyTo(TPolyxGridFonts& target) const;
    // Every language of `other` into this list.
    void Merge(const TPolyxGridFonts& other);

    void AddFontChangeEvent(const void* owner, std::function<void(TPolyxGridFonts*)> code);
    // Removes the first handler of `owner`; nothing when there is none.
    void RemoveFontChangeEvent(const void* owner);
    int FontChangeEventCount() const { return int(handlers_.size()); }
    // Calls every handler in registration order.
    void FontChanged();

    // Reads the language's key (LCID as 8 upper-case hex digits) into its
    // font; without a stored key a font is made only with `canCreate`.
    void Load(std::uint32_t lcid, bool canCreate);
    // Load without creation for every language of the language table, then
    // LoadComment.
    void LoadAll();
    void LoadComment();
    // Writes the language's font (only a language in the list).
    void Save(std::uint32_t lcid) const;
    void SaveAll() const;
    void SaveComment() const;

private:
    std::vector<std::pair<std::unique_ptr<TFont>, std::uint32_t>> fonts_;
    std::vector<TPolyxFontChangeEvent> handlers_;
};

TRANSLATIONKERNEL_EXPORT extern TPolyxGridFonts* PolyxGridFonts;
TRANSLATIONKERNEL_EXPORT extern TFont* PolyxGridDefaultFont;
TRANSLATIONKERNEL_EXPORT extern TFont* PolyxGridCommentFont;
TRANSLATIONKERNEL_EXPORT extern QString PolyxGridFontsRegKeyBase;

// The key of a language's font.
TRANSLATIONKERNEL_EXPORT QString PolyxGridFontKey(std::uint32_t lcid);

// The Windows character set of a font's code page and back.
TRANSLATIONKERNEL_EXPORT int PolyxCharsetToCodePage(int charset);
TRANSLATIONKERNEL_EXPORT int PolyxCodePageToCharset(int codePage);

// The font measure: which code page a font's character set stands for and
// which language fits it.
class TRANSLATIONKERNEL_EXPORT TReferenceFont {
public:
    // Remembers the font; a font with the default character set gets the
    // set of the system's ANSI code page.  Nothing without a font.
    void SetFont(TFont* font);
    int GetCodePage(TFont* font);
    // The first non-zero candidate whose code page is the font's, else the
    // default language when its code page is, else the first language of
    // the language table that has it, else the default language.
    std::uint32_t GetLCID(TFont* font, std::uint32_t candidate1, std::uint32_t candidate2);
    int CodePage = 0;
    TFont* Font = nullptr;
};

// The process's font measure, made and freed with the unit.
TRANSLATIONKERNEL_EXPORT extern TReferenceFont* ReferenceFont;

namespace PolyxGridFont {
void initialization();
void finalization();
} // namespace PolyxGridFont
