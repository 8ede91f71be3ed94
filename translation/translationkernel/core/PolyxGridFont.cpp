// Fonts of the translation grids: the per-language list, the comment font
// and their settings, and the font measure.
#include "translationkernel/PolyxGridFont.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "PolyxLog.h"
#include "hostcore/Settings.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

// Keeps a font per language in a list, with a default font and a comment font beside it, and
// relates a font's charset to a code page and a language. Stored values sit under one base key, in
// a subkey per LCID and one named Comment. initialization creates the global objects and loads
// them; after that GetFont answers lookups, falling back to the default font, and Add makes an
// entry and loads it. Language fonts are written by Save and SaveAll, while finalization writes
// just the comment font before it frees the objects.
const QString sPolyxGridFontDialogCaption = QStringLiteral("Font - %s");
const QString sPolyxGridFontLabelLang = QStringLiteral("Language");
const QString sPolyxGridFontLabelFont = QStringLiteral("Font");
const QString sPolyxGridFontLabelSize = QStringLiteral("Size");

TPolyxGridFonts* PolyxGridFonts = nullptr;
TFont* PolyxGridDefaultFont = nullptr;
TFont* PolyxGridCommentFont = nullptr;
QString PolyxGridFontsRegKeyBase;
TReferenceFont* ReferenceFont = nullptr;

namespace {

// The static fallback gives callers a valid reference even before initialization has made the
// default font or after finalization has freed it.
const TFont& defaultFont()
{
    static const TFont fallback;
    return PolyxGridDefaultFont ? *PolyxGridDefaultFont : fallback;
}

QString fontsKey()
{
    // The base is empty before initialization and after finalization; the path built here is the
    // same one that initialization stores.
    return PolyxGridFontsRegKeyBase.isEmpty() ? PolyxBaseRegKey() + QStringLiteral("\\GridFonts")
                                              : PolyxGridFontsRegKeyBase;
}

// Reads the six values of an open font key, the default font's for what is
// missing or unusable.
void readFontValues(TPolyxRegistry& reg, TFont& font)
{
    const TFont& d = defaultFont();
    font.Name = reg.SafeReadStr(QStringLiteral("Name"), d.Name);
    // The value named Height holds the Size field, here and in writeFontValues, so both sides must
    // keep the same name.
    font.Size = reg.SafeReadInt(QStringLiteral("Height"), d.Size);
    const int pitch = reg.SafeReadInt(QStringLiteral("Pitch"), d.Pitch);
    // A stored number outside the enumeration's range is replaced before the cast, so no invalid
    // pitch gets into the font.
    font.Pitch = pitch >= fpDefault && pitch <= fpFixed ? TFontPitch(pitch) : d.Pitch;
    font.Style = IntegerToTFontStyles(reg.SafeReadInt(QStringLiteral("Style"), TFontStylesToInteger(d.Style)));
    font.Charset = std::uint8_t(reg.SafeReadInt(QStringLiteral("Charset"), d.Charset));
    font.Color = reg.SafeReadInt(QStringLiteral("Color"), d.Color);
}

void writeFontValues(const QString& key, const TFont& font)
{
    TRegistry reg;
    // The key is created when missing. If it can't be opened, the font is left unsaved and the
    // caller isn't told.
    if (!reg.OpenKey(key, true)) return;
    reg.WriteString(QStringLiteral("Name"), font.Name);
    reg.WriteInteger(QStringLiteral("Height"), font.Size);
    reg.WriteInteger(QStringLiteral("Pitch"), font.Pitch);
    reg.WriteInteger(QStringLiteral("Style"), TFontStylesToInteger(font.Style));
    reg.WriteInteger(QStringLiteral("Charset"), font.Charset);
    reg.WriteInteger(QStringLiteral("Color"), font.Color);
}

} // namespace

int TFontStylesToInteger(TFontStyles styles) { return int(styles & (fsBold | fsItalic | fsUnderline | fsStrikeOut)); }

TFontStyles IntegerToTFontStyles(int value)
{
    // The mask drops bits that stand for no style, so a damaged stored number can't yield an
    // undefined one.
    return TFontStyles(unsigned(value) & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
}

QString PolyxGridFontKey(std::uint32_t lcid)
{
    // The LCID becomes eight hex digits: 3082 is 0xC0A and gives 00000C0A. toUpper binds to the
    // number alone, so the case of the base key is kept.
    return fontsKey() + QLatin1Char('\\') + QStringLiteral("%1").arg(lcid, 8, 16, QLatin1Char('0')).toUpper();
}

TFont* TPolyxGridFonts::GetFont(std::uint32_t lcid) const
{
    const int i = IndexOf(lcid);
    // The default font is shared by the languages without an entry, so changing the returned font
    // can affect more than one language. It is null before initialization.
    return i >= 0 ? fonts_[std::size_t(i)].first.get() : PolyxGridDefaultFont;
}

TFont* TPolyxGridFonts::Add(std::uint32_t lcid)
{
    const int i = IndexOf(lcid);
    if (i >= 0) return fonts_[std::size_t(i)].first.get();
    // The entry must be in the list before Load runs. With no stored key, Load calls Add again,
    // which then finds this entry and returns, ending the recursion.
    fonts_.emplace_back(std::make_unique<TFont>(defaultFont()), lcid);
    TFont* font = fonts_.back().first.get();
    Load(lcid, true);
    return font;
}

int TPolyxGridFonts::IndexOf(std::uint32_t lcid) const
{
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].second == lcid) return int(i);
    return -1;
}

std::uint32_t TPolyxGridFonts::GetLang(int index) const
{
    return index >= 0 && index < Count() ? fonts_[std::size_t(index)].second : 0;
}

TFont* TPolyxGridFonts::Font(int index) const
{
    return index >= 0 && index < Count() ? fonts_[std::size_t(index)].first.get() : nullptr;
}

void TPolyxGridFonts::Delete(int index)
{
    if (index >= 0 && index < Count()) fonts_.erase(fonts_.begin() + index);
}

void TPolyxGridFonts::Clear()
{
    // Deleting from the back keeps the remaining indexes valid and spares moving entries forward.
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

void TPolyxGridFonts::CopyTo(TPolyxGridFonts& target) const
{
    if (&target == this) return;
    // Add may first load the target's stored values, but Assign then overwrites them. Languages
    // that only the target has keep their fonts.
    for (const auto& [font, lcid] : fonts_) target.Add(lcid)->Assign(*font);
}

void TPolyxGridFonts::Merge(const TPolyxGridFonts& other) { other.CopyTo(*this); }

void TPolyxGridFonts::AddFontChangeEvent(const void* owner, std::function<void(TPolyxGridFonts*)> code)
{
    handlers_.push_back({owner, std::move(code)});
}

void TPolyxGridFonts::RemoveFontChangeEvent(const void* owner)
{
    // One call removes the first registration of this owner; an owner that registered twice has to
    // call twice.
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
        if (it->owner == owner) {
            handlers_.erase(it);
            return;
        }
}

void TPolyxGridFonts::FontChanged()
{
    // A handler may remove itself (or others) while it runs.
    const auto handlers = handlers_;
    for (const auto& h : handlers)
        if (h.code) h.code(this);
}

void TPolyxGridFonts::Load(std::uint32_t lcid, bool canCreate)
{
    TPolyxRegistry reg;
    if (reg.OpenKeyReadOnly(PolyxGridFontKey(lcid))) {
        const int i = IndexOf(lcid);
        TFont* font = i >= 0 ? fonts_[std::size_t(i)].first.get() : nullptr;
        // A stored key is enough to create an entry, whatever canCreate says; the flag matters
        // just for languages without a key.
        if (!font) {
            fonts_.emplace_back(std::make_unique<TFont>(defaultFont()), lcid);
            font = fonts_.back().first.get();
        }
        readFontValues(reg, *font);
    } else if (canCreate) {
        Add(lcid)->Assign(defaultFont());
    }
}

void TPolyxGridFonts::LoadAll()
{
    // Passing false leaves languages without stored values out of the list, so GetFont gives them
    // the default font. If the language table isn't there yet, only the comment font is loaded.
    if (PolyxLanguages)
        for (int i = 0; i < PolyxLanguages->Count(); ++i) Load(PolyxLanguages->GetLCID(i), false);
    LoadComment();
}

void TPolyxGridFonts::LoadComment()
{
    if (!PolyxGridCommentFont) return;
    TPolyxRegistry reg;
    if (reg.OpenKeyReadOnly(fontsKey() + QStringLiteral("\\Comment"))) readFontValues(reg, *PolyxGridCommentFont);
}

void TPolyxGridFonts::Save(std::uint32_t lcid) const
{
    const int i = IndexOf(lcid);
    if (i >= 0) writeFontValues(PolyxGridFontKey(lcid), *fonts_[std::size_t(i)].first);
}

void TPolyxGridFonts::SaveAll() const
{
    // The object lives to the end of the function, so the writes of the language fonts and the
    // comment font all fall within it.
    kx::SettingsUpdate bracket;
    for (const auto& entry : fonts_) Save(entry.second);
    SaveComment();
}

void TPolyxGridFonts::SaveComment() const
{
    if (PolyxGridCommentFont) writeFontValues(fontsKey() + QStringLiteral("\\Comment"), *PolyxGridCommentFont);
}

// ---- font measure ----------------------------------------------------------------------

namespace {

struct CharsetCodePage {
    int charset;
    int codePage;
};
// No charset and no code page occurs twice, so a lookup in one direction and back returns the
// starting value: 204 gives 1251, and 1251 gives 204.
constexpr CharsetCodePage kCharsets[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950}, {161, 1253}, {162, 1254},
    {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
};

} // namespace

int PolyxCharsetToCodePage(int charset)
{
    for (const auto& c : kCharsets)
        if (c.charset == charset) return c.codePage;
    // Zero means no code page is known, which is also the answer for charset 1.
    return 0;
}

int PolyxCodePageToCharset(int codePage)
{
    for (const auto& c : kCharsets)
        if (c.codePage == codePage) return c.charset;
    return 1; // the default set
}

void TReferenceFont::SetFont(TFont* font)
{
    if (!font) return;
    Font = font;
    // Charset 1 names no definite set, so the one of the ANSI code page is written into the
    // caller's font. If that page isn't in the table, the charset stays 1 and CodePage becomes 0.
    if (font->Charset == 1) font->Charset = std::uint8_t(PolyxCodePageToCharset(kx::ansiCodePage()));
    CodePage = PolyxCharsetToCodePage(font->Charset);
}

int TReferenceFont::GetCodePage(TFont* font)
{
    // The code page is worked out again when another font object comes in. A null font leaves the
    // last result in place.
    if (font != Font) SetFont(font);
    return CodePage;
}

std::uint32_t TReferenceFont::GetLCID(TFont* font, std::uint32_t candidate1, std::uint32_t candidate2)
{
    // Unlike GetCodePage, this goes through SetFont even for the same font, so a changed charset
    // counts.
    SetFont(font);
    const std::uint32_t cp = std::uint32_t(CodePage);
    // The caller's candidates go first, then the default language, then the table in its order.
    // With charset 204 and candidates of code pages 1252 and 1251, the second is returned.
    for (std::uint32_t c : {candidate1, candidate2})
        if (c != 0 && LCIDToCodePage(c) == cp) return c;
    const std::uint32_t def = PolyxDefaultLCID();
    if (LCIDToCodePage(def) == cp) return def;
    if (PolyxLanguages)
        for (int i = 0; i < PolyxLanguages->Count(); ++i)
            if (PolyxLanguages->GetCodePage(i) == cp) return PolyxLanguages->GetLCID(i);
    return def;
}

namespace PolyxGridFont {

void initialization()
{
    PolyxGridFontsRegKeyBase = PolyxBaseRegKey() + QStringLiteral("\\GridFonts");
    delete PolyxGridFonts;
    delete PolyxGridDefaultFont;
    delete PolyxGridCommentFont;
    PolyxGridFonts = new TPolyxGridFonts;
    PolyxGridDefaultFont = new TFont;
    PolyxGridCommentFont = new TFont;
    // The fonts must exist by now: LoadComment does nothing without a comment font, and the
    // default font supplies missing values. The language table has to be ready too, or no language
    // fonts are loaded.
    PolyxGridFonts->LoadAll();
    delete ReferenceFont;
    ReferenceFont = new TReferenceFont;
}

void finalization()
{
    if (PolyxGridFonts) {
        // The save has to come before the deletes, and a failure is caught so that the objects are
        // still freed.
        try {
            PolyxGridFonts->SaveComment();
        } catch (...) {
            qCWarning(lcTranslationKernel, "Saving the grid fonts failed: %s", qUtf8Printable(currentExceptionText()));
            // The settings file could not be written; the store has reported it.
        }
    }
    delete PolyxGridFonts;
    delete PolyxGridDefaultFont;
    delete PolyxGridCommentFont;
    PolyxGridFonts = nullptr;
    PolyxGridDefaultFont = nullptr;
    PolyxGridCommentFont = nullptr;
    PolyxGridFontsRegKeyBase.clear();
    delete ReferenceFont;
    ReferenceFont = nullptr;
}

} // namespace PolyxGridFont
