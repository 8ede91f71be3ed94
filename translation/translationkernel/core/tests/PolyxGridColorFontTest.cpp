// Colour schemes and grid fonts against the settings store: the built-in
// schemes, the stored layout read back, the selection rules, font heights
// and styles, the font-change handlers, and the font measure.
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include "KernelTestSupport.h"

using kx::SettingsStore;
using kx::SettingsValue;

namespace {

class GridColorFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is a single object for the whole process. A reset does not remove what has
        // been saved, as the tests below read their values back after one.
        SettingsStore::instance().reset();
        // The store is addressed without the first character of the registry path, so it is cut
        // off here and wherever a test builds a key.
        colorKey_ = PolyxColorRegKey().mid(1);
        fontKey_ = PolyxGridFontsRegKeyBase.mid(1);
    }
    // Writing past the classes lets a test set up values they would not save themselves, such as
    // text where a colour belongs.
    void put(const QString& key, const QString& name, const SettingsValue& v)
    {
        SettingsStore::instance().setValue(key, name, v);
    }
    QString colorKey_;
    QString fontKey_;
};

QStringList schemeNames(const TPolyxColorSchemes& s)
{
    QStringList names;
    for (int i = 0; i < s.Count(); ++i) names << s.GetColorScheme(i)->SchemeRegName;
    return names;
}

} // namespace

TEST_F(GridColorFontTest, WithoutStoredColoursTheFourBuiltInSchemesStandWithDefaultSelected)
{
    TPolyxColorSchemes schemes;
    schemes.Selected = 3;
    schemes.LoadAll(); // no colour key: nothing changes
    EXPECT_EQ(schemeNames(schemes), (QStringList{"Classic", "Default", "Ocean", "Twilight"}));
    // Index 1 is "Default" in the name order checked above.
    EXPECT_EQ(TPolyxColorSchemes().Selected, 1);
    EXPECT_TRUE(schemes.UseColors);
    // Every role of "Default" equals the role default; a few cells of the others.
    const TPolyxColorScheme* def = schemes.GetColorScheme(1);
    for (int r = 0; r < PolyxColorCount; ++r)
        EXPECT_EQ(def->GetColor(TPolyxColor(r)), PolyxColorDefault(TPolyxColor(r)));
    EXPECT_EQ(schemes.GetColorScheme(0)->GetColor(iclTranslatedItemColor), RGBColor(0, 128, 0));
    EXPECT_EQ(schemes.GetColorScheme(2)->GetColor(iclSelectionBackground), RGBColor(0, 0, 255));
    EXPECT_EQ(schemes.GetColorScheme(3)->GetColor(iclAuto_TranslatedItemColor), RGBColor(128, 128, 0));
    EXPECT_TRUE(schemes.GetColorScheme(3)->IsOEM());
    EXPECT_EQ(RGBColor(255, 0, 0), 0xFF); // red in the low byte
}

TEST_F(GridColorFontTest, SavedSchemesComeBackFromTheirSubkeys)
{
    TPolyxColorSchemes schemes;
    auto own = std::make_unique<TPolyxColorScheme>(QStringLiteral("Mine"), QStringLiteral("Mine"));
    own->SetColor(iclUnusedItemColor, RGBColor(1, 2, 3));
    schemes.Add(std::move(own));
    // The new scheme was added behind the four built-in ones, so its index is 4 here. The
    // selection is saved by name, not by index, because a loaded list is in name order and the
    // scheme then stands at 2.
    schemes.Selected = 4;
    schemes.UseColors = false;
    schemes.SaveAll(false);

    EXPECT_EQ(SettingsStore::instance().value(colorKey_, QStringLiteral("Selected")),
              SettingsValue::string(QStringLiteral("Mine")));
    EXPECT_EQ(SettingsStore::instance().value(colorKey_, QStringLiteral("UseColors")), SettingsValue::integerValue(0));
    const QString mine = colorKey_ + QStringLiteral("\\Mine");
    // Red is in the lowest byte, so the colour (1, 2, 3) is stored as 1 + 2 * 256 + 3 * 65536,
    // which is 0x030201.
    EXPECT_EQ(SettingsStore::instance().value(mine, QStringLiteral("UnusedItemColor")),
              SettingsValue::integerValue(0x030201));
    EXPECT_EQ(SettingsStore::instance().value(mine, QStringLiteral("IsOEM")), SettingsValue::integerValue(0));
    EXPECT_EQ(SettingsStore::instance().value(colorKey_ + QStringLiteral("\\Ocean"), QStringLiteral("IsOEM")),
              SettingsValue::integerValue(1));

    // The saved values outlive the reset, so the new object has to get everything from the stored
    // layout.
    SettingsStore::instance().reset();
    TPolyxColorSchemes back;
    back.LoadAll();
    EXPECT_EQ(schemeNames(back), (QStringList{"Classic", "Default", "Mine", "Ocean", "Twilight"}));
    EXPECT_EQ(back.Selected, 2);
    EXPECT_FALSE(back.UseColors);
    EXPECT_EQ(back.GetColorScheme(2)->GetColor(iclUnusedItemColor), RGBColor(1, 2, 3));
    EXPECT_FALSE(back.GetColorScheme(2)->IsOEM());
    EXPECT_TRUE(back.GetColorScheme(3)->IsOEM());
    EXPECT_EQ(back.GetColorScheme(3)->GetColor(iclEditBackgroundColor), clAqua);
}

TEST_F(GridColorFontTest, TheSelectionFollowsTheStoredNameWithoutRegardToCase)
{
    struct Case {
        const char* name;
        std::optional<SettingsValue> selected;
        int expected;
    };
    const Case cases[] = {
        {"no value: the first listed", std::nullopt, 0},
        {"other case", SettingsValue::string(QStringLiteral("zeta")), 1},
        {"unknown name: the first", SettingsValue::string(QStringLiteral("Nothing")), 0},
        {"not text: the first", SettingsValue::integerValue(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is removed for each case so that a selection stored by one cannot carry over
        // into the next.
        SettingsStore::instance().deleteKey(colorKey_);
        put(colorKey_ + QStringLiteral("\\Alpha"), QStringLiteral("EditBackgroundColor"),
            SettingsValue::integerValue(5));
        put(colorKey_ + QStringLiteral("\\Zeta"), QStringLiteral("EditBackgroundColor"),
            SettingsValue::string(QStringLiteral("not a colour")));
        if (c.selected) put(colorKey_, QStringLiteral("Selected"), *c.selected);
        TPolyxColorSchemes schemes;
        // Stored schemes take the place of the built-in ones, so just these two are left. With no
        // UseColors value stored, colours stay on.
        schemes.LoadAll();
        ASSERT_EQ(schemeNames(schemes), (QStringList{"Alpha", "Zeta"}));
        EXPECT_EQ(schemes.Selected, c.expected);
        EXPECT_TRUE(schemes.UseColors);
        EXPECT_EQ(schemes.GetColorScheme(0)->GetColor(iclEditBackgroundColor), 5);
        EXPECT_EQ(schemes.GetColorScheme(1)->GetColor(iclEditBackgroundColor), clWhite); // unusable: default
    }
}

TEST_F(GridColorFontTest, AddingASchemeNamedLikeAnotherInOtherCaseOverwritesIt)
{
    TPolyxColorSchemes schemes;
    auto ocean = std::make_unique<TPolyxColorScheme>(QStringLiteral("OCEAN"), QStringLiteral("Sea"));
    ocean->SetColor(iclEditForegroundColor, RGBColor(9, 9, 9));
    // Scheme names are matched without regard to case, so the new scheme takes Ocean's place at
    // index 2 and the count stays at four. Names, colours and the built-in mark all come from the
    // new one.
    EXPECT_EQ(schemes.Add(std::move(ocean)), 2);
    ASSERT_EQ(schemes.Count(), 4);
    const TPolyxColorScheme* s = schemes.GetColorScheme(2);
    EXPECT_EQ(s->SchemeRegName, QStringLiteral("OCEAN"));
    EXPECT_EQ(s->SchemeDisName, QStringLiteral("Sea"));
    EXPECT_EQ(s->GetColor(iclEditForegroundColor), RGBColor(9, 9, 9));
    EXPECT_FALSE(s->IsOEM());
    // Add of one colour: the same registry name changes only the colour.
    TPolyxColorScheme one(QStringLiteral("x"), QStringLiteral("x"));
    one.Add(QStringLiteral("UnusedItemColor"), QStringLiteral("other"), 7, iclUnusedItemColor);
    // Colour names, unlike scheme names, are compared with their case. This one matches no entry
    // and becomes the eleventh, beside the ten a scheme has. A lookup by role finds the earlier
    // entry first, so the colour stays 7 and the display name stays the original.
    one.Add(QStringLiteral("unuseditemcolor"), QStringLiteral("other"), 8, iclUnusedItemColor);
    EXPECT_EQ(one.Count(), 11);
    EXPECT_EQ(one.GetColor(iclUnusedItemColor), 7);
    EXPECT_EQ(one.GetColorDisName(iclUnusedItemColor), QStringLiteral("Unused item color"));
}

TEST_F(GridColorFontTest, SchemeCopiesAndLinesKeepEveryColour)
{
    TPolyxColorSchemes copy;
    copy.Assign(*PolyxColorSchemes);
    ASSERT_EQ(copy.Count(), PolyxColorSchemes->Count());
    copy.GetColorScheme(0)->SetColor(iclEditBackgroundColor, 42);
    EXPECT_NE(PolyxColorSchemes->GetColorScheme(0)->GetColor(iclEditBackgroundColor), 42); // deep copy
    QList<TPolyxColorLine> lines;
    // The lines carry each colour with its display name in role order, which is why the edit
    // background comes first; LoadFrom below takes them back in the same form.
    copy.GetColorScheme(0)->CopyTo(lines);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0].Text, QStringLiteral("Edit background color"));
    EXPECT_EQ(lines[0].Color, 42);
    TPolyxColorScheme target(QStringLiteral("t"), QStringLiteral("t"));
    target.LoadFrom(lines);
    EXPECT_EQ(target.GetColor(iclEditBackgroundColor), 42);
    EXPECT_EQ(target.GetColor(iclTranslatedItemColor), clGreen);
}

TEST_F(GridColorFontTest, SelectedColorsSchemeFallsBackToTheFirstScheme)
{
    // The global schemes are changed below, so a copy is kept and assigned back at the end. The
    // checks in between do not stop the test, so the restore is reached even when one fails.
    TPolyxColorSchemes saved;
    saved.Assign(*PolyxColorSchemes);
    // An index below the range and one above it are both answered with the first scheme, not with
    // an error.
    PolyxColorSchemes->Selected = -1;
    EXPECT_EQ(SelectedColorsScheme(), PolyxColorSchemes->GetColorScheme(0));
    PolyxColorSchemes->Selected = 99;
    EXPECT_EQ(PolyxSchemeColor(iclEditBackgroundColor), clNavy); // Classic
    PolyxColorSchemes->Assign(saved);
}

TEST_F(GridColorFontTest, FontsLoadTheirHeightStyleAndOtherValues)
{
    struct Case {
        const char* name;
        // The stored number is a sum of bits: bold 1, italic 2, underline 4 and strikeout 8. So 5
        // is bold with underline, and 16 has none of them and gives a plain font.
        int style;
        TFontStyles expected;
    };
    const Case cases[] = {
        {"bold and underline", 5, fsBold | fsUnderline},
        {"no known bit", 16, 0},
        {"all", 15, fsBold | fsItalic | fsUnderline | fsStrikeOut},
    };
    const std::uint32_t lcid = 0x0419;
    // The language is written as eight hex digits, so 0x0419 becomes 00000419.
    const QString key = PolyxGridFontKey(lcid).mid(1);
    EXPECT_TRUE(key.endsWith(QStringLiteral("\\GridFonts\\00000419")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(key, QStringLiteral("Name"), SettingsValue::string(QStringLiteral("DejaVu Sans")));
        // Despite its name the value is used as the point size, as the checks on Size and on the
        // Qt font show.
        put(key, QStringLiteral("Height"), SettingsValue::integerValue(12));
        put(key, QStringLiteral("Pitch"), SettingsValue::integerValue(9)); // no pitch: default
        put(key, QStringLiteral("Style"), SettingsValue::integerValue(c.style));
        // A colour stored as text is accepted if it is a number; 255 has only the low byte set,
        // which is red.
        put(key, QStringLiteral("Color"), SettingsValue::string(QStringLiteral("255")));
        TPolyxGridFonts fonts;
        // Before anything is loaded for the language, a lookup gives the shared default font and
        // not null.
        EXPECT_EQ(fonts.GetFont(lcid), PolyxGridDefaultFont);
        fonts.Load(lcid, false);
        ASSERT_EQ(fonts.Count(), 1);
        const TFont* f = fonts.GetFont(lcid);
        ASSERT_NE(f, PolyxGridDefaultFont);
        EXPECT_EQ(f->Name, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(f->Size, 12);
        EXPECT_EQ(f->ToQFont().pointSize(), 12);
        EXPECT_EQ(f->Pitch, PolyxGridDefaultFont->Pitch);
        EXPECT_EQ(f->Style, c.expected);
        EXPECT_EQ(f->Color, clRed);
        EXPECT_EQ(f->Charset, PolyxGridDefaultFont->Charset);
    }
    EXPECT_EQ(TFontStylesToInteger(fsItalic | fsStrikeOut), 10);
}

TEST_F(GridColorFontTest, OnlyStoredLanguagesGetAFontOfTheirOwnAndSavesWriteTheLayout)
{
    TPolyxGridFonts fonts;
    // A language with nothing stored adds no entry, so lookups for it go on giving the default
    // font.
    fonts.Load(0x0407, false);
    EXPECT_EQ(fonts.Count(), 0);
    // The new font starts with the default's values but is an object of its own, so the changes
    // below leave the default as it was.
    TFont* de = fonts.Add(0x0407);
    ASSERT_NE(de, PolyxGridDefaultFont);
    EXPECT_EQ(*de, *PolyxGridDefaultFont);
    de->Size = 14;
    de->Style = fsItalic;
    fonts.SaveAll();
    const QString key = fontKey_ + QStringLiteral("\\00000407");
    // The point size is written under Height, and italic as the bit 2.
    EXPECT_EQ(SettingsStore::instance().value(key, QStringLiteral("Height")), SettingsValue::integerValue(14));
    EXPECT_EQ(SettingsStore::instance().value(key, QStringLiteral("Style")), SettingsValue::integerValue(2));
    EXPECT_EQ(SettingsStore::instance().valueNames(key),
              (QStringList{"Name", "Height", "Pitch", "Style", "Charset", "Color"}));
    EXPECT_TRUE(SettingsStore::instance().keyExists(fontKey_ + QStringLiteral("\\Comment")));

    SettingsStore::instance().reset();
    TPolyxGridFonts back;
    back.LoadAll(); // the language table holds German
    ASSERT_EQ(back.IndexOf(0x0407), 0);
    EXPECT_EQ(back.GetFont(0x0407)->Size, 14);
    EXPECT_EQ(back.GetFont(0x0407)->Style, TFontStyles(fsItalic));
    EXPECT_EQ(back.GetFont(0x0409), PolyxGridDefaultFont);

    // Merging puts the German font behind the English one already there. Deleting index 0 then
    // removes English, and German moves up to that index.
    TPolyxGridFonts merged;
    merged.Add(0x0409);
    merged.Merge(back);
    EXPECT_EQ(merged.Count(), 2);
    EXPECT_EQ(merged.GetFont(0x0407)->Size, 14);
    merged.Delete(0);
    EXPECT_EQ(merged.GetLang(0), 0x0407u);
}

TEST_F(GridColorFontTest, FontChangeHandlersRunInOrderAndRemovingAnUnknownOneKeepsThem)
{
    TPolyxGridFonts fonts;
    QStringList calls;
    // The integers are never read; their addresses identify the owners of the handlers.
    int a = 0, b = 0, c = 0;
    fonts.AddFontChangeEvent(&a, [&](TPolyxGridFonts* s) { calls << (s == &fonts ? "a" : "?"); });
    fonts.AddFontChangeEvent(&b, [&](TPolyxGridFonts*) { calls << "b"; });
    fonts.AddFontChangeEvent(&a, [&](TPolyxGridFonts*) { calls << "a2"; });
    fonts.RemoveFontChangeEvent(&c); // never added
    EXPECT_EQ(fonts.FontChangeEventCount(), 3);
    fonts.FontChanged();
    EXPECT_EQ(calls, (QStringList{"a", "b", "a2"}));
    calls.clear();
    // One call takes out one registration, the oldest of that owner, so an owner that registered
    // twice has to remove itself twice.
    fonts.RemoveFontChangeEvent(&a); // the first of a only
    fonts.FontChanged();
    EXPECT_EQ(calls, (QStringList{"b", "a2"}));
}

TEST(PolyxReferenceFontTest, AFontAnswersTheLanguageOfItsCodePage)
{
    TReferenceFont ref;
    TFont cyrillic;
    cyrillic.Charset = 204;
    // The two languages are candidates tried against the font's code page. Charset 204 means 1251,
    // which fits Russian (0x0419) and not German (0x0407).
    EXPECT_EQ(ref.GetLCID(&cyrillic, 0x0407, 0x0419), 0x0419u);
    EXPECT_EQ(ref.CodePage, 1251);
    TFont greek;
    greek.Charset = 161;
    // Charset 161 means 1253, which neither candidate has, so the answer is looked up among all
    // known languages and checked by its code page.
    EXPECT_EQ(LCIDToCodePage(ref.GetLCID(&greek, 0x0407, 0)), 1253u); // from the language table
    TFont plain;                                                      // the default set: the system's ANSI code page
    EXPECT_EQ(ref.GetCodePage(&plain), 1252);
    EXPECT_EQ(plain.Charset, 0);
    TFont symbol;
    // Charset 2 marks a symbol font, for which 0 stands as the code page.
    symbol.Charset = 2;
    // No code page: neither candidate; the first language without one.
    const std::uint32_t none = ref.GetLCID(&symbol, 0x0407, 0x0419);
    EXPECT_EQ(ref.CodePage, 0);
    EXPECT_EQ(LCIDToCodePage(none), 0u);
    // A null font is ignored and the last one stays. The object keeps the pointer and no copy, so
    // a font must live as long as it may be read through here.
    ref.SetFont(nullptr);
    EXPECT_EQ(ref.Font, &symbol);
}
