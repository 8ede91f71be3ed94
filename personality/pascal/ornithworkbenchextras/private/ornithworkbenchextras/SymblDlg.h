// The Browse Symbol dialog: asks for the symbol to browse, with the
// environment's "hlSearchSymbol" history list in its combo box.
#pragma once

#include "ornithworkbenchextras/Export.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class THistoryComboBox;

namespace SymblDlg {

class ORNITHWORKBENCHEXTRAS_EXPORT TBrowseSymbolDialog : public QDialog {
public:
    explicit TBrowseSymbolDialog(QWidget* Parent = nullptr);

    static constexpr int HelpContextId = 1633;

    // Puts Answer into the combo box.
    void SetData(const QString& Answer);
    // The combo box's text; the text then heads the history list.
    void GetData(QString& Answer);
    // Shows the help of the dialog's help context.
    void HelpButtonClick();

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    THistoryComboBox* SearchSymbol = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
};

} // namespace SymblDlg
