// The "Search" dialog of the translation tools: the page "Find" (search in
// the open editor's grid, run by the editor with the settings read here)
// and the page "Find in Files" (search over the notes files of the
// workspace tree, run here type by type), with one column list per file
// type, kept in step across types on request.  Also the singletons' start
// and end.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxTypes.h"

#include "loom/Dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TPolyxHistoryComboBox;

// A file type and the check list of its searchable columns.
class TTwoObjs {
public:
    IPtr<IPolyxFileType> F1;
    QListWidget* F2 = nullptr;
};

class TRANSLATIONKERNEL_EXPORT TfrmPolyxSearchForm : public QDialog {
public:
    explicit TfrmPolyxSearchForm(QWidget* parent = nullptr);
    ~TfrmPolyxSearchForm() override;

    // Shows the pages of `tabs` (bits 1 << TSearchTab) with `activeTab`
    // current; answers the modal result (mrCancel when activeTab is not in
    // tabs).  After OK on Find in Files the search runs here.
    TModalResult ShowSearchDlg(TSearchTabs tabs, TSearchTab activeTab, TPolyxGrid* grid);
    // Brings the type list in line with the registry (call before
    // ShowSearchDlg); FreeListBoxes after it, also on failure.
    void InitSearchInFilesListBoxes();
    void FreeListBoxes();
    void SetDockResults(QWidget* form, bool canShow);
    void ProcessDockResults();
    void ShowDockPanel();
    void HideDockPanel();
    void CheckAllColumns(bool checked);

    // ---- the pieces the OK button runs ----
    void OkClick();
    bool ValidateFind();
    bool ValidateFindInFiles();
    TModalResult SearchInFiles();
    void FoundInFile(void* sender, const QString& pattern, const QString& templ, const QString& fileName,
                     std::int32_t column, std::int32_t mgrRow, std::int32_t displayRow, std::int32_t position,
                     std::uint32_t origLCID, std::uint32_t xlatLCID, bool& canContinue);

    // ---- file types and their column lists ----
    int FileTypeCount() const { return int(FTypes.size()); }
    const TTwoObjs& FileTypeEntry(int index) const { return *FTypes[index]; }
    // Selecting a type shows only its column list.
    void SelectFileType(int index);
    // Checking a type enables its column list.
    void SetFileTypeChecked(int index, bool checked);
    // Checking a column gives, with synchronisation on, the first column of
    // the same Sync value in every other list the same state.
    void SetColumnChecked(QListWidget* list, int row, bool checked);
    void SetSynchronized(bool on);
    // The check-all popup on `list`: its caption and its command.
    QString CheckAllCaption(QListWidget* list) const;
    void CheckAllClick(QListWidget* list);

    std::uint32_t SearchLCID() const { return FSearchLCID; }
    std::uint32_t SearchInFilesLCID() const { return FSearchInFilesLCID; }
    std::uint32_t SearchTextFontLCID() const { return FSearchTextFontLCID; }
    void SetSearchTextFontLCID(std::uint32_t value) { FSearchTextFontLCID = value; }
    // The language font chosen for the Find in Files pattern (LCID 0: the
    // default font).
    void SelectFileSearchFont(const QFont& font, std::uint32_t lcid);
    TSearchInfo& SearchInfo() { return FSearchInfo; }
    TPolyxGrid* Grid() const { return FGrid; }
    // The page shown as current (TSearchTab).
    TSearchTab ActivePage() const;

    // ---- controls (the form's own names) ----
    QTabWidget* pgctrlSearch;
    QWidget* tabSearch;
    QWidget* tabSearchInFiles;
    TPolyxHistoryComboBox* cmboxSearchText;
    QToolButton* btnSearchFont;
    QCheckBox* chkboxCaseSensitive;
    QCheckBox* chkboxWholeWordsOnly;
    QCheckBox* chkboxIgnorePickLetters;
    QRadioButton* rbGlobal;
    QRadioButton* rbSelectedRows;
    QListWidget* chklboxColumns;
    TPolyxHistoryComboBox* cmboxFileSearchText;
    QToolButton* btnFileSearchFont;
    QRadioButton* rbProject;
    QRadioButton* rbAllProjects;
    QRadioButton* rbNode;
    QListWidget* chklboxFileType;
    QWidget* pnlFields;
    QCheckBox* chkboxSynchronize;
    QCheckBox* chkboxFileCaseSensitive;
    QCheckBox* chkboxFileWholeWordsOnly;
    QCheckBox* chkboxFileIgnorePickLetters;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    // F1 without modifiers shows the page's help topic.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pageChanged();
    QString searchKey(const IPtr<IPolyxFileType>& type) const;
    void searchNode(QTreeWidgetItem* scope);
    int helpContext() const;

    QPointer<QListWidget> FActiveCheckListBox;
    bool FCanShowDockResults = false;
    QPointer<QWidget> FDockForm;
    TSearchInfo FSearchInfo;
    QPointer<TPolyxGrid> FGrid;
    std::uint32_t FSearchLCID = 0;
    std::uint32_t FSearchInFilesLCID = 0;
    std::uint32_t FSearchTextFontLCID = 0;
    std::vector<std::unique_ptr<TTwoObjs>> FTypes;
    TSearchTabs FTabs = 0;
    bool FSyncing = false;
};

TRANSLATIONKERNEL_EXPORT extern TfrmPolyxSearchForm* frmPolyxSearchForm;

namespace PolyxSearchInit {
void initialization();
void finalization();
} // namespace PolyxSearchInit
