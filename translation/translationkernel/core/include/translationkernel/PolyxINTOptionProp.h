// The user options of the translation tools: property sets in the host's
// settings store below the tools' base key, loaded at start and saved when
// asked and at the end.  Sets tagged 1 belong to the IDE, 2 to the
// stand-alone workspace; the store's tag mask picks those it loads and saves.
#pragma once

#include "translationkernel/Export.h"

#include "hostcontrols/PropSets.h"

#include <QString>

// Ordinals of the enumeration fields.
enum TAddToRepositoryDuplicateAction { daSkip = 0, daAdd = 1, daForceAdd = 2, daReplace = 3, daSelection = 4 };
// AddToRepositoryValue starts at avDontCare, so 2 must stay among the numbers that ValueValues()
// pairs with its strings.
enum TAddToRepositoryValue { avChanged = 0, avUnchanged = 1, avDontCare = 2 };
// mfFirst is the default of GetFromRepositoryMultipleFindAction. Renumbering these constants must
// go together with MultipleFindValues(), which supplies the accepted pairs.
enum TGetFromRepositoryMultipleFindAction { mfSkip = 0, mfFirst = 1, mfSelection = 2 };

// Sets and fields are direct members, so their lifetime follows declaration order: sets are built
// before the fields that take their address and destroyed after them. The destructor's body runs
// before any member goes, so the save it makes still finds every set and field whole.
class TRANSLATIONKERNEL_EXPORT TPolyxINTOptionProps {
public:
    // The tag mask: 1 inside the IDE, 2 outside.
    explicit TPolyxINTOptionProps(int tagMask);
    // Saves the sets of the mask.
    virtual ~TPolyxINTOptionProps();
    // Each field holds the address of a set inside this same object. A copied field would still
    // point at the source's set, and the copy's destructor would save the options a second time.
    TPolyxINTOptionProps(const TPolyxINTOptionProps&) = delete;
    TPolyxINTOptionProps& operator=(const TPolyxINTOptionProps&) = delete;

    int TagMask() const { return tagMask_; }
    // Reads the same flag as Modified(); the two cannot disagree.
    bool GetIsModified() const { return modified_; }
    bool Modified() const { return modified_; }
    // Only changes the flag: setting false discards no edits, and setting true saves nothing.
    void SetModified(bool value) { modified_ = value; }
    // Kept for the search form.
    QString SearchText;

    void LoadOptions();
    void SaveOptions();
    // The change hook of the fields that report changes.
    void OptionChange(TPropField* field);

    // The sets, then their fields (in this order: a field joins its set).
    TRegistryPropSet PolyxPropSet{QStringLiteral("PolyxPropSet"), 1};
    // Tag 3 is 1 + 2, so the set belongs to both hosts. With mask 2, 3 & 2 gives 2 and the set is
    // taken, while PolyxPropSet gives 1 & 2 = 0 and is left out.
    TRegistryPropSet QDKPropSet{QStringLiteral("QDKPropSet"), 3};
    TRegistryPropSet CommonPropSet{QStringLiteral("CommonPropSet"), 3};
    TRegistryPropSet FormDesignerPropSet{QStringLiteral("FormDesignerPropSet"), 3};
    // This set and the next two share value names such as "Translated", "Hold" and "Comment". Only
    // the set keeps them apart, so such fields must not be moved into one common set.
    TRegistryPropSet AddToRepositoryPropSet{QStringLiteral("AddToRepositoryPropSet"), 3};
    TRegistryPropSet ChangeStatusPropSet{QStringLiteral("ChangeStatusPropSet"), 3};
    TRegistryPropSet GetFromRepositoryPropSet{QStringLiteral("GetFromRepositoryPropSet"), 3};
    TRegistryPropSet PascalPropSet{QStringLiteral("PascalPropSet"), 3};
    TRegistryPropSet RepositoryPropSet{QStringLiteral("RepositoryPropSet"), 3};
    TRegistryPropSet RepositorySearchPropSet{QStringLiteral("RepositorySearchPropSet"), 3};

// Defines one boolean member. `#field` turns the member's name into the field's name, so renaming
// the member changes that string too, while `value` is spelled separately. For example,
// DisplayGrid becomes a field named "DisplayGrid" with the value name "Display Grid" and the
// default true, joined to FormDesignerPropSet.
#define POLYX_BOOL(set, field, value, def)                                                                             \
    TBooleanPropField field { &set, QStringLiteral(#field), QStringLiteral(value), def }
    POLYX_BOOL(PolyxPropSet, AutomaticallyCompileProjects, "Automatically Compile Projects", false);
    POLYX_BOOL(PolyxPropSet, ShowTranslationManagerAfterRDW, "Show Translation Manager After RDW", true);

    TStringPropField EditorFilename{&QDKPropSet, QStringLiteral("EditorFilename"), QStringLiteral("EditorFilename"),
                                    QStringLiteral("notepad.exe")};
    // No default is passed for the four window numbers, so the one of TIntegerPropField's
    // constructor applies.
    TIntegerPropField QDKHeight{&QDKPropSet, QStringLiteral("QDKHeight"), QStringLiteral("Height")};
    TIntegerPropField QDKLeft{&QDKPropSet, QStringLiteral("QDKLeft"), QStringLiteral("Left")};
    TIntegerPropField QDKTop{&QDKPropSet, QStringLiteral("QDKTop"), QStringLiteral("Top")};
    TIntegerPropField QDKWidth{&QDKPropSet, QStringLiteral("QDKWidth"), QStringLiteral("Width")};

    // Value names are literal text, some with spaces and some without. Respelling one would leave
    // a setting stored under the old name unread.
    POLYX_BOOL(CommonPropSet, AutomaticallyQueryRepository, "Automatically Query Repository", true);
    POLYX_BOOL(CommonPropSet, AutomaticQuoteStrings, "Automatically Quote Strings", true);
    POLYX_BOOL(CommonPropSet, AutomaticSaveFiles, "Automatically Save Files", false);
    POLYX_BOOL(CommonPropSet, UseNewlyTranslated, "UseNewlyTranslated", false);
    POLYX_BOOL(CommonPropSet, HideEmptyItems, "HideEmptyItems", false);

    POLYX_BOOL(FormDesignerPropSet, DisplayGrid, "Display Grid", true);
    POLYX_BOOL(FormDesignerPropSet, SnapToGrid, "Snap to Grid", true);
    // The default follows the value name, as in the macro: both axes start at 8, but they are
    // separate fields and may differ.
    TIntegerPropField GridSizeX{
        &FormDesignerPropSet, QStringLiteral("GridSizeX"), QStringLiteral("Grid Size X"), 8, 2, 128};
    TIntegerPropField GridSizeY{
        &FormDesignerPropSet, QStringLiteral("GridSizeY"), QStringLiteral("Grid Size Y"), 8, 2, 128};

    // One switch per status. This group has "Unused" but no "AutoTranslated"; the ChangeStatus and
    // GetFromRepository groups have it the other way round.
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryTranslated, "Translated", true);
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryUntranslated, "Untranslated", true);
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryNewlyTranslated, "NewlyTranslated", true);
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryHold, "Hold", false);
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryDoNotTranslate, "DoNotTranslate", false);
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryUnused, "Unused", false);
    // The choices come from a static function, which can be called here although the object is
    // still being built. The default is daSelection, ordinal 4.
    TEnumPropField AddToRepositoryDuplicateAction{
        &AddToRepositoryPropSet, QStringLiteral("AddToRepositoryDuplicateAction"), QStringLiteral("DuplicateAction"),
        DuplicateActionValues(), daSelection};
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryIncludeContext, "IncludeContext", false);
    TEnumPropField AddToRepositoryValue{&AddToRepositoryPropSet, QStringLiteral("AddToRepositoryValue"),
                                        QStringLiteral("Value"), ValueValues(), avDontCare};
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryComment, "Comment", false);
    // A plain on/off value despite its name, unlike the duplicate action above, which is an
    // enumeration.
    POLYX_BOOL(AddToRepositoryPropSet, AddToRepositoryCommentAction, "CommentAction", true);

    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusUntranslated, "Untranslated", true);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusTranslated, "Translated", true);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusAutoTranslated, "AutoTranslated", true);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusNewlyTranslated, "NewlyTranslated", true);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusHold, "Hold", true);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusDoNotTranslate, "DoNotTranslate", false);
    // The default is a bare number that must occur in StatusValues(). GetFromRepositoryNewStatus
    // uses the same list with default 1, so a change to the list affects both.
    TEnumPropField ChangeStatusNewStatus{&ChangeStatusPropSet, QStringLiteral("ChangeStatusNewStatus"),
                                         QStringLiteral("NewStatus"), StatusValues(), 0};
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusRevertToOriginal, "RevertToOriginal", false);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusUseRepository, "UseRepository", false);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusUseContext, "UseContext", false);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusComment, "Comment", false);
    POLYX_BOOL(ChangeStatusPropSet, ChangeStatusCommentAction, "CommentAction", true);

    // Of the six status switches here only this one starts on, whereas the ChangeStatus group
    // starts with five on.
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryUntranslated, "Untranslated", true);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryTranslated, "Translated", false);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryAutoTranslated, "AutoTranslated", false);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryNewlyTranslated, "NewlyTranslated", false);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryHold, "Hold", false);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryDoNotTranslate, "DoNotTranslate", false);
    TEnumPropField GetFromRepositoryNewStatus{&GetFromRepositoryPropSet, QStringLiteral("GetFromRepositoryNewStatus"),
                                              QStringLiteral("NewStatus"), StatusValues(), 1};
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryUseContext, "UseContext", false);
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryComment, "Comment", false);
    TEnumPropField GetFromRepositoryMultipleFindAction{
        &GetFromRepositoryPropSet, QStringLiteral("GetFromRepositoryMultipleFindAction"),
        QStringLiteral("MultipleFindAction"), MultipleFindValues(), mfFirst};
    POLYX_BOOL(GetFromRepositoryPropSet, GetFromRepositoryCommentAction, "CommentAction", true);

    POLYX_BOOL(PascalPropSet, PascalGenerateXlat, "GenerateXlat", false);

    // "Left", "Top", "Width" and "Height" are also value names in QDKPropSet; the differing sets
    // keep the two windows' positions separate.
    TIntegerPropField RepositoryLeft{&RepositoryPropSet, QStringLiteral("RepositoryLeft"), QStringLiteral("Left")};
    TIntegerPropField RepositoryTop{&RepositoryPropSet, QStringLiteral("RepositoryTop"), QStringLiteral("Top")};
    TIntegerPropField RepositoryWidth{&RepositoryPropSet, QStringLiteral("RepositoryWidth"), QStringLiteral("Width")};
    TIntegerPropField RepositoryHeight{&RepositoryPropSet, QStringLiteral("RepositoryHeight"),
                                       QStringLiteral("Height")};
    TStringPropField RepositoryFilename{&RepositoryPropSet, QStringLiteral("RepositoryFilename"),
                                        QStringLiteral("Filename"), QString()};
    POLYX_BOOL(RepositoryPropSet, RepositoryTextLabels, "TextLabels", true);
    POLYX_BOOL(RepositoryPropSet, RepositoryLangToolBarExpanded, "LanguagesToolBarExpanded", true);
    POLYX_BOOL(RepositoryPropSet, RepositoryFormattedXML, "FormattedXML", false);

    // Only the search switches are fields. The text itself is the plain member SearchText, which
    // belongs to no set.
    POLYX_BOOL(RepositorySearchPropSet, RepositorySearchCaseSensitive, "Case Sensitive", false);
    POLYX_BOOL(RepositorySearchPropSet, RepositorySearchForward, "Search Forward", true);
    POLYX_BOOL(RepositorySearchPropSet, RepositorySearchWholeWords, "Whole Words", false);
#undef POLYX_BOOL

    // Not a TRegistryPropSet, so it cannot appear in PropSets(); code that walks the sets has to
    // handle the history lists separately.
    THistoryManager PolyxHistoryManager{QStringLiteral("PolyxHistoryManager"), QStringLiteral("History Lists")};

    // Every set, in declaration order.
    QList<TRegistryPropSet*> PropSets();

private:
    // These four run inside the member initialisers above, before tagMask_ and modified_ have
    // values; being static, they cannot read either.
    static QList<std::pair<QString, int>> DuplicateActionValues();
    static QList<std::pair<QString, int>> ValueValues();
    static QList<std::pair<QString, int>> StatusValues();
    static QList<std::pair<QString, int>> MultipleFindValues();
    // Declared after the sets and fields, hence initialised after them. No field initialiser may
    // depend on the mask.
    int tagMask_;
    // Becomes false only once all fields exist, so a true written during their construction would
    // be lost.
    bool modified_ = false;
};

// The history list of repository file names.
inline const QString hlRepositoryFilename = QStringLiteral("hlRepositoryFilename");

// The process-wide store (created by the unit's start with the mask of
// where the process runs, freed and saved at its end).
TRANSLATIONKERNEL_EXPORT extern TPolyxINTOptionProps* PolyxINTOptionProps;

namespace PolyxINTOptionProp {
// Has to run before anything uses PolyxINTOptionProps.
void initialization();
// Freeing the store runs its saving destructor, so the settings must still be writable at this
// point, and later code must not use the pointer.
void finalization();
} // namespace PolyxINTOptionProp
