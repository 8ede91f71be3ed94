// The "Translation Tools Options" dialog: preferences, the repository file
// and its duplicate handling, the grid colour schemes and the grid fonts per
// language, plus the tab pages of option pages that other packages register.
// Everything is applied (OK) or thrown away (any other result) when the
// dialog is destroyed.
#pragma once

#include "hostcore/Registrations.h"
#include "translationkernel/Export.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxGridFont.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class TPropCheckBox;
class TPropEdit;
class TPropRadioGroup;
class THistoryPropComboBox;

// A registered option page: makes a form (owned by the dialog) whose first
// tab widget's pages join the dialog.  The form gets the dialog's result
// (QDialog::setResult) before it is destroyed and decides itself whether
// to apply.
using TPolyxOptionPageClass = std::function<QDialog*(QWidget* owner)>;
// Appends the page class under `id`; UnregisterOptionPage removes it.
TRANSLATIONKERNEL_EXPORT void RegisterOptionPage(const void* id, TPolyxOptionPageClass pageClass);
TRANSLATIONKERNEL_EXPORT void UnregisterOptionPage(const void* id);
TRANSLATIONKERNEL_EXPORT int RegisteredOptionPageCount();
namespace kx {
// RegisterOptionPage, held by a handle that removes the page of that id
// (an id is the address of the registering package's own constant).
[[nodiscard]] TRANSLATIONKERNEL_EXPORT RegistrationHandle addPolyxOptionPage(const void* id,
                                                                             TPolyxOptionPageClass pageClass);
} // namespace kx

// The repository window's open entry: opens the named repository file.
// The repository window installs its own; without one the open
// repository loads the file.  Errors are the repository's.
TRANSLATIONKERNEL_EXPORT extern std::function<void(const QString& fileName)> PolyxOpenRepositoryEntry;

class TRANSLATIONKERNEL_EXPORT TfrmPolyxExtOptionPage : public QDialog {
public:
    explicit TfrmPolyxExtOptionPage(QWidget* owner = nullptr);
    // Applies (modal result OK) or discards everything.
    ~TfrmPolyxExtOptionPage() override;

    // The help context of the active tab.
    int ActiveHelpContext() const;

    QTabWidget* PageControl;
    QWidget* tsPreferences;
    QWidget* tsRepository;
    QWidget* tsColor;
    QWidget* tsFont;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // Preferences.
    QGroupBox* gbUpdaters;
    QGroupBox* gbPolyxdesk;
    TPropCheckBox* cbAutomaticallyQueryRepository;
    TPropCheckBox* cbAutomaticallyCompileProjects;
    TPropCheckBox* cbShowTranslationManagerAfterRDW;
    TPropCheckBox* cbAutomaticQuoteStrings;
    TPropCheckBox* cbUseNewlyTranslated;
    TPropCheckBox* cbAutomaticSaveFiles;
    TPropCheckBox* cbHideEmptyItems;
    TPropEdit* edEditorFilename;
    QPushButton* btnEditor;

    // Repository.
    THistoryPropComboBox* cmbRepositoryFilename;
    QPushButton* btnRepositoryFilename;
    TPropRadioGroup* rgDuplicateAction;
    TPropRadioGroup* rgMultipleFindAction;

    // Colour.
    QComboBox* cmbColorScheme;
    QPushButton* btnSaveAs;
    QPushButton* btnRemove;
    QListWidget* lbElements;
    QList<QWidget*> Palette; // 16 panels
    QWidget* pbSample;
    QCheckBox* cbUseColors;

    // Font.
    QTableWidget* sgFonts;
    QLabel* pnlFontSample;
    QPushButton* btnFont;

    // The working copies and the row map.
    TPolyxColorSchemes& WorkSchemes() { return *FSchemes; }
    TPolyxGridFonts& WorkFonts() { return *FFonts; }
    // The language-table index of a font-grid row (row 0: the header).
    int RowLanguage(int row) const { return FRowLang.at(std::size_t(row)); }
    int ShownScheme() const { return FShownScheme; }

    // The commands behind the buttons (the buttons call these).
    void SelectScheme(int index);
    void PaletteClick(int index);
    void SaveSchemeAs();
    void RemoveScheme();
    void ChooseFont();
    void BrowseEditor();
    void BrowseRepository();
    void UpdateRemoveEnabled();

    // The parts of OK, for hosts that show the tabs on pages of their own:
    // the preferences and repository fields (stored, no other repository
    // opened), the colour schemes, the grid fonts.
    void ApplyPreferences();
    void ApplyColors();
    void ApplyFonts();
    // False: the destructor neither applies nor reloads anything.
    bool ApplyOnClose = true;

private:
    void buildPreferences();
    void buildRepository();
    void buildColor();
    void buildFont();
    void fillFontGrid();
    void showRowFont(int row);
    // The colours on display into the scheme they came from.
    void storeShownColors();
    void loadElements(const TPolyxColorScheme& scheme);
    void apply();
    void applyRepositoryFile();

    std::unique_ptr<TPolyxColorSchemes> FSchemes;
    std::unique_ptr<TPolyxGridFonts> FFonts;
    std::vector<int> FRowLang;
    int FShownScheme = -1;
    QList<TPolyxColorLine> FLines;
    bool FOldUseColors = true;
    QList<QDialog*> FPages;
};

// Help contexts of the tabs.
inline constexpr int hcPolyxOptionsPreferences = 7311;
inline constexpr int hcPolyxOptionsRepository = 7316;
inline constexpr int hcPolyxOptionsColor = 7312;
inline constexpr int hcPolyxOptionsFont = 7313;

namespace PolyxExtOptionPage {
void initialization();
void finalization();
} // namespace PolyxExtOptionPage
