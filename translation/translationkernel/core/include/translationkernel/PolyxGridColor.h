// The colour schemes of the translation grids: named schemes of ten colour
// roles, the four built-in ones, the scheme in force and whether grids use
// colours at all, kept in the settings below the tools' base key + "\Color".
#pragma once

#include "translationkernel/Export.h"

#include "loom/Fonts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TPolyxColor {
    iclEditBackgroundColor,
    iclEditForegroundColor,
    iclNon_EditBackgroundColor,
    iclNon_EditForegroundColor,
    iclSelectionBackground,
    iclSelectionForeground,
    iclUntranslatedItemColor,
    iclTranslatedItemColor,
    iclAuto_TranslatedItemColor,
    iclUnusedItemColor,
};
inline constexpr int PolyxColorCount = 10;

// The registry value name, display name and default colour of a role.
TRANSLATIONKERNEL_EXPORT QString PolyxColorRegName(TPolyxColor role);
TRANSLATIONKERNEL_EXPORT QString PolyxColorDisName(TPolyxColor role);
TRANSLATIONKERNEL_EXPORT TColor PolyxColorDefault(TPolyxColor role);

// Names of the built-in schemes (registry and display names alike).
TRANSLATIONKERNEL_EXPORT extern const QString sColorSchemeClassic;  // "Classic"
TRANSLATIONKERNEL_EXPORT extern const QString sColorSchemeDefault;  // "Default"
TRANSLATIONKERNEL_EXPORT extern const QString sColorSchemeOcean;    // "Ocean"
TRANSLATIONKERNEL_EXPORT extern const QString sColorSchemeTwilight; // "Twilight"

struct TPolyxColorRec {
    QString ColorRegName;
    QString ColorDisName;
    TPolyxColor PolyxColor = iclEditBackgroundColor;
    TColor Color = clBlack;
};
using PPolyxColorRec = TPolyxColorRec*;

// A colour-role/colour pair as the option pages edit it (CopyTo, LoadFrom).
struct TPolyxColorLine {
    QString Text;
    TColor Color = clBlack;
};

class TRANSLATIONKERNEL_EXPORT TPolyxColorScheme {
public:
    TPolyxColorScheme() = default;
    // Named, not built in, with the ten roles at their defaults.
    TPolyxColorScheme(const QString& regName, const QString& disName);
    virtual ~TPolyxColorScheme() = default;

    // Sets the colour of the record with that registry name (exact case,
    // searched from the end), or appends a record.
    void Add(const QString& colorRegName, const QString& colorDisName, TColor color, TPolyxColor role);
    // The record at the role's ordinal; a role with no record reads as its
    // default colour and names (and is not set).
    TColor GetColor(TPolyxColor role) const;
    void SetColor(TPolyxColor role, TColor color);
    QString GetColorDisName(TPolyxColor role) const;
    QString GetColorRegName(TPolyxColor role) const;
    const TPolyxColorRec& Rec(int index) const { return recs_.at(std::size_t(index)); }

    void Assign(const TPolyxColorScheme& other);
    // Ten lines: display name and colour of each role.
    void CopyTo(QList<TPolyxColorLine>& lines) const;
    // The colours of the first ten lines (fewer lines set fewer roles).
    void LoadFrom(const QList<TPolyxColorLine>& lines);
    void Delete(int index);
    void Clear() { recs_.clear(); }
    int Count() const { return int(recs_.size()); }

    bool IsOEM() const { return isOEM_; }
    QString SchemeDisName;
    QString SchemeRegName;

    // From the key (empty: the colour key itself); an absent key changes
    // nothing.  Unusable values keep the current colour.
    void LoadAll(const QString& key);
    // Into base\Color\<SchemeRegName> (base\Color when the name is empty).
    void SaveAll() const;

private:
    friend class TPolyxColorSchemes;
    std::vector<TPolyxColorRec> recs_;
    bool isOEM_ = false;
};

class TRANSLATIONKERNEL_EXPORT TPolyxColorSchemes {
public:
    // The four built-in schemes, "Default" selected, colours on.
    TPolyxColorSchemes();
    virtual ~TPolyxColorSchemes() = default;

    // A scheme whose registry name matches one in the list (ignoring case)
    // updates that one (the given object is then dropped); else the list
    // takes it.  Returns the index.
    int Add(std::unique_ptr<TPolyxColorScheme> scheme);
    void Assign(const TPolyxColorSchemes& other);
    int IndexOf(const QString& name) const;
    TPolyxColorScheme* GetColorScheme(int index) const;
    void SetColorScheme(int index, const TPolyxColorScheme& scheme);
    void Delete(int index);
    void Clear();
    int Count() const { return int(schemes_.size()); }

    int Selected = 1;
    bool UseColors = true;

    // See the unit's description: a missing colour key keeps the built-in
    // schemes; a "Selected" that names no scheme selects the first.
    void LoadAll();
    // Rewrites the colour key from the list; then the file-type bitmaps and
    // (with `useColorsChanged`) the workspace's node images follow.
    void SaveAll(bool useColorsChanged) const;

private:
    std::vector<std::unique_ptr<TPolyxColorScheme>> schemes_;
};

// The colour key: the tools' base key + "\Color" (set at unit start).
TRANSLATIONKERNEL_EXPORT QString PolyxColorRegKey();
TRANSLATIONKERNEL_EXPORT extern TPolyxColorSchemes* PolyxColorSchemes;
// The scheme in force: the selected one, the first when the selection names
// none; null only when the list is empty.
TRANSLATIONKERNEL_EXPORT TPolyxColorScheme* SelectedColorsScheme();
// The colour of a role in the scheme in force (its default without one).
TRANSLATIONKERNEL_EXPORT TColor PolyxSchemeColor(TPolyxColor role);

namespace PolyxGridColor {
void initialization();
void finalization();
} // namespace PolyxGridColor
