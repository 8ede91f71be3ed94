// "Export Dictionary to a File": the whole dictionary, or chosen databases
// or attribute sets with what they relate to, written to an exchange file.
#pragma once

#include "classicdbbrowser/ExplDr.h"
#include "classicdbbrowser/Export.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ExptFile {

enum TExportType { etAll, etDatabases, etAttributeSets };

class CLASSICDBBROWSER_EXPORT TExportFileForm : public QDialog {
public:
    // Bound to the dictionary, which is opened.
    explicit TExportFileForm(ExplDr::TRepository* repository, QWidget* parent = nullptr);
    void SetExportType(TExportType type);
    TExportType ExportType() const { return type_; }
    QListWidget* ExportList() const { return list_; }
    QLineEdit* FileName() const { return fileName_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* SelectAllButton() const { return selectAll_; }
    // "&Browse...": the name from the save dialog.
    void Browse();
    // OK: an existing file chosen by typing is confirmed first; then the
    // file is written.  False keeps the dialog open.
    bool Export();

private:
    void enableOk();
    ExplDr::TRepository* repository_;
    TExportType type_ = etAll;
    QButtonGroup* types_;
    QListWidget* list_;
    QPushButton* selectAll_;
    QLineEdit* fileName_;
    QPushButton* ok_;
    QString allContents_;
    bool chosenInDialog_ = false;
};

// Opens the dialog on the dictionary and shows it modally.
CLASSICDBBROWSER_EXPORT void ExportDictionary(ExplDr::TRepository* repository);

} // namespace ExptFile
