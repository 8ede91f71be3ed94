// The Add/Edit To-Do Item dialog, shared by the editor command and the
// to-do list: Add builds the body of a new to-do comment (prefilled with
// the last confirmed values), Edit changes an item's comment.  Its size is
// kept in the settings section "ToDo List".
#pragma once

#include "tasklist/Export.h"

#include "hostdesign/Idetodointf.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TASKLIST_EXPORT TAddToDoItemForm : public QDialog {
public:
    explicit TAddToDoItemForm(QWidget* Parent = nullptr);

    // The body of the new comment (FormatItem), empty when cancelled.
    QString Add();
    // Edits the item's comment; false when cancelled or for no item.
    bool Edit(const IPtr<INTAToDoItem>& Item);

    // The owners and categories the to-do list has listed items for; empty
    // while there is no list.
    static std::function<QStringList()>& OwnersSource();
    static std::function<QStringList()>& CategoriesSource();

    QPlainTextEdit* Memo;
    QLineEdit* PriorityEdit;
    QSpinBox* PriorityUpDown;
    QComboBox* cbOwner;
    QComboBox* cbCategory;
    QCheckBox* CheckedBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OKButtonClick();
    // The priority typed: -1 when it is no number.
    int PriorityPosition() const;
    QString FLastText, FLastOwner, FLastCategory;
    int FLastPriority = 0;
};

// The shared dialog, made on first use.
TASKLIST_EXPORT TAddToDoItemForm* AddToDoItemForm();
// Destroys the shared dialog (the package's finalization).
TASKLIST_EXPORT void FreeAddToDoItemForm();
