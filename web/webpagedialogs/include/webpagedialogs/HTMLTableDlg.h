// The table dialog: inserts a table (rows and columns built live at the
// end of the table, the cell attributes applied to every new cell) or edits
// an existing one.  Width in pixels or percent; colour boxes with the web
// colours and the host's colour dialog; numeric attributes of existing
// tables read leniently ("2px" gives 2, "auto" gives 0).
#pragma once

#include "webpagedialogs/BaseHTMLTagDlg.h"

#include "hostcontrols/WebColorDlg.h"

class QCheckBox;

class WEBPAGEDIALOGS_EXPORT THTMLTableDialog : public TBaseHTMLTagDialog {
public:
    explicit THTMLTableDialog(QWidget* AOwner = nullptr);

    void AddColor(const QString& Name, int ImageIndex) override;
    void ElementCreated() override;
    QString GetAttribute(QWidget* Control) override;
    QString GetInnerHTML() override;
    void LoadAttributes() override;
    // Raises "Element is not a <table>" for any other element.
    void SetElement(THTMLElement* AElement) override;
    void FormShow() override;

    void UpdateRows();
    void UpdateCells();
    void RefreshCells();
    void RowsEditChange();
    void ColsEditChange();
    void WidthComboSelect();
    void CellBgColorComboChange();
    // The "..." button of a colour box: the host's colour dialog for it.
    void MoreColorsActionExecute(QComboBox* Target);
    void WebColorDlg1Accept(TWebColorDlg* Sender);
    void BrowseImageActionAccept(const QString& FileName);

    QLineEdit* RowsEdit = nullptr;
    TUpDown* Rows = nullptr;
    QLineEdit* ColsEdit = nullptr;
    TUpDown* Cols = nullptr;
    QLineEdit* WidthEdit = nullptr;
    TUpDown* WidthUpDown = nullptr;
    QComboBox* WidthCombo = nullptr;
    QLineEdit* HeightEdit = nullptr;
    TUpDown* HeightUpDown = nullptr;
    QComboBox* AlignCombo = nullptr;
    QComboBox* BgColorCombo = nullptr;
    QComboBox* BackgroundCombo = nullptr;
    QComboBox* BorderColorCombo = nullptr;
    QComboBox* BorderColorLightCombo = nullptr;
    QComboBox* BorderColorDarkCombo = nullptr;
    QLineEdit* BorderEdit = nullptr;
    TUpDown* BorderUpDown = nullptr;
    QLineEdit* CellSpacingEdit = nullptr;
    TUpDown* CellSpacingUpDown = nullptr;
    QLineEdit* CellPaddingEdit = nullptr;
    TUpDown* CellPaddingUpDown = nullptr;
    QLineEdit* SummaryEdit = nullptr;
    QGroupBox* CellAttrGroup = nullptr;
    QComboBox* CellBgColorCombo = nullptr;
    QComboBox* CellBorderColorCombo = nullptr;
    QComboBox* CellAlignCombo = nullptr;
    QCheckBox* CellWrapText = nullptr;
    QAction* MoreColorsAction = nullptr;
    TWebColorDlg WebColorDlg1;

private:
    void updateRowCells(THTMLElement* Row);
    void applyCellAttributes(THTMLElement* Cell);
    QList<QComboBox*> colorBoxes() const;
    QComboBox* FColorTarget = nullptr;
};

// The running table dialog, while the designer holds one.
WEBPAGEDIALOGS_EXPORT extern THTMLTableDialog* HTMLTableDialog;
WEBPAGEDIALOGS_EXPORT extern const QString sElementNotTable; // "Element is not a <table>"
