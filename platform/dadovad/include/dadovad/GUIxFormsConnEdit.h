// DadoVAD's connection editor: the parameters of one connection definition
// as a grid of names and values, shown through the dialog service
// (loom/Dialogs.h), so tests press its buttons and fill its cells.
//
//     if (TfrmDVGUIxFormsConnEdit::Execute(*def, "Sample SQLite"))
//         DVManager().SaveConnectionDefFile();
//
// A password's value shows as "*****"; a value typed over it replaces the
// password, an untouched one keeps it.  Add appends an empty row, Remove
// deletes the current one.  OK writes the rows into the definition (rows
// with a blank name are dropped) and closes; two rows of one name (ignoring
// case) are refused with a message naming it, and the dialog stays.
// Cancel leaves the definition as it was.
#pragma once

#include "dadovad/Definitions.h"
#include "dadovad/Export.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class DADOVAD_EXPORT TfrmDVGUIxFormsConnEdit : public QDialog {
public:
    explicit TfrmDVGUIxFormsConnEdit(QWidget* parent = nullptr);
    ~TfrmDVGUIxFormsConnEdit() override;

    // Edits `def` in the dialog titled `caption`; true when OK wrote it.
    static bool Execute(TDVConnectionDef& def, const QString& caption);

    void LoadParams(const TDVParams& params);
    // The rows as parameters: names trimmed, blank names dropped, masked
    // passwords as they were.  Raises EDVException on a repeated name.
    TDVParams Params() const;

    void accept() override;

    QTableWidget* Grid;
    QPushButton* ButtonAdd;
    QPushButton* ButtonRemove;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};
