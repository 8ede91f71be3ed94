// The Table Properties dialog of the to-do list's HTML table: the table's
// caption, border, width, spacing, padding, background and alignment, and
// per column its title, alignments, font, width, height, wrapping and
// visibility, with a preview of the listed items in a browser (user mode,
// a local file "ToDoTable.html" in the host's temporary folder).  OK
// stores the options as "HTMLTableOptions".
#pragma once

#include "tasklist/Export.h"
#include "tasklist/IDEToDoTable.h"

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TWebBrowserEx;

class TASKLIST_EXPORT TTableOptionsDlg : public QDialog {
public:
    explicit TTableOptionsDlg(QWidget* Parent = nullptr);
    ~TTableOptionsDlg() override;

    // Reads the shared table, shows the dialog and stores it after OK.
    void Edit();
    void ReadData();
    void SaveData();
    // The controls into the table being edited; EConvertError for a table
    // setting that is not an integer.
    void Apply();
    // The table being edited into the preview file, shown in the browser.
    void Preview();
    // Stores the shown column and shows the one selected in the list.
    void ColListClick();
    // What the form's show does: the Table page, its controls filled,
    // Apply off, then Apply with the preview.
    void FormShow();
    void btnApplyClick();
    void btnOKClick();

    THTMLTable* TempTable() const { return FTempTable.get(); }
    QString PreviewFileName() const { return FFileName; }

    QTabWidget* PageControl;
    QLineEdit *eTableCaption, *eTableBorder, *eTableWidth, *eCellSpacing, *eCellPadding;
    QLabel* pBackColor;
    QPushButton* btnColor;
    QButtonGroup* rgTableAlignment;
    QListWidget* ColList;
    QButtonGroup *rgAlign, *rgVAlign;
    QLineEdit *eColFontSize, *eFontFace, *eColTitle, *eColWidth, *eColHeight;
    QLabel* pFontColor;
    QPushButton* btnColColor;
    QCheckBox *cbBold, *cbItalic, *cbWrapText, *cbVisible;
    QPushButton *btnPreview, *btnOK, *btnCancel, *btnHelp, *btnApply;
    TWebBrowserEx* Browser;

protected:
    void done(int Result) override;

private:
    void fillTableControls();
    void showColumn(THTMLColumn* Column);
    void storeColumn(THTMLColumn* Column);
    void changed();
    void chooseColor(QLabel* Panel, std::uint32_t Start);

    std::unique_ptr<THTMLTable> FTempTable;
    std::array<std::unique_ptr<THTMLColumn>, THTMLTable::ColumnCount> FColumns;
    THTMLColumn* FColumn = nullptr;
    QString FFileName;
    int FDefaultWidth = 0;
    bool FHaveUIHandler = false;
    bool FFilling = false;
};

// The one dialog, made on first use; freed by the package's finalization.
TASKLIST_EXPORT TTableOptionsDlg* TableOptionsDlg();
TASKLIST_EXPORT void FreeTableOptionsDlg();
