// The form of the ordered folder-list dialog (DirListDialog): the folders
// in order, an edit line, and the buttons that change the list.
#pragma once

#include "rtl/Export.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class LOOM_EXPORT TDirListForm : public QDialog {
public:
    TDirListForm(const QString& Caption, const QString& Description, const QString& Paths, QWidget* Parent = nullptr);

    // The list as ";"-separated text, in order.
    QString Paths() const;
    void SetPaths(const QString& Paths);

    void AddClick();
    void ReplaceClick();
    void DeleteClick();
    void DeleteInvalidClick();
    void MoveClick(int Delta);
    void BrowseClick();

    QLabel* DescriptionLabel = nullptr;
    QListWidget* List = nullptr;
    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* DeleteInvalidButton = nullptr;
    QPushButton* UpButton = nullptr;
    QPushButton* DownButton = nullptr;

private:
    void UpdateButtons();
    void MarkItems();
};
