// The ordered folder-list form: a list of folders kept in order, each one
// that names no existing folder shown greyed.
#include "DirListForm.h"

#include "loom/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Every button and the edit line must exist before SetPaths runs at the end, because it calls
// UpdateButtons, which uses them all without a null check. The widgets are made without a parent;
// the layout installed on the dialog makes them its children, so the dialog deletes them.
TDirListForm::TDirListForm(const QString& Caption, const QString& Description, const QString& Paths, QWidget* Parent)
    : QDialog(Parent)
{
    setWindowTitle(Caption);
    DescriptionLabel = new QLabel(Description);
    List = new QListWidget;
    PathEdit = new QLineEdit;
    BrowseButton = new QPushButton(QStringLiteral("..."));
    AddButton = new QPushButton(QStringLiteral("&Add"));
    ReplaceButton = new QPushButton(QStringLiteral("&Replace"));
    DeleteButton = new QPushButton(QStringLiteral("&Delete"));
    DeleteInvalidButton = new QPushButton(QStringLiteral("Delete &Invalid Paths"));
    UpButton = new QPushButton(QStringLiteral("Move &Up"));
    DownButton = new QPushButton(QStringLiteral("Move D&own"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(List, 0, 0, 1, 4);
    auto* side = new QVBoxLayout;
    side->addWidget(UpButton);
    side->addWidget(DownButton);
    side->addStretch();
    grid->addLayout(side, 0, 4);
    grid->addWidget(PathEdit, 1, 0, 1, 4);
    grid->addWidget(BrowseButton, 1, 4);
    grid->addWidget(ReplaceButton, 2, 0);
    grid->addWidget(AddButton, 2, 1);
    grid->addWidget(DeleteButton, 2, 2);
    grid->addWidget(DeleteInvalidButton, 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DescriptionLabel);
    layout->addLayout(grid, 1);
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(DeleteInvalidButton, &QPushButton::clicked, this, [this] { DeleteInvalidClick(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveClick(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveClick(1); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
    // The row is -1 when no item is current, for instance after the list is cleared, and item(-1)
    // would be null. The buttons are refreshed here as well as on textChanged, since setting the
    // text the line already holds emits no signal.
    connect(List, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) PathEdit->setText(List->item(row)->text());
        UpdateButtons();
    });
    connect(PathEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    SetPaths(Paths);
}

QString TDirListForm::Paths() const
{
    QStringList parts;
    for (int i = 0; i < List->count(); ++i) parts << List->item(i)->text();
    return parts.join(QLatin1Char(';'));
}

// Entries are trimmed and blank ones dropped, while order and duplicates stay: "a; ;b;" gives the
// two rows a and b.
void TDirListForm::SetPaths(const QString& Paths)
{
    List->clear();
    for (const QString& part : Paths.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) List->addItem(part.trimmed());
    MarkItems();
    UpdateButtons();
}

// The new folder goes to the end, whatever row is current, and need not exist; MarkItems then
// greys it. Making it current fires the row handler, which refreshes the buttons.
void TDirListForm::AddClick()
{
    const QString text = PathEdit->text().trimmed();
    if (text.isEmpty()) return;
    List->addItem(text);
    List->setCurrentRow(List->count() - 1);
    MarkItems();
}

// Without both a text and a current item nothing happens. Row, count and edit text stay as they
// were, so the buttons need no refresh, but the new path must be checked on disk again.
void TDirListForm::ReplaceClick()
{
    const QString text = PathEdit->text().trimmed();
    QListWidgetItem* item = List->currentItem();
    if (text.isEmpty() || !item) return;
    item->setText(text);
    MarkItems();
}

void TDirListForm::DeleteClick()
{
    const int row = List->currentRow();
    if (row < 0) return;
    // takeItem gives up ownership, so the item has to be deleted here. The button states depend on
    // row and count, so they are worked out after the item has gone.
    delete List->takeItem(row);
    UpdateButtons();
}

void TDirListForm::DeleteInvalidClick()
{
    // Runs from the last row up, because a removal shifts the later rows down. Counting upwards
    // with rows 1 and 2 both invalid, removing row 1 would put the second at 1 while the loop went
    // on to 2. A path that names a plain file counts as invalid too.
    for (int i = List->count() - 1; i >= 0; --i)
        if (!QFileInfo(List->item(i)->text()).isDir()) delete List->takeItem(i);
    UpdateButtons();
}

// A Delta of -1 moves up and 1 moves down. A target outside the list is ignored: with three rows,
// row 2 and Delta 1 give 3, which equals the count.
void TDirListForm::MoveClick(int Delta)
{
    const int row = List->currentRow();
    const int to = row + Delta;
    if (row < 0 || to < 0 || to >= List->count()) return;
    // The same item goes back in, so it keeps its text and colour and must not be deleted. Making
    // it current again lets repeated clicks carry the same folder along.
    QListWidgetItem* item = List->takeItem(row);
    List->insertItem(to, item);
    List->setCurrentRow(to);
}

void TDirListForm::BrowseClick()
{
    QString folder = PathEdit->text().trimmed();
    // Only the edit line takes the chosen folder; the list changes when Add or Replace is clicked.
    if (SelectDirectory(windowTitle(), folder, folder)) PathEdit->setText(folder);
}

// Looks up every folder on disk at each call, so a row's colour is as old as the last call. Both
// colours are set outright, so a row that was grey turns normal once its path exists.
void TDirListForm::MarkItems()
{
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        const bool exists = QFileInfo(item->text()).isDir();
        item->setForeground(exists ? palette().text() : palette().placeholderText());
    }
}

void TDirListForm::UpdateButtons()
{
    const int row = List->currentRow();
    const bool haveText = !PathEdit->text().trimmed().isEmpty();
    AddButton->setEnabled(haveText);
    ReplaceButton->setEnabled(haveText && row >= 0);
    DeleteButton->setEnabled(row >= 0);
    UpButton->setEnabled(row > 0);
    // The test for row >= 0 is needed: with no current row, -1 + 1 is below the count of any
    // filled list. In a list of three, row 2 gives 3 < 3, so the last row cannot go down.
    DownButton->setEnabled(row >= 0 && row + 1 < List->count());
    DeleteInvalidButton->setEnabled(List->count() > 0);
}
