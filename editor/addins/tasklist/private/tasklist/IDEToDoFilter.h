// The Filter To-Do List dialog: the categories, owners or item kinds of the
// to-do list with a check mark on each that is shown; the names unchecked
// on OK are hidden and the list is collated again.
#pragma once

#include "tasklist/Export.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TToDoFilterList;

enum TFilterType { ftCategory, ftOwner, ftKind };

class TASKLIST_EXPORT TToDoFilterDlg : public QDialog {
public:
    explicit TToDoFilterDlg(QWidget* Parent = nullptr);
    // Shows the dialog for the filter table of that type; true after OK.
    bool EditFilter(TFilterType FilterType);

    QLabel* Label1;
    QListWidget* CheckList;
    QPushButton* btnAdd;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnShowAll;
    QPushButton* btnHelp;

private:
    TToDoFilterList* FFilterList = nullptr;
    TFilterType FFilterType = ftCategory;
};
