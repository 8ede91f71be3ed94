// The language designer (caption "Language Designer"): edits a TLang while
// it is open.  Its rows are the original strings with an editor for the
// selected language's translation; a tool bar adds languages (from a code
// or a text file of "original=translation" lines), another adds originals;
// the status bar scans the open forms for strings, writes a template text
// file and loads or saves ".lng" files.  OK ends it with the language shown
// as the current one; closing it ends it with Cancel.  Every edit is stored
// in the component as it is made.
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvDesignWindows.h"
#include "zuv/Lang.h"

#include <QPointer>

class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;
class QWidget;
class TOpenDialog;
class TSaveDialog;

class MDCONTROLEDITORS_EXPORT TLangDesigner : public TZuvDesignWindow {
public:
    explicit TLangDesigner(TComponent* owner = nullptr);
    ~TLangDesigner() override;

    QPointer<Zuv::TLang> FLang;

    QWidget* layoutAdd = nullptr;
    QLineEdit* inputLang = nullptr;
    QPushButton* btnAddLang = nullptr;
    QPushButton* btnCancalAdd = nullptr;
    QPushButton* btnLoadTxt = nullptr;
    QWidget* layoutAddText = nullptr;
    QLineEdit* inputAddText = nullptr;
    QPushButton* btnAddText = nullptr;
    QPushButton* btnCancelAddText = nullptr;
    QWidget* layoutSelect = nullptr;
    QComboBox* langList = nullptr;
    QPushButton* btnAddNewLang = nullptr;
    // The rows: a "langitem" per original, its "text" as wide as the
    // header's "Source" column less a margin, then the "translate" editor.
    QListWidget* OriginalList = nullptr;
    QHeaderView* Header1 = nullptr;
    static constexpr int kItemHeight = 23;
    static constexpr int kTextMargin = 4;
    static constexpr int kSourceWidth = 220;
    QPushButton* btnAddItem = nullptr;
    QPushButton* btnRemoveItem = nullptr;
    QPushButton* btnCollect = nullptr;
    QPushButton* btnCreateTemplate = nullptr;
    QPushButton* btnLoadLng = nullptr;
    QPushButton* btnSaveLng = nullptr;
    QPushButton* btnOK = nullptr;
    ::TSaveDialog* SaveDialog1 = nullptr;
    ::TOpenDialog* OpenDialog1 = nullptr;
    ::TOpenDialog* OpenDialog2 = nullptr;
    ::TSaveDialog* SaveDialog2 = nullptr;

    // Fills langList with the component's codes and selects the current one.
    void FillLangList();
    // Shows the code row without languages, the selection row with them.
    void ShowLayouts();
    void RebuildOriginalList();
    // A row's "text" and "translate" elements.
    QLabel* ItemText(int row) const;
    QLineEdit* ItemTranslate(int row) const;
    // The source column was resized: every row's text follows.
    void Header1ResizeItem(int width);
    // The translation editor of a row changed.
    void DoTranslateChanged(int row, const QString& text);
    QString SelectedLang() const;

    void btnAddNewLangClick();
    void btnAddLangClick();
    void btnCancalAddClick();
    void btnLoadTxtClick();
    void btnAddItemClick();
    void btnAddTextClick();
    void btnCancelAddTextClick();
    void btnRemoveItemClick();
    void btnCollectClick();
    void btnCreateTemplateClick();
    void btnLoadLngClick();
    void btnSaveLngClick();

    TModalResult ShowModal();

private:
    void modified();
    void addLanguage(const QString& code);
    bool rebuilding_ = false;
};

// The window being shown, while one is (the unit's global).
MDCONTROLEDITORS_EXPORT extern TLangDesigner* vgLangDesigner;

// Opens the designer on the component, bound to the designer; on OK the
// language shown becomes the current one and the form is modified.
MDCONTROLEDITORS_EXPORT void ShowDsgnLang(Zuv::TLang* lang, const IPtr<IDesigner>& designer);
