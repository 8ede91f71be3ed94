// Colour schemes of the translation grids and their settings layout.
#include "translationkernel/PolyxGridColor.h"

#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include "hostcore/Settings.h"

#include <array>

// These names serve both as the text shown and as the settings key of the built-in schemes.
const QString sColorSchemeClassic = QStringLiteral("Classic");
const QString sColorSchemeDefault = QStringLiteral("Default");
const QString sColorSchemeOcean = QStringLiteral("Ocean");
const QString sColorSchemeTwilight = QStringLiteral("Twilight");

// Exists only between initialization() and finalization(). SelectedColorsScheme() tests for null,
// so colours can be asked for outside that time.
TPolyxColorSchemes* PolyxColorSchemes = nullptr;

namespace {

QString gColorKey;

struct RoleInfo {
    const char* regName;
    const char* disName;
    TColor color;
};
// Indexed by TPolyxColor, so the rows must stay in the order of that enumeration. The first name
// in each row is the one under which the colour is saved; changing it would make stored colours
// unreadable.
constexpr std::array<RoleInfo, PolyxColorCount> kRoles = {{
    {"EditBackgroundColor", "Edit background color", clWhite},
    {"EditForegroundColor", "Edit foreground color", clBlack},
    {"Non_editBackgroundColor", "Non-edit background color", clGray},
    {"Non_editForegroundColor", "Non-edit foreground color", clWhite},
    {"SelectionBackgroundColor", "Selection background color", clNavy},
    {"SelectionForegroundColor", "Selection foreground color", clWhite},
    {"UntranslatedItemColor", "Untranslated item color", clRed},
    {"TranslatedItemColor", "Translated item color", clSilver},
    {"Auto_TranslatedItemColor", "Auto-Translated item color", clYellow},
    {"UnusedItemColor", "Unused item color", clGray},
}};

bool validRole(int role) { return role >= 0 && role < PolyxColorCount; }

// Builds the key on first use, so it also works before initialization() has run.
QString colorKey()
{
    if (gColorKey.isEmpty()) gColorKey = PolyxBaseRegKey() + QStringLiteral("\\Color");
    return gColorKey;
}

} // namespace

QString PolyxColorRegName(TPolyxColor role)
{
    return validRole(role) ? QString::fromLatin1(kRoles[role].regName) : QString();
}
QString PolyxColorDisName(TPolyxColor role)
{
    return validRole(role) ? QString::fromLatin1(kRoles[role].disName) : QString();
}
// Like the name functions, this accepts an out-of-range role; it answers black where they give an
// empty string.
TColor PolyxColorDefault(TPolyxColor role) { return validRole(role) ? kRoles[role].color : clBlack; }

QString PolyxColorRegKey() { return colorKey(); }

// ---- one scheme ------------------------------------------------------------------------

TPolyxColorScheme::TPolyxColorScheme(const QString& regName, const QString& disName)
    : SchemeDisName(disName), SchemeRegName(regName)
{
    // Creates one record per role, in role order. The accessors rely on this, because they use the
    // role as the position in recs_.
    for (int r = 0; r < PolyxColorCount; ++r) {
        const auto role = TPolyxColor(r);
        Add(PolyxColorRegName(role), PolyxColorDisName(role), PolyxColorDefault(role), role);
    }
}

// A known storage name only gets the new colour; its display name and role stay. An unknown name
// is appended, which leaves the positions of existing records alone.
void TPolyxColorScheme::Add(const QString& colorRegName, const QString& colorDisName, TColor color, TPolyxColor role)
{
    for (auto it = recs_.rbegin(); it != recs_.rend(); ++it)
        if (it->ColorRegName == colorRegName) {
            it->Color = color;
            return;
        }
    recs_.push_back({colorRegName, colorDisName, role, color});
}

// Falls back to the built-in default if the role is invalid or the scheme has too few records. The
// record is found by position; its own role field isn't consulted.
TColor TPolyxColorScheme::GetColor(TPolyxColor role) const
{
    return validRole(role) && role < Count() ? recs_[role].Color : PolyxColorDefault(role);
}

void TPolyxColorScheme::SetColor(TPolyxColor role, TColor color)
{
    if (validRole(role) && role < Count()) recs_[role].Color = color;
}

QString TPolyxColorScheme::GetColorDisName(TPolyxColor role) const
{
    return validRole(role) && role < Count() ? recs_[role].ColorDisName : PolyxColorDisName(role);
}

QString TPolyxColorScheme::GetColorRegName(TPolyxColor role) const
{
    return validRole(role) && role < Count() ? recs_[role].ColorRegName : PolyxColorRegName(role);
}

// Copies the names and the built-in mark along with the colours, so the target takes on the other
// scheme's identity.
void TPolyxColorScheme::Assign(const TPolyxColorScheme& other)
{
    if (&other == this) return;
    recs_ = other.recs_;
    isOEM_ = other.isOEM_;
    SchemeDisName = other.SchemeDisName;
    SchemeRegName = other.SchemeRegName;
}

// Produces one line per role in role order, including roles without a record. LoadFrom() matches
// lines by that position and takes only their colours; with a shorter list the remaining colours
// stay unchanged.
void TPolyxColorScheme::CopyTo(QList<TPolyxColorLine>& lines) const
{
    lines.clear();
    for (int r = 0; r < PolyxColorCount; ++r) lines.append({GetColorDisName(TPolyxColor(r)), GetColor(TPolyxColor(r))});
}

void TPolyxColorScheme::LoadFrom(const QList<TPolyxColorLine>& lines)
{
    for (int r = 0; r < PolyxColorCount && r < lines.size(); ++r) SetColor(TPolyxColor(r), lines[r].Color);
}

void TPolyxColorScheme::Delete(int index)
{
    if (index >= 0 && index < Count()) recs_.erase(recs_.begin() + index);
}

// Reads one scheme from the given key, or from the common colour key if none is given. If the key
// can't be opened, nothing changes.
void TPolyxColorScheme::LoadAll(const QString& key)
{
    TPolyxRegistry reg;
    if (!reg.OpenKeyReadOnly(key.isEmpty() ? colorKey() : key)) return;
    if (reg.ValueExists(QStringLiteral("IsOEM"))) isOEM_ = reg.SafeReadInt(QStringLiteral("IsOEM"), isOEM_) != 0;
    for (int r = 0; r < PolyxColorCount; ++r) {
        const auto role = TPolyxColor(r);
        // The current colour is the fallback, so a value missing from the settings leaves that
        // role as it was.
        SetColor(role, reg.SafeReadInt(PolyxColorRegName(role), GetColor(role)));
    }
}

void TPolyxColorScheme::SaveAll() const
{
    TRegistry reg;
    // Each scheme has a subkey under its own name; a scheme without a name is written to the
    // colour key itself.
    const QString key = SchemeRegName.isEmpty() ? colorKey() : colorKey() + QLatin1Char('\\') + SchemeRegName;
    if (!reg.OpenKey(key, true)) return;
    reg.WriteBool(QStringLiteral("IsOEM"), isOEM_);
    for (int r = 0; r < PolyxColorCount; ++r)
        reg.WriteInteger(PolyxColorRegName(TPolyxColor(r)), GetColor(TPolyxColor(r)));
}

// ---- the list --------------------------------------------------------------------------

TPolyxColorSchemes::TPolyxColorSchemes()
{
    struct BuiltIn {
        const QString* name;
        std::array<TColor, PolyxColorCount> colors;
    };
    // Colours are listed in role order. The row for "Default" repeats the colours in kRoles.
    const BuiltIn builtIns[] = {
        {&sColorSchemeClassic,
         {clNavy, clYellow, clNavy, clSilver, clSilver, clNavy, clRed, clGreen, clYellow, clGray}},
        {&sColorSchemeDefault, {clWhite, clBlack, clGray, clWhite, clNavy, clWhite, clRed, clSilver, clYellow, clGray}},
        {&sColorSchemeOcean, {clAqua, clBlack, clAqua, clGray, clBlue, clAqua, clRed, clLime, clYellow, clGray}},
        {&sColorSchemeTwilight,
         {clBlack, clAqua, clBlack, clGray, clWhite, clBlack, clMaroon, clGreen, clOlive, clBlack}},
    };
    for (const BuiltIn& b : builtIns) {
        auto scheme = std::make_unique<TPolyxColorScheme>(*b.name, *b.name);
        scheme->isOEM_ = true;
        for (int r = 0; r < PolyxColorCount; ++r) scheme->SetColor(TPolyxColor(r), b.colors[std::size_t(r)]);
        schemes_.push_back(std::move(scheme));
    }
}

// Takes ownership of the scheme and returns its index, or -1 for null. If the name is already
// present, the contents are copied into the existing object and the passed one is destroyed, so
// index and pointers to the old entry stay valid.
int TPolyxColorSchemes::Add(std::unique_ptr<TPolyxColorScheme> scheme)
{
    if (!scheme) return -1;
    const int i = IndexOf(scheme->SchemeRegName);
    if (i >= 0) {
        schemes_[std::size_t(i)]->Assign(*scheme);
        return i;
    }
    schemes_.push_back(std::move(scheme));
    return Count() - 1;
}

void TPolyxColorSchemes::Assign(const TPolyxColorSchemes& other)
{
    if (&other == this) return;
    // The old schemes are destroyed and replaced by copies, so pointers obtained from
    // GetColorScheme() before this are no longer valid.
    schemes_.clear();
    for (const auto& s : other.schemes_) {
        auto copy = std::make_unique<TPolyxColorScheme>();
        copy->Assign(*s);
        schemes_.push_back(std::move(copy));
    }
    Selected = other.Selected;
    UseColors = other.UseColors;
}

// Ignores case, so "ocean" finds "Ocean". Add() uses this to avoid two entries that differ only in
// case.
int TPolyxColorSchemes::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (schemes_[std::size_t(i)]->SchemeRegName.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The list keeps ownership. An index out of range gives null, which the callers here test for.
TPolyxColorScheme* TPolyxColorSchemes::GetColorScheme(int index) const
{
    return index >= 0 && index < Count() ? schemes_[std::size_t(index)].get() : nullptr;
}

void TPolyxColorSchemes::SetColorScheme(int index, const TPolyxColorScheme& scheme)
{
    if (TPolyxColorScheme* s = GetColorScheme(index)) s->Assign(scheme);
}

void TPolyxColorSchemes::Delete(int index)
{
    if (index >= 0 && index < Count()) schemes_.erase(schemes_.begin() + index);
}

void TPolyxColorSchemes::Clear() { schemes_.clear(); }

// Stored schemes replace the whole list, built-in ones included. If there are no subkeys the
// schemes from the constructor remain, and if the colour key can't be opened nothing changes at
// all.
void TPolyxColorSchemes::LoadAll()
{
    TPolyxRegistry reg;
    if (!reg.OpenKeyReadOnly(colorKey())) return;
    const QStringList names = reg.GetKeyNames();
    if (!names.isEmpty()) {
        Clear();
        for (const QString& name : names) {
            auto scheme = std::make_unique<TPolyxColorScheme>(name, name);
            // The new scheme already holds the default colours, so any value missing from its
            // subkey gets the default.
            scheme->LoadAll(colorKey() + QLatin1Char('\\') + name);
            Add(std::move(scheme));
        }
    }
    if (reg.ValueExists(QStringLiteral("Selected"))) {
        // The selection is stored by name, since a scheme's index can change between saving and
        // loading.
        Selected = IndexOf(reg.SafeReadStr(QStringLiteral("Selected"), QString()));
        // A name that matches no scheme selects the first.
        if (Selected < 0) Selected = 0;
    } else {
        Selected = 0;
    }
    UseColors = reg.SafeReadInt(QStringLiteral("UseColors"), 1) != 0;
}

void TPolyxColorSchemes::SaveAll(bool useColorsChanged) const
{
    // Lives until the function returns, so it spans the deletion and all the writes.
    kx::SettingsUpdate bracket;
    TRegistry reg;
    // The old key is removed first; otherwise schemes deleted from the list would come back at the
    // next LoadAll().
    reg.DeleteKey(colorKey());
    if (!reg.OpenKey(colorKey(), true)) return;
    // An index out of range is saved as the first scheme, and an empty list as an empty name.
    const TPolyxColorScheme* selected = GetColorScheme(Selected);
    if (!selected) selected = GetColorScheme(0);
    reg.WriteString(QStringLiteral("Selected"), selected ? selected->SchemeRegName : QString());
    reg.WriteInteger(QStringLiteral("UseColors"), UseColors ? 1 : 0);
    for (const auto& s : schemes_) s->SaveAll();
    // Comes last, after the new values are written, and isn't reached if the key couldn't be
    // opened.
    UpdateGlobalTreeViewImages(useColorsChanged);
}

// Falls back to the first scheme if the selected index is out of range. The result is null if the
// list is empty or doesn't exist, and PolyxSchemeColor() then uses the built-in default.
TPolyxColorScheme* SelectedColorsScheme()
{
    if (!PolyxColorSchemes) return nullptr;
    if (TPolyxColorScheme* s = PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)) return s;
    return PolyxColorSchemes->GetColorScheme(0);
}

TColor PolyxSchemeColor(TPolyxColor role)
{
    const TPolyxColorScheme* s = SelectedColorsScheme();
    return s ? s->GetColor(role) : PolyxColorDefault(role);
}

namespace PolyxGridColor {

void initialization()
{
    gColorKey = PolyxBaseRegKey() + QStringLiteral("\\Color");
    // Makes a repeated call harmless: the earlier list is freed before a new one is created and
    // loaded.
    delete PolyxColorSchemes;
    PolyxColorSchemes = new TPolyxColorSchemes;
    PolyxColorSchemes->LoadAll();
}

void finalization()
{
    delete PolyxColorSchemes;
    // Reset so that later colour requests get the defaults instead of reaching a deleted list.
    PolyxColorSchemes = nullptr;
    gColorKey.clear();
}

} // namespace PolyxGridColor
